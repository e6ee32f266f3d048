/*
 * Opens, splits and joins lines at the cursor and moves the selection, the cursor and the view
 * along with the text. Enter hands word-wrap mode to the marker and typing routines, while in text
 * mode it either steps down a line or goes to SplitCursorLine, which lets SplitLineText move the
 * characters and then does the bookkeeping. An insertion is recorded for undo after the text has
 * changed, at the positions it left behind; a deletion is recorded before its text goes. Painting
 * comes last, once paintFlag tells how much has changed.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/line_edit.h"
#include "edit/undo_slots.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

// Enter and the text-mode line commands.  In text mode every line end is a
// CR LF of the document, so opening or removing one is recorded for undo like
// any other two characters.

namespace {

int LeadingBlanks(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    int n = 0;
    while (rl && n < rl->len && rl->text[n] == ' ') ++n;
    return n;
}

bool IsBreakLine(InstanceRecord* rec, int line) {
    return HasLineInfoFlag(rec, line, LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK) != 0;
}

void ShiftSelectionBelow(InstanceRecord* rec, int line, int by) {
    if (rec->hilightBegLine > line) rec->hilightBegLine += by;
    if (rec->hilightEndLine > line) rec->hilightEndLine += by;
}

// The line end of `line` (text mode) was just opened: one 'I' step of two.
void RecordLineEnd(InstanceRecord* rec, int line) {
    if (rec->wordWrap) return;
    // The line must have its final length by now, because the step covers the two columns just
    // past the text: a line of 5 characters records columns 5 and 6.
    const int len = LineLength(rec, line);
    SaveUndo(rec, line, len, line, len + 1, UNDO_INSERT);
}

// A paragraph opened before a table that starts the document or follows a
// delimiter or break line.
bool OpensParaBeforeTable(InstanceRecord* rec, const LineRecord* rl) {
    if (rec->curCol != 0 || rl->cell <= 0) return false;
    const int line = rec->curLine;
    if (line == 0) return true;
    const LineRecord* prev = LineAt(rec, line - 1);
    if (!prev) return false;
    if (prev->flags & LFLAG_HDRFTR_MASK) return true;
    return IsBreakLine(rec, line - 1) && prev->cell == 0;
}

}  // namespace

int InsertParaBreak(InstanceRecord* rec) {
    NoteCall(__func__);
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (rec->maxLinesLimit > 0 && rec->totalLines >= rec->maxLinesLimit)
        return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "Carriage Return");
    const LineRecord* rl = LineAt(rec, rec->curLine);
    if (!rl) return 1;
    if (rec->wordWrap) {
        if (!shift && OpensParaBeforeTable(rec, rl)) {
            if (InsertMarkerLine(rec, rec->curLine, rec->paraChar, 0, 0, 0, 0)) {
                LineAt(rec, rec->curLine)->flags |= LFLAG_PARA_END | LFLAG_PARA_FIRST;
                ShiftSelectionBelow(rec, rec->curLine - 1, 1);
                // The new mark shifts every later position: a step of its own.
                SaveUndo(rec, rec->curLine, 0, rec->curLine, 0, UNDO_INSERT);
                rec->curCol = 0;
                PaintWindow(rec);
            }
            return 1;
        }
        InsertTypedChar(rec, shift ? CHAR_LINE_BREAK : rec->paraChar, 0);
        return 1;
    }
    // Blanks right of the cursor travel with the moved text, so just those left of it are added:
    // with 4 leading blanks and the cursor at column 2, indent is 2 and the new line again opens
    // with 4.
    const int indent = std::min(LeadingBlanks(rec, rec->curLine), rec->curCol);
    if (rec->crSplitsLine || (rec->crSplitsAtEnd && rec->curCol >= rl->len)) {
        SplitCursorLine(rec, indent, 1, 1);
    } else if (rec->curLine + 1 < rec->totalLines) {
        ++rec->curLine;
        ++rec->curRow;
        rec->curCol = 0;
        rec->hilightType = SEL_NONE;
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

// Returns 0 both for failure and for a column at or past the line's end, where it has still added
// an empty line; the caller must compare totalLines to tell them apart. Otherwise it makes room on
// the new line, writes the indent, copies the tail behind it and only then deletes the tail from
// the old line.
int SplitLineText(InstanceRecord* rec, int line, int column, int indent) {
    if (!InsertDeleteLines(rec, line, 1, INSDEL_AFTER)) return 0;
    const int len = LineLength(rec, line);
    if (column >= len) return 0;
    const int moved = len - column;
    // An indent that would bring the new line to maxLineLen is dropped whole, not shortened: with
    // a limit of 300 and 296 characters moved, an indent of 4 becomes 0.
    if (indent + moved >= rec->maxLineLen) indent = 0;
    if (!LineAlloc(rec, line + 1, 0, indent + moved)) return 0;
    int blankId = GetCharFormatId(rec, line, column);
    const FontEntry* entry = FontAt(rec, blankId);
    // The blanks take the format of the first moved character, except a picture's, which would
    // mark them as pictures.
    if (entry && (entry->style & CSTYLE_PICTURE)) blankId = 0;
    for (int c = 0; c < indent; ++c) {
        const char blank = ' ';
        const uint16_t id = uint16_t(blankId);
        const uint16_t tag = 0;
        const uint8_t lead = 0;
        PutLineChars(rec, line + 1, c, 1, &blank, &lead, &id, &tag);
    }
    if (!MoveLineChars(rec, line, column, line + 1, indent, moved)) return 0;
    InsertDeleteChars(rec, line, column, moved, INSDEL_DELETE);
    return 1;
}

int SplitCursorLine(InstanceRecord* rec, int indent, int autoIndent, int repaint) {
    if (!GrowLinePtrArray(rec, rec->totalLines + 1)) return ReportError(rec, MSG_MAX_LINES_EXCEEDED, "VyrSplitLine");
    const int line = rec->curLine;
    const int para = LineAt(rec, line)->para;
    const int oldTotal = rec->totalLines;
    SplitLineText(rec, line, rec->curCol, indent);
    if (rec->totalLines == oldTotal) return 0;
    LineRecord* rl = LineAt(rec, line);
    LineRecord* added = LineAt(rec, line + 1);
    added->para = para;
    ShiftSelectionBelow(rec, line, 1);
    if (rl->info) {
        if (LineInfo* copy = AllocLineInfo(rec, line + 1)) {
            *copy = *rl->info;
            // The struct copy took the pointer too; clearing it leaves the array with the old line
            // alone.
            copy->charFlags = nullptr;
            copy->charFlagCount = 0;
            // Only these two flags stay on the upper line; a break flag now stands on the lower
            // one, through the copy.
            rl->info->flags &= LINFO_TABS_CACHED | LINFO_JUSTIFIED;
        }
    }
    // The line end first, then the blanks in front of the moved text: undone
    // in the reverse order, each step finds its text where it left it.
    RecordLineEnd(rec, line);
    const int blanks = added->len > 0 ? LeadingBlanks(rec, line + 1) : 0;
    // Counted on the new line, because a split at the line's end writes no indent: there blanks is
    // 0 and no step is saved.
    const int indentUsed = std::min(indent, blanks);
    if (indentUsed > 0 && !rec->wordWrap) SaveUndo(rec, line + 1, 0, line + 1, indentUsed - 1, UNDO_INSERT);
    rec->curCol = 0;
    // An empty new line holds no blanks, so the cursor column alone takes the indent of the
    // nearest line above that is not empty.
    if (autoIndent && added->len == 0) {
        for (int l = line; l >= 0; --l) {
            if (LineLength(rec, l) == 0) continue;
            rec->curCol = LeadingBlanks(rec, l);
            break;
        }
    }
    rec->paintFlag = PAINT_FROM_ROW;
    ++rec->curLine;
    ++rec->curRow;
    // Past the bottom the row stays the last one and the view moves instead: with 20 rows, row 20
    // becomes 19 and beginLine grows by one. The max keeps the row at 0 in a window without rows.
    if (rec->curRow >= rec->winHeightRows) {
        rec->curRow = std::max(rec->winHeightRows - 1, 0);
        rec->paintFlag = PAINT_ALL;
    }
    rec->beginLine = rec->curLine - rec->curRow;
    ++rec->modifyCount;
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrSplitLine(HWND window, int indent, int autoIndent, int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    return SplitCursorLine(rec, std::max(indent, 0), autoIndent, repaint);
}

int JoinCursorLine(InstanceRecord* rec, int repaint) {
    const int line = rec->curLine;
    if (line >= rec->totalLines - 1) return 1;
    const int len = LineLength(rec, line);
    const int nextLen = LineLength(rec, line + 1);
    // Tested before anything changes, and with the next line's leading blanks counted in, although
    // the join removes them.
    if (len + nextLen > rec->maxLineLen) {
        ReportError(rec, MSG_LINE_TOO_LONG, "VyrJoinLine");
        return 1;
    }
    ++rec->modifyCount;
    const int row = rec->curRow, col = rec->curCol;
    // Undone as two steps of one group: the line end comes back (the line
    // splits where it was joined), then the blanks that opened the next line.
    const int blanks = LeadingBlanks(rec, line + 1);
    if (blanks > 0) {
        SaveUndo(rec, line + 1, 0, line + 1, blanks - 1, UNDO_DELETE);
        InsertDeleteChars(rec, line + 1, 0, blanks, INSDEL_DELETE);
    }
    if (!rec->wordWrap) SaveUndo(rec, line, len, line, len + 1, UNDO_DELETE);
    const int rest = nextLen - blanks;
    if (rest > 0) {
        if (!LineAlloc(rec, line, len, len + rest)) return 1;
        if (!MoveLineChars(rec, line + 1, 0, line, len, rest)) return 1;
    }
    InsertDeleteLines(rec, line + 1, 1, INSDEL_DELETE);
    ShiftSelectionBelow(rec, line, -1);
    rec->curLine = line;
    rec->curRow = row;
    rec->curCol = col;
    rec->beginLine = rec->curLine - rec->curRow;
    rec->paintFlag = PAINT_FROM_ROW;
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrJoinLine(HWND window, int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    return JoinCursorLine(rec, repaint);
}

int InsertLineAfter(InstanceRecord* rec) {
    NoteCall(__func__);
    ++rec->modifyCount;
    const int line = rec->curLine;
    if (!GrowLinePtrArray(rec, rec->totalLines + 1) || !InsertDeleteLines(rec, line, 1, INSDEL_AFTER)) return 1;
    ShiftSelectionBelow(rec, line, 1);
    RecordLineEnd(rec, line);
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}

int InsertLineBefore(InstanceRecord* rec) {
    NoteCall(__func__);
    ++rec->modifyCount;
    const int line = rec->curLine;
    if (!GrowLinePtrArray(rec, rec->totalLines + 1) || !InsertDeleteLines(rec, line, 1, INSDEL_BEFORE)) return 1;
    // The cursor's old line now stands at line + 1, so block ends on `line` itself must move too.
    ShiftSelectionBelow(rec, line - 1, 1);
    RecordLineEnd(rec, line);
    ++rec->curLine;
    const int row = rec->curLine - rec->beginLine;
    // A cursor pushed out of view is brought back to mid-window: with 20 rows, beginLine 31 and
    // curLine 51, the row would be 20, so beginLine becomes 41 and curRow 10.
    if (row >= rec->winHeightRows || row < 0) rec->beginLine = std::max(rec->curLine - rec->winHeightRows / 2, 0);
    rec->curRow = rec->curLine - rec->beginLine;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}
