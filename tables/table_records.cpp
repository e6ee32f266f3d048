// The row and cell tables: slots handed out, linked, copied and freed, and
// the check that brings ids read from outside back within their tables.

#include <climits>
#include <cstring>

#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "tables/tables.h"

namespace {

// Capacity + 1 records of a grown table; 0 when the size would not fit an allocation.
int GrownCapacity(int oldCapacity, int recordSize) {
    // Grows by half, computed in long long so that the sum cannot overflow an int: 10 gives 15.
    // Capacities 0 and 1 have no half to add, so the next line raises them by one instead.
    long long grown = (long long)oldCapacity + oldCapacity / 2;
    if (grown <= oldCapacity) grown = oldCapacity + 1;
    // The limit is on bytes and counts the extra record, so the callers can multiply record size
    // by capacity + 1 in plain int.
    if ((grown + 1) * recordSize > INT_MAX / 2) return 0;
    return int(grown);
}

template <class T>
T* NewBlock(int capacity) {
    return static_cast<T*>(OurAlloc(int(sizeof(T)) * (capacity + 1)));
}

// Success replaces the block, so a RowRecord pointer or reference taken earlier is stale
// afterwards. On failure 0 comes back and the old table and capacity stay as they were.
int GrowRowTable(InstanceRecord* rec) {
    int capacity = GrownCapacity(rec->rowCapacity, int(sizeof(RowRecord)));
    if (!capacity) return 0;
    auto* grown = NewBlock<RowRecord>(capacity);
    if (!grown) return 0;
    // MoveBytes takes the source first, unlike memcpy. The extra record past the old capacity is
    // copied too.
    MoveBytes(rec->rowTable, grown, int(sizeof(RowRecord)) * (rec->rowCapacity + 1));
    OurFree(rec->rowTable);
    rec->rowTable = grown;
    rec->rowTableMem = GlobalHandle(grown);
    rec->rowCapacity = capacity;
    return 1;
}

// The cell table and its neighbour cache grow together or not at all, so the
// cache always has an entry for every cell slot.
int GrowCellTable(InstanceRecord* rec) {
    int capacity = GrownCapacity(rec->cellCapacity, int(sizeof(CellRecord)));
    if (!capacity) return 0;
    auto* cells = NewBlock<CellRecord>(capacity);
    if (!cells) return 0;
    // Both blocks are obtained before the record is touched, so a failure here only has to give
    // back the first one.
    auto* neighbours = NewBlock<CellNeighbours>(capacity);
    if (!neighbours) {
        OurFree(cells);
        return 0;
    }
    MoveBytes(rec->cellTable, cells, int(sizeof(CellRecord)) * (rec->cellCapacity + 1));
    MoveBytes(rec->cellNeighbours, neighbours, int(sizeof(CellNeighbours)) * (rec->cellCapacity + 1));
    OurFree(rec->cellTable);
    OurFree(rec->cellNeighbours);
    rec->cellTable = cells;
    rec->cellTableMem = GlobalHandle(cells);
    rec->cellNeighbours = neighbours;
    rec->cellCapacity = capacity;
    return 1;
}

// Slot 0 is never handed out, which lets 0 mean that no slot is free.
int FindFreeRow(InstanceRecord* rec) {
    for (int i = 1; i < rec->rowCount; ++i)
        if (!rec->rowTable[i].inUse) return i;
    return 0;
}

int FindFreeCell(InstanceRecord* rec, int from) {
    for (int i = from < 1 ? 1 : from; i < rec->cellCount; ++i)
        if (!rec->cellTable[i].inUse) return i;
    return 0;
}

}  // namespace

bool IsValidCell(const InstanceRecord* rec, int cell) {
    return rec->cellTable && cell > 0 && cell < rec->cellCount && rec->cellTable[cell].inUse;
}

bool IsValidRow(const InstanceRecord* rec, int row) {
    return rec->rowTable && row > 0 && row < rec->rowCount && rec->rowTable[row].inUse;
}

// Accepts cell 0 and slots not in use, unlike IsValidCell. An id outside the table counts as span
// 1, and a stored span is clamped to 1..MAX_SPAN in the result only, not in the record.
int CellSpan(const InstanceRecord* rec, int cell) {
    if (!rec->cellTable || cell < 0 || cell >= rec->cellCount) return 1;
    int span = rec->cellTable[cell].colSpan;
    return span < 1 ? 1 : span > MAX_SPAN ? MAX_SPAN : span;
}

int AllocRow(InstanceRecord* rec) { return AllocRowEx(rec, !rec->rtfReading); }

// Tries a free slot, then a collection if allowed, then a new slot at the end. Returns -1 when the
// table cannot grow.
int AllocRowEx(InstanceRecord* rec, int collect) {
    int row = FindFreeRow(rec);
    if (!row && collect) {
        // The reader holds rows and cells that no line names yet: no collection then.
        MarkUsedCells(rec);
        // Must follow MarkUsedCells: a row counts as used only through a cell in use, so stale
        // cell marks would keep dead rows alive.
        MarkUsedRows(rec);
        row = FindFreeRow(rec);
    }
    if (!row) {
        if (rec->rowCount >= rec->rowCapacity && !GrowRowTable(rec)) return -1;
        row = rec->rowCount++;
    }
    // This clears inUse as well, so the caller has to set it before asking for another row, or the
    // same slot is found free again.
    memset(&rec->rowTable[row], 0, sizeof(RowRecord));
    return row;
}

// May move both cell tables when it grows them, so fetch CellRecord references again after the
// call. Returns -1 when growth fails.
int AllocCell(InstanceRecord* rec, int reclaim) {
    int cell = 0;
    // The flag works once: it skips the search for a free slot, and the new cell goes at the end
    // of the table.
    if (rec->flags & FLAG_APPEND_CELL_SLOT) {
        rec->flags &= ~FLAG_APPEND_CELL_SLOT;
    } else {
        // Without reclaim, slots below the hint are not looked at. With the hint at 7, freeing
        // cell 3 lowers it to 3, and the next search starts there.
        int from = (reclaim || rec->cellFreeHint <= 0) ? 1 : rec->cellFreeHint;
        cell = FindFreeCell(rec, from);
        if (!cell && reclaim) {
            MarkUsedCells(rec);
            cell = FindFreeCell(rec, 1);
        }
    }
    if (!cell) {
        if (rec->cellCount >= rec->cellCapacity && !GrowCellTable(rec)) return -1;
        cell = rec->cellCount++;
    }
    InitCell(rec, cell);
    rec->cellFreeHint = cell;
    return cell;
}

void InitCell(InstanceRecord* rec, int cell) {
    CellRecord& c = rec->cellTable[cell];
    memset(&c, 0, sizeof c);
    memset(&rec->cellNeighbours[cell], 0, sizeof(CellNeighbours));
    c.bkColor = 0xFFFFFF;
    c.rowSpan = 1;
    c.colSpan = 1;
}

// Rebuilds the marks from the text: a cell that no line names becomes free, though its record
// keeps its contents until the slot is reused.
void MarkUsedCells(InstanceRecord* rec) {
    for (int i = 1; i < rec->cellCount; ++i) rec->cellTable[i].inUse = 0;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (rl && rl->cell > 0 && rl->cell < rec->cellCount) rec->cellTable[rl->cell].inUse = 1;
    }
    rec->cellTable[0].inUse = 1;
    // Slots below the lowest free one are all taken again.
    rec->cellFreeHint = 0;
}

void MarkUsedRows(InstanceRecord* rec) {
    for (int i = 1; i < rec->rowCount; ++i) rec->rowTable[i].inUse = 0;
    for (int i = 0; i < rec->cellCount; ++i) {
        const CellRecord& c = rec->cellTable[i];
        if (c.inUse && c.row > 0 && c.row < rec->rowCount) rec->rowTable[c.row].inUse = 1;
    }
    rec->rowTable[0].inUse = 1;
}

// With 'B' the cell goes before refCell, with any other value after it. refCell is taken to belong
// to this row; only its range is checked.
void LinkCellInRow(InstanceRecord* rec, int cell, int refCell, int row, int where) {
    if (cell <= 0 || cell >= rec->cellCount || row <= 0 || row >= rec->rowCount) return;
    CellRecord& c = rec->cellTable[cell];
    RowRecord& r = rec->rowTable[row];
    auto valid = [&](int id) { return id > 0 && id < rec->cellCount; };
    if (r.firstCell < 1 || r.lastCell < 1 || !valid(r.firstCell) || !valid(r.lastCell)) {
        // A copied record brings the links of its source: the only cell has none.
        r.firstCell = r.lastCell = cell;
        c.prevCell = c.nextCell = -1;
    } else if (where == 'B') {
        if (refCell == r.firstCell) {
            c.prevCell = -1;
            c.nextCell = refCell;
            rec->cellTable[refCell].prevCell = cell;
            r.firstCell = cell;
        } else if (valid(refCell)) {
            int prev = rec->cellTable[refCell].prevCell;
            c.prevCell = valid(prev) ? prev : -1;
            c.nextCell = refCell;
            if (valid(prev)) rec->cellTable[prev].nextCell = cell;
            rec->cellTable[refCell].prevCell = cell;
        } else {
            // No usable refCell: "before" appends at the end of the row. In a row 3, 5, new cell 8
            // gives 3, 5, 8.
            c.prevCell = r.lastCell;
            c.nextCell = -1;
            rec->cellTable[r.lastCell].nextCell = cell;
            r.lastCell = cell;
        }
    } else {
        if (refCell == r.lastCell) {
            c.prevCell = refCell;
            c.nextCell = -1;
            rec->cellTable[refCell].nextCell = cell;
            r.lastCell = cell;
        } else if (valid(refCell)) {
            int next = rec->cellTable[refCell].nextCell;
            c.prevCell = refCell;
            c.nextCell = valid(next) ? next : -1;
            if (valid(next)) rec->cellTable[next].prevCell = cell;
            rec->cellTable[refCell].nextCell = cell;
        } else {
            // The mirror case: "after" nothing puts the cell at the front, so 3, 5 becomes 8, 3,
            // 5.
            c.prevCell = -1;
            c.nextCell = r.firstCell;
            rec->cellTable[r.firstCell].prevCell = cell;
            r.firstCell = cell;
        }
    }
    // Only the cell is marked in use here; the row's own mark is left to the caller.
    c.inUse = 1;
    c.row = row;
}

// Copies the links, the row and the inUse mark too, while the neighbours still point at the
// source. The copy has to be linked anew before its row list is walked.
void CopyCellRecord(InstanceRecord* rec, int from, int to) {
    if (from < 0 || from >= rec->cellCount || to < 0 || to >= rec->cellCount || from == to) return;
    rec->cellTable[to] = rec->cellTable[from];
    rec->cellNeighbours[to] = rec->cellNeighbours[from];
}

void UnlinkCell(InstanceRecord* rec, int cell) {
    if (cell <= 0 || cell >= rec->cellCount) return;
    CellRecord& c = rec->cellTable[cell];
    auto valid = [&](int id) { return id > 0 && id < rec->cellCount; };
    if (c.row > 0 && c.row < rec->rowCount) {
        RowRecord& r = rec->rowTable[c.row];
        bool first = r.firstCell == cell, last = r.lastCell == cell;
        // The sole cell leaves the row with -1 at both ends, which LinkCellInRow reads as an empty
        // row.
        if (first && last) {
            r.firstCell = r.lastCell = -1;
        } else if (first) {
            r.firstCell = c.nextCell;
            if (valid(c.nextCell)) rec->cellTable[c.nextCell].prevCell = -1;
        } else if (last) {
            r.lastCell = c.prevCell;
            if (valid(c.prevCell)) rec->cellTable[c.prevCell].nextCell = -1;
        } else {
            if (valid(c.prevCell)) rec->cellTable[c.prevCell].nextCell = c.nextCell;
            if (valid(c.nextCell)) rec->cellTable[c.nextCell].prevCell = c.prevCell;
        }
    }
    FreeCell(rec, cell);
}

void FreeCell(InstanceRecord* rec, int cell) {
    if (cell <= 0 || cell >= rec->cellCount) return;
    rec->cellTable[cell].inUse = 0;
    // The hint only moves down here, so a lower free slot already noted is not lost. 0 already
    // means a search from slot 1.
    if (rec->cellFreeHint == 0 || rec->cellFreeHint > cell) rec->cellFreeHint = cell;
}

void ValidateTableRecords(InstanceRecord* rec) {
    if (!rec->cellTable || !rec->rowTable) return;
    // The counts come first because the checks below use them as bounds. A count outside
    // 1..capacity + 1 falls back to 1, leaving just slot 0.
    if (rec->cellCount < 1 || rec->cellCount > rec->cellCapacity + 1) rec->cellCount = 1;
    if (rec->rowCount < 1 || rec->rowCount > rec->rowCapacity + 1) rec->rowCount = 1;
    for (int line = 0; line < rec->totalLines; ++line) {
        LineRecord* rl = LineAt(rec, line);
        if (rl && (rl->cell < 0 || rl->cell >= rec->cellCount)) rl->cell = 0;
    }
    // -1 is the end of a list and stays. Id 0, an id out of range or a free slot is cut to -1, so
    // a walk stops there.
    auto cellLink = [&](int& id) {
        if (id != -1 && (id <= 0 || id >= rec->cellCount || !rec->cellTable[id].inUse)) id = -1;
    };
    auto rowLink = [&](int& id) {
        if (id != -1 && (id <= 0 || id >= rec->rowCount || !rec->rowTable[id].inUse)) id = -1;
    };
    for (int i = 1; i < rec->cellCount; ++i) {
        CellRecord& c = rec->cellTable[i];
        if (!c.inUse) continue;
        cellLink(c.nextCell);
        cellLink(c.prevCell);
        if (c.row <= 0 || c.row >= rec->rowCount || !rec->rowTable[c.row].inUse) c.row = -1;
        if (c.rowSpan < 1) c.rowSpan = 1;
        if (c.colSpan < 1) c.colSpan = 1;
    }
    for (int i = 1; i < rec->rowCount; ++i) {
        RowRecord& r = rec->rowTable[i];
        if (!r.inUse) continue;
        cellLink(r.firstCell);
        cellLink(r.lastCell);
        rowLink(r.prevRow);
        rowLink(r.nextRow);
    }
    if (rec->cellFreeHint < 0 || rec->cellFreeHint >= rec->cellCount) rec->cellFreeHint = 0;
}
