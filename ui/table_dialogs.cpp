// The dialogs of the table functions.  The cell dialogs write their values
// into the carrier cell (the cursor line's cell, given as the dialog's value)
// and end with the range code the change applies to; the opener spreads the
// values over that range.

#include "ui/table_dialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "edit/edit.h"
#include "format/font_table.h"
#include "foundation/instance.h"
#include "tables/table_lines.h"
#include "tables/tables.h"
#include "ui/dialog_common.h"
#include "ui/param_dialogs.h"
#include "ui/ui.h"

using namespace tables;

namespace {

constexpr int MAX_TABLE_ROWS = 999;
constexpr int MAX_TABLE_COLS = 30;
constexpr int MAX_CELL_MARGIN = 720;
constexpr int MARGIN_TEXT_MAX = 18;

// Any kind of highlight counts, whether or not it touches a table; BlockCells may therefore come
// back empty.
bool Block(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE; }

// The cells of the highlighted block: those of its lines in the block's cell columns.
std::vector<int> BlockCells(InstanceRecord* rec) {
    std::vector<int> cells;
    int last = rec->hilightEndLine - (rec->hilightEndCol == 0 ? 1 : 0);
    for (int line = rec->hilightBegLine; line <= last; ++line) {
        if (!IsLineInCellSelection(rec, line)) continue;
        int c = LineCell(rec, line);
        // A cell of several lines is met once per line but listed once. Id 0 is not taken as a
        // cell.
        if (c > 0 && c < rec->cellCount && std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
    }
    return cells;
}

// The carrier: the cell the dialog was given, when it is one of the table's.
CellRecord* Carrier(HWND dialog) {
    // Points into the cell table itself, so a write takes effect at once. Null when the dialog has
    // no record or its value is no valid cell index; callers must test for that.
    InstanceRecord* rec = DialogRecord(dialog);
    const DialogInitParam* param = DialogParam(dialog);
    if (!rec || !param || !rec->cellTable || param->value < 0 || param->value >= rec->cellCount) return nullptr;
    return &rec->cellTable[param->value];
}

// A value common to the block's cells (mixed: false), or the carrier's without a block.
template <class Get>
bool CommonValue(InstanceRecord* rec, const CellRecord& carrier, Get get, int empty, int* value) {
    if (!Block(rec)) {
        *value = get(carrier);
        return true;
    }
    // A block without any table cell gives the caller's empty value and counts as common.
    std::vector<int> cells = BlockCells(rec);
    if (cells.empty()) {
        *value = empty;
        return true;
    }
    *value = get(rec->cellTable[cells[0]]);
    // On false *value already holds the first cell's value: shadings 20, 20, 30 return false with
    // 20 in it. Callers must go by the result.
    for (int c : cells)
        if (get(rec->cellTable[c]) != *value) return false;
    return true;
}

// Sets all four buttons, so exactly one ends up checked when button is one of them. The range
// codes double as control ids, which lets RangeEnd return the checked id as the dialog's result.
void CheckRange(HWND dialog, int button) {
    for (int id : {RANGE_ALL_CELLS, RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS}) Check(dialog, id, id == button);
}

// A highlighted block suggests its own cells; without one the caller's default is checked.
void InitRange(HWND dialog, int otherwise) {
    InstanceRecord* rec = DialogRecord(dialog);
    CheckRange(dialog, rec && Block(rec) ? RANGE_CELLS : otherwise);
}

// Rows is the answer whenever none of the other three is checked.
int RangeEnd(HWND dialog) {
    if (Checked(dialog, RANGE_ALL_CELLS)) return RANGE_ALL_CELLS;
    if (Checked(dialog, RANGE_CELLS)) return RANGE_CELLS;
    if (Checked(dialog, RANGE_COLUMNS)) return RANGE_COLUMNS;
    return RANGE_ROWS;
}

// True when the command was OK or Cancel. After Cancel the dialog has already been ended, so a
// caller goes on only if *ok is set.
bool OkOrCancel(HWND dialog, WPARAM wParam, INT_PTR cancelCode, bool* ok) {
    *ok = LOWORD(wParam) == IDOK;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, cancelCode);
        return true;
    }
    return *ok;
}

// Hands its values over in newTableRows and newTableCols and ends with 1, or with 0 on Cancel.
INT_PTR Table(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        if (InstanceRecord* rec = BeginDialog(dialog, lParam)) {
            SetItemInt(dialog, IDC_TABLE_ROWS, rec->newTableRows);
            SetItemInt(dialog, IDC_TABLE_COLUMNS, rec->newTableCols);
        }
        return TRUE;
    }
    bool ok;
    // Lets nothing but OK through: other commands return TRUE and other messages FALSE. The order
    // matters, since ok has no value until OkOrCancel has run.
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    InstanceRecord* rec = DialogRecord(dialog);
    // Both fields are checked before either is stored, so a bad column count does not leave a new
    // row count behind. The dialog stays open.
    if (!rec || !CheckDlgRange(dialog, 'I', IDC_TABLE_ROWS, 1, MAX_TABLE_ROWS) ||
        !CheckDlgRange(dialog, 'I', IDC_TABLE_COLUMNS, 1, MAX_TABLE_COLS))
        return TRUE;
    ReadDlgWholeNumber(dialog, IDC_TABLE_ROWS, &rec->newTableRows);
    ReadDlgWholeNumber(dialog, IDC_TABLE_COLUMNS, &rec->newTableCols);
    return EndDialog(dialog, 1);
}

INT_PTR DeleteCells(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BeginDialog(dialog, lParam);
        Check(dialog, RANGE_CELLS);
        return TRUE;
    }
    bool ok;
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    // Stores nothing in the record: the checked button's id is the whole answer.
    return EndDialog(dialog, FirstChecked(dialog, {RANGE_CELLS, RANGE_COLUMNS, RANGE_ROWS}));
}

INT_PTR Shading(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        CellRecord* carrier = Carrier(dialog);
        if (!rec || !carrier) return TRUE;
        int value;
        // With mixed shadings the field stays empty, which OK takes as no change.
        if (CommonValue(
                rec, *carrier, [](const CellRecord& c) { return c.shading; }, 0, &value))
            SetItemInt(dialog, IDC_CELL_SHADING, value);
        InitRange(dialog, RANGE_ALL_CELLS);
        return TRUE;
    }
    bool ok;
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    CellRecord* carrier = Carrier(dialog);
    // An empty field ends like Cancel, so a block with mixed shadings keeps them unless a number
    // is typed.
    if (!carrier || DlgFieldEmpty(dialog, IDC_CELL_SHADING)) return EndDialog(dialog, 0);
    if (!CheckDlgRange(dialog, 'I', IDC_CELL_SHADING, 0, 100)) return TRUE;
    ReadDlgWholeNumber(dialog, IDC_CELL_SHADING, &carrier->shading);
    return EndDialog(dialog, RangeEnd(dialog));
}

INT_PTR VertAlign(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        CellRecord* carrier = Carrier(dialog);
        if (!rec || !carrier) return TRUE;
        int bits;
        auto get = [](const CellRecord& c) { return int(c.flags & CELL_VALIGN_MASK); };
        // With mixed alignments no button is checked; top stands for any value other than bottom
        // or center.
        if (CommonValue(rec, *carrier, get, 0, &bits))
            Check(dialog, bits == int(CELL_VALIGN_BOTTOM)   ? IDC_CELL_ALIGN_BOTTOM
                          : bits == int(CELL_VALIGN_CENTER) ? IDC_CELL_ALIGN_CENTER
                                                            : IDC_CELL_ALIGN_TOP);
        InitRange(dialog, RANGE_ALL_CELLS);
        return TRUE;
    }
    bool ok;
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    CellRecord* carrier = Carrier(dialog);
    const int chosen = FirstChecked(dialog, {IDC_CELL_ALIGN_TOP, IDC_CELL_ALIGN_CENTER, IDC_CELL_ALIGN_BOTTOM});
    // No button checked, as after a mixed block, means no change and ends like Cancel.
    if (!carrier || !chosen) return EndDialog(dialog, 0);
    // The old alignment must go first, or its bits would mix with the new ones. Top needs no bit
    // of its own here: it is what the cleared mask leaves.
    carrier->flags &= ~CELL_VALIGN_MASK;
    if (chosen == IDC_CELL_ALIGN_BOTTOM) carrier->flags |= CELL_VALIGN_BOTTOM;
    if (chosen == IDC_CELL_ALIGN_CENTER) carrier->flags |= CELL_VALIGN_CENTER;
    return EndDialog(dialog, RangeEnd(dialog));
}

INT_PTR Color(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        CellRecord* carrier = Carrier(dialog);
        if (!rec || !carrier) return TRUE;
        int color;
        auto get = [](const CellRecord& c) { return int(c.bkColor); };
        // There is no colour to show for mixed cells, so COLOR_NONE replaces the first cell's
        // value that CommonValue leaves behind.
        if (!CommonValue(rec, *carrier, get, int(COLOR_NONE), &color)) color = int(COLOR_NONE);
        rec->dlgColor1 = COLORREF(color);
        InitRange(dialog, RANGE_ALL_CELLS);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (LOWORD(wParam) == IDC_CELL_COLOR && rec) {
        // The choice waits in dlgColor1 and reaches the carrier on OK, so Cancel leaves the cell
        // as it was.
        rec->dlgColor1 = PickColor(rec, dialog, rec->dlgColor1, 1);
        return TRUE;
    }
    bool ok;
    if (!OkOrCancel(dialog, wParam, 0, &ok) || !ok) return TRUE;
    CellRecord* carrier = Carrier(dialog);
    if (!rec || !carrier) return EndDialog(dialog, 0);
    carrier->bkColor = rec->dlgColor1;
    return EndDialog(dialog, RangeEnd(dialog));
}

INT_PTR WidthType(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        // This dialog does not use the carrier. dlgValue1 brings the current width flags in and
        // takes the new ones out, so it must be set before the dialog opens.
        const uint32_t flags = rec ? uint32_t(rec->dlgValue1) : 0;
        Check(dialog, (flags & CELL_HTML_FIXED)     ? IDC_CELL_WIDTH_CURRENT
                      : (flags & CELL_HTML_PERCENT) ? IDC_CELL_WIDTH_PERCENT
                                                    : IDC_CELL_WIDTH_AUTO);
        InitRange(dialog, RANGE_COLUMNS);
        return TRUE;
    }
    bool ok;
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return EndDialog(dialog, 0);
    // Exactly one flag or 0 for automatic is stored; other bits that came in are not kept.
    rec->dlgValue1 = Checked(dialog, IDC_CELL_WIDTH_CURRENT)   ? int(CELL_HTML_FIXED)
                     : Checked(dialog, IDC_CELL_WIDTH_PERCENT) ? int(CELL_HTML_PERCENT)
                                                               : 0;
    return EndDialog(dialog, RangeEnd(dialog));
}

// The order top, bottom, left, right is shared with WidthOf and with the bits of borderSides: side
// 2 is left and tests bit 1 << 2 = 4. Change all three together.
const int kWidthIds[] = {IDC_CELL_BORDER_TOP, IDC_CELL_BORDER_BOTTOM, IDC_CELL_BORDER_LEFT, IDC_CELL_BORDER_RIGHT};

// side must be 0 to 3. The pointer leads into c and lives no longer than it does.
int* WidthOf(CellRecord& c, int side) {
    int* widths[] = {&c.borderTop, &c.borderBottom, &c.borderLeft, &c.borderRight};
    return widths[side];
}

INT_PTR Border(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        CellRecord* carrier = Carrier(dialog);
        if (!rec || !carrier) return TRUE;
        const bool block = Block(rec);
        int shownId = LineCell(rec, rec->hilightBegLine);
        // Unlike the other cell dialogs, a block shows the values of the cell on its first line,
        // without comparing the rest; if that line is in no valid cell, the carrier's are shown.
        CellRecord& shown = block && shownId > 0 && shownId < rec->cellCount ? rec->cellTable[shownId] : *carrier;
        for (int side = 0; side < 4; ++side) {
            int width = (shown.borderSides & (1u << side)) ? *WidthOf(shown, side) : 0;
            // A width of 0 appears as 0 for a single cell but as an empty field for a block, so OK
            // then leaves that side unchanged instead of removing borders.
            if (!(block && width == 0)) SetItemInt(dialog, kWidthIds[side], width);
        }
        if (!block) SetItemInt(dialog, IDC_CELL_MARGIN, carrier->cellMargin);
        InitRange(dialog, RANGE_ALL_CELLS);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    // Switching to columns or rows empties the widths, so sides not typed in again stay unchanged
    // over the wider range.
    if ((id == RANGE_COLUMNS || id == RANGE_ROWS) && HIWORD(wParam) == BN_CLICKED) {
        for (int w : kWidthIds) SetDlgItemTextA(dialog, w, "");
        return TRUE;
    }
    bool ok;
    if (!OkOrCancel(dialog, wParam, 0, &ok) || !ok) return TRUE;
    CellRecord* carrier = Carrier(dialog);
    if (!carrier) return EndDialog(dialog, 0);
    // Edits a copy: each failed check below returns with the dialog still open and the carrier
    // untouched.
    CellRecord result = *carrier;
    for (int side = 0; side < 4; ++side) *WidthOf(result, side) = -1;  // leave the side unchanged
    char margin[MARGIN_TEXT_MAX + 1];
    ReadItemText(dialog, IDC_CELL_MARGIN, margin, sizeof margin);
    // An empty margin keeps the carrier's. It is settled before the widths because it is their
    // upper limit: with a margin of 100 a width of 120 is refused.
    if (margin[0]) {
        if (!CheckDlgRange(dialog, 'I', IDC_CELL_MARGIN, 0, MAX_CELL_MARGIN)) return TRUE;
        ReadDlgWholeNumber(dialog, IDC_CELL_MARGIN, &result.cellMargin);
    }
    for (int side = 0; side < 4; ++side) {
        if (DlgFieldEmpty(dialog, kWidthIds[side])) continue;
        if (!CheckDlgRange(dialog, 'I', kWidthIds[side], 0, result.cellMargin)) return TRUE;
        ReadDlgWholeNumber(dialog, kWidthIds[side], WidthOf(result, side));
    }
    *carrier = result;
    return EndDialog(dialog, RangeEnd(dialog));
}

// The row of the cell on the cursor's line, or null outside a table. Index 0 stands for no cell or
// no row, so both are tested for > 0.
RowRecord* CaretRow(InstanceRecord* rec) {
    if (!rec || !rec->rowTable) return nullptr;
    int cell = LineCell(rec, rec->curLine);
    int row = cell > 0 && cell < rec->cellCount ? RowOfCell(rec, cell) : 0;
    return row > 0 && row < rec->rowCount ? &Row(rec, row) : nullptr;
}

INT_PTR RowPosition(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const RowRecord* row = CaretRow(rec);
        const uint32_t flags = row ? row->flags : 0;
        // Outside a table the flags are 0, which selects left.
        Check(dialog, (flags & ROW_CENTER) ? IDC_ROW_CENTER : (flags & ROW_RIGHT) ? IDC_ROW_RIGHT : IDC_ROW_LEFT);
        Check(dialog, IDC_ROW_ALL);
        return TRUE;
    }
    bool ok;
    if (message != WM_COMMAND || !OkOrCancel(dialog, wParam, 0, &ok) || !ok) return message == WM_COMMAND;
    // The alignment leaves through a shared global buffer as a number, 0 left, 1 center, 2 right,
    // and must be read before something else writes there. The dialog's result carries the range
    // alone.
    gScratchText[0] = char(Checked(dialog, IDC_ROW_CENTER) ? 1 : Checked(dialog, IDC_ROW_RIGHT) ? 2 : 0);
    return EndDialog(dialog, Checked(dialog, IDC_ROW_ALL) ? RANGE_TABLE_ROWS : RANGE_ROWS);
}

// Run at the start and after each click on a height button, so the field is open for input exactly
// when the height is not automatic.
void EnableRowHeight(HWND dialog) {
    EnableItems(dialog, {IDC_ROW_HEIGHT, IDC_ROW_HEIGHT_LABEL}, !Checked(dialog, IDC_ROW_HEIGHT_AUTO));
}

// One number holds both kind and size: 0 is automatic, a positive height a minimum, a negative one
// exact. A stored -300 therefore shows as exact with 300 in the field.
INT_PTR RowHeightDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const RowRecord* row = CaretRow(rec);
        const int height = row ? row->rowHeight : 0;
        Check(dialog, height == 0 ? IDC_ROW_HEIGHT_AUTO : height < 0 ? IDC_ROW_HEIGHT_EXACT : IDC_ROW_HEIGHT_MINIMUM);
        if (height) SetItemInt(dialog, IDC_ROW_HEIGHT, std::abs(height));
        EnableRowHeight(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDC_ROW_HEIGHT_AUTO || id == IDC_ROW_HEIGHT_MINIMUM || id == IDC_ROW_HEIGHT_EXACT) {
        EnableRowHeight(dialog);
        return TRUE;
    }
    bool ok;
    if (!OkOrCancel(dialog, wParam, 0, &ok) || !ok) return TRUE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return EndDialog(dialog, 0);
    int height = 0;
    if (!Checked(dialog, IDC_ROW_HEIGHT_AUTO)) {
        // Input that cannot be read keeps the dialog open.
        if (!GetDlgUnsigned(dialog, IDC_ROW_HEIGHT, &height)) return TRUE;
        // A row may be as high as the page: a pageHeight of 11 gives 11 * 1440 = 15840, so 15840
        // passes and 15841 is refused.
        const double paperTwips = std::floor(double(rec->pageHeight) * 1440.0);
        if (height > paperTwips) {
            DialogBeep(dialog);
            FocusItem(dialog, IDC_ROW_HEIGHT);
            return TRUE;
        }
        // The sign is applied after the page limit, since a negative height would pass that test
        // at any size.
        if (Checked(dialog, IDC_ROW_HEIGHT_EXACT)) height = -height;
    }
    // The record takes the height, and the result says whether it goes to every row of the table
    // or to the chosen rows.
    rec->dlgValue1 = height;
    return EndDialog(dialog, Checked(dialog, IDC_ROW_ALL) ? RANGE_TABLE_ROWS : RANGE_ROWS);
}

// The body is a template argument, so each dialog gets a plain function of its own that can be
// passed on without extra data.
template <INT_PTR (*Body)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR Guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The dialog's state ends here for all bodies. They still receive WM_DESTROY afterwards, but
    // return FALSE for it without asking for the record.
    if (message == WM_DESTROY) EndDialogState(dialog);
    return DialogFirewall([&] { return Body(dialog, message, wParam, lParam); });
}

}  // namespace

// Windows calls a dialog procedure with the CALLBACK convention, which the bodies do not have;
// these functions bridge the two.
INT_PTR CALLBACK TableParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Table>(d, m, w, l); }
INT_PTR CALLBACK DeleteCellsParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<DeleteCells>(d, m, w, l); }
INT_PTR CALLBACK CellBorderParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Border>(d, m, w, l); }
INT_PTR CALLBACK CellShadingParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Shading>(d, m, w, l); }
INT_PTR CALLBACK CellVertAlignParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<VertAlign>(d, m, w, l); }
INT_PTR CALLBACK CellColorParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Color>(d, m, w, l); }
INT_PTR CALLBACK CellWidthFlagParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<WidthType>(d, m, w, l); }
INT_PTR CALLBACK RowHeightParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<RowHeightDialog>(d, m, w, l); }
INT_PTR CALLBACK RowPositionParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<RowPosition>(d, m, w, l); }
