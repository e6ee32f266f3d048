// Brings the row and cell tables back in line with the text after edits: the
// text is the authority, the links in the records are derived from it.

#include <algorithm>
#include <vector>

#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "tables/table_lines.h"
#include "tables/tables.h"

using namespace tables;

namespace {

struct Repair {
    InstanceRecord* rec;
    bool textChanged = false;
    std::vector<char> cellSeen;  // linked into a row by this repair
    std::vector<char> rowSeen;   // rebuilt by this repair
    std::vector<int> lineCount;  // lines naming each cell, markers left out

    explicit Repair(InstanceRecord* r) : rec(r) {}

    bool Valid(int cell) const {
        const CellRecord& c = rec->cellTable[cell];
        return 2LL * c.cellMargin < c.width;
    }

    void SetLineCell(int line, int cell) {
        LineRecord* rl = LineAt(rec, line);
        if (!rl || rl->cell == cell) return;
        if (rl->cell > 0 && rl->cell < rec->cellCount && !IsRowEndLine(rec, line)) --lineCount[rl->cell];
        rl->cell = cell;
        if (cell > 0 && !IsRowEndLine(rec, line)) ++lineCount[cell];
        LowerDirtyLine(rec, line);
    }

    void DeleteLines(int line, int count) {
        for (int i = line; i < line + count; ++i) {
            int c = LineCell(rec, i);
            if (c && !IsRowEndLine(rec, i)) --lineCount[c];
        }
        InsertDeleteLines(rec, line, count, INSDEL_DELETE);
        textChanged = true;
    }

    // Phase 1: lines that no cell end closes leave the table; a line inside a
    // run takes the id of the cell whose cell end closes the run.
    void CloseRuns() {
        bool inRun = false;
        int closer = 0;
        for (int line = rec->totalLines - 1; line >= 0; --line) {
            int cell = LineCell(rec, line);
            bool closing = IsCellEndLine(rec, line) || IsRowEndLine(rec, line);
            if (!inRun) {
                if (cell && closing) {
                    inRun = true;
                    closer = cell;
                } else if (LineAt(rec, line) && LineAt(rec, line)->cell != 0) {
                    SetLineCell(line, 0);
                }
                continue;
            }
            if (!cell) {
                inRun = false;
                continue;
            }
            if (closing)
                closer = cell;
            else if (cell != closer)
                SetLineCell(line, closer);
        }
    }

    // A cell too narrow for its margins.  One that holds text is widened so
    // that the text stays; one holding only its cell end goes with its lines.
    // 1 when its lines were deleted.
    int FixNarrowCell(int line, int cell) {
        int last = line;
        bool hasText = false;
        for (int l = line; l < rec->totalLines && LineCell(rec, l) == cell && !IsRowEndLine(rec, l); ++l) {
            last = l;
            const LineRecord* rl = LineAt(rec, l);
            int chars = rl ? rl->len : 0;
            bool endsCell = IsCellEndLine(rec, l) && LastLineChar(rec, l) == rec->cellChar;
            if (chars - (endsCell ? 1 : 0) > 0) hasText = true;
            if (IsCellEndLine(rec, l)) break;
        }
        CellRecord& c = Cell(rec, cell);
        if (hasText) {
            long long margin = std::max(0, c.cellMargin);
            if (2 * margin + 1 > INT_MAX) margin = (INT_MAX - 1) / 2;
            c.cellMargin = int(margin);
            c.width = ClampTwips(2 * margin + 1);
            return 0;
        }
        DeleteLines(line, last - line + 1);
        FreeCell(rec, cell);
        return 1;
    }

    // Makes sure a line's cell is in use and wide enough; 0 when its lines went.
    int Admit(int line, int cell) {
        rec->cellTable[cell].inUse = 1;
        if (Valid(cell)) return 1;
        return FixNarrowCell(line, cell) ? 0 : 1;
    }

    // A second run of a cell already linked becomes a cell of its own, so
    // that no row list can close into a loop.
    int Distinct(int line, int cell) {
        if (!cellSeen[cell]) return cell;
        int copy = AllocCell(rec, 0);
        if (copy < 0) return 0;
        if (copy >= int(cellSeen.size())) {
            cellSeen.resize(rec->cellCount, 0);
            lineCount.resize(rec->cellCount, 0);
        }
        CopyCellRecord(rec, cell, copy);
        for (int l = line; l < rec->totalLines && LineCell(rec, l) == cell && !IsRowEndLine(rec, l); ++l) {
            SetLineCell(l, copy);
            if (IsCellEndLine(rec, l)) break;
        }
        return copy;
    }

    // Text between the row's last cell end and its marker joins the last cell.
    int JoinStrayLines(int rowStart, int lastCellEnd, int marker, int lastCell) {
        int from = std::max(rowStart, lastCellEnd + 1);
        if (marker <= from) return marker;
        int target = lastCellEnd >= 0 ? LineCell(rec, lastCellEnd) : lastCell;
        for (int l = from; l < marker; ++l) SetLineCell(l, target);
        if (lastCellEnd >= 0) {
            if (LineIsOnly(rec, lastCellEnd, rec->cellChar)) {
                DeleteLines(lastCellEnd, 1);
                --marker;
            } else {
                SetLastLineChar(rec, lastCellEnd, rec->paraChar);
                MarkCellEnd(rec, lastCellEnd, false);
                textChanged = true;
            }
        }
        int last = marker - 1;
        const LineRecord* rl = LineAt(rec, last);
        int fmt = rl && rl->len > 0 ? GetCharFormatId(rec, last, rl->len - 1) : 0;
        if (LastLineChar(rec, last) == rec->paraChar) {
            SetLastLineChar(rec, last, rec->cellChar);
            MarkCellEnd(rec, last, true);
        } else if (rl && rl->len < rec->maxLineLen && AppendLineChar(rec, last, rec->cellChar, fmt)) {
            MarkCellEnd(rec, last, true);
        } else if (GrowLinePtrArray(rec, rec->totalLines + 1) &&
                   InsertMarkerLine(rec, marker, rec->cellChar, fmt, rl ? rl->para : 0, LINFO_CELL_END, target)) {
            ++lineCount[target];
            ++marker;
        }
        textChanged = true;
        return marker;
    }

    // Phase 2 for the row starting at line; returns the line after it.
    int RebuildRow(int line, int* prevRowOfTable) {
        // Pass 1: the extent of the row; narrow cells are dealt with first.
        int l = line, lastCellEnd = -1;
        bool hasMarker = false;
        while (l < rec->totalLines) {
            int cell = LineCell(rec, l);
            if (!cell) break;
            if (IsRowEndLine(rec, l)) {
                hasMarker = true;
                break;
            }
            if (!Admit(l, cell)) continue;  // its lines went: the same index again
            if (IsCellEndLine(rec, l)) lastCellEnd = l;
            ++l;
        }
        if (l == line && !hasMarker) return line;  // the whole row went
        if (l == line) {
            // A marker without cells: its cell gets an empty cell end when it has no
            // lines elsewhere; otherwise the marker leaves the table.
            int named = LineCell(rec, line);
            if (rec->cellTable[named].inUse && Valid(named) && lineCount[named] == 0 && !rec->rtfReading &&
                GrowLinePtrArray(rec, rec->totalLines + 1) &&
                InsertMarkerLine(rec, line, rec->cellChar, 0, LineAt(rec, line)->para, LINFO_CELL_END, named)) {
                ++lineCount[named];
                textChanged = true;
                return line;
            }
            SetLineCell(line, 0);
            *prevRowOfTable = -1;
            return line + 1;
        }
        int marker = hasMarker ? l : -1;
        int lastCellOfText = LineCell(rec, l - 1);
        if (!hasMarker && l > line && GrowLinePtrArray(rec, rec->totalLines + 1)) {
            const LineRecord* before = LineAt(rec, l - 1);
            if (InsertMarkerLine(rec, l, CHAR_ROW_END, 0, before ? before->para : 0, LINFO_ROW_END, lastCellOfText)) {
                marker = l;
                textChanged = true;
            }
        }
        if (marker >= 0 && marker > line) {
            marker = JoinStrayLines(line, lastCellEnd, marker, lastCellOfText);
            // The marker names the row's last cell; a cell that has no lines left
            // gets an empty cell end before it.
            int named = LineAt(rec, marker)->cell;
            int before = LineCell(rec, marker - 1);
            if (named != before) {
                bool emptyCell = named > 0 && named < rec->cellCount && rec->cellTable[named].inUse && Valid(named) &&
                                 lineCount[named] == 0 && !cellSeen[named] && !rec->rtfReading;
                if (emptyCell && GrowLinePtrArray(rec, rec->totalLines + 1) &&
                    InsertMarkerLine(rec, marker, rec->cellChar, 0, LineAt(rec, marker)->para, LINFO_CELL_END, named)) {
                    ++lineCount[named];
                    ++marker;
                    textChanged = true;
                } else {
                    if (named > 0 && named < rec->cellCount && !Valid(named) && lineCount[named] == 0)
                        FreeCell(rec, named);
                    SetLineCell(marker, before);
                }
            }
        }
        int end = marker >= 0 ? marker : l;
        if (end <= line) return marker >= 0 ? marker + 1 : line + 1;

        // Pass 2: the cell list in the order of the lines.
        std::vector<int> cells;
        int g = 0;
        for (int k = line; k < end; ++k) {
            int cell = LineCell(rec, k);
            if (cell == g) continue;
            cell = Distinct(k, cell);
            if (!cell) {
                SetLineCell(k, g);  // no slot for a copy: the lines stay with the cell before
                continue;
            }
            cellSeen[cell] = 1;
            CellRecord& f = Cell(rec, cell);
            f.inUse = 1;
            f.nextCell = -1;
            if (g) {
                CellRecord& prev = Cell(rec, g);
                prev.nextCell = cell;
                f.prevCell = g;
                f.x = ClampTwips((long long)prev.x + prev.width);
            } else {
                f.prevCell = -1;
                f.x = 0;
            }
            cells.push_back(cell);
            g = cell;
        }
        if (cells.empty()) return end + (marker >= 0 ? 1 : 0);
        // A run given a cell of its own may have been the one the marker named.
        if (marker >= 0 && LineAt(rec, marker)->cell != g) SetLineCell(marker, g);

        int d = RowOfCell(rec, g);
        if (d && rowSeen[d]) {
            // Two rows of text on one record: the second gets a copy.
            int copy = AllocRow(rec);
            if (copy > 0) {
                if (copy >= int(rowSeen.size())) rowSeen.resize(rec->rowCount, 0);
                rec->rowTable[copy] = rec->rowTable[d];
            }
            d = copy > 0 ? copy : 0;
        } else if (!d) {
            d = AllocRow(rec);
            if (d > 0 && d >= int(rowSeen.size())) rowSeen.resize(rec->rowCount, 0);
            if (d > 0) Row(rec, d).gap = CELL_DEFAULT_GAP;
            if (d < 0) d = 0;
        }
        if (!d) {
            *prevRowOfTable = -1;
            return end + (marker >= 0 ? 1 : 0);
        }
        rowSeen[d] = 1;
        RowRecord& row = Row(rec, d);
        row.inUse = 1;
        int p = (row.flags & ROW_TABLE_START) ? -1 : *prevRowOfTable;
        row.firstCell = cells.front();
        row.lastCell = cells.back();
        row.prevRow = p;
        row.nextRow = -1;
        if (p > 0) Row(rec, p).nextRow = d;
        for (int c : cells) Cell(rec, c).row = d;
        *prevRowOfTable = d;
        return end + (marker >= 0 ? 1 : 0);
    }

    void CountLines() {
        lineCount.assign(rec->cellCount, 0);
        for (int line = 0; line < rec->totalLines; ++line) {
            int c = LineCell(rec, line);
            if (c && !IsRowEndLine(rec, line)) ++lineCount[c];
        }
    }

    void RebuildRows() {
        cellSeen.assign(rec->cellCount, 0);
        rowSeen.assign(rec->rowCount, 0);
        int p = -1;
        for (int line = 0; line < rec->totalLines;) {
            if (!LineCell(rec, line)) {
                p = -1;
                ++line;
                continue;
            }
            line = RebuildRow(line, &p);
        }
        // A row whose cells all went to other rows keeps no stale list.
        for (int r = 1; r < rec->rowCount; ++r) {
            RowRecord& row = rec->rowTable[r];
            if (!row.inUse || rowSeen[r]) continue;
            int first = FirstCellOf(rec, row.firstCell > 0 ? r : 0);
            if (first && rec->cellTable[first].row != r) {
                row.firstCell = row.lastCell = -1;
                row.prevRow = row.nextRow = -1;
            }
        }
    }

    // Phase 3: the top cell of each vertical merge spans down to its lowest merged cell.
    void RecountSpans() {
        for (int r = 1; r < rec->rowCount; ++r) {
            if (!rec->rowTable[r].inUse || FirstCellOf(rec, r) <= 0) continue;
            ForEachCell(rec, r, [&](int c) {
                if (!(Cell(rec, c).flags & CELL_VMERGED)) return true;
                int count = 2;
                int above = FindCellAbove(rec, c, 1);
                for (int steps = 0; above > 0 && (Cell(rec, above).flags & CELL_VMERGED) && steps < rec->rowCount;
                     ++steps) {
                    ++count;
                    above = FindCellAbove(rec, above, 1);
                }
                if (above > 0) Cell(rec, above).rowSpan = std::min(count, MAX_SPAN);
                return true;
            });
        }
    }
};

}  // namespace

int RepairTables(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->cellTable || !rec->rowTable || !rec->lineTable) return 1;
    if (rec->rowCount <= 1 && rec->cellCount <= 1) return 1;
    ValidateTableRecords(rec);
    Repair repair(rec);
    repair.CountLines();
    repair.CloseRuns();
    repair.RebuildRows();
    repair.RecountSpans();
    // Undo steps recorded before would replay at positions the repair moved.
    if (repair.textChanged) FlushUndo(rec);
    if (rec->curLine >= rec->totalLines) rec->curLine = rec->totalLines - 1;
    rec->curCol = std::clamp(rec->curCol, 0, LineLength(rec, rec->curLine));
    return 1;
}
