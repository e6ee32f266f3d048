#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "objects/objects.h"

// The commands of pictures and objects: each is noted and reports success
// until pictures can be made and objects activated.

int OleIdleHook(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

// The drop handle is the control's to release, whether a file is inserted or not.
int VyrInsertDragObject(InstanceRecord* rec, HDROP drop) {
    NoteCall(__func__);
    if (drop) DragFinish(drop);
    return 1;
}

int RunPasteSpecialDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int InsertOleObjectByIndex(InstanceRecord* rec, int index) {
    NoteCall(__func__);
    return 1;
}

int ActivateOleObject(InstanceRecord* rec, int flag) {
    NoteCall(__func__);
    return 1;
}

int RunEditPictureDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
