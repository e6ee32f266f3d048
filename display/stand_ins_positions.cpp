/*
 * Turns a text position into line and column by walking the lines, and ends a selection at the
 * caret.
 */
#include "edit/edit.h"
#include "foundation/instance.h"

int AbsToRowCol(InstanceRecord* rec, int pos, int* line, int* col) {
    int l = 0;
    for (; l < rec->totalLines - 1; ++l) {
        const LineRecord* record = LineAt(rec, l);
        int len = (record ? record->len : 0) + (rec->wordWrap ? 0 : 2);
        if (pos < len) break;
        pos -= len;
    }
    *line = l;
    *col = pos < 0 ? 0 : pos;
    return 1;
}

void SkipHiddenPos(InstanceRecord* rec) {}

void ScrollCursorIntoView(InstanceRecord* rec) {}

int FixSelectionEnd(InstanceRecord* rec) {
    rec->hilightEndLine = rec->curLine;
    rec->hilightEndCol = rec->curCol;
    return 1;
}
