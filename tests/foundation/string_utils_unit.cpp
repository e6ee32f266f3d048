/*
 * Checks the text and number helpers with tables of inputs and exact results: decimals to text and
 * back, rounding, searches, trimming, quoting, bounded copies and backslash handling. Many cases
 * sit on a limit, where text is cut or a value saturates. Output buffers are filled with '#'
 * beforehand, so a write past the allowed size shows. Double-byte cases switch on FakeMbcs for one
 * loop pass only.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "foundation/foundation.h"
#include "tests/foundation/line_fixture.h"

namespace {

// The decimal helpers need no window; a zeroed record with its flags set is enough for them.
InstanceRecord RecordWithFlags(uint32_t flags) {
    InstanceRecord rec = {};
    rec.flags = flags;
    return rec;
}

TEST(DecimalText, DecimalToStr) {
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding carries into the whole part: 0.999 with two decimals becomes 1.00, so a leading
    // digit appears where 0.25 has none. The sign still comes first, as in -.50. The saturated
    // value lies just under the signed 64-bit limit of about 9.22e18.
    struct Case {
        double value;
        int decimals;
        bool comma;
        const char* want;
    } cases[] = {
        {1.5, 2, false, "1.50"},
        {1.5, 2, true, "1,50"},
        {0.25, 2, false, ".25"},  // no leading zero
        {1.999, 2, false, "2.00"},
        {0.999, 2, false, "1.00"},
        {-0.5, 2, false, "-.50"},
        {0.0, 0, false, ""},  // 0 with no decimals is an empty text
        {0.0, 2, false, ".00"},
        {12.345, 0, false, "12"},
        {-3.0, 0, false, "-3"},
        {1.15, 2, false, "1.15"},
        {3e9, 0, false, "3000000000"},  // past 32 bits
        {1e300, 1, false, "9200000000000000000.0"},  // saturated, still bounded
        {inf, 2, false, ".00"},  // not finite: as 0
        {-inf, 0, false, ""},
        {std::nan(""), 2, false, ".00"},
        {0.5, 40, false, ".500000000000000"},  // at most 15 decimals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << (c.comma ? " comma" : ""));
        InstanceRecord rec = RecordWithFlags(c.comma ? FLAG_DECIMAL_COMMA : 0);
        char out[DECIMAL_TEXT_MAX + 8];
        memset(out, '#', sizeof out);
        EXPECT_EQ(DecimalToStr(&rec, c.value, c.decimals, out), out);
        EXPECT_STREQ(out, c.want);
        // The byte at index DECIMAL_TEXT_MAX must survive, so the text and its terminating zero
        // together fit in that many bytes.
        EXPECT_EQ(out[DECIMAL_TEXT_MAX], '#');
    }
}

TEST(DecimalText, StrToDecimal) {
    // Reading stops at the first character that can't continue the number, so "  -1.5e2x" gives
    // -150. An exponent without digits is ignored, and text with no number at the start gives 0.
    struct Case {
        const char* text;
        bool comma;
        double want;
    } cases[] = {
        {"2.54", false, 2.54},
        {"2,54", true, 2.54},
        {"2.54", true, 2.0},  // the point became a comma and ends the number
        {"  -1.5e2x", false, -150.0},
        {"+.5", false, 0.5},
        {".25", false, 0.25},  // what DecimalToStr writes reads back
        {"5.", false, 5.0},
        {"1e", false, 1.0},
        {"1e+", false, 1.0},
        {"1E-2", false, 0.01},
        {".", false, 0.0},
        {"-", false, 0.0},
        {"abc", false, 0.0},
        {"inf", false, 0.0},
        {"nan", false, 0.0},
        {"0x10", false, 0.0},
        {"\t5", false, 0.0},  // a blank is the space character
        {"", false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "'" << (c.comma ? " comma" : ""));
        InstanceRecord rec = RecordWithFlags(c.comma ? FLAG_DECIMAL_COMMA : 0);
        EXPECT_DOUBLE_EQ(StrToDecimal(&rec, c.text), c.want);
    }
    // Null text gives 0 before the record is needed, so the record may be null as well.
    EXPECT_EQ(StrToDecimal(nullptr, nullptr), 0.0);

    // A dialog field may hold up to 300 characters; only 99 are read with the comma flag.
    std::string field = "1" + std::string(298, '0') + ",5";
    InstanceRecord comma = RecordWithFlags(FLAG_DECIMAL_COMMA);
    // The 99 characters read are a 1 and 98 zeros, hence 1e98; the comma lies beyond them.
    EXPECT_DOUBLE_EQ(StrToDecimal(&comma, field.c_str()), 1e98);
    InstanceRecord point = RecordWithFlags(0);
    // Without the flag a comma is not a decimal sign, so it ends the number after 12.
    EXPECT_DOUBLE_EQ(StrToDecimal(&point, "12,5"), 12.0);
}

// Rounds to the nearest multiple, and a positive half goes up: 14 by 4 gives 16 and 45 by 90 gives
// 90. Negative values mirror positive ones, so -8 by 5 gives -10. Step 0 has to be handled apart,
// as it can't be divided by.
TEST(Arithmetic, RoundToMultiple) {
    struct Case {
        int value, step, want;
    } cases[] = {
        {-7, 5, -5}, {7, 5, 5}, {8, 5, 10}, {-8, 5, -10}, {0, 5, 0},
        {13, 4, 12}, {14, 4, 16}, {90, 90, 90}, {44, 90, 0}, {45, 90, 90},
        {7, 0, 7},  // no step: unchanged
        {-7, 0, -7},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundToMultiple(c.value, c.step), c.want) << c.value << " by " << c.step;
}

TEST(Arithmetic, PointerAndSwapHelpers) {
    unsigned char bytes[] = {1, 0xFF, 3};
    // The byte is returned unsigned: 0xFF gives 255, not -1.
    EXPECT_EQ(GetByteAt(bytes, 1), 255);
    EXPECT_EQ(GetByteAt(nullptr, 1), 0);
    EXPECT_EQ(OffsetPointer(bytes, 2), bytes + 2);
    EXPECT_EQ(OffsetPointer(nullptr, 2), nullptr);
    int a = 1, b = 2;
    EXPECT_EQ(SwapInts(a, b), 1);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(StrLenOrZero(nullptr), 0);
    EXPECT_EQ(StrLenOrZero("abc"), 3);
}

TEST(StringSearch, FindHelpers) {
    const char* s = "xabxab";
    // The last argument is the number of bytes searched, and that same number is the result when
    // nothing is found. "ab" stands at 1 and 4; the later one needs 4 + 2 = 6 bytes, so a limit of
    // 5 falls back to 1, and a limit of 2 finds nothing and gives 2.
    EXPECT_EQ(FindSubStringBack(s, "ab", 6), 4);
    EXPECT_EQ(FindSubStringBack(s, "ab", 5), 1) << "only occurrences wholly within n bytes";
    EXPECT_EQ(FindSubStringBack(s, "ab", 4), 1);
    EXPECT_EQ(FindSubStringBack(s, "ab", 2), 2);
    EXPECT_EQ(FindSubStringBack(s, "xabxabx", 6), 6);
    EXPECT_EQ(FindSubStringBack("a\0ab", "ab", 4), 2) << "bytes, not a string";
    EXPECT_EQ(FindSubString(s, "ab"), 1);
    // Searching forward, a miss gives the length of the string, 6 here, and not -1.
    EXPECT_EQ(FindSubString(s, "zz"), 6);
    EXPECT_EQ(FindSubString("ab", "abc"), 2);
    EXPECT_EQ(FindCharInString(s, 'b'), s + 2);
    EXPECT_EQ(FindCharInString(s, 'q'), nullptr);
    EXPECT_EQ(FindCharInString(s, 0), nullptr) << "the terminator is not found";
    EXPECT_EQ(FindCharIndex("ab\0c", 'c', 4), 3);
    EXPECT_EQ(FindCharIndex("abc", 'c', 2), 2);
    // Where char is signed, '\xE9' is negative while the argument is 233, so the two match only
    // when compared as bytes.
    EXPECT_EQ(FindCharIndex("a\xE9", 0xE9, 2), 1);
}

TEST(StringEdit, TrimAndQuote) {
    char s[] = "  a b \t ";
    // Only spaces are trimmed: the last one goes, and the tab stops the trimming and keeps the
    // space before it.
    EXPECT_STREQ(TrimRight(s), "  a b \t");
    char t[] = "  a b  ";
    EXPECT_STREQ(TrimLeft(t), "a b  ");
    char u[] = "   ";
    EXPECT_STREQ(TrimString(u), "");
    // The capacity has to hold two quotes and the terminating zero. "abc" therefore needs 6,
    // capacity 5 leaves room for two characters, 3 for none, and below that the text becomes
    // empty.
    struct Case {
        const char* text;
        int capacity;
        const char* want;
    } quotes[] = {
        {"abc", 6, "\"abc\""},
        {"abc", 5, "\"ab\""},  // cut to the capacity
        {"", 3, "\"\""},
        {"abc", 2, ""},
    };
    for (const auto& c : quotes) {
        char buffer[16], before[16];
        memset(buffer, '#', sizeof buffer);
        strcpy(buffer, c.text);
        memcpy(before, buffer, sizeof buffer);
        EXPECT_STREQ(QuoteString(buffer, c.capacity), c.want) << c.text << " in " << c.capacity;
        // Bytes from the capacity onwards must be unchanged, even where the original text reached
        // past it, as "abc" does with capacity 2.
        EXPECT_EQ(memcmp(buffer + c.capacity, before + c.capacity, sizeof buffer - c.capacity), 0);
    }
}

TEST(StringEdit, CopyChars) {
    char out[8];
    memset(out, '#', sizeof out);
    EXPECT_EQ(CopyChars(out, "abcdef", 3, 8), 3);
    EXPECT_STREQ(out, "abc");
    // Capacity 4 holds three characters and the terminating zero; the result counts the characters
    // without the zero.
    EXPECT_EQ(CopyChars(out, "abcdef", 6, 4), 3) << "cut to the capacity";
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(out[4], '#');
    EXPECT_EQ(CopyChars(out, "a\0b", 3, 8), 3) << "n bytes, zeros included";
    EXPECT_EQ(out[2], 'b');
    EXPECT_EQ(CopyChars(out, nullptr, 3, 8), 0);
    EXPECT_STREQ(out, "");
    out[0] = 'z';
    // With capacity 0 there is no room even for a terminating zero, so the buffer is left alone. A
    // null source with room, as above, writes an empty string.
    EXPECT_EQ(CopyChars(out, "abc", 3, 0), 0);
    EXPECT_EQ(out[0], 'z');
}

TEST(StringEdit, UnquotePathAndRepeatBackslashes) {
    // Outer blanks and quotes are removed and each run of backslashes shrinks to one. With
    // capacity 4, "ab  c" is first cut to "ab " and only then loses its blank. In double-byte mode
    // 0x95 and the backslash after it form one character, so a single real backslash is left and
    // nothing collapses.
    struct Case {
        const char* text;
        int capacity;
        bool mbcs;
        const char* want;
    } cases[] = {
        {"  \"C:\\\\dir\\\\file.txt\"  ", 64, false, "C:\\dir\\file.txt"},
        {"\\\\srv\\share", 64, false, "\\srv\\share"},  // a leading pair collapses too
        {"a\\\\\\\\b", 64, false, "a\\b"},
        {"\"C:\\dir\\file\"", 6, false, "C:\\di"},  // cut, then trimmed
        {"ab  c", 4, false, "ab"},
        {"C:\\\x95\\\\f", 64, false, "C:\\\x95\\f"},
        {"C:\\\x95\\\\f", 64, true, "C:\\\x95\\\\f"},  // a second byte '\' is no backslash
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        // Exists for this pass only, so a double-byte case does not affect the next one.
        std::optional<FakeMbcs> mbcs;
        if (c.mbcs) mbcs.emplace();
        char out[64];
        memset(out, '#', sizeof out);
        EXPECT_STREQ(UnquotePath(c.text, out, c.capacity), c.want);
    }

    // The result is the written length plus the terminating zero: "a\b" with n = 4 becomes 6
    // characters and gives 7. With n = 0 the backslashes disappear. A double-byte character counts
    // as a whole: capacity 2 has one byte left beside the zero, so it is dropped and the result is
    // 1.
    struct RepeatCase {
        const char* text;
        int n, capacity;
        bool mbcs;
        const char* want;
        int result;
    } repeats[] = {
        {"a\\b", 4, 32, false, "a\\\\\\\\b", 7},
        {"\\\\", 2, 32, false, "\\\\\\\\", 5},
        {"a\\b", 0, 32, false, "ab", 3},
        {"a\\b", 4, 4, false, "a\\\\", 4},  // as many as fit
        {"ab\\", 4, 3, false, "ab", 3},
        {"\x95\\x\\", 2, 32, true, "\x95\\x\\\\", 6},
        {"\x95\\", 2, 2, true, "", 1},  // never half a character
    };
    for (const auto& c : repeats) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " x" + std::to_string(c.n));
        std::optional<FakeMbcs> mbcs;
        if (c.mbcs) mbcs.emplace();
        char out[32];
        memset(out, '#', sizeof out);
        EXPECT_EQ(RepeatBackslashes(c.text, out, c.n, c.capacity), c.result);
        EXPECT_STREQ(out, c.want);
        // With capacity 32 the index would lie past the end of the array, so the guard byte is
        // checked only for smaller ones.
        if (c.capacity < int(sizeof out)) {
            EXPECT_EQ(out[c.capacity], '#');
        }
    }
}

}  // namespace
