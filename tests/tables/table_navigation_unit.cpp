/*
 * Tests the table-walking code: row and cell links, column and edge lookup, marking, tabbing, cell
 * blocks and caret placement. Grid() comes first in nearly every test, because the lines given to
 * SetDoc() name cells by the ids it hands out. The test then sets a caret or block, makes the call
 * and reads the result back from the control's record. Several loops rebuild their grid for each
 * case and first drop rowCount and cellCount to 1, which forgets the old records but keeps slot 0,
 * the id that stands for no row or cell.
 */
#include <climits>

#include "tests/tables/table_fixture.h"
#include "ui/dialog_ids.h"

namespace {

class TableNavigation : public TableUnit {};

TEST_F(TableNavigation, TablesAreTheirRowsLinkedUntilATableStart) {
    auto ids = Grid({{1000}, {1000}, {1000}});
    int a = ids[0][0], b = ids[1][0], c = ids[2][0];
    int r2 = Cell(b).row;
    EXPECT_TRUE(IsTableStartRow(rec, Cell(a).row));
    EXPECT_FALSE(IsTableStartRow(rec, r2));
    EXPECT_TRUE(IsTableEndRow(rec, Cell(c).row));
    EXPECT_TRUE(IsSameTable(rec, a, c));
    // Cell 0 marks text outside tables, so it shares a table with no cell.
    EXPECT_FALSE(IsSameTable(rec, a, 0));
    // The start flag separates tables in HTML mode only.
    Row(r2).flags |= ROW_TABLE_START;
    EXPECT_TRUE(IsSameTable(rec, a, c));
    rec->htmlMode = 1;
    // The flag on the second row now splits the chain into {a} and {b, c}. The first row becomes a
    // table end although its nextRow still leads to the second.
    EXPECT_FALSE(IsSameTable(rec, a, c));
    EXPECT_TRUE(IsSameTable(rec, b, c));
    EXPECT_TRUE(IsTableEndRow(rec, Cell(a).row));
    rec->htmlMode = 0;
    // A cycle in the row links does not hang the walk.
    Row(Cell(a).row).prevRow = Cell(c).row;
    // Either answer will do: the point is that both calls return, although following prevRow now
    // runs from the first row to the third, the second and back to the first.
    EXPECT_EQ(IsSameTable(rec, a, c), IsSameTable(rec, a, c));
}

// With b spanning two, a holds column 0, b columns 1 and 2, and c column 3. The last argument
// chooses between counting spans (1) and counting cells (0), where c is column 2.
TEST_F(TableNavigation, ColumnsCountSpans) {
    auto ids = Grid({{1000, 2000, 1000}});
    int a = ids[0][0], b = ids[0][1], c = ids[0][2];
    Cell(b).colSpan = 2;
    int row = Cell(a).row;
    EXPECT_EQ(GetCellColumn(rec, a, 1), 0);
    EXPECT_EQ(GetCellColumn(rec, c, 1), 3);
    EXPECT_EQ(GetCellColumn(rec, c, 0), 2);
    // An id outside the cell table gives 0, which is also the answer for a first cell, so the
    // result alone cannot tell the two apart.
    EXPECT_EQ(GetCellColumn(rec, 999, 1), 0);
    struct Case {
        int column, spans, want;
    } cases[] = {{0, 1, a}, {1, 1, b}, {2, 1, b}, {3, 1, c}, {9, 1, c}, {2, 0, c}};
    // Column 2 is still b with spans and already c without them. Column 9 lies past the end of the
    // row and falls back to its last cell.
    for (const auto& k : cases) EXPECT_EQ(GetCellAtColumn(rec, row, k.column, k.spans), k.want) << k.column;
    EXPECT_EQ(GetCellAtColumn(rec, 77, 0, 1), 0);
    // A huge span stays within bounds.
    Cell(a).colSpan = INT_MAX;
    // The span of a is capped at MAX_SPAN before it is added up; the raw INT_MAX would overflow as
    // soon as the span of b joined the sum.
    EXPECT_EQ(GetCellColumn(rec, b, 1), MAX_SPAN);
}

TEST_F(TableNavigation, EdgesAndWidthsNeverTurnNegative) {
    auto ids = Grid({{1000, 2000}});
    int a = ids[0][0], b = ids[0][1];
    Row(Cell(a).row).indent = 300;
    EXPECT_EQ(GetCellRightEdge(rec, a), 1300);
    // A right edge includes the row's indent, 300 + 1000 + 2000 = 3300, while the row width below
    // leaves it out and stays 3000.
    EXPECT_EQ(GetCellRightEdge(rec, b), 3300);
    EXPECT_EQ(GetRowWidth(rec, Cell(a).row), 3000);
    Cell(a).width = INT_MAX;
    Cell(b).width = INT_MAX;
    // Two widths of INT_MAX saturate instead of wrapping to a negative sum.
    EXPECT_EQ(GetRowWidth(rec, Cell(a).row), INT_MAX);
    EXPECT_EQ(GetCellRightEdge(rec, b), INT_MAX);
    EXPECT_EQ(GetRowWidth(rec, 0), 0);
}

TEST_F(TableNavigation, CellAboveByColumnAndByEdge) {
    struct Case {
        const char* what;
        int shift, exact, want;  // the upper cell moved left by shift (wider by as much)
    } cases[] = {
        {"59 twips off", 59, 1, 1}, {"60 twips off", 60, 1, 0}, {"covering", 500, 0, 1}, {"not covering", -10, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        rec->rowCount = rec->cellCount = 1;
        auto ids = Grid({{1000, 1000}, {1000, 1000}});
        int up = ids[0][1], down = ids[1][1];
        // Both cells start at x 1000. In exact mode a shift of 59 leaves the upper one at 941 and
        // it matches, while 60 leaves it at 940 and it does not. In the covering case it runs from
        // 500 to 2000 and takes in the lower cell's left edge.
        Cell(up).x -= k.shift;
        Cell(up).width += k.exact ? 0 : k.shift;
        if (!k.exact && k.shift < 0) Cell(up).x = Cell(down).x + 10;
        EXPECT_EQ(FindCellAbove(rec, down, k.exact), k.want ? up : -1);
    }
    // By edge: the nearest row with a right edge within 60 twips, rows without one skipped.
    rec->rowCount = rec->cellCount = 1;
    auto ids = Grid({{1000, 1000}, {700, 700, 600}, {1000, 1030}});
    // The middle row has right edges at 700, 1400 and 2000, none within 60 of 1000, so the search
    // goes on to the first row.
    EXPECT_EQ(FindCellAboveByEdge(rec, ids[2][0]), ids[0][0]);
    // This right edge is at 2030. The middle row's 2000 is close enough, so the search ends there
    // and the first row's equal edge is not reached.
    EXPECT_EQ(FindCellAboveByEdge(rec, ids[2][1]), ids[1][2]);
    EXPECT_EQ(FindCellBelowByEdge(rec, ids[0][0]), ids[2][0]);
    EXPECT_EQ(FindCellBelowByEdge(rec, ids[2][0]), -1);
}

TEST_F(TableNavigation, AlignedNeighboursAndMatchingRows) {
    struct Case {
        int off, want;
    } cases[] = {{60, 1}, {61, 0}};
    for (const auto& k : cases) {
        rec->rowCount = rec->cellCount = 1;
        // The inner edge moves by the offset while the row keeps its total of 2000, so only the
        // alignment of that edge changes.
        auto ids = Grid({{1000, 1000}, {1000 + k.off, 1000 - k.off}});
        rec->firstDirtyLine = 0;  // layout not complete: the cache is not trusted
        // Here 60 still matches, whereas FindCellAbove() in exact mode already refuses it. A miss
        // is 0, not -1.
        EXPECT_EQ(GetAlignedNeighbourCell(rec, ids[0][0], 1), k.want ? ids[1][0] : 0) << k.off;
        EXPECT_EQ(GetAlignedNeighbourCell(rec, ids[1][1], 0), k.want ? ids[0][1] : 0) << k.off;
    }
    // Below, a vertically merged candidate is passed over to the row after it.
    rec->rowCount = rec->cellCount = 1;
    auto ids = Grid({{1000}, {1000}, {1000}});
    Cell(ids[1][0]).flags |= CELL_VMERGED;
    EXPECT_EQ(GetAlignedNeighbourCell(rec, ids[0][0], 1), ids[2][0]);
    // The answer is also stored in the neighbour table, with the merged cell already skipped.
    EXPECT_EQ(rec->cellNeighbours[ids[0][0]].cellBelow, ids[2][0]);

    // Matching rows: same indent and alignment, widths within 60, one facing border width.
    struct Match {
        const char* what;
        int widthOff, indent, border2;
        bool want;
    } matches[] = {{"equal", 0, 0, 15, true},
                   {"60 wider", 60, 0, 15, true},
                   {"61 wider", 61, 0, 15, false},
                   {"indented", 0, 100, 15, false},
                   {"two border widths", 0, 0, 30, false}};
    for (const auto& m : matches) {
        SCOPED_TRACE(m.what);
        rec->rowCount = rec->cellCount = 1;
        auto g = Grid({{1000, 1000}, {1000, 1000 + m.widthOff}});
        Row(Cell(g[1][0]).row).indent = m.indent;
        Cell(g[1][0]).borderSides = BORDER_TOP;
        Cell(g[1][0]).borderTop = 15;
        Cell(g[1][1]).borderSides = BORDER_TOP;
        Cell(g[1][1]).borderTop = m.border2;
        // The question is asked from the second cell, but a match is answered with the first cell
        // of the row below. The last case fails because the two top borders facing the upper row
        // are 15 and 30 wide.
        EXPECT_EQ(MatchAdjacentRow(rec, g[0][1], 1), m.want ? g[1][0] : 0);
    }
}

TEST_F(TableNavigation, MarkingRanges) {
    // A ragged table: the middle row has three cells.
    auto ids = Grid({{1000, 1000}, {700, 700, 600}, {1000, 1000}});
    Lines doc = {"before|"};
    for (const auto& l : GridLines(ids)) doc.push_back(l);
    SetDoc(doc);
    auto marked = [&]() {
        std::vector<int> out;
        for (int i = 1; i < rec->cellCount; ++i)
            if (Cell(i).flags & CELL_MARKS) out.push_back(i);
        return out;
    };
    Caret(1, 0);  // the first cell
    ASSERT_EQ(MarkCellRange(rec, RANGE_COLUMNS), 1);
    EXPECT_EQ(marked(), (std::vector<int>{ids[0][0], ids[2][0]})) << "the middle row has no edge near 1000";
    Caret(9, 0);  // the last cell of the last row
    ASSERT_EQ(MarkCellRange(rec, RANGE_COLUMNS), 1);
    // The caret's cell ends at 2000, and so does the middle row's third cell (700 + 700 + 600), so
    // this time each row gives one cell. The marks of the call before are gone.
    EXPECT_EQ(marked(), (std::vector<int>{ids[0][1], ids[1][2], ids[2][1]}));
    ASSERT_EQ(MarkCellRange(rec, RANGE_ROWS), 1);
    EXPECT_EQ(marked(), (std::vector<int>{ids[2][0], ids[2][1]}));
    ASSERT_EQ(MarkCellRange(rec, RANGE_TABLE), 1);
    EXPECT_EQ(marked().size(), 7u);
    Caret(0, 0);
    // Outside a table the call still succeeds, and it clears the old marks.
    EXPECT_EQ(MarkCellRange(rec, RANGE_TABLE), 1);
    EXPECT_TRUE(marked().empty());
    // A block marks the cells of the column rectangle it spans.
    Select(1, 0, 4, 0);
    ASSERT_EQ(MarkCellRange(rec, 0), 1);
    EXPECT_EQ(marked(), (std::vector<int>{ids[0][0], ids[1][0]}));
    Select(1, 0, 5, 0);
    ASSERT_EQ(MarkCellRange(rec, 0), 1);
    // The middle row's third cell, from 1400 to 2000, stays out, although the marked cell above it
    // reaches 2000 as well.
    EXPECT_EQ(marked(), (std::vector<int>{ids[0][0], ids[0][1], ids[1][0], ids[1][1]}));
}

TEST_F(TableNavigation, TabAndShiftTabSelectCells) {
    auto first = Grid({{1000, 1000}});
    auto second = Grid({{1000, 1000}});
    Row(Cell(second[0][0]).row).prevRow = -1;
    Lines doc = GridLines(first);
    doc.push_back("between|");
    for (const auto& l : GridLines(second)) doc.push_back(l);
    SetDoc(doc);
    // Give the second table's first cell some text.
    SetLine(4, std::to_string(second[0][0]) + ":ab|");
    SetDoc(Lines{doc[0], doc[1], doc[2], doc[3], std::to_string(second[0][0]) + ":ab|",
                 std::to_string(second[0][0]) + ":cd]", doc[5], doc[6]});
    // 0 a, 1 b, 2 marker, 3 between, 4-5 c, 6 d, 7 marker.
    Caret(0, 0);
    SelectNextCell(rec);
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "an empty cell gets the caret only";
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 0);
    SelectNextCell(rec);
    EXPECT_EQ(rec->curLine, 1) << "the last cell of a table: nothing";
    Caret(4, 1);
    SelectNextCell(rec);
    EXPECT_EQ(rec->curLine, 6);
    SelectPrevCell(rec);
    // A cell with text is selected whole, across both of its lines. The block stops at column 2,
    // in front of the cell-end character, and the caret goes to its end.
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 4);
    EXPECT_EQ(rec->hilightBegCol, 0);
    EXPECT_EQ(rec->hilightEndLine, 5);
    EXPECT_EQ(rec->hilightEndCol, 2);
    EXPECT_EQ(rec->curLine, 5);
    EXPECT_EQ(rec->curCol, 2);
    rec->hilightType = SEL_NONE;
    Caret(4, 0);
    // Going back crosses the paragraph between the tables, while going forward stopped at the
    // first table's last cell.
    SelectPrevCell(rec);
    EXPECT_EQ(rec->curLine, 1) << "the last cell of the table above";
}

TEST_F(TableNavigation, CellBlocks) {
    auto ids = Grid({{1000, 1000}});
    int a = ids[0][0];
    Lines doc = {std::to_string(a) + ":xy]"};
    doc.push_back(std::to_string(ids[0][1]) + ":]");
    doc.push_back(std::to_string(ids[0][1]) + "#");
    doc.push_back("after|");
    SetDoc(doc);
    rec->flags &= ~FLAG_CELL_BLOCK_WITH_MARK;
    struct Case {
        const char* what;
        int bl, bc, el, ec, withMark, want;
    } cases[] = {
        {"one whole cell", 0, 0, 0, 2, 0, 1},       {"one cell, mark required", 0, 0, 0, 2, 1, 0},
        {"with its mark", 0, 0, 0, 3, 1, 1},        {"part of a cell", 0, 1, 0, 2, 0, 0},
        {"two cells of a table", 0, 1, 1, 0, 0, 1}, {"outside tables", 3, 0, 3, 2, 0, 0},
    };
    // The text "xy]" has its cell-end character at column 2, so a block ending at 2 leaves the
    // mark out and one ending at 3 takes it in. Two partly selected cells count as a cell block
    // all the same.
    for (const auto& c : cases) {
        if (c.withMark)
            rec->flags |= FLAG_CELL_BLOCK_WITH_MARK;
        else
            rec->flags &= ~FLAG_CELL_BLOCK_WITH_MARK;
        Select(c.bl, c.bc, c.el, c.ec);
        EXPECT_EQ(IsCellBlock(rec), c.want) << c.what;
    }
    rec->pageMode = 0;
    Select(0, 0, 0, 2);
    EXPECT_EQ(IsCellBlock(rec), 0) << "outside page mode";
}

TEST_F(TableNavigation, BlocksAcrossCellsSnapToWholeCells) {
    auto ids = Grid({{1000, 1000, 1000}, {1000, 1000, 1000}});
    Lines doc;
    for (const auto& row : ids) {
        for (int c : row) doc.push_back(std::to_string(c) + ":abc]");
        doc.push_back(std::to_string(row.back()) + "#");
    }
    SetDoc(doc);
    // From inside the middle cell of row 1 to inside the first cell of row 2:
    // the columns 0..1 of both rows.
    int bl = 1, bc = 1, el = 4, ec = 1;
    Select(bl, bc, el, ec);
    EXPECT_EQ(AdjustCellBlockSelection(rec, &bl, &bc, &el, &ec, 0), 1);
    EXPECT_EQ(bl, 0);
    EXPECT_EQ(bc, 0);
    EXPECT_EQ(el, 5);
    EXPECT_EQ(ec, 3);
    // Within one cell nothing changes; an end on a marker moves to the line before.
    bl = 0, bc = 1, el = 0, ec = 2;
    EXPECT_EQ(AdjustCellBlockSelection(rec, &bl, &bc, &el, &ec, 0), 0);
    bl = 4, bc = 0, el = 7, ec = 0;
    AdjustCellBlockSelection(rec, &bl, &bc, &el, &ec, 0);
    EXPECT_EQ(el, 6);
}

TEST_F(TableNavigation, PositionsInTablesRowsAndCells) {
    auto first = Grid({{1000, 1000, 1000}, {1000, 1000, 1000}});
    Lines doc = {"top|"};
    for (const auto& row : first) {
        for (int c : row) doc.push_back(std::to_string(c) + ":t" + std::to_string(c) + "]");
        doc.push_back(std::to_string(row.back()) + "#");
    }
    SetDoc(doc);
    // 0 top; 1-3 row 1, 4 marker; 5-7 row 2, 8 marker.
    struct Case {
        int table, rows, cells, pos, result, line, col;
    } cases[] = {
        {0, 1, 2, 0, 1, 7, 0}, {0, 1, 2, 1, 1, 7, 2}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 3, 0, 0, 0, 0},
        {0, 2, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Caret(0, 0);
        // Table, row and cell count from 0; position 0 is the start of the cell and 1 its end,
        // column 2 in a text such as "t6]". An index past the last table, row or cell, or a
        // position of 2, makes the call return 0.
        EXPECT_EQ(VyrPosTable(window, c.table, c.rows, c.cells, c.pos, 0), c.result)
            << c.table << " " << c.rows << " " << c.cells << " " << c.pos;
        if (c.result) {
            EXPECT_EQ(rec->curLine, c.line);
            EXPECT_EQ(rec->curCol, c.col);
        }
    }
    Caret(6, 1);
    // The caret is in the second row, yet row 0 is still counted from the top of its table.
    EXPECT_EQ(VyrPosTable(window, -1, 0, 1, 0, 0), 1) << "the caret's table";
    EXPECT_EQ(rec->curLine, 2);
    rec->pageMode = 0;
    EXPECT_EQ(VyrPosTable(window, 0, 0, 0, 0, 0), 0);
}

TEST_F(TableNavigation, CentredAndRightRowsTakeTheirOffset) {
    auto ids = Grid({{1000, 1000}});
    SetDoc(GridLines(ids));
    int row = Cell(ids[0][0]).row;
    int res = rec->printerResX;
    ASSERT_GT(res, 0);
    int available = MulDiv(4000, res, 1440);
    // The width goes to pixels and back to twips, so the expected room carries the same rounding
    // as the width passed in. It comes to about 2000, the row being 2000 wide.
    int room = MulDiv(available, 1440, res) - 2000;
    struct Case {
        uint32_t flags;
        int indent;
    } cases[] = {{ROW_CENTER, room / 2}, {ROW_RIGHT, room}, {0, 150}};
    for (const auto& c : cases) {
        Row(row).flags = c.flags;
        // Reset for each case, because centring and right alignment overwrite the indent; a row
        // with neither flag keeps its 150.
        Row(row).indent = 150;
        int offset = ComputeRowOffset(rec, 0, 0, available);
        EXPECT_EQ(Row(row).indent, c.indent) << c.flags;
        EXPECT_EQ(offset, MulDiv(Row(row).indent, res, 1440));
        EXPECT_EQ(Row(row).leftPx, offset);
    }
    Row(row).flags = ROW_CENTER;
    // With no width available, centring would give half of -2000; the indent stops at 0.
    ComputeRowOffset(rec, 0, 0, 0);
    EXPECT_EQ(Row(row).indent, 0) << "never negative";
}

TEST_F(TableNavigation, PageModeLeftAndRightOverACellBlock) {
    auto ids = Grid({{1000, 1000, 1000}, {1000, 1000, 1000}});
    SetDoc({"1:abc]", "2:de]", "3:f]", "3#", "4:g]", "5:h]", "6:i]", "6#", "after|"});
    struct Case {
        const char* what;
        int forward;
        int bl, bc, el, ec;  // the block
        int line, col;       // the caret before
        int wantLine, wantCol;
    } cases[] = {
        {"right within a cell", 1, 0, 0, 0, 2, 0, 1, 0, 2},
        {"left within a cell", 0, 0, 0, 0, 3, 0, 2, 0, 1},
        {"left at a cell's start goes nowhere else", 0, 1, 0, 1, 2, 1, 0, 1, 0},
        {"right to the next cell end of the row", 1, 0, 0, 1, 1, 1, 1, 2, 1},
        {"right from the row's last cell: over the whole next row", 1, 0, 0, 2, 1, 2, 0, 7, 0},
        {"left from a row's first cell: the row above's first cell", 0, 0, 1, 4, 1, 4, 0, 0, 3},
        {"right from the table's last row: out of the table", 1, 4, 0, 6, 1, 6, 0, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.bl, c.bc, c.el, c.ec);
        Caret(c.line, c.col);
        ASSERT_EQ(c.forward ? TableCursorForward(rec) : TableCursorBack(rec), 1);
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->curCol, c.wantCol);
    }
}

TEST_F(TableNavigation, WholeLinkBlocksTakeHiddenRunsWhole) {
    SetDoc({"abHIDDENcd|"});
    FontEntry f = rec->fontTable[0];
    f.style |= CSTYLE_HIDDEN;
    uint16_t hidden = uint16_t(FindOrCreateFormat(rec, 0, f));
    std::vector<uint16_t> ids(6, hidden);
    // Only formats are passed, so the six characters from column 2 become hidden and the visible
    // text is columns 0-1 and 8 onwards.
    ASSERT_EQ(PutLineChars(rec, 0, 2, 6, nullptr, nullptr, ids.data(), nullptr), 1);
    rec->showHiddenText = 0;
    rec->flags |= FLAG_SELECT_WHOLE_LINKS;
    rec->motionCode = MOTION_FORWARD;
    struct Case {
        int bc, ec, wantBc, wantEc;
    } cases[] = {{0, 4, 0, 8}, {4, 10, 2, 10}, {0, 1, 0, 1}};
    // An end at 4, inside the hidden run, moves out to 8, and a start at 4 moves back to 2. The
    // block 0..1 does not touch the run and stays as it is.
    for (const auto& c : cases) {
        int bl = 0, bc = c.bc, el = 0, ec = c.ec;
        Select(bl, bc, el, ec);
        AdjustCellBlockSelection(rec, &bl, &bc, &el, &ec, 0);
        EXPECT_EQ(bc, c.wantBc) << c.bc << ".." << c.ec;
        EXPECT_EQ(ec, c.wantEc) << c.bc << ".." << c.ec;
    }
    rec->flags &= ~FLAG_SELECT_WHOLE_LINKS;
}


TEST_F(TableNavigation, SelectingTheCaretsColumn) {
    auto ids = Grid({{1000, 1000}, {1000, 1000}});
    SetDoc({"x|", "1:a]", "2:bb]", "2#", "3:c]", "4:dd]", "4#"});
    Caret(5, 1);
    ASSERT_EQ(VyrSelectCol(window, 0), 1);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 2);
    EXPECT_EQ(rec->hilightBegCol, 0);
    EXPECT_EQ(rec->hilightEndLine, 5);
    EXPECT_EQ(rec->hilightEndCol, 2);
    EXPECT_EQ(rec->stretchHilight, 0);
    Caret(0, 0);
    EXPECT_EQ(VyrSelectCol(window, 0), 0) << "outside a table";
}

}  // namespace
