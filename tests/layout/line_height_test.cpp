/*
 * Asks a live control for a line's height: positive for its one line, also after a rewrap, and 0
 * for a line outside the document or a foreign window.
 */
#include "tests/foundation/control_fixture.h"

namespace {

class ScrLineHeightTest : public ControlTest {};

TEST_F(ScrLineHeightTest, HeightOfALineOfTheDocument) {
    HWND window = CreateChild();
    ASSERT_TRUE(window);
    EXPECT_GT(VYR(VyrScrLineHeight)(window, 0), 0);
    EXPECT_EQ(VYR(VyrScrLineHeight)(window, -1), 0);
    EXPECT_EQ(VYR(VyrScrLineHeight)(window, 1), 0);  // past the one line
    EXPECT_EQ(VYR(VyrScrLineHeight)(host.window(), 0), 0);
    EXPECT_EQ(VYR(VyrRewrap)(window), 1);
    EXPECT_GT(VYR(VyrScrLineHeight)(window, 0), 0);
    VYR(CloseVyr)(window, 1);
}

}  // namespace
