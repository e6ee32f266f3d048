#include "foundation/dialog_runner.h"
#include "ui/ui.h"

// The basic window styles a dialog editor lets the user change beside the control's own bits.
const DWORD kCtlDlgWindowStyles[CTL_DLG_WS_BITS] = {WS_VISIBLE, WS_DISABLED, WS_BORDER,
                                                    WS_TABSTOP, WS_GROUP,    WS_CLIPSIBLINGS};

namespace {

void ShowStyle(HWND dialog, DWORD style) {
    for (int i = 0; i < CTL_DLG_VYR_BITS; ++i)
        CheckDlgButton(dialog, CTL_DLG_VYR_BIT_BASE + i, (style & (1u << i)) ? BST_CHECKED : BST_UNCHECKED);
    for (int i = 0; i < CTL_DLG_WS_BITS; ++i)
        CheckDlgButton(dialog, CTL_DLG_WS_BIT_BASE + i, (style & kCtlDlgWindowStyles[i]) ? BST_CHECKED : BST_UNCHECKED);
}

// Bits without a box stay as they were.
DWORD ReadStyle(HWND dialog, DWORD style) {
    for (int i = 0; i < CTL_DLG_VYR_BITS; ++i) {
        DWORD bit = 1u << i;
        style = IsDlgButtonChecked(dialog, CTL_DLG_VYR_BIT_BASE + i) == BST_CHECKED ? style | bit : style & ~bit;
    }
    for (int i = 0; i < CTL_DLG_WS_BITS; ++i) {
        DWORD bit = kCtlDlgWindowStyles[i];
        style = IsDlgButtonChecked(dialog, CTL_DLG_WS_BIT_BASE + i) == BST_CHECKED ? style | bit : style & ~bit;
    }
    return style;
}

}  // namespace

INT_PTR CALLBACK CtlDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* param = reinterpret_cast<DialogInitParam*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            param = reinterpret_cast<DialogInitParam*>(lParam);
            SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(param));
            if (param) ShowStyle(dialog, DWORD(param->value));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                if (param) param->value = int(ReadStyle(dialog, DWORD(param->value)));
                EndDialog(dialog, 1);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}
