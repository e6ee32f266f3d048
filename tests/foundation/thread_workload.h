#pragma once

// Controls on several threads of one process at once, each thread with its
// own parent window, its own control and its own message loop, as a host
// with a window per thread runs them.  The including test says how an export
// is reached: VYR(name) names the function to call.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/vyr.h"
#include "tests/harness/host_window.h"

#ifndef VYR
#error "define VYR(name) before including this header"
#endif

namespace threads {

// The paragraph mark that ends each paragraph's last line in word-wrap mode.
constexpr char PARA_MARK = '\x15';
constexpr const char* FACES[] = {"Arial", "Times New Roman", "Courier New"};

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The document run together, each paragraph end as '\n'.
inline std::string DocumentText(HWND window, bool wordWrap) {
    std::string flat;
    char text[400];
    for (int line = 0;; ++line) {
        const int len = VYR(VyrGetLine)(window, line, text, nullptr);
        if (len < 0) break;
        if (!wordWrap && line > 0) flat += '\n';
        for (int k = 0; k < len; ++k) flat += text[k] == PARA_MARK ? '\n' : text[k];
    }
    return flat;
}

// The document holds what was typed; in word-wrap mode its last paragraph
// may end in its mark as well.
inline bool HoldsTyped(const std::string& document, const std::string& typed) {
    return document == typed || document == typed + "\n";
}

inline int LineCount(HWND window) {
    int lines = 0;
    while (VYR(VyrGetLine)(window, lines, nullptr, nullptr) >= 0) ++lines;
    return lines;
}

// A hidden parent and a child control in it: hidden, so that no thread's
// window takes the focus of another test process.
struct ThreadControl {
    explicit ThreadControl(int wordWrap) {
        parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 480, 360, nullptr, nullptr, nullptr,
                                 nullptr);
        CreateParams p = {};
        p.createWidth = 400;
        p.createHeight = 300;
        p.wordWrap = wordWrap;
        p.initialLine = 1;
        p.inputType = 'B';
        p.lineDelimiter = '\r';
        p.hwndParent = parent;
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        p.defaultPointSize = 10;
        p.outputFormat = VYR_FORMAT_AS_READ;
        window = parent ? VYR(CreateVyrWindow)(&p) : nullptr;
    }
    ~ThreadControl() {
        if (window && IsWindow(window)) {
            VYR(VyrSetModify)(window, 0);
            VYR(CloseVyr)(window, 1);
        }
        if (parent) DestroyWindow(parent);
    }
    ThreadControl(const ThreadControl&) = delete;
    ThreadControl& operator=(const ThreadControl&) = delete;
    HWND parent = nullptr;
    HWND window = nullptr;
};

// One thread's session: keystrokes typed at the end of the document (its own
// two letters, spaces, Enter and Backspace), now and then a range selected
// and given a face, a size and bold through the exports, and a repaint.
// Returns "" when the document holds exactly what was typed, else what went
// wrong.
inline std::string TypingSession(int thread, int wordWrap, int keystrokes) {
    ThreadControl control(wordWrap);
    HWND window = control.window;
    if (!window) return "no control";
    SetFocus(window);
    const char letters[2] = {char('A' + thread), char('a' + thread)};
    std::mt19937 random(1000u * unsigned(thread) + unsigned(wordWrap));
    std::string typed;
    for (int k = 0; k < keystrokes; ++k) {
        const unsigned roll = random() % 100;
        // Text mode keeps every line short of its limit: Enter comes sooner.
        const bool enter = roll < 6 || (!wordWrap && typed.size() - typed.rfind('\n') > 60);
        if (enter) {
            SendMessageA(window, WM_CHAR, 13, 1);
            typed += '\n';
        } else if (roll < 16) {
            SendMessageA(window, WM_CHAR, 8, 1);
            if (!typed.empty()) typed.pop_back();
        } else {
            // Text mode indents a new line as the one before it: no line starts with a space.
            const bool lineStart = typed.empty() || typed.back() == '\n';
            const char c = roll < 28 && (wordWrap || !lineStart) ? ' ' : letters[roll % 2];
            SendMessageA(window, WM_CHAR, WPARAM((unsigned char)c), 1);
            typed += c;
        }
        if (k % 200 == 199) {
            const int lines = LineCount(window);
            const int first = int(random() % unsigned(lines));
            const int last = std::min(first + 3, lines - 1);
            VYR(SelectVyrText)(window, first, 0, last, std::max(VYR(VyrGetLine)(window, last, nullptr, nullptr), 0), 0);
            VYR(SetVyrFont)(window, FACES[random() % 3], 0);
            VYR(SetVyrPointSize)(window, 8 + int(random() % 13), 0);
            VYR(SetVyrCharStyle)(window, CSTYLE_BOLD, int(random() % 2), 1);
            VYR(DeselectVyrText)(window, 0);
            SendMessageA(window, WM_COMMAND, CMD_DOC_END, 0);
        }
        if (k % 50 == 49) {
            if (k % 150 == 149) VYR(VyrRepaint)(window, 1);
            Pump();
        }
    }
    Pump();
    const std::string now = DocumentText(window, wordWrap);
    if (HoldsTyped(now, typed)) return "";
    const std::string& expected = typed;
    size_t at = 0;
    while (at < now.size() && at < expected.size() && now[at] == expected[at]) ++at;
    auto around = [at](const std::string& s) { return "\"" + s.substr(at < 20 ? 0 : at - 20, 40) + "\""; };
    return "thread " + std::to_string(thread) + (wordWrap ? " (word wrap)" : " (text mode)") + ": " +
           std::to_string(now.size()) + " characters where " + std::to_string(expected.size()) +
           " were typed, first difference at " + std::to_string(at) + ": " + around(now) + " for " + around(expected);
}

// Wine's IME layer (its X11 driver, 8.0) keeps every thread's input context
// in one process-wide array that it grows with HeapReAlloc on the thread's
// first focus change and shrinks when the thread ends, without a lock: two
// threads doing either at once corrupt the process heap, whatever windows
// they focus.  So each thread makes its input context here, one thread at a
// time, before the threads start together, and the threads end one after the
// other (OnThreads).  The controls themselves are still all made at once.
inline void MakeThreadInputContext() {
    static std::mutex oneAtATime;
    std::lock_guard<std::mutex> lock(oneAtATime);
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND child = parent ? CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, parent, nullptr,
                                          nullptr, nullptr)
                        : nullptr;
    if (child) SetFocus(child);
    Pump();
    if (parent) DestroyWindow(parent);
}

// Runs body(thread) on each of count threads, started together, and gives
// each thread's result.
template <class Body>
std::vector<std::string> OnThreads(int count, Body body) {
    std::vector<std::string> results(count);
    // Each thread's own handle, signalled once the thread has ended.
    std::vector<HANDLE> ended(count, nullptr);
    std::atomic<int> waiting{count};
    std::vector<std::thread> workers;
    for (int t = 0; t < count; ++t)
        workers.emplace_back([&, t] {
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &ended[t], SYNCHRONIZE,
                            FALSE, 0);
            MakeThreadInputContext();
            waiting.fetch_sub(1);
            while (waiting.load() > 0) Sleep(0);
            results[t] = body(t);
            // The thread's input context goes as it ends: not while another thread's goes.
            if (t > 0 && ended[t - 1]) WaitForSingleObject(ended[t - 1], INFINITE);
        });
    for (auto& worker : workers) worker.join();
    for (HANDLE handle : ended)
        if (handle) CloseHandle(handle);
    return results;
}

// Each thread types several thousand keystrokes into a word-wrap control and
// then into a text-mode one; the threads have different amounts of work, so
// their controls close while the others type on.
inline std::vector<std::string> TypeOnThreads(int count) {
    return OnThreads(count, [](int t) {
        const int keystrokes = 1000 + 250 * t;
        std::string failure = TypingSession(t, 1, keystrokes);
        if (failure.empty()) failure = TypingSession(t, 0, keystrokes);
        return failure;
    });
}

// A control in a host window of another class, which hands every message to
// VbxProcessMessage: it takes a slot of the process's window-slot table.
inline HWND ForeignControl(HWND parent) {
    return CreateForeignHost(VYR(VbxProcessMessage), parent, WS_CHILD | WS_VISIBLE | VYR_WORD_WRAP);
}

// Each thread makes and closes controls in turn, every third in a host window
// of another class, so that the first control's shared objects are made and
// the last one's freed, and window slots taken and given back, while others
// work.
inline std::vector<std::string> CreateAndCloseOnThreads(int count, int rounds) {
    // The foreign host's class is registered before the threads start.
    DestroyWindow(ForeignControl(nullptr));
    return OnThreads(count, [rounds](int t) -> std::string {
        for (int round = 0; round < rounds; ++round) {
            ThreadControl control((t + round) % 2);
            HWND window = control.window;
            HWND foreign = nullptr;
            if (round % 3 == 2 && control.parent) window = foreign = ForeignControl(control.parent);
            if (!window) return "thread " + std::to_string(t) + ": no control in round " + std::to_string(round);
            for (const char* c = "ab cd\r"; *c; ++c) SendMessageA(window, WM_CHAR, WPARAM(*c), 1);
            VYR(SetVyrPointSize)(window, 9 + (t + round) % 5, 1);
            Pump();
            if (foreign) {
                VYR(VyrSetModify)(foreign, 0);
                VYR(CloseVyr)(foreign, 1);
                DestroyWindow(foreign);
            }
        }
        return std::string();
    });
}

}  // namespace threads
