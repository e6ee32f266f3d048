// Process-wide settings, each case in a process of its own.
#include "tests/foundation/control_fixture.h"

namespace {

TEST(FlagsIsolated, DefaultsOfAFreshProcess) {
    EXPECT_EQ(VYR(VyrSetFlags)(nullptr, 0, 0), FLAG_OFFSCREEN_PAINT | FLAG_CELL_BLOCK_WITH_MARK);
    EXPECT_EQ(VYR(VyrSetFlags2)(nullptr, 0, 0), 0u);
    EXPECT_EQ(VYR(VyrOverrideStyles)(0), 0u);
}

// A process that asked for silence before creating anything gets no box from
// a failure that happens before the control has its own flag word.
TEST(FlagsIsolated, SilentProcessGetsNoBoxForTheWindowSlotLimit) {
    VYR(VyrSetFlags)(nullptr, 1, TEST_DEFAULT_FLAGS);
    HostWindow host;
    std::vector<HWND> carriers;
    for (int i = 0; i < 200; ++i) {
        HWND carrier = CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD);
        ASSERT_NE(carrier, nullptr) << i;
        carriers.push_back(carrier);
    }
    BoxRecorder boxes;
    EXPECT_EQ(CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    LastMessage last = ReadLastMessage();
    EXPECT_EQ(last.id, 117);
    EXPECT_EQ(last.text, "Ran out of non-standard window slots.");
    EXPECT_EQ(last.routine, "InitVyr");

    EXPECT_EQ(VYR(CloseVyr)(carriers[57], 0), 1);
    HWND reused = CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD);
    EXPECT_NE(reused, nullptr) << "a freed slot takes the next control";
    EXPECT_EQ(CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD), nullptr);
}

// The override replaces the mode fields of every control made while it is set.
TEST(OverrideIsolated, OverrideStylesReplaceTheModeFields) {
    VYR(VyrSetFlags)(nullptr, 1, TEST_DEFAULT_FLAGS);
    HostWindow host;
    EXPECT_EQ(VYR(VyrOverrideStyles)(VYR_WORD_WRAP | VYR_READ_ONLY | VYR_VSCROLL | VYR_PRINT_VIEW), 0u);
    HWND overridden = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD, 0, 0, 200, 100, host.window(), nullptr,
                                      VyrModule(), nullptr);
    ASSERT_NE(overridden, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(overridden), 1);
    EXPECT_EQ(VYR(VyrRewrap)(overridden), 1);
    EXPECT_EQ(VYR(VyrSetWrapWidth)(overridden, 40, 0, 0), 0) << "print view";
    EXPECT_TRUE(GetWindowLongA(overridden, GWL_STYLE) & WS_VSCROLL);

    // A record of its own does not escape the override either.
    CreateParams p = {};
    p.createWidth = 200;
    p.createHeight = 100;
    p.hwndParent = host.window();
    p.windowStyle = WS_CHILD;
    p.inputType = 'B';
    p.initialLine = 1;
    p.defaultPointSize = 10;
    HWND fromRecord = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(fromRecord, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(fromRecord), 1);

    EXPECT_EQ(VYR(VyrOverrideStyles)(0), DWORD(VYR_WORD_WRAP | VYR_READ_ONLY | VYR_VSCROLL | VYR_PRINT_VIEW));
    HWND plain = CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD, 0, 0, 200, 100, host.window(), nullptr, VyrModule(),
                                 nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(VYR(VyrGetReadOnly)(plain), 0);
    EXPECT_EQ(VYR(VyrRewrap)(plain), 0);
    EXPECT_EQ(VYR(VyrGetReadOnly)(overridden), 1) << "existing controls keep their modes";
}

}  // namespace
