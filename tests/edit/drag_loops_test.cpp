// Drags that leave the text area, driven as a host drives them (messages
// sent, not posted; no button really held): every one must return within a
// bound and leave the document as it was until the drop.

#include <chrono>
#include <string>

#include "tests/edit/watchdog.h"
#include "tests/foundation/control_fixture.h"

namespace {

// A drag that scrolls on its own is given this long; a hang is stopped by the watchdog.
constexpr int DRAG_BOUND_MS = 3000;

class DragLoopTest : public ControlTest {
protected:
    void TearDown() override {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    void Make(DWORD style, const char* text) {
        window = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 300, 200, host.window(),
                                 HMENU(1), nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        SetFocus(window);
        ASSERT_EQ(VYR(InsertVyrText)(window, text, 1), 1);
    }
    std::string Text() {
        std::string doc;
        char text[512];
        for (int i = 0; VYR(VyrGetLine)(window, i, text, nullptr) >= 0; ++i) {
            int len = VYR(VyrGetLine)(window, i, text, nullptr);
            doc += (i ? "/" : "") + std::string(text, len);
        }
        return doc;
    }
    int Lines() {
        char text[512];
        int n = 0;
        while (VYR(VyrGetLine)(window, n, text, nullptr) >= 0) ++n;
        return n;
    }
    POINT Pix(int line, int col) {
        POINT p = {};
        EXPECT_EQ(VYR(VyrTextPosToPix)(window, 1, line, col, reinterpret_cast<int*>(&p.x),
                                       reinterpret_cast<int*>(&p.y)),
                  1);
        return p;
    }
    // Sends the message under the watchdog; the time it took in milliseconds.
    long long Timed(const char* what, UINT message, WPARAM keys, int x, int y) {
        Watchdog dog(what, DRAG_BOUND_MS * 4);
        auto start = std::chrono::steady_clock::now();
        SendMessageA(window, message, keys, MAKELPARAM(x, y));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    HWND window = nullptr;
};

TEST_F(DragLoopTest, TextDragJustRightOfTheTextReturnsAndAddsNothing) {
    Make(VYR_WORD_WRAP, "abc\r\ndef");
    const std::string before = Text();
    ASSERT_EQ(Lines(), 2);
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 1, 0, 2, 1), 1);  // the "b"
    POINT p = Pix(0, 1);
    Timed("press in the block", WM_LBUTTONDOWN, MK_LBUTTON, p.x + 1, p.y + 3);
    EXPECT_LT(Timed("move right of the text", WM_MOUSEMOVE, MK_LBUTTON, 304, p.y + 3), DRAG_BOUND_MS);
    EXPECT_EQ(Text(), before) << "a scroll step adds no text";
    int line = -1, col = 0;
    ASSERT_EQ(VYR(GetVyrCursorPos)(window, &line, &col), 1);
    EXPECT_TRUE(line == 0 || line == 1) << line;
    ReleaseCapture();
}

}  // namespace
