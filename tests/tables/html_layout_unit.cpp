#include <climits>

#include "tests/tables/table_fixture.h"

namespace {

// Every character measures 100 twips on a reference device of 1440 units an
// inch, and the text area is as wide as the case says.
class HtmlLayout : public TableUnit {
protected:
    void SetUp() override {
        TableUnit::SetUp();
        saved_ = gCellCharWidth;
        gCellCharWidth = [](InstanceRecord*, int, int, int) { return 100; };
        rec->printerResX = 1440;
        rec->resX = 1440;
        rec->htmlMode = 1;
    }
    void TearDown() override {
        gCellCharWidth = saved_;
        rec->htmlMode = 0;
        TableUnit::TearDown();
    }
    void Area(int twips) { rec->textWidth = twips; }
    std::vector<int> Widths(int row) {
        std::vector<int> out;
        for (int c : RowCells(row)) out.push_back(Cell(c).width);
        return out;
    }
    CellCharWidthFn saved_ = nullptr;
};

TEST_F(HtmlLayout, ColumnsShareTheAvailableWidth) {
    // Column 0 "ab]": min = max = 300 + 2 x 60; column 1 "hello world]": min 600 + 120, max 1200 + 120.
    struct Case {
        const char* what;
        int area, tableWidth;
        std::vector<int> want;
    } cases[] = {
        {"room for every maximum", 5000, 0, {420, 1320}},
        {"nine tenths of the slack", 1500, 0, {420, 720 + 600 * 324 / 600}},
        {"a fixed table shares all of it", 9999, 1500, {420, 1080}},
        {"a wide fixed table scales the maximums", 9999, 3480, {840, 2640}},
        {"narrower than the minimums", 1000, 0, {420, 720}},
        {"a percentage of the area", 10000, -50, {420 * 5000 / 1740, 1320 * 5000 / 1740}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetDoc({""});
        rec->rowCount = rec->cellCount = 1;
        auto ids = Grid({{1, 1}});
        SetDoc({"1:ab]", "2:hello world]", "2#"});
        Row(1).htmlTableWidth = c.tableWidth;
        Area(c.area);
        ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
        EXPECT_EQ(Widths(1), c.want);
        EXPECT_EQ(Cell(2).x, Cell(1).width);
        EXPECT_TRUE(Cell(1).flags & CELL_HTML_AUTO);
        EXPECT_EQ(rec->firstDirtyLine, 0);
    }
}

TEST_F(HtmlLayout, FixedCellsSpansAndLimits) {
    Area(20000);
    // A fixed cell fixes its column: the automatic cell below no longer widens it.
    auto ids = Grid({{1}, {1}});
    SetDoc({"1:a]", "1#", "2:a very long line of text]", "2#"});
    Cell(1).htmlWidth = 2000;
    Cell(1).flags = CELL_HTML_FIXED;
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_EQ(Cell(1).width, 2000);
    EXPECT_EQ(Cell(2).width, 2000);

    // A spanning cell spreads its excess minimum evenly over its columns.
    SetDoc({""});
    rec->rowCount = rec->cellCount = 1;
    ids = Grid({{1, 1}, {1}});
    SetDoc({"1:a]", "2:b]", "2#", "3:abcdefghij]", "3#"});
    Cell(3).colSpan = 2;
    Area(1000);  // narrower than the minimums: every column its minimum
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    // Minimums 320 + 320 = 640 against 1220: each rises by 290.
    EXPECT_EQ(Widths(1), (std::vector<int>{610, 610}));
    EXPECT_EQ(Cell(3).width, 1220);

    // A minimum above 8 inches becomes the available width.
    SetDoc({""});
    rec->rowCount = rec->cellCount = 1;
    ids = Grid({{1}});
    SetDoc({"1:" + std::string(120, 'x') + "]", "1#"});
    Area(4000);
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_EQ(Cell(1).width, 4000);

    // While printing with margins wider than the page: 7 inches.
    rec->printing = 1;
    rec->sectionTable[0].leftMargin = 5;
    rec->sectionTable[0].rightMargin = 5;
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_EQ(Cell(1).width, 10080);
    rec->printing = 0;
}

TEST_F(HtmlLayout, ArithmeticThatWouldOverflowOrDivideByZero) {
    Area(5000);
    // Cells with no lines and no margins: a fixed table over maximums summing to 0.
    auto ids = Grid({{1, 1}});
    SetDoc({"x|"});
    Cell(1).cellMargin = Cell(2).cellMargin = 0;
    Row(1).htmlTableWidth = 3000;
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_EQ(Widths(1), (std::vector<int>{0, 0}));

    // Huge percentages and widths stay positive.
    SetDoc({""});
    rec->rowCount = rec->cellCount = 1;
    ids = Grid({{1, 1}});
    SetDoc({"1:a]", "2:b]", "2#"});
    Row(1).htmlTableWidth = INT_MIN;
    Cell(1).htmlWidth = -INT_MAX;
    Cell(1).flags = CELL_HTML_PERCENT;
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_GE(Cell(1).width, 0);
    EXPECT_GE(Cell(2).width, 0);
    EXPECT_GE(Cell(2).x, 0);

    // Spans past 100 columns: the table keeps its widths.
    Row(1).htmlTableWidth = 0;
    Cell(1).flags = CELL_HTML_AUTO;
    Cell(1).colSpan = 60;
    Cell(2).colSpan = 50;
    Cell(1).width = 111;
    Cell(2).width = 222;
    ASSERT_EQ(VyrAdjustHtmlTable(window), 1);
    EXPECT_EQ(Widths(1), (std::vector<int>{111, 222}));
}

TEST_F(HtmlLayout, EquatingRowsAddsFillersHonouringSpansFromAbove) {
    auto ids = Grid({{500, 500, 500, 500}, {700, 900}});
    Cell(3).rowSpan = 2;
    Cell(6).colSpan = 1;
    SetDoc({"1:]", "2:]", "3:]", "4:]", "4#", "5:]", "6:]", "6#"});
    ASSERT_EQ(VyrEquateHtmlTable(window, 5, 4), 1);
    EXPECT_EQ(Doc(), (Lines{"1:]", "2:]", "3:]", "4:]", "4#", "5:]", "6:]", "7:]", "8:]", "8#"}));
    EXPECT_EQ(RowCells(2), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(Cell(7).flags, CELL_VMERGED) << "under the cell spanning down from above";
    EXPECT_FALSE(Cell(8).flags & CELL_VMERGED);
    EXPECT_EQ(Cell(7).width, 900);
    EXPECT_EQ(Cell(8).htmlWidth, 0);

    EXPECT_EQ(VyrEquateHtmlTable(window, 5, 0), 1);
    EXPECT_EQ(VyrEquateHtmlTable(window, 5, 101), 0);
    EXPECT_EQ(VyrEquateHtmlTable(window, 999, 4), 0);
    EXPECT_EQ(rec->totalLines, 10);
    // At the line limit: the fillers made so far stay, named by the marker.
    rec->maxLinesLimit = rec->totalLines + 1;
    EXPECT_EQ(VyrEquateHtmlTable(window, 5, 6), 0);
    EXPECT_EQ(Doc(), (Lines{"1:]", "2:]", "3:]", "4:]", "9:]", "9#", "5:]", "6:]", "7:]", "8:]", "8#"}));
    rec->maxLinesLimit = 0;
}

TEST_F(HtmlLayout, TableWidthForTheCaretsTableOrOneRow) {
    auto ids = Grid({{1000}, {1000}, {1000}});
    SetDoc(GridLines(ids));
    Caret(2, 0);
    ASSERT_EQ(VyrSetHtmlTblWidth(window, 0, -80), 1);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(Row(r).htmlTableWidth, -80);
    ASSERT_EQ(VyrSetHtmlTblWidth(window, 3, 5000), 1);
    EXPECT_EQ(Row(3).htmlTableWidth, 5000);
    EXPECT_EQ(Row(2).htmlTableWidth, -80);
    EXPECT_EQ(VyrSetHtmlTblWidth(window, 77, 1), 0);
}

TEST_F(HtmlLayout, MeasuringWordsAndLines) {
    auto ids = Grid({{1}});
    // A word broken by the wrap across two lines is measured whole; a paragraph counts as one line.
    SetDoc({"1:abc de", "1:fg hi|", "1:x]", "1#"});
    IndexCellLines(rec);
    int mn = 0, mx = 0;
    ASSERT_EQ(MeasureCellContent(rec, 1, &mn, &mx), 1);
    EXPECT_EQ(mn, 500) << "\"defg \"";
    EXPECT_EQ(mx, 1200) << "the paragraph of two lines";
}

}  // namespace
