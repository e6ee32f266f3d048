#pragma once

// Ends the whole test process when a call it guards has not returned in
// time, so that a loop without end fails the suite instead of hanging it.

#include <windows.h>

#include <cstdio>
#include <string>

class Watchdog {
public:
    Watchdog(std::string what, DWORD limitMs) : what_(std::move(what)), limitMs_(limitMs) {
        done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Watchdog() {
        SetEvent(done_);
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
        CloseHandle(done_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD WINAPI Run(void* self) {
        auto* dog = static_cast<Watchdog*>(self);
        if (WaitForSingleObject(dog->done_, dog->limitMs_) == WAIT_TIMEOUT) {
            std::fprintf(stderr, "\nWATCHDOG: \"%s\" did not return within %lu ms\n", dog->what_.c_str(),
                         static_cast<unsigned long>(dog->limitMs_));
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }

    std::string what_;
    DWORD limitMs_;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
};
