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
int Side(InstanceRecord* rec, int cell, uint32_t bit, int CellRecord::*width) {
    const CellRecord* c = Cell(rec, cell);
    return c && (c->borderSides & bit) ? std::max(c->*width, 0) : 0;
}
}  // namespace

int GetCellTopBorder(InstanceRecord* rec, int cell, uint32_t* sides) { return Side(rec, cell, 0x1, &CellRecord::borderTop); }
int GetCellBottomBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    return Side(rec, cell, 0x2, &CellRecord::borderBottom);
}
int GetCellLeftBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    return Side(rec, cell, 0x4, &CellRecord::borderLeft);
}
int GetCellRightBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    return Side(rec, cell, 0x8, &CellRecord::borderRight);
}

int GetPageBorderLeft(InstanceRecord* rec) { return 0; }
