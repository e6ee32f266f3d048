// Section properties, page setup, the print range, the print abort box and
// the bar above the print preview.  The section and page dialogs write the
// section records themselves.

#include "ui/print_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "edit/edit.h"
#include "format/font_create.h"
#include "format/sections.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "layout/layout.h"
#include "print/print.h"
#include "ui/dialog_common.h"
#include "ui/param_dialogs.h"
#include "ui/ui.h"


namespace {

constexpr int MAX_COLUMNS = 4;
constexpr double MAX_MARGIN_INCHES = 9.0;
// Limits the number of copies as well as both ends of the page range.
constexpr int MAX_PRINT_PAGE = 9999;

// Points into sectionTable at the section holding the caret line, or gives null when there is no
// record, no table, or an index outside 0 to sectionCount - 1. The pointer holds only while the
// table stays where it is, so fetch it again after a call that may reallocate it.
SectionRecord* CaretSectionRecord(InstanceRecord* rec) {
    if (!rec || !rec->sectionTable || rec->sectionCount <= 0) return nullptr;
    int s = GetLineSect(rec, rec->curLine);
    return s >= 0 && s < rec->sectionCount ? &rec->sectionTable[s] : nullptr;
}

// ---- Section

void EnableFirstPage(HWND dialog) {
    // Run at the start and after each click on the check box, so the number can be edited only
    // while restarting is ticked.
    EnableItems(dialog, {IDC_SECT_FIRST_PAGE}, Checked(dialog, IDC_SECT_RESTART_PAGES));
}

// Ends with 1 when accepted and 0 when cancelled or without a section. A refused value returns
// TRUE without EndDialog, which leaves the dialog open for correction.
INT_PTR Section(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const SectionRecord* s = CaretSectionRecord(rec);
        // Without a section the dialog still appears, its fields unfilled; OK then finds no
        // section either and ends with 0.
        if (!s) return TRUE;
        if (MetricUnits(rec)) SetDlgItemTextA(dialog, IDC_UNIT_LABEL, "Columns (cm)");
        Check(dialog, IDC_SECT_NEW_PAGE, (s->flags & SECT_NEW_PAGE) != 0);
        Check(dialog, IDC_SECT_RESTART_PAGES, (s->flags & SECT_RESTART_PAGENO) != 0);
        if (s->flags & SECT_RESTART_PAGENO) SetItemInt(dialog, IDC_SECT_FIRST_PAGE, s->firstPageNo);
        EnableFirstPage(dialog);
        // Columns, spacing and orientation can be edited only in print view. OK tests the same
        // flag, so outside that view the disabled fields are never read and the section keeps its
        // values.
        if (rec->printView) {
            SetItemInt(dialog, IDC_SECT_COLUMNS, s->columns);
            SetItemInches(dialog, IDC_SECT_COLUMN_SPACE, s->columnSpace);
            Check(dialog, s->orient == 1 ? IDC_SECT_PORTRAIT : IDC_SECT_LANDSCAPE);
        } else {
            EnableItems(dialog, {IDC_SECT_COLUMNS, IDC_SECT_COLUMN_SPACE, IDC_SECT_PORTRAIT, IDC_SECT_LANDSCAPE},
                        false);
        }
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDC_SECT_RESTART_PAGES) {
        EnableFirstPage(dialog);
        return TRUE;
    }
    // EndDialog returns nonzero on success, so returning its result also tells Windows that the
    // message was handled.
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    SectionRecord* s = CaretSectionRecord(rec);
    if (!s) return EndDialog(dialog, 0);
    if (rec->printView) {
        // Both fields are checked before either is stored, so a refused entry leaves the section
        // untouched.
        if (!CheckDlgRange(dialog, 'I', IDC_SECT_COLUMNS, 1, MAX_COLUMNS) ||
            !CheckDlgRange(dialog, 'F', IDC_SECT_COLUMN_SPACE, 0.1, 4.0))
            return TRUE;
        int columns = 1;
        double space = 0;
        ReadDlgWholeNumber(dialog, IDC_SECT_COLUMNS, &columns);
        ReadItemDecimal(dialog, IDC_SECT_COLUMN_SPACE, &space);
        s->columns = columns;
        s->columnSpace = float(ShownToInches(rec, space));
        // 1 and 2 are also the values of DMORIENT_PORTRAIT and DMORIENT_LANDSCAPE, which is why
        // orient can be compared with dmOrientation directly below.
        s->orient = Checked(dialog, IDC_SECT_PORTRAIT) ? 1 : 2;
        if (rec->printerAspectDiffers && rec->devMode) {
            if (rec->devMode->dmOrientation != s->orient) SetPrinterOrient(rec, s->orient, 0);
            s = CaretSectionRecord(rec);  // the printer's reopening may have moved nothing, but stay safe
            if (!s) return EndDialog(dialog, 1);
            if (rec->devMode) rec->orientation = rec->devMode->dmOrientation;
            // When SectOrientDiffers reports true, the orientation just chosen is copied to every
            // section, not only the caret's.
            if (SectOrientDiffers(rec))
                for (int i = 0; i < rec->sectionCount; ++i) rec->sectionTable[i].orient = s->orient;
            RecreateFonts(rec, rec->hdcWindow);
            RequestRepaginate(rec, 1);
        }
    }
    if (Checked(dialog, IDC_SECT_NEW_PAGE))
        s->flags |= SECT_NEW_PAGE;
    else
        s->flags &= ~SECT_NEW_PAGE;
    if (Checked(dialog, IDC_SECT_RESTART_PAGES)) {
        // GetDlgItemInt clears this flag when the text is empty, not a number or too large; the
        // section then starts at page 1. A readable number is clamped: -5 becomes 1, and anything
        // above MAX_FIRST_PAGE_NO becomes that limit.
        BOOL read = FALSE;
        int first = int(GetDlgItemInt(dialog, IDC_SECT_FIRST_PAGE, &read, TRUE));
        // Held in 16 bits: a larger number would turn negative.
        s->flags |= SECT_RESTART_PAGENO;
        s->firstPageNo = int16_t(std::clamp(read ? first : 1, 1, MAX_FIRST_PAGE_NO));
    } else {
        s->flags &= ~SECT_RESTART_PAGENO;
    }
    return EndDialog(dialog, 1);
}

// ---- Page setup

const int kMarginIds[] = {IDC_PAGE_LEFT,   IDC_PAGE_RIGHT,  IDC_PAGE_TOP,
                          IDC_PAGE_BOTTOM, IDC_PAGE_HEADER, IDC_PAGE_FOOTER};

// Works in two passes: all six fields are read into inches and checked together against the paper,
// and only then is a section written. A refusal at any point therefore changes no margin.
INT_PTR Page(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        const SectionRecord* s = CaretSectionRecord(rec);
        if (!s) return TRUE;
        if (MetricUnits(rec)) SetDlgItemTextA(dialog, IDC_UNIT_LABEL, "Margin (cm)");
        // The order must match kMarginIds and the indices 0 to 5 used when the values are stored
        // on OK; changing one list alone would swap margins.
        const float values[] = {s->leftMargin, s->rightMargin, s->topMargin, s->bottomMargin, s->hdrDist, s->ftrDist};
        for (int i = 0; i < 6; ++i) SetItemInches(dialog, kMarginIds[i], values[i]);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!CaretSectionRecord(rec)) return EndDialog(dialog, 0);
    double inches[6];
    for (int i = 0; i < 6; ++i) {
        // The first field out of range stops the loop and keeps the dialog open; the fields after
        // it are not looked at until the next OK.
        if (!CheckDlgRange(dialog, 'F', kMarginIds[i], 0, MAX_MARGIN_INCHES)) return TRUE;
        double shown = 0;
        ReadItemDecimal(dialog, kMarginIds[i], &shown);
        inches[i] = ShownToInches(rec, shown);
    }
    OpenCurPrinter(rec, 0);  // the paper size of the current printer
    // Leaves more than 1 inch of text width and more than half an inch of height. On a page 8.5
    // wide, margins of 4 and 3.5 give 4 + 3.5 + 1 = 8.5 and are refused, since equality counts as
    // too large. Header and footer distances take no part in the sum.
    if (inches[0] + inches[1] + 1 >= rec->pageWidth || inches[2] + inches[3] + 0.5 >= rec->pageHeight) {
        MessageBoxA(dialog, MessageText(MSG_MARGINS_TOO_LARGE), nullptr, MB_OK);
        return TRUE;
    }
    const int caret = GetLineSect(rec, rec->curLine);
    const bool all = Checked(dialog, IDC_PAGE_ALL_SECTIONS);
    for (int i = 0; i < rec->sectionCount; ++i) {
        // Without the all-sections box only the section with the caret's index is written.
        if (!all && i != caret) continue;
        SectionRecord& s = rec->sectionTable[i];
        s.leftMargin = float(inches[0]);
        s.rightMargin = float(inches[1]);
        s.topMargin = float(inches[2]);
        s.bottomMargin = float(inches[3]);
        s.hdrDist = float(inches[4]);
        s.ftrDist = float(inches[5]);
        // Only ever lowers the mark, so it ends at the earliest changed section or stays at an
        // earlier line already dirty. With the mark at 50 and changed sections starting at 0 and
        // 30, it becomes 0.
        if (rec->firstDirtyLine > s.firstLine) rec->firstDirtyLine = s.firstLine;
    }
    // Counted once for each accepted dialog, however many sections were written.
    ++rec->modifyCount;
    return EndDialog(dialog, 1);
}

// ---- Print range

void EnablePageFields(HWND dialog) {
    EnableItems(dialog, {IDC_RANGE_FROM, IDC_RANGE_TO}, Checked(dialog, IDC_RANGE_PAGES));
}

// Only line and character blocks count; any other selection type, or no record, gives false.
bool HasBlock(const InstanceRecord* rec) {
    return rec && (rec->hilightType == SEL_LINE_BLOCK || rec->hilightType == SEL_CHAR_BLOCK);
}

// The result is the id of the chosen range button, or 0 when cancelled. The rest travels in the
// record: dlgValue1 and dlgValue2 are the first and last page, set here only for IDC_RANGE_PAGES,
// dlgValue3 is the copies and dlgValue4 the collate flag.
INT_PTR Range(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        InstanceRecord* rec = BeginDialog(dialog, lParam);
        Check(dialog, HasBlock(rec) ? IDC_RANGE_BLOCK : IDC_RANGE_ALL);
        SetItemInt(dialog, IDC_RANGE_FROM, 1);
        SetItemInt(dialog, IDC_RANGE_TO, rec ? rec->pageCount : 1);
        SetItemInt(dialog, IDC_RANGE_COPIES, 1);
        Check(dialog, IDC_RANGE_COLLATE);
        EnablePageFields(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wParam);
    // Each of the four buttons refreshes the page fields, because leaving the page choice must
    // disable them just as taking it enables them.
    if (id == IDC_RANGE_BLOCK || id == IDC_RANGE_ALL || id == IDC_RANGE_CURRENT_PAGE || id == IDC_RANGE_PAGES) {
        EnablePageFields(dialog);
        return TRUE;
    }
    if (id == IDCANCEL) return EndDialog(dialog, 0);
    if (id != IDOK) return FALSE;
    InstanceRecord* rec = DialogRecord(dialog);
    if (!rec) return EndDialog(dialog, 0);
    if (!CheckDlgRange(dialog, 'I', IDC_RANGE_COPIES, 1, MAX_PRINT_PAGE)) return TRUE;
    ReadDlgWholeNumber(dialog, IDC_RANGE_COPIES, &rec->dlgValue3);
    rec->dlgValue4 = Checked(dialog, IDC_RANGE_COLLATE) ? 1 : 0;
    if (Checked(dialog, IDC_RANGE_BLOCK)) {
        // The block button is not disabled when nothing is selected, so the choice has to be
        // tested here; the dialog stays open for another one.
        if (!HasBlock(rec)) {
            MessageBoxA(dialog, MessageText(MSG_NO_BLOCK), MessageText(MSG_INVALID_SELECTION), MB_OK);
            FocusItem(dialog, IDC_RANGE_BLOCK);
            return TRUE;
        }
        return EndDialog(dialog, IDC_RANGE_BLOCK);
    }
    if (Checked(dialog, IDC_RANGE_PAGES)) {
        if (!CheckDlgRange(dialog, 'I', IDC_RANGE_FROM, 1, MAX_PRINT_PAGE) ||
            !CheckDlgRange(dialog, 'I', IDC_RANGE_TO, 1, MAX_PRINT_PAGE))
            return TRUE;
        ReadDlgWholeNumber(dialog, IDC_RANGE_FROM, &rec->dlgValue1);
        ReadDlgWholeNumber(dialog, IDC_RANGE_TO, &rec->dlgValue2);
        // Equal numbers are accepted, so 5 to 5 is a range of one page. With 5 to 3 the dialog
        // stays open.
        return rec->dlgValue2 >= rec->dlgValue1 ? EndDialog(dialog, IDC_RANGE_PAGES) : TRUE;
    }
    // All pages is the fallback when none of the other three buttons is checked.
    return EndDialog(dialog, Checked(dialog, IDC_RANGE_CURRENT_PAGE) ? IDC_RANGE_CURRENT_PAGE : IDC_RANGE_ALL);
}

// ---- Print abort box (modeless)

INT_PTR Abort(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            if (lParam) SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            // The focus is set by hand, and the FALSE returned next keeps the dialog manager from
            // moving it to its own default control.
            FocusItem(dialog, IDCANCEL);
            return FALSE;
        case WM_ACTIVATE:
            // The print job's abort procedure hands its messages to the active box.
            gAbortDialog = LOWORD(wParam) != WA_INACTIVE ? dialog : nullptr;
            return FALSE;
        case WM_COMMAND:
            // Any command from the box counts as an abort, not only IDCANCEL. The box merely
            // raises the flag and does not close itself.
            if (InstanceRecord* rec = DialogRecord(dialog)) rec->printAborted = 1;
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- Preview bar (modeless)

InstanceRecord* BarRecord(HWND bar) { return DialogRecord(bar); }

// Covers the full client width from the top of the text area to the bottom of the window; the
// strip above the text is not invalidated.
void InvalidatePreview(InstanceRecord* rec) {
    RECT area = {rec->clientRect.left, rec->textRect.top, rec->clientRect.right, rec->clientRect.bottom};
    InvalidateRect(rec->hWnd, &area, TRUE);
}

// The label names the mode a click leads to, not the present one: with one page shown it reads
// "Two Pages".
void ShowPagesButton(HWND bar, InstanceRecord* rec) {
    SetDlgItemTextA(bar, IDC_PREVIEW_PAGES, rec->previewPages == 1 ? "Two Pages" : "One Page");
}

// A zoom text: "Fitted" is 0, otherwise a number with or without '%'; false keeps the zoom.
bool ParseZoom(InstanceRecord* rec, char* text, int* zoom) {
    // The text is edited in place, here and where the percent sign is cut off, so the caller must
    // pass a writable buffer.
    TrimString(text);
    if (!text[0]) return false;
    if (_stricmp(text, "Fitted") == 0) {
        *zoom = 0;
        return true;
    }
    size_t n = strlen(text);
    // The index is valid because empty text has already returned, so n is at least 1.
    if (text[n - 1] == '%') text[n - 1] = '\0';
    double value = StrToDecimal(rec, text);
    // NaN would pass through the clamp unchanged, and converting it to int is undefined.
    if (!std::isfinite(value)) return false;
    // The preview zooms by at most 200 percent.
    *zoom = int(std::clamp(value, 0.0, double(PREVIEW_MAX_ZOOM)));
    return true;
}

INT_PTR Preview(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* rec = reinterpret_cast<InstanceRecord*>(lParam);
        // Stored first because BarRecord is called on the next line, and later messages find the
        // record the same way.
        if (rec) SetWindowLongPtrA(bar, DWLP_USER, lParam);
        rec = BarRecord(bar);
        for (int preset : gPreviewZoomPresets) {
            char text[16];
            if (preset)
                snprintf(text, sizeof text, "%d%%", preset);
            else
                strcpy(text, "Fitted");
            LRESULT at = SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_ADDSTRING, 0, LPARAM(text));
            // The index returned by CB_ADDSTRING is used because a sorted list may place the entry
            // anywhere; a negative result means the entry was not added.
            if (at >= 0) SendDlgItemMessageA(bar, IDC_PREVIEW_ZOOM, CB_SETITEMDATA, WPARAM(at), LPARAM(preset));
        }
        if (!rec) return FALSE;
        char zoom[16];
        // Shown without the percent sign that the list entries carry; ParseZoom accepts both
        // forms.
        if (rec->previewZoom > 0)
            snprintf(zoom, sizeof zoom, "%d", rec->previewZoom);
        else
            strcpy(zoom, "Fitted");
        SetDlgItemTextA(bar, IDC_PREVIEW_ZOOM, zoom);
        ShowPagesButton(bar, rec);
        if (HWND edit = GetComboEdit(bar, IDC_PREVIEW_ZOOM)) {
            // The edit control's own procedure must be saved before it is replaced; read
            // afterwards, this would return ZoomSubclass itself.
            rec->zoomComboProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
            SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(ZoomSubclass));
        }
        RECT r = {};
        GetWindowRect(bar, &r);
        SetWindowPos(bar, nullptr, rec->clientRect.left, 0, rec->clientRect.right, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Keyboard input stays with the document window; returning FALSE keeps the dialog manager
        // from giving the focus to the bar.
        SetFocus(rec->hWnd);
        return FALSE;
    }
    // A dialog procedure returns the brush itself for these messages. It is a stock object, so
    // nobody has to delete it.
    if (message == WM_CTLCOLORDLG || message == WM_CTLCOLORSTATIC) return INT_PTR(GetStockObject(LTGRAY_BRUSH));
    if (message != WM_COMMAND) return FALSE;
    InstanceRecord* rec = BarRecord(bar);
    if (!rec) return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
        case IDC_PREVIEW_ZOOM: {
            char text[SCRATCH_TEXT_LEN + 1] = {};
            // At this notification the edit part still holds the old text, so the new choice is
            // read from the list by its index.
            if (code == CBN_SELCHANGE) {
                LRESULT sel = SendDlgItemMessageA(bar, id, CB_GETCURSEL, 0, 0);
                LRESULT len = sel == CB_ERR ? CB_ERR : SendDlgItemMessageA(bar, id, CB_GETLBTEXTLEN, WPARAM(sel), 0);
                // The length excludes the terminator, so 300 characters just fit the buffer of
                // 301. CB_GETLBTEXT takes no buffer size, hence the test beforehand.
                if (len == CB_ERR || len > SCRATCH_TEXT_LEN) return TRUE;
                SendDlgItemMessageA(bar, id, CB_GETLBTEXT, WPARAM(sel), LPARAM(text));
            } else if (code == COMBO_ENTER_CODE) {
                GetDlgItemTextA(bar, id, text, sizeof text);
            } else {
                return FALSE;
            }
            int zoom = rec->previewZoom;
            bool given = ParseZoom(rec, text, &zoom);
            // The focus returns to the document even when the text was refused or the zoom is
            // unchanged; only a real change causes a repaint.
            SetFocus(rec->hWnd);
            if (given && zoom != rec->previewZoom) {
                rec->previewZoom = zoom;
                InvalidatePreview(rec);
            }
            return TRUE;
        }
        case IDC_PREVIEW_PAGES:
            // Any value other than 2 becomes 2, so an unset count also leads to two pages.
            rec->previewPages = rec->previewPages == 2 ? 1 : 2;
            ShowPagesButton(bar, rec);
            InvalidatePreview(rec);
            SetFocus(rec->hWnd);
            return TRUE;
        case IDC_PREVIEW_EDIT:
            PostMessageA(rec->hWnd, WM_COMMAND, CMD_PRINT_PREVIEW, 0);
            return TRUE;
        case IDC_PREVIEW_PRINT:
            // Set before the commands are posted, so it is in place when they run. Posted messages
            // are handled after this procedure returns and in posting order: the preview command
            // first, then the print command.
            rec->previewAfterPrint = 1;
            PostMessageA(rec->hWnd, WM_COMMAND, CMD_PRINT_PREVIEW, 0);
            PostMessageA(rec->hWnd, WM_COMMAND, CMD_PRINT, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

// Taking the body as a template argument gives each dialog its own wrapper without a stored
// pointer. The dialog state is released on WM_DESTROY before the body sees the message; the bodies
// used here answer it with FALSE.
template <INT_PTR (*Body)(HWND, UINT, WPARAM, LPARAM)>
INT_PTR Guarded(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) EndDialogState(dialog);
    return DialogFirewall([&] { return Body(dialog, message, wParam, lParam); });
}

}  // namespace

INT_PTR CALLBACK SectionParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Section>(d, m, w, l); }
INT_PTR CALLBACK PageParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Page>(d, m, w, l); }
INT_PTR CALLBACK RangeParam(HWND d, UINT m, WPARAM w, LPARAM l) { return Guarded<Range>(d, m, w, l); }
// This box and the preview bar bypass Guarded: they store the record in DWLP_USER themselves
// instead of calling BeginDialog, so EndDialogState is not called for them here.
INT_PTR CALLBACK PrintAbortParam(HWND d, UINT m, WPARAM w, LPARAM l) {
    return DialogFirewall([&] { return Abort(d, m, w, l); });
}
INT_PTR CALLBACK PrintPreviewProc(HWND d, UINT m, WPARAM w, LPARAM l) {
    return DialogFirewall([&] { return Preview(d, m, w, l); });
}
