// Fuzz driver of the native reader: the control's own native streams (small
// documents built through the exports and the RTF corpus saved natively),
// then mutations of them (cuts that keep the trailer, bit flips, hostile
// counts and lengths, other version bytes, repeated and removed ranges)
// until the time budget is spent.  Every input is read as a block into a new
// control, which must then save natively again; after the control is closed
// every block and window-system object it took must be back.  An input that
// runs longer than the per-input limit ends the program.  Inputs that fail
// are written to the failure folder.
//
//   native_fuzz [--seconds N] [--seed N] [--count N] [--corpus DIR] [--failures DIR]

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
#include "interchange/native/native_blocks.h"
#include "interchange/rtf/rtf_reader.h"
#include "tests/foundation/fuzz_counts.h"
#include "tests/harness/dbwin.h"
#include "tests/harness/fuzz_driver.h"
#include "tests/harness/msgbox_hook.h"

namespace {

constexpr DWORD INPUT_LIMIT_MS = 5000;
constexpr int ALLOC_CAP_BYTES = 64 << 20;

using namespace fuzz;

Bytes gCurrent;

void Save(const Bytes& input, const char* why) { KeepInput(input, "native", "vyr", why); }
void KeepCurrent(const char* why) { Save(gCurrent, why); }

Bytes NativeOf(HWND w) {
    VyrSetOutputFormat(w, 0);
    int size = 0;
    HGLOBAL h = GetVyrBuffer(w, &size);
    if (!h) return Bytes();
    Bytes out(static_cast<const char*>(GlobalLock(h)), size_t(size));
    GlobalUnlock(h);
    GlobalFree(h);
    return out;
}

void Close(HWND w) {
    VyrSetModify(w, 0);
    CloseVyr(w, 0);
    Pump();
}

// Picture files beside the program, so that linked pictures in the seeds are
// loaded again on every read: a 2 x 2 bitmap, a placeable metafile and an
// enhanced metafile.  Their full names, or empty names when none could be made.
std::vector<std::string> PictureFiles() {
    CreateDirectoryA("fuzz-work", nullptr);
    char dir[MAX_PATH];
    if (!GetFullPathNameA("fuzz-work", sizeof dir, dir, nullptr)) return {};
    const std::string bmp = std::string(dir) + "\\PICT.BMP", wmf = std::string(dir) + "\\PICT.WMF",
                      emf = std::string(dir) + "\\PICT.EMF";
    Bytes b(14 + 40 + 16, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    b[26] = 1;
    b[28] = 24;
    WriteWhole(bmp, b);
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    HMETAFILE meta = CloseMetaFile(dc);
    Bytes bits(GetMetaFileBitsEx(meta, 0, nullptr), '\0');
    GetMetaFileBitsEx(meta, UINT(bits.size()), bits.data());
    DeleteMetaFile(meta);
    Bytes placeable(22, '\0');
    Put32(placeable, 0, 0x9AC6CDD7u);
    placeable[10] = char(0xE8), placeable[11] = 3, placeable[12] = char(0xE8), placeable[13] = 3;
    placeable[14] = char(0xE8), placeable[15] = 3;
    WriteWhole(wmf, placeable + bits);
    RECT frame = {0, 0, 2540, 1270};
    HDC edc = CreateEnhMetaFileA(nullptr, emf.c_str(), &frame, nullptr);
    Rectangle(edc, 0, 0, 40, 20);
    DeleteEnhMetaFile(CloseEnhMetaFile(edc));
    return {bmp, wmf, emf};
}

// The control's own streams: documents made through the exports, and the RTF corpus saved natively.
std::vector<Bytes> Seeds(HWND host, const std::string& corpus) {
    std::vector<Bytes> seeds;
    {
        // Pictures embedded and linked, bookmarks, tags and a table.
        const std::vector<std::string> files = PictureFiles();
        HWND w = NewControl(host);
        InsertVyrText(w, "objects: ", 0);
        for (size_t i = 0; i < files.size(); ++i) VyrInsertPictureFile(w, files[i].c_str(), 1, 0, 1);
        if (!files.empty()) VyrInsertPictureFile(w, files[0].c_str(), 0, 0, 1);
        VyrInsertBookmark(w, 0, 2, "MARK");
        VyrSetTag(w, 0, 4, "tag", "second text", 5, 0);
        VyrCreateTable(w, 2, 2, 0);
        InsertVyrText(w, "cell", 0);
        seeds.push_back(NativeOf(w));
        Close(w);
    }
    const char* texts[] = {"", "Hello\r\nWorld", "a\tb\tc\r\n\r\nlast paragraph of several words"};
    for (const char* t : texts) {
        HWND w = NewControl(host);
        if (t[0]) InsertVyrText(w, t, 0);
        SelectVyrText(w, 0, 0, 0, 3, 0);
        SetVyrCharStyle(w, CSTYLE_BOLD, 1, 0);
        VyrSetTab(w, 1, 2880, 1, 0);
        seeds.push_back(NativeOf(w));
        Close(w);
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((corpus + "\\*.rtf").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            Bytes rtf = ReadWhole(corpus + "\\" + fd.cFileName);
            if (rtf.size() > (1u << 20)) continue;
            HWND w = NewControl(host);
            RtfRead(FindInstanceRecord(w), RTFR_BUFFER, nullptr, rtf.data(), int(rtf.size()));
            Bytes s = NativeOf(w);
            if (s.size() > 603) seeds.push_back(s);
            Close(w);
        } while (FindNextFileA(h, &fd) && seeds.size() < 40);
        FindClose(h);
    }
    return seeds;
}

Bytes Mutate(Rng& rng, const std::vector<Bytes>& pool) {
    Bytes s = pool[rng.Below(uint32_t(pool.size()))];
    const size_t sig = s.find(NATIVE_SIGNATURE_LINE);
    const size_t body = sig == Bytes::npos ? 0 : sig + NATIVE_SIGNATURE_LEN + 2;
    static const int32_t hostile[] = {0, -1, 1, 2, 0x7FFFFFFF, int32_t(0x80000000), 0x10000, 449, 450, 65535, 300, 20};
    const int steps = 1 + int(rng.Below(4));
    for (int k = 0; k < steps && s.size() > body + 603; ++k) {
        const size_t span = s.size() - 603 - body;
        const size_t at = body + rng.Below(uint32_t(span));
        switch (rng.Below(8)) {
            case 0: s = s.substr(0, at) + s.substr(s.size() - 603); break;  // a cut body, the trailer kept
            case 1:
                for (int b = 1 + int(rng.Below(8)); b > 0; --b) s[body + rng.Below(uint32_t(span))] ^= char(1 << rng.Below(8));
                break;
            case 2: Put32(s, at, uint32_t(hostile[rng.Below(sizeof hostile / sizeof hostile[0])])); break;
            case 3: s[s.size() - 600] = char(rng.Below(27)); break;  // another version
            case 4: s.erase(at, std::min<size_t>(rng.Below(200) + 1, s.size() - 603 - at)); break;
            case 5: {
                Bytes piece = s.substr(at, std::min<size_t>(1 + rng.Below(64), s.size() - 603 - at));
                for (int r = int(rng.Below(20)); r > 0; --r) s.insert(at, piece);
                break;
            }
            case 6: s[at] = char(rng.Below(2) ? 0xBA : 0xBF); break;
            case 7: s.resize(at); break;  // no trailer: plain text
        }
    }
    return s;
}

BoxRecorder* gBoxes;

bool Check(HWND host, const Bytes& input, DbWinViewer& dbwin) {
    NoteInput(input);
    gCurrent = input;
    const size_t boxes = gBoxes->boxes().size();
    const Counts before = CountsNow();
    HWND w = NewControl(host);
    if (!w) {
        printf("no control could be made\n");
        ExitProcess(3);
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, input.size() ? input.size() : 1);
    memcpy(GlobalLock(h), input.data(), input.size());
    GlobalUnlock(h);
    StartClock();
    CapBlocks(ALLOC_CAP_BYTES);
    SetVyrBuffer(w, h, int(input.size()), nullptr, 0);
    ClearAllocFaults();
    const bool saved = !NativeOf(w).empty();
    StopClock();
    GlobalFree(h);
    Close(w);
    SetWindowTextA(GetWindow(dbwin.window(), GW_CHILD), "");
    const Counts after = CountsNow();
    const char* why = nullptr;
    if (HeapCorrupted()) why = "the heap was corrupted";
    else if (!saved) why = "the document read could not be saved";
    else if (!(after == before))
        why = "blocks or objects left";
    else if (gBoxes->boxes().size() != boxes)
        why = "a box was shown";
    if (!why) return true;
    ++gFuzz.failed;
    Save(input, why);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args defaults;
    defaults.seconds = 60;
    const Args args = ParseArgs(argc, argv, defaults);
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    HWND host = MakeHostWindow("NativeFuzzHost", "native fuzz");
    DbWinViewer dbwin;
    BoxRecorder boxes{IDOK};
    gBoxes = &boxes;
    Guard(INPUT_LIMIT_MS, KeepCurrent);

    std::vector<Bytes> pool = Seeds(host, args.corpus);
    const size_t boxesAtStart = boxes.boxes().size();
    Check(host, pool[0], dbwin);  // the process-wide objects are made once
    gFuzz.failed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Bytes& input : pool) Check(host, input, dbwin), ++count;
    printf("%zu seeds read in %.1f s (%zu boxes while seeding)\n", pool.size(), (GetTickCount() - start) / 1000.0,
           boxesAtStart);
    Rng rng = RngOf(args.seed);
    int mutated = 0;
    while (KeepGoing(args, start, mutated)) {
        Check(host, Mutate(rng, pool), dbwin);
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated), %d failed\n", (unsigned long long)args.seed, count, mutated, gFuzz.failed);
    PrintDigest(args);
    DestroyWindow(host);
    return gFuzz.failed ? 1 : 0;
}
