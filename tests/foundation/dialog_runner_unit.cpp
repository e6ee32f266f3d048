/*
 * Tests RunDialog from inside the dialog it opens. TestDialog acts during WM_INITDIALOG: it
 * records the control's modal state in gSeen, does the extra work the global switches ask for, and
 * ends the dialog with a result made from the value passed in. The tests set the switches before
 * calling RunDialog, then compare gSeen and the instance record with what should hold during and
 * after the dialog. The switches outlive a test, so SetUp resets them.
 */
#include <vector>

#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/dialog_runner.h"
#include "tests/foundation/control_unit.h"

namespace {

// What a dialog procedure saw when it started.
struct Seen {
    InstanceRecord* instance;
    int value;
    int open;
    int depth;
    int ticks;  // animation ticks that went through while the dialog was open
};
std::vector<Seen> gSeen;
HWND gAnimated = nullptr;
bool gNest = false;
bool gCloseControl = false;

INT_PTR CALLBACK TestDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    auto* param = reinterpret_cast<DialogInitParam*>(lParam);
    InstanceRecord* rec = param->instance;
    // Sent, not posted, so the control has dealt with the timer message before CallCount is read
    // on the next line.
    if (gAnimated) SendMessageA(gAnimated, WM_TIMER, TIMER_ANIMATION_BASE + 2, 0);
    gSeen.push_back({rec, param->value, rec->modalDialogOpen, rec->modalDialogDepth, CallCount("AnimationTimerTick")});
    if (gNest) {
        // Cleared before the nested call because the inner dialog runs this same procedure and
        // would otherwise open another one without end.
        gNest = false;
        EXPECT_EQ(RunDialog(rec, "UNDOPARAM", TestDialog, 2), 12);
        gSeen.push_back({rec, param->value, rec->modalDialogOpen, rec->modalDialogDepth, 0});
    }
    // The record is not used after this point; the result below comes from param alone.
    if (gCloseControl) DestroyWindow(rec->hWnd);
    // Adding 10 keeps the result apart from IDOK (1) and IDCANCEL (2), so a matching number shows
    // that the value reached the procedure and the result came back: 5 gives 15.
    EndDialog(dialog, 10 + param->value);
    return TRUE;
}

class DialogRunnerUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        gSeen.clear();
        gAnimated = nullptr;
        gNest = gCloseControl = false;
        // Comes after the base SetUp so that calls logged there do not count.
        ClearCallLog();
    }
    void TearDown() override {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    HWND window = nullptr;
};

TEST_F(DialogRunnerUnit, FocusAndCaretComeBackAfterTheDialog) {
    window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    BoxRecorder dialogs(IDCANCEL);
    EXPECT_EQ(RunDialog(rec, "FILEPARAM", TestDialog, 5), 15);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].instance, rec);
    EXPECT_EQ(gSeen[0].value, 5);
    EXPECT_EQ(gSeen[0].open, 1);
    EXPECT_EQ(rec->modalDialogOpen, 0);
    EXPECT_EQ(rec->modalDialogDepth, 0);
    // GetGUIThreadInfo fails unless the first member holds the structure's size.
    GUITHREADINFO info = {sizeof info};
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndFocus, window);
    EXPECT_EQ(info.hwndCaret, window);
    EXPECT_EQ(rec->caretShown, 1);
}

// The outer dialog is still open when the inner one ends.
TEST_F(DialogRunnerUnit, NestedDialogsKeepTheFlagUntilTheOuterOneEnds) {
    window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    BoxRecorder dialogs(IDCANCEL);
    gNest = true;
    // The outer dialog has value 1 and returns 11, the inner has 2 and returns 12. gSeen gets
    // three entries: outer start, inner start, and the outer again once the inner has ended.
    EXPECT_EQ(RunDialog(rec, "FILEPARAM", TestDialog, 1), 11);
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[0].depth, 1);
    EXPECT_EQ(gSeen[1].depth, 2) << "the inner dialog";
    EXPECT_EQ(gSeen[2].depth, 1) << "back in the outer dialog";
    EXPECT_EQ(gSeen[2].open, 1);
    EXPECT_EQ(rec->modalDialogOpen, 0);
    EXPECT_EQ(rec->modalDialogDepth, 0);
}

TEST_F(DialogRunnerUnit, AnimationsStandStillWhileADialogIsOpen) {
    window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    FontEntry saved = rec->fontTable[2];
    int savedCount = rec->totalFonts;
    // Makes index 2 the last counted entry, matching the + 2 in the timer id.
    rec->totalFonts = 3;
    rec->fontTable[2].inUse = 1;
    rec->fontTable[2].style = CSTYLE_PICTURE;
    rec->fontTable[2].anim = reinterpret_cast<AnimInfo*>(&saved);  // present, never read
    gAnimated = window;
    BoxRecorder dialogs(IDCANCEL);
    RunDialog(rec, "FILEPARAM", TestDialog, 0);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].ticks, 0);
    // The same message as during the dialog now counts one tick, which shows that the earlier zero
    // came from the open dialog and not from the made-up font entry.
    SendMessageA(window, WM_TIMER, TIMER_ANIMATION_BASE + 2, 0);
    EXPECT_EQ(CallCount("AnimationTimerTick"), 1) << "they go on afterwards";
    // Put back before TearDown closes the control, since anim points at a local variable that is
    // no AnimInfo.
    rec->fontTable[2] = saved;
    rec->totalFonts = savedCount;
}

TEST_F(DialogRunnerUnit, ControlClosedDuringTheDialogIsNotTouched) {
    window = CreateChild();
    ASSERT_NE(window, nullptr);
    BoxRecorder dialogs(IDCANCEL);
    gCloseControl = true;
    EXPECT_EQ(RunDialog(Record(window), "FILEPARAM", TestDialog, 3), 13);
    EXPECT_FALSE(IsWindow(window));
    // Keeps TearDown from closing a handle whose window is gone.
    window = nullptr;
}

TEST_F(DialogRunnerUnit, EveryTemplateIsAResource) {
    ASSERT_EQ(DIALOG_TEMPLATE_COUNT, 38);
    for (const char* name : kDialogTemplates)
        EXPECT_NE(FindResourceA(gModuleInstance, name, RT_DIALOG), nullptr) << name;
}

}  // namespace
