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
