/*
 * Drives a control through SendMessageA and the exported functions, then checks the return values,
 * the window's state and what the host received. The host fixture keeps two logs, notices and
 * WM_COMMAND messages, and Make clears the host after creation, so that a case sees what its own
 * messages caused. Once a callback is registered, notices go to its CallbackRecorder instead of
 * the host's log, while EN_CHANGE still reaches the parent as a command. Most cases use one child
 * of the host window; the later ones also put the control in a window of a foreign class and in an
 * MDI child.
 */
#include <vector>

#include "tests/foundation/callback_recorder.h"
#include "tests/foundation/control_fixture.h"

namespace {

// A child control of the host, closed at the end of the case.
class WindowProcTest : public ControlTest {
protected:
    // A case may have closed its control already and left the old handle in window, so IsWindow is
    // asked first. The base class tears down after the control is gone.
    void TearDown() override {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }

    // The style bits that the record's fields carry: read-only and the tool bar.
    HWND Make(DWORD style = 0) {
        // The style goes in twice, as window style bits and as the record's own fields. The member
        // holds the latest control only, so the loops end one control before they make the next.
        CreateParams p = ChildParams(style);
        p.readOnly = (style & VYR_READ_ONLY) != 0;
        p.showToolBar = (style & VYR_SHOW_TOOLBAR) != 0;
        window = VYR(CreateVyrWindow)(&p);
        host.clear();
        return window;
    }

    // The notices but those of focus changes, which other windows of the
    // desktop can bring at any time.
    std::vector<HostWindow::Notice> NoticesBesidesFocus() const {
        // Order is kept, so back() on the result is still the last notice of a message. Only
        // before-event notices with a focus code are dropped; other messages with the same wParam
        // stay.
        std::vector<HostWindow::Notice> out;
        for (const auto& n : host.notices())
            if (!(n.message == NOTIFY_BEFORE_EVENT &&
                  (n.wParam == VYR_EVENT_SETFOCUS || n.wParam == VYR_EVENT_KILLFOCUS)))
                out.push_back(n);
        return out;
    }
    // A before-event notice carries its event code in wParam and the event's value in lParam.
    std::vector<HostWindow::Notice> BeforeEvents(WPARAM code) const {
        std::vector<HostWindow::Notice> out;
        for (const auto& n : host.noticesOf({NOTIFY_BEFORE_EVENT}))
            if (n.wParam == code) out.push_back(n);
        return out;
    }

    // EN_CHANGE comes as an edit control sends it: the code in the high word of wParam and the
    // control's handle in lParam. Both are compared, so commands from another window are not
    // counted.
    int ChangeNotices() const {
        int count = 0;
        for (const auto& c : host.commands())
            if (HIWORD(c.wParam) == EN_CHANGE && c.lParam == LPARAM(window)) ++count;
        return count;
    }

    // The control of the current case; null means TearDown has nothing to close.
    HWND window = nullptr;
};

TEST_F(WindowProcTest, FixedAnswersOfTheWindowProcedure) {
    ASSERT_NE(Make(), nullptr);
    // 0x85 is DLGC_WANTCHARS (0x80) + DLGC_WANTALLKEYS (0x04) + DLGC_WANTARROWS (0x01).
    EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), 0x85) << "in a dialog the control gets every key";
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, WPARAM(GetDC(window)), 0), 0) << "the control erases itself";
    EXPECT_EQ(SendMessageA(window, WM_WININICHANGE, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_DEVMODECHANGE, 0, 0), 1);
    // The literal, WM_USER + 10, pins the number: a changed constant in the header fails here.
    EXPECT_EQ(WM_CTL_WAKEUP, 1034);
    SetFocus(window);
    // The low word of lParam is the hit-test code and the high word the mouse message. A result of
    // 1 stops any further processing of the cursor.
    EXPECT_EQ(SendMessageA(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1)
        << "the cursor shape is the control's in its client area";
}

TEST_F(WindowProcTest, PaintValidatesTheWindow) {
    ASSERT_NE(Make(), nullptr);
    InvalidateRect(window, nullptr, FALSE);
    // Without a pending update region the final check would pass even if WM_PAINT did nothing.
    ASSERT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    SendMessageA(window, WM_PAINT, 0, 0);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "an update region left standing repeats WM_PAINT";
}

// Typed codes: 8, 9 and 13 have their own keys (in an empty document Tab
// and Enter still insert, Backspace has nothing to remove); Escape and the
// other control codes insert nothing; everything else is typed (and so
// changes the document).
TEST_F(WindowProcTest, TypedCharactersThatInsertText) {
    // The table covers both sides of the byte range: 0xE9 is above ASCII and is typed, while 0x100
    // does not fit in a byte and is not.
    struct Case {
        WPARAM code;
        bool typed;
    } cases[] = {{'a', true}, {'Z', true}, {' ', true},    {0xE9, true}, {27, false}, {0, false}, {1, false},
                 {7, false},  {26, false}, {0x100, false}, {8, false},   {9, true},   {13, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Each code gets a fresh control, because the modification notice comes once until the
        // count is reset: on a reused control, 'Z' after 'a' would bring no notice and look
        // untyped.
        ASSERT_NE(Make(), nullptr);
        SendMessageA(window, WM_CHAR, c.code, 1);
        EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), c.typed ? 1u : 0u);
        VYR(CloseVyr)(window, 1);
    }
}

TEST_F(WindowProcTest, FirstModificationIsAnnouncedOnceUntilTheCountIsReset) {
    ASSERT_NE(Make(), nullptr);
    SendMessageA(window, WM_CHAR, 'a', 1);
    ASSERT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 1u);
    // The notice names the control in wParam and leaves lParam at 0, unlike EN_CHANGE below, which
    // has the handle in lParam.
    const auto modified = host.noticesOf({NOTIFY_MODIFIED})[0];
    EXPECT_EQ(modified.wParam, WPARAM(window));
    EXPECT_EQ(modified.lParam, 0);
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(host.commands()[0].wParam, MAKEWPARAM(GetDlgCtrlID(window), EN_CHANGE));
    EXPECT_EQ(host.commands()[0].lParam, LPARAM(window));

    SendMessageA(window, WM_CHAR, 'b', 1);
    // The wake-up runs the after-message work once more without input, so an announcement still
    // pending would show up here.
    SendMessageA(window, WM_CTL_WAKEUP, 0, 0);
    EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 1u) << "further changes are not announced";
    EXPECT_EQ(ChangeNotices(), 1);

    // The host's log is not cleared in between, so the counts go from 1 to 2 after the reset.
    VYR(VyrSetModify)(window, 0);
    SendMessageA(window, WM_CHAR, 'c', 1);
    EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 2u) << "a reset re-arms the notice";
    EXPECT_EQ(ChangeNotices(), 2);
}

TEST_F(WindowProcTest, ReadOnlyControlNeverAnnouncesAModification) {
    ASSERT_NE(Make(VYR_READ_ONLY), nullptr);
    SendMessageA(window, WM_CHAR, 'a', 1);
    // The count is also raised directly, since typing may change nothing in a read-only control;
    // the wake-up then gives the control its chance to announce it.
    VYR(VyrSetModify)(window, 1);
    SendMessageA(window, WM_CTL_WAKEUP, 0, 0);
    EXPECT_TRUE(host.noticesOf({NOTIFY_MODIFIED}).empty());
    EXPECT_EQ(ChangeNotices(), 0);
}

TEST_F(WindowProcTest, WakeUpRunsTheAfterMessageWork) {
    ASSERT_NE(Make(), nullptr);
    // The count is raised by the export and not by a typed character, so the announcement does not
    // depend on the WM_CHAR path.
    VYR(VyrSetModify)(window, 1);
    EXPECT_EQ(SendMessageA(window, WM_CTL_WAKEUP, 0, 0), 0);
    EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 1u);
    for (const auto& n : NoticesBesidesFocus())
        EXPECT_TRUE(n.message != NOTIFY_BEFORE_EVENT && n.message != NOTIFY_AFTER_EVENT) << "no event of its own";
}

TEST_F(WindowProcTest, BeforeEventCodesAndValues) {
    // The focus messages need the handle of another window, and the notice must pass that handle
    // on as its value.
    HWND other = host.window();
    // The first three fields are the message sent; code and value are the wParam and lParam
    // expected in its notice. Where the value comes from depends on the message: the low word of
    // wParam for commands and scrolls, all of wParam for characters and focus changes, lParam for
    // the mouse and sizes. For example, MAKEWPARAM(SB_LINEDOWN, 7) is 0x70001 and the notice
    // carries 1, without the scroll position 7.
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        WPARAM code;
        LPARAM value;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(CMD_SELECT_ALL, 0), 0, 1, CMD_SELECT_ALL},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 7), 0, 2, SB_LINEDOWN},
        {WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 7), 0, 3, SB_PAGERIGHT},
        {WM_CHAR, 'x', 1, 4, 'x'},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), 5, MAKELPARAM(5, 6)},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(7, 8), 6, MAKELPARAM(7, 8)},
        {WM_LBUTTONUP, 0, MAKELPARAM(9, 10), 7, MAKELPARAM(9, 10)},
        {WM_RBUTTONUP, 0, MAKELPARAM(11, 12), 8, MAKELPARAM(11, 12)},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(13, 14), 9, MAKELPARAM(13, 14)},
        {WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(15, 16), 10, MAKELPARAM(15, 16)},
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200), 11, MAKELPARAM(300, 200)},
        {WM_SETFOCUS, WPARAM(other), 0, 12, LPARAM(other)},
        {WM_KILLFOCUS, WPARAM(other), 0, 13, LPARAM(other)},
        {WM_MOUSEMOVE, 0, MAKELPARAM(17, 18), 14, MAKELPARAM(17, 18)},
    };
    ASSERT_NE(Make(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host.clear();
        SendMessageA(window, c.message, c.wParam, c.lParam);
        // At least one notice with the code is required and the first is compared, so a message
        // that brings further events does not fail its row.
        auto before = BeforeEvents(c.code);
        ASSERT_FALSE(before.empty());
        EXPECT_EQ(before[0].lParam, c.value);
    }
    host.clear();
    // A key sent this way passes no TranslateMessage, so no WM_CHAR follows it and the log stays
    // empty.
    SendMessageA(window, WM_KEYDOWN, 'Q', 0);
    SendMessageA(window, WM_NCHITTEST, 0, 0);
    SendMessageA(window, WM_TIMER, 12345, 0);
    EXPECT_TRUE(NoticesBesidesFocus().empty()) << "other messages are not events";
}

TEST_F(WindowProcTest, AfterEventFollowsCommandsScrollsAndCharacters) {
    // The kinds 1 to 4 equal the before-event codes of the same messages. A double click has a
    // before event, code 9, but no after event.
    struct Case {
        UINT message;
        WPARAM wParam;
        WPARAM kind;  // 0: no after-event notice
        LPARAM value;
    } cases[] = {
        {WM_COMMAND, MAKEWPARAM(CMD_LINE_DOWN, 0), 1, CMD_LINE_DOWN},
        {WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 2, SB_LINEUP},
        {WM_HSCROLL, MAKEWPARAM(SB_LINELEFT, 0), 3, SB_LINELEFT},
        {WM_CHAR, 'q', 4, 'q'},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, 0, 0},
        {WM_PAINT, 0, 0, 0},
    };
    ASSERT_NE(Make(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host.clear();
        SendMessageA(window, c.message, c.wParam, 0);
        auto after = host.noticesOf({NOTIFY_AFTER_EVENT});
        if (!c.kind) {
            EXPECT_TRUE(after.empty());
            continue;
        }
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0].wParam, c.kind);
        EXPECT_EQ(after[0].lParam, c.value);
        // For 'q' this also fixes the order against the modification notice, which must come
        // earlier. Focus notices are left out because one could arrive at any moment.
        EXPECT_EQ(NoticesBesidesFocus().back().message, UINT(NOTIFY_AFTER_EVENT)) << "the last notice of the message";
    }
}

TEST_F(WindowProcTest, CommandWithoutAHandlerGetsTheDefaultProcessing) {
    ASSERT_NE(Make(), nullptr);
    // These ids lie among the command numbers but have no handler. The host is still told of each
    // one before the control passes it on, and the missing after event shows that the message
    // ended there.
    for (int id : {607, 664, 665, 668, 669, 678, 679, 683, 684, 705, 709, 712, 714, 762, 799}) {
        SCOPED_TRACE(id);
        host.clear();
        EXPECT_EQ(SendMessageA(window, WM_COMMAND, WPARAM(id), 0), 0);
        EXPECT_EQ(BeforeEvents(VYR_EVENT_COMMAND).size(), 1u);
        EXPECT_TRUE(host.noticesOf({NOTIFY_AFTER_EVENT}).empty()) << "no after-message work";
    }
}

TEST_F(WindowProcTest, HostVetoesTheEventWhileItHandlesTheNotice) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    // Only character events are refused, so the command sent later shows whether the veto outlived
    // its event.
    recorder.veto = [](WPARAM code, LPARAM) { return code == VYR_EVENT_CHAR; };
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    // A vetoed message answers 1.
    EXPECT_EQ(SendMessageA(window, WM_CHAR, 'a', 1), 1);
    EXPECT_TRUE(recorder.of(NOTIFY_MODIFIED).empty()) << "the character was not typed";
    EXPECT_TRUE(recorder.of(NOTIFY_AFTER_EVENT).empty());

    recorder.calls.clear();
    SendMessageA(window, WM_COMMAND, CMD_LINE_DOWN, 0);
    EXPECT_EQ(recorder.commandsRun(), std::vector<int>{CMD_LINE_DOWN}) << "a veto lasts one event";
    // Nothing has cleared the host's log since Make, so this covers both messages above.
    EXPECT_TRUE(host.notices().empty()) << "the callback takes every notice";
}

TEST_F(WindowProcTest, CallbacksTakeTheNoticesButEnChangeGoesToTheParent) {
    struct Case {
        bool message;  // register as message callback, else as VBX callback
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ASSERT_NE(Make(), nullptr);
        CallbackRecorder recorder;
        if (c.message) {
            ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
            // The two kinds of callback are held apart: registering a message callback leaves the
            // VBX one null.
            EXPECT_EQ(VYR(VyrGetVbxCallback)(window), nullptr);
        } else {
            ASSERT_EQ(VYR(VyrRegisterVbxCallback)(window, CallbackRecorder::Callback), 1);
            EXPECT_EQ(VYR(VyrGetVbxCallback)(window), &CallbackRecorder::Callback);
        }
        SendMessageA(window, WM_CHAR, 'a', 1);
        ASSERT_EQ(recorder.of(NOTIFY_MODIFIED).size(), 1u);
        EXPECT_EQ(recorder.of(NOTIFY_MODIFIED)[0].control, window);
        EXPECT_EQ(recorder.of(NOTIFY_MODIFIED)[0].wParam, WPARAM(window));
        // The callback replaces the parent for notices only; EN_CHANGE is a WM_COMMAND and still
        // arrives there.
        EXPECT_TRUE(host.notices().empty());
        EXPECT_EQ(ChangeNotices(), 1);
        VYR(CloseVyr)(window, 1);
    }
}

TEST_F(WindowProcTest, MessageCallbackComesBeforeTheVbxCallbackAndNullRemovesIt) {
    ASSERT_NE(Make(), nullptr);
    CallbackRecorder recorder;
    // A distinctive answer, so that the colour request below can be seen to return the callback's
    // result and not a default.
    recorder.result = 77;
    // Both registrations use the same function, so a notice delivered to both would be recorded
    // twice.
    ASSERT_EQ(VYR(VyrRegisterVbxCallback)(window, CallbackRecorder::Callback), 1);
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, CallbackRecorder::Callback), 1);
    SendMessageA(window, WM_COMMAND, CMD_LINE_UP, 0);
    EXPECT_EQ(recorder.commandsRun().size(), 1u) << "one callback gets each notice";
    // Colour requests of embedded controls go to the host, whose answer is returned.
    EXPECT_EQ(SendMessageA(window, WM_CTLCOLORBTN, 0, 0), 77);

    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(window, nullptr), 1);
    ASSERT_EQ(VYR(VyrRegisterVbxCallback)(window, nullptr), 1);
    recorder.calls.clear();
    SendMessageA(window, WM_COMMAND, CMD_LINE_UP, 0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(host.noticesOf({NOTIFY_AFTER_EVENT}).size(), 1u) << "the parent again";
}

// The host may close the control while it handles any notice of the message
// in hand: the control stops at once and sends nothing more.
TEST_F(WindowProcTest, HostClosingTheControlInsideANoticeEndsTheMessage) {
    // Here message is what the host waits for before it closes the control, not what is sent:
    // every row types the same character. The EN_CHANGE row waits for WM_COMMAND, which the notice
    // hook sees as well.
    struct Case {
        const char* name;
        UINT message;
        DWORD style;
    } cases[] = {
        {"before event", NOTIFY_BEFORE_EVENT, 0},
        {"modified", NOTIFY_MODIFIED, 0},
        {"EN_CHANGE", WM_COMMAND, 0},
        {"tool bar update", NOTIFY_TOOLBAR_UPDATE, VYR_SHOW_TOOLBAR},
        {"after event", NOTIFY_AFTER_EVENT, 0},
    };
    for (const auto& c : cases) {
        for (bool destroy : {true, false}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(destroy ? "DestroyWindow" : "CloseVyr");
            ASSERT_NE(Make(c.style), nullptr);
            // Closing brings notices of its own, so the flag lets the hook act once and keeps it
            // from closing the control again from inside the close.
            bool closed = false;
            HWND control = window;
            // The hook holds references to locals of this loop and must be removed before they go
            // out of scope.
            host.onNotice([&](const HostWindow::Notice& n) {
                if (closed || n.message != c.message) return;
                closed = true;
                if (destroy)
                    DestroyWindow(control);
                else
                    VYR(CloseVyr)(control, 1);
            });
            // The bar tells the host only of a change: typed text turns bold.
            if (c.message == NOTIFY_TOOLBAR_UPDATE) VYR(SetVyrCharStyle)(window, CSTYLE_BOLD, 1, 0);
            // The control's window is destroyed while this call is still running, so the window
            // procedure returns through a control that no longer exists.
            SendMessageA(window, WM_CHAR, 'a', 1);
            host.onNotice(nullptr);
            EXPECT_TRUE(closed);
            EXPECT_FALSE(IsWindow(window));
            auto notices = host.notices();
            ASSERT_FALSE(notices.empty());
            EXPECT_EQ(notices.back().message, UINT(NOTIFY_CLOSING)) << "nothing after the close";
            // One closing notice is expected for either way of closing, DestroyWindow or CloseVyr.
            EXPECT_EQ(host.noticesOf({NOTIFY_CLOSING}).size(), 1u);
            // The handle is dead; null keeps TearDown from passing a stale value on.
            window = nullptr;
            host.clear();
        }
    }
}

TEST_F(WindowProcTest, CloseAndEndSessionAskAsTheHostAllows) {
    // A child control's host closes it itself.
    ASSERT_NE(Make(), nullptr);
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));

    CreateParams p = ChildParams();
    // This field lets WM_CLOSE close the control; the one above, made without it, stayed open.
    p.userCanClose = 1;
    window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    // An unsaved change gives the control a reason to ask.
    VYR(VyrSetModify)(window, 1);
    {
        // The recorder answers the message boxes that open during this block, first with Cancel.
        BoxRecorder boxes(IDCANCEL);
        EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
        EXPECT_EQ(boxes.boxes().size(), 1u) << "asks before closing";
        EXPECT_TRUE(IsWindow(window)) << "cancelled";
        // Cleared so that the count of 2 below covers exactly the two end-session queries, one
        // cancelled and one answered No.
        boxes.clear();
        EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, 0), 0) << "the session may not end";
        EXPECT_TRUE(IsWindow(window));
        boxes.setAnswer(IDNO);
        EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, 0), 1) << "closed: the session may end";
        EXPECT_EQ(boxes.boxes().size(), 2u);
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowProcTest, PreviewHandlesOnlyItsOwnCommandsAndThePageKeys) {
    ASSERT_NE(Make(), nullptr);
    // The command is a switch: it turns the preview on here, and the same command at the end of
    // the case turns it off.
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, CMD_PRINT_PREVIEW, 0), 0);
    EXPECT_EQ(VYR(VyrMenuSelect)(window, CMD_PRINT_PREVIEW), MF_CHECKED);
    EXPECT_TRUE(host.noticesOf({NOTIFY_AFTER_EVENT}).empty()) << "the preview command returns at once";

    host.clear();
    SendMessageA(window, WM_CHAR, 'a', 1);
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(SendMessageA(window, WM_COMMAND, CMD_SELECT_ALL, 0), 0);
    EXPECT_TRUE(NoticesBesidesFocus().empty()) << "typing, clicks and other commands are not handled";
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_COPY), MF_GRAYED);
    // Select All is enabled outside the preview, as the last check shows, so its grey state here
    // comes from the preview alone.
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_SELECT_ALL), MF_GRAYED);
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_PRINT_PREVIEW), MF_ENABLED);

    for (int id : {CMD_PAGE_UP, CMD_PAGE_DOWN}) {
        host.clear();
        SendMessageA(window, WM_COMMAND, WPARAM(id), 0);
        // The page commands run through the normal path even in the preview, after event included.
        EXPECT_EQ(host.noticesOf({NOTIFY_AFTER_EVENT}).size(), 1u) << id;
    }
    SendMessageA(window, WM_COMMAND, CMD_PRINT_PREVIEW, 0);
    EXPECT_EQ(VYR(VyrMenuSelect)(window, CMD_PRINT_PREVIEW), 0);
    EXPECT_EQ(VYR(VyrMenuEnable)(window, CMD_SELECT_ALL), MF_ENABLED);
}

// A host window of another class hears of events only through its callbacks;
// the first-modification notice and EN_CHANGE still go to the parent.
TEST_F(WindowProcTest, ForeignHostWindowThroughVbxProcessMessage) {
    HWND carrier = CreateForeignHost(VYR(VbxProcessMessage), host.window(), WS_CHILD | WS_VISIBLE);
    ASSERT_NE(carrier, nullptr);
    host.clear();
    // -1 is neither answer, so a call that left the flag unwritten would fail the check for 1.
    int handled = -1;
    EXPECT_EQ(VYR(VbxProcessMessage)(carrier, WM_GETDLGCODE, 0, 0, &handled), 0x85);
    EXPECT_EQ(handled, 1);
    VYR(VbxProcessMessage)(carrier, WM_KEYDOWN, 'Q', 0, &handled);
    EXPECT_EQ(handled, 0) << "the host does the default processing itself";

    // Sent to the window this time, so the message goes through the carrier's own window
    // procedure.
    SendMessageA(carrier, WM_CHAR, 'a', 1);
    EXPECT_TRUE(host.noticesOf({NOTIFY_BEFORE_EVENT, NOTIFY_AFTER_EVENT}).empty());
    EXPECT_EQ(host.noticesOf({NOTIFY_MODIFIED}).size(), 1u);
    int changes = 0;
    for (const auto& c : host.commands()) changes += HIWORD(c.wParam) == EN_CHANGE && c.lParam == LPARAM(carrier);
    EXPECT_EQ(changes, 1);

    // With a callback in place the before and after events appear, although none reached the
    // parent above.
    CallbackRecorder recorder;
    ASSERT_EQ(VYR(VyrRegisterMsgCallback)(carrier, CallbackRecorder::Callback), 1);
    SendMessageA(carrier, WM_COMMAND, CMD_LINE_DOWN, 0);
    EXPECT_EQ(recorder.commandsAnnounced(), std::vector<int>{CMD_LINE_DOWN});
    EXPECT_EQ(recorder.commandsRun(), std::vector<int>{CMD_LINE_DOWN});
    EXPECT_EQ(recorder.calls[0].control, carrier);
    // The control is closed first; the carrier, which the test created, is destroyed after it.
    EXPECT_EQ(VYR(CloseVyr)(carrier, 1), 1);
    DestroyWindow(carrier);
}

TEST_F(WindowProcTest, HostPointerAndCallbacksNeedAControl) {
    ASSERT_NE(Make(), nullptr);
    // Only the address matters here: the pointer read back must equal the one set.
    int cookie = 0;
    EXPECT_EQ(VYR(VyrGetParentPtr)(window), nullptr);
    EXPECT_EQ(VYR(VyrSetParentPtr)(window, &cookie), 1);
    EXPECT_EQ(VYR(VyrGetParentPtr)(window), &cookie);

    // A valid window that holds no control, so the calls below are refused for that reason and not
    // for a bad handle.
    HWND none = host.window();
    EXPECT_EQ(VYR(VyrSetParentPtr)(none, &cookie), 0);
    EXPECT_EQ(VYR(VyrGetParentPtr)(none), nullptr);
    EXPECT_EQ(VYR(VyrIgnoreCommand)(none), 0);
    EXPECT_EQ(VYR(VyrRegisterMsgCallback)(none, CallbackRecorder::Callback), 0);
    EXPECT_EQ(VYR(VyrRegisterVbxCallback)(none, CallbackRecorder::Callback), 0);
    EXPECT_EQ(VYR(VyrGetVbxCallback)(none), nullptr);
    EXPECT_EQ(VYR(VyrSetAccelHandle)(none, nullptr), 0);
    // The refused calls leave message 129 behind; it is read before the next call to the control.
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(VYR(VyrIgnoreCommand)(window), 1) << "outside a notice it has no effect";
}

// Does nothing, because the test needs only an address to register.
void CALLBACK NoPrinting(HWND, HWND) {}

TEST_F(WindowProcTest, PrintCallbackIsKeptForTheProcess) {
    // No window handle is passed, so the callback belongs to no particular control; null is
    // accepted with the same answer.
    EXPECT_EQ(VYR(VyrRegisterPrintCallback)(NoPrinting), 1);
    EXPECT_EQ(VYR(VyrRegisterPrintCallback)(nullptr), 1);
}

// A control in an MDI child activates that child when it gets the focus.
LRESULT CALLBACK FrameProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The client is looked up for each message because the frame gets its first ones during its
    // own creation, before the client exists; the lookup then gives null.
    HWND client = FindWindowExA(hWnd, nullptr, "MDIClient", nullptr);
    return DefFrameProcA(hWnd, client, message, wParam, lParam);
}

LRESULT CALLBACK MdiChildProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // MDI children need this default procedure instead of DefWindowProcA for their activation to
    // work.
    return DefMDIChildProcA(hWnd, message, wParam, lParam);
}

// WM_MDIACTIVATE sent to the client names the child to activate in wParam.
std::vector<WPARAM> gActivations;
WNDPROC gClientProc = nullptr;
LRESULT CALLBACK RecordingClientProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_MDIACTIVATE) gActivations.push_back(wParam);
    // Every message is passed on, so the client still carries out the activation that was
    // recorded.
    return CallWindowProcA(gClientProc, hWnd, message, wParam, lParam);
}

TEST_F(WindowProcTest, FocusActivatesTheMdiChildWhenTheHostAsks) {
    HINSTANCE self = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = FrameProc;
    wc.hInstance = self;
    wc.lpszClassName = "VyrTestMdiFrame";
    RegisterClassA(&wc);
    wc.lpfnWndProc = MdiChildProc;
    wc.lpszClassName = "VyrTestMdiChild";
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "VyrTestMdiFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400,
                                 nullptr, nullptr, self, nullptr);
    ASSERT_NE(frame, nullptr);
    CLIENTCREATESTRUCT ccs = {};
    HWND client = CreateWindowExA(0, "MDIClient", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 480, 360,
                                  frame, nullptr, self, &ccs);
    ASSERT_NE(client, nullptr);
    HWND child = CreateMDIWindowA("VyrTestMdiChild", "doc", WS_VISIBLE, 0, 0, 300, 250, client, self, 0);
    ASSERT_NE(child, nullptr);
    // The client is subclassed after the child exists, so the messages of the child's creation are
    // not recorded.
    gClientProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(client, GWLP_WNDPROC, LONG_PTR(RecordingClientProc)));

    CreateParams p = ChildParams();
    p.hwndParent = child;
    HWND control = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(control, nullptr);
    for (bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        // The second argument switches the flag named by the third on or off. The run without it
        // comes first and shows that focus alone activates nothing.
        VYR(VyrSetFlags)(control, flag ? 1 : 0, FLAG_MDI_ACTIVATE);
        gActivations.clear();
        // Sending the message directly runs the control's handler without a real focus change, so
        // an activation recorded here comes from the control.
        SendMessageA(control, WM_SETFOCUS, 0, 0);
        if (flag)
            EXPECT_EQ(gActivations, std::vector<WPARAM>{WPARAM(child)});
        else
            EXPECT_TRUE(gActivations.empty());
    }
    VYR(CloseVyr)(control, 1);
    // The original procedure goes back before the frame, and the client with it, is destroyed.
    SetWindowLongPtrA(client, GWLP_WNDPROC, LONG_PTR(gClientProc));
    DestroyWindow(frame);
}

}  // namespace
