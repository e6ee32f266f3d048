/*
 * Deletes text at the cursor, one character or one line at a time. The two character deletions
 * hand an existing selection to the block delete; otherwise they refuse protected characters, give
 * the sole character of a link to the hypertext delete, and take out one character with an undo
 * step. Backspace over hidden text looks for the visible character before it and runs the forward
 * delete there. An ordinary character deletion ends by choosing the re-wrap from the cursor
 * position, so the cursor has to be final by then.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "edit/line_edit.h"
#include "edit/undo_slots.h"
#include "foundation/char_arrays.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Backspace, Delete and the removal of a whole line.

namespace {

int DeleteSelection(InstanceRecord* rec) {
    // The flag is raised for this one call. The whole flags word is put back afterwards, so a flag
    // changed during the call does not survive it.
    const uint32_t saved = rec->flags;
    rec->flags |= FLAG_CELL_BLOCK_WITH_MARK;
    VyrDeleteBlock(rec->hWnd, 1);
    rec->flags = saved;
    return 1;
}

// Removes the character at (line, col): its tags go on to the next character.
void RemoveChar(InstanceRecord* rec, int line, int col) {
    // The tags move and the undo step is taken while the character is still in place; after the
    // removal, col names the character that followed it.
    MoveTagToNextChar(rec, line, col);
    SaveUndo(rec, line, col, line, col, UNDO_DELETE);
    InsertDeleteChars(rec, line, col, 1, INSDEL_DELETE);
}

// The cheapest re-wrap after a character went: the line alone when it ends
// its paragraph and the cursor is neither on its last character nor in its
// first word, else the paragraph.
void ChooseRewrap(InstanceRecord* rec) {
    const LineRecord* rl = LineAt(rec, rec->curLine);
    const bool lineOnly = rl && (rl->flags & LFLAG_PARA_END) && rec->curCol != rl->len - 1 && !IsFirstWordOfLine(rec);
    rec->rewrapScope = lineOnly ? 1 : 2;
    rec->paintFlag = lineOnly ? PAINT_ROW : PAINT_ALL;
    rec->selectedObject = 0;
}

}  // namespace

// Looks for a space between the line start and the cursor. In "ab cd", column 1 finds none and
// gives 1, while column 3 meets the space at 2 and gives 0. A missing or empty line gives 1.
int IsFirstWordOfLine(InstanceRecord* rec) {
    const LineRecord* rl = LineAt(rec, rec->curLine);
    if (!rl || rl->len == 0) return 1;
    int p = std::clamp(rec->curCol, 0, rl->len - 1);
    // On a space, the word before it counts: in "ab cd" column 2 becomes 1 and the answer is 1.
    // For a space in column 0, p becomes -1 and the loop does not run.
    if (rl->text[p] == ' ') --p;
    for (int i = 0; i <= p; ++i)
        if (rl->text[i] == ' ') return 0;
    return 1;
}

int DeletePrevChar(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_NONE) return DeleteSelection(rec);
    const int savedLine = rec->curLine, savedCol = rec->curCol, savedRow = rec->curRow;
    // The cursor may already stand on the previous line when a deletion is refused, so a refusal
    // has to put all three fields back.
    auto restore = [&] {
        rec->curLine = savedLine;
        rec->curCol = savedCol;
        rec->curRow = savedRow;
    };
    if (rec->curCol == 0) {
        if (rec->curLine == 0) return 1;
        if (!rec->wordWrap) {
            if (!rec->joinOnDelete) return 1;
            --rec->curLine;
            --rec->curRow;
            rec->curCol = LineLength(rec, rec->curLine);
            return JoinCursorLine(rec, 1);
        }
        // In word-wrap mode the cursor goes behind the last character of the line above, and the
        // code below deletes that one: with 10 characters there, curCol becomes 10 and position 9
        // goes.
        --rec->curLine;
        --rec->curRow;
        rec->curCol = LineLength(rec, rec->curLine);
    }
    const int len = LineLength(rec, rec->curLine);
    // Past the text there is nothing to delete, so the cursor only steps left: with length 5,
    // column 8 becomes 7.
    if (rec->curCol > len) {
        --rec->curCol;
        rec->paintFlag = PAINT_NOTHING;
        PaintWindow(rec);
        return 1;
    }
    if (len > 0 && rec->curCol > 0) {
        const int line = rec->curLine;
        const int pos = rec->curCol - 1;
        if (IsProtectedPos(rec, line, pos)) {
            restore();
            return EditBeep(rec);
        }
        if (IsSoleLinkChar(rec, line, pos)) return VyrDeleteHypertext(rec->hWnd, line, pos, 1);
        if (IsHiddenFont(rec, GetCharFormatId(rec, line, pos))) {
            rec->curCol = pos;
            rec->motionCode = MOTION_BACK;
            SkipHiddenPos(rec);
            // Nothing visible before the hidden run: nothing is deleted, least
            // of all the hidden text itself.
            if (IsHiddenFont(rec, GetCharFormatId(rec, rec->curLine, rec->curCol))) {
                restore();
                return 0;
            }
            rec->oldCurLine = rec->curLine;
            rec->oldCurCol = rec->curCol;
            rec->motionCode = MOTION_FORWARD;
            return DeleteCurChar(rec);
        }
        RemoveChar(rec, line, pos);
    }
    if (rec->curCol > 0) --rec->curCol;
    ChooseRewrap(rec);
    PaintWindow(rec);
    return 1;
}

int DeleteCurChar(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->hilightType != SEL_NONE) return DeleteSelection(rec);
    if (rec->selectedObject) return DeleteCurFrame(rec);
    if (rec->curCol >= LineLength(rec, rec->curLine)) {
        if (!rec->wordWrap && rec->joinOnDelete) JoinCursorLine(rec, 1);
        return 1;
    }
    if (rec->htmlMode && !rec->showHiddenText) SkipHiddenForward(rec);
    // Read after the hidden-text skip, which can move the cursor; the length is tested again
    // before the removal for the same reason.
    const int line = rec->curLine;
    const int col = rec->curCol;
    if (IsProtectedPos(rec, line, col)) {
        EditBeep(rec);
        return 1;
    }
    if (IsSoleLinkChar(rec, line, col)) return VyrDeleteHypertext(rec->hWnd, -1, 0, 1);
    if (LineLength(rec, line) > 0 && col < LineLength(rec, line)) RemoveChar(rec, line, col);
    ChooseRewrap(rec);
    PaintWindow(rec);
    return 1;
}

int DeleteCurLine(InstanceRecord* rec) {
    NoteCall(__func__);
    const int line = rec->curLine;
    const int len = LineLength(rec, line);
    // A protected character, a delimiter or a row marker keeps its line.
    for (int c = 0; c < len; ++c)
        if (IsProtectedPos(rec, line, c)) return EditBeep(rec), 1;
    ++rec->modifyCount;
    MoveLineTagsAway(rec, line);
    if (rec->totalLines == 1) {
        // The sole line stays, emptied: only its text is a step.
        if (len > 0) SaveUndo(rec, line, 0, line, len - 1, UNDO_DELETE);
    } else if (!rec->wordWrap) {
        // The range runs to column len, one past the last character, so outside word-wrap mode
        // even an empty line leaves an undo step.
        SaveUndo(rec, line, 0, line, len, UNDO_DELETE);
    } else if (len > 0) {
        SaveUndo(rec, line, 0, line, len - 1, UNDO_DELETE);
    }
    // Tested before the deletion, which can change totalLines. After the last of several lines the
    // cursor has to move up; elsewhere the next line slides under it.
    const bool wasLast = line == rec->totalLines - 1;
    InsertDeleteLines(rec, line, 1, INSDEL_DELETE);
    if (wasLast && line > 0) {
        --rec->curLine;
        --rec->curRow;
        rec->curCol = 0;
    }
    if (rec->hilightType != SEL_NONE) {
        if (rec->hilightBegLine >= line) --rec->hilightBegLine;
        if (rec->hilightEndLine >= line) --rec->hilightEndLine;
        if (rec->hilightBegLine < 0 || rec->hilightEndLine < 0) rec->hilightType = SEL_NONE;
    }
    // The cursor left the top row upwards, so the view now starts at its line.
    if (rec->curRow < 0) {
        rec->curRow = 0;
        rec->beginLine = rec->curLine;
    }
    if (rec->wordWrap) rec->curCol = std::clamp(rec->curCol, 0, std::max(LineLength(rec, rec->curLine) - 1, 0));
    rec->paintFlag = PAINT_FROM_ROW;
    PaintWindow(rec);
    return 1;
}
