#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"

// Clipboard transfers are noted until the readers and writers exist.

int CopyToClipboard(InstanceRecord* rec, int cut) {
    NoteCall(__func__);
    return 1;
}

int CopyFromClipboard(InstanceRecord* rec, UINT format) {
    NoteCall(__func__);
    return 1;
}

int DropDraggedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
