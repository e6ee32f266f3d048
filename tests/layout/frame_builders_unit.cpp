// The frames of a page that are not cut from its columns, on a real
// page-mode control without a printer (96 dpi: layout units are screen
// pixels, 15 twips each): the page-border view's band, strips and gaps, the
// band above the header, the footnote area, framed pictures, the vertical
// placing of paragraph frames, the screen conversion and the two shown pages.
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "foundation/char_arrays.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"

namespace {

// Checks the layout functions against pixel and twip values worked out by hand. A test gets a
// control and its InstanceRecord from MakePages, writes the fields it needs straight into that
// record, calls a builder, and reads the result back from textFrameTable, paraFrameTable or the
// record itself. Those writes go round the control's own bookkeeping, so several tests put the
// fields back and run CreateFrames at the end, which leaves frames that match the text before
// TearDown closes the window. The numbers rest on 96 dpi, where 1440 twips are 96 pixels.
class FrameBuildersUnit : public UnitControlTest {
protected:
    void TearDown() override {
        // The window is null if creation failed and may already be destroyed, so both are tested.
        // Closing comes before the base class's clean-up.
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    // Returns null when the control cannot be created, so callers assert on the result first. Each
    // paragraph is one short line ended by \x15, which makes line i the same as paragraph i.
    // Repaginating at the end gives the tests a current pageCount.
    InstanceRecord* MakePages(int paragraphs) {
        CreateParams p = ChildParams();
        p.printView = p.pageMode = 1;
        window = Create(p);
        if (!window) return nullptr;
        for (int i = 0; i < paragraphs; ++i) VyrSetLine(window, i, ("Line " + std::to_string(i) + "\x15").c_str(), nullptr);
        VyrRepaginate(window, 1);
        return Record(window);
    }
    // Gives table indices in ascending order. A frame matches when it has all the requested bits,
    // and further bits do no harm: TFRAME_BORDER_TOP alone also finds a frame that is TFRAME_PLAIN
    // as well.
    static std::vector<int> WithFlags(const InstanceRecord* rec, uint32_t flags) {
        std::vector<int> out;
        for (int f = 0; f < rec->totalTextFrames; ++f)
            if ((rec->textFrameTable[f].flags & flags) == flags) out.push_back(f);
        return out;
    }
    // A picture entry of the font table standing for a framed picture.
    int PictureEntry(InstanceRecord* rec, int frameType, int frameIndex, int widthPt, int heightPt) {
        // The table is not grown here; a full one gives -1, which callers catch by asserting an id
        // above 0.
        if (rec->totalFonts >= rec->fontCapacity) return -1;
        // The entry is taken by raising the count, so a caller drops it again by restoring the old
        // totalFonts. No line may still use the id by then.
        const int id = rec->totalFonts++;
        FontEntry& e = rec->fontTable[id];
        e = FontEntry{};
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.frameType = frameType;
        e.frameIndex = frameIndex;
        // Sizes are in points, at 20 twips each: a width of 50 becomes 1000 twips in the frame.
        e.pictWidth = widthPt;
        e.pictHeight = heightPt;
        return id;
    }
    void SetCharId(InstanceRecord* rec, int line, int col, int id) {
        // The id array is valid between lock and unlock, so the write stays inside the pair. A
        // failed assertion leaves this helper but not the calling test. The column must lie within
        // the line, and the id must fit 16 bits.
        uint16_t* ids = LockLineFormatIds(rec, line);
        ASSERT_NE(ids, nullptr);
        ids[col] = uint16_t(id);
        UnlockLineFormatIds(rec, line);
    }
    HWND window = nullptr;
};

TEST_F(FrameBuildersUnit, BorderViewStripsBandsAndGaps) {
    InstanceRecord* rec = MakePages(70);
    ASSERT_NE(rec, nullptr);
    ASSERT_GE(rec->pageCount, 2);
    const SectionRecord& s = rec->sectionTable[0];
    // The section's sizes are multiplied by 96 and cut to whole pixels, as the expected values
    // need; a width of 8.5 would give 816.
    const int pw = int(96.0f * rec->sectionLinksTable[0].pageWidth);
    const int ph = int(96.0f * rec->sectionLinksTable[0].pageHeight);
    // This asks for the border view. CreateFrames answers by setting borderView, which is checked
    // before any of the sizes.
    rec->pageBorder = 1;
    struct Case {
        const char* name;
        int textWidth, strip;
    } cases[] = {
        {"a narrow window keeps 360-twip strips", 400, 24},
        {"a wide window centres the page", pw + 400, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The strip is half of what the window has left over beside the page, but at least 24
        // pixels. With pw + 400 that is 400 / 2 = 200; a width of 400 leaves too little, so 360 /
        // 15 = 24 applies.
        rec->textWidth = c.textWidth;
        ASSERT_EQ(CreateFrames(rec, 1, 0, 1), 1);
        ASSERT_EQ(rec->borderView, 1);
        EXPECT_EQ(rec->borderWidth, c.strip);
        EXPECT_EQ(rec->borderHeight, 24);
        EXPECT_EQ(rec->pageGap, 6);
        // The table pointer is read after the build, since building may change the table.
        const TextFrame* f = rec->textFrameTable;
        EXPECT_EQ(f[0].flags, TFRAME_BORDER_TOP | TFRAME_PLAIN);
        EXPECT_EQ(f[0].width, pw + 2 * c.strip);
        EXPECT_EQ(f[0].height, 24);
        EXPECT_EQ(f[0].borderWidth, c.strip);
        EXPECT_EQ(f[1].flags, TFRAME_BORDER_LEFT);
        EXPECT_EQ(f[1].x, 0);
        EXPECT_EQ(f[1].width, c.strip);
        EXPECT_EQ(f[2].flags, TFRAME_BORDER_RIGHT | TFRAME_PLAIN);
        EXPECT_EQ(f[2].x, pw + c.strip);
        EXPECT_EQ(f[3].flags, 0u) << "the header-distance band";
        EXPECT_EQ(f[3].x, c.strip);
        EXPECT_EQ(f[3].width, pw);
        EXPECT_EQ(f[3].height, int(96.0f * s.hdrDist));
        for (int q = 0; q < 4; ++q) EXPECT_EQ(f[q].noText, 1) << q;

        // Two pages are shown, so two gaps are expected. The first separates them and is 24 / 4 =
        // 6 pixels high. The second is again 6 if more pages follow, and a full 24 pixel band when
        // the document ends there.
        const std::vector<int> gaps = WithFlags(rec, TFRAME_PAGE_GAP | TFRAME_PAGE_END | TFRAME_PLAIN);
        ASSERT_EQ(gaps.size(), 2u);
        EXPECT_EQ(f[gaps[0]].height, 6) << "a quarter of the band between two pages";
        EXPECT_EQ(f[gaps[1]].height, rec->pageCount > 2 ? 6 : 24);
        EXPECT_EQ(f[gaps[0]].width, pw + 2 * c.strip);
        // The strips reach down to the bottom of the footer-distance band.
        const TextFrame& band = f[gaps[0] - 1];
        EXPECT_EQ(band.height, int(96.0f * s.ftrDist));
        EXPECT_EQ(f[1].y + f[1].height, band.y + band.height);
        EXPECT_EQ(f[2].height, f[1].height);
        EXPECT_EQ(f[1].height, ph) << "the page between the band above it and the gap below";
        const std::vector<int> tops = WithFlags(rec, TFRAME_BORDER_TOP);
        ASSERT_EQ(tops.size(), 2u);
        EXPECT_EQ(f[tops[1]].y, f[gaps[0]].y + 6) << "the second page follows the gap";
        // The body's column covers the left margin; its lines stand right of it.
        const int lm = int(96.0f * s.leftMargin);
        EXPECT_EQ(rec->lineTable[0]->colX, c.strip + lm);
        EXPECT_EQ(GetPageBorderLeft(rec, 0), c.strip + lm);
        int body = -1;
        for (int q = 0; q < rec->totalTextFrames && body < 0; ++q)
            if (!f[q].noText && f[q].firstLine == 0) body = q;
        ASSERT_GE(body, 0);
        // The frame starts at the strip and the margin is kept as spaceLeft inside it, while colX
        // of the line already includes both.
        EXPECT_EQ(f[body].x, c.strip);
        EXPECT_EQ(f[body].spaceLeft, lm);
        EXPECT_EQ(f[body].x + f[body].width, pw + c.strip) << "to the right strip";
    }
    rec->pageBorder = 0;
}

TEST_F(FrameBuildersUnit, HeaderBandAndFootnoteArea) {
    InstanceRecord* rec = MakePages(4);
    ASSERT_NE(rec, nullptr);
    SectionLinks& l = rec->sectionLinksTable[0];
    const int hdr = int(96.0f * rec->sectionTable[0].hdrDist);
    struct Case {
        int printOffsetY, band;
    } cases[] = {{0, hdr}, {10, hdr - 10}, {hdr, 0}, {hdr + 5, -5}};
    for (const Case& c : cases) {
        l.printOffsetY = c.printOffsetY;
        // The band is the header distance less the printer's offset, and it is not clamped: an
        // offset 5 pixels beyond the distance gives -5.
        EXPECT_EQ(GetHeaderBandHeight(rec, 0), c.band) << c.printOffsetY;
    }
    l.printOffsetY = 0;

    // The footnote frame covers the page's lines below the body.
    rec->pageTable[0].footnoteHeight = 30;
    ASSERT_EQ(InitFrameSlot(rec, 0), 1);
    // With the count at 0 the builder writes to slot 0, which was prepared just above.
    rec->totalTextFrames = 0;
    // Both running positions go in by address and come back advanced by the footnote height, from
    // 100 to 130, ready for the next frame down.
    int y = 100, sy = 100;
    ASSERT_EQ(CreateFootnoteFrame(rec, 0, &y, &sy, 500, 120, 120), 1);
    const TextFrame& f = rec->textFrameTable[0];
    EXPECT_EQ(rec->totalTextFrames, 1);
    EXPECT_EQ(f.flags, TFRAME_FOOTNOTES | TFRAME_PLAIN);
    EXPECT_EQ(f.noText, 1);
    EXPECT_EQ(f.firstLine, 0);
    EXPECT_EQ(f.lastLine, rec->totalLines - 1);
    EXPECT_EQ(f.width, 500);
    EXPECT_EQ(f.height, 30);
    EXPECT_EQ(y, 130);
    EXPECT_EQ(sy, 130);
    rec->pageTable[0].footnoteHeight = 0;
    // Slot 0 was overwritten by hand, so the real frames are built again.
    CreateFrames(rec, 0, 0, 1);
}

TEST_F(FrameBuildersUnit, ScreenConversionKeepsTheCellsOfARowTouching) {
    InstanceRecord* rec = MakePages(2);
    ASSERT_NE(rec, nullptr);
    // Only the recorded resolution changes. Layout units become 600 to the inch while the screen
    // stays at 96, so 601 units come to 96.16 pixels.
    rec->printerResX = rec->printerResY = 600;
    for (int f = 0; f < 4; ++f) ASSERT_EQ(InitFrameSlot(rec, f), 1);
    TextFrame* t = rec->textFrameTable;
    // Layout x 0..601, 601..1202, 1202..1803 of one row, then a column.
    for (int f = 0; f < 3; ++f) {
        // The shared row number is what ties the three cells together. Their right edges at 601,
        // 1202 and 1803 units become 96, 192 and 288 pixels, and each cell must start exactly
        // where its neighbour ends, with no gap or overlap from rounding.
        t[f].x = 601 * f, t[f].width = 601, t[f].row = 2;
        t[f].screenY = 10, t[f].screenHeight = 40, t[f].textHeight = 30;
        t[f].spaceTop = 60, t[f].spaceLeft = 100;
    }
    t[3].x = 7, t[3].width = 1000, t[3].screenY = 50, t[3].screenHeight = 20, t[3].textHeight = 35;
    rec->totalTextFrames = 4;
    // Frames 0 to 2 form the first page and frame 3 the second. The first page therefore ends at
    // 10 + 40 = 50, the whole set at 50 + 20 = 70, and the text at 50 + 35 = 85, which is below
    // the last frame's own bottom.
    rec->firstPageFrames = 3;
    ASSERT_EQ(FramesToScreenUnits(rec), 1);
    EXPECT_EQ(t[0].x, 0);
    EXPECT_EQ(t[0].width, MulDiv(601, 96, 600));
    for (int f = 1; f < 3; ++f) {
        EXPECT_EQ(t[f].x, t[f - 1].x + t[f - 1].width) << f;
        EXPECT_EQ(t[f].x + t[f].width, MulDiv(601 * (f + 1), 96, 600)) << f;
        EXPECT_EQ(t[f].screenX, t[f].x);
        EXPECT_EQ(t[f].screenWidth, t[f].width);
    }
    EXPECT_EQ(t[3].x, MulDiv(7, 96, 600)) << "another row starts on its own";
    // The vertical place and height come from screenY and screenHeight, which are screen pixels
    // already and are not scaled again.
    EXPECT_EQ(t[0].y, 10);
    EXPECT_EQ(t[0].height, 40);
    EXPECT_EQ(t[0].spaceTop, MulDiv(60, 96, 600));
    EXPECT_EQ(t[0].spaceLeft, 16);
    EXPECT_EQ(rec->firstPageHeight, 50) << "the bottom of the first page's last frame";
    EXPECT_EQ(rec->framesHeight, 70);
    EXPECT_EQ(rec->framesTextBottom, 85);
    rec->printerResX = rec->printerResY = 96;
    CreateFrames(rec, 0, 0, 1);
}

TEST_F(FrameBuildersUnit, FramesArePlacedFromTheirVerticalBase) {
    InstanceRecord* rec = MakePages(3);
    ASSERT_NE(rec, nullptr);
    const int id = GetParaFrameSlot(rec);
    ASSERT_GT(id, 0);
    ParaFrame& pf = rec->paraFrameTable[id];
    // Both marks keep the slot from being handed out again while no line refers to it.
    pf.inUse = 1;
    pf.awaitingLayout = 1;
    const int topMargin = int(96.0f * rec->sectionTable[0].topMargin);
    // Slot 4 lies beyond the two first-page frames that some cases set, so the same slot can stand
    // for a frame on either shown page.
    ASSERT_EQ(InitFrameSlot(rec, 4), 1);
    rec->totalTextFrames = 5;
    const TextFrame& t = rec->textFrameTable[4];
    rec->showHdrFtr = 0;
    rec->borderView = 0;
    // Header distance 48 and header height 20: layout y 0 is 68 below the page's top edge.
    struct Case {
        const char* name;
        uint32_t base;
        int yOffset, anchor, firstPageFrames, firstPageHeight, frameY, twipsY;
    } cases[] = {
        {"page top", PFRAME_BASE_PAGE, 1440, 0, INT_MAX, 0, 28, 420},
        {"top margin", PFRAME_BASE_MARGIN, 1440, 0, INT_MAX, 0, 28 + topMargin, (28 + topMargin) * 15},
        {"page top on the second shown page", PFRAME_BASE_PAGE, 1440, 0, 2, 500, 528, 420},
        {"the anchor paragraph", 0, 150, 100, INT_MAX, 0, 110, 1650},
        {"the anchor on the second page", 0, 150, 600, 2, 500, 610, 1650},
    };
    // PFRAME_PLACED is set during repagination, and the check after each call relies on that.
    rec->inRepaginate = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning the flags also clears PFRAME_PLACED from the case before; otherwise an
        // anchored frame would keep its old position.
        pf.flags = c.base;
        pf.yOffset = c.yOffset;
        rec->firstPageFrames = c.firstPageFrames;
        rec->firstPageHeight = c.firstPageHeight;
        // From the page top, 1440 twips are 96 pixels, less 48 + 20 gives 28, and 28 * 15 = 420
        // twips. On the second page the frame's y gains the first page's 500 pixels, but pf.y
        // stays relative to its own page: an anchor at 600 gives 610 on screen and (610 - 500) *
        // 15 = 1650.
        ASSERT_EQ(PositionParaFrame(rec, id, 4, c.anchor, 10, 48, 20, 0), 1);
        EXPECT_EQ(t.y, c.frameY);
        EXPECT_EQ(t.screenY, c.frameY);
        EXPECT_EQ(pf.y, c.twipsY);
        EXPECT_TRUE(pf.flags & PFRAME_PLACED) << "placed while repaginating";
    }
    // A placed paragraph-anchored frame keeps its page position.
    rec->firstPageFrames = INT_MAX, rec->firstPageHeight = 0;
    // The anchor moves to 300, yet the result stays at 1650 / 15 = 110, because the last case left
    // the frame placed.
    ASSERT_EQ(PositionParaFrame(rec, id, 4, 300, 10, 48, 20, 0), 1);
    EXPECT_EQ(t.y, 110);
    rec->inRepaginate = 0;
    pf.flags = 0;
    // Frame index -1 names no text frame, so the outcome is read from pf alone: 4500 + 150 = 4650
    // twips.
    ASSERT_EQ(PositionParaFrame(rec, id, -1, 300, 10, 48, 20, 0), 1);
    EXPECT_EQ(pf.y, 300 * 15 + 150) << "placed anew from its anchor";
    EXPECT_FALSE(pf.flags & PFRAME_PLACED) << "outside repagination";
    // Header and footer areas shown: y 0 lies printOffsetY below the edge;
    // in the border view the band above the page lies above it.
    pf.flags = PFRAME_BASE_PAGE;
    pf.yOffset = 1440;
    rec->showHdrFtr = 1;
    ASSERT_EQ(PositionParaFrame(rec, id, 4, 0, 10, 48, 20, 0), 1);
    EXPECT_EQ(t.y, 96 - 10);
    rec->borderView = 1;
    rec->borderHeight = 24;
    ASSERT_EQ(PositionParaFrame(rec, id, 4, 0, 10, 48, 20, 0), 1);
    EXPECT_EQ(t.y, 96 + 24);
    rec->borderView = 0, rec->borderHeight = 0, rec->showHdrFtr = 0;
    // Usable ids run from 1 to paraFrameCount - 1; both ends are refused with 0.
    EXPECT_EQ(PositionParaFrame(rec, 0, 4, 0, 10, 48, 20, 0), 0) << "entry 0 is no frame";
    EXPECT_EQ(PositionParaFrame(rec, rec->paraFrameCount, 4, 0, 10, 48, 20, 0), 0);
    CreateFrames(rec, 0, 0, 1);
}

TEST_F(FrameBuildersUnit, FramedPicturesOfALine) {
    InstanceRecord* rec = MakePages(3);
    ASSERT_NE(rec, nullptr);
    const int frame = GetParaFrameSlot(rec);
    ASSERT_GT(frame, 0);
    ParaFrame& pf = rec->paraFrameTable[frame];
    pf.inUse = 1;
    pf.awaitingLayout = 1;
    pf.margin = 40;
    pf.flags = PFRAME_BASE_PAGE;
    const int savedFonts = rec->totalFonts;
    // Frame positions are stored in twips, so the wrap width is converted before the right-aligned
    // case subtracts the picture's 1080 twips from it.
    const int wrapTwips = MulDiv(GetWrapWidth(rec, 1, 0), 1440, 96);
    // As while a page is built: the set starts at the page.
    rec->firstPageFrames = INT_MAX, rec->firstPageHeight = 0;
    struct Case {
        const char* name;
        int type, column, htmlMode, paraFirst;
        int x, yOffset, anchorAdd;
    } cases[] = {
        {"left: the column's edge", 1, 0, 0, 1, 300, 0, 0},
        {"right: flush with the wrap width's end", 2, 0, 0, 1, 300 + wrapTwips - (50 * 20 + 80), 0, 0},
        {"a later line of its paragraph: one line lower", 1, 0, 0, 0, 300, -1, 0},
        {"stored position", 3, 0, 0, 1, 777, 555, 0},
        {"not the first character, HTML: below the line", 1, 2, 1, 1, 300, 0, -1},
        {"not the first character outside HTML", 1, 2, 0, 1, 300, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dropping the previous case's entry gives every case the same id and keeps the font table
        // from filling up.
        rec->totalFonts = savedFonts;
        const int id = PictureEntry(rec, c.type, frame, 50, 30);
        ASSERT_GT(id, 0);
        LineRecord* rl = rec->lineTable[1];
        rl->flags |= LFLAG_HAS_FRAMED_PICT;
        rl->flags = c.paraFirst ? rl->flags | LFLAG_PARA_FIRST : rl->flags & ~LFLAG_PARA_FIRST;
        // All ids of the line are cleared first, so that exactly one picture is found in it.
        for (int col = 0; col < rl->len; ++col) SetCharId(rec, 1, col, 0);
        SetCharId(rec, 1, c.column, id);
        rec->htmlMode = c.htmlMode;
        // These values differ from what most cases expect, so a position that was not computed
        // shows up. Type 3 is the one that must leave them alone.
        pf.x = 777, pf.yOffset = 555;
        pf.flags = 0;  // anchored to the paragraph, placed anew
        CreateLinePictFrames(rec, 1, 20, 100, 0, 48, 20, 0);
        // The margin of 40 counts on both sides: 1000 + 80 = 1080 wide and 600 + 80 = 680 high.
        EXPECT_EQ(pf.width, 50 * 20 + 80);
        EXPECT_EQ(pf.height, 30 * 20 + 80);
        EXPECT_EQ(pf.minHeight, pf.height);
        EXPECT_EQ(pf.firstLine, 1);
        EXPECT_EQ(pf.x, c.x);
        const int yOffset = c.yOffset < 0 ? rl->height * 15 : c.yOffset;
        // The 50 twips are 3.33 pixels, rounded to 3.
        const int anchorAdd = c.anchorAdd < 0 ? 3 + rl->height : c.anchorAdd;  // 50 twips and the line
        EXPECT_EQ(pf.yOffset, yOffset);
        // The frame's top from the page's view: the anchor y plus the offset.
        EXPECT_EQ(pf.y, MulDiv(100 + anchorAdd, 1440, 96) + yOffset);
        // The line lets go of the id before the next case shortens the font table.
        SetCharId(rec, 1, c.column, 0);
        rl->flags &= ~LFLAG_HAS_FRAMED_PICT;
    }
    rec->htmlMode = 0;

    // The page's picture frames: one per framed picture of its lines.
    const int id = PictureEntry(rec, 1, frame, 50, 30);
    ASSERT_GT(id, 0);
    rec->lineTable[1]->flags |= LFLAG_HAS_FRAMED_PICT;
    SetCharId(rec, 1, 0, id);
    const int bad = PictureEntry(rec, 1, rec->paraFrameCount + 5, 50, 30);  // an index from a file
    ASSERT_GT(bad, 0);
    SetCharId(rec, 1, 1, bad);
    // With the page as base, 1440 twips give 96 - 48 - 20 = 28 pixels. The x of 300 twips becomes
    // 20 pixels, the width 1080 / 15 = 72, and the height 680 / 15 is rounded to 45.
    pf.flags = PFRAME_BASE_PAGE, pf.yOffset = 1440, pf.x = 300, pf.zOrder = 3;
    ASSERT_EQ(InitFrameSlot(rec, 0), 1);
    rec->totalTextFrames = 0;
    rec->firstPageFrames = INT_MAX, rec->firstPageHeight = 0;
    rec->pageHasPictFrames = 0;
    ASSERT_EQ(CreatePagePictFrames(rec, 0, 0, 48, 120, 20, 0), 1);
    ASSERT_EQ(rec->totalTextFrames, 1) << "the entry with a frame index outside the table has no frame";
    const TextFrame& t = rec->textFrameTable[0];
    EXPECT_EQ(t.flags, TFRAME_PICTURE);
    EXPECT_EQ(t.paraFrame, frame);
    EXPECT_EQ(t.zOrder, 3);
    EXPECT_EQ(t.firstLine, 1);
    EXPECT_EQ(t.lastLine, 1);
    EXPECT_EQ(t.x, 20);
    EXPECT_EQ(t.width, MulDiv(pf.width, 96, 1440));
    EXPECT_EQ(t.y, 96 - 68);
    EXPECT_EQ(t.screenHeight, MulDiv(pf.height, 96, 1440));
    EXPECT_EQ(rec->pageHasPictFrames, 1);
    rec->lineTable[1]->flags &= ~LFLAG_HAS_FRAMED_PICT;
    SetCharId(rec, 1, 0, 0);
    SetCharId(rec, 1, 1, 0);
    rec->totalFonts = savedFonts;
    CreateFrames(rec, 0, 0, 1);
}

TEST_F(FrameBuildersUnit, TheShownPagesFollowTheWindowsMiddle) {
    InstanceRecord* rec = MakePages(200);
    ASSERT_NE(rec, nullptr);
    ASSERT_GE(rec->pageCount, 4);
    rec->syncPagesEnabled = 1;
    // The window's middle lies at winOrgY + half, so setting winOrgY to a target less half puts
    // the middle on that target.
    const int half = rec->textHeight / 2;
    rec->curPage = 2;
    ASSERT_EQ(SyncDisplayedPages(rec), 1);
    EXPECT_EQ(rec->firstShownPage, 2) << "a page outside the set: it and the next";
    EXPECT_EQ(rec->lastShownPage, 3);
    const int first = rec->firstPageHeight;
    ASSERT_GT(first, 0);

    // The middle of the window in the upper half of the first shown page:
    // one page back, and the view keeps its place on screen.
    rec->winOrgY = first / 4 - half;
    ASSERT_EQ(SyncDisplayedPages(rec), 1);
    EXPECT_EQ(rec->firstShownPage, 1);
    EXPECT_EQ(rec->lastShownPage, 2);
    // The page added in front pushes everything down by its height. By now firstPageHeight belongs
    // to that new page, so adding it to the old origin keeps page 2 in place on screen.
    EXPECT_EQ(rec->winOrgY, first / 4 - half + rec->firstPageHeight);

    // Now page 2 is the second shown page: the middle in its upper half keeps the set.
    const int before = rec->winOrgY;
    rec->winOrgY = rec->firstPageHeight + 10 - half;
    ASSERT_EQ(SyncDisplayedPages(rec), 1);
    EXPECT_EQ(rec->firstShownPage, 1);
    // In its lower half: one page forward.
    const int oldFirst = rec->firstPageHeight;
    rec->winOrgY = rec->framesHeight - 10 - half;
    const int orgBefore = rec->winOrgY;
    ASSERT_EQ(SyncDisplayedPages(rec), 1);
    EXPECT_EQ(rec->firstShownPage, 2);
    EXPECT_EQ(rec->lastShownPage, 3);
    EXPECT_EQ(rec->winOrgY, orgBefore - oldFirst);
    (void)before;

    rec->syncPagesEnabled = 0;
    // Page 0 is outside the shown set and would move it if syncing were on. The call still reports
    // 1.
    rec->curPage = 0;
    ASSERT_EQ(SyncDisplayedPages(rec), 1);
    EXPECT_EQ(rec->firstShownPage, 2) << "nothing while syncing is off";
}

TEST_F(FrameBuildersUnit, FrameSlotsGrowByHalfAndFreeOnesAreReused) {
    InstanceRecord* rec = MakePages(2);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(rec->paraFrameCount, 1);
    ASSERT_EQ(rec->maxParaFrames, 50);
    auto take = [rec]() {
        const int id = GetParaFrameSlot(rec);
        // Without awaitingLayout the next request would find this entry free and return the same
        // id, so the table would never grow.
        if (id > 0) rec->paraFrameTable[id].inUse = rec->paraFrameTable[id].awaitingLayout = 1;  // kept until its page is laid out
        return id;
    };
    // Entry 0 is counted but is no frame, so 49 frames fill the 50 entries. The growth is half the
    // size in whole numbers: 50 + 25 = 75, then 75 + 37 = 112.
    for (int n = 1; n <= 112; ++n) {
        ASSERT_EQ(take(), n);
        if (n == 49) EXPECT_EQ(rec->maxParaFrames, 50);
        if (n == 50) EXPECT_EQ(rec->maxParaFrames, 75) << "the 50th frame grows the table";
        if (n == 74) EXPECT_EQ(rec->maxParaFrames, 75);
        if (n == 75) EXPECT_EQ(rec->maxParaFrames, 112) << "and the 75th";
    }
    // A frame no line and no picture refers to is reused, except while RTF
    // is read (its frames wait for their lines).
    rec->paraFrameTable[7].awaitingLayout = 0;  // still marked used
    rec->paraFrameTable[7].x = 99;
    rec->rtfReading = 1;
    EXPECT_EQ(take(), 113);
    rec->rtfReading = 0;
    EXPECT_EQ(take(), 7);
    EXPECT_EQ(rec->paraFrameTable[7].x, 0) << "a reused entry starts empty";
    // A table that cannot grow: message 108 and no id.
    while (rec->paraFrameCount < rec->maxParaFrames) ASSERT_GT(take(), 0);
    const int capacity = rec->maxParaFrames;
    ResetLastMessage();
    SetAllocFault(ALLOC_OUR, 1, -1);
    EXPECT_EQ(GetParaFrameSlot(rec), -1);
    ClearAllocFaults();
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_OUT_OF_MEMORY);
    // A failed growth leaves the table as it was, so the request after the fault is cleared can
    // try again.
    EXPECT_EQ(rec->maxParaFrames, capacity);
    EXPECT_GT(take(), 0) << "the next request grows it";
}

}  // namespace
