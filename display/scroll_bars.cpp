#include "display/display.h"
#include "foundation/instance.h"

int ShowVScrollBar(InstanceRecord* rec, int show) {
    SetScrollRange(rec->hWnd, SB_VERT, 0, SCROLL_RANGE, FALSE);
    ShowScrollBar(rec->hWnd, SB_VERT, show ? TRUE : FALSE);
    rec->showVertScrollBar = show ? 1 : 0;
    // The bar takes its width from the client area.
    ComputeWindowLayout(rec);
    return 1;
}

// Both bars follow the view on a 0..1000 scale; the view starts at the top.
int SetScrollBars(InstanceRecord* rec) {
    if (rec->showHorzScrollBar) SetScrollPos(rec->hWnd, SB_HORZ, rec->hScrollPos, TRUE);
    if (rec->showVertScrollBar) SetScrollPos(rec->hWnd, SB_VERT, rec->vScrollPos, TRUE);
    return 1;
}
