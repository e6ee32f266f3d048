/*
 * Sends mouse messages to a live control and reads the cursor, the selection and the scroll state
 * back from its record. Make builds the text, Point turns a line and column into window
 * coordinates, and Down, Move and Up play the gesture. SendMessageA returns after the message has
 * been handled, so the state can be checked at once; timer messages arrive through the queue and
 * need Pump. A press has to be matched by a release, which ends the stretching of the block and
 * the scroll timer.
 */
#include "foundation/globals.h"
#include "tests/edit/cursor_fixture.h"

namespace {

// The paragraph mark that closes a line in the word-wrap tests; a line without it is the last one
// or belongs to text mode.
const std::string P(1, PARA);

// Adds mouse gestures to the cursor fixture and replaces the query for the left button, because a
// sent message does not press the real one.
class MouseTest : public CursorTest {
protected:
    // The drags here hold the left button down, as a user's do.
    void SetUp() override {
        CursorTest::SetUp();
        gLeftButtonHeld = [] { return true; };
    }
    void TearDown() override {
        // The base fixture shuts down first, while the replaced button query is still in place.
        CursorTest::TearDown();
        gLeftButtonHeld = savedButton_;
    }
    // Initialized when the fixture object is built, which is before SetUp replaces the function.
    bool (*savedButton_)() = gLeftButtonHeld;
    void Down(LPARAM at, WPARAM keys = MK_LBUTTON) { SendMessageA(window, WM_LBUTTONDOWN, keys, at); }
    void Move(LPARAM at, WPARAM keys = MK_LBUTTON) { SendMessageA(window, WM_MOUSEMOVE, keys, at); }
    void Up(LPARAM at) { SendMessageA(window, WM_LBUTTONUP, 0, at); }
    // The order in which Windows delivers a double click: the second press arrives as
    // WM_LBUTTONDBLCLK in place of a second WM_LBUTTONDOWN, and each press has its own release.
    void DoubleClick(LPARAM at) {
        Down(at);
        Up(at);
        SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        Up(at);
    }
    // A point dy pixels below the last text row, a little right of the text's left edge.
    LPARAM Below(int dy) const { return MAKELPARAM(TEXT_LEFT + 4, TEXT_TOP + ROWS * ROW_H + dy); }
    // Dispatches queued messages for about the given number of milliseconds, which lets WM_TIMER
    // through; the short sleep keeps the wait from using a whole processor.
    void Pump(int ms) {
        DWORD end = GetTickCount() + ms;
        MSG msg;
        while (GetTickCount() < end) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            Sleep(5);
        }
    }
};

TEST_F(MouseTest, ClicksPlaceTheCursor) {
    // dx is a pixel offset from the left edge of the character. With wrap on, "ab cd" has its mark
    // at index 5 and a click far to the right lands on it; "gh" without a mark gives column 2,
    // after its last letter.
    struct Case {
        const char* what;
        int wordWrap;
        int line, col, dx;
        int wantLine, wantCol;
    } cases[] = {
        {"left half of a character", 0, 0, 2, 1, 0, 2},
        {"right half: after it", 0, 0, 2, CHAR_W - 1, 0, 3},
        {"past a text-mode line end", 0, 1, 20, 0, 1, 2},
        {"past a paragraph's end: on the mark", 1, 0, 20, 0, 0, 5},
        {"past a last line without a mark", 1, 2, 20, 0, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.wordWrap, c.wordWrap ? std::vector<std::string>{"ab cd" + P, "ef" + P, "gh"}
                                    : std::vector<std::string>{"abcdef", "gh", "ij"});
        Down(Point(c.line, c.col, c.dx));
        Up(Point(c.line, c.col, c.dx));
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->curCol, c.wantCol);
        EXPECT_EQ(rec->hilightType, SEL_NONE);
        CloseVyr(window, 1);
        window = nullptr;
    }
    Make(0, {"abcdef", "gh"});
    At(1, 1);
    Down(MAKELPARAM(TEXT_LEFT - 3, TEXT_TOP + 2));
    EXPECT_EQ(rec->autoScrollDir, AUTOSCROLL_LEFT);
    EXPECT_EQ(rec->curLine, 1) << "a press outside the text area leaves the cursor";
    Up(MAKELPARAM(TEXT_LEFT - 3, TEXT_TOP + 2));
}

TEST_F(MouseTest, ShiftClickSelectsFromTheCursor) {
    Make(0, {"abcdef", "ghijkl"});
    At(0, 1);
    // The key state and the MK_SHIFT flag in the message have to agree, as they do for a real
    // press.
    SetShift(true);
    Down(Point(1, 3), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    EXPECT_EQ(rec->hilightBegCol, 1);
    EXPECT_EQ(rec->hilightEndLine, 1);
    EXPECT_EQ(rec->hilightEndCol, 3);
    EXPECT_EQ(rec->stretchHilight, 1);
    Up(Point(1, 3));
    EXPECT_EQ(rec->stretchHilight, 0);
    Down(Point(0, 5), MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK) << "a shift-click continues the block";
    EXPECT_EQ(rec->stretchHilight, 1);
    SetShift(false);
    Up(Point(0, 5));
    Down(Point(1, 5));
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "a plain click outside the block drops it";
    Up(Point(1, 5));
}

TEST_F(MouseTest, DraggingSelects) {
    Make(0, {"abcdef", "ghijkl", "mnopqr"});
    Down(Point(0, 1));
    Move(Point(1, 3));
    EXPECT_EQ(rec->stretchHilight, 1);
    Up(Point(1, 3));
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    EXPECT_EQ(rec->hilightBegCol, 1);
    EXPECT_EQ(rec->hilightEndLine, 1);
    EXPECT_EQ(rec->hilightEndCol, 3) << "up to the pointer, in the left half of the character: it stays out";
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(GetCapture(), nullptr);

    // Within a quarter character and an eighth of a line the press stays a click.
    Down(Point(2, 2));
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    Move(Point(2, 2, 2));
    Up(Point(2, 2, 2));
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    EXPECT_EQ(rec->curLine, 2);
    EXPECT_EQ(rec->curCol, 2);

    // A drag backwards; the right button makes a line block.
    Down(Point(1, 4));
    Move(Point(0, 1));
    Up(Point(0, 1));
    // The start stays where the press was and the end follows the pointer, so here the start comes
    // after the end. Code that reads these fields must not take them to be in text order.
    EXPECT_EQ(rec->hilightBegLine, 1);
    EXPECT_EQ(rec->hilightBegCol, 4);
    EXPECT_EQ(rec->hilightEndLine, 0);
    EXPECT_EQ(rec->hilightEndCol, 1);
    rec->hilightType = SEL_NONE;
    // Sets the text position directly, since no press is sent before the move with the right
    // button.
    MouseToTextPos(rec, Point(0, 0), 1);
    rec->trackMouseCursor = 0;  // as after a press in the text
    Move(Point(2, 0), MK_RBUTTON);
    EXPECT_EQ(rec->hilightType, SEL_LINE_BLOCK);
    EXPECT_EQ(rec->hilightEndLine, 2);
    ReleaseCapture();
}

TEST_F(MouseTest, DoubleClickSelectsAWord) {
    // The end column is exclusive. In "ab cd  ef" the word "cd" starts at 3 and its two blanks are
    // 5 and 6, so the block is 3 to 7. A paragraph mark at 5 or a tab at 2 stays out, so there the
    // end equals its index.
    struct Case {
        const char* what;
        int wordWrap;
        std::vector<std::string> lines;
        int line, col;
        int begin, end;
    } cases[] = {
        {"a word and its trailing spaces", 0, {"ab cd  ef", "x"}, 0, 4, 3, 7},
        {"from a blank after a word", 0, {"ab cd  ef", "x"}, 0, 5, 3, 7},
        {"the last word keeps out the closing mark", 1, {"ab cd" + P}, 0, 4, 3, 5},
        {"the last word of a line without a mark keeps its last letter", 0, {"ab cd"}, 0, 4, 3, 5},
        {"a tab ends the word", 0, {"ab\tcd", "x"}, 0, 0, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.wordWrap, c.lines);
        DoubleClick(Point(c.line, c.col));
        EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
        EXPECT_EQ(rec->hilightBegCol, c.begin);
        EXPECT_EQ(rec->hilightEndCol, c.end);
        EXPECT_EQ(rec->curCol, c.end);
        CloseVyr(window, 1);
        window = nullptr;
    }
}

TEST_F(MouseTest, DraggingOutOfTheWindowScrolls) {
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.push_back("line" + std::to_string(i));
    Make(0, lines);
    Down(Point(0, 0));
    Move(Below(4));
    EXPECT_EQ(rec->autoScrollDir, AUTOSCROLL_BOTTOM);
    EXPECT_EQ(rec->beginLine, 1) << "within a line height: one line";
    EXPECT_EQ(rec->scrollTimerOn, 1);
    // A tick sent by hand moves the view by one line, from 1 to 2, without waiting for the clock.
    SendMessageA(window, WM_TIMER, TIMER_DRAG_SCROLL, 0);
    EXPECT_EQ(rec->beginLine, 2) << "each tick scrolls on";
    Move(Below(ROW_H + 10));
    EXPECT_EQ(rec->beginLine, 2 + ROWS - rec->pageOverlapLines) << "further away: a page";
    int before = rec->beginLine;
    // 150 ms leaves room for about three ticks of 40 ms, while the check needs just one, so a slow
    // machine does not fail it.
    Pump(150);
    EXPECT_GT(rec->beginLine, before) << "the 40 ms timer keeps scrolling";
    Up(Below(ROW_H + 10));
    EXPECT_EQ(rec->scrollTimerOn, 0);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    // The cursor moves along with the scrolling, and the end of the block with it.
    EXPECT_EQ(rec->hilightEndLine, rec->curLine);
}

TEST_F(MouseTest, PressingInABlockStartsATextDrag) {
    Make(0, {"abcdef", "gh", "ij"});
    struct Case {
        const char* what;
        uint32_t flags;
        int readOnly;
        int dragging;
    } cases[] = {{"editable", 0, 0, 1}, {"text drag forbidden", FLAG_NO_TEXT_DRAG, 0, 0}, {"read-only", 0, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag is cleared before the case's own value is added, so no case inherits it from
        // the one before.
        rec->flags = (rec->flags & ~FLAG_NO_TEXT_DRAG) | c.flags;
        rec->readOnly = c.readOnly;
        // Covers columns 1 to 4, so the press at column 2 falls inside.
        Block(SEL_CHAR_BLOCK, 0, 1, 0, 4);
        Down(Point(0, 2));
        EXPECT_EQ(rec->textDragging, c.dragging);
        EXPECT_EQ(rec->hilightType, c.dragging ? SEL_CHAR_BLOCK : SEL_NONE);
        // Cleared before the release so that letting go does not count as a drop.
        rec->textDragging = 0;
        Up(Point(0, 2));
    }
    rec->readOnly = 0;
    rec->flags &= ~FLAG_NO_TEXT_DRAG;

    // The drag shows whether the drop lands; held still below the end it stops scrolling.
    // (With the hand cursor on, the shape follows the mouse whether or not the control has the focus.)
    rec->hyperlinkCursor = 1;
    Block(SEL_CHAR_BLOCK, 0, 1, 0, 4);
    rec->textDragging = 1;
    Move(Point(1, 1), 0);
    EXPECT_EQ(GetCursor(), gCursors[CURSOR_DRAG_IN]);
    Move(Below(4), 0);
    // The three lines end at index 2, so the view cannot go further; a scroll that kept waiting
    // for the pointer to move would not return from here.
    EXPECT_EQ(rec->beginLine, 2) << "the scroll loop ended at the document end";
    EXPECT_EQ(GetCursor(), gCursors[CURSOR_DRAG_IN]);
    Move(Below(3 * ROW_H), 0);
    EXPECT_EQ(GetCursor(), gCursors[CURSOR_DRAG_OUT]);
    rec->textDragging = 0;
    ReleaseCapture();
}

TEST_F(MouseTest, HotAreasTakeThePressAndShapeTheCursor) {
    Make(0, {"abcdef", "gh"});
    // Fixes the resolution for the tolerance: 60 twips at 96 dots per inch are 60 * 96 / 1440 = 4
    // pixels. Around x = 50, the point 53 is a hit and 55 is not.
    rec->resX = 96;
    ASSERT_EQ(AddBorderDragObject(rec, DRAG_CELL_BORDER, 3, 50, 0, 40), 1);
    int index = -1, handle = -1;
    EXPECT_EQ(HitTestDragObjects(rec, POINT{53, 10}, &index, &handle), 1);
    ASSERT_GE(index, 0);
    EXPECT_EQ(rec->dragObjectTable[index].kind, DRAG_CELL_BORDER);
    EXPECT_EQ(rec->dragObjectTable[index].target, 3);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(HitTestDragObjects(rec, POINT{55, 10}, &index, &handle), 0) << "60 twips either side";
    EXPECT_EQ(index, -1);
    rec->hyperlinkCursor = 1;
    rec->trackMouseCursor = 1;
    // The hit test takes coordinates within the text area, mouse messages take window coordinates,
    // so the margins are added.
    LPARAM onBorder = MAKELPARAM(TEXT_LEFT + 50, TEXT_TOP + 10);
    Move(onBorder, 0);
    EXPECT_EQ(GetCursor(), gCursors[CURSOR_TABLE_BORDER]);
    // Puts the cursor away from the press point, so that a press wrongly passed on to the text
    // would show.
    At(1, 1);
    EXPECT_EQ(SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, onBorder), 1) << "the hot area takes the press";
    EXPECT_EQ(rec->curLine, 1) << "the cursor stays";
    EXPECT_GE(rec->curDragObject, 0);
    Up(onBorder);
    Move(MAKELPARAM(TEXT_LEFT + 2 * CHAR_W, TEXT_TOP + 2), 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_IBEAM));

    // Left of the paragraph's left indent the mouse shows the arrow.
    LineAt(rec, 1)->para = FindOrAddParaId(rec, 0, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, COLOR_NONE, 0);
    // Makes sure the next point really lies left of the indent; otherwise the arrow would prove
    // nothing.
    ASSERT_GT(LineParaFormat(rec, 1).leftIndentPx, 2 * CHAR_W);
    Move(MAKELPARAM(TEXT_LEFT + 2 * CHAR_W, TEXT_TOP + ROW_H + 2), 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    Move(MAKELPARAM(TEXT_LEFT + 1, TEXT_TOP + 3 * ROW_H), 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW)) << "below the text rows";
}

TEST_F(MouseTest, LineBlockCommand) {
    Make(0, {"a", "b", "c"});
    // The command goes through three states: it starts a stretching block, then fixes it, then
    // removes it.
    At(1, 0);
    Command(CMD_LINE_BLOCK);
    EXPECT_EQ(rec->hilightType, SEL_LINE_BLOCK);
    EXPECT_EQ(rec->stretchHilight, 1);
    Command(CMD_LINE_BLOCK);
    EXPECT_EQ(rec->hilightType, SEL_LINE_BLOCK) << "a stretched block stops and stays";
    EXPECT_EQ(rec->stretchHilight, 0);
    Command(CMD_LINE_BLOCK);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
}

TEST_F(MouseTest, SelectionEndFollowsTheCursor) {
    Make(1, {"ab" + P, "cd" + P});
    Block(SEL_CHAR_BLOCK, 0, 0, 0, 0);
    At(1, 0);
    FixSelectionEnd(rec);
    EXPECT_EQ(rec->hilightEndLine, 0) << "the paragraph mark belongs to the block, the next paragraph not";
    EXPECT_EQ(rec->hilightEndCol, 3);
    // With this set, the end stays at the cursor's own position even at the start of a line.
    rec->keepEndAtLineStart = 1;
    FixSelectionEnd(rec);
    EXPECT_EQ(rec->hilightEndLine, 1);
    EXPECT_EQ(rec->hilightEndCol, 0);
}

}  // namespace

namespace {

TEST_F(MouseTest, AClickOnAPictureSelectsIt) {
    Make(1, {"ab*cd" + P});
    int picture = NewFont(0);
    rec->fontTable[picture].style |= CSTYLE_PICTURE;
    // Gives the picture format to one character, the "*" at column 2, so the selection expected
    // below is columns 2 to 3.
    SetFormat(0, 2, 1, picture);
    Down(Point(0, 2));
    EXPECT_EQ(rec->pictureSelected, 1) << "the press selects the picture";
    Up(Point(0, 2));
    // Tests of other processes share the desktop and may take the focus,
    // and a focus loss rightly ends a picture selection.
    if (GetFocus() == window) EXPECT_EQ(rec->pictureSelected, 1);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegCol, 2);
    EXPECT_EQ(rec->hilightEndCol, 3);
    // A key motion ends the picture selection.
    Command(CMD_LINE_END);
    EXPECT_EQ(rec->pictureSelected, 0);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
}

TEST_F(MouseTest, ShiftMotionsAtTheDocumentEnd) {
    Make(1, {"ab" + P, "cdef"});
    At(1, 1);
    SetShift(true);
    // No line lies below, so the cursor moves within "cdef" from column 1 to 3, its last
    // character.
    Command(CMD_LINE_DOWN);
    EXPECT_EQ(rec->curCol, 3) << "the block grows to the end of the document";
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    Command(CMD_LINE_UP);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 0);
    SetShift(false);
}

}  // namespace

namespace {

TEST_F(MouseTest, ReleasingATextDragEndsIt) {
    Make(0, {"abcdef", "ghijkl", "mn"});
    Block(SEL_CHAR_BLOCK, 0, 1, 0, 4);
    Down(Point(0, 2));
    ASSERT_EQ(rec->textDragging, 1);
    Move(Point(1, 3));
    Up(Point(1, 3));
    // If this stayed on, the following moves would drag text instead of selecting it.
    EXPECT_EQ(rec->textDragging, 0);
    // The next drag selects again.
    rec->hilightType = SEL_NONE;
    Down(Point(1, 0));
    Move(Point(1, 3));
    Up(Point(1, 3));
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegCol, 0);
    EXPECT_EQ(rec->hilightEndCol, 3);
}

}  // namespace

namespace {

TEST_F(MouseTest, InPageModeTheMouseChoosesTheShownPage) {
    Make(1, {"ab" + P, "cd" + P});
    PageInfo pages[2] = {};
    // Both pages are 40 pixels high, so y = 50 falls 10 pixels into the second and y = 10 into the
    // first.
    pages[0].screenHeight = pages[1].screenHeight = 40;
    PageInfo* savedTable = rec->pageTable;
    int savedCount = rec->pageCount;
    // The control borrows an array from this test's stack. The saved table and count must be put
    // back before the test returns, or the control would be closed with a pointer to memory that
    // is gone.
    rec->pageTable = pages;
    rec->pageCount = 2;
    rec->pageMode = 1;
    rec->firstShownPage = 0;
    rec->curPage = 0;
    // The last argument tells whether the page may change: with 0 the same point leaves page 0
    // current.
    MouseToTextPos(rec, MAKELPARAM(TEXT_LEFT + 2, TEXT_TOP + 50), 0);
    EXPECT_EQ(rec->curPage, 0) << "only where the caller lets the page change";
    MouseToTextPos(rec, MAKELPARAM(TEXT_LEFT + 2, TEXT_TOP + 50), 1);
    EXPECT_EQ(rec->curPage, 1) << "below the first shown page";
    MouseToTextPos(rec, MAKELPARAM(TEXT_LEFT + 2, TEXT_TOP + 10), 1);
    EXPECT_EQ(rec->curPage, 0) << "back within the first";
    rec->pageMode = 0;
    rec->pageTable = savedTable;
    rec->pageCount = savedCount;
}

}  // namespace
