#pragma once

// What the fuzz drivers of the readers share: the generator (the same seed
// gives the same inputs on every host), the arguments, the folder where
// failed inputs are kept, the watchdog that ends the run on an input without
// end, the filter that keeps the input of a crash and the validation of the
// process heap after each input.  A driver keeps only what is its own: its
// seeds, its mutations and how it feeds one input to a control.  It sees the
// platform alone; the counts of the control's blocks are in
// tests/foundation/fuzz_counts.h.
//
// Common arguments: --seconds N --seed N --corpus DIR --fixtures DIR
// --failures DIR --replay FILE, and --count N (exactly N mutated inputs,
// whatever the time, then the digest of every input: two builds fed the same
// seed and count must print the same lines).

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/vyr.h"
#include "tests/harness/file_bytes.h"

namespace fuzz {

using Bytes = std::string;

// xorshift: small, and the same on every compiler.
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

// The generator of a run's mutations; a seed of 0 still gives a working state.
inline Rng RngOf(uint64_t seed) { return Rng{seed * 2654435761u + 1}; }

// Process-wide, one per driver process.  The main thread writes it; the
// watchdog thread reads it only once the main thread has been stuck in one
// input past the limit, and the crash filter runs on the thread that
// crashed, so it needs no lock.
struct DriverState {
    std::string failures = "fuzz-failures";
    int failed = 0;
    DWORD limitMs = 5000;
    std::atomic<DWORD> inputStart{0};
    std::atomic<bool> running{false};
    void (*keepCurrent)(const char* why) = nullptr;  // keeps the input being read
    const char* crashWords = nullptr;               // null: the exception is named
    uint64_t digest = 1469598103934665603ull;
    bool heapBroken = false;  // later inputs would fail for an earlier one's fault
    std::atomic<bool> ending{false};  // main has returned: the run's verdict is out
};
inline DriverState gFuzz;

struct Args {
    double seconds = 60;
    uint64_t seed = 20261227;
    std::string corpus = "..\\..\\shared\\corpus\\rtf";
    std::string fixtures;
    std::string replay;
    long count = -1;  // mutated inputs; -1: until the time is spent
};

// A driver's own option and where its text goes.
struct Option {
    const char* name;
    std::string* value;
};

// Arguments come in pairs; unknown names are passed over.  --failures sets
// the failure folder.
inline Args ParseArgs(int argc, char** argv, Args args, std::initializer_list<Option> own = {}) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--seconds") args.seconds = atof(v);
        else if (a == "--seed") args.seed = strtoull(v, nullptr, 10);
        else if (a == "--corpus") args.corpus = v;
        else if (a == "--fixtures") args.fixtures = v;
        else if (a == "--failures") gFuzz.failures = v;
        else if (a == "--replay") args.replay = v;
        else if (a == "--count") args.count = atol(v);
        else
            for (const Option& o : own)
                if (a == o.name) *o.value = v;
    }
    return args;
}

// Whether the mutation loop goes on: the time budget, or the count when one was given.
inline bool KeepGoing(const Args& args, DWORD startTick, long mutated) {
    if (gFuzz.heapBroken) return false;
    if (args.count >= 0) return mutated < args.count;
    return (GetTickCount() - startTick) / 1000.0 < args.seconds;
}

// Every input fed goes into the digest a --count run prints; kind holds the
// bytes of what else decides how the input is read.
inline void NoteInput(const Bytes& bytes, std::initializer_list<char> kind = {}) {
    uint64_t d = gFuzz.digest;
    for (unsigned char c : bytes) d = (d ^ c) * 1099511628211ull;
    for (char c : kind) d = (d ^ uint8_t(c)) * 1099511628211ull;
    d = (d ^ uint64_t(bytes.size() + kind.size())) * 1099511628211ull;
    gFuzz.digest = d;
}

inline void PrintDigest(const Args& args) {
    if (args.count >= 0) printf("inputs digest %016llx\n", (unsigned long long)gFuzz.digest);
}

inline Bytes ReadWhole(const std::string& name) { return ReadFileBytes(name); }
inline bool WriteWhole(const std::string& name, const Bytes& bytes) { return WriteFileBytes(name, bytes); }

// The files of a folder that match a pattern ("*.rtf"), in the order the system lists them.
inline std::vector<Bytes> ReadFolder(const std::string& dir, const char* pattern) {
    std::vector<Bytes> files;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return files;
    do files.push_back(ReadWhole(dir + "\\" + fd.cFileName));
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return files;
}

// Little-endian stores that leave a buffer too short for them as it is.
inline void Put16(Bytes& b, size_t at, uint16_t v) {
    if (at + 2 <= b.size()) memcpy(&b[at], &v, 2);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    if (at + 4 <= b.size()) memcpy(&b[at], &v, 4);
}

// Writes a failed input to the failure folder as PREFIX-TICKS-N.EXT and says
// so on one line (the CI logs look for "FAILED").  kind, when given, names
// the input's kind in that line.
inline void KeepInput(const Bytes& bytes, const char* prefix, const char* ext, const char* why,
                      const char* kind = nullptr) {
    CreateDirectoryA(gFuzz.failures.c_str(), nullptr);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%s\\%s-%08lx-%d.%s", gFuzz.failures.c_str(), prefix, GetTickCount(), gFuzz.failed, ext);
    WriteWhole(name, bytes);
    printf("FAILED (%s): %s%sinput of %zu bytes kept as %s\n", why, kind ? kind : "", kind ? " " : "", bytes.size(), name);
    fflush(stdout);
}

// The stretch of one input that the per-input limit applies to.
inline void StartClock() {
    gFuzz.inputStart = GetTickCount();
    gFuzz.running = true;
}
inline void StopClock() { gFuzz.running = false; }

// The process is ended without its detach handlers: the stuck or crashed
// thread may hold the locks they take.
[[noreturn]] inline void EndRun(UINT code) {
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code);
}

inline DWORD WINAPI WatchdogThread(void*) {
    for (;;) {
        Sleep(250);
        if (gFuzz.running && GetTickCount() - gFuzz.inputStart > gFuzz.limitMs) {
            if (gFuzz.keepCurrent) gFuzz.keepCurrent("no end within the time limit");
            EndRun(2);
        }
    }
}

// A crash would end the process with no word of the input that caused it:
// the input is kept, and the code is 4.  Once main has returned there is no
// input to keep, and the files and the output may be half torn down: the
// system ends the process as it would.
inline LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info) {
    if (gFuzz.ending) return EXCEPTION_CONTINUE_SEARCH;
    char why[64];
    if (gFuzz.crashWords)
        snprintf(why, sizeof why, "%s", gFuzz.crashWords);
    else
        snprintf(why, sizeof why, "exception %08lx at %p", info->ExceptionRecord->ExceptionCode,
                 info->ExceptionRecord->ExceptionAddress);
    if (gFuzz.keepCurrent) gFuzz.keepCurrent(why);
    EndRun(4);
}

// Starts the watchdog (an input past limitMs ends the run with code 2) and
// the crash filter; keepCurrent keeps the input being read.
inline void Guard(DWORD limitMs, void (*keepCurrent)(const char* why), const char* crashWords = nullptr) {
    gFuzz.limitMs = limitMs;
    gFuzz.keepCurrent = keepCurrent;
    gFuzz.crashWords = crashWords;
    CreateThread(nullptr, 0, WatchdogThread, nullptr, 0, nullptr);
    SetUnhandledExceptionFilter(CrashFilter);
    atexit([] { gFuzz.ending = true; });
}

// Whether the process heap fails its validation: code that writes past its
// blocks corrupts it silently, and the run would otherwise end many inputs
// later at one that reads cleanly alone.  The run stops at the first.
inline bool HeapCorrupted() {
    if (!HeapValidate(GetProcessHeap(), 0, nullptr)) gFuzz.heapBroken = true;
    return gFuzz.heapBroken;
}

// The top-level window the controls are children of.
inline HWND MakeHostWindow(const char* className, const char* title) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    return CreateWindowA(className, title, WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr, wc.hInstance, nullptr);
}

// The control an input goes to: a word-wrap child of the host reading from a
// block, saving in outputFormat.
inline HWND NewControl(HWND host, int outputFormat = 0, DWORD style = WS_CHILD) {
    CreateParams p = {};
    p.createWidth = 400;
    p.createHeight = 300;
    p.wordWrap = 1;
    p.initialLine = 1;
    p.inputType = 'B';
    p.lineDelimiter = '\r';
    p.hwndParent = host;
    p.windowStyle = style;
    p.defaultPointSize = 12;
    p.outputFormat = outputFormat;
    return CreateVyrWindow(&p);
}

// Runs the messages a closed control left, so its window is gone before the counts.
inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace fuzz
