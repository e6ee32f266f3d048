// Loads a generated RTF document of about 1 MB into a new control: read,
// wrapped and painted once, and prints the time against its target.  Needs a
// display: run it with the environment of scripts/env.sh after start_display.

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "interchange/rtf/rtf_reader.h"
#include "interchange/rtf/rtf_writer.h"
#include "layout/layout.h"

namespace {

// Times one generated RTF text in three passes, with new controls for every run. The first pass
// gives the text to the control as its creation buffer and ends after a paint; the second calls
// RtfRead on an empty control, then wraps and saves the result; the third carries the document
// from one control to another in the native format. Setup such as copying the text stays outside
// the clocks. Medians are printed, and a missed target changes the printed verdict but not the
// exit status.
constexpr int PARAGRAPHS = 2000;
constexpr int WORDS_PER_PARAGRAPH = 70;
constexpr int HEADING_EVERY = 25;
constexpr int TABLE_EVERY = 40;
constexpr int RUNS = 5;
constexpr double TARGET_MS = 110.0;
constexpr double SAVE_TARGET_MS = 30.0;

// The same sequence on every run.
struct Sequence {
    // A linear congruential generator: the unsigned state wraps at 32 bits, and bits 16 to 30 are
    // returned, giving 0 to 32767. From this seed the first value is 21468, which picks word 21468
    // % 32 = 28, "editor".
    uint32_t state = 12345;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
};

// "format" stands twice among the 32 entries, so it is drawn twice as often as the others.
const char* const kWords[] = {"the",    "control", "reads",  "rich",     "text",  "format", "into",   "its",
                              "lines",  "with",    "every",  "format",   "kept",  "where",  "page",   "margin",
                              "column", "table",   "cell",   "paragraph", "style", "of",     "a",      "document",
                              "quick",  "brown",   "measure", "window",  "editor", "letter", "serif", "heading"};

// Styled text draws a second number for each word, and 3 values of 30 put the word in a bold,
// italic or coloured group, about one word in ten. Plain text draws only the word, so changing the
// flag shifts all text generated later from the same sequence.
std::string Words(Sequence& seq, int count, bool styled) {
    std::string s;
    for (int w = 0; w < count; ++w) {
        const char* word = kWords[seq.Next() % (sizeof kWords / sizeof kWords[0])];
        // 99 matches none of the styled cases below.
        int pick = styled ? int(seq.Next() % 30) : 99;
        if (pick == 0)
            (s += "{\\b ") += word, s += '}';
        else if (pick == 1)
            (s += "{\\i ") += word, s += '}';
        else if (pick == 2)
            (s += "{\\cf2 ") += word, s += '}';
        else
            s += word;
        // Spaces go between words only; the last word is followed directly by the caller's control
        // word.
        s += w + 1 < count ? " " : "";
    }
    return s;
}

// The text holds 2,000 body paragraphs, 2,000 / 25 = 80 headings and 2,000 / 40 = 50 tables. One
// Sequence runs through all of them, so adding a draw anywhere changes everything after it.
std::string GeneratedRtf() {
    Sequence seq;
    std::string d;
    d.reserve(1200000);
    d += "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}{\\f2\\fmodern Courier New;}}";
    d += "{\\colortbl;\\red0\\green0\\blue0;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}";
    d += "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440\n";
    for (int p = 0; p < PARAGRAPHS; ++p) {
        if (p % HEADING_EVERY == 0)
            d += "\\pard\\sb240\\sa120\\keepn\\f1\\fs32\\b " + Words(seq, 5, false) + "\\b0\\par\n";
        d += "\\pard\\fi360\\sa120\\f0\\fs24 " + Words(seq, WORDS_PER_PARAGRAPH, true) + "\\par\n";
        // Tables follow paragraphs 39, 79 and so on up to 1999, while headings come before
        // paragraphs 0, 25, 50 and so on.
        if ((p + 1) % TABLE_EVERY == 0) {
            for (int row = 0; row < 4; ++row) {
                // Cell edges are in twips: the last, 9000, fits the text width of 12240 - 2 x 1440
                // = 9360.
                d += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\cellx9000\n";
                for (int cell = 0; cell < 3; ++cell) d += "\\pard\\intbl\\f0\\fs24 " + Words(seq, 3, false) + "\\cell ";
                d += "\\row\n";
            }
            d += "\\pard\n";
        }
    }
    d += "}";
    return d;
}

// Handles the messages already waiting and returns when the queue is empty, without blocking for
// new ones.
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
    wc.lpszClassName = "LoadBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("LoadBenchHost", "load bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 660, nullptr,
                              nullptr, wc.hInstance, nullptr);
    Pump();
    const std::string rtf = GeneratedRtf();
    printf("document: %d paragraphs, %d tables of 4 x 3 cells, %zu bytes of RTF\n", PARAGRAPHS, PARAGRAPHS / TABLE_EVERY,
           rtf.size());

    std::vector<double> times;
    int lines = 0;
    for (int run = 0; run < RUNS; ++run) {
        // The control reads its creation buffer: the block is the host's and stays so.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
        char* bytes = static_cast<char*>(GlobalLock(block));
        // The extra byte is the string's terminating zero; bufferLength below leaves it out.
        memcpy(bytes, rtf.data(), rtf.size() + 1);
        GlobalUnlock(block);
        CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 12);
        p.bufferHandle = block;
        p.bufferLength = int(rtf.size());
        // The clock starts once the block is filled, so the copy is not counted as loading.
        double t0 = Now();
        HWND window = CreateVyrWindow(&p);
        InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
        if (!rec) {
            printf("no control could be made\n");
            return 1;
        }
        PaintWindow(rec);
        // GDI may hold drawing calls in a batch; flushing it before the clock is read puts them in
        // this run's time.
        GdiFlush();
        times.push_back((Now() - t0) * 1000.0);
        lines = rec->totalLines;
        // Clearing the modified flag keeps the close from asking about saving.
        VyrSetModify(window, 0);
        CloseVyr(window, 0);
        // The block is freed only after the control that was given its handle is closed.
        GlobalFree(block);
        Pump();
    }
    // The same document read by RtfRead into an empty control, for the share of the read itself.
    std::vector<double> reads, wraps, saves;
    size_t savedBytes = 0;
    for (int run = 0; run < RUNS; ++run) {
        // No buffer is set here, so the control starts empty and its creation is not part of the
        // read time.
        CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 12);
        HWND window = CreateVyrWindow(&p);
        InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
        if (!rec) return 1;
        double t0 = Now();
        RtfRead(rec, RTFR_BUFFER, nullptr, rtf.data(), int(rtf.size()));
        reads.push_back((Now() - t0) * 1000.0);
        double t1 = Now();
        WordWrap(rec, 0, INT_MAX - 1);
        wraps.push_back((Now() - t1) * 1000.0);
        // The document saved as RTF to the control's memory block.
        double t2 = Now();
        RtfWrite(rec, RTFW_DOC_MEMORY, nullptr);
        saves.push_back((Now() - t2) * 1000.0);
        // The size is taken from the instance record, so it has to be read before the control is
        // closed.
        savedBytes = size_t(rec->bufferLength);
        VyrSetModify(window, 0);
        CloseVyr(window, 0);
        Pump();
    }
    std::sort(reads.begin(), reads.end());
    std::sort(wraps.begin(), wraps.end());
    printf("RtfRead alone (read and wrap, no paint): %.1f ms median; a wrap of every line again: %.1f ms\n",
           reads[RUNS / 2], wraps[RUNS / 2]);

    // The same document in the native format: saved from the control that read the RTF, then loaded.
    std::vector<double> nativeSaves, nativeLoads;
    for (int run = 0; run < RUNS; ++run) {
        CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 12);
        // Replaces the format 4 set by BenchControlParams, so that GetVyrBuffer returns the native
        // stream and not RTF.
        p.outputFormat = 0;
        HWND source = CreateVyrWindow(&p);
        HWND target = CreateVyrWindow(&p);
        InstanceRecord* rec = source ? FindInstanceRecord(source) : nullptr;
        if (!rec || !target) return 1;
        RtfRead(rec, RTFR_BUFFER, nullptr, rtf.data(), int(rtf.size()));
        VyrSetModify(source, 1);
        double t0 = Now();
        int size = 0;
        HGLOBAL native = GetVyrBuffer(source, &size);
        nativeSaves.push_back((Now() - t0) * 1000.0);
        if (!native) return 1;
        // The clock is restarted after the null check, so saving and loading are timed apart
        // although they share one block.
        t0 = Now();
        SetVyrBuffer(target, native, size, nullptr, 0);
        nativeLoads.push_back((Now() - t0) * 1000.0);
        if (run == 0) printf("native stream: %d bytes\n", size);
        // The block returned by the save belongs to the benchmark and is freed once the target has
        // loaded it.
        GlobalFree(native);
        for (HWND w : {source, target}) {
            VyrSetModify(w, 0);
            CloseVyr(w, 0);
        }
        Pump();
    }
    std::sort(nativeSaves.begin(), nativeSaves.end());
    std::sort(nativeLoads.begin(), nativeLoads.end());
    printf("native save to a block: %.1f ms median; native load (read and wrap, no paint): %.1f ms median\n",
           nativeSaves[RUNS / 2], nativeLoads[RUNS / 2]);
    // With five runs sorted, index 5 / 2 = 2 is the median and index 0 the best.
    std::sort(times.begin(), times.end());
    printf("lines after the read: %d\n", lines);
    std::sort(saves.begin(), saves.end());
    printf("save as RTF (memory block, %zu bytes): %.1f ms median, %.1f ms best of %d; target %.0f ms: %s\n", savedBytes,
           saves[RUNS / 2], saves[0], RUNS, SAVE_TARGET_MS, saves[RUNS / 2] <= SAVE_TARGET_MS ? "met" : "missed");
    printf("load (read, wrap, first paint): %.1f ms median, %.1f ms best of %d; target %.0f ms: %s\n", times[RUNS / 2],
           times[0], RUNS, TARGET_MS, times[RUNS / 2] <= TARGET_MS ? "met" : "missed");
    DestroyWindow(host);
    return 0;
}
