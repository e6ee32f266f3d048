#include <windows.h>

#include "foundation/module.h"

// Default processing until the control's message handling exists.
LRESULT CALLBACK VyrWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
