/*
 * Deletes, copies and moves selected blocks, then compares the text, cursor, selection and
 * recorded undo steps with what is expected. Make builds the control, with 1 for paragraph text
 * and 0 for plain text mode; Block marks the range, At places the cursor, and an export or a menu
 * command does the work. A move is a copy followed by deletion of the source, so the cursor
 * expected after it allows for the text that went away before it. Refused operations have to leave
 * the text as it was.
 */
#include "foundation/errors.h"
#include "tests/edit/cursor_fixture.h"

namespace {

const std::string P(1, PARA);

// Reduces the recorded steps to their kinds, in the order they were recorded. It covers the steps
// since the last ClearRecordedUndoSteps, so a test clears them just before its command.
std::vector<char> Kinds() {
    std::vector<char> kinds;
    for (const auto& step : RecordedUndoSteps()) kinds.push_back(step.kind);
    return kinds;
}

TEST_F(CursorTest, CharacterBlocksAreDeleted) {
    Make(1, {"abc def" + P, "ghi" + P, "jkl" + P});
    // The end column is exclusive: "def" with its mark, all of "ghi" and the "j" go, and "abc " is
    // joined to "kl". The undo step stores the last deleted column instead, so its col2 is 0 where
    // the block says 1.
    Block(SEL_CHAR_BLOCK, 0, 4, 2, 1);
    ClearRecordedUndoSteps();
    int modified = rec->modifyCount;
    ASSERT_EQ(VyrDeleteBlock(window, 1), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc kl" + P}));
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(rec->curCol, 4);
    EXPECT_GT(rec->modifyCount, modified);
    ASSERT_EQ(RecordedUndoSteps().size(), 1u);
    const auto& step = RecordedUndoSteps()[0];
    EXPECT_EQ(step.kind, UNDO_DELETE);
    EXPECT_EQ(step.line1, 0);
    EXPECT_EQ(step.col1, 4);
    EXPECT_EQ(step.line2, 2);
    EXPECT_EQ(step.col2, 0) << "the end column inclusive";

    // A line left empty goes.
    SetLines({"ab", "cd", "ef"});
    Block(SEL_CHAR_BLOCK, 1, 0, 1, 2);
    At(2, 1);
    ASSERT_EQ(VyrDeleteBlock(window, 0), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ab", "ef"}));
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "without repaint too, the deleted text takes its block along";
}

TEST_F(CursorTest, LineBlocksAreDeleted) {
    Make(0, {"a", "b", "c", "d"});
    Block(SEL_LINE_BLOCK, 2, 0, 1, 0);
    ASSERT_EQ(VyrDeleteBlock(window, 1), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(rec->curLine, 1);
    // Set by hand so that deleting the whole text can be seen to reset them.
    rec->showHdrFtr = rec->hdrFtrBlocks = 1;
    Block(SEL_LINE_BLOCK, 0, 0, 1, 0);
    ASSERT_EQ(VyrDeleteBlock(window, 1), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{""})) << "one empty line is left";
    EXPECT_EQ(rec->showHdrFtr, 0);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
}

TEST_F(CursorTest, TextModeJoinsStayWithinTheLineLimit) {
    Make(0, {std::string(200, 'a'), std::string(200, 'b')});
    // The join keeps 150 characters of the first line and 190 of the second, 340 in all, which is
    // too long. With the end at column 60 it makes 150 + 140 = 290, which fits.
    Block(SEL_CHAR_BLOCK, 0, 150, 1, 10);
    ResetLastMessage();
    EXPECT_EQ(VyrDeleteBlock(window, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_LINE_TOO_LONG);
    EXPECT_EQ(rec->totalLines, 2);
    Block(SEL_CHAR_BLOCK, 0, 150, 1, 60);
    EXPECT_EQ(VyrDeleteBlock(window, 1), 1);
    EXPECT_EQ(Text(0).size(), 290u);
}

TEST_F(CursorTest, CopyingCharacterBlocks) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int l1, c1, l2, c2;  // the block
        int line, col;       // the cursor
        int move;
        std::vector<std::string> result;
        int wantLine, wantCol;
    } cases[] = {
        {"at a line end: no blank after the copy", {"xyz", "ab"}, 1, 0, 1, 2, 0, 3, 0, {"xyzab", "ab"}, 0, 3},
        {"past a line end: padded before the cursor", {"xyz", "ab"}, 1, 0, 1, 2, 0, 5, 0, {"xyz  ab", "ab"}, 0, 5},
        {"inside a line", {"abcd", "XY"}, 1, 0, 1, 2, 0, 2, 0, {"abXYcd", "XY"}, 0, 2},
        {"onto itself", {"abcd"}, 0, 1, 0, 3, 0, 2, 0, {"abcd"}, 0, 2},
        {"several lines",
         {"one two", "three", "four"},
         0,
         4,
         1,
         3,
         2,
         2,
         0,
         {"one two", "three", "fotwo", "thrur"},
         2,
         2},
        {"several lines at a line end", {"ab", "cd", "ef"}, 0, 1, 1, 1, 2, 2, 0, {"ab", "cd", "efb", "c"}, 2, 2},
        {"moved forwards on its line", {"abc def"}, 0, 0, 0, 4, 0, 7, 1, {"defabc "}, 0, 3},
        {"moved back on its line", {"abc def"}, 0, 4, 0, 7, 0, 0, 1, {"defabc "}, 0, 0},
        {"moved over lines", {"ab", "cd", "ef"}, 0, 1, 1, 1, 2, 1, 1, {"ad", "eb", "cf"}, 1, 1},
        {"moved back over lines", {"abcdef", "ghij"}, 0, 3, 1, 2, 0, 1, 1, {"adef", "ghbcij"}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, c.lines);
        Block(SEL_CHAR_BLOCK, c.l1, c.c1, c.l2, c.c2);
        At(c.line, c.col);
        ClearRecordedUndoSteps();
        // Both commands also serve character blocks, despite their names; the kind of selection
        // decides what is copied.
        Command(c.move ? CMD_MOVE_LINE_BLOCK : CMD_COPY_LINE_BLOCK);
        EXPECT_EQ(Texts(), c.result);
        EXPECT_EQ(rec->hilightType, SEL_NONE);
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->curCol, c.wantCol);
        if (c.move) {
            EXPECT_EQ(Kinds(), (std::vector<char>{UNDO_INSERT, UNDO_DELETE})) << "one group: no repaint between";
        }
        CloseVyr(window, 1);
        // The handle is dead after CloseVyr, so it is cleared before the next case makes its own.
        window = nullptr;
    }
}

TEST_F(CursorTest, MovingParagraphText) {
    Make(1, {"ab" + P, "cd" + P, "ef" + P});
    // The block holds "b", its paragraph mark and "c". The mark travels along, so "a" joins "d",
    // "e" gets the "b" and "c" precedes "f", and there are still three paragraphs.
    Block(SEL_CHAR_BLOCK, 0, 1, 1, 1);
    At(2, 1);
    Command(CMD_MOVE_LINE_BLOCK);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ad" + P, "eb" + P, "cf" + P}));
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 1);
}

TEST_F(CursorTest, CopyingLineBlocks) {
    struct Case {
        const char* what;
        int first, last, cursor, move;
        std::vector<std::string> result;
        int wantLine;
    } cases[] = {
        {"after the cursor line", 0, 1, 3, 0, {"a", "b", "c", "d", "a", "b"}, 4},
        {"cursor inside: after the block", 1, 2, 1, 0, {"a", "b", "c", "b", "c", "d"}, 3},
        {"moved down", 0, 1, 3, 1, {"c", "d", "a", "b"}, 2},
        {"moved up", 2, 3, 0, 1, {"a", "c", "d", "b"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, {"a", "b", "c", "d"});
        Block(SEL_LINE_BLOCK, c.first, 0, c.last, 0);
        At(c.cursor, 0);
        Command(c.move ? CMD_MOVE_LINE_BLOCK : CMD_COPY_LINE_BLOCK);
        EXPECT_EQ(Texts(), c.result);
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->hilightType, SEL_NONE);
        CloseVyr(window, 1);
        window = nullptr;
    }
}

TEST_F(CursorTest, CopiesThatCannotBeMadeChangeNothing) {
    Make(0, {"abc", "def"});
    // The line table may not grow past the host's limit.
    rec->maxLinesLimit = rec->totalLines;
    Block(SEL_LINE_BLOCK, 0, 0, 1, 0);
    ResetLastMessage();
    Command(CMD_COPY_LINE_BLOCK);
    EXPECT_EQ(gLastMessageId, MSG_MAX_LINES_EXCEEDED);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "def"}));
    rec->maxLinesLimit = 0;
    // A protected source is not moved away.
    int protect = NewFont(CSTYLE_PROTECT);
    SetFormat(0, 0, 1, protect);
    Block(SEL_CHAR_BLOCK, 0, 0, 0, 2);
    // The cursor is outside the block, so the protection is what stops the move and not a block
    // dropped onto itself.
    At(1, 3);
    ResetLastMessage();
    Command(CMD_MOVE_LINE_BLOCK);
    EXPECT_EQ(gLastMessageId, MSG_SELECTION_PROTECTED);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "def"}));
    // A text-mode copy that would make a line too long.
    SetLines({std::string(290, 'a'), "bcdefghijklm"});
    // 290 characters and the 12 copied ones make 302, over the limit, although 290 alone are
    // accepted.
    Block(SEL_CHAR_BLOCK, 1, 0, 1, 12);
    At(0, 290);
    ResetLastMessage();
    Command(CMD_COPY_LINE_BLOCK);
    EXPECT_EQ(gLastMessageId, MSG_LINE_TOO_LONG);
    EXPECT_EQ(Text(0).size(), 290u);
}

}  // namespace
