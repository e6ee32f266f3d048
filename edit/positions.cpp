#include "edit/edit.h"
#include "display/display.h"
#include "foundation/instance.h"

int RowColToAbs(InstanceRecord* rec, int line, int col) {
    int pos = 0;
    int end = line < rec->totalLines ? line : rec->totalLines;
    for (int i = 0; i < end; ++i) {
        const LineRecord* record = rec->lineTable ? rec->lineTable[i] : nullptr;
        if (record) pos += record->len;
        if (!rec->wordWrap) pos += 2;  // the implicit CR LF of text mode
    }
    return pos + col;
}

// The line becomes current and is brought into the window.
int PosCurLine(InstanceRecord* rec, int line) {
    if (line < 1) line = 1;
    if (line > rec->totalLines) line = rec->totalLines;
    rec->curLine = line - 1;
    if (rec->curLine < rec->beginLine || rec->curLine >= rec->beginLine + rec->winHeightRows)
        rec->beginLine = rec->curLine;
    rec->curRow = rec->curLine - rec->beginLine;
    rec->paintFlag = PAINT_ALL;
    return PaintWindow(rec);
}
