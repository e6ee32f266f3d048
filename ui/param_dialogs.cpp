#include "ui/param_dialogs.h"

#include "foundation/instance.h"

// One per thread, as their declaration says.
thread_local char gScratchText[SCRATCH_TEXT_LEN + 1] = {};
thread_local char gScratchText2[SCRATCH_TEXT_LEN + 1] = {};
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
ChooseColorProc gChooseColor = ChooseColorA;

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
