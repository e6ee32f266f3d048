/*
 * Takes a window's messages from the exported procedure to the dispatcher and back. While the
 * instance record is missing or not ready, they go straight to default processing. Otherwise the
 * input method, the accelerators and the host's before-notice get them in turn, and the first to
 * claim one ends its journey. What is left goes to HandleMessage, then to the after-message work
 * and the after-notice. A RecordGuard is asked between these steps whether the record still lives.
 */
#include "foundation/window_proc.h"

#include "edit/edit.h"
#include "foundation/command_table.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/notifications.h"
#include "foundation/vyr.h"

bool MessageContext::alive() const { return guard && guard->alive(); }

LRESULT DefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InstanceRecord* rec = FindInstanceRecord(window);
    if (rec && rec->attachedWindow) {
        rec->messageHandled = 0;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

namespace {

// The range ends at the middle button's double click, so wheel messages, numbered just above it,
// do not count.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK; }

// While the preview is shown only its own commands and the page keys act.
bool PreviewCommand(WPARAM wParam) {
    int id = LOWORD(wParam);
    return id == 600 || id == 601 || id == 717;
}

LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled ahead of the record lookup; a result of -1 makes Windows abandon the creation of the
    // window.
    if (message == WM_CREATE) return InitVyr(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1;

    InstanceRecord* rec = FindInstanceRecord(window);
    // During creation, teardown and a print job (which sets bypassMessages)
    // every message gets the default processing.
    if (!rec || rec->initializing || rec->bypassMessages || !rec->ready)
        return DefaultMessage(window, message, wParam, lParam);

    rec->curMessageId = int(message);
    rec->curCommandId = message == WM_COMMAND ? LOWORD(wParam) : 0;

    if (rec->printPreview) {
        if (message == WM_CHAR || IsMouseMessage(message) || message == WM_DROPFILES)
            return DefaultMessage(window, message, wParam, lParam);
        // Other commands are swallowed here, without even the default processing.
        if (message == WM_COMMAND && !PreviewCommand(wParam)) return 0;
    }

    RecordGuard guard(rec);
    if (gMbcsMode && HandleImeMessage(rec, message, wParam, lParam)) return 0;
    if (!guard.alive()) return 0;
    if (TranslateControlKeys(rec, message, wParam, lParam)) return 1;
    if (!guard.alive()) return 0;
    if (NotifyBeforeMessage(rec, message, wParam, lParam)) return guard.alive() ? 1 : 0;

    // The two modes are read after the before-notice, so a change made by the host there counts,
    // while one made during the dispatch does not alter them.
    MessageContext m = {rec, window, message, wParam, lParam, !rec->readOnly, !rec->wordWrap, &guard};
    rec->caretPlaced = 0;
    MessageResult result = HandleMessage(m);
    if (result.returns) return result.result;

    // The handler, or the host inside a notification, may have closed the control.
    if (!guard.alive() || !rec->ready) return 0;
    // The guard is asked again because the after-notice still uses the record.
    if (!AfterMessage(rec, message, wParam, lParam) || !guard.alive()) return 0;
    NotifyAfterMessage(rec, message, wParam, lParam);
    return 0;
}

}  // namespace

extern "C" LRESULT WINAPI VyrWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall(LRESULT(message == WM_CREATE ? -1 : 0),
                    [&] { return WindowProcedure(window, message, wParam, lParam); });
}
