// The cost of one keystroke (the typed character, its undo step and the
// repaint) at the start and at the end of a generated document of 10,000
// paragraphs, in a real hidden control.  Both figures should be the same:
// a keystroke must not cost more in a longer document.  Then what the
// process-wide locks add to a keystroke on one thread (the locks it takes
// times the cost of one), and the keystroke with the test instruments on.
// Then the keystroke with ruler and status ribbon shown against the same
// without them, and a zoom change from 100 to 200 percent of the document.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/bench_common.h"
#include "edit/edit.h"
#include "foundation/control.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/instruments.h"
#include "foundation/module.h"
#include "foundation/process_lock.h"
#include "layout/layout.h"

namespace {

std::string Paragraph(int p) { return GeneratedParagraph(p, 40) + char(CHAR_PARA); }

constexpr int PARAGRAPHS = 10000;
constexpr int RUNS = 40;
constexpr int RUN_LENGTH = 50;

void Fill(InstanceRecord* rec) {
    InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
    InsertDeleteLines(rec, 0, PARAGRAPHS - 1, INSDEL_AFTER);
    for (int p = 0; p < PARAGRAPHS; ++p) {
        std::string text = Paragraph(p);
        LineAlloc(rec, p, 0, int(text.size()));
        memcpy(LineAt(rec, p)->text, text.data(), text.size());
        LineAt(rec, p)->flags = LFLAG_PARA_END | LFLAG_PARA_FIRST;
    }
    WordWrap(rec, 0, INT_MAX - 1);
}

// Microseconds a keystroke typing a run of characters at (line, col): the
// best of several runs, each undone afterwards (untimed), so that other work
// on the machine does not count and the line never fills up.
double TypeAt(InstanceRecord* rec, int line, int col) {
    double best = 1e9;
    for (int run = 0; run < RUNS; ++run) {
        rec->curLine = line;
        rec->curCol = col;
        rec->beginLine = line;
        rec->curRow = 0;
        const int before = LineAt(rec, line)->len;
        double t = Now();
        for (int k = 0; k < RUN_LENGTH; ++k) InsertTypedChar(rec, (k % 6 == 5) ? ' ' : 'a' + k % 26, 0);
        best = std::min(best, (Now() - t) * 1e6 / RUN_LENGTH);
        if (LineAt(rec, line)->len != before + RUN_LENGTH) printf("a run was refused\n");
        Undo(rec, 1);
    }
    FlushUndo(rec);
    return best;
}

// Nanoseconds of one uncontended lock and release: the best of several runs.
double LockNanoseconds() {
    ProcessLock lock;
    constexpr int PAIRS = 200000;
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        double t = Now();
        for (int k = 0; k < PAIRS; ++k) {
            lock.lock();
            lock.unlock();
        }
        best = std::min(best, (Now() - t) * 1e9 / PAIRS);
    }
    return best;
}

}  // namespace

int main() {
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    CreateParams p = {};
    p.createWidth = 800;
    p.createHeight = 600;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    HWND host = CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
    p.hwndParent = host;
    p.windowStyle = WS_CHILD;
    p.defaultPointSize = 10;
    p.outputFormat = 4;
    HWND window = CreateVyrWindow(&p);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control (message %d)\n", VyrGetLastMessage(nullptr, nullptr));
        return 1;
    }
    Fill(rec);
    printf("document: %d paragraphs in %d lines\n", PARAGRAPHS, rec->totalLines);
    double start = TypeAt(rec, 0, 0);
    int last = rec->totalLines - 1;
    double end = TypeAt(rec, last, LineAt(rec, last)->len - 1);
    printf("keystroke at the start: %.1f us, at the end: %.1f us (best of %d runs of %d)\n", start, end, RUNS,
           RUN_LENGTH);

    // The locks a keystroke takes are counted with the instruments on; the
    // keystroke is timed again with them on, which is what a test pays.
    SetTestInstruments(true);
    const long locksBefore = ProcessLockCount();
    const double instrumented = TypeAt(rec, 0, 0);
    const double locksPerKey = double(ProcessLockCount() - locksBefore) / (RUNS * RUN_LENGTH);
    SetTestInstruments(false);
    const double lockNs = LockNanoseconds();
    printf("process locks per keystroke: %.1f, one lock and release: %.0f ns: the guards add %.2f us to a %.1f us "
           "keystroke (target: not measurable, under 1%%)\n",
           locksPerKey, lockNs, locksPerKey * lockNs / 1000.0, start);
    printf("keystroke with the test instruments on: %.1f us (the product runs with them off)\n", instrumented);

    // The same document in a control with ruler and ribbon; both controls
    // timed again now, side by side, so that the ratio compares like with like.
    p.showRuler = 1;
    p.showStatus = 1;
    HWND shown = CreateVyrWindow(&p);
    InstanceRecord* shownRec = shown ? FindInstanceRecord(shown) : nullptr;
    if (shownRec) {
        Fill(shownRec);
        double plain = TypeAt(rec, 0, 0);
        double withBars = TypeAt(shownRec, 0, 0);
        printf("keystroke with ruler and ribbon: %.1f us, without: %.1f us: %.2fx (target: at most 1.2x)\n",
               withBars, plain, plain > 0 ? withBars / plain : 0.0);
        VyrSetModify(shown, 0);
        CloseVyr(shown, 0);
    }

    // Zoom 100 -> 200 percent: fonts made again, indents scaled, the window repainted.
    double zoomBest = 1e9;
    for (int run = 0; run < 10; ++run) {
        double t = Now();
        VyrSetZoom(window, 200);
        zoomBest = std::min(zoomBest, (Now() - t) * 1e3);
        VyrSetZoom(window, 100);
    }
    printf("zoom from 100 to 200 percent of %d paragraphs: %.1f ms (best of 10; target: at most 100 ms)\n",
           PARAGRAPHS, zoomBest);
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    DestroyWindow(host);
    return 0;
}
