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
