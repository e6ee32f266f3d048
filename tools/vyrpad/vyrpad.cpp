// vyrpad: a small host for trying the control.
//   vyrpad [FILE]                      opens FILE in a control filling the window
//   vyrpad --screenshot OUT.png [FILE] renders the window into a PNG and exits
#include <windows.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/vyr.h"
#include "tools/common/window_capture.h"

namespace {

HWND gControl = nullptr;

LRESULT CALLBACK FrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (gControl) MoveWindow(gControl, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (gControl) SetFocus(gControl);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// An RTF document asks for page view with \viewkind1 in its header.
bool AsksForPageView(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[4096] = {};
    in.read(head, sizeof head - 1);
    std::string text(head, size_t(in.gcount()));
    size_t at = text.find("\\viewkind1");
    return text.rfind("{\\rtf", 0) == 0 && at != std::string::npos &&
           (at + 10 >= text.size() || !isdigit((unsigned char)text[at + 10]));
}

// What the control reads as RTF: "{" and the word rtf, after any line breaks.
// The file is named in the creation record: the control reads it as a whole
// document, whatever its form (RTF, native or text).
HWND CreateControl(HWND frame, HINSTANCE instance, const std::string& file, const RECT& client) {
    const DWORD style =
        WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP | VYR_VSCROLL | VYR_SHOW_RULER | VYR_SHOW_STATUS | VYR_BORDER_MARGIN;
    CreateParams p = {};
    if (!file.empty() && GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES &&
        file.size() < sizeof p.fileName) {
        p.createWidth = client.right;
        p.createHeight = client.bottom;
        p.wordWrap = 1;
        p.showVertScrollBar = 1;
        p.showRuler = 1;
        p.showStatus = 1;
        p.borderMargin = 1;
        p.initialLine = 1;
        p.inputType = 'F';
        memcpy(p.fileName, file.c_str(), file.size() + 1);
        p.lineDelimiter = '\r';
        p.outputFormat = 4;
        p.hInstance = instance;
        p.hwndParent = frame;
        p.windowStyle = style;
        p.defaultPointSize = 10;
        if (AsksForPageView(file)) p.printView = p.pageMode = 1;
        if (HWND control = CreateVyrWindow(&p)) return control;
    }
    return CreateWindowA(VYR_CLASS_NAME, file.c_str(), style, 0, 0, client.right, client.bottom, frame,
                         reinterpret_cast<HMENU>(1), instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
    std::string screenshot, file;
    for (int i = 1; i < __argc; ++i) {
        std::string arg = __argv[i];
        if (arg == "--screenshot" && i + 1 < __argc) screenshot = __argv[++i];
        else file = arg;
    }
    LoadVyrControl();

    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "VyrPadFrame";
    RegisterClassA(&wc);
    std::string title = "VyrPad" + (file.empty() ? std::string() : " - " + file);
    HWND frame = CreateWindowA("VyrPadFrame", title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 800, 600, nullptr, nullptr,
                               instance, nullptr);
    if (!frame) return 1;
    RECT client;
    GetClientRect(frame, &client);
    gControl = CreateControl(frame, instance, file, client);
    ShowWindow(frame, screenshot.empty() ? show : SW_SHOWNORMAL);
    UpdateWindow(frame);

    if (!screenshot.empty()) {
        // Let the window manager and the control finish painting first.
        DWORD until = GetTickCount() + 1500;
        MSG msg;
        while (GetTickCount() < until) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(20);
        }
        bool ok = SaveWindowPng(frame, screenshot);
        DestroyWindow(frame);
        return ok ? 0 : 1;
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
