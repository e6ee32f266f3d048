// Upper and lower case of the selection: only letters change, hidden and
// footnote text keep theirs, nothing is recorded for undo.
#include <string>
#include <vector>

#include "tests/format/font_fixture.h"
#include "tests/foundation/line_fixture.h"

namespace {

// Adds one font for each character style the case change treats specially. Tests lay these over
// parts of a line with SetFormat or give them to a whole line through PutText.
class TextCaseUnit : public FontUnitTest {
protected:
    void SetUp() override {
        FontUnitTest::SetUp();
        // A fatal failure in the base SetUp does not end this one by itself, and the fonts need
        // the control it makes.
        if (HasFatalFailure()) return;
        hidden = NewFont("Arial", 12, CSTYLE_HIDDEN);
        fnoteRef = NewFont("Arial", 12, CSTYLE_FNOTE_REF);
        fnoteRest = NewFont("Arial", 12, CSTYLE_FNOTE_REST);
        fnoteText = NewFont("Arial", 12, CSTYLE_FNOTE_TEXT);
    }

    // Writes the selection fields as given, without ordering or clipping them, so reversed blocks
    // and columns past the line end reach VyrSetTextCase unchanged.
    void Select(int type, int begLine, int begCol, int endLine, int endCol) {
        rec->hilightType = type;
        rec->hilightBegLine = begLine;
        rec->hilightBegCol = begCol;
        rec->hilightEndLine = endLine;
        rec->hilightEndCol = endCol;
    }

    int hidden = 0, fnoteRef = 0, fnoteRest = 0, fnoteText = 0;
};

// The end column is exclusive: a block from 0,6 to 2,3 changes "thi" of the last line, and one
// ending at column 0 leaves that line alone. A line block ignores its columns, so 1,4 to 2,1
// converts both lines whole. Column 40 acts as the line's end.
TEST_F(TextCaseUnit, BlocksOfEveryShape) {
    struct Case {
        const char* what;
        int type, begLine, begCol, endLine, endCol, upper;
        std::vector<std::string> expected;
    } cases[] = {
        {"one line", SEL_CHAR_BLOCK, 0, 0, 0, 5, 1, {"HELLO world", "second line", "third one"}},
        {"reversed", SEL_CHAR_BLOCK, 0, 5, 0, 0, 1, {"HELLO world", "second line", "third one"}},
        {"several lines", SEL_CHAR_BLOCK, 0, 6, 2, 3, 1, {"hello WORLD", "SECOND LINE", "THIrd one"}},
        {"end at column 0", SEL_CHAR_BLOCK, 0, 6, 1, 0, 1, {"hello WORLD", "second line", "third one"}},
        {"line block", SEL_LINE_BLOCK, 1, 4, 2, 1, 1, {"hello world", "SECOND LINE", "THIRD ONE"}},
        {"lower case", SEL_LINE_BLOCK, 0, 0, 2, 0, 0, {"hello world", "second line", "third one"}},
        {"past the line end", SEL_CHAR_BLOCK, 2, 6, 2, 40, 1, {"hello world", "second line", "third ONE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text starts in the opposite case to the one asked for, so a part that was wrongly
        // skipped shows.
        const char* start = c.upper ? "hello world" : "HeLLo WoRLD";
        PutText(0, start, 0);
        PutText(1, c.upper ? "second line" : "SECOND LINE", 0);
        PutText(2, c.upper ? "third one" : "THIRD one", 0);
        Select(c.type, c.begLine, c.begCol, c.endLine, c.endCol);
        int modified = rec->modifyCount;
        int undo = rec->undoCount;
        ASSERT_EQ(VyrSetTextCase(window, c.upper, 0), 1);
        for (int line = 0; line < 3; ++line) EXPECT_EQ(LineText(line), c.expected[line]) << line;
        EXPECT_EQ(rec->modifyCount, modified + 1);
        EXPECT_EQ(rec->undoCount, undo) << "no undo step";
    }
}

TEST_F(TextCaseUnit, HiddenAndFootnoteTextKeepTheirCase) {
    // "ab" plain, "cd" hidden, a footnote mark "ef" (reference, rest), its
    // text "gh", then plain "ij".
    PutText(0, "abcdefghij", 0);
    SetFormat(0, 2, 2, hidden);
    SetFormat(0, 4, 1, fnoteRef);
    SetFormat(0, 5, 1, fnoteRest);
    SetFormat(0, 6, 2, fnoteText);
    ASSERT_FALSE(IsPackedFormat(LineAt(rec, 0)));
    Select(SEL_CHAR_BLOCK, 0, 0, 0, 10);
    ASSERT_EQ(VyrSetTextCase(window, 1, 0), 1);
    // Of the footnote mark, the reference character "e" does convert; its rest "f", the note text
    // "gh" and the hidden "cd" keep their case.
    EXPECT_EQ(LineText(0), "ABcdEfghIJ");
    // Whether hidden text is shown does not matter.
    rec->showHiddenText = 1;
    // The earlier call left the selection in place, so it is used again. With the rest already in
    // capitals, a change could show only in the kept letters.
    ASSERT_EQ(VyrSetTextCase(window, 1, 0), 1);
    EXPECT_EQ(LineText(0), "ABcdEfghIJ");
    rec->showHiddenText = 0;
}

TEST_F(TextCaseUnit, LineOfOneKeepingFormatIsLeft) {
    PutText(0, "hidden line", hidden);
    PutText(1, "shown line", 0);
    // A packed line has one format for all its characters, so the decision to skip it is made
    // without formats per character.
    ASSERT_TRUE(IsPackedFormat(LineAt(rec, 0)));
    Select(SEL_LINE_BLOCK, 0, 0, 1, 0);
    ASSERT_EQ(VyrSetTextCase(window, 1, 0), 1);
    EXPECT_EQ(LineText(0), "hidden line");
    EXPECT_EQ(LineText(1), "SHOWN LINE");
    EXPECT_TRUE(IsPackedFormat(LineAt(rec, 0))) << "the formats are not touched";
}

TEST_F(TextCaseUnit, RepaintsWhenAsked) {
    PutText(0, "abc", 0);
    for (int repaint : {0, 1}) {
        Select(SEL_CHAR_BLOCK, 0, 0, 0, 3);
        int group = rec->undoGroupId;
        // The second pass finds "ABC" already in capitals and still returns 1: success does not
        // mean that a letter changed.
        ASSERT_EQ(VyrSetTextCase(window, 1, repaint), 1);
        EXPECT_EQ(rec->undoGroupId, group + repaint) << "a repaint closes the undo group";
    }
}

TEST_F(TextCaseUnit, RefusedCasesChangeNothing) {
    PutText(0, "abc def", 0);
    // A footnote mark that runs to the document's end cannot be delimited.
    SetFormat(0, 4, 3, fnoteRef);
    // The mark covers columns 4 to 6 and the last block ends at 5, inside it. That refusal keeps
    // the selection, whereas an empty block is dropped to SEL_NONE.
    struct Case {
        const char* what;
        int type, begCol, endCol;
        int selectionAfter;
    } cases[] = {
        {"no selection", SEL_NONE, 0, 3, SEL_NONE},
        {"empty block", SEL_CHAR_BLOCK, 2, 2, SEL_NONE},
        {"block ending on an undelimited footnote mark", SEL_CHAR_BLOCK, 0, 5, SEL_CHAR_BLOCK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.type, 0, c.begCol, 0, c.endCol);
        int modified = rec->modifyCount;
        EXPECT_EQ(VyrSetTextCase(window, 1, 0), 0);
        EXPECT_EQ(LineText(0), "abc def");
        EXPECT_EQ(rec->modifyCount, modified);
        EXPECT_EQ(rec->hilightType, c.selectionAfter);
    }
}

TEST_F(TextCaseUnit, RefusedUnderAMultiByteCodePage) {
    PutText(0, "abc", 0);
    Select(SEL_CHAR_BLOCK, 0, 0, 0, 3);
    // Created after the text and the selection, so that the case change alone runs under the
    // multi-byte page.
    FakeMbcs mbcs;
    EXPECT_EQ(VyrSetTextCase(window, 1, 0), 0);
    EXPECT_EQ(LineText(0), "abc");
}

// The code page's own rules: its accented letters convert, other bytes stay.
TEST_F(TextCaseUnit, LettersOfTheCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252";
    // FF becomes 9F, which a fixed distance of 20 hex between the cases would miss, as it would
    // give DF. DF itself has no capital in this page and stays. Lower case then restores the
    // starting text.
    PutText(0, "\xe9t\xe9 1-2 \xdf\xff", 0);
    Select(SEL_CHAR_BLOCK, 0, 0, 0, 10);
    ASSERT_EQ(VyrSetTextCase(window, 1, 0), 1);
    EXPECT_EQ(LineText(0), "\xc9T\xc9 1-2 \xdf\x9f");
    ASSERT_EQ(VyrSetTextCase(window, 0, 0), 1);
    EXPECT_EQ(LineText(0), "\xe9t\xe9 1-2 \xdf\xff");
}

}  // namespace
