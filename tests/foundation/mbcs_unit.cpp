/*
 * Checks how a byte string is split into parallel text and lead-byte arrays and joined again, and
 * how the counting, indexing, file-name and case functions read such strings. Tests enter
 * multi-byte mode through a FakeMbcs object that lives for a scope, or by setting gMbcsMode and
 * the lead-byte predicate and putting both back. That state is global, so a change left behind
 * would reach later tests; the single-byte test asserts mode 0 before it starts. Several output
 * buffers are filled with a non-zero byte first, so that an unwritten terminator shows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/foundation/line_fixture.h"

namespace {

// text, lead and codes hold one entry per character, not per byte. text has the character's last
// byte, lead its first byte or 0 for a single byte, and codes joins them as lead * 256 + text, so
// 0x88 and 0x9F give 0x889F.
struct SplitCase {
    std::string source;
    std::string text;
    std::vector<int> lead;
    std::vector<int> codes;
};

// Under the fake code page (lead bytes 0x81-0x9F, 0xE0-0xFC).
const SplitCase kSplitCases[] = {
    {"ab", "ab", {0, 0}, {'a', 'b'}},
    {"a\x88\x9F" "b", "a\x9F" "b", {0, 0x88, 0}, {'a', 0x889F, 'b'}},
    {"a\x88", "a\x88", {0, 0}, {'a', 0x88}},  // a lead byte at the end is a character by itself
    {"\xE0\x40\xFC\xFC", "\x40\xFC", {0xE0, 0xFC}, {0xE040, 0xFCFC}},
    {"\x95\\x", "\\x", {0x95, 0}, {0x955C, 'x'}},
    {"", "", {}, {}},
};

TEST(MbcsSplit, SplitJoinCountAndIndexUnderAMultiByteCodePage) {
    FakeMbcs mbcs;
    for (const auto& c : kSplitCases) {
        SCOPED_TRACE(testing::PrintToString(c.source));
        char text[16], lead[16];
        memset(text, 0xCC, sizeof text);
        memset(lead, 0xCC, sizeof lead);
        int n = SplitMbcs(c.source.c_str(), text, lead);
        ASSERT_EQ(n, int(c.lead.size()));
        EXPECT_EQ(std::string(text, n), c.text);
        EXPECT_EQ(text[n], '\0');
        EXPECT_EQ(lead[n], '\0');
        // The cast is needed because a plain char may be signed: 0x88 would then read as -120 and
        // not match the int in the table.
        for (int i = 0; i < n; ++i) EXPECT_EQ(static_cast<unsigned char>(lead[i]), c.lead[i]) << i;
        EXPECT_EQ(MbcsLength(c.source.c_str()), n);
        EXPECT_EQ(MbcsStrLen(c.source.c_str()), n);
        for (int i = 0; i < n; ++i) EXPECT_EQ(MbcsCharAt(c.source.c_str(), i), c.codes[i]) << i;
        EXPECT_EQ(MbcsCharAt(c.source.c_str(), n), 0) << "no character at the count";
        EXPECT_EQ(MbcsCharAt(c.source.c_str(), -1), 0);

        char joined[16];
        memset(joined, 0xCC, sizeof joined);
        // The join returns bytes while n counts characters. Three characters with lead bytes 0,
        // 0x88, 0 become four bytes, the size of the source.
        EXPECT_EQ(MakeMbcs(joined, text, lead, n), int(c.source.size()));
        EXPECT_STREQ(joined, c.source.c_str());
    }
}

TEST(MbcsSplit, LeadBytesBelow32AreSingleCharacters) {
    FakeMbcs mbcs;
    // Accepting any byte as a lead leaves the lower limit to the functions under test: 0x10 stays
    // single, while 0x20 and 0x41 each pair with the byte after them.
    auto every = [](unsigned char) { return true; };
    LeadBytePredicate saved = SetLeadBytePredicate(every);
    EXPECT_EQ(MbcsLength("\x10\x41"), 2);
    EXPECT_EQ(MbcsLength("\x41\x42"), 1);
    EXPECT_EQ(MbcsCharAt("\x20\x41", 0), 0x2041);
    SetLeadBytePredicate(saved);
}

TEST(MbcsSplit, SingleByteCodePageCopiesAndZeroesTheLeadBytes) {
    ASSERT_EQ(gMbcsMode, 0);
    char text[8], lead[8];
    memset(text, 0xCC, sizeof text);
    memset(lead, 0xCC, sizeof lead);
    EXPECT_EQ(SplitMbcs("a\x88\x9F", text, lead), 3);
    EXPECT_STREQ(text, "a\x88\x9F");
    // -52 is the fill byte 0xCC read as a signed char. It shows that the lead array gets three
    // zeros and no terminator in this mode.
    EXPECT_EQ(std::vector<int>(lead, lead + 4), (std::vector<int>{0, 0, 0, -52})) << "as many zeros as bytes";
    char inPlace[] = "abc";
    EXPECT_EQ(SplitMbcs(inPlace, inPlace, nullptr), 3);
    EXPECT_STREQ(inPlace, "abc");
    EXPECT_EQ(MbcsCharAt("a\x88\x9F", 1), 0x88);
    EXPECT_EQ(MbcsLength("a\x88\x9F"), 3);
    char joined[8];
    EXPECT_EQ(MakeMbcs(joined, "\x9F" "b", "\x88\x00", 2), 2) << "lead bytes are ignored";
    EXPECT_STREQ(joined, "\x9F" "b");
}

TEST(MbcsSplit, SplitInPlaceUnderAMultiByteCodePage) {
    FakeMbcs mbcs;
    // The literal is cut before "b" because b is a hex digit and would otherwise be read into the
    // \x9F escape.
    char buffer[] = "a\x88\x9F" "b";
    char lead[8];
    // Text never needs more bytes than the source, so one buffer can serve as both.
    EXPECT_EQ(SplitMbcs(buffer, buffer, lead), 3);
    EXPECT_STREQ(buffer, "a\x9F" "b");
    EXPECT_EQ(static_cast<unsigned char>(lead[1]), 0x88);
}

TEST(MbcsSplit, FileNamePartsWalkByCharacters) {
    struct Case {
        const char* name;
        bool mbcs;
        const char* ext;
        const char* dir;
    } cases[] = {
        {"C:\\a\\b.txt", false, ".txt", "C:\\a\\"},
        {"a.b.c", false, ".c", ""},
        {"x:\\dir.d\\file", false, "", "x:\\dir.d\\"},  // a '\' after the last '.'
        {"name", false, "", ""},
        {"C:", false, "", "C:"},
        {"C:\\", false, "", "C:\\"},
        {"dir\x95\\.txt", false, ".txt", "dir\x95\\"},
        {"dir\x95\\.txt", true, ".txt", ""},  // the '\' is the second byte of a character
        {"a\x81.", false, ".", ""},
        {"a\x81.", true, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.name)) + (c.mbcs ? " mbcs" : ""));
        int saved = gMbcsMode;
        LeadBytePredicate savedPredicate = SetLeadBytePredicate(&FakeMbcs::Cp932Lead);
        gMbcsMode = c.mbcs;
        char ext[32], dir[32];
        // Filling with 'x' leaves no terminator in the buffers, so an empty extension or directory
        // passes only if the function writes the '\0' itself.
        memset(ext, 'x', sizeof ext);
        memset(dir, 'x', sizeof dir);
        EXPECT_EQ(MbcsExtension(c.name, ext), ext);
        EXPECT_STREQ(ext, c.ext);
        EXPECT_EQ(MbcsDirectory(c.name, dir), dir);
        EXPECT_STREQ(dir, c.dir);
        gMbcsMode = saved;
        SetLeadBytePredicate(savedPredicate);
    }
}

TEST(MbcsSplit, SplitMbcsAllocMakesBothArrays) {
    int live = AllocLiveBlocks(ALLOC_OUR);
    char* text = nullptr;
    uint8_t* lead = nullptr;
    EXPECT_EQ(SplitMbcsAlloc("ab\x88\x9F", &text, &lead), 4);
    EXPECT_STREQ(text, "ab\x88\x9F");
    EXPECT_EQ(lead, nullptr) << "no lead bytes without a multi-byte code page";
    OurFree(text);
    {
        FakeMbcs mbcs;
        EXPECT_EQ(SplitMbcsAlloc("ab\x88\x9F", &text, &lead), 3);
        EXPECT_STREQ(text, "ab\x9F");
        ASSERT_NE(lead, nullptr);
        EXPECT_EQ(lead[2], 0x88);
        EXPECT_EQ(lead[3], 0);
        OurFree(text);
        OurFree(lead);

        uint32_t saved = gDefaultFlags;
        gDefaultFlags |= FLAG_STORE_MESSAGES;
        // The second request fails, so the text block is already allocated when the lead block is
        // refused. Both pointers must come back null, and the live count at the end shows that the
        // first block was released.
        SetAllocFault(ALLOC_OUR, 2, -1);
        EXPECT_EQ(SplitMbcsAlloc("ab", &text, &lead), 0);
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(lead, nullptr);
        ClearAllocFaults();
        gDefaultFlags = saved;
        ResetLastMessage();
    }
    EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), live);
    EXPECT_EQ(MbcsStrLen(nullptr), 0);
}

TEST(MbcsSplit, CaseConversion) {
    char western[] = "\xC0" "Bc";
    EXPECT_STREQ(LowerCaseString(western), "\xE0" "bc") << "the platform's lower case of the code page";
    EXPECT_STREQ(UpperCaseString(western), "\xC0" "BC");
    FakeMbcs mbcs;
    char mixed[] = "AB\x82\x41" "C\xC0";
    // 0x41 is 'A' but follows the lead byte 0x82, so lowering it would turn the pair into another
    // character.
    EXPECT_STREQ(LowerCaseString(mixed), "ab\x82\x41" "c\xC0") << "both bytes of a character stay";
    EXPECT_STREQ(UpperCaseString(mixed), "AB\x82\x41" "C\xC0");
    char split[] = "AAB";
    const unsigned char lead[] = {0, 0x82, 0};
    LowerCaseMbcs(split, lead);
    EXPECT_STREQ(split, "aAb");
    EXPECT_EQ(LowerCaseString(nullptr), nullptr);
}

}  // namespace
