// Page mode repaints in a real 800 x 600 control: the two shown pages of a
// document with a table, boxed paragraphs, a picture and footnotes; and a
// 2,000-item numbered list viewed at its end against the same document
// without numbering (every number is counted from the paragraphs above).
// Needs a display: run it with the environment of scripts/env.sh after
// start_display.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"

namespace {

// Writes three generated RTF documents to the temporary directory, opens each in a page-mode
// control and prints the median time of repeated full repaints. The mixed document is measured
// where it opens; the two list documents are measured with the cursor on their last line. The
// lists differ only in their numbering group, so the ratio of their times shows the cost of the
// numbers. Targets are printed but do not affect the exit status, and the files are deleted after
// the last control is gone.
constexpr int REPAINTS = 60;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Writes a 24 x 24 device-independent bitmap as hexadecimal text inside an RTF picture group; the
// goal size of 720 twips is half an inch.
std::string Picture() {
    const int w = 24, h = 24;
    std::string hex;
    char b[3];
    // Writes the low byte first, as the bitmap format requires: put(40, 4) gives 28000000, and the
    // colour 0x2050C8 gives c85020, blue first.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            snprintf(b, sizeof b, "%02x", unsigned(v >> (8 * i)) & 0xFF);
            hex += b;
        }
    };
    // Size, width, height, planes and bits per pixel take 16 bytes; the six zero fields after them
    // complete the 40-byte header.
    put(40, 4), put(w, 4), put(h, 4), put(1, 2), put(24, 2);
    for (int i = 0; i < 6; ++i) put(0, 4);
    // A row takes 24 x 3 = 72 bytes, a multiple of four, so no padding is needed between rows.
    // Every seventh pixel gets the second colour, and as 24 is not a multiple of 7 the pattern
    // shifts from row to row.
    for (int i = 0; i < w * h; ++i) put(i % 7 ? 0x2050C8 : 0xF0DC28, 3);
    return "{\\pict\\dibitmap0\\picw24\\pich24\\picwgoal720\\pichgoal720 " + hex + "}";
}

// Each of the 14 paragraphs has a footnote. Boxed paragraphs follow numbers 1, 4, 7, 10 and 13,
// the table comes after the box of number 4, and the picture after that of number 7.
std::string MixedDocument() {
    std::string s = "{\\rtf1\\ansi\\deff0\\viewkind1{\\fonttbl{\\f0\\froman Times New Roman;}}";
    for (int n = 0; n < 14; ++n) {
        s += "\\pard\\plain\\fs22 " + GeneratedParagraph(n, 40) + "{\\super\\chftn{\\footnote\\pard\\plain\\fs18 "
             "{\\super\\chftn} A footnote of paragraph " + std::to_string(n) + ".}}\\par\n";
        if (n % 3 == 1)
            s += "\\pard\\plain\\fs22\\box\\brdrs\\brdrw15 " + GeneratedParagraph(n + 5, 30) + "\\par\n";
        if (n == 4) {
            for (int r = 0; r < 4; ++r) {
                s += "\\trowd\\trgaph108";
                // In RTF \cellx ends a cell's definition, so the four borders must come before it.
                // The right edges are 2500, 5000 and 7500 twips.
                for (int c = 1; c <= 3; ++c)
                    s += "\\clbrdrt\\brdrs\\brdrw15\\clbrdrl\\brdrs\\brdrw15\\clbrdrb\\brdrs\\brdrw15\\clbrdrr\\brdrs"
                         "\\brdrw15\\cellx" + std::to_string(2500 * c);
                s += "\\pard\\intbl\\plain\\fs22 one\\cell two\\cell three\\cell\\row\n";
            }
        }
        if (n == 7) s += "\\pard\\plain\\fs22 A picture: " + Picture() + " in the text.\\par\n";
    }
    return s + "}";
}

// The braces around each item confine its formatting to that paragraph. The plain form keeps the
// same text and indents and leaves out only the numbering group, so both lists have comparable
// layout.
std::string ListDocument(bool numbered) {
    std::string s = "{\\rtf1\\ansi\\deff0\\viewkind1{\\fonttbl{\\f0\\froman Times New Roman;}}";
    const std::string pn = numbered ? "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}" : "";
    for (int n = 0; n < 2000; ++n)
        s += "{\\pard\\plain\\fs22\\fi-360\\li720" + pn + "Item " + std::to_string(n) + "\\par}\n";
    return s + "}";
}

HWND Open(HWND host, const std::string& path) {
    CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 10);
    p.printView = p.pageMode = 1;
    p.showVertScrollBar = 1;
    // Makes the control read the named file instead of the buffer that BenchControlParams selects.
    p.inputType = 'F';
    // A path as long as the field is refused too, because its terminating zero would not fit.
    if (path.size() >= sizeof p.fileName) return nullptr;
    memcpy(p.fileName, path.c_str(), path.size() + 1);
    HWND window = CreateVyrWindow(&p);
    // Messages left by the creation are handled here, before the caller starts a clock.
    Pump();
    return window;
}

// Median milliseconds of a full repaint.
double FullRepaint(HWND window) {
    std::vector<double> runs;
    for (int k = 0; k < REPAINTS; ++k) {
        double t = Now();
        VyrRepaint(window, 0);
        runs.push_back((Now() - t) * 1e3);
    }
    std::sort(runs.begin(), runs.end());
    // With 60 runs this is index 30, the upper of the two middle times.
    return runs[runs.size() / 2];
}

bool Write(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write, and a failed close counts as failure because
    // buffered bytes may be written only then.
    return fclose(f) == 0 && ok;
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PagePaintBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("PagePaintBenchHost", "page paint bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840,
                              660, nullptr, nullptr, wc.hInstance, nullptr);
    char dir[MAX_PATH] = {};
    GetTempPathA(sizeof dir, dir);
    // GetTempPathA ends the directory with a backslash, so the name is appended directly.
    const std::string mixed = std::string(dir) + "page_paint_mixed.rtf";
    const std::string list = std::string(dir) + "page_paint_list.rtf";
    const std::string plain = std::string(dir) + "page_paint_plain.rtf";
    if (!Write(mixed, MixedDocument()) || !Write(list, ListDocument(true)) || !Write(plain, ListDocument(false))) {
        printf("the documents could not be written to %s\n", dir);
        return 1;
    }

    HWND window = Open(host, mixed);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    // Without page mode the figures would describe another view, so the run stops.
    if (!rec || !rec->pageMode) {
        printf("no page-mode control could be made\n");
        return 1;
    }
    double pages = FullRepaint(window);
    printf("two shown pages (%d frames, table, boxes, picture, footnotes): %.2f ms a full repaint (target 10 ms)\n",
           rec->totalTextFrames, pages);
    DestroyWindow(window);

    double figures[2] = {};
    for (int k = 0; k < 2; ++k) {
        // Index 0 is the plain list and index 1 the numbered one; the ratio below depends on this
        // order.
        HWND w = Open(host, k ? list : plain);
        InstanceRecord* r = w ? FindInstanceRecord(w) : nullptr;
        if (!r) {
            printf("no control for the list\n");
            return 1;
        }
        PosCurLine(r, r->totalLines - 1);
        // One repaint after the jump is left out of the timing, so the median describes a view
        // already at the end.
        VyrRepaint(w, 0);
        figures[k] = FullRepaint(w);
        DestroyWindow(w);
    }
    printf("2,000 items viewed at the end: %.2f ms numbered, %.2f ms plain, ratio %.2f (target at most 2)\n",
           figures[1], figures[0], figures[0] > 0 ? figures[1] / figures[0] : 0.0);
    DeleteFileA(mixed.c_str());
    DeleteFileA(list.c_str());
    DeleteFileA(plain.c_str());
    return 0;
}
