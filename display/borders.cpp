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

// A missing pen draws in the current text colour, as the row painter's rules do.
int DrawLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, HPEN pen, HPEN secondPen) {
    HPEN own = pen ? nullptr : CreatePen(PS_SOLID, 1, rec->curTextColor & 0xFFFFFF);
    if (!pen && !own) return 1;
    HGDIOBJ old = SelectObject(dc, pen ? pen : own);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    if (secondPen) {
        // The shadow of a page edge: the same line one pixel lower and to the right.
        SelectObject(dc, secondPen);
        MoveToEx(dc, x1 + 1, y1 + 1, nullptr);
        LineTo(dc, x2 + 1, y2 + 1);
    }
    SelectObject(dc, old);
    if (own) DeleteObject(own);
    return 1;
}

namespace {
// One pixel every step pixels from the start, the end point included; a line
// is horizontal when both ends share y, else vertical at x1.
void DotRun(HDC dc, int x1, int y1, int x2, int y2, int step, COLORREF colour) {
    if (y1 == y2) {
        for (int x = std::min(x1, x2), last = std::max(x1, x2); x <= last; x += step) SetPixel(dc, x, y1, colour);
    } else {
        for (int y = std::min(y1, y2), last = std::max(y1, y2); y <= last; y += step) SetPixel(dc, x1, y, colour);
    }
}
}  // namespace

int DrawDottedLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    if (!rec->printing) {
        DotRun(dc, x1, y1, x2, y2, 3, colour & 0xFFFFFF);
        return 1;
    }
    // Single printer pixels vanish on paper: black dashes of a fortieth of an inch.
    bool horizontal = y1 == y2;
    int period = std::max((horizontal ? rec->printerResX : rec->printerResY) / 40, 2);
    int dash = period / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    if (!pen) return 1;
    HGDIOBJ old = SelectObject(dc, pen);
    int from = horizontal ? std::min(x1, x2) : std::min(y1, y2);
    int last = horizontal ? std::max(x1, x2) : std::max(y1, y2);
    for (int p = from; p <= last; p += period) {
        int end = std::min(p + dash, last + 1);
        if (horizontal) {
            MoveToEx(dc, p, y1, nullptr);
            LineTo(dc, end, y1);
        } else {
            MoveToEx(dc, x1, p, nullptr);
            LineTo(dc, x1, end);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    return 1;
}

int DrawSparseDotLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2) {
    DotRun(dc, x1, y1, x2, y2, 4, RGB(0, 0, 0));
    return 1;
}

int DrawDenseDotLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2) {
    DotRun(dc, x1, y1, x2, y2, 2, RGB(0, 0, 0));
    return 1;
}

// Raised or sunken by the pens' order; always on the window itself, since the
// ruler, ribbon and page tip draw over the buffered view.
int Draw3DBox(InstanceRecord* rec, int left, int top, int right, int bottom, HPEN lightPen, HPEN darkPen) {
    HDC dc = rec->hdcWindow;
    if (!dc || !lightPen || !darkPen) return 1;
    HGDIOBJ old = SelectObject(dc, lightPen);
    MoveToEx(dc, left, bottom, nullptr);
    LineTo(dc, left, top);
    LineTo(dc, right + 1, top);
    SelectObject(dc, darkPen);
    MoveToEx(dc, right, top + 1, nullptr);
    LineTo(dc, right, bottom);
    LineTo(dc, left, bottom);
    SelectObject(dc, old);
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
