// vyrshot: renders a plain-text file in a control, formatted as a sample, into a PNG.
//   vyrshot OUT.png [FILE]
// Each line of the file is a paragraph.  The first becomes a centred title,
// the next ones show italics, an indented shaded paragraph, a coloured
// background, right alignment and a selection; the rest stay plain.  It
// links the control's core and fills the document directly, so it works
// before the document readers exist.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"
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

int Font(InstanceRecord* rec, int points, uint32_t style, COLORREF colour) {
    return FindOrCreateFont(rec, rec->hdcWindow, 0, rec->fontTable[0].typeFace, points, style, colour, COLOR_NONE, 0,
                            0, 0, 0, 0, 0, 0);
}

template <class F>
int Para(InstanceRecord* rec, F change) {
    ParaFormat p = *ParaFormatOf(rec, 0);
    change(p);
    return FindOrAddPara(rec, 0, p);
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

    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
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
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        fprintf(stderr, "vyrshot: no control could be made\n");
        return 1;
    }

    const int title = Font(rec, 18, CSTYLE_BOLD, RGB(20, 40, 120));
    const int italic = Font(rec, 11, CSTYLE_ITALIC, 0);
    const int coloured = Font(rec, 11, 0, RGB(140, 20, 20));
    const int underlined = Font(rec, 11, CSTYLE_UNDERLINE, 0);
    const int centred = Para(rec, [](ParaFormat& f) { f.flags |= PFLAG_CENTER, f.spaceAfter = 120; });
    const int shaded = Para(rec, [](ParaFormat& f) { f.leftIndent = 720, f.shading = 1500, f.spaceBefore = 80; });
    const int background = Para(rec, [](ParaFormat& f) { f.bkColor = RGB(255, 244, 200), f.spaceBefore = 80; });
    const int right = Para(rec, [](ParaFormat& f) { f.flags |= PFLAG_RIGHT; });
    const int fonts[] = {title, italic, 0, coloured, underlined};
    const int formats[] = {centred, 0, shaded, background, right};

    int line = 0;
    for (size_t n = 0; n < paras.size(); ++n) {
        std::string text = paras[n] + char(CHAR_PARA);
        for (size_t at = 0; at < text.size(); at += 250) {
            std::string piece = text.substr(at, 250);
            if (line > 0) InsertDeleteLines(rec, line - 1, 1, INSDEL_AFTER);
            LineRecord* rl = LineAt(rec, line);
            LineAlloc(rec, line, rl->len, int(piece.size()));
            rl = LineAt(rec, line);
            memcpy(rl->text, piece.data(), piece.size());
            SetPackedFormat(rl, uint16_t(n < 5 && fonts[n] > 0 ? fonts[n] : 0));
            rl->para = n < 5 ? formats[n] : 0;
            ++line;
        }
    }
    WordWrap(rec, 0, INT_MAX - 1);
    // A few words of the last paragraph selected.
    int last = rec->totalLines - 1;
    while (last > 0 && !(LineAt(rec, last)->flags & LFLAG_PARA_FIRST)) --last;
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = last;
    rec->hilightBegCol = 0;
    rec->hilightEndCol = std::min(LineAt(rec, last)->len - 1, 10);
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
