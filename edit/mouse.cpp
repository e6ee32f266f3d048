/*
 * Turns mouse presses, moves and timer ticks into cursor positions and selections. MouseToTextPos
 * comes first: it leaves the line, column, object hit and scroll direction in the record, where
 * the press, drag and cursor-shape routines read them. A drag outside the text scrolls through
 * AutoScrollDrag, takes the scrolled cursor as the block's new end and arms a timer so that it
 * goes on without mouse moves. SetMouseCursor also decides cellSelectMode, which the next press
 * uses to select table cells. Some calls can end the life of the window or the record, so a test
 * follows them before the record is used again.
 */
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/motion.h"
#include "format/format.h"
#include "format/tab_sets.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "tables/tables.h"

// Mouse presses, drags and double clicks: positions under the mouse, drag
// selection with automatic scrolling, word selection, hot areas and the
// shape of the mouse cursor.

namespace {

constexpr WPARAM MOUSE_BUTTONS = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;


bool IsBlank(char c) { return c == ' ' || c == CHAR_TAB; }

// While a block is being stretched, MouseToTextPos ignores the ruler and the drag objects, so a
// drag across them goes on selecting.
bool Stretching(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE && rec->stretchHilight; }

// Answers for the point MouseToTextPos saw last. Outside page mode a point within textRect can
// still fail, when its line comes after the last painted one.
bool InsideText(const InstanceRecord* rec) { return rec->autoScrollDir == AUTOSCROLL_NONE; }

int DefaultLineHeight(InstanceRecord* rec) {
    const FontEntry* entry = FontAt(rec, 0);
    return entry && entry->height > 0 ? entry->height : 1;
}

// Columns outside the line give false, so callers may pass the column after the last character.
// True also means that FontAt found an entry for the character.
bool IsPictureAt(InstanceRecord* rec, int line, int col) {
    if (col < 0 || col >= LineLength(rec, line)) return false;
    const FontEntry* entry = FontAt(rec, GetCharFormatId(rec, line, col));
    return entry && (entry->style & CSTYLE_PICTURE);
}

bool MouseMessageQueued(HWND window) {
    MSG msg;
    // PM_NOREMOVE leaves the message for the normal loop. The range takes in moves and the
    // presses, releases and double clicks of the three buttons, but not the wheel.
    return PeekMessageA(&msg, window, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_NOREMOVE | PM_NOYIELD) != 0;
}

POINT DocPoint(const InstanceRecord* rec, int x, int y) {
    // From window to document coordinates: with textRect.top 20 and winOrgY 500, a y of 120 gives
    // 600.
    return POINT{x + rec->winOrgX - rec->textRect.left, y + rec->winOrgY - rec->textRect.top};
}

bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// What a step of automatic scrolling may change.
struct ViewState {
    int beginLine, curLine, curCol, winOrgX, winOrgY, partialScroll, curPage;
    bool operator==(const ViewState&) const = default;
};
ViewState ViewOf(const InstanceRecord* rec) {
    return {rec->beginLine, rec->curLine, rec->curCol, rec->winOrgX, rec->winOrgY, rec->partialScroll, rec->curPage};
}

// A drag goes on only while this control still holds the mouse with the
// left button down; a button released over another window, or a capture
// taken away, sends this control no message that would end it.
bool DragStillHeld(const InstanceRecord* rec) {
    // A null gLeftButtonHeld counts as a released button, so the drag ends rather than running on.
    return rec->hWnd && GetCapture() == rec->hWnd && gLeftButtonHeld && gLeftButtonHeld();
}

// One call scrolls a screen's worth at most; the next mouse move or timer
// tick goes on from there.
int StepsPerCall(const InstanceRecord* rec) {
    constexpr int MOST_STEPS = 500;  // whatever the view's fields say
    int steps;
    // Sideways the steps are average characters: a textWidth of 640 at 8 per character gives 80.
    // Other directions count rows, and the clamp leaves one step even in a window without rows.
    if (rec->autoScrollDir == AUTOSCROLL_LEFT || rec->autoScrollDir == AUTOSCROLL_RIGHT)
        steps = rec->textWidth / std::max(1, int(rec->textMetrics.tmAveCharWidth));
    else
        steps = rec->winHeightRows;
    return std::clamp(steps, 1, MOST_STEPS);
}

// In text mode the cursor may go on past every line; a drag held right of
// the text stops repeating at the end of the widest line shown.
bool PastWidestShownLine(InstanceRecord* rec) {
    if (rec->wordWrap || rec->autoScrollDir != AUTOSCROLL_RIGHT) return false;
    int last = std::min(gCursorGeometry.lastPaintedLine(rec), rec->totalLines - 1);
    // With no line shown this stays 0 and the scroll stops at once. With a widest line of 80
    // characters, column 79 still goes on and column 80 ends it.
    int widest = 0;
    for (int line = std::max(rec->beginLine, 0); line <= last; ++line) widest = std::max(widest, LineLength(rec, line));
    return rec->curCol >= widest;
}

bool PhysicalLeftButtonHeld() {
    // The asynchronous state is the button's own: the thread's key state does
    // not change while the scroll loop reads no messages.
    int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

// Makes one move in the direction MouseToTextPos found. Up and down, outside page mode, the
// distance chooses the speed: at a line height of 16, a pointer 15 pixels out moves a line and one
// 16 out moves a page. Page mode and sideways moves ignore the distance.
void AutoScrollStep(InstanceRecord* rec) {
    int lineHeight = DefaultLineHeight(rec);
    switch (rec->autoScrollDir) {
        case AUTOSCROLL_LEFT:
            ScrollColumnLeft(rec);
            break;
        case AUTOSCROLL_RIGHT:
            ScrollColumnRight(rec);
            break;
        case AUTOSCROLL_TOP:
            if (rec->pageMode)
                PageModeCursorUp(rec);
            else if (rec->autoScrollDist < lineHeight)
                ScrollLineUp(rec);
            else
                PageUp(rec, 0);
            break;
        case AUTOSCROLL_BOTTOM:
            if (rec->pageMode) {
                rec->curCommandId = 603;
                PageModeCursorDown(rec);
            } else if (rec->autoScrollDist < lineHeight) {
                ScrollLineDown(rec);
            } else {
                PageDown(rec, 0);
            }
            break;
        default:
            break;
    }
}

// Repaints the rows between two lines with the cursor moved over each, so
// that each row shows its part of the block.
void PaintRowsBetween(InstanceRecord* rec, int from, int to) {
    if (from > to) std::swap(from, to);
    // Both flags are set to 1 at the end whatever they held, so call this only for a block still
    // being stretched. The row loop also moves curLine, curRow and curCol; the caller must set
    // them afterwards.
    rec->stretchHilight = 0;
    rec->syncPagesEnabled = 0;
    if (rec->pageMode) {
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    } else {
        int savedCol = rec->curCol;
        for (int line = std::max(from, rec->beginLine); line <= to && line < rec->beginLine + rec->winHeightRows;
             ++line) {
            rec->curLine = line;
            rec->curRow = line - rec->beginLine;
            rec->curCol = std::min(savedCol, LineLength(rec, line));
            rec->paintFlag = PAINT_ROW;
            rec->rewrapScope = REWRAP_NONE;
            PaintWindow(rec);
        }
    }
    rec->stretchHilight = 1;
    rec->syncPagesEnabled = 1;
}

// Page mode: the select zone at the top of a first-row cell, and the page
// the mouse is over among the two shown.
void PageModeMouseZones(InstanceRecord* rec, int line, POINT doc, int pageSwitch) {
    const LineRecord* rl = LineAt(rec, line);
    int frame = GetLineFrame(rec, line);
    if (InsideText(rec) && rl && rl->cell > 0 && rec->cellTable && rl->cell < rec->cellCount && frame >= 0 &&
        rec->textFrameTable) {
        const CellRecord& cell = rec->cellTable[rl->cell];
        const TextFrame& box = rec->textFrameTable[frame];
        // With resY 96 the zone is 60 * 96 / 1440 = 4 pixels high. The bit is only set here, since
        // MouseToTextPos clears it beforehand; SetMouseCursor turns it into cellSelectMode.
        int zone = MulDiv(60, rec->resY, 1440);
        if (cell.firstLine == line && IsTableStartRow(rec, cell.row) && doc.x >= box.screenX &&
            doc.x < box.screenX + box.screenWidth && doc.y >= box.screenY && doc.y < box.screenY + zone)
            rec->paintState |= PSTATE_CELL_SELECT_ZONE;
    }
    if (!pageSwitch || !rec->pageTable || rec->firstShownPage < 0 || rec->firstShownPage >= rec->pageCount) return;
    int first = rec->firstShownPage;
    int height = rec->pageTable[first].screenHeight;
    // The first shown page ends at its screenHeight: with 1000, a y of 1001 goes on to the second
    // page and 1000 goes back to the first. Any other curPage stays as it is.
    if (rec->curPage == first && doc.y > height && first + 1 < rec->pageCount)
        rec->curPage = first + 1;
    else if (rec->curPage == first + 1 && doc.y <= height)
        rec->curPage = first;
}

}  // namespace

bool (*gLeftButtonHeld)() = PhysicalLeftButtonHeld;

// The flag must match the timer, because MouseDragSelect sets a new one only while the flag is 0.
int KillScrollTimer(InstanceRecord* rec) {
    if (rec->scrollTimerOn && rec->hWnd) KillTimer(rec->hWnd, TIMER_DRAG_SCROLL);
    rec->scrollTimerOn = 0;
    return 1;
}

// Finds the first object in table order that holds the point, given in document coordinates. A
// polygon is tested as a whole and leaves *handle at 0; other objects are hit on one of their
// handle rectangles, whose right and bottom edges are outside. A miss gives index -1 and handle 0.
// Either pointer may be null.
int HitTestDragObjects(InstanceRecord* rec, POINT point, int* index, int* handle) {
    if (index) *index = -1;
    if (handle) *handle = 0;
    if (!rec->dragObjectTable) return 0;
    int count = std::min(rec->dragObjectCount, rec->maxDragObjects);
    for (int i = 0; i < count; ++i) {
        const struct DragObject& object = rec->dragObjectTable[i];
        if (!object.inUse) continue;
        int handles = std::clamp(object.handleCount, 0, 4);
        if (object.isPolygon && handles >= 3) {
            POINT vertices[4];
            // A polygon's corners are the left and top of its handle rectangles; the clamp to 4
            // above keeps them within the array.
            for (int k = 0; k < handles; ++k) vertices[k] = POINT{object.handles[k].left, object.handles[k].top};
            HRGN region = CreatePolygonRgn(vertices, handles, WINDING);
            bool hit = region && PtInRegion(region, point.x, point.y);
            if (region) DeleteObject(region);
            if (hit) {
                if (index) *index = i;
                return 1;
            }
            continue;
        }
        for (int k = 0; k < handles; ++k) {
            if (PtInRect(&object.handles[k], point)) {
                if (index) *index = i;
                if (handle) *handle = k;
                return 1;
            }
        }
    }
    return 0;
}

// Works out the line and column under the mouse and stores them, with a scroll direction when the
// point is outside the text. Line, column, direction and object are reset first, so nothing of
// them carries over from an earlier point. curDragHandle is not, and means something only when
// curDragObject is not -1. The clamps need a document of at least one line.
int MouseToTextPos(InstanceRecord* rec, LPARAM point, int pageSwitch) {
    rec->autoScrollDir = AUTOSCROLL_NONE;
    rec->autoScrollDist = 0;
    rec->mouseLine = rec->curLine;
    rec->mouseCol = rec->curCol;
    rec->mouseInRuler = 0;
    rec->curDragObject = -1;
    rec->paintState &= ~PSTATE_CELL_SELECT_ZONE;
    int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    rec->mouseDownX = x;
    rec->mouseDownY = y;
    if (!Stretching(rec) && !rec->readOnly) {
        if (rec->showRuler && PtInRect(&rec->rulerRect, POINT{x, y})) rec->mouseInRuler = 1;
        HitTestDragObjects(rec, DocPoint(rec, x, y), &rec->curDragObject, &rec->curDragHandle);
    }
    const RECT& text = rec->textRect;
    if (x < text.left) {
        rec->autoScrollDir = AUTOSCROLL_LEFT;
        rec->autoScrollDist = text.left - x;
    }
    if (x >= text.right) {
        rec->autoScrollDir = AUTOSCROLL_RIGHT;
        rec->autoScrollDist = x - text.right + 1;
    }
    // The vertical tests come last and so win at a corner: a point 6 left of the text and 15 above
    // it scrolls up with distance 15, not left.
    if (y < text.top) {
        rec->autoScrollDir = AUTOSCROLL_TOP;
        rec->autoScrollDist = text.top - y;
    }
    if (y >= text.bottom) {
        rec->autoScrollDir = AUTOSCROLL_BOTTOM;
        rec->autoScrollDist = y - text.bottom + 1;
    }
    x = std::max<int>(x, text.left);
    POINT doc = DocPoint(rec, x, y);
    int line = std::clamp(gCursorGeometry.pixToLine(rec, doc.x, doc.y), 0, rec->totalLines - 1);
    if (rec->pageMode) PageModeMouseZones(rec, line, doc, pageSwitch);
    // A line past the last painted one scrolls down even when the point lies within textRect;
    // autoScrollDist then stays 0.
    if (!rec->pageMode && line > gCursorGeometry.lastPaintedLine(rec)) rec->autoScrollDir = AUTOSCROLL_BOTTOM;
    int len = LineLength(rec, line);
    bool onScreen = line >= rec->beginLine && line < rec->beginLine + rec->winHeightRows;
    int col;
    if (onScreen && doc.x < gCursorGeometry.getLineX(rec, line)) {
        col = 0;
    } else {
        // Pictures and links keep the column under the pointer even in their right half, so that a
        // press there still finds them at that column.
        col = gCursorGeometry.pixToColEx(rec, doc.x, doc.y, line);
        // A click in the right half of a character places the cursor after it.
        if (col >= 0 && col < len && !IsPictureAt(rec, line, col) &&
            !IsHypertextFont(rec, GetCharFormatId(rec, line, col)) &&
            gCursorGeometry.colToPix(rec, col, line, 1) < doc.x)
            ++col;
    }
    // In word-wrap mode a paragraph's last line stops before its mark: length 4 with the mark at 3
    // gives column 3. Elsewhere the column after the last character is allowed.
    if (col >= len) col = rec->wordWrap && LineEndsParagraph(rec, line) ? len - 1 : len;
    rec->mouseLine = line;
    rec->mouseCol = std::max(0, col);
    return 1;
}

// Returns 0 once the window is gone, and rec must not be used after that; otherwise 1. A press in
// the text first settles what becomes of the block, then moves the cursor, then may select a
// picture under it.
int HandleButtonDown(InstanceRecord* rec, int editable, LPARAM point) {
    NoteCall(__func__);
    HWND window = rec->hWnd;
    if (window && GetFocus() != window) SetFocus(window);
    // Taking the focus sends messages whose handlers may destroy the window, so the local copy of
    // the handle is tested, not rec->hWnd.
    if (!IsWindow(window)) return 0;
    MouseToTextPos(rec, point, 1);
    bool inRuler = rec->mouseInRuler != 0;
    bool outside = !InsideText(rec);
    bool hot = rec->curDragObject >= 0;
    if (inRuler && editable && !hot) RulerClickTab(rec, WM_LBUTTONDOWN, GET_X_LPARAM(point));
    if (!inRuler && !outside) {
        rec->selectedObject = 0;
        rec->pictureSelected = 0;
        bool shift = ShiftHeld();
        if (rec->cellSelectMode) {
            SelectTableCells(rec, rec->mouseLine, 1, 1);
        } else if (rec->hilightType == SEL_CHAR_BLOCK) {
            // With a block present, Shift goes on stretching it, a press on a drag object drops
            // it, a press inside it begins a text drag, and a press elsewhere drops it and
            // repaints.
            if (shift) {
                rec->stretchHilight = 1;
            } else if (hot) {
                rec->hilightType = SEL_NONE;
            } else if (IsMouseInSelection(rec)) {
                rec->textDragging = 1;
            } else {
                rec->hilightType = SEL_NONE;
                PaintWindow(rec);
            }
        } else if (rec->hilightType == SEL_NONE && shift) {
            int line = rec->curLine, col = rec->curCol;
            // Shift without a block selects from the cursor to the mouse; while the cursor is not
            // live, the start comes from savedCursorPos instead.
            if (!rec->cursorLive) AbsToRowCol(rec, rec->savedCursorPos, &line, &col);
            rec->hilightType = SEL_CHAR_BLOCK;
            rec->hilightBegLine = line;
            rec->hilightBegCol = col;
            rec->hilightEndLine = rec->mouseLine;
            rec->hilightEndCol = rec->mouseCol;
            rec->stretchHilight = 1;
        }
        if (!hot) {
            rec->curCol = rec->mouseCol;
            bool hidden = rec->mouseCol < LineLength(rec, rec->mouseLine) &&
                          IsHiddenFont(rec, GetCharFormatId(rec, rec->mouseLine, rec->mouseCol));
            if (hidden) rec->motionCode = MOTION_FORWARD;
            if (rec->mouseLine == rec->curLine) {
                if (!rec->hdcBuffer && rec->hilightType != SEL_CHAR_BLOCK && !hidden)
                    UpdateStatusRibbon(rec);
                else
                    PosCurLine(rec, rec->mouseLine + 1);
            } else {
                rec->curLine = rec->mouseLine;
                rec->curRow = rec->curLine - rec->beginLine;
                UpdateStatusRibbon(rec);
                DrawRuler(rec, 0);
                if (rec->pictHandlesShown) TogglePictureHandles(rec);
                if (rec->frameHandlesShown) ToggleFrameHandles(rec);
                FreeDragObjects(rec, DRAG_PICTURE_HANDLE, DRAG_FRAME_MOVE);
            }
            if (rec->editStyle >= 0) VyrEditStyle(window, 0, nullptr, 0, 0, 1);
            if (!IsWindow(window)) return 0;
        } else {
            UpdateStatusRibbon(rec);
        }
        int frame = GetLineFrame(rec, rec->curLine);
        if (frame >= 0 && rec->textFrameTable && rec->textFrameTable[frame].paraFrame > 0) rec->selectedObject = 1;
        int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
        const FontEntry* entry = FontAt(rec, id);
        // IsPictureAt must be tested first: it is true only when this character's font entry
        // exists, which makes reading entry->style valid.
        if (IsPictureAt(rec, rec->curLine, rec->curCol) && !(entry->style & CSTYLE_PROTECT) &&
            rec->hilightType == SEL_NONE && !rec->readOnly && !rec->htmlMode) {
            if (rec->selectedObject && (rec->flags2 & FLAG2_SELECT_FRAME_PICTURE)) {
                // A picture that is the whole content of its frame is selected as a picture.
                const LineRecord* rl = LineAt(rec, rec->curLine);
                const LineRecord* prev = LineAt(rec, rec->curLine - 1);
                const LineRecord* next = LineAt(rec, rec->curLine + 1);
                int frameId = rl ? rl->paraFrame : 0;
                // Length 2 is the picture and one more character. A missing neighbour counts as
                // frame 0, so on the document's first or last line a picture in frame 0 does not
                // pass.
                if (rl && rl->len == 2 && frameId != (prev ? prev->paraFrame : 0) &&
                    frameId != (next ? next->paraFrame : 0))
                    rec->selectedObject = 0;
            }
            if (!rec->selectedObject) {
                rec->pictureSelected = 1;
                rec->hilightType = SEL_CHAR_BLOCK;
                rec->hilightBegLine = rec->hilightEndLine = rec->curLine;
                rec->hilightBegCol = rec->curCol;
                rec->hilightEndCol = rec->curCol + 1;
                rec->stretchHilight = 0;
            }
        }
    }
    if ((!inRuler && !outside) || hot) rec->trackMouseCursor = 0;
    rec->cursorLive = 1;
    rec->lastControlCommand = -1;
    if (rec->imeComposing) CancelImeComposition(rec);
    // With hyperlinkDblClick set, the notice is left to SelectCurWord.
    if (!rec->hyperlinkDblClick && !inRuler && !outside && NotifyHypertext(rec, 0)) {
        // The host may have closed the control while it handled the link.
        if (!IsWindow(window)) return 0;
        rec->trackMouseCursor = 1;
    }
    return 1;
}

// The window procedure's entry: a move with the left button, or a tick of
// the auto-scroll timer (which carries no point of its own).
int MouseDragSelect(InstanceRecord* rec, LPARAM point) {
    bool fromTimer = rec->curMessageId == WM_TIMER;
    // A tick passes no keys, so it can neither start a block nor drop a finished one.
    return MouseDragSelect(rec, fromTimer ? 0 : MK_LBUTTON, point, fromTimer ? 1 : 0);
}

// One step of a drag: finds the mouse, scrolls if it is outside, starts a block if there is none,
// moves the block's end and repaints, then arms the timer if scrolling should go on. Returns 0
// only when the record died while scrolling, and rec must not be used then.
int MouseDragSelect(InstanceRecord* rec, WPARAM keys, LPARAM point, int fromTimer) {
    NoteCall("MouseDragSelect");
    // Kept because MouseToTextPos overwrites them: a new block begins at the earlier position, not
    // at the one the mouse has moved to.
    int prevLine = rec->mouseLine, prevCol = rec->mouseCol;
    int prevX = rec->mouseDownX, prevY = rec->mouseDownY;
    // Each call stops the timer and only the last lines arm it again, so an early return also ends
    // the automatic scrolling.
    KillScrollTimer(rec);
    // A tick after the button was released elsewhere, or the capture lost,
    // ends the timer's run: no message of this control would.
    if (fromTimer && !DragStillHeld(rec)) return 1;
    bool scrolling = fromTimer != 0;
    bool realMove = false;
    if (!fromTimer) {
        int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
        int quarterChar = rec->textMetrics.tmAveCharWidth / 4;
        int eighthLine = (rec->textMetrics.tmHeight + rec->textMetrics.tmExternalLeading) / 8;
        // Small shifts stay a click: with an average width of 8 and a line height of 16 both
        // limits are 2, so 2 pixels do not count and 3 do.
        if (std::abs(x - prevX) > quarterChar || std::abs(y - prevY) > eighthLine) {
            realMove = true;
            rec->mouseClickOnly = 0;
            rec->selectedObject = 0;
        }
        MouseToTextPos(rec, point, 1);
        if (rec->cellSelectMode && InsideText(rec) && rec->hilightType == SEL_CHAR_BLOCK) {
            const LineRecord* begin = LineAt(rec, rec->hilightBegLine);
            const LineRecord* here = LineAt(rec, rec->mouseLine);
            // Within the table where the block began, the end moves by whole cells, and restart 0
            // keeps the start. In another table, or outside one, the drag goes on by characters.
            if (begin && here && IsSameTable(rec, begin->cell, here->cell)) {
                SelectTableCells(rec, rec->mouseLine, 0, 1);
                return 1;
            }
        }
    }
    if (((keys & MOUSE_BUTTONS) || fromTimer) && !InsideText(rec)) {
        int refresh = rec->refreshEnabled;
        rec->refreshEnabled = 0;
        RecordGuard guard(rec);
        AutoScrollDrag(rec);
        // refreshEnabled is put back only if the record survived. The scrolled cursor then becomes
        // the mouse position and so the block's end below.
        if (!guard.alive()) return 0;
        rec->refreshEnabled = refresh;
        rec->mouseLine = rec->curLine;
        rec->mouseCol = rec->curCol;
        scrolling = true;
    }
    // A block no longer being stretched was finished earlier; a new drag drops it, and the next
    // test starts another.
    if (rec->hilightType != SEL_NONE && !rec->stretchHilight && (keys & MOUSE_BUTTONS)) {
        rec->hilightType = SEL_NONE;
        PaintWindow(rec);
    }
    if (rec->hilightType == SEL_NONE && (keys & (MK_LBUTTON | MK_RBUTTON))) {
        rec->hilightType = (keys & MK_LBUTTON) ? SEL_CHAR_BLOCK : SEL_LINE_BLOCK;
        rec->hilightBegLine = prevLine;
        rec->hilightBegCol = prevCol;
        // No column is -1, so the comparison below is sure to find a change and the new block gets
        // its first repaint.
        rec->hilightEndLine = rec->hilightEndCol = -1;
        rec->stretchHilight = 1;
        rec->hilightCellMode = 0;
        // The capture brings moves outside the window here too, and DragStillHeld ends the timer's
        // run once it is lost.
        if (rec->hWnd) SetCapture(rec->hWnd);
        rec->mouseClickOnly = realMove ? 0 : 1;
    }
    // The mouse column already lies between the characters nearest the
    // pointer (a press in a character's right half is after it): the block
    // ends there, on every line alike, and takes no character the pointer
    // has not reached.
    int endLine = rec->mouseLine;
    int endCol = rec->mouseCol;
    // Until the mouse really moves the press is a click: the block stays empty.
    if (rec->mouseClickOnly && !scrolling) {
        endLine = rec->hilightBegLine;
        endCol = rec->hilightBegCol;
    }
    if (rec->stretchHilight && rec->hilightType != SEL_NONE &&
        (rec->hilightEndLine != endLine || rec->hilightEndCol != endCol)) {
        int oldLine = rec->curLine;
        rec->hilightEndLine = endLine;
        rec->hilightEndCol = endCol;
        bool empty =
            rec->hilightType == SEL_CHAR_BLOCK && rec->hilightBegLine == endLine && rec->hilightBegCol == endCol;
        if (scrolling || empty) {
            // An empty block stays stretched while it repaints, so that it is not dropped.
            rec->curLine = endLine;
            rec->curCol = endCol;
            rec->curRow = rec->curLine - rec->beginLine;
            rec->rewrapScope = REWRAP_NONE;
            WholeWindowRepaint(rec);
        } else {
            PaintRowsBetween(rec, oldLine, endLine);
            // PaintRowsBetween walked the cursor over the rows, so it goes back to the block's end
            // before the caret is placed.
            rec->curLine = endLine;
            rec->curCol = endCol;
            rec->curRow = rec->curLine - rec->beginLine;
            PositionCaret(rec);
        }
    }
    // A queued mouse message brings a call of its own, so the timer is armed only when none waits.
    // The flag is set only if SetTimer succeeded.
    if (scrolling && rec->hWnd && !MouseMessageQueued(rec->hWnd) && !rec->scrollTimerOn) {
        if (SetTimer(rec->hWnd, TIMER_DRAG_SCROLL, DRAG_SCROLL_MS, nullptr)) rec->scrollTimerOn = 1;
    }
    return 1;
}

int AutoScrollDrag(InstanceRecord* rec, LPARAM point) {
    MouseToTextPos(rec, point, 0);
    return AutoScrollDrag(rec);
}

// During a text drag the steps repeat while the mouse is held still outside
// the text area, but never without end: a queued mouse message, a step that
// cannot move (or that reached the widest line's end), a released button, a
// lost capture or a screen's worth of steps ends the call.
int AutoScrollDrag(InstanceRecord* rec) {
    if (InsideText(rec)) return 0;
    int lineHeight = DefaultLineHeight(rec);
    // A text drag scrolls only near the edge: at a line height of 16 the limit is 24, the same one
    // at which SetMouseCursor changes to CURSOR_DRAG_OUT.
    if (rec->textDragging && rec->autoScrollDist > lineHeight * 3 / 2) return 0;
    RecordGuard guard(rec);
    int steps = StepsPerCall(rec);
    for (int step = 0; step < steps; ++step) {
        ViewState before = ViewOf(rec);
        AutoScrollStep(rec);
        if (!guard.alive()) return 0;
        // A selection drag takes one step per call; the timer of MouseDragSelect brings the next.
        if (!rec->textDragging) break;
        if (ViewOf(rec) == before || PastWidestShownLine(rec) || !DragStillHeld(rec) ||
            MouseMessageQueued(rec->hWnd))
            break;
    }
    return 1;
}

// Tests the position MouseToTextPos stored last. Absolute positions make the order of the block's
// ends irrelevant, and the far end is excluded: a block from 10 to 15 holds 10 to 14. Both ends
// must share a cell and a paragraph frame. In read-only mode the answer is 0, so a press drops the
// block instead of dragging it.
int IsMouseInSelection(InstanceRecord* rec) {
    if (rec->hilightType != SEL_CHAR_BLOCK || rec->readOnly || (rec->flags & FLAG_NO_TEXT_DRAG)) return 0;
    int a = RowColToAbs(rec, rec->hilightBegLine, rec->hilightBegCol);
    int b = RowColToAbs(rec, rec->hilightEndLine, rec->hilightEndCol);
    int m = RowColToAbs(rec, rec->mouseLine, rec->mouseCol);
    if (m < std::min(a, b) || m >= std::max(a, b)) return 0;
    const LineRecord* begin = LineAt(rec, rec->hilightBegLine);
    const LineRecord* end = LineAt(rec, rec->hilightEndLine);
    if (!begin || !end) return 0;
    return begin->cell == end->cell && begin->paraFrame == end->paraFrame ? 1 : 0;
}

// Selects whole columns of a table: `line` only names the column, and the block runs from that
// column's top cell to its bottom cell. With restart 0 an existing character block keeps its
// start, so a drag from column 1 to column 3 reaches from the top of 1 to the bottom of 3. The
// result is 1 in every case, also when the line is in no table.
int SelectTableCells(InstanceRecord* rec, int line, int restart, int repaint) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->cell <= 0 || !rec->cellTable || !rec->rowTable || rl->cell >= rec->cellCount) return 1;
    int row = rec->cellTable[rl->cell].row;
    int firstRow = row, lastRow = row;
    // The count ends the walk even if the row links form a loop.
    for (int guard = 0; firstRow > 0 && !IsTableStartRow(rec, firstRow) && guard < rec->rowCount; ++guard)
        firstRow = rec->rowTable[firstRow].prevRow;
    for (int guard = 0; lastRow > 0 && !IsTableEndRow(rec, lastRow) && guard < rec->rowCount; ++guard)
        lastRow = rec->rowTable[lastRow].nextRow;
    int column = GetCellColumn(rec, rl->cell);
    int top = GetCellAtColumn(rec, firstRow, column);
    int bottom = GetCellAtColumn(rec, lastRow, column);
    if (top <= 0 || bottom <= 0 || top >= rec->cellCount || bottom >= rec->cellCount) return 1;
    // A spanning top cell widens the block: colSpan 3 moves the bottom cell two to the right, as
    // far as the row has cells.
    for (int k = 1; k < rec->cellTable[top].colSpan && rec->cellTable[bottom].nextCell > 0; ++k)
        bottom = rec->cellTable[bottom].nextCell;
    int saved[5] = {rec->hilightType, rec->hilightBegLine, rec->hilightBegCol, rec->hilightEndLine, rec->hilightEndCol};
    if (restart || rec->hilightType != SEL_CHAR_BLOCK) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = std::clamp(rec->cellTable[top].firstLine, 0, rec->totalLines - 1);
        rec->hilightBegCol = 0;
    }
    int endLine = std::clamp(rec->cellTable[bottom].lastLine, 0, rec->totalLines - 1);
    const LineRecord* last = LineAt(rec, endLine);
    // A line that holds nothing but the row-end mark is stepped over, so the block ends on the
    // line before it.
    if (last && last->len == 1 && static_cast<unsigned char>(last->text[0]) == CHAR_ROW_END && endLine > 0) --endLine;
    rec->hilightEndLine = endLine;
    rec->hilightEndCol = std::max(0, LineLength(rec, endLine) - 1);
    rec->stretchHilight = 1;
    rec->hilightCellMode = rec->cellSelectMode;
    int now[5] = {rec->hilightType, rec->hilightBegLine, rec->hilightBegCol, rec->hilightEndLine, rec->hilightEndCol};
    if (repaint && !std::equal(saved, saved + 5, now)) PaintWindow(rec);
    return 1;
}

// Selects the word at the cursor with the spaces after it. From a blank the search goes left
// first: in "ab  cd", column 3 gives begin 0 and end 4. With only blanks to the left it takes the
// next word on the right: in "  cd", column 0 gives 2 to 4.
int SelectCurWord(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->mouseInRuler) return 1;
    const LineRecord* rl = LineAt(rec, rec->curLine);
    int len = rl ? rl->len : 0;
    if (len == 0) return 1;
    // Only an embedded object under the cursor can be activated by the double click.
    if (IsPictureAt(rec, rec->curLine, rec->curCol) && ActivateOleObject(rec, 0)) return 1;
    if (rec->hyperlinkDblClick) {
        HWND window = rec->hWnd;
        int link = NotifyHypertext(rec, 1);
        if (!IsWindow(window)) return 0;  // the host closed the control inside its handler
        if (link) return 1;
    }
    // The cursor may stand after the last character, which is no valid index into the text.
    int col = std::clamp(rec->curCol, 0, len - 1);
    const char* text = rl->text;
    int begin;
    int i = col;
    while (i >= 0 && IsBlank(text[i])) --i;
    if (i < 0) {
        int j = col + 1;
        while (j < len && IsBlank(text[j])) ++j;
        if (j >= len) return 1;
        begin = j;
    } else {
        while (i >= 0 && !IsBlank(text[i])) --i;
        begin = i + 1;
    }
    int end = begin;
    while (end < len) {
        unsigned char c = static_cast<unsigned char>(text[end]);
        // Tabs, marks and breaks end the word and stay outside it. A word that would begin with a
        // mark or break comes out empty, and nothing is selected.
        if (c == CHAR_TAB || c == rec->paraChar || c == rec->cellChar || c == CHAR_PAGE_BREAK ||
            c == CHAR_COLUMN_BREAK || c == CHAR_SECTION_BREAK)
            break;
        if (c == ' ') {
            while (end < len && text[end] == ' ') ++end;
            break;
        }
        ++end;
    }
    // The document's last word does not take a closing paragraph mark.
    if (rec->curLine == rec->totalLines - 1 && end == len &&
        IsParaEndChar(rec, static_cast<unsigned char>(text[len - 1])))
        --end;
    if (end <= begin) return 1;
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = rec->curLine;
    rec->hilightBegCol = begin;
    rec->hilightEndCol = end;
    rec->stretchHilight = 0;
    rec->curCol = end;
    return PaintWindow(rec);
}

int FixSelectionEnd(InstanceRecord* rec) {
    rec->hilightEndLine = rec->curLine;
    rec->hilightEndCol = rec->curCol;
    bool forwards = rec->hilightBegLine < rec->hilightEndLine ||
                    (rec->hilightBegLine == rec->hilightEndLine && rec->hilightEndCol >= rec->hilightBegCol);
    // The paragraph mark belongs to the block, the next paragraph does not.
    if (rec->wordWrap && forwards && !rec->keepEndAtLineStart && rec->curCol == 0 && rec->curLine > 0 &&
        LineEndsParagraph(rec, rec->curLine - 1)) {
        rec->hilightEndLine = rec->curLine - 1;
        rec->hilightEndCol = LineLength(rec, rec->curLine - 1);
    }
    return 1;
}

int FixSelectionOrder(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_CHAR_BLOCK) return 1;
    // The block's fields are passed by address so that they can be changed in place; a nonzero
    // result leads to a repaint.
    if (AdjustCellBlockSelection(rec, &rec->hilightBegLine, &rec->hilightBegCol, &rec->hilightEndLine,
                                 &rec->hilightEndCol, 0))
        PaintWindow(rec);
    return 1;
}

// Steps through three states: no block, a line block being stretched, the block fixed, and then
// none again. A character block joins the same cycle and is fixed first if it is still being
// stretched.
int ToggleLineBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType == SEL_NONE) {
        rec->hilightType = SEL_LINE_BLOCK;
        rec->hilightBegLine = rec->hilightEndLine = rec->curLine;
        rec->hilightBegCol = rec->hilightEndCol = 0;
        rec->stretchHilight = 1;
        return PaintWindow(rec);
    }
    if (!rec->stretchHilight) {
        rec->hilightType = SEL_NONE;
        return PaintWindow(rec);
    }
    rec->stretchHilight = 0;
    return 1;
}

// Chooses the shape by priority: a drag object's own, then text drag, table zone, link, and last
// the arrow or I-beam. With no drag object under the mouse it calls MouseToTextPos and so
// overwrites the stored mouse position.
int SetMouseCursor(InstanceRecord* rec, LPARAM point, int flag) {
    NoteCall(__func__);
    // After a release the object, drag, table and link shapes are passed over, so the arrow or
    // I-beam comes back and cellSelectMode ends.
    int afterRelease = flag || rec->curMessageId == WM_LBUTTONUP;
    if (rec->flags2 & FLAG2_NO_MOUSE_CURSOR) return 1;
    // A cell selection being stretched must keep cellSelectMode, which the end of this routine
    // would set anew.
    if (rec->cellSelectMode && rec->stretchHilight && !afterRelease) return 1;
    int x = GET_X_LPARAM(point), y = GET_Y_LPARAM(point);
    int hot = -1, handle = 0;
    if (!afterRelease && !rec->readOnly) HitTestDragObjects(rec, DocPoint(rec, x, y), &hot, &handle);
    HCURSOR shape = nullptr;
    if (hot < 0) {
        MouseToTextPos(rec, point, 0);
        int line = rec->mouseLine;
        if (GetLineFrame(rec, line) < 0) return 1;
        int lineHeight = DefaultLineHeight(rec);
        POINT doc = DocPoint(rec, x, y);
        if (rec->textDragging && !afterRelease) {
            bool close = InsideText(rec) || rec->autoScrollDist <= lineHeight * 3 / 2;
            shape = gCursors[close ? CURSOR_DRAG_IN : CURSOR_DRAG_OUT];
        } else if ((rec->paintState & PSTATE_CELL_SELECT_ZONE) && !afterRelease) {
            shape = gCursors[CURSOR_TABLE_SELECT];
        } else if (rec->hyperlinkCursor && !afterRelease && !rec->mouseInRuler && rec->mouseCol < LineLength(rec, line) &&
                   IsHypertextFont(rec, GetCharFormatId(rec, line, rec->mouseCol))) {
            shape = gCursors[CURSOR_HYPERLINK];
        } else {
            int rowTop = gCursorGeometry.lineToPixY(rec, line);
            bool offRows =
                !InsideText(rec) || doc.y < rowTop || doc.y >= rowTop + gCursorGeometry.scrLineHeight(rec, line);
            // The indents are measured within the line's frame.
            ParaFormat para = LineParaFormat(rec, line);
            const LineRecord* rl = LineAt(rec, line);
            int frame = GetLineFrame(rec, line);
            int frameX = rec->pageMode && frame >= 0 && rec->textFrameTable ? rec->textFrameTable[frame].screenX : 0;
            // A hanging first line reaches further left: with a left indent of 40 and a first
            // indent of -20 its text begins at 20, so the arrow shows only left of 20.
            int firstX = para.leftIndentPx + (rl && (rl->flags & LFLAG_PARA_FIRST) ? para.firstIndentPx : 0);
            bool leftOfIndent = doc.x - frameX < std::min(para.leftIndentPx, firstX);
            bool rightOfIndent = doc.x - frameX > GetWrapWidth(rec, line, -1) - para.rightIndentPx;
            bool arrow = rec->readOnly || offRows || leftOfIndent || IsMouseInSelection(rec);
            if (!arrow && rec->mouseCol < LineLength(rec, line)) {
                const FontEntry* entry = FontAt(rec, GetCharFormatId(rec, line, rec->mouseCol));
                arrow = entry && (entry->style & (CSTYLE_PROTECT | CSTYLE_PICTURE));
            }
            if (rightOfIndent) arrow = true;
            shape = arrow ? LoadCursorA(nullptr, IDC_ARROW) : LoadCursorA(nullptr, IDC_IBEAM);
        }
    } else {
        const struct DragObject& object = rec->dragObjectTable[hot];
        switch (object.kind) {
            case DRAG_CELL_BORDER:
            case DRAG_ROW_EDGE:
                shape = gCursors[CURSOR_TABLE_BORDER];
                break;
            case DRAG_TAB_MARKER:
                shape = gCursors[CURSOR_TAB];
                break;
            case DRAG_FRAME_MOVE:
                shape = gCursors[CURSOR_PLUS];
                break;
            case DRAG_PICTURE_HANDLE:
            case DRAG_FRAME_HANDLE: {
                const ParaFrame* frame = rec->paraFrameTable && object.target > 0 && object.target < rec->paraFrameCount
                                             ? &rec->paraFrameTable[object.target]
                                             : nullptr;
                if (object.kind == DRAG_FRAME_HANDLE && frame && (frame->flags & 0x1))
                    shape = LoadCursorA(nullptr, IDC_CROSS);
                else
                    shape = LoadCursorA(nullptr, handle > 1 ? IDC_SIZENS : IDC_SIZEWE);
                break;
            }
            default:
                if (object.kind >= DRAG_INDENT_FIRST && object.kind <= DRAG_INDENT_LAST)
                    shape = LoadCursorA(nullptr, IDC_SIZEWE);
                break;
        }
    }
    if (!shape) shape = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(shape);
    // The next HandleButtonDown selects cells if the table shape is shown now. If that cursor is
    // null, the arrow has taken its place above and the mode stays off.
    rec->cellSelectMode = shape == gCursors[CURSOR_TABLE_SELECT] && shape ? 1 : 0;
    return 1;
}
