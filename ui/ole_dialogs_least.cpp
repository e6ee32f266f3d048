#include <windows.h>

#include "objects/ole/ole_internal.h"

// The object dialogs until their procedures are built: each ends as its
// Cancel does (-1), before it is shown.

INT_PTR CALLBACK PasteSpecialParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, -1);
    return TRUE;
}

INT_PTR CALLBACK InsertObjectParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, -1);
    return TRUE;
}
