#include "ui/ui.h"

// The section dialog ends as cancelled until its controls exist.
INT_PTR CALLBACK SectionParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, 0);
    return TRUE;
}
