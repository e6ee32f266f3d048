/*
 * Paints a row of text from left to right, with rec->paintX as the pen that each step moves on.
 * PaintLine bundles its arguments in a RunContext and goes to PaintRuns when there are
 * per-character font ids, or to PaintPacked when one font serves the whole line. PaintRuns cuts
 * the row into runs and passes tabs, justified spaces and frame jumps to their own functions. The
 * caller must set paintX and the tab and justify counters before the row, as these only count
 * upward here. DrawBreakLabel stands apart and draws a rule with a centred label.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "format/char_widths.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "layout/layout.h"

namespace {

// An id outside the table falls back to font 0; null comes back only when there is no table, and
// callers test for that.
const FontEntry* Font(const InstanceRecord* rec, int id) {
    if (!rec->fontTable || rec->totalFonts <= 0) return nullptr;
    if (id < 0 || id >= rec->totalFonts) id = 0;
    return &rec->fontTable[id];
}

bool HasOverhang(const InstanceRecord* rec, int id) {
    const FontEntry* f = Font(rec, id);
    return f && (f->flags & FONT_FLAG_OVERHANG);
}

const TextFrame* CurFrame(const InstanceRecord* rec) {
    // The maximum with 1 lets frame 0 count as valid even when totalTextFrames is 0.
    if (!rec->textFrameTable || rec->curTextFrame < 0 || rec->curTextFrame >= std::max(rec->totalTextFrames, 1))
        return nullptr;
    return &rec->textFrameTable[rec->curTextFrame];
}

int FrameLeft(const InstanceRecord* rec) {
    const TextFrame* f = CurFrame(rec);
    return f ? f->screenX : 0;
}

int FrameRight(const InstanceRecord* rec) {
    const TextFrame* f = CurFrame(rec);
    return f ? f->screenX + f->screenWidth : rec->winOrgX + rec->textWidth;
}

int ViewRight(const InstanceRecord* rec) { return rec->winOrgX + rec->textWidth; }

// The 1 asks for screen widths, where the footnote measuring code passes 0 for reference widths.
int Width(InstanceRecord* rec, int id, unsigned char c, int lead) { return GetFontCharWidth(rec, id, 1, c, lead); }

// Turns reference units into pixels: 300 at printerResX 600 and resX 96 give 48. Without a printer
// resolution the value passes unchanged.
int Layout2Screen(const InstanceRecord* rec, int v) {
    return rec->printerResX > 0 ? MulDiv(v, rec->resX, rec->printerResX) : v;
}

// The state a run is painted in.
struct RunContext {
    HDC dc;
    int line;
    // Column of text[0] in its line. The text is indexed from 0, but font ids, lead bytes and
    // character flags from this column, so mixing the two reads the wrong entries.
    int startCol;
    int rowTop;
    int rowHeight;
    // Distance from textBase down to the common baseline of the row.
    int base;
    // Top of the text proper, below the space before the row; backgrounds start at rowTop instead.
    int textBase;
    const char* text;
    int count;
    // Null when the line has no extra info or when PaintLine was told to ignore it.
    const LineInfo* info;
    bool justified;
    int mode;
};

int IdAt(const InstanceRecord* rec, int col) { return rec->paintFormatIds ? rec->paintFormatIds[col] : 0; }

// The search starts at a + 1, so a run has at least one character and a special character can only
// stand at its head. "ab", a tab and "cd" in one font give the runs 0 to 2 and 2 to 5, the second
// being the tab with the text after it.
int RunEnd(InstanceRecord* rec, const RunContext& c, int a) {
    int id = IdAt(rec, c.startCol + a);
    for (int k = a + 1; k < c.count; ++k) {
        unsigned char ch = (unsigned char)c.text[k];
        int col = c.startCol + k;
        if (IdAt(rec, col) != id || ch == CHAR_TAB || ch == CHAR_OPTIONAL_HYPHEN) return k;
        // Justified spaces need a run of their own start because each takes its own share of the
        // extra width.
        if (ch == ' ' && c.justified && IsVisibleFont(rec, IdAt(rec, col))) return k;
        // The run must end exactly at the jump column, as PaintRuns looks for the jump only where
        // a run ends.
        if (c.info && (c.info->flags & LINFO_FLOW_JUMP) && col == c.info->jumpCol) return k;
    }
    return c.count;
}

// Draws characters a..b of the run (b exclusive) as text; returns the width.
void DrawRunText(InstanceRecord* rec, const RunContext& c, int id, int a, int b, int textTop, bool lastRun,
                 bool isLast) {
    const LineRecord* rl = LineAt(rec, c.line);
    const uint8_t* charFlags = rl && rl->info ? rl->info->charFlags : nullptr;
    int flagCount = rl && rl->info ? rl->info->charFlagCount : 0;
    const FontEntry* f = Font(rec, id);
    int width = 0;
    for (int k = a; k < b; ++k) {
        int lead = rec->paintLeadBytes ? rec->paintLeadBytes[c.startCol + k] : 0;
        width += Width(rec, id, (unsigned char)c.text[k], lead);
    }
    // Box marks are read only where they exist: typing may have grown the line past them.
    auto flagAt = [&](int k) { return charFlags && c.startCol + k < flagCount ? charFlags[c.startCol + k] : 0; };
    int after = 0;
    // An opening mark moves the pen before the text is placed, while the width of a closing mark
    // is added after it.
    if (b > a && (flagAt(a) & 0x1)) {
        rec->paintX += rec->flagExtraWidth;
        rec->boxRunStart = 1;
    }
    if (b > a && (flagAt(b - 1) & 0x2)) {
        after = rec->flagExtraWidth;
        rec->boxRunEnd = 1;
    }
    // The last italic run of a line gets the width of a W more, so that the slanted end of its
    // last letter still falls inside the rectangle.
    if (lastRun && isLast && f && (f->style & CSTYLE_ITALIC) && !(f->flags & FONT_FLAG_OVERHANG))
        width += Width(rec, id, 'W', 0);
    // Empty when the run was only a tab, a justified space or a hidden hyphen; PaintRuns has dealt
    // with that character already.
    if (b > a) {
        RECT rr = {rec->paintX, c.rowTop, rec->paintX + width, c.rowTop + c.rowHeight + rec->rowSpaceBefore +
                                                                   rec->rowSpaceAfter};
        const uint8_t* leads = rec->paintLeadBytes ? rec->paintLeadBytes + c.startCol + a : nullptr;
        if (f && (f->style & CSTYLE_PICTURE))
            DrawObjectSpace(rec, c.dc, rec->paintX, textTop + rec->rowTextOffset, rr, id, b - a);
        else
            DrawTextSegment(rec, c.dc, rec->paintX, textTop, rr, c.text + a, leads, b - a);
    }
    rec->paintX += width + after;
    // The two marks hold for one segment only and would otherwise box the next run as well.
    rec->boxRunStart = rec->boxRunEnd = 0;
}

// After text in an overhang font, a following space without overhang is
// not drawn: the overhang reaches into it.
int SkipSpaceAfterOverhang(InstanceRecord* rec, const RunContext& c, int k, int previousId) {
    if (k >= c.count || c.text[k] != ' ' || !HasOverhang(rec, previousId)) return k;
    int id = IdAt(rec, c.startCol + k);
    if (HasOverhang(rec, id)) return k;
    // The pen still passes the space, so the text after it starts where it would have with the
    // space drawn.
    rec->paintX += Width(rec, id, ' ', 0);
    return k + 1;
}

void PaintRuns(InstanceRecord* rec, const RunContext& c, int isLast) {
    int k = 0;
    // A jump at column 0 needs its own test: the one in the loop runs at the end of a run, which
    // is column 1 at the earliest.
    if (c.startCol == 0 && c.info && (c.info->flags & LINFO_FLOW_JUMP) && c.info->jumpCol == 0)
        DrawFrameJump(rec, c.dc, c.line, c.rowTop, c.rowHeight);
    // The character before startCol exists only from column 1 on.
    if (c.startCol > 0) k = SkipSpaceAfterOverhang(rec, c, 0, IdAt(rec, c.startCol - 1));
    while (k < c.count && rec->paintX <= FrameRight(rec)) {
        int b = RunEnd(rec, c, k);
        int id = IdAt(rec, c.startCol + k);
        SelectFontId(rec, c.dc, id, c.mode);
        const FontEntry* f = Font(rec, id);
        // Sets each font on the common baseline: with base 20, ascent 12 and no offset, the text
        // starts 8 pixels below textBase.
        int textTop = c.textBase + c.base + (f ? f->baseOffset - f->ascent : 0);
        int p = k;
        unsigned char first = (unsigned char)c.text[p];
        if (first == CHAR_TAB) {
            DrawTabLeader(rec, c.dc, c.line, textTop, c.rowTop, c.rowHeight, c.textBase + c.base);
            // The head character is used up here, and DrawRunText gets only what follows it in the
            // run.
            ++p;
        } else if (first == ' ' && c.justified && IsVisibleFont(rec, id)) {
            DrawSpaceRun(rec, c.dc, c.line, Width(rec, id, ' ', 0), textTop, c.rowTop, c.rowHeight);
            ++p;
        } else if (first == CHAR_OPTIONAL_HYPHEN && !rec->showParaMarks) {
            // With paragraph marks hidden, an optional hyphen is dropped and takes no width.
            ++p;
        }
        DrawRunText(rec, c, id, p, b, textTop, b >= c.count, isLast != 0);
        k = SkipSpaceAfterOverhang(rec, c, b, id);
        // Tests b and not k, because k may already have moved past a skipped space and would miss
        // the jump column.
        if (c.info && (c.info->flags & LINFO_FLOW_JUMP) && c.startCol + b == c.info->jumpCol)
            DrawFrameJump(rec, c.dc, c.line, c.rowTop, c.rowHeight);
    }
}

// Counterpart of PaintRuns for lines with one font id. The text goes out as a single segment,
// measured without lead bytes.
void PaintPacked(InstanceRecord* rec, const RunContext& c, int isLast) {
    const LineRecord* rl = LineAt(rec, c.line);
    int id = rl && IsPackedFormat(rl) ? rl->cfmt.packed.id : 0;
    SelectFontId(rec, c.dc, id, c.mode);
    const FontEntry* f = Font(rec, id);
    int width = 0;
    for (int k = 0; k < c.count; ++k) width += Width(rec, id, (unsigned char)c.text[k], 0);
    if (isLast && f && (f->style & CSTYLE_ITALIC) && !(f->flags & FONT_FLAG_OVERHANG)) width += Width(rec, id, 'W', 0);
    RECT rr = {rec->paintX, c.rowTop, rec->paintX + width,
               c.rowTop + c.rowHeight + rec->rowSpaceBefore + rec->rowSpaceAfter};
    if (f && (f->style & CSTYLE_PICTURE)) {
        DrawObjectSpace(rec, c.dc, rec->paintX, c.textBase, rr, id, c.count);
    } else {
        int top = c.textBase + (f ? f->baseOffset : 0) + c.base - (f ? f->ascent : 0);
        DrawTextSegment(rec, c.dc, rec->paintX, top, rr, c.text, nullptr, c.count);
    }
    rec->paintX += width;
}

}  // namespace

// Leaves paintX behind the painted text, or at the right limit when isLast is set, so a line can
// be painted in several calls that follow on from each other. The result is always 1.
int PaintLine(InstanceRecord* rec, HDC dc, int startCol, int rowTop, int rowHeight, int base, const char* text,
              int count, int line, int isLast, int mode) {
    const LineRecord* rl = LineAt(rec, line);
    const LineInfo* info = (rec->paintState & PSTATE_STYLE800_VISIBLE) || !rl ? nullptr : rl->info;
    // Cleared for each call, so the overhang of an earlier row does not carry over into this one.
    rec->overhangFontId = -1;
    int right = std::min(FrameRight(rec), ViewRight(rec));
    RunContext c = {dc, line, startCol, rowTop, rowHeight, base, rowTop + rec->rowSpaceBefore, text, count, info,
                    info && (info->flags & LINFO_JUSTIFIED), mode};
    if (count > 0 && text && rec->paintX <= right) {
        if (rec->paintFormatIds) PaintRuns(rec, c, isLast);
        else PaintPacked(rec, c, isLast);
    }
    if (isLast && rec->paintX <= right) {
        // The pen steps over the overhang of the last letter first; the background fill would
        // otherwise cut it off.
        if (rec->overhangFontId >= 0) rec->paintX += Width(rec, rec->overhangFontId, 'W', 0);
        SelectFontId(rec, dc, 0, mode);
        // At the edge of the view the fill goes one pixel further; at a frame edge inside the view
        // it stops at the limit.
        int fillRight = right == ViewRight(rec) ? right + 1 : right;
        if (fillRight > rec->paintX)
            FillRowBackground(rec, dc,
                              {rec->paintX, rowTop, fillRight, rowTop + rowHeight + rec->rowSpaceBefore + rec->rowSpaceAfter});
        rec->paintX = right;
    }
    return 1;
}

int DrawTabLeader(InstanceRecord* rec, HDC dc, int line, int textTop, int rowTop, int height, int baseline) {
    // Tab widths are asked for relative to the line's start, so its screen position is taken off
    // paintX.
    int lineX = GetLineX(rec, line) + FrameLeft(rec);
    int width = GetTabWidth(rec, line, rec->paintTabIndex, rec->paintX - lineX);
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat* pf = rl ? ParaFormatOf(rec, rl->para) : nullptr;
    const TabSet* tabs = pf ? TabSetOf(rec, pf->tabId) : nullptr;
    // The index is held against both the tab set's own count and the array size; tabs beyond
    // either get no leader.
    unsigned char leader = tabs && rec->paintTabIndex < tabs->count && rec->paintTabIndex < MAX_TAB_STOPS
                               ? tabs->leader[rec->paintTabIndex]
                               : TAB_LEADER_NONE;
    // Stepped only after the width and the leader were looked up with the old index; the next tab
    // of the row takes the next stop.
    ++rec->paintTabIndex;
    int bottom = rowTop + height + rec->rowSpaceBefore + rec->rowSpaceAfter;
    // A negative width counts as 0, so a tab cannot move the pen back over drawn text.
    RECT r = {rec->paintX, rowTop, rec->paintX + std::max(width, 0), bottom};
    rec->curTabLeader = leader;
    DrawTextSegment(rec, dc, rec->paintX, textTop, r, nullptr, nullptr, 0);
    if (leader == TAB_LEADER_DOTS) {
        if (r.right > r.left) DrawDottedLine(rec, dc, r.left, baseline, r.right - 1, baseline, rec->curTextColor);
    } else if (leader == TAB_LEADER_HYPHENS || leader == TAB_LEADER_UNDERLINE) {
        HPEN pen = CreatePen(leader == TAB_LEADER_HYPHENS ? PS_DOT : PS_SOLID, 1, rec->curTextColor & 0xFFFFFF);
        // Hyphens run 2 pixels above the baseline, an underline 2 pixels above the bottom of the
        // row.
        int y = leader == TAB_LEADER_HYPHENS ? baseline - 2 : r.bottom - 2;
        if (pen) {
            DrawLine(rec, dc, r.left, y, r.right, y, pen);
            DeleteObject(pen);
        }
    }
    rec->curTabLeader = 0;
    rec->paintX = r.right;
    return 1;
}

int DrawSpaceRun(InstanceRecord* rec, HDC dc, int line, int width, int textTop, int rowTop, int height) {
    width += GetJustifySpace(rec, line, rec->paintJustifyIndex);
    ++rec->paintJustifyIndex;
    RECT r = {rec->paintX, rowTop, rec->paintX + width, rowTop + height + rec->rowSpaceBefore + rec->rowSpaceAfter};
    // The pen moves by the full space before the left edge is trimmed. With a space of 5 plus 3 at
    // x 100 and an overhang of 10, the rectangle would run from 110 to 108: nothing is drawn, yet
    // the pen stands at 108.
    rec->paintX = r.right;
    if (rec->overhangFontId >= 0) r.left += Width(rec, rec->overhangFontId, 'W', 0);
    if (r.left >= r.right) return 1;
    FontEntry* f = rec->fontTable && rec->paintFontId >= 0 && rec->paintFontId < rec->totalFonts
                       ? &rec->fontTable[rec->paintFontId]
                       : nullptr;
    uint32_t saved = f ? f->style : 0;
    // This changes the shared font table entry, so the style must be put back right after the call
    // or all text in the font would lose these bits.
    if (f) f->style &= ~(CSTYLE_HIDDEN | CSTYLE_FNOTE_TEXT | CSTYLE_FNOTE_REST);
    DrawTextSegment(rec, dc, r.left, textTop, r, nullptr, nullptr, 0);
    if (f) f->style = saved;
    return 1;
}

int DrawFrameJump(InstanceRecord* rec, HDC dc, int line, int rowTop, int height) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->info) return 1;
    LineInfo* info = rl->info;
    // Pixels from the pen to the jump position; 0 if the text already reaches past it.
    int gap = std::max(Layout2Screen(rec, info->jumpX + rl->colX) - rec->paintX, 0);
    int band = Layout2Screen(rec, info->jumpBandWidth);
    // Kept in the line's info, so painting the row also updates the stored jump width.
    info->jumpWidth = gap + band;
    int bottom = rowTop + height + rec->rowSpaceBefore + rec->rowSpaceAfter;
    int savedFont = rec->paintFontId;
    rec->paintFontId = 0;
    SetFontColors(rec, dc, 'T', 0);
    DrawTextSegment(rec, dc, rec->paintX, rowTop, {rec->paintX, rowTop, rec->paintX + gap, bottom}, nullptr, nullptr, 0);
    rec->paintX += gap;
    // Applies to the second rectangle, the band itself; the gap before it is drawn as an ordinary
    // empty segment in font 0.
    rec->segmentFillOnly = 1;
    DrawTextSegment(rec, dc, rec->paintX, rowTop, {rec->paintX, rowTop, rec->paintX + band, bottom}, nullptr, nullptr,
                    0);
    rec->segmentFillOnly = 0;
    rec->paintX += band;
    rec->paintFontId = savedFont;
    return 1;
}

int DrawBreakLabel(InstanceRecord* rec, HDC dc, const char* label, int x, int y, int width, HPEN pen) {
    HFONT font = rec->zoomPercent > 50 && rec->hRulerFont ? rec->hRulerFont
                                                          : (rec->fontTable ? rec->fontTable[0].hFont : nullptr);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    int length = label ? int(strlen(label)) : 0;
    SIZE size = {};
    if (length) GetTextExtentPoint32A(dc, label, length, &size);
    // The label appears only if it takes less than three quarters of the width: for a width of 200
    // it must be under 150.
    bool shown = length > 0 && size.cx * 4 < width * 3;
    // With a width of 200, a label of 60 gets a margin of 70 on each side. Without a label both
    // gap edges meet at 100 and the rule has no opening.
    int margin = shown ? std::max<int>((width - size.cx) / 2, 0) : width / 2;
    int gapLeft = x + margin, gapRight = shown ? gapLeft + size.cx : gapLeft;
    if (shown) {
        COLORREF oldColour = SetTextColor(dc, RGB(0, 0, 0));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        RECT clip = {gapLeft, y - size.cy / 2, gapRight, y - size.cy / 2 + size.cy};
        gTextOut(dc, gapLeft, clip.top, ETO_CLIPPED, &clip, label, UINT(length), nullptr);
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldColour);
    }
    // The pen belongs to the caller and is not deleted here; a null pen selects dotted lines.
    if (pen) {
        DrawLine(rec, dc, x, y, gapLeft, y, pen);
        DrawLine(rec, dc, gapRight, y, x + width, y, pen);
    } else {
        // The end point of a dotted line is its last pixel, hence the minus 1 and the test that
        // leaves out empty pieces.
        if (gapLeft > x) DrawDottedLine(rec, dc, x, y, gapLeft - 1, y, rec->curTextColor);
        if (x + width > gapRight) DrawDottedLine(rec, dc, gapRight, y, x + width - 1, y, rec->curTextColor);
    }
    if (oldFont) SelectObject(dc, oldFont);
    return 1;
}
