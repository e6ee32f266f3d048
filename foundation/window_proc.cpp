#include <windows.h>

#include "foundation/control.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "foundation/vyr.h"

namespace {

// The system's default for a window of the class; for a host window of
// another class the host does it itself (VbxProcessMessage tells it so).
LRESULT DefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InstanceRecord* rec = FindInstanceRecord(window);
    if (rec && rec->attachedWindow) {
        rec->messageHandled = 0;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Creation and destruction; every other message gets the default processing
// until the control's own message handling exists.
LRESULT CALLBACK VyrWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return InitVyr(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;
    InstanceRecord* rec = FindInstanceRecord(window);
    if (!rec || rec->initializing || rec->bypassMessages || !rec->ready)
        return DefaultMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        // A destroyed window closes its control with a silent save; closing
        // tells CloseVyr not to destroy the window again.
        if (!rec->closing) {
            rec->closing = 1;
            CloseVyr(window, 1);
        }
        return 0;
    }
    return DefaultMessage(window, message, wParam, lParam);
}
