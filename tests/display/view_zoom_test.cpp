// The zoom export and the status notification as a host sees them.
#include "tests/foundation/control_fixture.h"

namespace {

using ZoomExports = ControlTest;

TEST_F(ZoomExports, PercentIsLimitedAndThePreviousReturned) {
    // The host window is not a control, so the call gives -1 and leaves a message.
    EXPECT_EQ(VYR(VyrSetZoom)(host.window(), 150), -1);
    EXPECT_EQ(ReadLastMessage().id, 129);
    HWND window = CreateChild(WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    // The cases build on each other: each previous value is the limited percentage that the case
    // before left behind, so their order matters. At 100 percent 96 pixels are 1440 twips, and the
    // zoom divides that: 1440 * 100 / 200 is 720, and 1440 * 100 / 25 is 5760.
    struct Case {
        int percent;
        int previous;
        int twipsOf96;  // what 96 pixels are worth afterwards, at 96 pixels per inch
    } cases[] = {
        {300, 100, 720},   // above the range: 200
        {200, 200, 720},   // the current value changes nothing
        {0, 200, 5760},    // 0 gives 25
        {100, 25, 1440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(VYR(VyrSetZoom)(window, c.percent), c.previous);
        int twips = 0;
        ASSERT_EQ(VYR(VyrScrToTwipsX)(window, 96, &twips), 1);
        EXPECT_EQ(twips, c.twipsOf96);
    }
    VYR(CloseVyr)(window, 0);
}

TEST_F(ZoomExports, CancelledDialogChangesNothing) {
    HWND window = CreateChild(WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    BoxRecorder dialog(IDCANCEL);
    // A percentage of -1 asks through the dialog, which is answered with cancel here; the menu
    // command below takes the same answer.
    EXPECT_EQ(VYR(VyrSetZoom)(window, -1), -1);
    SendMessageA(window, WM_COMMAND, CMD_ZOOM, 0);
    // Setting the value that should already be there reads the zoom through the returned previous
    // value without changing it.
    EXPECT_EQ(VYR(VyrSetZoom)(window, 100), 100) << "still at 100 percent";
    VYR(CloseVyr)(window, 0);
}

TEST_F(ZoomExports, ControlWithoutRibbonTellsItsHostOnEveryRepaint) {
    for (int ribbon = 0; ribbon < 2; ++ribbon) {
        SCOPED_TRACE(ribbon);
        CreateParams p = ChildParams(WS_VISIBLE);
        p.showStatus = ribbon;
        HWND window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
        // Creating the window may already have sent notices, so they are dropped and the repaint
        // alone is judged.
        host.clear();
        ASSERT_EQ(VYR(VyrRepaint)(window, 1), 1);
        auto notices = host.noticesOf({NOTIFY_STATUS_UPDATE});
        if (ribbon) {
            EXPECT_TRUE(notices.empty());
        } else {
            ASSERT_FALSE(notices.empty());
            // The notice carries the control's window, which lets a host with several controls
            // tell them apart.
            EXPECT_EQ(notices[0].wParam, WPARAM(window));
            EXPECT_EQ(notices[0].lParam, 0);
            host.clear();
            SendMessageA(window, WM_COMMAND, CMD_TOGGLE_INSERT, 0);
            EXPECT_FALSE(host.noticesOf({NOTIFY_STATUS_UPDATE}).empty()) << "the insert mode changed";
        }
        VYR(CloseVyr)(window, 0);
    }
}

}  // namespace
