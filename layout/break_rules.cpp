#include <algorithm>
#include <cstdlib>

#include "layout/layout.h"
#include "layout/page_internal.h"

// Where a page or column may really end once a line did not fit: frames stay
// with their anchors, keep-with-next and keep-together paragraphs stay whole,
// and no first or last line of a guarded paragraph stands alone.

using namespace pages;

namespace {

constexpr uint32_t kBreakLines = LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK;

bool FollowsAnchor(const InstanceRecord* rec, int line) {
    const ParaFrame* f = PFrame(rec, FrameOf(rec, line));
    return f && !(f->flags & (PFRAME_BASE_PAGE | PFRAME_BASE_MARGIN));
}

bool ParaFirst(const InstanceRecord* rec, int line) { return (LineFlags(rec, line) & LFLAG_PARA_FIRST) != 0; }

// One round of the rules from candidate c; -1 when no legal break remains,
// -2 - c when the keep-with-next rule gives c for good.
int Round(const InstanceRecord* rec, int c, int floor) {
    while (c > floor && (ParaFlags(rec, c - 1) & PFLAG_KEEP_NEXT) && ParaFirst(rec, c)) {
        if ((InfoFlags(rec, c) & kBreakLines) || (LineFlags(rec, c) & LFLAG_HDRFTR_MASK)) return -2 - c;
        if (!CellOf(rec, c - 1)) {
            --c;
            continue;
        }
        // A table's last row goes along: the break moves to the row's start.
        int k = c - 2;
        while (k > floor + 1 && CellOf(rec, k) && !(InfoFlags(rec, k) & LINFO_ROW_END)) --k;
        if (k <= floor + 1) return -1;
        c = k + 1;
    }
    if (c <= floor) return -1;
    while (c > floor && FrameOf(rec, c) && FrameOf(rec, c) == FrameOf(rec, c - 1)) --c;
    if (c <= floor) return -1;
    while (!CellOf(rec, c) && (ParaFlags(rec, c) & PFLAG_KEEP) && c > floor && !ParaFirst(rec, c)) --c;
    if (!CellOf(rec, c) && (ParaFlags2(rec, c) & PFLAG2_WIDOW_ORPHAN) && c > floor && !ParaFirst(rec, c)) {
        if (LineFlags(rec, c) & LFLAG_PARA_END) --c;
        else if (ParaFirst(rec, c - 1)) --c;
    }
    if (c <= floor) return -1;
    return c;
}

}  // namespace

int AdjustPageBreak(InstanceRecord* rec, int brk, int floor, int firstSection) {
    floor = std::abs(floor);
    int none = firstSection == 1 ? brk : floor;
    int i = brk;
    while (i > floor && FollowsAnchor(rec, i - 1)) --i;
    // Each round only moves the candidate up, and never past the floor: the
    // rounds end.
    for (;;) {
        int c = Round(rec, i, floor);
        if (c == -1) return none;
        if (c <= -2) return -2 - c;
        if (c == i) return c;
        i = c;
    }
}

int DistributeColumns(InstanceRecord* rec, int columns, int height, int start, int* end, int firstSection) {
    if (!end) return 0;
    int last = std::min(*end, rec->totalLines - 1);
    for (int i = std::max(start, 0); i <= last; ++i)
        if (LineRecord* rl = LineAt(rec, i)) rl->flags &= ~LFLAG_NEW_COLUMN;
    int colHeight = 0, tallest = 0, done = 0, colStart = start;
    for (int i = std::max(start, 0); i <= last; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        if (!rl || IsHdrFtrPara(rec, i) || FrameOf(rec, i)) continue;
        int h;
        if (!CellOf(rec, i)) {
            h = rl->height + GetLineFrameSkip(rec, i, 0);
        } else if (InfoFlags(rec, i) & LINFO_ROW_END) {
            const RowRecord* row = Row(rec, RowOfLine(rec, i));
            h = row ? row->height : 0;
        } else {
            continue;  // a row counts once, at its end
        }
        bool columnBreak = i > start && (InfoFlags(rec, i - 1) & LINFO_COLUMN_BREAK);
        if (colHeight + h > height || columnBreak) {
            if (done + 1 >= columns) {
                *end = AdjustPageBreak(rec, i, colStart, firstSection) - 1;
                return tallest;
            }
            tallest = std::max(tallest, colHeight);
            // The walk goes on from the new column's first line, never from
            // the column it leaves (which would not end).
            int next = columnBreak ? i : AdjustPageBreak(rec, i, colStart, firstSection);
            if (next <= colStart) next = i;
            if (!columnBreak)
                if (LineRecord* nl = LineAt(rec, next)) nl->flags |= LFLAG_NEW_COLUMN;
            ++done;
            colStart = next;
            if (next == i) {
                colHeight = h;  // the line opens the column
            } else {
                colHeight = 0;
                i = next - 1;
            }
            continue;
        }
        colHeight += h;
    }
    return std::max(tallest, colHeight);
}
