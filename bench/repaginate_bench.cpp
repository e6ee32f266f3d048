// Repagination of a generated document of about 255 pages (2,000 paragraphs
// of about 70 words, 12 pt, 1-inch margins, a keep-with-next heading before
// every 25th) in a real control with the screen as the reference device:
// a full run of the wrapped document, a run after a margin change (every
// line wrapped again), and a keystroke in page mode at the first and the last
// page, for that document and for one a tenth its size; then the smaller one
// in page mode without and with 20 paragraph frames a page (spread over
// the pages, and gathered on the first ones).

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "edit/edit.h"
#include "foundation/commands.h"
#include "foundation/control.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"

namespace {

std::string Paragraph(int p) {
    std::string s = GeneratedParagraph(p, 3);  // 5..7 words
    while (s.size() < 400) s += GeneratedParagraph(p + int(s.size()), 3);
    return s + char(CHAR_PARA);
}

void Fill(InstanceRecord* rec, int paragraphs) {
    InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
    int lines = paragraphs + paragraphs / 25;
    InsertDeleteLines(rec, 0, lines - 1, INSDEL_AFTER);
    int heading = rec->paraCount < rec->paraCapacity ? rec->paraCount++ : 0;
    if (heading) {
        rec->paraTable[heading] = rec->paraTable[0];
        rec->paraTable[heading].flags |= PFLAG_KEEP_NEXT;
    }
    int line = 0;
    for (int p = 0; p < paragraphs; ++p) {
        if (p % 25 == 0) {
            std::string h = "Heading " + std::to_string(p / 25) + char(CHAR_PARA);
            LineAlloc(rec, line, 0, int(h.size()));
            memcpy(LineAt(rec, line)->text, h.data(), h.size());
            LineAt(rec, line)->para = heading;
            LineAt(rec, line)->flags = LFLAG_PARA_END | LFLAG_PARA_FIRST;
            ++line;
        }
        std::string text = Paragraph(p);
        // Long paragraphs are split over lines of at most the line length.
        LineAlloc(rec, line, 0, int(text.size()) > 290 ? 290 : int(text.size()));
        memcpy(LineAt(rec, line)->text, text.data(), std::min<size_t>(text.size(), 290));
        if (text.size() > 290) {
            InsertDeleteLines(rec, line, 1, INSDEL_AFTER);
            ++line;
            LineAlloc(rec, line, 0, int(text.size()) - 290);
            memcpy(LineAt(rec, line)->text, text.data() + 290, text.size() - 290);
        }
        LineAt(rec, line)->flags = LFLAG_PARA_END;
        ++line;
    }
    WordWrap(rec, 0, INT_MAX - 1);
}

// With VYR_BENCH_DUMP set, the page table, every line's place and cut and
// every frame's place go to that file, so that two builds can be compared.
void Dump(InstanceRecord* rec, const char* what) {
    const char* path = getenv("VYR_BENCH_DUMP");
    if (!path || !*path) return;
    FILE* f = fopen(path, "a");
    if (!f) return;
    fprintf(f, "== %s: %d pages, %d lines\n", what, rec->pageCount, rec->totalLines);
    for (int i = 0; i <= rec->pageCount && rec->pageTable && i <= rec->maxPages; ++i) {
        const PageInfo& pg = rec->pageTable[i];
        fprintf(f, "P%d %d %d %d %u %d %d\n", i, pg.firstLine, pg.pageNo, pg.footnoteHeight, pg.flags, pg.section,
                pg.repeatHeight);
    }
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        if (!rl) continue;
        unsigned h = 0;
        for (int k = 0; k < rl->len && rl->text; ++k) h = h * 31 + (unsigned char)rl->text[k];
        fprintf(f, "L%d %d %08x %d %d %d %u %d %d", i, rl->len, h, rl->y, rl->colX, rl->height, rl->flags, rl->para,
                rl->paraFrame);
        if (rl->info)
            fprintf(f, " i%u %d %d %d %d %d", rl->info->flags, rl->info->jumpCol, rl->info->jumpX,
                    rl->info->jumpBandWidth, rl->info->jumpWidth, rl->info->frameSkip);
        fprintf(f, "\n");
    }
    for (int i = 1; i < rec->paraFrameCount && rec->paraFrameTable; ++i) {
        const ParaFrame& pf = rec->paraFrameTable[i];
        fprintf(f, "F%d %d %d %d %d %d %d %d %u %d\n", i, pf.inUse, pf.x, pf.y, pf.yOffset, pf.width, pf.height, pf.page,
                pf.flags, pf.firstLine);
    }
    fclose(f);
}

// Body lines level with a frame of their page that are not cut around it:
// 0 in a sound layout.
int LinesUnderFrames(InstanceRecord* rec) {
    int n = 0;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = rec->lineTable[i];
        if (!rl || rl->paraFrame || rl->len == 0) continue;
        const int page = GetPageOfLine(rec, i, -1);
        for (int f = 1; f < rec->paraFrameCount; ++f) {
            const ParaFrame& pf = rec->paraFrameTable[f];
            if (!pf.inUse || pf.page != page || (pf.flags & PFRAME_DRAW_OBJECT)) continue;
            const int top = MulDiv(pf.y, rec->printerResY, 1440), bottom = MulDiv(pf.y + pf.height, rec->printerResY, 1440);
            if (top + 5 < rl->y + rl->height && bottom - 5 > rl->y && !(rl->info && (rl->info->flags & LINFO_FLOW_JUMP))) {
                if (getenv("VYR_BENCH_WHY"))
                    printf("line %d (page %d, y %d) under frame %d (y %d..%d)\n", i, page, rl->y, f, top, bottom);
                ++n;
                break;
            }
        }
    }
    return n;
}

// Body lines cut beside another band than the frames give at their place
// (VYR_BENCH_WHY=1 lists these and the lines under frames).
int LinesCutBesideOtherBands(InstanceRecord* rec) {
    int n = 0;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = rec->lineTable[i];
        if (!rl || rl->paraFrame || rl->len == 0) continue;
        const bool other = !LineCutBesideItsBand(rec, i);
        if (other && getenv("VYR_BENCH_WHY"))
            printf("line %d (page %d, y %d) cut beside another band\n", i, GetPageOfLine(rec, i, -1), rl->y);
        n += other;
    }
    return n;
}

double Best(int runs, InstanceRecord* rec, void (*setup)(InstanceRecord*)) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        if (setup) setup(rec);
        double t = Now();
        Repaginate(rec, 0, 0, 0, 0);
        best = std::min(best, (Now() - t) * 1e3);
    }
    return best;
}

void ToggleMargin(InstanceRecord* rec) {
    static bool wide = false;
    wide = !wide;
    for (int s = 0; s < rec->sectionCount; ++s) rec->sectionTable[s].leftMargin = wide ? 1.1f : 1.0f;
}

// Milliseconds a WM_CHAR to the visible control takes until it returns, and
// the background run it leaves behind.
void Keystroke(HWND window, InstanceRecord* rec, int line, double* typed, double* background) {
    SetVyrCursorPos(window, line, 0, 1);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    double best = 1e9, bg = 1e9;
    for (int r = 0; r < 5; ++r) {
        double t = Now();
        SendMessageA(window, WM_CHAR, 'x', 0);
        best = std::min(best, (Now() - t) * 1e3);
        t = Now();
        rec->repageModifyCount = rec->modifyCount - 1;
        while (Repaginate(rec, 1, 0, 0, 0)) {
        }
        bg = std::min(bg, (Now() - t) * 1e3);
        SendMessageA(window, WM_CHAR, 8, 0);  // the typed character goes again
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    *typed = best;
    *background = bg;
}

void Measure(HWND host, int paragraphs, bool timings) {
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.printView = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    p.defaultPointSize = 12;
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control (message %d)\n", VyrGetLastMessage(nullptr, nullptr));
        return;
    }
    for (int s = 0; s < rec->sectionCount; ++s) {
        rec->sectionTable[s].leftMargin = rec->sectionTable[s].rightMargin = 1.0f;
        rec->sectionTable[s].topMargin = rec->sectionTable[s].bottomMargin = 1.0f;
    }
    rec->flags2 |= FLAG2_NO_BACKGROUND_REPAGINATE;
    Fill(rec, paragraphs);
    Repaginate(rec, 0, 0, 0, 0);
    Dump(rec, "full");
    printf("%d paragraphs: %d lines, %d pages\n", paragraphs, rec->totalLines, rec->pageCount);
    if (timings) {
        printf("  full repagination, best of 10: %.1f ms (target 100 ms)\n", Best(10, rec, nullptr));
        printf("  after a margin change, best of 6: %.1f ms\n", Best(6, rec, ToggleMargin));  // ends at the first margin
    }
    SendMessageA(window, WM_COMMAND, CMD_PAGE_MODE, 0);
    Dump(rec, "page mode");
    printf("  in page mode: %d lines, %d pages\n", rec->totalLines, rec->pageCount);
    rec->flags2 &= ~FLAG2_NO_BACKGROUND_REPAGINATE;
    double first, firstBg, last, lastBg;
    Keystroke(window, rec, 1, &first, &firstBg);
    Keystroke(window, rec, rec->totalLines - 2, &last, &lastBg);
    printf("  keystroke in page mode: first page %.2f ms (background run %.1f ms), last page %.2f ms "
           "(background run %.1f ms); %d pages\n",
           first, firstBg, last, lastBg, rec->pageCount);
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
}

// A page-mode control holding the generated document, laid out once.
HWND PageModeControl(HWND host, int paragraphs) {
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.printView = 1;
    p.pageMode = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    p.defaultPointSize = 12;
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control (message %d)\n", VyrGetLastMessage(nullptr, nullptr));
        return nullptr;
    }
    rec->flags2 |= FLAG2_NO_BACKGROUND_REPAGINATE;
    Fill(rec, paragraphs);
    Repaginate(rec, 0, 0, 0, 0);
    return window;
}

// The same document in page mode with 20 paragraph frames a page beside
// the text: full repagination against the plain figure (at most twice).
// Without spread the cursor's page stays the first ones, where every frame
// is then anchored: a few pages with hundreds of frames.  The runs of the
// plain and the framed control take turns, so that both meet the machine
// as it is at the time.
void MeasureFrames(HWND host, int paragraphs, bool spread) {
    HWND window = PageModeControl(host, paragraphs), plainWindow = PageModeControl(host, paragraphs);
    if (!window || !plainWindow) return;
    InstanceRecord* rec = FindInstanceRecord(window);
    InstanceRecord* plainRec = FindInstanceRecord(plainWindow);
    Dump(plainRec, spread ? "spread plain" : "plain");
    // VYR_BENCH_REPEAT=N times N runs instead of 10 (long runs for a profiler).
    const char* repeat = getenv("VYR_BENCH_REPEAT");
    const int runs = repeat ? std::max(atoi(repeat), 1) : 10;
    const int frames = rec->pageCount * 20;
    const int step = std::max(rec->totalLines / std::max(frames, 1), 1);
    int made = 0;
    for (int i = frames - 1; i >= 0; --i) {
        if (i * step >= rec->totalLines) continue;
        SetVyrCursorPos(window, i * step, 0, 0);
        // A frame is anchored on the current page: that of its line, so that
        // every page gets its share.
        if (spread) rec->curPage = GetPageOfLine(rec, i * step, -1);
        made += VyrInsertParaFrame(window, (i % 3) * 2880, -1, 1440, 360, 0) > 0;
    }
    Repaginate(rec, 0, 0, 0, 0);
    Dump(rec, spread ? "spread" : "framed");
    const int firstPages = rec->pageCount, firstLines = rec->totalLines;
    double plain = 1e9, framed = 1e9;
    for (int r = 0; r < runs; ++r) {
        plain = std::min(plain, Best(1, plainRec, nullptr));
        framed = std::min(framed, Best(1, rec, nullptr));
    }
    Dump(plainRec, spread ? "spread plain, timed" : "plain, timed");
    Dump(rec, spread ? "spread, timed" : "framed, timed");
    int most = 0;
    for (int page = 0; page < rec->pageCount; ++page) {
        int n = 0;
        for (int f = 1; f < rec->paraFrameCount; ++f) n += rec->paraFrameTable[f].inUse && rec->paraFrameTable[f].page == page;
        most = std::max(most, n);
    }
    printf("page mode, %d pages: full repagination %.1f ms plain, %.1f ms with %d paragraph frames, at most %d on a "
           "page (%.2f times; target at most 2)\n",
           rec->pageCount, plain, framed, made, most, plain > 0 ? framed / plain : 0.0);
    printf("  after the timed runs: %d pages, %d lines (first run: %d pages, %d lines), %d lines under frames, %d cut "
           "beside another band\n",
           rec->pageCount, rec->totalLines, firstPages, firstLines, LinesUnderFrames(rec), LinesCutBesideOtherBands(rec));
    for (HWND w : {window, plainWindow}) {
        VyrSetModify(w, 0);
        CloseVyr(w, 0);
    }
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    HWND host = CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                              nullptr, nullptr);
    // VYR_BENCH_CASES=frames runs only the page-mode frame cases; spread or
    // gathered only that one of them.
    const char* cases = getenv("VYR_BENCH_CASES");
    const bool spreadOnly = cases && strcmp(cases, "spread") == 0, gatheredOnly = cases && strcmp(cases, "gathered") == 0;
    const bool framesOnly = (cases && strcmp(cases, "frames") == 0) || spreadOnly || gatheredOnly;
    if (!framesOnly) {
        Measure(host, 2000, true);
        Measure(host, 200, false);
    }
    if (!gatheredOnly) MeasureFrames(host, 200, true);  // 20 frames on every page
    if (!spreadOnly) MeasureFrames(host, 200, false);   // the frames gathered on the first pages
    DestroyWindow(host);
    return 0;
}
