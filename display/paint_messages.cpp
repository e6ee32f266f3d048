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

