// Least forms of the font, colour, style, list and information groups and of
// the picture, object and shape readers: each passes over its group, so a
// document reads with its text in the default format and without pictures.

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_reader.h"

int ReadRtfFontTable(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfColorTable(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfBullet(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfInfoGroup(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    SkipRtfGroup(rec, state);
    return 1;
}

void ResetRtfStyleProps(InstanceRecord* rec, RtfReadState* state) { NoteCall(__func__); }

int StoreRtfStyle(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    // The name collected in text is the style's, never the document's.
    state->text[0] = 0;
    state->textLen = 0;
    return 1;
}

int ApplyRtfStyle(InstanceRecord* rec, RtfReadState* state, int rtfNumber, int type, int copyCharProps) {
    NoteCall(__func__);
    return 1;
}

int ReadRtfPicture(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int InitRtfPicture(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId) {
    NoteCall(__func__);
    return 1;
}

int InsertRtfAnimPict(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId) {
    NoteCall(__func__);
    return 0;
}

int CreateRtfPictFrame(InstanceRecord* rec, RtfGroup* group, int pictId) {
    NoteCall(__func__);
    return 1;
}

int ReadRtfObject(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

uint8_t* ReadRtfHexData(InstanceRecord* rec, RtfReadState* state, int* sizeOut) {
    NoteCall(__func__);
    *sizeOut = 0;
    return nullptr;
}

int InsertRtfOleObject(InstanceRecord* rec, RtfReadState* state, uint8_t* data, int kind, int size) {
    NoteCall(__func__);
    return 0;
}

int ReadRtfShape(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfShapeProp(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfShapeResult(InstanceRecord* rec, RtfReadState* state) {
    NoteCall(__func__);
    return SkipRtfGroup(rec, state);
}

int ReadRtfGroupText(InstanceRecord* rec, RtfReadState* state, char* out) {
    NoteCall(__func__);
    out[0] = 0;
    return SkipRtfGroup(rec, state);
}
