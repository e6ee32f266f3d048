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

int ClampLine(const InstanceRecord* rec, int line) { return std::clamp(line, 0, std::max(rec->totalLines - 1, 0)); }

bool IsProtectedId(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_PROTECT);
}

}  // namespace

// The ordering and clamping of the block.  Hidden-text trimming and the
// widening to whole cells come with the selection and the tables.
int NormalizeBlock(InstanceRecord* rec) {
    if (rec->hilightType == SEL_NONE) return 1;
    rec->hilightBegLine = ClampLine(rec, rec->hilightBegLine);
    rec->hilightEndLine = ClampLine(rec, rec->hilightEndLine);
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        if (rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol == rec->hilightEndCol) {
            rec->hilightType = SEL_NONE;
            return 0;
        }
        if (rec->hilightEndLine < rec->hilightBegLine) {
            std::swap(rec->hilightBegLine, rec->hilightEndLine);
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        } else if (rec->hilightBegLine == rec->hilightEndLine && rec->hilightEndCol < rec->hilightBegCol) {
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        }
        rec->hilightBegCol = std::clamp(rec->hilightBegCol, 0, std::max(LineLength(rec, rec->hilightBegLine) - 1, 0));
        rec->hilightEndCol = std::clamp(rec->hilightEndCol, 0, LineLength(rec, rec->hilightEndLine));
    } else {
        if (rec->hilightEndLine < rec->hilightBegLine) std::swap(rec->hilightBegLine, rec->hilightEndLine);
        if (rec->hilightEndCol < rec->hilightBegCol) std::swap(rec->hilightBegCol, rec->hilightEndCol);
    }
    rec->stretchHilight = 0;
    return 1;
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
