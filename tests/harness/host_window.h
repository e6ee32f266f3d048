#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

// A parent window for controls that records the notifications it receives
// (messages 2724 to 2735) in order, and apart from them the WM_COMMAND
// messages its children send (EN_CHANGE and forwarded commands).
class HostWindow {
public:
    struct Notice {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit HostWindow(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND window() const { return window_; }
    const std::vector<Notice>& notices() const { return notices_; }
    // The notices of the given messages only, in order.
    std::vector<Notice> noticesOf(std::initializer_list<UINT> messages) const;
    const std::vector<Notice>& commands() const { return commands_; }
    void clear() {
        notices_.clear();
        commands_.clear();
    }
    // Runs while the host handles a notification, after it was recorded.
    void onNotice(std::function<void(const Notice&)> action) { action_ = std::move(action); }
    // The host's answer to a notification (0 without one).
    void answerNotice(std::function<LRESULT(const Notice&)> answer) { answer_ = std::move(answer); }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    std::vector<Notice> notices_;
    std::vector<Notice> commands_;
    std::function<void(const Notice&)> action_;
    std::function<LRESULT(const Notice&)> answer_;
};

// A host window of another class that carries a control: its procedure hands
// every message to the control's message entry first and does the default
// processing itself when the control did not handle the message.
using VbxEntry = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, int*);
HWND CreateForeignHost(VbxEntry entry, HWND parent, DWORD style, const char* title = "");
