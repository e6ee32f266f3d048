// Page mode painted frame by frame: frames laid by hand (the frame builder
// is kept out), painted into the buffer and read back as pixels.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "tests/display/paint_fixture.h"

namespace {

// Builds text frames by hand, lets PaintPages paint them into the buffer and checks the resulting
// pixels and the fields the painter writes back. SetUp switches page mode on, gives the lines
// equal heights and empties the frame table. Tests then fill it with AddFrame, attach paragraph
// frames or cells where needed, and call Paint, which first covers the buffer with grey so that
// unpainted places can be told apart. Tests of partial painting call PaintPages directly on an
// already painted buffer. At reads pixels in text coordinates, whatever the scrolling.
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, YELLOW = 0xFFFF00, GREY = 0x808080;

// The constants are 0xRRGGBB as read from the buffer, while a COLORREF has red lowest: RED,
// 0xFF0000, becomes 0x0000FF.
COLORREF Ref(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }

std::vector<std::string> gTexts;
// Keeps the text of each call that has characters and still draws it, so that a test can look for
// a label and for its pixels.
BOOL WINAPI RecordText(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const INT* dx) {
    if (count) gTexts.emplace_back(text, count);
    return ExtTextOutA(dc, x, y, options, r, text, count, dx);
}

class PagePaint : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make(420, 260);
        // Twelve empty paragraphs: the frames have lines to refer to, but no glyphs disturb the
        // colours.
        SetParagraphs(std::vector<std::string>(12, ""));
        rec->printView = rec->pageMode = 1;
        // With this on, the hand-made frames could be replaced by ones built from the document.
        rec->syncPagesEnabled = 0;
        // A sixth of an inch for each line, so the tops are plain multiples of rowPx. At 600 units
        // per inch and a 96 per inch screen the height is 100 units and rowPx is 16.
        for (int i = 0; i < rec->totalLines; ++i) LineAt(rec, i)->height = rec->printerResY / 6;
        rowPx = MulDiv(rec->printerResY / 6, rec->resY, rec->printerResY);
        rec->totalTextFrames = 0;
        rec->framesZOrdered = 0;
        rec->firstPageFrames = 0;
        rec->curLine = rec->curCol = 0;
        rec->winOrgX = rec->winOrgY = 0;
        // The window origin fields take effect in the DCs only through this call, so tests that
        // change them repeat it.
        SetViewOrigin(rec);
        gTexts.clear();
    }
    void TearDown() override {
        gTextOut = saved;
        rec->totalTextFrames = 0;
        PaintTest::TearDown();
    }

    // Appends a frame at the end of the table; the rectangle is in text pixels with exclusive
    // right and bottom. Passing first greater than last makes a frame without text, as the border
    // strips use. The drawing order is set to the slot number.
    TextFrame& AddFrame(int first, int last, RECT r, uint32_t bk, int paraFrame = 0, uint32_t flags = 0) {
        int i = rec->totalTextFrames;
        EXPECT_EQ(InitFrameSlot(rec, i), 1);
        TextFrame& f = rec->textFrameTable[i];
        f.firstLine = first;
        f.lastLine = last;
        f.x = r.left;
        f.y = r.top;
        f.width = r.right - r.left;
        f.height = r.bottom - r.top;
        f.bkColor = Ref(bk);
        f.paraFrame = paraFrame;
        f.flags = flags;
        f.drawOrder = i;
        f.noText = first > last;
        rec->totalTextFrames = i + 1;
        return f;
    }

    ParaFrame& SetParaFrame(int id, uint32_t flags) {
        EXPECT_LT(id, rec->maxParaFrames);
        ParaFrame& p = rec->paraFrameTable[id];
        // Clears the whole slot, so a test gets only the flags it asks for and the fields it sets
        // afterwards.
        p = {};
        p.inUse = 1;
        p.flags = flags;
        return p;
    }

    // Without an argument it asks for a full paint, with a line number for that row. Either way
    // the buffer is first wiped to grey, so this is no help for showing that old pixels survive.
    Image Paint(int line = -1) {
        HDC dc = VyrGetBufferDC(window);
        // The origins are set to zero so that the client rectangle covers the buffer from its
        // corner; the restore gives the painter back the origins it expects.
        int saved = SaveDC(dc);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        HBRUSH grey = CreateSolidBrush(Ref(GREY));
        FillRect(dc, &rec->clientRect, grey);
        DeleteObject(grey);
        RestoreDC(dc, saved);
        rec->paintFlag = line < 0 ? PAINT_ALL : PAINT_ROW;
        rec->rewrapScope = REWRAP_LINE;
        PaintPages(rec, dc, line);
        // The drawing must be finished before the buffer's pixels are read.
        GdiFlush();
        return Buffer();
    }
    // A pixel at text coordinates.
    uint32_t At(const Image& im, int x, int y) const {
        return im.at(rec->textRect.left + x - rec->winOrgX, rec->textRect.top + y - rec->winOrgY);
    }
    // Swaps in the recorder; TearDown puts the old function back.
    void Record() {
        saved = gTextOut;
        gTextOut = RecordText;
    }

    int rowPx = 0;
    TextOutFunction saved = gTextOut;
};

TEST_F(PagePaint, BodyThenParagraphFramesThenTheEditedFrameThenDrawings) {
    // Stored in the reverse of the painting order: the passes decide it.
    SetParaFrame(3, PFRAME_RECT).filled = 1;
    rec->paraFrameTable[3].fillColor = Ref(YELLOW);
    SetParaFrame(2, 0);
    SetParaFrame(1, 0);
    AddFrame(8, 8, {150, 10, 190, 50}, WHITE, 3, TFRAME_FIXED_SIZE);
    AddFrame(4, 5, {100, 10, 180, 90}, BLUE, 2);
    AddFrame(2, 3, {50, 10, 130, 90}, GREEN, 1);
    AddFrame(0, 1, {0, 0, 300, 120}, RED);
    rec->curLine = 4;
    // The points are chosen where frames overlap: (60, 50) lies in red and green, (110, 60) in
    // red, green and blue, (160, 30) in red, blue and the rectangle. The colour seen is that of
    // the frame painted last.
    Image im = Paint();
    EXPECT_EQ(At(im, 20, 100), RED) << "the page text";
    EXPECT_EQ(At(im, 60, 50), GREEN) << "a paragraph frame over it";
    EXPECT_EQ(At(im, 110, 60), BLUE) << "the frame being edited over both";
    EXPECT_EQ(At(im, 160, 30), YELLOW) << "the rectangle object on top";
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(rec->textFrameTable[i].flags & TFRAME_PAINTED) << i;
    EXPECT_EQ(rec->curTextFrame, 1) << "the cursor's frame again";
    SaveOnFailure("page_zorder", im);
}

TEST_F(PagePaint, FramesCutByTheViewLoseTheirCutBordersAndMergedCellsAreSkipped) {
    rec->winOrgY = 30;
    SetViewOrigin(rec);
    int bottom = rec->winOrgY + rec->textHeight;
    TextFrame& above = AddFrame(0, 5, {0, 0, 200, 6 * rowPx}, WHITE);
    // Bit 1 stands for the top border and bit 2 for the bottom. The painter clears the bit of an
    // edge outside the view, so 3 becomes 2 here and 1 for the frame below.
    above.borderSides = 3;
    TextFrame& below = AddFrame(6, 9, {0, bottom - 10, 200, bottom + 60}, WHITE);
    below.borderSides = 3;
    int cell = AllocCell(rec, 0);
    ASSERT_GT(cell, 0);
    rec->cellTable[cell].inUse = 1;
    // A cell covered by the one above it in a vertical merge. Its frame has a red background, so
    // painting it by mistake would show.
    rec->cellTable[cell].flags |= CELL_VMERGED;
    TextFrame& merged = AddFrame(10, 10, {250, 40, 300, 80}, RED);
    merged.cell = cell;
    rec->curLine = 3;
    Image im = Paint();
    EXPECT_EQ(rec->textFrameTable[0].borderSides, 2u) << "starts above the view: no top border";
    EXPECT_EQ(rec->textFrameTable[1].borderSides, 1u) << "ends below it: no bottom border";
    EXPECT_EQ(rec->textFrameTable[0].firstPainted, 30 / rowPx) << "painted from the first line in view";
    EXPECT_EQ(rec->beginLine, 30 / rowPx);
    EXPECT_FALSE(rec->textFrameTable[2].flags & TFRAME_PAINTED);
    EXPECT_NE(At(im, 270, 60), RED) << "the covered cell is not painted";
    SaveOnFailure("page_cut", im);
}

TEST_F(PagePaint, PageEndMarks) {
    struct Case {
        const char* name;
        int firstPageFrames;
        int hdrFtrBlocks;
        uint32_t flags2;
        int fitted;
        int step;  // 0: no rule
    } cases[] = {
        {"end of the first page: dotted", 1, 0, 0, 0, 3},
        {"later page with header blocks: sparse", 0, 1, 0, 0, 4},
        {"later page without: nothing", 0, 0, 0, 0, 0},
        {"marks switched off", 1, 0, FLAG2_NO_SOFT_BREAK_LABEL, 0, 0},
        {"fitted view", 1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec->totalTextFrames = 0;
        AddFrame(0, 3, {0, 0, 300, 100}, WHITE, 0, TFRAME_PAGE_END);
        // A frame after the page end, so that the first one is not the last of the set; that case
        // is tested separately below.
        AddFrame(4, 5, {0, 120, 300, 150}, WHITE);
        // With 1, frame 0 is the last frame of the first page; with 0 the page end belongs to a
        // later page.
        rec->firstPageFrames = c.firstPageFrames;
        rec->hdrFtrBlocks = c.hdrFtrBlocks;
        rec->flags2 = c.flags2;
        rec->fittedView = c.fitted;
        Image im = Paint();
        std::vector<int> dots;
        for (int x = 0; x < 300; ++x)
            if (At(im, x, 98) == BLACK) dots.push_back(x);
        std::vector<int> want;
        // A step of 0 ends the loop at once, giving an empty list where no rule is expected.
        for (int x = 0; c.step && x < 300; x += c.step) want.push_back(x);
        EXPECT_EQ(dots, want);
        SaveOnFailure("page_end", im);
    }
    rec->flags2 = 0;
    rec->fittedView = rec->hdrFtrBlocks = 0;
}

TEST_F(PagePaint, TheLastFrameBeforeMorePagesGetsTheSoftPageBreakLabel) {
    AddFrame(0, 3, {0, 0, 300, 100}, WHITE, 0, TFRAME_PAGE_END);
    // Page 0 is both the first and the last page shown while the count is 3, so more pages follow
    // the only frame.
    rec->firstShownPage = rec->lastShownPage = 0;
    int savedCount = rec->pageCount;
    rec->pageCount = 3;
    Record();
    Image im = Paint();
    rec->pageCount = savedCount;
    EXPECT_NE(std::find(gTexts.begin(), gTexts.end(), "Soft Page Break"), gTexts.end());
    // Besides the recorded text, something must have left marks in the bottom ten rows of the
    // frame.
    EXPECT_GT(im.countNot(WHITE, rec->textRect.left, rec->textRect.top + 90, rec->textRect.left + 300,
                          rec->textRect.top + 100),
              0);
}

TEST_F(PagePaint, PageBorderStripsAndEdges) {
    rec->borderView = 1;
    COLORREF savedShade = rec->frameShadeColor;
    rec->frameShadeColor = 0x8F8F8F;
    int inset = 4;
    TextFrame& top = AddFrame(1, 0, {0, 0, 300, 20}, WHITE, 0, TFRAME_BORDER_TOP);
    // Stored in reference units, though the checks use pixels: 4 pixels at 96 per inch are 25
    // units at 600, which convert back to 4.
    top.borderWidth = MulDiv(inset, rec->printerResX, rec->resX);
    TextFrame& left = AddFrame(1, 0, {0, 20, 20, 120}, WHITE, 0, TFRAME_BORDER_LEFT);
    left.borderWidth = top.borderWidth;
    TextFrame& body = AddFrame(0, 3, {20, 20, 280, 120}, WHITE);
    (void)body;
    TextFrame& right = AddFrame(1, 0, {280, 20, 300, 120}, WHITE, 0, TFRAME_BORDER_RIGHT);
    right.borderWidth = top.borderWidth;
    // A band between two pages. Its top row at 120 carries the bottom edge of the page above.
    TextFrame& gap = AddFrame(1, 0, {0, 120, 300, 140}, WHITE, 0, TFRAME_PAGE_GAP);
    gap.borderWidth = top.borderWidth;
    Image im = Paint();
    rec->frameShadeColor = savedShade;
    rec->borderView = 0;
    EXPECT_EQ(At(im, 10, 5), 0x8F8F8Fu) << "strips in the frame shade";
    // The band covers rows 0 to 19, so its last row touches the page that starts at 20.
    EXPECT_EQ(At(im, inset, 19), BLACK) << "the page's top edge along the band's bottom row";
    EXPECT_EQ(At(im, inset - 1, 19), 0x8F8F8Fu) << "inset by the border width";
    EXPECT_EQ(At(im, 19, 60), BLACK) << "left strip: its rightmost column";
    EXPECT_EQ(At(im, 280, 60), BLACK) << "right strip: its leftmost column";
    // The edge starts at column 280; black at 282 and one row lower shows the thickness of the
    // shadow.
    EXPECT_EQ(At(im, 282, 61), BLACK) << "with the 3-pixel shadow";
    EXPECT_EQ(At(im, 150, 120), BLACK) << "gap: its top row";
    EXPECT_EQ(At(im, 151, 122), BLACK) << "with the shadow";
    EXPECT_EQ(At(im, 150, 130), 0x8F8F8Fu);
    SaveOnFailure("page_edges", im);
}

TEST_F(PagePaint, TooManyRowsForOnePaintReportMessage144Once) {
    SetParaFrame(1, PFRAME_LINE).lineWidth = 15;
    AddFrame(0, 3, {0, 0, 300, 100}, WHITE);
    // Line objects of no height, each adding to the rows of the same paint. With 2000 of them
    // after the text frame the limit is passed somewhere inside the list, so early frames are
    // painted and the last one is not.
    for (int i = 0; i < 2000; ++i) AddFrame(11, 11, {10, 10, 100, 10}, WHITE, 1, TFRAME_FIXED_SIZE);
    // The last message is global; without the reset an older one could satisfy the check.
    ResetLastMessage();
    Paint();
    EXPECT_EQ(gLastMessageId, int(MSG_WINDOW_LINES_EXCEEDED));
    EXPECT_STREQ(MessageText(MSG_WINDOW_LINES_EXCEEDED), "Exceeded max lines per window limit!");
    EXPECT_TRUE(rec->textFrameTable[0].flags & TFRAME_PAINTED);
    EXPECT_FALSE(rec->textFrameTable[rec->totalTextFrames - 1].flags & TFRAME_PAINTED) << "past the limit";
    EXPECT_TRUE(rec->textFrameTable[1].flags & TFRAME_PAINTED);
    ResetLastMessage();
    // Dropping all but the text frame brings the paint back under the limit, and no message may
    // remain from the failed one.
    rec->totalTextFrames = 1;
    Paint();
    EXPECT_EQ(gLastMessageId, 0) << "the next paint tries again and fits";
}

TEST_F(PagePaint, ASingleRowRequestPaintsOnlyThatRow) {
    TextFrame& f = AddFrame(0, 5, {0, 0, 300, 6 * rowPx}, GREEN);
    (void)f;
    rec->curLine = 2;
    Paint();
    TextFrame& g = rec->textFrameTable[0];
    // The whole frame was painted green; changing only the stored colour makes each row that is
    // painted again show up in blue.
    g.bkColor = Ref(BLUE);
    HDC dc = VyrGetBufferDC(window);
    rec->paintFlag = PAINT_ROW;
    // Called directly because Paint would wipe the buffer to grey and the neighbouring rows could
    // not be seen to stay.
    PaintPages(rec, dc, 2);
    Image im = Buffer();
    EXPECT_EQ(At(im, 100, 2 * rowPx + rowPx / 2), BLUE) << "the row of the line";
    EXPECT_EQ(At(im, 100, rowPx + rowPx / 2), GREEN) << "the row above stays";
    EXPECT_EQ(At(im, 100, 3 * rowPx + rowPx / 2), GREEN) << "and the one below";
}

// The request names the lines between its bounds: the bounds themselves stay.
TEST_F(PagePaint, APageLineRequestPaintsTheLinesBetweenItsBounds) {
    AddFrame(0, 5, {0, 0, 300, 6 * rowPx}, GREEN);
    rec->curLine = 2;
    Paint();
    rec->textFrameTable[0].bkColor = Ref(BLUE);
    rec->paintFromLine = 1;
    rec->paintToLine = 4;
    rec->paintFlag = PAINT_PAGE_LINE;
    PaintPages(rec, VyrGetBufferDC(window), rec->curLine);
    Image im = Buffer();
    const uint32_t want[] = {GREEN, GREEN, BLUE, BLUE, GREEN, GREEN};
    for (int l = 0; l < 6; ++l) EXPECT_EQ(At(im, 100, l * rowPx + rowPx / 2), want[l]) << "line " << l;
}

TEST_F(PagePaint, CellFramesRegisterTheirBorderDragObjects) {
    int row = AllocRowEx(rec, 0);
    ASSERT_GT(row, 0);
    rec->rowTable[row].inUse = 1;
    int first = AllocCell(rec, 0);
    ASSERT_GT(first, 0);
    rec->cellTable[first].inUse = 1;
    int last = AllocCell(rec, 0);
    ASSERT_GT(last, 0);
    rec->cellTable[last].inUse = 1;
    rec->cellTable[first].row = rec->cellTable[last].row = row;
    // The links tell the painter which cell begins the row and which ends it; the row's edge and
    // the one-pixel inset depend on that.
    rec->cellTable[first].nextCell = last;
    rec->cellTable[last].prevCell = first;
    TextFrame& a = AddFrame(0, 1, {0, 0, 100, 40}, WHITE);
    a.cell = first, a.row = row;
    TextFrame& b = AddFrame(2, 3, {100, 0, 200, 40}, WHITE);
    b.cell = last, b.row = row;
    AddFrame(4, 5, {0, 50, 200, 80}, WHITE);  // the last frame is widened to the view
    // Counts the objects in use of one kind for one target whose first point has the given x, so
    // both a missing and a doubled object are noticed.
    auto count = [&](int kind, int target, int x) {
        int n = 0;
        for (int i = 0; i < rec->dragObjectCount; ++i) {
            const struct DragObject& o = rec->dragObjectTable[i];
            n += o.inUse && o.kind == kind && o.target == target && o.points[0].x == x;
        }
        return n;
    };
    // The second paint must replace the objects of the first and not add to them, so each count
    // stays 1.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        Paint();
        EXPECT_EQ(count(DRAG_ROW_EDGE, row, 0), 1) << "the row's edge at its first cell";
        EXPECT_EQ(count(DRAG_CELL_BORDER, first, 100), 1);
        // The cell ends at 200; at the end of the row the border is registered at 200 - 1 = 199.
        EXPECT_EQ(count(DRAG_CELL_BORDER, last, 199), 1) << "one pixel in at the row's last cell";
        EXPECT_EQ(count(DRAG_ROW_EDGE, row, 100), 0);
    }
}

TEST_F(PagePaint, AViewTopInsideALineAboveTheCursorMovesToThatLinesTop) {
    AddFrame(0, 9, {0, 0, 300, 10 * rowPx}, WHITE);
    rec->curLine = 1;
    rec->cursorLive = 1;
    rec->partialScrollLine = -1;
    rec->winOrgY = rowPx + rowPx / 4;  // a quarter into the cursor line
    SetViewOrigin(rec);
    Paint();
    EXPECT_EQ(rec->winOrgY, rowPx) << "the view starts at the cursor line's top";
    EXPECT_EQ(rec->textFrameTable[0].firstPainted, 1);
    rec->winOrgY = 3 * rowPx;
    SetViewOrigin(rec);
    rec->curLine = 4;
    Paint();
    EXPECT_EQ(rec->winOrgY, 3 * rowPx) << "already at a line top: unchanged";
}

}  // namespace
