/*
 * Supplies two kinds of top-level test window, each with a lazily registered window class. A
 * HostWindow travels through CreateWindowExA's last argument into its window's user data, where
 * the static Proc finds it again and logs messages before running callbacks. A foreign host keeps
 * no object: its procedure forwards through one file-wide entry pointer, which must be set before
 * the window is created.
 */
#include "tests/harness/host_window.h"

namespace {

constexpr UINT FIRST_NOTICE = 2724;
constexpr UINT LAST_NOTICE = 2735;
constexpr char HOST_CLASS[] = "VyrTestHost";
constexpr char FOREIGN_CLASS[] = "VyrForeignHost";

// Shared by all foreign hosts: creating another with a different entry redirects the existing ones
// too.
VbxEntry gEntry = nullptr;

LRESULT CALLBACK ForeignProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    int handled = 0;
    LRESULT result = gEntry ? gEntry(hWnd, message, wParam, lParam, &handled) : 0;
    return handled ? result : DefWindowProcA(hWnd, message, wParam, lParam);
}

void RegisterOnce(const char* name, WNDPROC proc) {
    WNDCLASSA wc = {};
    if (GetClassInfoA(GetModuleHandleA(nullptr), name, &wc)) return;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

}  // namespace

HostWindow::HostWindow(DWORD style) {
    RegisterOnce(HOST_CLASS, Proc);
    window_ = CreateWindowExA(0, HOST_CLASS, "host", style, 10, 10, 640, 480, nullptr, nullptr,
                              GetModuleHandleA(nullptr), this);
}

HostWindow::~HostWindow() {
    // The window may already be gone, for instance closed by a test. Messages sent during
    // destruction still reach live members, since these outlive this body.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
}

LRESULT CALLBACK HostWindow::Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    // Null for messages that precede WM_NCCREATE, such as WM_GETMINMAXINFO; those get default
    // processing.
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (self && message >= FIRST_NOTICE && message <= LAST_NOTICE) {
        Notice notice = {message, wParam, lParam};
        self->notices_.push_back(notice);
        // The callback gets the local copy, so it may call clear() without invalidating its
        // argument.
        if (self->action_) self->action_(notice);
        return self->answer_ ? self->answer_(notice) : 0;
    }
    if (self && message == WM_COMMAND) {
        Notice command = {message, wParam, lParam};
        self->commands_.push_back(command);
        if (self->action_) self->action_(command);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

std::vector<HostWindow::Notice> HostWindow::noticesOf(std::initializer_list<UINT> messages) const {
    std::vector<Notice> out;
    for (const Notice& n : notices_)
        for (UINT m : messages)
            if (n.message == m) out.push_back(n);
    return out;
}

HWND CreateForeignHost(VbxEntry entry, HWND parent, DWORD style, const char* title) {
    RegisterOnce(FOREIGN_CLASS, ForeignProc);
    gEntry = entry;
    return CreateWindowExA(0, FOREIGN_CLASS, title, style, 0, 0, 300, 200, parent, nullptr, GetModuleHandleA(nullptr),
                           nullptr);
}
