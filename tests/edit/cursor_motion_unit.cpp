/*
 * Sends cursor commands and scroll bar messages to a control with fixed geometry and checks where
 * the cursor and the view end up. Most tests build a document with Make, set the start with At,
 * send commands, then read curLine, curCol, beginLine or winOrgX from the record. Two tests call
 * ScrollCursorIntoView and PosCurLine directly. With 8 px columns and 16 px rows each expected
 * value can be worked out by hand. Make must come first, since it creates both the window and the
 * record that the other helpers use.
 */
#include "tests/edit/cursor_fixture.h"

namespace {

// A string, not a char, so that "ab cd" + P appends the mark; adding the char PARA to a literal
// would only move the pointer.
const std::string P(1, PARA);

// One table row. The commands run in order and only the place after the last one is compared;
// wordWrap also selects which of the two documents is loaded.
struct Motion {
    const char* what;
    int wordWrap;
    int line, col;  // start
    std::vector<int> commands;
    int wantLine, wantCol;
};

TEST_F(CursorTest, KeyboardMotions) {
    // Columns count characters, not tab stops: the last line has its tabs at columns 1 and 4 and
    // ends at column 6.
    const std::vector<std::string> textDoc = {"abcdef", "ab", "abcdefgh", "x", "", "a b c", "ab c", "a\tbc\td"};
    // A marked line has its mark at its last column, so "ab cd" + P ends at column 5. The last
    // line has no mark, which is why document end gives column 1 here.
    const std::vector<std::string> wrapDoc = {"ab cd" + P, "ef" + P, "  gh ij" + P, "kl"};
    const Motion cases[] = {
        {"up on line 0", 0, 0, 3, {CMD_LINE_UP}, 0, 3},
        {"down on the last line", 0, 7, 2, {CMD_LINE_DOWN}, 7, 2},
        {"a run of vertical motions keeps the first x", 0, 2, 6, {CMD_LINE_UP, CMD_LINE_UP}, 0, 6},
        {"down over a short line", 0, 0, 5, {CMD_LINE_DOWN, CMD_LINE_DOWN}, 2, 5},
        {"left at the document start", 0, 0, 0, {CMD_CHAR_LEFT}, 0, 0},
        {"left at column 0 lands on the previous line's last character", 0, 1, 0, {CMD_CHAR_LEFT}, 0, 5},
        {"right in text mode passes the line end", 0, 1, 2, {CMD_CHAR_RIGHT}, 1, 3},
        {"right at the word-wrap line end goes to the next line", 1, 0, 5, {CMD_CHAR_RIGHT}, 1, 0},
        {"right after a last line without a mark", 1, 3, 1, {CMD_CHAR_RIGHT}, 3, 2},
        {"home", 0, 2, 5, {CMD_LINE_HOME}, 2, 0},
        {"end in text mode stands after the line", 0, 2, 1, {CMD_LINE_END}, 2, 8},
        {"end in word wrap rests on the mark", 1, 0, 1, {CMD_LINE_END}, 0, 5},
        {"end of an empty line does nothing", 0, 4, 0, {CMD_LINE_END}, 4, 0},
        {"next word", 1, 0, 0, {CMD_NEXT_WORD}, 0, 3},
        {"next word stops on a paragraph mark", 1, 0, 3, {CMD_NEXT_WORD}, 0, 5},
        {"next word from a mark: the next line's first word", 1, 0, 5, {CMD_NEXT_WORD}, 1, 0},
        {"next word skips the blanks that start a line", 1, 1, 2, {CMD_NEXT_WORD}, 2, 2},
        {"previous word from a line end without a mark", 0, 6, 4, {CMD_PREV_WORD}, 6, 3},
        {"previous word from a word start", 0, 5, 4, {CMD_PREV_WORD}, 5, 2},
        {"previous word before the mark", 1, 2, 7, {CMD_PREV_WORD}, 2, 5},
        {"previous word at line 0 column 0", 1, 0, 0, {CMD_PREV_WORD}, 0, 0},
        {"line start, else up", 0, 2, 3, {CMD_LINE_START_OR_UP, CMD_LINE_START_OR_UP}, 1, 0},
        {"next line start", 0, 0, 3, {CMD_NEXT_LINE_START}, 1, 0},
        {"next line start on the last line is line end", 0, 7, 0, {CMD_NEXT_LINE_START}, 7, 6},
        {"document end, text mode", 0, 0, 2, {CMD_DOC_END}, 7, 6},
        {"document end, word wrap", 1, 0, 2, {CMD_DOC_END}, 3, 1},
        {"document home", 0, 6, 2, {CMD_DOC_HOME}, 0, 0},
        {"back tab to the tab before", 0, 7, 5, {CMD_BACK_TAB}, 7, 4},
        {"back tab from a tab", 0, 7, 4, {CMD_BACK_TAB}, 7, 1},
    };
    // Each row gets a new control, so no remembered x, selection or scroll position passes from
    // one row to the next.
    for (const Motion& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.wordWrap, c.wordWrap ? wrapDoc : textDoc);
        At(c.line, c.col);
        for (int id : c.commands) Command(id);
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->curCol, c.wantCol);
        // The row is stored apart from the line, so a motion that scrolls must update both.
        EXPECT_EQ(rec->curRow, rec->curLine - rec->beginLine);
        CloseVyr(window, 1);
        window = nullptr;
    }
}

TEST_F(CursorTest, PreviousWordStopsOnTheEndOfAPreviousParagraph) {
    Make(1, {"ab cd" + P, "ef gh" + P});
    // The lines are written straight into the line store, so the paragraph end flag is set by
    // hand. With it the scan stops on the mark at column 5 instead of the word start at column 3.
    LineAt(rec, 0)->flags |= LFLAG_PARA_END;
    At(1, 0);
    Command(CMD_PREV_WORD);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(rec->curCol, 5);
    // Without the flag the scan goes on into the line's last word; a short
    // line without a mark is read from its last character, never before column 0.
    SetLines({"c", "ef"});
    At(1, 0);
    Command(CMD_PREV_WORD);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(rec->curCol, 0);
}

TEST_F(CursorTest, MotionsEndOrKeepASelection) {
    Make(0, {"abcdef", "ghijkl"});
    At(0, 3);
    Block(SEL_CHAR_BLOCK, 0, 1, 0, 3);
    Command(CMD_CHAR_LEFT);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    EXPECT_EQ(rec->curCol, 3) << "the key only removed the block";
    // This changes the key state of the whole thread, so it must be undone before the next command
    // meant to run without Shift.
    SetShift(true);
    Command(CMD_CHAR_RIGHT);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    // The block is anchored at column 3, where the cursor stood before the move, and stays open
    // for stretching.
    EXPECT_EQ(rec->hilightBegCol, 3);
    EXPECT_EQ(rec->stretchHilight, 1);
    EXPECT_EQ(rec->curCol, 4);
    SetShift(false);
    // The right key at the longest column does nothing.
    rec->hilightType = SEL_NONE;
    // Text mode lets the cursor stand beyond the text, so this column is valid on a line of six
    // characters.
    At(0, rec->maxLineLen - 1);
    Command(CMD_CHAR_RIGHT);
    EXPECT_EQ(rec->curCol, rec->maxLineLen - 1);
}

TEST_F(CursorTest, PageKeysAndScrollBarPages) {
    Make(0, {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9", "l10", "l11"});
    rec->pageOverlapLines = 0;
    At(1, 1);
    Command(CMD_PAGE_DOWN);
    EXPECT_EQ(rec->beginLine, 5);
    EXPECT_EQ(rec->curLine, 6);
    Command(CMD_PAGE_DOWN);
    EXPECT_EQ(rec->beginLine, 10) << "the last line is shown";
    EXPECT_EQ(rec->curLine, 11);
    Command(CMD_PAGE_DOWN);
    EXPECT_EQ(rec->beginLine, 10) << "the keys stop at the end";
    SendMessageA(window, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(rec->beginLine, 11) << "the scroll bar makes the last line the first shown";
    EXPECT_EQ(rec->curRow, 0);
    // Page up steps by the rows of the window, which the painter counts with
    // the row cut by the bottom of the text area.
    ASSERT_EQ(rec->winHeightRows, ROWS + 1);
    rec->cursorLive = 1;
    At(11, 1);
    // Set after At, which works out curRow from the old beginLine of 11 and would leave row 0.
    rec->beginLine = 10;
    rec->curRow = 1;
    Command(CMD_PAGE_UP);
    EXPECT_EQ(rec->beginLine, 4);
    EXPECT_EQ(rec->curLine, 5);
    Command(CMD_PAGE_UP);
    EXPECT_EQ(rec->beginLine, 0);
    EXPECT_EQ(rec->curLine, 1) << "the cursor keeps its row";
    Command(CMD_PAGE_UP);
    EXPECT_EQ(rec->curLine, 0) << "with line 0 shown: to line 0";
    EXPECT_EQ(rec->curCol, 1) << "at the remembered x";
}

TEST_F(CursorTest, LineDownScrollsAtTheLastShownRow) {
    Make(1, Paragraphs({"a", "b", "c", "d", "e", "f", "g"}));
    At(4, 0);
    Command(CMD_LINE_DOWN);
    EXPECT_EQ(rec->curLine, 5);
    EXPECT_EQ(rec->beginLine, 1);
    At(1, 0);
    Command(CMD_LINE_UP);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(rec->beginLine, 0);
}

TEST_F(CursorTest, TallLinesScrollInSixthsOfTheTextArea) {
    Make(1, Paragraphs({"a", "b", "c", "d", "e", "f", "g"}));
    TallLines()[0] = 200;
    int step = rec->textHeight / 6;
    int steps = 0;
    while (rec->beginLine == 0 && steps < 100) {
        SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
        ++steps;
    }
    // With 80 px of text height a step is 13 px. Fifteen steps cover 195 of the 200 px, so the
    // sixteenth leaves the line: (200 + 12) / 13 = 16.
    EXPECT_EQ(steps, (200 + step - 1) / step);
    SendMessageA(window, WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(rec->beginLine, 0);
    EXPECT_EQ(rec->partialScrollLine, 0);
    EXPECT_EQ(rec->partialScroll, 200 - rec->textHeight) << "the bottom of the tall line shows";

    // A text area under 6 px still scrolls on.
    rec->textHeight = 4;
    At(0, 0);
    rec->beginLine = 0;
    rec->partialScrollLine = -1;
    for (int i = 0; i < 199; ++i) SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(rec->partialScroll, 199);
    SendMessageA(window, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(rec->beginLine, 1);
}

TEST_F(CursorTest, HorizontalScrolling) {
    Make(0, {std::string(100, 'x'), "y"});
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    int range = rec->winOrgX;
    EXPECT_GT(range, 0);
    // As a signed 16-bit number 60000 would be negative and send the view to the left edge instead
    // of the right.
    SendMessageA(window, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 60000), 0);
    EXPECT_EQ(rec->winOrgX, range) << "the thumb position is kept to 0..1000";
    SendMessageA(window, WM_HSCROLL, SB_PAGELEFT, 0);
    EXPECT_EQ(rec->winOrgX, std::max(0, range - rec->textWidth / 2));
    for (int i = 0; i < 10; ++i) SendMessageA(window, WM_HSCROLL, SB_PAGELEFT, 0);
    EXPECT_EQ(rec->winOrgX, 0);

    // Word wrap: the view moves over the wrap width and never below 0.
    CloseVyr(window, 1);
    Make(1, {"ab" + P});
    SendMessageA(window, WM_HSCROLL, SB_LINELEFT, 0);
    EXPECT_EQ(rec->winOrgX, 0);
}

TEST_F(CursorTest, CursorIntoViewInHalfWindowSteps) {
    Make(0, {std::string(200, 'x')});
    rec->cursorLive = 1;
    // The view moves in steps of half the width. Column 199 is x 1592, which needs an origin of at
    // least 1592 - 320 = 1272, and the next multiple of 160 is 1280. Widths 1 and 0 step by one
    // pixel: 80 - 1 = 79 and 24 - 1 = 23.
    struct Case {
        int textWidth, col, winOrgX;
    } cases[] = {{320, 50, 160}, {320, 10, 0}, {320, 199, 1280}, {1, 10, 79}, {0, 3, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.textWidth << " " << c.col);
        rec->textWidth = c.textWidth;
        rec->winOrgX = 0;
        if (c.col * CHAR_W <= c.textWidth) rec->winOrgX = 999;  // out of view to the right of the cursor
        rec->curCol = c.col;
        ScrollCursorIntoView(rec);
        EXPECT_EQ(rec->winOrgX, c.winOrgX);
    }
}

TEST_F(CursorTest, PosCurLineClampsAndCentres) {
    Make(1, Paragraphs({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}));
    // The painter counts the row cut by the bottom of the text area: 6 rows, centred 3 down.
    PaintWindow(rec);
    ASSERT_EQ(rec->winHeightRows, ROWS + 1);
    struct Case {
        int line, cur, begin;
    } cases[] = {{0, 0, 0}, {-5, 0, 0}, {99, 9, 6}, {9, 8, 5}, {5, 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The result depends on which lines are shown beforehand, so each case starts from the
        // top.
        rec->beginLine = 0;
        PosCurLine(rec, c.line);
        EXPECT_EQ(rec->curLine, c.cur);
        EXPECT_EQ(rec->beginLine, c.begin);
    }
}

TEST_F(CursorTest, CtrlBackspaceDeletesThePreviousWord) {
    Make(0, {"ab cd ef"});
    At(0, 8);
    Command(CMD_DELETE_PREV_WORD);
    EXPECT_EQ(Text(0), "ab cd ");
    EXPECT_EQ(rec->curCol, 6);
    rec->readOnly = 1;
    Command(CMD_DELETE_PREV_WORD);
    EXPECT_EQ(Text(0), "ab cd ") << "a read-only control deletes nothing";
}

}  // namespace

namespace {

TEST_F(CursorTest, NoPlaceAfterTheDocumentsClosingMark) {
    // The mark at column 2 is the last place in the document. A last line without a mark does let
    // the cursor stand after its text, as the motion table shows.
    Make(1, {"ab" + std::string(1, PARA)});
    At(0, 2);
    Command(CMD_CHAR_RIGHT);
    EXPECT_EQ(rec->curCol, 2);
    Command(CMD_NEXT_WORD);
    EXPECT_EQ(rec->curCol, 2) << "nothing follows the mark";
}

}  // namespace
