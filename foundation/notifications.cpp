/*
 * Tells the host about window messages and stores what the host registers for that purpose. A
 * before-event notice clears ignoreEvent, goes out through SendParentMessage and then reads the
 * flag back, so a host vetoes an event by calling VyrIgnoreCommand while it handles the notice.
 * The per-window exports look up the instance record inside Firewall and return 0 or null when
 * there is none. The print callback alone is kept for the whole process.
 */
#include "foundation/notifications.h"

#include <iterator>

#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/vyr.h"

namespace {

// The events the host hears of, with the code and the part of the message
// that is their value.  The first four are also the kinds of NOTIFY_AFTER_EVENT.
enum class EventValue { LOW_WPARAM, WPARAM_VALUE, LPARAM_VALUE };
struct EventRow {
    UINT message;
    int code;
    EventValue value;
};
// The order matters: after-event notices search only the first AFTER_EVENT_KINDS rows, so a row
// inserted among the first four would change which messages get one.
constexpr EventRow kEvents[] = {
    {WM_COMMAND, VYR_EVENT_COMMAND, EventValue::LOW_WPARAM},
    {WM_VSCROLL, VYR_EVENT_VSCROLL, EventValue::LOW_WPARAM},
    {WM_HSCROLL, VYR_EVENT_HSCROLL, EventValue::LOW_WPARAM},
    {WM_CHAR, VYR_EVENT_CHAR, EventValue::WPARAM_VALUE},
    {WM_LBUTTONDOWN, VYR_EVENT_LBUTTONDOWN, EventValue::LPARAM_VALUE},
    {WM_RBUTTONDOWN, VYR_EVENT_RBUTTONDOWN, EventValue::LPARAM_VALUE},
    {WM_LBUTTONUP, VYR_EVENT_LBUTTONUP, EventValue::LPARAM_VALUE},
    {WM_RBUTTONUP, VYR_EVENT_RBUTTONUP, EventValue::LPARAM_VALUE},
    {WM_LBUTTONDBLCLK, VYR_EVENT_LBUTTONDBLCLK, EventValue::LPARAM_VALUE},
    {WM_RBUTTONDBLCLK, VYR_EVENT_RBUTTONDBLCLK, EventValue::LPARAM_VALUE},
    {WM_SIZE, VYR_EVENT_SIZE, EventValue::LPARAM_VALUE},
    {WM_SETFOCUS, VYR_EVENT_SETFOCUS, EventValue::WPARAM_VALUE},
    {WM_KILLFOCUS, VYR_EVENT_KILLFOCUS, EventValue::WPARAM_VALUE},
    {WM_MOUSEMOVE, VYR_EVENT_MOUSEMOVE, EventValue::LPARAM_VALUE},
};
constexpr int AFTER_EVENT_KINDS = 4;

// The event of a message among the first count rows; false when it is none.
bool EventOf(UINT message, WPARAM wParam, LPARAM lParam, int count, int* code, LPARAM* value) {
    // On a miss the outputs stay untouched, so callers use them only after a true result.
    for (int i = 0; i < count; ++i) {
        const EventRow& row = kEvents[i];
        if (row.message != message) continue;
        *code = row.code;
        switch (row.value) {
            // The high word carries something else, such as the notification code of a command or
            // a thumb position. A wParam of 0x00010065 therefore yields 0x65.
            case EventValue::LOW_WPARAM:
                *value = LOWORD(wParam);
                break;
            case EventValue::WPARAM_VALUE:
                *value = LPARAM(wParam);
                break;
            // For mouse messages this is the packed pointer position, and for WM_SIZE the packed
            // new size.
            case EventValue::LPARAM_VALUE:
                *value = lParam;
                break;
        }
        return true;
    }
    return false;
}

}  // namespace

bool HasEmbeddedControl(const InstanceRecord* rec) {
    // A missing font table counts as holding no embedded control.
    for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i) {
        const FontEntry& entry = rec->fontTable[i];
        if (entry.inUse && (entry.style & CSTYLE_PICTURE) && entry.pictKind == PICT_CONTROL) return true;
    }
    return false;
}

// Exactly one route is tried, and a callback's result goes straight back to the caller. Disabling
// the window and restoring the focus belong to the parent route alone, so a callback runs with the
// control still enabled.
LRESULT SendParentMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, int disable) {
    // Copied now because the record may be freed during the send.
    HWND window = rec->hWnd;
    if (rec->msgCallback) return rec->msgCallback(window, message, wParam, lParam);
    if (rec->vbxCallback) return rec->vbxCallback(window, message, wParam, lParam);
    // A host window of another class hears only through its callbacks.
    if (rec->attachedWindow) return 0;

    HWND focus = GetFocus();
    // EnableWindow returns nonzero if the window was already disabled, so this becomes true only
    // when the call below really changed the state. A control that the host had disabled itself
    // thus stays disabled afterwards.
    bool disabledHere = false;
    // Embedded control windows would go grey with the control; the user may
    // need them while the host is busy.
    if (disable && !HasEmbeddedControl(rec)) disabledHere = !EnableWindow(window, FALSE);
    HWND parent = rec->hwndParent;
    LRESULT result = parent ? SendMessageA(parent, message, wParam, lParam) : 0;

    // The host may have closed the control: from here on only the handles kept above.
    if (disabledHere) EnableWindow(window, TRUE);
    // The focus may have moved during the call, and its former window may have been destroyed,
    // hence both tests.
    if (focus && IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
    return result;
}

int NotifyBeforeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    // Cleared even for messages that are not events, so a veto given for an earlier message cannot
    // carry over.
    rec->ignoreEvent = 0;
    int code = 0;
    LPARAM value = 0;
    if (!EventOf(message, wParam, lParam, int(std::size(kEvents)), &code, &value)) return 0;
    // The guard must exist before the send, since the host may close the control while it handles
    // the notice.
    RecordGuard guard(rec);
    SendParentMessage(rec, NOTIFY_BEFORE_EVENT, WPARAM(code), value, 0);
    // This test comes before ignoreEvent is read, because the record may be gone. Returning 1
    // makes a closed control look like a veto.
    if (!guard.alive()) return 1;
    return rec->ignoreEvent;
}

// The record is not touched after the send, and the result is 1 in every case, so it does not tell
// the caller whether the control still exists.
int NotifyAfterMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    int kind = 0;
    LPARAM value = 0;
    // The smaller count hides the later rows: WM_CHAR in the fourth row is reported, while
    // WM_LBUTTONDOWN in the fifth is not.
    if (EventOf(message, wParam, lParam, AFTER_EVENT_KINDS, &kind, &value))
        SendParentMessage(rec, NOTIFY_AFTER_EVENT, WPARAM(kind), value, 0);
    return 1;
}

// Host integration exports.

extern "C" int WINAPI VyrIgnoreCommand(HWND window) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Has an effect only during a before-event notice, since the next message clears it.
        rec->ignoreEvent = 1;
        return 1;
    });
}

// This callback takes precedence over the VBX callback and the parent window. Passing null removes
// it and lets notifications reach those again.
extern "C" int WINAPI VyrRegisterMsgCallback(HWND window, VyrNotifyCallback callback) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->msgCallback = callback;
        return 1;
    });
}

// Used only while no message callback is registered; null removes it.
extern "C" int WINAPI VyrRegisterVbxCallback(HWND window, VyrNotifyCallback callback) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->vbxCallback = callback;
        return 1;
    });
}

// Null means either that the window has no record or that no callback is set.
extern "C" VyrNotifyCallback WINAPI VyrGetVbxCallback(HWND window) {
    return Firewall(VyrNotifyCallback(nullptr), [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? rec->vbxCallback : VyrNotifyCallback(nullptr);
    });
}

// Takes no window: one callback serves all controls in the process, and a later registration
// replaces it.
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

// Only the handle is stored; the table is neither copied nor destroyed here.
extern "C" int WINAPI VyrSetAccelHandle(HWND window, HACCEL accelerators) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        rec->hAccel = accelerators;
        return 1;
    });
}
