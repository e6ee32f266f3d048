// What the rest of the control asks about tables: membership, the column
// arithmetic over spans, the neighbour lookups, the marking of cell ranges,
// the snapping of blocks to whole cells and the caret moves between cells.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "tables/table_lines.h"
#include "tables/tables.h"
#include "ui/dialog_ids.h"

using namespace tables;

namespace tables {

// Goes back over the row links until a row counts as a start or has no usable link, so a broken
// chain gives the earliest row it can reach. The result doubles as the identity of the table:
// TableOfCell and IsSameTable compare tables by this row id. A row id out of range gives 0.
int TableFirstRow(InstanceRecord* rec, int row) {
    if (row <= 0 || row >= rec->rowCount) return 0;
    for (int steps = 0; steps < rec->rowCount && !IsTableStartRow(rec, row); ++steps) {
        int prev = PrevRow(rec, row);
        if (!prev) break;
        row = prev;
    }
    return row;
}

// Mirror of TableFirstRow. The step limit ends the walk on a ring of links, and the row reached by
// then is returned.
int TableLastRow(InstanceRecord* rec, int row) {
    if (row <= 0 || row >= rec->rowCount) return 0;
    for (int steps = 0; steps < rec->rowCount && !IsTableEndRow(rec, row); ++steps) {
        int next = NextRow(rec, row);
        if (!next) break;
        row = next;
    }
    return row;
}

int CellFirstLineFrom(const InstanceRecord* rec, int line) {
    // A row marker ends the run even when it has the same cell id, so the walk cannot slip into
    // the row above. For a line outside tables the id is 0, and the run is then the ordinary text
    // lines around it.
    int cell = LineCell(rec, line);
    while (line > 0 && LineCell(rec, line - 1) == cell && !IsRowEndLine(rec, line - 1)) --line;
    return line;
}

int CellLastLineFrom(const InstanceRecord* rec, int line) {
    int cell = LineCell(rec, line);
    // Going down, the cell-end mark stops the walk as well as a change of id, so the result is the
    // closing line of the cell when the cell has one.
    while (line + 1 < rec->totalLines && !IsCellEndLine(rec, line) && LineCell(rec, line + 1) == cell &&
           !IsRowEndLine(rec, line + 1))
        ++line;
    return line;
}

}  // namespace tables

namespace {

// Returned as long long so that sums of indent and widths cannot overflow before ClampTwips brings
// them back to int.
long long RowIndent(InstanceRecord* rec, int row) { return row > 0 && row < rec->rowCount ? Row(rec, row).indent : 0; }

// Names the table by its first row; 0 when the cell has no valid row, which callers must not take
// for a match.
int TableOfCell(InstanceRecord* rec, int cell) { return TableFirstRow(rec, RowOfCell(rec, cell)); }

int CellWidth(InstanceRecord* rec, int cell) { return Cell(rec, cell).width; }

// The stored width counts only while the side's bit is set; without it the border is 0. A side
// other than BORDER_TOP is read as the bottom one.
int BorderOf(InstanceRecord* rec, int cell, uint32_t side) {
    const CellRecord& c = Cell(rec, cell);
    if (!(c.borderSides & side)) return 0;
    return side == BORDER_TOP ? c.borderTop : c.borderBottom;
}

// The line of another cell nearest after (before) a line, passing row markers.
void SetCharBlock(InstanceRecord* rec, int begLine, int begCol, int endLine, int endCol) {
    // The caret goes to the end of the block, even when the block turns out to be empty.
    rec->curLine = endLine;
    rec->curCol = endCol;
    // Equal ends make no block: the type becomes SEL_NONE and the old highlight positions stay as
    // they were, with no meaning.
    if (begLine != endLine || begCol != endCol) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = begLine;
        rec->hilightBegCol = begCol;
        rec->hilightEndLine = endLine;
        rec->hilightEndCol = endCol;
    } else {
        rec->hilightType = SEL_NONE;
    }
    // The first visible line moves up when the caret lies above it, which keeps curRow from going
    // negative. It must be set before curRow is computed from it.
    if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

// Moves the caret and repaints but leaves the highlight fields alone, so the block ends read by
// the cursor functions are still the old ones. The constant 1 lets callers return the call
// directly.
int PlaceCaret(InstanceRecord* rec, int line, int col) {
    rec->curLine = line;
    rec->curCol = col;
    if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}

// Hyperlink or hidden text: the kind of character a whole-link block takes whole.
bool IsLinkChar(InstanceRecord* rec, int line, int col) {
    // Columns outside the line give false, so callers may probe col - 1 at column 0 or the column
    // just past the end without checking first.
    if (col < 0 || col >= LineLength(rec, line)) return false;
    int id = GetCharFormatId(rec, line, col);
    return IsHypertextFont(rec, id) || IsHiddenFont(rec, id);
}

// Moves (line, col) over a run of link characters: back to its first one or
// past its last one.
void LinkRunEdge(InstanceRecord* rec, int* line, int* col, bool forward) {
    // Works on copies and writes them back at the end. Going forward the result is the position
    // after the last link character, which may equal the line length; going back it is the
    // position of the first one.
    int l = *line, c = *col;
    if (forward) {
        while (l < rec->totalLines) {
            if (c < LineLength(rec, l) && IsLinkChar(rec, l, c)) {
                ++c;
                continue;
            }
            // The run crosses to the next line only if that line begins with a link character. An
            // empty next line has none and ends the run.
            if (c >= LineLength(rec, l) && l + 1 < rec->totalLines && IsLinkChar(rec, l + 1, 0)) {
                ++l;
                c = 0;
                continue;
            }
            break;
        }
    } else {
        for (;;) {
            if (c > 0 && IsLinkChar(rec, l, c - 1)) {
                --c;
                continue;
            }
            // The previous line must have a last character to test. The column is set on that
            // character itself, since it has just been found to belong to the run.
            if (c == 0 && l > 0 && LineLength(rec, l - 1) > 0 && IsLinkChar(rec, l - 1, LineLength(rec, l - 1) - 1)) {
                --l;
                c = LineLength(rec, l) - 1;
                continue;
            }
            break;
        }
    }
    *line = l;
    *col = c;
}

}  // namespace

// Answers 1 for an invalid row or a missing row table, so that a walk stops there instead of
// following a bad link. A start flag inside a chain of rows splits it into two tables in HTML mode
// only; otherwise the links alone decide.
int IsTableStartRow(InstanceRecord* rec, int row) {
    if (!rec->rowTable || row <= 0 || row >= rec->rowCount) return 1;
    const RowRecord& r = Row(rec, row);
    if (r.prevRow < 1 || r.prevRow >= rec->rowCount) return 1;
    return rec->htmlMode && (r.flags & ROW_TABLE_START) ? 1 : 0;
}

// The end is found from the next row: in HTML mode a row is last when its successor carries the
// start flag. The range test on nextRow has to come first, because that successor is then read.
int IsTableEndRow(InstanceRecord* rec, int row) {
    if (!rec->rowTable || row <= 0 || row >= rec->rowCount) return 1;
    const RowRecord& r = Row(rec, row);
    if (r.nextRow < 1 || r.nextRow >= rec->rowCount) return 1;
    return rec->htmlMode && (Row(rec, r.nextRow).flags & ROW_TABLE_START) ? 1 : 0;
}

// Two cells belong together when their chains lead back to the same first row. Requiring that row
// to be above 0 keeps two cells without a row from matching each other.
int IsSameTable(InstanceRecord* rec, int cellA, int cellB) {
    if (cellA <= 0 || cellB <= 0 || !rec->cellTable || cellA >= rec->cellCount || cellB >= rec->cellCount) return 0;
    int a = TableOfCell(rec, cellA), b = TableOfCell(rec, cellB);
    return a > 0 && a == b ? 1 : 0;
}

// Adds up what stands before the cell in its row, so the first cell is column 0. With spans 2, 1,
// 3 the third cell is at column 3 when spans count and at 2 when they do not. A cell that the
// row's links do not reach also gives 0.
int GetCellColumn(InstanceRecord* rec, int cell, int countSpans) {
    if (!IsValidCell(rec, cell)) return 0;
    long long column = 0;
    bool found = false;
    ForEachCell(rec, RowOfCell(rec, cell), [&](int c) {
        if (c == cell) {
            found = true;
            return false;
        }
        column += countSpans ? CellSpan(rec, c) : 1;
        return true;
    });
    return found ? ClampTwips(column) : 0;
}

// Inverse of GetCellColumn. With spans 2, 1, 3, column 1 falls inside the first cell: 1 - 2 is
// negative and the walk stops there. Column 3 leaves 1, then 0, and ends on the third cell. A
// column past the row gives its last cell, a negative one its first.
int GetCellAtColumn(InstanceRecord* rec, int row, int column, int countSpans) {
    if (!IsValidRow(rec, row)) return 0;
    int c = FirstCellOf(rec, row);
    long long n = column;
    for (int steps = 0; c > 0 && n > 0 && steps < rec->cellCount; ++steps) {
        int next = NextCell(rec, c);
        if (!next) break;
        n -= countSpans ? CellSpan(rec, c) : 1;
        if (n < 0) break;
        c = next;
    }
    return c;
}

// Measured from the row's indent, so edges in rows with different indents can be compared.
// Negative widths count as 0.
int GetCellRightEdge(InstanceRecord* rec, int cell) {
    if (!IsValidCell(rec, cell)) return 0;
    int row = RowOfCell(rec, cell);
    long long edge = RowIndent(rec, row);
    bool found = false;
    ForEachCell(rec, row, [&](int c) {
        edge += std::max(0, CellWidth(rec, c));
        found = c == cell;
        return !found;
    });
    // If the cell is missing from its row's chain, the sum covers other cells and is thrown away;
    // the cell is then treated as the first of the row.
    if (!found) edge = RowIndent(rec, row) + std::max(0, CellWidth(rec, cell));
    return ClampTwips(edge);
}

// Sum of the cell widths without the indent, unlike GetCellRightEdge.
int GetRowWidth(InstanceRecord* rec, int row) {
    if (row < 1 || row >= rec->rowCount) return 0;
    long long width = 0;
    ForEachCell(rec, row, [&](int c) {
        width += std::max(0, CellWidth(rec, c));
        return true;
    });
    return ClampTwips(width);
}

// Finds the candidate by column number with spans, then accepts it by position and width. No
// answer is -1 here, not 0 as in the walks over links, so callers should test for a value above 0.
int FindCellAbove(InstanceRecord* rec, int cell, int exact) {
    if (!IsValidCell(rec, cell)) return -1;
    int row = RowOfCell(rec, cell);
    if (!row || IsTableStartRow(rec, row)) return -1;
    int above = PrevRow(rec, row);
    if (!above) return -1;
    long long column = GetCellColumn(rec, cell, 1);
    int c = FirstCellOf(rec, above);
    if (!c) return -1;
    // Last column that the current cell above covers. For column 3 under spans 2, 1, 3 it goes 1,
    // 2, 5 and stops at the third cell. If the row above runs out first, nothing lies over the
    // cell.
    long long reach = CellSpan(rec, c) - 1;
    for (int steps = 0; reach < column && steps < rec->cellCount; ++steps) {
        int next = NextCell(rec, c);
        if (!next) return -1;
        c = next;
        reach += CellSpan(rec, c);
    }
    const CellRecord& a = Cell(rec, c);
    const CellRecord& b = Cell(rec, cell);
    // Exact asks for the same left edge and width within the tolerance. Otherwise the upper cell
    // must cover the whole width of the lower one, with no tolerance, as a wide cell over several
    // narrow ones does.
    if (exact) {
        if (std::llabs((long long)a.x - b.x) < CELL_EDGE_TOLERANCE &&
            std::llabs((long long)a.width - b.width) < CELL_EDGE_TOLERANCE)
            return c;
        return -1;
    }
    long long aRight = (long long)a.x + a.width, bRight = (long long)b.x + b.width;
    return a.x <= b.x && aRight >= bRight ? c : -1;
}

namespace {
// Looks for a cell whose right edge lines up, row after row. Rows with no such edge are passed
// over, so the answer may lie several rows away, but the walk stays inside the table. Left edges
// are not compared, so the cell found may be wider or narrower.
int FindCellByEdge(InstanceRecord* rec, int cell, bool below) {
    if (!IsValidCell(rec, cell)) return -1;
    long long edge = GetCellRightEdge(rec, cell);
    int row = RowOfCell(rec, cell);
    for (int steps = 0; row && steps < rec->rowCount; ++steps) {
        if (below ? IsTableEndRow(rec, row) : IsTableStartRow(rec, row)) return -1;
        row = below ? NextRow(rec, row) : PrevRow(rec, row);
        if (!row) return -1;
        int found = -1;
        ForEachCell(rec, row, [&](int c) {
            if (std::llabs(GetCellRightEdge(rec, c) - edge) < CELL_EDGE_TOLERANCE) {
                found = c;
                return false;
            }
            return true;
        });
        if (found > 0) return found;
    }
    return -1;
}
}  // namespace

int FindCellAboveByEdge(InstanceRecord* rec, int cell) { return FindCellByEdge(rec, cell, false); }
int FindCellBelowByEdge(InstanceRecord* rec, int cell) { return FindCellByEdge(rec, cell, true); }

// Gives a neighbour only where the two rows have the same indent and alignment and the same number
// of cells with matching edges. One differing cell anywhere in the row therefore gives 0.
int GetAlignedNeighbourCell(InstanceRecord* rec, int cell, int below) {
    if (!IsValidCell(rec, cell)) return 0;
    CellNeighbours& cache = rec->cellNeighbours[cell];
    int cached = below ? cache.cellBelow : cache.cellAbove;
    // The stored neighbour is used only when no line is waiting to be processed, since an edit can
    // change the table. An invalid stored id, such as 0, leads to a new search.
    if (rec->firstDirtyLine >= rec->totalLines && IsValidCell(rec, cached)) return cached;

    int from = cell, answer = 0;
    for (int hops = 0; hops < rec->rowCount; ++hops) {
        int r = RowOfCell(rec, from);
        if (!r || (below ? IsTableEndRow(rec, r) : IsTableStartRow(rec, r))) return 0;
        int r2 = below ? NextRow(rec, r) : PrevRow(rec, r);
        if (r2 <= 0) return 0;
        const RowRecord& a = Row(rec, r);
        const RowRecord& b = Row(rec, r2);
        if (a.indent != b.indent || (a.flags & (ROW_CENTER | ROW_RIGHT)) != (b.flags & (ROW_CENTER | ROW_RIGHT)))
            return 0;
        // Both rows are walked in step. The candidate is noted when the walk passes the starting
        // cell, but it counts only if the rest of the row matches too.
        int p = FirstCellOf(rec, r), q = FirstCellOf(rec, r2), candidate = 0;
        long long ep = 0, eq = 0;
        bool ok = false;
        for (int steps = 0; steps < rec->cellCount; ++steps) {
            if (!p || !q) {
                // Both rows must end at the same step. With three cells against two, one side runs
                // out first and the rows do not match, even if the total widths agree.
                ok = !p && !q;
                break;
            }
            // Running edges are compared rather than single widths, so small differences that add
            // up along the row also break the match.
            ep += CellWidth(rec, p);
            eq += CellWidth(rec, q);
            if (std::llabs(ep - eq) > CELL_EDGE_TOLERANCE) break;
            if (p == from) candidate = q;
            p = NextCell(rec, p);
            q = NextCell(rec, q);
        }
        if (!ok || !candidate) return 0;
        // Downward, a cell merged into the one above is not a neighbour of its own. The search
        // goes on from it, and each further pair of rows has to match as well. Upward, a merged
        // cell is returned as it is.
        if (below && (Cell(rec, candidate).flags & CELL_VMERGED)) {
            from = candidate;
            continue;
        }
        answer = candidate;
        break;
    }
    // Stored under the cell that was asked about, not under the merged cells passed on the way.
    // The early exits with 0 store nothing.
    if (below)
        cache.cellBelow = answer;
    else
        cache.cellAbove = answer;
    return answer;
}

// A looser test than GetAlignedNeighbourCell: the inner edges may differ, but indent, alignment
// and total width must agree and the facing borders must be uniform. The result is the first cell
// of the adjacent row, which stands for the row.
int MatchAdjacentRow(InstanceRecord* rec, int cell, int below) {
    if (!IsValidCell(rec, cell)) return 0;
    int r = RowOfCell(rec, cell);
    if (!r || (below ? IsTableEndRow(rec, r) : IsTableStartRow(rec, r))) return 0;
    int r2 = below ? NextRow(rec, r) : PrevRow(rec, r);
    if (!r2) return 0;
    const RowRecord& a = Row(rec, r);
    const RowRecord& b = Row(rec, r2);
    if (a.indent != b.indent || (a.flags & (ROW_CENTER | ROW_RIGHT)) != (b.flags & (ROW_CENTER | ROW_RIGHT))) return 0;
    if (std::llabs((long long)GetRowWidth(rec, r) - GetRowWidth(rec, r2)) > CELL_EDGE_TOLERANCE) return 0;
    // The border that faces this row: the top one of the row below, or the bottom one of the row
    // above.
    uint32_t side = below ? BORDER_TOP : BORDER_BOTTOM;
    int first = FirstCellOf(rec, r2);
    if (!first) return 0;
    int common = BorderOf(rec, first, side);
    bool same = true;
    ForEachCell(rec, r2, [&](int c) {
        same = BorderOf(rec, c, side) == common;
        return same;
    });
    return same ? first : 0;
}

// Leaves its result in the cell flags. CELL_MARKED is for cells taken directly from the table,
// block or caret, and CELL_MARKED_DERIVED for cells added by widening to rows or columns.
int MarkCellRange(InstanceRecord* rec, int code) {
    if (!rec->cellTable) return 0;
    // Old marks go first, also on the path that returns 0, so marks from an earlier call do not
    // survive a failure.
    for (int i = 0; i < rec->cellCount; ++i) rec->cellTable[i].flags &= ~CELL_MARKS;
    int caretCell = LineCell(rec, rec->curLine);
    if (code == RANGE_TABLE) {
        if (caretCell && IsValidCell(rec, caretCell)) {
            ForEachTableRow(rec, RowOfCell(rec, caretCell), [&](int row) {
                ForEachCell(rec, row, [&](int c) {
                    Cell(rec, c).flags |= CELL_MARKED;
                    return true;
                });
                return true;
            });
        }
        return 1;
    }
    if (rec->hilightType != SEL_NONE) {
        // The loop below runs upward from the begin line, so the ends must be in order before they
        // are read.
        if (!NormalizeBlock(rec)) return 0;
        int first = LineCell(rec, rec->hilightBegLine);
        if (first) Cell(rec, first).flags |= CELL_MARKED;
        int last = first;
        // Many lines share a cell, so only a change of id leads to a mark. Lines that
        // IsLineInCellSelection rejects are skipped without touching the last id.
        for (int line = rec->hilightBegLine + 1; line <= rec->hilightEndLine && line < rec->totalLines; ++line) {
            if (!IsLineInCellSelection(rec, line)) continue;
            int c = LineCell(rec, line);
            if (c != last && c > 0) Cell(rec, c).flags |= CELL_MARKED;
            last = c;
        }
    } else if (caretCell) {
        Cell(rec, caretCell).flags |= CELL_MARKED;
    }
    if (code == RANGE_COLUMNS || code == RANGE_ROWS) {
        // The directly marked cells are collected before any widening, so the walks start from
        // these alone and not from cells added on the way.
        std::vector<int> marked;
        for (int i = 1; i < rec->cellCount; ++i)
            if (rec->cellTable[i].inUse && (rec->cellTable[i].flags & CELL_MARKED)) marked.push_back(i);
        for (int m : marked) {
            if (code == RANGE_ROWS) {
                ForEachCell(rec, RowOfCell(rec, m), [&](int c) {
                    Cell(rec, c).flags |= CELL_MARKED_DERIVED;
                    return true;
                });
                continue;
            }
            // Goes down and then up from the marked cell, each step starting from the cell just
            // found. The column is thus followed by right edges rather than column numbers, and a
            // cell is at times reached across rows that lack the edge.
            for (int below : {1, 0}) {
                int c = m;
                for (int steps = 0; steps < rec->rowCount; ++steps) {
                    c = below ? FindCellBelowByEdge(rec, c) : FindCellAboveByEdge(rec, c);
                    if (c <= 0) break;
                    Cell(rec, c).flags |= CELL_MARKED_DERIVED;
                }
            }
        }
    }
    return 1;
}

// Ends in different cells make a cell block if both lie in the same table; one end outside a table
// does not. Within a single cell the block must cover the cell from its first line to its last,
// and the begin is taken to stand before the end.
int IsCellBlock(InstanceRecord* rec) {
    if (!rec->pageMode || rec->hilightType != SEL_CHAR_BLOCK) return 0;
    int a = LineCell(rec, rec->hilightBegLine), b = LineCell(rec, rec->hilightEndLine);
    if (!a && !b) return 0;
    if (a != b) return IsSameTable(rec, a, b);
    int first = rec->hilightBegLine, last = rec->hilightEndLine;
    bool startsCell = rec->hilightBegCol == 0 && (first == 0 || LineCell(rec, first - 1) != a);
    bool endsCell = IsCellEndLine(rec, last) || IsRowEndLine(rec, last);
    // How far the end must reach on the last line. With 6 characters, column 5 is enough because
    // the closing mark may be left out; with the flag set it must be 6.
    int need = LineLength(rec, last) - ((rec->flags & FLAG_CELL_BLOCK_WITH_MARK) ? 0 : 1);
    return startsCell && endsCell && rec->hilightEndCol >= need ? 1 : 0;
}

// Takes the ends in either order and gives them back in that order. They are moved off row markers
// first, then sorted, then widened to links and to whole cells. The cell step needs sorted ends,
// and the links come before it because they can move an end into another cell.
int AdjustCellBlockSelection(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol, int moveCaret) {
    if (rec->hilightType != SEL_CHAR_BLOCK || !rec->cellTable) return 0;
    int bl = *begLine, bc = *begCol, el = *endLine, ec = *endCol;
    // A row marker belongs to no cell's text, so an end on it moves to the line before, with the
    // column cut to that line's length.
    auto offMarker = [&](int& line, int& col) {
        if (line > 0 && IsRowEndLine(rec, line)) {
            --line;
            col = std::min(col, LineLength(rec, line));
        }
    };
    offMarker(bl, bc);
    offMarker(el, ec);
    bool swapped = el < bl || (el == bl && ec < bc);
    if (swapped) {
        std::swap(bl, el);
        std::swap(bc, ec);
    }
    if (rec->flags & FLAG_SELECT_WHOLE_LINKS) {
        // The anchor end moves outward; the moving end goes with the motion.
        bool forward = IsForwardMotion(rec) != 0;
        // The begin passed in is the anchor. After the swap it sits in the second pair, so the
        // pointers follow it there and its outward direction is forward.
        int* anchorLine = swapped ? &el : &bl;
        int* anchorCol = swapped ? &ec : &bc;
        int* movingLine = swapped ? &bl : &el;
        int* movingCol = swapped ? &bc : &ec;
        // The column before is tested too, because a position just past a link's last character
        // still touches the link.
        if (IsLinkChar(rec, *anchorLine, *anchorCol) || IsLinkChar(rec, *anchorLine, *anchorCol - 1))
            LinkRunEdge(rec, anchorLine, anchorCol, swapped);
        if (IsLinkChar(rec, *movingLine, *movingCol) || IsLinkChar(rec, *movingLine, *movingCol - 1))
            LinkRunEdge(rec, movingLine, movingCol, forward);
    }
    int a = LineCell(rec, bl), b = LineCell(rec, el);
    if (rec->pageMode && a != b && (IsValidCell(rec, a) || IsValidCell(rec, b))) {
        bool same = IsSameTable(rec, a, b) != 0;
        // With ends in different tables, or one outside, these limits take whole rows: back to
        // column 0 and on to the row's marker. Within one table they shrink to the columns of the
        // block.
        long long left = 0, right = LLONG_MAX;
        if (same) {
            // Either end may be the left one. A begin at column 2 with span 1 and an end at column
            // 0 with span 2 give left 0 and right 2, so the begin moves back to column 0 and the
            // end forward to column 2.
            long long ca = GetCellColumn(rec, a), cb = GetCellColumn(rec, b);
            left = std::min(ca, cb);
            right = std::max(ca + CellSpan(rec, a) - 1, cb + CellSpan(rec, b) - 1);
        }
        if (IsValidCell(rec, a)) {
            int cell = a;
            long long column = GetCellColumn(rec, a);
            int line = CellFirstLineFrom(rec, bl);
            // Moves left one cell at a time through the text lines. The line before a cell's first
            // line belongs to the previous cell, unless it is a row marker, which means the row
            // starts here.
            for (int steps = 0; column > left && steps < rec->cellCount; ++steps) {
                int before = line - 1;
                int prev = LineCell(rec, before);
                if (before < 0 || !prev || IsRowEndLine(rec, before)) break;
                cell = prev;
                column -= CellSpan(rec, cell);
                line = CellFirstLineFrom(rec, before);
            }
            bl = line;
            bc = 0;
        }
        if (IsValidCell(rec, b)) {
            int cell = b;
            int line = el;
            if (!same && rec->hilightCellMode) {
                // Down to the same column of the table's last row.
                int last = TableLastRow(rec, RowOfCell(rec, b));
                int target = GetCellAtColumn(rec, last, GetCellColumn(rec, b));
                for (int l = el; target > 0 && l < rec->totalLines && LineCell(rec, l); ++l)
                    if (LineCell(rec, l) == target && !IsRowEndLine(rec, l)) {
                        line = l;
                        cell = target;
                        break;
                    }
            }
            long long column = GetCellColumn(rec, cell);
            line = CellLastLineFrom(rec, line);
            // The column plus span less 1 is the last column the cell covers, so a wide cell that
            // already reaches the limit adds no further cell.
            for (int steps = 0; column + CellSpan(rec, cell) - 1 < right && steps < rec->cellCount; ++steps) {
                int after = line + 1;
                int next = LineCell(rec, after);
                if (after >= rec->totalLines || !next || IsRowEndLine(rec, after)) break;
                column += CellSpan(rec, cell);
                cell = next;
                line = CellLastLineFrom(rec, after);
            }
            el = line;
            // The end stops before the cell's closing character, so the block holds the text and
            // not the mark.
            ec = BeforeLastChar(rec, line);
        }
    }
    // Back to the caller's order, which also keeps the comparison below from reporting a mere swap
    // as a change.
    if (swapped) {
        std::swap(bl, el);
        std::swap(bc, ec);
    }
    bool changed = bl != *begLine || bc != *begCol || el != *endLine || ec != *endCol;
    *begLine = bl;
    *begCol = bc;
    *endLine = el;
    *endCol = ec;
    // The caret follows the moving end while a block is being stretched. An end past the last
    // character of a line is shown at the start of the next one.
    if (rec->stretchHilight && moveCaret) {
        int line = *endLine, col = *endCol;
        if (col >= LineLength(rec, line) && line + 1 < rec->totalLines) {
            ++line;
            col = 0;
        }
        rec->curLine = line;
        rec->curCol = col;
        if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
        rec->curRow = rec->curLine - rec->beginLine;
    }
    return changed ? 1 : 0;
}

// From the text line just before a table this enters its first cell. The result is 1 even when
// there is no next cell, and the selection then stays as it was.
int SelectNextCell(InstanceRecord* rec) {
    int cell = LineCell(rec, rec->curLine);
    int line = rec->curLine + 1;
    while (line < rec->totalLines && (LineCell(rec, line) == cell || IsRowEndLine(rec, line))) {
        // Reaching a line outside tables ends the search, so the move does not jump over text to a
        // later table.
        if (!LineCell(rec, line)) return 1;
        ++line;
    }
    if (line >= rec->totalLines || !LineCell(rec, line)) return 1;
    // A table that follows without a line between (an HTML table start) is another table.
    if (cell && !IsSameTable(rec, cell, LineCell(rec, line))) return 1;
    int last = CellLastLineFrom(rec, line);
    SetCharBlock(rec, line, 0, last, BeforeLastChar(rec, last));
    return 1;
}

// Looks for the nearest earlier line that closes another cell. Unlike SelectNextCell it passes
// over text lines, so it can reach the last cell of an earlier table. Searching for the closing
// line gives the block's end at once, and the start follows from it.
int SelectPrevCell(InstanceRecord* rec) {
    int cell = LineCell(rec, rec->curLine);
    for (int line = rec->curLine - 1; line >= 0; --line) {
        int c = LineCell(rec, line);
        if (c <= 0 || c == cell || !IsCellEndLine(rec, line)) continue;
        int first = CellFirstLineFrom(rec, line);
        SetCharBlock(rec, first, 0, line, BeforeLastChar(rec, line));
        return 1;
    }
    return 1;
}

// Handles three cases from the cells at the block's ends: both in one cell, in two cells of a
// table, or not in the same table. The caret moves by a character, a cell or a row accordingly.
int TableCursorBack(InstanceRecord* rec) {
    if (rec->curLine == 0 && rec->curCol == 0) return 1;
    int a = LineCell(rec, rec->hilightBegLine), b = LineCell(rec, rec->hilightEndLine);
    int endLine = rec->hilightEndLine;
    // The steps start from the block's end, so a caret left elsewhere is first brought to that
    // line.
    if (rec->curLine != endLine) {
        rec->curLine = endLine;
        rec->curCol = BeforeLastChar(rec, endLine);
    }
    rec->rewrapScope = REWRAP_NONE;
    rec->paintFlag = PAINT_ALL;
    int line = rec->curLine;
    if (a == b) {
        // Inside one cell the caret does not leave it: at the cell's first position it stays at
        // column 0.
        if (rec->curCol > 0) return PlaceCaret(rec, line, rec->curCol - 1);
        if (line > 0 && LineCell(rec, line - 1) == a && !IsRowEndLine(rec, line - 1))
            return PlaceCaret(rec, line - 1, BeforeLastChar(rec, line - 1));
        return PlaceCaret(rec, line, 0);
    }
    if (IsSameTable(rec, a, b)) {
        if (b > 0 && Row(rec, RowOfCell(rec, b)).firstCell == b) {
            // Back to the first cell of the row above.
            int prevRow = PrevRow(rec, RowOfCell(rec, b));
            int target = prevRow ? FirstCellOf(rec, prevRow) : 0;
            int l = line - 1;
            // Stops on the closing line of the target cell, or on the first line outside the table
            // when there is no row above.
            for (; l > 0; --l) {
                if (!LineCell(rec, l)) break;
                if (target && LineCell(rec, l) == target && IsCellEndLine(rec, l)) break;
            }
            return PlaceCaret(rec, std::max(0, l), BeforeLastChar(rec, std::max(0, l)));
        }
        // Not at the row's start: up to the closing line of the nearest other cell, which takes
        // one cell off the block.
        int l = line - 1;
        while (l > 0 && !(IsCellEndLine(rec, l) && LineCell(rec, l) != b)) --l;
        return PlaceCaret(rec, std::max(0, l), BeforeLastChar(rec, std::max(0, l)));
    }
    // Ends in different tables or outside: up to a row's last cell, known by the marker on the
    // line after it, or to the first text line.
    int l = line - 1;
    while (l > 0 && LineCell(rec, l) && !(IsCellEndLine(rec, l) && IsRowEndLine(rec, l + 1))) --l;
    return PlaceCaret(rec, std::max(0, l), BeforeLastChar(rec, std::max(0, l)));
}

int TableCursorForward(InstanceRecord* rec) {
    int c = LineCell(rec, rec->hilightBegLine), d = LineCell(rec, rec->hilightEndLine);
    rec->rewrapScope = REWRAP_NONE;
    rec->paintFlag = PAINT_ALL;
    int last = rec->totalLines - 1;
    // Inside one cell the caret goes on by a character, and may pass into the next cell of the
    // same row. If the new position leaves the row or falls on its marker, the row steps further
    // down take over.
    if (c == d) {
        int line = rec->curLine, col = rec->curCol + 1;
        if (col >= LineLength(rec, line) && line < last) {
            ++line;
            col = 0;
        }
        if (LineCell(rec, line) && RowOfCell(rec, LineCell(rec, line)) == RowOfCell(rec, c) && !IsRowEndLine(rec, line))
            return PlaceCaret(rec, line, std::min(col, LineLength(rec, line)));
    }
    int line = rec->hilightEndLine;
    if (IsSameTable(rec, c, d)) {
        // Within the first row the block grows by one cell: the caret goes to the next closing
        // line after the block's end.
        if (RowOfCell(rec, c) == RowOfCell(rec, d) && d > 0 && NextCell(rec, d)) {
            int l = line + 1;
            while (l < last && !IsCellEndLine(rec, l)) ++l;
            return PlaceCaret(rec, std::min(l, last), BeforeLastChar(rec, std::min(l, last)));
        }
    }
    int l = std::min(line + 1, last);
    bool passedMarker = false;
    // A marker line is stepped over, and this is remembered, since a step into the next row widens
    // the block by a whole row and not by a cell.
    if (IsRowEndLine(rec, l) && l < last) {
        ++l;
        passedMarker = true;
    }
    if (!LineCell(rec, l)) return PlaceCaret(rec, l, 0);
    if (passedMarker && IsSameTable(rec, c, d)) {
        // Into the next row: the block takes that whole row, up to its marker.
        while (l < last && !IsRowEndLine(rec, l) && LineCell(rec, l)) ++l;
        return PlaceCaret(rec, l, BeforeLastChar(rec, l));
    }
    while (l < last && !(IsCellEndLine(rec, l) && IsRowEndLine(rec, l + 1))) ++l;
    // Ends on the marker after the row's last cell. AdjustCellBlockSelection moves such an end
    // back to the line before.
    if (l < last && IsRowEndLine(rec, l + 1)) ++l;
    return PlaceCaret(rec, l, BeforeLastChar(rec, l));
}

// Returns the left offset in printer pixels and stores it in the row. For centred and
// right-aligned rows the indent is worked out anew here, so code that reads it, such as
// GetCellRightEdge, depends on this having run.
int ComputeRowOffset(InstanceRecord* rec, int line, int frameArg, int available) {
    int row = RowOfCell(rec, LineCell(rec, line));
    if (!row || rec->printerResX <= 0) return 0;
    RowRecord& r = Row(rec, row);
    if (r.flags & (ROW_CENTER | ROW_RIGHT)) {
        // Room left beside the row, in twips. With 1200 pixels at 200 per inch there are 8640
        // twips; a row of 5760 leaves 2880, so centring gives an indent of 1440, which is 200
        // pixels. A row wider than the space gets indent 0.
        long long room = (long long)MulDiv(available, 1440, rec->printerResX) - GetRowWidth(rec, row);
        if (r.flags & ROW_CENTER) room /= 2;
        r.indent = ClampTwips(room);
    }
    int offset = MulDiv(r.indent, rec->printerResX, 1440);
    // A frame beside the line can push the row further right. This changes the pixel offset only;
    // the indent in twips keeps its value.
    offset = std::max(offset, GetFrameExclusionWidth(rec, line, frameArg));
    r.leftPx = offset;
    return offset;
}

// Outside page mode nothing changes, yet the result is still 1.
int ToggleTableGrid(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->pageMode) return 1;
    rec->showTableGrid = !rec->showTableGrid;
    ClearSegmentCache(rec, 1);
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}

// Table, row and cell numbers count from 0, and a negative table means the one at the caret. Pos 0
// asks for the start of the cell, 1 for its end. The position is found by stepping over row and
// cell marks in the text, and 0 is returned if the table ends before it is reached.
extern "C" int WINAPI VyrPosTable(HWND window, int table, int rows, int cells, int pos, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->pageMode || (pos != 0 && pos != 1)) return 0;
        int line = 0;
        if (table < 0) {
            int cell = LineCell(rec, rec->curLine);
            if (!IsValidCell(rec, cell)) return 0;
            int first = FirstCellOf(rec, TableFirstRow(rec, RowOfCell(rec, cell)));
            if (!first) return 0;
            line = rec->curLine;
            // Back to the first line of the table's first cell. Meeting a line outside tables on
            // the way means that cell is not above the caret.
            while (line >= 0 && !(LineCell(rec, line) == first && (line == 0 || LineCell(rec, line - 1) != first))) {
                if (!LineCell(rec, line)) return 0;
                --line;
            }
            if (line < 0) return 0;
        } else {
            int found = -1;
            for (int l = 0; l < rec->totalLines; ++l) {
                // A table begins where a line in a cell follows a line outside cells, so two
                // tables with no text line between them count as one here.
                if (LineCell(rec, l) && (l == 0 || !LineCell(rec, l - 1)) && ++found == table) {
                    line = l;
                    break;
                }
            }
            if (found != table) return 0;
        }
        // Each round passes one row marker and must land on another table line, so a row number
        // past the table fails here.
        for (int r = 0; r < rows; ++r) {
            while (line < rec->totalLines && !IsRowEndLine(rec, line)) {
                if (!LineCell(rec, line)) return 0;
                ++line;
            }
            ++line;
            if (line >= rec->totalLines || !LineCell(rec, line)) return 0;
        }
        // Number of cell ends to pass. For cell 2, pos 0 passes two ends and stands on the third
        // cell's first line; pos 1 passes three and then steps back one line to that cell's
        // closing line.
        long long ends = (long long)std::max(0, cells) + pos;
        for (long long k = 0; k < ends; ++k) {
            while (line < rec->totalLines && !IsCellEndLine(rec, line)) {
                if (!LineCell(rec, line) || IsRowEndLine(rec, line)) return 0;
                ++line;
            }
            if (line >= rec->totalLines) return 0;
            ++line;
            // A row marker met before the cell asked for: there is no such cell.
            if (k + 1 < ends && (line >= rec->totalLines || IsRowEndLine(rec, line))) return 0;
        }
        int col = 0;
        if (pos == 1) {
            --line;
            col = BeforeLastChar(rec, line);
        } else if (line >= rec->totalLines || IsRowEndLine(rec, line) || !LineCell(rec, line)) {
            return 0;
        }
        return SetVyrCursorPos(window, line, col, repaint);
    });
}

extern "C" int WINAPI VyrSelectCol(HWND window, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !IsValidCell(rec, LineCell(rec, rec->curLine))) return 0;
        // The column's block is taken from the cells' line ranges: they must be current.
        IndexCellLines(rec);
        SelectTableCells(rec, rec->curLine, 1, 0);
        // With these cleared, AdjustCellBlockSelection neither moves the caret to the block's end
        // nor stretches the end down to the table's last row.
        rec->stretchHilight = 0;
        rec->hilightCellMode = 0;
        if (repaint) {
            rec->paintFlag = PAINT_ALL;
            PaintWindow(rec);
        }
        return 1;
    });
}
