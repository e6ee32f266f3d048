/*
 * Places the two scroll bars of a text window and turns thumb positions and window pixels back
 * into document places. SetScrollBars picks a vertical and a horizontal routine by view mode, each
 * of which yields a position and a thumb size, and passes them to Windows only when they differ
 * from the values kept in the record. Those kept values are also what VScrollThumbTrack compares a
 * new thumb position with. The VyrScrToTwips pair goes the other way for a host: pixel to twips,
 * then a page adjustment in page mode.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Both bars work on 0..1000; big documents (2500 pages of ~1000 pixels, or
// millions of lines) overflow 32 bits in the products, so they are taken in 64.

namespace {

int Scale(int64_t a, int64_t b, int64_t divisor) { return divisor > 0 ? int(a * b / divisor) : 0; }

// Range 0..1000 is set when a bar is shown; here only position and page.
void GiveBar(InstanceRecord* rec, int bar, int position, int thumb) {
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    // A thumb of 0 leaves SIF_PAGE out, so the bar's page size stays as it was and nPage is
    // ignored.
    si.fMask = SIF_POS | SIF_DISABLENOSCROLL | (thumb > 0 ? SIF_PAGE : 0);
    si.nPos = position;
    // Windows stops a bar at its maximum less (page - 1), so thumb + 1 makes 1000 - thumb the last
    // reachable position: a thumb of 100 ends at 900.
    si.nPage = UINT(thumb + 1);
    if (rec->hWnd) SetScrollInfo(rec->hWnd, bar, &si, TRUE);
}

// std::clamp needs its lower bound no higher than its upper one, hence the cap of 1000 on the
// minimum size.
int ClampThumb(InstanceRecord* rec, int thumb) { return std::clamp(thumb, std::min(rec->minThumbSize, 1000), 1000); }

// The position is the share of lines above the window; no thumb size is given in this mode.
void VerticalLineMode(InstanceRecord* rec, int* position, int* thumb) {
    *thumb = 0;
    *position = std::min(Scale(rec->beginLine, SCROLL_RANGE, rec->totalLines), SCROLL_RANGE);
    if (rec->beginLine > 0 && rec->beginLine == rec->totalLines - 1) *position = SCROLL_RANGE;
}

// Page mode: the view's place in the summed heights of all pages.
void VerticalPageMode(InstanceRecord* rec, int* position, int* thumb) {
    // All heights are summed in 64 bits. The view's top is the height of the pages before the
    // first shown one plus the scroll offset inside the shown pages.
    long long before = SumPageHeights(rec, 0, rec->firstShownPage);
    long long top = before + rec->winOrgY;
    long long total, span, bottom;
    if (rec->curPage >= rec->pageCount - 1) {
        bottom = before + rec->framesHeight;
        int row = rec->fontTable && rec->totalFonts > 0 ? rec->fontTable[0].height : 0;
        // On the last page the span is the farthest the top can go, less one row of font 0. It is
        // never less than the top itself, so the scaled position cannot pass the end of the
        // thumb's travel.
        span = std::max(bottom - row - rec->textHeight, top);
        total = SumPageHeights(rec, 0, rec->pageCount);
    } else {
        total = span = bottom = SumPageHeights(rec, 0, rec->pageCount);
    }
    *thumb = ClampThumb(rec, total > 0 ? Scale(rec->textHeight, SCROLL_RANGE, total) : SCROLL_RANGE);
    // With a total and span of 4000, a text height of 400 and a top of 1000, the thumb is 100 and
    // the position 1000 * 900 / 4000 = 225. A view that touches the bottom gets the full range
    // instead.
    if (span <= 0) *position = 0;
    else if (top > 0 && top + rec->textHeight >= bottom) *position = SCROLL_RANGE;
    else *position = std::clamp(Scale(top, SCROLL_RANGE - *thumb, span), 0, SCROLL_RANGE);
}

void HorizontalLongestLine(InstanceRecord* rec, int* position, int* thumb) {
    *thumb = 0;
    // Only lines on screen are measured, from the window's first to the last one painted in frame
    // 0, so the bar can change as the view moves down. Without a frame table the first line alone
    // counts.
    int last = rec->textFrameTable ? rec->textFrameTable[0].lastPainted : rec->beginLine;
    int longest = 0;
    for (int line = std::max(rec->beginLine, 0); line <= last && line < rec->totalLines; ++line)
        longest = std::max(longest, GetLineWidth(rec, line, 1, 1));
    // With a longest line of 1500 and a text width of 500, an offset of 250 gives 250 * 1000 /
    // 1000 = 250.
    if (rec->winOrgX == 0 && longest < rec->textWidth) *position = 0;
    else if (rec->winOrgX + rec->textWidth >= longest) *position = SCROLL_RANGE;
    else *position = std::min(Scale(rec->winOrgX, SCROLL_RANGE, std::max(longest - rec->textWidth, 1)), SCROLL_RANGE);
}

void HorizontalWrapped(InstanceRecord* rec, int* position, int* thumb) {
    // The width to scroll over is the wrap width at the current line, with a border on both sides
    // in page mode.
    int total = GetWrapWidth(rec, rec->curLine, GetLineSect(rec, rec->curLine));
    if (rec->pageMode) total += 2 * rec->borderWidth;
    *thumb = ClampThumb(rec, total > 0 ? Scale(rec->textWidth, SCROLL_RANGE, total) : SCROLL_RANGE);
    // The end is 1000 less the thumb. A total of 2000 and a text width of 500 give a thumb of 250,
    // so an offset of 300 lands on 300 * 750 / 1500 = 150.
    if (rec->winOrgX == 0 || total <= 0) *position = 0;
    else if (rec->winOrgX < total - rec->textWidth)
        *position = Scale(rec->winOrgX, SCROLL_RANGE - *thumb, std::max(total - rec->textWidth, 1));
    else *position = SCROLL_RANGE - *thumb;
}

// Null comes back only when there are no sections; a page or section number out of range falls
// back to section 0.
const SectionRecord* PageSection(InstanceRecord* rec) {
    if (!rec->sectionTable || rec->sectionCount <= 0) return nullptr;
    int s = 0;
    if (rec->pageTable && rec->curPage >= 0 && rec->curPage < rec->pageCount) s = rec->pageTable[rec->curPage].section;
    if (s < 0 || s >= rec->sectionCount) s = 0;
    return &rec->sectionTable[s];
}

}  // namespace

int SetScrollBars(InstanceRecord* rec) {
    if (rec->showVertScrollBar) {
        int position, thumb;
        if (rec->pageMode) VerticalPageMode(rec, &position, &thumb);
        else VerticalLineMode(rec, &position, &thumb);
        // The stored pair is compared before it is overwritten, so a repaint that moves nothing
        // does not touch the bar.
        if (position != rec->vScrollPos || thumb != rec->vThumbSize) GiveBar(rec, SB_VERT, position, thumb);
        rec->vScrollPos = position;
        rec->vThumbSize = thumb;
    }
    if (rec->showHorzScrollBar) {
        int position, thumb;
        if (!rec->wordWrap || (rec->flags & FLAG_HSCROLL_LONGEST_LINE)) HorizontalLongestLine(rec, &position, &thumb);
        else HorizontalWrapped(rec, &position, &thumb);
        if (position != rec->hScrollPos || thumb != rec->hThumbSize) GiveBar(rec, SB_HORZ, position, thumb);
        rec->hScrollPos = position;
        rec->hThumbSize = thumb;
    }
    return 1;
}

int ShowVScrollBar(InstanceRecord* rec, int show) {
    show = show ? 1 : 0;
    // Both sides are reduced to 0 or 1 first, so a repeated request does not cause a new layout.
    if (show == (rec->showVertScrollBar ? 1 : 0)) return 1;
    rec->showVertScrollBar = show;
    if (rec->hWnd) {
        ShowScrollBar(rec->hWnd, SB_VERT, show ? TRUE : FALSE);
        // The range has to be set here, since GiveBar sends only position and page.
        if (show) SetScrollRange(rec->hWnd, SB_VERT, 0, SCROLL_RANGE, FALSE);
    }
    // The bar takes its width from the client area.
    ComputeWindowLayout(rec);
    return 1;
}

// The thumb names a line: it becomes current; at the bottom the last line
// becomes the window's first.
int VScrollThumbTrack(InstanceRecord* rec, WPARAM wParam, LPARAM lParam) {
    NoteCall(__func__);
    int position = HIWORD(wParam);
    // The message carries 16 bits of position, so the stored one is cut to the same width before
    // comparing.
    if (position == (rec->vScrollPos & 0xFFFF) || rec->printPreview) return 1;
    if (rec->pageMode) return PageModeScrollVertical(rec, position);
    PosCurLine(rec, Scale(position, rec->totalLines, SCROLL_RANGE) + 1);
    if (rec->curLine == rec->totalLines - 1 && rec->beginLine != rec->curLine) {
        rec->beginLine = rec->curLine;
        rec->curRow = 0;
        PaintWindow(rec);
    }
    return 1;
}

// Outside border view the value passes unchanged. Otherwise the border, in printer pixels, and the
// left margin, in inches, are taken off: a margin of 1.25 removes 1800 twips.
int AdjustTwipsXForPage(InstanceRecord* rec, int twips) {
    if (!rec->borderView) return twips;
    if (rec->printerResX > 0) twips -= MulDiv(rec->borderWidth, 1440, rec->printerResX);
    if (const SectionRecord* s = PageSection(rec)) twips -= int(s->leftMargin * 1440);
    return twips;
}

int AdjustTwipsYForPage(InstanceRecord* rec, int twips) {
    if (rec->resY > 0) {
        // A place below the first page is counted from that page's end: 1056 pixels at 96 per inch
        // are 15840 twips, so 16000 becomes 160.
        int first = MulDiv(rec->firstPageHeight, 1440, rec->resY);
        if (twips > first) twips -= first;
    }
    // Border view takes the border off and returns before the top margin is considered; the margin
    // is added only when neither borders nor headers and footers are shown.
    if (rec->borderView) {
        if (rec->printerResY > 0) twips -= MulDiv(rec->borderHeight, 1440, rec->printerResY);
        return twips;
    }
    if (rec->showHdrFtr) return twips;
    if (const SectionRecord* s = PageSection(rec)) twips += int(s->topMargin * 1440);
    return twips;
}

// A host's pixel as MulDiv rounds it; false for a pixel or a result outside
// the range (MulDiv would answer -1 like a value), which keeps room for the
// page adjustment.
static bool PixelsToTwips(long long pixels, int resolution, int* twips) {
    // Tested before the cast to int below, which would otherwise cut a wide value. The resolution
    // must be positive, which both callers check.
    if (pixels < INT_MIN || pixels > INT_MAX) return false;
    const long long exact = pixels * 1440 / resolution;
    if (exact < INT_MIN / 2 || exact > INT_MAX / 2) return false;
    *twips = MulDiv(int(pixels), 1440, resolution);
    return true;
}

// Nothing is written for a window that is no control or a missing result.
extern "C" int WINAPI VyrScrToTwipsX(HWND window, int x, int* twips) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !twips || rec->resX <= 0) return 0;
    int value = 0;
    // The sum is taken in 64 bits so that a pixel near the int limit cannot wrap. With x 110,
    // offset 92 and a text area starting at 10, 192 pixels at 96 per inch give 2880 twips.
    if (!PixelsToTwips(static_cast<long long>(x) + rec->winOrgX - rec->textRect.left, rec->resX, &value)) return 0;
    if (rec->pageMode) value = AdjustTwipsXForPage(rec, value);
    *twips = value;
    return 1;
}

extern "C" int WINAPI VyrScrToTwipsY(HWND window, int y, int* twips) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !twips || rec->resY <= 0) return 0;
    int value = 0;
    if (!PixelsToTwips(static_cast<long long>(y) + rec->winOrgY - rec->textRect.top, rec->resY, &value)) return 0;
    // The page adjustment works on twips, so it follows the conversion, and the result is stored
    // only after both steps.
    if (rec->pageMode) value = AdjustTwipsYForPage(rec, value);
    *twips = value;
    return 1;
}
