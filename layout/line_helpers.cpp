/*
 * Reads and writes paragraph and line-object data directly in the instance's tables. A drawn line
 * is kept as a box plus an orientation: the setter packs two points into that form, and both
 * getters unpack it through one helper. Box-side flags gather in the instance record over
 * successive calls, one line at a time. A lookup that finds nothing leaves the caller's points and
 * the record unchanged.
 */
#include <windows.h>

#include <algorithm>

#include "foundation/instance.h"
#include "layout/layout.h"

namespace {

const ParaFormat* ParaOf(const InstanceRecord* rec, int paraId) {
    if (!rec->paraTable || rec->paraCount <= 0) return nullptr;
    // An id outside the table falls back to paragraph 0, so null means there are no paragraphs.
    if (paraId < 0 || paraId >= rec->paraCount) paraId = 0;
    return &rec->paraTable[paraId];
}

ParaFrame* LineObject(InstanceRecord* rec, int frame) {
    if (!rec->paraFrameTable || frame < 0 || frame >= rec->paraFrameCount) return nullptr;
    ParaFrame* f = &rec->paraFrameTable[frame];
    return (f->flags & PFRAME_LINE) ? f : nullptr;
}

// The two end points of a segment kept as a box and an orientation.
void BoxToPoints(int x, int y, int width, int height, int orient, int* x1, int* y1, int* x2, int* y2) {
    *x1 = x;
    *x2 = x + width;
    *y1 = y;
    *y2 = y + height;
    // Orientation 2 rises from left to right, so its left end is at the bottom; 3 falls and needs
    // no change.
    if (orient == 2) std::swap(*y1, *y2);
    if (orient == 0) *y2 = *y1;
    if (orient == 1) *x2 = *x1;
}

}  // namespace

int CollectLineParaFlags(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 1;
    // A page break ends the box: the next line starts a new one.
    if (rl->info && (rl->info->flags & LINFO_PAGE_BREAK)) {
        rec->paraBoxSides = 0;
        return 1;
    }
    // Bits are added and not replaced, so a box spanning several lines keeps what earlier lines
    // reported.
    if (rl->flags & LFLAG_BORDER_FIRST) rec->paraBoxSides |= 0x10;
    if (rl->flags & LFLAG_BORDER_LAST) rec->paraBoxSides |= 0x20;
    const ParaFormat* pf = ParaOf(rec, rl->para);
    if (pf) {
        if (pf->flags & PFLAG_BOX_LEFT) rec->paraBoxSides |= 0x40;
        if (pf->flags & PFLAG_BOX_RIGHT) rec->paraBoxSides |= 0x80;
        if (pf->flags & PFLAG_BOX_DOUBLE) rec->paraBoxSides |= 0x100;
        if (pf->flags & PFLAG_BOX_THICK) rec->paraBoxSides |= 0x200;
    }
    return 1;
}

int SetParaFrameLinePoints(InstanceRecord* rec, int frame, int x1, int y1, int x2, int y2) {
    ParaFrame* f = LineObject(rec, frame);
    if (!f) return 1;
    // The ends are ordered left to right, each y moving with its x: (100,50)-(20,10) is stored as
    // x 20, y 10, width 80, height 40, orientation 3.
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int top = std::min(y1, y2);
    f->x = x1;
    f->width = x2 - x1;
    f->y = top;
    f->minHeight = f->height = std::max(y1, y2) - top;
    f->lineOrient = y1 < y2 ? 3 : 2;
    if (y1 == y2) f->lineOrient = 0;
    // Tested last, so two equal points are kept as vertical.
    if (x1 == x2) f->lineOrient = 1;
    return 1;
}

int GetParaFrameLinePoints(InstanceRecord* rec, int frame, int* x1, int* y1, int* x2, int* y2) {
    const ParaFrame* f = LineObject(rec, frame);
    if (f) BoxToPoints(f->x, f->y, f->width, f->minHeight, f->lineOrient, x1, y1, x2, y2);
    return 1;
}

int GetFrameLinePoints(InstanceRecord* rec, int textFrame, int* x1, int* y1, int* x2, int* y2) {
    if (!rec->textFrameTable || textFrame < 0 || textFrame >= rec->totalTextFrames) return 1;
    // Position and size come from the laid-out text frame, only the orientation from its paragraph
    // frame.
    const TextFrame& t = rec->textFrameTable[textFrame];
    const ParaFrame* f = t.noText ? nullptr : LineObject(rec, t.paraFrame);
    if (f) BoxToPoints(t.x, t.y, t.width, t.height, f->lineOrient, x1, y1, x2, y2);
    return 1;
}

int GetParaAuxBits3to5(InstanceRecord* rec, int paraId) {
    const ParaFormat* pf = ParaOf(rec, paraId);
    // An auxId of 0x1A gives 3 here and 2 from the low three bits.
    return pf ? (pf->auxId >> 3) & 7 : 0;
}

int GetParaAuxBits0to2(InstanceRecord* rec, int paraId) {
    const ParaFormat* pf = ParaOf(rec, paraId);
    return pf ? pf->auxId & 7 : 0;
}
