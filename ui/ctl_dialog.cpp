/*
 * Lets the user edit a control's style as a set of check boxes. A table ties each box to one style
 * bit: opening the dialog ticks the boxes from the value in the caller's parameter record, and OK
 * gathers them into a new value in that same record. Only the record's address is held, in the
 * dialog's user word, so the record must outlive the dialog. OK ends with 1; Cancel ends with 0
 * and leaves the value as it was.
 */
#include "foundation/dialog_runner.h"
#include "foundation/vyr.h"
#include "ui/dialog_common.h"
#include "ui/ui.h"

// The boxes of the dialog editor's style dialog and the style bit of each.
const CtlDlgBox kCtlDlgBoxes[CTL_DLG_BOX_COUNT] = {
    {IDC_CTL_VISIBLE, WS_VISIBLE},
    {IDC_CTL_DISABLED, WS_DISABLED},
    {IDC_CTL_GROUP, WS_GROUP},
    {IDC_CTL_TABSTOP, WS_TABSTOP},
    {IDC_CTL_BORDER, WS_BORDER},
    {IDC_CTL_WORD_WRAP, VYR_WORD_WRAP},
    {IDC_CTL_PRINT_VIEW, VYR_PRINT_VIEW},
    {IDC_CTL_HSCROLL, VYR_HSCROLL},
    {IDC_CTL_VSCROLL, VYR_VSCROLL},
    {IDC_CTL_STATUS, VYR_SHOW_STATUS},
    {IDC_CTL_RULER, VYR_SHOW_RULER},
    {IDC_CTL_BORDER_MARGIN, VYR_BORDER_MARGIN},
    {IDC_CTL_OUTPUT_RTF, VYR_OUTPUT_RTF},
    {IDC_CTL_READ_ONLY, VYR_READ_ONLY},
    {IDC_CTL_PAGE_MODE, VYR_PAGE_MODE},
    {IDC_CTL_TOOLBAR, VYR_SHOW_TOOLBAR},
    {IDC_CTL_FITTED_VIEW, VYR_FITTED_VIEW},
};

namespace {

// The record's address is kept in the user word while the dialog runs.
DialogInitParam* StyleRecord(HWND dialog) {
    return reinterpret_cast<DialogInitParam*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

INT_PTR StyleDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            auto* param = reinterpret_cast<DialogInitParam*>(lParam);
            // Stored even when null: StyleRecord then returns null, and OK closes the dialog
            // without writing anything.
            SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(param));
            const DWORD style = param ? DWORD(param->value) : 0;
            for (const CtlDlgBox& box : kCtlDlgBoxes) Check(dialog, box.id, (style & box.bit) != 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                // Bits without a box (VYR_USE_PARAMS, VYR_INVISIBLE, the other window styles) are kept.
                if (DialogInitParam* param = StyleRecord(dialog)) {
                    // The loop below only adds bits, so an unticked box clears its bit only if
                    // this mask drops it first.
                    DWORD style = DWORD(param->value) & CTL_DLG_KEPT_MASK;
                    for (const CtlDlgBox& box : kCtlDlgBoxes)
                        if (Checked(dialog, box.id)) style |= box.bit;
                    param->value = int(style);
                }
                return EndDialog(dialog, 1);
            }
            if (LOWORD(wParam) == IDCANCEL) return EndDialog(dialog, 0);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK CtlDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return DialogFirewall([&] { return StyleDialog(dialog, message, wParam, lParam); });
}
