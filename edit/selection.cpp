#include <algorithm>
#include <utility>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"

namespace {

int LineLength(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl ? rl->len : 0;
}

bool IsProtectedId(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry && (entry->style & CSTYLE_PROTECT);
}

uint32_t StyleAt(InstanceRecord* rec, int line, int column) {
    const FontEntry* entry = FontAt(rec, GetCharFormatId(rec, line, column));
    return entry ? entry->style : 0;
}

}  // namespace

// The ordering and clamping every block operation needs; the hidden-text
// trimming and the table cells come with the selection.
int NormalizeBlock(InstanceRecord* rec) {
    if (rec->hilightType == SEL_NONE) return 1;
    int last = std::max(0, rec->totalLines - 1);
    rec->hilightBegLine = std::clamp(rec->hilightBegLine, 0, last);
    rec->hilightEndLine = std::clamp(rec->hilightEndLine, 0, last);
    bool reversed = rec->hilightEndLine < rec->hilightBegLine ||
                    (rec->hilightEndLine == rec->hilightBegLine && rec->hilightEndCol < rec->hilightBegCol);
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        if (rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol == rec->hilightEndCol) {
            rec->hilightType = SEL_NONE;
            return 0;
        }
        if (reversed) {
            std::swap(rec->hilightBegLine, rec->hilightEndLine);
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        }
        rec->hilightBegCol = std::clamp(rec->hilightBegCol, 0, std::max(0, LineLength(rec, rec->hilightBegLine) - 1));
        rec->hilightEndCol = std::clamp(rec->hilightEndCol, 0, LineLength(rec, rec->hilightEndLine));
    } else if (reversed) {
        std::swap(rec->hilightBegLine, rec->hilightEndLine);
        std::swap(rec->hilightBegCol, rec->hilightEndCol);
    }
    rec->stretchHilight = 0;
    return 1;
}

// A block that does not touch a footnote needs no widening; one that does is
// refused until the footnotes can be delimited.
int ExtendBlockOverFootnotes(InstanceRecord* rec) {
    if (rec->hilightType != SEL_CHAR_BLOCK) return 0;
    int endLine = rec->hilightEndLine;
    int endCol = rec->hilightEndCol - 1;
    if (endCol < 0 && endLine > 0) {
        --endLine;
        endCol = LineLength(rec, endLine) - 1;
    }
    uint32_t touched = StyleAt(rec, rec->hilightBegLine, rec->hilightBegCol) | StyleAt(rec, endLine, endCol);
    return (touched & CSTYLE_FNOTE_MASK) ? 0 : 1;
}

// Without tables no line lies outside a cell block's columns.
int IsLineInCellSelection(InstanceRecord* rec, int line) { return 1; }

int BlockHasProtectedText(InstanceRecord* rec, int report) {
    if (rec->hilightType == SEL_NONE) return 0;
    const bool lineBlock = rec->hilightType == SEL_LINE_BLOCK;
    for (int line = rec->hilightBegLine; line <= rec->hilightEndLine; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || rl->len <= 0) continue;
        int from = (!lineBlock && line == rec->hilightBegLine) ? rec->hilightBegCol : 0;
        int to = (!lineBlock && line == rec->hilightEndLine) ? std::min(rec->hilightEndCol, rl->len) : rl->len;
        bool found = false;
        if (IsPackedFormat(rl)) {
            found = from < to && IsProtectedId(rec, rl->cfmt.packed.id);
        } else {
            for (int col = std::max(from, 0); col < to && !found; ++col) found = IsProtectedId(rec, GetCharFormatId(rec, line, col));
        }
        if (found) {
            if (report) ReportError(rec, MSG_SELECTION_PROTECTED, MessageText(MSG_TEXT_PROTECTED));
            return 1;
        }
    }
    return 0;
}
