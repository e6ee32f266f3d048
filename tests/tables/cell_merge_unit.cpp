/*
 * Checks the operations that change a table's structure: splitting a cell, merging a selected
 * block, and deleting cells, columns or rows. Each test builds linked cell and row records with
 * Grid, lays matching lines into the document with SetDoc, and runs one operation at the caret or
 * selection. It then compares both sides, since the text lines, the row markers and the links
 * between records must still agree afterwards.
 */
#include "format/dialog_seam.h"
#include "tests/tables/table_fixture.h"
#include "ui/dialog_ids.h"

namespace {

class CellStructure : public TableUnit {
protected:
    void TearDown() override {
        gFormatDialogHook = nullptr;
        TableUnit::TearDown();
    }
};

TEST_F(CellStructure, SplitHalvesTheCellAndDropsTheOddTwip) {
    struct Case {
        const char* what;
        int width, span;
        int wantA, wantSpanA, wantSpanG;
        bool split;
    } cases[] = {
        {"odd width", 1441, 1, 720, 1, 1, true},
        {"spanning two columns", 2000, 2, 1000, 1, 1, true},
        {"at the least width", 360, 1, 360, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting both counts to 1 keeps only the reserved slot 0, so Grid hands out ids from 1
        // again and the expected strings fit each case.
        rec->rowCount = rec->cellCount = 1;
        auto ids = Grid({{1000, c.width}});
        Cell(2).colSpan = c.span;
        Cell(2).x = 1000;
        SetDoc({"1:]", "2:ab]", "2#"});
        Caret(1, 1);
        beeps() = 0;
        // A width of 1441 halves to 720, so the two cells cover 1440 and the new one starts at
        // 1000 + 720 = 1720. At 360 the call still returns 1, but it beeps and leaves the cell
        // whole.
        ASSERT_EQ(VyrSplitCell(rec), 1);
        EXPECT_EQ(Cell(2).width, c.wantA);
        EXPECT_EQ(Cell(2).colSpan, c.wantSpanA);
        if (!c.split) {
            EXPECT_EQ(beeps(), 1);
            EXPECT_EQ(Doc(), (Lines{"1:]", "2:ab]", "2#"}));
            continue;
        }
        EXPECT_EQ(Doc(), (Lines{"1:]", "2:ab]", "3:]", "3#"}));
        EXPECT_EQ(RowCells(1), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(Cell(3).width, c.wantA);
        EXPECT_EQ(Cell(3).x, 1000 + c.wantA);
        EXPECT_EQ(Cell(3).colSpan, c.wantSpanG);
        EXPECT_EQ(rec->curLine, 2);
    }
}

TEST_F(CellStructure, SplitFollowsARowSpanDownToTheTablesEnd) {
    auto ids = Grid({{1000, 1000}, {1000, 1000}});
    Cell(1).rowSpan = 3;
    SetDoc(GridLines(ids));
    Caret(0, 0);
    ASSERT_EQ(VyrSplitCell(rec), 1);
    EXPECT_EQ(Doc(), (Lines{"1:]", "5:]", "2:]", "2#", "3:]", "6:]", "4:]", "4#"}));
    EXPECT_EQ(RowCells(1), (std::vector<int>{1, 5, 2}));
    EXPECT_EQ(RowCells(2), (std::vector<int>{3, 6, 4}));
    EXPECT_EQ(rec->curLine, 5);

    // Without its marker the row's end cannot be found.
    SetDoc({"1:]", "2:]", "after|"});
    Caret(1, 0);
    EXPECT_EQ(VyrSplitCell(rec), 0);
    EXPECT_EQ(LastMessage(), 90);
}

TEST_F(CellStructure, MergeAcrossSumsWidthsAndSpans) {
    auto ids = Grid({{1000, 1500, 700}});
    Cell(2).colSpan = 2;
    SetDoc({"1:]", "2:]", "3:]", "3#"});
    Select(0, 0, 1, 0);
    // The last cell of the selection survives. Cell 2 takes 1000 + 1500 = 2500 twips and 1 + 2 = 3
    // columns, moves to x 0 and becomes the row's first cell.
    ASSERT_EQ(MergeSelectedCells(rec), 1);
    EXPECT_EQ(Doc(), (Lines{"2:]", "3:]", "3#"}));
    EXPECT_EQ(RowCells(1), (std::vector<int>{2, 3}));
    EXPECT_EQ(Cell(2).width, 2500);
    EXPECT_EQ(Cell(2).x, 0);
    EXPECT_EQ(Cell(2).colSpan, 3);
    EXPECT_EQ(Row(1).firstCell, 2);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
}

TEST_F(CellStructure, MergeOfABlockMovesTheTextUpAsParagraphs) {
    auto ids = Grid({{1000, 1000}, {1000, 1000}});
    SetDoc({"1:a]", "2:b]", "2#", "3:c]", "4:d]", "4#"});
    Select(0, 0, 4, 1);
    // Each row first keeps its last cell, 2 and 4. Cell ends inside the merged text turn into
    // paragraph ends, and only the final one still closes the cell.
    ASSERT_EQ(MergeSelectedCells(rec), 1);
    // The top merged cell holds all four texts; the lower one an emptied line and its cell end.
    EXPECT_EQ(Doc(), (Lines{"2:a|", "2:b|", "2:c|", "2:d]", "2#", "4:", "4:]", "4#"}));
    EXPECT_EQ(Cell(2).rowSpan, 2);
    EXPECT_EQ(Cell(2).width, 2000);
    EXPECT_TRUE(Cell(4).flags & CELL_VMERGED);
    EXPECT_EQ(Cell(4).rowSpan, 1);
}

TEST_F(CellStructure, MergeRefusals) {
    auto ids = Grid({{1000, 1000}});
    SetDoc({"1:a]", "2:b]", "2#", "after|"});
    Select(1, 0, 3, 2);
    EXPECT_EQ(MergeSelectedCells(rec), 0) << "the block leaves the table";
    EXPECT_EQ(Doc(), (Lines{"1:a]", "2:b]", "2#", "after|"}));
    Select(0, 0, 1, 1);
    // With the limit equal to the present line count not one line can be added, and the refusal
    // must come before any text has moved.
    rec->maxLinesLimit = rec->totalLines;
    EXPECT_EQ(MergeSelectedCells(rec), 0) << "no room for the moved lines";
    EXPECT_EQ(Doc(), (Lines{"1:a]", "2:b]", "2#", "after|"}));
    rec->maxLinesLimit = 0;
}

TEST_F(CellStructure, DeletingCellsColumnsAndRows) {
    struct Case {
        const char* what;
        int caretLine, range;
        Lines after;
        std::vector<std::vector<int>> rows;
    } cases[] = {
        {"the middle cell", 1, 1, {"1:]", "3:]", "3#", "4:]", "5:]", "6:]", "6#"}, {{1, 3}, {4, 5, 6}}},
        {"the last cell: the marker names the new last",
         2,
         1,
         {"1:]", "2:]", "2#", "4:]", "5:]", "6:]", "6#"},
         {{1, 2}, {4, 5, 6}}},
        {"a column", 0, 2, {"2:]", "3:]", "3#", "5:]", "6:]", "6#"}, {{2, 3}, {5, 6}}},
        {"a row", 4, 3, {"1:]", "2:]", "3:]", "3#"}, {{1, 2, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec->rowCount = rec->cellCount = 1;
        auto ids = Grid({{1000, 1000, 1000}, {1000, 1000, 1000}});
        SetDoc(GridLines(ids));
        Caret(c.caretLine, 0);
        // Range 1 deletes the caret's cell, 2 its column and 3 its row.
        ASSERT_EQ(VyrDeleteCells(window, c.range, 0), 1);
        EXPECT_EQ(Doc(), c.after);
        std::vector<std::vector<int>> rows;
        for (int r = 1; r < rec->rowCount; ++r)
            if (Row(r).inUse) rows.push_back(RowCells(r));
        EXPECT_EQ(rows, c.rows);
        // The back links are checked on their own: after a deletion the cell to the right of the
        // gap must name its new left neighbour.
        for (const auto& row : rows)
            for (size_t k = 1; k < row.size(); ++k) EXPECT_EQ(Cell(row[k]).prevCell, row[k - 1]);
    }
}

TEST_F(CellStructure, DeletingTheOnlyCellOfARowJoinsTheRowsAround) {
    auto ids = Grid({{1000}, {1000}, {1000}});
    SetDoc(GridLines(ids));
    Caret(2, 0);
    // Losing its only cell also frees row 2, so rows 1 and 3 have to be linked to each other in
    // both directions.
    ASSERT_EQ(VyrDeleteCells(window, 1, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"1:]", "1#", "3:]", "3#"}));
    EXPECT_EQ(Row(1).nextRow, 3);
    EXPECT_EQ(Row(3).prevRow, 1);
    EXPECT_EQ(Row(2).inUse, 0);

    EXPECT_EQ(VyrDeleteCells(window, 4, 0), 0);
    static std::string asked;
    gFormatDialogHook = [](InstanceRecord*, const char* name, int) {
        asked = name;
        return 0;
    };
    // Range 0 asks the dialog. Cancelling it returns 1 and deletes nothing, unlike the unknown
    // range 4 above, which returns 0.
    EXPECT_EQ(VyrDeleteCells(window, 0, 1), 1);
    EXPECT_EQ(asked, "DeleteCellsParam");
    EXPECT_EQ(rec->totalLines, 4);
}

}  // namespace
