/*
 * Tests the work a control does after handling a message: placing the caret, bringing sections,
 * ruler, tool bar and pagination up to date, and sending notices to the host. Tests set fields of
 * the instance record by hand to make something stale, send a message, then look at the call log,
 * the host's notices and the record. Repagination and section recalculation go through replaceable
 * services, so stubs can count them or refuse to finish. Timer ticks, a command that closes the
 * control and the routing of messages to the parent are covered as well.
 */
#include <string>
#include <vector>

#include "foundation/call_log.h"
#include "foundation/command_table.h"
#include "foundation/notifications.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"

namespace {

int gRepaginations = 0;
// A repagination that never finishes its work.
int StubbornRepaginate(InstanceRecord*, int, int, int, int) { return ++gRepaginations; }
// The pagination of a line count that the store does not really hold: the
// call is noted and the pagination made current, nothing is laid out.
int MarkingRepaginate(InstanceRecord* rec, int, int, int, int) {
    NoteCall("Repaginate");
    // These two assignments are what makes pagination count as current: no dirty line before the
    // end, and the modification count it was made for equal to the present one.
    rec->firstDirtyLine = rec->totalLines;
    rec->repageModifyCount = rec->modifyCount;
    return 1;
}
int gRecalcs = 0;
// Reports progress but leaves sectionsChanged set, so the caller finds the same work waiting after
// each round.
int StubbornRecalc(InstanceRecord*) { return ++gRecalcs; }
// The sections' own recalculation, counted.
int CountedRecalc(InstanceRecord* rec) {
    ++gRecalcs;
    return RecalcSections(rec);
}

// Saves the service table before each test and clears the counters and the log, so a test may
// install its own functions and count from zero.
class AfterMessageUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        savedServices_ = gAfterMessageServices;
        gRepaginations = gRecalcs = 0;
        ClearCallLog();
    }
    // The saved services go back first, so that closing the window does not run a test's stub. A
    // window that a test has already closed is skipped.
    void TearDown() override {
        gAfterMessageServices = savedServices_;
        if (window && IsWindow(window)) {
            Record(window)->totalLines = 1;  // the lines the store really has
            CloseVyr(window, 1);
        }
        UnitControlTest::TearDown();
    }
    // Overwrites the window member, which is the one window TearDown closes. A test that makes a
    // second control must close the first itself. Returns null if creation failed.
    InstanceRecord* Make(int printView = 0) {
        CreateParams p = ChildParams();
        p.printView = printView;
        window = Create(p);
        return window ? Record(window) : nullptr;
    }
    void Wake() { SendMessageA(window, WM_CTL_WAKEUP, 0, 0); }

    HWND window = nullptr;

private:
    AfterMessageServices savedServices_ = {};
};

// The remembered x of vertical motions survives the page and line keys only.
TEST_F(AfterMessageUnit, WantedXSurvivesOnlyVerticalMotions) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    struct Case {
        UINT message;
        WPARAM wParam;
        bool kept;
    } cases[] = {{WM_COMMAND, CMD_PAGE_UP, true},   {WM_COMMAND, CMD_PAGE_DOWN, true},  {WM_COMMAND, CMD_LINE_UP, true},
                 {WM_COMMAND, CMD_LINE_DOWN, true}, {WM_COMMAND, CMD_CHAR_LEFT, false}, {WM_CHAR, 'a', false},
                 {WM_CTL_WAKEUP, 0, false}};
    for (const auto& c : cases) {
        // 55 is a marker that no motion has computed; -1 is the state after the remembered x is
        // dropped.
        rec->wantedX = 55;
        SendMessageA(window, c.message, c.wParam, 0);
        EXPECT_EQ(rec->wantedX, c.kept ? 55 : -1) << c.message << " " << c.wParam;
    }
}

TEST_F(AfterMessageUnit, CaretIsPlacedUnlessTheMessageDidIt) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    Wake();
    EXPECT_EQ(CallCount("PositionCaret"), 1);
    // The handler sets caretPlaced as a command does that has placed the caret itself. The
    // previous handler is put back afterwards, because the replacement would otherwise stay in
    // force for later commands.
    CommandHandler previous = ReplaceCommandHandler(CMD_LINE_DOWN, [](CommandContext& c) {
        c.rec->caretPlaced = 1;
        return 1;
    });
    ClearCallLog();
    SendMessageA(window, WM_COMMAND, CMD_LINE_DOWN, 0);
    ReplaceCommandHandler(CMD_LINE_DOWN, previous);
    EXPECT_EQ(CallCount("PositionCaret"), 0);
}

TEST_F(AfterMessageUnit, NothingWhilePreviewOrRefreshIsOff) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    ClearCallLog();
    // Makes a modification notice due. It is held back while refresh is off and not lost: the last
    // wake, with both switches back to normal, sends it once.
    rec->modifyCount = 1;
    rec->refreshEnabled = 0;
    Wake();
    EXPECT_EQ(CallCount("PositionCaret"), 0);
    EXPECT_TRUE(host.noticesOf({NOTIFY_MODIFIED}).empty());
    rec->refreshEnabled = 1;
    rec->printPreview = 1;
    ClearCallLog();
    // Called directly, so that the result is visible: 1, although preview skipped the work.
    EXPECT_EQ(AfterMessage(rec, WM_CTL_WAKEUP, 0, 0), 1);
    EXPECT_EQ(CallCount("OleIdleHook"), 0);
    rec->printPreview = 0;
    Wake();
    EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 1u);
}

TEST_F(AfterMessageUnit, SectionsAndRulerAreBroughtUpToDate) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // Putting the header and footer blocks back drops the selection.
    rec->hilightType = SEL_LINE_BLOCK;
    Wake();
    EXPECT_EQ(rec->hilightType, SEL_LINE_BLOCK) << "the blocks were in place";
    EXPECT_EQ(CallCount("DrawRuler"), 0) << "the ruler shows the cursor's paragraph already";
    rec->sectionsDirty = 1;
    // The ruler was drawn for another paragraph format, so it must be drawn again. The log is not
    // cleared from here on: the later count of 2 means one more draw.
    rec->curParaFmt = 3;
    Wake();
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "the blocks were put back";
    EXPECT_EQ(rec->sectionsDirty, 0);
    EXPECT_EQ(CallCount("DrawRuler"), 1);
    rec->curParaFmt = 0;
    rec->rulerSection = 2;
    Wake();
    EXPECT_EQ(CallCount("DrawRuler"), 2) << "another section";
}

TEST_F(AfterMessageUnit, ToolBarIsRefreshedWhenNoKeyWaits) {
    CreateParams p = ChildParams();
    p.showToolBar = 1;
    window = Create(p);
    ASSERT_NE(window, nullptr);
    host.clear();
    Wake();
    EXPECT_TRUE(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).empty()) << "the bar shows the cursor's formats already";
    Record(window)->toolBarLastFont = -1;  // the value that forces the next refresh
    Wake();
    ASSERT_EQ(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).size(), 2u) << "the indicator and the face";
    EXPECT_EQ(host.noticesOf({NOTIFY_TOOLBAR_UPDATE})[0].wParam, WPARAM(window));
    Record(window)->toolBarLastFont = -1;
    // A posted message stays in the queue while Wake sends its own directly, so the key is still
    // waiting when the tool bar's turn comes.
    PostMessageA(window, WM_KEYDOWN, 'Q', 0);
    host.clear();
    Wake();
    EXPECT_TRUE(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).empty()) << "a key is waiting";
    MSG msg;
    // Takes the key out again, so that it does not stay queued for the rest of the test.
    while (PeekMessageA(&msg, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    // Closed here because the member is about to take the second window.
    CloseVyr(window, 1);

    window = Create(ChildParams());
    host.clear();
    Wake();
    EXPECT_EQ(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).size(), 3u) << "a host drawing its own bar is told too";
    host.clear();
    Wake();
    EXPECT_TRUE(host.noticesOf({NOTIFY_TOOLBAR_UPDATE}).empty()) << "nothing changed";
}

// In print view stale pagination is done at once for a document under 5000
// lines; a longer one is left to the background timer.
TEST_F(AfterMessageUnit, RepaginationAtOnceOrByTheTimer) {
    struct Case {
        int lines;
        int printView;
        uint32_t flags2;
        bool atOnce;
        bool timer;
    } cases[] = {
        {4999, 1, 0, true, false},
        {5000, 1, 0, false, true},
        {4999, 1, FLAG2_NO_BACKGROUND_REPAGINATE, false, false},
        {4999, 0, 0, false, false},
    };
    // Notes the call and marks pagination current without laying out thousands of lines. The rows
    // show the limit from both sides, then that the flag stops both ways and that without print
    // view neither is used.
    gAfterMessageServices.repaginate = MarkingRepaginate;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lines << " lines, print view " << c.printView);
        InstanceRecord* rec = Make(c.printView);
        ASSERT_NE(rec, nullptr);
        rec->flags2 |= c.flags2;
        // Real lines: repagination walks them (its first step brings sections and tables up to date).
        ASSERT_EQ(InsertDeleteLines(rec, 0, c.lines - 1, INSDEL_AFTER), 1);
        rec->firstDirtyLine = 0;
        ClearCallLog();
        Wake();
        EXPECT_EQ(CallCount("Repaginate"), c.atOnce ? 1 : 0);
        if (c.atOnce) {
            EXPECT_EQ(rec->firstDirtyLine, c.lines) << "the pagination is valid now";
            EXPECT_EQ(rec->repageModifyCount, rec->modifyCount);
        }
        EXPECT_EQ(rec->repagTimer != 0, c.timer);
        // KillTimer succeeds only if the timer exists, so this checks the real timer against the
        // repagTimer field and removes it in the same step.
        EXPECT_EQ(KillTimer(window, TIMER_REPAGINATE) != 0, c.timer);
        rec->repagTimer = 0;
        CloseVyr(window, 1);
    }
    // The last control was closed in the loop, so TearDown must not be left with its handle.
    window = nullptr;
}

// Work that keeps reporting progress repeats the rounds a bounded number of times.
TEST_F(AfterMessageUnit, RepeatedRoundsAreBounded) {
    InstanceRecord* rec = Make(1);
    ASSERT_NE(rec, nullptr);
    gAfterMessageServices.repaginate = StubbornRepaginate;
    rec->firstDirtyLine = 0;
    rec->totalLines = 10;
    EXPECT_EQ(AfterMessage(rec, WM_CTL_WAKEUP, 0, 0), 1);
    EXPECT_EQ(gRepaginations, AFTER_MESSAGE_ROUNDS);
    rec->totalLines = 1;

    // Now the recalculation is the one that never finishes, with the real repagination beside it.
    gAfterMessageServices = {Repaginate, StubbornRecalc};
    rec->flags2 |= FLAG2_NO_BACKGROUND_REPAGINATE;  // the repaint's wrap must not take a round
    // Pagination is made current, so the rounds counted below come from the sections alone.
    rec->firstDirtyLine = rec->totalLines;
    rec->repageModifyCount = rec->modifyCount;
    rec->sectionsChanged = 1;
    Wake();
    EXPECT_EQ(gRecalcs, AFTER_MESSAGE_ROUNDS);
    EXPECT_TRUE(IsWindow(window));
}

TEST_F(AfterMessageUnit, ChangedSectionsRepaintOnce) {
    InstanceRecord* rec = Make(1);
    ASSERT_NE(rec, nullptr);
    gAfterMessageServices.recalcSections = CountedRecalc;
    // Pagination is current: a repagination would recalculate the sections itself.
    rec->firstDirtyLine = rec->totalLines;
    rec->repageModifyCount = rec->modifyCount;
    rec->sectionsChanged = 1;
    Wake();
    EXPECT_EQ(gRecalcs, 1);
    EXPECT_EQ(rec->sectionsChanged, 0);
    Wake();
    EXPECT_EQ(gRecalcs, 1) << "nothing changed since";
}

TEST_F(AfterMessageUnit, BackgroundRepaginationTimer) {
    InstanceRecord* rec = Make(1);
    ASSERT_NE(rec, nullptr);
    // Repagination waits while any other message is queued: the thread's queue is emptied first.
    MSG pending;
    while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&pending);
    gAfterMessageServices.repaginate = StubbornRepaginate;
    ClearCallLog();
    // One tick is queued and a second is sent. Handling the sent one repaginates and also takes
    // the queued one away, so ticks do not pile up behind slow work.
    PostMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    EXPECT_EQ(SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0), 0);
    // The stub reports progress, yet one tick makes one call: the repeated rounds belong to
    // after-message work.
    EXPECT_EQ(gRepaginations, 1);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_NOREMOVE)) << "queued ticks are dropped";

    rec->flags2 |= FLAG2_STOP_TIMERS;
    SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    rec->flags2 &= ~FLAG2_STOP_TIMERS;
    rec->flags2 |= FLAG2_NO_BACKGROUND_REPAGINATE;
    SendMessageA(window, WM_TIMER, TIMER_REPAGINATE, 0);
    EXPECT_EQ(gRepaginations, 1);
    EXPECT_EQ(CallCount("PositionCaret"), 0) << "a tick has no after-message work";
}

// Only a picture of the table that is in use and animated has a frame to advance.
TEST_F(AfterMessageUnit, AnimationTicksOnlyForAnimatedPictures) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    ASSERT_GT(rec->fontCapacity, 2);
    // Entry 2 is borrowed for a made-up picture and put back at the end, so that closing the
    // control does not meet the false anim pointer.
    FontEntry saved = rec->fontTable[2];
    int savedCount = rec->totalFonts;
    // With a count of 3, index 2 is the last valid entry. A timer's id is TIMER_ANIMATION_BASE
    // plus the table index, so base + 2 is this picture and base + 3 is already outside.
    rec->totalFonts = 3;
    FontEntry& entry = rec->fontTable[2];
    entry.inUse = 1;
    entry.style = CSTYLE_PICTURE;
    entry.anim = reinterpret_cast<AnimInfo*>(&saved);  // never read, only present
    struct Case {
        UINT timer;
        uint32_t flags2;
        bool ticks;
    } cases[] = {
        {TIMER_ANIMATION_BASE + 2, 0, true},      {TIMER_ANIMATION_BASE + 2, FLAG2_STOP_TIMERS, false},
        {TIMER_ANIMATION_BASE + 3, 0, false},      // past the table
        {TIMER_ANIMATION_BASE + 60000, 0, false},  // far past it
        {TIMER_ANIMATION_BASE + 1, 0, false},      // not a picture
        {TIMER_ANIMATION_BASE - 1, 0, false},
    };
    for (const auto& c : cases) {
        ClearCallLog();
        rec->flags2 = c.flags2;
        EXPECT_EQ(SendMessageA(window, WM_TIMER, c.timer, 0), 0);
        EXPECT_EQ(CallCount("AnimationTimerTick"), c.ticks ? 1 : 0) << c.timer;
    }
    rec->flags2 = 0;
    entry.anim = nullptr;
    ClearCallLog();
    SendMessageA(window, WM_TIMER, TIMER_ANIMATION_BASE + 2, 0);
    EXPECT_EQ(CallCount("AnimationTimerTick"), 0) << "not animated";
    rec->fontTable[2] = saved;
    rec->totalFonts = savedCount;
}

// A command that closes the control (as Open and New do when the user declines
// a missing file) leaves nothing to do afterwards.
TEST_F(AfterMessageUnit, CommandThatClosesTheControlEndsTheMessage) {
    // Once the handler has closed the control, its record must not be used again. The message ends
    // with the handler's own 0, and the host hears of the closing exactly once.
    for (int id : {CMD_NEW, CMD_OPEN}) {
        SCOPED_TRACE(id);
        ASSERT_NE(Make(), nullptr);
        CommandHandler previous = ReplaceCommandHandler(id, [](CommandContext& c) {
            CloseVyr(c.window, 1);
            return 0;
        });
        host.clear();
        ClearCallLog();
        EXPECT_EQ(SendMessageA(window, WM_COMMAND, WPARAM(id), 0), 0);
        ReplaceCommandHandler(id, previous);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(CallCount("PositionCaret") + CallCount("OleIdleHook"), 0) << "no after-message work";
        EXPECT_TRUE(host.noticesOf({NOTIFY_AFTER_EVENT}).empty());
        EXPECT_EQ(host.noticesOf({NOTIFY_CLOSING}).size(), 1u);
        window = nullptr;
    }
}

// The router: callbacks first; the parent otherwise, with the control disabled
// while the host is busy when the caller asks for it.
TEST_F(AfterMessageUnit, RouterDisablesTheControlDuringTheCall) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    std::vector<bool> enabled;
    // Notes whether the control is enabled at the moment the host receives the notice, since its
    // state after the call would not show a temporary disabling.
    host.onNotice([&](const HostWindow::Notice& n) {
        if (n.message == NOTIFY_HYPERLINK) enabled.push_back(IsWindowEnabled(window) != 0);
    });
    SendParentMessage(rec, NOTIFY_HYPERLINK, WPARAM(window), 0, 1);
    EXPECT_TRUE(IsWindowEnabled(window));
    SendParentMessage(rec, NOTIFY_HYPERLINK, WPARAM(window), 0, 0);
    // Disabled beforehand, the control must still be disabled after the call: the router restores
    // the earlier state and does not simply enable it.
    EnableWindow(window, FALSE);
    SendParentMessage(rec, NOTIFY_HYPERLINK, WPARAM(window), 0, 1);
    EXPECT_FALSE(IsWindowEnabled(window)) << "a control that was disabled stays so";
    EnableWindow(window, TRUE);
    host.onNotice(nullptr);
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));

    SetFocus(window);
    // The host takes the focus while it handles the notice. The last argument is 0 here, so the
    // focus is given back even when the control was not disabled for the call.
    host.onNotice([&](const HostWindow::Notice&) { SetFocus(host.window()); });
    SendParentMessage(rec, NOTIFY_STATUS_UPDATE, WPARAM(window), 0, 0);
    host.onNotice(nullptr);
    EXPECT_EQ(GetFocus(), window) << "the focus comes back";
}

}  // namespace
