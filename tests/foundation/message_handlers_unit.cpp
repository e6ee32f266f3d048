/*
 * Drives a live child control with window messages and checks what each one does to the control's
 * instance record and to the log of called routines. A test first writes the starting state
 * straight into the record, then sends the message, then compares record fields and CallCount
 * totals. SendMessageA returns after the handler has run, so the results can be read at once. The
 * counts add up from the last ClearCallLog, so a test either clears the log before a step or
 * expects a running total.
 */
#include <windows.h>
// The window system's header comes first.
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "foundation/call_log.h"
#include "foundation/commands.h"
#include "tests/foundation/control_unit.h"

namespace {

class MessageHandlersUnit : public UnitControlTest {
protected:
    // The log is cleared last so that calls made while the control is created do not count in the
    // tests. If creation fails, the assertion ends SetUp and the test body is skipped, but
    // TearDown still runs.
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ClearCallLog();
    }
    void TearDown() override {
        // The window is null after a failed SetUp and may already be gone after a test, so both
        // are checked. The control is closed before the base fixture takes down what it set up.
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }
    // Writes the block straight into the record without going through any selection code, so a
    // test can set up states such as an empty block, where begin and end are equal.
    void CharBlock(int begLine, int begCol, int endLine, int endCol) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = begLine;
        rec->hilightBegCol = begCol;
        rec->hilightEndLine = endLine;
        rec->hilightEndCol = endCol;
    }
    HWND window = nullptr;
    // Borrowed from the control: the fixture never frees it, and it is fetched once per test in
    // SetUp.
    InstanceRecord* rec = nullptr;
};

// On releasing Shift, the block (0, 2) to (0, 2) is empty and becomes SEL_NONE, while (0, 2) to
// (0, 4) stays selected; stretching ends in both cases. Releasing 'A' changes nothing, even though
// its block is empty too.
TEST_F(MessageHandlersUnit, ShiftReleaseSettlesTheBlock) {
    struct Case {
        WPARAM key;
        int endCol;  // the block runs from (0, 2) to (0, endCol)
        int type;    // after the release
        int stretch;
    } cases[] = {{VK_SHIFT, 2, SEL_NONE, 0}, {VK_SHIFT, 4, SEL_CHAR_BLOCK, 0}, {'A', 2, SEL_CHAR_BLOCK, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.endCol);
        CharBlock(0, 2, 0, c.endCol);
        rec->stretchHilight = 1;
        ClearCallLog();
        SendMessageA(window, WM_KEYUP, c.key, 0);
        EXPECT_EQ(rec->hilightType, c.type);
        EXPECT_EQ(rec->stretchHilight, c.stretch);
        EXPECT_EQ(CallCount("FixSelectionOrder"), c.key == VK_SHIFT ? 1 : 0);
    }
    // The last case leaves a block and a set stretchHilight behind, so both are reset before
    // TearDown closes the control.
    rec->hilightType = SEL_NONE;
    rec->stretchHilight = 0;
}

TEST_F(MessageHandlersUnit, ButtonReleaseEndsTheDrag) {
    rec->stretchHilight = 1;
    rec->cellSelectMode = 1;
    rec->trackMouseCursor = 0;
    rec->inputFontId = 5;
    // This flag decides what happens to inputFontId: the release that finds it set keeps the 5 and
    // clears the flag, so the next release below finds it clear and drops the format to -1.
    rec->paintState |= PSTATE_FOCUS_BY_CLICK;
    CharBlock(0, 1, 0, 1);
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(3, 4));
    EXPECT_EQ(rec->stretchHilight, 0);
    EXPECT_EQ(rec->cellSelectMode, 0);
    EXPECT_EQ(rec->trackMouseCursor, 1);
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "an empty block is dropped";
    EXPECT_EQ(rec->inputFontId, 5) << "the click that brought the focus keeps the typing format";
    EXPECT_EQ(rec->paintState & PSTATE_FOCUS_BY_CLICK, 0u);
    EXPECT_EQ(CallCount("SetMouseCursor"), 1) << "the shape is set again";

    // An object index of 0 or more means an object is being dragged; -1 means none.
    rec->curDragObject = 3;
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(rec->curDragObject, -1);
    EXPECT_EQ(rec->inputFontId, -1);

    rec->textDragging = 1;
    CharBlock(0, 1, 0, 1);
    // Without this the count would also cover the two releases above, and it should speak for this
    // drop alone.
    ClearCallLog();
    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(CallCount("DropDraggedBlock"), 1);
    EXPECT_EQ(rec->textDragging, 0) << "the drop ends the drag";
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "and clears the selection";
}

TEST_F(MessageHandlersUnit, FocusChanges) {
    // Cleared first, so that finding it set afterwards proves that WM_SETFOCUS set it.
    rec->paintState &= ~PSTATE_FOCUS_BY_CLICK;
    SendMessageA(window, WM_SETFOCUS, 0, 0);
    EXPECT_NE(rec->paintState & PSTATE_FOCUS_BY_CLICK, 0u);

    rec->pictHandlesShown = rec->frameHandlesShown = rec->pictureSelected = 1;
    rec->selectedObject = 2;
    SendMessageA(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(rec->pictHandlesShown, 0);
    EXPECT_EQ(rec->frameHandlesShown, 0);
    EXPECT_EQ(rec->pictureSelected, 0);
    EXPECT_EQ(rec->selectedObject, 0);
    EXPECT_EQ(rec->caretShown, 0);
    // The log was last cleared in SetUp, so this single call is the total for gaining and losing
    // the focus together.
    EXPECT_EQ(CallCount("FreeDragObjects"), 1);
}

TEST_F(MessageHandlersUnit, ScrollBarsMoveTheViewAndKeepTheCursor) {
    struct Case {
        UINT message;
        WORD request;
        const char* routine;
    } cases[] = {
        {WM_VSCROLL, SB_LINEUP, "ScrollLineUp"},
        {WM_VSCROLL, SB_LINEDOWN, "ScrollLineDown"},
        {WM_VSCROLL, SB_PAGEUP, "PageUp"},
        {WM_VSCROLL, SB_PAGEDOWN, "PageDown"},
        {WM_VSCROLL, SB_THUMBPOSITION, "VScrollThumbTrack"},
        {WM_HSCROLL, SB_LINELEFT, "ScrollLeftStep"},
        {WM_HSCROLL, SB_LINERIGHT, "ScrollRightStep"},
        {WM_HSCROLL, SB_PAGELEFT, "ScrollLeftStep"},
        {WM_HSCROLL, SB_PAGERIGHT, "ScrollRightStep"},
        {WM_HSCROLL, SB_THUMBPOSITION, "ScrollHorizontal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.routine);
        ClearCallLog();
        // Set again for each request, since the scroll before it has already cleared the
        // selection.
        rec->pictureSelected = 1;
        rec->cursorLive = 1;  // the previous scroll saved it
        // The low word carries the request and the high word the thumb position, here 500. Only
        // the thumb requests have a use for the position; the others get it as well.
        SendMessageA(window, c.message, MAKEWPARAM(c.request, 500), 0);
        EXPECT_EQ(CallCount("SaveCursorPos"), 1);
        EXPECT_EQ(CallCount(c.routine), 1);
        EXPECT_EQ(rec->pictureSelected, 0);
    }
}

// The log is not cleared between the steps, so each count is a running total over the tracking
// messages sent so far.
TEST_F(MessageHandlersUnit, ThumbTrackingShowsThePageTip) {
    SendMessageA(window, WM_VSCROLL, SB_THUMBTRACK, 0);
    // Counts cannot be negative, so a sum of 0 means that neither routine ran.
    EXPECT_EQ(CallCount("ShowScrollPageTip") + CallCount("VScrollThumbTrack"), 0) << "line mode";
    rec->scrollPageTip = 1;
    SendMessageA(window, WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(CallCount("ShowScrollPageTip"), 1);
    EXPECT_EQ(rec->pageTipShown, 1);
    SendMessageA(window, WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(rec->pageTipShown, 0);
    rec->flags2 |= FLAG2_LIVE_THUMB_SCROLL;
    SendMessageA(window, WM_VSCROLL, SB_THUMBTRACK, 0);
    EXPECT_EQ(CallCount("VScrollThumbTrack"), 1) << "the view follows the thumb";
    rec->pageBitmapWanted = 1;
    SendMessageA(window, WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(rec->pageBitmapWanted, 0);
}

TEST_F(MessageHandlersUnit, SavedCursorComesBackWithTheNextCommandOrCharacter) {
    for (UINT message : {UINT(WM_CHAR), UINT(WM_COMMAND)}) {
        // A cursorLive of 0 stands for a cursor position that was saved by a scroll and not yet
        // restored.
        rec->cursorLive = 0;
        ClearCallLog();
        SendMessageA(window, message, message == WM_CHAR ? 'a' : CMD_LINE_DOWN, 0);
        EXPECT_EQ(CallCount("RestoreCursorAfterCommand"), 1) << message;
        EXPECT_EQ(rec->cursorLive, 1);
    }
}

TEST_F(MessageHandlersUnit, MouseMovesAndClicks) {
    SetFocus(window);
    EXPECT_EQ(SendMessageA(window, WM_MOUSEMOVE, 0, 0), 0);
    EXPECT_EQ(CallCount("SetMouseCursor"), 1) << "the shape follows the mouse";
    // With trackMouseCursor at 0, a move with the left button held extends the selection instead
    // of only setting the cursor shape.
    rec->trackMouseCursor = 0;
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(CallCount("MouseDragSelect"), 1);
    rec->curDragObject = 1;
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, 0);
    EXPECT_EQ(CallCount("TrackDragObject"), 1);
    rec->curDragObject = -1;
    SendMessageA(window, WM_MOUSEMOVE, 0, 0);
    // Still 1 from the first drag: neither the move that tracked the drag object nor this one
    // without a button added a call.
    EXPECT_EQ(CallCount("MouseDragSelect"), 1) << "no button held";
    rec->trackMouseCursor = 1;

    EXPECT_EQ(SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0), 0);
    EXPECT_EQ(CallCount("HandleButtonDown"), 1);
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(CallCount("SelectCurWord"), 1);
    // Any double-click that arrives while a scroll direction is set must leave the word selection
    // alone; a blank means that no scrolling is going on.
    rec->autoScrollDir = 'B';
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
    EXPECT_EQ(CallCount("SelectCurWord"), 1) << "not while scrolling";
    rec->autoScrollDir = ' ';
}

TEST_F(MessageHandlersUnit, WakeUpWaitsForAPendingInvalidation) {
    rec->paintState |= PSTATE_INVALIDATION_PENDING;
    // The total of 0 shows that the pending flag also holds back the call from the after-message
    // work, so both calls counted below belong to the second message.
    EXPECT_EQ(SendMessageA(window, WM_CTL_WAKEUP, 0, 0), 0);
    EXPECT_EQ(CallCount("OleIdleHook"), 0);
    rec->paintState &= ~PSTATE_INVALIDATION_PENDING;
    SendMessageA(window, WM_CTL_WAKEUP, 0, 0);
    EXPECT_EQ(CallCount("OleIdleHook"), 2) << "the hook, then the after-message work's";
}

TEST_F(MessageHandlersUnit, DroppedFilesAndInputMethodCharacters) {
    // The name list needs 7 bytes: 5 for the name, its terminator and the extra null that ends the
    // list. Zeroed memory leaves fWide at 0, which marks the names as ANSI.
    HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + 8);
    auto* files = static_cast<DROPFILES*>(GlobalLock(drop));
    // pFiles is the offset of the name list from the start of the structure, so the names must be
    // copied to exactly this place.
    files->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), "a.bmp\0\0", 7);
    GlobalUnlock(drop);
    // The handler takes over the memory, so the test must not free it; the size of 0 below
    // confirms that the handle is no longer valid.
    SendMessageA(window, WM_DROPFILES, WPARAM(drop), 0);
    EXPECT_EQ(CallCount("VyrInsertDragObject"), 1);
    EXPECT_EQ(GlobalSize(drop), 0u) << "the drop handle is released";
    SendMessageA(window, WM_IME_CHAR, 0x8140, 0);
    EXPECT_EQ(CallCount("InsertImeChar"), 1);
}

TEST_F(MessageHandlersUnit, FrameClickTakesTheFocus) {
    // The focus is moved to the host first; otherwise the control might already have it and the
    // check would prove nothing.
    SetFocus(host.window());
    SendMessageA(window, WM_NCLBUTTONDOWN, HTBORDER, 0);
    EXPECT_EQ(GetFocus(), window);
}

}  // namespace
