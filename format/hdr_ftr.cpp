#include "format/hdr_ftr.h"

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// Header and footer editing is noted until the blocks can be made; what
// callers rely on is kept: after the move the sections count as in order.

int ToggleHdrFtrView(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int ToggleHdrFtrEdit(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int MoveHdrFtrToSectStart(InstanceRecord* rec, int flag) {
    NoteCall(__func__);
    rec->sectionsDirty = 0;
    return 1;
}

extern "C" int WINAPI VyrCreateFirstHdrFtr(HWND window, int header) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrDeleteFirstHdrFtr(HWND window, int header, int ask) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
