#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Pictures in text-box frames are fitted when the frame builders measure
// those frames; until then a frame keeps its size and the picture its own.
int FitFramePicture(InstanceRecord* rec, int line, int fitPicture) {
    NoteCall(__func__);
    return 1;
}
