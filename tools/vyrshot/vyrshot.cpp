// vyrshot: renders a plain-text file in a control, formatted as a sample, into a PNG.
//   vyrshot OUT.png [FILE]
// Each line of the file is a paragraph.  The first becomes a centred title,
// the next ones show italics, an indented shaded paragraph, a coloured
// background, right alignment and a selection; the rest stay plain.  It is
// a host of the DLL: the document is filled and formatted through the
// exports, so it needs no document reader.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/vyr.h"
#include "tools/common/window_capture.h"

namespace {

void Pump(int ms) {
    DWORD until = GetTickCount() + DWORD(ms);
    MSG msg;
    while (GetTickCount() < until) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

// The background colour that means none.
constexpr COLORREF NO_BACKGROUND = RGB(255, 255, 255);

int Font(HWND window, int points, UINT style, COLORREF colour) {
    char face[32] = {};
    GetFontInfo(window, 0, face, nullptr, nullptr);
    return VyrCreateFont(window, -1, 1, face, points, style, colour, NO_BACKGROUND, FIELD_NONE, 0);
}

struct Para {
    int leftIndent = 0;
    int shading = 0;
    DWORD flags = 0;  // PFLAG_
    int spaceBefore = 0;
    int spaceAfter = 0;
    COLORREF bkColor = NO_BACKGROUND;
};

int ParaId(HWND window, const Para& p) {
    return VyrCreateParaIdEx(window, -1, 1, p.leftIndent, 0, 0, 0, 0, 0, p.shading, 0, p.spaceBefore, p.spaceAfter, 0,
                             p.flags, 0, p.bkColor);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: vyrshot OUT.png [FILE]\n");
        return 2;
    }
    std::vector<std::string> paras;
    std::ifstream in(argc > 2 ? argv[2] : "sample.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        paras.push_back(line.substr(0, 2000));
    }
    if (paras.empty()) paras.push_back("(empty file)");

    VyrSetFlags(nullptr, 1, FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "VyrShotFrame";
    RegisterClassA(&wc);
    HWND frame = CreateWindowA("VyrShotFrame", "VyrShot", WS_POPUP | WS_VISIBLE, 0, 0, 640, 400, nullptr, nullptr,
                               wc.hInstance, nullptr);
    CreateParams p = {};
    p.createWidth = 640;
    p.createHeight = 400;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = frame;
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    p.showVertScrollBar = 1;
    p.borderMargin = 1;
    p.defaultPointSize = 11;
    p.outputFormat = VYR_FORMAT_AS_READ;
    HWND window = CreateVyrWindow(&p);
    if (!window) {
        fprintf(stderr, "vyrshot: no control could be made\n");
        return 1;
    }

    const int title = Font(window, 18, CSTYLE_BOLD, RGB(20, 40, 120));
    const int italic = Font(window, 11, CSTYLE_ITALIC, 0);
    const int coloured = Font(window, 11, 0, RGB(140, 20, 20));
    const int underlined = Font(window, 11, CSTYLE_UNDERLINE, 0);
    Para centred, shaded, background, right;
    centred.flags = PFLAG_CENTER, centred.spaceAfter = 120;
    shaded.leftIndent = 720, shaded.shading = 1500, shaded.spaceBefore = 80;
    background.bkColor = RGB(255, 244, 200), background.spaceBefore = 80;
    right.flags = PFLAG_RIGHT;
    const int fonts[] = {title, italic, 0, coloured, underlined};
    const int formats[] = {ParaId(window, centred), 0, ParaId(window, shaded), ParaId(window, background),
                           ParaId(window, right)};

    // Each paragraph is put in at the cursor with its own format; the
    // insertion wraps it into lines.
    int lastParaLine = 0;
    for (size_t n = 0; n < paras.size(); ++n) {
        std::string text = paras[n] + "\r\n";
        const int font = n < 5 && fonts[n] > 0 ? fonts[n] : 0;
        int col = 0;
        GetVyrCursorPos(window, &lastParaLine, &col);
        VyrInsertText(window, text.c_str(), font, n < 5 ? formats[n] : 0, 0);
    }
    // A few words of the last paragraph selected.
    const int len = VyrGetLine(window, lastParaLine, nullptr, nullptr);
    SelectVyrText(window, lastParaLine, 0, lastParaLine, std::min(len - 1, 10), 0);
    SetFocus(window);
    VyrRepaint(window, 1);
    Pump(800);
    bool ok = SaveWindowPng(frame, argv[1]);
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    DestroyWindow(frame);
    if (ok) printf("screenshot: %s\n", argv[1]);
    return ok ? 0 : 1;
}
