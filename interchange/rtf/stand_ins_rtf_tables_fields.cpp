// Least forms of the table, field and bookmark readers until the RTF writer
// work brings them: rows load as paragraphs, a field shows its result, and
// bookmarks, form fields and linked pictures are passed over.

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_reader.h"

int BeginRtfRowDef(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return 1;
}

int AddRtfCellDef(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return 1;
}

int CopyRtfRow(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return 1;
}

// The field's group is marked; its \*\fldinst group is then skipped as an
// unlisted starred word and its result read as text.
int ReadRtfField(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    TopRtfGroup(state)->groupFlags |= RTFG_FIELD;
    return RTF_CONTINUE;
}

int ReadRtfBookmark(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfFormField(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int InsertRtfLinkedPicture(InstanceRecord* rec, RtfReadState* state, const char* fileName) {
    NoteCall(__func__);
    return -1;
}
