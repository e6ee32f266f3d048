#include "display/display.h"
#include "edit/edit.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Painting itself comes with the display; what callers rely on afterwards is
// kept: header and footer blocks go back to their section starts, an empty or
// stale selection is dropped, the repaint request is reset and the undo group
// is closed.
int PaintWindow(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->refreshEnabled) return 1;
    if (rec->sectionsDirty) MoveHdrFtrToSectStart(rec, 0);
    if (rec->hilightType != SEL_NONE) {
        bool stale = rec->hilightBegLine >= rec->totalLines || rec->hilightEndLine >= rec->totalLines;
        bool empty = rec->hilightType == SEL_CHAR_BLOCK && !rec->stretchHilight &&
                     rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol == rec->hilightEndCol;
        if (stale || empty) rec->hilightType = SEL_NONE;
    }
    if (rec->hWnd) InvalidateRect(rec->hWnd, nullptr, FALSE);
    UpdateCaret(rec);
    rec->paintFlag = PAINT_ALL;
    rec->rewrapScope = 3;
    rec->backgroundPictureInUse = 1;
    rec->oldCurLine = rec->curLine;
    rec->oldCurCol = rec->curCol;
    rec->paletteResetPending = 1;
    ++rec->undoGroupId;
    return 1;
}

int DrawStatusRibbon(InstanceRecord* rec) { return 1; }

int ClearSegmentCache(InstanceRecord* rec, int rebuildBackground) {
    rec->segmentCount = 0;
    rec->paintFlag = PAINT_ALL;
    return 1;
}
