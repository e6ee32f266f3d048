// Paints a long document in a real control: full repaints of the window, and
// the repaint that follows each typed character (the cursor row only), and
// prints the figures.  Needs a display: run it with the environment of
// scripts/env.sh after start_display.

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"

namespace {

std::string Paragraph(int p) { return GeneratedParagraph(p, 120); }

constexpr int PARAGRAPHS = 10000;
constexpr int FULL_REPAINTS = 200;
constexpr int TYPED = 2000;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PaintBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("PaintBenchHost", "paint bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 660,
                              nullptr, nullptr, wc.hInstance, nullptr);
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    p.defaultPointSize = 10;
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control could be made\n");
        return 1;
    }
    Pump();

    int line = 0;
    for (int n = 0; n < PARAGRAPHS; ++n) {
        std::string text = Paragraph(n) + char(CHAR_PARA);
        for (size_t at = 0; at < text.size(); at += 250) {
            std::string piece = text.substr(at, 250);
            if (line > 0) InsertDeleteLines(rec, line - 1, 1, INSDEL_AFTER);
            LineAlloc(rec, line, LineAt(rec, line)->len, int(piece.size()));
            memcpy(LineAt(rec, line)->text, piece.data(), piece.size());
            ++line;
        }
    }
    WordWrap(rec, 0, INT_MAX - 1);
    printf("document: %d paragraphs, %d lines; %d rows of %d x %d pixels shown\n", PARAGRAPHS, rec->totalLines,
           rec->winHeightRows, rec->textWidth, rec->textHeight);

    // Full repaints in the middle of the document: layout, wrap of a screenful, every row, one copy.
    PosCurLine(rec, rec->totalLines / 2);
    double t0 = Now();
    for (int k = 0; k < FULL_REPAINTS; ++k) VyrRepaint(window, 0);
    GdiFlush();
    double full = (Now() - t0) / FULL_REPAINTS;
    printf("full repaint: %.2f ms (%d repaints)\n", full * 1000.0, FULL_REPAINTS);

    // Typing into a paragraph near the middle: each character is followed by
    // the repaint that the typing asks for (the cursor row).
    int target = rec->totalLines / 2;
    while (target < rec->totalLines - 1 && !(LineAt(rec, target)->flags & LFLAG_PARA_FIRST)) ++target;
    PosCurLine(rec, target + 1);
    rec->curCol = LineAt(rec, target)->len > 1 ? LineAt(rec, target)->len - 1 : 0;
    int rows = 0;
    double worst = 0;
    double t1 = Now();
    for (int k = 0; k < TYPED; ++k) {
        char c = (k % 6 == 5) ? ' ' : char('a' + k % 26);
        InsertDeleteChars(rec, rec->curLine, rec->curCol, 1, INSDEL_BEFORE);
        LineAt(rec, rec->curLine)->text[rec->curCol] = c;
        ++rec->curCol;
        rec->rewrapScope = REWRAP_LINE;
        rec->paintFlag = PAINT_ROW;
        double ts = Now();
        PaintWindow(rec);
        GdiFlush();
        double step = Now() - ts;
        if (step > worst) worst = step;
        if (rec->dirtyRect.left != -1 && rec->dirtyRect.bottom - rec->dirtyRect.top < rec->textHeight) ++rows;
    }
    double typing = (Now() - t1) / TYPED;
    printf("repaint per typed character: %.1f us (worst %.1f us); %d of %d copied only their row\n", typing * 1e6,
           worst * 1e6, rows, TYPED);
    VyrSetModify(window, 0);  // no question about saving
    CloseVyr(window, 0);
    DestroyWindow(host);
    return 0;
}
