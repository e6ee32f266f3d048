/*
 * Turns WM_COMMAND messages and accelerator keys into editor commands. HandleCommand lets an
 * embedded control, then a pending help request, then a disabled speed key claim the identifier,
 * and looks up whatever is left in the command table, running the row's handler if its gates
 * allow. TranslateControlKeys offers a message to the accelerator table; a match sends WM_COMMAND
 * to the same window before the call returns, so the command runs nested inside it, and the two
 * sides talk through inAccelerator and speedKeyBlocked in the record.
 */
#include "display/display.h"
#include "foundation/command_table.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/menu_state.h"
#include "foundation/notifications.h"
#include "foundation/vyr.h"
#include "foundation/window_proc.h"

namespace {

constexpr int SPEED_KEY_FIRST = 600;
constexpr int SPEED_KEY_LAST = SPEED_KEY_FIRST + SPEED_KEY_COUNT - 1;  // 799

// A command from an embedded control window of the document goes to the host.
// Only the control itself can send it: a menu or key command (lParam 0) with
// the same identifier is the control's own.
bool FromEmbeddedControl(const InstanceRecord* rec, int id, LPARAM lParam) {
    if (!lParam || !rec->fontTable) return false;
    HWND sender = reinterpret_cast<HWND>(lParam);
    for (int i = 0; i < rec->totalFonts; ++i) {
        const FontEntry& entry = rec->fontTable[i];
        if (!entry.inUse || !(entry.style & CSTYLE_PICTURE) || entry.pictKind != PICT_CONTROL) continue;
        if (entry.hControl != sender) continue;
        // Either identifier will do: the one kept in the font table entry or the one the window
        // reports now.
        if (entry.charAuxId == id || GetDlgCtrlID(entry.hControl) == id) return true;
    }
    return false;
}

}  // namespace

MessageResult HandleCommand(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    int id = LOWORD(m.wParam);

    if (FromEmbeddedControl(rec, id, m.lParam)) {
        rec->lastControlCommand = id;
        return Returns(SendParentMessage(rec, WM_COMMAND, m.wParam, m.lParam, 1));
    }
    // One-shot: the flag is cleared before the help call, so this command is explained instead of
    // run and the next one runs as usual.
    if (rec->helpContextPending) {
        rec->helpContextPending = 0;
        gWinHelp(m.window, rec->helpFile, HELP_CONTEXT, ULONG_PTR(m.wParam));
        return ENDS_NORMALLY;
    }
    // A disabled speed key is refused only while an accelerator is being translated; the same
    // identifier chosen from a menu still runs. Identifier 612 reads slot 12.
    if (rec->inAccelerator && id >= SPEED_KEY_FIRST && id <= SPEED_KEY_LAST &&
        !rec->speedKeyEnabled[id - SPEED_KEY_FIRST]) {
        rec->speedKeyBlocked = 1;
        return Returns(0);
    }
    if (!rec->caretShown && IsCaretAllowed(rec)) UpdateCaret(rec);
    if (!rec->cursorLive && !rec->printPreview) RestoreCursorAfterCommand(rec, id);

    const CommandRow* row = FindCommand(id);
    if (!row) return Returns(DefaultMessage(m.window, m.message, m.wParam, m.lParam));
    bool refused =
        ((row->gates & COMMAND_EDITABLE) && !m.editable) || ((row->gates & COMMAND_TEXT_MODE) && !m.textMode);
    if (!refused) {
        CommandContext command = {rec, m.window, id, m.wParam, m.lParam};
        row->handler(command);
    }
    // The gate, not the handler's result, picks the answer. The handler may have closed the
    // control, so rec is not read after it; row lies in a static table and stays valid.
    return (row->gates & COMMAND_RETURNS) ? Returns(0) : ENDS_NORMALLY;
}

int TranslateControlKeys(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    if (rec->flags & FLAG_NO_ACCELERATORS) return 0;
    HACCEL table = rec->hAccel ? rec->hAccel : gAccelTable;
    if (message == WM_SETCURSOR || message == WM_NCHITTEST || message == WM_MOUSEMOVE) return 0;
    // A command run by the translation can bring further messages here; they are not translated a
    // second time.
    if (rec->inAccelerator || !table) return 0;

    HWND window = rec->hWnd;
    MSG msg = {window, message, wParam, lParam, 0, {0, 0}};
    rec->inAccelerator = 1;
    rec->speedKeyBlocked = 0;
    RecordGuard guard(rec);
    int result = TranslateAcceleratorA(window, table, &msg);
    // The command may have closed the control.
    if (!guard.alive()) return result;
    rec->inAccelerator = 0;
    // The accelerator table did match a blocked key, so success is turned back into 0, and leaving
    // here keeps the key's WM_CHAR in the queue.
    if (rec->speedKeyBlocked) result = 0;
    if (!result) return 0;

    // The key's character and release, and menu work it set off, are spent.
    static const UINT spent[][2] = {{WM_CHAR, WM_CHAR},
                                    {WM_KEYUP, WM_KEYUP},
                                    {WM_INITMENU, WM_INITMENUPOPUP},
                                    {WM_MENUSELECT, WM_MENUCHAR},
                                    {WM_SYSKEYDOWN, WM_SYSKEYDOWN},
                                    {WM_SYSKEYUP, WM_SYSKEYUP},
                                    {WM_SYSCOMMAND, WM_SYSCOMMAND},
                                    {WM_SYSCHAR, WM_SYSCHAR}};
    // At most a full queue's worth: more means another thread keeps posting.
    constexpr int MOST_QUEUED_MESSAGES = 10000;
    for (const auto& range : spent) {
        MSG pending;
        for (int n = 0;
             n < MOST_QUEUED_MESSAGES && PeekMessageA(&pending, window, range[0], range[1], PM_REMOVE | PM_NOYIELD);
             ++n) {
        }
    }
    return result;
}

// A greyed command is not run; the answer is 1 either way.
extern "C" int WINAPI VyrCommand(HWND window, int commandId) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // With lParam 0 the command cannot be taken for one from an embedded control.
        if (MenuEnableState(rec, commandId) == MF_ENABLED) SendMessageA(window, WM_COMMAND, WPARAM(WORD(commandId)), 0);
        return 1;
    });
}

extern "C" int WINAPI VyrEnableSpeedKey(HWND window, int commandId, int enable) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || commandId < SPEED_KEY_FIRST || commandId > SPEED_KEY_LAST) return 0;
        uint8_t& slot = rec->speedKeyEnabled[commandId - SPEED_KEY_FIRST];
        int previous = slot;
        slot = uint8_t(enable);
        return previous;
    });
}
