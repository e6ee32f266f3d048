/*
 * Appends frames to the instance's text frame table, then places, orders and converts them for
 * painting. The builders share one rule: the entry at totalTextFrames is open, the builder fills
 * it, and TakeNext closes it by raising the count and initialising the next. The border and
 * footnote builders advance a printer-unit y beside a pixel screenY, so the next frame starts
 * where the last one ended in both. CreateBorderTopFrames sets the strip sizes that other
 * border-view code reads and hands its strip indices to CreateBorderBottomFrames, so it has to run
 * first. FramesToScreenUnits overwrites layout values in place and belongs after the placing. The
 * cell border functions work in twips.
 */
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// The frames that are not cut from the text's columns: the band above the
// header, the page-border view's strips and gaps, the footnote area and the
// frames of framed pictures; the vertical placing of paragraph frames; the
// conversion of a built set to screen pixels; and the two shown pages.

using namespace pages;

namespace {

// The open entry at index is filled by the caller; the next one is taken.
bool TakeNext(InstanceRecord* rec, int* index) {
    ++*index;
    // The count goes up before the next slot is initialised, so if InitFrameSlot fails, the entry
    // just filled is still counted and the caller learns only that no further one is open.
    rec->totalTextFrames = *index;
    return InitFrameSlot(rec, *index) != 0;
}

// The address is formed after InitFrameSlot returns, from the table as that call leaves it.
// Builders come back here for a new pointer after TakeNext instead of keeping the old one.
TextFrame* OpenEntry(InstanceRecord* rec, int index) {
    if (!InitFrameSlot(rec, index)) return nullptr;
    return &rec->textFrameTable[index];
}

// Printer units to twips, 1440 to the inch: at 600 units per inch, 300 becomes 720. Without a
// resolution the value passes through unchanged.
int ToTwipsY(const InstanceRecord* rec, int v) { return rec->printerResY > 0 ? MulDiv(v, 1440, rec->printerResY) : v; }
int ToTwipsX(const InstanceRecord* rec, int v) { return rec->printerResX > 0 ? MulDiv(v, 1440, rec->printerResX) : v; }

// A page ends one line before the next page begins, and the last page ends with the text. The cap
// keeps a next page that starts beyond the text from giving a line that does not exist; with no
// lines at all the result is -1.
int PageLastLine(const InstanceRecord* rec, int page) {
    return page + 1 < rec->pageCount ? std::min(rec->pageTable[page + 1].firstLine - 1, rec->totalLines - 1)
                                     : rec->totalLines - 1;
}

int PageSect(InstanceRecord* rec, int page) {
    // The section comes from the page's first line, clamped to the existing lines, and not from
    // the section stored in the page table. With no lines the clamp gives 0.
    const int first = std::clamp(rec->pageTable[page].firstLine, 0, std::max(rec->totalLines - 1, 0));
    return SectIndex(rec, GetLineSect(rec, first));
}

// Calls each(column, frame id, frame type) for the framed pictures of the
// line; the entry and the frame index come from files and are checked.
template <class Each>
void ForLinePictures(InstanceRecord* rec, int line, Each each) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !(rl->flags & LFLAG_HAS_FRAMED_PICT) || !rec->fontTable) return;
    for (int col = 0; col < rl->len; ++col) {
        const int id = GetCharFormatId(rec, line, col);
        if (id < 0 || id >= rec->totalFonts) continue;
        const FontEntry& e = rec->fontTable[id];
        // The PFrame test is what lets the callbacks index paraFrameTable directly with the frame
        // id. They receive four values: column, font id, frame id and type.
        if (!e.inUse || !(e.style & CSTYLE_PICTURE) || !e.frameType || !PFrame(rec, e.frameIndex)) continue;
        each(col, id, e.frameIndex, e.frameType);
    }
}

}  // namespace

// Cells of one table row touch on screen: each starts where the one before
// it ended, whatever the rounding of its own layout edge.
int FramesToScreenUnits(InstanceRecord* rec) {
    rec->framesHeight = rec->framesTextBottom = 0;
    if (!rec->textFrameTable) return 0;
    for (int f = 0; f < rec->totalTextFrames; ++f) {
        TextFrame& fr = rec->textFrameTable[f];
        const TextFrame* prev = f > 0 ? &rec->textFrameTable[f - 1] : nullptr;
        // The previous entry is already in pixels here, so the loop must run in ascending order.
        // If the cell before ends at pixel 17, this one starts at 17 even when its own edge would
        // round to 16.
        const int left = prev && fr.row > 0 && fr.row == prev->row ? prev->x + prev->width : ScreenX(rec, fr.x);
        // The width comes from the converted right edge, not from converting the width itself: a
        // right edge at 40 and a left at 17 give 23. It needs fr.x still in layout units, so it
        // must precede the assignment below.
        const int width = ScreenX(rec, fr.x + fr.width) - left;
        fr.x = fr.screenX = left;
        fr.width = fr.screenWidth = width;
        // Vertical values were summed in pixels while the frames were built, so they are copied
        // rather than converted again. The textHeight added further down is likewise used as
        // pixels.
        fr.y = fr.screenY;
        fr.height = fr.screenHeight;
        fr.spaceTop = ScreenY(rec, fr.spaceTop);
        fr.spaceBottom = ScreenY(rec, fr.spaceBottom);
        fr.spaceLeft = ScreenX(rec, fr.spaceLeft);
        fr.spaceRight = ScreenX(rec, fr.spaceRight);
        rec->framesTextBottom = std::max(rec->framesTextBottom, fr.y + fr.textHeight);
        rec->framesHeight = std::max(rec->framesHeight, fr.y + fr.height);
        // Each frame of the first page overwrites this, so the last one decides. From here on
        // firstPageHeight is in pixels, whereas PositionParaFrame reads it in printer units.
        if (f < rec->firstPageFrames) rec->firstPageHeight = fr.y + fr.height;
    }
    return 1;
}

// Zero or negative: the header distance lies inside the unprintable strip.
int GetHeaderBandHeight(InstanceRecord* rec, int section) {
    // A result of 0 can mean either that there are no sections or that the header distance equals
    // the printer offset.
    if (!rec->sectionTable || rec->sectionCount <= 0) return 0;
    return InchY(rec, Sect(rec, section).hdrDist) - Links(rec, section).printOffsetY;
}

// Adds four entries: the top band, the left strip, the right strip and the blank area of the
// header distance. On success y and screenY move past the band and the header distance only, since
// the strips run down beside the page.
int CreateBorderTopFrames(InstanceRecord* rec, int page, int* y, int* screenY, int* frameIndex, int* leftStrip,
                          int* rightStrip) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount || !rec->sectionTable) return 0;
    const int sect = PageSect(rec, page);
    // A strip starts at a quarter inch, 360 twips. With 600 units per inch that is 150; a page
    // 5100 wide needs 5400, so in a window of 6000 the strips grow to (6000 - 5100) / 2 = 450
    // each.
    rec->borderWidth = TwipsX(rec, 360);
    const int pw = InchX(rec, Links(rec, sect).pageWidth);
    const int window = rec->resX > 0 ? MulDiv(rec->textWidth, rec->printerResX, rec->resX) : rec->textWidth;
    // A window wider than the page and two strips centres the page.
    if (pw + 2 * rec->borderWidth < window) rec->borderWidth = (window - pw) / 2;
    rec->borderHeight = TwipsY(rec, 360);
    rec->pageGap = rec->borderHeight / 4;
    const int pageH = InchY(rec, Links(rec, sect).pageHeight);
    const int hdrDist = InchY(rec, Sect(rec, sect).hdrDist);
    // One row per frame, in table order, with dy counted from the incoming y. The loop relies on
    // the order: row 0 carries the border width, rows 1 and 2 report their indices as the strips.
    struct Part {
        int x, dy, width, height;
        uint32_t flags;
    };
    const Part parts[4] = {
        {0, 0, pw + 2 * rec->borderWidth, rec->borderHeight, TFRAME_BORDER_TOP | TFRAME_PLAIN},
        {0, rec->borderHeight, rec->borderWidth, pageH, TFRAME_BORDER_LEFT},
        {pw + rec->borderWidth, rec->borderHeight, rec->borderWidth, pageH, TFRAME_BORDER_RIGHT | TFRAME_PLAIN},
        {rec->borderWidth, rec->borderHeight, pw, hdrDist, 0},
    };
    // Rounded once and used both for the three lower frames and for the final screenY, so they
    // begin exactly at the band's lower edge on screen.
    const int sBand = ScreenY(rec, rec->borderHeight);
    for (int i = 0; i < 4; ++i) {
        TextFrame* f = OpenEntry(rec, *frameIndex);
        if (!f) return 0;
        f->noText = 1;
        f->x = parts[i].x;
        f->y = *y + parts[i].dy;
        f->screenY = *screenY + (i ? sBand : 0);
        f->width = parts[i].width;
        // For the two strips the page height is provisional; CreateBorderBottomFrames replaces it
        // once the real end of the page is known.
        f->height = parts[i].height;
        f->screenHeight = ScreenY(rec, parts[i].height);
        f->flags = parts[i].flags;
        f->section = sect;
        if (i == 0) f->borderWidth = rec->borderWidth;
        if (i == 1) *leftStrip = *frameIndex;
        if (i == 2) *rightStrip = *frameIndex;
        if (!TakeNext(rec, frameIndex)) return 0;
    }
    *y += rec->borderHeight + hdrDist;
    *screenY += sBand + ScreenY(rec, hdrDist);
    return 1;
}

// Closes a page with two entries, the footer distance and the gap below it, and stretches the side
// strips to the page's real end. It needs the borderWidth, borderHeight and pageGap that
// CreateBorderTopFrames left in the record.
int CreateBorderBottomFrames(InstanceRecord* rec, int page, int* y, int* screenY, int leftStrip, int rightStrip) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount || !rec->sectionTable) return 0;
    const int sect = PageSect(rec, page);
    int index = rec->totalTextFrames;
    TextFrame* band = OpenEntry(rec, index);
    if (!band) return 0;
    const int pw = InchX(rec, Links(rec, sect).pageWidth);
    band->noText = 1;
    band->x = rec->borderWidth;
    band->width = pw;
    band->y = *y;
    band->screenY = *screenY;
    band->height = InchY(rec, Sect(rec, sect).ftrDist);
    band->screenHeight = ScreenY(rec, band->height);
    band->section = sect;
    const int bottom = band->y + band->height, sBottom = band->screenY + band->screenHeight;
    // Strip indices outside the finished entries, such as -1, skip the stretching.
    if (leftStrip >= 0 && leftStrip < index && rightStrip >= 0 && rightStrip < index) {
        TextFrame& l = rec->textFrameTable[leftStrip];
        // Both strips start at the same y, so the left one's measure serves for both: a start at
        // 150 and a bottom at 6700 give a height of 6550.
        const int h = bottom - l.y, sh = sBottom - l.screenY;
        for (int s : {leftStrip, rightStrip}) {
            rec->textFrameTable[s].height = h;
            rec->textFrameTable[s].screenHeight = sh;
        }
    }
    if (!TakeNext(rec, &index)) return 0;
    TextFrame* gap = OpenEntry(rec, index);
    if (!gap) return 0;
    gap->noText = 1;
    gap->x = 0;
    gap->width = pw + 2 * rec->borderWidth;
    gap->borderWidth = rec->borderWidth;
    gap->y = bottom;
    gap->screenY = sBottom;
    // Between pages the gap is a quarter of the border height, after the last page the full
    // height: 37 against 150 when borderHeight is 150.
    gap->height = page + 1 < rec->pageCount ? rec->pageGap : rec->borderHeight;
    gap->screenHeight = ScreenY(rec, gap->height);
    gap->flags = TFRAME_PAGE_GAP | TFRAME_PAGE_END | TFRAME_PLAIN;
    gap->section = sect;
    *y = gap->y + gap->height;
    *screenY = gap->screenY + gap->screenHeight;
    return TakeNext(rec, &index) ? 1 : 0;
}

// Appends one frame as high as the page table's footnoteHeight. It is marked noText yet still
// carries the page's line range.
int CreateFootnoteFrame(InstanceRecord* rec, int page, int* y, int* screenY, int textWidth, int leftMargin,
                        int rightMargin) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
    int index = rec->totalTextFrames;
    TextFrame* f = OpenEntry(rec, index);
    if (!f) return 0;
    f->noText = 1;
    f->flags = TFRAME_FOOTNOTES;
    f->firstLine = std::clamp(rec->pageTable[page].firstLine, 0, std::max(rec->totalLines - 1, 0));
    f->lastLine = PageLastLine(rec, page);
    f->y = *y;
    f->screenY = *screenY;
    f->height = rec->pageTable[page].footnoteHeight;
    f->screenHeight = ScreenY(rec, f->height);
    f->section = PageSect(rec, page);
    if (rec->borderView) {
        // In border view the frame covers the whole page width beside the strip and the left
        // margin moves into spaceLeft; otherwise it covers just the text width from x 0.
        f->x = rec->borderWidth;
        f->width = textWidth + leftMargin + rightMargin;
        f->spaceLeft = leftMargin;
    } else {
        f->x = 0;
        f->width = textWidth;
        f->flags |= TFRAME_PLAIN;
    }
    *y += f->height;
    *screenY += f->screenHeight;
    return TakeNext(rec, &index) ? 1 : 0;
}

// Makes table entries for the framed pictures of a page. Their widths, heights and x are read from
// the paragraph frames, where CreateLinePictFrames stores them, so that has to come first.
int CreatePagePictFrames(InstanceRecord* rec, int page, int printOffsetY, int hdrDist, int leftMargin, int hdrHeight,
                         int section) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
    const int first = std::max(rec->pageTable[page].firstLine, 0);
    const int last = PageLastLine(rec, page);
    bool ok = true;
    for (int line = first; line <= last && ok; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || !(rl->flags & LFLAG_HAS_FRAMED_PICT)) continue;
        ForLinePictures(rec, line, [&](int, int, int id, int) {
            // ForLinePictures cannot be stopped from inside the callback, so after a failure the
            // remaining pictures of the line are passed over here and the outer loop ends at its
            // next test.
            if (!ok) return;
            int index = rec->totalTextFrames;
            TextFrame* f = OpenEntry(rec, index);
            if (!f) {
                ok = false;
                return;
            }
            const ParaFrame& pf = rec->paraFrameTable[id];
            f->noText = 0;
            f->firstLine = f->lastLine = line;
            f->section = SectIndex(rec, GetLineSect(rec, line));
            f->paraFrame = id;
            f->flags = TFRAME_PICTURE;
            f->zOrder = pf.zOrder;
            f->width = TwipsX(rec, pf.width);
            f->height = TwipsY(rec, pf.height);
            // Pixels are computed straight from twips, avoiding a second rounding by way of
            // printer units.
            f->screenHeight = f->textHeight = MulDiv(pf.height, rec->resY, 1440);
            f->spaceLeft = f->spaceRight = TwipsX(rec, pf.margin);
            f->spaceTop = f->spaceBottom = TwipsY(rec, pf.margin);
            f->x = TwipsX(rec, pf.x) + (rec->borderView ? leftMargin + rec->borderWidth : 0);
            // The anchor in the set: the line's y is its page's.
            PositionParaFrame(rec, id, index, rl->y + rec->firstPageHeight, printOffsetY, hdrDist, hdrHeight, section);
            rec->pageHasPictFrames = 1;
            // The entry is closed only after PositionParaFrame has written its y and screenY.
            ok = TakeNext(rec, &index);
        });
    }
    return ok ? 1 : 0;
}

// Updates size and position of the paragraph frames for one line's pictures without adding table
// entries. The frame index -1 tells PositionParaFrame that there is no entry to write.
int CreateLinePictFrames(InstanceRecord* rec, int line, int columnX, int lineY, int printOffsetY, int hdrDist,
                         int hdrHeight, int section) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    const int firstId = rl->len > 0 ? GetCharFormatId(rec, line, 0) : -1;
    ForLinePictures(rec, line, [&](int col, int fontId, int id, int type) {
        ParaFrame& pf = rec->paraFrameTable[id];
        const FontEntry& e = rec->fontTable[fontId];
        // The factor 20 brings the picture size to twips, and the margin counts on both sides: a
        // width of 100 with a margin of 180 gives 2000 + 360 = 2360.
        pf.width = e.pictWidth * 20 + 2 * pf.margin;
        pf.height = e.pictHeight * 20 + 2 * pf.margin;
        pf.minHeight = pf.height;
        pf.firstLine = line;
        pf.cellLink = rl->cell;
        int anchor = lineY;
        // In HTML mode a picture that follows other content on its line is anchored below that
        // line, by the line's height plus 50 twips.
        if (rec->htmlMode && col > 0 && fontId != firstId) anchor += TwipsY(rec, 50) + rl->height;
        // Types 1 and 2 get a computed x: type 1 at the left edge of the column or cell, type 2 at
        // the right. Other types keep their stored x and yOffset.
        if (type == 1 || type == 2) {
            int x = ToTwipsX(rec, columnX);
            if (const CellRecord* c = Cell(rec, CellOf(rec, line))) {
                x += c->cellMargin;
                // A copy, because GetCellTopBorder may change the word it is given.
                uint32_t sides = c->borderSides;
                anchor += TwipsY(rec, GetCellTopBorder(rec, CellOf(rec, line), &sides));
            }
            if (type == 2) {
                const int wrap = GetWrapWidth(rec, line, section);
                // A wrap width of 576 pixels at 96 per inch is 8640 twips; a picture 2360 wide
                // then starts 6280 to the right.
                x += (rec->resX > 0 ? MulDiv(wrap, 1440, rec->resX) : wrap) - pf.width;
            }
            pf.x = x;
            // Unless the line opens its paragraph, the picture drops by one line height.
            // PositionParaFrame adds this offset to the anchor, so it must be set before that
            // call.
            pf.yOffset = (rl->flags & LFLAG_PARA_FIRST) ? 0 : ToTwipsY(rec, rl->height);
        }
        PositionParaFrame(rec, id, -1, anchor, printOffsetY, hdrDist, hdrHeight, section);
    });
    return 1;
}

// Layout y 0 of a page in the set lies V below the page's top edge.
int PositionParaFrame(InstanceRecord* rec, int frameId, int frameIndex, int anchorY, int printOffsetY, int hdrDist,
                      int hdrHeight, int section) {
    ParaFrame* pf = PFrame(rec, frameId);
    if (!pf) return 0;
    // The index may equal maxTextFrames, and it may be the open entry that totalTextFrames does
    // not count yet.
    TextFrame* fr = rec->textFrameTable && frameIndex >= 0 && frameIndex <= rec->maxTextFrames
                        ? &rec->textFrameTable[frameIndex]
                        : nullptr;
    const bool second = fr && frameIndex >= rec->firstPageFrames;
    const int pageStart = second ? rec->firstPageHeight : 0;
    // In border view the page's top edge lies below y 0 by the border height, hence the negative
    // V: an offset of 600 with a border of 150 gives 600 - (-150) = 750.
    const int V = rec->borderView ? -rec->borderHeight : rec->showHdrFtr ? printOffsetY : hdrDist + hdrHeight;
    int l;
    if (pf->flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN)) {
        l = TwipsY(rec, pf->yOffset) - V;
        if (pf->flags & PFRAME_BASE_MARGIN) l += InchY(rec, Sect(rec, section).topMargin);
        // pf->y is stored relative to its own page; the start of the second page is added
        // afterwards and reaches the table entry only.
        pf->y = ToTwipsY(rec, l);
        l += pageStart;
    } else {
        // yRel is measured from the page's top edge, so it stays valid when V changes with the
        // view. In printer units, an anchor of 9000, a first page of 7000 and V of 300 give 2300;
        // subtracting V leaves 2000, and on the second page the entry lands at 9000 again.
        if (!(pf->flags & PFRAME_PLACED))
            pf->yRel = ToTwipsY(rec, anchorY) + pf->yOffset - ToTwipsY(rec, rec->firstPageHeight) + ToTwipsY(rec, V);
        l = TwipsY(rec, pf->yRel) - V;
        pf->y = ToTwipsY(rec, l);
        l += pageStart;
    }
    // Set after yRel is computed, so the position found while repaginating is kept and later calls
    // ignore their anchor.
    if (rec->inRepaginate) pf->flags |= PFRAME_PLACED;
    if (fr) {
        fr->y = l;
        fr->screenY = ScreenY(rec, l);
    }
    NoteFrameChanged(rec);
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
        // The natural order is written first, so drawOrder is valid on every later return,
        // including the one after a failed allocation.
        rec->textFrameTable[f].drawOrder = f;
        if (rec->textFrameTable[f].zOrder) anyKey = true;
    }
    if (!anyKey) return 1;
    for (int f = 0; f < n; ++f) {
        TextFrame& fr = rec->textFrameTable[f];
        // Only ids above 0 count as paragraph frames here. The raised key stays in the table.
        if (fr.paraFrame > 0 && fr.zOrder == 0) fr.zOrder = 1;
    }
    std::vector<std::pair<int, int>> pairs;
    try {
        pairs.reserve(size_t(n));
    } catch (const std::bad_alloc&) {
        return 1;  // the natural order stays
    }
    for (int f = 0; f < n; ++f) pairs.emplace_back(rec->textFrameTable[f].zOrder, f);
    // With keys 2, 2, 1 for frames 0, 1, 2 the first pass exchanges frames 0 and 2, and the paint
    // order becomes 2, 1, 0: the two equal keys have changed places. A stable sort would paint
    // overlapping frames differently.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (pairs[size_t(j)].first < pairs[size_t(i)].first) std::swap(pairs[size_t(i)], pairs[size_t(j)]);
    // drawOrder[i] is not a rank of frame i but the index of the frame to paint in position i.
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
    // w is half a border in twips. At 96 pixels per inch, 22 rounds to 1 pixel but the full 44 to
    // 3, so this cell takes 2 pixels and returns 30.
    if (res <= 0) return w;
    const int e = MulDiv(w, res, 1440);
    return MulDiv(2 * w, res, 1440) > 2 * e ? MulDiv(e + 1, 1440, res) : w;
}

// Gives the caller's word if there is one, otherwise a local copy of the cell's sides, so the
// record itself is never changed. A caller's word is read as well as written and must be filled
// beforehand.
uint32_t& SidesWord(const CellRecord* c, uint32_t* sides, uint32_t& local) {
    local = c->borderSides;
    return sides ? *sides : local;
}

// Whether a row follows the rows the cell spans; the walk takes at most as
// many links as there are rows and only links inside the row table.
bool RowFollowsSpan(InstanceRecord* rec, const CellRecord* c) {
    int row = c->row;
    // A span below 1 counts as one row. With a span of 2 the walk follows two links and then asks
    // whether a row exists there.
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
        // HTML tables use borderTop for the side borders as well, three times as wide on the
        // table's outer edge, where there is no neighbour.
        int w = c->borderTop > 0 && c->prevCell <= 0 ? 3 * c->borderTop : c->borderTop;
        return std::min(w, c->cellMargin);
    }
    int w = Width(s, 0x4, c->borderLeft);
    if (const CellRecord* n = c->prevCell > 0 ? Cell(rec, c->prevCell) : nullptr) {
        // A shared border is split: the own half is rounded up here, while GetCellRightBorder
        // rounds down. Two borders of 45 give 23 on this side and 22 on the other, 45 together.
        w = (w + 1) / 2;
        const int half = Width(n->borderSides, 0x8, n->borderRight) / 2;
        // Equal halves, as 22 and 22 from two borders of 44, can lose a pixel to rounding on
        // screen; printing keeps the plain half.
        if (w == half && !rec->printing)
            w = OddPixelShare(w, rec->resX);
        else
            w = std::max(w, half);
    }
    // The bit is also set when the width comes only from the neighbour's right border.
    if (w > 0) s |= 0x4;
    // The border is kept inside the cell's own margin.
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
        // The wider of the two halves wins, so a border set on one cell alone shows on both sides
        // of the edge.
        w = std::max(w / 2, Width(n->borderSides, 0x4, n->borderLeft) / 2);
        if (w > 0) s |= 0x8;
    }
    // Covers a border of width 0 and a shared one of width 1, whose half is 0: the side is then
    // reported as absent.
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
        // The top row has the triple width, and a cell whose row cannot be found is treated as
        // being in it.
        int w = c->borderTop > 0 && (!r || r->prevRow <= 0) ? 3 * c->borderTop : c->borderTop;
        return w + (c->cellMargin != 60 ? c->cellMargin : 0);
    }
    const int w = Width(s, 0x1, c->borderTop);
    if (w > 0) s |= 0x1;
    // Unlike the side borders, this is not limited to the cell margin.
    return w;
}

int GetCellBottomBorder(InstanceRecord* rec, int cell, uint32_t* sides) {
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    uint32_t local;
    uint32_t& s = SidesWord(c, sides, local);
    if (rec->htmlMode) {
        int w = c->borderBottom > 0 ? 2 * c->borderBottom : c->borderBottom;
        // A borderBottom of 15 gives 30 between rows and 60 where no row follows the span; a
        // margin other than 60 is then added on top.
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
    // The left edge of the text in printer units, with the margin in inches cut to a whole number:
    // 600 * 1.25 = 750, plus a strip of 150, gives 900.
    return int(float(rec->printerResX) * Sect(rec, rec->pageTable[page].section).leftMargin) + rec->borderWidth;
}
