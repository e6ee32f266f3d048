// The repaint and conversion exports as a host calls them.
#include "tests/foundation/control_fixture.h"

namespace {

using RepaintExports = ControlTest;

// The handle passed is the host's own window, which is no control. The five calls run while the
// array is filled, so the checks below see what they left behind: a result of 0 from each, twips
// still at its marker value 77, and a last message for the caller to read.
TEST_F(RepaintExports, NoControlFailsAndWritesNothing) {
    HWND notControl = host.window();
    RECT area = {0, 0, 10, 10};
    int twips = 77;
    struct Case {
        const char* name;
        int result;
    } cases[] = {
        {"VyrRepaint", VYR(VyrRepaint)(notControl, 1)},
        {"VyrRepaintArea", VYR(VyrRepaintArea)(notControl, &area)},
        {"VyrQuickRepaint", VYR(VyrQuickRepaint)(notControl)},
        {"VyrScrToTwipsX", VYR(VyrScrToTwipsX)(notControl, 5, &twips)},
        {"VyrScrToTwipsY", VYR(VyrScrToTwipsY)(notControl, 5, &twips)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, 0) << c.name;
    EXPECT_EQ(twips, 77);
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(RepaintExports, ControlRepaints) {
    HWND window = CreateChild(WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
    EXPECT_EQ(VYR(VyrRepaintArea)(window, nullptr), 1);
    EXPECT_EQ(VYR(VyrQuickRepaint)(window), 1);
    // Starts at -1 so that a call which succeeds without writing would show. 96 pixels give 1440
    // twips at 96 dpi.
    int twips = -1;
    EXPECT_EQ(VYR(VyrScrToTwipsX)(window, 96, &twips), 1);
    EXPECT_EQ(twips, 1440);
    EXPECT_NE(VYR(VyrGetBufferDC)(window), nullptr);
    VYR(CloseVyr)(window, 0);
}

}  // namespace
