// Least forms of the table-row, bookmark and form-field writers: the
// document's text and formatting go out, these parts of it not yet.

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_writer.h"

int WriteRtfRowDef(InstanceRecord* rec, RtfWriteState* state, int cell) {
    NoteCall(__func__);
    return 1;
}

int WriteRtfBookmarks(InstanceRecord* rec, RtfWriteState* state, int tagId) {
    NoteCall(__func__);
    return 1;
}

int WriteRtfFormField(InstanceRecord* rec, RtfWriteState* state, int pictId) {
    NoteCall(__func__);
    return 1;
}
