/*
 * Removes a character block from the text and clears selection state before keyboard input. The
 * delete works in a fixed order: normalise, save undo while the text is still there, remove the
 * characters and lines, then place the cursor and repaint if asked.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/instance.h"

int BeginKeySelection(InstanceRecord* rec) {
    // A block still being stretched is kept so that it can go on growing.
    if (rec->hilightType == SEL_CHAR_BLOCK && !rec->stretchHilight) rec->hilightType = SEL_NONE;
    rec->inputFontId = -1;
    rec->selectedObject = 0;
    return 1;
}

// The result is 1 even if nothing was deleted. The block type is reset only along with the
// repaint.
int DeleteCharBlock(InstanceRecord* rec, int setCursor, int repaint) {
    if (rec->hilightType == SEL_NONE) return 1;
    if (!NormalizeBlock(rec)) return 1;
    const int l1 = rec->hilightBegLine, c1 = rec->hilightBegCol, l2 = rec->hilightEndLine, c2 = rec->hilightEndCol;
    // The undo call takes the last deleted column, hence one less than the exclusive end.
    SaveUndo(rec, l1, c1, l2, c2 - 1, UNDO_DELETE);
    if (l1 == l2) {
        const LineRecord* rl = LineAt(rec, l1);
        const int len = rl ? rl->len : 0;
        if (len > 0 && c1 < len) InsertDeleteChars(rec, l1, c1, std::min(c2, len) - c1, INSDEL_DELETE);
        if (LineAt(rec, l1)->len == 0 && rec->totalLines > 1) InsertDeleteLines(rec, l1, 1, INSDEL_DELETE);
    } else {
        const LineRecord* first = LineAt(rec, l1);
        const int len1 = first ? first->len : 0;
        if (c1 < len1) InsertDeleteChars(rec, l1, c1, len1 - c1, INSDEL_DELETE);
        const LineRecord* last = LineAt(rec, l2);
        const int rest = last ? last->len - c2 : 0;
        if (rest > 0) {
            const int at = LineAt(rec, l1) ? LineAt(rec, l1)->len : 0;
            LineAlloc(rec, l1, at, at + rest);
            MoveLineChars(rec, l2, c2, l1, at, rest);
            LineAt(rec, l1)->flags = LineAt(rec, l2)->flags;
            LineAt(rec, l1)->para = LineAt(rec, l2)->para;
        }
        // Runs last, because the tail, flags and paragraph are read from line l2, which goes here.
        InsertDeleteLines(rec, l1 + 1, l2 - l1, INSDEL_DELETE);
    }
    if (setCursor) {
        rec->curLine = std::min(l1, rec->totalLines - 1);
        rec->curCol = c1;
        rec->curRow = rec->curLine - rec->beginLine;
    }
    if (repaint) {
        rec->hilightType = SEL_NONE;
        rec->paintFlag = PAINT_ALL;
        PaintWindow(rec);
    }
    return 1;
}

extern "C" int WINAPI VyrDeleteBlock(HWND window, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (rec->hilightType != SEL_CHAR_BLOCK) return 0;
    ++rec->modifyCount;
    return DeleteCharBlock(rec, 1, repaint);
}
