#include "ui/ui.h"

// The section dialog ends as cancelled, before it is shown, until its
// controls are handled.  FALSE: no control takes the focus, so the dialog is
// never activated either.
INT_PTR CALLBACK SectionParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) EndDialog(dialog, 0);
    return FALSE;
}
