/*
 * Checks how tables come into being and grow: whole tables made at the caret, rows and columns
 * inserted into them, column widths set, and cells built one at a time by id. Most tests write a
 * small document, place the caret, make the call, and compare the resulting lines with the rows
 * found by following the record links. New cells take the next free ids, so the numbers in the
 * expected strings also show the order in which cells were made. Limits, print view and HTML mode
 * are switched on the shared instance record between calls.
 */
#include "format/dialog_seam.h"
#include "layout/layout.h"
#include "tests/tables/table_fixture.h"

namespace {

class TableCreate : public TableUnit {
protected:
    void TearDown() override {
        gFormatDialogHook = nullptr;
        TableUnit::TearDown();
    }
    // The width every cell of a new table of n columns takes at this line.
    int CellWidthFor(int line, int columns) { return MulDiv(GetWrapWidth(rec, line, -1), 1440, rec->resX) / columns; }
    // Lists the rows of each table in linked order, not slot order: only a row without a
    // predecessor starts a walk, so a row added on top comes first although its slot is a later
    // one. The counter n ends the walk if the links ever form a loop.
    std::vector<std::vector<int>> Tables() {
        std::vector<std::vector<int>> out;
        for (int r = 1; r < rec->rowCount; ++r) {
            if (!Row(r).inUse || Row(r).prevRow > 0) continue;
            for (int row = r, n = 0; row > 0 && n < rec->rowCount; row = Row(row).nextRow, ++n)
                out.push_back(RowCells(row));
        }
        return out;
    }
};

TEST_F(TableCreate, TheDefaultTableFromTheDialog) {
    SetDoc({"before|", "after|"});
    Caret(1, 0);
    static std::string asked;
    gFormatDialogHook = [](InstanceRecord* r, const char* name, int) {
        asked = name;
        // The hook accepts only if the dialog was preset to 3 rows and 2 columns. Otherwise it
        // cancels, and the creation below fails.
        return r->newTableRows == 3 && r->newTableCols == 2 ? 1 : 0;
    };
    int w = CellWidthFor(1, 2);
    ASSERT_EQ(VyrCreateTable(window, -1, -1, 0), 1);
    EXPECT_EQ(asked, "TableParam");
    EXPECT_EQ(Doc(), (Lines{"before|", "1:]", "2:]", "2#", "3:]", "4:]", "4#", "5:]", "6:]", "6#", "after|"}));
    EXPECT_EQ(Tables(), (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5, 6}}));
    for (int c = 1; c <= 6; ++c) {
        EXPECT_EQ(Cell(c).width, w);
        EXPECT_EQ(Cell(c).cellMargin, 60);
        EXPECT_EQ(Cell(c).x, c % 2 ? 0 : w);
        EXPECT_EQ(Cell(c).borderSides, 0u);
    }
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->undoCount, 0);

    // Cancelled: nothing.
    gFormatDialogHook = [](InstanceRecord*, const char*, int) { return 0; };
    Caret(10, 0);
    EXPECT_EQ(VyrCreateTable(window, -1, -1, 0), 0);
    EXPECT_EQ(rec->totalLines, 11);
    // Inside a table: tables do not nest.
    Caret(1, 0);
    EXPECT_EQ(VyrCreateTable(window, 1, 1, 0), 0);
}

TEST_F(TableCreate, TheCaretLineIsSplitAndItsFirstHalfEndsAParagraph) {
    SetDoc({"abcdef"});
    Caret(0, 3);
    ASSERT_EQ(VyrCreateTable(window, 1, 1, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"abc|", "1:]", "1#", "def"}));
}

TEST_F(TableCreate, RefusalsLeaveTheDocumentAlone) {
    // The third case asks for 2^20 x 2^12 = 2^32 cells, more than a 32-bit int can count. In the
    // last, three rows of three cells and a marker need 12 lines, already over the limit of 10.
    struct Case {
        const char* what;
        int rows, columns, limit;
    } cases[] = {
        {"no column", 2, 0, 0},
        {"negative columns", 2, -4, 0},
        {"more lines than a table can count", 1 << 20, 1 << 12, 0},
        {"the line limit", 3, 3, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetDoc({"text before", "xyz"});
        Caret(1, 1);
        rec->maxLinesLimit = c.limit;
        EXPECT_EQ(VyrCreateTable(window, c.rows, c.columns, 0), 0);
        EXPECT_EQ(Doc(), (Lines{"text before", "xyz"}));
        rec->maxLinesLimit = 0;
    }
    // Protected text on both sides of the caret: a beep.
    SetDoc({"ab", "cd"});
    FontEntry f = rec->fontTable[0];
    f.style |= CSTYLE_PROTECT;
    int prot = FindOrCreateFormat(rec, 0, f);
    uint16_t ids[2] = {uint16_t(prot), uint16_t(prot)};
    PutLineChars(rec, 0, 0, 2, nullptr, nullptr, ids, nullptr);
    PutLineChars(rec, 1, 0, 2, nullptr, nullptr, ids, nullptr);
    Caret(1, 0);
    EXPECT_EQ(VyrCreateTable(window, 1, 1, 0), 0);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(rec->totalLines, 2);
}

TEST_F(TableCreate, HtmlTablesAndLargeTables) {
    rec->htmlMode = 1;
    SetDoc({""});
    ASSERT_EQ(VyrCreateTable(window, 2, 2, 0), 1);
    EXPECT_TRUE(Row(1).flags & ROW_TABLE_START);
    EXPECT_FALSE(Row(2).flags & ROW_TABLE_START);
    for (int c = 1; c <= 4; ++c) {
        EXPECT_EQ(Cell(c).borderSides, BORDER_TOP | BORDER_BOTTOM | BORDER_LEFT | BORDER_RIGHT);
        // Only the sum of the four border widths is fixed here, not how it is divided among the
        // sides.
        EXPECT_EQ(Cell(c).borderTop + Cell(c).borderBottom + Cell(c).borderLeft + Cell(c).borderRight, 60);
    }
    // A row inserted above the first row starts the table instead.
    Caret(0, 0);
    ASSERT_EQ(VyrInsertTableRow(window, 1, 0), 1);
    int added = LineAt(rec, 0)->cell;
    EXPECT_TRUE(Row(Cell(added).row).flags & ROW_TABLE_START);
    EXPECT_FALSE(Row(1).flags & ROW_TABLE_START);
    rec->htmlMode = 0;
    // 20 x 15 = 300 cells must not repaginate the whole document, and 20 x 16 = 320 must do so
    // once. The log is cleared after SetDoc so that only the creation is counted.
    struct Case {
        int rows, columns, whole;
    } cases[] = {{20, 15, 0}, {20, 16, 1}};
    for (const auto& c : cases) {
        SetDoc({""});
        ClearCallLog();
        ASSERT_EQ(VyrCreateTable(window, c.rows, c.columns, 0), 1);
        EXPECT_EQ(CallCount("VyrRepaginate"), c.whole) << c.columns;
        // Each row takes one line per cell and one for its marker, and the empty line the document
        // began with remains: 20 x 16 + 1 = 321 in the first case.
        EXPECT_EQ(rec->totalLines, c.rows * (c.columns + 1) + 1);
    }
}

TEST_F(TableCreate, RowsInsertedAboveAndAtTheEnd) {
    SetDoc({"x|"});
    ASSERT_EQ(VyrCreateTable(window, 2, 2, 0), 1);
    Cell(1).shading = 30;
    Cell(2).width = 777;
    // Above the first row: the new row starts the table.
    Caret(0, 0);
    ASSERT_EQ(VyrInsertTableRow(window, 1, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"5:]", "6:]", "6#", "1:]", "2:]", "2#", "3:]", "4:]", "4#", "x|"}));
    EXPECT_EQ(Tables(), (std::vector<std::vector<int>>{{5, 6}, {1, 2}, {3, 4}}));
    EXPECT_EQ(Cell(5).shading, 30);
    EXPECT_EQ(Cell(6).width, 777);
    EXPECT_EQ(rec->curLine, 3);
    // At the end, from the first row: after the table's last row.
    Caret(0, 0);
    ASSERT_EQ(VyrInsertTableRow(window, 0, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"5:]", "6:]", "6#", "1:]", "2:]", "2#", "3:]", "4:]", "4#", "7:]", "8:]", "8#", "x|"}));
    EXPECT_EQ(Tables(), (std::vector<std::vector<int>>{{5, 6}, {1, 2}, {3, 4}, {7, 8}}));
    // Outside a table or print view: nothing, 1.
    Caret(12, 0);
    EXPECT_EQ(VyrInsertTableRow(window, 1, 0), 1);
    rec->printView = 0;
    Caret(0, 0);
    EXPECT_EQ(VyrInsertTableRow(window, 1, 0), 1);
    rec->printView = 1;
    EXPECT_EQ(rec->totalLines, 13);
    // At the line limit nothing is inserted, and the call says so.
    rec->maxLinesLimit = rec->totalLines + 1;
    EXPECT_EQ(VyrInsertTableRow(window, 1, 0), 0);
    EXPECT_EQ(rec->totalLines, 13);
    rec->maxLinesLimit = 0;
}

TEST_F(TableCreate, ColumnsInsertedBeforeAndAppended) {
    SetDoc({"x|"});
    ASSERT_EQ(VyrCreateTable(window, 2, 2, 0), 1);
    Caret(0, 0);
    ASSERT_EQ(VyrInsertTableCol(window, 1, 1, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"5:]", "1:]", "2:]", "2#", "6:]", "3:]", "4:]", "4#", "x|"}));
    EXPECT_EQ(Tables(), (std::vector<std::vector<int>>{{5, 1, 2}, {6, 3, 4}}));
    // Appended at the right: the marker names the new last cell.
    Caret(0, 0);
    // The caret is in the first column, yet the new cells go to the right end: appending works
    // from the last cell of the caret's row.
    ASSERT_EQ(VyrInsertTableCol(window, 0, 1, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"5:]", "1:]", "2:]", "7:]", "7#", "6:]", "3:]", "4:]", "8:]", "8#", "x|"}));
    EXPECT_EQ(Cell(7).width, Cell(2).width);
    Caret(10, 0);
    EXPECT_EQ(VyrInsertTableCol(window, 1, 1, 0), 0) << "outside a table";
}

TEST_F(TableCreate, AppendingInARaggedColumnKeepsTheRowsFollowingCells) {
    // Row 1 has three cells; row 2 two, whose last lines up with row 1's middle cell.
    auto ids = Grid({{1000, 1000, 1000}, {1000, 1000}});
    SetDoc(GridLines(ids));
    Caret(5, 0);  // the last cell of row 2
    // Cell 5 covers 1000 to 2000 twips, as cell 2 does in row 1. So cell 6 is put after cell 2 and
    // ahead of cell 3, while in row 2 cell 7 becomes the last and the marker has to name it.
    ASSERT_EQ(VyrInsertTableCol(window, 0, 1, 0), 1);
    // Row 1's copy of its middle cell goes right after it; its marker still names cell 3.
    EXPECT_EQ(Doc(), (Lines{"1:]", "2:]", "6:]", "3:]", "3#", "4:]", "5:]", "7:]", "7#"}));
    EXPECT_EQ(RowCells(Cell(1).row), (std::vector<int>{1, 2, 6, 3}));
    EXPECT_EQ(RowCells(Cell(4).row), (std::vector<int>{4, 5, 7}));
}

TEST_F(TableCreate, EqualWidthsForAColumn) {
    SetDoc({""});
    ASSERT_EQ(VyrCreateTable(window, 2, 2, 0), 1);
    Caret(1, 0);
    ASSERT_EQ(VyrSetTableColWidth(window, 1500, 0), 1);
    EXPECT_EQ(Cell(2).width, 1500);
    EXPECT_EQ(Cell(4).width, 1500);
    EXPECT_NE(Cell(1).width, 1500);
    EXPECT_EQ(VyrSetTableColWidth(window, -1, 0), 0);
    Caret(6, 0);
    // The caret is on the line after the table here. This call reports that with 0, whereas
    // inserting a row outside a table returns 1.
    EXPECT_EQ(VyrSetTableColWidth(window, 10, 0), 0);
}

TEST_F(TableCreate, CellsBuiltByTheHost) {
    // The row span of 0 marks the cell as merged from above and is stored as 1. The -50 becomes an
    // HTML percentage, with 1000 as the cell's width, and alignment 1 centres the row.
    int a = VyrCreateCellId(window, 1, 0, 1, 200, -300, -50, 20, 10, 0, 0, 5, 0, 3, 0);
    ASSERT_GT(a, 0);
    EXPECT_EQ(Cell(a).width, 1000);
    EXPECT_EQ(Cell(a).htmlWidth, -50);
    EXPECT_EQ(Cell(a).flags, CELL_VMERGED | CELL_HTML_PERCENT);
    EXPECT_EQ(Cell(a).rowSpan, 1);
    EXPECT_EQ(Cell(a).colSpan, 3);
    EXPECT_EQ(Cell(a).borderSides, BORDER_LEFT | BORDER_BOTTOM);
    int r = Cell(a).row;
    EXPECT_EQ(Row(r).flags, ROW_TABLE_START | ROW_CENTER);
    EXPECT_EQ(Row(r).indent, 200);
    EXPECT_EQ(Row(r).rowHeight, -300);
    // The new cell joins a's row and starts at the indent of 200 plus a's width of 1000. Its
    // column span of 0 sets CELL_SPAN_CREATED, its width of 0 sets CELL_HTML_AUTO, and the given
    // 0x800 is added to them.
    int b = VyrCreateCellId(window, 0, a, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x800);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Cell(b).x, 1200);
    EXPECT_EQ(Cell(b).flags, CELL_SPAN_CREATED | CELL_HTML_AUTO | 0x800u);
    EXPECT_EQ(RowCells(r), (std::vector<int>{a, b}));
    EXPECT_EQ(VyrCreateCellId(window, 0, a, 0, 0, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0), 0) << "a is not the last cell";
    EXPECT_EQ(VyrCreateCellId(window, 0, 5000, 0, 0, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0), 0);

    // Rows run out of slots: the next row must not collect the host's lineless cells.
    int last = b;
    for (int i = 0; i < 150; ++i) {
        last = VyrCreateCellId(window, 1, last, 0, 0, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0);
        ASSERT_GT(last, 0) << i;
    }
    EXPECT_EQ(Cell(a).inUse, 1);
    EXPECT_EQ(Row(r).inUse, 1);
    int rows = 0;
    // The row of a and the 150 rows added after it must form one unbroken chain. The bound on rows
    // ends the count if the links run in a circle.
    for (int row = r; row > 0 && rows <= rec->rowCount; row = Row(row).nextRow) ++rows;
    EXPECT_EQ(rows, 151);
    rec->pageMode = 0;
    EXPECT_EQ(VyrCreateCellId(window, 1, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0, 1, 1, 0), 0);
}

}  // namespace
