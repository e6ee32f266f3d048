// Fuzz driver of the OLE 1 streams documents carry: an object of the tests'
// own server (its stream as the control writes it, a stream with plain
// native data and a linked one) is put as \objdata into two corpus RTF
// documents, then the stream is mutated (hostile lengths and sizes, bit
// flips, cuts, repeated and removed ranges) until the time budget is spent.
// Every input is read into a new control with OLE on, which must then save
// natively and as RTF; after the control is closed every block, object and
// server object it took must be back, and no box other than the OLE error
// box may have been shown.  Inputs that fail are written to the failure folder.
//
//   ole_fuzz [--seconds N] [--seed N] [--corpus DIR] [--failures DIR]

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "foundation/module.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"
#include "tests/harness/msgbox_hook.h"
#include "tests/objects/ole_test_server.h"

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
int gLoaded = 0;  // inputs whose object reached the server's Load

void Keep(const Bytes& input, const char* why) {
    CreateDirectoryA(gFailures.c_str(), nullptr);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%s\\ole-%08lx-%d.rtf", gFailures.c_str(), GetTickCount(), gFailed);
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
            Keep(gCurrent, "no end within the time limit");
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

std::string Hex(const Bytes& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2 + bytes.size() / 32);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = bytes[i];
        (s += digits[c >> 4]) += digits[c & 15];
        if (i % 64 == 63) s += "\r\n";
    }
    return s;
}

Bytes U32(uint32_t v) { return Bytes(reinterpret_cast<const char*>(&v), 4); }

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

Bytes SaveAs(HWND w, int format) {
    VyrSetOutputFormat(w, format);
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

// The stream the control writes for an object of the test server.
Bytes ObjectStream(HWND host) {
    HWND w = NewControl(host);
    InstanceRecord* rec = FindInstanceRecord(w);
    Bytes out;
    const int id = VyrInsertOleObject(w, TEST_OLE_SERVER_PATH);
    if (id > 0 && GetOleStorageData(rec, id)) {
        int size = 0;
        VyrOleQuerySize(rec, id, &size);
        out.assign(static_cast<const char*>(rec->oleStreamPtr), size_t(size));
        GlobalUnlock(rec->oleStreamMem);
        GlobalFree(rec->oleStreamMem);
        rec->oleStreamMem = nullptr;
        rec->oleStreamPtr = nullptr;
    }
    Close(w);
    return out;
}

// The smallest Windows metafile: its header and the end record.
const char* const kWmfHex = "0100090000030c0000000000030000000000030000000000";

Bytes WithObject(const Bytes& document, const Bytes& stream, bool linked) {
    const std::string group = std::string("{\\object") + (linked ? "\\objautlink" : "\\objemb") +
                              "\\rsltpict{\\*\\objdata " + Hex(stream) +
                              "}{\\result{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + kWmfHex + "}}}";
    const size_t end = document.rfind('}');
    if (end == Bytes::npos) return document + group;
    return document.substr(0, end) + group + document.substr(end);
}

struct Seed {
    Bytes document;
    Bytes stream;
    bool linked;
};

void PokeU32(Bytes& s, size_t at, uint32_t v) {
    if (at + 4 <= s.size()) memcpy(&s[at], &v, 4);
}

Bytes Mutate(Rng& rng, Bytes s) {
    static const uint32_t hostile[] = {0,          1,          2,          5,   7,   0xFFFFFFFF,
                                       0x7FFFFFFF, 0x80000000, 0xFFFFFFF0, 300, 301, 0x10000};
    const int steps = 1 + int(rng.Below(3));
    for (int k = 0; k < steps && !s.empty(); ++k) {
        // The lengths sit in the header and after each string: aim there often.
        const size_t at =
            rng.Below(2) ? rng.Below(uint32_t(std::min<size_t>(s.size(), 64))) : rng.Below(uint32_t(s.size()));
        switch (rng.Below(6)) {
            case 0:
                PokeU32(s, at & ~size_t(3), hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
                break;
            case 1:
                PokeU32(s, at, hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
                break;
            case 2:
                for (int b = 1 + int(rng.Below(8)); b > 0; --b)
                    s[rng.Below(uint32_t(s.size()))] ^= char(1 << rng.Below(8));
                break;
            case 3:
                s.resize(at);
                break;
            case 4:
                s.erase(at, std::min<size_t>(rng.Below(64) + 1, s.size() - at));
                break;
            case 5: {
                Bytes piece = s.substr(at, std::min<size_t>(1 + rng.Below(32), s.size() - at));
                for (int r = int(rng.Below(8)); r > 0; --r) s.insert(at, piece);
                break;
            }
        }
    }
    return s;
}

struct Baseline {
    int our, sBlocks, mem, objects;
    HandleCounts handles;
};
Baseline Now() {
    return {AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM),
            TestOleServerLog().liveObjects, LiveHandles()};
}

BoxRecorder* gBoxes;

// The input being read, on disk before the read: a crash leaves it behind.
void Stage(const Bytes& input) {
    CreateDirectoryA(gFailures.c_str(), nullptr);
    const std::string name = gFailures + "\\ole-current.rtf";
    if (FILE* f = fopen(name.c_str(), "wb")) {
        fwrite(input.data(), 1, input.size(), f);
        fclose(f);
    }
}

bool Check(HWND host, const Bytes& input) {
    gCurrent = input;
    Stage(input);
    const size_t boxes = gBoxes->boxes().size();
    TestOleServerLog().calls.clear();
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
    for (const auto& c : TestOleServerLog().calls)
        if (c.rfind("Load(", 0) == 0) {
            ++gLoaded;
            break;
        }
    const bool saved = !SaveAs(w, VYR_FORMAT_NATIVE).empty() && !SaveAs(w, VYR_FORMAT_RTF).empty();
    gRunning = false;
    GlobalFree(h);
    Close(w);
    Baseline after = Now();
    const char* why = nullptr;
    if (!saved)
        why = "the document read could not be saved";
    else if (after.objects != before.objects)
        why = "server objects left";
    else if (after.our != before.our || after.sBlocks != before.sBlocks || after.mem != before.mem ||
             after.handles.gdi != before.handles.gdi || after.handles.user != before.handles.user)
        why = "blocks or objects left";
    else
        for (size_t i = boxes; i < gBoxes->boxes().size(); ++i)
            if (gBoxes->boxes()[i].caption != "OLE Error") why = "a box was shown";
    if (!why) return true;
    ++gFailed;
    Keep(input, why);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    uint64_t seed = 20261227;
    std::string corpus = "..\\..\\shared\\corpus\\rtf";
    std::string replay;  // one input read alone, with the messages it gave
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--seconds")
            seconds = atof(argv[i + 1]);
        else if (a == "--seed")
            seed = strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--corpus")
            corpus = argv[i + 1];
        else if (a == "--failures")
            gFailures = argv[i + 1];
        else if (a == "--replay")
            replay = argv[i + 1];
    }
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP;
    gDefaultFlags &= ~FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (FAILED(OleInitialize(nullptr)) || !RegisterTestOleServer()) {
        printf("the test server could not be registered\n");
        return 3;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OleFuzzHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("OleFuzzHost", "ole fuzz", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                              wc.hInstance, nullptr);
    BoxRecorder boxes{IDOK};
    gBoxes = &boxes;
    CreateThread(nullptr, 0, Watchdog, nullptr, 0, nullptr);

    if (!replay.empty()) {
        Check(host, ReadWhole(replay));
        gFailed = 0;
        ResetLastMessage();
        const bool ok = Check(host, ReadWhole(replay));
        printf("last message %d\n", gLastMessageId);
        for (const auto& c : TestOleServerLog().calls) printf("  %s\n", c.c_str());
        for (const auto& b : boxes.boxes()) printf("  box %s: %s\n", b.caption.c_str(), b.text.c_str());
        UnregisterTestOleServer();
        return ok ? 0 : 1;
    }
    // Two small corpus documents take the objects.
    std::vector<Bytes> documents;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((corpus + "\\*.rtf").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (fd.nFileSizeLow < 16384 && fd.nFileSizeHigh == 0)
                documents.push_back(ReadWhole(corpus + "\\" + fd.cFileName));
        } while (documents.size() < 2 && FindNextFileA(find, &fd));
        FindClose(find);
    }
    if (documents.size() < 2) {
        printf("fewer than two corpus documents in %s\n", corpus.c_str());
        return 3;
    }
    const Bytes own = ObjectStream(host);
    if (own.empty()) {
        printf("the server's object gave no stream\n");
        return 3;
    }
    const Bytes cls = U32(18) + Bytes("VyrOleTest.Object", 18);
    const Bytes plain = U32(0x501) + U32(2) + cls + U32(0) + U32(0) + U32(6) + "native" + U32(0x501) + U32(0);
    const Bytes linked = U32(0x501) + U32(1) + cls + U32(8) + Bytes("C:\\a.vy", 8) + U32(5) + Bytes("item", 5) +
                         U32(0) + U32(0) + U32(0x501) + U32(0);
    std::vector<Seed> seeds;
    for (const Bytes& d : documents) {
        seeds.push_back({d, own, false});
        seeds.push_back({d, plain, false});
        seeds.push_back({d, linked, true});
    }
    Check(host, WithObject(seeds[0].document, seeds[0].stream, false));  // the process-wide objects are made once
    gFailed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Seed& s : seeds) Check(host, WithObject(s.document, s.stream, s.linked)), ++count;
    printf("%zu seeds read in %.1f s\n", seeds.size(), (GetTickCount() - start) / 1000.0);
    Rng rng{seed * 2654435761u + 1};
    int mutated = 0;
    while ((GetTickCount() - start) / 1000.0 < seconds) {
        const Seed& s = seeds[rng.Below(uint32_t(seeds.size()))];
        Check(host, WithObject(s.document, Mutate(rng, s.stream), s.linked));
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated, %d loaded as objects), %d failed, %zu OLE error boxes\n",
           (unsigned long long)seed, count, mutated, gLoaded, gFailed, boxes.boxes().size());
    DestroyWindow(host);
    UnregisterTestOleServer();
    OleUninitialize();
    DeleteFileA((gFailures + "\\ole-current.rtf").c_str());
    return gFailed ? 1 : 0;
}
