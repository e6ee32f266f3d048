// Row and cell definitions as RTF.

#include <algorithm>

#include "foundation/instance.h"
#include "interchange/rtf/rtf_writer.h"
#include "tables/tables.h"

namespace {

// Writes the definition of a table row as RTF control words, followed by one group of words for
// each cell. WriteRtfRowDef is the entry for a row: it skips a definition that equals that of the
// previous row, otherwise writes the row words and walks the linked cells, handing each to
// WriteRtfCellDef. Both return 0 as soon as a word cannot be written, and 1 otherwise, including
// when there is no such row or cell. Positions are written with the row's indentAdjust taken off,
// which is the reverse of what the reader does.
RowRecord* RowAt(InstanceRecord* rec, int row) {
    return row > 0 && row < rec->rowCount && rec->rowTable && rec->rowTable[row].inUse ? &rec->rowTable[row] : nullptr;
}
CellRecord* CellAt(InstanceRecord* rec, int cell) {
    return cell > 0 && cell < rec->cellCount && rec->cellTable && rec->cellTable[cell].inUse ? &rec->cellTable[cell]
                                                                                              : nullptr;
}


// Widths of sides that are switched off are ignored: with sides equal to 1, only the first entry
// is compared.
bool SameBorders(uint32_t sides, const int a[4], const int b[4]) {
    for (int i = 0; i < 4; ++i)
        if ((sides & (1u << i)) && a[i] != b[i]) return false;
    return true;
}

// Whether a row repeats the definition of the row before it, cell for cell.
bool RepeatsPrevious(InstanceRecord* rec, const RowRecord& row) {
    const RowRecord* prev = RowAt(rec, row.prevRow);
    if (!prev || prev->flags != row.flags || prev->gap != row.gap || prev->indent != row.indent ||
        prev->indentAdjust != row.indentAdjust || prev->rowHeight != row.rowHeight ||
        prev->htmlTableWidth != row.htmlTableWidth || prev->borderSides != row.borderSides)
        return false;
    const int rb[4] = {row.borderTop, row.borderBottom, row.borderLeft, row.borderRight};
    const int pb[4] = {prev->borderTop, prev->borderBottom, prev->borderLeft, prev->borderRight};
    if (!SameBorders(row.borderSides, rb, pb)) return false;
    // Walks both rows in step. They match if both are empty, or if every pair of cells agrees and
    // both reach their last cell at the same step; two cells against three is a difference.
    int a = row.firstCell, b = prev->firstCell;
    for (int steps = 0; steps < rec->cellCount; ++steps) {
        const CellRecord* ca = CellAt(rec, a);
        const CellRecord* cb = CellAt(rec, b);
        if (!ca || !cb) return !ca && !cb;
        const int wa[4] = {ca->borderTop, ca->borderBottom, ca->borderLeft, ca->borderRight};
        const int wb[4] = {cb->borderTop, cb->borderBottom, cb->borderLeft, cb->borderRight};
        // Flags are compared only in the bits of 0x3010, so cells that differ in other marks, such
        // as a selection mark outside that mask, still count as equal.
        if (ca->x != cb->x || ca->width != cb->width || ca->borderSides != cb->borderSides ||
            ca->shading != cb->shading || ca->bkColor != cb->bkColor || ca->rowSpan != cb->rowSpan ||
            ca->colSpan != cb->colSpan || ((ca->flags ^ cb->flags) & 0x3010) || !SameBorders(ca->borderSides, wa, wb))
            return false;
        if (a == row.lastCell || b == prev->lastCell) return a == row.lastCell && b == prev->lastCell;
        a = ca->nextCell;
        b = cb->nextCell;
    }
    // Reached when the step limit runs out before either row ends; the row then counts as
    // different and is written in full.
    return false;
}

// Each active side gives its own word, then the line style, then the width. Sides equal to 5 with
// widths 15 and 30 for top and left write the top word, brdrs, brdrw15, then the left word, brdrs,
// brdrw30.
int BorderWords(InstanceRecord* rec, RtfWriteState* s, uint32_t sides, const int widths[4], const char* const words[4]) {
    for (int i = 0; i < 4; ++i)
        if ((sides & (1u << i)) && (!RtfWord(rec, s, words[i]) || !RtfWord(rec, s, "brdrs") || !RtfWord(rec, s, "brdrw", widths[i])))
            return 0;
    return 1;
}

}  // namespace

int WriteRtfCellDef(InstanceRecord* rec, RtfWriteState* s, int cellId) {
    const CellRecord* cell = CellAt(rec, cellId);
    if (!cell) return 1;
    const RowRecord* row = RowAt(rec, cell->row);
    const int adjust = row ? row->indentAdjust : 0;
    const char* align = (cell->flags & CELL_VALIGN_CENTER) ? "clvertalc" : (cell->flags & CELL_VALIGN_BOTTOM) ? "clvertalb" : "clvertalt";
    if (!RtfWord(rec, s, align)) return 0;
    // The first cell of a vertical merge is known by its row span, and the cells below it by their
    // flag, so a flagged cell is never written as a start.
    if (cell->rowSpan >= 2 && !(cell->flags & CELL_VMERGED) && !RtfWord(rec, s, "clvmgf")) return 0;
    if ((cell->flags & CELL_VMERGED) && !RtfWord(rec, s, "clvmrg")) return 0;
    if (cell->colSpan >= 2 && !RtfWord(rec, s, "clmgf")) return 0;
    static const char* const kSides[4] = {"clbrdrt", "clbrdrb", "clbrdrl", "clbrdrr"};
    const int widths[4] = {cell->borderTop, cell->borderBottom, cell->borderLeft, cell->borderRight};
    if (!BorderWords(rec, s, cell->borderSides, widths, kSides)) return 0;
    // RTF expects shading in hundredths of a percent, so a value of 25 is written as 2500.
    if (cell->shading >= 1 && !RtfWord(rec, s, "clshdng", (long long)cell->shading * 100)) return 0;
    // White is left out unless the flag says the colour was set explicitly.
    if ((cell->bkColor != 0xFFFFFF || (cell->flags & CELL_BK_COLOR)) &&
        !RtfWord(rec, s, "clcbpat", RtfColorNumber(s, cell->bkColor)))
        return 0;
    // An x of 108, a width of 2880 and an adjustment of 108 give 2880. In RTF, cellx ends the
    // definition of a cell, so the properties have to come before it.
    const long long right = (long long)cell->x + cell->width - adjust;
    if (!RtfWord(rec, s, "cellx", right)) return 0;
    // A span of 3 adds two merged cells at the same boundary; a reader that folds them gets the
    // span back by counting.
    for (int i = 1; i < std::min(cell->colSpan, MAX_SPAN); ++i)
        if (!RtfWord(rec, s, "clmrg") || !RtfWord(rec, s, "cellx", right)) return 0;
    return 1;
}

int WriteRtfRowDef(InstanceRecord* rec, RtfWriteState* s, int firstCell) {
    CellRecord* first = CellAt(rec, firstCell);
    RowRecord* row = first ? RowAt(rec, first->row) : nullptr;
    if (!row) return 1;
    // In RTF a row without a new definition takes the last one given. The shortcut is not used
    // when whole rows are asked for or a block of cells is written, as the reader of that output
    // may not have the previous definition.
    if (!(s->flags & RTFW_WHOLE_ROWS) && !s->cellBlock && RepeatsPrevious(rec, *row)) {
        rec->rtfOpenTable = 1;
        return 1;
    }
    if (!RtfWord(rec, s, "trowd")) return 0;
    if ((row->flags & ROW_CENTER) && !RtfWord(rec, s, "trqc")) return 0;
    if (!(row->flags & ROW_CENTER) && (row->flags & ROW_RIGHT) && !RtfWord(rec, s, "trqr")) return 0;
    if (!RtfWord(rec, s, "trgaph", row->gap) || !RtfWord(rec, s, "trleft", (long long)row->indent - row->indentAdjust)) return 0;
    // Negative heights are written too; RTF takes them as exact rather than minimum heights.
    if (row->rowHeight != 0 && !RtfWord(rec, s, "trrh", row->rowHeight)) return 0;
    if ((row->flags & ROW_HEADER) && !RtfWord(rec, s, "trhdr")) return 0;
    static const char* const kSides[4] = {"trbrdrt", "trbrdrb", "trbrdrl", "trbrdrr"};
    const int widths[4] = {row->borderTop, row->borderBottom, row->borderLeft, row->borderRight};
    if (!BorderWords(rec, s, row->borderSides, widths, kSides)) return 0;

    // A selection stops at the cell of its last line, when that cell is in this row.
    int stopCell = 0;
    // Without such a cell stopCell stays 0, which matches no id in the loop, so the row runs to
    // its last cell.
    if (s->mode > RTFW_DOC_MEMORY && rec->hilightType != SEL_NONE) {
        const LineRecord* last = LineAt(rec, rec->hilightEndLine);
        const CellRecord* c = last ? CellAt(rec, last->cell) : nullptr;
        if (c && c->row == first->row) stopCell = last->cell;
    }
    int x = row->indent;
    for (int id = firstCell, steps = 0; id > 0 && steps < rec->cellCount; ++steps) {
        CellRecord* cell = CellAt(rec, id);
        if (!cell || cell->row != first->row) break;
        // A block of cells ends at the first unselected cell; later ones are not looked at.
        if (s->cellBlock && !(cell->flags & CELL_WRITE_SELECTED)) break;
        // The cell borrows the running position and gets its own back before a failure is
        // returned. If the first cell written is at 5000 with width 1000 and the row's indent is
        // 108, it is written as running from 108 to 1108, and the next one starts at 1108.
        const int savedX = cell->x;
        cell->x = x;  // a partial row starts at the row's indent
        const int ok = WriteRtfCellDef(rec, s, id);
        cell->x = savedX;
        if (!ok) return 0;
        x += cell->width;
        if (id == stopCell || id == row->lastCell) break;
        id = cell->nextCell;
    }
    rec->rtfOpenTable = 1;
    // The request for a full definition is used up by this row, so a following row that repeats it
    // can be skipped.
    s->flags &= ~RTFW_WHOLE_ROWS;
    return 1;
}
