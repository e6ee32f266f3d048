/*
 * Shifts what the window shows, carries the cursor along and repaints. The vertical calls first
 * use up the part of a tall top line that is still to be shown; only then do they change beginLine
 * and curLine and derive curRow from the two. The sideways calls hand over to the page-mode
 * functions when pageMode is set, and otherwise work out a new winOrgX, which MoveViewX stores.
 * ScrollCursorIntoView goes the other way, fitting the origin to the cursor, and issues no repaint
 * itself.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/motion.h"
#include "format/char_widths.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Scrolling moves the view and the cursor together (vertically by lines,
// sideways by pixels of winOrgX); lines taller than the text area scroll
// through in sixths of its height.

namespace {

// A text area under 6 px still scrolls a tall line on.
int PartialStep(const InstanceRecord* rec) { return std::max(1, rec->textHeight / 6); }

bool Stretching(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE && rec->stretchHilight; }

// partialScrollLine names the line that partialScroll belongs to. The value -1 matches no line, so
// the next downward scroll through a tall line starts from its top.
void EndPartialScroll(InstanceRecord* rec) {
    rec->partialScroll = 0;
    rec->partialScrollLine = -1;
}

bool ByLongestLine(const InstanceRecord* rec) { return !rec->wordWrap || (rec->flags & FLAG_HSCROLL_LONGEST_LINE); }

// Only the left edge is guarded here; a caller that needs a right limit applies it to x first. The
// origin is set before the repaint so that painting uses the new position.
int MoveViewX(InstanceRecord* rec, int x) {
    rec->winOrgX = std::max(0, x);
    SetViewOrigin(rec);
    return WholeWindowRepaint(rec);
}

int SpaceWidth(InstanceRecord* rec) { return GetFontCharWidth(rec, 0, 1, ' ', 0); }

// A column outside the text counts as one space wide, which lets the cursor step through the empty
// area beyond a line's end.
int CharWidthAt(InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || col < 0 || col >= rl->len) return SpaceWidth(rec);
    return GetFontCharWidth(rec, GetCharFormatId(rec, line, col), 1, static_cast<unsigned char>(rl->text[col]),
                            GetLeadByteAt(rec, line, col));
}

}  // namespace

int ScrollLineUp(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->motionCode = MOTION_UP;
    int first = rec->beginLine;
    if (gCursorGeometry.lineFontHeight(rec, first) > rec->textHeight && rec->partialScrollLine == first &&
        rec->partialScroll > 0) {
        // With a 300 px line in a 120 px text area the step is 20. Entered from below at offset
        // 180, the line takes nine calls to reach 0, and the tenth moves to the line above.
        rec->partialScroll -= PartialStep(rec);
        if (rec->partialScroll < 1) EndPartialScroll(rec);
        return WholeWindowRepaint(rec);
    }
    EndPartialScroll(rec);
    if (rec->curLine == 0 && rec->beginLine == 0) return 1;
    if (rec->curLine > 0) --rec->curLine;
    if (rec->beginLine > 0) --rec->beginLine;
    // The two lines drop independently, so the view could start below the cursor; the minimum
    // keeps curRow from going negative.
    rec->beginLine = std::min(rec->beginLine, rec->curLine);
    rec->curRow = rec->curLine - rec->beginLine;
    ClampCursorColumn(rec);
    // A tall line coming in from above shows its bottom part first.
    int height = gCursorGeometry.lineFontHeight(rec, rec->beginLine);
    if (height - rec->textHeight >= 1) {
        rec->partialScroll = height - rec->textHeight;
        rec->partialScrollLine = rec->beginLine;
    }
    return WholeWindowRepaint(rec);
}

int ScrollLineDown(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->motionCode = MOTION_DOWN;
    int first = rec->beginLine;
    int height = gCursorGeometry.lineFontHeight(rec, first);
    if (height > rec->textHeight) {
        if (rec->partialScrollLine != first) {
            rec->partialScrollLine = first;
            rec->partialScroll = 0;
        }
        // For the same 300 px line the offset grows by 20 a call. The first fourteen calls only
        // repaint; the fifteenth reaches 300 and falls through to the line step.
        rec->partialScroll += PartialStep(rec);
        if (rec->partialScroll < height) return WholeWindowRepaint(rec);
        rec->partialScroll = height;
    }
    int last = rec->totalLines - 1;
    bool refused = (rec->curLine == last && rec->beginLine == last) ||
                   (Stretching(rec) && rec->totalLines - rec->beginLine < rec->winHeightRows - 1);
    if (!refused) {
        if (rec->curLine < last) ++rec->curLine;
        if (rec->beginLine < last) ++rec->beginLine;
        rec->beginLine = std::min(rec->beginLine, rec->curLine);
        rec->curRow = rec->curLine - rec->beginLine;
        ClampCursorColumn(rec);
        // The offset is dropped only when the top line changes; on the last line it stays at the
        // full height.
        if (rec->beginLine != first) EndPartialScroll(rec);
    }
    return WholeWindowRepaint(rec);
}

int ScrollLeftStep(InstanceRecord* rec, int page) {
    NoteCall(__func__);
    if (rec->pageMode) return PageModeScrollLeftStep(rec, page);
    if (ByLongestLine(rec)) return ScrollHorizontal(rec, page ? 'L' : 'l', 0);
    return MoveViewX(rec, rec->winOrgX - (page ? rec->textWidth / 2 : rec->textWidth / 6));
}

int ScrollRightStep(InstanceRecord* rec, int page) {
    NoteCall(__func__);
    if (rec->pageMode) return PageModeScrollRightStep(rec, page);
    if (ByLongestLine(rec)) return ScrollHorizontal(rec, page ? 'R' : 'r', 0);
    int wrapWidth = GetWrapWidth(rec, rec->curLine, -1);
    if (wrapWidth < rec->textWidth) return 1;
    int x = rec->winOrgX + (page ? rec->textWidth / 2 : rec->textWidth / 6);
    // With a wrap width of 1000 and a text area of 600 the origin stops at 400, so a page step
    // from 200 gives 400, not 500.
    return MoveViewX(rec, std::min(x, wrapWidth - rec->textWidth));
}

// The letter in code matters only when the limit is the longest line; the page-mode and wrap-width
// paths look at position alone.
int ScrollHorizontal(InstanceRecord* rec, int code, int position) {
    NoteCall(__func__);
    // The thumb position comes from the message unchecked.
    position = std::clamp(position, 0, SCROLL_RANGE);
    if (rec->pageMode) return PageModeScrollHorizontal(rec, position);
    if (ByLongestLine(rec)) {
        int widest = 0;
        // Only lines from the top of the view to the last painted one are measured, so the range
        // changes as the view moves vertically.
        int last = std::min(gCursorGeometry.lastPaintedLine(rec), rec->totalLines - 1);
        for (int line = rec->beginLine; line <= last; ++line) widest = std::max(widest, GetLineWidth(rec, line, 0, 1));
        int range = std::max(0, widest - rec->textWidth);
        int x = rec->winOrgX;
        int m = GetFontCharWidth(rec, 0, 1, 'M', 0);
        switch (code) {
            case 'L':
                x -= rec->textWidth / 2;
                break;
            case 'l':
                x -= m;
                break;
            case 'R':
                x += rec->textWidth / 2;
                break;
            case 'r':
                x += m;
                break;
            default:
                x = int(static_cast<long long>(position) * range / SCROLL_RANGE);
                break;
        }
        // The clamp also pulls back an origin left too far right by longer lines: at 500 with a
        // range of 200, even a step left lands on 200.
        return MoveViewX(rec, std::clamp(x, 0, range));
    }
    int wrapWidth = GetWrapWidth(rec, rec->curLine, -1);
    if (wrapWidth < rec->textWidth) return 1;
    int range = wrapWidth - rec->textWidth;
    return MoveViewX(rec, std::min(int(static_cast<long long>(position) * range / SCROLL_RANGE), range));
}

int ScrollColumnRight(InstanceRecord* rec) {
    if (rec->pageMode) return PageModeScrollColumnRight(rec);
    if (rec->curCol + 1 >= rec->maxLineLen) return 1;
    int old = rec->curCol;
    int len = LineLength(rec, rec->curLine);
    ++rec->curCol;
    // In word-wrap mode the last character (the paragraph mark on a
    // paragraph's last line) is as far as the cursor goes: a step past it
    // would put the cursor on the next line, or after the document's closing
    // mark, and a drag held there would scroll on without end.
    if (rec->wordWrap && rec->curCol >= len) {
        ClampCursorColumn(rec);
        rec->rewrapScope = REWRAP_NONE;
        return WholeWindowRepaint(rec);
    }
    if (old < len) return MoveViewX(rec, rec->winOrgX + CharWidthAt(rec, rec->curLine, old));
    return MoveViewX(rec, rec->winOrgX + SpaceWidth(rec));
}

int ScrollColumnLeft(InstanceRecord* rec) {
    if (rec->pageMode) return PageModeScrollColumnLeft(rec);
    if (rec->curCol <= 0) return 1;
    int old = rec->curCol;
    --rec->curCol;
    int x = rec->winOrgX - CharWidthAt(rec, rec->curLine, old);
    if (rec->wordWrap) {
        ClampCursorColumn(rec);
        rec->rewrapScope = REWRAP_NONE;
    }
    return MoveViewX(rec, x);
}

void ScrollCursorIntoView(InstanceRecord* rec) {
    if (rec->wordWrap && rec->winOrgX == 0 && !(rec->flags & FLAG_HSCROLL_LONGEST_LINE)) {
        int width = rec->pageMode ? GetPageScreenWidth(rec) : GetWrapWidth(rec, rec->curLine, -1);
        if (rec->textWidth >= width) return;
    }
    if (!IsCaretAllowed(rec) || !rec->cursorLive) return;
    int x = gCursorGeometry.colToPix(rec, rec->curCol, rec->curLine, 1024);
    if (x >= rec->winOrgX && x <= rec->winOrgX + rec->textWidth) return;
    // Half-window steps that leave the cursor in the right half; a text
    // area under 2 px still has a step of 1.
    int half = std::max(1, rec->textWidth / 2);
    // With a text area of 600 and the cursor at 1000, half is 300 and k is 3, so the origin
    // becomes 600 and the cursor shows at 400.
    int k = x / half;
    if (k == 0) k = 1;
    rec->winOrgX = std::max(0, (k - 1) * half);
    SetViewOrigin(rec);
    ClearSegmentCache(rec, 1);
}
