#include "foundation/notifications.h"

#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/vyr.h"

namespace {

// The event code and value of NOTIFY_BEFORE_EVENT; false for other messages.
bool BeforeEvent(UINT message, WPARAM wParam, LPARAM lParam, int* code, LPARAM* value) {
    switch (message) {
        case WM_COMMAND:
            *code = VYR_EVENT_COMMAND;
            *value = LOWORD(wParam);
            return true;
        case WM_VSCROLL:
            *code = VYR_EVENT_VSCROLL;
            *value = LOWORD(wParam);
            return true;
        case WM_HSCROLL:
            *code = VYR_EVENT_HSCROLL;
            *value = LOWORD(wParam);
            return true;
        case WM_CHAR:
            *code = VYR_EVENT_CHAR;
            *value = LPARAM(wParam);
            return true;
        case WM_LBUTTONDOWN:
            *code = VYR_EVENT_LBUTTONDOWN;
            *value = lParam;
            return true;
        case WM_RBUTTONDOWN:
            *code = VYR_EVENT_RBUTTONDOWN;
            *value = lParam;
            return true;
        case WM_LBUTTONUP:
            *code = VYR_EVENT_LBUTTONUP;
            *value = lParam;
            return true;
        case WM_RBUTTONUP:
            *code = VYR_EVENT_RBUTTONUP;
            *value = lParam;
            return true;
        case WM_LBUTTONDBLCLK:
            *code = VYR_EVENT_LBUTTONDBLCLK;
            *value = lParam;
            return true;
        case WM_RBUTTONDBLCLK:
            *code = VYR_EVENT_RBUTTONDBLCLK;
            *value = lParam;
            return true;
        case WM_SIZE:
            *code = VYR_EVENT_SIZE;
            *value = lParam;
            return true;
        case WM_SETFOCUS:
            *code = VYR_EVENT_SETFOCUS;
            *value = LPARAM(wParam);
            return true;
        case WM_KILLFOCUS:
            *code = VYR_EVENT_KILLFOCUS;
            *value = LPARAM(wParam);
            return true;
        case WM_MOUSEMOVE:
            *code = VYR_EVENT_MOUSEMOVE;
            *value = lParam;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool HasEmbeddedControl(const InstanceRecord* rec) {
    for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i) {
        const FontEntry& entry = rec->fontTable[i];
        if (entry.inUse && (entry.style & CSTYLE_PICTURE) && entry.pictKind == PICT_CONTROL) return true;
    }
    return false;
}

LRESULT SendParentMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, int disable) {
    HWND window = rec->hWnd;
    if (rec->msgCallback) return rec->msgCallback(window, message, wParam, lParam);
    if (rec->vbxCallback) return rec->vbxCallback(window, message, wParam, lParam);
    // A host window of another class hears only through its callbacks.
    if (rec->attachedWindow) return 0;

    HWND focus = GetFocus();
    bool disabledHere = false;
    // Embedded control windows would go grey with the control; the user may
    // need them while the host is busy.
    if (disable && !HasEmbeddedControl(rec)) disabledHere = !EnableWindow(window, FALSE);
    HWND parent = rec->hwndParent;
    LRESULT result = parent ? SendMessageA(parent, message, wParam, lParam) : 0;

    // The host may have closed the control: from here on only the handles kept above.
    if (disabledHere) EnableWindow(window, TRUE);
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
    return result;
}

int NotifyBeforeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    rec->ignoreEvent = 0;
    int code = 0;
    LPARAM value = 0;
    if (!BeforeEvent(message, wParam, lParam, &code, &value)) return 0;
    RecordGuard guard(rec);
    SendParentMessage(rec, NOTIFY_BEFORE_EVENT, WPARAM(code), value, 0);
    if (!guard.alive()) return 1;
    return rec->ignoreEvent;
}

int NotifyAfterMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    int kind = 0;
    LPARAM value = 0;
    switch (message) {
        case WM_COMMAND:
            kind = VYR_EVENT_COMMAND;
            value = LOWORD(wParam);
            break;
        case WM_VSCROLL:
            kind = VYR_EVENT_VSCROLL;
            value = LOWORD(wParam);
            break;
        case WM_HSCROLL:
            kind = VYR_EVENT_HSCROLL;
            value = LOWORD(wParam);
            break;
        case WM_CHAR:
            kind = VYR_EVENT_CHAR;
            value = LPARAM(wParam);
            break;
        default:
            return 1;
    }
    SendParentMessage(rec, NOTIFY_AFTER_EVENT, WPARAM(kind), value, 0);
    return 1;
}

// Host integration exports.

extern "C" int WINAPI VyrIgnoreCommand(HWND window) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->ignoreEvent = 1;
        return 1;
    });
}

extern "C" int WINAPI VyrRegisterMsgCallback(HWND window, VyrNotifyCallback callback) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->msgCallback = callback;
        return 1;
    });
}

extern "C" int WINAPI VyrRegisterVbxCallback(HWND window, VyrNotifyCallback callback) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->vbxCallback = callback;
        return 1;
    });
}

extern "C" VyrNotifyCallback WINAPI VyrGetVbxCallback(HWND window) {
    return Firewall(VyrNotifyCallback(nullptr), [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? rec->vbxCallback : VyrNotifyCallback(nullptr);
    });
}

extern "C" int WINAPI VyrRegisterPrintCallback(VyrPrintCallback callback) {
    gPrintCallback = callback;
    return 1;
}

// The host's pointer is kept for it and never used.
extern "C" int WINAPI VyrSetParentPtr(HWND window, void* pointer) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->parentPtr = pointer;
        return 1;
    });
}

extern "C" void* WINAPI VyrGetParentPtr(HWND window) {
    return Firewall(static_cast<void*>(nullptr), [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? rec->parentPtr : nullptr;
    });
}

extern "C" int WINAPI VyrSetAccelHandle(HWND window, HACCEL accelerators) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->hAccel = accelerators;
        return 1;
    });
}
