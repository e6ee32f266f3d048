/*
 * Keeps the system caret at the text cursor and remembers the cursor while the view is scrolled
 * away from it. UpdateCaret decides whether the window should have a caret at all, PositionCaret
 * moves it, and both rely on ShowCaretIfVisible, which creates or destroys it. caretShown says
 * that a caret is wanted, caretDestroyed that none exists at present, so both can be set at once.
 * SaveCursorPos clears cursorLive, and from then on the saved absolute position stands for the
 * cursor until RestoreCursorAfterCommand sets it again.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

namespace {

// Passed to both ColToPix calls, so that the visibility test and the placed caret use the same x.
constexpr int COLUMN_LEFT_EDGE = 0x400;

struct CaretPlace {
    int line, col, x, y, h;
};

// Caret code must ask here for the cursor, since curLine and curCol count only while cursorLive is
// set.
void CaretPosition(InstanceRecord* rec, int* line, int* col) {
    if (rec->cursorLive) {
        *line = rec->curLine;
        *col = rec->curCol;
    } else {
        AbsToRowCol(rec, rec->savedCursorPos, line, col);
    }
}

// The caret spans the cursor line's text, cut to the view.
CaretPlace Geometry(InstanceRecord* rec) {
    CaretPlace p = {};
    CaretPosition(rec, &p.line, &p.col);
    int before = 0, after = 0;
    GetParaSpacing(rec, p.line, 0, &before, &after, 1);
    p.y = LineToPixY(rec, p.line) + before;
    p.h = GetCachedLineHeight(rec, p.line);
    // Cuts off the part above the view: with the view at 100, a line at 90 of height 20 gives y
    // 100 and height 10.
    if (p.y < rec->winOrgY) {
        p.h -= rec->winOrgY - p.y;
        p.y = rec->winOrgY;
    }
    if (p.y + p.h > rec->winOrgY + rec->textHeight) p.h = rec->winOrgY + rec->textHeight - p.y;
    // A line wholly outside the view leaves no height; the first font's height then stands in.
    if (p.h <= 0 && rec->fontTable && rec->totalFonts > 0) p.h = rec->fontTable[0].height;
    p.x = ColToPix(rec, p.col, p.line, COLUMN_LEFT_EDGE);
    return p;
}

bool LineIsPainted(InstanceRecord* rec, int line) {
    // Runs at least once, so frame 0 is checked even when the frame count is 0. A negative
    // firstPainted marks a frame with no painted lines.
    for (int f = 0; rec->textFrameTable && f < std::max(rec->totalTextFrames, 1); ++f) {
        const TextFrame& fr = rec->textFrameTable[f];
        if (fr.firstPainted >= 0 && line >= fr.firstPainted && line <= fr.lastPainted) return true;
    }
    return false;
}

// True when the font has at least one of the given bits; an id without a font has none.
bool FontHas(InstanceRecord* rec, int id, uint32_t bits) {
    const FontEntry* f = FontAt(rec, id);
    return f && (f->style & bits);
}

// Lines and rectangles drawn as objects hold no text to type into.
bool OnDrawingObject(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->paraFrame <= 0 || !rec->paraFrameTable || rl->paraFrame >= rec->paraFrameCount) return false;
    return (rec->paraFrameTable[rl->paraFrame].flags & (PFRAME_LINE | PFRAME_RECT)) != 0;
}

// The flag keeps DestroyCaret from being called again when this instance has no caret.
void DestroySystemCaret(InstanceRecord* rec) {
    if (!rec->caretDestroyed) DestroyCaret();
    rec->caretDestroyed = 1;
}

bool ViewOnlyCommand(int id) {
    switch (id) {
        case CMD_PRINT:
        case CMD_PAGE_MODE:
        case CMD_SHOW_HDRFTR:
        case CMD_RULER:
        case CMD_TOOLBAR:
        case CMD_STATUS_RIBBON:
        case CMD_SHOW_HIDDEN:
        case CMD_PARA_MARKER:
        case CMD_HYPERLINK_CURSOR:
        case CMD_PRINT_PREVIEW:
        case CMD_EDIT_FOOTNOTE:
            return true;
        default:
            return false;
    }
}

}  // namespace

int IsCaretAllowed(InstanceRecord* rec) {
    if (rec->readOnly && !(rec->flags & FLAG_READONLY_CARET)) return 0;
    if (rec->flags2 & FLAG2_NO_CARET) return 0;
    return 1;
}

// With caretShown cleared, PositionCaret leaves the caret alone until UpdateCaret sets it again.
int RemoveCaret(InstanceRecord* rec) {
    DestroySystemCaret(rec);
    rec->caretShown = 0;
    return 1;
}

// A caret only with the focus on a visible window and outside the preview.
int UpdateCaret(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (window && IsCaretAllowed(rec) && !rec->printPreview && GetFocus() == window && IsWindowVisible(window)) {
        CaretPlace p = Geometry(rec);
        // A system caret keeps the size it was created with, so a new height needs a new caret.
        // caretHeight must be stored before ShowCaretIfVisible, which creates the caret from it.
        if (p.h != rec->caretHeight) DestroySystemCaret(rec);
        rec->caretHeight = p.h;
        rec->caretShown = 1;
        if (ShowCaretIfVisible(rec, p.line, p.col)) SetCaretPos(p.x, p.y);
        return 1;
    }
    DestroySystemCaret(rec);
    rec->caretShown = 0;
    rec->caretHeight = 0;
    return 1;
}

// A caret that may not be shown is destroyed rather than hidden, so that no
// stale caret stays behind.
int ShowCaretIfVisible(InstanceRecord* rec, int line, int col) {
    bool yes = true;
    // A saved cursor may be off screen, so its line must be painted and its x inside the view. A
    // negative line asks for the saved position to be looked up here.
    if (!rec->cursorLive) {
        if (line < 0) AbsToRowCol(rec, rec->savedCursorPos, &line, &col);
        int x = ColToPix(rec, col, line, COLUMN_LEFT_EDGE);
        yes = LineIsPainted(rec, line) && x >= rec->winOrgX && x < rec->winOrgX + rec->textWidth;
        // With a page buffer, being painted is not enough: the line's top must also lie inside the
        // view.
        if (yes && rec->hBufferBitmap) {
            int top = GetLineY(rec, line);
            yes = top >= rec->winOrgY && top < rec->winOrgY + rec->textHeight;
        }
    }
    if (yes && !rec->caretOnProtected && FontHas(rec, GetEffectiveFormatId(rec), CSTYLE_PROTECT)) yes = false;
    if (yes && rec->editStyle >= 0) yes = false;
    if (yes && OnDrawingObject(rec, line)) yes = false;
    // A selection whose two ends coincide is empty and does not hide the caret.
    if (yes && rec->hilightType != SEL_NONE &&
        (rec->hilightBegLine != rec->hilightEndLine || rec->hilightBegCol != rec->hilightEndCol))
        yes = false;
    if (yes && rec->caretDestroyed && rec->hWnd) {
        // A quarter of the average character width, at least one pixel: 8 gives 2, and 3 gives 1.
        int width = std::max<int>(rec->textMetrics.tmAveCharWidth / 4, 1);
        if (CreateCaret(rec->hWnd, nullptr, width, std::max(rec->caretHeight, 1))) {
            // CreateCaret makes a hidden caret, so it is shown once for each creation.
            ShowCaret(rec->hWnd);
            rec->caretDestroyed = 0;
        }
    } else if (!yes) {
        DestroySystemCaret(rec);
    }
    return yes ? 1 : 0;
}

int PositionCaret(InstanceRecord* rec) {
    NoteCall(__func__);
    int line, col;
    CaretPosition(rec, &line, &col);
    if (rec->caretShown) {
        rec->caretPlaced = 1;
        CaretPlace p = Geometry(rec);
        if (p.h != rec->caretHeight) UpdateCaret(rec);
        // caretShown is tested again because UpdateCaret may just have cleared it, for example
        // when the focus is gone.
        if (rec->caretShown && ShowCaretIfVisible(rec, p.line, p.col)) SetCaretPos(p.x, p.y);
        if (rec->pictureSelected && FontHas(rec, GetCharFormatId(rec, line, col), CSTYLE_PICTURE))
            AddPictureDragObject(rec, line, col);
        const LineRecord* rl = LineAt(rec, line);
        if (rec->selectedObject && rl && rl->paraFrame > 0) AddFrameDragObject(rec, GetLineFrame(rec, line));
    }
    // Done even without a caret, so the footnote state keeps following the cursor.
    rec->cursorInFootnote = FontHas(rec, GetCharFormatId(rec, line, col), CSTYLE_FNOTE_TEXT | CSTYLE_FNOTE_REST) ? 1 : 0;
    return 1;
}

int SaveCursorPos(InstanceRecord* rec) {
    NoteCall(__func__);
    // Further scrolling must not overwrite the position saved by the first call.
    if (!rec->cursorLive) return 1;
    rec->savedCursorPos = RowColToAbs(rec, rec->curLine, rec->curCol);
    rec->savedPage = rec->curPage;
    rec->cursorLive = 0;
    return 1;
}

// View commands keep the scrolled view; page steps and typed characters (-1)
// work from it; anything else goes back to the saved position.
int RestoreCursorAfterCommand(InstanceRecord* rec, int commandId) {
    NoteCall(__func__);
    if (rec->cursorLive || ViewOnlyCommand(commandId)) return 1;
    // Set before the early return, so page steps and typing go on from the current curLine and
    // curCol, and the saved position is dropped.
    rec->cursorLive = 1;
    if (commandId == CMD_PAGE_UP || commandId == CMD_PAGE_DOWN || commandId == CMD_INSERT_FRAME || commandId == -1)
        return 1;
    int line = 0, col = 0;
    AbsToRowCol(rec, rec->savedCursorPos, &line, &col);
    rec->curCol = col;
    // Page mode restores page and line itself and repaints; otherwise PosCurLine gets the line
    // number plus one, 42 for line index 41.
    if (rec->pageMode) {
        rec->curPage = rec->savedPage;
        rec->curLine = line;
        return PaintWindow(rec);
    }
    return PosCurLine(rec, line + 1);
}
