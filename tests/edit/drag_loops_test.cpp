// Drags that leave the text area, driven as a host drives them (messages
// sent or posted, no button really held): every one must return within a
// bound and leave the document as it was until the drop.

#include <algorithm>
#include <chrono>
#include <string>

#include "tests/edit/watchdog.h"
#include "tests/foundation/control_fixture.h"

namespace {

// A drag that scrolls on its own is given this long; a hang is stopped by the watchdog.
constexpr int DRAG_BOUND_MS = 5000;

class DragLoopIsolated : public ControlTest {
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
        int x = 0, y = 0;
        EXPECT_EQ(VYR(VyrTextPosToPix)(window, 1, line, col, &x, &y), 1);
        return POINT{x, y};
    }
    // Sends the message under the watchdog; the time it took in milliseconds.
    long long Timed(const char* what, UINT message, WPARAM keys, int x, int y) {
        Watchdog dog(what, DRAG_BOUND_MS * 4);
        auto start = std::chrono::steady_clock::now();
        SendMessageA(window, message, keys, MAKELPARAM(x, y));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    }

    // Runs the thread's messages for a while (0: until none waits), at most
    // a bounded number of them.
    static void PumpFor(int ms) {
        DWORD end = GetTickCount() + DWORD(ms);
        MSG msg;
        for (int n = 0; n < 10000; ++n) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                DispatchMessageA(&msg);
                continue;
            }
            if (LONG(GetTickCount() - end) >= 0) break;
            Sleep(5);
        }
    }

    HWND window = nullptr;
};

TEST_F(DragLoopIsolated, TextDragJustRightOfTheTextReturnsAndAddsNothing) {
    struct Case {
        const char* what;
        DWORD style;
    } cases[] = {{"word wrap", VYR_WORD_WRAP},
                 {"print view", VYR_WORD_WRAP | VYR_PRINT_VIEW},
                 {"vertical scroll bar", VYR_WORD_WRAP | VYR_VSCROLL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.style, "abc\r\ndef");
        const std::string before = Text();
        ASSERT_EQ(Lines(), 2);
        ASSERT_EQ(VYR(SelectVyrText)(window, 0, 1, 0, 2, 1), 1);  // the "b"
        POINT p = Pix(0, 1);
        RECT client;
        GetClientRect(window, &client);
        Timed("press in the block", WM_LBUTTONDOWN, MK_LBUTTON, p.x + 1, p.y + 3);
        EXPECT_LT(Timed("move right of the text", WM_MOUSEMOVE, MK_LBUTTON, client.right + 4, p.y + 3), DRAG_BOUND_MS);
        EXPECT_EQ(Text(), before) << "a scroll step adds no text";
        int line = -1, col = 0;
        ASSERT_EQ(VYR(GetVyrCursorPos)(window, &line, &col), 1);
        EXPECT_TRUE(line == 0 || line == 1) << line;
        ReleaseCapture();
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// Every drag that leaves the text area, as a table: each side, both modes,
// a block at the start, the middle and the end, read-only or not, messages
// sent or posted, released or never released.
TEST_F(DragLoopIsolated, DragsOutOfTheTextAreaEndAndChangeNothing) {
    std::string doc;
    for (int i = 0; i < 30; ++i) {
        if (i) doc += "\r\n";
        doc += "line " + std::to_string(i) + (i == 12 ? std::string(": ") + std::string(70, 'w') : ": brown fox");
    }
    enum Delivery { SENT_RELEASED, SENT_NEVER_RELEASED, POSTED_RELEASED };
    struct Block {
        const char* where;
        int line;  // -1: the last line
    };
    const Block blocks[] = {{"start", 0}, {"middle", 14}, {"end", -1}};
    const char sides[] = {'L', 'R', 'T', 'B'};
    struct Mode {
        const char* name;
        DWORD style;
        bool readOnlyToo;  // the other views repeat the text drags only
    };
    const Mode modes[] = {{"text mode", 0, true},
                          {"word wrap", VYR_WORD_WRAP, true},
                          {"print view", VYR_WORD_WRAP | VYR_PRINT_VIEW, false},
                          {"vertical scroll bar", VYR_WORD_WRAP | VYR_VSCROLL, false}};
    for (const Mode& mode : modes)
        for (const Block& block : blocks)
            for (char side : sides)
                for (int readOnly = 0; readOnly < (mode.readOnlyToo ? 2 : 1); ++readOnly)
                    for (Delivery delivery : {SENT_RELEASED, SENT_NEVER_RELEASED, POSTED_RELEASED}) {
                        std::string what = std::string(mode.name) + ", block at the " +
                                           block.where + ", side " + side + (readOnly ? ", read-only" : "") +
                                           (delivery == POSTED_RELEASED       ? ", posted"
                                            : delivery == SENT_NEVER_RELEASED ? ", never released"
                                                                              : ", sent");
                        SCOPED_TRACE(what);
                        Make(mode.style, doc.c_str());
                        if (HasFatalFailure()) return;
                        int line = block.line >= 0 ? block.line : Lines() - 1;
                        ASSERT_EQ(VYR(SelectVyrText)(window, line, 1, line, 4, 1), 1);
                        if (readOnly) VYR(VyrSetReadOnly)(window, 1);
                        const std::string before = Text();
                        const int lines = Lines();

                        // The text area in client pixels.
                        RECT client;
                        GetClientRect(window, &client);
                        int x = 0, y = 0, tx = 0, ty = 0;
                        ASSERT_EQ(VYR(VyrTextPosToPix)(window, 1, line, 2, &x, &y), 1);
                        ASSERT_EQ(VYR(VyrTextPosToPix)(window, 2, line, 2, &tx, &ty), 1);
                        POINT lineTop = Pix(0, 0), nextTop = Pix(1, 0);
                        int rowPix = std::max(8, int(nextTop.y - lineTop.y));
                        ASSERT_TRUE(PtInRect(&client, POINT{x + 1, y + 3})) << "the block is shown";
                        RECT text = {x - tx, y - ty, client.right, client.bottom};
                        auto outside = [&](int distance) {
                            switch (side) {
                                case 'L': return POINT{text.left - distance, y + 3};
                                case 'R': return POINT{text.right + distance, y + 3};
                                case 'T': return POINT{text.left + 20, text.top - distance};
                                default: return POINT{text.left + 20, text.bottom + distance};
                            }
                        };
                        // Out by a little, by more than a row (but within a row and a half),
                        // then held still there; then far out.
                        const POINT path[] = {outside(2), outside(rowPix + rowPix / 4), outside(rowPix + rowPix / 4),
                                              outside(3 * rowPix)};

                        auto start = std::chrono::steady_clock::now();
                        {
                            Watchdog dog(what, DRAG_BOUND_MS * 4);
                            auto deliver = [&](UINT message, WPARAM keys, POINT at) {
                                if (delivery == POSTED_RELEASED)
                                    PostMessageA(window, message, keys, MAKELPARAM(at.x, at.y));
                                else
                                    SendMessageA(window, message, keys, MAKELPARAM(at.x, at.y));
                            };
                            deliver(WM_LBUTTONDOWN, MK_LBUTTON, POINT{x + 1, y + 3});
                            for (POINT at : path) deliver(WM_MOUSEMOVE, MK_LBUTTON, at);
                            // Posted messages run here, and the scroll timer of a drag
                            // selection (a read-only press starts one) ticks.
                            PumpFor(readOnly ? 40 + 5 : 0);
                            EXPECT_EQ(Text(), before) << "nothing changes before the drop";
                            EXPECT_EQ(Lines(), lines);
                            if (delivery != SENT_NEVER_RELEASED) {
                                deliver(WM_LBUTTONUP, 0, path[3]);
                                PumpFor(0);
                                char buffer[512];
                                for (int i = 0; i < Lines(); ++i)
                                    EXPECT_GE(VYR(VyrGetLine)(window, i, buffer, nullptr), 0) << i;
                            }
                            VYR(CloseVyr)(window, 1);
                            window = nullptr;
                            ReleaseCapture();
                            PumpFor(0);
                        }
                        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                        EXPECT_LT(ms, DRAG_BOUND_MS);
                    }
}

}  // namespace
