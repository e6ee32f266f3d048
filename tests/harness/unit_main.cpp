#include <gtest/gtest.h>

#include "edit/edit.h"
#include "foundation/module.h"

// White-box tests run the library's attach steps with this program as the module.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ModuleAttach(GetModuleHandleA(nullptr));
    gCheckPositionCache = true;  // every cached position is also counted from the top
    return RUN_ALL_TESTS();
}
