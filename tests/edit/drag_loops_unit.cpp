// The loops of a drag outside the text area: the column step keeps the
// word-wrap rule, the wrap adds no paragraph for a cursor out of place, and
// the text-drag scroll loop and the scroll timer each have an end of their own.

#include "edit/motion.h"
#include "tests/edit/cursor_fixture.h"

namespace {

const std::string P(1, PARA);

bool gHeld = true;

class DragLoopUnitTest : public CursorTest {
protected:
    void SetUp() override {
        CursorTest::SetUp();
        saved_ = gLeftButtonHeld;
        gHeld = true;
        gLeftButtonHeld = [] { return gHeld; };
    }
    void TearDown() override {
        ReleaseCapture();
        CursorTest::TearDown();
        gLeftButtonHeld = saved_;
    }
    // Client point below the text area, within one row of it.
    LPARAM Below() const { return MAKELPARAM(TEXT_LEFT + 4, TEXT_TOP + ROWS * ROW_H + 4); }
    static void DropQueuedMouse() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
        }
    }
    bool (*saved_)() = nullptr;
};

TEST_F(DragLoopUnitTest, ColumnStepRightKeepsTheCursorOnItsLine) {
    struct Case {
        const char* what;
        int wordWrap;
        int line, col;
        int wantLine, wantCol;
        int scrolls;  // -1: the repaint may take a short line's view back
    } cases[] = {
        {"inside a line: one character on", 1, 0, 0, 0, 1, -1},
        {"on a paragraph mark: stays", 1, 0, 2, 0, 2, 0},
        {"on the closing mark: stays, no text added", 1, 1, 2, 1, 2, 0},
        {"text mode past the end: a space on", 0, 0, 2, 0, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.wordWrap, c.wordWrap ? std::vector<std::string>{"ab" + P, "cd" + P} : std::vector<std::string>{"ab", "cd"});
        const auto before = Texts();
        At(c.line, c.col);
        rec->cursorLive = 1;
        ScrollColumnRight(rec);
        EXPECT_EQ(Texts(), before);
        EXPECT_EQ(rec->curLine, c.wantLine);
        EXPECT_EQ(rec->curCol, c.wantCol);
        if (c.scrolls >= 0) EXPECT_EQ(rec->winOrgX > 0, c.scrolls == 1) << rec->winOrgX;
        CloseVyr(window, 1);
        window = nullptr;
    }
}

// Past a mark with a line after it, the cursor goes on to that line.  Past
// the document's closing mark is where a break typed at the end leaves it:
// there it gets its new empty line (scroll and cursor steps never leave it
// there, as the cases above show).
TEST_F(DragLoopUnitTest, WrapMovesACursorPastAMarkToTheLineAfter) {
    Make(1, {"abc" + P, "def" + P});
    const auto before = Texts();
    At(0, 4);
    rec->rewrapScope = REWRAP_RANGE;
    PaintWindow(rec);
    EXPECT_EQ(Texts(), before);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 0);
    At(1, 4);
    rec->rewrapScope = REWRAP_RANGE;
    PaintWindow(rec);
    EXPECT_EQ(rec->totalLines, 3);
    EXPECT_EQ(rec->curLine, 2);
    EXPECT_EQ(rec->curCol, 0);
}

TEST_F(DragLoopUnitTest, TextDragScrollLoopEnds) {
    struct Case {
        const char* what;
        bool held, captured, queued;
        int fromLine;
        int wantBegin;
    } cases[] = {
        {"held still: a screen's worth per call", true, true, false, 0, ROWS},
        {"button released elsewhere: one step", false, true, false, 0, 1},
        {"capture lost: one step", true, false, false, 0, 1},
        {"a mouse message waits: one step", true, true, true, 0, 1},
        {"at the document end: no further", true, true, false, 37, 39},
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) lines.push_back("line" + std::to_string(i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, lines);
        rec->beginLine = c.fromLine;
        At(c.fromLine, 0);
        Block(SEL_CHAR_BLOCK, c.fromLine, 0, c.fromLine, 3);
        rec->textDragging = 1;
        gHeld = c.held;
        if (c.captured)
            SetCapture(window);
        else
            ReleaseCapture();
        if (c.queued) PostMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, Below());
        const auto before = Texts();
        EXPECT_EQ(AutoScrollDrag(rec, Below()), 1);
        EXPECT_EQ(rec->beginLine, c.wantBegin);
        EXPECT_EQ(Texts(), before);
        DropQueuedMouse();
        rec->textDragging = 0;
        ReleaseCapture();
        CloseVyr(window, 1);
        window = nullptr;
    }
}

TEST_F(DragLoopUnitTest, TextDragHeldRightOfTextModeStopsAtTheWidestLine) {
    Make(0, {"abcdef", "gh"});
    At(0, 0);
    Block(SEL_CHAR_BLOCK, 0, 0, 0, 2);
    rec->textDragging = 1;
    SetCapture(window);
    const auto before = Texts();
    EXPECT_EQ(AutoScrollDrag(rec, MAKELPARAM(TEXT_LEFT + 40 * CHAR_W + 4, TEXT_TOP + ROW_H / 2)), 1);
    EXPECT_EQ(rec->curCol, 6) << "not a screen's worth into empty space";
    EXPECT_EQ(Texts(), before);
    rec->textDragging = 0;
}

TEST_F(DragLoopUnitTest, ScrollTimerStopsWhenTheDragIsGoneElsewhere) {
    struct Case {
        const char* what;
        bool held, captured;
        int wantBegin;
        int timerOn;
    } cases[] = {
        {"still held: the tick scrolls on", true, true, 2, 1},
        {"button released elsewhere", false, true, 1, 0},
        {"capture taken away", true, false, 1, 0},
    };
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i) lines.push_back("line" + std::to_string(i));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(0, lines);
        gHeld = true;
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, Point(0, 0));
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, Below());
        ASSERT_EQ(rec->beginLine, 1);
        ASSERT_EQ(rec->scrollTimerOn, 1);
        gHeld = c.held;
        if (!c.captured) ReleaseCapture();
        SendMessageA(window, WM_TIMER, TIMER_DRAG_SCROLL, 0);
        EXPECT_EQ(rec->beginLine, c.wantBegin);
        EXPECT_EQ(rec->scrollTimerOn, c.timerOn);
        DropQueuedMouse();
        SendMessageA(window, WM_LBUTTONUP, 0, Below());
        CloseVyr(window, 1);
        window = nullptr;
    }
}

}  // namespace
