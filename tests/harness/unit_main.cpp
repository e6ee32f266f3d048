#include <gtest/gtest.h>

#include "tests/harness/crash_exit.h"

#include "edit/edit.h"
#include "foundation/instruments.h"
#include "foundation/module.h"
#include "layout/layout.h"

// White-box tests run the library's attach steps with this program as the module.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    InstallCrashExit();
    SetTestInstruments(true);  // before the first object or block is counted
    ModuleAttach(GetModuleHandleA(nullptr));
    gCheckPositionCache = true;  // every cached position is also counted from the top
    SetFlowAnswerCheck(true);    // and every kept flow answer worked out again
    return RUN_ALL_TESTS();
}
