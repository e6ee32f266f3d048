#include <windows.h>

#include "display/display.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "layout/layout.h"

// After a scroll: handles and drag areas drawn for the old origin would be
// stale, so they go before both DCs move; the caret follows the new origin.
int SetViewOrigin(InstanceRecord* rec) {
    if (rec->pictHandlesShown) {
        TogglePictureHandles(rec);
        rec->paintFlag = PAINT_ALL;
    }
    if (rec->frameHandlesShown) {
        ToggleFrameHandles(rec);
        rec->paintFlag = PAINT_ALL;
    }
    FreeDragObjects(rec, 1, 3);
    RemoveCaret(rec);
    if (rec->hdcWindow) SetWindowOrgEx(rec->hdcWindow, rec->winOrgX, rec->winOrgY, nullptr);
    if (rec->hdcBuffer) SetWindowOrgEx(rec->hdcBuffer, rec->winOrgX, rec->winOrgY, nullptr);
    UpdateCaret(rec);
    ClearSegmentCache(rec, 0);
    rec->forceRulerUpdate = 1;
    return 1;
}

int SetTextClipRegion(InstanceRecord* rec) {
    if (!rec->hdcWindow) return 1;
    if (rec->hClipRgn) {
        SelectClipRgn(rec->hdcWindow, rec->hClipRgn);
        return 1;
    }
    // The DC keeps its own copy of a selected region.
    HRGN region = TrackGdi(CreateRectRgnIndirect(&rec->textRect));
    if (region) {
        SelectClipRgn(rec->hdcWindow, region);
        DeleteGdi(region);
    }
    return 1;
}

int ResetClipRegion(InstanceRecord* rec) {
    if (rec->hdcWindow) SelectClipRgn(rec->hdcWindow, nullptr);
    return 1;
}
