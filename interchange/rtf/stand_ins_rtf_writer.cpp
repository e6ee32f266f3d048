// Least forms of the table-row, bookmark, picture and object writers: the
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

int WriteRtfPicture(InstanceRecord* rec, RtfWriteState* state, int pictId) {
    NoteCall(__func__);
    return 1;
}

int WriteRtfShape(InstanceRecord* rec, RtfWriteState* state, int pictId) {
    NoteCall(__func__);
    return 1;
}

int WriteRtfObject(InstanceRecord* rec, RtfWriteState* state, int pictId) {
    NoteCall(__func__);
    return 1;
}

// Closes what the paragraph writer opened for the object: the text group of
// a text box and the object's own group.
int WriteRtfDrawObject(InstanceRecord* rec, RtfWriteState* state, int frameId) {
    NoteCall(__func__);
    if (frameId <= 0 || frameId >= rec->paraFrameCount || !rec->paraFrameTable) return 1;
    if ((rec->paraFrameTable[frameId].flags & PFRAME_TEXT_BOX) && !EndRtfGroup(rec, state)) return 0;
    return EndRtfGroup(rec, state);
}
