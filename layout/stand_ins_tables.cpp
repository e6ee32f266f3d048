#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Until paragraph frames are laid out on pages, no frame band lies at a row's left edge.
int GetFrameExclusionWidth(InstanceRecord* rec, int line, int section) {
    NoteCall(__func__);
    return 0;
}

// The whole document laid out at once, as the export will do it.
int VyrRepaginate(InstanceRecord* rec, int repaint) {
    NoteCall(__func__);
    int done = Repaginate(rec, 0, 0, 0, repaint);
    if (repaint) PaintWindow(rec);
    return done;
}
