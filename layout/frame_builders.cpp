#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// Least forms of the band, border, footnote and picture builders and of the
// flow around paragraph frames, until paragraph frames are laid out: pages
// get no bands, borders or picture frames, a frame stands at its anchor and
// cells show their own sides.

using namespace pages;

// x and width scale with the resolutions; y and height are the screen values
// the build kept beside the layout ones.
int FramesToScreenUnits(InstanceRecord* rec) {
    if (!rec->textFrameTable) return 0;
    for (int f = 0; f < rec->totalTextFrames; ++f) {
        TextFrame& fr = rec->textFrameTable[f];
        fr.x = ScreenX(rec, fr.x);
        fr.width = ScreenX(rec, fr.width);
        fr.spaceLeft = ScreenX(rec, fr.spaceLeft);
        fr.spaceRight = ScreenX(rec, fr.spaceRight);
        fr.spaceTop = ScreenY(rec, fr.spaceTop);
        fr.spaceBottom = ScreenY(rec, fr.spaceBottom);
        fr.y = fr.screenY;
        fr.height = fr.screenHeight;
        fr.screenX = fr.x;
        fr.screenWidth = fr.width;
    }
    return 1;
}

int GetHeaderBandHeight(InstanceRecord* rec, int page) { return 0; }
int CreateBorderTopFrames(InstanceRecord* rec, int page) { return 1; }
int CreateBorderBottomFrames(InstanceRecord* rec, int page) { return 1; }
int CreateFootnoteFrame(InstanceRecord* rec, int page) { return 1; }
int CreatePagePictFrames(InstanceRecord* rec, int page) { return 1; }
int CreateLinePictFrames(InstanceRecord* rec, int line) { return 1; }

int PositionParaFrame(InstanceRecord* rec, int textFrame, int y, int screenY) {
    if (!rec->textFrameTable || textFrame < 0 || textFrame >= rec->totalTextFrames + 1) return 0;
    rec->textFrameTable[textFrame].y = y;
    rec->textFrameTable[textFrame].screenY = screenY;
    return 1;
}

// The paint order: frames of paragraph frames without a key paint as 1, so
// that frames with key 0 (the page's own text) go below them.  The exchange
// sort is the established order: equal keys do not keep their order.
int SortFramesByZOrder(InstanceRecord* rec) {
    rec->framesZOrdered = 0;
    if (!rec->textFrameTable) return 1;
    const int n = rec->totalTextFrames;
    bool anyKey = false;
    for (int f = 0; f < n; ++f) {
        rec->textFrameTable[f].drawOrder = f;
        if (rec->textFrameTable[f].zOrder) anyKey = true;
    }
    if (!anyKey) return 1;
    for (int f = 0; f < n; ++f) {
        TextFrame& fr = rec->textFrameTable[f];
        if (fr.paraFrame > 0 && fr.zOrder == 0) fr.zOrder = 1;
    }
    std::vector<std::pair<int, int>> pairs;
    try {
        pairs.reserve(size_t(n));
    } catch (const std::bad_alloc&) {
        return 1;  // the natural order stays
    }
    for (int f = 0; f < n; ++f) pairs.emplace_back(rec->textFrameTable[f].zOrder, f);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (pairs[size_t(j)].first < pairs[size_t(i)].first) std::swap(pairs[size_t(i)], pairs[size_t(j)]);
    for (int i = 0; i < n; ++i) rec->textFrameTable[i].drawOrder = pairs[size_t(i)].second;
    rec->framesZOrdered = 1;
    return 1;
}


namespace {

// Borders come from files: a missing side or a negative width counts 0.
int Width(uint32_t sides, uint32_t bit, int width) { return (sides & bit) && width > 0 ? width : 0; }

// With equal halves of a border an odd number of pixels wide, this cell
// takes the odd pixel.
int OddPixelShare(int w, int res) {
    if (res <= 0) return w;
    const int e = MulDiv(w, res, 1440);
    return MulDiv(2 * w, res, 1440) > 2 * e ? MulDiv(e + 1, 1440, res) : w;
}

uint32_t& SidesWord(const CellRecord* c, uint32_t* sides, uint32_t& local) {
    local = c->borderSides;
    return sides ? *sides : local;
}

// Whether a row follows the rows the cell spans; the walk takes at most as
// many links as there are rows and only links inside the row table.
bool RowFollowsSpan(InstanceRecord* rec, const CellRecord* c) {
    int row = c->row;
    const int span = std::max(c->rowSpan, 1);
    for (int step = 0; step < span; ++step) {
        const RowRecord* r = Row(rec, row);
        if (!r || step >= rec->rowCount) return false;
        row = r->nextRow;
    }
    return Row(rec, row) != nullptr;
}

}  // namespace

// The cells above and below: none until aligned neighbours across rows are
// looked up, so top and bottom borders are the cell's own.
int GetCellLeftBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    uint32_t local;
    uint32_t& s = SidesWord(c, sides, local);
    if (rec->htmlMode) {
        int w = c->borderTop > 0 && c->prevCell <= 0 ? 3 * c->borderTop : c->borderTop;
        return std::min(w, c->cellMargin);
    }
    int w = Width(s, 0x4, c->borderLeft);
    if (const CellRecord* n = c->prevCell > 0 ? Cell(rec, c->prevCell) : nullptr) {
        w = (w + 1) / 2;
        const int half = Width(n->borderSides, 0x8, n->borderRight) / 2;
        if (w == half && !rec->printing)
            w = OddPixelShare(w, rec->resX);
        else
            w = std::max(w, half);
    }
    if (w > 0) s |= 0x4;
    return std::min(w, c->cellMargin);
}

int GetCellRightBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    uint32_t local;
    uint32_t& s = SidesWord(c, sides, local);
    if (rec->htmlMode) {
        int w = c->borderTop > 0 && c->nextCell <= 0 ? 3 * c->borderTop : c->borderTop;
        return std::min(w, c->cellMargin);
    }
    int w = Width(s, 0x8, c->borderRight);
    if (const CellRecord* n = c->nextCell > 0 ? Cell(rec, c->nextCell) : nullptr) {
        w = std::max(w / 2, Width(n->borderSides, 0x4, n->borderLeft) / 2);
        if (w > 0) s |= 0x8;
    }
    if (w == 0) s &= ~0x8u;
    return std::min(w, c->cellMargin);
}

int GetCellTopBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    uint32_t local;
    uint32_t& s = SidesWord(c, sides, local);
    if (rec->htmlMode) {
        const RowRecord* r = Row(rec, c->row);
        int w = c->borderTop > 0 && (!r || r->prevRow <= 0) ? 3 * c->borderTop : c->borderTop;
        return w + (c->cellMargin != 60 ? c->cellMargin : 0);
    }
    const int w = Width(s, 0x1, c->borderTop);
    if (w > 0) s |= 0x1;
    return w;
}

int GetCellBottomBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    uint32_t local;
    uint32_t& s = SidesWord(c, sides, local);
    if (rec->htmlMode) {
        int w = c->borderBottom > 0 ? 2 * c->borderBottom : c->borderBottom;
        if (w > 0 && !RowFollowsSpan(rec, c)) w *= 2;
        return w + (c->cellMargin != 60 ? c->cellMargin : 0);
    }
    const int w = Width(s, 0x2, c->borderBottom);
    if (w > 0)
        s |= 0x2;
    else
        s &= ~0x2u;
    return w;
}

int GetPageBorderLeft(InstanceRecord* rec, int pageOrLine) {
    if (!rec->borderView || !rec->pageTable || rec->pageCount <= 0) return 0;
    int page = pageOrLine >= 0 ? pageOrLine : GetLinePage(rec, -pageOrLine);
    page = std::clamp(page, 0, rec->pageCount - 1);
    return int(float(rec->printerResX) * Sect(rec, rec->pageTable[page].section).leftMargin) + rec->borderWidth;
}
