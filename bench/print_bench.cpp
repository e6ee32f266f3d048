// Printing figures: the preview's repaint of a full text page at fit zoom,
// and a 100-page text document printed into an enhanced-metafile DC (the
// page printer's own work, without a driver).  Needs a display: run it with
// the environment of scripts/env.sh after start_display.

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
#include "print/print.h"

namespace {

constexpr int REPAINTS = 100;
constexpr int PAGES = 100;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Paragraphs until the document has the pages asked for.
void Fill(InstanceRecord* rec, int pages) {
    int line = 0;
    for (int n = 0; rec->pageCount < pages; ++n) {
        std::string text = GeneratedParagraph(n, 60) + char(CHAR_PARA);
        if (line > 0) InsertDeleteLines(rec, line - 1, 1, INSDEL_AFTER);
        LineAlloc(rec, line, LineAt(rec, line)->len, int(text.size()));
        memcpy(LineAt(rec, line)->text, text.data(), text.size());
        ++line;
        if (n % 200 == 199) {
            WordWrap(rec, 0, INT_MAX - 1);
            Repaginate(rec, 0, 0, 0, 1);
            line = rec->totalLines;
        }
    }
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PrintBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("PrintBenchHost", "print bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 660,
                              nullptr, nullptr, wc.hInstance, nullptr);
    CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 10);
    p.printView = 1;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control could be made\n");
        return 1;
    }
    Pump();
    Fill(rec, PAGES + 1);
    printf("document: %d lines, %d pages\n", rec->totalLines, rec->pageCount);

    // The preview of the first page, fitted to the window.
    VyrPrintPreviewMode(window, 0);
    VyrRepaint(window, 0);
    double t0 = Now();
    for (int k = 0; k < REPAINTS; ++k) PaintPreview(rec);
    GdiFlush();
    double repaint = (Now() - t0) / REPAINTS;
    printf("preview repaint of a full page at fit zoom: %.2f ms (%d repaints; target 20 ms)\n", repaint * 1000.0,
           REPAINTS);
    VyrPrintPreviewMode(window, 0);

    // The pages printed into a metafile referenced to the screen.
    HDC screen = GetDC(nullptr);
    HDC emf = CreateEnhMetaFileA(screen, nullptr, nullptr, nullptr);
    ReleaseDC(nullptr, screen);
    rec->printing = 1;
    rec->outputDC = emf;
    HDC reference = rec->hdcPrinter;
    rec->hdcPrinter = emf;
    RecreateFonts(rec, emf);
    int last = rec->pageTable[PAGES].firstLine - 1;
    double t1 = Now();
    PrintPages(rec, emf, 0, last, 1);
    double perPage = (Now() - t1) / PAGES;
    rec->hdcPrinter = reference;
    rec->outputDC = nullptr;
    rec->printing = 0;
    RecreateFonts(rec, rec->hdcWindow);
    DeleteEnhMetaFile(CloseEnhMetaFile(emf));
    printf("printing into an enhanced metafile: %.2f ms a page (%d pages; target 5 ms)\n", perPage * 1000.0, PAGES);


    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    DestroyWindow(host);
    return 0;
}
