/*
 * Exercises small helpers that answer questions about a line, frame or page without wrapping any
 * text. Tests fill rec by hand, partly with frame and page arrays owned by the fixture, call a
 * helper and read back rec, a frame or the output variables. The cases of a test share one rec, so
 * the loops set again whatever an earlier case may have changed. The last two tests use real GDI
 * device contexts and release them before the fixture ends.
 */
#include "foundation/ledger.h"
#include "tests/layout/wrap_fixture.h"

namespace {

class LineHelpersTest : public TestDoc {
protected:
    void SetUp() override {
        TestDoc::SetUp();
        rec->paraFrameTable = frames_;
        rec->paraFrameCount = 3;
        frames_[1].flags = PFRAME_LINE;
        frames_[2].flags = PFRAME_RECT;
    }
    void TearDown() override {
        // Only the fixture's own array is detached here; a table from elsewhere is left to the
        // base class.
        if (rec->textFrameTable == textFrames_) rec->textFrameTable = nullptr;
        TestDoc::TearDown();
    }
    ParaFrame frames_[3] = {};
    TextFrame textFrames_[2] = {};
    PageInfo pages_[4] = {};
};

TEST_F(LineHelpersTest, BorderSidesOfALine) {
    struct Case {
        const char* name;
        uint32_t lineFlags;
        uint32_t paraFlags;
        bool pageBreak;
        uint32_t sides;
    } cases[] = {
        {"first line of a boxed paragraph", LFLAG_BORDER_FIRST, PFLAG_BOX_ALL, false, 0x10 | 0x40 | 0x80},
        {"last line", LFLAG_BORDER_LAST, PFLAG_BOX_LEFT, false, 0x20 | 0x40},
        {"double and thick lines", 0, PFLAG_BOX_DOUBLE | PFLAG_BOX_THICK, false, 0x100 | 0x200},
        {"a page break ends the box", LFLAG_BORDER_FIRST, PFLAG_BOX_ALL, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParagraphs({"a"});
        paras_[0].flags = c.paraFlags;
        LineAt(rec, 0)->flags = c.lineFlags;
        if (c.pageBreak) AllocLineInfo(rec, 0)->flags = LINFO_PAGE_BREAK;
        // The page break case starts with 0x30 already gathered and must end at 0, so a break
        // drops the earlier sides as well as adding none of its own.
        rec->paraBoxSides = c.pageBreak ? 0x30 : 0;
        EXPECT_EQ(CollectLineParaFlags(rec, 0), 1);
        EXPECT_EQ(rec->paraBoxSides, c.sides);
    }
    rec->paraBoxSides = 0x10;  // sides add up over the lines of a box
    paras_[0].flags = 0;
    LineAt(rec, 0)->flags = LFLAG_BORDER_LAST;
    FreeLineInfo(rec, 0);
    CollectLineParaFlags(rec, 0);
    EXPECT_EQ(rec->paraBoxSides, 0x30u);
}

TEST_F(LineHelpersTest, LineObjectPointsRoundTrip) {
    struct Case {
        int x1, y1, x2, y2;
        int x, width, y, height, orient;
    } cases[] = {
        {100, 500, 900, 200, 100, 800, 200, 300, 2},  // bottom-left to top-right
        {900, 200, 100, 500, 100, 800, 200, 300, 2},  // the same, given right to left
        {100, 200, 900, 500, 100, 800, 200, 300, 3},
        {100, 300, 900, 300, 100, 800, 300, 0, 0},
        {400, 100, 400, 700, 400, 0, 100, 600, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        // y grows downward, so the frame stores the smaller x and y as its corner, and lineOrient
        // tells which way the line runs through the box. From (100, 500) to (900, 200) this gives
        // x 100, y 200, a size of 800 by 300 and orientation 2.
        ASSERT_EQ(SetParaFrameLinePoints(rec, 1, c.x1, c.y1, c.x2, c.y2), 1);
        const ParaFrame& f = frames_[1];
        EXPECT_EQ(f.x, c.x);
        EXPECT_EQ(f.width, c.width);
        EXPECT_EQ(f.y, c.y);
        EXPECT_EQ(f.height, c.height);
        EXPECT_EQ(f.minHeight, c.height);
        EXPECT_EQ(f.lineOrient, c.orient);
        // No case uses -7, so an output left unwritten is noticed.
        int x1 = -7, y1 = -7, x2 = -7, y2 = -7;
        GetParaFrameLinePoints(rec, 1, &x1, &y1, &x2, &y2);
        // The left point comes back first, whichever way the line was given. A vertical line has
        // equal x values and counts as not reversed.
        bool reversed = c.x2 < c.x1;
        EXPECT_EQ(x1, reversed ? c.x2 : c.x1);
        EXPECT_EQ(y1, reversed ? c.y2 : c.y1);
        EXPECT_EQ(x2, reversed ? c.x1 : c.x2);
        EXPECT_EQ(y2, reversed ? c.y1 : c.y2);
    }
    // The text frame of the object gives the same points on screen.
    textFrames_[1].paraFrame = 1;
    textFrames_[1].x = 10, textFrames_[1].y = 20, textFrames_[1].width = 30, textFrames_[1].height = 40;
    // Orientation 2 rises to the right: the left end lies at the bottom, 20 + 40 = 60, and the
    // right end, 10 + 30 = 40, at the top.
    frames_[1].lineOrient = 2;
    rec->textFrameTable = textFrames_;
    rec->totalTextFrames = 2;
    int x1 = -7, y1 = -7, x2 = -7, y2 = -7;
    GetFrameLinePoints(rec, 1, &x1, &y1, &x2, &y2);
    EXPECT_EQ(std::vector<int>({x1, y1, x2, y2}), std::vector<int>({10, 60, 40, 20}));
}

TEST_F(LineHelpersTest, OtherFramesAreNotLineObjects) {
    frames_[2] = {};
    frames_[2].flags = PFRAME_RECT;
    frames_[2].width = 55;
    SetParaFrameLinePoints(rec, 2, 1, 2, 3, 4);
    EXPECT_EQ(frames_[2].width, 55);
    int out[4] = {-7, -7, -7, -7};
    // Frame 0 has no line flag, 2 is a rectangle, 3 equals the count and -1 lies below the table;
    // each must leave the outputs alone.
    for (int frame : {0, 2, 3, -1}) GetParaFrameLinePoints(rec, frame, &out[0], &out[1], &out[2], &out[3]);
    rec->textFrameTable = textFrames_;
    rec->totalTextFrames = 2;
    // This paragraph frame is a line object, so noText alone has to keep the points from being
    // given.
    textFrames_[1].paraFrame = 1;
    textFrames_[1].noText = 1;  // a band: no lines of its own
    GetFrameLinePoints(rec, 1, &out[0], &out[1], &out[2], &out[3]);
    GetFrameLinePoints(rec, 5, &out[0], &out[1], &out[2], &out[3]);
    EXPECT_EQ(std::vector<int>(out, out + 4), std::vector<int>(4, -7));
}

TEST_F(LineHelpersTest, AuxBits) {
    paras_[1].auxId = (3 << 9) | (5 << 3) | 6;
    rec->paraCount = 2;
    EXPECT_EQ(GetParaAuxBits0to2(rec, 1), 6);
    EXPECT_EQ(GetParaAuxBits3to5(rec, 1), 5);
    EXPECT_EQ(IsPctWidthPara(rec, 1), 1);
    // Paragraph 1 would give 5, so a 0 shows that an id past paraCount is not clamped to the last
    // paragraph.
    EXPECT_EQ(GetParaAuxBits3to5(rec, 9), 0);  // an unknown paragraph reads as paragraph 0
}

// Page 1 runs from line 10 to 29.
TEST_F(LineHelpersTest, PageLineNumbers) {
    SetParagraphs(std::vector<std::string>(40, "x"));
    paras_[1].flags = PFLAG_HEADER;
    paras_[2].flags = PFLAG_FOOTER;
    rec->paraCount = 3;
    pages_[1].firstLine = 10;
    pages_[2].firstLine = 30;
    rec->pageTable = pages_;
    rec->pageCount = 3;
    rec->curPage = 1;
    struct Case {
        const char* name;
        int pageMode, shown;
        int h0, h1, f0, f1;
        int line, para;
        int number;
    } cases[] = {
        {"line mode counts from the page start", 0, 0, -1, -1, -1, -1, 12, 0, 3},
        {"header line at the page start", 1, 1, 10, 11, -1, -1, 10, 1, 1},
        {"body after the header block", 1, 1, 10, 11, -1, -1, 14, 0, 3},
        {"footer after the header and 12 body lines", 1, 1, 10, 11, 26, 27, 27, 2, 2 + 2 + 12},
        {"no blocks: body lines count from the page start", 1, 1, -1, -1, -1, -1, 14, 0, 5},
        {"hidden header lines are passed over", 1, 0, 10, 11, -1, -1, 14, 0, 3},
        {"at least 1", 1, 1, 10, 11, -1, -1, 11, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->pageMode = c.pageMode;
        rec->showHdrFtr = c.shown;
        int blocks[4] = {c.h0, c.h1, c.f0, c.f1};
        memcpy(rec->curPageHdrFtrLines, blocks, sizeof blocks);
        // All cases share one document, so the paragraphs are reset and only the line under test
        // can belong to a header or footer.
        for (int i = 0; i < rec->totalLines; ++i) LineAt(rec, i)->para = 0;
        LineAt(rec, c.line)->para = c.para;
        rec->curLine = c.line;
        EXPECT_EQ(GetPageLineNumber(rec), c.number);
    }
}

TEST_F(LineHelpersTest, CurrentPageFromY) {
    rec->pageMode = 1;
    rec->pageCount = 4;
    rec->firstShownPage = 2;
    rec->firstPageHeight = 500;
    struct Case {
        int y, page;
    } cases[] = {{0, 2}, {499, 2}, {500, 3}, {900, 3}};
    for (const Case& c : cases) {
        SetCurPageFromY(rec, c.y);
        EXPECT_EQ(rec->curPage, c.page) << c.y;
    }
    // With 4 pages the last is page 3, so a y below the first page's 500 must not move curPage on
    // to 4.
    rec->firstShownPage = 3;  // the last page has no page below it
    SetCurPageFromY(rec, 900);
    EXPECT_EQ(rec->curPage, 3);
    rec->pageMode = 0;
    rec->curPage = 1;
    SetCurPageFromY(rec, 900);
    EXPECT_EQ(rec->curPage, 1);
}

TEST_F(LineHelpersTest, ViewOriginMovesBothDCsAndDropsHandles) {
    rec->hdcWindow = CreateCompatibleDC(nullptr);
    rec->hdcBuffer = CreateCompatibleDC(nullptr);
    ASSERT_TRUE(rec->hdcWindow && rec->hdcBuffer);
    rec->winOrgX = 5;
    rec->winOrgY = 40;
    rec->pictHandlesShown = 1;
    rec->paintFlag = PAINT_ROW;
    EXPECT_EQ(SetViewOrigin(rec), 1);
    for (HDC dc : {rec->hdcWindow, rec->hdcBuffer}) {
        POINT org = {};
        GetWindowOrgEx(dc, &org);
        EXPECT_EQ(org.x, 5);
        EXPECT_EQ(org.y, 40);
    }
    EXPECT_EQ(rec->pictHandlesShown, 0);
    EXPECT_EQ(rec->paintFlag, PAINT_ALL);
    EXPECT_EQ(rec->forceRulerUpdate, 1);
    DeleteDC(rec->hdcWindow);
    DeleteDC(rec->hdcBuffer);
    rec->hdcWindow = rec->hdcBuffer = nullptr;
}

TEST_F(LineHelpersTest, ClipRegionOfTheTextArea) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory DC holds a bitmap of 1 by 1 pixel, which would limit the clip box; this one
    // leaves room for the text area.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    rec->hdcWindow = dc;
    rec->textRect = {10, 20, 110, 70};
    // Counted once the DC and bitmap exist, so a difference can only come from SetTextClipRegion.
    long live = LiveHandles().gdi;
    SetTextClipRegion(rec);
    RECT box = {};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_TRUE(EqualRect(&box, &rec->textRect));
    EXPECT_EQ(LiveHandles().gdi, live);  // the region made for it is gone again

    rec->hClipRgn = CreateRectRgn(0, 0, 30, 30);  // a stored region wins
    SetTextClipRegion(rec);
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right, 30);
    ResetClipRegion(rec);
    HRGN probe = CreateRectRgn(0, 0, 1, 1);
    EXPECT_EQ(GetClipRgn(dc, probe), 0);  // no clip region any more
    DeleteObject(probe);
    DeleteObject(rec->hClipRgn);
    rec->hClipRgn = nullptr;
    rec->hdcWindow = nullptr;
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace
