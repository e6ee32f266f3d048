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
//   ole_fuzz [--seconds N] [--seed N] [--count N] [--corpus DIR] [--failures DIR] [--replay FILE]

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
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
#include "tests/foundation/fuzz_counts.h"
#include "tests/harness/fuzz_driver.h"
#include "tests/harness/msgbox_hook.h"
#include "tests/objects/ole_test_server.h"

namespace {

constexpr DWORD INPUT_LIMIT_MS = 5000;
constexpr int ALLOC_CAP_BYTES = 64 << 20;

using namespace fuzz;

Bytes gCurrent;
int gLoaded = 0;  // inputs whose object reached the server's Load

void Keep(const Bytes& input, const char* why) { KeepInput(input, "ole", "rtf", why); }
void KeepCurrent(const char* why) { Keep(gCurrent, why); }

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
    Pump();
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
                Put32(s, at & ~size_t(3), hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
                break;
            case 1:
                Put32(s, at, hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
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

// The process's counts and the server objects alive.
struct Baseline {
    Counts counts;
    int objects;
};
Baseline Now() { return {CountsNow(), TestOleServerLog().liveObjects}; }

BoxRecorder* gBoxes;

// The input being read, on disk before the read: a crash leaves it behind.
void Stage(const Bytes& input) {
    CreateDirectoryA(gFuzz.failures.c_str(), nullptr);
    WriteWhole(gFuzz.failures + "\\ole-current.rtf", input);
}

bool Check(HWND host, const Bytes& input) {
    NoteInput(input);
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
    StartClock();
    CapBlocks(ALLOC_CAP_BYTES);
    SetVyrBuffer(w, h, int(input.size()), nullptr, 0);
    ClearAllocFaults();
    for (const auto& c : TestOleServerLog().calls)
        if (c.rfind("Load(", 0) == 0) {
            ++gLoaded;
            break;
        }
    const bool saved = !SaveAs(w, VYR_FORMAT_NATIVE).empty() && !SaveAs(w, VYR_FORMAT_RTF).empty();
    StopClock();
    GlobalFree(h);
    Close(w);
    Baseline after = Now();
    const char* why = nullptr;
    if (HeapCorrupted())
        why = "the heap was corrupted";
    else if (!saved)
        why = "the document read could not be saved";
    else if (after.objects != before.objects)
        why = "server objects left";
    else if (!(after.counts == before.counts))
        why = "blocks or objects left";
    else
        for (size_t i = boxes; i < gBoxes->boxes().size(); ++i)
            if (gBoxes->boxes()[i].caption != "OLE Error") why = "a box was shown";
    if (!why) return true;
    ++gFuzz.failed;
    Keep(input, why);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args defaults;
    defaults.seconds = 60;
    const Args args = ParseArgs(argc, argv, defaults);
    const std::string& replay = args.replay;  // one input read alone, with the messages it gave
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP;
    gDefaultFlags &= ~FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    if (FAILED(OleInitialize(nullptr)) || !RegisterTestOleServer()) {
        printf("the test server could not be registered\n");
        return 3;
    }
    HWND host = MakeHostWindow("OleFuzzHost", "ole fuzz");
    BoxRecorder boxes{IDOK};
    gBoxes = &boxes;
    Guard(INPUT_LIMIT_MS, KeepCurrent);

    if (!replay.empty()) {
        Check(host, ReadWhole(replay));
        gFuzz.failed = 0;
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
    HANDLE find = FindFirstFileA((args.corpus + "\\*.rtf").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (fd.nFileSizeLow < 16384 && fd.nFileSizeHigh == 0)
                documents.push_back(ReadWhole(args.corpus + "\\" + fd.cFileName));
        } while (documents.size() < 2 && FindNextFileA(find, &fd));
        FindClose(find);
    }
    if (documents.size() < 2) {
        printf("fewer than two corpus documents in %s\n", args.corpus.c_str());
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
    gFuzz.failed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Seed& s : seeds) Check(host, WithObject(s.document, s.stream, s.linked)), ++count;
    printf("%zu seeds read in %.1f s\n", seeds.size(), (GetTickCount() - start) / 1000.0);
    Rng rng = RngOf(args.seed);
    int mutated = 0;
    while (KeepGoing(args, start, mutated)) {
        const Seed& s = seeds[rng.Below(uint32_t(seeds.size()))];
        Check(host, WithObject(s.document, Mutate(rng, s.stream), s.linked));
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated, %d loaded as objects), %d failed, %zu OLE error boxes\n",
           (unsigned long long)args.seed, count, mutated, gLoaded, gFuzz.failed, boxes.boxes().size());
    DestroyWindow(host);
    UnregisterTestOleServer();
    OleUninitialize();
    DeleteFileA((gFuzz.failures + "\\ole-current.rtf").c_str());
    PrintDigest(args);
    return gFuzz.failed ? 1 : 0;
}
