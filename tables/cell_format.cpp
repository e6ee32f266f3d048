// The look of cells and rows: borders, shading, vertical alignment, colour,
// HTML width type and margins of cells; height, alignment and indent of rows;
// and cells and rows read and set by id.

#include <algorithm>
#include <climits>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "format/dialog_seam.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "tables/table_lines.h"
#include "tables/tables.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"
#include "ui/table_dialogs.h"

using namespace tables;

namespace {

// Names the attribute that SetCells writes; the kinds share its range, marking and repaint steps.
enum class Setter { Border, Shading, VertAlign, Color, WidthType };

// Border uses the four sides, where a negative width leaves that side alone. The other kinds use
// value: a shading percentage, alignment bits, a colour or width type bits.
struct CellValues {
    int top = 0, bottom = 0, left = 0, right = 0;
    int value = 0;
};

// Looks at the two ends only: a block that starts and ends outside cells does not count, even with
// a table between them.
bool TableBlock(InstanceRecord* rec) {
    return rec->hilightType == SEL_CHAR_BLOCK &&
           (LineCell(rec, rec->hilightBegLine) || LineCell(rec, rec->hilightEndLine));
}

// The marks are set by MarkCellRange, so this means something only after that call.
bool Marked(const CellRecord& c) { return c.inUse && (c.flags & CELL_MARKS); }

void ForEachMarked(InstanceRecord* rec, void (*apply)(CellRecord&, const CellValues&, int margin), const CellValues& v,
                   int margin) {
    // Starts at 1 because index 0 stands for no cell.
    for (int i = 1; i < rec->cellCount; ++i)
        if (Marked(rec->cellTable[i])) apply(rec->cellTable[i], v, margin);
}

// The dialog works on the carrier cell's own fields: run it, take what it
// wrote, and give the carrier its old values back.  The end code, or 0.
int AskCarrier(InstanceRecord* rec, Setter kind, int carrier, CellValues* v, int* margin) {
    // The carrier is cell 0 when a block touches a table but the caret is in no cell. The whole
    // record is saved, so a cancelled dialog leaves no trace, and a confirmed one reaches this
    // cell only through the marks like any other.
    CellRecord saved = rec->cellTable[carrier];
    CellRecord& c = rec->cellTable[carrier];
    int code = 0;
    switch (kind) {
        case Setter::Border:
            code = RunFormatDialog(rec, "CellBorderParam", CellBorderParam, carrier);
            v->top = c.borderTop;
            v->bottom = c.borderBottom;
            v->left = c.borderLeft;
            v->right = c.borderRight;
            *margin = c.cellMargin;
            break;
        case Setter::Shading:
            code = RunFormatDialog(rec, "CellShadingParam", CellShadingParam, carrier);
            v->value = c.shading;
            break;
        case Setter::VertAlign:
            code = RunFormatDialog(rec, "CellVertAlignParam", CellVertAlignParam, carrier);
            v->value = int(c.flags & CELL_VALIGN_MASK);
            break;
        case Setter::Color:
            code = RunFormatDialog(rec, "CellColorParam", CellColorParam, carrier);
            v->value = int(c.bkColor);
            break;
        case Setter::WidthType:
            // The width type travels both ways through dlgValue1, not through a field of the
            // carrier.
            rec->dlgValue1 = int(c.flags);
            code = RunFormatDialog(rec, "CellWidthFlagParam", CellWidthFlagParam, carrier);
            v->value = rec->dlgValue1;
            break;
    }
    rec->cellTable[carrier] = saved;
    return code;
}

int RangeCode(int range) {
    static const int kCodes[] = {RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS, RANGE_TABLE};
    // Ranges 1 to 4 select from the list in order, so 3 gives RANGE_ROWS. Anything else gives 0,
    // on which SetCells changes nothing.
    return range >= 1 && range <= 4 ? kCodes[range - 1] : 0;
}

// A positive range is applied directly; zero or less asks through the dialog. The result is 1 when
// the work is done and also when there is nothing to do or the user cancels; 0 means a refused
// width type or failed marking.
int SetCells(InstanceRecord* rec, Setter kind, int range, CellValues v, int repaint) {
    bool block = TableBlock(rec);
    int caret = LineCell(rec, rec->curLine);
    if (!rec->printView || (!caret && !block)) return 1;
    // A border on the whole table needs the caret in that table; a selected block alone is not
    // enough.
    if (kind == Setter::Border && range == 4 && !caret) return 1;
    // The caret cell's margin, or that of cell 0 without one, later limits the border widths and
    // is written to the marked cells. The border dialog may replace it.
    int margin = caret ? rec->cellTable[caret].cellMargin : rec->cellTable[0].cellMargin;
    int code;
    if (range > 0) {
        code = RangeCode(range);
        if (!code) return 1;
    } else {
        code = AskCarrier(rec, kind, caret, &v, &margin);
        // The dialog's end code doubles as the range to mark, so any other code, such as a cancel,
        // stops here before a cell is changed.
        if (code != RANGE_CELLS && code != RANGE_COLUMNS && code != RANGE_ROWS && code != RANGE_TABLE) return 1;
    }
    switch (kind) {
        case Setter::Shading:
            if (range > 0) v.value = std::clamp(v.value, 0, 100);
            break;
        case Setter::VertAlign:
            // Values other than centre and bottom fall back to 0, with neither bit set. This also
            // keeps stray bits out of the flags when the value is merged in.
            if (v.value != int(CELL_VALIGN_CENTER) && v.value != int(CELL_VALIGN_BOTTOM)) v.value = 0;
            break;
        case Setter::WidthType:
            // Refused before marking, so a bad type leaves marks and selection as they were.
            if (v.value != 0 && v.value != int(CELL_HTML_FIXED) && v.value != int(CELL_HTML_PERCENT)) return 0;
            break;
        default:
            break;
    }
    // Has to precede ForEachMarked, which finds its cells by these marks alone.
    if (!MarkCellRange(rec, code)) return 0;
    // Dropped only after the marking has run; a border change keeps the selection.
    if (kind != Setter::Border) rec->hilightType = SEL_NONE;
    switch (kind) {
        case Setter::Border:
            ForEachMarked(
                rec,
                [](CellRecord& c, const CellValues& v, int m) {
                    // With a margin of 30, a value of 50 is stored as 30 and sets the side's bit,
                    // 0 stores 0 and clears the bit, and -1 changes neither.
                    auto side = [&](int value, int& width, uint32_t bit) {
                        if (value < 0) return;
                        width = std::min(value, m);
                        if (value > 0)
                            c.borderSides |= bit;
                        else
                            c.borderSides &= ~bit;
                    };
                    side(v.top, c.borderTop, BORDER_TOP);
                    side(v.bottom, c.borderBottom, BORDER_BOTTOM);
                    side(v.left, c.borderLeft, BORDER_LEFT);
                    side(v.right, c.borderRight, BORDER_RIGHT);
                    // The margin is stored along with the widths it limited, so the marked cells
                    // all end up with the same one.
                    c.cellMargin = m;
                },
                v, margin);
            break;
        case Setter::Shading:
            ForEachMarked(
                rec, [](CellRecord& c, const CellValues& v, int) { c.shading = std::clamp(v.value, 0, 100); }, v, 0);
            break;
        case Setter::VertAlign:
            ForEachMarked(
                rec,
                [](CellRecord& c, const CellValues& v, int) {
                    // Clears the old alignment first, since the new bits are only added; the other
                    // flags stay.
                    c.flags = (c.flags & ~CELL_VALIGN_MASK) | uint32_t(v.value);
                },
                v, 0);
            break;
        case Setter::Color:
            ForEachMarked(
                rec, [](CellRecord& c, const CellValues& v, int) { c.bkColor = COLORREF(v.value); }, v, 0);
            break;
        case Setter::WidthType:
            ForEachMarked(
                rec,
                [](CellRecord& c, const CellValues& v, int) {
                    // The three type bits are cleared together so that an old type cannot linger
                    // beside the new one. A value of 0 therefore leaves the cell without a type.
                    c.flags &= ~(CELL_HTML_AUTO | CELL_HTML_FIXED | CELL_HTML_PERCENT);
                    c.flags |= uint32_t(v.value);
                    if (v.value == int(CELL_HTML_PERCENT)) c.flags |= CELL_HTML_AUTO;
                    // A fixed type freezes the present width: a cell 2000 wide gets htmlWidth
                    // 2000. Percent and no type store 0.
                    c.htmlWidth = v.value == int(CELL_HTML_FIXED) ? c.width : 0;
                },
                v, 0);
            break;
    }
    // Done whether or not a repaint is asked for, so a caller can make several changes and paint
    // with the last one.
    ClearSegmentCache(rec, 1);
    ++rec->modifyCount;
    if (repaint) {
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

// The rows a row setter acts on: every row of the caret's table, or the rows of the marked cells.
bool SelectedRows(InstanceRecord* rec, int allRows, std::vector<int>* rows) {
    // Needed only for the whole table; otherwise the rows come from the marked cells.
    int caretRow = RowOfCell(rec, LineCell(rec, rec->curLine));
    if (allRows) {
        ForEachTableRow(rec, caretRow, [&](int r) {
            rows->push_back(r);
            return true;
        });
        return true;
    }
    // Code 0 passes no explicit range; the marks that result decide the rows.
    if (!MarkCellRange(rec, 0)) return false;
    // Indexed by row number, so a row is listed once however many of its cells are marked: two
    // marked cells of row 2 add a single 2.
    std::vector<char> seen(rec->rowCount, 0);
    for (int i = 1; i < rec->cellCount; ++i) {
        int r = Marked(rec->cellTable[i]) ? RowOfCell(rec, i) : 0;
        if (r && !seen[r]) {
            seen[r] = 1;
            rows->push_back(r);
        }
    }
    return true;
}

// A height of -1 asks through the dialog; another value is stored in the rows as given. A
// cancelled dialog or a caret outside a valid cell returns 1 with nothing changed.
int RowHeight(InstanceRecord* rec, int height, int allRows, int repaint) {
    if (!rec->printView || !IsValidCell(rec, LineCell(rec, rec->curLine))) return 1;
    if (height == -1) {
        int row = RowOfCell(rec, LineCell(rec, rec->curLine));
        // dlgValue1 carries the present height into the dialog and the chosen one out, so it is
        // read again after the dialog ends.
        rec->dlgValue1 = row ? Row(rec, row).rowHeight : 0;
        int code = RunFormatDialog(rec, "RowHeightParam", RowHeightParam, rec->dlgValue1);
        if (code != RANGE_TABLE_ROWS && code != RANGE_ROWS) return 1;
        // The user's choice of range replaces the caller's argument.
        allRows = code == RANGE_TABLE_ROWS;
        height = rec->dlgValue1;
    }
    ++rec->modifyCount;
    std::vector<int> rows;
    if (!SelectedRows(rec, allRows, &rows)) return 0;
    for (int r : rows) Row(rec, r).rowHeight = height;
    if (repaint) {
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

// align holds row flag bits, not an ordinal. Only when both align and indent are 0 does the dialog
// open.
int RowPosition(InstanceRecord* rec, int align, int indent, int allRows, int repaint) {
    if (!rec->printView || !IsValidCell(rec, LineCell(rec, rec->curLine))) return 1;
    if (align == 0 && indent == 0) {
        int row = RowOfCell(rec, LineCell(rec, rec->curLine));
        uint32_t flags = row ? Row(rec, row).flags : 0;
        // One byte serves as the dialog's input and answer: 1 for centre, 2 for right, 0 for left.
        // Centre wins if both bits are set.
        gScratchText[0] = char((flags & ROW_CENTER) ? 1 : (flags & ROW_RIGHT) ? 2 : 0);
        int code = RunFormatDialog(rec, "RowPositionParam", RowPositionParam, 0);
        if (code != RANGE_TABLE_ROWS && code != RANGE_ROWS) return 1;
        allRows = code == RANGE_TABLE_ROWS;
        int chosen = static_cast<unsigned char>(gScratchText[0]);
        align = chosen == 1 ? int(ROW_CENTER) : chosen == 2 ? int(ROW_RIGHT) : int(ROW_LEFT);
    }
    // An indent goes with left alignment only: ROW_CENTER with an indent of 200 is stored as
    // ROW_LEFT with 200.
    if (indent != 0) align = int(ROW_LEFT);
    ++rec->modifyCount;
    LowerDirtyLine(rec, rec->curLine);
    std::vector<int> rows;
    if (!SelectedRows(rec, allRows, &rows)) return 0;
    for (int r : rows) {
        RowRecord& row = Row(rec, r);
        row.flags = (row.flags & ~(ROW_CENTER | ROW_RIGHT)) | uint32_t(align);
        // After the dialog indent is still 0, so choosing a position there also removes an earlier
        // indent.
        row.indent = indent;
    }
    if (repaint) {
        // The layout is redone before painting, so that the window shows the rows at their new
        // place; without repaint neither happens.
        Repaginate(rec, 0, 1, 0, 1);
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

// The gate for the functions that work by id: a record comes back only in page mode and with both
// tables present, so callers can index them without further null tests.
InstanceRecord* PageModeRecord(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec && rec->pageMode && rec->cellTable && rec->rowTable ? rec : nullptr;
}

// Unlike the marking loops this accepts cell 0, provided it is in use.
bool ReadableCell(InstanceRecord* rec, int cell) {
    return cell >= 0 && cell < rec->cellCount && rec->cellTable[cell].inUse;
}

// Lets a caller pass null for the values it does not want. T is deduced from both arguments, so
// they must agree exactly; hence the DWORD casts on the flag fields.
template <class T>
void Put(T* out, T value) {
    if (out) *out = value;
}

}  // namespace

extern "C" int WINAPI VyrCellBorder(HWND window, int range, int top, int bottom, int left, int right, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        CellValues v;
        v.top = top;
        v.bottom = bottom;
        v.left = left;
        v.right = right;
        // A window without a record gives 0. A negative width leaves its side alone, and a range
        // of 0 or less opens the border dialog.
        return rec ? SetCells(rec, Setter::Border, range, v, repaint) : 0;
    });
}

namespace {
// Shared by the setters that pass one value; a border has four and fills CellValues itself.
int ValueSetter(HWND window, Setter kind, int range, int value, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        CellValues v;
        v.value = value;
        return rec ? SetCells(rec, kind, range, v, repaint) : 0;
    });
}
}  // namespace

extern "C" int WINAPI VyrCellShading(HWND window, int range, int shading, int repaint) {
    NoteCall(__func__);
    return ValueSetter(window, Setter::Shading, range, shading, repaint);
}
extern "C" int WINAPI VyrCellVertAlign(HWND window, int range, int align, int repaint) {
    NoteCall(__func__);
    return ValueSetter(window, Setter::VertAlign, range, align, repaint);
}
extern "C" int WINAPI VyrCellColor(HWND window, int range, COLORREF color, int repaint) {
    // The colour passes through int and is cast back to COLORREF when stored, which keeps its 32
    // bits.
    return ValueSetter(window, Setter::Color, range, int(color), repaint);
}
extern "C" int WINAPI VyrHtmlCellWidthFlag(HWND window, int range, int type, int repaint) {
    return ValueSetter(window, Setter::WidthType, range, type, repaint);
}

extern "C" int WINAPI VyrRowHeight(HWND window, int height, int allRows, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? RowHeight(rec, height, allRows, repaint) : 0;
    });
}

extern "C" int WINAPI VyrRowPositionEx(HWND window, int align, int indent, int allRows, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? RowPosition(rec, align, indent, allRows, repaint) : 0;
    });
}

extern "C" int WINAPI VyrRowPosition(HWND window, int align, int allRows, int repaint) {
    NoteCall(__func__);
    // With the indent fixed at 0, an align of 0 opens the position dialog.
    return VyrRowPositionEx(window, align, 0, allRows, repaint);
}

// Writes straight to one cell, with no marking, change count or repaint.
extern "C" int WINAPI VyrSetCellInfo(HWND window, int cell, COLORREF bkColor, int margin) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = PageModeRecord(window);
        if (!rec || !IsValidCell(rec, cell)) return 0;
        CellRecord& c = rec->cellTable[cell];
        c.bkColor = bkColor;
        // A negative margin keeps the present one.
        if (margin >= 0) c.cellMargin = margin;
        return 1;
    });
}

extern "C" int WINAPI VyrGetCellInfo(HWND window, int cell, int* row, int* prevCell, int* nextCell, int* width,
                                     DWORD* borderSides, int* shading, int* rowSpan, int* colSpan, DWORD* flags) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = PageModeRecord(window);
        // On failure the outputs are left unwritten, so a caller must test the result before using
        // them.
        if (!rec || !ReadableCell(rec, cell)) return 0;
        const CellRecord& c = rec->cellTable[cell];
        Put(row, c.row);
        Put(prevCell, c.prevCell);
        Put(nextCell, c.nextCell);
        Put(width, c.width);
        Put(borderSides, DWORD(c.borderSides));
        Put(shading, c.shading);
        Put(rowSpan, c.rowSpan);
        Put(colSpan, c.colSpan);
        Put(flags, DWORD(c.flags));
        return 1;
    });
}

extern "C" int WINAPI VyrGetCellInfo2(HWND window, int cell, COLORREF* bkColor, int* margin) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = PageModeRecord(window);
        if (!rec || !ReadableCell(rec, cell)) return 0;
        Put(bkColor, rec->cellTable[cell].bkColor);
        Put(margin, rec->cellTable[cell].cellMargin);
        return 1;
    });
}

extern "C" int WINAPI VyrGetCellBorderWidth(HWND window, int cell, int* left, int* right, int* top, int* bottom) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = PageModeRecord(window);
        if (!rec) return 0;
        // A cell below 1 means the cell at the caret, which must then pass the same validity test.
        if (cell < 1) cell = LineCell(rec, rec->curLine);
        if (!IsValidCell(rec, cell)) return 0;
        const CellRecord& c = rec->cellTable[cell];
        // Zeros go out first and are replaced only for sides whose bit is set: a stored left width
        // of 20 with BORDER_LEFT off reads as 0.
        Put(left, 0);
        Put(right, 0);
        Put(top, 0);
        Put(bottom, 0);
        if (c.borderSides & BORDER_LEFT) Put(left, c.borderLeft);
        if (c.borderSides & BORDER_RIGHT) Put(right, c.borderRight);
        if (c.borderSides & BORDER_TOP) Put(top, c.borderTop);
        if (c.borderSides & BORDER_BOTTOM) Put(bottom, c.borderBottom);
        return 1;
    });
}

extern "C" int WINAPI VyrGetRowInfo(HWND window, int row, int* height, int* rowHeight, int* htmlTableWidth,
                                    int* prevRow, int* nextRow, int* indent, DWORD* flags, DWORD* borderSides,
                                    int* sumOfCellWidths) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = PageModeRecord(window);
        if (!rec) return 0;
        if (row < 0) {
            // A negative row is a cell id with its sign turned: -7 asks for the row of cell 7.
            // INT_MIN is excluded first because its negation does not fit an int.
            if (row == INT_MIN || !ReadableCell(rec, -row)) return 0;
            row = rec->cellTable[-row].row;
        }
        // A row number taken from a cell passes through the same test as one given directly.
        if (row < 0 || row >= rec->rowCount || !rec->rowTable[row].inUse) return 0;
        const RowRecord& r = rec->rowTable[row];
        Put(height, r.height);
        Put(rowHeight, r.rowHeight);
        Put(htmlTableWidth, r.htmlTableWidth);
        Put(prevRow, r.prevRow);
        Put(nextRow, r.nextRow);
        Put(indent, r.indent);
        Put(flags, DWORD(r.flags));
        Put(borderSides, DWORD(r.borderSides));
        // Worked out by GetRowWidth at the call, whereas the other values are copied from the
        // row's fields.
        Put(sumOfCellWidths, GetRowWidth(rec, row));
        return 1;
    });
}
