/*
 * Takes two cells as one table only when they are the same nonzero cell, and reports no cell
 * block.
 */
#include "foundation/instance.h"
#include "tables/tables.h"

int IsSameTable(InstanceRecord* rec, int cellA, int cellB) { return cellA != 0 && cellA == cellB; }

int IsCellBlock(InstanceRecord* rec) { return 0; }

int AdjustCellBlockSelection(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol,
                             int moveCaret) {
    return 0;
}
