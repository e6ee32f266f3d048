/*
 * Converts between text columns, lines and window pixels, and measures line widths. ColToPix and
 * PixToCol walk a line from column 0 with widths from WalkWidth, starting at the indent from
 * GetLineX and, in page mode, shifted by the screenX of the frame that GetLineFrame picks.
 * GetLineWidth does its own sum and can answer in printer units. Outside page mode, the vertical
 * lookups read the row tables through the painted range of frame 0, so they depend on which lines
 * were painted last.
 */
#include <windows.h>

#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "format/char_widths.h"
#include "layout/layout.h"
#include "layout/page_mode.h"

namespace {


// Width of character k of the line as the walks count it; box margins come
// back apart.
int WalkWidth(InstanceRecord* rec, int line, const LineRecord* rl, int k, int walked, int* tabNo, int* spaceNo,
              int* before, int* after) {
    *before = *after = 0;
    // Past the end there is no text to index, so every further column counts as a space in the
    // font of the last character, or font 0 on an empty line.
    if (k >= rl->len) {
        int id = rl->len > 0 ? GetCharFormatId(rec, line, rl->len - 1) : 0;
        return GetFontCharWidth(rec, id, 1, ' ', 0);
    }
    char c = rl->text[k];
    int id = GetCharFormatId(rec, line, k);
    // Tabs and justified spaces are looked up by ordinal, and the counters advance here. A caller
    // must therefore visit k once each, in order from 0, with both counters starting at zero.
    if (c == CHAR_TAB) return GetTabWidth(rec, line, (*tabNo)++, walked);
    int lead = rl->lead ? rl->lead[k] : 0;
    // Hidden spaces fail this test, so they neither receive justify space nor use up an ordinal.
    if (c == ' ' && rl->info && (rl->info->flags & LINFO_JUSTIFIED) && IsVisibleFont(rec, id))
        return GetFontCharWidth(rec, id, 1, ' ', 0) + GetJustifySpace(rec, line, (*spaceNo)++);
    // An optional hyphen that ends the line is measured as a real '-'; elsewhere, or with
    // paragraph marks shown, it takes the width of its own code.
    if (c == CHAR_OPTIONAL_HYPHEN && k == rl->len - 1 && !rec->showParaMarks) return GetFontCharWidth(rec, id, 1, '-', 0);
    int w = GetFontCharWidth(rec, id, 1, (unsigned char)c, lead);
    // Marks are read only where they exist: typing may have grown the line past them.
    if (rl->info && rl->info->charFlags && k < rl->info->charFlagCount) {
        if (rl->info->charFlags[k] & 1) *before = rec->flagExtraWidth;
        if (rl->info->charFlags[k] & 2) *after = rec->flagExtraWidth;
    }
    return w;
}

}  // namespace

int IsVisibleFont(InstanceRecord* rec, int formatId) {
    if (rec->showHiddenText) return 1;
    // An id outside the font table counts as visible, which also keeps the lookup below in bounds.
    if (!rec->fontTable || formatId < 0 || formatId >= rec->totalFonts) return 1;
    const FontEntry& f = rec->fontTable[formatId];
    if (f.style & CSTYLE_HIDDEN) return 0;
    // Field code and field result are alternatives: showFieldNames shows the first and hides the
    // second. Only showHiddenText, tested above, lets both through.
    if (f.fieldId == FIELD_CODE && !rec->showFieldNames) return 0;
    if (f.fieldId == FIELD_RESULT && rec->showFieldNames) return 0;
    return 1;
}

// A header or footer line is shown on both pages of the set: the current page
// decides which of its frames holds it.
int GetLineFrame(InstanceRecord* rec, int line) {
    // Outside page mode the answer is 0 even when no frame table exists, so callers must check the
    // table before indexing it.
    if (!rec->pageMode) return 0;
    if (!rec->textFrameTable) return -1;
    const LineRecord* rl = LineAt(rec, line);
    bool hdrFtr = rl && rec->paraTable && rl->para >= 0 && rl->para < rec->paraCount &&
                  (rec->paraTable[rl->para].flags & PFLAG_HDRFTR_MASK);
    bool onFirstPage = rec->curPage == rec->firstShownPage;
    int first = -1, last = -1;
    for (int f = 0; f < rec->totalTextFrames; ++f) {
        const TextFrame& fr = rec->textFrameTable[f];
        if (fr.noText || line < fr.firstLine || line > fr.lastLine) continue;
        if (!hdrFtr) return f;
        if (first < 0) first = f;
        last = f;
        if (onFirstPage && fr.y < rec->firstPageHeight) return f;
    }
    // With no match above, the first page takes the earliest frame holding the line and the other
    // page the latest. Both are -1 if no frame holds it.
    return onFirstPage ? first : last;
}

int GetLineX(InstanceRecord* rec, int line) {
    int f = GetLineFrame(rec, line);
    if (f >= 0 && rec->textFrameTable) {
        const TextFrame& fr = rec->textFrameTable[f];
        // A painted line uses the indent stored for its row. Any other line falls back to alignX,
        // scaled from printer to screen units: 300 at 600 printer and 96 screen dots gives 48.
        if (fr.firstPainted >= 0 && line >= fr.firstPainted && line <= fr.lastPainted) {
            int row = fr.rowBase + line - fr.firstPainted;
            if (row >= 0 && row < SCREEN_ROWS) return rec->rowIndentX[row];
        }
    }
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rec->printerResX <= 0) return 0;
    return MulDiv(rl->alignX, rec->resX, rec->printerResX);
}

// Mode 1: the middle of the column's character; any other mode its left edge.
int ColToPix(InstanceRecord* rec, int column, int line, int mode) {
    const LineRecord* rl = LineAt(rec, line);
    if (line < 0 || line >= rec->totalLines) return 0;
    if (column > COL_WALK_LIMIT) column = COL_WALK_LIMIT;  // host columns pass through
    int x = GetLineX(rec, line);
    int start = x;
    int tabNo = 0, spaceNo = 0;
    static const LineRecord empty = {};
    if (!rl) rl = &empty;
    for (int k = 0; k <= column; ++k) {
        // The jump is added before the character at jumpCol is measured, so that column itself
        // starts beyond the gap. PixToCol must apply it at the same point for the two to agree.
        if (rl->info && (rl->info->flags & LINFO_FLOW_JUMP) && k == rl->info->jumpCol) x += rl->info->jumpWidth;
        int before = 0, after = 0;
        int w = WalkWidth(rec, line, rl, k, x - start, &tabNo, &spaceNo, &before, &after);
        if (k < column) {
            x += before + w + after;
        } else {
            x += before;
            if (mode == 1) x += w / 2;
        }
    }
    int f = GetLineFrame(rec, line);
    if (rec->pageMode && f >= 0) x += rec->textFrameTable[f].screenX;
    return x;
}

int PixToCol(InstanceRecord* rec, int x, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (line < 0 || line >= rec->totalLines) return 0;
    x -= GetLineX(rec, line);
    int f = GetLineFrame(rec, line);
    if (rec->pageMode && f >= 0) x -= rec->textFrameTable[f].screenX;
    static const LineRecord empty = {};
    if (!rl) rl = &empty;
    int walked = 0, tabNo = 0, spaceNo = 0, col = 0;
    for (; col < COL_WALK_LIMIT; ++col) {
        // With word wrap the walk ends at the text; without it, it runs on over virtual spaces and
        // the result is capped at len below.
        if (col >= rl->len && rec->wordWrap) break;
        if (rl->info && (rl->info->flags & LINFO_FLOW_JUMP) && col == rl->info->jumpCol) {
            x -= rl->info->jumpWidth;
            walked += rl->info->jumpWidth;
        }
        int before = 0, after = 0;
        int w = before + WalkWidth(rec, line, rl, col, walked, &tabNo, &spaceNo, &before, &after);
        w += before + after;
        x -= w;
        walked += w;
        // The walk stops on the character that takes x below zero. With plain 8-pixel characters,
        // x = 20 leaves 12, 4, then -4, giving column 2.
        if (x < 0) break;
    }
    if (rec->wordWrap) {
        if (col >= rl->len) col = rl->len - 1;
        if (col < 0) col = 0;  // an empty line has only column 0
    } else if (col > rl->len) {
        col = rl->len;
    }
    return col;
}

int GetLineWidth(InstanceRecord* rec, int line, int wholeLine, int screen) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len == 0) return 0;
    // Printer units are available only in print view; otherwise the request is overridden and the
    // result is in screen units.
    if (!rec->printView) screen = 1;
    int n = rl->len;
    if (!wholeLine) {
        // The trailing marks come off in this order: section break, then one paragraph, cell or
        // line break, then spaces and tabs. "ab", a space and a paragraph mark go from 4 to 3 to 2
        // characters.
        if (n > 0 && rl->text[n - 1] == CHAR_SECTION_BREAK) --n;
        if (n > 0 && (rl->text[n - 1] == char(rec->paraChar) || rl->text[n - 1] == char(rec->cellChar))) --n;
        else if (n > 0 && rl->text[n - 1] == CHAR_LINE_BREAK) --n;
        while (n > 0 && (rl->text[n - 1] == ' ' || rl->text[n - 1] == CHAR_TAB)) --n;
        if (n == 0) return 0;
    }
    int w = 0, tabNo = 0, spaceNo = 0;
    for (int k = 0; k < n; ++k) {
        char c = rl->text[k];
        int id = GetCharFormatId(rec, line, k);
        int lead = rl->lead ? rl->lead[k] : 0;
        if (c == CHAR_TAB) {
            if (screen || rec->printerResX <= 0) {
                w += GetTabWidth(rec, line, tabNo++, w);
            } else {
                // GetTabWidth works in screen units, so the printer sum is converted for the call
                // and the tab scaled back. At 96 and 600 dots, 300 goes in as 48, and a 48-pixel
                // tab adds 300.
                int t = GetTabWidth(rec, line, tabNo++, MulDiv(w, rec->resX, rec->printerResX));
                w += MulDiv(t, rec->printerResX, rec->resX);
            }
        } else if (c == ' ' && rl->info && (rl->info->flags & LINFO_JUSTIFIED) && IsVisibleFont(rec, id)) {
            int extra = GetJustifySpace(rec, line, spaceNo++);
            if (!screen && rec->resX > 0) extra = MulDiv(extra, rec->printerResX, rec->resX);
            w += GetFontCharWidth(rec, id, screen, ' ', 0) + extra;
        } else {
            w += GetFontCharWidth(rec, id, screen, (unsigned char)c, lead);
        }
    }
    return w;
}

// Line mode: the rows painted last locate the lines of frame 0.
namespace {

// Returns null when nothing has been painted, marked by a negative firstPainted or an empty range,
// so callers need a fallback.
const TextFrame* PaintedFrame(const InstanceRecord* rec) {
    if (!rec->textFrameTable) return nullptr;
    const TextFrame* frame = &rec->textFrameTable[0];
    return frame->firstPainted >= 0 && frame->lastPainted >= frame->firstPainted ? frame : nullptr;
}

int RowOf(const TextFrame* frame, int line) {
    int row = frame->rowBase + line - frame->firstPainted;
    return row < 0 ? 0 : (row >= SCREEN_ROWS ? SCREEN_ROWS - 1 : row);
}

}  // namespace

int GetLineY(InstanceRecord* rec, int line) {
    if (line < 0 || line >= rec->totalLines) return 0;
    if (rec->pageMode) return PageModeLineY(rec, line);
    const TextFrame* frame = PaintedFrame(rec);
    if (!frame) return 0;
    // Lines outside the painted range report the top of the nearest painted line, not an
    // extrapolated position.
    if (line < frame->firstPainted) line = frame->firstPainted;
    if (line > frame->lastPainted) line = frame->lastPainted;
    return rec->rowTop[RowOf(frame, line)];
}

int LineToPixY(InstanceRecord* rec, int line) {
    // Line -1 asks for the bottom edge of the text area; with a border margin, a screenResY of 96
    // adds 5 pixels.
    if (line == -1) {
        int y = rec->winOrgY + rec->textRect.bottom - rec->textRect.top;
        if (rec->borderMargin) y += MulDiv(75, rec->screenResY, 1440);
        return y;
    }
    return GetLineY(rec, line);
}

int GetCachedLineHeight(InstanceRecord* rec, int line) {
    int f = GetLineFrame(rec, line);
    if (!rec->textFrameTable || f < 0) return 0;
    const TextFrame* frame = &rec->textFrameTable[f];
    // Zero means the height is not known because the line was not painted, so it must not be taken
    // as a real height.
    if (frame->firstPainted < 0 || line < frame->firstPainted || line > frame->lastPainted) return 0;
    return rec->rowHeight[RowOf(frame, line)];
}

int PixToLine(InstanceRecord* rec, int x, int y) {
    if (rec->pageMode) return PageModePixToLine(rec, x, y);
    const TextFrame* frame = PaintedFrame(rec);
    // With no painted rows to search, the current line is the answer.
    if (!frame) return rec->curLine;
    if (y < rec->rowTop[RowOf(frame, frame->firstPainted)]) return frame->firstPainted;
    for (int line = frame->firstPainted; line < frame->lastPainted; ++line) {
        int row = RowOf(frame, line);
        // Each line owns the span from its own top up to, but not including, the next line's top.
        // Anything lower falls to the last painted line.
        if (rec->rowTop[row] <= y && y < rec->rowTop[RowOf(frame, line + 1)]) return line;
    }
    return frame->lastPainted;
}
