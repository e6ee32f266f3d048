// Paragraph boxes, cell sides, 3-D cells and rectangle objects drawn into a
// memory DC at the screen's 96 dpi.
#include "tests/display/paint_fixture.h"

namespace {

// Draws borders into small memory canvases and checks which pixels were marked. SetUp insists on
// 96 dpi, because the expected positions are pixel counts at that resolution, and makes text frame
// 0 the current frame. The cell tests link a small table with MakeTable and select a cell through
// frame->cell, while the object tests describe a rectangle or line in paraFrameTable[1] and point
// the frame at it. TearDown restores the frame, the highlight switch and the box sides; tests put
// back several other record fields themselves.
class Borders : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make();
        ASSERT_EQ(rec->resX, 96);
        ASSERT_EQ(rec->resY, 96);
        rec->totalTextFrames = 1;
        frame = &rec->textFrameTable[0];
        savedFrame = *frame;
        rec->curTextFrame = 0;
    }
    void TearDown() override {
        *frame = savedFrame;
        rec->paintingHilight = 0;
        rec->paraBoxSides = 0;
        PaintTest::TearDown();
    }
    // A two-row table: row 1 above row 2, each with cells a | b.
    void MakeTable() {
        // No collection: these rows and cells belong to no line.
        rowA = AllocRowEx(rec, 0);
        ASSERT_GT(rowA, 0);
        // Marked as used at once, so that the next allocation sees the slot as taken; the
        // ASSERT_NE below checks that the two rows really differ.
        rec->rowTable[rowA].inUse = 1;
        rowB = AllocRowEx(rec, 0);
        ASSERT_GT(rowB, 0);
        rec->rowTable[rowB].inUse = 1;
        for (int* c : {&a1, &b1, &a2, &b2}) {
            *c = AllocCell(rec, 0);
            ASSERT_GT(*c, 0);
            rec->cellTable[*c].inUse = 1;
            rec->cellTable[*c].rowSpan = 1;
        }
        // A prev or next of 0 ends the chain, since slot 0 is reserved and names no row. That
        // makes rowA the first and rowB the last row, which the edge cases of the tests rely on.
        auto link = [&](int row, int left, int right, int prev, int next) {
            rec->rowTable[row].inUse = 1;
            rec->rowTable[row].prevRow = prev;
            rec->rowTable[row].nextRow = next;
            rec->cellTable[left].row = rec->cellTable[right].row = row;
            rec->cellTable[left].nextCell = right;
            rec->cellTable[right].prevCell = left;
        };
        link(rowA, a1, b1, 0, rowB);
        link(rowB, a2, b2, rowA, 0);
        ASSERT_NE(rowA, rowB);
        for (int c : {a1, b1, a2, b2}) ASSERT_TRUE(IsValidCell(rec, c)) << c << " of " << rec->cellCount;
        ASSERT_TRUE(IsValidRow(rec, rowA) && IsValidRow(rec, rowB)) << rowA << " " << rowB << " of " << rec->rowCount;
    }

    TextFrame* frame = nullptr;
    TextFrame savedFrame = {};
    int rowA = 0, rowB = 0, a1 = 0, b1 = 0, a2 = 0, b2 = 0;
};

TEST_F(Borders, ParagraphBoxSingleThickAndDouble) {
    rec->paraBoxLeft = 20;
    rec->paraBoxRight = 100;
    const RECT row = {0, 10, 200, 40};
    {
        SCOPED_TRACE("single");
        Canvas c(220, 60);
        // 0xF0 asks for all four sides. The later blocks add 0x100 for a double line and 0x200 for
        // a thick one.
        rec->paraBoxSides = 0xF0;
        DrawParaBorder(rec, c.dc, row, 1);
        // The row covers y = 10 to 39 and a point is 96 / 72 = 1 whole pixel, so the lines fall at
        // 10 + 1 = 11 and 39 - 1 = 38.
        EXPECT_EQ(c.marked(false, 50, 0, 59), (std::vector<int>{11, 38})) << "one point in from the row";
        EXPECT_EQ(c.marked(true, 25, 0, 219), (std::vector<int>{20, 100})) << "on the box edges";
    }
    {
        SCOPED_TRACE("double");
        Canvas c(220, 60);
        rec->paraBoxSides = 0x1F0;
        DrawParaBorder(rec, c.dc, row, 1);
        // The outer lines lie on the row's first and last pixel rows, 10 and 39; the inner ones
        // follow at 12 and 37, with one blank row between each pair.
        EXPECT_EQ(c.marked(false, 50, 0, 59), (std::vector<int>{10, 12, 37, 39}));
        EXPECT_EQ(c.marked(true, 25, 0, 219), (std::vector<int>{18, 20, 100, 102})) << "outer pt + w outside the inner";
    }
    {
        SCOPED_TRACE("double, inner pass only");
        Canvas c(220, 60);
        rec->paraBoxSides = 0x1F0;
        // A last argument of 0 leaves out the outer verticals at 18 and 102, so only the pair on
        // the box edges remains.
        DrawParaBorder(rec, c.dc, row, 0);
        EXPECT_EQ(c.marked(true, 25, 0, 219), (std::vector<int>{20, 100}));
    }
    {
        SCOPED_TRACE("thick");
        Canvas c(220, 60);
        rec->paraBoxSides = 0x210;
        DrawParaBorder(rec, c.dc, row, 1);
        EXPECT_EQ(c.marked(false, 50, 0, 59).size(), 2u) << "two points thick";
    }
    {
        SCOPED_TRACE("sides outside the row");
        Canvas c(220, 60);
        rec->paraBoxSides = 0xC0;
        DrawParaBorder(rec, c.dc, {30, 10, 100, 40}, 1);
        EXPECT_TRUE(c.marked(true, 25, 0, 219).empty()) << "left at 20 and right at 100 lie outside [30, 100)";
    }
}

TEST_F(Borders, CellSides) {
    MakeTable();
    // Positions are counted across the line, which is asked for at coordinate 10. One twip is less
    // than a pixel but still shows as one; 45 twips are 45 * 96 / 1440 = 3 pixels that grow into
    // the cell, 10 to 12 for a top side and 8 to 10 for a bottom or right side. The empty lists
    // for thin bottom and right sides are edges shared with a cell below or to the right.
    struct Case {
        const char* name;
        int cell;
        int side;
        int twips;
        // Sides the cell has as its own borders. A side of no width gets a grid line only when its
        // bit is not set here.
        uint32_t ownSides;
        int hilight;
        std::vector<int> marked;  // along the cross-section
    } cases[] = {
        {"1 twip top", a1, 1, 1, 0, 0, {10}},
        {"1 twip left", a1, 4, 1, 0, 0, {10}},
        {"1 twip bottom, not the last row", a1, 2, 1, 0, 0, {}},
        {"1 twip bottom, last row", a2, 2, 1, 0, 0, {10}},
        {"1 twip right with a next cell", a1, 8, 1, 0, 0, {}},
        {"1 twip right of the last cell", b1, 8, 1, 0, 0, {10}},
        {"45 twips top: 3 pixels down", a1, 1, 45, 0, 0, {10, 11, 12}},
        {"45 twips bottom: 3 pixels up", a2, 2, 45, 0, 0, {8, 9, 10}},
        {"45 twips right: 3 pixels left", b1, 8, 45, 0, 0, {8, 9, 10}},
        {"no width: grid line", a1, 1, 0, 0, 0, {10}},
        {"no width, the cell's own side", a1, 1, 0, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // DrawCellBorderSide takes no cell id, so the cell is chosen through the current text
        // frame.
        frame->cell = c.cell;
        rec->cellTable[c.cell].borderSides = c.ownSides;
        Canvas canvas(40, 40);
        bool horizontal = c.side == 1 || c.side == 2;
        if (horizontal) DrawCellBorderSide(rec, canvas.dc, 0, 10, 30, 10, c.twips, c.side);
        else DrawCellBorderSide(rec, canvas.dc, 10, 0, 10, 30, c.twips, c.side);
        // The cross-section at 0 (a dotted line has a dot there).
        EXPECT_EQ(canvas.marked(!horizontal, 0, 0, 39), c.marked);
        rec->cellTable[c.cell].borderSides = 0;
    }
    // A next cell covered by a vertical merge leaves the right side to this one.
    frame->cell = a2;
    rec->cellTable[b2].flags |= CELL_VMERGED;
    Canvas merged(40, 40);
    DrawCellBorderSide(rec, merged.dc, 10, 0, 10, 30, 1, 8);
    EXPECT_EQ(merged.at(10, 5), BLACK);
    rec->cellTable[b2].flags = 0;
    // Outside a cell a thin width is a grid line; highlighted lines are white.
    frame->cell = 0;
    Canvas grid(40, 40);
    RECT all = {0, 0, 40, 40};
    // The highlighted line is white, so it needs a black ground to be seen. The dots then fall at
    // x = 0, 3, 6 and so on.
    FillRect(grid.dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    rec->paintingHilight = 1;
    DrawCellBorderSide(rec, grid.dc, 0, 10, 30, 10, 1, 1);
    EXPECT_EQ(grid.at(0, 10), WHITE);
    EXPECT_EQ(grid.at(1, 10), BLACK);
    EXPECT_EQ(grid.at(3, 10), WHITE) << "every third pixel";
}

TEST_F(Borders, ThreeDCells) {
    MakeTable();
    // 45 twips are 3 pixels, so in a 50-pixel cell the top band takes rows 0 to 2 and the bottom
    // band rows 47 to 49. The probes at 2 and 47 sit on the inner rims of these bands.
    const int widths[4] = {45, 45, 45, 45};
    COLORREF savedBk = rec->bkColor;
    struct Case {
        COLORREF bk;
        // The light edge depends on the background: on white it is expected in grey, where a white
        // one would not show, and on dark blue it is white.
        uint32_t light;
    } cases[] = {{RGB(255, 255, 255), 0xAFAFAF}, {RGB(0, 0, 128), WHITE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        rec->bkColor = c.bk;
        Canvas canvas(60, 60);
        frame->cell = a1;
        Draw3DCell(rec, canvas.dc, a1, 0, 0, 50, 50, widths);
        EXPECT_EQ(canvas.at(25, 0), c.light) << "the table's top edge: the row starts the table";
        EXPECT_EQ(canvas.at(0, 25), c.light) << "its left edge: no previous cell";
        EXPECT_EQ(canvas.at(25, 2), BLACK) << "the sunken bevel below it";
        EXPECT_EQ(canvas.at(25, 47), c.light) << "light bevel 3 above the bottom";
        EXPECT_NE(canvas.at(25, 49), BLACK) << "not the table's bottom: the row below exists";
        Canvas last(60, 60);
        // b2 is the corner opposite a1: it has no row below and no next cell, so its bottom and
        // right sides are edges of the table.
        frame->cell = b2;
        Draw3DCell(rec, last.dc, b2, 0, 0, 50, 50, widths);
        EXPECT_EQ(last.at(25, 49), BLACK) << "the table's bottom edge";
        EXPECT_EQ(last.at(49, 25), BLACK) << "its right edge";
    }
    rec->bkColor = savedBk;
    rec->cellTable[a1].flags |= CELL_VMERGED;
    Canvas merged(60, 60);
    Draw3DCell(rec, merged.dc, a1, 0, 0, 50, 50, widths);
    EXPECT_EQ(merged.marked(true, 25, 0, 59).size(), 0u) << "a merged cell draws nothing";
    EXPECT_EQ(merged.marked(false, 25, 0, 59).size(), 0u);
}

TEST_F(Borders, RectangleObjects) {
    ParaFrame& p = rec->paraFrameTable[1];
    ParaFrame savedPara = p;
    p = {};
    p.inUse = 1;
    p.flags = PFRAME_RECT | PFRAME_BORDER_SOLID;
    p.filled = 1;
    p.lineWidth = 1;
    p.lineColor = RGB(0, 0, 255);
    frame->paraFrame = 1;
    frame->noText = 0;
    frame->x = 10, frame->y = 10, frame->width = 30, frame->height = 20;
    struct Case {
        const char* name;
        COLORREF fill;
        int preview;
        int lineTwips;
        uint32_t inside;
        // Width of one vertical side in pixels: 15 twips are 1 pixel and 1 twip rounds to 0. In
        // preview the hairline is expected to be as wide as one screen pixel counted in printer
        // pixels, for example 600 / 96 = 6.
        int borderPx;
    } cases[] = {
        {"filled", RGB(255, 0, 0), 0, 15, 0xFF0000, 1},
        {"fill equal to the background", rec->bkColor, 0, 15, WHITE, 1},
        {"a side that rounds to no pixel is left out", RGB(255, 0, 0), 0, 1, 0xFF0000, 0},
        {"preview: a hairline stays visible", RGB(255, 0, 0), 1, 1, 0xFF0000, rec->printerResX / rec->resX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.fillColor = c.fill;
        p.lineWidth = c.lineTwips;
        rec->printPreview = c.preview;
        Canvas canvas(60, 60);
        RECT all = {0, 0, 60, 60};
        FillRect(canvas.dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        DrawFrameBox(rec, canvas.dc, 0);
        rec->printPreview = 0;
        EXPECT_EQ(canvas.at(25, 20), c.inside);
        std::vector<int> blue;
        // Row 20 crosses the frame, which spans y = 10 to 29, well away from its top and bottom
        // sides. Only the two vertical sides can be blue there, hence twice borderPx.
        for (int x = 0; x < 60; ++x)
            if (canvas.at(x, 20) == 0x0000FF) blue.push_back(x);
        EXPECT_EQ(int(blue.size()), 2 * c.borderPx);
        if (!blue.empty()) EXPECT_EQ(blue.front(), 10);
    }
    p = savedPara;
}

TEST_F(Borders, LineObjects) {
    ParaFrame& p = rec->paraFrameTable[1];
    ParaFrame savedPara = p;
    int savedCount = rec->paraFrameCount;
    // The frame refers to entry 1, so the count must be at least 2 for that index to lie inside
    // the table.
    rec->paraFrameCount = std::max(rec->paraFrameCount, 2);
    frame->paraFrame = 1;
    frame->noText = 0;
    // A height of 0 with lineOrient 0 gives a horizontal line at y = 10, covering the 40 pixels
    // from x = 5 to 44.
    frame->x = 5, frame->y = 10, frame->width = 40, frame->height = 0;
    struct Case {
        const char* name;
        uint32_t flags;
        int lineTwips;
        int rows;    // rows of the line's colour at x = 20
        bool gaps;   // a dotted pen leaves some pixels out
    } cases[] = {
        {"solid, 1 pixel", PFRAME_LINE | PFRAME_BORDER_SOLID, 15, 1, false},
        {"solid, 3 pixels", PFRAME_LINE | PFRAME_BORDER_SOLID, 45, 3, false},
        {"dotted: a 1-pixel dotted pen", PFRAME_LINE | PFRAME_BORDER_DOTTED, 45, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p = {};
        p.inUse = 1;
        p.flags = c.flags;
        p.lineWidth = c.lineTwips;
        p.lineColor = RGB(0, 128, 0);
        p.lineOrient = 0;
        Canvas canvas(60, 30);
        DrawFrameLine(rec, canvas.dc, 0);
        int rows = 0;
        for (int y = 0; y < 30; ++y) {
            bool any = false;
            // Twelve neighbouring columns are searched because a dotted pen may have a gap at any
            // single one; a row counts once however many of its pixels are coloured.
            for (int x = 20; x < 32; ++x) any = any || canvas.at(x, y) == 0x008000;
            rows += any;
        }
        EXPECT_EQ(rows, c.rows);
        int along = 0;
        // A solid line colours all 40 pixels of the frame's width, a dotted one fewer.
        for (int x = 5; x < 45; ++x) along += canvas.at(x, 10) == 0x008000;
        if (c.gaps) EXPECT_LT(along, 40);
        else EXPECT_EQ(along, 40);
    }
    frame->noText = 1;
    Canvas none(60, 30);
    DrawFrameLine(rec, none.dc, 0);
    EXPECT_TRUE(none.marked(true, 10, 0, 59).empty()) << "a frame without text is no line object";
    p = savedPara;
    rec->paraFrameCount = savedCount;
}

// While printing a point is counted at the printer's resolution.
TEST_F(Borders, PrintedParagraphBoxIsOnePointOfThePrinter) {
    int savedX = rec->printerResX;
    // 600 dpi makes a point 600 / 72 = 8 whole pixels, against 1 on the screen, so a width taken
    // from the wrong resolution shows up at once.
    rec->printerResX = 600;
    rec->printing = 1;
    // Only the top side is requested, so all rows found at x = 100, midway between the box edges,
    // belong to one line.
    rec->paraBoxSides = 0x10;
    rec->paraBoxLeft = 20;
    rec->paraBoxRight = 180;
    Canvas c(200, 80);
    DrawParaBorder(rec, c.dc, {0, 10, 200, 70}, 1);
    rec->printing = 0;
    rec->printerResX = savedX;
    std::vector<int> rows = c.marked(false, 100, 0, 79);
    EXPECT_EQ(int(rows.size()), 600 / 72) << "a pen of one printer point";
    // A wide pen is centred on its path, so the middle of the marked rows is compared and not the
    // first one: 8 rows starting at 14 give 14 + 4 = 18, which is 10 + 8. The tolerance of 1 is
    // there because an even width has no single middle row.
    if (!rows.empty()) EXPECT_NEAR(rows.front() + int(rows.size()) / 2, 10 + 600 / 72, 1) << "one point in";
}

}  // namespace
