/*
 * Gives the repair damaged documents and checks that the text wins over the records: row lists,
 * links, positions and markers are rebuilt from the lines. A test builds its records with Fresh,
 * writes the lines with SetDoc, damages one or the other and calls RepairTables; Doc and Rows then
 * read back the text and the row lists. In the line notation "2:b]" is text b in cell 2 closed by
 * a cell end, "2#" is a row marker naming cell 2, and "|" ends a paragraph.
 */
#include <algorithm>

#include "tests/tables/table_fixture.h"

namespace {

class TableRepair : public TableUnit {
protected:
    // Fresh records for each case of a table: ids count from 1 again.
    std::vector<std::vector<int>> Fresh(const std::vector<std::vector<int>>& widths) {
        // The text is emptied before the counts drop to 1, so that no line names a cell that is
        // gone. Slot 0 stays.
        SetDoc({""});
        rec->rowCount = rec->cellCount = 1;
        rec->cellFreeHint = 0;
        return Grid(widths);
    }
    std::vector<std::vector<int>> Rows() {
        std::vector<std::vector<int>> out;
        for (int r = 1; r < rec->rowCount; ++r) {
            // A table is entered at its first row only, one without a previous row. Rows without
            // cells are left out.
            if (!Row(r).inUse || Row(r).prevRow > 0 || Row(r).firstCell <= 0) continue;
            // The step limit ends the walk when nextRow links form a cycle.
            for (int row = r, steps = 0; row > 0 && steps < rec->rowCount; row = Row(row).nextRow, ++steps)
                out.push_back(RowCells(row));
            out.push_back({});  // end of a table
        }
        return out;
    }
};

using Grid2 = std::vector<std::vector<int>>;

TEST_F(TableRepair, TheTextDecidesRowsCellsAndMarkers) {
    struct Case {
        const char* what;
        Grid2 widths;
        Lines before, after;
        // One {} after several rows shows that they form one table: {1}, {2}, {} is a single table
        // of two rows, {1}, {}, {2}, {} would be two.
        Grid2 rows;  // the row lists of each table, {} closing a table
    } cases[] = {
        {"a consistent table stays",
         {{1000, 1000}},
         {"x|", "1:a]", "2:b]", "2#", "y|"},
         {"x|", "1:a]", "2:b]", "2#", "y|"},
         {{1, 2}, {}}},
        {"a line whose cell end went, before text outside, leaves the table",
         {{1000, 1000}},
         {"1:a]", "2:b]", "2#", "2:lost|", "y|"},
         {"1:a]", "2:b]", "2#", "lost|", "y|"},
         {{1, 2}, {}}},
        {"text between the last cell end and the marker joins the last cell",
         {{1000, 1000}},
         {"1:a]", "2:b]", "2:pasted|", "2:more", "2#"},
         {"1:a]", "2:b|", "2:pasted|", "2:more]", "2#"},
         {{1, 2}, {}}},
        {"an empty last cell end is dropped when text joins it",
         {{1000, 1000}},
         {"1:a]", "2:]", "2:pasted|", "2#"},
         {"1:a]", "2:pasted]", "2#"},
         {{1, 2}, {}}},
        {"a marker naming a cell without lines gets its empty cell end",
         {{1000, 1000}},
         {"1:a]", "2#"},
         {"1:a]", "2:]", "2#"},
         {{1, 2}, {}}},
        {"a row whose marker went gets one after its last cell",
         {{1000, 1000}, {1000, 1000}},
         {"1:a]", "2:b]", "3:c]", "4:d]", "4#"},
         {"1:a]", "2:b]", "3:c]", "4:d]", "4#"},
         {{1, 2, 3, 4}, {}}},
        {"a missing marker before text outside",
         {{1000, 1000}},
         {"1:a]", "2:b]", "after|"},
         {"1:a]", "2:b]", "2#", "after|"},
         {{1, 2}, {}}},
        {"a lines split by b lines take the id of the cell end that closes them",
         {{1000, 1000}},
         {"1:a1|", "2:b1|", "1:a2|", "2:b]", "2#"},
         {"2:a1|", "2:b1|", "2:a2|", "2:b]", "2#"},
         {{2}, {}}},
        {"two separate runs of one cell become two cells",
         {{1000, 1000}},
         {"1:a]", "2:b]", "1:again]", "1#"},
         {"1:a]", "2:b]", "3:again]", "3#"},
         {{1, 2, 3}, {}}},
        {"a table right after another is joined to it",
         {{1000}, {1000}},
         {"1:a]", "1#", "2:b]", "2#"},
         {"1:a]", "1#", "2:b]", "2#"},
         {{1}, {2}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh(c.widths);
        // The second row's links are cut: repair must find them from the text.
        if (rec->rowCount > 2) Row(1).nextRow = Row(2).prevRow = -1;
        SetDoc(c.before);
        ASSERT_EQ(RepairTables(rec), 1);
        EXPECT_EQ(Doc(), c.after);
        // A cell left without lines drops out of its row too: once the split a lines have taken id
        // 2, cell 1 has none and the row is {2}.
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(TableRepair, PositionsFollowTheOrderOfTheLines) {
    Fresh({{1000, 2000, 500}});
    SetDoc({"1:a]", "3:c]", "2:b]", "2#"});
    RepairTables(rec);
    EXPECT_EQ(RowCells(1), (std::vector<int>{1, 3, 2}));
    // x is the sum of the widths to the left in text order: cell 3 starts at 1000, cell 2 at 1000
    // + 500 = 1500.
    EXPECT_EQ(Cell(1).x, 0);
    EXPECT_EQ(Cell(3).x, 1000);
    EXPECT_EQ(Cell(2).x, 1500);
    EXPECT_EQ(Row(1).lastCell, 2);
    for (int c : {1, 2, 3}) EXPECT_EQ(Cell(c).row, 1);
}

TEST_F(TableRepair, NarrowCellsGoOnlyWhenTheyHoldNoText) {
    // Cell 2: 100 twips with margins of 60 on each side is too narrow for text.
    Fresh({{1000, 100, 1000}});
    SetDoc({"1:a]", "2:]", "3:c]", "3#"});
    RepairTables(rec);
    EXPECT_EQ(Doc(), (Lines{"1:a]", "3:c]", "3#"}));
    EXPECT_EQ(RowCells(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(Cell(3).x, 1000);
    EXPECT_EQ(Cell(2).inUse, 0);

    // With text it stays, widened just enough for its margins.
    Fresh({{1000, 100, 1000}});
    SetDoc({"1:a]", "2:keep|", "2:]", "3:c]", "3#"});
    RepairTables(rec);
    EXPECT_EQ(Doc(), (Lines{"1:a]", "2:keep|", "2:]", "3:c]", "3#"}));
    EXPECT_EQ(RowCells(1), (std::vector<int>{1, 2, 3}));
    // Two margins of 60 and one twip for text make 2 * 60 + 1 = 121, which moves cell 3 to 1000 +
    // 121.
    EXPECT_EQ(Cell(2).width, 121);
    EXPECT_EQ(Cell(3).x, 1121);

    // A margin so large that twice it overflows still gives a positive width.
    Fresh({{1000}});
    Cell(1).cellMargin = INT_MAX;
    SetDoc({"1:text]", "1#"});
    RepairTables(rec);
    // The margin is read back after the repair, and 2LL does the doubling in 64 bits, where even
    // INT_MAX cannot overflow.
    EXPECT_GT(Cell(1).width, 2LL * Cell(1).cellMargin);
    EXPECT_EQ(Doc(), (Lines{"1:text]", "1#"}));
}

TEST_F(TableRepair, VerticalMergesGiveTheTopCellItsSpan) {
    Fresh({{1000, 1000}, {1000, 1000}, {1000, 1000}, {1000, 1000}});
    SetDoc(GridLines({{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
    // Cells 4, 6 and 8 continue the cell above them, so cell 2 spans its own row and three more, 4
    // in all. The first column has no such flag and stays at 1.
    for (int c : {4, 6, 8}) Cell(c).flags |= CELL_VMERGED;
    RepairTables(rec);
    EXPECT_EQ(Cell(2).rowSpan, 4);
    EXPECT_EQ(Cell(1).rowSpan, 1);
}

TEST_F(TableRepair, UndoIsEmptiedOnlyWhenTextChanged) {
    Fresh({{1000, 1000}});
    SetDoc({"x|", "1:a]", "2:b]", "2#", "y|"});
    auto seedUndo = [&]() {
        Caret(0, 0);
        SaveUndo(rec, 0, 0, 0, 0, UNDO_DELETE);
        return rec->undoCount;
    };
    ASSERT_GT(seedUndo(), 0);
    // The lines agree with each other here, so the repair relinks records without touching the
    // text, and the undo step stays.
    Cell(1).nextCell = -1;  // a fault of the records only
    RepairTables(rec);
    EXPECT_GT(rec->undoCount, 0);
    SetDoc({"x|", "1:a]", "2:b]", "y|"});
    ASSERT_GT(seedUndo(), 0);
    RepairTables(rec);  // inserts the missing marker
    EXPECT_EQ(rec->undoCount, 0);
}

TEST_F(TableRepair, DamagedRecordsDoNotHangIt) {
    Fresh({{1000, 1000}, {1000, 1000}});
    SetDoc(GridLines({{1, 2}, {3, 4}}));
    Cell(1).nextCell = 2;
    Cell(2).nextCell = 1;  // a cycle
    Row(1).nextRow = 2;
    Row(2).nextRow = 1;
    // Row 2 is now its own predecessor and both rows lie on a cycle, so neither rows nor cells can
    // be found by following links to an end.
    Row(2).prevRow = 2;
    Cell(3).row = 9999;
    ASSERT_EQ(RepairTables(rec), 1);
    EXPECT_EQ(Rows(), (Grid2{{1, 2}, {3, 4}, {}}));
    // Cells 1 and 4 lie in different rows, so this needs the links between the rows to be whole
    // again.
    EXPECT_TRUE(IsSameTable(rec, 1, 4));
}

// Damaged documents of every kind: after a repair the records follow the
// lines, and a second repair finds nothing to change.
TEST_F(TableRepair, RandomDamageEndsInConsistentTables) {
    // A fixed seed makes the damage the same on each run, so the traced round number is enough to
    // find a failing case. The upper bits are used because the low bits of such a generator repeat
    // after few steps.
    uint32_t seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    int withTables = 0, withLineChanges = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        auto ids = Fresh({{1000, 1000, 100}, {1000, 1000}});
        Lines doc;
        int count = 1 + next(14);
        for (int i = 0; i < count; ++i) {
            int cell = next(7);  // 0 outside tables, 6 a free slot
            switch (next(4)) {
                case 0:
                    doc.push_back(cell ? std::to_string(cell) + "#" : "x|");
                    break;
                case 1:
                    doc.push_back(cell ? std::to_string(cell) + ":]" : "y|");
                    break;
                case 2:
                    doc.push_back(cell ? std::to_string(cell) + ":t" + std::to_string(i) + "]" : "z");
                    break;
                default:
                    doc.push_back(cell ? std::to_string(cell) + ":w" + std::to_string(i) + "|" : "w|");
                    break;
            }
        }
        // Five cells give a count of 6, so id 6 would otherwise lie beyond the table and test a
        // different kind of damage.
        if (rec->cellCount < 7) rec->cellCount = 7;  // id 6 names a slot that is not in use
        SetDoc(doc);
        // Damaged links as a file could bring them.
        Cell(1 + next(5)).nextCell = 1 + next(6);
        Row(1 + next(2)).nextRow = next(3);
        Cell(1 + next(5)).row = next(4) - 1;
        int before = rec->totalLines;
        ASSERT_EQ(RepairTables(rec), 1);
        Lines once = Doc();
        bool table = false;
        for (int line = 0; line < rec->totalLines; ++line) table |= HasLineInfoFlag(rec, line, LINFO_ROW_END) != 0;
        withTables += table;
        withLineChanges += rec->totalLines != before;
        for (int line = 0; line < rec->totalLines; ++line) {
            int c = LineAt(rec, line)->cell;
            if (c <= 0) continue;
            ASSERT_LT(c, rec->cellCount);
            EXPECT_EQ(Cell(c).inUse, 1) << line;
            int r = Cell(c).row;
            ASSERT_GT(r, 0) << line;
            ASSERT_LT(r, rec->rowCount);
            std::vector<int> cells = RowCells(r);
            EXPECT_NE(std::find(cells.begin(), cells.end(), c), cells.end()) << line << " in its row's list";
            // Ids 1 to cellCount - 1 can each stand once in a row, so with a count of 7 a list of
            // 7 cells would hold a repeat.
            EXPECT_LT(int(cells.size()), rec->cellCount) << "the list closes";
            if (HasLineInfoFlag(rec, line, LINFO_ROW_END)) {
                ASSERT_GT(line, 0);
                EXPECT_EQ(c, LineAt(rec, line - 1)->cell) << "the marker names the last cell";
                EXPECT_EQ(Row(r).lastCell, c);
            }
        }
        ASSERT_EQ(RepairTables(rec), 1);
        EXPECT_EQ(Doc(), once) << "a second repair changes nothing";
    }
    // The cases reach tables, and repairs that insert or delete lines.
    EXPECT_GT(withTables, 100);
    EXPECT_GT(withLineChanges, 50);
}

}  // namespace
