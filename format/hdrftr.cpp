#include "format/hdrftr.h"

#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/para_format.h"
#include "format/sections.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "tables/tables.h"

namespace {

// The kind character of a delimiter line: a line holding exactly one of 16,
// 17, 25, 26; else 0.
int DelimiterChar(const LineRecord* rl) {
    if (!rl || rl->len != 1 || !rl->text) return 0;
    int ch = static_cast<unsigned char>(rl->text[0]);
    return HdrFtrDelimFlag(ch) ? ch : 0;
}

// A line that ends a section: the scan of the blocks never crosses it, and it
// is never taken for a block line.
bool IsSectionBoundary(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return false;
    return (rl->flags & LFLAG_BEFORE_SECTION) || (rl->info && (rl->info->flags & LINFO_SECTION_BREAK));
}

bool IsBlockLine(const InstanceRecord* rec, int line) {
    return LineHdrFtrKind(rec, line) != 0 && !IsSectionBoundary(rec, line);
}

// Moves the run first..last (the table has room for its length past the
// lines in use) to start, the lines between moving down.
void MoveRunTo(InstanceRecord* rec, int start, int first, int last) {
    NoteLineChange(rec, start);  // the lines from start on change places
    int n = last - first + 1;
    LineRecord** table = rec->lineTable;
    LineRecord** spare = table + rec->totalLines;
    std::copy(table + first, table + last + 1, spare);
    std::copy_backward(table + start, table + first, table + last + 1);
    std::copy(spare, spare + n, table + start);
    std::fill(spare, spare + n, nullptr);
}

}  // namespace

uint32_t HdrFtrDelimFlag(int kind) {
    switch (kind) {
        case CHAR_HEADER:
            return LFLAG_HEADER;
        case CHAR_FOOTER:
            return LFLAG_FOOTER;
        case CHAR_FIRST_HEADER:
            return LFLAG_FIRST_HEADER;
        case CHAR_FIRST_FOOTER:
            return LFLAG_FIRST_FOOTER;
        default:
            return 0;
    }
}

uint32_t LineHdrFtrKind(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return 0;
    return rec->paraTable[rl->para].flags & PFLAG_HDRFTR_MASK;
}

int SetHdrFtrDelimFlag(InstanceRecord* rec, int line, int kind) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 1;
    rl->flags = (rl->flags & ~LFLAG_HDRFTR_MASK) | HdrFtrDelimFlag(kind);
    return 1;
}

int MarkHdrFtrDelimiters(InstanceRecord* rec, int firstLine, int lastLine) {
    int first = std::max(firstLine, 0);
    int last = std::min(lastLine, rec->totalLines - 1);
    int open = 0;  // the kind of the block open at this line, 0 none
    for (int line = first; line <= last; ++line) {
        LineRecord* rl = LineAt(rec, line);
        int ch = DelimiterChar(rl);
        if (!ch) {
            if (rl) rl->flags &= ~LFLAG_HDRFTR_MASK;
            continue;
        }
        if (!open) {
            open = ch;
        } else {
            // A pair is always of one kind: the closing line takes the opening's.
            if (ch != open) {
                char text = static_cast<char>(open);
                uint16_t formatId = 0;
                PutLineChars(rec, line, 0, 1, &text, nullptr, &formatId, nullptr);
                ch = open;
            }
            open = 0;
        }
        SetHdrFtrDelimFlag(rec, line, ch);
    }
    return 1;
}

int InsertHdrFtrBlock(InstanceRecord* rec, int kind, int section) {
    uint32_t delimFlag = HdrFtrDelimFlag(kind);
    if (!delimFlag || !rec->sectionTable || section < 0 || section >= rec->sectionCount) return 0;
    if (!GrowLinePtrArray(rec, rec->totalLines + 3)) return 0;

    const ParaFormat& base = rec->paraTable[0];
    uint32_t kindBit = (kind == CHAR_HEADER || kind == CHAR_FIRST_HEADER) ? PFLAG_HEADER : PFLAG_FOOTER;
    int paraId =
        FindOrAddParaId(rec, 0, base.leftIndent, base.rightIndent, base.firstIndent, base.tabId, base.bulletId,
                        base.auxId, base.aux1Id, base.styleId, base.shading, base.pflags, base.spaceBefore,
                        base.spaceAfter, base.spaceBetween, base.bkColor, (base.flags & ~PFLAG_HDRFTR_MASK) | kindBit);
    if (paraId < 0) return 0;

    int at = std::clamp(rec->sectionTable[section].firstLine, 0, rec->totalLines);
    int caretSection = GetLineSect(rec, rec->curLine);
    if (!InsertDeleteLines(rec, at, 3, INSDEL_BEFORE)) return 0;
    // The block becomes the section's first lines.
    rec->sectionTable[section].firstLine = at;

    const unsigned char chars[3] = {static_cast<unsigned char>(kind), rec->paraChar, static_cast<unsigned char>(kind)};
    for (int i = 0; i < 3; ++i) {
        if (!LineAlloc(rec, at + i, 0, 1)) {
            InsertDeleteLines(rec, at, 3, INSDEL_DELETE);
            rec->sectionTable[section].firstLine = at;
            return 0;
        }
        LineRecord* rl = rec->lineTable[at + i];
        rl->text[0] = static_cast<char>(chars[i]);
        SetPackedFormat(rl, 0);
        rl->para = paraId;
        rl->cell = 0;
        rl->paraFrame = 0;
        rl->flags = i == 1 ? LFLAG_PARA_END : LFLAG_BREAK_END | delimFlag;
    }

    if (kind == CHAR_HEADER && section == caretSection && !rec->rtfReading) {
        rec->curLine = at + 1;
        rec->curCol = 0;
    } else if (rec->curLine >= at) {
        rec->curLine += 3;
    }
    // A selected line at the insertion point is the section's old first line: it moves with it.
    if (rec->hilightType != SEL_NONE) {
        if (rec->hilightBegLine >= at) rec->hilightBegLine += 3;
        if (rec->hilightEndLine >= at) rec->hilightEndLine += 3;
    }
    ++rec->modifyCount;
    return 1;
}

int MoveHdrFtrToSectStart(InstanceRecord* rec, int repaint) {
    if (!rec->wordWrap) return 1;
    // Cleared at once: the repaint and the repagination below must not come back here.
    rec->sectionsDirty = 0;
    rec->hilightType = SEL_NONE;
    RecalcSections(rec);

    bool changed = false;
    bool stopped = false;
    // Sections from the last up; each runs from start to end.
    for (int end = rec->totalLines - 1; end >= 0 && !stopped;) {
        int start = end;
        while (start > 0 && !IsSectionBoundary(rec, start - 1)) --start;

        int runFirst = -1, runLast = -1;  // the block run nearest the section's end
        bool inRun = false;
        bool atStart = true;
        int dropFirst = -1, dropLast = -1;  // block lines above body text, deleted together
        auto drop = [&]() {
            if (dropFirst < 0) return;
            int n = dropLast - dropFirst + 1;
            InsertDeleteLines(rec, dropFirst, n, INSDEL_DELETE);
            runFirst -= n;
            runLast -= n;
            end -= n;
            dropFirst = dropLast = -1;
            changed = true;
        };
        for (int line = end; line >= start; --line) {
            if (!IsBlockLine(rec, line)) {
                drop();
                inRun = false;
                if (runLast >= 0) atStart = false;
            } else if (runLast < 0) {
                runFirst = runLast = line;
                inRun = true;
            } else if (inRun) {
                runFirst = line;
            } else {
                // A section keeps one run of blocks: the one nearest its end.
                dropFirst = line;
                if (dropLast < 0) dropLast = line;
            }
        }
        drop();

        if (runLast >= 0 && !atStart) {
            int n = runLast - runFirst + 1;
            MarkHdrFtrDelimiters(rec, runFirst, runLast);
            if (!GrowLinePtrArray(rec, rec->totalLines + n)) {
                stopped = true;
                break;
            }
            MoveRunTo(rec, start, runFirst, runLast);
            rec->firstDirtyLine = std::min(rec->firstDirtyLine, start);
            changed = true;
        }
        end = start - 1;
    }

    rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
    // A move that had to stop still leaves the sections and tables consistent
    // with the text and the flags cleared, so it is not retried after every message.
    if (changed || stopped) {
        RecalcSections(rec);
        RepairTables(rec);
    }
    if (changed) {
        // Older undo steps hold absolute positions of the text as it was.
        FlushUndo(rec);
        if (rec->totalLines < HDRFTR_REPAGINATE_LINES) Repaginate(rec, 0, 0, 0, 0);
    }
    rec->sectionsChanged = 0;
    rec->sectionsDirty = 0;
    if (repaint) PaintWindow(rec);
    return 1;
}
