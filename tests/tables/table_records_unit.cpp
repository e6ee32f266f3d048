/*
 * Drives the row and cell record tables directly: allocation, growth, collection, linking and
 * validation. Slot 0 is taken from the start, so new ids begin at 1. A collection starts from the
 * document's lines, which name cells, which in turn name rows; a record that nothing names can be
 * handed out again. The allocation tests therefore set up the text, inUse and rtfReading first, to
 * steer between reuse of a slot and growth of the table.
 */
#include "tests/tables/table_fixture.h"

namespace {

class TableRecords : public TableUnit {};

TEST_F(TableRecords, SlotsOfANewDocumentAndTheirGrowth) {
    EXPECT_EQ(rec->rowCount, 1);
    EXPECT_EQ(rec->cellCount, 1);
    EXPECT_EQ(AllocRow(rec), 1);
    EXPECT_EQ(AllocCell(rec, 1), 1);
    const CellRecord& c = Cell(1);
    EXPECT_EQ(c.bkColor, COLORREF(0xFFFFFF));
    EXPECT_EQ(c.rowSpan, 1);
    EXPECT_EQ(c.colSpan, 1);

    // Every row in use and named by a cell that a line names: the 100th grows the table.
    SetDoc({"1:]", "1#"});
    Row(1).inUse = 1;
    Cell(1).inUse = 1;
    Cell(1).row = 1;
    rec->rtfReading = 1;  // no collection while the reader holds rows that no cell names
    for (int i = 2; i < 100; ++i) {
        int r = AllocRow(rec);
        ASSERT_EQ(r, i);
        Row(r).inUse = 1;
    }
    rec->rtfReading = 0;
    ASSERT_EQ(rec->rowCount, 100);
    // Rows 2..99 are named by no cell: the collection frees them and the next row is 2.
    EXPECT_EQ(AllocRow(rec), 2);
    // The collection freed these records, so they are marked again and collection is switched off.
    // With no free slot below 100, id 100 can only come from a larger table.
    for (int i = 2; i < 100; ++i) Row(i).inUse = 1;
    rec->rtfReading = 1;
    EXPECT_EQ(AllocRow(rec), 100);
    EXPECT_EQ(rec->rowCapacity, 150);
    EXPECT_EQ(Row(99).inUse, 1) << "the records are kept over the growth";
    rec->rtfReading = 0;
}

TEST_F(TableRecords, CellGrowthFailsWhole) {
    for (int i = 1; i < 200; ++i) {
        ASSERT_EQ(AllocCell(rec, 0), i);
        Cell(i).inUse = 1;
        Cell(i).width = i;
    }
    CellRecord* before = rec->cellTable;
    CellNeighbours* cache = rec->cellNeighbours;
    // The cell table's block is had, the cache's is not: nothing changes.
    SetAllocFault(ALLOC_OUR, 2, -1);
    // Pointers, capacity and count keep their values on failure, so the same call can succeed once
    // the faults are cleared, with id 200 and room for 300.
    EXPECT_EQ(AllocCell(rec, 0), -1);
    ClearAllocFaults();
    EXPECT_EQ(rec->cellTable, before);
    EXPECT_EQ(rec->cellNeighbours, cache);
    EXPECT_EQ(rec->cellCapacity, 200);
    EXPECT_EQ(rec->cellCount, 200);
    EXPECT_EQ(AllocCell(rec, 0), 200);
    EXPECT_EQ(rec->cellCapacity, 300);
    EXPECT_EQ(Cell(199).width, 199);
    // GlobalHandle finds the handle from the block's address, so this holds only if pointer and
    // stored handle were replaced together.
    EXPECT_EQ(rec->cellTableMem, GlobalHandle(rec->cellTable));
}

TEST_F(TableRecords, ReclaimAndTheFreeHint) {
    SetDoc({"1:]", "2:]", "2#"});
    for (int i = 1; i <= 3; ++i) Cell(AllocCell(rec, 0)).inUse = 1;
    // Cell 3 has no line: only an allocation that may collect returns it.
    EXPECT_EQ(AllocCell(rec, 0), 4);
    Cell(4).inUse = 1;
    EXPECT_EQ(AllocCell(rec, 1), 3);

    // Freeing may lower the hint but not raise it: freeing 5 turns 9 into 5 and leaves 3. A hint
    // of 0 means none, so 5 is taken.
    struct Case {
        int hint, freed, want;
    } cases[] = {{9, 5, 5}, {3, 5, 3}, {0, 5, 5}};
    for (const auto& c : cases) {
        rec->cellFreeHint = c.hint;
        if (c.freed >= rec->cellCount) rec->cellCount = c.freed + 1;
        FreeCell(rec, c.freed);
        EXPECT_EQ(rec->cellFreeHint, c.want) << c.hint;
    }
    FreeCell(rec, 0);
    EXPECT_EQ(Cell(0).inUse, 1) << "slot 0 is never freed";

    rec->flags |= FLAG_APPEND_CELL_SLOT;
    int count = rec->cellCount;
    EXPECT_EQ(AllocCell(rec, 1), count) << "the one-shot flag appends without a scan";
    EXPECT_FALSE(rec->flags & FLAG_APPEND_CELL_SLOT);
}

TEST_F(TableRecords, LinkingAndUnlinking) {
    int r = NewRow();
    int a = NewCell(r, 1000), b = NewCell(r, 1000);
    EXPECT_EQ(RowCells(r), (std::vector<int>{a, b}));
    // 'B' puts the new cell before ref and 'A' after it. With a ref of -1, 'B' appends at the
    // row's end and 'A' inserts at its front.
    struct Case {
        int ref;
        int where;
        std::vector<int> want;  // positions: 0 = a, 1 = b, 2 = the new cell
    } cases[] = {
        {-1, 'B', {0, 1, 2}}, {-1, 'A', {2, 0, 1}}, {0, 'B', {2, 0, 1}},
        {1, 'B', {0, 2, 1}},  {0, 'A', {0, 2, 1}},  {1, 'A', {0, 1, 2}},
    };
    for (const auto& c : cases) {
        int n = AllocCell(rec, 0);
        int ref = c.ref < 0 ? c.ref : (c.ref == 0 ? a : b);
        LinkCellInRow(rec, n, ref, r, c.where);
        std::vector<int> ids = {a, b, n}, want;
        for (int k : c.want) want.push_back(ids[k]);
        EXPECT_EQ(RowCells(r), want) << c.ref << char(c.where);
        EXPECT_EQ(Cell(n).row, r);
        EXPECT_EQ(Row(r).firstCell, want.front());
        EXPECT_EQ(Row(r).lastCell, want.back());
        // Unlinking also frees the slot and brings back the row a, b, from which each case starts.
        UnlinkCell(rec, n);
        EXPECT_EQ(RowCells(r), (std::vector<int>{a, b}));
        EXPECT_EQ(Cell(n).inUse, 0);
    }
    // A copied record brings its links along; linked into an empty row it has none.
    int empty = NewRow();
    int copy = AllocCell(rec, 0);
    CopyCellRecord(rec, a, copy);
    LinkCellInRow(rec, copy, -1, empty, 'A');
    EXPECT_EQ(Cell(copy).prevCell, -1);
    EXPECT_EQ(Cell(copy).nextCell, -1);
    EXPECT_EQ(RowCells(empty), (std::vector<int>{copy}));
    UnlinkCell(rec, copy);
    EXPECT_EQ(Row(empty).firstCell, -1);
    EXPECT_EQ(Row(empty).lastCell, -1);
}

TEST_F(TableRecords, ValidationBringsIdsWithinTheTables) {
    auto ids = Grid({{1000, 1000}});
    int a = ids[0][0], b = ids[0][1];
    SetDoc({std::to_string(a) + ":]", "999:x]", std::to_string(b) + ":]", std::to_string(b) + "#"});
    LineAt(rec, 1)->cell = 999;
    Cell(a).nextCell = 5000;
    Cell(b).prevCell = -77;
    Cell(b).row = 42;
    Cell(a).rowSpan = 0;
    Cell(a).colSpan = -3;
    Row(1).nextRow = 1 << 30;
    // What replaces a bad value depends on the field: a line gets 0, which puts it outside tables,
    // a link or row gets -1, and a span below 1 becomes 1.
    ValidateTableRecords(rec);
    EXPECT_EQ(LineAt(rec, 1)->cell, 0);
    EXPECT_EQ(Cell(a).nextCell, -1);
    EXPECT_EQ(Cell(b).prevCell, -1);
    EXPECT_EQ(Cell(b).row, -1);
    EXPECT_EQ(Cell(a).rowSpan, 1);
    EXPECT_EQ(Cell(a).colSpan, 1);
    EXPECT_EQ(Row(1).nextRow, -1);
}

}  // namespace
