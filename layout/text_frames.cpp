/*
 * Splits pages into rectangles of text, the entries of textFrameTable. CreateFrames either makes
 * one frame of the whole document or lets FrameBuilder walk the pages: header, repeated rows, body
 * and footer, each cut into column sets, columns, table cells and paragraph frames. Layout and
 * screen heights are summed side by side, and lines get their y and colX on the way. Afterwards
 * CreateFrames adjusts spanning and aligned cells, sorts by z order and converts units.
 * PlaceFrameRun places one paragraph frame during repagination without such a build. The table can
 * move whenever an entry is taken.
 */
#include <cstring>

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"

namespace {

// Entries are reused from build to build, so the old contents are wiped first and just the
// defaults that differ from zero are set.
void FreshFrame(const InstanceRecord* rec, TextFrame* frame) {
    memset(frame, 0, sizeof *frame);
    frame->width = frame->screenWidth = FRESH_FRAME_WIDTH;
    frame->height = frame->screenHeight = rec->textHeight;
    frame->bkColor = 0xFFFFFF;
}

}  // namespace

// The table only grows: by 20 entries, by 50 once it holds 100.  The block
// always has one entry more than the capacity.
int InitFrameSlot(InstanceRecord* rec, int index) {
    if (!rec->textFrameTable || index < 0) return 0;
    if (index >= rec->maxTextFrames) {
        int capacity = rec->maxTextFrames;
        while (index >= capacity) capacity += capacity >= 100 ? FRAME_GROW_LARGE : FRAME_GROW_SMALL;
        // The new tail is not initialised here; an entry becomes fresh when it is asked for. If
        // the allocation fails, the old table and its capacity stay as they were. After a growth
        // the old block is gone, so a TextFrame reference must not be kept across this call.
        auto* grown = static_cast<TextFrame*>(OurAlloc((capacity + 1) * int(sizeof(TextFrame))));
        if (!grown) return 0;
        memcpy(grown, rec->textFrameTable, size_t(rec->maxTextFrames + 1) * sizeof(TextFrame));
        OurFree(rec->textFrameTable);
        rec->textFrameTable = grown;
        rec->textFrameTableHandle = GlobalHandle(grown);
        rec->maxTextFrames = capacity;
    }
    FreshFrame(rec, &rec->textFrameTable[index]);
    return 1;
}

// ---------------------------------------------------------------------------
// The frames of pages.

#include <algorithm>
#include <climits>
#include <cstdio>

#include "display/display.h"
#include "foundation/errors.h"
#include "layout/page_internal.h"

using namespace pages;

namespace {

// The border of a paragraph frame's box, or a drawing object's line, in
// twips: its text and its box keep this much more room on each side.
int FrameBorderTwips(const InstanceRecord* rec, const ParaFrame* pf, int lastLine, uint32_t* sidesOut) {
    // Bits of the result in sidesOut: 1 top, 2 bottom, 4 left, 8 right. A drawing object has four
    // sides or none; for a paragraph frame the flags of its last line decide.
    uint32_t sides = 0;
    int side = 0;
    if (pf->flags & PFRAME_DRAW_OBJECT) {
        if (pf->flags & PFRAME_BORDER_SOLID) sides = 0xF;
        side = std::max(pf->lineWidth, 1);
    } else {
        uint32_t box = ParaFlags(rec, lastLine);
        if (box & PFLAG_BOX_TOP) sides |= 0x1;
        if (box & PFLAG_BOX_BOTTOM) sides |= 0x2;
        if (box & PFLAG_BOX_LEFT) sides |= 0x4;
        if (box & PFLAG_BOX_RIGHT) sides |= 0x8;
        side = (box & (PFLAG_BOX_DOUBLE | PFLAG_BOX_THICK)) ? 30 : 15;
    }
    if (sidesOut) *sidesOut = sides;
    // One drawn side is enough for the full width. A box with just a top rule still returns 15 or
    // 30, and CloseParaFrame applies that to all four sides; without a drawn side the width is 0.
    return sides ? side : 0;
}

// The whole document in one frame, as outside page mode.
void OneFrame(InstanceRecord* rec) {
    // Entry 0 is made fresh again, so whatever a page build left there is dropped. Without a table
    // nothing changes, not even the frame count.
    if (!InitFrameSlot(rec, 0)) return;
    rec->totalTextFrames = 1;
    TextFrame& f = rec->textFrameTable[0];
    f.firstLine = 0;
    f.lastLine = rec->totalLines - 1;
    f.firstPainted = f.lastPainted = rec->beginLine;
}

// Vertical measures and text width of one page in layout units, filled by Values. H is the height
// a body column may use; pageH is the bare page.
struct PageValues {
    int hdrDist = 0, ftrDist = 0, hdrH = 0, ftrH = 0, ftrTextH = 0, printOffsetY = 0, H = 0, Wp = 0, pageH = 0;
};

// Keeps one entry open at idx_ while lines are gathered; Advance closes it and opens the next. y_
// and sy_ run down the whole build, and subtracting pageStart_ gives a place on the page. Once
// stopped_ is set the loops end, and the entries closed so far stay valid.
class FrameBuilder {
public:
    FrameBuilder(InstanceRecord* rec, int keep) : rec_(rec), keep_(keep) {}

    void Run(int firstPage, int lastPage);
    // Stays 0 if the build stopped at a step that passes 0 as its message or in a builder called
    // through Follow; FailureText then has no text and no box appears.
    int failure() const { return failure_; }

private:
    // In the order in which they stand on the page: repeated header rows come before the body, so
    // that its lines start below them.
    enum Pass { kHeaderPass = 1, kRepeatPass, kBodyPass, kFooterPass };
    // Kind of the line before the current one, which is the kind of the open frame. A cell wins
    // over a paragraph frame.
    enum LineClass { kPlain, kInCell, kInFrame };

    // The open entry at idx_ exists and is fresh; false after a failure.
    bool Slot(int message) {
        // After the first failure no further slot is tried, so failure_ keeps the step that failed
        // first.
        if (stopped_) return false;
        if (InitFrameSlot(rec_, idx_)) return true;
        stopped_ = true;
        failure_ = message;
        return false;
    }
    // Valid until the next Slot or Advance, as either can move the table.
    TextFrame& Open() { return rec_->textFrameTable[idx_]; }
    // Closes the open entry and takes the next one.
    bool Advance(int message) {
        // The count goes up before the next entry is taken: if that fails, the closed entry is
        // still counted and the missing one is not.
        ++idx_;
        rec_->totalTextFrames = idx_;
        return Slot(message);
    }

    // Outside repagination the next page may begin elsewhere; it stays
    // before the page after it, and pagination goes on from it later.
    int MoveNextPageStart(int p, int line) {
        if (p + 1 >= rec_->pageCount) return -1;
        int limit = p + 2 < rec_->pageCount ? rec_->pageTable[p + 2].firstLine - 1 : rec_->totalLines - 1;
        line = std::min(line, limit);
        if (line <= rec_->pageTable[p].firstLine) return -1;
        PageInfo& next = rec_->pageTable[p + 1];
        // An unchanged start posts nothing; otherwise each build of the same page would ask for
        // another repagination.
        if (next.firstLine == line) return line;
        next.firstLine = line;
        // The local run of Repaginate stops at hard starts, so a start that was moved for lack of
        // room must not look like one.
        next.flags &= ~PAGE_HARD_START;
        if (!rec_->inRepaginate) {
            rec_->firstDirtyLine = std::min(rec_->firstDirtyLine, line);
            RequestRepaginate(rec_, 0);
        }
        return line;
    }

    // A paragraph frame or drawing object over lines first..last.
    void CloseParaFrame(TextFrame& f, int pfId, int first, int last, long long got, long long sGot, int K) {
        ParaFrame* pf = PFrame(rec_, pfId);
        rec_->pageHasPictFrames = 1;
        f.paraFrame = pfId;
        f.zOrder = pf->zOrder;
        // Lines and rectangles take their minHeight as their height, however much text they hold.
        if (pf->flags & (PFRAME_LINE | PFRAME_RECT)) f.flags |= TFRAME_FIXED_SIZE;
        uint32_t sides = 0;
        int width = FrameBorderTwips(rec_, pf, last, &sides);
        f.borderSides = sides;
        f.borderTop = f.borderBottom = f.borderLeft = f.borderRight = width;
        // The border lies inside the frame's own room: margin and border width together form the
        // space on each side. Three lines of 50 with a marginY of 30 make got 210.
        int marginY = TwipsY(rec_, pf->margin + width), marginX = TwipsX(rec_, pf->margin + width);
        f.spaceTop = f.spaceBottom = marginY;
        got += 2 * marginY;
        PositionParaFrame(rec_, pfId, idx_, f.y, v_.printOffsetY, v_.hdrDist, v_.hdrH, K);
        // The mark is set just during repagination. PlaceFrameRun refuses a frame that has it, and
        // a full run of Repaginate clears it again at its start.
        if (rec_->inRepaginate) pf->flags |= PFRAME_PLACED;
        // Stored in twips from the top of the page, whichever page of the build it is on: at 300
        // per inch, f.y 3600 with pageStart_ 3300 gives 1440.
        pf->y = rec_->printerResY > 0 ? MulDiv(int(f.y - pageStart_), 1440, rec_->printerResY) : pf->y;
        // pf->x is measured from the left margin, so the border view, where frames start at the
        // page's border, adds the border and the margin.
        f.x = TwipsX(rec_, pf->x) + (rec_->borderView ? rec_->borderWidth + InchX(rec_, Sect(rec_, K).leftMargin) : 0);
        for (int q = first; q <= last; ++q)
            if (LineRecord* rl = LineAt(rec_, q)) rl->colX = f.x;
        // The new width is the text, both margins, the indents and 40 twips of slack: text 1000
        // and margin 100 without indents give 1240. It must be set before f.width is taken from it
        // below. Clearing the flag keeps later typing from resizing the frame again.
        if ((pf->flags & PFRAME_FIT_ONCE) && first == last) {
            // The frame fits its single line once.
            const ParaFormat* para = ParaOf(rec_, last);
            int text = rec_->printerResX > 0 ? MulDiv(GetLineWidth(rec_, last, 1, 0), 1440, rec_->printerResX) : 0;
            int indents = para ? para->leftIndent + para->firstIndent + para->rightIndent : 0;
            pf->width = text + 2 * pf->margin + indents + 40;
            pf->flags &= ~PFRAME_FIT_ONCE;
        }
        f.width = TwipsX(rec_, pf->width + 2 * width);
        f.spaceLeft = f.spaceRight = marginX;
        int minH = TwipsY(rec_, pf->minHeight);
        // got already holds the margins, so minHeight is compared with the whole box and not with
        // its text alone.
        long long h = (got < minH || (f.flags & TFRAME_FIXED_SIZE)) ? minH : got;
        f.height = int(h);
        int heightTwips = rec_->printerResY > 0 ? MulDiv(f.height, 1440, rec_->printerResY) : pf->height;
        if (heightTwips < pf->height) rec_->paintFlag = PAINT_ALL_CLEAR;  // the frame shrank
        pf->height = heightTwips;
        pf->firstLine = first;
        NoteFrameChanged(rec_);
        int minScreen = MulDiv(pf->minHeight, rec_->resY, 1440);
        f.screenHeight = f.textHeight =
            int((sGot < minScreen || (f.flags & TFRAME_FIXED_SIZE)) ? minScreen : sGot) + 2 * ScreenY(rec_, marginY);
        // A paragraph frame adds nothing to the running y of the column. Its bottom is kept so
        // that ClosingGap can reach below it in the fitted view.
        frameBottom_ = f.y + f.height;
        sFrameBottom_ = f.screenY + f.screenHeight;
    }

    void Page(int p);
    void PagePass(int p, Pass pass);
    void ColumnSets(int p, Pass pass, int J, int M, int K);
    void ClosingGap(int p, Pass pass);
    PageValues Values(int p, int K) const;
    // After a builder that took entries through totalTextFrames.
    void Follow(int ok) {
        // The caller sets totalTextFrames to idx_ before the outside builder runs, and this takes
        // the raised count back. Without both steps entries would be overwritten or skipped.
        idx_ = rec_->totalTextFrames;
        if (!ok) stopped_ = true;
    }

    InstanceRecord* rec_;
    int keep_;
    int idx_ = 0;
    bool stopped_ = false;
    int failure_ = 0;
    long long y_ = 0, sy_ = 0;             // running y of the set (layout, screen)
    long long pageStart_ = 0, sPageStart_ = 0;
    // Left offset of the table row met last; it is added to lines of a row's first cell.
    int rowOffset_ = 0;
    // Cleared for each page, so that the first pass with something to show measures it anew.
    bool haveValues_ = false;
    PageValues v_;
    // Screen bottom of the page before the last, from which the last page's own screen height is
    // taken.
    int firstPageBottom_ = 0;
    int leftStrip_ = -1, rightStrip_ = -1;  // border-view strips of the page
    bool anyPicture_ = false;
    long long frameBottom_ = 0, sFrameBottom_ = 0;  // of the last paragraph frame placed
};

// Border view: the page plus its border and the gap, across the full width. Otherwise the margins
// are cut off. With headers shown just printOffsetY goes at both ends; without them a page of 3300
// with distances of 150 and header and footer heights of 100 leaves H = 2800.
PageValues FrameBuilder::Values(int p, int K) const {
    PageValues v;
    const SectionRecord& s = Sect(rec_, K);
    const SectionLinks& l = Links(rec_, K);
    v.hdrDist = InchY(rec_, s.hdrDist);
    v.ftrDist = InchY(rec_, s.ftrDist);
    v.hdrH = GetPageHeaderHeight(rec_, p);
    v.ftrH = GetPageFooterHeight(rec_, p);
    v.ftrTextH = GetPageFooterTextHeight(rec_, p);
    v.printOffsetY = l.printOffsetY;
    int pageH = v.pageH = InchY(rec_, Links(rec_, K).pageHeight);
    int pageW = InchX(rec_, Links(rec_, K).pageWidth);
    if (rec_->borderView) {
        v.H = pageH + rec_->borderHeight + rec_->pageGap;
        v.Wp = pageW + 2 * rec_->borderWidth;
    } else {
        v.H = rec_->showHdrFtr ? pageH - 2 * v.printOffsetY : pageH - (v.hdrDist + v.ftrDist + v.hdrH + v.ftrH);
        v.Wp = pageW - InchX(rec_, s.leftMargin) - InchX(rec_, s.rightMargin);
    }
    return v;
}

void FrameBuilder::Run(int firstPage, int lastPage) {
    rec_->totalTextFrames = 0;
    rec_->pageHasPictFrames = rec_->pageHasControls = 0;
    rec_->firstPageHeight = 0;
    // Until the first page is complete every frame belongs to it.
    rec_->firstPageFrames = INT_MAX;
    rec_->firstShownPage = std::max(firstPage, 0);
    // Decided before the first page, because Values, the column widths and the closing gaps all
    // depend on it.
    rec_->borderView = rec_->pageBorder && !rec_->fittedView;
    // Rows outside the pages built here must not point to entries of an earlier build, so each
    // starts without frames.
    for (int r = 0; rec_->rowTable && r < rec_->rowCount; ++r) rec_->rowTable[r].firstFrame = rec_->rowTable[r].lastFrame = -1;
    int last = std::min(lastPage, rec_->pageCount - 1);
    for (int p = std::max(firstPage, 0); p <= last && !stopped_; ++p) {
        // Pages before the last of several count as the first part: for pages 4 to 6,
        // firstPageFrames and firstPageHeight end up covering 4 and 5. A single page is its own
        // first part.
        bool lastOfMany = p == last && last > std::max(firstPage, 0);
        Page(p);
        if (stopped_) break;
        // The last entry gives the bottom, so frames added by the outside builders count too. The
        // next page starts from there.
        long long bottom = idx_ > 0 ? rec_->textFrameTable[idx_ - 1].y + rec_->textFrameTable[idx_ - 1].height : y_;
        long long sBottom = idx_ > 0 ? rec_->textFrameTable[idx_ - 1].screenY + rec_->textFrameTable[idx_ - 1].screenHeight
                                     : sy_;
        if (!lastOfMany) {
            rec_->firstPageFrames = idx_;
            pageStart_ = bottom;
            sPageStart_ = sBottom;
            rec_->firstPageHeight = int(bottom);
            firstPageBottom_ = int(sBottom);
            rec_->pageTable[p].screenHeight = int(sBottom);
        } else {
            rec_->pageTable[p].screenHeight = int(sBottom) - firstPageBottom_;
        }
        y_ = bottom;
        sy_ = sBottom;
    }
    rec_->totalTextFrames = idx_;
    // A build that stopped before its first page was complete still holds INT_MAX here, so the
    // value is cut to the real count.
    rec_->firstPageFrames = std::min(rec_->firstPageFrames, idx_);
}

void FrameBuilder::Page(int p) {
    // Gives the page a fresh open entry, on which the passes rely when they call Open.
    if (!Slot(0)) return;
    rec_->lastShownPage = p;
    // The passes fill in header and footer lines just where the current page has them, so the old
    // values are cleared first.
    if (p == rec_->curPage)
        for (int& v : rec_->curPageHdrFtrLines) v = -1;
    // Outside the border view they stay 0, so that sums which add them unconditionally hold in
    // both views.
    rec_->borderWidth = rec_->borderHeight = rec_->pageGap = 0;
    leftStrip_ = rightStrip_ = -1;
    if (rec_->borderView) {
        rec_->totalTextFrames = idx_;
        int y = int(y_), sy = int(sy_);
        Follow(CreateBorderTopFrames(rec_, p, &y, &sy, &idx_, &leftStrip_, &rightStrip_));
        y_ = y, sy_ = sy;
    }
    // Values and the picture mark belong to one page; kept longer, the next page would be measured
    // with this one's header and margins.
    haveValues_ = false;
    anyPicture_ = false;
    for (Pass pass : {kHeaderPass, kRepeatPass, kBodyPass, kFooterPass}) {
        if (stopped_) return;
        PagePass(p, pass);
    }
    if (rec_->borderView && !stopped_) {
        rec_->totalTextFrames = idx_;
        int y = int(y_), sy = int(sy_);
        Follow(CreateBorderBottomFrames(rec_, p, &y, &sy, leftStrip_, rightStrip_));
        y_ = y, sy_ = sy;
    }
}

void FrameBuilder::PagePass(int p, Pass pass) {
    const PageInfo& info = rec_->pageTable[p];
    int J = std::clamp(info.firstLine, 0, std::max(rec_->totalLines - 1, 0));
    int K = SectIndex(rec_, GetLineSect(rec_, J));
    int M = J;
    if (pass == kHeaderPass || pass == kFooterPass) {
        if (!rec_->showHdrFtr) return;
        int block[4] = {-1, -1, 0, 0};
        int s = pass == kHeaderPass ? GetPageHeaderInfo(rec_, p, block) : GetPageFooterInfo(rec_, p, block);
        // Without a block the pass leaves no entry at all, not even a closing gap.
        if (s < 0 || block[0] < 0) return;
        J = block[0] + 1;
        M = block[1] - 1;
        if (p == rec_->curPage) {
            rec_->curPageHdrFtrLines[pass == kHeaderPass ? 0 : 2] = J;
            rec_->curPageHdrFtrLines[pass == kHeaderPass ? 1 : 3] = M;
        }
        if (M < J || J >= rec_->totalLines) return;
        M = std::min(M, rec_->totalLines - 1);
    } else if (pass == kRepeatPass) {
        if (info.repeatHeight == 0 || info.repeatFirstLine < 0 || info.repeatLastLine < info.repeatFirstLine) return;
        J = info.repeatFirstLine;
        M = std::min(info.repeatLastLine, rec_->totalLines - 1);
        // Rows are repeated only while the stored range still fits the text: each line lies in a
        // header row, the first is not a row end and the last is one. Otherwise the page is built
        // without them.
        for (int k = J; k <= M; ++k) {
            const RowRecord* row = Row(rec_, RowOfLine(rec_, k));
            if (!row || !(row->flags & kRowHeader)) return;
        }
        if ((InfoFlags(rec_, J) & LINFO_ROW_END) || !(InfoFlags(rec_, M) & LINFO_ROW_END)) return;
        K = SectIndex(rec_, GetLineSect(rec_, J));
    } else {
        M = p + 1 >= rec_->pageCount ? rec_->totalLines - 1 : rec_->pageTable[p + 1].firstLine - 1;
        // A next page that begins past the end of the document shows that the table is behind the
        // text. The page is cut at the last line, and the end of the text is marked for
        // pagination.
        if (M > rec_->totalLines - 1) {
            M = rec_->totalLines - 1;
            rec_->firstDirtyLine = std::min(rec_->firstDirtyLine, std::max(rec_->totalLines - 2, 0));
        }
        if (!rec_->inRepaginate && CellOf(rec_, M) && LineAt(rec_, M) && LineAt(rec_, M)->info &&
            !(InfoFlags(rec_, M) & LINFO_ROW_END)) {
            // A page does not end inside a table row.
            int k = M - 1;
            while (k > J && CellOf(rec_, k) && !(InfoFlags(rec_, k) & LINFO_ROW_END)) --k;
            if (k <= J) {
                k = M;
                while (k < rec_->totalLines - 1 && CellOf(rec_, k) && !(InfoFlags(rec_, k) & LINFO_ROW_END)) ++k;
            }
            M = k;
            MoveNextPageStart(p, M + 1);
        }
        M = std::clamp(M, J, std::max(rec_->totalLines - 1, 0));
    }
    // The passes of a page share one set of values, taken from the section of whichever pass gets
    // here first.
    if (!haveValues_) {
        v_ = Values(p, K);
        haveValues_ = true;
    }
    // An entry without text holds the room above the header. It comes before ColumnSets so that
    // the header's lines start below it.
    if (pass == kHeaderPass && !rec_->borderView) {
        int band = GetHeaderBandHeight(rec_, K);
        if (band > 0) {
            TextFrame& f = Open();
            f.noText = 1;
            f.width = InchX(rec_, Links(rec_, K).pageWidth - Sect(rec_, K).leftMargin - Sect(rec_, K).rightMargin);
            f.flags = TFRAME_PLAIN;
            f.y = int(y_), f.screenY = int(sy_);
            f.height = band, f.screenHeight = ScreenY(rec_, band);
            y_ += band, sy_ += f.screenHeight;
            if (!Advance(0)) return;
        }
    }
    // The footer area is as high as the section needs, but this page's text may be shorter. With
    // ftrH 200 and ftrTextH 120, an empty entry of 80 goes above the text, which so stays at the
    // bottom.
    if (pass == kFooterPass && v_.ftrTextH < v_.ftrH) {
        TextFrame& f = Open();
        f.noText = 1;
        f.x = rec_->borderWidth;
        f.width = rec_->borderView ? InchX(rec_, Links(rec_, K).pageWidth) : v_.Wp;
        if (!rec_->borderView) f.flags = TFRAME_PLAIN;
        f.y = int(y_), f.screenY = int(sy_);
        f.height = v_.ftrH - v_.ftrTextH, f.screenHeight = ScreenY(rec_, f.height);
        y_ += f.height, sy_ += f.screenHeight;
        if (!Advance(0)) return;
    }
    ColumnSets(p, pass, J, M, K);
    // The body follows the repeated rows directly, so they get no gap.
    if (stopped_ || pass == kRepeatPass) return;
    const int leftMargin = InchX(rec_, Sect(rec_, K).leftMargin), rightMargin = InchX(rec_, Sect(rec_, K).rightMargin);
    // Framed pictures are added once per page, after the lines that can set anyPicture_: in the
    // body pass, or in the footer pass when headers and footers show.
    if (anyPicture_ && (!rec_->showHdrFtr || pass == kFooterPass)) {
        rec_->totalTextFrames = idx_;
        Follow(CreatePagePictFrames(rec_, p, v_.printOffsetY, v_.hdrDist, leftMargin, v_.hdrH, K));
        if (stopped_) return;
    }
    ClosingGap(p, pass);
    if (stopped_) return;
    // ClosingGap has left exactly this height free, so the footnotes must come after it to end at
    // the bottom of the body.
    if (pass == kBodyPass && rec_->pageTable[p].footnoteHeight > 0) {
        rec_->totalTextFrames = idx_;
        int y = int(y_), sy = int(sy_);
        const int textWidth = InchX(rec_, Links(rec_, K).pageWidth) - leftMargin - rightMargin;
        Follow(CreateFootnoteFrame(rec_, p, &y, &sy, textWidth, leftMargin, rightMargin));
        y_ = y, sy_ = sy;
    }
}

void FrameBuilder::ClosingGap(int p, Pass pass) {
    // Takes the entry at idx_ afresh, since picture frames may have been added in between.
    if (!Slot(7)) return;
    TextFrame& f = Open();
    f.noText = 1;
    long long T;
    if (rec_->borderView) {
        f.x = rec_->borderWidth;
        f.width = v_.Wp;
        // From the page start: the band above the page, then the page itself.
        T = pass == kHeaderPass ? rec_->borderHeight + v_.hdrDist + v_.hdrH : v_.pageH + rec_->borderHeight - v_.ftrDist;
        // T is where the pass has to end, measured from the start of the page. The body stops
        // above the footer's text, and the footer pass goes on from there.
        if (pass == kBodyPass) T -= v_.ftrTextH;
        if (pass == kHeaderPass || (pass == kBodyPass && rec_->showHdrFtr)) f.flags |= TFRAME_PAGE_END;
    } else {
        // The same outside the border view: a header ends where the body begins, a body under
        // shown headers stops above the footer area, and a footer, or a body alone, ends the page
        // at H.
        f.width = v_.Wp;
        if (pass == kHeaderPass) T = v_.hdrDist + v_.hdrH - v_.printOffsetY;
        else if (pass == kFooterPass || !rec_->showHdrFtr) T = v_.H;
        else T = v_.H + v_.printOffsetY - v_.ftrDist - v_.ftrH;
        f.flags |= TFRAME_PLAIN | TFRAME_PAGE_END;
        // The footnote frame still follows, so this gap is not the end of the page.
        if (pass == kBodyPass && rec_->pageTable[p].footnoteHeight > 0) f.flags &= ~TFRAME_PAGE_END;
    }
    // Before a hard start the page is padded even in the fitted view.
    bool hardNext = p + 1 < rec_->pageCount && (rec_->pageTable[p + 1].flags & PAGE_HARD_START);
    long long h = 0, sh = 0;
    if (rec_->fittedView && !hardNext) {
        // Pages are not padded: the gap only reaches below a frame that sticks out.
        h = std::max<long long>(frameBottom_ - y_, 0);
        sh = std::max<long long>(sFrameBottom_ - sy_, 0);
    } else {
        // The gap fills what the lines left: with T = 2800, pageStart_ = 2800 and y_ = 5000 it is
        // 600 high.
        h = T + pageStart_ - y_;
        sh = ScreenY(rec_, int(T)) + sPageStart_ - sy_;
        if (pass == kBodyPass) {
            h -= rec_->pageTable[p].footnoteHeight;
            sh -= ScreenY(rec_, rec_->pageTable[p].footnoteHeight);
        }
        // The page ends at its body's height, where the bar and the thumb
        // place it; only text that ran past it gets the 40-twip gap below.
        if (h < 0 || sh < 0) {
            // At 300 per inch an h of -100 becomes 8. Both heights are raised even if just one was
            // negative, so neither can move y_ or sy_ back up.
            h = std::max<long long>(h, MulDiv(40, rec_->printerResY, 1440));
            sh = std::max<long long>(sh, MulDiv(40, rec_->resY, 1440));
        }
    }
    f.y = int(y_), f.screenY = int(sy_);
    f.height = int(h), f.screenHeight = int(sh);
    y_ += h, sy_ += sh;
    Advance(0);
}

void FrameBuilder::ColumnSets(int p, Pass pass, int J, int M, int K) {
    // Headers and footers are laid out in one column, and their paragraphs must not be skipped as
    // they are in the body.
    bool blockPass = pass == kHeaderPass || pass == kFooterPass;
    while (J <= M && !stopped_) {
        // The set runs to the first section break before M.
        int R = J;
        while (R < M && !(InfoFlags(rec_, R) & LINFO_SECTION_BREAK)) ++R;
        // Header and footer paragraphs at the start of a set take no room in the body. Those of
        // the current page are noted, as no header pass does it while headers are hidden. A set
        // made up of nothing else is passed over.
        if (!blockPass) {
            int skipped = J;
            while (J <= R && IsHdrFtrPara(rec_, J)) ++J;
            if (J > skipped && !rec_->showHdrFtr && p == rec_->curPage) {
                rec_->curPageHdrFtrLines[0] = skipped;
                rec_->curPageHdrFtrLines[1] = J - 1;
            }
            if (J > R) {
                J = R + 1;
                continue;
            }
            // Each set can belong to another section, with its own margins and columns.
            K = SectIndex(rec_, GetLineSect(rec_, J));
        }
        const SectionRecord& s = Sect(rec_, K);
        int Wt = rec_->fittedView && rec_->resX > 0 ? MulDiv(rec_->textWidth, rec_->printerResX, rec_->resX)
                                                    : InchX(rec_, Links(rec_, K).pageWidth) - InchX(rec_, s.leftMargin) -
                                                          InchX(rec_, s.rightMargin);
        int n = blockPass ? 1 : Columns(rec_, K);
        int G = n == 1 ? 0 : InchX(rec_, s.columnSpace);
        // Two columns in 1800 with a space of 100 are 850 wide each.
        int Wc = (Wt - (n - 1) * G) / n;
        // The height a column may fill. On its balance page a section is held to balanceHeight,
        // which evens out its columns; elsewhere it gets what is left of the page.
        long long A;
        if (pass == kHeaderPass) A = v_.hdrH + MulDiv(40, rec_->printerResY, 1440);
        else if (pass == kFooterPass) A = v_.ftrH + MulDiv(40, rec_->printerResY, 1440);
        else if (s.balancePage == p && s.balanceHeight >= 1) A = s.balanceHeight;
        else A = v_.H + pageStart_ - y_;

        // setTop stays fixed while colY runs down a column from 0, and got is the height of the
        // open frame. tallest remembers the deepest column, because the next set starts below it.
        long long setTop = y_, sSetTop = sy_;
        long long colY = 0, sColY = 0, got = 0, sGot = 0, tallest = 0, sTallest = 0;
        int x = rec_->borderWidth, colX = x, ended = 0, colIndex = 0;
        // In the border view the first column also covers the left margin.
        const int lm = rec_->borderView ? InchX(rec_, s.leftMargin) : 0;
        int rowFirstFrame = -1, setStart = idx_;
        int openFirst = J;
        bool switchOn = true, setEnded = false;
        long long rowH = 0, sRowH = 0;
        // Each turn first decides whether the open frame ends before line k and then adds the
        // line. The loop therefore runs one line past R: that extra turn closes the last frame.
        for (int k = J; !setEnded && !stopped_; ++k) {
            int prev = k - 1;
            LineClass cls = k == 0 ? kPlain : CellOf(rec_, prev) ? kInCell : FrameOf(rec_, prev) ? kInFrame : kPlain;
            bool cellChanged = false, rowEnded = false, frameChanged = false;
            // At the first line of the set nothing is open yet, so a change from the line before
            // must not close a frame.
            if (k > J) {
                cellChanged = CellOf(rec_, k) != CellOf(rec_, prev);
                rowEnded = RowOfLine(rec_, k) != RowOfLine(rec_, prev) && RowOfLine(rec_, prev) != 0;
                frameChanged = FrameOf(rec_, k) != FrameOf(rec_, prev);
            }
            // A header or footer paragraph inside the text ends the set before it; the next set
            // starts there and skips it.
            if (!blockPass && k <= R && k < rec_->totalLines && IsHdrFtrPara(rec_, k)) R = k - 1;
            bool columnEnd = false;
            // A column break in the last column does not count, as there is no column to go to.
            if (k > J && (InfoFlags(rec_, prev) & LINFO_COLUMN_BREAK) && ended + 1 < n) columnEnd = true;
            if (k > R) {
                columnEnd = true;
                switchOn = false;
            }
            if (k < rec_->totalLines && k <= R && (LineFlags(rec_, k) & LFLAG_NEW_COLUMN) && switchOn && k > J)
                columnEnd = true;
            // A column never ends inside a table row, nor at a line of a paragraph frame, so a
            // break found there is dropped.
            if ((cls == kInCell && !rowEnded && k <= R) || (k <= R && FrameOf(rec_, k))) columnEnd = false;
            if (columnEnd) ++ended;
            if (k > J && (columnEnd || cellChanged || rowEnded || frameChanged)) {
                // Close the open frame over lines openFirst..k - 1.
                TextFrame& f = Open();
                f.firstLine = openFirst;
                f.lastLine = k - 1;
                f.section = K;
                f.y = int(setTop + colY), f.screenY = int(sSetTop + sColY);
                if (cls == kInCell) {
                    int cell = CellOf(rec_, prev);
                    CellRecord* c = Cell(rec_, cell);
                    RowRecord* row = Row(rec_, c->row);
                    // The first cell closed starts the row's height from its rule. A negative
                    // rowHeight is an exact height: its absolute value counts, and the cells below
                    // cannot raise it.
                    if (rowFirstFrame < 0) {
                        rowFirstFrame = idx_;
                        int rule = std::max(std::abs(row->rowHeight), row->minHeight);
                        rowH = TwipsY(rec_, rule);
                        sRowH = MulDiv(rule, rec_->resY, 1440);
                    }
                    int top = TwipsY(rec_, GetCellTopBorder(rec_, cell, nullptr));
                    int bottom = TwipsY(rec_, GetCellBottomBorder(rec_, cell, nullptr));
                    got += top + bottom;
                    sGot += ScreenY(rec_, top + bottom);
                    if (!(c->flags & kCellVMerged) && row->rowHeight >= 0) {
                        // For a cell over several rows just the part that does not fit into the
                        // others counts: with got 500 and a span height of 300 this row needs 200.
                        // A cell covered by the one above raises nothing.
                        long long need = got - GetCellSpanHeight(rec_, cell, nullptr);
                        if (need > rowH) {
                            rowH = need;
                            sRowH = ScreenY(rec_, int(rowH));
                        }
                    }
                    f.x = x;
                    f.width = TwipsX(rec_, c->width);
                    f.spaceLeft = f.spaceRight = TwipsX(rec_, c->cellMargin);
                    f.spaceTop = top, f.spaceBottom = bottom;
                    f.borderTop = c->borderTop, f.borderBottom = c->borderBottom;
                    f.borderLeft = c->borderLeft, f.borderRight = c->borderRight;
                    f.borderSides = c->borderSides;
                    f.shading = c->shading;
                    f.bkColor = c->bkColor;
                    if (c->flags & kCellBkColor) f.flags |= TFRAME_CELL_BK_COLOR;
                    f.row = c->row, f.cell = cell;
                    // The covered cell keeps an entry, so its lines still belong to a frame, but
                    // it takes no height.
                    if (c->flags & kCellVMerged) {
                        f.height = f.screenHeight = f.textHeight = 0;
                    } else {
                        f.textHeight = int(sGot - ScreenY(rec_, bottom));
                        f.height = int(rowH);
                        f.screenHeight = int(sRowH);
                    }
                    if (pass == kRepeatPass) f.flags |= TFRAME_REPEAT_ROW | TFRAME_HDRFTR;
                    if (rowEnded || k > R) {
                        row->height = int(rowH);
                        // A later cell can raise the row after earlier ones were closed. Cells
                        // that needed 40, 70 and 50 were given 40, 70 and 70; now that the row is
                        // complete, the first gets 70 as well.
                        for (int q = rowFirstFrame; q <= idx_; ++q) {
                            TextFrame& rf = rec_->textFrameTable[q];
                            if (rf.cell > 0 && !(Cell(rec_, rf.cell) && (Cell(rec_, rf.cell)->flags & kCellVMerged))) {
                                rf.height = int(rowH);
                                rf.screenHeight = int(sRowH);
                            }
                        }
                        row->firstFrame = rowFirstFrame;
                        row->lastFrame = idx_;
                        rowFirstFrame = -1;
                    }
                    // The whole row moves the column down by its height. While cells of the row
                    // are still to come, got is set back to 0 below, so they start at the same y.
                    got = rowH;
                    sGot = sRowH;
                } else if (cls == kInFrame) {
                    CloseParaFrame(f, FrameOf(rec_, prev), openFirst, k - 1, got, sGot, K);
                } else {
                    f.x = colX;
                    f.width = Wc;
                    bool lastColumn = ended >= n || k > R;
                    if (lastColumn || n == 1) {
                        if (!rec_->borderView) f.flags |= TFRAME_PLAIN;
                        if (rec_->borderView) f.width = v_.Wp - rec_->borderWidth - f.x;
                    } else {
                        // A column that is not the last also covers the space up to the next one,
                        // so no strip between them is left without a frame.
                        f.width = Wc + G + (colIndex == 0 ? lm : 0);
                    }
                    if (colIndex == 0) f.spaceLeft = lm;
                    if (ended >= n || (n > 1 && ended == n - 1 && k > R)) f.flags |= TFRAME_LAST_COLUMN;
                    f.height = int(got);
                    f.screenHeight = f.textHeight = int(sGot);
                    // Frames that end a column are drawn out to a common bottom once the set is
                    // done.
                    f.stretched = columnEnd ? 1 : 0;
                }
                bool afterCellKeepsRow = cls == kInCell && !rowEnded && k <= R;
                if (afterCellKeepsRow || cls == kInFrame) got = sGot = 0;
                // A line that does not fit below starts the next page, once
                // every column was used (outside repagination).
                if (!blockPass && k < rec_->totalLines && k <= R && R == M && ended >= n && !rec_->inRepaginate &&
                    (colY > 0 || got > 0)) {
                    const LineRecord* kl = LineAt(rec_, k);
                    bool hardNext = p + 1 < rec_->pageCount && (rec_->pageTable[p + 1].flags & PAGE_HARD_START);
                    // With A = 2800, a column filled to 2750 and a line of 60 the sum is 2810, so
                    // line k moves to the next page. If that page has a hard start, the start
                    // stays and the text runs over.
                    int moved = kl && A < kl->height + colY + got && !hardNext ? MoveNextPageStart(p, k) : -1;
                    if (moved > k - 1) moved = k;
                    // Lowering R makes k > R true for the rest of this turn, which ends the set
                    // here.
                    if (moved >= 0) M = R = moved - 1;
                }
                colY += got;
                sColY += sGot;
                tallest = std::max(tallest, colY);
                sTallest = std::max(sTallest, sColY);
                if (columnEnd) colY = sColY = 0;
                got = sGot = 0;
                if (columnEnd) {
                    // The first column was wider by the left margin in the border view, so the
                    // step to the second includes it.
                    colX += Wc + G + (colIndex == 0 ? lm : 0);
                    x = colX;
                }
                // x walks across the cells of a row and returns to the column's edge when the row
                // or the table ends.
                if (cls == kInCell) {
                    const CellRecord* c = Cell(rec_, CellOf(rec_, prev));
                    x += c ? TwipsX(rec_, c->width) : 0;
                    if (!CellOf(rec_, k) || rowEnded) x = colX;
                }
                if (!Advance(3)) return;
                if (rowEnded) {
                    // The row's right filler reaches the column's end.
                    const TextFrame& pf = rec_->textFrameTable[idx_ - 1];
                    TextFrame& rf = Open();
                    rf.noText = 1;
                    rf.x = pf.x + pf.width;
                    rf.width = std::max(colX + Wc + G + (colIndex == 0 && !columnEnd ? lm : 0) - rf.x, 0);
                    if (!rec_->borderView) rf.flags |= TFRAME_PLAIN;
                    rf.y = pf.y, rf.screenY = pf.screenY;
                    rf.height = pf.height, rf.screenHeight = pf.screenHeight;
                    rf.section = pf.section, rf.row = pf.row, rf.cell = pf.cell;
                    // The filler copies the row's numbers but is not one of its cells, so the
                    // row's last frame stays the one before it.
                    if (Row(rec_, pf.row)) Row(rec_, pf.row)->lastFrame = idx_ - 1;
                    if (!Advance(4)) return;
                }
                if (k > R) {
                    setEnded = true;
                    // R may have been lowered above, after columnEnd was decided; the column is
                    // finished all the same and has to be counted.
                    if (!columnEnd) ++ended;
                    if (idx_ > 0) rec_->textFrameTable[idx_ - 1].flags |= TFRAME_PLAIN;
                    break;
                }
                colIndex = ended;
                openFirst = k;
            }
            if (k > R || k >= rec_->totalLines) {
                if (k == J) setEnded = true;
                if (setEnded) break;
                continue;
            }
            // A missing line takes no room.
            LineRecord* rl = LineAt(rec_, k);
            if (!rl) continue;
            long long lineY = setTop + colY + got - pageStart_;
            int cell = CellOf(rec_, k);
            const CellRecord* c = Cell(rec_, cell);
            // True once per row, at the first line of its first cell. The space before the row
            // goes into colY, so the cells to the right start lower as well.
            bool rowFirst = c && c->prevCell < 1 && CellOf(rec_, k - 1) != cell;
            if (rowFirst) {
                const RowRecord* row = Row(rec_, c->row);
                if (row) {
                    lineY += row->spaceBefore;
                    colY += row->spaceBefore;
                    sColY += ScreenY(rec_, row->spaceBefore);
                    rowOffset_ = row->leftPx;
                }
            }
            rl->y = int(lineY);
            rl->colX = x + (colIndex == 0 ? lm : 0) + (c && c->prevCell < 1 ? rowOffset_ : 0);
            // Set again in CreateFrames for lines that begin a frame; a line that used to begin
            // one must not keep it.
            rl->flags &= ~LFLAG_FRAME_FIRST;
            if (rl->flags & LFLAG_HAS_CONTROL) rec_->pageHasControls = 1;
            if (rl->flags & LFLAG_HAS_FRAMED_PICT) {
                anyPicture_ = true;
                // Pictures are placed just for lines that belong to this page, as the next page
                // places its own.
                if (rec_->inRepaginate && (p + 1 >= rec_->pageCount || k < rec_->pageTable[p + 1].firstLine)) {
                    // The column's x from the left margin, as frame positions are.
                    int columnX = rl->colX - (rec_->borderView ? GetPageBorderLeft(rec_, p) : 0);
                    CreateLinePictFrames(rec_, k, columnX, rl->y, v_.printOffsetY, v_.hdrDist, v_.hdrH, K);
                }
            }
            if (!(InfoFlags(rec_, k) & LINFO_ROW_END)) {
                // The skip is room left above the line beside a paragraph frame. With y 100, skip
                // 30 and height 20 the line stands at 130 and the next one at 150. Lines inside a
                // frame are not pushed.
                int skip = FrameOf(rec_, k) ? 0 : UpdateLineFrameSkip(rec_, k, -1, 1);
                got += rl->height + skip;
                sGot += GetScrLineHeight(rec_, k, 0) + ScreenY(rec_, skip);
                rl->y += skip;
            }
            if (InfoFlags(rec_, k) & LINFO_PAGE_FIELD) {
                // Filling in a page number must not by itself mark pages for another repagination,
                // so the dirty line is put back.
                int saved = rec_->firstDirtyLine;
                UpdatePageNumFields(rec_, k, p);
                rec_->firstDirtyLine = saved;
            }
        }
        if (stopped_) return;
        // The stretched frames of the set share one bottom.
        long long bottom = 0;
        for (int q = setStart; q < idx_; ++q)
            if (rec_->textFrameTable[q].stretched)
                bottom = std::max<long long>(bottom, rec_->textFrameTable[q].y + rec_->textFrameTable[q].height);
        // With several columns the common bottom is held to the page. Frames are only made longer
        // here, never shorter.
        if (pass == kBodyPass && ended > 1) bottom = std::min<long long>(bottom, pageStart_ + v_.H);
        for (int q = setStart; q < idx_; ++q) {
            TextFrame& f = rec_->textFrameTable[q];
            if (f.stretched && f.y + f.height < bottom) {
                f.height = int(bottom - f.y);
                f.screenHeight = ScreenY(rec_, f.height);
            }
        }
        // One empty entry covers the columns the text did not reach: with three columns and one
        // used, it spans the other two. It is added after the frames were stretched, so its height
        // is that of the tallest column.
        if (ended < n && !blockPass && Slot(5)) {
            TextFrame& f = Open();
            f.noText = 1;
            f.x = colX;
            f.width = std::max(v_.Wp - rec_->borderWidth - colX, 0);
            f.y = int(setTop), f.screenY = int(sSetTop);
            f.height = int(tallest), f.screenHeight = int(sTallest);
            f.stretched = 1;
            f.section = K;
            if (!rec_->borderView) f.flags |= TFRAME_PLAIN;
            if (!Advance(5)) return;
        }
        y_ = setTop + tallest;
        sy_ = sSetTop + sTallest;
        J = R + 1;
    }
}

// The box of an exhausted table; shown once the build has finished.
const char* FailureText(int step) {
    switch (step) {
        case 1: return "Ran Out of Text Frame Table (CreateFrames 1)";
        case 3: return "Ran Out of Text Frame Table (CreateFrames 3)";
        case 4: return "Ran Out of Text Frame Table (CreateFrames 4)";
        case 5: return "Ran Out of Text Frame Table (CreateFrames 5)";
        case 7: return "Ran Out of Text Frame Table (CreateFrames 7)";
        default: return nullptr;
    }
}

}  // namespace

int CreateFrames(InstanceRecord* rec, int keepLayoutUnits, int firstPage, int lastPage) {
    // A build that is asked for while another runs is refused, since both would write the same
    // table.
    if (!rec->textFrameTable || rec->buildingFrames) return 0;
    bool oneFrame = !rec->pageMode && !keepLayoutUnits;
    // During repagination outside page mode the pages are still built, because that gives the
    // lines their places; the single frame then replaces the result at the end.
    if ((oneFrame && !rec->inRepaginate) || !rec->pageTable || rec->pageCount <= 0 || !rec->sectionTable ||
        rec->sectionCount <= 0) {
        OneFrame(rec);
        return 1;
    }
    rec->buildingFrames = 1;
    FlowFrameScope flow(rec);  // frames keep their pages while the set is built
    FrameBuilder builder(rec, keepLayoutUnits);
    builder.Run(firstPage, lastPage);
    // Read after Run, which may have moved the table.
    TextFrame* frames = rec->textFrameTable;
    for (int f = 0; f < rec->totalTextFrames; ++f) {
        TextFrame& fr = frames[f];
        const CellRecord* c = Cell(rec, fr.cell);
        // Such a frame was closed at the height of its own row and now grows over the rows below.
        // This has to come before the alignment, which divides the full height.
        if (c && c->rowSpan > 1) {
            int screen = 0;
            fr.height += GetCellSpanHeight(rec, fr.cell, &screen);
            fr.screenHeight += screen;
        }
        if (c && (c->flags & (kCellVAlignCenter | kCellVAlignBottom)) && !fr.noText) {
            int lines = 0;
            for (int k = std::max(fr.firstLine, 0); k <= fr.lastLine && k < rec->totalLines; ++k)
                lines += LineAt(rec, k) ? LineAt(rec, k)->height : 0;
            // A height of 500 with lines of 200 and spaces of 20 above and below leaves 260:
            // centred text moves down by 130, bottom text by 260. Text that fills the cell is not
            // moved.
            int free = fr.height - lines - fr.spaceTop - fr.spaceBottom;
            if (free >= 1) fr.spaceTop += (c->flags & kCellVAlignCenter) ? free / 2 : free;
        }
        if (rec->showHdrFtr && !rec->hdrFtrBlocks && !fr.noText && IsHdrFtrPara(rec, fr.firstLine))
            fr.flags |= TFRAME_HDRFTR;
        fr.firstPainted = fr.lastPainted = -1;
        fr.rowBase = 0;
        fr.screenWidth = 0;
        if (!fr.noText)
            if (LineRecord* rl = LineAt(rec, fr.firstLine)) rl->flags |= LFLAG_FRAME_FIRST;
    }
    rec->rowTop[0] = rec->rowHeight[0] = rec->rowIndentX[0] = 0;
    SortFramesByZOrder(rec);
    if (!keepLayoutUnits) {
        FramesToScreenUnits(rec);
    } else {
        // The entries stay in layout units here, so just their overall extent is recorded.
        int height = 0, textBottom = 0;
        for (int f = 0; f < rec->totalTextFrames; ++f) {
            const TextFrame& fr = frames[f];
            height = std::max(height, fr.y + fr.height);
            textBottom = std::max(textBottom, fr.y + fr.textHeight);
        }
        rec->framesHeight = height;
        rec->framesTextBottom = textBottom;
    }
    rec->buildingFrames = 0;
    NoteFrameChanged(rec);
    if (oneFrame) OneFrame(rec);
    // Comes last, after buildingFrames is cleared: the message loop of a box may ask for frames
    // again and would be refused.
    if (const char* text = FailureText(builder.failure())) AbortWithMessage(rec, text, 0);
    return 1;
}

// Gives one paragraph frame over lines first to last the place, height and marks CloseParaFrame
// would give it, without building the page. Returns 0, with nothing changed, for views, frames and
// lines it does not handle; dryRun asks just whether it would work.
int PlaceFrameRun(InstanceRecord* rec, int page, int frameId, int first, int last, int dryRun) {
    ParaFrame* pf = PFrame(rec, frameId);
    const LineRecord* top = LineAt(rec, first);
    if (!pf || !top || !rec->inRepaginate || rec->pageBorder || rec->showHdrFtr || rec->fittedView ||
        rec->printerResY <= 0 || page < 0 || page >= rec->pageCount || rec->pageTable[page].repeatHeight != 0 ||
        (pf->flags & (PFRAME_DRAW_OBJECT | PFRAME_FIT_ONCE | PFRAME_PLACED | PFRAME_LINE | PFRAME_RECT)) ||
        pf->pictId > 0 || first > last)
        return 0;
    long long got = 0;
    // The run must be plain lines of this frame: a table cell, a framed picture, a header or
    // footer paragraph, or a line of another frame turns it down.
    for (int k = first; k <= last; ++k) {
        const LineRecord* rl = LineAt(rec, k);
        if (!rl || rl->paraFrame != frameId || rl->cell || (rl->flags & (LFLAG_HAS_FRAMED_PICT | LFLAG_HDRFTR_MASK)) ||
            (InfoFlags(rec, k) & LINFO_ROW_END) || IsHdrFtrPara(rec, k))
            return 0;
        got += rl->height;
    }
    if (dryRun) return 1;
    // As the build closes the frame's set: at its first line, its lines and
    // the room its box keeps above and below them.
    const int K = SectIndex(rec, GetLineSect(rec, first));
    // Taken before the frame moves and handed on once its place and height are final.
    const uint32_t answersBefore = FlowAnswersMark(rec);
    // A build of the page starts its first page at 0.
    const int firstPageHeight = rec->firstPageHeight;
    rec->firstPageHeight = 0;
    // No table entry exists for this frame, hence the -1.
    PositionParaFrame(rec, frameId, -1, top->y, Links(rec, K).printOffsetY, InchY(rec, Sect(rec, K).hdrDist),
                      GetPageHeaderHeight(rec, page), K);
    rec->firstPageHeight = firstPageHeight;
    pf->flags |= PFRAME_PLACED;
    // Lines of 150 in total and 30 on each side make 210; a larger minHeight wins.
    got += 2 * TwipsY(rec, pf->margin + FrameBorderTwips(rec, pf, last, nullptr));
    const int minH = TwipsY(rec, pf->minHeight);
    const int heightTwips = MulDiv(int(got < minH ? minH : got), 1440, rec->printerResY);
    if (heightTwips < pf->height) rec->paintFlag = PAINT_ALL_CLEAR;  // the frame shrank
    pf->height = heightTwips;
    pf->firstLine = first;
    rec->pageHasPictFrames = 1;
    NoteFramePlaced(rec, MulDiv(pf->y, rec->printerResY, 1440), answersBefore);
    // Its lines stand in it, the first marked as a build marks a frame's.
    const int x = TwipsX(rec, pf->x);
    // The first loop has already checked that these lines exist.
    for (int k = first; k <= last; ++k) {
        LineRecord* rl = LineAt(rec, k);
        rl->colX = x;
        rl->flags = k == first ? rl->flags | LFLAG_FRAME_FIRST : rl->flags & ~LFLAG_FRAME_FIRST;
    }
    return 1;
}
