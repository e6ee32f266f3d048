/*
 * Gives fixed answers to table questions, with a row counting as both the first and the last of
 * its table; only IsSameTable looks at its arguments.
 */
#include "foundation/instance.h"
#include "tables/tables.h"

int SelectNextCell(InstanceRecord* rec) { return 1; }
// Cells 5 and 5 match, 5 and 6 do not, and neither do 0 and 0.
int IsSameTable(InstanceRecord* rec, int cellA, int cellB) { return cellA != 0 && cellA == cellB; }
int IsCellBlock(InstanceRecord* rec) { return 0; }
int AdjustCellBlockSelection(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol, int moveCaret) {
    return 0;
}
int SelectPrevCell(InstanceRecord* rec) { return 1; }
int IsTableStartRow(InstanceRecord* rec, int row) { return 1; }
int IsTableEndRow(InstanceRecord* rec, int row) { return 1; }
int GetCellColumn(InstanceRecord* rec, int cell) { return 0; }
int GetCellAtColumn(InstanceRecord* rec, int row, int column) { return 0; }
