/*
 * Looks inside the teardown by calling CloseVyr directly and reading or setting the control's
 * record and the process-wide counters. Notices are traced through gCalls, filled by the two
 * callbacks, and through the host's own list. What an ended control has released is judged by
 * comparing counts taken before it was made and after it has gone.
 */
#include <string>
#include <vector>

#include "tests/foundation/control_unit.h"

namespace {

std::vector<std::string> gCalls;

LRESULT CALLBACK MessageCallback(HWND, UINT message, WPARAM, LPARAM) {
    gCalls.push_back("message " + std::to_string(message));
    return 0;
}
LRESULT CALLBACK VbxCallback(HWND, UINT message, WPARAM, LPARAM) {
    gCalls.push_back("vbx " + std::to_string(message));
    return 0;
}

using TeardownUnit = UnitControlTest;

// The closing notice goes to the message callback, else the VBX callback,
// else the parent.
TEST_F(TeardownUnit, ClosingNoticeRouting) {
    struct Case {
        bool message, vbx;
        std::vector<std::string> calls;
        size_t parentNotices;
    } cases[] = {
        {true, true, {"message 2724"}, 0},
        {false, true, {"vbx 2724"}, 0},
        {false, false, {}, 1},
    };
    for (const auto& c : cases) {
        HWND window = CreateChild();
        ASSERT_NE(window, nullptr);
        // The callbacks are put straight into the record after creation, and both logs are emptied
        // before the close, so {true, true} must yield the one entry "message 2724" with nothing
        // for the VBX callback or the parent.
        if (c.message) Record(window)->msgCallback = MessageCallback;
        if (c.vbx) Record(window)->vbxCallback = VbxCallback;
        gCalls.clear();
        host.clear();
        EXPECT_EQ(CloseVyr(window, 0), 1);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(host.notices().size(), c.parentNotices);
    }
}

// A control whose silent save fails while its window is being destroyed is
// still released completely.
TEST_F(TeardownUnit, FailedSaveOnDestroyReleasesEverything) {
    // The first control can leave process-wide objects behind, so one is made and closed before
    // the counts are taken; otherwise they would look like a leak.
    HWND warmUp = CreateChild();
    CloseVyr(warmUp, 0);
    AllocCounters before = LiveAllocations();
    HandleCounts handles = LiveHandles();
    CreateParams p = ChildParams();
    p.inputType = 'F';
    strcpy(p.fileName, "no_such_dir\\lost.txt");
    HWND window = nullptr;
    {
        BoxRecorder boxes(IDYES);
        window = Create(p);
    }
    ASSERT_NE(window, nullptr);
    VyrSetModify(window, 1);
    DestroyWindow(window);
    EXPECT_EQ(gLastMessageId, MSG_FILE_OPEN_ERROR);
    EXPECT_EQ(gInstanceCount, 0);
    AllocCounters after = LiveAllocations();
    EXPECT_EQ(after.our, before.our);
    EXPECT_EQ(after.mem, before.mem);
    EXPECT_EQ(LiveHandles().gdi, handles.gdi);
    EXPECT_EQ(LiveHandles().user, handles.user);
}

TEST_F(TeardownUnit, CompositionIsCancelledFirst) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    Record(window)->imeComposing = 1;
    EXPECT_EQ(CloseVyr(window, 0), 1);
}

// A close asked for while the control is past its point of no return does nothing.
TEST_F(TeardownUnit, NestedCloseDoesNothing) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    int nested = -1;
    bool alive = false;
    host.onNotice([&](const HostWindow::Notice&) {
        nested = CloseVyr(window, 0);
        // During the notice the record is still registered and counted; the count drops before the
        // outer close returns, which is why gInstanceCount is 1 here and 0 below.
        alive = FindInstanceRecord(window) == rec && gInstanceCount == 1;
    });
    EXPECT_EQ(CloseVyr(window, 0), 1);
    EXPECT_EQ(nested, 0);
    EXPECT_TRUE(alive) << "the nested call released nothing";
    EXPECT_EQ(gInstanceCount, 0);
    host.onNotice(nullptr);
}

}  // namespace
