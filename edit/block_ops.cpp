#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Copying and moving a line block are noted until blocks can be moved.

int CopyHighlightedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int MoveHighlightedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
