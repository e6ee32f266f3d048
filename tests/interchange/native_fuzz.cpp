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
//   native_fuzz [--seconds N] [--seed N] [--corpus DIR] [--failures DIR]

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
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
#include "tests/harness/dbwin.h"
#include "tests/harness/msgbox_hook.h"

namespace {

constexpr DWORD INPUT_LIMIT_MS = 5000;
constexpr int ALLOC_CAP_BYTES = 64 << 20;

using Bytes = std::string;

struct Rng {
    uint64_t s;
    uint32_t Next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return uint32_t(s >> 11);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
};

std::string gFailures = "fuzz-failures";
Bytes gCurrent;
std::atomic<DWORD> gInputStart{0};
std::atomic<bool> gRunning{false};
int gFailed = 0;

void Save(const Bytes& input, const char* why) {
    CreateDirectoryA(gFailures.c_str(), nullptr);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%s\\native-%08lx-%d.vyr", gFailures.c_str(), GetTickCount(), gFailed);
    if (FILE* f = fopen(name, "wb")) {
        fwrite(input.data(), 1, input.size(), f);
        fclose(f);
    }
    printf("FAILED (%s): input of %zu bytes kept as %s\n", why, input.size(), name);
}

DWORD WINAPI Watchdog(void*) {
    for (;;) {
        Sleep(250);
        if (gRunning && GetTickCount() - gInputStart > INPUT_LIMIT_MS) {
            Save(gCurrent, "no end within the time limit");
            ExitProcess(2);
        }
    }
}

Bytes ReadWhole(const std::string& name) {
    Bytes data;
    if (FILE* f = fopen(name.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
        fclose(f);
    }
    return data;
}

HWND NewControl(HWND host) {
    CreateParams p = {};
    p.createWidth = 400;
    p.createHeight = 300;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = WS_CHILD;
    p.defaultPointSize = 12;
    p.outputFormat = 0;
    return CreateVyrWindow(&p);
}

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
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void WriteWhole(const std::string& name, const Bytes& bytes) {
    if (FILE* f = fopen(name.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

void Put32(Bytes& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }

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

void PokeI32(Bytes& s, size_t at, int32_t v) {
    if (at + 4 <= s.size()) memcpy(&s[at], &v, 4);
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
            case 2: PokeI32(s, at, hostile[rng.Below(sizeof hostile / sizeof hostile[0])]); break;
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

struct Baseline {
    int our, sBlocks, mem;
    HandleCounts handles;
};
Baseline Now() { return {AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM), LiveHandles()}; }

BoxRecorder* gBoxes;

bool Check(HWND host, const Bytes& input, DbWinViewer& dbwin) {
    gCurrent = input;
    const size_t boxes = gBoxes->boxes().size();
    Baseline before = Now();
    HWND w = NewControl(host);
    if (!w) {
        printf("no control could be made\n");
        ExitProcess(3);
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, input.size() ? input.size() : 1);
    memcpy(GlobalLock(h), input.data(), input.size());
    GlobalUnlock(h);
    gInputStart = GetTickCount();
    gRunning = true;
    for (AllocFamily f : {ALLOC_OUR, ALLOC_S, ALLOC_MEM}) SetAllocFault(f, 0, ALLOC_CAP_BYTES);
    SetVyrBuffer(w, h, int(input.size()), nullptr, 0);
    ClearAllocFaults();
    const bool saved = !NativeOf(w).empty();
    gRunning = false;
    GlobalFree(h);
    Close(w);
    SetWindowTextA(GetWindow(dbwin.window(), GW_CHILD), "");
    Baseline after = Now();
    const char* why = nullptr;
    if (!saved) why = "the document read could not be saved";
    else if (after.our != before.our || after.sBlocks != before.sBlocks || after.mem != before.mem ||
             after.handles.gdi != before.handles.gdi || after.handles.user != before.handles.user)
        why = "blocks or objects left";
    else if (gBoxes->boxes().size() != boxes)
        why = "a box was shown";
    if (!why) return true;
    ++gFailed;
    Save(input, why);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    uint64_t seed = 20261227;
    std::string corpus = "..\\..\\shared\\corpus\\rtf";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds") seconds = atof(argv[i + 1]);
        else if (a == "--seed") seed = strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--corpus") corpus = argv[i + 1];
        else if (a == "--failures") gFailures = argv[i + 1];
    }
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "NativeFuzzHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("NativeFuzzHost", "native fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                              wc.hInstance, nullptr);
    DbWinViewer dbwin;
    BoxRecorder boxes{IDOK};
    gBoxes = &boxes;
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);

    std::vector<Bytes> pool = Seeds(host, corpus);
    const size_t boxesAtStart = boxes.boxes().size();
    Check(host, pool[0], dbwin);  // the process-wide objects are made once
    gFailed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Bytes& input : pool) Check(host, input, dbwin), ++count;
    printf("%zu seeds read in %.1f s (%zu boxes while seeding)\n", pool.size(), (GetTickCount() - start) / 1000.0,
           boxesAtStart);
    Rng rng{seed * 2654435761u + 1};
    int mutated = 0;
    while ((GetTickCount() - start) / 1000.0 < seconds) {
        Check(host, Mutate(rng, pool), dbwin);
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated), %d failed\n", (unsigned long long)seed, count, mutated, gFailed);
    DestroyWindow(host);
    return gFailed ? 1 : 0;
}
