// Threads that each set the focus for the first time at once: the platform's
// IME layer keeps one process-wide list of the threads' input contexts, which
// it grows on a thread's first focus change and shrinks when a thread's
// context goes at its exit.  Run under WINEDEBUG=warn+heap: without
// "--serial", Wine 8.0 reports freed blocks reallocated ("delayed freed
// block") or overwritten heap blocks; with it, where each thread's first
// focus change and its exit are taken one thread at a time, it reports none.
// No control is involved.

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::mutex gFirstFocus;

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// A hidden parent with a child, the focus on the child.
void Session() {
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, parent, nullptr,
                                 nullptr, nullptr);
    SetFocus(child);
    Pump();
    DestroyWindow(parent);
}

}  // namespace

int main(int argc, char** argv) {
    const bool serial = argc > 1 && strcmp(argv[1], "--serial") == 0;
    const int threads = 8, rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<int> waiting{threads};
        std::vector<HANDLE> done(threads);  // each thread's own handle, signalled once it has ended
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &done[t], SYNCHRONIZE,
                                FALSE, 0);
                if (serial) {
                    // The thread's first focus change, one thread at a time.
                    std::lock_guard<std::mutex> lock(gFirstFocus);
                    Session();
                }
                waiting.fetch_sub(1);
                while (waiting.load() > 0) Sleep(0);
                Session();
                // The thread's input context goes as the thread ends: one thread after the other.
                if (serial && t > 0) WaitForSingleObject(done[t - 1], INFINITE);
            });
        for (auto& worker : workers) worker.join();
        for (HANDLE h : done) CloseHandle(h);
    }
    printf("%d rounds of %d threads%s\n", rounds, threads, serial ? ", first focus and exit one at a time" : "");
    return 0;
}
