/*
 * Turns a character offset into a line and column by taking off line lengths from the top.
 */
#include "edit/edit.h"
#include "foundation/instance.h"

int AbsToRowCol(InstanceRecord* rec, int pos, int* line, int* col) {
    const int k = rec->wordWrap ? 0 : 2;
    if (pos < 0) {
        *line = *col = 0;
        return pos;
    }
    int l = 0;
    for (; l < rec->totalLines; ++l) {
        const LineRecord* rl = LineAt(rec, l);
        const int step = (rl ? rl->len : 0) + k;
        if (pos < step) break;
        pos -= step;
    }
    if (l >= rec->totalLines) {
        l = rec->totalLines - 1;
        const LineRecord* rl = LineAt(rec, l);
        *line = l;
        *col = (rl ? rl->len : 0) + k - 1;
        // An empty last line in word-wrap mode would give column -1.
        if (*col < 0) *col = 0;
        return pos;
    }
    *line = l;
    *col = pos;
    return pos;
}
