#include <windows.h>

#include <algorithm>

#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// Body text beside paragraph frames: the band of a line (or of a screen
// rectangle) that the frames of its page block, and how far a line or a
// table row moves down when no usable room is left beside them.  Drawing
// objects never push text.

using namespace pages;

namespace {

struct FlowStandIn {
    int firstLine = 0;
    int lastLine = -1;
    int bandLeft = 0;
    int bandWidth = 0;
    int frameSkip = 0;
};

// A test-only override of the answers for a range of lines; set by a test
// before its controls work, read-only while they run.
FlowStandIn gFlow;

bool Covered(int line) { return line >= gFlow.firstLine && line <= gFlow.lastLine; }

constexpr int kTolerance = 5;

int LastPageAtOrBefore(const InstanceRecord* rec, int line) {
    int page = 0;
    for (int p = 0; rec->pageTable && p < rec->pageCount; ++p) {
        if (rec->pageTable[p].firstLine > line) break;
        page = p;
    }
    return page;
}

}  // namespace

void SetFlowStandIn(int firstLine, int lastLine, int bandLeft, int bandWidth, int frameSkip) {
    gFlow = {firstLine, lastLine, bandLeft, bandWidth, frameSkip};
}

int CalcFrameExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth, int* skip,
                       int section, int rowMode, int skipMode, int indentMode) {
    *bandLeft = *bandWidth = 0;
    if (skip) *skip = 0;
    if (!rec->pageMode || !rec->paraFrameTable || (rowMode && indentMode)) return 0;
    if (line >= rec->totalLines || (line < 0 && !frameRect)) return 0;
    if (line >= 0 && FrameOf(rec, line)) return 0;
    if (LineAt(rec, line) == nullptr && line >= 0) return 0;
    if (line >= 0 && LineAt(rec, line)->paraFrame >= 1) return 0;
    if ((rowMode || indentMode) && !rec->inRepaginate) return 0;
    if (rec->printerResX <= 0 || rec->printerResY <= 0 || rec->resX <= 0 || rec->resY <= 0) return 0;

    const LineRecord* rl = line >= 0 ? LineAt(rec, line) : nullptr;
    int cellId = 0;
    bool cellLine = false;
    if (rl && !rowMode && !indentMode && rl->cell >= 1) {
        cellLine = true;
        cellId = rl->cell;
    }
    int top = 0, height = 0, page = 0;
    bool hdrFtrLine = false;
    if (rl) {
        if (rl->flags & LFLAG_HDRFTR_MASK) return 0;
        top = rl->y;
        if (top == 0 && rec->showHdrFtr) return 0;
        page = LastPageAtOrBefore(rec, line);
        height = rl->height;
        hdrFtrLine = IsHdrFtrPara(rec, line);
    } else {
        top = MulDiv(frameRect->top, rec->printerResY, rec->resY);
        page = rec->curPage;
        height = MulDiv(frameRect->bottom - frameRect->top, rec->printerResY, rec->resY);
    }
    if (height <= 0) return 0;

    int rowLeft = 0, rowWidth = 0;
    if (rl && (rowMode || indentMode)) {
        const RowRecord* row = Row(rec, RowOfCell(rec, rl->cell > 0 && Cell(rec, rl->cell) ? rl->cell : 0));
        if (row) {
            rowLeft = indentMode ? rl->colX : TwipsX(rec, row->indent) + rl->colX;
            if (rowMode && rec->borderView) rowLeft -= GetPageBorderLeft(rec, page);
            // At most as many steps as there are cells: links come from files.
            int steps = 0;
            for (int c = row->firstCell; Cell(rec, c) && steps < rec->cellCount; ++steps) {
                rowWidth += TwipsX(rec, Cell(rec, c)->width);
                if (c == row->lastCell) break;
                c = Cell(rec, c)->nextCell;
            }
        }
    }

    int left = 0, width = 0, leastRoom = 0;
    if (rl) {
        const int sect = section >= 0 ? SectIndex(rec, section) : SectIndex(rec, GetLineSect(rec, line));
        if (rowMode || indentMode) {
            width = GetWrapWidth(rec, -1, sect);
            const int columns = Columns(rec, sect);
            if (columns > 1 && !hdrFtrLine)
                width = (width - int(float(columns - 1) * Sect(rec, sect).columnSpace * float(rec->printerResX))) / columns;
        } else {
            width = GetWrapWidth(rec, line, sect);
        }
        left = rl->colX;
        leastRoom = MulDiv(1440, rec->printerResX, 1440);
    } else {
        width = MulDiv(frameRect->right - frameRect->left, rec->printerResX, rec->resX);
        left = MulDiv(frameRect->left, rec->printerResX, rec->resX);
    }
    if (rec->borderView) left -= GetPageBorderLeft(rec, page);
    const int gap = MulDiv(180, rec->printerResY, 1440) * 3 / 4;

    int bandTop = top, bandBottom = top + height, skipTo = top;
    bool mustSkip = false, any = false;
    int uLeft = 0, uRight = 0, uBottom = 0;
    // The band only grows, so the restarts end.
    for (bool restart = true; restart;) {
        restart = false;
        any = false;
        mustSkip = false;
        skipTo = top;
        for (int id = 1; id < rec->paraFrameCount; ++id) {
            ParaFrame& f = rec->paraFrameTable[id];
            f.flags &= ~PFRAME_OVERLAP;
            if (!f.inUse || (rec->inRepaginate && !(f.flags & PFRAME_PLACED)) || f.page != page) continue;
            if (f.flags & PFRAME_DRAW_OBJECT) continue;
            const int link = f.pictId > 0 ? f.cellLink : 0;
            if (cellLine ? link != cellId : link > 0) continue;
            if (hdrFtrLine && f.firstLine >= 0 && f.firstLine < rec->totalLines && !IsHdrFtrPara(rec, f.firstLine))
                continue;
            const int fTop = TwipsY(rec, f.y), fBottom = TwipsY(rec, f.y + f.height);
            if (!(fTop + kTolerance < bandBottom && fBottom - kTolerance > bandTop)) continue;
            if (skipMode || rowMode) {
                bool grew = false;
                if (fTop - gap < bandTop) {
                    const int t = fTop - 2 * gap;
                    if (t < bandTop) bandTop = t, grew = true;
                }
                if (fBottom + gap > bandBottom) {
                    const int b = fBottom + 2 * gap;
                    if (b > bandBottom) bandBottom = b, grew = true;
                }
                if (grew) {
                    restart = true;
                    break;
                }
            }
            int fLeft = TwipsX(rec, f.x - f.textDistance), fRight = TwipsX(rec, f.x + f.width + f.textDistance);
            if (f.flags & PFRAME_NO_TEXT_BESIDE) {
                fLeft = std::min(fLeft, left);
                fRight = std::max(fRight, left + width);
            }
            if (rowMode && (fRight < rowLeft || fLeft > rowLeft + rowWidth)) continue;
            if (fLeft - leastRoom <= left && fRight + leastRoom >= left + width) {
                mustSkip = true;
                skipTo = std::max(skipTo, fBottom);
            }
            if (!any) {
                uLeft = fLeft, uRight = fRight, uBottom = fBottom;
                any = true;
            } else {
                uLeft = std::min(uLeft, fLeft);
                uRight = std::max(uRight, fRight);
                uBottom = std::max(uBottom, fBottom);
            }
            f.flags |= PFRAME_OVERLAP;
            if (f.flags & PFRAME_NO_TEXT_BESIDE) mustSkip = true;
        }
    }
    if (!any) return 0;
    if (rowMode && uRight + rowWidth + leastRoom / 4 < width) return 0;

    int l = std::max(uLeft - left, 0);
    int r = std::clamp(uRight - left, l, std::max(width, l));
    if (l < leastRoom) l = 0;
    if (r > width - leastRoom) r = width;
    *bandLeft = l;
    *bandWidth = r - l;
    if ((l > 0 || r < width) && !mustSkip && !rowMode) return 1;
    const int bottom = mustSkip ? skipTo : uBottom;
    if (skip && bottom > top) *skip = bottom + MulDiv(rowMode ? 100 : 50, rec->printerResY, 1440) - top;
    return 1;
}

int GetLineFlowExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth,
                         int* skip) {
    int s = 0;
    if (gFlow.lastLine >= gFlow.firstLine && line >= 0) {
        *bandLeft = Covered(line) ? gFlow.bandLeft : 0;
        *bandWidth = Covered(line) ? gFlow.bandWidth : 0;
        if (skip) *skip = 0;
        return 1;
    }
    CalcFrameExclusion(rec, line, frameRect, bandLeft, bandWidth, &s, -1, 0, 0, 0);
    if (s > 0) *bandLeft = *bandWidth = s = 0;
    if (skip) *skip = s;
    return 1;
}

int UpdateLineFrameSkip(InstanceRecord* rec, int line, int section, int store) {
    if (line < 0) return 0;
    int left = 0, width = 0, skip = 0;
    CalcFrameExclusion(rec, line, nullptr, &left, &width, &skip, section, 0, 1, 0);
    if (!store) return skip;
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return skip;
    if (skip > 0) {
        const bool fresh = rl->info == nullptr;
        if (LineInfo* info = AllocLineInfo(rec, line)) {
            if (fresh) info->sectIndex = SectIndex(rec, section >= 0 ? section : GetLineSect(rec, line));
            info->flags |= LINFO_FRAME_SKIP;
            info->frameSkip = skip;
        }
    } else if (rl->info) {
        rl->info->flags &= ~LINFO_FRAME_SKIP;
        rl->info->frameSkip = 0;
    }
    return skip;
}

int GetFrameSkipHeight(InstanceRecord* rec, int line, int section) {
    if (line < 0) return 0;
    int left = 0, width = 0, skip = 0;
    CalcFrameExclusion(rec, line, nullptr, &left, &width, &skip, section, 1, 0, 0);
    return skip;
}

int GetFrameExclusionWidth(InstanceRecord* rec, int line, int section) {
    if (line < 0) return 0;
    int left = 0, width = 0, skip = 0;
    if (!CalcFrameExclusion(rec, line, nullptr, &left, &width, &skip, section, 0, 0, 1)) return 0;
    return skip == 0 && left == 0 ? width : 0;
}

int GetLineFrameSkip(InstanceRecord* rec, int line, int toScreen) {
    int skip = 0;
    if (gFlow.lastLine >= gFlow.firstLine) {
        skip = Covered(line) ? gFlow.frameSkip : 0;
    } else {
        if (!rec->pageMode || line < 0 || line >= rec->totalLines || FrameOf(rec, line)) return 0;
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || !rl->info || !(rl->info->flags & LINFO_FRAME_SKIP)) return 0;
        skip = rl->info->frameSkip;
    }
    if (toScreen && rec->printerResY > 0) skip = MulDiv(skip, rec->resY, rec->printerResY);
    return skip;
}
