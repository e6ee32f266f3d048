#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "foundation/char_arrays.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// The page table and the layout of one page: every line of the page gets its
// y and column x in layout units, header and footer blocks are measured, the
// columns of the sections are filled, rows are kept whole and the next page's
// first line is decided.

using namespace pages;

int GrowPageTable(InstanceRecord* rec, int page) {
    if (!rec->pageTable) return 0;
    if (page + 1 <= rec->maxPages) return 1;
    if (rec->maxPages >= MAX_PAGES) return 0;
    int capacity = std::min(std::max(rec->maxPages + 5, page + 1), MAX_PAGES);
    auto* grown = static_cast<PageInfo*>(OurAlloc(long(sizeof(PageInfo)) * (capacity + 1)));
    if (!grown) return 0;
    memset(grown, 0, sizeof(PageInfo) * (capacity + 1));
    memcpy(grown, rec->pageTable, sizeof(PageInfo) * (rec->maxPages + 1));
    OurFree(rec->pageTable);
    rec->pageTable = grown;
    rec->maxPages = capacity;
    return 1;
}

namespace {

int PageSection(const InstanceRecord* rec, int page) {
    const PageInfo* p = Page(rec, page);
    return p ? SectIndex(rec, p->section) : 0;
}
bool PageFirst(const InstanceRecord* rec, int page) {
    const PageInfo* p = Page(rec, page);
    return p && (p->flags & PAGE_SECTION_FIRST);
}

// The section whose block applies: the page's own, else the nearest earlier
// one that has one.  The chain is file data: at most sectionCount steps.
template <class Has>
int FindBlockSection(const InstanceRecord* rec, int s, Has has) {
    for (int steps = 0; steps <= rec->sectionCount && s >= 0 && s < rec->sectionCount; ++steps) {
        if (has(Links(rec, s))) return s;
        s = Links(rec, s).prevSect;
    }
    return -1;
}

void PutFour(int* out, int a, int b, int c, int d) {
    if (!out) return;
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

}  // namespace

int GetPageHeaderHeight(InstanceRecord* rec, int page) {
    if (!rec->sectionLinksTable || rec->sectionCount <= 0) return 0;
    const SectionLinks& l = Links(rec, PageSection(rec, page));
    return PageFirst(rec, page) && l.fpHdrFirstLine >= 0 ? l.fpHdrHeight : l.hdrHeight;
}

int GetPageFooterHeight(InstanceRecord* rec, int page) {
    if (!rec->sectionLinksTable || rec->sectionCount <= 0) return 0;
    const SectionLinks& l = Links(rec, PageSection(rec, page));
    return PageFirst(rec, page) && l.fpFtrFirstLine >= 0 ? l.fpFtrHeight : l.ftrHeight;
}

int GetPageFooterTextHeight(InstanceRecord* rec, int page) {
    if (!rec->sectionLinksTable || rec->sectionCount <= 0) return 0;
    const SectionLinks& l = Links(rec, PageSection(rec, page));
    return PageFirst(rec, page) && l.fpFtrFirstLine >= 0 ? l.fpFtrTextHeight : l.ftrTextHeight;
}

int GetPageHeaderInfo(InstanceRecord* rec, int page, int* out) {
    if (!rec->sectionLinksTable || rec->sectionCount <= 0) return -1;
    int s = PageSection(rec, page);
    const SectionLinks& own = Links(rec, s);
    if (PageFirst(rec, page) && own.fpHdrFirstLine >= 0) {
        PutFour(out, own.fpHdrFirstLine, own.fpHdrLastLine, own.fpHdrHeight, own.fpHdrTextHeight);
        return s;
    }
    int found = FindBlockSection(rec, s, [](const SectionLinks& l) { return l.hdrFirstLine >= 0; });
    if (found >= 0) {
        const SectionLinks& l = Links(rec, found);
        PutFour(out, l.hdrFirstLine, l.hdrLastLine, l.hdrHeight, l.hdrTextHeight);
    }
    return found;
}

int GetPageFooterInfo(InstanceRecord* rec, int page, int* out) {
    if (!rec->sectionLinksTable || rec->sectionCount <= 0) return -1;
    int s = PageSection(rec, page);
    const SectionLinks& own = Links(rec, s);
    if (PageFirst(rec, page) && own.fpFtrFirstLine >= 0) {
        PutFour(out, own.fpFtrFirstLine, own.fpFtrLastLine, own.fpFtrHeight, own.fpFtrTextHeight);
        return s;
    }
    int found = FindBlockSection(rec, s, [](const SectionLinks& l) { return l.ftrFirstLine >= 0; });
    if (found >= 0) {
        const SectionLinks& l = Links(rec, found);
        PutFour(out, l.ftrFirstLine, l.ftrLastLine, l.ftrHeight, l.ftrTextHeight);
    }
    return found;
}

int GetColumnGeometry(InstanceRecord* rec, int pageSect, int sect, int* colWidth, int* colGap, int* x0, int* yOffset) {
    const SectionRecord& ps = Sect(rec, pageSect);
    const SectionLinks& pl = Links(rec, pageSect);
    const SectionRecord& s = Sect(rec, sect);
    int w = rec->fittedView && rec->resX > 0
                ? int((long long)rec->textWidth * rec->printerResX / rec->resX)
                : InchX(rec, pl.pageWidth) - InchX(rec, ps.leftMargin) - InchX(rec, ps.rightMargin);
    int n = Columns(rec, sect);
    int gap = n == 1 ? 0 : InchX(rec, s.columnSpace);
    if (colWidth) *colWidth = (w - (n - 1) * gap) / n;
    if (colGap) *colGap = gap;
    if (x0) *x0 = rec->borderView ? InchX(rec, ps.leftMargin) + rec->borderWidth : 0;
    if (yOffset) {
        if (rec->borderView) *yOffset = InchY(rec, ps.hdrDist) + rec->borderHeight;
        else if (rec->showHdrFtr) *yOffset = InchY(rec, ps.hdrDist) - pl.printOffsetY;
        else *yOffset = 0;
    }
    return 1;
}

// The spanned rows follow the cell's row; rowSpan is file data, so the walk
// takes at most as many steps as there are rows.
int GetCellSpanHeight(InstanceRecord* rec, int cell, int* screenSum) {
    if (screenSum) *screenSum = 0;
    const CellRecord* c = Cell(rec, cell);
    if (!c) return 0;
    const RowRecord* row = Row(rec, c->row);
    int sum = 0, screen = 0;
    for (int k = 1, steps = 0; row && k < c->rowSpan && steps < rec->rowCount; ++k, ++steps) {
        row = Row(rec, row->nextRow);
        if (!row) break;
        sum += row->height;
        screen += ScreenY(rec, row->height);
    }
    if (screenSum) *screenSum = screen;
    return sum;
}

int SetRepeatHeaderRows(InstanceRecord* rec, int page) {
    PageInfo* p = Page(rec, page);
    if (!p) return 1;
    p->repeatHeight = 0;
    p->repeatFirstLine = p->repeatLastLine = -1;
    int line = p->firstLine - 1;
    if (page == 0 || rec->htmlMode || rec->fittedView || !CellOf(rec, line)) return 1;
    const RowRecord* r = Row(rec, RowOfLine(rec, line));
    if (!r || (r->flags & kRowHeader)) return 1;
    int lastRow = 0;
    bool begun = false;
    for (; line >= 0; --line) {
        int row = RowOfLine(rec, line);
        if (!row) break;
        if (Row(rec, row)->flags & kRowHeader) {
            if (!begun) p->repeatLastLine = line;
            begun = true;
            p->repeatFirstLine = line;
            if (row != lastRow) p->repeatHeight += Row(rec, row)->height;
            lastRow = row;
        } else if (begun) {
            break;
        }
    }
    return 1;
}

namespace {

// Pictures of the line that sit in paragraph frames of the table.
template <class Each>
void ForFramedPictures(InstanceRecord* rec, int line, Each each) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !(rl->flags & LFLAG_HAS_FRAMED_PICT) || !rec->fontTable) return;
    for (int col = 0; col < rl->len; ++col) {
        int id = GetCharFormatId(rec, line, col);
        if (id < 0 || id >= rec->totalFonts) continue;
        const FontEntry& f = rec->fontTable[id];
        if (!f.inUse || !(f.style & CSTYLE_PICTURE) || !f.frameType) continue;
        if (ParaFrame* pf = PFrame(rec, f.frameIndex)) each(*pf);
    }
}

}  // namespace

int MarkLineParaFramesPage(InstanceRecord* rec, int line, int page) {
    bool unplaced = false;
    ForFramedPictures(rec, line, [&](ParaFrame& pf) {
        if (!pf.inUse) NoteFrameChanged(rec);
        pf.inUse = 1;
        if (pf.page != page) NoteFramePageChanged(rec);
        pf.page = page;
        if (!(pf.flags & PFRAME_PLACED)) unplaced = true;
    });
    return unplaced ? 1 : 0;
}

int GetLinePictFrameBottom(InstanceRecord* rec, int line) {
    int bottom = 0;
    ForFramedPictures(rec, line, [&](ParaFrame& pf) {
        if (pf.flags & PFRAME_PLACED) bottom = std::max(bottom, pf.y + pf.height);
    });
    return TwipsY(rec, bottom);
}

namespace {

bool EndsUnit(const LineRecord* rl) { return rl && (rl->flags & (LFLAG_PARA_END | LFLAG_BREAK_END | LFLAG_LINE_BREAK)); }

// The lines read beyond those written: emptied in place when few, else removed.
void DropSurplus(InstanceRecord* rec, bool allowInPlace) {
    int surplus = rec->wrapInLine - rec->wrapOutLine;
    if (surplus <= 0) return;
    bool advancedOne = false;
    if (allowInPlace && surplus <= WRAP_OVERRUN_LINES && rec->wrapLen > 0 && rec->wrapInLine + 1 < rec->totalLines &&
        !advancedOne) {
        for (int i = rec->wrapOutLine + 1; i <= rec->wrapInLine; ++i) {
            const LineRecord* old = LineAt(rec, i);
            uint32_t kept = old ? old->flags & (LFLAG_NEW_COLUMN | LFLAG_FRAME_FIRST) : 0;
            FreeLine(rec, i);
            InitLine(rec, i);
            if (LineRecord* rl = LineAt(rec, i)) {
                rl->para = 0;
                rl->flags |= kept;
            }
        }
    } else {
        ShiftWrapLines(rec, rec->wrapInLine + 1, rec->wrapOutLine - rec->wrapInLine);
        rec->wrapInLine = rec->wrapOutLine;
    }
}

}  // namespace

namespace {

// What one wrap round saw and left for each line it wrote.  A later round over
// lines that are all as they were left, each with the same band, frame skip
// and frame width as when it was cut, would cut them the same again: such a
// round only reads its lines.  Kept while pages are laid out, for plain body
// paragraphs (no header, footer, cell or section line).
struct LineCut {
    const LineRecord* line = nullptr;  // null: nothing known
    uint32_t textHash = 0, infoHash = 0;
    const LineInfo* info = nullptr;
    int len = 0, para = 0, paraFrame = 0, height = 0;
    uint32_t flags = 0;
    int bandLeft = 0, bandWidth = 0, frameSkip = 0, alignX = 0;
    int frameWidth = 0, frameMargin = 0;
    bool asked = false;
};

struct CutMemo {
    InstanceRecord* rec = nullptr;
    // By record, not by index: a round that gives its paragraph another
    // number of lines moves the later ones, which are still as they were cut.
    std::unordered_map<const LineRecord*, LineCut> cuts;
    std::unordered_map<const LineRecord*, int> rounds;  // lines of a round found unchanged, by its first
    std::vector<LineCut> slots;  // the inputs of one round, as the cutter asked for them
    int roundFrameWidth = 0, roundFrameMargin = 0;  // of the round's frame before it cut
};

// One per thread: a control's pages are laid out on the thread that owns it,
// and a memo lives only inside one pagination call.
thread_local CutMemo* tCutMemo = nullptr;

// Four bytes a step: every line a round notes or checks is hashed.
uint32_t HashBytes(uint32_t h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t w;
        memcpy(&w, b + i, 4);
        h = (h ^ w) * 16777619u;
        h ^= h >> 15;
    }
    for (; i < n; ++i) h = (h ^ b[i]) * 16777619u;
    return h;
}

uint32_t HashInfo(const LineInfo* info, int len) {
    if (!info) return 0;
    LineInfo copy = *info;
    copy.charFlags = nullptr;
    uint32_t h = HashBytes(2166136261u, &copy, sizeof copy);
    if (info->charFlags && len > 0) h = HashBytes(h, info->charFlags, size_t(len));
    return h;
}

constexpr uint32_t kKeptFlags = LFLAG_NEW_COLUMN | LFLAG_FRAME_FIRST;  // a cut keeps them from the old line

// The inputs a round takes from the line in a slot, as the line cutter reads them.
void SlotInputs(InstanceRecord* rec, int line, LineCut* c) {
    const LineRecord* rl = LineAt(rec, line);
    c->bandLeft = c->bandWidth = 0;
    GetLineFlowExclusion(rec, line, nullptr, &c->bandLeft, &c->bandWidth, nullptr);
    c->frameSkip = GetLineFrameSkip(rec, line, 0);
    c->alignX = rl ? rl->alignX : 0;
}

const ParaFrame* WrapFrame(const InstanceRecord* rec, int id) {
    return id > 0 && rec->paraFrameTable && id < rec->paraFrameCount ? &rec->paraFrameTable[id] : nullptr;
}

bool PlainLine(InstanceRecord* rec, int line, const LineRecord* rl) {
    return rl && rl->len > 0 && rl->cell == 0 && !(rl->flags & LFLAG_HDRFTR_MASK) && !IsHdrFtrPara(rec, line) &&
           !(rl->info && (rl->info->flags & (LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK |
                                             LINFO_ROW_END | LINFO_CELL_END)));
}

// Whether the round over from..to, just read into the buffer, would write
// every line back as it is.
bool LinesUnchanged(InstanceRecord* rec, const CutMemo& memo, int from, int to, int frameId) {
    const ParaFrame* frame = WrapFrame(rec, frameId);
    for (int k = from; k <= to; ++k) {
        const LineRecord* rl = LineAt(rec, k);
        const auto found = rl ? memo.cuts.find(rl) : memo.cuts.end();
        if (found == memo.cuts.end()) return false;
        const LineCut& c = found->second;
        if (c.line != rl || !PlainLine(rec, k, rl) || rl->len != c.len || rl->para != c.para ||
            rl->paraFrame != c.paraFrame || rl->height != c.height || (rl->flags & ~kKeptFlags) != c.flags ||
            rl->info != c.info)
            return false;
        if (frame ? (frame->width != c.frameWidth || frame->margin != c.frameMargin) : c.paraFrame > 0) return false;
        if (HashBytes(2166136261u, rl->text, size_t(rl->len)) != c.textHash || HashInfo(rl->info, rl->len) != c.infoHash)
            return false;
        LineCut now;
        SlotInputs(rec, k, &now);
        if (now.bandLeft != c.bandLeft || now.bandWidth != c.bandWidth || now.frameSkip != c.frameSkip ||
            now.alignX != c.alignX)
            return false;
    }
    return true;
}

bool RoundUnchanged(InstanceRecord* rec, const CutMemo& memo, int from, int to) {
    if (from > to || memo.cuts.empty() || rec->wrapLen <= 0 || rec->wrapHasTags || rec->wrapHasLead ||
        rec->wrapBuf[rec->wrapLen - 1] != char(rec->paraChar))
        return false;
    return LinesUnchanged(rec, memo, from, to, rec->wrapParaFrame);
}

// A round found unchanged before, from the same first line: when its lines
// are still as they were, the buffer would be filled with the same
// paragraph (no tags or lead bytes, the same end), so it is not filled.
bool KnownRoundUnchanged(InstanceRecord* rec, const CutMemo& memo, int from, int mostLines, int* to) {
    const LineRecord* first = LineAt(rec, from);
    const auto known = first ? memo.rounds.find(first) : memo.rounds.end();
    if (known == memo.rounds.end()) return false;
    const int count = known->second, last = from + count - 1;
    if (count <= 0 || count > mostLines || last >= rec->totalLines) return false;
    const LineRecord* next = LineAt(rec, last + 1);
    if (next && next->len > 0 && next->text && next->text[0] == CHAR_SECTION_BREAK) return false;
    for (int k = from; k <= last; ++k) {
        const LineRecord* rl = LineAt(rec, k);
        if (!rl || rl->ctid || rl->lead || !rl->text) return false;
    }
    const LineRecord* end = LineAt(rec, last);
    if (end->len <= 0 || end->text[end->len - 1] != char(rec->paraChar)) return false;
    if (!LinesUnchanged(rec, memo, from, last, end->paraFrame)) return false;
    *to = last;
    return true;
}

// A packed line is written through fresh arrays, which asks for a whole
// repaint when it does not end its paragraph: the skipped round does as much.
void NoteUnchangedRound(InstanceRecord* rec, int from, int to) {
    for (int k = from; k <= to && rec->paintFlag != PAINT_ALL; ++k) {
        const LineRecord* rl = LineAt(rec, k);
        int last = rl && rl->len > 0 ? (unsigned char)rl->text[rl->len - 1] : -1;
        if (rl && IsPackedFormat(rl) && last != rec->paraChar && last != rec->cellChar) rec->paintFlag = PAINT_ALL;
    }
}

// Takes what the cutter asked the flow about each slot of one round.
struct SlotSink final : FlowAnswerSink {
    CutMemo* memo = nullptr;
    int from = 0;
    LineCut* At(InstanceRecord* rec, int line) {
        if (rec != memo->rec || line < from || line - from > 4096) return nullptr;
        size_t i = size_t(line - from);
        if (i >= memo->slots.size()) memo->slots.resize(i + 1);
        return &memo->slots[i];
    }
    void Band(InstanceRecord* rec, int line, int bandLeft, int bandWidth) override {
        LineCut* c = At(rec, line);
        if (!c) return;
        *c = LineCut();
        c->asked = true;
        c->bandLeft = bandLeft, c->bandWidth = bandWidth;
        const LineRecord* rl = LineAt(rec, line);
        c->alignX = rl ? rl->alignX : 0;
    }
    void Skip(InstanceRecord* rec, int line, int skip) override {
        if (LineCut* c = At(rec, line)) c->frameSkip = skip;
    }
};

// After a round wrote from..rec->wrapOutLine (read up to readTo).
void NoteRound(InstanceRecord* rec, CutMemo& memo, int from, int readTo) {
    int written = rec->wrapOutLine;
    int top = std::max({written, readTo, from + int(memo.slots.size()) - 1});
    for (int k = from; k <= top && k < rec->totalLines; ++k)
        if (const LineRecord* rl = LineAt(rec, k)) memo.cuts.erase(rl);
    const ParaFrame* frame = WrapFrame(rec, rec->wrapParaFrame);
    for (int k = from; k <= written; ++k) {
        size_t slot = size_t(k - from);
        const LineRecord* rl = LineAt(rec, k);
        if (slot >= memo.slots.size() || !PlainLine(rec, k, rl)) continue;
        const LineCut& in = memo.slots[slot];
        if (!in.asked) continue;
        // A frame that grew under the round was cut at another width.
        if (frame && (frame->width != memo.roundFrameWidth || frame->margin != memo.roundFrameMargin)) continue;
        // The last line of a round that stops inside a paragraph is cut again.
        if (k == written && !(rl->flags & (LFLAG_PARA_END | LFLAG_BREAK_END | LFLAG_LINE_BREAK))) continue;
        LineCut c = in;
        c.frameWidth = frame ? frame->width : 0;
        c.frameMargin = frame ? frame->margin : 0;
        c.line = rl;
        c.len = rl->len;
        c.para = rl->para;
        c.paraFrame = rl->paraFrame;
        c.height = rl->height;
        c.flags = rl->flags & ~kKeptFlags;
        c.info = rl->info;
        c.textHash = HashBytes(2166136261u, rl->text, size_t(rl->len));
        c.infoHash = HashInfo(rl->info, rl->len);
        try {
            memo.cuts[rl] = c;
        } catch (const std::bad_alloc&) {
            memo.cuts.clear();  // later rounds are cut again
            return;
        }
    }
}

}  // namespace

namespace {
bool gWrapRoundMemo = true;  // test seam: off, every round cuts its lines again
}  // namespace

void SetWrapRoundMemo(bool on) { gWrapRoundMemo = on; }

CutMemoScope::CutMemoScope(InstanceRecord* rec) {
    if (tCutMemo || !rec || !gWrapRoundMemo) return;
    memo_ = new (std::nothrow) CutMemo;
    if (memo_) static_cast<CutMemo*>(memo_)->rec = rec;
    tCutMemo = static_cast<CutMemo*>(memo_);
}

CutMemoScope::~CutMemoScope() {
    if (!memo_) return;
    tCutMemo = nullptr;
    delete static_cast<CutMemo*>(memo_);
}

namespace {
bool gWrapAheadCutsLines = true;  // test seam: off, pagination takes the lines as they are

// While a page with paragraph frames is laid out, its pass tells the wrap
// where the lines it cuts will go, so that each is cut beside the frames at
// its place the first time; and a frame it has not placed yet ends the
// cutting, since the lines after it are cut again once it is placed.
struct AheadPlaces {
    InstanceRecord* rec = nullptr;
    bool stopAtUnplaced = false, predict = false;
    int fromLine = 0, top = 0, colX = 0, bottom = 0;  // line y units, as the pass stores them
    bool ended = false;  // a line on the way ends the places of this call
};

// One per thread, like the cut memo: set only around the pass's own calls.
thread_local AheadPlaces* tAhead = nullptr;

bool UnplacedFrame(const InstanceRecord* rec, int line) {
    const ParaFrame* pf = PFrame(rec, FrameOf(rec, line));
    return pf && !(pf->flags & (PFRAME_PLACED | PFRAME_DRAW_OBJECT));
}

// A body line right after a frame the pass will place when it gets there.
bool FollowsUnplacedFrame(InstanceRecord* rec, int line) {
    return line > 0 && !FrameOf(rec, line) && UnplacedFrame(rec, line - 1) && !IsHdrFtrPara(rec, line);
}

// The places the pass will give the body lines of a call, from their heights:
// each line's top, moved below a frame as the pass moves it.  Frames take no
// room in the body; a line the pass may place otherwise (a table, a block,
// a break, the page's end) or a frame not placed yet ends them.
bool PlaceLine(InstanceRecord* rec, AheadPlaces& a, int k, int* top) {
    LineRecord* rl = LineAt(rec, k);
    if (!rl) return false;
    if (FrameOf(rec, k)) return !UnplacedFrame(rec, k);
    if (!PlainLine(rec, k, rl) || (rl->flags & (LFLAG_FNOTE_TEXT | LFLAG_HAS_FRAMED_PICT)) || *top + rl->height > a.bottom)
        return false;
    rl->colX = a.colX;
    rl->y = *top;
    // A slot asked again at the same place gets the answer the flow kept.
    rl->y += UpdateLineFrameSkip(rec, k, -1, 0);
    *top = rl->y + rl->height;
    return true;
}

// Before the round from `from`: the lines the earlier rounds of the call
// wrote get their places from their heights now, then the lines the round
// may write to, its paragraph's and as many again as it may grow by.
void PlaceAhead(InstanceRecord* rec, AheadPlaces& a, int from, int mostLines) {
    if (a.ended) return;
    int top = a.top;
    for (int k = a.fromLine; k < from; ++k)
        if (!PlaceLine(rec, a, k, &top)) {
            a.ended = true;
            return;
        }
    a.fromLine = from, a.top = top;
    int end = from;
    while (end < rec->totalLines - 1 && end < from + mostLines && !EndsUnit(LineAt(rec, end))) ++end;
    const int upTo = std::min(end + (end - from) / 2 + 2, rec->totalLines - 1);
    for (int k = from; k <= upTo && PlaceLine(rec, a, k, &top); ++k) {
    }
}

}  // namespace

void SetWrapAheadCutsLines(bool on) { gWrapAheadCutsLines = on; }

// About 30 lines from the first unwrapped one, a paragraph at a time.  A
// round that stores no line ends the call: a line table that cannot grow
// would otherwise never let it reach its count.
int WrapAhead(InstanceRecord* rec) {
    if (!gWrapAheadCutsLines || !rec->wordWrap || !rec->lineTable || !rec->wrapBuf || !rec->wrapFonts) {
        rec->wrapOutLine = rec->totalLines - 1;
        return 1;
    }
    FlowFrameScope flow(rec);  // wrapping moves no frame to another page
    int start = std::max(rec->wrapOutLine + 1, 0);
    if (rec->wrapOutLine < -1) rec->wrapOutLine = -1;
    int done = 0;
    AheadPlaces* ahead = tAhead && tAhead->rec == rec ? tAhead : nullptr;
    for (bool firstRound = true; done < 31; firstRound = false) {
        int from = rec->wrapOutLine + 1;
        if (from >= rec->totalLines) break;
        if (ahead && ahead->stopAtUnplaced && FollowsUnplacedFrame(rec, from)) {
            if (firstRound) return 1;  // nothing cut: the lines stay as the last call left them
            break;
        }
        int before = rec->wrapOutLine;
        const int mostLines = std::max(31 - done, 20);
        // A paragraph cut into more lines asks about the slots after its own.
        if (ahead && ahead->predict) PlaceAhead(rec, *ahead, from, mostLines);
        CutMemo* memo = tCutMemo && tCutMemo->rec == rec ? tCutMemo : nullptr;
        int readTo = -1;
        bool unchanged = false;
        if (memo && KnownRoundUnchanged(rec, *memo, from, mostLines, &readTo)) {
            rec->wrapInLine = readTo;
            unchanged = true;
        } else {
            FillWrapBuffer(rec, from, mostLines);
            readTo = rec->wrapInLine;
            unchanged = memo && RoundUnchanged(rec, *memo, from, readTo);
            if (unchanged) {
                try {
                    memo->rounds[LineAt(rec, from)] = readTo - from + 1;
                } catch (const std::bad_alloc&) {
                    memo->rounds.clear();
                }
            }
        }
        if (unchanged) {
            NoteUnchangedRound(rec, from, readTo);
            rec->wrapOutLine = readTo;  // what the round would leave
        } else {
            SlotSink sink;
            if (memo) {
                memo->slots.clear();
                const ParaFrame* frame = WrapFrame(rec, rec->wrapParaFrame);
                memo->roundFrameWidth = frame ? frame->width : 0;
                memo->roundFrameMargin = frame ? frame->margin : 0;
                sink.memo = memo;
                sink.from = from;
                SetFlowAnswerSink(&sink);
            }
            const int parsed = WrapParseBuffer(rec, from);
            SetFlowAnswerSink(nullptr);
            if (!parsed) {
                if (memo) {
                    memo->cuts.clear();
                    memo->rounds.clear();
                }
                rec->wrapOutLine = before;
                rec->wrapInLine = before;
                break;
            }
            if (memo) NoteRound(rec, *memo, from, readTo);
        }
        bool wholeRest = rec->wrapInLine >= rec->totalLines - 1;
        int surplus = rec->wrapInLine - rec->wrapOutLine;
        if (surplus > 0) {
            bool oneLine = rec->wrapOutLine == before + 1;
            DropSurplus(rec, !oneLine && !wholeRest);
        }
        if (rec->wrapOutLine < 0) rec->wrapOutLine = 0;
        const LineRecord* last = LineAt(rec, rec->wrapOutLine);
        if (last && !EndsUnit(last) && rec->wrapOutLine > start && rec->wrapOutLine < rec->totalLines &&
            rec->wrapOutLine < start + 30 && rec->wrapOutLine > from + 1)
            --rec->wrapOutLine;
        if (rec->wrapOutLine <= before) break;
        done = rec->wrapOutLine - start + 1;
    }
    // Lines emptied in place by the last round go; a line with text never does.
    if (rec->wrapInLine > rec->wrapOutLine && rec->wrapInLine < rec->totalLines) {
        bool allEmpty = true;
        for (int i = rec->wrapOutLine + 1; i <= rec->wrapInLine; ++i)
            if (LineLength(rec, i) > 0) allEmpty = false;
        if (allEmpty) {
            ShiftWrapLines(rec, rec->wrapInLine + 1, rec->wrapOutLine - rec->wrapInLine);
            rec->wrapInLine = rec->wrapOutLine;
        }
    }
    const LineRecord* last = LineAt(rec, rec->wrapOutLine);
    if (last && !EndsUnit(last) && rec->wrapOutLine > start + 2 && rec->wrapOutLine < rec->totalLines - 1)
        --rec->wrapOutLine;
    return 1;
}

namespace {

enum BlockKind { kNone = 0, kHeader = CHAR_HEADER, kFooter = CHAR_FOOTER, kFirstHeader = CHAR_FIRST_HEADER,
                 kFirstFooter = CHAR_FIRST_FOOTER };

struct BodyPos {
    int y = 0, colTop = 0, column = 0, sectH = 0;
};

// The height a block reached is kept in its section, never below the room
// between the margin and the block's distance from the edge.
void StoreBlockHeight(InstanceRecord* rec, int sect, int kind, int height) {
    SectionRecord& s = Sect(rec, sect);
    SectionLinks& l = Links(rec, sect);
    int pry = rec->printerResY > 0 ? rec->printerResY : 1;
    auto raiseTop = [&](int& h) {
        if (float(h) / pry + s.hdrDist < s.topMargin) h = InchY(rec, s.topMargin - s.hdrDist);
    };
    auto raiseBottom = [&](int& h) {
        if (float(h) / pry + s.ftrDist < s.bottomMargin) h = InchY(rec, s.bottomMargin - s.ftrDist);
    };
    switch (kind) {
        case kHeader:
            l.hdrTextHeight = l.hdrHeight = height;
            raiseTop(l.hdrHeight);
            break;
        case kFirstHeader:
            l.fpHdrTextHeight = l.fpHdrHeight = height;
            raiseTop(l.fpHdrHeight);
            break;
        case kFooter:
            l.ftrTextHeight = l.ftrHeight = height;
            raiseBottom(l.ftrHeight);
            break;
        case kFirstFooter:
            l.fpFtrTextHeight = l.fpFtrHeight = height;
            raiseBottom(l.fpFtrHeight);
            break;
        default:
            break;
    }
}

void NoteBlockRange(InstanceRecord* rec, int sect, int kind, int line) {
    SectionLinks& l = Links(rec, sect);
    int *first = nullptr, *last = nullptr;
    switch (kind) {
        case kHeader: first = &l.hdrFirstLine, last = &l.hdrLastLine; break;
        case kFirstHeader: first = &l.fpHdrFirstLine, last = &l.fpHdrLastLine; break;
        case kFooter: first = &l.ftrFirstLine, last = &l.ftrLastLine; break;
        case kFirstFooter: first = &l.fpFtrFirstLine, last = &l.fpFtrLastLine; break;
        default: return;
    }
    if (*last != line - 1) *first = -1;
    if (*first < 0) *first = line;
    *last = line;
}

// What a frame build may change of the frames.
struct FrameShape {
    int x, y, width, height, page;
    uint32_t flags;
    uint8_t inUse;
    bool operator==(const FrameShape&) const = default;
};

// False without memory: the pass is then made.  The page's lines too: the
// build places them again, and the next pass reads where it put them.
bool FrameShapes(const InstanceRecord* rec, int first, int end, std::vector<FrameShape>* out) {
    out->clear();
    try {
        for (int k = std::max(first, 0); k < end && k < rec->totalLines; ++k) {
            const LineRecord* rl = LineAt(rec, k);
            if (!rl) continue;
            const int skip = rl->info && (rl->info->flags & LINFO_FRAME_SKIP) ? rl->info->frameSkip : 0;
            out->push_back({rl->colX, rl->y, rl->len, rl->height, skip, rl->flags, 2});
        }
        for (int f = 1; f < rec->paraFrameCount; ++f) {
            const ParaFrame& pf = rec->paraFrameTable[f];
            out->push_back({pf.x, pf.y, pf.width, pf.height, pf.page, pf.flags & ~PFRAME_OVERLAP, uint8_t(pf.inUse)});
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// What a build placing frames may change: the body lines before where the
// pass stands and the frames with lines there, the only ones the build of
// the page up to there places or sizes.  A frame's own lines are placed by
// the build alone, and it marks the first line of each frame it makes.
bool PlacementShapes(const InstanceRecord* rec, int first, int end, const std::vector<int>& frames,
                     std::vector<FrameShape>* out) {
    out->clear();
    try {
        for (int k = std::max(first, 0); k < end && k < rec->totalLines; ++k) {
            const LineRecord* rl = LineAt(rec, k);
            if (!rl || FrameOf(rec, k)) continue;
            const int skip = rl->info && (rl->info->flags & LINFO_FRAME_SKIP) ? rl->info->frameSkip : 0;
            out->push_back({rl->colX, rl->y, rl->len, rl->height, skip, rl->flags & ~LFLAG_FRAME_FIRST, 2});
        }
        out->push_back({-1, -1, -1, -1, -1, 0, 3});  // between the lines and the frames
        for (int f : frames)
            if (const ParaFrame* pf = PFrame(rec, f))
                out->push_back({pf->x, pf->y, pf->width, pf->height, f, pf->flags & ~PFRAME_OVERLAP, uint8_t(pf->inUse)});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The first of the body lines first..end - 1 that would not move below the
// frames as far as it is stored to, now that frames from newTop down are
// placed; end when there is none.  A line with neither a skip nor a band had
// no frame beside it, and one not reaching newTop has none now: its skip
// stays 0.
int FirstSkipChanged(InstanceRecord* rec, int first, int end, int newTop) {
    for (int k = std::max(first, 0); k < end && k < rec->totalLines; ++k) {
        LineRecord* rl = LineAt(rec, k);
        if (!rl || FrameOf(rec, k)) continue;
        const int stored = rl->info && (rl->info->flags & LINFO_FRAME_SKIP) ? rl->info->frameSkip : 0;
        if (stored == 0 && !(rl->info && rl->info->cutBandWidth > 0) && rl->y + rl->height + 8 <= newTop) continue;
        // Asked where the line stands before its skip, as the pass asked.
        rl->y -= stored;
        const int skip = UpdateLineFrameSkip(rec, k, -1, 0);
        rl->y += stored;
        if (skip != stored) return k;
    }
    return end;
}

// The first of the body lines first..end - 1 reaching newTop that is not cut
// beside the band at its place; end when there is none.
int FirstLineMetBelow(InstanceRecord* rec, int first, int end, int newTop) {
    for (int k = std::max(first, 0); k < end && k < rec->totalLines; ++k) {
        const LineRecord* rl = LineAt(rec, k);
        if (!rl || FrameOf(rec, k) || rl->y + rl->height + 8 <= newTop) continue;
        if (!LineCutBesideItsBand(rec, k)) return k;
    }
    return end;
}

// After a build that placed frames for the lines first..end - 1: the first
// of those lines that the build changed (its place, size or skip) or that a
// frame placed now meets, so that its band at its place is not the one it
// was cut beside; end when there is none, first when a frame placed before
// changed.  A pass taken up at that line gives what a new pass would.
int FirstMetLine(InstanceRecord* rec, int first, int end, const std::vector<FrameShape>& before,
                 const std::vector<FrameShape>& after) {
    first = std::max(first, 0);
    end = std::min(end, rec->totalLines);
    if (before.size() != after.size()) return first;
    bool frames = false;
    int newTop = INT_MAX, met = end, k = first;
    for (size_t i = 0; i < before.size(); ++i) {
        const FrameShape &was = before[i], &now = after[i];
        if (was.inUse == 3) {
            frames = true;
            continue;
        }
        if (!frames) {
            while (k < end && FrameOf(rec, k)) ++k;  // the body line of this entry
            if (!(was == now)) met = std::min(met, k);
            ++k;
            continue;
        }
        if (was.flags & PFRAME_PLACED) {
            if (!(was == now)) return first;
        } else if (was.page != now.page) {
            return first;
        } else if (now.flags & PFRAME_PLACED) {
            newTop = std::min(newTop, MulDiv(now.y, rec->printerResY, 1440));
        }
    }
    return newTop == INT_MAX ? met : FirstLineMetBelow(rec, first, met, newTop);
}

}  // namespace

// The state of a page pass before one of its body lines, where the pass can
// be taken up again.
struct ResumePoint {
    int line, y, colTop, sectH;
};

namespace {
bool gPagePassTakeUp = true;  // test seam
}  // namespace

void SetPagePassTakeUp(bool on) { gPagePassTakeUp = on; }

struct PageScratch {
    std::vector<FrameShape> shapesBefore, shapesAfter;
    std::vector<int> framesMet;  // of the lines a pass has met, in order
    struct Run {
        int frame, first, last;
    };
    std::vector<Run> unplacedRuns;  // met since the last placement, not placed yet
    std::vector<ResumePoint> resumePoints;
    std::vector<int> placedByPass;  // frames the pass placed itself, sorted
};

void FreePageScratch(InstanceRecord* rec) {
    delete rec->pageScratch;
    rec->pageScratch = nullptr;
}

namespace {

int PageLimit(InstanceRecord* rec, int pageSect, int ftrSect, int hdrH) {
    const SectionRecord& ps = Sect(rec, pageSect);
    int limit = InchY(rec, Links(rec, pageSect).pageHeight - Sect(rec, ftrSect).ftrDist) -
                InchY(rec, hdrH >= 1 ? ps.hdrDist : ps.topMargin);
    if (rec->fittedView && !rec->printing) limit *= 2;
    return limit;
}

}  // namespace

// 0 when the page could not be laid out (no table, or no memory to grow it).
int PaginatePage(InstanceRecord* rec, int page, int full) {
    if (!rec->pageTable || !rec->sectionTable || !rec->sectionLinksTable || rec->sectionCount <= 0 || page < 0 ||
        page >= MAX_PAGES)
        return 0;
    // The table keeps one entry beyond its capacity: the next page's entry
    // always exists once this page has room.
    GrowPageTable(rec, page);
    if (page + 1 > rec->maxPages) return 0;
    const bool canSplit = page < MAX_PAGES - 1;
    rec->repagDone = 0;
    // The flow looks frames up by page; the page changes below are noted.
    FlowFrameScope flow(rec);
    CutMemoScope cuts(rec);
    PageInfo* entry = &rec->pageTable[page];
    const int first = std::clamp(entry->firstLine, 0, std::max(rec->totalLines - 1, 0));
    entry->firstLine = first;
    // Where this page ends is not known yet: its lines are asked about as its own.
    SetFlowLayoutPage(rec, page, first);
    int oldLast = page + 1 < rec->pageCount ? rec->pageTable[page + 1].firstLine - 1 : rec->totalLines - 1;

    if (!full) {
        for (int f = 1; f < rec->paraFrameCount && rec->paraFrameTable; ++f) {
            ParaFrame& pf = rec->paraFrameTable[f];
            if (pf.page == page) {
                pf.inUse = 0;
                pf.awaitingLayout = 0;
                pf.flags &= ~PFRAME_PLACED;
            }
        }
        NoteFrameChanged(rec);
    }
    SetRepeatHeaderRows(rec, page);

    int restartLine = -1;
    bool frameRebuild = false;
    // Large arrays come from the control's kept ones: a fresh block of this
    // size a page costs more than the comparison.
    PageScratch local;
    PageScratch& scratch = KeptScratch(rec->pageScratch, local);
    std::vector<FrameShape>& shapesBefore = scratch.shapesBefore;
    std::vector<FrameShape>& shapesAfter = scratch.shapesAfter;
    std::vector<ResumePoint>& resumePoints = scratch.resumePoints;
    int countedPasses = 0, relayouts = 0;
    // Every pass either places a new frame (bounded by the frames there are)
    // or counts; after these many the page is taken as it is.
    const int maxPasses = 2 + std::max(rec->paraFrameCount, 0);
    int L = first;
    int restartNo = 0;
    bool haveRestart = false;

    for (int pass = 0;; ++pass) {
        entry = &rec->pageTable[page];
        PageInfo* next = &rec->pageTable[page + 1];
        oldLast = std::min(oldLast, rec->totalLines - 1);
        for (int i = first; i <= oldLast; ++i) {
            LineRecord* rl = LineAt(rec, i);
            if (!rl) continue;
            rl->flags &= ~LFLAG_NEW_COLUMN;
            if (ParaFrame* pf = PFrame(rec, FrameOf(rec, i))) pf->inUse = 1;
        }
        NoteFrameChanged(rec);
        const int pageSect = SectIndex(rec, GetLineSect(rec, first));
        entry->section = pageSect;
        if (page == 0 || rec->pageTable[page - 1].section != pageSect) entry->flags |= PAGE_SECTION_FIRST;
        else entry->flags &= ~PAGE_SECTION_FIRST;
        int hdrH = GetPageHeaderHeight(rec, page);
        int ftrH = GetPageFooterHeight(rec, page);
        int fnH = 0;
        entry->footnoteHeight = 0;
        int limit = PageLimit(rec, pageSect, pageSect, hdrH);
        int colWidth = 0, colGap = 0, x0 = 0, yOffset = 0;
        GetColumnGeometry(rec, pageSect, pageSect, &colWidth, &colGap, &x0, &yOffset);
        if (limit - hdrH - ftrH - rec->printerResY <= entry->repeatHeight) entry->repeatHeight = 0;

        int colTop = hdrH + entry->repeatHeight, y = colTop, x = x0;
        int column = 0, sectH = 0, cellH = 0, pictH = 0, rowTop = 0, rowX = 0;
        int curCell = 0, curRow = 0, kind = kNone;
        int sectStart = first, colStart = first, rowStart = first;
        int curSect = pageSect;
        int prevFrame = 0;
        BodyPos frameSaved, blockSaved;
        bool relayout = false, spanPass = false, ended = false, recutPending = false, rowsSeen = false;
        int takenUpLine = -1;
        std::vector<int>& framesMet = scratch.framesMet;
        framesMet.clear();
        std::vector<PageScratch::Run>& unplacedRuns = scratch.unplacedRuns;
        unplacedRuns.clear();
        bool metKnown = true;
        // While the page is plain (one column, no table, block, break,
        // footnote or framed picture yet) its body lines are places to take
        // the pass up again after a frame placed above where it stands.
        bool resumable = true;
        resumePoints.clear();
        // A plain page whose every frame this pass placed itself is what a
        // build of it would give: the pass then needs none at its end.
        std::vector<int>& placedByPass = scratch.placedByPass;
        placedByPass.clear();
        bool builtInPass = false;
        restartNo = 0;
        haveRestart = false;

        for (L = first; L < rec->totalLines; ++L) {
            if (L > rec->wrapOutLine) {
                // The lines before L are laid out: the wrap goes on from L.
                if (L > rec->wrapOutLine + 1) rec->wrapOutLine = L - 1;
                AheadPlaces ahead;
                if (rec->paraFrameCount > 1 && rec->inRepaginate && !rec->fittedView) {
                    const int hdrOff = rec->showHdrFtr ? 0 : hdrH;
                    ahead.rec = rec;
                    // A frame reached is placed at once while passes are left.
                    ahead.stopAtUnplaced = relayouts < maxPasses && pass + 1 < maxPasses;
                    ahead.predict = kind == kNone && !curRow && !curCell && Columns(rec, curSect) == 1;
                    ahead.fromLine = L;
                    ahead.top = (prevFrame ? frameSaved.y : y) + yOffset - hdrOff;
                    ahead.colX = x;
                    ahead.bottom = limit - ftrH - fnH + yOffset - hdrOff;
                    tAhead = &ahead;
                }
                WrapAhead(rec);
                tAhead = nullptr;
                if (L >= rec->totalLines) break;
                next = &rec->pageTable[page + 1];
                entry = &rec->pageTable[page];
            }
            LineRecord* rl = LineAt(rec, L);
            if (!rl) continue;
            // A line taken up again after a placement has been counted.
            const bool takenUp = takenUpLine == L;
            takenUpLine = -1;
            if ((rl->flags & LFLAG_FNOTE_TEXT) && !takenUp) {
                fnH += DrawLineFootnotes(rec, rec->hdcWindow, 0, 0, L, curSect, 0, 0);
                if (entry->footnoteHeight == 0 && fnH > 0) fnH += 2 * TwipsY(rec, 50);
                entry->footnoteHeight = fnH;
            }
            int prevKind = kind;
            bool hdrFtrPara = IsHdrFtrPara(rec, L);
            if (!hdrFtrPara) {
                kind = kNone;
            } else {
                if (rl->flags & LFLAG_HEADER) kind = kHeader;
                if (rl->flags & LFLAG_FOOTER) kind = kFooter;
                if (rl->flags & LFLAG_FIRST_HEADER) kind = kFirstHeader;
                if (rl->flags & LFLAG_FIRST_FOOTER) kind = kFirstFooter;
            }
            int frame = FrameOf(rec, L);
            bool breakable = !hdrFtrPara && !frame;
            int prevY = y;

            if ((!frame && prevFrame) || (frame && prevFrame && frame != prevFrame)) {
                y = frameSaved.y, colTop = frameSaved.colTop, column = frameSaved.column, sectH = frameSaved.sectH;
            } else if (frame && !prevFrame) {
                frameSaved = {y, colTop, column, sectH};
            }

            if (prevKind != kNone && kind == kNone) {
                const SectionLinks& links = Links(rec, curSect);
                if (links.prevSect < 0 || (Sect(rec, curSect).flags & SECT_NEW_PAGE)) {
                    if (prevKind == kHeader || prevKind == kFirstHeader) StoreBlockHeight(rec, curSect, prevKind, prevY);
                    const SectionLinks& l = Links(rec, curSect);
                    bool fp = (entry->flags & PAGE_SECTION_FIRST) != 0;
                    hdrH = fp && l.fpHdrFirstLine >= 0 ? l.fpHdrHeight : l.hdrHeight;
                    ftrH = fp && l.fpFtrFirstLine >= 0 ? l.fpFtrHeight : l.ftrHeight;
                    y = colTop = hdrH + entry->repeatHeight;
                    sectH = 0;
                } else {
                    y = blockSaved.y, colTop = blockSaved.colTop, sectH = blockSaved.sectH;
                }
            } else if (prevKind == kNone && kind != kNone) {
                blockSaved = {y, colTop, column, sectH};
            }
            if (kind != prevKind || (frame && frame != prevFrame)) {
                column = 0, cellH = 0, curCell = 0, curRow = 0;
                if (prevKind != kNone) StoreBlockHeight(rec, curSect, prevKind, prevY);
                if (kind != kNone) y = colTop = sectH = 0;
            }
            NoteBlockRange(rec, curSect, kind, L);
            if (resumable) {
                const uint32_t breaks =
                    LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK | LINFO_ROW_END | LINFO_CELL_END;
                resumable = kind == kNone && !CellOf(rec, L) && !(rl->flags & (LFLAG_FNOTE_TEXT | LFLAG_HAS_FRAMED_PICT)) &&
                            !(InfoFlags(rec, L) & breaks) && column == 0 && curSect == pageSect && fnH == 0;
                try {
                    if (resumable && !frame) resumePoints.push_back({L, y, colTop, sectH});
                } catch (const std::bad_alloc&) {
                    resumable = false;
                }
                if (!resumable) resumePoints.clear();
            }

            // Frames of the page: a frame placed for the first time asks for
            // the page to be laid out again around it.
            bool needRelayout = false;
            if (ParaFrame* pf = PFrame(rec, frame)) {
                // Whatever the previous run left as this page's end: a frame
                // with lines here is in use.
                if (!pf->inUse) NoteFrameChanged(rec);
                pf->inUse = 1;
                if (pf->page != page) {
                    // Placed on another page, it is placed again at its
                    // lines here.
                    pf->page = page;
                    pf->flags &= ~PFRAME_PLACED;
                    NoteFramePageChanged(rec);
                }
                try {
                    if (frame != prevFrame) {
                        framesMet.push_back(frame);
                        if (!(pf->flags & (PFRAME_PLACED | PFRAME_DRAW_OBJECT))) unplacedRuns.push_back({frame, L, L});
                    } else if (!unplacedRuns.empty() && unplacedRuns.back().frame == frame) {
                        unplacedRuns.back().last = L;
                    }
                } catch (const std::bad_alloc&) {
                    metKnown = false;  // placements then lay the page out again
                }
            }
            if (prevFrame && prevFrame != frame) {
                const ParaFrame* pf = PFrame(rec, prevFrame);
                if (pf && !(pf->flags & PFRAME_DRAW_OBJECT)) {
                    frameRebuild = true;
                    if (!(pf->flags & PFRAME_PLACED) && (kind == kNone || rec->showHdrFtr)) needRelayout = true;
                }
            }
            int before = L > 0 ? L - 1 : -1;
            if (before >= 0 && (LineFlags(rec, before) & LFLAG_HAS_FRAMED_PICT) &&
                MarkLineParaFramesPage(rec, before, page) && (!IsHdrFtrPara(rec, before) || rec->showHdrFtr))
                needRelayout = true;
            prevFrame = frame;
            if (needRelayout && !frame && kind == kNone && relayouts < maxPasses && pass + 1 < maxPasses) {
                ++relayouts;
                next->firstLine = L;
                next->flags &= ~PAGE_HARD_START;
                rec->pageCount = std::max(rec->pageCount, page + 2);
                const bool mayGoOn = gPagePassTakeUp && !recutPending && !rowsSeen && !rec->fittedView && metKnown;
                // The frames just met are placed as a build would place them,
                // without one over the whole page so far, when they can be.
                // (Frames right after each other just before L: one place.)
                bool placed = mayGoOn && !unplacedRuns.empty() && curSect == pageSect && column == 0 &&
                              unplacedRuns.back().last == L - 1;
                for (size_t r = 0; r < unplacedRuns.size() && placed; ++r) {
                    const PageScratch::Run& run = unplacedRuns[r];
                    placed = (r == 0 || unplacedRuns[r - 1].last + 1 == run.first) &&
                             PlaceFrameRun(rec, page, run.frame, run.first, run.last, 1);
                }
                int newTop = INT_MAX;
                if (placed) {
                    for (const PageScratch::Run& r : unplacedRuns) {
                        PlaceFrameRun(rec, page, r.frame, r.first, r.last, 0);
                        newTop = std::min(newTop, MulDiv(PFrame(rec, r.frame)->y, rec->printerResY, 1440));
                        try {
                            placedByPass.insert(std::lower_bound(placedByPass.begin(), placedByPass.end(), r.frame),
                                                r.frame);
                        } catch (const std::bad_alloc&) {
                            builtInPass = true;  // the build checks the page then
                        }
                    }
                    // The body goes on in a frame of its own, as from the page's top.
                    rl->flags |= LFLAG_FRAME_FIRST;
                    if (LineRecord* top = LineAt(rec, first); top && !FrameOf(rec, first)) top->flags |= LFLAG_FRAME_FIRST;
                }
                // A build may change any line above and any frame: what it
                // changed is found by comparing.
                const bool compared = !placed && mayGoOn && PlacementShapes(rec, first, L, framesMet, &shapesBefore);
                if (!placed) {
                    CreateFrames(rec, 0, page, page);
                    builtInPass = true;
                }
                unplacedRuns.clear();
                entry = &rec->pageTable[page];
                next = &rec->pageTable[page + 1];
                next->firstLine = rec->totalLines;
                frameRebuild = true;
                // Frames placed here change no line above and no frame placed
                // before: what they meet is found where they stand.  A build
                // asks every line above again for its skip: placed here, they
                // are asked the same.
                int met = first;
                if (placed) met = FirstLineMetBelow(rec, first, L, newTop);
                else if (compared && PlacementShapes(rec, first, L, framesMet, &shapesAfter))
                    met = FirstMetLine(rec, first, L, shapesBefore, shapesAfter);
                if (placed && met > first) met = FirstSkipChanged(rec, first, met, newTop);
                if (met >= L) {
                    // Nothing above L meets what was placed: the pass goes
                    // on from L, whose lines are cut beside it now.
                    rec->wrapOutLine = L - 1;
                    takenUpLine = L;
                    --L;
                    continue;
                }
                // Else from the last place at or before the first line met,
                // as a new pass would get there.
                auto at = std::find_if(resumePoints.rbegin(), resumePoints.rend(),
                                       [&](const ResumePoint& r) { return r.line <= met; });
                if (resumable && at != resumePoints.rend() && at->line > first) {
                    y = at->y, colTop = at->colTop, sectH = at->sectH, column = 0;
                    prevFrame = 0;
                    kind = kNone;
                    L = at->line - 1;
                    rec->wrapOutLine = L;
                    resumePoints.erase(at.base() - 1, resumePoints.end());
                    continue;
                }
                rec->wrapOutLine = first - 1;
                relayout = true;
                break;
            }
            if (L > rec->wrapOutLine) {
                // The wrap stopped before L for a frame that is not placed
                // here after all: L is cut as it stands.
                WrapAhead(rec);
                if (L >= rec->totalLines) break;
                next = &rec->pageTable[page + 1];
                entry = &rec->pageTable[page];
                rl = LineAt(rec, L);
                if (!rl) continue;
            }

            uint32_t info = InfoFlags(rec, L);
            bool forced = false;
            if (info & (LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK | LINFO_ROW_END)) {
                int add = rl->height + GetLineFrameSkip(rec, L, 0);
                y += add;
                sectH += add;
                bool taken = false, hardBreak = false;
                if ((info & LINFO_SECTION_BREAK) && breakable && !curRow) {
                    int n = Columns(rec, curSect);
                    bool pageEnded = false;
                    if (n > 1) {
                        // The columns of the ending section are balanced in
                        // quarter-inch steps, never above the room left.
                        int room = limit - ftrH - colTop;
                        int q = std::max(rec->printerResY / 4, 1);
                        int h = std::min(sectH / n + 1, std::max(room, 0));
                        int endLine = L, tallest = 0;
                        bool fits = false;
                        for (;;) {
                            endLine = L;
                            tallest = DistributeColumns(rec, n, h, sectStart, &endLine, curSect == pageSect);
                            fits = endLine == L;
                            if (fits || h >= room) break;
                            h = std::min(h + q, room);
                        }
                        sectH = std::min(tallest, std::max(room, 0));
                        if (!fits && endLine > colStart && canSplit) {
                            next->firstLine = endLine;
                            next->flags &= ~PAGE_HARD_START;
                            next->section = entry->section;
                            pageEnded = true;
                        }
                    }
                    if (pageEnded) {
                        L = next->firstLine;
                        ended = true;
                        break;
                    }
                    SectionRecord& ending = Sect(rec, curSect);
                    ending.balancePage = page;
                    ending.balanceHeight = sectH;
                    ending.lastLine = L;
                    int nextSect = Links(rec, curSect).nextSect;
                    if (nextSect < 0 || nextSect >= rec->sectionCount) nextSect = SectIndex(rec, GetLineSect(rec, L + 1));
                    SectionRecord& ns = Sect(rec, nextSect);
                    ns.firstLine = L + 1;
                    ns.balancePage = -1;
                    const SectionLinks& el = Links(rec, curSect);
                    SectionLinks& nl = Links(rec, nextSect);
                    if (nextSect != curSect) {
                        nl.hdrHeight = el.hdrHeight, nl.ftrHeight = el.ftrHeight;
                        nl.fpHdrHeight = el.fpHdrHeight, nl.fpFtrHeight = el.fpFtrHeight;
                    }
                    haveRestart = (ns.flags & SECT_RESTART_PAGENO) != 0;
                    restartNo = haveRestart ? ns.firstPageNo : 0;
                    curSect = nextSect;
                    colTop += sectH;
                    sectStart = colStart = L + 1;
                    y = colTop;
                    int unusedWidth = 0, unusedGap = 0;
                    GetColumnGeometry(rec, pageSect, curSect, &colWidth, &colGap, nullptr, nullptr);
                    GetColumnGeometry(rec, pageSect, pageSect, &unusedWidth, &unusedGap, &x0, &yOffset);
                    x = x0;
                    limit = PageLimit(rec, pageSect, curSect, hdrH);
                    sectH = column = cellH = 0;
                    curCell = curRow = 0;
                    if (ns.flags & SECT_NEW_PAGE) hardBreak = true;
                    else taken = true;
                } else if ((info & LINFO_COLUMN_BREAK) && !curRow) {
                    if (column + 1 < Columns(rec, curSect)) {
                        y = colTop;
                        colStart = L + 1;
                        ++column;
                        cellH = 0, curCell = curRow = 0;
                        x += colWidth + colGap;
                        taken = true;
                    } else {
                        hardBreak = true;
                    }
                } else if (info & LINFO_PAGE_BREAK) {
                    hardBreak = true;
                } else if ((info & LINFO_ROW_END) && curRow) {
                    const RowRecord* row = Row(rec, curRow);
                    int rowH = row ? row->height : 0;
                    if (y + rowH <= limit - ftrH - fnH || y <= hdrH || !breakable || page >= MAX_PAGES - 1 ||
                        rowStart <= colStart || !canSplit) {
                        y += rowH;
                        sectH += rowH;
                        curRow = curCell = 0;
                        taken = true;
                    } else {
                        y -= add;
                        sectH -= add;
                        L = rowStart;
                        curRow = curCell = 0;
                        forced = true;
                        rl = LineAt(rec, L);
                        if (!rl) break;
                        info = InfoFlags(rec, L);
                        frame = FrameOf(rec, L);
                    }
                }
                if (hardBreak && breakable && !curRow && canSplit) {
                    next->firstLine = L + 1;
                    next->flags |= PAGE_HARD_START;
                    next->section = entry->section;
                    ++L;
                    ended = true;
                    break;
                }
                if (taken) continue;
                // Not acted on: placed as an ordinary line, counted once.
                if (!forced) {
                    y -= add;
                    sectH -= add;
                }
            }

            if ((forced || y + rl->height > limit - ftrH - fnH) && breakable && !curRow && y > hdrH && colStart < L &&
                canSplit) {
                int firstSection = curSect == pageSect ? 1 : 0;
                if (column >= Columns(rec, curSect) - 1) {
                    // A page never ends before its own first line.
                    int at = AdjustPageBreak(rec, L, colStart, firstSection);
                    L = at > first ? at : L;
                    next->firstLine = L;
                    next->flags &= ~PAGE_HARD_START;
                    next->section = entry->section;
                    ended = true;
                    break;
                }
                int at = AdjustPageBreak(rec, L, colStart, firstSection);
                ++column;
                if (at > colStart) {
                    if (LineRecord* nl = LineAt(rec, at)) nl->flags |= LFLAG_NEW_COLUMN;
                    x += colWidth + colGap;
                }
                colStart = at;
                y = colTop;
                if (at != L) {
                    // The lines from the new column's first one are laid
                    // out again there.
                    L = at - 1;
                    continue;
                }
            }

            int cell = CellOf(rec, L);
            if (cell) rowsSeen = true;
            if (cell && !curCell) {
                CellRecord* c = Cell(rec, cell);
                curCell = cell;
                c->firstLine = c->lastLine = L;
                if (rec->cellNeighbours && cell <= rec->cellCapacity) rec->cellNeighbours[cell] = {0, 0};
                cellH = 0, pictH = 0;
                if (!curRow) rowTop = y + yOffset;
                int borders = TwipsY(rec, GetCellTopBorder(rec, cell, nullptr) + GetCellBottomBorder(rec, cell, nullptr));
                y += borders, sectH += borders, cellH += borders;
                if (!curRow && Row(rec, c->row)) {
                    curRow = c->row;
                    RowRecord* row = Row(rec, curRow);
                    row->height = TwipsY(rec, std::abs(row->rowHeight));
                    row->minHeight = 0;
                    rowStart = L;
                }
                if (const CellRecord* prev = Cell(rec, c->prevCell)) rowX += TwipsX(rec, prev->width);
            }

            // A frame's lines stand in it, where a build puts them.
            const ParaFrame* inFrame = rec->borderView || cell ? nullptr : PFrame(rec, frame);
            rl->colX = inFrame ? TwipsX(rec, inFrame->x) : x;
            rl->y = y + yOffset - (rec->showHdrFtr ? 0 : hdrH);
            int rowSkip = 0;
            RowRecord* row = Row(rec, curRow);
            if (cell && !frame && L == rowStart && row) {
                row->spaceBefore = rowSkip = GetFrameSkipHeight(rec, L, -1);
                rl->y += rowSkip;
                rowTop += rowSkip;
                row->leftPx = TwipsX(rec, row->indent);
                rowX = 0;
            }
            if (cell && row) rl->colX += row->leftPx + rowX;
            int skip = 0;
            if (!frame) {
                skip = UpdateLineFrameSkip(rec, L, -1, 1);
                rl->y += skip;
            }

            // A line cut beside another band than the one at its place now
            // (or cut before a frame above it was placed) is cut again: the
            // page is laid out to its end first, so that the next pass cuts
            // every later line at its new place, not one line a pass.
            if (rec->paraFrameCount > 1 && !frame && L > restartLine && !recutPending && pass + 1 < maxPasses &&
                !LineCutBesideItsBand(rec, L)) {
                recutPending = true;
                restartLine = L;
            }

            int advance = rl->height + skip;
            y += advance + rowSkip;
            sectH += advance + rowSkip;
            cellH += advance;
            if (cell && (rl->flags & LFLAG_HAS_FRAMED_PICT)) pictH = std::max(pictH, GetLinePictFrameBottom(rec, L) - rowTop);

            if ((info & LINFO_CELL_END) && curCell && curRow) {
                CellRecord* c = Cell(rec, curCell);
                RowRecord* r = Row(rec, curRow);
                if (r->rowHeight < 0) pictH = 0;
                int needed = (c->flags & kCellVMerged) ? 0 : std::max(cellH, pictH);
                if (c->rowSpan > 1) {
                    needed -= GetCellSpanHeight(rec, curCell, nullptr);
                    spanPass = true;
                }
                int pictTwips = rec->printerResY > 0 ? MulDiv(pictH, 1440, rec->printerResY) : 0;
                if (pictTwips > r->minHeight) r->minHeight = pictTwips;
                if (needed > r->height && (r->rowHeight >= 0 || r->minHeight > 0)) r->height = needed;
                c->lastLine = L;
                y -= cellH;
                sectH -= cellH;
                curCell = 0;
            }
        }

        if (recutPending && !relayout) {
            rec->wrapOutLine = first - 1;
            frameRebuild = true;
            continue;
        }
        if (relayout) continue;
        entry = &rec->pageTable[page];
        PageInfo* nextEntry = &rec->pageTable[page + 1];
        if (ended && L < rec->totalLines) {
            nextEntry->pageNo = haveRestart && restartNo != 0 ? restartNo : entry->pageNo + 1;
            rec->pageCount = std::max(rec->pageCount, page + 2);
        } else {
            rec->repagDone = 1;
            rec->pageCount = page + 1;
            nextEntry->firstLine = rec->totalLines;
            nextEntry->flags &= ~PAGE_HARD_START;
        }
        int lastLine = rec->totalLines - 1;
        bool pendingRelayout = false;
        if ((LineFlags(rec, lastLine) & LFLAG_HAS_FRAMED_PICT) && MarkLineParaFramesPage(rec, lastLine, page)) {
            frameRebuild = true;
            pendingRelayout = true;
        }
        // A pass after the frames were built is needed only when the build
        // placed, moved or sized a frame: the same frames give the same page.
        bool framesKept = false;
        const bool ownFrames = frameRebuild && resumable && metKnown && !builtInPass && !pendingRelayout &&
                               std::all_of(framesMet.begin(), framesMet.end(), [&](int f) {
                                   return std::binary_search(placedByPass.begin(), placedByPass.end(), f);
                               });
        if (ownFrames && !rec->fittedView) {
            // As a build marks the first line of each frame it makes (the
            // body's at the page's top and after each frame) and gives each
            // paragraph frame its first line: lines cut again after a frame
            // was placed may have moved its own.
            const int end = std::min(rec->pageTable[page + 1].firstLine, rec->totalLines);
            bool moved = false;
            for (int k = first; k < end; ++k) {
                LineRecord* rl = LineAt(rec, k);
                if (!rl) continue;
                const int frame = FrameOf(rec, k);
                const bool opens = k == first || FrameOf(rec, k - 1) != frame;
                ParaFrame* pf = opens ? PFrame(rec, frame) : nullptr;
                if (pf && pf->firstLine != k) pf->firstLine = k, moved = true;
                if (opens || (!frame && FrameOf(rec, k - 1))) rl->flags |= LFLAG_FRAME_FIRST;
                else rl->flags &= ~LFLAG_FRAME_FIRST;
            }
            if (moved) NoteFrameChanged(rec);
            framesKept = true;
        } else if (frameRebuild || rec->fittedView) {
            const bool compare = frameRebuild && !rec->fittedView && rec->paraFrameTable;
            const int end = rec->pageTable[page + 1].firstLine;
            const bool before = compare && FrameShapes(rec, first, end, &shapesBefore);
            CreateFrames(rec, 0, page, page);
            framesKept = before && FrameShapes(rec, first, end, &shapesAfter) && shapesBefore == shapesAfter;
        }
        if (!pendingRelayout || pass + 1 >= maxPasses) {
            ++countedPasses;
            if ((!frameRebuild && !spanPass) || (framesKept && !spanPass) || countedPasses >= 2 || pass + 1 >= maxPasses) {
                if (frameRebuild) {
                    int nf = rec->pageTable[page + 1].firstLine;
                    if (rec->wrapOutLine >= nf) rec->wrapOutLine = nf - 1;
                }
                break;
            }
        }
        rec->wrapOutLine = first - 1;
        oldLast = page + 1 < rec->pageCount ? rec->pageTable[page + 1].firstLine - 1 : rec->totalLines - 1;
    }
    return 1;
}
