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

// Until blocks move through RTF a drop moves nothing; the drag itself ends.
int DropDraggedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->textDragging = 0;
    return 1;
}
