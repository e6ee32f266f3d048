#pragma once

// Ends the whole test process when a call it guards has not returned in
// time, so that a loop without end fails the suite instead of hanging it.

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

class Watchdog {
public:
    // details, when given, is asked on the watchdog's thread while the
    // guarded call hangs; it only reads.
    Watchdog(std::string what, DWORD limitMs, std::function<std::string()> details = nullptr)
        : what_(std::move(what)), limitMs_(limitMs), details_(std::move(details)) {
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
            if (dog->details_) std::fprintf(stderr, "%s\n", dog->details_().c_str());
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        return 0;
    }

    std::string what_;
    DWORD limitMs_;
    std::function<std::string()> details_;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
};
