// Find-all through the host's search in a generated document of 10,000
// paragraphs, against a plain std::string::find over a copy of the same text
// made before timing.  A rare word ("needle", every 100th paragraph) should
// cost at most 3 times the plain scan; a frequent one ("measure") at most
// 10 us a match, and the last tenth of its matches no slower than 1.5 times
// the first tenth (positions come from the cache, not from a walk).

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "layout/layout.h"

namespace {

constexpr int PARAGRAPHS = 10000;
constexpr int ROUNDS = 5;

// Each paragraph is written whole into the line of the same index, which holds only until WordWrap
// at the end breaks the lines; nothing may index lines by paragraph after that.
void Fill(InstanceRecord* rec) {
    InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE);
    InsertDeleteLines(rec, 0, PARAGRAPHS - 1, INSDEL_AFTER);
    for (int p = 0; p < PARAGRAPHS; ++p) {
        std::string text = GeneratedParagraph(p, 40);
        // Added before the paragraph mark, so that the mark stays the last character. Paragraphs
        // 0, 100, ... 9,900 get the word: 100 in all.
        if (p % 100 == 0) text += "needle ";
        text += char(CHAR_PARA);
        LineAlloc(rec, p, 0, int(text.size()));
        memcpy(LineAt(rec, p)->text, text.data(), text.size());
        LineAt(rec, p)->flags = LFLAG_PARA_END | LFLAG_PARA_FIRST;
    }
    WordWrap(rec, 0, INT_MAX - 1);
}

// Both tenths stay 0 when a run has fewer than 20 matches, and Compare then prints no ratio for
// them.
struct EngineRun {
    double seconds = 0;
    double firstTenth = 0, lastTenth = 0;
    int count = 0;
};

EngineRun EngineFindAll(HWND window, const char* word, UINT flags) {
    std::vector<double> at;
    // Reserved before the clock starts, so that storing up to 30,000 times costs no reallocation
    // inside the timed loop.
    at.reserve(30000);
    std::string pattern = word;
    const double start = Now();
    for (int pos = 0;;) {
        int end = 0;
        if (!VyrSearchReplace(window, pattern.data(), nullptr, SRCH_FIND | flags, pos, &end, nullptr)) break;
        at.push_back(Now());
        // The next search starts one past the end just reported; without this step the loop would
        // not move on.
        pos = end + 1;
    }
    EngineRun run;
    // Includes the final search, the one that finds nothing and ends the loop.
    run.seconds = Now() - start;
    run.count = int(at.size());
    const int tenth = run.count / 10;
    // With 100 matches tenth is 10: the first span runs from the start to at[10], the last from
    // at[89] to at[99].
    if (tenth > 1) {
        run.firstTenth = at[size_t(tenth)] - start;
        run.lastTenth = at.back() - at[size_t(run.count - 1 - tenth)];
    }
    return run;
}

int PlainFindAll(const std::string& text, const std::string& word, double* seconds) {
    const double start = Now();
    int count = 0;
    // Advancing by one character would also count overlapping matches; neither word sought here
    // can overlap itself, so the count can be compared with the engine's.
    for (size_t k = text.find(word); k != std::string::npos; k = text.find(word, k + 1)) ++count;
    *seconds = Now() - start;
    return count;
}

// Only differing counts make this fail; the times are printed but not checked against the targets.
bool Compare(HWND window, const std::string& text, const std::string& folded, const char* word, bool matchCase) {
    std::string sought = word;
    if (!matchCase) CharLowerBuffA(sought.data(), DWORD(sought.size()));
    EngineRun best;
    best.seconds = 1e9;
    double plainBest = 1e9;
    int plainCount = 0;
    // The two scans take turns, and each keeps its own fastest round. The engine's tenths come
    // from that same fastest run.
    for (int round = 0; round < ROUNDS; ++round) {
        EngineRun run = EngineFindAll(window, word, matchCase ? SRCH_CASE : 0);
        if (run.seconds < best.seconds) best = run;
        double plain = 0;
        plainCount = PlainFindAll(matchCase ? text : folded, sought, &plain);
        plainBest = std::min(plainBest, plain);
    }
    printf("%-8s %-9s engine %8.2f ms, plain %8.2f ms, ratio %6.2f, matches %d / %d, %.2f us a match", word,
           matchCase ? "case" : "no case", best.seconds * 1e3, plainBest * 1e3,
           plainBest > 0 ? best.seconds / plainBest : 0.0, best.count, plainCount,
           best.count ? best.seconds * 1e6 / best.count : 0.0);
    if (best.firstTenth > 0) printf(", last tenth / first %.2f", best.lastTenth / best.firstTenth);
    printf("\n");
    if (best.count != plainCount) {
        printf("counts differ\n");
        return false;
    }
    return true;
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
    HWND host =
        CreateWindowA("STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr, nullptr, nullptr, nullptr);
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
    std::string text;
    // Joined in line order after wrapping, paragraph marks included, so the plain scan reads the
    // text the control holds.
    for (int i = 0; i < rec->totalLines; ++i)
        if (const LineRecord* rl = LineAt(rec, i); rl && rl->len > 0) text.append(rl->text, size_t(rl->len));
    std::string folded = text;
    // Folded once here, outside the timing, so the plain scan without case pays nothing for it.
    CharLowerBuffA(folded.data(), DWORD(folded.size()));
    printf("document: %d paragraphs in %d lines, %zu characters\n", PARAGRAPHS, rec->totalLines, text.size());
    printf("targets: rare word <= 3x plain; frequent word <= 10 us a match, last tenth <= 1.5x the first\n");
    bool ok = true;
    for (bool matchCase : {true, false}) {
        // Compare stands left of the && so that it still runs after an earlier mismatch.
        ok = Compare(window, text, folded, "needle", matchCase) && ok;
        ok = Compare(window, text, folded, "measure", matchCase) && ok;
    }
    VyrSetModify(window, 0);
    // The control is a child of the host window, so it is closed while its parent still exists.
    CloseVyr(window, 0);
    DestroyWindow(host);
    return ok ? 0 : 1;
}
