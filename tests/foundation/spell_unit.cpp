/*
 * Loads the spelling library from given directories and through the default search, then checks
 * the module handle, the five entry-point pointers and the tried flag. All of these are
 * process-wide globals, so the fixture's teardown unloads the library and clears them after each
 * test. Directories are derived from the test executable's own path.
 */
#include <string>

#include "foundation/globals.h"
#include "ui/ui.h"
#include "gtest/gtest.h"

namespace {

std::string BuildDirectory() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

class SpellLibrary : public testing::Test {
protected:
    void TearDown() override {
        // The pointers lead into the module, so they must not outlive the FreeLibrary call.
        if (gSpellLibrary) FreeLibrary(gSpellLibrary);
        gSpellLibrary = nullptr;
        gKbParseLine = nullptr;
        gKbCheckWord = nullptr;
        gKbClearHist = nullptr;
        gKbResetUserDict = nullptr;
        gKbSetDictName = nullptr;
        gSpellLoadTried = 0;
    }
};

TEST_F(SpellLibrary, KeptOnlyWithEveryRequiredEntryPoint) {
    std::string partial = BuildDirectory() + "\\spell\\partial";
    // `full` ends in a backslash and `partial` does not, so the loader has to cope with both
    // forms.
    std::string full = BuildDirectory() + "\\spell\\full\\";
    const char* onlyPartial[] = {partial.c_str()};
    EXPECT_EQ(LoadSpellLibraryFrom(onlyPartial, 1), 0) << "not loaded";
    EXPECT_EQ(gSpellLoadTried, 1);
    EXPECT_EQ(gSpellLibrary, nullptr);
    EXPECT_EQ(GetModuleHandleA((partial + "\\KORB32.DLL").c_str()), nullptr) << "an incomplete library is unloaded";

    // The empty entry and the incomplete library are passed over and the third is taken, although
    // the tried flag is already 1.
    const char* both[] = {"", partial.c_str(), full.c_str()};
    EXPECT_EQ(LoadSpellLibraryFrom(both, 3), 1) << "loaded";
    ASSERT_NE(gSpellLibrary, nullptr);
    EXPECT_TRUE(gKbParseLine && gKbCheckWord && gKbClearHist && gKbResetUserDict && gKbSetDictName);
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(gSpellLibrary, loaded, sizeof loaded);
    EXPECT_EQ(_stricmp(loaded, (full + "KORB32.DLL").c_str()), 0);
}

// The library is looked for beside the program and beside the control, never
// in the current directory.
TEST_F(SpellLibrary, CurrentDirectoryIsNotSearched) {
    char saved[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof saved, saved);
    ASSERT_TRUE(SetCurrentDirectoryA((BuildDirectory() + "\\spell\\full").c_str()));
    EXPECT_EQ(LoadSpellLibrary(), 0);
    SetCurrentDirectoryA(saved);
    EXPECT_EQ(gSpellLoadTried, 1);
    EXPECT_EQ(gSpellLibrary, nullptr);
}

}  // namespace
