#include "ui/table_dialogs.h"

// The table dialogs come with the dialog procedures; until then each one ends
// at once as cancelled (end code 0).

namespace {
INT_PTR CancelAtOnce(HWND dialog, UINT message) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, 0);
    return TRUE;
}
}  // namespace

INT_PTR CALLBACK TableParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK DeleteCellsParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CellBorderParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CellShadingParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CellVertAlignParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CellColorParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CellWidthFlagParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK RowHeightParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK RowPositionParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
