#include "display/display.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Page mode needs print view; leaving it ends header/footer editing and
// showing, which only page mode has.
int TogglePageMode(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    if (rec->pageMode) {
        if (rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        rec->showHdrFtr = 0;
    }
    rec->pageMode = !rec->pageMode;
    PaintWindow(rec);
    return 1;
}
