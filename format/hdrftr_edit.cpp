// The two header/footer switches and the first-page blocks.

#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/hdrftr.h"
#include "format/sections.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "layout/layout.h"

namespace {

bool IsOneCharLine(const InstanceRecord* rec, int line, int ch) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->len == 1 && rl->text && static_cast<unsigned char>(rl->text[0]) == ch;
}

int LineChar(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->len == 1 && rl->text ? static_cast<unsigned char>(rl->text[0]) : 0;
}

void RepaginateSmall(InstanceRecord* rec) {
    if (rec->totalLines < HDRFTR_REPAGINATE_LINES) Repaginate(rec, 0, 0, 0, 0);
}

// Gives the section a footer and then a header block when it has none,
// counting the blocks added; 0 when an insertion failed.
int AddMissingBlocks(InstanceRecord* rec, int section, int* added) {
    if (rec->sectionLinksTable[section].ftrFirstLine < 0) {
        if (!InsertHdrFtrBlock(rec, CHAR_FOOTER, section)) return 0;
        ++*added;
    }
    if (rec->sectionLinksTable[section].hdrFirstLine < 0) {
        if (!InsertHdrFtrBlock(rec, CHAR_HEADER, section)) return 0;
        ++*added;
    }
    return 1;
}

// The lines first..last were removed: a line number below them moves up, one
// inside them goes to their first line.
int LineAfterRemoval(int line, int first, int last) {
    if (line > last) return line - (last - first + 1);
    return line >= first ? first : line;
}

// Deletes the empty header and footer blocks made for editing; the first
// section keeps its own.  Returns whether any was deleted.
bool DeleteEmptyBlocks(InstanceRecord* rec) {
    bool deleted = false;
    int line = 0;
    while (line < rec->totalLines) {
        uint32_t kind = LineHdrFtrKind(rec, line);
        int ch = LineChar(rec, line);
        if (!kind) {
            ++line;
            continue;
        }
        if (ch == CHAR_FIRST_HEADER || ch == CHAR_FIRST_FOOTER) {
            // First-page blocks are passed over, up to their closing delimiter.
            int close = line + 1;
            while (close < rec->totalLines && !IsOneCharLine(rec, close, ch)) ++close;
            line = close + 1;
            continue;
        }
        int last = line;
        while (last + 1 < rec->totalLines && LineHdrFtrKind(rec, last + 1) == kind &&
               LineChar(rec, last + 1) != CHAR_FIRST_HEADER && LineChar(rec, last + 1) != CHAR_FIRST_FOOTER)
            ++last;
        // Empty means the paragraph mark alone: a block holding one other
        // character has content.
        bool empty = last - line == 2 && (ch == CHAR_HEADER || ch == CHAR_FOOTER) && IsOneCharLine(rec, last, ch) &&
                     IsOneCharLine(rec, line + 1, rec->paraChar);
        if (empty && rec->sectionTable[GetLineSect(rec, line)].firstLine != 0 &&
            InsertDeleteLines(rec, line, 3, INSDEL_DELETE)) {
            deleted = true;
            rec->curLine = LineAfterRemoval(rec->curLine, line, last);
            rec->hilightBegLine = LineAfterRemoval(rec->hilightBegLine, line, last);
            rec->hilightEndLine = LineAfterRemoval(rec->hilightEndLine, line, last);
            continue;
        }
        line = last + 1;
    }
    return deleted;
}

// The checks both first-page exports share: word wrap and page mode, with
// header/footer editing on (switched on when off).
bool FirstPageBlocksAllowed(InstanceRecord* rec) {
    if (!rec->wordWrap || !rec->pageMode) return false;
    if (!rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
    return rec->hdrFtrBlocks != 0;
}

void RepaintOrRepaginate(InstanceRecord* rec) {
    if (rec->totalLines > HDRFTR_REPAGINATE_LINES - 1)
        PaintWindow(rec);
    else
        Repaginate(rec, 0, 0, 0, 1);
}

}  // namespace

int ToggleHdrFtrEdit(InstanceRecord* rec) {
    if (!rec->pageMode) return 0;
    RecalcSections(rec);
    if (!rec->hdrFtrBlocks) {
        int added = 0;
        int result = 1;
        for (int i = 0; i < rec->sectionCount && result; ++i)
            if (rec->sectionTable[i].inUse) result = AddMissingBlocks(rec, i, &added);
        // Older undo steps hold absolute positions of the text as it was.
        if (added) FlushUndo(rec);
        if (!result) return 0;
        rec->hdrFtrBlocks = 1;
        rec->showHdrFtr = 1;
        if (added) {
            RecalcSections(rec);
            RepaginateSmall(rec);
        }
    } else {
        if (DeleteEmptyBlocks(rec)) {
            FlushUndo(rec);
            RecalcSections(rec);
            rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
            RepaginateSmall(rec);
        }
        rec->hdrFtrBlocks = 0;
    }
    PaintWindow(rec);
    return 1;
}

int ToggleHdrFtrView(InstanceRecord* rec) {
    if (!rec->printView) return 0;
    if (!rec->showHdrFtr) {
        RecalcSections(rec);
        int added = 0;
        int result = AddMissingBlocks(rec, GetLineSect(rec, 0), &added);
        if (added) FlushUndo(rec);
        if (!result) return 0;
        rec->showHdrFtr = 1;
        if (added) {
            RecalcSections(rec);
            RepaginateSmall(rec);
        }
    } else {
        if (rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        rec->showHdrFtr = 0;
    }
    // Headers and footers are shown in page mode only.
    if (rec->pageMode)
        PaintWindow(rec);
    else
        TogglePageMode(rec);
    return 1;
}

extern "C" int WINAPI VyrCreateFirstHdrFtr(HWND window, int header) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !FirstPageBlocksAllowed(rec)) return 0;
        RecalcSections(rec);
        int section = GetLineSect(rec, rec->curLine);
        const SectionLinks& links = rec->sectionLinksTable[section];
        if ((header ? links.fpHdrFirstLine : links.fpFtrFirstLine) >= 0) return 0;

        FlushUndo(rec);
        if (!InsertHdrFtrBlock(rec, header ? CHAR_FIRST_HEADER : CHAR_FIRST_FOOTER, section)) return 0;
        RecalcSections(rec);
        int first =
            header ? rec->sectionLinksTable[section].fpHdrFirstLine : rec->sectionLinksTable[section].fpFtrFirstLine;
        rec->curLine = std::clamp(first + 1, 0, rec->totalLines - 1);
        rec->curCol = 0;
        RepaintOrRepaginate(rec);
        return 1;
    });
}

extern "C" int WINAPI VyrDeleteFirstHdrFtr(HWND window, int header, int ask) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !FirstPageBlocksAllowed(rec)) return 0;
        RecalcSections(rec);
        int section = GetLineSect(rec, rec->curLine);
        const SectionLinks& links = rec->sectionLinksTable[section];
        int first = header ? links.fpHdrFirstLine : links.fpFtrFirstLine;
        int last = header ? links.fpHdrLastLine : links.fpFtrLastLine;
        if (first < 0 || last < first || last >= rec->totalLines) return 0;

        // A question: it is asked even while reports are recorded instead of shown.
        if (ask && MessageBoxA(rec->hWnd,
                               MessageText(header ? MSG_DELETE_FIRST_HEADER_PROMPT : MSG_DELETE_FIRST_FOOTER_PROMPT),
                               MessageText(MSG_IRREVERSIBLE_DELETE), MB_YESNO) != IDYES)
            return 0;

        bool caretInBlocks = LineHdrFtrKind(rec, rec->curLine) != 0;
        FlushUndo(rec);
        if (!InsertDeleteLines(rec, first, last - first + 1, INSDEL_DELETE)) return 0;
        RecalcSections(rec);

        if (caretInBlocks) {
            const SectionLinks& after = rec->sectionLinksTable[section];
            int regular = header ? after.hdrFirstLine : after.ftrFirstLine;
            rec->curLine = regular >= 0 ? regular : 0;
        } else {
            rec->curLine = LineAfterRemoval(rec->curLine, first, last);
        }
        rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
        rec->curCol = 0;
        rec->hilightBegLine = LineAfterRemoval(rec->hilightBegLine, first, last);
        rec->hilightEndLine = LineAfterRemoval(rec->hilightEndLine, first, last);
        RepaintOrRepaginate(rec);
        return 1;
    });
}
