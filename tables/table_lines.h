#pragma once

// Helpers shared by the table stages: the table marks of lines, and walks
// over rows and cells that stop after as many steps as the table has slots,
// so that a damaged link cannot make them loop.

#include <algorithm>
#include <climits>

#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "tables/tables.h"

namespace tables {

// The cell id of a line; 0 outside tables, outside the text or for an id outside the table.
inline int LineCell(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->cell > 0 && rl->cell < rec->cellCount ? rl->cell : 0;
}
inline bool IsCellEndLine(const InstanceRecord* rec, int line) {
    return HasLineInfoFlag(rec, line, LINFO_CELL_END) != 0;
}
inline bool IsRowEndLine(const InstanceRecord* rec, int line) { return HasLineInfoFlag(rec, line, LINFO_ROW_END) != 0; }
inline CellRecord& Cell(InstanceRecord* rec, int cell) { return rec->cellTable[cell]; }
inline RowRecord& Row(InstanceRecord* rec, int row) { return rec->rowTable[row]; }

// The next (previous) cell of a row, 0 when none.
inline int NextCell(const InstanceRecord* rec, int cell) {
    int next = rec->cellTable[cell].nextCell;
    return next > 0 && next < rec->cellCount && next != cell ? next : 0;
}
inline int PrevCell(const InstanceRecord* rec, int cell) {
    int prev = rec->cellTable[cell].prevCell;
    return prev > 0 && prev < rec->cellCount && prev != cell ? prev : 0;
}
inline int FirstCellOf(const InstanceRecord* rec, int row) {
    if (row <= 0 || row >= rec->rowCount) return 0;
    int first = rec->rowTable[row].firstCell;
    return first > 0 && first < rec->cellCount ? first : 0;
}
inline int RowOfCell(const InstanceRecord* rec, int cell) {
    if (cell <= 0 || cell >= rec->cellCount) return 0;
    int row = rec->cellTable[cell].row;
    return row > 0 && row < rec->rowCount ? row : 0;
}
inline int NextRow(const InstanceRecord* rec, int row) {
    int next = rec->rowTable[row].nextRow;
    return next > 0 && next < rec->rowCount && next != row ? next : 0;
}
inline int PrevRow(const InstanceRecord* rec, int row) {
    int prev = rec->rowTable[row].prevRow;
    return prev > 0 && prev < rec->rowCount && prev != row ? prev : 0;
}

// Calls f(cell) for each cell of a row in order; f returning false stops.
template <class F>
void ForEachCell(const InstanceRecord* rec, int row, F f) {
    int c = FirstCellOf(rec, row);
    for (int steps = 0; c > 0 && steps < rec->cellCount; ++steps) {
        if (!f(c)) return;
        c = NextCell(rec, c);
    }
}

// The first (last) row of the row's table.
int TableFirstRow(InstanceRecord* rec, int row);
int TableLastRow(InstanceRecord* rec, int row);
// Calls f(row) for every row of the table from its first row on.
template <class F>
void ForEachTableRow(InstanceRecord* rec, int anyRow, F f) {
    int r = TableFirstRow(rec, anyRow);
    for (int steps = 0; r > 0 && steps < rec->rowCount; ++steps) {
        if (!f(r)) return;
        if (IsTableEndRow(rec, r)) return;
        r = NextRow(rec, r);
    }
}

// Lines of the cell around a line: the run of lines with its id (row markers excluded).
int CellFirstLineFrom(const InstanceRecord* rec, int line);
int CellLastLineFrom(const InstanceRecord* rec, int line);

inline int ClampTwips(long long v) { return int(std::clamp<long long>(v, 0, INT_MAX)); }

// The position (line, length - 1, at least 0) before a line's last character.
inline int BeforeLastChar(const InstanceRecord* rec, int line) { return std::max(0, LineLength(rec, line) - 1); }

}  // namespace tables

namespace tables {

// Text edits of the table stages; each returns 1 when the line changed.
// Appends one character with the given format id.
int AppendLineChar(InstanceRecord* rec, int line, int ch, int formatId);
// Replaces the line's last character.
int SetLastLineChar(InstanceRecord* rec, int line, int ch);
// The line holds exactly this one character.
bool LineIsOnly(const InstanceRecord* rec, int line, int ch);
int LastLineChar(const InstanceRecord* rec, int line);
// Sets or clears LINFO_CELL_END (and the paragraph-end mark that goes with a closing character).
void MarkCellEnd(InstanceRecord* rec, int line, bool on);
void LowerDirtyLine(InstanceRecord* rec, int line);

}  // namespace tables
