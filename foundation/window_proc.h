#pragma once

// The window procedure's parts: the message in hand, the default processing,
// the accelerator translation and the dispatch of messages and commands.

#include <windows.h>

struct InstanceRecord;
class RecordGuard;

struct MessageContext {
    InstanceRecord* rec;
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool editable;  // noted before the dispatch: not read-only
    bool textMode;  // noted before the dispatch: no word wrap
    const RecordGuard* guard;
    bool alive() const;
};

// A case ends normally (the after-message work and the after-event notice
// follow) or returns its own result without them.
struct MessageResult {
    bool returns;
    LRESULT result;
};
constexpr MessageResult ENDS_NORMALLY = {false, 0};
constexpr MessageResult Returns(LRESULT result) { return {true, result}; }

// The system's default for a window of the class; for a host window of
// another class 0, telling VbxProcessMessage that the host handles the message.
LRESULT DefaultMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Nonzero when the message was an accelerator key that ran a command.
int TranslateControlKeys(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);
MessageResult HandleMessage(MessageContext& m);
MessageResult HandleCommand(MessageContext& m);
