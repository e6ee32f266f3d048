/*
 * Maps points to lines and lines to positions in page mode, and keeps the current page and the
 * scroll origin up to date. From a point, a text frame is chosen first and its line heights are
 * summed until they pass y; from a line, the heights above it are summed. Both directions must
 * count frame skips alike, or a click would land on a different line than the one drawn there. The
 * page functions leave their answer in curPage, which the line numbering reads later.
 */
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "format/hdrftr.h"
#include "foundation/char_arrays.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_mode.h"

// Page mode: the shown pages are cut into text frames whose lines are placed
// one below the other from the frame's top space.

namespace {

uint32_t ParaFlagsOf(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    // A bad paragraph id gives no flags, not those of paragraph 0, so it cannot pass for a header
    // or footer.
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return 0;
    return rec->paraTable[rl->para].flags;
}

const ParaFrame* ParaFrameOf(const InstanceRecord* rec, const TextFrame& fr) {
    // Index 0 means that the text frame belongs to no paragraph frame.
    if (!rec->paraFrameTable || fr.paraFrame <= 0 || fr.paraFrame >= rec->paraFrameCount) return nullptr;
    return &rec->paraFrameTable[fr.paraFrame];
}

int SkipPix(InstanceRecord* rec, int line) {
    return GetLineFrameSkip(rec, line, 1);
}

// Top of the line's text area in its frame: the heights (with frame skips) of
// the frame's lines above it.
int TopInFrame(InstanceRecord* rec, const TextFrame& fr, int line) {
    int y = fr.y + fr.spaceTop;
    int last = std::min(line, rec->totalLines);
    // The line's own frame skip is left out; PageModeLineY adds it to reach the text itself.
    for (int k = std::max(fr.firstLine, 0); k < last; ++k) y += GetScrLineHeight(rec, k, 1);
    return y;
}

bool Holds(const TextFrame& fr, int x, int y) {
    // The right and bottom edges are outside, so two frames that touch never both hold a point.
    return x >= fr.x && x < fr.x + fr.width && y >= fr.y && y < fr.y + fr.height;
}

// A rectangle drawing object is grabbed near its outline only.
bool HitsParaFrame(const InstanceRecord* rec, const TextFrame& fr, const ParaFrame& pf, int x, int y) {
    bool grab = !(rec->paintState & PSTATE_NO_FRAME_GRAB_MARGIN);
    int left = fr.x, right = fr.x + fr.width, top = fr.y, bottom = fr.y + fr.height;
    if (pf.flags & PFRAME_RECT) {
        // At 96 per inch 60 twips are 4 pixels, halved to 2 on either side of the outline. A point
        // well inside the rectangle misses, so the text there can still be reached.
        int g = grab ? MulDiv(60, rec->resY, 1440) / 2 : 0;
        bool nearSide = (std::abs(x - left) <= g || std::abs(x - right) <= g) && y >= top - g && y <= bottom + g;
        bool nearEdge = (std::abs(y - top) <= g || std::abs(y - bottom) <= g) && x >= left - g && x <= right + g;
        return nearSide || nearEdge;
    }
    // A box of zero height or width could never pass the half-open test below, so line objects get
    // a margin. Other frames are tested by their exact box.
    int g = grab && (pf.flags & PFRAME_LINE) ? MulDiv(60, rec->resY, 1440) : 0;
    return x >= left - g && x < right + g && y >= top - g && y < bottom + g;
}

// The line of the frame under y.
int LineInFrameAt(InstanceRecord* rec, const TextFrame& fr, int y) {
    int first = std::max(fr.firstLine, 0);
    int last = std::min(fr.lastLine, rec->totalLines - 1);
    const LineRecord* lastRl = LineAt(rec, last);
    // A closing row-end line is passed over, so a point low in the frame lands on the line before
    // it.
    if (last > first && lastRl && lastRl->info && (lastRl->info->flags & LINFO_ROW_END)) --last;
    if (last < first) return first;
    int top = fr.y + fr.spaceTop;
    // With a top of 100 and lines of 20, y 125 is not passed at 120 but at 140, which is the
    // second line. The last line is never measured: whatever lies below the others belongs to it.
    for (int line = first; line < last; ++line) {
        top += GetScrLineHeight(rec, line, 1);
        if (top > y) return line;
    }
    return last;
}

}  // namespace

int PageModePixToLine(InstanceRecord* rec, int x, int y) {
    const TextFrame* frames = rec->textFrameTable;
    if (!frames) return rec->curLine;
    const TextFrame* chosen = nullptr;
    if (rec->pageHasPictFrames) {
        for (int f = 0; f < rec->totalTextFrames; ++f) {
            const TextFrame& fr = frames[f];
            const ParaFrame* pf = ParaFrameOf(rec, fr);
            if (fr.noText || !pf || (fr.flags & TFRAME_HDRFTR) || !HitsParaFrame(rec, fr, *pf, x, y)) continue;
            // Of overlapping frames the one further right or down is on top.
            if (!chosen || fr.x > chosen->x || fr.y > chosen->y) chosen = &fr;
        }
        // A picture frame answers with its first line at once; other frames go through the search
        // by height at the end.
        if (chosen && (chosen->flags & TFRAME_PICTURE)) return chosen->firstLine;
    }
    if (!chosen) {
        // Body text is sought in three widening passes: the frame that holds the point, then the
        // first one level with it whatever its x, then the nearest by vertical distance.
        auto isText = [&](const TextFrame& fr) { return !fr.noText && fr.paraFrame == 0 && !(fr.flags & TFRAME_HDRFTR); };
        for (int f = 0; f < rec->totalTextFrames && !chosen; ++f)
            if (isText(frames[f]) && Holds(frames[f], x, y)) chosen = &frames[f];
        for (int f = 0; f < rec->totalTextFrames && !chosen; ++f)
            if (isText(frames[f]) && y >= frames[f].y && y < frames[f].y + frames[f].height) chosen = &frames[f];
        if (!chosen) {
            const TextFrame* nearest = nullptr;
            int best = 0;
            bool nearTop = false;
            for (int f = 0; f < rec->totalTextFrames; ++f) {
                const TextFrame& fr = frames[f];
                if (!isText(fr)) continue;
                int toTop = std::abs(y - fr.y), toBottom = std::abs(y - (fr.y + fr.height));
                int d = std::min(toTop, toBottom);
                if (!nearest || d < best) {
                    nearest = &fr;
                    best = d;
                    nearTop = toTop < toBottom;
                }
            }
            if (!nearest) return rec->curLine;
            // The point is above or below every body frame by now, so the near end of the closest
            // one is the answer without measuring lines.
            return nearTop ? nearest->firstLine : nearest->lastLine;
        }
    }
    return LineInFrameAt(rec, *chosen, y);
}

int PageModeLineY(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    // A delimiter line stands where the text of its block starts, or after
    // the text before it.
    int at = line;
    if (rl->flags & (LFLAG_HEADER | LFLAG_FIRST_HEADER))
        at = (ParaFlagsOf(rec, line + 1) & PFLAG_HEADER) && line + 1 < rec->totalLines ? line + 1 : line - 1;
    // Read again after the first move, because the neighbour of a header delimiter may itself be a
    // footer delimiter and then has to move on too.
    const LineRecord* atRl = LineAt(rec, at);
    if (atRl && (atRl->flags & (LFLAG_FOOTER | LFLAG_FIRST_FOOTER)))
        at = (ParaFlagsOf(rec, at + 1) & PFLAG_FOOTER) && at + 1 < rec->totalLines ? at + 1 : at - 1;
    if (at < 0) at = 0;
    int f = GetLineFrame(rec, at);
    if (f < 0 || !rec->textFrameTable) return 0;
    return TopInFrame(rec, rec->textFrameTable[f], at) + SkipPix(rec, at);
}

int PixToColEx(InstanceRecord* rec, int x, int y, int line) {
    if (rec->pageMode && rec->pageHasPictFrames && rec->textFrameTable) {
        for (int f = 0; f < rec->totalTextFrames; ++f) {
            const TextFrame& fr = rec->textFrameTable[f];
            const ParaFrame* pf = ParaFrameOf(rec, fr);
            if (!(fr.flags & TFRAME_PICTURE) || (fr.flags & TFRAME_HDRFTR) || !pf || !Holds(fr, x, y)) continue;
            // A picture is an entry of the font table, and the character whose format id names
            // that entry is its column. If the entry is no picture or the line lacks such a
            // character, x decides as for plain text.
            int pict = pf->pictId;
            if (!rec->fontTable || pict <= 0 || pict >= rec->totalFonts || rec->fontTable[pict].frameType == 0) break;
            const LineRecord* rl = LineAt(rec, line);
            for (int col = 0; rl && col < rl->len; ++col)
                if (GetCharFormatId(rec, line, col) == pict) return col;
            break;
        }
    }
    return PixToCol(rec, x, line);
}

int ScrollLineIntoView(InstanceRecord* rec, int line) {
    if (!rec->pageMode || !rec->textFrameTable) return 1;
    int f = GetLineFrame(rec, line);
    if (f < 0) return 1;
    int y = TopInFrame(rec, rec->textFrameTable[f], line);
    int h = GetScrLineHeight(rec, line, 1);
    int wanted = rec->curLineY;
    // The line keeps its place in the window where it can and moves up just enough to show its
    // bottom. With y 1000, height 20, curLineY 590 and textHeight 600 it goes to 580, and the
    // origin becomes 420.
    if (wanted + h > rec->textHeight) wanted = rec->textHeight - h;
    // A line taller than the window is shown from its top.
    if (wanted < 0) wanted = 0;
    // Near the start the line cannot stand lower than its own y, as the origin would turn
    // negative.
    if (y < wanted) wanted = y;
    rec->curLineY = wanted;
    if (y - wanted != rec->winOrgY) {
        rec->winOrgY = y - wanted;
        SetViewOrigin(rec);
    }
    return 1;
}

int GetLinePage(InstanceRecord* rec, int line) {
    if (line >= rec->totalLines) {
        // Asking for a line's page also makes it the current page. Past the end that is the last
        // page, or 0 when there are none.
        rec->curPage = std::max(rec->pageCount - 1, 0);
        return rec->curPage;
    }
    // A header or footer is shown on both pages: the page it is seen on stays.
    if (rec->pageMode && rec->showHdrFtr && (ParaFlagsOf(rec, line) & PFLAG_HDRFTR_MASK) && rec->textFrameTable) {
        for (int f = 0; f < rec->totalTextFrames; ++f) {
            const TextFrame& fr = rec->textFrameTable[f];
            // The line right after the block's last one is accepted too, provided its paragraph is
            // marked as header or footer.
            if (!fr.noText && fr.firstLine <= line && line <= fr.lastLine + 1) return rec->curPage;
        }
    }
    rec->curPage = GetPageOfLine(rec, line, -1);
    return rec->curPage;
}

int SetCurPageFromY(InstanceRecord* rec, int y) {
    if (!rec->pageMode) return 1;
    // Two pages are told apart, the second starting at firstPageHeight. The outer max below gives
    // 0 when there are no pages.
    int page = rec->firstShownPage + (y >= rec->firstPageHeight ? 1 : 0);
    rec->curPage = std::max(0, std::min(page, rec->pageCount - 1));
    return 1;
}

// Counts through the header, then the body, then the footer of the page.  A
// block whose first line is below 0 is missing and counts no lines.
int GetPageLineNumber(InstanceRecord* rec) {
    int page = rec->pageTable && rec->pageCount > 0 ? std::max(0, std::min(rec->curPage, rec->pageCount - 1)) : -1;
    int p0 = page >= 0 ? rec->pageTable[page].firstLine : 0;
    int a = rec->curLine - p0 + 1;
    if (rec->pageMode) {
        const int* hf = rec->curPageHdrFtrLines;
        int h0 = hf[0], h1 = hf[1], f0 = hf[2], f1 = hf[3];
        if (rec->showHdrFtr) {
            int nh = h0 >= 0 && h1 >= h0 ? h1 - h0 + 1 : 0;
            int nf = f0 >= 0 && f1 >= f0 ? f1 - f0 + 1 : 0;
            int next = page >= 0 && page + 1 < rec->pageCount ? rec->pageTable[page + 1].firstLine : rec->totalLines;
            int np = next - p0;
            // A block stored among this page's lines takes up two lines more than its text, and
            // all of them leave the body count. A block stored before p0 was never part of it.
            if (nh > 0 && h0 >= p0) {
                a -= nh + 2;
                np -= nh + 2;
            }
            if (nf > 0 && f0 >= p0) {
                a -= nf + 2;
                np -= nf + 2;
            }
            uint32_t kind = ParaFlagsOf(rec, rec->curLine);
            if ((kind & PFLAG_HEADER) && nh > 0) a = rec->curLine - h0 + 1;
            else if ((kind & PFLAG_FOOTER) && nf > 0) a = rec->curLine - f0 + nh + np + 1;
            else a += nh;
        } else {
            a -= h1 - h0 + 1;
        }
    }
    // Lines stored ahead of the body can come out at 0 or below and are reported as 1.
    return std::max(a, 1);
}
