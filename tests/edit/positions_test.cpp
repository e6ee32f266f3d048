// Positions, the cursor, the selection and the mouse through the DLL.  A new
// control's document is one empty paragraph: its closing mark only.

#include "tests/foundation/control_fixture.h"

namespace {

// Each test gets a newly created visible child control. SetUp asserts the handle, so no test body
// runs with a null window.
class PositionExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild(WS_VISIBLE);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Googletest runs TearDown even after a failed assertion in SetUp, so the handle may still
        // be null here. The control is closed before the base class undoes its own setup.
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    HWND window = nullptr;
};

TEST_F(PositionExports, NoControlGivesTheFailureValue) {
    // The host's own window is a valid handle but carries no control, so every call below has to
    // take its failure path. The 7s in a and b would show a stray write.
    HWND other = host.window();
    int a = 7, b = 7;
    struct Case {
        const char* what;
        // The calls run while the array is initialised, in the order written, so the checks after
        // the loop see the effect of the whole list. VyrGetWordCount fails with -1 because 0 is a
        // real count, that of an empty document.
        int result, expected;
    } cases[] = {
        {"VyrRowColToAbs", VYR(VyrRowColToAbs)(other, 0, 0), 0},
        {"VyrAbsToRowCol", VYR(VyrAbsToRowCol)(other, 0, &a, &b), 0},
        {"SetVyrCursorPos", VYR(SetVyrCursorPos)(other, 0, 0, 1), 0},
        {"GetVyrCursorPos", VYR(GetVyrCursorPos)(other, &a, &b), 0},
        {"VyrTextPosToPix", VYR(VyrTextPosToPix)(other, 1, 0, 0, &a, &b), 0},
        {"VyrPixToTextPos", VYR(VyrPixToTextPos)(other, 1, 0, 0, &a, &b), 0},
        {"VyrPosLineAtTop", VYR(VyrPosLineAtTop)(other, 0, 1), 0},
        {"SelectVyrText", VYR(SelectVyrText)(other, 0, 0, 0, 1, 1), 0},
        {"DeselectVyrText", VYR(DeselectVyrText)(other, 1), 0},
        {"VyrNormalizeBlock", VYR(VyrNormalizeBlock)(other), 0},
        {"VyrDeleteBlock", VYR(VyrDeleteBlock)(other, 1), 0},
        {"VyrGetTextSel", VYR(VyrGetTextSel)(other, &a) ? 1 : 0, 0},
        {"VyrGetWordCount", VYR(VyrGetWordCount)(other, 0), -1},
        {"VyrLineSelected", VYR(VyrLineSelected)(other, 0), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ(a, 7) << "no output is written";
    EXPECT_EQ(b, 7);
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(PositionExports, AnEmptyDocument) {
    EXPECT_EQ(VYR(VyrRowColToAbs)(window, 5, 9), 0);
    int line = 7, col = 7;
    // The return value is the position as passed in, 40, although the line and column written are
    // clamped to the start of the only line.
    EXPECT_EQ(VYR(VyrAbsToRowCol)(window, 40, &line, &col), 40);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(VYR(VyrAbsToRowCol)(window, 3, nullptr, nullptr), 3) << "absent outputs are not written";
    EXPECT_EQ(VYR(SetVyrCursorPos)(window, 3, 5, 1), 1);
    line = col = 9;
    EXPECT_EQ(VYR(GetVyrCursorPos)(window, &line, &col), 1);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(VYR(GetVyrCursorPos)(window, nullptr, nullptr), 1);
    EXPECT_EQ(VYR(VyrPosLineAtTop)(window, 50, 0), 1) << "a line past the end is the last line";

    // The word wrap closes the document with a paragraph mark: a separator, no word.
    EXPECT_EQ(VYR(VyrGetWordCount)(window, 0), 0) << "only the closing mark";
    EXPECT_EQ(VYR(VyrDeleteBlock)(window, 1), 0) << "nothing selected";
    int size = -1;
    EXPECT_EQ(VYR(VyrGetTextSel)(window, &size), nullptr);
    EXPECT_EQ(size, -1);
    EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(VYR(VyrNormalizeBlock)(window), 0) << "an empty block is dropped";
    EXPECT_EQ(VYR(VyrGetWordCount)(window, 1), 0) << "no selection: the whole document";
    EXPECT_EQ(VYR(VyrLineSelected)(window, 0), 1);
}

TEST_F(PositionExports, PixelKindsAgree) {
    int tx = -1, ty = -1, cx = -1, cy = -1, sx = -1, sy = -1;
    ASSERT_EQ(VYR(VyrTextPosToPix)(window, 2, 0, 0, &tx, &ty), 1);
    ASSERT_EQ(VYR(VyrTextPosToPix)(window, 1, 0, 0, &cx, &cy), 1);
    ASSERT_EQ(VYR(VyrTextPosToPix)(window, 0, 0, 0, &sx, &sy), 1);
    POINT p = {cx, cy};
    ClientToScreen(window, &p);
    EXPECT_EQ(p.x, sx);
    EXPECT_EQ(p.y, sy);
    // The text area may begin right of or below the client origin but not before it, so client
    // coordinates are at least as large as text ones.
    EXPECT_GE(cx, tx);
    EXPECT_GE(cy, ty);
    // Both start at 5, so one sum catches a write to either output.
    int x = 5, y = 5;
    EXPECT_EQ(VYR(VyrTextPosToPix)(window, 3, 0, 0, &x, &y), 0);
    EXPECT_EQ(x + y, 10) << "another kind writes nothing";
    int line = 5, col = -1;
    // The value col holds on entry selects the answer: a negative one asks for an absolute
    // position in line and leaves col alone. One pixel right and down puts the point inside the
    // first character's cell.
    ASSERT_EQ(VYR(VyrPixToTextPos)(window, 1, cx + 1, cy + 1, &line, &col), 1);
    EXPECT_EQ(line, 0) << "the absolute position";
    EXPECT_EQ(col, -1);
}

TEST_F(PositionExports, MouseClicksOnTheControl) {
    int x = 0, y = 0;
    ASSERT_EQ(VYR(VyrTextPosToPix)(window, 1, 0, 0, &x, &y), 1);
    LPARAM at = MAKELPARAM(x + 1, y + 2);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // One pixel of movement with the button down takes the control through its drag handling
    // before the release, which must give the mouse capture back.
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + 2, y + 2));
    SendMessageA(window, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(GetCapture(), nullptr);
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    SendMessageA(window, WM_LBUTTONUP, 0, at);
    int line = 9, col = 9;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(VYR(VyrNormalizeBlock)(window), 1) << "an empty line: no word, no block";
}

}  // namespace
