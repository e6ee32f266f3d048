/*
 * Creates a hidden "DBWin" window with an edit control inside and reads back the text that has
 * been put into that control.
 */
#include "tests/harness/dbwin.h"

DbWinViewer::DbWinViewer() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "DBWin";
    RegisterClassA(&wc);  // already registered by an earlier viewer is fine
    frame_ = CreateWindowA("DBWin", "Debug viewer", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                           wc.hInstance, nullptr);
    edit_ = CreateWindowA("EDIT", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0, 380, 260, frame_,
                          nullptr, wc.hInstance, nullptr);
}

DbWinViewer::~DbWinViewer() {
    // Destroying the frame destroys its child edit control too.
    if (frame_) DestroyWindow(frame_);
}

std::string DbWinViewer::text() const {
    int n = GetWindowTextLengthA(edit_);
    // The extra byte takes the terminating null; resize drops it again.
    std::string s(n + 1, '\0');
    GetWindowTextA(edit_, s.data(), n + 1);
    s.resize(n);
    return s;
}
