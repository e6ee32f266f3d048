/*
 * Calls the control's state functions through the VYR macro on real windows and checks mainly what
 * they return. Some setters give the previous value, the flag functions give the resulting word,
 * and others report success as 1 or 0, so a result can't be read without knowing the function.
 * Flag defaults and override styles belong to the process, so tests that change them put them
 * back. Each test closes its own controls.
 */
#include <cstring>

#include "tests/foundation/control_fixture.h"

namespace {

class FlagWordsTest : public ControlTest {
protected:
    // A null window addresses the process defaults. Without this, metric units set by one test
    // would be copied into controls created by later ones.
    void TearDown() override { VYR(VyrSetFlags)(nullptr, 0, FLAG_METRIC_UNITS); }
};

TEST_F(FlagWordsTest, ResultIsTheWholeWordAfterTheChange) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    // The second argument chooses between setting (1) and clearing (0) the given bits. An empty
    // mask changes nothing, so this call just reads the word.
    DWORD word = VYR(VyrSetFlags)(window, 0, 0);
    EXPECT_EQ(word, VYR(VyrSetFlags)(nullptr, 0, 0)) << "a new control copies the process default";
    EXPECT_EQ(VYR(VyrSetFlags)(window, 0, FLAG_OFFSCREEN_PAINT), word & ~FLAG_OFFSCREEN_PAINT);
    EXPECT_EQ(VYR(VyrSetFlags)(window, 1, 0x80000001), (word & ~FLAG_OFFSCREEN_PAINT) | 0x80000001);
    EXPECT_EQ(VYR(VyrSetFlags)(window, 0, 0), (word & ~FLAG_OFFSCREEN_PAINT) | 0x80000001);

    EXPECT_EQ(VYR(VyrSetFlags2)(window, 0, 0), 0u);
    EXPECT_EQ(VYR(VyrSetFlags2)(window, 1, 0x440), 0x440u);
    // Clearing 0x40 from 0x440 leaves 0x400: bits outside the mask stay as they are.
    EXPECT_EQ(VYR(VyrSetFlags2)(window, 0, 0x40), 0x400u);
    VYR(CloseVyr)(window, 0);
}

TEST_F(FlagWordsTest, DefaultsChangeOnlyLaterControls) {
    // Flags are copied when a control is created, so one control has to exist before the default
    // changes and one has to be created after it.
    HWND before = CreateChild();
    DWORD defaults = VYR(VyrSetFlags)(nullptr, 1, FLAG_METRIC_UNITS);
    EXPECT_TRUE(defaults & FLAG_METRIC_UNITS);
    HWND after = CreateChild();
    ASSERT_TRUE(before && after);
    EXPECT_FALSE(VYR(VyrSetFlags)(before, 0, 0) & FLAG_METRIC_UNITS);
    EXPECT_TRUE(VYR(VyrSetFlags)(after, 0, 0) & FLAG_METRIC_UNITS);
    EXPECT_EQ(VYR(VyrSetFlags2)(nullptr, 1, 0x8), 0x8u);
    // TearDown restores the first flag word only, so the bit in the second default word is cleared
    // here.
    EXPECT_EQ(VYR(VyrSetFlags2)(nullptr, 0, 0x8), 0u);
    VYR(CloseVyr)(before, 0);
    VYR(CloseVyr)(after, 0);
}

TEST_F(FlagWordsTest, OverrideStylesReturnsThePreviousValue) {
    EXPECT_EQ(VYR(VyrOverrideStyles)(0), 0u);
    EXPECT_EQ(VYR(VyrOverrideStyles)(0x201), 0u);
    // Puts the process-wide value back to 0 and, by its result, shows that 0x201 had been stored.
    EXPECT_EQ(VYR(VyrOverrideStyles)(0), 0x201u);
}

using StateFunctionsTest = ControlTest;

TEST_F(StateFunctionsTest, NoControlGivesTheFailureValue) {
    // A valid window that is not one of the controls, so the functions have to recognise their own
    // windows and not just a bad handle.
    HWND notControl = host.window();
    // The calls run while this table is being built; the loop afterwards only compares.
    // VyrGetCaretPos fails with -1 because 0 is a real position, the start of the document.
    struct Case {
        const char* name;
        long long result;
        long long expected;
    } cases[] = {
        {"VyrGetBufferDC", (long long)(INT_PTR)VYR(VyrGetBufferDC)(notControl), 0},
        {"VyrGetCaretPos", VYR(VyrGetCaretPos)(notControl), -1},
        {"VyrSetDefTabWidth", VYR(VyrSetDefTabWidth)(notControl, 360, 0), 0},
        {"VyrSetDefTextColor", VYR(VyrSetDefTextColor)(notControl, 0xFF, 0), 0},
        {"VyrSetBorderColor", VYR(VyrSetBorderColor)(notControl, 0xFF), 0},
        {"VyrSetAppMemory", VYR(VyrSetAppMemory)(notControl, 16), 0},
        {"VyrGetAppMemory", (long long)(INT_PTR)VYR(VyrGetAppMemory)(notControl), 0},
        {"VyrRewrap", VYR(VyrRewrap)(notControl), 0},
        {"VyrEnableRefresh", VYR(VyrEnableRefresh)(notControl, 0), 0},
        {"VyrGetReadOnly", VYR(VyrGetReadOnly)(notControl), 0},
        {"VyrSetReadOnly", VYR(VyrSetReadOnly)(notControl, 1), 0},
        {"VyrSetModify", VYR(VyrSetModify)(notControl, 1), 0},
        {"VyrSetOutputFormat", VYR(VyrSetOutputFormat)(notControl, 1), 0},
        {"VyrSetWrapWidth", VYR(VyrSetWrapWidth)(notControl, 10, 0, 0), 0},
        {"VyrSetFlags", (long long)VYR(VyrSetFlags)(notControl, 1, 1), 0},
        {"VyrSetFlags2", (long long)VYR(VyrSetFlags2)(notControl, 1, 1), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
    // Read after the whole table has run, so it shows the message left when the calls are over.
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(StateFunctionsTest, DefaultTabWidthRefusesWidthsBelowOne) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    // The result is the previous width, 720 for a new control. Widths below one are never stored,
    // so 0 can only mean failure.
    EXPECT_EQ(VYR(VyrSetDefTabWidth)(window, 360, 1), 720);
    EXPECT_EQ(VYR(VyrSetDefTabWidth)(window, 0, 0), 0);
    EXPECT_EQ(VYR(VyrSetDefTabWidth)(window, -720, 0), 0);
    EXPECT_EQ(VYR(VyrSetDefTabWidth)(window, 1440, 0), 360) << "the refused widths changed nothing";
    VYR(CloseVyr)(window, 0);
}

TEST_F(StateFunctionsTest, ReadOnlySetterReturnsThePreviousValue) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(window), 0);
    // The previous state of a writable control is 0, the same value that a window without a
    // control gives, so 0 alone does not prove failure.
    EXPECT_EQ(VYR(VyrSetReadOnly)(window, 1), 0);
    EXPECT_EQ(VYR(VyrGetReadOnly)(window), 1);
    EXPECT_EQ(VYR(VyrSetReadOnly)(window, 0), 1);
    VYR(CloseVyr)(window, 0);
}

TEST_F(StateFunctionsTest, AppMemoryIsZeroedAndReplaced) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    // No block exists until the host asks for one.
    EXPECT_EQ(VYR(VyrGetAppMemory)(window), nullptr);
    ASSERT_EQ(VYR(VyrSetAppMemory)(window, 100), 1);
    auto* first = static_cast<unsigned char*>(VYR(VyrGetAppMemory)(window));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(first[i], 0) << i;
    // Marks the first block, so it can be seen later that replacing it neither freed nor cleared
    // it.
    memset(first, 0xAB, 100);
    ASSERT_EQ(VYR(VyrSetAppMemory)(window, 10), 1);
    void* second = VYR(VyrGetAppMemory)(window);
    // Both blocks are allocated at the same time, so their addresses must differ.
    EXPECT_NE(second, first);
    EXPECT_EQ(first[99], 0xAB) << "the replaced block stays the host's";
    EXPECT_EQ(VYR(VyrSetAppMemory)(window, -1), 0);
    EXPECT_EQ(VYR(VyrGetAppMemory)(window), second) << "a failed request changes nothing";
    // The handles are looked up while both pointers are still valid; after the close the second
    // one no longer is.
    HGLOBAL kept = GlobalHandle(second);
    HGLOBAL replaced = GlobalHandle(first);
    VYR(CloseVyr)(window, 0);
    // GlobalSize gives 0 for a handle that has been freed.
    EXPECT_EQ(GlobalSize(kept), 0u) << "the control frees the block it keeps";
    GlobalUnlock(replaced);
    // GlobalFree returns null on success, so the replaced block was still allocated and the host
    // had to release it.
    EXPECT_EQ(GlobalFree(replaced), nullptr);
}

TEST_F(StateFunctionsTest, RewrapNeedsWordWrap) {
    HWND wrapped = CreateChild();
    CreateParams p = ChildParams();
    // Without word wrap the control is in text mode, where there is nothing to rewrap and the call
    // gives 0.
    p.wordWrap = 0;
    HWND text = VYR(CreateVyrWindow)(&p);
    ASSERT_TRUE(wrapped && text);
    EXPECT_EQ(VYR(VyrRewrap)(wrapped), 1);
    EXPECT_EQ(VYR(VyrRewrap)(text), 0);
    VYR(CloseVyr)(wrapped, 0);
    VYR(CloseVyr)(text, 0);
}

TEST_F(StateFunctionsTest, SmallSettersSucceed) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYR(VyrSetDefTextColor)(window, 0x0000FF, 1), 1);
    // The same colour again still gives 1: the result means success, not the previous value or
    // whether something changed.
    EXPECT_EQ(VYR(VyrSetDefTextColor)(window, 0x0000FF, 1), 1);
    EXPECT_EQ(VYR(VyrSetBorderColor)(window, 0x12808080), 1);
    EXPECT_EQ(VYR(VyrEnableRefresh)(window, 0), 1);
    EXPECT_EQ(VYR(VyrEnableRefresh)(window, 1), 1);
    EXPECT_EQ(VYR(VyrGetCaretPos)(window), 0) << "the cursor starts at the document start";
    VYR(CloseVyr)(window, 0);
}

// A modification is what makes a close ask; resetting the count takes it back.
TEST_F(StateFunctionsTest, ModificationAndOutputFormatDecideTheSaveQuestion) {
    // An accepted output format counts as a modification and makes the close ask, while the
    // refused formats 5 and -1 leave the control unmodified. Setting modify to 1 and then to 0
    // cancels the question.
    struct Case {
        const char* what;
        void (*change)(HWND);
        bool asks;
    } cases[] = {
        {"nothing", [](HWND) {}, false},
        {"modified", [](HWND w) { VYR(VyrSetModify)(w, 1); }, true},
        {"modified and reset", [](HWND w) { VYR(VyrSetModify)(w, 1); VYR(VyrSetModify)(w, 0); }, false},
        {"output format", [](HWND w) { EXPECT_EQ(VYR(VyrSetOutputFormat)(w, 3), 1); }, true},
        {"bad output format", [](HWND w) { EXPECT_EQ(VYR(VyrSetOutputFormat)(w, 5), 0); }, false},
        {"negative output format", [](HWND w) { EXPECT_EQ(VYR(VyrSetOutputFormat)(w, -1), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = CreateChild();
        ASSERT_NE(window, nullptr);
        c.change(window);
        // Answers No to the save question and counts the boxes. It is created anew for each
        // control, so counts don't carry over.
        BoxRecorder boxes(IDNO);
        EXPECT_EQ(VYR(CloseVyr)(window, 0), 1);
        EXPECT_EQ(boxes.boxes().size(), c.asks ? 1u : 0u);
    }
}

TEST_F(StateFunctionsTest, WrapWidthRules) {
    HWND window = CreateChild();
    CreateParams p = ChildParams();
    p.wordWrap = 0;
    HWND textMode = VYR(CreateVyrWindow)(&p);
    // Starts again from the default parameters; otherwise wordWrap 0 would carry over and the
    // third control would not test print view alone.
    p = ChildParams();
    p.printView = 1;
    HWND printView = VYR(CreateVyrWindow)(&p);
    ASSERT_TRUE(window && textMode && printView);
    // The width is given in characters or in twips, not both: 60 with 0 and 0 with 1440 pass, 60
    // with 1440 fails. Two zeros are accepted by the ordinary control but not in print view, and
    // negative widths are refused.
    struct Case {
        HWND target;
        int chars, twips, expected;
    } cases[] = {
        {window, 60, 0, 1},     {window, 0, 1440, 1},  {window, 0, 0, 1},     {window, 60, 1440, 0},
        {window, -1, 0, 0},     {window, 0, -1440, 0}, {textMode, 60, 0, 0}, {printView, 60, 0, 0},
        {printView, 0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VYR(VyrSetWrapWidth)(c.target, c.chars, c.twips, 1), c.expected) << c.chars << " " << c.twips;
    VYR(CloseVyr)(window, 0);
    VYR(CloseVyr)(textMode, 0);
    VYR(CloseVyr)(printView, 0);
}

// The target is a plain STATIC window, so this function, unlike the ones above, does not need a
// control.
TEST(WinBorder, StyleChangesOnAnyWindow) {
    constexpr DWORD FRAME = WS_CAPTION | WS_BORDER | WS_THICKFRAME;
    // Border 0 removes the frame, 1 leaves a thin border, and 2 gives a caption with a sizing
    // frame. The value -1 keeps the border that was there, and 3 adds none, yet both calls return
    // 1. WS_CAPTION contains the WS_BORDER bit, so the masked comparison is exact for case 2 as
    // well.
    struct Case {
        DWORD start;
        int border;
        DWORD expected;
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, 0},
        {WS_OVERLAPPEDWINDOW, 1, WS_BORDER},
        {WS_POPUP, 2, WS_CAPTION | WS_THICKFRAME},
        {WS_POPUP, 3, 0},
        {WS_POPUP | WS_BORDER, -1, WS_BORDER},
    };
    for (const auto& c : cases) {
        HWND window = CreateWindowExA(0, "STATIC", "", c.start, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Windows may add style bits while it creates a window, so the starting style is written
        // again to make it exact.
        SetWindowLongA(window, GWL_STYLE, LONG(c.start));
        EXPECT_EQ(VYR(VyrSetWinBorder)(window, c.border), 1);
        EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & FRAME, c.expected) << c.border;
        DestroyWindow(window);
    }
}

}  // namespace
