/*
 * Wraps a footnote's text into rows, measuring and optionally drawing them, and paints the strip
 * that holds the footnotes of one text frame. Line breaks are chosen in reference-device widths
 * for screen and paper alike, so both break at the same characters; only heights and positions are
 * converted. DrawWrappedText expects wrapBuf, wrapFonts and, if used, wrapLead to be filled
 * beforehand, and for the screen it lends slices of them to PaintLine. DrawFootnoteArea fills the
 * background first, then stacks footnotes downward by the height each DrawLineFootnotes call
 * returns, and draws the rule last.
 */
#include <algorithm>
#include <climits>

#include "display/display.h"
#include "format/char_widths.h"
#include "format/sections.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// The footnote area at the foot of a page: a short grey rule, then the
// footnotes of the page's lines, each wrapped with a hanging indent after its
// number.  Pagination measures with the same code that draws.

namespace {

constexpr int MAX_FOOTNOTE_LINE = 301;

// Reference-device height of the tallest font of the characters.
int TallestFont(InstanceRecord* rec, int from, int to) {
    // Stays 0 when the range is empty or none of its characters has a usable font id, which gives
    // the row no height.
    int h = 0;
    for (int i = from; i < to; ++i) {
        int id = rec->wrapFonts[i];
        if (id < 0 || id >= rec->totalFonts) continue;
        int fh = rec->fontDevTable ? rec->fontDevTable[id].height : 0;
        // Without a reference height the screen height is scaled up: 16 pixels at resY 96 become
        // 100 at printerResY 600.
        if (fh <= 0 && rec->fontTable && rec->resY > 0)
            fh = MulDiv(rec->fontTable[id].height, rec->printerResY, rec->resY);
        h = std::max(h, fh);
    }
    return h;
}

// The reference-device width; without reference metrics (no printer) the
// screen width stands in, scaled.
int RefWidth(InstanceRecord* rec, int id, unsigned char c, int lead) {
    int w = GetFontCharWidth(rec, id, 0, c, lead);
    if (w <= 0 && rec->resX > 0) w = MulDiv(GetFontCharWidth(rec, id, 1, c, lead), rec->printerResX, rec->resX);
    return w;
}

// Paper: the characters in their printer fonts, run by run.
void DrawOnPaper(InstanceRecord* rec, HDC dc, int x, int y, int from, int to) {
    // The pen position moves on for a run that could not be drawn too, so the runs after it keep
    // their places.
    int px = x;
    for (int i = from; i < to;) {
        int id = rec->wrapFonts[i];
        int j = i;
        while (j < to && rec->wrapFonts[j] == id) ++j;
        if (id >= 0 && id < rec->totalFonts && rec->fontDevTable && rec->fontDevTable[id].hFont) {
            HGDIOBJ old = SelectObject(dc, rec->fontDevTable[id].hFont);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, rec->fontTable[id].textColor & 0xFFFFFF);
            gTextOut(dc, px, y, 0, nullptr, rec->wrapBuf + i, UINT(j - i), nullptr);
            SelectObject(dc, old);
        }
        for (int k = i; k < j; ++k) px += RefWidth(rec, id, (unsigned char)rec->wrapBuf[k], 0);
        i = j;
    }
}

}  // namespace

// The width is in reference units, while x and y are in units of the target. The result is the
// total height in the target's units, also with draw off, and 0 when there is no text or no
// reference resolution.
int DrawWrappedText(InstanceRecord* rec, HDC dc, int x, int y, int line, int length, int width, int toScreen,
                    int draw) {
    if (!rec->wrapBuf || !rec->wrapFonts || length <= 0 || rec->printerResY <= 0 || rec->printerResX <= 0) return 0;
    length = std::min(length, rec->wrapBufSize);
    long long total = 0;
    int hanging = 0;
    bool firstLine = true;
    int start = 0;
    while (start < length) {
        // Later rows start with the hanging indent already used up, so they hold less text than
        // the first.
        int used = firstLine ? 0 : hanging;
        int end = start, lastSpaceEnd = -1;
        bool exceeded = false;
        bool firstSpaceSeen = false;
        int firstWord = 0;
        // The cap bounds a row even when its characters have no width and the right edge is never
        // reached.
        while (end < length && end - start < MAX_FOOTNOTE_LINE) {
            unsigned char c = (unsigned char)rec->wrapBuf[end];
            int w = RefWidth(rec, rec->wrapFonts[end], c, rec->wrapLead ? rec->wrapLead[end] : 0);
            // The measured first word includes its space, so later rows line up with the text
            // after the number.
            if (firstLine && !firstSpaceSeen) {
                firstWord += w;
                if (c == ' ') firstSpaceSeen = true;
            }
            // Advancing before the tests below gives each row at least one character; otherwise a
            // very narrow width would loop forever. A paragraph mark or line break stays in the
            // row it ends, without adding width.
            ++end;
            if (c == rec->paraChar || c == CHAR_LINE_BREAK) break;
            if (c == ' ') lastSpaceEnd = end;
            used += w;
            if (used >= width) {
                exceeded = true;
                break;
            }
        }
        // Falls back to the last space. With a width of 140 and characters 30 wide, "ab cd"
        // overflows at d (150), end goes from 5 back to 3, and "cd" starts the next row. A word
        // without a space is cut after the character that reached the width.
        if (exceeded && lastSpaceEnd > start && lastSpaceEnd < end) end = lastSpaceEnd;
        if (firstLine) {
            // A first word that fills the width would leave one character per
            // later line: no hanging indent then.
            hanging = firstSpaceSeen && firstWord < width ? firstWord : 0;
        }
        int h = TallestFont(rec, start, end);
        // Rounded row by row, before it is added to the total, so the measured height equals the
        // sum of the drawn rows.
        int drawn = toScreen ? MulDiv(h, rec->resY, rec->printerResY) : h;
        if (draw) {
            uint32_t savedState = rec->paintState;
            // With this bit set PaintLine ignores the line's own info, so the justification and
            // frame jump of the body line are not applied to its footnote.
            rec->paintState |= PSTATE_STYLE800_VISIBLE;
            int indent = firstLine ? 0 : hanging;
            if (toScreen) {
                rec->paintX = x + MulDiv(indent, rec->resX, rec->printerResX);
                const uint16_t* savedIds = rec->paintFormatIds;
                const uint8_t* savedLead = rec->paintLeadBytes;
                // PaintLine is called with start column 0 and indexes these arrays from there, so
                // they must begin at this row's first character. The saved pointers go back right
                // after the call.
                rec->paintFormatIds = rec->wrapFonts + start;
                rec->paintLeadBytes = rec->wrapLead ? rec->wrapLead + start : nullptr;
                // The largest ascent in the row gives mixed fonts one common baseline.
                int base = 0;
                for (int i = start; i < end; ++i) {
                    int id = rec->wrapFonts[i];
                    if (id >= 0 && id < rec->totalFonts && rec->fontTable) base = std::max(base, rec->fontTable[id].ascent);
                }
                int count = end - start;
                // The paragraph mark ending the footnote is not drawn.
                if (count > 0 && (unsigned char)rec->wrapBuf[end - 1] == rec->paraChar) --count;
                PaintLine(rec, dc, 0, int(y + total), drawn, base, rec->wrapBuf + start, count, line, 0, 'T');
                rec->paintFormatIds = savedIds;
                rec->paintLeadBytes = savedLead;
            } else {
                DrawOnPaper(rec, rec->outputDC ? rec->outputDC : dc, x + indent, int(y + total), start, end);
            }
            // Puts back this one bit and keeps whatever else the drawing changed in paintState.
            rec->paintState = (rec->paintState & ~PSTATE_STYLE800_VISIBLE) | (savedState & PSTATE_STYLE800_VISIBLE);
        }
        total += drawn;
        firstLine = false;
        start = end;
    }
    return int(std::min<long long>(total, INT_MAX));
}

int DrawFootnoteArea(InstanceRecord* rec, HDC dc, int frame, int screen) {
    if (!rec->textFrameTable || frame < 0 || frame >= rec->totalTextFrames) return 1;
    // Left set on return. PaintLine finds its right limit through the current frame, so this must
    // come before anything is drawn.
    rec->curTextFrame = frame;
    const TextFrame& f = rec->textFrameTable[frame];
    if (screen) {
        int right = rec->borderView ? f.x + f.width : rec->winOrgX + rec->textWidth;
        COLORREF saved = rec->curBkColor;
        // The area is filled in the page colour, whatever background the last text used; the saved
        // colour is put back after the fill.
        rec->curBkColor = rec->bkColor;
        SelectFontId(rec, dc, 0, 'T');
        SetBkColor(dc, rec->bkColor & 0xFFFFFF);
        // Covers whichever reaches lower, the frame's layout box or its box on the screen.
        int bottom = std::max(f.y + f.height, f.screenY + f.screenHeight);
        DrawTextSegment(rec, dc, f.x, f.y, {f.x, f.y, right, bottom}, nullptr, nullptr, 0);
        rec->curBkColor = saved;
    }
    // 50/1440 of an inch: 3 pixels at 96 per inch, 21 at 600.
    int gap = MulDiv(50, screen ? rec->resY : rec->printerResY, 1440);
    int textX = f.x + f.spaceLeft;
    int y = f.y + gap;
    for (int l = std::max(f.firstLine, 0); l <= f.lastLine && l < rec->totalLines; ++l) {
        const LineRecord* rl = LineAt(rec, l);
        if (!rl || !(rl->flags & LFLAG_FNOTE_TEXT)) continue;
        y += DrawLineFootnotes(rec, dc, textX, y, l, GetLineSect(rec, l), screen, 1);
    }
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(0xC0, 0xC0, 0xC0));
    if (grey) {
        // The rule sits in the middle of the gap above the first footnote and spans a third of the
        // frame. If no pen can be made, only the rule is missing.
        DrawLine(rec, dc, textX, f.y + gap / 2, textX + f.width / 3, f.y + gap / 2, grey);
        DeleteObject(grey);
    }
    if (screen && !rec->borderView) {
        int by = f.y + f.height - gap / 2;
        DrawDottedLine(rec, dc, textX, by, f.x + f.width - 1, by, RGB(0, 0, 0));
    }
    return 1;
}
