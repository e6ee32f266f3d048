#include "tests/harness/msgbox_hook.h"

namespace {
thread_local BoxRecorder* tActive = nullptr;

std::string WindowText(HWND hWnd) {
    char buffer[1024] = {};
    GetWindowTextA(hWnd, buffer, sizeof buffer);
    return buffer;
}

std::string ClassOf(HWND hWnd) {
    char buffer[64] = {};
    GetClassNameA(hWnd, buffer, sizeof buffer);
    return buffer;
}

// A print job's modeless abort box ends the job on any command: it is left
// alone.  Its page number is a static 903 (the section dialog's 903 is an edit).
bool IsPrintAbortBox(HWND hWnd) {
    constexpr int kAbortPageField = 903;
    HWND field = GetDlgItem(hWnd, kAbortPageField);
    constexpr int kPreviewZoomBox = 896;  // the preview's modeless bar is the user's too
    return (field && ClassOf(field) == "Static") || WindowText(hWnd) == "Printing" ||
           GetDlgItem(hWnd, kPreviewZoomBox) != nullptr;
}
}  // namespace

BoxRecorder::BoxRecorder(int answer) : answer_(answer) {
    previous_ = tActive;
    tActive = this;
    hook_ = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

BoxRecorder::~BoxRecorder() {
    if (timer_) KillTimer(nullptr, timer_);
    if (hook_) UnhookWindowsHookEx(hook_);
    tActive = previous_;
}

LRESULT CALLBACK BoxRecorder::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    BoxRecorder* self = tActive;
    if (code == HCBT_ACTIVATE && self) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (ClassOf(hWnd) == "#32770" && !IsPrintAbortBox(hWnd)) self->record(hWnd);
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

void BoxRecorder::record(HWND dialog) {
    // Handles carry a generation count, so a later box never repeats an earlier one's value.
    bool seen = false;
    for (HWND h : answered_) seen = seen || h == dialog;
    // Re-activated after another box closed: a refusal that keeps the dialog open.
    const bool reopened = seen && !steps_.empty() && !boxes_.empty() && lastDialog_ != dialog;
    if (seen && !reopened) return;
    if (!seen) answered_.push_back(dialog);
    lastDialog_ = dialog;
    RecordedBox box;
    box.caption = WindowText(dialog);
    box.owner = GetWindow(dialog, GW_OWNER);
    HWND text = GetDlgItem(dialog, 0xFFFF);
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string cls = ClassOf(child);
        if (_stricmp(cls.c_str(), "Button") == 0) box.buttons.push_back(WindowText(child));
        if (!text && _stricmp(cls.c_str(), "Static") == 0 &&
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            text = child;
    }
    if (text) box.text = WindowText(text);
    boxes_.push_back(box);
    if (!steps_.empty()) {
        takeStep(dialog);
        return;
    }
    if (fill_) fill_(dialog);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer_, BN_CLICKED), 0);
}

void BoxRecorder::takeStep(HWND dialog) {
    Step step = std::move(steps_.front());
    steps_.erase(steps_.begin());
    if (step.fill) step.fill(dialog);
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(step.answer, BN_CLICKED), 0);
    if (step.staysOpen && !steps_.empty()) {
        refusing_ = dialog;
        if (!timer_) timer_ = SetTimer(nullptr, 0, 50, TimerProc);
    }
}

void CALLBACK BoxRecorder::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    BoxRecorder* self = tActive;
    KillTimer(nullptr, id);
    if (!self || self->timer_ != id) return;
    self->timer_ = 0;
    HWND dialog = self->refusing_;
    self->refusing_ = nullptr;
    if (dialog && IsWindow(dialog) && !self->steps_.empty()) self->takeStep(dialog);
}
