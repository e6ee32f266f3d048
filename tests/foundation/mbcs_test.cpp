/*
 * Calls the exported multi-byte string functions through VYR and checks both the results and the
 * exact bytes written. The same kind of input runs under code page 1252, where each byte is a
 * character, and under 932, where a lead byte joins the byte after it. Each test asserts or
 * assumes the process code page, so the Japanese case needs a process of its own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/harness/api.h"

namespace {

// Output buffers start as guard bytes: "untouched" and "terminated here" both show.
struct Guarded {
    char bytes[32];
    Guarded() { memset(bytes, 0xCC, sizeof bytes); }
    // n is the number of bytes the call may write, terminator included; a single write at or past
    // n makes this false.
    bool untouchedFrom(size_t n) const {
        for (size_t i = n; i < sizeof bytes; ++i)
            if (static_cast<unsigned char>(bytes[i]) != 0xCC) return false;
        return true;
    }
};

// The test process runs under code page 1252: every byte is a character.
TEST(MbcsExports, SingleByteCodePage) {
    ASSERT_EQ(GetACP(), 1252u);
    // The bytes 0x95 0x5C are one character under 932. Here they count as two, so the length is 4.
    const char* s = "a\x95\\b";
    EXPECT_EQ(VYR(VyrMbcsLen)(s), 4);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 1), 0x95);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 3), 'b');
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 4), 0) << "no character at the count";
    EXPECT_EQ(VYR(VyrMbcsChar)(s, -1), 0) << "nothing before the string";

    Guarded text, lead;
    EXPECT_EQ(VYR(VyrSplitMbcs)(s, text.bytes, lead.bytes), 4);
    EXPECT_STREQ(text.bytes, s);
    EXPECT_EQ(std::string(lead.bytes, 4), std::string(4, '\0'));
    // The lead buffer gets no terminator here, only the four zeros, so it must be read by count
    // and not as a string.
    EXPECT_TRUE(lead.untouchedFrom(4)) << "one zero per byte";
    EXPECT_EQ(VYR(VyrSplitMbcs)(s, nullptr, nullptr), 4);

    Guarded joined;
    // The count of 2 ends the copy before 'z'. Two characters and the terminator make three bytes,
    // and the 0x95 given as a lead byte is not written.
    EXPECT_EQ(VYR(VyrMakeMbcs)(joined.bytes, "xyz", "\x95\0\0", 2), 2) << "lead bytes mean nothing here";
    EXPECT_STREQ(joined.bytes, "xy");
    EXPECT_TRUE(joined.untouchedFrom(3));

    Guarded ext, dir;
    // The backslash after 0x95 is a real separator under 1252, so the directory runs up to and
    // including it.
    EXPECT_EQ(VYR(VyrMbcsExt)("C:\\docs\\a\x95\\.txt", ext.bytes), ext.bytes);
    EXPECT_STREQ(ext.bytes, ".txt");
    EXPECT_EQ(VYR(VyrMbcsDir)("C:\\docs\\a\x95\\.txt", dir.bytes), dir.bytes);
    EXPECT_STREQ(dir.bytes, "C:\\docs\\a\x95\\");
}

TEST(MbcsExports, BadArgumentsWriteNothing) {
    EXPECT_EQ(VYR(VyrMbcsLen)(nullptr), 0);
    EXPECT_EQ(VYR(VyrMbcsChar)(nullptr, 0), 0);
    Guarded text, lead;
    EXPECT_EQ(VYR(VyrSplitMbcs)(nullptr, text.bytes, lead.bytes), 0);
    EXPECT_TRUE(text.untouchedFrom(0));
    EXPECT_TRUE(lead.untouchedFrom(0));

    // A count of 0 or less, a missing target or a missing text each give 0, and not even a
    // terminator is written.
    struct Make {
        bool target, text;
        int count;
    } makes[] = {{true, true, 0}, {true, true, -3}, {false, true, 2}, {true, false, 2}};
    for (const auto& m : makes) {
        Guarded target;
        EXPECT_EQ(VYR(VyrMakeMbcs)(m.target ? target.bytes : nullptr, m.text ? "ab" : nullptr, nullptr, m.count), 0);
        EXPECT_TRUE(target.untouchedFrom(0)) << m.target << m.text << m.count;
    }

    // A null name still writes an empty string, unlike the calls above, so the caller can read the
    // buffer. A null buffer is simply returned.
    Guarded ext, dir;
    EXPECT_EQ(VYR(VyrMbcsExt)(nullptr, ext.bytes), ext.bytes);
    EXPECT_STREQ(ext.bytes, "");
    EXPECT_EQ(VYR(VyrMbcsDir)(nullptr, dir.bytes), dir.bytes);
    EXPECT_STREQ(dir.bytes, "");
    EXPECT_EQ(VYR(VyrMbcsExt)("a.b", nullptr), nullptr);
    EXPECT_EQ(VYR(VyrMbcsDir)("a\\b", nullptr), nullptr);
}

TEST(MbcsExports, FileNameParts) {
    // The extension starts at the last dot after the last separator, so the dot in "dir.d" does
    // not count. A colon ends a directory too, which makes "C:" all directory.
    struct Case {
        const char* name;
        const char* ext;
        const char* dir;
    } cases[] = {
        {"C:\\a\\b.txt", ".txt", "C:\\a\\"},
        {"x:\\dir.d\\file", "", "x:\\dir.d\\"},
        {"name", "", ""},
        {"C:", "", "C:"},
        {"a.b.c", ".c", ""},
    };
    for (const auto& c : cases) {
        Guarded ext, dir;
        EXPECT_STREQ(VYR(VyrMbcsExt)(c.name, ext.bytes), c.ext) << c.name;
        EXPECT_STREQ(VYR(VyrMbcsDir)(c.name, dir.bytes), c.dir) << c.name;
    }
}

// Runs alone under a Japanese locale (see tests/CMakeLists.txt): code page 932,
// where 0x95 0x5C is one character whose second byte is a backslash.
TEST(MbcsExportsIsolated, JapaneseCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    const char* s = "a\x95\\b\x81";  // a, one double-byte character, b, a lone lead byte
    EXPECT_EQ(VYR(VyrMbcsLen)(s), 4);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 0), 'a');
    // The lead byte is the high half: 0x95 and 0x5C give 0x955C. The lone 0x81 at the end has no
    // second byte and counts as a character by itself.
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 1), 0x955C);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 2), 'b');
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 3), 0x81);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, 4), 0);
    EXPECT_EQ(VYR(VyrMbcsChar)(s, -1), 0);

    Guarded text, lead;
    ASSERT_EQ(VYR(VyrSplitMbcs)(s, text.bytes, lead.bytes), 4);
    // Each character keeps its last byte in text and its lead byte, or 0, at the same index in
    // lead. Five bytes are compared because both buffers hold a zero after the four entries.
    EXPECT_EQ(std::string(text.bytes, 5), std::string("a\\b\x81\0", 5));
    EXPECT_EQ(std::string(lead.bytes, 5), std::string("\0\x95\0\0\0", 5));
    EXPECT_TRUE(text.untouchedFrom(5));

    Guarded joined;
    // The count is in characters and the result in bytes: four characters, one of them double,
    // join to five bytes.
    EXPECT_EQ(VYR(VyrMakeMbcs)(joined.bytes, text.bytes, lead.bytes, 4), 5);
    EXPECT_STREQ(joined.bytes, s);
    Guarded untouched;
    EXPECT_EQ(VYR(VyrMakeMbcs)(untouched.bytes, text.bytes, lead.bytes, 0), 0);
    EXPECT_TRUE(untouched.untouchedFrom(0));

    // The second byte of a character is never a separator.
    Guarded ext, dir;
    EXPECT_STREQ(VYR(VyrMbcsExt)("x.\x95\\", ext.bytes), ".\x95\\");
    EXPECT_STREQ(VYR(VyrMbcsDir)("C:\\\x95\\name", dir.bytes), "C:\\");
    // Here a real backslash follows the double-byte character, so the directory ends after it and
    // keeps the character whole.
    EXPECT_STREQ(VYR(VyrMbcsDir)("C:\\\x95\\\\name", dir.bytes), "C:\\\x95\\\\");
}

}  // namespace
