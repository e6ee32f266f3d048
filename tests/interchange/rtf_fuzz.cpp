// Fuzz driver of the RTF reader: the fixtures of inputs that once failed, the
// public corpus, hand-made hostile inputs, then mutations of the corpus
// (truncations, bit flips, deep nesting, huge numbers and counts, repeated
// words) until the time budget is spent.  Every input is read into a new
// control, whole and inserted; after the control is closed every block and
// window-system object it took must be back.  Some inputs are read from
// files too, and what a whole read gave is written as RTF and read back.
// An input that runs longer than the per-input limit ends the
// program.  Inputs that fail are written to the failure folder, to be kept as
// fixtures.
//
//   rtf_fuzz [--seconds N] [--seed N] [--count N] [--corpus DIR] [--fixtures DIR] [--failures DIR]

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "foundation/module.h"
#include "interchange/rtf/rtf_reader.h"
#include "interchange/rtf/rtf_writer.h"
#include "tests/foundation/fuzz_counts.h"
#include "tests/harness/dbwin.h"
#include "tests/harness/fuzz_driver.h"
#include "tests/harness/msgbox_hook.h"

namespace {

constexpr DWORD INPUT_LIMIT_MS = 10000;
constexpr int ALLOC_CAP_BYTES = 64 << 20;  // no single block of a read may be larger

using namespace fuzz;

Bytes gCurrent;  // the input being read, for the watchdog

void Save(const Bytes& input, const char* why) { KeepInput(input, "fail", "rtf", why); }
void KeepCurrent(const char* why) { Save(gCurrent, why); }

Bytes Repeat(const char* piece, int count) {
    Bytes s;
    for (int i = 0; i < count; ++i) s += piece;
    return s;
}

Bytes Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    Bytes s;
    for (unsigned char c : bytes) (s += digits[c >> 4]) += digits[c & 15];
    return s;
}

Bytes Pict(const char* words, const Bytes& data) {
    return "{\\rtf1 a{\\pict" + Bytes(words) + "\\picwgoal1440\\pichgoal720 " + data + "}b\\par}";
}

// Inputs made for the reader's limits and for each kind of hexadecimal data.
std::vector<Bytes> HostileInputs() {
    const Bytes wmf = Hex(Bytes("\x01\x00\x09\x00\x00\x03\x0c\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00"
                                "\x03\x00\x00\x00\x00\x00", 24));
    std::vector<Bytes> v = {
        "{\\rtf1 " + Repeat("{", 60) + "deep" + Repeat("}", 60) + "}",
        "{\\rtf1 " + Repeat("{", 5000) + "}",
        "{\\rtf1 " + Repeat("\\field", 100000) + " x}",
        "{\\rtf1 " + Repeat("{\\field{\\*\\fldinst ", 200) + "x" + Repeat("}}", 200) + "}",
        "{\\rtf1 a\\bin999999999 b}",
        "{\\rtf1 a\\bin-5 b}",
        "{\\rtf1 a\\bin2147483647}",
        "{\\rtf1 {\\*\\skip \\bin4 {{{{}x}",
        "{\\rtf1 \\fs99999999999999999999999999999 \\li-99999999999 \\fi" + Repeat("9", 150) + " x}",
        "{\\rtf1{\\colortbl" + Repeat(";", 100000) + "}\\cf4095 x}",
        "{\\rtf1{\\colortbl" + Repeat("\\red255;", 6000) + "}\\cf5000 x}",
        "{\\rtf1{\\fonttbl" + Repeat("{\\f1000\\fnil A;}", 3) + "{\\f-1\\fnil B;}}\\f1000 x}",
        "{\\rtf1{\\fonttbl" + [] {
            Bytes s;
            for (int i = 0; i < 700; ++i) s += "{\\f" + std::to_string(600 + i) + "\\fnil F;}";
            return s;
        }() + "}x}",
        "{\\rtf1{\\stylesheet{\\s1 " + Repeat("LongName", 100) + ";}}\\s1 x}",
        "{\\rtf1{\\info{\\title " + Repeat("t", 5000) + "}{\\author a}\\title x}body}",
        "{\\rtf1{\\info\\title x}body}",
        "{\\rtf1{\\pn\\pnlvl-5\\pntxtb " + Repeat("literal", 80) + "}x\\par{\\pn\\pnlvl99}y}",
        "{\\rtf1 \\'00\\'0d\\'0a\\'14\\'11\\'19 " + Bytes("\x01\x02\x0c\x14", 4) + "x}",
        "{\\rtf1 \\cols0\\colsx-5\\shading999999 x\\column y}",
        "{\\rtf1 \\subpictid5 x}",
        Pict("\\wmetafile8", wmf),
        Pict("\\wmetafile8", wmf.substr(0, 20)),
        Pict("\\wmetafile8", Hex(Bytes("\x01\x00\x09\x00\x00\x03\xff\xff\xff\x7f\x00\x00\x03\x00\x00\x00\x00\x00", 18))),
        Pict("\\wmetafile8", Hex(Bytes("\x01\x00\x08\x00\x00\x03\x0c\x00\x00\x00", 10))),
        Pict("\\emfblip", Hex(Bytes(100, '\x01'))),
        Pict("\\emfblip", Hex(Bytes("\x01\0\0\0\x6c\0\0\0", 8) + Bytes(32, '\0') + " EMF" + Bytes(4, '\0') +
                              Bytes("\xff\xff\xff\x7f", 4) + Bytes(48, '\0'))),
        Pict("\\dibitmap0", Hex(Bytes("\x28\0\0\0\x01\0\0\0\xff\xff\xff\xff\x01\0\x18\0", 16) + Bytes(24, '\0') + "abcd")),
        Pict("\\dibitmap0", Hex(Bytes("\x28\0\0\0\xff\x7f\0\0\xff\x7f\0\0\x01\0\x20\0", 16) + Bytes(24, '\0'))),
        Pict("\\dibitmap0", Hex(Bytes("\x7c\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x08\0\x01\0\0\0\0\0\0\0", 24))),
        Pict("\\wbitmap0\\picw100000\\pich100000\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", Hex(Bytes(8, '\xff'))),
        Pict("\\wbitmap0\\picw8\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes-2", Hex(Bytes(8, '\xff'))),
        Pict("\\jpegblip", Hex(Bytes(20000, '\xd8'))),
        Pict("\\zxctl", Hex(Bytes(68, 'A'))),
        Pict("\\zxctl", Hex(Bytes("BUTTON", 6) + Bytes(54, '\0') + Bytes("\xff\xff\xff\xff\x01\0\0\0", 8))),
        "{\\rtf1{\\object\\objemb{\\*\\objdata " + Repeat("0f", 40000) + "}{\\result{\\pict\\wmetafile8\\picwgoal20\\pichgoal20 " +
            wmf + "}}}}",
        "{\\rtf1{\\object\\objemb{\\*\\objdata 01zz}}}",
        "{\\rtf1{\\shp{\\*\\shpinst\\shpleft-2147483647\\shpright2147483647{\\sp{\\sn pibName}{\\sv \\\\\\\\server\\\\x.wmf}}"
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8\\picwgoal20\\pichgoal20 " + wmf + "}}}}}}",
        "{\\rtf1{\\shp{\\*\\shpinst{\\sp{\\sn " + Repeat("n", 1000) + "}{\\sv " + Repeat("v", 1000) + "}}}}}",
        "{\\rtf1{\\*\\zxanimseq\\zxanimdelay5{\\pict\\wmetafile8\\picwgoal20\\pichgoal20 " + wmf + "}}}",
        "{\\rtf1 \\trowd\\cellx-5\\cellx2147483647\\intbl a\\cell\\row\\row\\cell}",
        "{\\rtf1 \\\r\n\\\r\n\\" + Repeat("a", 400) + " x}",
        "{\\rtf1 " + Repeat("x", 100000) + "}",
        "{\\rtf1 " + Repeat("\\tab", 3000) + "}",
        "{\\rtf1 \\chftn\\chftn{\\footnote " + Repeat("\\chftn", 400) + "}}",
    };
    return v;
}

Bytes Mutate(Rng& rng, const std::vector<Bytes>& pool) {
    Bytes s = pool[rng.Below(uint32_t(pool.size()))];
    if (s.empty()) s = "{\\rtf1 }";
    static const char* const hugeNumbers[] = {"99999999999999999999", "-2147483649", "2147483647", "845001",
                                              "-999999999", "0", "-1", "4096", "65535", "1000"};
    static const char* const words[] = {"\\bin999999 ", "\\bin-3 ", "\\pichgoal2147483647 ", "\\f499 ", "\\f1000 ",
                                        "\\cf4095 ", "\\pnlvl-7 ", "\\cols0 ", "\\shading99999 ", "\\field ",
                                        "{\\pict\\wmetafile8 ", "{\\object ", "{\\*\\shpinst ", "\\'14", "\\'11",
                                        "{\\colortbl;;;", "{\\fonttbl{\\f700\\fnil ", "{\\stylesheet{\\s3 ", "\\par ",
                                        "\\row ", "\\cell ", "\\trowd ", "{\\info{\\title ", "\\sect ", "\\column ",
                                        "\\subpictid1 ", "{\\*\\zxcontrol ", "\\dbch ", "\\'81"};
    int steps = 1 + int(rng.Below(4));
    for (int k = 0; k < steps && !s.empty(); ++k) {
        size_t at = rng.Below(uint32_t(s.size()));
        switch (rng.Below(9)) {
            case 0: s.resize(at); break;
            case 1:
                for (int b = 1 + int(rng.Below(8)); b > 0; --b) s[rng.Below(uint32_t(s.size()))] ^= char(1 << rng.Below(8));
                break;
            case 2: s.insert(at, Repeat("{", 30 + int(rng.Below(200)))); break;
            case 3: {
                size_t d = s.find_first_of("0123456789", at);
                if (d == Bytes::npos) break;
                size_t e = s.find_first_not_of("0123456789", d);
                s.replace(d, (e == Bytes::npos ? s.size() : e) - d, hugeNumbers[rng.Below(10)]);
                break;
            }
            case 4: s.insert(at, words[rng.Below(sizeof words / sizeof words[0])]); break;
            case 5: {
                size_t len = 1 + rng.Below(uint32_t(std::min<size_t>(64, s.size() - at)));
                Bytes piece = s.substr(at, len);
                s.insert(at, Repeat(piece.c_str(), 1 + int(rng.Below(200))));
                break;
            }
            case 6:
                for (int b = 1 + int(rng.Below(6)); b > 0; --b) s.insert(s.begin() + long(rng.Below(uint32_t(s.size()))), char(rng.Below(256)));
                break;
            case 7: {
                const Bytes& other = pool[rng.Below(uint32_t(pool.size()))];
                if (!other.empty()) s = s.substr(0, at) + other.substr(rng.Below(uint32_t(other.size())));
                break;
            }
            case 8: s.erase(at, rng.Below(uint32_t(std::min<size_t>(200, s.size() - at)) + 1)); break;
        }
    }
    if (s.size() > (4u << 20)) s.resize(4u << 20);
    return s;
}

// One read of the input into a new control; false when something leaked.
bool ReadOnce(HWND host, const Bytes& input, int mode, DbWinViewer& dbwin, bool quiet = false) {
    gCurrent = input;
    const Counts before = CountsNow();
    HWND window = NewControl(host, 4);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control could be made\n");
        ExitProcess(3);
    }
    char path[MAX_PATH] = "";
    if (mode == RTFR_FILE) {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        GetTempFileNameA(dir, "rfz", 0, path);
        if (FILE* f = fopen(path, "wb")) {
            fwrite(input.data(), 1, input.size(), f);
            fclose(f);
        }
    }
    char name[MAX_PATH];
    strcpy(name, path);
    StartClock();
    CapBlocks(ALLOC_CAP_BYTES);
    int read = 0;
    if (mode == RTFR_FILE)
        read = RtfRead(rec, mode, name, nullptr, 0);
    else
        read = RtfRead(rec, mode, nullptr, input.data(), int(input.size()));
    if (path[0]) DeleteFileA(path);
    // What could be read is written and read back: the writer meets every
    // document the reader can make.
    if (read && mode == RTFR_BUFFER && RtfWrite(rec, RTFW_DOC_MEMORY, nullptr) && rec->bufferHandle) {
        const char* written = static_cast<const char*>(GlobalLock(rec->bufferHandle));
        const std::string copy(written ? written : "", written ? size_t(rec->bufferLength) : 0);
        if (written) GlobalUnlock(rec->bufferHandle);
        RtfRead(rec, RTFR_BUFFER, nullptr, copy.data(), int(copy.size()));
    }
    ClearAllocFaults();
    StopClock();
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    Pump();
    SetWindowTextA(GetWindow(dbwin.window(), GW_CHILD), "");
    const Counts after = CountsNow();
    if (!(after == before)) {
        if (quiet) return false;
        printf("leak after mode %d: blocks %d/%d/%d -> %d/%d/%d, gdi %ld -> %ld, user %ld -> %ld\n", mode, before.our,
               before.sBlocks, before.mem, after.our, after.sBlocks, after.mem, before.handles.gdi, after.handles.gdi,
               before.handles.user, after.handles.user);
        return false;
    }
    return true;
}

BoxRecorder* gBoxes;

bool Check(HWND host, const Bytes& input, DbWinViewer& dbwin, bool fromFile = false) {
    NoteInput(input);
    size_t boxes = gBoxes->boxes().size();
    bool ok = ReadOnce(host, input, RTFR_BUFFER, dbwin) && ReadOnce(host, input, RTFR_INSERT, dbwin) &&
              (!fromFile || ReadOnce(host, input, RTFR_FILE, dbwin));
    if (HeapCorrupted()) {
        ++gFuzz.failed;
        Save(input, "the heap was corrupted");
        ok = false;
    } else if (!ok) {
        ++gFuzz.failed;
        Save(input, "blocks or objects left");
    } else if (gBoxes->boxes().size() != boxes) {
        // Reports are stored under FLAG_STORE_MESSAGES: a box is a fault of its own.
        ++gFuzz.failed;
        Save(input, ("a box was shown: " + gBoxes->boxes().back().caption).c_str());
        ok = false;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Args defaults;
    defaults.seconds = 60;
    const Args args = ParseArgs(argc, argv, defaults);
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    HWND host = MakeHostWindow("RtfFuzzHost", "rtf fuzz");
    DbWinViewer dbwin;       // diagnostic lines go to the viewer, not to boxes
    BoxRecorder boxes{IDOK};  // a box would hang the run: each is answered and counted
    gBoxes = &boxes;
    Guard(INPUT_LIMIT_MS, KeepCurrent);

    std::vector<Bytes> fixed = args.fixtures.empty() ? std::vector<Bytes>{} : ReadFolder(args.fixtures, "*.rtf");
    std::vector<Bytes> pool = ReadFolder(args.corpus, "*.rtf");
    if (pool.empty()) {
        printf("no corpus files in %s\n", args.corpus.c_str());
        return 1;
    }
    const size_t corpusCount = pool.size();
    ReadOnce(host, pool[0], RTFR_BUFFER, dbwin, true);  // the process-wide objects are made once
    DWORD start = GetTickCount();
    int count = 0;
    // Fixed inputs are read from files as well: the file reader has blocks of its own.
    for (const Bytes& input : fixed) Check(host, input, dbwin, true), ++count;
    for (const Bytes& input : pool) Check(host, input, dbwin, true), ++count;
    const std::vector<Bytes> hostile = HostileInputs();
    for (const Bytes& input : hostile) Check(host, input, dbwin, true), ++count;
    // The hand-made inputs are mutated too: they carry pictures, objects and shapes of every kind.
    for (const Bytes& input : hostile)
        if (input.size() < 20000) pool.push_back(input);
    printf("%zu fixtures, %zu corpus files and %zu hand-made inputs read in %.1f s\n", fixed.size(), corpusCount, hostile.size(),
           (GetTickCount() - start) / 1000.0);
    Rng rng = RngOf(args.seed);
    int mutated = 0;
    while (KeepGoing(args, start, mutated)) {
        Check(host, Mutate(rng, pool), dbwin, mutated % 8 == 0);
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated), %d failed, %zu boxes answered\n", (unsigned long long)args.seed, count,
           mutated, gFuzz.failed, boxes.boxes().size());
    PrintDigest(args);
    DestroyWindow(host);
    return gFuzz.failed ? 1 : 0;
}
