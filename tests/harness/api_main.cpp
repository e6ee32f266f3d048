/*
 * Loads VYR32.DLL before the tests run and keeps its handle for VyrModule; if the load fails, the
 * process ends with code 2 and no test runs.
 */
#include <gtest/gtest.h>

#include "tests/harness/crash_exit.h"

#include <cstdio>

#include "tests/harness/api.h"

namespace {
HMODULE gVyr = nullptr;
}

HMODULE VyrModule() { return gVyr; }
void SetVyrModule(HMODULE module) { gVyr = module; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InstallCrashExit();
    gVyr = LoadLibraryA("VYR32.DLL");
    if (!gVyr) {
        std::fprintf(stderr, "VYR32.DLL could not be loaded (error %lu)\n", GetLastError());
        return 2;
    }
    return RUN_ALL_TESTS();
}
