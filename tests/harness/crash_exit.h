#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>

// Wine, with its debugger switched off, ends a crashed process with code 0:
// ctest would count a crash part-way through a run as a pass.  An unhandled
// exception ends the process with code 3 instead, naming the running test.
inline LONG WINAPI ExitOnCrash(EXCEPTION_POINTERS* info) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\ncrash: exception 0x%08lx at %p in %s.%s\n",
                 info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0UL,
                 info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionAddress : nullptr,
                 test ? test->test_suite_name() : "(no test)", test ? test->name() : "");
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

inline void InstallCrashExit() { SetUnhandledExceptionFilter(ExitOnCrash); }
