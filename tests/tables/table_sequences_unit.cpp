/*
 * Runs random table operations on a control's text and checks after each one that lines and row
 * records agree. A run creates a small table, then up to 25 times picks a line in a table, puts
 * the caret there and carries out one operation. ExpectConsistent reads the rows back from the
 * lines, and a final repair must find nothing to change in the text. Places and operations follow
 * from one fixed seed, so a failure comes back on the next run.
 */
#include <algorithm>

#include "tests/tables/table_fixture.h"

namespace {

// Sequences of table operations at random places: after each one the records
// describe the text exactly, as every other part of the control expects.
class TableSequences : public TableUnit {
protected:
    // Each row of the text (its lines up to the marker) against its record.
    void ExpectConsistent(const char* after) {
        SCOPED_TRACE(after);
        int line = 0;
        while (line < rec->totalLines) {
            if (LineAt(rec, line)->cell <= 0) {
                ++line;
                continue;
            }
            std::vector<int> cells;
            int start = line;
            while (line < rec->totalLines && LineAt(rec, line)->cell > 0 &&
                   !HasLineInfoFlag(rec, line, LINFO_ROW_END)) {
                int c = LineAt(rec, line)->cell;
                // Neighbouring lines of one cell count as one entry. A cell whose lines come back
                // after another cell would be listed twice and so fail against the record's list.
                if (cells.empty() || cells.back() != c) cells.push_back(c);
                ++line;
            }
            ASSERT_LT(line, rec->totalLines) << "a row from line " << start << " has its marker";
            ASSERT_TRUE(HasLineInfoFlag(rec, line, LINFO_ROW_END)) << line;
            int marker = LineAt(rec, line)->cell;
            ASSERT_FALSE(cells.empty()) << line;
            EXPECT_EQ(marker, cells.back()) << "the marker at " << line << " names the row's last cell";
            int row = Cell(cells.front()).row;
            ASSERT_GT(row, 0);
            EXPECT_EQ(Row(row).inUse, 1);
            EXPECT_EQ(RowCells(row), cells) << "the row of line " << start;
            for (size_t k = 0; k < cells.size(); ++k) {
                EXPECT_EQ(Cell(cells[k]).inUse, 1);
                EXPECT_EQ(Cell(cells[k]).row, row);
                EXPECT_EQ(Cell(cells[k]).prevCell, k ? cells[k - 1] : -1);
            }
            // Step over the marker, so that the next row starts on the line after it.
            ++line;
        }
    }
    int TableLine(uint32_t r) {
        std::vector<int> lines;
        for (int i = 0; i < rec->totalLines; ++i)
            if (LineAt(rec, i)->cell > 0 && !HasLineInfoFlag(rec, i, LINFO_ROW_END)) lines.push_back(i);
        // The remainder turns any number into a valid index; -1 reports that no table line is
        // left, as after deleting the last row.
        return lines.empty() ? -1 : lines[r % lines.size()];
    }
};

TEST_F(TableSequences, EveryOperationLeavesRecordsThatFollowTheText) {
    uint32_t seed = 777;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % uint32_t(n));
    };
    int changes = 0;
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        SetDoc({"top|", "bottom|"});
        Caret(1, 0);
        ASSERT_EQ(VyrCreateTable(window, 2 + next(2), 2 + next(2), 0), 1);
        ExpectConsistent("creation");
        for (int step = 0; step < 25; ++step) {
            int line = TableLine(uint32_t(next(1000)));
            if (line < 0) break;
            // Each operation starts with the caret alone; a selection left by the step before
            // could widen its reach.
            rec->hilightType = SEL_NONE;
            Caret(line, 0);
            static const char* kNames[] = {"row", "column", "split", "merge", "delete", "width", "repair"};
            int op = next(7);
            SCOPED_TRACE(kNames[op]);
            Lines was = Doc();
            switch (op) {
                case 0:
                    VyrInsertTableRow(window, next(2), 0);
                    break;
                case 1:
                    VyrInsertTableCol(window, next(2), next(2), 0);
                    break;
                case 2:
                    VyrSplitCell(rec);
                    break;
                case 3: {
                    int other = TableLine(uint32_t(next(1000)));
                    // The two lines come in any order, so they are sorted to select forwards.
                    // other is not -1, since line itself is a table line.
                    Select(std::min(line, other), 0, std::max(line, other), 0);
                    MergeSelectedCells(rec);
                    break;
                }
                case 4:
                    VyrDeleteCells(window, 1 + next(3), 0);
                    break;
                case 5:
                    VyrSetTableColWidth(window, 400 + next(3000), 0);
                    break;
                default:
                    RepairTables(rec);
                    break;
            }
            ExpectConsistent(kNames[op]);
            // An ASSERT in ExpectConsistent leaves only that function, so the test stops itself
            // here, before more operations run on a broken table.
            if (HasFailure()) return;
            changes += Doc() != was;
        }
        Lines before = Doc();
        RepairTables(rec);
        EXPECT_EQ(Doc(), before) << "the operations left nothing for the repair to change in the text";
    }
    EXPECT_GT(changes, 120) << "most steps changed the tables";
}

}  // namespace
