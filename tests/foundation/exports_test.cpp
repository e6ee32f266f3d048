/*
 * Holds the public header and the loaded DLL against each other in both directions, so that a
 * function cannot be declared without being exported or the reverse. The declared names are picked
 * out of the header's source text at run time, which means the source tree must be reachable. The
 * exported names come from walking the image's own headers in memory.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/harness/api.h"
#include "tests/harness/wine_path.h"

namespace {

// A file that cannot be opened yields an empty string, which the comparison test catches by
// requiring at least one declared name.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names the public header declares as WINAPI functions.
std::set<std::string> HeaderExports() {
    std::string header = ReadFile(SourcePath("foundation/vyr.h"));
    std::set<std::string> names;
    // Takes the word between WINAPI and an opening parenthesis, so "int WINAPI Foo(" yields Foo. A
    // function pointer type written "WINAPI *Foo" does not match.
    std::regex decl(R"(\bWINAPI\s+(\w+)\s*\()");
    for (std::sregex_iterator it(header.begin(), header.end(), decl), end; it != end; ++it) names.insert((*it)[1]);
    return names;
}

// Names in the DLL's export directory, read from the loaded image.
std::set<std::string> ImageExports(HMODULE module) {
    // A module handle is the address the image is loaded at, so the relative addresses in its
    // headers can be added to it directly.
    auto base = reinterpret_cast<const BYTE*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    std::set<std::string> names;
    if (!dir.VirtualAddress) return names;
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
    auto nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    // This table lists names only; a function exported by ordinal alone would not appear.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
    return names;
}

TEST(Exports, HeaderAndExportTableAgree) {
    auto declared = HeaderExports();
    auto exported = ImageExports(VyrModule());
    ASSERT_FALSE(declared.empty());
    for (const auto& name : declared) {
        EXPECT_TRUE(exported.count(name)) << name << " is declared but not exported";
        EXPECT_NE(GetProcAddress(VyrModule(), name.c_str()), nullptr) << name;
    }
    for (const auto& name : exported) {
        EXPECT_TRUE(declared.count(name)) << name << " is exported but not declared";
        // 32-bit stdcall names can carry a leading underscore and an @ with the argument size;
        // callers look up the plain name.
        EXPECT_EQ(name.find('@'), std::string::npos) << name << " carries a decoration";
        EXPECT_NE(name[0], '_') << name;
    }
}

TEST(Exports, EntryPointIsNotExported) {
    EXPECT_EQ(GetProcAddress(VyrModule(), "DllEntryPoint"), nullptr);
    EXPECT_EQ(GetProcAddress(VyrModule(), "DllMain"), nullptr);
}

}  // namespace
