#include "ui/param_dialogs.h"

// The zoom dialog comes with the dialog procedures; until then it ends at
// once as cancelled.
INT_PTR CALLBACK ZoomParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, -1);
    return TRUE;
}
