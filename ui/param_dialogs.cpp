#include "ui/param_dialogs.h"

#include "foundation/instance.h"

// One per thread, as their declaration says.
thread_local char gScratchText[SCRATCH_TEXT_LEN + 1] = {};
thread_local char gScratchText2[SCRATCH_TEXT_LEN + 1] = {};
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
ChooseColorProc gChooseColor = ChooseColorA;

namespace {
// The dialogs themselves come with the dialog procedures; until then each one
// ends at once with its cancel code (0, or -1 for the list dialogs).
INT_PTR CancelAtOnce(HWND dialog, UINT message, INT_PTR cancelCode = 0) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, cancelCode);
    return TRUE;
}
}  // namespace

INT_PTR CALLBACK FontParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK CharSpaceParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK ParaBoxParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK ParaSpaceParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK SetTabParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK ClearTabParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message, -1); }
INT_PTR CALLBACK EditStyleParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK BookmarkParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK FootnoteParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK EditPictureParam(HWND dialog, UINT message, WPARAM, LPARAM) { return CancelAtOnce(dialog, message); }
INT_PTR CALLBACK SelectStyleParam(HWND dialog, UINT message, WPARAM, LPARAM) {
    return CancelAtOnce(dialog, message, -1);
}

void FillGreyCustomColors(COLORREF colors[16]) {
    for (int i = 1; i <= 16; ++i) {
        BYTE v = BYTE(16 * i - 1);
        colors[i - 1] = RGB(v, v, v);
    }
}

COLORREF PickColor(InstanceRecord* rec, HWND owner, COLORREF initial, int fullOpen) {
    thread_local COLORREF customColors[16];  // the dialog keeps a pointer while it runs
    FillGreyCustomColors(customColors);
    rec->colorPickCancelled = 1;
    CHOOSECOLORA cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = initial;
    cc.lpCustColors = customColors;
    cc.Flags = CC_RGBINIT | (fullOpen ? CC_FULLOPEN : CC_PREVENTFULLOPEN);
    BOOL chosen = gChooseColor(&cc);
    if (owner && IsWindow(owner)) SetFocus(owner);
    if (!chosen) return initial;
    rec->colorPickCancelled = 0;
    return cc.rgbResult;
}
