/*
 * Carries out the window messages of a control: HandleMessage switches on the message number,
 * answers short cases in place and passes the others to a handler. A handler ends with a fixed
 * result through Returns, with the result of default processing, or with ENDS_NORMALLY. What spans
 * several messages lives in the instance record, so a mouse drag runs from the button press
 * through the moves and timer ticks to the release, which resets the state. Some calls can end the
 * instance while a handler is still running, so handlers ask m.alive() after such calls and leave
 * with 0 when it is gone.
 */
#include <windowsx.h>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/menu_state.h"
#include "foundation/notifications.h"
#include "foundation/vyr.h"
#include "foundation/window_proc.h"
#include "interchange/interchange.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "print/print.h"

namespace {

// Makes a dialog box leave the arrows and all other keys, Tab and Enter among them, to the control
// instead of using them to move between its items.
constexpr LRESULT DIALOG_CODE = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;  // 0x85
constexpr int LAST_CONTROL_CODE = 26;  // typed codes up to this one insert nothing
// Lies above LAST_CONTROL_CODE, so OnChar needs a separate case to keep Escape out of the text.
constexpr WPARAM CHAR_ESCAPE = 27;

// Tests the window's own style; the Win32 function of the same name takes two windows and asks how
// they are related.
bool IsChild(HWND window) { return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0; }

MessageResult Default(const MessageContext& m) {
    return Returns(DefaultMessage(m.window, m.message, m.wParam, m.lParam));
}

void UpdateCaretIfHidden(InstanceRecord* rec) {
    if (!rec->caretShown && IsCaretAllowed(rec)) UpdateCaret(rec);
}

bool EmptyCharBlock(const InstanceRecord* rec) {
    return rec->hilightType == SEL_CHAR_BLOCK && rec->hilightBegLine == rec->hilightEndLine &&
           rec->hilightBegCol == rec->hilightEndCol;
}

// Ends selection stretching: a character block gets its ends in order and
// an empty one is dropped.  True when a block was dropped.
bool SettleCharBlock(InstanceRecord* rec) {
    if (rec->hilightType != SEL_CHAR_BLOCK) return false;
    FixSelectionOrder(rec);
    // False covers two outcomes, no character block at all and a block that is kept, and the kept
    // one may have had its ends swapped.
    if (!EmptyCharBlock(rec)) return false;
    rec->hilightType = SEL_NONE;
    return true;
}

// A posted-message queue holds at most this many messages: finding more
// means that another thread keeps posting, and the removal stops there.
constexpr int MOST_QUEUED_MESSAGES = 10000;

// Drops the messages without dispatching them. The range includes both ends, so passing WM_TIMER
// twice names that one message.
void RemoveQueued(HWND window, UINT first, UINT last) {
    MSG msg;
    for (int n = 0; n < MOST_QUEUED_MESSAGES && PeekMessageA(&msg, window, first, last, PM_REMOVE | PM_NOYIELD); ++n) {
    }
}

// Scrolling moves the view and leaves the cursor in place.
void BeforeScroll(InstanceRecord* rec) {
    // Saved only while the cursor is live. After that, further scrolling leaves the saved position
    // alone, and OnChar goes back to it before it inserts.
    if (rec->cursorLive) SaveCursorPos(rec);
    // The call is a toggle, so without the test it would show handles that were hidden.
    if (rec->pictHandlesShown) TogglePictureHandles(rec);
    rec->pictureSelected = 0;
}

MessageResult OnDestroy(MessageContext& m) {
    // closing tells CloseVyr not to destroy the window a second time.
    if (!m.rec->closing) {
        // Set before the call, so that a WM_DESTROY arriving while CloseVyr runs does not close a
        // second time.
        m.rec->closing = 1;
        CloseVyr(m.window, 1);
    }
    // The record is not read after CloseVyr, which may have released it.
    return Returns(0);
}

MessageResult OnSetFocus(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    UpdateCaret(rec);
    if (IsChild(m.window)) {
        if (HWND parent = GetParent(m.window)) BringWindowToTop(parent);
        // The flag holds back only the control itself; its parent is raised either way.
        if (!(rec->flags & FLAG_NO_BRING_TO_TOP)) BringWindowToTop(m.window);
    }
    if ((rec->flags & FLAG_MDI_ACTIVATE) && rec->mdiClient && rec->mdiChildFrame)
        SendMessageA(rec->mdiClient, WM_MDIACTIVATE, WPARAM(rec->mdiChildFrame), 0);
    // SendMessageA returns only after the MDI client has handled the activation, and the instance
    // can end meanwhile, so the record is written only after this test.
    if (!m.alive()) return Returns(0);
    // Set on every gain of focus, whatever caused it. The next OnLButtonUp clears it and, for that
    // one release, leaves inputFontId as it is.
    rec->paintState |= PSTATE_FOCUS_BY_CLICK;
    return Default(m);
}

MessageResult OnKillFocus(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    RemoveCaret(rec);
    if (rec->pictHandlesShown) TogglePictureHandles(rec);
    if (rec->frameHandlesShown) ToggleFrameHandles(rec);
    rec->pictureSelected = 0;
    rec->selectedObject = 0;
    FreeDragObjects(rec, 1, 3);
    return Default(m);
}

MessageResult OnPaint(MessageContext& m) {
    HandlePaint(m.rec);
    if (!m.alive()) return Returns(0);
    UpdateCaretIfHidden(m.rec);
    return ENDS_NORMALLY;
}

MessageResult OnSetCursor(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    // The shape itself is chosen on WM_MOUSEMOVE.
    if (LOWORD(m.lParam) == HTCLIENT && (GetFocus() == m.window || rec->hyperlinkCursor) && !rec->printPreview)
        return Returns(1);
    // Borders, scroll bars and print preview get the system's cursor. The 1 returned above stops
    // default processing from putting the class cursor back on every move.
    return Default(m);
}

MessageResult OnNcButtonDown(MessageContext& m) {
    // Windows does not move the focus for a click on a child's scroll bar or border. SetFocus
    // sends its messages before it returns, hence the test that follows.
    if (IsChild(m.window) && GetFocus() != m.window) SetFocus(m.window);
    if (!m.alive()) return Returns(0);
    return Default(m);
}

MessageResult OnKeyUp(MessageContext& m) {
    // WM_KEYUP reports VK_SHIFT for the left and the right key alike.
    if (m.wParam != VK_SHIFT) return Default(m);
    m.rec->stretchHilight = 0;
    SettleCharBlock(m.rec);
    return ENDS_NORMALLY;
}

MessageResult OnChar(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    if (!m.editable) return ENDS_NORMALLY;
    UpdateCaretIfHidden(rec);
    // A typed character goes where the cursor was before the view scrolled away.
    if (!rec->cursorLive && !rec->printPreview) RestoreCursorAfterCommand(rec, 0);
    WPARAM code = m.wParam;
    switch (code) {
        case 8:
            DeletePrevChar(rec);
            break;
        case 9:
            InsertTabChar(rec);
            break;
        case 13:
            InsertParaBreak(rec);
            break;
        case CHAR_ESCAPE:
            break;
        default:
            if ((code & 0xFF) > LAST_CONTROL_CODE) InsertTypedChar(rec, int(code & 0xFF), 0);
            break;
    }
    return ENDS_NORMALLY;
}

// A tick only for a picture of the table that is in use and animated; a timer
// id that names no such picture is ignored.
bool AnimatedPicture(const InstanceRecord* rec, UINT timerId) {
    // Unsigned, so an id below the base wraps to a huge number, but the next line rejects that id
    // before the index is used. Otherwise base + 3 names fontTable[3].
    UINT id = timerId - TIMER_ANIMATION_BASE;
    if (timerId < TIMER_ANIMATION_BASE || !rec->fontTable || id >= UINT(rec->totalFonts)) return false;
    const FontEntry& entry = rec->fontTable[id];
    return entry.inUse && (entry.style & CSTYLE_PICTURE) && entry.anim;
}

MessageResult OnTimer(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    UINT id = UINT(m.wParam);
    bool stopped = (rec->flags2 & FLAG2_STOP_TIMERS) != 0;
    if (id == TIMER_REPAGINATE) {
        if (stopped) return Returns(0);
        // Ticks already queued for this window, whatever their id, must go first, or the peek
        // below would take one of them for waiting work and put repagination off.
        RemoveQueued(m.window, WM_TIMER, WM_TIMER);
        MSG msg;
        // The null window makes this look at every window of the thread, so pending input for any
        // of them comes before repagination. PM_NOREMOVE leaves the message in the queue.
        bool waiting = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_NOYIELD) != 0;
        if (!waiting && !(rec->flags2 & FLAG2_NO_BACKGROUND_REPAGINATE)) {
            gAfterMessageServices.repaginate(rec, 1, 0, 0, 1);
            if (!m.alive()) return Returns(0);
        }
        // Ticks that came due during repagination are dropped, so that it does not start again at
        // once.
        RemoveQueued(m.window, WM_TIMER, WM_TIMER);
    } else if (id == TIMER_DRAG_SCROLL) {
        // A timer message brings no current mouse position in its parameters, so it is fetched and
        // turned into client coordinates. This branch does not look at stopped: FLAG2_STOP_TIMERS
        // leaves drag scrolling running.
        POINT point = {};
        GetCursorPos(&point);
        ScreenToClient(m.window, &point);
        MouseDragSelect(rec, MAKELPARAM(point.x, point.y));
    } else if (!stopped && AnimatedPicture(rec, id)) {
        // Receives the whole timer id, base included, not the table index.
        AnimationTimerTick(rec, int(id));
    }
    return Returns(0);
}

MessageResult OnHScroll(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    BeforeScroll(rec);
    switch (LOWORD(m.wParam)) {
        case SB_LINELEFT:
            ScrollLeftStep(rec, 0);
            break;
        case SB_LINERIGHT:
            ScrollRightStep(rec, 0);
            break;
        case SB_PAGELEFT:
            ScrollLeftStep(rec, 1);
            break;
        case SB_PAGERIGHT:
            ScrollRightStep(rec, 1);
            break;
        case SB_THUMBPOSITION:
            // The view moves when the thumb is let go; SB_THUMBTRACK has no case here and is
            // ignored.
            if (!rec->printPreview) ScrollHorizontal(rec, 0, HIWORD(m.wParam));
            break;
        default:
            break;
    }
    return ENDS_NORMALLY;
}

MessageResult OnVScroll(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    BeforeScroll(rec);
    switch (LOWORD(m.wParam)) {
        case SB_LINEUP:
            ScrollLineUp(rec);
            break;
        case SB_LINEDOWN:
            ScrollLineDown(rec);
            break;
        case SB_PAGEUP:
            PageUp(rec, 0);
            break;
        case SB_PAGEDOWN:
            PageDown(rec, 0);
            break;
        case SB_THUMBPOSITION:
            VScrollThumbTrack(rec, m.wParam, m.lParam);
            break;
        case SB_THUMBTRACK:
            // Without live scrolling the view stays put while the thumb moves and at most a page
            // tip is drawn. pageTipShown then makes SB_ENDSCROLL repaint the window over the tip.
            if (rec->flags2 & FLAG2_LIVE_THUMB_SCROLL) {
                VScrollThumbTrack(rec, m.wParam, m.lParam);
            } else if (rec->scrollPageTip && !rec->printPreview) {
                ShowScrollPageTip(rec, rec->hdcWindow, HIWORD(m.wParam));
                rec->pageTipShown = 1;
            }
            break;
        case SB_ENDSCROLL:
            // The two flags are cleared only after the painting, so PaintWindow still finds them
            // set.
            if (rec->pageTipShown || rec->pageBitmapWanted) PaintWindow(rec);
            if (!m.alive()) return Returns(0);
            rec->pageTipShown = 0;
            rec->pageBitmapWanted = 0;
            break;
        default:
            break;
    }
    return ENDS_NORMALLY;
}

MessageResult OnInitMenu(MessageContext& m) {
    HMENU menu = reinterpret_cast<HMENU>(m.wParam);
    // Other menus, such as one the host owns, are left alone. The message arrives before the menu
    // is shown, so its items appear in their current state.
    if (menu && menu == gMenu && m.rec->showMenu) UpdateMenuState(m.rec, menu);
    return ENDS_NORMALLY;
}

// F1 on a highlighted item: Enter chooses it, and the command shows its help instead of running.
MessageResult OnEnterIdle(MessageContext& m) {
    // The high bit tells whether the key is down; the low bit only flips with each press, so the
    // bare value would not do.
    if (m.wParam == MSGF_MENU && (GetKeyState(VK_F1) & 0x8000)) {
        m.rec->helpContextPending = 1;
        PostMessageA(m.window, WM_KEYDOWN, VK_RETURN, 0);
    }
    return ENDS_NORMALLY;
}

MessageResult OnMouseMove(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    if (rec->trackMouseCursor || rec->textDragging) {
        if (GetFocus() == m.window || rec->hyperlinkCursor) SetMouseCursor(rec, m.lParam, 0);
        // Without a text drag only the cursor shape was wanted. A drag goes on and captures the
        // mouse, so that moves outside the window still arrive and can scroll the view.
        if (!rec->textDragging) return Returns(0);
        SetCapture(m.window);
        if (!AutoScrollDrag(rec, m.lParam)) return Returns(0);
    } else if (m.wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) {
        // A negative curDragObject means that no object is being dragged, so the move extends the
        // selection. For an object the coordinates are taken as signed, since a captured mouse can
        // be left of the window: -5 stays -5 instead of becoming 65531.
        if (rec->curDragObject < 0)
            MouseDragSelect(rec, m.wParam, m.lParam, 0);
        else
            TrackDragObject(rec, POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)});
    }
    return ENDS_NORMALLY;
}

MessageResult OnLButtonDown(MessageContext& m) {
    int pressed = HandleButtonDown(m.rec, m.editable ? 1 : 0, m.lParam);
    if (!m.alive()) return Returns(0);
    // A press that HandleButtonDown reports as 0, or that leaves an object being dragged, ends
    // with 1 instead.
    if (pressed && m.rec->curDragObject < 0) return ENDS_NORMALLY;
    return Returns(1);
}

MessageResult OnLButtonUp(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    rec->cellSelectMode = 0;
    rec->stretchHilight = 0;
    KillScrollTimer(rec);
    // A text drag leaves the block as it is, because that block is what DropDraggedBlock is about
    // to move.
    bool droppedEmpty = !rec->textDragging && SettleCharBlock(rec);
    rec->trackMouseCursor = 1;
    // Sends WM_CAPTURECHANGED before it returns if the mouse was captured, so other code can run
    // here.
    ReleaseCapture();
    if (!m.alive()) return Returns(0);
    if (rec->curDragObject < 0) {
        if (rec->textDragging)
            DropDraggedBlock(rec, m.lParam);
        else if (droppedEmpty || (rec->hilightType != SEL_NONE && !rec->pictHandlesShown))
            PaintWindow(rec);
    } else {
        PaintWindow(rec);
        rec->curDragObject = -1;
    }
    if (!m.alive()) return Returns(0);
    SetMouseCursor(rec, m.lParam, 0);
    // A click that brought the focus keeps the format typed text was to get.
    if (rec->paintState & PSTATE_FOCUS_BY_CLICK)
        rec->paintState &= ~PSTATE_FOCUS_BY_CLICK;
    else
        rec->inputFontId = -1;
    return ENDS_NORMALLY;
}

MessageResult OnLButtonDblClk(MessageContext& m) {
    // A direction of 0 is a control that was never pressed in: no auto-scroll either.
    if (m.rec->autoScrollDir == ' ' || m.rec->autoScrollDir == 0) SelectCurWord(m.rec);
    return ENDS_NORMALLY;
}

MessageResult OnWakeUp(MessageContext& m) {
    if (m.rec->paintState & PSTATE_INVALIDATION_PENDING) return Returns(0);
    OleIdleHook(m.rec);
    return ENDS_NORMALLY;
}

}  // namespace

MessageResult HandleMessage(MessageContext& m) {
    InstanceRecord* rec = m.rec;
    switch (m.message) {
        case WM_DESTROY:
            return OnDestroy(m);
        case WM_SETFOCUS:
            return OnSetFocus(m);
        case WM_KILLFOCUS:
            return OnKillFocus(m);
        case WM_PAINT:
            return OnPaint(m);
        case WM_CLOSE:
            // With userCanClose at 0 the request is swallowed. It never reaches default
            // processing, which would destroy the window.
            if (rec->userCanClose) CloseVyr(m.window, 0);
            return Returns(0);
        case WM_QUERYENDSESSION:
            // The session may end only when the control closed.
            return Returns(CloseVyr(m.window, 0));
        case WM_ERASEBKGND:
            // The next repaint erases; the system does not.
            if (!rec->drawingEmbeddedWindow && !rec->placingControl) rec->eraseBackground = 1;
            // 0 tells the system that the background is still to be erased.
            return Returns(0);
        case WM_WININICHANGE:
        case WM_DEVMODECHANGE:
            // Either message can mean that the printer setup of the system changed, so the printer
            // is set again with no particular one named.
            VyrSetPrinter(m.window, nullptr, nullptr, nullptr, nullptr);
            return Returns(1);
        case WM_SETCURSOR:
            return OnSetCursor(m);
        case WM_GETDLGCODE:
            return Returns(DIALOG_CODE);
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
            return OnNcButtonDown(m);
        case WM_KEYUP:
            return OnKeyUp(m);
        case WM_CHAR:
            return OnChar(m);
        case WM_COMMAND:
            return HandleCommand(m);
        case WM_TIMER:
            return OnTimer(m);
        case WM_HSCROLL:
            return OnHScroll(m);
        case WM_VSCROLL:
            return OnVScroll(m);
        case WM_INITMENU:
            return OnInitMenu(m);
        case WM_ENTERIDLE:
            return OnEnterIdle(m);
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            // Embedded controls are coloured by the host.
            return Returns(SendParentMessage(rec, m.message, m.wParam, m.lParam, 0));
        case WM_MOUSEMOVE:
            return OnMouseMove(m);
        case WM_LBUTTONDOWN:
            return OnLButtonDown(m);
        case WM_LBUTTONUP:
            return OnLButtonUp(m);
        case WM_LBUTTONDBLCLK:
            return OnLButtonDblClk(m);
        case WM_DROPFILES:
            VyrInsertDragObject(rec, reinterpret_cast<HDROP>(m.wParam));
            return ENDS_NORMALLY;
        case WM_IME_CHAR:
            InsertImeChar(rec, m.wParam);
            return ENDS_NORMALLY;
        case WM_CTL_WAKEUP:
            return OnWakeUp(m);
        default:
            return Default(m);
    }
}
