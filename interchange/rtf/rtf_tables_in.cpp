// RTF row definitions on input: \trowd opens a row, \cellx defines its cells,
// \row closes it and leaves a copy ready for a row that repeats it.

#include <algorithm>

#include "foundation/errors.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_reader.h"
#include "tables/tables.h"

namespace {

// Turns RTF row definitions into linked records in the row and cell tables. BeginRtfRowDef picks
// or allocates the current row, AddRtfCellDef appends or redefines one cell per boundary, and
// CopyRtfRow folds merged cells and prepares the next row. They share rtfCurRow, rtfCurCell and
// rtfLastCell in the instance, plus flags and paste state in the read state. Rows and cells are
// named by index, and an index that fails the lookup here, such as 0 or -1, counts as none.
// Allocation may move the tables, so pointers have to be fetched again afterwards. Once either
// table is full, the three entry points return 1 without doing anything.
RowRecord* RowOf(InstanceRecord* rec, int row) {
    return row > 0 && row < rec->rowCount && rec->rowTable && rec->rowTable[row].inUse ? &rec->rowTable[row] : nullptr;
}
CellRecord* CellOf(InstanceRecord* rec, int cell) {
    return cell > 0 && cell < rec->cellCount && rec->cellTable && rec->cellTable[cell].inUse ? &rec->cellTable[cell]
                                                                                              : nullptr;
}

bool Exhausted(const RtfReadState* st) { return (st->flags & (RTFF_ROWS_FULL | RTFF_CELLS_FULL)) != 0; }

// Entries 4 to 7 of borderWidth belong to the cell, in the order top, bottom, left, right that
// AddRtfCellDef reads them. The lower four entries are left alone.
void ResetCellProps(RtfGroup* g) {
    for (int i = 4; i < 8; ++i) g->borderWidth[i] = 0;
    g->cellShading = 0;
    g->cellBkColor = COLOR_NONE;
    g->cellFlags &= ~(CELL_VALIGN_MASK | CELL_BK_COLOR);
}

// A table read into a cell that is not the first of its row builds a new table.
void CommonStart(InstanceRecord* rec, RtfReadState* st) {
    // Clearing the current row makes the caller allocate a fresh one instead of extending the row
    // that was current before.
    if (st->startCell && !st->insideCell) {
        rec->rtfCurRow = rec->rtfCurCell = 0;
        TopRtfGroup(st)->inTable = 0;
    }
}

bool PastingIntoRow(InstanceRecord* rec, RtfReadState* st, int row) {
    const RowRecord* r = RowOf(rec, row);
    return st->insideCell && st->targetColumn >= 0 && r && (r->flags & ROW_PRE_EXISTING);
}

// The cell at the insertion column: from the first cell, one step per column
// still to go, never past the row's last cell.
int CellAtTargetColumn(InstanceRecord* rec, RtfReadState* st, int row) {
    // Columns are counted by span. With targetColumn 3 and spans 1, 2, 1, the first cell leaves 2
    // to go and the second leaves 0, so the second cell is returned. A targetColumn of 0 gives the
    // first cell.
    const RowRecord* r = RowOf(rec, row);
    if (!r) return 0;
    int cell = r->firstCell;
    int left = st->targetColumn;
    for (int steps = 0; steps < rec->cellCount && left > 0; ++steps) {
        const CellRecord* c = CellOf(rec, cell);
        if (!c || cell == r->lastCell || !CellOf(rec, c->nextCell)) break;
        left -= std::max(c->colSpan, 1);
        if (left <= 0) break;
        cell = c->nextCell;
    }
    return CellOf(rec, cell) ? cell : 0;
}

// Folds a cell marked as merged with its previous one into that cell.
void FoldIntoPrevious(InstanceRecord* rec, int cellId) {
    // Without a previous cell or a live row nothing changes, so a first cell that carries the
    // merge mark stays as it is.
    CellRecord* cell = CellOf(rec, cellId);
    CellRecord* prev = cell ? CellOf(rec, cell->prevCell) : nullptr;
    RowRecord* row = cell ? RowOf(rec, cell->row) : nullptr;
    if (!prev || !row) return;
    // Kept in a local because it is still needed for every relinking step below, up to the point
    // where the cell is freed.
    const int prevId = cell->prevCell;
    prev->nextCell = cell->nextCell;
    prev->width += cell->width;
    // The span counts folded cells: widths 1000 and 500 with spans of 1 become one cell of width
    // 1500 and span 2. A further fold makes it 3, up to MAX_SPAN.
    prev->colSpan = std::min(std::max(prev->colSpan, 1) + 1, MAX_SPAN);
    // The right edge of the merged cell is now that of the folded cell, so its border replaces the
    // previous one, even when that means having none.
    if (cell->borderSides & BORDER_RIGHT) {
        prev->borderSides |= BORDER_RIGHT;
        prev->borderRight = cell->borderRight;
    } else {
        prev->borderSides &= ~BORDER_RIGHT;
    }
    if (CellRecord* next = CellOf(rec, cell->nextCell)) next->prevCell = prevId;
    if (row->lastCell == cellId) row->lastCell = prevId;
    // Text lines refer to their cell by index. They must move to the previous cell before the
    // record is freed, or they would point at a free slot.
    for (int line = 0; line < rec->totalLines; ++line)
        if (LineRecord* rl = LineAt(rec, line); rl && rl->cell == cellId) rl->cell = prevId;
    if (rec->rtfCurCell == cellId) rec->rtfCurCell = prevId;
    if (rec->rtfLastCell == cellId) rec->rtfLastCell = prevId;
    FreeCell(rec, cellId);
}

}  // namespace

int BeginRtfRowDef(InstanceRecord* rec, RtfReadState* st) {
    if (Exhausted(st) || !rec->rowTable || !rec->cellTable) return 1;
    CommonStart(rec, st);
    RtfGroup* g = TopRtfGroup(st);
    if (st->savedRow > 0) {
        // The saved row was held for cells that might follow without a new row definition. A new
        // definition ends that, and the row is released unless it was in the document before the
        // read.
        if (RowRecord* saved = RowOf(rec, st->savedRow); saved && !(saved->flags & ROW_PRE_EXISTING)) saved->inUse = 0;
        st->savedRow = st->savedCell = st->savedLastCell = 0;
    }
    if (st->flags & RTFF_ROWDEF_A) {
        // A second \trowd for the same row redefines its cells in order.
        rec->rtfLastCell = 0;
        // Properties gathered for a cell that never got its boundary must not leak into the
        // redefined cells.
        ResetCellProps(g);
        st->flags |= RTFF_ROWDEF_B;
        return 1;
    }
    if (!RowOf(rec, rec->rtfCurRow)) {
        const int row = AllocRow(rec);
        if (row <= 0) {
            ReportError(rec, MSG_ROW_TABLE_FULL, "CopyRtfRow");
            st->flags |= RTFF_ROWS_FULL;
            return 1;
        }
        RowRecord& r = rec->rowTable[row];
        r.inUse = 1;
        // -1 marks an empty cell list and missing neighbours; index lookups reject it just as they
        // reject 0.
        r.firstCell = r.lastCell = -1;
        r.prevRow = r.nextRow = -1;
        rec->rtfCurRow = row;
    } else {
        RowRecord* r = RowOf(rec, rec->rtfCurRow);
        int cell = r->firstCell;
        // Drops the cells copied from the row before, since this definition brings its own. Cells
        // that existed before the read stay. The next index and the last-cell test are taken
        // before unlinking, which may change both, and the step count bounds the walk if the links
        // form a loop.
        for (int steps = 0; steps < rec->cellCount && CellOf(rec, cell); ++steps) {
            const int next = rec->cellTable[cell].nextCell;
            const bool last = cell == r->lastCell;
            if (!(rec->cellTable[cell].flags & CELL_PRE_EXISTING)) UnlinkCell(rec, cell);
            if (last) break;
            cell = next;
        }
        if (!CellOf(rec, r->firstCell)) {
            // With no cell left, the row starts again from default properties, but its neighbours
            // are put back so that it keeps its place in the chain of rows.
            const int prev = r->prevRow, next = r->nextRow;
            *r = RowRecord{};
            r->inUse = 1;
            r->firstCell = r->lastCell = -1;
            r->prevRow = prev;
            r->nextRow = next;
        }
    }
    rec->rtfCurCell = rec->rtfLastCell = 0;
    // When pasting, the first new cell is linked after the cell at the insertion column; otherwise
    // 0 makes it the first of the row.
    if (PastingIntoRow(rec, st, rec->rtfCurRow)) rec->rtfLastCell = CellAtTargetColumn(rec, st, rec->rtfCurRow);
    ResetCellProps(g);
    st->flags |= RTFF_ROWDEF_A;
    st->rowDefStarted = 1;
    return 1;
}

int AddRtfCellDef(InstanceRecord* rec, RtfReadState* st) {
    if (Exhausted(st) || !rec->rowTable || !rec->cellTable) return 1;
    RtfGroup* g = TopRtfGroup(st);
    if (!RowOf(rec, rec->rtfCurRow)) {
        // A boundary may come with no current row. The saved row is then taken back together with
        // its cell positions; if there is none, this is the one case that returns 0.
        if (!RowOf(rec, st->savedRow)) return ReportError(rec, MSG_CELL_WITHOUT_ROW, nullptr), 0;
        rec->rtfCurRow = st->savedRow;
        rec->rtfCurCell = st->savedCell;
        rec->rtfLastCell = st->savedLastCell;
        st->savedRow = st->savedCell = st->savedLastCell = 0;
    }
    const int rowId = rec->rtfCurRow;
    RowRecord* row = RowOf(rec, rowId);
    int cellId = 0;
    bool made = false;
    if (st->flags & RTFF_ROWDEF_B) {
        const CellRecord* last = CellOf(rec, rec->rtfLastCell);
        // During a redefinition the existing cells are reused in order, starting from the first
        // when none has been handled yet. If the row has three cells and four boundaries arrive,
        // the fourth finds no next cell and is allocated below.
        const int next = last ? (rec->rtfLastCell == row->lastCell ? 0 : last->nextCell) : row->firstCell;
        if (CellOf(rec, next)) cellId = next;
    }
    if (!cellId) {
        cellId = AllocCell(rec, 0);
        row = RowOf(rec, rowId);  // the tables may have moved
        if (cellId <= 0 || !row) {
            ReportError(rec, MSG_CELL_TABLE_FULL, "AddRtfCellDef");
            st->flags |= RTFF_CELLS_FULL;
            return 1;
        }
        CellRecord& c = rec->cellTable[cellId];
        c.inUse = 1;
        c.row = rowId;
        c.cellMargin = row->gap;
        c.firstLine = c.lastLine = -1;
        c.rowSpan = c.colSpan = 1;
        made = true;
    }
    CellRecord& c = rec->cellTable[cellId];
    c.borderSides = 0;
    int* widths[4] = {&c.borderTop, &c.borderBottom, &c.borderLeft, &c.borderRight};
    // Bit i of borderSides matches entry i of widths. Group widths 0, 15, 0, 15 set bits 1 and 3,
    // giving 10, for bottom and right. Each width is zeroed once used, so it does not carry over
    // to the next cell.
    for (int i = 0; i < 4; ++i) {
        *widths[i] = g->borderWidth[4 + i];
        if (g->borderWidth[4 + i]) c.borderSides |= 1u << i;
        g->borderWidth[4 + i] = 0;
    }
    c.shading = g->cellShading;
    c.bkColor = g->cellBkColor;
    g->cellShading = 0;
    g->cellBkColor = COLOR_NONE;
    // Only the bits in 0x7000 come from the group; the others, which a reused cell may already
    // hold, are kept.
    c.flags = (c.flags & ~0x7000u) | (g->cellFlags & 0x7000u);
    g->cellFlags &= ~0x7000u;
    // The current cell moves only if it is not in this row, so it stays on the first cell defined
    // while later boundaries arrive.
    if (!CellOf(rec, rec->rtfCurCell) || rec->cellTable[rec->rtfCurCell].row != rowId) rec->rtfCurCell = cellId;
    const int boundary = st->param;
    if (made) {
        const CellRecord* prev = CellOf(rec, rec->rtfLastCell);
        LinkCellInRow(rec, cellId, prev ? rec->rtfLastCell : -1, rowId, 'A');
        row = RowOf(rec, rowId);
        c.x = prev ? prev->x + prev->width : row->indent;
        // Boundaries are absolute positions. With indent and indentAdjust both 108, boundary 2880
        // gives x 108 and width 2880; boundary 5000 then gives x 2988 and width 2120. In a row
        // that existed before, x is not on the scale of the incoming boundaries, so the width is
        // the distance from the previous boundary.
        const long long width = (row->flags & ROW_PRE_EXISTING)
                                    ? (long long)boundary - st->rowLeft
                                    : (long long)row->indentAdjust + boundary - c.x;
        // A boundary at or left of the one before would give a cell no width.
        c.width = int(std::clamp<long long>(width, 1, 0x7FFFFFFF));
    }
    st->rowLeft = boundary;
    rec->rtfLastCell = cellId;
    // The merge words apply to one cell, so each flag is cleared on use. The fold itself waits for
    // CopyRtfRow, which leaves this cell separate until its row is closed.
    if (st->flags & RTFF_CLMRG) {
        c.flags |= CELL_MERGE_PREV;
        st->flags &= ~RTFF_CLMRG;
    }
    if (st->flags2 & RTFF2_CLVMRG) {
        c.flags |= CELL_VMERGED;
        st->flags2 &= ~RTFF2_CLVMRG;
    }
    return 1;
}

int CopyRtfRow(InstanceRecord* rec, RtfReadState* st) {
    if (Exhausted(st) || !rec->rowTable || !rec->cellTable) return 1;
    CommonStart(rec, st);
    if (!RowOf(rec, rec->rtfCurRow)) return BeginRtfRowDef(rec, st);
    const int closedId = rec->rtfCurRow;
    const bool pasting = PastingIntoRow(rec, st, closedId);
    int nextId = rec->rowTable[closedId].nextRow;
    if (!RowOf(rec, nextId)) nextId = 0;
    if (pasting && !nextId) st->stopReading = 1;  // the pasted rows run past the table
    const bool made = !nextId;
    if (made) {
        nextId = AllocRow(rec);
        if (nextId <= 0) {
            ReportError(rec, MSG_ROW_TABLE_FULL, "CopyRtfRow");
            st->flags |= RTFF_ROWS_FULL;
            return 1;
        }
    }
    rec->rtfCurRow = nextId;
    // Fetched after AllocRow, which may have moved the row table.
    RowRecord* closed = &rec->rowTable[closedId];
    // If the next row was already in the document, it receives the pasted cells and keeps its own
    // properties and links; otherwise it is overwritten with a copy of the closed row.
    const bool pasteIntoNext = pasting && !made && (rec->rowTable[nextId].flags & ROW_PRE_EXISTING);
    if (!pasteIntoNext) {
        RowRecord copy = *closed;
        copy.flags &= ~ROW_PRE_EXISTING;
        copy.prevRow = closedId;
        copy.nextRow = -1;
        copy.firstCell = copy.lastCell = -1;
        copy.inUse = 1;
        rec->rowTable[nextId] = copy;
        closed = &rec->rowTable[closedId];
        closed->nextRow = nextId;
    }

    // The cells of the closed row that this read made, in order.
    int walk = closed->firstCell;
    // Skips existing cells ahead of the pasted ones.
    for (int steps = 0; steps < rec->cellCount && CellOf(rec, walk); ++steps) {
        if (!(rec->cellTable[walk].flags & CELL_PRE_EXISTING)) break;
        if (walk == closed->lastCell) {
            walk = closed->firstCell;  // every cell existed: all are walked
            break;
        }
        walk = rec->cellTable[walk].nextCell;
    }
    int after = pasteIntoNext ? CellAtTargetColumn(rec, st, nextId) : 0;
    rec->rtfCurCell = rec->rtfLastCell = 0;
    bool first = true;
    for (int steps = 0; steps < rec->cellCount && CellOf(rec, walk); ++steps) {
        closed = &rec->rowTable[closedId];
        // Both values are read before the fold, which can free this cell and change the row's last
        // cell.
        const bool lastOfRow = walk == closed->lastCell;
        const int nextWalk = rec->cellTable[walk].nextCell;
        // The copied cells form one run: in a row of existing, new, new, existing, the two new
        // cells are copied and the walk ends at the fourth.
        if (!first && (rec->cellTable[walk].flags & CELL_PRE_EXISTING)) break;
        const int copyId = AllocCell(rec, 0);
        if (copyId <= 0) {
            ReportError(rec, MSG_CELL_TABLE_FULL, "CopyRtfRow");
            st->flags |= RTFF_CELLS_FULL;
            break;
        }
        // The copy keeps the merge mark: a row that repeats this one folds alike.
        CopyCellRecord(rec, walk, copyId);
        CellRecord& copy = rec->cellTable[copyId];
        copy.inUse = 1;
        copy.row = nextId;
        // Spans restart at 1 because folding counts them up again when the copied row is closed in
        // its turn.
        copy.rowSpan = copy.colSpan = 1;
        copy.flags &= ~CELL_PRE_EXISTING;
        copy.firstLine = copy.lastLine = -1;
        // Links after the last copy; the first copy goes after the insertion cell or, with -1,
        // opens the row.
        const int ref = rec->rtfLastCell ? rec->rtfLastCell : (after ? after : -1);
        LinkCellInRow(rec, copyId, ref, nextId, 'A');
        if (first) rec->rtfCurCell = copyId;
        rec->rtfLastCell = copyId;
        first = false;
        // A cell merged with the one before is folded into it now that its row is closed.
        if (rec->cellTable[walk].flags & CELL_MERGE_PREV) {
            // The copy has been taken by now, so clearing the mark and folding affect the closed
            // row alone.
            rec->cellTable[walk].flags &= ~CELL_MERGE_PREV;
            FoldIntoPrevious(rec, walk);
        }
        if (lastOfRow) break;
        walk = nextWalk;
    }
    if (pasteIntoNext) {
        const CellRecord* cur = CellOf(rec, rec->rtfCurCell);
        st->insertAfterCell = cur && CellOf(rec, cur->prevCell) ? cur->prevCell : rec->rowTable[closedId].lastCell;
    } else {
        // A negative column ends the paste mode, as PastingIntoRow requires 0 or more.
        st->targetColumn = -1;
    }
    st->rowLeft = 0;
    return 1;
}
