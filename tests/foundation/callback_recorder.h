#pragma once

// A host's message callback that records what the control sends it and can
// veto the events of NOTIFY_BEFORE_EVENT, and the keyboard state for
// accelerator keys.

#include <windows.h>

#include <functional>
#include <vector>

#include "foundation/vyr.h"
#include "tests/harness/api.h"

struct CallbackCall {
    HWND control;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CallbackRecorder {
public:
    CallbackRecorder() { active() = this; }
    ~CallbackRecorder() { active() = nullptr; }
    CallbackRecorder(const CallbackRecorder&) = delete;
    CallbackRecorder& operator=(const CallbackRecorder&) = delete;

    static LRESULT CALLBACK Callback(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
        CallbackRecorder* self = active();
        if (!self) return 0;
        self->calls.push_back({control, message, wParam, lParam});
        if (message == NOTIFY_BEFORE_EVENT && self->veto && self->veto(wParam, lParam)) VYR(VyrIgnoreCommand)(control);
        return self->result;
    }

    std::vector<CallbackCall> of(UINT message) const {
        std::vector<CallbackCall> out;
        for (const auto& c : calls)
            if (c.message == message) out.push_back(c);
        return out;
    }
    // The command identifiers announced before they run.
    std::vector<int> commandsAnnounced() const {
        std::vector<int> out;
        for (const auto& c : of(NOTIFY_BEFORE_EVENT))
            if (c.wParam == VYR_EVENT_COMMAND) out.push_back(int(c.lParam));
        return out;
    }
    std::vector<int> commandsRun() const {
        std::vector<int> out;
        for (const auto& c : of(NOTIFY_AFTER_EVENT))
            if (c.wParam == VYR_EVENT_COMMAND) out.push_back(int(c.lParam));
        return out;
    }

    std::vector<CallbackCall> calls;
    std::function<bool(WPARAM code, LPARAM value)> veto;  // true: the event is vetoed
    LRESULT result = 0;

private:
    static CallbackRecorder*& active() {
        static CallbackRecorder* current = nullptr;
        return current;
    }
};

// Holds the modifier keys down in the thread's key state (read by the
// accelerator translation) until destroyed.
class HeldKeys {
public:
    explicit HeldKeys(bool shift = false, bool control = false, bool alt = false) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        Set(state, VK_SHIFT, shift);
        Set(state, VK_LSHIFT, shift);
        Set(state, VK_CONTROL, control);
        Set(state, VK_LCONTROL, control);
        Set(state, VK_MENU, alt);
        Set(state, VK_LMENU, alt);
        SetKeyboardState(state);
    }
    ~HeldKeys() {
        BYTE state[256] = {};
        SetKeyboardState(state);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    static void Set(BYTE* state, int key, bool down) { state[key] = down ? 0x80 : 0; }
};
