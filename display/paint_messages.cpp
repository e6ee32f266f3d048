#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Until the painter exists the window is only validated: an update region
// left standing would bring WM_PAINT back for ever.
int HandlePaint(InstanceRecord* rec) {
    NoteCall(__func__);
    PAINTSTRUCT ps;
    if (BeginPaint(rec->hWnd, &ps)) {
        rec->paintRect = ps.rcPaint;
        EndPaint(rec->hWnd, &ps);
    } else {
        ValidateRect(rec->hWnd, nullptr);
    }
    return 1;
}

int DrawRuler(InstanceRecord* rec, int full) {
    NoteCall(__func__);
    return 1;
}

int VScrollThumbTrack(InstanceRecord* rec, WPARAM wParam, LPARAM lParam) {
    NoteCall(__func__);
    return 1;
}

int ShowScrollPageTip(InstanceRecord* rec, HDC dc, int position) {
    NoteCall(__func__);
    return 1;
}

int TrackDragObject(InstanceRecord* rec, POINT point) {
    NoteCall(__func__);
    return 1;
}

int FreeDragObjects(InstanceRecord* rec, int firstKind, int lastKind) {
    NoteCall(__func__);
    return 1;
}

// The handles are drawn in XOR: a second call erases them again.
int TogglePictureHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->pictHandlesShown = !rec->pictHandlesShown;
    return 1;
}

int ToggleFrameHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->frameHandlesShown = !rec->frameHandlesShown;
    return 1;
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
