// vyrpad: a small host for trying the control.
//   vyrpad [FILE]                      opens FILE in a control filling the window
//   vyrpad --screenshot OUT.png [FILE] renders the window into a PNG and exits
#include <windows.h>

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

// What the control reads as RTF: "{" and the word rtf, after any line breaks.
bool LooksLikeRtf(const std::string& raw) {
    size_t i = raw.find_first_not_of("\r\n");
    if (i == std::string::npos || raw.compare(i, 2, "{\\") != 0) return false;
    std::string word = raw.substr(i + 2, 3);
    for (char& c : word) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return word == "rtf";
}

// The control reads RTF files itself; until it reads the other forms, a
// document it left empty is taken as plain text: each line a paragraph.
void LoadPlainText(HWND control, const std::string& path) {
    char first[300];
    if (path.empty() || VyrGetLine(control, 1, nullptr, nullptr) >= 0 || VyrGetLine(control, 0, first, nullptr) > 1)
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (LooksLikeRtf(raw)) return;
    std::string text;
    text.reserve(raw.size() + raw.size() / 16);
    for (char c : raw) {
        if (c == '\r') continue;
        if (c == '\n') text += "\r\n";
        else if (c != '\0') text += c;
    }
    if (text.empty()) return;
    InsertVyrText(control, text.c_str(), 0);
    SetVyrCursorPos(control, 0, 0, 1);
}

// An RTF file is the control's own document: it is named in the creation
// record, so the control reads it as a whole document (margins, headers and
// all); any other file goes in as plain text after creation.
HWND CreateControl(HWND frame, HINSTANCE instance, const std::string& file, const RECT& client) {
    const DWORD style =
        WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP | VYR_VSCROLL | VYR_SHOW_RULER | VYR_SHOW_STATUS | VYR_BORDER_MARGIN;
    CreateParams p = {};
    std::ifstream in(file, std::ios::binary);
    std::string head(64, '\0');
    if (in) in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const bool rtf = in.gcount() > 0 && LooksLikeRtf(head.substr(0, static_cast<size_t>(in.gcount())));
    if (rtf && file.size() >= sizeof p.fileName) {
        // A name too long for the creation record: the file is inserted instead.
        HWND control = CreateWindowA(VYR_CLASS_NAME, "", style, 0, 0, client.right, client.bottom, frame,
                                     reinterpret_cast<HMENU>(1), instance, nullptr);
        if (control) VyrInsertRtfFile(control, file.c_str(), 0, 0, 1);
        return control;
    }
    if (rtf) {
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
    LoadPlainText(gControl, file);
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
