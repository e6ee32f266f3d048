#include "foundation/call_log.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/notifications.h"
#include "ui/ui.h"

namespace {
constexpr int TOOL_BAR_HEIGHT = 28;  // pixels
}

// A blank strip at the top of the control until the bar's controls exist.
int CreateToolBar(InstanceRecord* rec) {
    if (rec->hToolBar) return 1;
    RECT client = {};
    GetClientRect(rec->hWnd, &client);
    rec->hToolBar = TrackUser(CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                              TOOL_BAR_HEIGHT, rec->hWnd, nullptr, gModuleInstance, nullptr));
    if (!rec->hToolBar) return 0;
    rec->toolBarHeight = TOOL_BAR_HEIGHT;
    return 1;
}

int DestroyToolBar(InstanceRecord* rec) {
    DestroyUserWindow(rec->hToolBar);
    rec->hToolBar = nullptr;
    rec->toolBarHeight = 0;
    return 1;
}

int EnableToolBarFont(InstanceRecord* rec, int enable) { return 1; }

// The bar's controls follow the cursor once they exist; the host is told
// before every refresh.
int UpdateToolBar(InstanceRecord* rec, int flag) {
    if (!rec->hToolBar) return 1;
    NoteCall(__func__);
    SendParentMessage(rec, NOTIFY_TOOLBAR_UPDATE, WPARAM(rec->hWnd), 0, 0);
    return 1;
}

int ToggleToolBar(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

extern "C" INT_PTR WINAPI ToolBarProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
