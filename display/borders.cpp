#include <algorithm>

#include "display/display.h"
#include "foundation/globals.h"
#include "foundation/instance.h"

// Borders, frames and backgrounds: plain pens in the current text colour
// until the border styles are drawn.

namespace {
void FillClientRect(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
}  // namespace

// The margins around the text area, in client pixels.
int PaintBorderArea(InstanceRecord* rec) {
    if (!rec->hWnd || !rec->borderMargin) return 1;
    HDC dc = GetDCEx(rec->hWnd, nullptr, DCX_CACHE);
    if (!dc) return 1;
    const RECT& c = rec->clientRect;
    const RECT& t = rec->textRect;
    COLORREF colour = rec->pageBkColor & 0xFFFFFF;
    FillClientRect(dc, {c.left, t.top, t.left, t.bottom}, colour);
    FillClientRect(dc, {t.right, t.top, c.right, t.bottom}, colour);
    FillClientRect(dc, {c.left, t.top - MulDiv(75, rec->screenResY, 1440), c.right, t.top}, colour);
    FillClientRect(dc, {c.left, t.bottom, c.right, t.bottom + MulDiv(75, rec->screenResY, 1440)}, colour);
    ReleaseDC(rec->hWnd, dc);
    return 1;
}

int PaintBorderMargins(InstanceRecord* rec) { return PaintBorderArea(rec); }

int DrawLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, HPEN pen) {
    HPEN own = pen ? nullptr : CreatePen(PS_SOLID, 1, rec->curTextColor & 0xFFFFFF);
    HGDIOBJ old = SelectObject(dc, pen ? pen : own);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    if (own) DeleteObject(own);
    return 1;
}

// One pixel in three, in the current text colour.
int DrawDottedLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2) {
    COLORREF colour = rec->curTextColor & 0xFFFFFF;
    if (y1 == y2) {
        for (int x = std::min(x1, x2); x < std::max(x1, x2); x += 3) SetPixel(dc, x, y1, colour);
    } else if (x1 == x2) {
        for (int y = std::min(y1, y2); y < std::max(y1, y2); y += 3) SetPixel(dc, x1, y, colour);
    } else {
        DrawLine(rec, dc, x1, y1, x2, y2, gDotPen);
    }
    return 1;
}

int DrawCellBorderSide(InstanceRecord* rec, HDC dc, int side, int x1, int y1, int x2, int y2, int width) {
    HPEN pen = CreatePen(PS_SOLID, std::max(width, 1), 0);
    DrawLine(rec, dc, x1, y1, x2, y2, pen);
    DeleteObject(pen);
    return 1;
}

int Draw3DCell(InstanceRecord* rec, HDC dc, const RECT& box, int width) {
    DrawCellBorderSide(rec, dc, 1, box.left, box.top, box.right, box.top, width);
    DrawCellBorderSide(rec, dc, 2, box.left, box.bottom - 1, box.right, box.bottom - 1, width);
    DrawCellBorderSide(rec, dc, 4, box.left, box.top, box.left, box.bottom, width);
    DrawCellBorderSide(rec, dc, 8, box.right - 1, box.top, box.right - 1, box.bottom, width);
    return 1;
}

// The sides named in paraBoxSides around the rectangle.
int DrawParaBorder(InstanceRecord* rec, HDC dc, const RECT& r) {
    uint32_t sides = rec->paraBoxSides;
    if (sides & 0x10) DrawLine(rec, dc, r.left, r.top, r.right, r.top, nullptr);
    if (sides & 0x20) DrawLine(rec, dc, r.left, r.bottom - 1, r.right, r.bottom - 1, nullptr);
    if (sides & 0x40) DrawLine(rec, dc, r.left, r.top, r.left, r.bottom, nullptr);
    if (sides & 0x80) DrawLine(rec, dc, r.right - 1, r.top, r.right - 1, r.bottom, nullptr);
    return 1;
}
