// Cells split in two, merged across and down, and deleted by cell, column or
// row, keeping the text and the records consistent.

#include <algorithm>
#include <climits>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "format/dialog_seam.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "tables/table_lines.h"
#include "tables/tables.h"
#include "ui/dialog_ids.h"
#include "ui/table_dialogs.h"

using namespace tables;

namespace {

// Splits, merges and deletes table cells by changing three linked structures together: the text
// lines, the cell records with their prev/next chain, and the row records that name a first and a
// last cell. The three entry points at the end run SplitCell, MergeCells and DeleteCells inside
// Firewall. Merging and deleting have MarkCellRange flag the cells concerned and then work from
// those flags, whereas splitting starts at the caret's cell and follows its rowSpan downward. An
// operation that reaches its end calls ClampCaret before Repaint, because lines may have come or
// gone under the caret.
bool RoomForLines(InstanceRecord* rec, long long more) {
    if (more <= 0) return true;
    if (more > INT_MAX - 1 - rec->totalLines) return false;
    return GrowLinePtrArray(rec, rec->totalLines + int(more)) != 0;
}

void Repaint(InstanceRecord* rec) {
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

void ClampCaret(InstanceRecord* rec) {
    // The line is clamped first because the column limit depends on that line's length: with 5
    // characters, column 9 becomes 4, and an empty line gives 0.
    rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
    rec->curCol = std::clamp(rec->curCol, 0, std::max(0, LineLength(rec, rec->curLine) - 1));
    if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
}

// The closing character of a line turns into the paragraph end: the line no longer ends its cell.
void OpenCellEnd(InstanceRecord* rec, int line) {
    SetLastLineChar(rec, line, rec->paraChar);
    MarkCellEnd(rec, line, false);
}

// Copies the whole text of one line (characters and their arrays) into another, empty, line.
int CopyLineText(InstanceRecord* rec, int from, int to) {
    int len = LineLength(rec, from);
    if (len <= 0) return 1;
    std::vector<char> text(len);
    std::vector<uint8_t> lead(len);
    std::vector<uint16_t> fmt(len), tags(len);
    // The text is read into local buffers before the target is allocated, so a failed read leaves
    // the target line as it was.
    if (!GetLineChars(rec, from, 0, len, text.data(), lead.data(), fmt.data(), tags.data())) return 0;
    if (!LineAlloc(rec, to, 0, len)) return 0;
    PutLineChars(rec, to, 0, len, text.data(), lead.data(), fmt.data(), tags.data());
    PackLineFormatIds(rec, to);
    return 1;
}

// Halves the caret's cell and puts a new cell to its right, then repeats this in the rows below
// when the cell spans several. With a highlight, or outside print view, it returns 1 and changes
// nothing.
int SplitCell(InstanceRecord* rec) {
    if (rec->hilightType != SEL_NONE || !rec->printView) return 1;
    FlushUndo(rec);
    int a = LineCell(rec, rec->curLine);
    if (!IsValidCell(rec, a)) return 1;
    // The span and the column are read before the loop changes any record. A rowSpan of 3 allows
    // three passes, and each lower row is looked up by this same column.
    int n = Cell(rec, a).rowSpan;
    long long c0 = GetCellColumn(rec, a, 1);
    while (a > 0) {
        // A row end line carries a cell number too, so a caret on it has to be ruled out
        // separately.
        if (IsRowEndLine(rec, rec->curLine)) break;
        if (Cell(rec, a).width <= CELL_MIN_SPLIT_WIDTH) {
            EditBeep(rec);
            break;
        }
        if (!RoomForLines(rec, 1)) break;
        int l = rec->curLine;
        // Looks for the line just after the cell's last one, where the new marker goes. Reaching
        // the end of the text, or a line outside tables, means the row has no end marker; this is
        // reported before this row's records change.
        for (;;) {
            ++l;
            if (l >= rec->totalLines || !LineCell(rec, l))
                return ReportError(rec, MSG_ROW_MARKER_NOT_FOUND, "VyrSplitCell");
            if (IsRowEndLine(rec, l) || LineCell(rec, l) != a) break;
        }
        rec->curLine = l;
        rec->curCol = 0;
        int g = AllocCell(rec, 1);
        if (g < 0) return 0;
        CopyCellRecord(rec, a, g);
        CellRecord& ca = Cell(rec, a);
        CellRecord& cg = Cell(rec, g);
        int row = RowOfCell(rec, a);
        int next = NextCell(rec, a);
        cg.inUse = 1;
        cg.flags &= ~CELL_MARKS;
        cg.prevCell = a;
        cg.nextCell = next ? next : -1;
        if (next) Cell(rec, next).prevCell = g;
        ca.nextCell = g;
        // An odd twip is dropped: a width of 1001 gives two cells of 500, the right one starting
        // at x + 500.
        int h = ca.width / 2;
        ca.width = h;
        cg.width = h;
        cg.x = ClampTwips((long long)ca.x + h);
        // A cell over several columns gives one away, so a colSpan of 3 becomes 2 and 1 and the
        // row's column count stays the same.
        if (ca.colSpan > 1) {
            --ca.colSpan;
            cg.colSpan = 1;
        }
        if (row && Row(rec, row).lastCell == a) Row(rec, row).lastCell = g;
        const LineRecord* at = LineAt(rec, l);
        if (!InsertMarkerLine(rec, l, rec->cellChar, GetEffectiveFormatId(rec), at ? at->para : 0, LINFO_CELL_END, g)) {
            UnlinkCell(rec, g);
            break;
        }
        // The row end line names the row's last cell, so it must change along with lastCell.
        if (IsRowEndLine(rec, l + 1)) LineAt(rec, l + 1)->cell = g;
        if (--n < 1 || !row || IsTableEndRow(rec, row)) break;
        int below = NextRow(rec, row);
        a = below ? GetCellAtColumn(rec, below, int(std::min<long long>(c0, INT_MAX)), 1) : 0;
        if (!IsValidCell(rec, a)) break;
        int line = l + 1;
        while (line < rec->totalLines && LineCell(rec, line) != a) ++line;
        if (line >= rec->totalLines) break;
        rec->curLine = line;
        rec->curCol = 0;
    }
    ClampCaret(rec);
    Repaint(rec);
    return 1;
}

// Joins in two passes: across, where each row's marked cells become one, then down, where the
// lower rows' text moves into the top cell. The lower cells stay in place, emptied and flagged
// CELL_VMERGED.
int MergeCells(InstanceRecord* rec) {
    if (rec->hilightType == SEL_NONE || !rec->printView) return 1;
    if (!NormalizeBlock(rec)) return 0;
    int first = rec->hilightBegLine, last = rec->hilightEndLine;
    for (int l = first; l <= last; ++l)
        if (!LineCell(rec, l)) return 0;
    // Every line that may move down into the top cell must fit before anything changes.
    if (!RoomForLines(rec, (long long)last - first + 1)) return 0;
    FlushUndo(rec);
    if (!MarkCellRange(rec, 0)) return 0;
    auto marked = [&](int c) { return c > 0 && (Cell(rec, c).flags & CELL_MARKED); };

    // Across: each row's marked cells fold into its rightmost marked cell.
    int a = LineCell(rec, last), joined = 0;
    // Set when an unmarked cell lies in between, so that the next marked cell starts a run of its
    // own and is not joined across the gap.
    bool broken = false;
    // Walking upward means that a deleted line needs no change to l, since the lines that move up
    // have been visited already. The collecting cell is a, to the right of the cells it takes in.
    for (int l = last; l >= first; --l) {
        int lc = LineCell(rec, l);
        if (IsRowEndLine(rec, l)) {
            a = lc;
            broken = false;
            continue;
        }
        if (!marked(lc)) {
            broken = true;
            continue;
        }
        if (broken || !marked(a)) {
            a = lc;
            broken = false;
            continue;
        }
        if (lc == a) continue;
        int b = lc;
        bool cellEnd = IsCellEndLine(rec, l);
        LineAt(rec, l)->cell = a;
        LowerDirtyLine(rec, l);
        // The records are joined only at b's cell end line, so a cell of several lines adds its
        // width and span once.
        if (!cellEnd) continue;
        if (LineIsOnly(rec, l, rec->cellChar)) {
            InsertDeleteLines(rec, l, 1, INSDEL_DELETE);
            --last;
        } else {
            OpenCellEnd(rec, l);
        }
        CellRecord& ca = Cell(rec, a);
        const CellRecord& cb = Cell(rec, b);
        // b lies to the left and gives the new x: b at 0 with width 1000 and a at 1000 with width
        // 500 become one cell at 0 with width 1500.
        ca.x = cb.x;
        ca.width = ClampTwips((long long)ca.width + cb.width);
        ca.colSpan = int(std::min<long long>((long long)CellSpan(rec, a) + CellSpan(rec, b), MAX_SPAN));
        int prev = PrevCell(rec, b);
        int row = RowOfCell(rec, a);
        ca.prevCell = prev ? prev : -1;
        if (prev) Cell(rec, prev).nextCell = a;
        if (row && (!prev || Row(rec, row).firstCell == b)) Row(rec, row).firstCell = a;
        // The joined cell has no line left and no place in the row.
        FreeCell(rec, b);
        joined = b;
    }
    // Lines of the last joined cell that lie above the highlight still name the freed record, so
    // they are handed to a as well.
    for (int l = first - 1; joined && l >= 0 && LineAt(rec, l) && LineAt(rec, l)->cell == joined; --l)
        LineAt(rec, l)->cell = a;

    // Down: the lower rows' text moves into the top row's merged cell.
    int d = LineCell(rec, first);
    // k is the line after which the next moved line goes. It starts at the end line of the top
    // cell d.
    int k = first;
    while (k < last && !(LineCell(rec, k) == d && IsCellEndLine(rec, k))) ++k;
    int r = 1;
    for (int l = k + 1; l <= last; ++l) {
        int f = LineCell(rec, l);
        if (IsRowEndLine(rec, l) || f == d || !marked(f)) continue;
        if (IsCellEndLine(rec, l)) {
            Cell(rec, f).flags |= CELL_VMERGED;
            Cell(rec, f).rowSpan = 1;
            ++r;
        }
        // The line that ended the cell so far must give up its cell mark before another line
        // follows it. A mark standing alone is removed; after text it becomes a paragraph end.
        if (LineIsOnly(rec, k, rec->cellChar)) {
            InsertDeleteChars(rec, k, 0, 1, INSDEL_DELETE);
            MarkCellEnd(rec, k, false);
        } else if (LastLineChar(rec, k) == rec->cellChar) {
            OpenCellEnd(rec, k);
        }
        if (!InsertDeleteLines(rec, k, 1, INSDEL_AFTER)) break;
        ++l;  // the source moved down with the new line
        ++last;
        int moved = k + 1;
        CopyLineText(rec, l, moved);
        LineRecord* src = LineAt(rec, l);
        LineRecord* dst = LineAt(rec, moved);
        dst->para = src->para;
        dst->cell = d;
        dst->paraFrame = LineAt(rec, k)->paraFrame;
        dst->flags = src->flags & LFLAG_PARA_END;
        int len = src->len;
        // The lower cell still exists and needs an end line, so its mark stays behind: a line of
        // "abc" and the mark keeps just the mark.
        if (len > 0 && static_cast<unsigned char>(src->text[len - 1]) == rec->cellChar) {
            if (len > 1) InsertDeleteChars(rec, l, 0, len - 1, INSDEL_DELETE);
            MarkCellEnd(rec, moved, true);
        } else if (len > 0) {
            InsertDeleteChars(rec, l, 0, len, INSDEL_DELETE);
        }
        PackLineFormatIds(rec, l);
        k = moved;
    }
    Cell(rec, d).rowSpan = std::min(r, MAX_SPAN);
    ++rec->modifyCount;
    rec->hilightType = SEL_NONE;
    ClampCaret(rec);
    Repaint(rec);
    return 1;
}

// A range of 0 asks through the dialog; 1, 2 and 3 mean cells, columns and rows, and other values
// return 0.
int DeleteCells(InstanceRecord* rec, int range) {
    bool tableBlock = rec->hilightType == SEL_CHAR_BLOCK &&
                      (LineCell(rec, rec->hilightBegLine) || LineCell(rec, rec->hilightEndLine));
    if (!rec->printView || (!LineCell(rec, rec->curLine) && !tableBlock)) return 1;
    int code;
    if (range == 0) {
        code = RunFormatDialog(rec, "DeleteCellsParam", DeleteCellsParam, 0);
        if (code != RANGE_CELLS && code != RANGE_COLUMNS && code != RANGE_ROWS) return 1;
    } else if (range >= 1 && range <= 3) {
        static const int kCodes[] = {RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS};
        code = kCodes[range - 1];
    } else {
        return 0;
    }
    if (!MarkCellRange(rec, code)) return 0;
    rec->hilightType = SEL_NONE;
    // The loop works from firstLine and lastLine. It corrects them itself after each deletion, so
    // one indexing is enough.
    IndexCellLines(rec);
    rec->paintState |= PSTATE_WRITE_TABLE_MARKS;
    for (int c = 1; c < rec->cellCount; ++c) {
        CellRecord& cell = rec->cellTable[c];
        if (!cell.inUse || !(cell.flags & CELL_MARKS) || cell.firstLine < 0 || cell.lastLine < cell.firstLine) continue;
        int first = cell.firstLine, last = cell.lastLine;
        int row = RowOfCell(rec, c);
        // For the only cell left in a row, the row end line and the row record go too. As cells
        // are removed one by one, a fully marked row gets here with its last cell.
        bool only = row && Row(rec, row).firstCell == c && Row(rec, row).lastCell == c;
        int lastDel = last;
        if (only && IsRowEndLine(rec, last + 1)) lastDel = last + 1;
        SaveUndo(rec, first, 0, lastDel, std::max(0, LineLength(rec, lastDel) - 1), UNDO_DELETE);
        int prev = PrevCell(rec, c), next = NextCell(rec, c);
        if (prev) Cell(rec, prev).nextCell = next ? next : -1;
        // The next cell must not keep the freed id as its previous one.
        if (next) Cell(rec, next).prevCell = prev ? prev : -1;
        if (row) {
            RowRecord& rr = Row(rec, row);
            if (only) {
                int up = PrevRow(rec, row), down = NextRow(rec, row);
                if (up) Row(rec, up).nextRow = down ? down : -1;
                if (down) {
                    Row(rec, down).prevRow = up ? up : -1;
                    // The row below becomes the table's first and takes over the start flag.
                    if (rr.flags & ROW_TABLE_START) Row(rec, down).flags |= ROW_TABLE_START;
                }
                rr.firstCell = rr.lastCell = -1;
                rr.inUse = 0;
            } else {
                if (rr.firstCell == c) rr.firstCell = next ? next : -1;
                if (rr.lastCell == c) {
                    rr.lastCell = prev ? prev : -1;
                    if (prev && IsRowEndLine(rec, last + 1)) LineAt(rec, last + 1)->cell = prev;
                }
            }
        }
        int count = lastDel - first + 1;
        InsertDeleteLines(rec, first, count, INSDEL_DELETE);
        if (rec->curLine > lastDel)
            rec->curLine -= count;
        else if (rec->curLine >= first)
            rec->curLine = first;
        for (int o = 1; o < rec->cellCount; ++o) {
            CellRecord& other = rec->cellTable[o];
            if (!other.inUse || other.firstLine <= lastDel) continue;
            other.firstLine -= count;
            other.lastLine -= count;
        }
        FreeCell(rec, c);
    }
    rec->paintState &= ~PSTATE_WRITE_TABLE_MARKS;
    ClampCaret(rec);
    ++rec->modifyCount;
    Repaint(rec);
    return 1;
}

}  // namespace

int VyrSplitCell(InstanceRecord* rec) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return SplitCell(rec); });
}

int MergeSelectedCells(InstanceRecord* rec) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return MergeCells(rec); });
}

extern "C" int WINAPI VyrDeleteCells(HWND window, int range, int ignored) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? DeleteCells(rec, range) : 0;
    });
}
