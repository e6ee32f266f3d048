#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// Typing is noted until characters go into the line store; a typed
// character still counts as a change of the document.

int InsertTypedChar(InstanceRecord* rec, int ch, int lead) {
    NoteCall(__func__);
    ++rec->modifyCount;
    return 1;
}

int InsertTabChar(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int ToggleInsertMode(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->insertMode = !rec->insertMode;
    return 1;
}
