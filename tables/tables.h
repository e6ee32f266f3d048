#pragma once

// What other subsystems may call of tables, and the block of the instance
// record that they own.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/vyr.h"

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
static_assert(offsetof(RowRecord, htmlTableWidth) == 4 && offsetof(RowRecord, firstCell) == 8 &&
                  offsetof(RowRecord, lastCell) == 12 && offsetof(RowRecord, spaceBefore) == 16 &&
                  offsetof(RowRecord, height) == 20 && offsetof(RowRecord, prevRow) == 24 &&
                  offsetof(RowRecord, nextRow) == 28 && offsetof(RowRecord, indent) == 32 &&
                  offsetof(RowRecord, flags) == 36 && offsetof(RowRecord, gap) == 40 &&
                  offsetof(RowRecord, borderSides) == 44 && offsetof(RowRecord, borderTop) == 48 &&
                  offsetof(RowRecord, borderBottom) == 52 && offsetof(RowRecord, borderLeft) == 56 &&
                  offsetof(RowRecord, borderRight) == 60 && offsetof(RowRecord, firstFrame) == 64 &&
                  offsetof(RowRecord, lastFrame) == 68 && offsetof(RowRecord, indentAdjust) == 72 &&
                  offsetof(RowRecord, rowHeight) == 76 && offsetof(RowRecord, leftPx) == 80 &&
                  offsetof(RowRecord, minHeight) == 84 && offsetof(RowRecord, reserved) == 88,
              "RowRecord layout");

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
static_assert(offsetof(CellRecord, row) == 4 && offsetof(CellRecord, nextCell) == 8 &&
                  offsetof(CellRecord, prevCell) == 12 && offsetof(CellRecord, x) == 16 &&
                  offsetof(CellRecord, width) == 20 && offsetof(CellRecord, borderSides) == 24 &&
                  offsetof(CellRecord, borderTop) == 28 && offsetof(CellRecord, borderBottom) == 32 &&
                  offsetof(CellRecord, borderLeft) == 36 && offsetof(CellRecord, borderRight) == 40 &&
                  offsetof(CellRecord, cellMargin) == 44 && offsetof(CellRecord, reserved1) == 48 &&
                  offsetof(CellRecord, firstLine) == 52 && offsetof(CellRecord, lastLine) == 56 &&
                  offsetof(CellRecord, shading) == 60 && offsetof(CellRecord, flags) == 64 &&
                  offsetof(CellRecord, rowSpan) == 68 && offsetof(CellRecord, colSpan) == 72 &&
                  offsetof(CellRecord, bkColor) == 76 && offsetof(CellRecord, htmlWidth) == 80 &&
                  offsetof(CellRecord, reserved2) == 84,
              "CellRecord layout");

// Cache of the aligned cells above and below, parallel to the cell table.
struct CellNeighbours {
    int cellAbove;
    int cellBelow;
};
static_assert(sizeof(CellNeighbours) == 8, "one pair per cell");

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

// Row flags (RowRecord::flags).
constexpr uint32_t ROW_CENTER = 0x1;
constexpr uint32_t ROW_RIGHT = 0x2;
constexpr uint32_t ROW_HEADER = 0x4;
constexpr uint32_t ROW_LEFT = 0x400;
constexpr uint32_t ROW_PRE_EXISTING = 0x4000;
constexpr uint32_t ROW_TABLE_START = 0x8000;

// Cell flags (CellRecord::flags).
constexpr uint32_t CELL_MARKED = 0x1;
constexpr uint32_t CELL_MARKED_DERIVED = 0x2;
constexpr uint32_t CELL_MERGE_PREV = 0x4;
constexpr uint32_t CELL_HTML_AUTO = 0x8;
constexpr uint32_t CELL_VMERGED = 0x10;
constexpr uint32_t CELL_SPAN_CREATED = 0x40;
constexpr uint32_t CELL_HTML_FIXED = 0x100;
constexpr uint32_t CELL_HTML_PERCENT = 0x200;
constexpr uint32_t CELL_PRE_EXISTING = 0x400;
constexpr uint32_t CELL_WRITE_SELECTED = 0x800;
constexpr uint32_t CELL_VALIGN_CENTER = 0x1000;
constexpr uint32_t CELL_VALIGN_BOTTOM = 0x2000;
constexpr uint32_t CELL_VALIGN_MASK = 0x3000;
constexpr uint32_t CELL_BK_COLOR = 0x4000;
constexpr uint32_t CELL_MARKS = CELL_MARKED | CELL_MARKED_DERIVED;

// Border sides of rows and cells.
constexpr uint32_t BORDER_TOP = 1;
constexpr uint32_t BORDER_BOTTOM = 2;
constexpr uint32_t BORDER_LEFT = 4;
constexpr uint32_t BORDER_RIGHT = 8;

constexpr int CELL_DEFAULT_GAP = 60;
constexpr int CELL_DEFAULT_MARGIN = 60;
constexpr int CELL_MIN_SPLIT_WIDTH = 360;
constexpr int CELL_EDGE_TOLERANCE = 60;
constexpr int HTML_MAX_COLUMNS = 100;
constexpr int HTML_BORDER_TWIPS = 15;
// A span counts at most this many columns, so that sums of spans stay small.
constexpr int MAX_SPAN = 32767;
// Range code of the whole table (the others are the dialogs' button ids).
constexpr int RANGE_TABLE = 942;

// Slot management.  Ids are indexes; slot 0 is reserved in both tables.
int AllocRow(InstanceRecord* rec);  // -1 when memory runs out
// The same; collect 0 never frees rows or cells that no line names yet.
int AllocRowEx(InstanceRecord* rec, int collect);
int AllocCell(InstanceRecord* rec, int reclaim);  // -1 when memory runs out
void InitCell(InstanceRecord* rec, int cell);
void MarkUsedCells(InstanceRecord* rec);
void MarkUsedRows(InstanceRecord* rec);
void LinkCellInRow(InstanceRecord* rec, int cell, int refCell, int row, int where);
void CopyCellRecord(InstanceRecord* rec, int from, int to);
void UnlinkCell(InstanceRecord* rec, int cell);
void FreeCell(InstanceRecord* rec, int cell);
// Brings ids read from outside (records, line cell fields) within their
// tables; run after a native load and before every repair.
void ValidateTableRecords(InstanceRecord* rec);
// A cell (row) id inside its table and in use; slot 0 excluded.
bool IsValidCell(const InstanceRecord* rec, int cell);
bool IsValidRow(const InstanceRecord* rec, int row);
// The column span counted for a cell: 1 .. MAX_SPAN.
int CellSpan(const InstanceRecord* rec, int cell);

// Table commands.
int VyrSplitCell(InstanceRecord* rec);
int MergeSelectedCells(InstanceRecord* rec);
int ToggleTableGrid(InstanceRecord* rec);
// The cached first and last lines of every cell in use.
int IndexCellLines(InstanceRecord* rec);
int MeasureCellContent(InstanceRecord* rec, int cell, int* minTwips, int* maxTwips);
// The reference-device width of a character as the HTML layout measures it;
// tests put a fixed width in place.  Set before controls measure, never while
// they do, so it needs no lock.
typedef int (*CellCharWidthFn)(InstanceRecord* rec, int formatId, int ch, int lead);
extern CellCharWidthFn gCellCharWidth;

// Selects the cell after the cursor's cell; its result.
int SelectNextCell(InstanceRecord* rec);
int SelectPrevCell(InstanceRecord* rec);
// Whether two cells lie in one table (0 when either is 0).
int IsSameTable(InstanceRecord* rec, int cellA, int cellB);
// The selection is a block of whole cells of one table.
int IsCellBlock(InstanceRecord* rec);
// Widens a character block to whole cells; 1 when it changed.
int AdjustCellBlockSelection(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol, int moveCaret);
int IsTableStartRow(InstanceRecord* rec, int row);
int IsTableEndRow(InstanceRecord* rec, int row);
// Column of a cell counted with the spans (or the count) of the cells before it in its row.
int GetCellColumn(InstanceRecord* rec, int cell, int countSpans = 1);
// The cell of a row that covers a column; 0 when none.
int GetCellAtColumn(InstanceRecord* rec, int row, int column, int countSpans = 1);
int GetCellRightEdge(InstanceRecord* rec, int cell);
int GetRowWidth(InstanceRecord* rec, int row);
int FindCellAbove(InstanceRecord* rec, int cell, int exact);
int FindCellAboveByEdge(InstanceRecord* rec, int cell);
int FindCellBelowByEdge(InstanceRecord* rec, int cell);
int GetAlignedNeighbourCell(InstanceRecord* rec, int cell, int below);
int MatchAdjacentRow(InstanceRecord* rec, int cell, int below);
// Marks the cells of a range code (0, RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS, RANGE_TABLE).
int MarkCellRange(InstanceRecord* rec, int code);
int TableCursorBack(InstanceRecord* rec);
int TableCursorForward(InstanceRecord* rec);
int ComputeRowOffset(InstanceRecord* rec, int line, int frameArg, int available);
