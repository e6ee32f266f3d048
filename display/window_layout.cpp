#include <algorithm>

#include "display/display.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"

namespace {
constexpr int BORDER_MARGIN_TWIPS = 75;
constexpr int LINE_MODE_FRAME_WIDTH = 9999;

void DropBuffer(InstanceRecord* rec) {
    if (!rec->hdcBuffer) return;
    SelectObject(rec->hdcBuffer, GetStockObject(SYSTEM_FONT));
    SelectPalette(rec->hdcBuffer, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    if (rec->hbmOld) SelectObject(rec->hdcBuffer, rec->hbmOld);
    DeleteGdiDC(rec->hdcBuffer);
    DeleteGdi(rec->hbmBuffer);
    rec->hdcBuffer = nullptr;
    rec->hbmOld = nullptr;
    rec->hbmBuffer = nullptr;
}

// Both DCs paint in text coordinates: the text area's corner is the origin
// and the window origin is the scroll offset.
void SetOrigins(InstanceRecord* rec, HDC dc) {
    if (!dc) return;
    SetViewportOrgEx(dc, rec->textRect.left, rec->textRect.top, nullptr);
    SetWindowOrgEx(dc, rec->winOrgX, rec->winOrgY, nullptr);
}
}  // namespace

// The text area: the client rectangle less the tool bar strip, the ruler, the
// status ribbon and the border margins.
int ComputeWindowLayout(InstanceRecord* rec) {
    int oldTextWidth = rec->textWidth;
    GetClientRect(rec->hWnd, &rec->clientRect);
    const RECT& client = rec->clientRect;
    int clientWidth = client.right - client.left;
    int clientHeight = client.bottom - client.top;

    int rulerHeight = 0;
    if (rec->showRuler) {
        rec->rulerRect.top = client.top + rec->toolBarHeight;
        rec->rulerRect.bottom = rec->rulerRect.top + 2 * rec->rulerFontHeight;
        rulerHeight = rec->rulerRect.bottom - rec->rulerRect.top;
    }

    const TEXTMETRICA& tm = rec->textMetrics;
    int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    rec->winWidthChars = std::max<int>(1, tm.tmAveCharWidth > 0 ? clientWidth / tm.tmAveCharWidth - 1 : 1);
    int rows = lineHeight > 0 ? (clientHeight - rulerHeight) / lineHeight : 1;
    if (rec->showStatus) --rows;
    // A client shorter than the ruler or the ribbon still has one row.
    rec->winHeightRows = std::max(rows, 1);

    RECT text = client;
    if (rec->borderMargin && rec->resX > 0) {
        int marginX = MulDiv(BORDER_MARGIN_TWIPS, rec->screenResX, 1440);
        int marginY = MulDiv(BORDER_MARGIN_TWIPS, rec->screenResY, 1440);
        text.left += marginX;
        text.right -= marginX;
        text.top += marginY + rulerHeight + rec->toolBarHeight;
        text.bottom -= marginY;
    } else {
        text.top += rulerHeight + rec->toolBarHeight;
    }
    rec->ribbonHeight = rec->showStatus ? 6 * rec->ribbonUnit + rec->ribbonFontHeight : 0;
    text.bottom -= rec->ribbonHeight;
    rec->rulerRect.left = client.left;
    rec->rulerRect.right = client.right;
    if (text.right < text.left) text.right = text.left;
    if (text.bottom < text.top) text.bottom = text.top;
    rec->textRect = text;
    rec->textWidth = text.right - text.left;
    rec->textHeight = text.bottom - text.top;

    int track = clientHeight - 2 * GetSystemMetrics(SM_CYVSCROLL);
    rec->minThumbSize = track > 0 ? MulDiv(std::min(GetSystemMetrics(SM_CYVTHUMB), track / 2), SCROLL_RANGE, track) : 0;

    if (rec->hToolBar) MoveWindow(rec->hToolBar, client.left, 0, clientWidth, rec->toolBarHeight, TRUE);
    if (rec->hPreviewBar)
        MoveWindow(rec->hPreviewBar, client.left, 0, clientWidth, rec->toolBarHeight, rec->textWidth != oldTextWidth);
    if (rec->textFrameTable) {
        TextFrame& frame = rec->textFrameTable[0];
        frame.screenWidth = frame.width = LINE_MODE_FRAME_WIDTH;
        frame.screenHeight = frame.height = rec->textHeight;
    }
    int result = SetupBufferDC(rec);
    SetOrigins(rec, rec->hdcWindow);
    SetOrigins(rec, rec->hdcBuffer);
    if (rec->fittedView && oldTextWidth > 0 && rec->textWidth != oldTextWidth) RequestRepaginate(rec, 1);
    return result;
}

// The off-screen buffer exists exactly while FLAG_OFFSCREEN_PAINT is set; at
// close the flag is cleared first, so this deletes it.  A buffer that cannot
// be made is dropped whole: painting then goes straight to the window.
int SetupBufferDC(InstanceRecord* rec) {
    if (!(rec->flags & FLAG_OFFSCREEN_PAINT)) {
        DropBuffer(rec);
        return 1;
    }
    if (!rec->hdcWindow) return 0;
    if (!rec->hdcBuffer) {
        rec->hdcBuffer = TrackGdi(CreateCompatibleDC(rec->hdcWindow));
        if (!rec->hdcBuffer) return 0;
    }
    if (rec->hbmBuffer) {
        SelectObject(rec->hdcBuffer, rec->hbmOld);
        DeleteGdi(rec->hbmBuffer);
        rec->hbmBuffer = nullptr;
        rec->hbmOld = nullptr;
    }
    int width = rec->clientRect.right - rec->clientRect.left + 1;
    int height = rec->clientRect.bottom - rec->clientRect.top + 1;
    rec->hbmBuffer = TrackGdi(CreateCompatibleBitmap(rec->hdcWindow, width, height));
    if (!rec->hbmBuffer) {
        DropBuffer(rec);
        return 0;
    }
    rec->hbmOld = static_cast<HBITMAP>(SelectObject(rec->hdcBuffer, rec->hbmBuffer));
    return 1;
}
