#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/line_edit.h"
#include "format/format.h"
#include "format/sections.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Page, column and section breaks: one-character marker lines opened before
// the cursor line.  Every break ends the undo history before it, so that only
// the break itself can be undone.

namespace {

bool IsHdrFtrLine(InstanceRecord* rec, const LineRecord* rl) {
    const ParaFormat* para = ParaFormatOf(rec, rl->para);
    return para && (para->flags & PFLAG_HDRFTR_MASK);
}

// The common start: room for every line the break adds (checked before any
// change), the history ended, then the refusals.  -1 when the caller goes on.
int BeginBreak(InstanceRecord* rec, int linesAdded) {
    if (!GrowLinePtrArray(rec, rec->totalLines + linesAdded)) return 0;
    FlushUndo(rec);
    const LineRecord* rl = LineAt(rec, rec->curLine);
    if (!rl || rl->cell > 0 || IsHdrFtrLine(rec, rl)) return 0;
    return -1;
}

// The inserted lines first .. last as one insertion: in text mode the last
// one's line end belongs to it.
void RecordInsertedLines(InstanceRecord* rec, int first, int last) {
    SaveUndo(rec, first, 0, last + 1, -1, UNDO_INSERT);
}

void KeepCursorInView(InstanceRecord* rec) {
    const int row = rec->curLine - rec->beginLine;
    if (row < 0 || row >= rec->winHeightRows) rec->beginLine = std::max(rec->curLine - rec->winHeightRows / 2, 0);
    rec->curRow = rec->curLine - rec->beginLine;
    rec->hilightType = SEL_NONE;
    ++rec->modifyCount;
}

bool NeedsParaLineBefore(InstanceRecord* rec, int line) {
    if (line == 0) return true;
    const LineRecord* above = LineAt(rec, line - 1);
    return !above || !(above->flags & LFLAG_PARA_END);
}

// Opens a line before `line` holding the character, format 0.
int OpenBreakLine(InstanceRecord* rec, int line, int character) {
    if (!InsertDeleteLines(rec, line, 1, INSDEL_BEFORE)) return 0;
    if (!LineAlloc(rec, line, 0, 1)) {
        InsertDeleteLines(rec, line, 1, INSDEL_DELETE);
        return 0;
    }
    LineRecord* rl = rec->lineTable[line];
    rl->text[0] = static_cast<char>(character);
    rl->text[1] = '\0';
    SetPackedFormat(rl, 0);
    return 1;
}

// A free section record: an unused one below the count, the next one, or one
// of a grown table.  -1 when the table cannot grow.
int TakeSectionSlot(InstanceRecord* rec) {
    if (!rec->sectionTable || !rec->sectionLinksTable) return -1;
    for (int i = 1; i < rec->sectionCount; ++i)
        if (!rec->sectionTable[i].inUse) return i;
    if (rec->sectionCount < rec->sectionCapacity) return rec->sectionCount;
    if (!GrowSectTables(rec, -1) || rec->sectionCount >= rec->sectionCapacity) return -1;
    return rec->sectionCount;
}

}  // namespace

extern "C" int WINAPI VyrPageBreak(HWND window, int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    const bool paraLine = NeedsParaLineBefore(rec, rec->curLine);
    if (int r = BeginBreak(rec, paraLine ? 2 : 1); r >= 0) return r;

    const int format = GetEffectiveFormatId(rec);
    const int first = rec->curLine;
    if (paraLine) {
        if (!InsertMarkerLine(rec, rec->curLine, rec->paraChar, format, -1, 0, -1)) return 0;
        ++rec->curLine;
    }
    if (!InsertMarkerLine(rec, rec->curLine, CHAR_PAGE_BREAK, format, -1, 0, -1)) {
        if (paraLine) RecordInsertedLines(rec, first, first);
        return 0;
    }
    RecordInsertedLines(rec, first, rec->curLine);
    ++rec->curLine;
    KeepCursorInView(rec);
    if (repaint) Repaginate(rec, 0, 1, 0, 1);
    return 1;
}

extern "C" int WINAPI VyrColBreak(HWND window, int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (int r = BeginBreak(rec, 1); r >= 0) return r;

    const int line = rec->curLine;
    if (!OpenBreakLine(rec, line, CHAR_COLUMN_BREAK)) return 0;
    RecordInsertedLines(rec, line, line);
    ++rec->curLine;
    KeepCursorInView(rec);
    rec->paintFlag = PAINT_ALL;
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrSectBreak(HWND window, int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    const bool split = rec->curCol > 0;
    if (int r = BeginBreak(rec, split ? 2 : 1); r >= 0) return r;
    if (rec->hdrFtrBlocks) return 0;

    // The record is taken before the text changes, so that a full table
    // leaves the text as it was.
    const int slot = TakeSectionSlot(rec);
    if (slot < 0) return ReportError(rec, MSG_SECTION_TABLE_FULL, "VyrSectBreak");

    if (split) {
        const int total = rec->totalLines;
        SplitCursorLine(rec, 0, 0, 0);
        if (rec->totalLines == total) return 0;
    }
    const int line = rec->curLine;
    const int from = GetLineSect(rec, line);
    if (!OpenBreakLine(rec, line, CHAR_SECTION_BREAK)) return 0;

    if (slot == rec->sectionCount) ++rec->sectionCount;
    rec->sectionTable[slot] = rec->sectionTable[from];
    rec->sectionLinksTable[slot] = rec->sectionLinksTable[from];
    rec->sectionTable[slot].inUse = 1;
    rec->sectionTable[slot].lastLine = line;
    rec->sectionTable[from].firstLine = line + 1;
    rec->sectionLinksTable[slot].nextSect = from;
    SectionLinks& links = rec->sectionLinksTable[from];
    links.prevSect = slot;
    // The blocks stay with the text before the break; the section after it
    // inherits them through the new one.
    links.hdrFirstLine = -1;
    links.ftrFirstLine = -1;

    RecordInsertedLines(rec, line, line);
    LineRecord* rl = rec->lineTable[line];
    const LineRecord* above = LineAt(rec, line - 1);
    rl->para = (line == 0 || !above || (above->flags & LFLAG_PARA_END)) ? 0 : above->para;
    rl->paraFrame = 0;
    if (LineInfo* info = AllocLineInfo(rec, line)) {
        info->flags |= LINFO_SECTION_BREAK;
        info->sectIndex = slot;
    }

    rec->curLine = line + 1;
    rec->curCol = 0;
    KeepCursorInView(rec);
    rec->sectionsChanged = 1;
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, rec->curLine);
    rec->paintFlag = PAINT_ALL;
    if (repaint) PaintWindow(rec);
    return 1;
}
