/*
 * Answers the print dialogs with fixed results. The range and page procedures end their dialogs
 * with a ready answer, while the abort and preview procedures stay open and turn commands into a
 * flag or a posted message. Three of them store the creation value in DWLP_USER at WM_INITDIALOG,
 * and their later messages depend on it.
 */
#include "foundation/call_log.h"
#include "foundation/dialog_runner.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "print/print.h"

// The least forms of the print dialogs' procedures: they answer as a user
// who takes the defaults would, so that the openers and the jobs run whole.

INT_PTR CALLBACK RangeParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        NoteCall(__func__);
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    auto* param = reinterpret_cast<DialogInitParam*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (LOWORD(wParam) == IDOK && param && param->instance) {
        InstanceRecord* rec = param->instance;
        rec->dlgValue1 = rec->dlgValue2 = 1;
        rec->dlgValue3 = 1;
        rec->dlgValue4 = 1;
        EndDialog(dialog, RANGE_CODE_ALL);
        return TRUE;
    }
    // OK without a parameter block or instance lands here too and ends like Cancel, so the dialog
    // still closes.
    if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK PageParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    NoteCall(__func__);
    // Ended during initialisation, so the dialog is never shown and its caller receives IDCANCEL.
    EndDialog(dialog, IDCANCEL);
    return TRUE;
}

// Modeless: the instance comes as the creation value.  Any command aborts.
INT_PTR CALLBACK PrintAbortParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            return TRUE;
        case WM_ACTIVATE:
            // Names this dialog only while it is active; losing activation clears it.
            gAbortDialog = LOWORD(wParam) != WA_INACTIVE ? dialog : nullptr;
            return FALSE;
        case WM_COMMAND:
            // The user value is zero until WM_INITDIALOG has stored the record, so it is tested
            // first.
            if (auto* rec = reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER)))
                rec->printAborted = 1;
            return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK PrintPreviewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            return TRUE;
        case WM_COMMAND:
            if (auto* rec = reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER))) {
                // Posted, not sent, so this procedure returns before the control handles the
                // command.
                if (LOWORD(wParam) == IDCANCEL) PostMessageA(rec->hWnd, WM_COMMAND, CMD_PRINT_PREVIEW, 0);
            }
            return TRUE;
    }
    return FALSE;
}
