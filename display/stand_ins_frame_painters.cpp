#include "foundation/call_log.h"
#include "foundation/instance.h"

// Least forms of the frame painters the page printer calls; the page-view
// painters replace them.

int DrawFrameLine(InstanceRecord* rec, HDC dc, int frame) {
    NoteCall(__func__);
    return 1;
}

int DrawFrameBox(InstanceRecord* rec, HDC dc, int frame) {
    NoteCall(__func__);
    return 1;
}

int DrawFootnoteArea(InstanceRecord* rec, HDC dc, int frame, int screen) {
    NoteCall(__func__);
    return 1;
}

// The forms the page printer calls, with the painter's own arguments: the
// outer pass of a paragraph box, and the DC that measures a number apart
// from the one it is drawn on.
int DrawParaBorder(InstanceRecord* rec, HDC dc, const RECT& rowRect, int outerPass) {
    return DrawParaBorder(rec, dc, rowRect);
}

int DrawParaNumber(InstanceRecord* rec, HDC fontDc, HDC drawDc, int line, int paraId, int x, int y, int baseline) {
    return DrawParaNumber(rec, drawDc, line, paraId, x, y, baseline);
}
