#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// The update rectangle (in the own DC's logical units) becomes the clip of
// one whole repaint.
int HandlePaint(InstanceRecord* rec) {
    PAINTSTRUCT ps;
    if (BeginPaint(rec->hWnd, &ps)) {
        rec->paintRect = ps.rcPaint;
        rec->paintRectValid = 1;
        EndPaint(rec->hWnd, &ps);
    } else {
        ValidateRect(rec->hWnd, nullptr);
    }
    rec->rulerRedrawPending = 1;
    return VyrRepaint(rec->hWnd, 0);
}

// Only a picture of the table that is in use and animated has a frame to
// advance; a timer of any other id is left alone.  While a dialog of the
// control is open the animation stands still.
int AnimationTimerTick(InstanceRecord* rec, int timerId) {
    int id = timerId - int(TIMER_ANIMATION_BASE);
    if (id < 0 || id >= rec->totalFonts || !rec->fontTable) return 0;
    const FontEntry& entry = rec->fontTable[id];
    if (!entry.inUse || !(entry.style & CSTYLE_PICTURE) || !entry.anim) return 0;
    if (rec->modalDialogOpen) return 1;
    NoteCall(__func__);
    return 1;
}

int DrawParaNumber(InstanceRecord* rec, HDC dc, int line, int paraId, int x, int y, int base) { return 1; }
