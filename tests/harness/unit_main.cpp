#include <gtest/gtest.h>

#include "foundation/module.h"

// White-box tests run the library's attach steps with this program as the module.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ModuleAttach(GetModuleHandleA(nullptr));
    return RUN_ALL_TESTS();
}
