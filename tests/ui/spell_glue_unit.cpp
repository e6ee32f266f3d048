// The corrections of a spelling check on the line store: lengths, scan
// positions, the longest line and lead bytes.

#include "foundation/mbcs.h"
#include "tests/edit/edit_fixture.h"
#include "ui/ui.h"

namespace {

class SpellGlueUnit : public EditUnit {};

// Each case starts from the same scan positions, 7 and 9, which must move by the difference in
// length: "qk" to "quick" gives 10 and 12, and the reverse gives 4 and 6. A refused correction
// changes neither the text nor the positions.
TEST_F(SpellGlueUnit, CorrectionsMoveTheScanAndKeepTheLongestLine) {
    struct Case {
        const char* word;
        int column;
        const char* replacement;
        int result;
        const char* line;
        int shift;
    } cases[] = {
        {"qk", 2, "quick", 1, "a quick fox\x15", 3},
        {"quick", 2, "qk", 1, "a qk fox\x15", -3},
        {"qk", 2, "QK", 1, "a QK fox\x15", 0},
        {"qk", 9, "x", 0, "a qk fox\x15", 0},  // beyond the line: refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replacement);
        // A negative shift means the case shrinks the word, so it must start from the line with
        // the longer one.
        SetLines({c.shift < 0 ? "a quick fox\x15" : "a qk fox\x15"});
        int scan = 7, end = 9;
        EXPECT_EQ(ReplaceCheckedWord(rec, c.word, c.column, &scan, &end, c.replacement), c.result);
        EXPECT_EQ(Lines()[0], c.line);
        EXPECT_EQ(scan, 7 + c.shift);
        EXPECT_EQ(end, 9 + c.shift);
    }
    // With its mark the line holds maxLineLen - 1 characters. Replacing two characters by four
    // would make maxLineLen + 1, so the correction is refused as a whole.
    std::string full(size_t(rec->maxLineLen - 2), 'a');
    SetLines({full + "\x15"});
    int scan = 2, end = 4;
    EXPECT_EQ(ReplaceCheckedWord(rec, "aa", 0, &scan, &end, "bbbb"), 0) << "the line would grow too long";
    EXPECT_EQ(scan, 2);
    EXPECT_EQ(LineAt(rec, 0)->len, rec->maxLineLen - 1);
}

// A replacement with double-byte characters keeps each lead byte with its character.
TEST_F(SpellGlueUnit, ReplacementsAreWrittenAsCharacters) {
    const int savedMode = gMbcsMode;
    SetLeadBytePredicate([](unsigned char b) { return b == 0x81; });
    gMbcsMode = 1;
    SetLines({"ab cd\x15"});
    int scan = 2, end = 6;
    // The replacement has four bytes but only two characters, so the length stays at 6. A count by
    // bytes would give 8.
    EXPECT_EQ(ReplaceCheckedWord(rec, "ab", 0, &scan, &end, "\x81x\x81y"), 1);
    EXPECT_EQ(LineAt(rec, 0)->len, 6) << "two characters for two";
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x81);
    EXPECT_EQ(LineAt(rec, 0)->text[0], 'x');
    EXPECT_EQ(GetLeadByteAt(rec, 0, 1), 0x81);
    EXPECT_EQ(LineAt(rec, 0)->text[1], 'y');
    // Column 3 is the old "c", which must not pick up a lead byte from the new characters.
    EXPECT_EQ(GetLeadByteAt(rec, 0, 3), 0);
    gMbcsMode = savedMode;
    SetLeadBytePredicate(nullptr);
}

TEST_F(SpellGlueUnit, WithoutTheLibraryTheCommandDoesNothing) {
    // The result below means something only in a process that has not loaded the library, so this
    // is checked first.
    ASSERT_EQ(gSpellLibrary, nullptr);
    SetLines({"teh\x15"});
    EXPECT_EQ(CheckSpelling(rec), 0);
    EXPECT_EQ(Lines()[0], "teh\x15");
}

}  // namespace
