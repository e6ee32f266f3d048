#pragma once

// What other subsystems may call of tables, and the block of the instance
// record that they own.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

// Re-derives the row and cell links from the lines.
int RepairTables(InstanceRecord* rec);

// One table row; stored raw (104 bytes).
struct RowRecord {
    int inUse;
    int htmlTableWidth;
    int firstCell;
    int lastCell;
    int spaceBefore;
    int height;
    int prevRow;
    int nextRow;
    int indent;
    uint32_t flags;
    int gap;
    uint32_t borderSides;
    int borderTop;
    int borderBottom;
    int borderLeft;
    int borderRight;
    int firstFrame;
    int lastFrame;
    int indentAdjust;
    int rowHeight;
    int leftPx;
    int minHeight;
    int reserved[4];
};
static_assert(sizeof(RowRecord) == 104, "RowRecord is stored raw");

// One table cell; stored raw (92 bytes).
struct CellRecord {
    int inUse;
    int row;
    int nextCell;
    int prevCell;
    int x;
    int width;
    uint32_t borderSides;
    int borderTop;
    int borderBottom;
    int borderLeft;
    int borderRight;
    int cellMargin;
    int reserved1;
    int firstLine;
    int lastLine;
    int shading;
    uint32_t flags;
    int rowSpan;
    int colSpan;
    COLORREF bkColor;
    int htmlWidth;
    int reserved2[2];
};
static_assert(sizeof(CellRecord) == 92, "CellRecord is stored raw");

// Cache of the aligned cells above and below, parallel to the cell table.
struct CellNeighbours {
    int cellAbove;
    int cellBelow;
};

struct TableStore {
    RowRecord* rowTable;
    CellRecord* cellTable;
    HGLOBAL rowTableMem;
    HGLOBAL cellTableMem;
    CellNeighbours* cellNeighbours;
    int rowCount;
    int cellCount;
    int rowCapacity;
    int cellCapacity;
    int cellFreeHint;
    int newTableRows;
    int newTableCols;
    uint8_t cellChar;  // cell end character
    unsigned char cellMarkGlyph;
    int showTableGrid;
};

// Table commands.  A negative or zero count or range asks in the command's dialog.
extern "C" int WINAPI VyrCreateTable(HWND window, int rows, int columns, int repaint);
extern "C" int WINAPI VyrInsertTableRow(HWND window, int repaint);
extern "C" int WINAPI VyrInsertTableCol(HWND window, int repaint);
extern "C" int WINAPI VyrSplitCell(HWND window, int repaint);
int MergeSelectedCells(InstanceRecord* rec);
extern "C" int WINAPI VyrDeleteCells(HWND window, int range);
extern "C" int WINAPI VyrRowPosition(HWND window, int range, int position);
extern "C" int WINAPI VyrCellBorder(HWND window, int range, int width);
extern "C" int WINAPI VyrCellShading(HWND window, int range, int shading);
extern "C" int WINAPI VyrRowHeight(HWND window, int range, int height);
extern "C" int WINAPI VyrCellVertAlign(HWND window, int range, int align);
extern "C" int WINAPI VyrSelectCol(HWND window, int repaint);
int ToggleTableGrid(InstanceRecord* rec);

// Whether two cells lie in one table (0 when either is 0).
int IsSameTable(InstanceRecord* rec, int cellA, int cellB);
// The selection is a block of whole cells of one table.
int IsCellBlock(InstanceRecord* rec);
// Widens a character block to whole cells; 1 when it changed.
int AdjustCellBlockSelection(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol,
                             int moveCaret);
