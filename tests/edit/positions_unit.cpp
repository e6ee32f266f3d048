/*
 * Checks the conversions between line and column, absolute character position and pixels, and the
 * placing of the cursor and the top line, by calling the functions directly and reading the
 * results back from the InstanceRecord. Make builds the control from the given lines, in text mode
 * for 0 and in word wrap for 1; a test that calls it again closes the previous window first. The
 * mode decides the arithmetic: text mode adds two positions for each line end, while word wrap
 * counts just the characters stored, paragraph marks included. The last test guards the cached
 * line starts these conversions rely on.
 */
#include "tests/edit/cursor_fixture.h"

namespace {

TEST_F(CursorTest, AbsolutePositionsCountLineEndsOnlyInTextMode) {
    struct Case {
        int line, col, abs;
    };
    Make(0, {"abc", "de", ""});
    // Text mode: each line ends with an implicit CR LF; past the end is the LF.
    for (const Case& c :
         {Case{0, 0, 0}, Case{1, 0, 5}, Case{0, 9, 4}, Case{0, 3, 3}, Case{2, 0, 9}, Case{-3, -2, 0}, Case{9, 0, 9}}) {
        SCOPED_TRACE(testing::Message() << c.line << "," << c.col);
        EXPECT_EQ(RowColToAbs(rec, c.line, c.col), c.abs);
    }
    int line = -5, col = -5;
    struct Back {
        int abs, line, col;
    };
    for (const Back& b : {Back{4, 0, 4}, Back{5, 1, 0}, Back{8, 1, 3}, Back{99, 2, 1}, Back{-7, 0, 0}}) {
        SCOPED_TRACE(b.abs);
        AbsToRowCol(rec, b.abs, &line, &col);
        EXPECT_EQ(line, b.line);
        EXPECT_EQ(col, b.col);
    }
    CloseVyr(window, 1);

    Make(1, {std::string("ab") + PARA, std::string("cd") + PARA});
    EXPECT_EQ(RowColToAbs(rec, 1, 0), 3);
    EXPECT_EQ(RowColToAbs(rec, 0, 9), 2) << "the last character of the line";
    AbsToRowCol(rec, 99, &line, &col);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(col, 2) << "past the end: the last character";
}

TEST_F(CursorTest, SetAndGetCursorPosition) {
    Make(1, {"a b" + std::string(1, PARA), "cd", "ef", "gh", "ij", "kl", "mn", "op", std::string("qrs") + PARA});
    // Every character's absolute position comes back unchanged.
    for (int abs = 0; abs < RowColToAbs(rec, 8, 3); ++abs) {
        // A column of -1 makes the line argument an absolute position; the getter below reads its
        // col the same way. The loop ends at 20, just before the closing mark at 4 + 7 * 2 + 3 =
        // 21.
        ASSERT_EQ(SetVyrCursorPos(window, abs, -1, 0), 1);
        int pos = 0, col = -1;
        ASSERT_EQ(GetVyrCursorPos(window, &pos, &col), 1);
        EXPECT_EQ(pos, abs);
        EXPECT_EQ(col, -1) << "the column argument is left alone";
    }
    struct Case {
        int line, col, wantLine, wantCol, wantBegin;
    } cases[] = {
        {99, 0, 8, 3, 6},  // past the end: the last character (word wrap), the line centred
        {-2, 5, 0, 0, 0},
        {1, 40, 1, 2, 0},  // the column is kept on the line
        {8, 40, 8, 3, 6},  // never after the document's closing paragraph mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Every case starts scrolled to the top, otherwise wantBegin would depend on where the
        // case before it left the window.
        rec->beginLine = 0;
        SetVyrCursorPos(window, c.line, c.col, 0);
        int line = -1, col = 0;
        GetVyrCursorPos(window, &line, nullptr);
        GetVyrCursorPos(window, nullptr, &col);
        EXPECT_EQ(line, c.wantLine);
        EXPECT_EQ(col, c.wantCol);
        EXPECT_EQ(rec->beginLine, c.wantBegin);
        EXPECT_EQ(rec->curRow, rec->curLine - rec->beginLine);
    }
    rec->cursorLive = 0;
    MSG msg;
    // Drains wake-ups posted by the earlier calls, so that the one found below can come from the
    // next SetVyrCursorPos alone.
    while (PeekMessageA(&msg, window, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE)) {
    }
    SetVyrCursorPos(window, 2, 1, 1);
    EXPECT_EQ(rec->cursorLive, 1) << "a placed cursor is live again";
    EXPECT_TRUE(PeekMessageA(&msg, window, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE))
        << "the after-message work follows";
}

TEST_F(CursorTest, SetCursorPastTheEndInTextModeStandsAfterTheLastCharacter) {
    Make(0, {"abc", "de"});
    SetVyrCursorPos(window, 5, 0, 0);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 2);
}

TEST_F(CursorTest, TextPositionsAndPixelsOfEachKind) {
    Make(1, {"abcdef", "ghijkl", "mnopqr"});
    // With the text scrolled 8 pixels to the right, every expected x below is 8 less than the
    // column alone would give.
    rec->winOrgX = 8;
    int x = -1, y = -1;
    ASSERT_EQ(VyrTextPosToPix(window, POS_TEXT, 2, 3, &x, &y), 1);
    EXPECT_EQ(x, 3 * CHAR_W - 8);
    EXPECT_EQ(y, 2 * ROW_H);
    ASSERT_EQ(VyrTextPosToPix(window, POS_CLIENT, 2, 3, &x, &y), 1);
    EXPECT_EQ(x, TEXT_LEFT + 3 * CHAR_W - 8);
    EXPECT_EQ(y, TEXT_TOP + 2 * ROW_H);
    POINT screen = {TEXT_LEFT + 3 * CHAR_W - 8, TEXT_TOP + 2 * ROW_H};
    ClientToScreen(window, &screen);
    ASSERT_EQ(VyrTextPosToPix(window, POS_SCREEN, 2, 3, &x, &y), 1);
    EXPECT_EQ(x, screen.x);
    EXPECT_EQ(y, screen.y);
    At(1, 4);
    ASSERT_EQ(VyrTextPosToPix(window, POS_TEXT, -1, 0, &x, nullptr), 1) << "a negative line: the cursor";
    EXPECT_EQ(x, 4 * CHAR_W - 8);
    ASSERT_EQ(VyrTextPosToPix(window, POS_TEXT, 13, -1, nullptr, &y), 1) << "a negative column: an absolute position";
    EXPECT_EQ(y, 2 * ROW_H);

    int line = -1, col = 0;
    ASSERT_EQ(
        VyrPixToTextPos(window, POS_CLIENT, TEXT_LEFT + 3 * CHAR_W - 8 + 2, TEXT_TOP + 2 * ROW_H + 3, &line, &col), 1);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(col, 3);
    ASSERT_EQ(VyrPixToTextPos(window, POS_SCREEN, screen.x + 2, screen.y + 3, &line, &col), 1);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(col, 3);
    // A negative column on entry asks for the absolute position, 6 + 6 + 3 = 15; a null column
    // pointer does the same.
    col = -1;
    ASSERT_EQ(VyrPixToTextPos(window, POS_TEXT, 3 * CHAR_W - 8 + 2, 2 * ROW_H + 3, &line, &col), 1);
    EXPECT_EQ(line, 15) << "the absolute position";
    EXPECT_EQ(col, -1);
    ASSERT_EQ(VyrPixToTextPos(window, POS_TEXT, 3 * CHAR_W - 8 + 2, 2 * ROW_H + 3, &line, nullptr), 1);
    EXPECT_EQ(line, 15);

    // Other kinds fail and write nothing.
    x = y = line = col = 77;
    EXPECT_EQ(VyrTextPosToPix(window, 3, 0, 0, &x, &y), 0);
    EXPECT_EQ(VyrPixToTextPos(window, -1, 0, 0, &line, &col), 0);
    EXPECT_EQ(x + y + line + col, 4 * 77);
}

TEST_F(CursorTest, LineAtTopOrInTheMiddle) {
    Make(1, Paragraphs({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    struct Case {
        int line, atTop, begin, row;
    } cases[] = {{7, 1, 7, 0}, {7, 0, 5, 2}, {1, 0, 0, 1}, {99, 1, 9, 0}, {-4, 1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.atTop);
        At(3, 0);
        rec->curCol = 0;
        ASSERT_EQ(VyrPosLineAtTop(window, c.line, c.atTop), 1);
        EXPECT_EQ(rec->beginLine, c.begin);
        EXPECT_EQ(rec->curRow, c.row);
        EXPECT_EQ(rec->curLine, c.begin + c.row);
        EXPECT_EQ(rec->curCol, 0);
    }
}

}  // namespace

namespace {

// The cached start of a line must follow every change of an earlier line:
// a stale count would put undo steps at the wrong characters.
TEST_F(CursorTest, CachedLineStartsFollowChangesOfEarlierLines) {
    struct Case {
        const char* what;
        void (*change)(InstanceRecord* rec);
    };
    const Case cases[] = {
        {"characters inserted", [](InstanceRecord* r) { InsertDeleteChars(r, 1, 0, 2, INSDEL_BEFORE); }},
        {"characters deleted", [](InstanceRecord* r) { InsertDeleteChars(r, 0, 0, 1, INSDEL_DELETE); }},
        {"a line opened", [](InstanceRecord* r) { InsertDeleteLines(r, 0, 1, INSDEL_AFTER); }},
        {"a line removed", [](InstanceRecord* r) { InsertDeleteLines(r, 1, 1, INSDEL_DELETE); }},
        {"a line resized", [](InstanceRecord* r) { LineAlloc(r, 2, 3, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, {"abc", "de", "fgh", "ij", "kl"});
        ASSERT_EQ(RowColToAbs(rec, 3, 1), 5 + 4 + 5 + 1);  // caches the start of line 3
        c.change(rec);
        int start = 0;
        for (int i = 0; i < 3; ++i) start += LineAt(rec, i)->len + 2;
        EXPECT_EQ(RowColToAbs(rec, 3, 1), start + 1);
        int line = -1, col = -1;
        AbsToRowCol(rec, start + 1, &line, &col);
        EXPECT_EQ(line, 3);
        EXPECT_EQ(col, 1);
        // The next case calls Make again, which needs this control gone first.
        CloseVyr(window, 1);
    }
}

}  // namespace
