#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "tables/tables.h"

// Borders, frames and backgrounds: everything the row and page painters draw
// that is not text, in the current output's pixels.

namespace {

// Owns a GDI object for the length of one drawing step.
template <class H>
struct GdiObject {
    explicit GdiObject(H h) : handle(h) {}
    ~GdiObject() {
        if (handle) DeleteObject(handle);
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    H handle;
};

void FillWith(HDC dc, const RECT& r, COLORREF colour) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    GdiObject<HBRUSH> brush(CreateSolidBrush(colour & 0xFFFFFF));
    if (brush.handle) FillRect(dc, &r, brush.handle);
}

int Px(int twips, int res) { return MulDiv(twips, res, 1440); }
int OutResX(const InstanceRecord* rec) { return rec->printing ? rec->printerResX : rec->resX; }
int OutResY(const InstanceRecord* rec) { return rec->printing ? rec->printerResY : rec->resY; }

TextFrame* FrameAt(InstanceRecord* rec, int index) {
    if (!rec->textFrameTable || index < 0 || index >= rec->totalTextFrames) return nullptr;
    return &rec->textFrameTable[index];
}

ParaFrame* ParaFrameAt(InstanceRecord* rec, int id) {
    if (!rec->paraFrameTable || id <= 0 || id >= rec->maxParaFrames) return nullptr;
    return &rec->paraFrameTable[id];
}

const CellRecord* CellAt(const InstanceRecord* rec, int cell) {
    return IsValidCell(rec, cell) ? &rec->cellTable[cell] : nullptr;
}

const RowRecord* RowAt(const InstanceRecord* rec, int row) {
    return IsValidRow(rec, row) ? &rec->rowTable[row] : nullptr;
}

}  // namespace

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

// The window outside the text area, in client pixels.
int PaintBorderArea(InstanceRecord* rec) {
    if (!rec->hWnd || (!rec->borderMargin && !rec->printPreview)) return 1;
    HDC dc = rec->hdcWindow;
    if (!dc) return 1;
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    if (rec->hPalette && !(rec->flags & FLAG_NO_PALETTE)) {
        SelectPalette(dc, rec->hPalette, TRUE);
        RealizePalette(dc);
    }
    COLORREF colour = MakePaletteColor(rec, rec->pageBkColor & 0xFFFFFF, rec->hPalette != nullptr);
    RECT c = rec->clientRect;
    if (rec->printPreview) {
        HideEmbeddedControls(rec, -1);
        c.top += rec->toolBarHeight;
        FillWith(dc, c, colour);
    } else {
        if (rec->showStatus || rec->toolBarHeight || rec->showRuler) {
            c.top += rec->toolBarHeight;
            if (rec->showRuler) c.top = std::max(c.top, rec->rulerRect.bottom);
            c.bottom -= rec->ribbonHeight;
        }
        const RECT& t = rec->textRect;
        FillWith(dc, {c.left, c.top, c.right, std::min(t.top, c.bottom)}, colour);
        FillWith(dc, {c.left, std::max(t.bottom, c.top), c.right, c.bottom}, colour);
        FillWith(dc, {c.left, std::max(t.top, c.top), t.left, std::min(t.bottom, c.bottom)}, colour);
        FillWith(dc, {t.right, std::max(t.top, c.top), c.right, std::min(t.bottom, c.bottom)}, colour);
    }
    RestoreDC(dc, saved);
    rec->eraseBackground = 0;
    return 1;
}

// The border-margin strips named in borderStripsDirty, in view coordinates.
// The strips are 75 twips at the screen's resolution: at the zoomed one the
// top strip would reach into the ruler.
int PaintBorderMargins(InstanceRecord* rec) {
    uint32_t dirty = rec->borderStripsDirty;
    if ((dirty & 0x4) && rec->showRuler) {
        rec->forceRulerUpdate = 1;
        DrawRuler(rec, 1);
    }
    if ((dirty & 0x8) && rec->showStatus) DrawStatusRibbon(rec);
    if (!rec->borderMargin || !rec->hdcWindow) return 1;
    HDC dc = rec->hdcWindow;
    int m = Px(75, rec->screenResX), n = Px(75, rec->screenResY);
    int clientHeight = rec->clientRect.bottom - rec->clientRect.top;
    int clientWidth = rec->clientRect.right - rec->clientRect.left;
    int top = rec->winOrgY - rec->textRect.top;
    int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    COLORREF colour = rec->bkColor & 0xFFFFFF;
    if (dirty & 0x1) FillWith(dc, {rec->winOrgX - m, top, rec->winOrgX, top + clientHeight}, colour);
    if (dirty & 0x2) {
        int x = rec->winOrgX + rec->textWidth;
        FillWith(dc, {x, top, x + m + 1, top + clientHeight}, colour);
    }
    if (dirty & 0x4) FillWith(dc, {rec->winOrgX - m, rec->winOrgY - n, rec->winOrgX - m + clientWidth, rec->winOrgY}, colour);
    if (dirty & 0x8) {
        int y = rec->winOrgY + rec->textHeight;
        FillWith(dc, {rec->winOrgX - m, y, rec->winOrgX - m + clientWidth, y + n}, colour);
    }
    RestoreDC(dc, saved);
    return 1;
}

int DrawFrameEdges(InstanceRecord* rec, HDC dc, int frame) {
    const TextFrame* f = FrameAt(rec, frame);
    if (!f || rec->printerResX <= 0) return 1;
    int inset = MulDiv(f->borderWidth, rec->resX, rec->printerResX);
    GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    if (!pen.handle) return 1;
    bool shadow = (f->flags & (TFRAME_BORDER_RIGHT | TFRAME_PAGE_GAP)) != 0;
    GdiObject<HPEN> shadowPen(shadow ? CreatePen(PS_SOLID, 3, RGB(0, 0, 0)) : nullptr);
    if (shadow && !shadowPen.handle) return 1;
    int left = f->x, top = f->y, right = f->x + f->width, bottom = f->y + f->height;
    if (f->flags & TFRAME_BORDER_TOP) DrawLine(rec, dc, left + inset, bottom - 1, right - inset, bottom - 1, pen.handle);
    if (f->flags & TFRAME_PAGE_GAP)
        DrawLine(rec, dc, left + inset, top, right - inset, top, pen.handle, shadowPen.handle);
    if (f->flags & TFRAME_BORDER_LEFT) DrawLine(rec, dc, right - 1, top, right - 1, bottom, pen.handle);
    if (f->flags & TFRAME_BORDER_RIGHT) DrawLine(rec, dc, left, top, left, bottom, pen.handle, shadowPen.handle);
    return 1;
}

// paraBoxSides: 0x10 top, 0x20 bottom, 0x40 left, 0x80 right, 0x100 double,
// 0x200 thick.  A double box's outer pass runs its inner pass itself.
int DrawParaBorder(InstanceRecord* rec, HDC dc, const RECT& rowRect, int outerPass) {
    uint32_t sides = rec->paraBoxSides;
    bool dbl = (sides & 0x100) != 0, thick = (sides & 0x200) != 0;
    int pt = std::max(MulDiv(1, OutResX(rec), 72), 1);
    int w = thick ? 2 * pt : pt;
    int inset = w, offset = pt;
    if (dbl && outerPass) {
        inset = pt + 2 * w;
        offset = 0;
    } else if (dbl) {
        offset = pt + w;
    }
    int leftX = rec->paraBoxLeft + w - inset, rightX = rec->paraBoxRight + inset - w;
    bool top = (sides & 0x10) != 0, bottom = (sides & 0x20) != 0;
    bool left = (sides & 0x40) && leftX >= rowRect.left && leftX < rowRect.right;
    bool right = (sides & 0x80) && rightX >= rowRect.left && rightX < rowRect.right;
    if (top || bottom || left || right) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, w, RGB(0, 0, 0)));
        if (!pen.handle) return 1;
        int x1 = std::max<int>(rowRect.left, leftX), x2 = std::min<int>(rowRect.right, rightX);
        int yTop = rowRect.top + offset, yBottom = rowRect.bottom - offset - 1;
        if (top) DrawLine(rec, dc, x1, yTop, x2, yTop, pen.handle);
        if (bottom) DrawLine(rec, dc, x1, yBottom, x2, yBottom, pen.handle);
        int v1 = top ? yTop : rowRect.top, v2 = bottom ? yBottom : rowRect.bottom;
        if (left) DrawLine(rec, dc, leftX, v1, leftX, v2, pen.handle);
        if (right) DrawLine(rec, dc, rightX, v1, rightX, v2, pen.handle);
    }
    if (dbl && outerPass) DrawParaBorder(rec, dc, rowRect, 0);
    return 1;
}

int DrawCellBorderSide(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, int widthTwips, int side) {
    const TextFrame* frame = FrameAt(rec, rec->curTextFrame);
    const int cellId = frame ? frame->cell : 0;
    const CellRecord* cell = CellAt(rec, cellId);
    bool horizontal = side == 1 || side == 2;
    int px = 0;
    if (widthTwips > 0) {
        px = Px(widthTwips, horizontal ? rec->resY : rec->resX);
        if (px == 0 && cell) {
            const RowRecord* row = RowAt(rec, cell->row);
            const CellRecord* next = CellAt(rec, cell->nextCell);
            if (side == 1 || side == 4) px = 1;
            else if (side == 2 && (!row || row->nextRow <= 0)) px = 1;
            else if (side == 8 && (!next || (next->flags & CELL_VMERGED))) px = 1;
            if (px == 0) return 1;  // the neighbour's side covers it
        }
    }
    if (px == 0) {
        if (cell && (cell->borderSides & uint32_t(side))) return 1;
        DrawDottedLine(rec, dc, x1, y1, horizontal ? x2 - 1 : x1, horizontal ? y1 : y2 - 1,
                       rec->paintingHilight ? RGB(255, 255, 255) : RGB(0, 0, 0));
        return 1;
    }
    COLORREF colour = RGB(0, 0, 0);
    const ParaFrame* pf = frame ? ParaFrameAt(rec, frame->paraFrame) : nullptr;
    if (pf && (pf->flags & PFRAME_TEXT_BOX)) colour = pf->lineColor & 0xFFFFFF;
    if (rec->paintingHilight) colour = RGB(255, 255, 255);
    if (px == 1) {
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
        if (pen.handle) DrawLine(rec, dc, x1, y1, x2, y2, pen.handle);
        return 1;
    }
    RECT r;
    switch (side) {
        case 1: r = {x1, y1, x2, y1 + px}; break;
        case 2: r = {x1, y1 - px + 1, x2, y1 + 1}; break;
        case 4: r = {x1, y1, x1 + px, y2}; break;
        default: r = {x1 - px + 1, y1, x1 + 1, y2}; break;
    }
    FillWith(dc, r, colour);
    return 1;
}

int Draw3DCell(InstanceRecord* rec, HDC dc, int cellId, int left, int top, int right, int bottom,
               const int borderWidthsTwips[4]) {
    const CellRecord* cell = CellAt(rec, cellId);
    if (cell && (cell->flags & CELL_VMERGED)) return 1;
    COLORREF bk = rec->bkColor & 0xFFFFFF;
    int t = Px(borderWidthsTwips[0], rec->resY), b = Px(borderWidthsTwips[1], rec->resY);
    int l = Px(borderWidthsTwips[2], rec->resX), r = Px(borderWidthsTwips[3], rec->resX);
    FillWith(dc, {left, top, right, top + t}, bk);
    FillWith(dc, {left, bottom - b, right, bottom}, bk);
    FillWith(dc, {left, top, left + l, bottom}, bk);
    FillWith(dc, {right - r, top, right, bottom}, bk);
    GdiObject<HPEN> light(CreatePen(PS_SOLID, 1, bk == 0xFFFFFF ? RGB(0xAF, 0xAF, 0xAF) : RGB(255, 255, 255)));
    GdiObject<HPEN> dark(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    if (!light.handle || !dark.handle) return 1;
    const RowRecord* row = cell ? RowAt(rec, cell->row) : nullptr;
    if (cell) {
        if (!row || row->prevRow <= 0) {
            DrawLine(rec, dc, left, top, right, top, light.handle);
            top += 2;
        }
        // The row where the cell's vertical span ends.
        const RowRecord* last = row;
        for (int k = 1; last && k < std::clamp(cell->rowSpan, 1, rec->rowCount + 1); ++k) last = RowAt(rec, last->nextRow);
        if (!last || last->nextRow <= 0) DrawLine(rec, dc, left, bottom - 1, right, bottom - 1, dark.handle);
        if (cell->prevCell <= 0) {
            DrawLine(rec, dc, left, top, left, bottom, light.handle);
            left += 2;
        }
        if (cell->nextCell <= 0) DrawLine(rec, dc, right - 1, top, right - 1, bottom, dark.handle);
    }
    const TextFrame* frame = FrameAt(rec, rec->curTextFrame);
    const LineRecord* first = frame ? LineAt(rec, frame->firstLine) : nullptr;
    bool emptyCell = first && first->len == 1 && first->info && (first->info->flags & LINFO_CELL_END);
    if (rec->readOnly && emptyCell) return 1;
    DrawLine(rec, dc, left, top, right - 1, top, dark.handle);
    DrawLine(rec, dc, left, top, left, bottom - 1, dark.handle);
    DrawLine(rec, dc, left + 1, bottom - 3, right - 2, bottom - 3, light.handle);
    DrawLine(rec, dc, right - 3, top + 1, right - 3, bottom - 2, light.handle);
    return 1;
}

int DrawFrameLine(InstanceRecord* rec, HDC dc, int frame) {
    const TextFrame* f = FrameAt(rec, frame);
    const ParaFrame* pf = f && !f->noText ? ParaFrameAt(rec, f->paraFrame) : nullptr;
    if (!pf || !(pf->flags & PFRAME_LINE)) return 1;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    GetFrameLinePoints(rec, frame, &x1, &y1, &x2, &y2);
    bool dotted = (pf->flags & PFRAME_BORDER_DOTTED) == PFRAME_BORDER_DOTTED;
    int width = std::max(Px(pf->lineWidth, OutResX(rec)), 1);
    GdiObject<HPEN> pen(CreatePen(dotted ? PS_DOT : PS_SOLID, dotted ? 1 : width, pf->lineColor & 0xFFFFFF));
    if (pen.handle) DrawLine(rec, dc, x1, y1, x2, y2, pen.handle);
    return 1;
}

int DrawFrameBox(InstanceRecord* rec, HDC dc, int frame) {
    const TextFrame* f = FrameAt(rec, frame);
    const ParaFrame* pf = f && !f->noText ? ParaFrameAt(rec, f->paraFrame) : nullptr;
    if (!pf || !(pf->flags & PFRAME_RECT)) return 1;
    RECT box = {f->x, f->y, f->x + f->width, f->y + f->height};
    if (!rec->printing && !rec->printPreview) {
        int savedFont = rec->paintFontId;
        COLORREF savedText = rec->curTextColor, savedBk = rec->curBkColor;
        rec->paintFontId = 0;
        rec->curTextColor = RGB(255, 255, 255);
        rec->curBkColor = pf->fillColor;
        int cached = CacheTextSegment(rec, box.left, box.top, box, 0, nullptr);
        rec->paintFontId = savedFont;
        rec->curTextColor = savedText;
        rec->curBkColor = savedBk;
        if (cached) return 1;
    }
    if (pf->filled > 0 && (pf->fillColor & 0xFFFFFF) != (rec->bkColor & 0xFFFFFF)) FillWith(dc, box, pf->fillColor);
    if (pf->lineWidth <= 0 || !(pf->flags & PFRAME_BORDER_SOLID)) return 1;
    int wx = Px(pf->lineWidth, OutResX(rec)), wy = Px(pf->lineWidth, OutResY(rec));
    if (rec->printPreview && rec->resX > 0 && rec->resY > 0) {
        // The preview scales the page down: a hairline must stay visible.
        wx = std::max(wx, rec->printerResX / rec->resX);
        wy = std::max(wy, rec->printerResY / rec->resY);
    }
    COLORREF colour = pf->lineColor & 0xFFFFFF;
    if ((pf->flags & PFRAME_BORDER_DOTTED) == PFRAME_BORDER_DOTTED) {
        GdiObject<HPEN> pen(CreatePen(PS_DOT, 1, colour));
        if (!pen.handle) return 1;
        if (wy > 0) {
            DrawLine(rec, dc, box.left, box.top, box.right, box.top, pen.handle);
            DrawLine(rec, dc, box.left, box.bottom - 1, box.right, box.bottom - 1, pen.handle);
        }
        if (wx > 0) {
            DrawLine(rec, dc, box.left, box.top, box.left, box.bottom, pen.handle);
            DrawLine(rec, dc, box.right - 1, box.top, box.right - 1, box.bottom, pen.handle);
        }
        return 1;
    }
    if (wy > 0) {
        FillWith(dc, {box.left, box.top, box.right, box.top + wy}, colour);
        FillWith(dc, {box.left, box.bottom - wy, box.right, box.bottom}, colour);
    }
    if (wx > 0) {
        FillWith(dc, {box.left, box.top, box.left + wx, box.bottom}, colour);
        FillWith(dc, {box.right - wx, box.top, box.right, box.bottom}, colour);
    }
    return 1;
}

int DrawPictureFrame(InstanceRecord* rec, HDC dc, int frame) {
    TextFrame* f = FrameAt(rec, frame);
    if (!f) return 1;
    RECT area = {f->x, f->y, f->x + f->width, f->y + f->height};
    int savedHilight = rec->paintingHilight;
    rec->paintingHilight = 0;
    SelectFontId(rec, dc, 0, 'T');
    DrawTextSegment(rec, dc, area.left, area.top, area, nullptr, nullptr, 0);
    rec->paintingHilight = savedHilight;
    const ParaFrame* pf = ParaFrameAt(rec, f->paraFrame);
    FontEntry* e = pf ? PictureAt(rec, pf->pictId) : nullptr;
    if (!e) return 1;
    int id = pf->pictId;
    RECT inner = {area.left + f->spaceLeft, area.top + f->spaceTop, area.right - f->spaceRight,
                  area.bottom - f->spaceBottom};
    SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 0);
    rec->paintState |= PSTATE_FRAME_PICTURE;
    DrawObjectSpace(rec, dc, inner.left, inner.top, inner, id, 1);
    rec->paintState &= ~PSTATE_FRAME_PICTURE;
    SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 1);
    e->frameSlot = frame;
    return 1;
}

namespace {

bool IsScreenTarget(const InstanceRecord* rec, HDC dc) { return dc == rec->hdcWindow || dc == rec->hdcBuffer; }

void HideCaretAround(InstanceRecord* rec, bool hide) {
    if (!rec->caretShown || rec->caretDestroyed || !rec->hWnd) return;
    if (hide) HideCaret(rec->hWnd);
    else ShowCaret(rec->hWnd);
}

}  // namespace

int PlaceBackgroundPicture(InstanceRecord* rec, HDC dc, int x, int y) {
    FontEntry* e = PictureAt(rec, rec->bkPictId);
    if (!e) return 1;
    int w = e->widths ? e->widths[1] : 0, h = e->height;
    if (rec->bkPictStyle == 2) {
        if (w <= 0 || h <= 0) return 1;
        SetTextClipRegion(rec);
        uint32_t savedFlags = rec->flags;
        bool first = true;
        for (int ty = y; ty < y + rec->textHeight; ty += h) {
            for (int tx = x; tx < x + rec->textWidth; tx += w) {
                DrawPicture(rec, dc, tx, ty, rec->bkPictId, 1);
                // Only the first tile realises the palette.
                if (first) rec->flags |= FLAG_NO_PALETTE;
                first = false;
            }
        }
        if (!(savedFlags & FLAG_NO_PALETTE)) rec->flags &= ~FLAG_NO_PALETTE;
        return 1;
    }
    DrawPicture(rec, dc, x, y, rec->bkPictId, 1);
    if (rec->bkPictStyle != 1 && IsScreenTarget(rec, dc)) {
        COLORREF bk = rec->bkColor & 0xFFFFFF;
        FillWith(dc, {x + w, y, x + rec->textWidth, y + rec->textHeight}, bk);
        FillWith(dc, {x, y + h, x + std::min(w, rec->textWidth), y + rec->textHeight}, bk);
    }
    return 1;
}

int DrawBackgroundPicture(InstanceRecord* rec, HDC dc) {
    FontEntry* e = PictureAt(rec, rec->bkPictId);
    if (!e) return 1;
    bool screen = IsScreenTarget(rec, dc);
    bool metafile = e->pictKind == PICT_METAFILE && screen;
    HDC target = dc;
    HDC memory = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    if (metafile) {
        // Played through a bitmap, so that the view never shows it half drawn.
        memory = CreateCompatibleDC(dc);
        bitmap = memory ? CreateCompatibleBitmap(rec->hdcWindow ? rec->hdcWindow : dc, std::max(rec->textWidth, 1),
                                                 std::max(rec->textHeight, 1))
                        : nullptr;
        if (!memory || !bitmap) {
            if (memory) DeleteDC(memory);
            return 0;
        }
        oldBitmap = SelectObject(memory, bitmap);
        FillWith(memory, {0, 0, rec->textWidth, rec->textHeight}, rec->bkColor);
        target = memory;
    }
    if (screen && !metafile) {
        HideCaretAround(rec, true);
        PlaceBackgroundPicture(rec, target, rec->winOrgX, rec->winOrgY);
        HideCaretAround(rec, false);
        return 1;
    }
    RECT savedText = rec->textRect;
    int savedX = rec->winOrgX, savedY = rec->winOrgY;
    rec->textRect = {0, 0, rec->textWidth, rec->textHeight};
    rec->winOrgX = rec->winOrgY = 0;
    PlaceBackgroundPicture(rec, target, 0, 0);
    rec->textRect = savedText;
    rec->winOrgX = savedX;
    rec->winOrgY = savedY;
    if (metafile) {
        HideCaretAround(rec, true);
        BitBlt(dc, rec->winOrgX, rec->winOrgY, rec->textWidth, rec->textHeight, memory, 0, 0, SRCCOPY);
        HideCaretAround(rec, false);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    return 1;
}
