/*
 * Calls the deletion functions directly on the record and checks the text, the cursor, the undo
 * steps and the beeps. Each test loads lines with SetLines and places the cursor before each call
 * whose place matters. A refused DeleteCurChar or DeleteCurLine still returns 1, so a refusal
 * shows in the unchanged text and the beep count, not in the result. The byte \x15 that ends many
 * lines is the paragraph mark, 21.
 */
#include "tests/edit/edit_fixture.h"

namespace {

class Deletion : public EditUnit {};

TEST_F(Deletion, BackspaceAndDeleteAtTheDocumentEndsDoNothing) {
    SetLines({"ab\x15"});
    EXPECT_EQ(DeletePrevChar(rec), 1);
    Cursor(0, 3);
    EXPECT_EQ(DeleteCurChar(rec), 1);
    EXPECT_EQ(Lines()[0], "ab\x15");
    // A call that deletes nothing must not leave an empty undo step behind.
    EXPECT_EQ(rec->undoCount, 0);
}

TEST_F(Deletion, OneCharacterIsOneDeleteStepUndoneInPlace) {
    SetLines({"abc\x15"});
    Cursor(0, 2);
    EXPECT_EQ(DeletePrevChar(rec), 1);
    EXPECT_EQ(Lines()[0], "ac\x15");
    EXPECT_EQ(rec->curCol, 1);
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'D', 1, 1}}));
    EXPECT_EQ(DeleteCurChar(rec), 1);
    EXPECT_EQ(Lines()[0], "a\x15");
    // The two deletions are separate steps although both took place at column 1, so one undo
    // brings back only the "c".
    Undo(rec, 1);
    EXPECT_EQ(Lines()[0], "ac\x15");
    Undo(rec, 1);
    EXPECT_EQ(Lines()[0], "abc\x15");
}

TEST_F(Deletion, TextModeJoinsAtLineEndsAndUndoSplitsThemAgain) {
    Make(0);
    for (bool backspace : {true, false}) {
        SetLines({"ab", "   cd"});
        Cursor(backspace ? 1 : 0, backspace ? 0 : 2);
        if (backspace)
            DeletePrevChar(rec);
        else
            DeleteCurChar(rec);
        // The join drops the three blanks that start the second line. One undo must restore both
        // the blanks and the line break, and Undo with 0 does the join again.
        EXPECT_EQ(Lines(), (std::vector<std::string>{"abcd"})) << backspace;
        Undo(rec, 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "   cd"})) << "one group: " << backspace;
        Undo(rec, 0);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"abcd"})) << backspace;
    }
    // The joined line would have 320 characters. The join is refused with a message and both lines
    // stay.
    SetLines({std::string(200, 'a'), std::string(120, 'b')});
    Cursor(1, 0);
    DeletePrevChar(rec);
    EXPECT_EQ(LastMessage(), MSG_LINE_TOO_LONG);
    EXPECT_EQ(LastRoutine(), "VyrJoinLine");
    EXPECT_EQ(rec->totalLines, 2);
}

TEST_F(Deletion, BeyondTheLineEndBackspaceOnlyMovesLeft) {
    Make(0);
    SetLines({"ab"});
    Cursor(0, 6);
    EXPECT_EQ(DeletePrevChar(rec), 1);
    EXPECT_EQ(rec->curCol, 5);
    EXPECT_EQ(Lines()[0], "ab");
}

TEST_F(Deletion, ProtectedTextIsRefusedWithABeep) {
    SetLines({"abc\x15"});
    // Only the "b" at column 1 is protected. Backspace from column 2 and delete at column 1 both
    // aim at it, and each beeps once.
    SetIds(0, {0, MakeFont(CSTYLE_PROTECT), 0, 0});
    Cursor(0, 2);
    EXPECT_EQ(DeletePrevChar(rec), 0);
    EXPECT_EQ(rec->curCol, 2);
    Cursor(0, 1);
    EXPECT_EQ(DeleteCurChar(rec), 1);
    EXPECT_EQ(beeps(), 2);
    EXPECT_EQ(Lines()[0], "abc\x15");
}

TEST_F(Deletion, BackspaceBehindHiddenTextDeletesTheVisibleCharacterBeforeIt) {
    SetLines({"abHH\x15"});
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    // Columns 2 and 3 are hidden, so backspace from column 4 passes over them and removes the "b"
    // at column 1.
    SetIds(0, {0, 0, hidden, hidden, 0});
    Cursor(0, 4);
    EXPECT_EQ(DeletePrevChar(rec), 1);
    EXPECT_EQ(Lines()[0], "aHH\x15");
}

// With nothing visible before the run, the hidden text (a link's code, say)
// must not go.
TEST_F(Deletion, BackspaceBehindHiddenTextAtTheStartDeletesNothing) {
    SetLines({"HHb\x15"});
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    SetIds(0, {hidden, hidden, 0, 0});
    Cursor(0, 2);
    EXPECT_EQ(DeletePrevChar(rec), 0);
    EXPECT_EQ(Lines()[0], "HHb\x15");
    EXPECT_EQ(rec->curCol, 2);
}

TEST_F(Deletion, DeleteLineLeavesOneEmptyLineAndRefusesProtectedLines) {
    Make(0);
    SetLines({"ab"});
    EXPECT_EQ(DeleteCurLine(rec), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{""}));
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab"})) << "the text only: the line stayed";

    SetLines({"ab", "x", "cd"});
    LineAt(rec, 1)->flags |= LFLAG_HEADER;
    Cursor(1, 0);
    EXPECT_EQ(DeleteCurLine(rec), 1);
    EXPECT_EQ(rec->totalLines, 3) << "a delimiter line stays";
    // One protected character out of two is enough to keep the whole line.
    SetIds(2, {0, MakeFont(CSTYLE_PROTECT)});
    Cursor(2, 0);
    EXPECT_EQ(DeleteCurLine(rec), 1);
    EXPECT_EQ(rec->totalLines, 3) << "so does a line with protected text";
    EXPECT_EQ(beeps(), 2);
}

TEST_F(Deletion, FirstWordOfLine) {
    struct Case {
        const char* text;
        int col;
        int want;
    };
    // The blank right after the first word still counts as the first word (column 3), and so do an
    // empty line and a column beyond the text (9 in "ab "). Column 5 lies in the second word and
    // gives 0.
    const Case cases[] = {{"abc def", 2, 1}, {"abc def", 3, 1}, {"abc def", 5, 0}, {"", 0, 1}, {"ab ", 9, 1}};
    for (const Case& c : cases) {
        SetLines({c.text});
        Cursor(0, c.col);
        EXPECT_EQ(IsFirstWordOfLine(rec), c.want) << c.text << " " << c.col;
    }
}

}  // namespace
