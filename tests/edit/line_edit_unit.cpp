/*
 * Checks the commands that split, join and insert whole lines, with the text, cursor and undo
 * steps each one leaves. The tests run with word wrap off, so the expected lines carry no
 * paragraph mark. Each sets its lines and cursor first, since the commands act at the cursor; Undo
 * with 1 takes a step back and with 0 does it again.
 */
#include "tests/edit/edit_fixture.h"

namespace {

class LineEdit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        Make(0);
    }
};

TEST_F(LineEdit, EnterSplitsKeepingTheIndentAndUndoJoinsAgain) {
    SetLines({"    abcd", "next"});
    Cursor(0, 6);
    EXPECT_EQ(InsertParaBreak(rec), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"    ab", "    cd", "next"}));
    EXPECT_EQ(rec->curLine, 1);
    // The four blanks are copied in front of "cd", yet the cursor stays at column 0, before them.
    EXPECT_EQ(rec->curCol, 0);
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"    abcd", "next"}));
    Undo(rec, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"    ab", "    cd", "next"}));
}

TEST_F(LineEdit, EnterAtTheEndPutsTheCursorAtTheIndentation) {
    SetLines({"  ab"});
    Cursor(0, 4);
    InsertParaBreak(rec);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"  ab", ""}));
    EXPECT_EQ(rec->curLine, 1);
    // The new line is empty, so column 2 lies past its end: the indentation is held by the cursor
    // and not by stored blanks.
    EXPECT_EQ(rec->curCol, 2);
}

TEST_F(LineEdit, WithoutSplittingEnterOnlyMovesToTheNextLine) {
    SetLines({"ab", "cd"});
    rec->crSplitsLine = rec->crSplitsAtEnd = 0;
    Cursor(0, 1);
    InsertParaBreak(rec);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 0);
    InsertParaBreak(rec);
    EXPECT_EQ(rec->curLine, 1) << "nothing after the last line";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(LineEdit, TheLineLimitStopsEnter) {
    SetLines({"ab", "cd"});
    // The limit equals the present line count, so one more line is already too many.
    rec->maxLinesLimit = 2;
    Cursor(0, 1);
    EXPECT_EQ(InsertParaBreak(rec), 0);
    EXPECT_EQ(LastMessage(), MSG_MAX_LINES_EXCEEDED);
    EXPECT_EQ(LastRoutine(), "Carriage Return");
    EXPECT_EQ(rec->totalLines, 2);
}

TEST_F(LineEdit, SplittingOnTheLastRowScrolls) {
    SetLines({"a", "b", "cd"});
    rec->winHeightRows = 3;
    Cursor(2, 1);
    EXPECT_EQ(VyrSplitLine(window, 0, 0, 1), 1);
    // Three lines fill rows 0 to 2. The line made by the split fits on row 2 once the first shown
    // line moves from 0 to 1.
    EXPECT_EQ(rec->curRow, 2);
    EXPECT_EQ(rec->beginLine, 1);
}

TEST_F(LineEdit, JoinSkipsTheBlanksAndIsUndoneWhole) {
    SetLines({"ab", "   cd", "ef"});
    EXPECT_EQ(VyrJoinLine(window, 1), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcd", "ef"}));
    // Removing the three blanks and joining the lines count as one step here.
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "   cd", "ef"}));
    Cursor(2, 0);
    EXPECT_EQ(VyrJoinLine(window, 1), 1) << "on the last line nothing happens";
    EXPECT_EQ(rec->totalLines, 3);
}

TEST_F(LineEdit, InsertedLinesAreStepsOfTheirOwn) {
    SetLines({"ab", "cd"});
    Cursor(1, 0);
    Type("x");  // a step before the new lines: it must still be undone in its place
    Cursor(0, 1);
    EXPECT_EQ(InsertLineAfter(rec), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "", "xcd"}));
    Cursor(0, 1);
    EXPECT_EQ(InsertLineBefore(rec), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"", "ab", "", "xcd"}));
    EXPECT_EQ(rec->curLine, 1) << "the cursor stays with its text";
    for (int i = 0; i < 3; ++i) Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "cd"}));
}

}  // namespace
