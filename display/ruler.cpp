/*
 * Decides whether the ruler is drawn now or postponed, paints it into a bitmap and copies that to
 * the window. DrawRuler notes a postponed paint in forceRulerUpdate; otherwise it records the
 * section and column position it draws for, which later calls compare to skip needless work.
 * Positions are computed in view coordinates, with the cursor's frame supplying the zero point.
 * Markers are collected in a local array during drawing and become drag objects after the memory
 * DC has been released.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "display/display.h"
#include "edit/edit.h"
#include "format/para_format.h"
#include "format/sections.h"
#include "format/style_sheet.h"
#include "format/tab_sets.h"
#include "foundation/globals.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// The ruler strip: scale, tab stops, default-tab ticks and the three indent
// markers of the cursor's paragraph, drawn off screen and copied at once so
// that it does not flicker.  Every marker is a drag object.

namespace {

// Used as inches per millimetre: ten of them make one centimetre, about 37.8 pixels at 96 dots per
// inch.
constexpr double INCH_PER_CM = 0.039370079331436747924;
constexpr COLORREF RULER_GREY = 0xC0C0C0;

// Owns both pens and deletes them at the end of its scope. It is passed by reference, since a copy
// would delete the same handles a second time.
struct Pens {
    HPEN black = CreatePen(PS_SOLID, 1, 0);
    HPEN white = CreatePen(PS_SOLID, 1, 0xFFFFFF);
    ~Pens() {
        DeleteObject(black);
        DeleteObject(white);
    }
};

// Black with a white line one pixel lower right.
void Line3D(InstanceRecord* rec, HDC dc, const Pens& pens, int x1, int y1, int x2, int y2) {
    DrawLine(rec, dc, x1, y1, x2, y2, pens.black, pens.white);
}

// Twips are 1/1440 inch, so 720 twips at 96 dots per inch give 48 pixels. A missing resolution
// counts as 96.
int Px(int twips, int res) { return MulDiv(twips, res > 0 ? res : 96, 1440); }

// Uses stock pen and brush, which need no deleting, and puts the previous objects back.
void Triangle(HDC dc, POINT a, POINT b, POINT c) {
    POINT pts[3] = {a, b, c};
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    Polygon(dc, pts, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// y of the ruler's top in view coordinates.
int RulerTop(InstanceRecord* rec) { return rec->winOrgY + rec->rulerRect.top - rec->textRect.top; }

// Keeps a marker's data until AddMarker can register it. Hit area and target are used for
// dragging; target is the tab's index, or 0 for an indent.
struct Marker {
    int kind;
    int target;
    RECT hit;
    // Two points for a tab's line, three for an indent's triangle; count says which.
    POINT points[3];
    int count;
};

// Registered after the drawing: a full table may report, and no box may open
// while the shared memory DC is held.
void AddMarker(InstanceRecord* rec, const Marker& m) {
    int index = AllocDragObject(rec);
    // With no free entry the marker stays visible but cannot be dragged.
    if (index < 0) return;
    struct DragObject& o = rec->dragObjectTable[index];
    o.inUse = 1;
    o.kind = m.kind;
    o.target = m.target;
    o.firstCell = o.lastCell = -1;
    o.handles[0] = m.hit;
    o.handleCount = 1;
    for (int k = 0; k < m.count; ++k) o.points[k] = m.points[k];
    o.pointCount = m.count;
}

// PM_NOREMOVE leaves the key in the queue, so looking does not swallow input.
bool KeyQueued(HWND window) {
    MSG msg;
    return PeekMessageA(&msg, window, WM_CHAR, WM_CHAR, PM_NOREMOVE) ||
           PeekMessageA(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE);
}

}  // namespace

int DrawRuler(InstanceRecord* rec, int mayDefer) {
    NoteCall(__func__);
    if (!rec->showRuler || !rec->hdcWindow || !rec->hWnd || !gMemoryDC) return 1;
    bool now = rec->cursorLive || rec->rulerRedrawPending || rec->curMessageId == WM_HSCROLL ||
               rec->hilightType != SEL_NONE;
    // Nothing is drawn yet; the flag keeps the request alive for a later call.
    if (!now) {
        rec->forceRulerUpdate = 1;
        return 1;
    }
    const LineRecord* rl = LineAt(rec, rec->curLine);
    // Typing is not slowed down by the ruler of an unchanged paragraph.
    if (mayDefer && rl && rl->colX == rec->rulerColX && KeyQueued(rec->hWnd)) {
        rec->forceRulerUpdate = 1;
        return 1;
    }
    rec->rulerRedrawPending = 0;
    rec->forceRulerUpdate = 0;
    int section = GetLineSect(rec, rec->curLine);
    rec->rulerSection = section;
    rec->rulerColX = rl ? rl->colX : 0;
    // With a selection, the indents and tabs come from the paragraph at hilightBegLine, whereas
    // section and wrap width still follow the cursor's line.
    int paraLine = rec->hilightType != SEL_NONE ? rec->hilightBegLine : rec->curLine;
    const LineRecord* pl = LineAt(rec, paraLine);
    rec->curParaFmt = pl ? pl->para : 0;
    // The old markers must go first, or each redraw would add another set to the table.
    FreeDragObjects(rec, DRAG_LEFT_INDENT, DRAG_TAB);

    // Height of one band: the scale lies in 0 to F, tabs and the lower triangles in F to 2F. The
    // minimum of 2 keeps F / 2 from becoming zero.
    const int F = std::max(rec->rulerFontHeight, 2);
    const int resX = rec->resX > 0 ? rec->resX : 96;
    const bool metric = (rec->flags & FLAG_METRIC_UNITS) != 0;
    // View x of the scale's zero point, the left edge of the frame's text if there is a frame.
    int v = 0;
    int frame = rec->pageMode ? GetLineFrame(rec, rec->curLine) : 0;
    if (rec->textFrameTable && frame >= 0 && frame < std::max(rec->totalTextFrames, 1))
        v = rec->textFrameTable[frame].screenX + rec->textFrameTable[frame].spaceLeft;
    int end = rec->winOrgX + rec->textWidth;
    if (rec->sectionTable && section >= 0 && section < rec->sectionCount) {
        const SectionRecord& s = rec->sectionTable[section];
        double inches = double(rec->pageWidth) - s.leftMargin - s.rightMargin;
        double px = resX * inches;
        // The scale covers at least the visible width. The test keeps an infinite or huge page
        // width from being converted to int, which would be undefined.
        if (std::isfinite(px) && px < 1e7) end = std::max(end, int(px));
    }

    const RECT& ruler = rec->rulerRect;
    // Converts the ruler's window edges to view coordinates, so that it scrolls along with the
    // text.
    int x0 = ruler.left + rec->winOrgX - rec->textRect.left;
    int x1 = rec->winOrgX + rec->textWidth + ruler.right - rec->textRect.right;
    int width = std::max(1, x1 - x0), h = std::max(1, int(ruler.bottom - ruler.top));
    // Room for the clamped number of tabs plus the three indent markers.
    Marker markers[MAX_TAB_STOPS + 3];
    int markerCount = 0;
    HBITMAP bitmap = CreateCompatibleBitmap(rec->hdcWindow, width, h);
    if (!bitmap) return 1;
    {
        SharedMemoryDc memory(bitmap);
        HDC dc = memory.dc();
        // Lets the drawing code use view x directly although the bitmap starts at 0.
        SetWindowOrgEx(dc, x0, 0, nullptr);
        Pens pens;
        HBRUSH grey = CreateSolidBrush(RULER_GREY);
        RECT all{x0, 0, x0 + width, h};
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        Line3D(rec, dc, pens, x0, 0, x0 + width, 0);
        Line3D(rec, dc, pens, x0, F, x0 + width, F);

        HGDIOBJ oldFont = SelectObject(dc, rec->hRulerFont ? rec->hRulerFont : GetStockObject(DEFAULT_GUI_FONT));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour = SetTextColor(dc, 0);

        double step = metric ? resX * 10 * INCH_PER_CM : resX;
        int n = 0;
        // The position is kept as a fraction and rounded per tick, so errors do not add up:
        // centimetres at 96 dots per inch fall on 38, 76 and 113, not 114.
        for (double x = v; x <= end; x += step, ++n) {
            int tick = int(std::floor(x + 0.5));
            Line3D(rec, dc, pens, tick, F, tick, 0);
            char number[16];
            int len = snprintf(number, sizeof number, "%d", n);
            gTextOut(dc, tick + 2, 0, 0, nullptr, number, UINT(len), nullptr);
        }
        double half = metric ? resX * 5 * INCH_PER_CM : resX * 0.5;
        for (double x = v + half; x < end; x += half) {
            int tick = int(std::floor(x + 0.5));
            Line3D(rec, dc, pens, tick, F, tick, F - F / 2);
        }
        // An eighth of an inch, or 2.5 millimetres in metric units.
        double small = metric ? resX * 0.125 * 20 * INCH_PER_CM : resX * 0.125;
        for (double x = v + small; x < end; x += small) {
            int tick = int(std::floor(x + 0.5));
            Line3D(rec, dc, pens, tick, F, tick, F - F / 3);
        }

        // While a paragraph style is being edited, the ruler shows the style's tabs and indents
        // instead of the paragraph's.
        StyleEntry* style = rec->editStyle >= 0 && rec->editingStyle ? EditedParaStyle(rec) : nullptr;
        bool styleTabs = style != nullptr;
        ParaFormat para = LineParaFormat(rec, paraLine);
        const TabSet* set = TabSetOf(rec, styleTabs ? style->tabId : para.tabId);
        bool draggable = rec->editStyle < 0 || rec->editingStyle;
        int top = RulerTop(rec);
        int hit = Px(BORDER_HANDLE_TWIPS, resX);
        // Keeps the loop within the markers array.
        int count = std::clamp(set->count, 0, MAX_TAB_STOPS);
        for (int i = 0; i < count; ++i) {
            int o = v + Px(set->pos[i], resX);
            int type = set->type[i];
            int down = type == TAB_CENTER ? F + 3 * F / 4 : type == TAB_DECIMAL ? F + 2 * F / 3 - 1 : F + 2 * F / 3;
            DrawLine(rec, dc, o, F, o, down, pens.black);
            if (draggable) {
                // The bitmap's y starts at 0 but dragging works in view coordinates, hence the
                // added top.
                markers[markerCount++] = Marker{DRAG_TAB, i, RECT{o - hit, F + top, o + hit, 2 * F + 1 + top},
                                                {{o, F + top}, {o, 2 * F + top}}, 2};
            }
            DrawLine(rec, dc, o, F, o - F / 4, F + F / 4, pens.black);
            DrawLine(rec, dc, o, F, o + F / 4, F + F / 4, pens.black);
            int foot = F + 2 * F / 3;
            if (type == TAB_LEFT)
                DrawLine(rec, dc, o, foot, o + F / 3, foot, pens.black);
            else if (type == TAB_RIGHT)
                DrawLine(rec, dc, o, foot, o - F / 3, foot, pens.black);
            else if (type == TAB_DECIMAL)
                DrawLine(rec, dc, o + 2, foot - 2, o + 2, foot, pens.black);
        }

        int W = EffectiveTabWidth(rec);
        // The first default tab is the next multiple of W at least 60 twips past the last set tab.
        // With W 720, a last tab at 1000 gives 1440, but one at 1400 gives 2160, as 1440 would be
        // too close. The wide type keeps the sum from overflowing.
        long long pos = ((count ? set->pos[count - 1] : 0) + 60LL) / W * W + W;
        for (; pos <= INT_MAX && v + Px(int(pos), resX) < rec->winOrgX + rec->textWidth; pos += W) {
            int x = v + Px(int(pos), resX);
            if (metric) {
                Line3D(rec, dc, pens, x, F + F / 2, x, 2 * F);
            } else {
                DrawLine(rec, dc, x, F, x, F + F / 2, pens.black);
                DrawLine(rec, dc, x - F / 4, F + F / 2, x + F / 4 + 1, F + F / 2, pens.black);
            }
        }

        // Style indents are in twips and need converting; the paragraph already holds pixels.
        int left = styleTabs ? Px(style->leftIndent, resX) : para.leftIndentPx;
        int first = styleTabs ? Px(style->firstIndent, resX) : para.firstIndentPx;
        int right = styleTabs ? Px(style->rightIndent, resX) : para.rightIndentPx;
        int xl = v + left;
        POINT l[3] = {{xl, F}, {xl, 2 * F}, {xl + F / 2, F + F / 2}};
        Triangle(dc, l[0], l[1], l[2]);
        // The first-line indent counts from the left indent, so a negative value puts the upper
        // triangle to the left of the lower one.
        int xf = v + left + first;
        POINT f[3] = {{xf, 0}, {xf, F}, {xf + F / 2, F / 2}};
        Triangle(dc, f[0], f[1], f[2]);
        int xr = v + GetWrapWidth(rec, rec->curLine, section) - right;
        POINT r[3] = {{xr, F}, {xr, 2 * F}, {xr - F / 2, F + F / 2}};
        Triangle(dc, r[0], r[1], r[2]);
        if (draggable) {
            markers[markerCount++] = Marker{DRAG_LEFT_INDENT, 0, RECT{xl, F + top, xl + F / 2, 2 * F + top}, {l[0], l[1], l[2]}, 3};
            markers[markerCount++] = Marker{DRAG_FIRST_INDENT, 0, RECT{xf, top, xf + F / 2, F + top}, {f[0], f[1], f[2]}, 3};
            markers[markerCount++] = Marker{DRAG_RIGHT_INDENT, 0, RECT{xr - F / 2, F + top, xr, 2 * F + top}, {r[0], r[1], r[2]}, 3};
        }

        // SelectClipRgn copies the region, so it can be deleted straight away. Clipping confines
        // the copy to the ruler's own rectangle.
        HRGN clip = CreateRectRgnIndirect(&ruler);
        SelectClipRgn(rec->hdcWindow, clip);
        if (clip) DeleteObject(clip);
        BitBlt(rec->hdcWindow, x0, top, width, h, dc, x0, 0, SRCCOPY);
        SelectClipRgn(rec->hdcWindow, nullptr);
        // The DC is shared, so its colour, mode, font and origin go back before it is released.
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        SetWindowOrgEx(dc, 0, 0, nullptr);
    }
    // Waits until the block has ended, because a bitmap cannot be deleted while it is selected
    // into a DC.
    DeleteObject(bitmap);
    for (int i = 0; i < markerCount; ++i) AddMarker(rec, markers[i]);
    return 1;
}
