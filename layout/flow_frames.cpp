#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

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

// One per thread: set only around one wrap round on the control's own thread.
thread_local FlowAnswerSink* tSink = nullptr;

bool Covered(int line) { return line >= gFlow.firstLine && line <= gFlow.lastLine; }

constexpr int kTolerance = 5;

// MulDiv's rounding (to the nearest, halves away from zero; -1 when the
// divisor is 0 or the result does not fit) without a call per frame or line.
inline int Scale(int v, int num, int den) {
    if (den == 0) return -1;
    if (den < 0) v = -v, den = -den;
    const long long p = static_cast<long long>(v) * num;
    if (p > -1000000000LL && p < 1000000000LL) {  // most: without a 64-bit division
        const int q = static_cast<int>(p);
        return q >= 0 ? (q + den / 2) / den : (q - den / 2) / den;
    }
    const long long r = p >= 0 ? (p + den / 2) / den : (p - den / 2) / den;
    return r > 2147483647LL || r < -2147483647LL ? -1 : static_cast<int>(r);
}
inline int LayoutY(const InstanceRecord* rec, int twips) { return Scale(twips, rec->printerResY, 1440); }
inline int LayoutX(const InstanceRecord* rec, int twips) { return Scale(twips, rec->printerResX, 1440); }

// Page first lines rise, so the page is found by halving.
int LastPageAtOrBefore(const InstanceRecord* rec, int line) {
    if (!rec->pageTable || rec->pageCount <= 0) return 0;
    int lo = 0, hi = rec->pageCount - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (rec->pageTable[mid].firstLine > line) hi = mid - 1;
        else lo = mid;
    }
    return lo;
}

// Frames a band can take: every other frame is passed over whatever the
// band.  Most pages have a handful; a larger page falls back to the table.
constexpr int kCandidateRoom = 64;

}  // namespace

// The frame ids of each page, made at the first question inside a scope;
// the frames marked as overlapping by the last band, to clear them.
struct FlowFrameIndex {
    bool built = false;
    bool usable = false;
    int frameCount = 0, pageCount = 0;  // of the tables the index was made from
    std::vector<int> ids;        // grouped by page
    std::vector<int> pageFirst;  // pageFirst[p]..pageFirst[p + 1] - 1 in ids
    std::vector<int> marked;
    std::vector<int> spill;  // candidates beyond the room on the stack
    std::vector<int> framePages, next;  // scratch of the making
    // Each frame's top and bottom in layout units, for the y and height they
    // were worked out from.
    struct Span {
        int y = 0, height = 0, res = 0, top = 0, bottom = 0;
        bool known = false;
    };
    std::vector<Span> spans;
    // And its sides with its text distance.
    struct Sides {
        int x = 0, width = 0, distance = 0, res = 0, left = 0, right = 0;
        bool known = false;
    };
    std::vector<Sides> sides;
    int layoutPage = -1, layoutFirst = 0;  // the page being laid out, from its first line
    // The answers given for body lines, kept while no frame changes: a page
    // pass, the wrap and a build ask about the same lines at the same places
    // many times.  Slots by line number.
    struct Kept {
        uint32_t epoch = 0;  // 0: empty
        int line = 0, top = 0, height = 0, para = 0, colX = 0, page = 0, sect = 0;
        uint8_t skipMode = 0, inRepaginate = 0;
        int ret = 0, bandLeft = 0, bandWidth = 0, skip = 0;
        int reach = 0;  // the bottom of the band the answer was worked out over
    };
    static constexpr int kKeptLines = 512;
    Kept kept[kKeptLines * 2];  // a band's and a skip's
    uint32_t epoch = 1;
    // The frames placed one after another since an answer was kept: each
    // placement took the answers of `from` to `to`, but for those whose band
    // reaches `top`.  A chain, each step from the last one's end.
    struct Placed {
        uint32_t from, to;
        int top;
    };
    static constexpr int kPlacedRoom = 64;
    Placed placed[kPlacedRoom];
    int placedCount = 0;
    // Whether an answer kept at epoch e still holds now.
    bool Holds(const Kept& k) {
        if (k.epoch == epoch) return true;
        if (placedCount == 0 || placed[placedCount - 1].to != epoch || !k.inRepaginate) return false;
        int lowest = INT_MAX;
        for (int i = placedCount - 1; i >= 0; --i) {
            lowest = std::min(lowest, placed[i].top);
            if (placed[i].from == k.epoch) return k.reach <= lowest + kTolerance;
        }
        return false;
    }
};

FlowFrameScope::FlowFrameScope(InstanceRecord* rec) : rec_(rec), index_(nullptr) {
    // Without frames (or inside another scope) the questions need no index.
    if (rec->flowFrameIndex || rec->paraFrameCount <= 1) return;
    // The arrays are kept between scopes: fresh blocks of their size for
    // every page cost more than the questions.
    index_ = rec->keptFlowIndex ? rec->keptFlowIndex : new (std::nothrow) FlowFrameIndex;
    rec->keptFlowIndex = nullptr;
    // Frames may have changed since the last scope.
    if (index_) index_->built = false, index_->layoutPage = -1, index_->layoutFirst = 0, ++index_->epoch;
    rec->flowFrameIndex = index_;
}

void NoteFramePageChanged(InstanceRecord* rec) {
    if (rec->flowFrameIndex) rec->flowFrameIndex->built = false, ++rec->flowFrameIndex->epoch;
}

void NoteFrameChanged(InstanceRecord* rec) {
    if (rec->flowFrameIndex) ++rec->flowFrameIndex->epoch;
}

uint32_t FlowAnswersMark(const InstanceRecord* rec) { return rec->flowFrameIndex ? rec->flowFrameIndex->epoch : 0; }

void NoteFramePlaced(InstanceRecord* rec, int top, uint32_t mark) {
    FlowFrameIndex* x = rec->flowFrameIndex;
    if (!x) return;
    const uint32_t now = ++x->epoch;
    // A frame not placed before was in no answer of repagination; one that
    // joins none of the bands an answer was worked out over leaves it as it is.
    if (mark == 0) return;
    if (x->placedCount > 0 && x->placed[x->placedCount - 1].to != mark) x->placedCount = 0;  // the chain broke
    if (x->placedCount == FlowFrameIndex::kPlacedRoom) x->placedCount = 0;  // older answers are asked again
    x->placed[x->placedCount++] = {mark, now, top};
}

void SetFlowLayoutPage(InstanceRecord* rec, int page, int firstLine) {
    if (rec->flowFrameIndex) rec->flowFrameIndex->layoutPage = page, rec->flowFrameIndex->layoutFirst = firstLine;
}

namespace {
// A test instrument, off in the product: the unit test program sets it once
// before its first control, and the product only reads it.
bool gCheckKept = false;
int gKeptCompared = 0;
}  // namespace

void SetFlowAnswerCheck(bool on) { gCheckKept = on; }
int KeptFlowAnswersCompared() { return gKeptCompared; }

FlowFrameScope::~FlowFrameScope() {
    if (!index_) return;
    rec_->flowFrameIndex = nullptr;
    delete rec_->keptFlowIndex;  // none: the scope took it
    rec_->keptFlowIndex = index_;
}

void FreeFlowIndex(InstanceRecord* rec) {
    delete rec->keptFlowIndex;
    rec->keptFlowIndex = nullptr;
}

namespace {

void BuildIndex(InstanceRecord* rec, FlowFrameIndex& x) {
    x.built = true;
    ++x.epoch;
    x.usable = false;
    x.frameCount = rec->paraFrameCount;
    x.pageCount = rec->pageCount;
    x.marked.clear();
    const int pages = rec->pageCount;
    if (!rec->pageTable || pages <= 0) return;
    try {
        // One walk over the table; the second reads the pages it noted.
        x.pageFirst.assign(size_t(pages) + 1, 0);
        x.framePages.resize(size_t(std::max(rec->paraFrameCount, 1)));
        for (int id = 1; id < rec->paraFrameCount; ++id) {
            ParaFrame& f = rec->paraFrameTable[id];
            f.flags &= ~PFRAME_OVERLAP;
            const int page = f.page >= 0 && f.page < pages ? f.page : -1;
            x.framePages[size_t(id)] = page;
            if (page >= 0) ++x.pageFirst[size_t(page) + 1];
        }
        for (int p = 0; p < pages; ++p) x.pageFirst[size_t(p) + 1] += x.pageFirst[size_t(p)];
        x.ids.resize(size_t(x.pageFirst[size_t(pages)]));
        x.next.assign(x.pageFirst.begin(), x.pageFirst.end() - 1);
        for (int id = 1; id < rec->paraFrameCount; ++id)
            if (const int page = x.framePages[size_t(id)]; page >= 0) x.ids[size_t(x.next[size_t(page)]++)] = id;
        x.marked.reserve(16);
        // Spans and sides hold for the values they were worked out from:
        // only a table of another size starts them again.
        if (x.spans.size() != size_t(rec->paraFrameCount))
            x.spans.assign(size_t(rec->paraFrameCount), FlowFrameIndex::Span());
        if (x.sides.size() != size_t(rec->paraFrameCount))
            x.sides.assign(size_t(rec->paraFrameCount), FlowFrameIndex::Sides());
        x.usable = true;
    } catch (const std::bad_alloc&) {
        x.usable = false;  // the whole table is scanned
    }
}

void FrameSpan(InstanceRecord* rec, FlowFrameIndex* index, int id, const ParaFrame& f, int* top, int* bottom) {
    if (index && size_t(id) < index->spans.size()) {
        FlowFrameIndex::Span& s = index->spans[size_t(id)];
        if (!s.known || s.y != f.y || s.height != f.height || s.res != rec->printerResY) {
            s = {f.y, f.height, rec->printerResY, LayoutY(rec, f.y), LayoutY(rec, f.y + f.height), true};
        }
        *top = s.top, *bottom = s.bottom;
        return;
    }
    *top = LayoutY(rec, f.y), *bottom = LayoutY(rec, f.y + f.height);
}

// The frame's sides with its text distance, in layout units.
void FrameSides(InstanceRecord* rec, FlowFrameIndex* index, int id, const ParaFrame& f, int* left, int* right) {
    if (index && size_t(id) < index->sides.size()) {
        FlowFrameIndex::Sides& s = index->sides[size_t(id)];
        if (!s.known || s.x != f.x || s.width != f.width || s.distance != f.textDistance || s.res != rec->printerResX) {
            s = {f.x, f.width, f.textDistance, rec->printerResX, LayoutX(rec, f.x - f.textDistance),
                 LayoutX(rec, f.x + f.width + f.textDistance), true};
        }
        *left = s.left, *right = s.right;
        return;
    }
    *left = LayoutX(rec, f.x - f.textDistance), *right = LayoutX(rec, f.x + f.width + f.textDistance);
}

}  // namespace

void SetFlowStandIn(int firstLine, int lastLine, int bandLeft, int bandWidth, int frameSkip) {
    gFlow = {firstLine, lastLine, bandLeft, bandWidth, frameSkip};
}

namespace {

struct FlowAnswer {
    int bandLeft = 0, bandWidth = 0, skip = 0;
    int reach = 0;       // the bottom of the band the frames were looked for in
    bool level = false;  // a frame stands beside the line
};

// The frames of the page beside the line (or rectangle) at top..top + height.
int MeasureExclusion(InstanceRecord* rec, int line, const RECT* frameRect, const LineRecord* rl, int top, int height,
                     int page, bool cellLine, int cellId, bool hdrFtrLine, int section, int rowMode, int skipMode,
                     int indentMode, FlowAnswer* out) {
    // One pass clears the scratch bit and keeps the frames of the page that
    // may push this line; none: nothing more to measure.
    int candidates[kCandidateRoom];
    int candidateCount = 0;
    bool overflow = false, anyLevel = false;
    FlowFrameIndex* index = rec->flowFrameIndex;
    if (index && (!index->built || index->frameCount != rec->paraFrameCount || index->pageCount != rec->pageCount))
        BuildIndex(rec, *index);
    const bool indexed = index && index->usable && page >= 0 && page < int(index->pageFirst.size()) - 1;
    if (indexed) {
        for (int id : index->marked)
            if (id > 0 && id < rec->paraFrameCount) rec->paraFrameTable[id].flags &= ~PFRAME_OVERLAP;
        index->marked.clear();
    }
    std::vector<int>* spill = indexed ? &index->spill : nullptr;
    if (spill) spill->clear();
    const int scanFrom = indexed ? index->pageFirst[size_t(page)] : 1;
    const int scanTo = indexed ? index->pageFirst[size_t(page) + 1] : rec->paraFrameCount;
    for (int k = scanFrom; k < scanTo; ++k) {
        const int id = indexed ? index->ids[size_t(k)] : k;
        if (id <= 0 || id >= rec->paraFrameCount) continue;
        ParaFrame& f = rec->paraFrameTable[id];
        // With the index, the frames the last band marked were cleared above.
        if (!indexed) f.flags &= ~PFRAME_OVERLAP;
        if (!f.inUse || f.page != page || (f.flags & PFRAME_DRAW_OBJECT)) continue;
        if (rec->inRepaginate && !(f.flags & PFRAME_PLACED)) continue;
        const int link = f.pictId > 0 ? f.cellLink : 0;
        if (cellLine ? link != cellId : link > 0) continue;
        if (hdrFtrLine && f.firstLine >= 0 && f.firstLine < rec->totalLines && !IsHdrFtrPara(rec, f.firstLine))
            continue;
        // A band that cannot grow meets only the frames beside the line; one
        // that grows starts from a frame beside the line, else none joins.
        {
            int fTop = 0, fBottom = 0;
            FrameSpan(rec, indexed ? index : nullptr, id, f, &fTop, &fBottom);
            const bool level = fTop + kTolerance < top + height && fBottom - kTolerance > top;
            if (level) anyLevel = true;
            else if (!skipMode && !rowMode) continue;
        }
        if (candidateCount < kCandidateRoom) {
            candidates[candidateCount] = id;
        } else if (spill && !overflow) {
            try {
                spill->push_back(id);
            } catch (const std::bad_alloc&) {
                overflow = true;  // the whole table is scanned
            }
        } else {
            overflow = true;
        }
        ++candidateCount;
    }
    out->reach = top + height;
    out->level = anyLevel;
    if (candidateCount == 0 || !anyLevel) return 0;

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
            width = Scale(GetWrapWidth(rec, -1, sect), rec->printerResX, rec->resX);
            const int columns = Columns(rec, sect);
            if (columns > 1 && !hdrFtrLine)
                width = (width - int(float(columns - 1) * Sect(rec, sect).columnSpace * float(rec->printerResX))) / columns;
        } else {
            width = Scale(GetWrapWidth(rec, line, sect), rec->printerResX, rec->resX);
        }
        left = rl->colX;
        leastRoom = Scale(1440, rec->printerResX, 1440);
    } else {
        width = Scale(frameRect->right - frameRect->left, rec->printerResX, rec->resX);
        left = Scale(frameRect->left, rec->printerResX, rec->resX);
    }
    if (rec->borderView) left -= GetPageBorderLeft(rec, page);
    const int gap = Scale(180, rec->printerResY, 1440) * 3 / 4;

    int bandTop = top, bandBottom = top + height, skipTo = top;
    bool mustSkip = false, any = false;
    int uLeft = 0, uRight = 0, uBottom = 0;
    // The band only grows, so the restarts end.
    for (bool restart = true; restart;) {
        restart = false;
        any = false;
        mustSkip = false;
        skipTo = top;
        const int count = overflow ? rec->paraFrameCount - 1 : candidateCount;
        for (int c = 0; c < count; ++c) {
            const int id = overflow ? c + 1
                           : c < kCandidateRoom ? candidates[c]
                                                : (*spill)[size_t(c - kCandidateRoom)];
            ParaFrame& f = rec->paraFrameTable[id];
            f.flags &= ~PFRAME_OVERLAP;
            if (overflow) {
                if (!f.inUse || (rec->inRepaginate && !(f.flags & PFRAME_PLACED)) || f.page != page) continue;
                if (f.flags & PFRAME_DRAW_OBJECT) continue;
                const int link = f.pictId > 0 ? f.cellLink : 0;
                if (cellLine ? link != cellId : link > 0) continue;
                if (hdrFtrLine && f.firstLine >= 0 && f.firstLine < rec->totalLines && !IsHdrFtrPara(rec, f.firstLine))
                    continue;
            }
            int fTop = 0, fBottom = 0;
            FrameSpan(rec, indexed ? index : nullptr, id, f, &fTop, &fBottom);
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
            int fLeft = 0, fRight = 0;
            FrameSides(rec, indexed ? index : nullptr, id, f, &fLeft, &fRight);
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
            if (indexed) {
                try {
                    index->marked.push_back(id);
                } catch (const std::bad_alloc&) {
                    index->usable = false;  // later questions scan and clear the table
                }
            }
            if (f.flags & PFRAME_NO_TEXT_BESIDE) mustSkip = true;
        }
    }
    out->reach = bandBottom;
    if (!any) return 0;
    if (rowMode && uRight + rowWidth + leastRoom / 4 < width) return 0;

    int l = std::max(uLeft - left, 0);
    int r = std::clamp(uRight - left, l, std::max(width, l));
    if (l < leastRoom) l = 0;
    if (r > width - leastRoom) r = width;
    out->bandLeft = l;
    out->bandWidth = r - l;
    if ((l > 0 || r < width) && !mustSkip && !rowMode) return 1;
    const int bottom = mustSkip ? skipTo : uBottom;
    if (bottom > top) out->skip = bottom + Scale(rowMode ? 100 : 50, rec->printerResY, 1440) - top;
    return 1;
}

}  // namespace

int CalcFrameExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth, int* skip,
                       int section, int rowMode, int skipMode, int indentMode) {
    *bandLeft = *bandWidth = 0;
    if (skip) *skip = 0;
    // Most documents have no frames: nothing to measure.
    if (!rec->pageMode || !rec->paraFrameTable || rec->paraFrameCount <= 1 || (rowMode && indentMode)) return 0;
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
        if (rec->inRepaginate && !LineYLaidOut(top)) return 0;
        const FlowFrameIndex* at = rec->flowFrameIndex;
        page = at && at->layoutPage >= 0 && line >= at->layoutFirst ? at->layoutPage : LastPageAtOrBefore(rec, line);
        height = rl->height;
        hdrFtrLine = IsHdrFtrPara(rec, line);
    } else {
        top = MulDiv(frameRect->top, rec->printerResY, rec->resY);
        page = rec->curPage;
        height = MulDiv(frameRect->bottom - frameRect->top, rec->printerResY, rec->resY);
    }
    if (height <= 0) return 0;

    // A body line asked about again where it stands, while no frame changed:
    // the answer it got.
    FlowFrameIndex* x = rec->flowFrameIndex;
    if (x && (!x->built || x->frameCount != rec->paraFrameCount || x->pageCount != rec->pageCount)) BuildIndex(rec, *x);
    FlowFrameIndex::Kept* kept = nullptr;
    int sect = 0;
    if (x && rl && !cellLine && !hdrFtrLine && !rowMode && !indentMode) {
        sect = section >= 0 ? SectIndex(rec, section) : SectIndex(rec, GetLineSect(rec, line));
        kept = &x->kept[(size_t(line) % FlowFrameIndex::kKeptLines) * 2 + (skipMode ? 1 : 0)];
        const FlowFrameIndex::Kept key = {x->epoch, line, top, height, rl->para, rl->colX, page, sect,
                                          uint8_t(skipMode != 0), uint8_t(rec->inRepaginate != 0)};
        if (kept->epoch != 0 && kept->line == line && kept->top == top && kept->height == height &&
            kept->para == key.para && kept->colX == key.colX && kept->page == page && kept->sect == sect &&
            kept->skipMode == key.skipMode && kept->inRepaginate == key.inRepaginate && x->Holds(*kept)) {
            kept->epoch = x->epoch;
            if (gCheckKept) {
                ++gKeptCompared;
                FlowAnswer fresh;
                const int ret = MeasureExclusion(rec, line, frameRect, rl, top, height, page, cellLine, cellId,
                                                 hdrFtrLine, sect, rowMode, skipMode, indentMode, &fresh);
                if (ret != kept->ret || fresh.bandLeft != kept->bandLeft || fresh.bandWidth != kept->bandWidth ||
                    fresh.skip != kept->skip) {
                    fprintf(stderr, "kept flow answer: line %d at %d (%s) kept %d %d,%d skip %d, asked %d %d,%d skip %d\n",
                            line, top, skipMode ? "skip" : "band", kept->ret, kept->bandLeft, kept->bandWidth,
                            kept->skip, ret, fresh.bandLeft, fresh.bandWidth, fresh.skip);
                    abort();
                }
            }
            *bandLeft = kept->bandLeft, *bandWidth = kept->bandWidth;
            if (skip) *skip = kept->skip;
            return kept->ret;
        }
        *kept = key;
    }
    FlowAnswer a;
    const int ret = MeasureExclusion(rec, line, frameRect, rl, top, height, page, cellLine, cellId, hdrFtrLine,
                                     kept ? sect : section, rowMode, skipMode, indentMode, &a);
    if (kept) {
        kept->ret = ret, kept->bandLeft = a.bandLeft, kept->bandWidth = a.bandWidth, kept->skip = a.skip;
        kept->reach = a.reach;
        // With no frame beside the line there is neither a band nor a skip:
        // the other question's answer too.
        if (!a.level) {
            FlowFrameIndex::Kept& other = kept[skipMode ? -1 : 1];
            other = *kept;
            other.skipMode = skipMode ? 0 : 1;
        }
    }
    *bandLeft = a.bandLeft, *bandWidth = a.bandWidth;
    if (skip) *skip = a.skip;
    return ret;
}

void SetFlowAnswerSink(FlowAnswerSink* sink) { tSink = sink; }

int GetLineFlowExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth,
                         int* skip) {
    int s = 0;
    if (gFlow.lastLine >= gFlow.firstLine && line >= 0) {
        *bandLeft = Covered(line) ? gFlow.bandLeft : 0;
        *bandWidth = Covered(line) ? gFlow.bandWidth : 0;
        if (skip) *skip = 0;
    } else {
        CalcFrameExclusion(rec, line, frameRect, bandLeft, bandWidth, &s, -1, 0, 0, 0);
        if (s > 0) *bandLeft = *bandWidth = s = 0;
        if (skip) *skip = s;
    }
    if (tSink && !frameRect) tSink->Band(rec, line, *bandLeft, *bandWidth);
    return 1;
}

int LineCutBesideItsBand(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 1;
    int bandLeft = 0, bandWidth = 0;
    GetLineFlowExclusion(rec, line, nullptr, &bandLeft, &bandWidth, nullptr);
    if (bandWidth <= 0) bandLeft = bandWidth = 0;
    return bandLeft == (rl->info ? rl->info->cutBandLeft : 0) && bandWidth == (rl->info ? rl->info->cutBandWidth : 0);
}

int UpdateLineFrameSkip(InstanceRecord* rec, int line, int section, int store) {
    if (line < 0) return 0;
    int left = 0, width = 0, skip = 0;
    CalcFrameExclusion(rec, line, nullptr, &left, &width, &skip, section, 0, 1, 0);
    if (!store) return skip;
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return skip;
    if (skip > 0) {
        // The line's own info (its cut band, tabs, justification) stays: only the skip is added.
        const bool fresh = rl->info == nullptr;
        if (LineInfo* info = fresh ? AllocLineInfo(rec, line) : rl->info) {
            if (fresh) {
                info->sectIndex = SectIndex(rec, section >= 0 ? section : GetLineSect(rec, line));
                info->jumpCol = -1;  // no flow jump, as the line cutter leaves a line without one
            }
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
    if (tSink && !toScreen) tSink->Skip(rec, line, skip);
    return skip;
}
