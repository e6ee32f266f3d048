// Tables made and made larger: a new table at the caret, cells built by the
// host, rows and columns inserted, equal widths for a column.

#include <algorithm>
#include <climits>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/line_edit.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "tables/table_lines.h"
#include "tables/tables.h"
#include "ui/dialog_ids.h"
#include "ui/table_dialogs.h"

using namespace tables;

namespace {

// Creates and enlarges tables, pairing cell records with marker lines and closing rows with a row
// end line. CreateTable builds a whole table at the caret, InsertTableRow and InsertTableCol copy
// existing cells into new places, and SetTableColWidth changes widths alone. CreateCellId differs
// from these: it makes one linked cell record per call and inserts no line. The commands that
// insert lines first reserve room in the line table, and they undo the links of a cell whose
// marker line could not be inserted. The exported functions at the end look up the instance and
// call these inside Firewall.
bool ProtectedChar(InstanceRecord* rec, int line, int col) {
    const FontEntry* f = FontAt(rec, GetCharFormatId(rec, line, col));
    return f && (f->style & CSTYLE_PROTECT);
}

// Room in the line table for `more` lines; 0 also when the count itself does not fit.
bool RoomForLines(InstanceRecord* rec, long long more) {
    if (more <= 0) return true;
    if (more > INT_MAX - 1 - rec->totalLines) return false;
    return GrowLinePtrArray(rec, rec->totalLines + int(more)) != 0;
}

// Gives the paragraph for a marker about to be inserted at this line. Past the end of the text it
// takes the last line's, and with no lines at all 0.
int LinePara(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl ? rl->para
              : (rec->totalLines > 0 && LineAt(rec, rec->totalLines - 1) ? LineAt(rec, rec->totalLines - 1)->para : 0);
}

bool CaretInTable(InstanceRecord* rec) { return IsValidCell(rec, LineCell(rec, rec->curLine)); }

void Repaint(InstanceRecord* rec) {
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

// Shifts the cached line ranges of the cells for lines opened at `line`.
void ShiftCachedLines(InstanceRecord* rec, int line, int count) {
    for (int i = 1; i < rec->cellCount; ++i) {
        CellRecord& c = rec->cellTable[i];
        if (!c.inUse) continue;
        // Both ends are tested separately. One line opened at 5 turns a range of 3 to 7 into 3 to
        // 8, and 5 to 6 into 6 to 7; the -1 of a cell without lines stays.
        if (c.firstLine >= line) c.firstLine += count;
        if (c.lastLine >= line) c.lastLine += count;
    }
}

// Builds the table in front of the caret line, after splitting that line if the caret is inside
// it. A negative row count takes both numbers from the dialog, which starts at 3 rows and 2
// columns. A row or cell that cannot be made is left out and the work goes on, so a result of 1
// does not promise the full size.
int CreateTable(InstanceRecord* rec, int rows, int columns, int repaint) {
    const LineRecord* caret = LineAt(rec, rec->curLine);
    if (!caret) return 0;
    if (caret->cell != 0 || HasLineInfoFlag(rec, rec->curLine, LINFO_CELL_END | LINFO_ROW_END | 0x40)) return 0;
    if (rows < 0) {
        rec->newTableRows = 3;
        rec->newTableCols = 2;
        if (RunFormatDialog(rec, "TableParam", TableParam, 0) <= 0) return 0;
        rows = rec->newTableRows;
        columns = rec->newTableCols;
    }
    // A table needs a column; the whole table must fit in the line table
    // before the caret line is touched.
    if (columns < 1) return 0;
    int line = rec->curLine;
    // Beeps and refuses when the line above ends in protected text and this line starts with it,
    // since new lines between them would part the two.
    if (line > 0 && LineLength(rec, line) > 0 && LineLength(rec, line - 1) > 0 && ProtectedChar(rec, line, 0) &&
        ProtectedChar(rec, line - 1, LineLength(rec, line - 1) - 1)) {
        EditBeep(rec);
        return 0;
    }
    // Each row takes a line per cell and one for its end: 3 rows of 2 columns need 9 lines, or 10
    // when the caret line is split first.
    long long lines = (long long)(columns + 1LL) * rows + (rec->curCol != 0 ? 1 : 0);
    if (!RoomForLines(rec, lines)) return 0;

    if (rec->curCol != 0) {
        if (!SplitCursorLine(rec, 0, 0, 0)) return 0;
        line = rec->curLine;
        rec->curCol = 0;
    }
    if (line > 0) {
        int last = LastLineChar(rec, line - 1);
        // The line above must be closed before the table begins. If it ends in ordinary text, a
        // paragraph mark is added in the format of its last character; an empty line is left
        // alone.
        if (last >= 0 && last != rec->paraChar && last != rec->cellChar && last != CHAR_ROW_END) {
            int fmt = GetCharFormatId(rec, line - 1, LineLength(rec, line - 1) - 1);
            if (AppendLineChar(rec, line - 1, rec->paraChar, fmt)) LineAt(rec, line - 1)->flags |= LFLAG_PARA_END;
        }
    }
    int resX = rec->resX > 0 ? rec->resX : 1440;
    // This division relies on the check for at least one column. 9000 twips over 4 columns give
    // 2250 each.
    int width = MulDiv(GetWrapWidth(rec, line, -1), 1440, resX) / columns;
    int fmt = GetEffectiveFormatId(rec);
    int para = LinePara(rec, line);
    HCURSOR previous = nullptr;
    bool wait = !(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor;
    if (wait) previous = SetCursor(rec->hWaitCursor);

    int ins = line, prevRow = -1;
    bool append = false;
    for (int r = 0; r < rows; ++r) {
        int row = AllocRow(rec);
        if (row < 0) continue;
        {
            RowRecord& rr = Row(rec, row);
            rr.inUse = 1;
            rr.prevRow = prevRow;
            rr.nextRow = -1;
            rr.firstCell = rr.lastCell = -1;
            rr.gap = CELL_DEFAULT_GAP;
            // prevRow is negative until a row has been kept, so the start flag goes to the first
            // row that really exists, even if an earlier one failed.
            if (rec->htmlMode && prevRow < 0) rr.flags |= ROW_TABLE_START;
        }
        int prevCell = -1, x = 0;
        for (int k = 0; k < columns; ++k) {
            // Once the table's cells reach the end of the cell table, the rest are appended without a scan.
            if (append) rec->flags |= FLAG_APPEND_CELL_SLOT;
            int cell = AllocCell(rec, append ? 0 : 1);
            if (cell < 0) continue;
            if (cell + 1 == rec->cellCount) append = true;
            CellRecord& c = Cell(rec, cell);
            c.inUse = 1;
            c.row = row;
            c.width = width;
            c.cellMargin = CELL_DEFAULT_MARGIN;
            c.x = x;
            c.prevCell = prevCell;
            c.nextCell = -1;
            if (rec->htmlMode) {
                c.borderSides = BORDER_TOP | BORDER_BOTTOM | BORDER_LEFT | BORDER_RIGHT;
                c.borderTop = c.borderBottom = c.borderLeft = c.borderRight = HTML_BORDER_TWIPS;
            }
            // The line goes in before the neighbours learn of the cell, so on failure the record
            // can simply be freed. x and prevCell then stay put, and the next cell takes this
            // place.
            if (!InsertMarkerLine(rec, ins, rec->cellChar, fmt, para, LINFO_CELL_END, cell)) {
                FreeCell(rec, cell);
                continue;
            }
            ++ins;
            if (prevCell > 0) Cell(rec, prevCell).nextCell = cell;
            RowRecord& rr = Row(rec, row);
            if (rr.firstCell < 1) rr.firstCell = cell;
            rr.lastCell = cell;
            x = ClampTwips((long long)x + width);
            prevCell = cell;
        }
        if (prevCell < 0 || !InsertMarkerLine(rec, ins, CHAR_ROW_END, fmt, para, LINFO_ROW_END, prevCell)) {
            // A row that got no cell (or no marker) is not part of the table.
            Row(rec, row).inUse = prevCell < 0 ? 0 : 1;
            if (prevCell < 0) continue;
        } else {
            ++ins;
        }
        // The row is linked only now that it is known to stay, so the chain does not point to a
        // dropped row.
        if (prevRow > 0) Row(rec, prevRow).nextRow = row;
        prevRow = row;
    }
    if (wait) SetCursor(previous);
    rec->curLine = line;
    rec->curCol = 0;
    if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
    RequestRepaginate(rec, 0);
    FlushUndo(rec);
    // Above 300 cells the text is repaginated at once; a smaller table leaves it to the request
    // made above.
    if ((long long)rows * columns > 300)
        VyrRepaginate(rec->hWnd, repaint);
    else if (repaint)
        Repaint(rec);
    return 1;
}

// Returns the new cell's number, or 0 when refused. Cells can only be appended: within a row,
// prevCell must be the last cell, and for a new row it must belong to the table's last row. A new
// row without prevCell starts a table.
int CreateCellId(InstanceRecord* rec, int newRow, int prevCell, int rowAlign, int x, int rowHeight, int width,
                 int shading, int left, int right, int top, int bottom, int rowSpan, int colSpan, DWORD flags) {
    if (!rec->pageMode) return 0;
    bool hasPrev = prevCell >= 1;
    if (hasPrev && !IsValidCell(rec, prevCell)) return 0;
    int cell = 0;
    if (newRow) {
        int prevRow = hasPrev ? RowOfCell(rec, prevCell) : 0;
        if (hasPrev && (!prevRow || Row(rec, prevRow).nextRow >= 1)) return 0;
        // The host's lineless cells must survive this allocation.
        int row = AllocRowEx(rec, 0);
        if (row < 0) return 0;
        cell = AllocCell(rec, 0);
        if (cell < 0) return 0;
        RowRecord& r = Row(rec, row);
        r.inUse = 1;
        r.prevRow = hasPrev ? prevRow : -1;
        if (!hasPrev) r.flags |= ROW_TABLE_START;
        if (hasPrev) Row(rec, prevRow).nextRow = row;
        r.nextRow = -1;
        r.gap = CELL_DEFAULT_GAP;
        if (rowAlign == 1) r.flags |= ROW_CENTER;
        if (rowAlign == 2) r.flags |= ROW_RIGHT;
        r.rowHeight = rowHeight;
        r.firstCell = r.lastCell = cell;
        r.indent = x;
        CellRecord& c = Cell(rec, cell);
        c.inUse = 1;
        c.row = row;
        c.cellMargin = CELL_DEFAULT_MARGIN;
        c.prevCell = c.nextCell = -1;
        c.x = x;
    } else {
        if (!hasPrev || Cell(rec, prevCell).nextCell >= 1) return 0;
        int row = RowOfCell(rec, prevCell);
        if (!row) return 0;
        cell = AllocCell(rec, 0);
        if (cell < 0) return 0;
        // The neighbour's record supplies the settings that are not passed in. The new cell begins
        // at its right edge, so x 1000 and width 500 give 1500.
        CopyCellRecord(rec, prevCell, cell);
        CellRecord& p = Cell(rec, prevCell);
        CellRecord& c = Cell(rec, cell);
        p.nextCell = cell;
        c.prevCell = prevCell;
        c.nextCell = -1;
        c.x = ClampTwips((long long)p.x + p.width);
        c.inUse = 1;
        c.row = row;
        Row(rec, row).lastCell = cell;
        if (rowHeight) Row(rec, row).rowHeight = rowHeight;
    }
    CellRecord& c = Cell(rec, cell);
    if (width > 0) {
        // A positive width is used directly. For 0 (automatic) or a negative percentage, htmlWidth
        // keeps the request for a later layout and width holds 1000 until then.
        c.width = c.htmlWidth = width;
    } else {
        c.width = 1000;
        c.htmlWidth = width;
    }
    c.shading = shading;
    c.borderSides = (left > 0 ? BORDER_LEFT : 0) | (right > 0 ? BORDER_RIGHT : 0) | (top > 0 ? BORDER_TOP : 0) |
                    (bottom > 0 ? BORDER_BOTTOM : 0);
    c.borderLeft = left;
    c.borderRight = right;
    c.borderTop = top;
    c.borderBottom = bottom;
    uint32_t f = 0;
    // A span of 0 or less becomes a flag, and the span stored below is then 1. A rowSpan of 0, for
    // example, marks the cell as merged into the one above.
    if (rowSpan <= 0) f |= CELL_VMERGED;
    if (colSpan <= 0) f |= CELL_SPAN_CREATED;
    f |= width == 0 ? CELL_HTML_AUTO : width < 0 ? CELL_HTML_PERCENT : CELL_HTML_FIXED;
    // Assigned rather than added, so flags copied from the previous cell do not carry over.
    c.flags = f | flags;
    c.rowSpan = rowSpan > 0 ? rowSpan : 1;
    c.colSpan = colSpan > 0 ? colSpan : 1;
    return cell;
}

// The new row is a copy of the caret's row when it goes above, and of the table's last row when it
// goes below, wherever the caret is. The result is 1 when there was nothing to do or the whole row
// got in, and 0 when a cell or the row end is lacking.
int InsertTableRow(InstanceRecord* rec, int above, int repaint) {
    if (!rec->printView || !CaretInTable(rec)) return 1;
    FlushUndo(rec);
    int ref = RowOfCell(rec, LineCell(rec, rec->curLine));
    if (!ref) return 1;
    if (!above) ref = TableLastRow(rec, ref);
    std::vector<int> refCells;
    ForEachCell(rec, ref, [&](int c) {
        refCells.push_back(c);
        return true;
    });
    if (refCells.empty()) return 1;
    IndexCellLines(rec);
    int ins = above ? Cell(rec, refCells.front()).firstLine : Cell(rec, refCells.back()).lastLine + 2;
    if (ins < 0 || ins > rec->totalLines) return 1;
    // Every line of the row must fit before anything is inserted.
    if (!RoomForLines(rec, (long long)refCells.size() + 1)) return 0;
    int row = AllocRow(rec);
    if (row < 0) return 0;
    {
        // The copy carries over the row's settings. Its cell links are cleared because
        // LinkCellInRow fills them in later, and its row links are set before it is stored.
        RowRecord copy = Row(rec, ref);
        copy.firstCell = copy.lastCell = -1;
        RowRecord& refRow = Row(rec, ref);
        if (above) {
            copy.prevRow = refRow.prevRow;
            copy.nextRow = ref;
            if (IsValidRow(rec, refRow.prevRow)) Row(rec, refRow.prevRow).nextRow = row;
            refRow.prevRow = row;
            // The copy made above already holds the start flag if there was one, so the old top
            // row has to give it up.
            refRow.flags &= ~ROW_TABLE_START;
        } else {
            // The copy continues this table: it starts none of its own.
            copy.flags &= ~ROW_TABLE_START;
            copy.prevRow = ref;
            copy.nextRow = refRow.nextRow;
            if (IsValidRow(rec, refRow.nextRow)) Row(rec, refRow.nextRow).prevRow = row;
            refRow.nextRow = row;
        }
        copy.inUse = 1;
        Row(rec, row) = copy;
    }
    rec->curCol = 0;
    int fmt = GetEffectiveFormatId(rec);
    int made = 0;
    for (int refCell : refCells) {
        int cell = AllocCell(rec, 1);
        if (cell < 0) continue;
        CopyCellRecord(rec, refCell, cell);
        // The copied cell must not count as marked just because its source was.
        Cell(rec, cell).flags &= ~CELL_MARKS;
        LinkCellInRow(rec, cell, -1, row, 'B');
        if (!InsertMarkerLine(rec, ins, rec->cellChar, fmt, LinePara(rec, ins), LINFO_CELL_END, cell)) {
            UnlinkCell(rec, cell);
            continue;
        }
        ++made;
        // ins moves past each marker, so the lines stand in the same order as the cells of the
        // reference row.
        ++ins;
    }
    bool whole = made == int(refCells.size());
    if (made > 0 &&
        InsertMarkerLine(rec, ins, CHAR_ROW_END, fmt, LinePara(rec, ins), LINFO_ROW_END, Row(rec, row).lastCell)) {
        ++ins;
    } else {
        whole = false;
    }
    if (made == 0) {
        // Nothing of the row got in: it leaves its table again.
        RowRecord& r = Row(rec, row);
        if (IsValidRow(rec, r.prevRow)) Row(rec, r.prevRow).nextRow = r.nextRow;
        if (IsValidRow(rec, r.nextRow)) Row(rec, r.nextRow).prevRow = r.prevRow;
        // The start flag goes back only if the copy had taken it from the reference row.
        if (above && (r.flags & ROW_TABLE_START)) Row(rec, ref).flags |= ROW_TABLE_START;
        r.inUse = 0;
    }
    // The caret lands on the line after the new row, or on the last line if the row ends the text.
    rec->curLine = std::min(ins, rec->totalLines - 1);
    if (rec->curLine < rec->beginLine) rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
    if (repaint) Repaint(rec);
    return whole ? 1 : 0;
}

// Puts a copy beside each marked cell. Without `before`, the last cell of the caret's row sets the
// place, so the column is added at the right-hand end and not next to the caret.
int InsertTableCol(InstanceRecord* rec, int before, int wholeColumn, int repaint) {
    if (!CaretInTable(rec)) return 0;
    FlushUndo(rec);
    IndexCellLines(rec);
    rec->hilightType = SEL_NONE;
    if (!before) {
        int row = RowOfCell(rec, LineCell(rec, rec->curLine));
        int last = row ? Row(rec, row).lastCell : 0;
        if (!IsValidCell(rec, last) || Cell(rec, last).firstLine < 0) return 0;
        // A temporary block over the last cell tells MarkCellRange where to work; it is cleared
        // again on both ways out.
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = Cell(rec, last).firstLine;
        rec->hilightBegCol = 0;
        rec->hilightEndLine = Cell(rec, last).lastLine;
        rec->hilightEndCol = LineLength(rec, rec->hilightEndLine);
    }
    if (!MarkCellRange(rec, wholeColumn ? RANGE_COLUMNS : 0)) {
        rec->hilightType = SEL_NONE;
        return 0;
    }
    rec->hilightType = SEL_NONE;
    std::vector<int> marked;
    // The marked cells are listed before any cell is made, so the copies cannot be taken for
    // sources.
    for (int i = 1; i < rec->cellCount; ++i)
        if (rec->cellTable[i].inUse && (rec->cellTable[i].flags & CELL_MARKS)) marked.push_back(i);
    bool whole = true;
    for (int m : marked) {
        if (!RoomForLines(rec, 1)) {
            whole = false;
            break;
        }
        int first = Cell(rec, m).firstLine, last = Cell(rec, m).lastLine;
        int row = RowOfCell(rec, m);
        // A cell without lines or without a row is passed over and does not count as a failure.
        if (first < 0 || last < 0 || !row) continue;
        int cell = AllocCell(rec, 1);
        if (cell < 0) {
            whole = false;
            continue;
        }
        CopyCellRecord(rec, m, cell);
        Cell(rec, cell).flags &= ~CELL_MARKS;
        // After a cell that is not its row's last (a ragged column), the copy
        // goes between it and its next cell and the marker keeps its name.
        bool wasLast = Row(rec, row).lastCell == m;
        int ins = before ? first : last + 1;
        LinkCellInRow(rec, cell, m, row, before ? 'B' : 'A');
        int fmt = rec->inputFontId >= 0 ? rec->inputFontId : GetCharFormatId(rec, ins, 0);
        if (!InsertMarkerLine(rec, ins, rec->cellChar, fmt, LinePara(rec, ins), LINFO_CELL_END, cell)) {
            UnlinkCell(rec, cell);
            whole = false;
            continue;
        }
        if (rec->curLine >= ins) ++rec->curLine;
        // The cells still to come use these cached ranges, so they must follow each inserted line.
        ShiftCachedLines(rec, ins, 1);
        // Set after the shift, because that also changed the values copied into the new record.
        Cell(rec, cell).firstLine = Cell(rec, cell).lastLine = ins;
        if (!before && wasLast && IsRowEndLine(rec, ins + 1)) LineAt(rec, ins + 1)->cell = cell;
    }
    IndexCellLines(rec);
    ++rec->modifyCount;
    if (repaint) Repaint(rec);
    return whole ? 1 : 0;
}

// Clearing the highlight first leaves the caret to decide the column. Every marked cell gets the
// same width, and a negative one is refused.
int SetTableColWidth(InstanceRecord* rec, int width, int repaint) {
    if (!CaretInTable(rec) || width < 0) return 0;
    rec->hilightType = SEL_NONE;
    if (!MarkCellRange(rec, RANGE_COLUMNS)) return 0;
    for (int i = 1; i < rec->cellCount; ++i)
        if (rec->cellTable[i].inUse && (rec->cellTable[i].flags & CELL_MARKS)) rec->cellTable[i].width = width;
    ++rec->modifyCount;
    if (repaint) Repaint(rec);
    return 1;
}

}  // namespace

extern "C" int WINAPI VyrCreateTable(HWND window, int rows, int columns, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? CreateTable(rec, rows, columns, repaint) : 0;
    });
}

extern "C" int WINAPI VyrCreateCellId(HWND window, int newRow, int prevCell, int rowAlign, int x, int rowHeight,
                                      int width, int shading, int left, int right, int top, int bottom, int rowSpan,
                                      int colSpan, DWORD flags) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? CreateCellId(rec, newRow, prevCell, rowAlign, x, rowHeight, width, shading, left, right, top,
                                  bottom, rowSpan, colSpan, flags)
                   : 0;
    });
}

extern "C" int WINAPI VyrInsertTableRow(HWND window, int above, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? InsertTableRow(rec, above, repaint) : 0;
    });
}

extern "C" int WINAPI VyrInsertTableCol(HWND window, int before, int wholeColumn, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? InsertTableCol(rec, before, wholeColumn, repaint) : 0;
    });
}

// A window without an instance record gives 0, the same answer as a refused change.
extern "C" int WINAPI VyrSetTableColWidth(HWND window, int width, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetTableColWidth(rec, width, repaint) : 0;
    });
}
