/*
 * Gives every line the current page and sets or removes the clip of the window DC; without a DC
 * nothing happens and the answer is still 1.
 */
#include "foundation/instance.h"
#include "layout/layout.h"

int GetLinePage(InstanceRecord* rec, int line) { return rec->curPage; }

int SetTextClipRegion(InstanceRecord* rec) {
    if (!rec->hdcWindow) return 1;
    if (rec->hClipRgn) {
        SelectClipRgn(rec->hdcWindow, rec->hClipRgn);
    } else {
        HRGN region = CreateRectRgnIndirect(&rec->textRect);
        SelectClipRgn(rec->hdcWindow, region);
        // SelectClipRgn works on a copy, so the region can go.
        DeleteObject(region);
    }
    return 1;
}

int ResetClipRegion(InstanceRecord* rec) {
    if (rec->hdcWindow) SelectClipRgn(rec->hdcWindow, nullptr);
    return 1;
}

int CollectLineParaFlags(InstanceRecord* rec, int line) { return 1; }
