/*
 * Draws the text rows of the current text frame into a device context. PaintTextRows takes one
 * ordered copy of the selection, then works down the rows: it measures the line, stores the row's
 * top and bottom in rowTop, prepares the characters and hands PaintLine up to three pieces, split
 * where the highlight begins and ends. Backgrounds go through ClearRect and FillRowBackground to
 * DrawTextSegment. These steps communicate through fields of InstanceRecord such as paintX,
 * shadePercent and paraBkColor, so the order of assignments and calls matters, and the row state
 * is reset before each row and after the last.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/messages.h"
#include "layout/layout.h"
#include "tables/tables.h"

namespace {

// Stands for "to the end of the row". PaintTextRows cuts it down to the character count before
// using it as a position.
constexpr int ALL_COLUMNS = 9999;

// Exclusive right edge of the visible text in view coordinates, the system that rowTop and paintX
// use too.
int ViewRight(const InstanceRecord* rec) { return rec->winOrgX + rec->textWidth; }
int ViewBottom(const InstanceRecord* rec) { return rec->winOrgY + rec->textHeight; }

// The selection as this paint sees it, ends in order.
struct PaintSelection {
    int type;
    // Lines are inclusive; endCol is exclusive, so columns 5 to 12 cover seven characters.
    int begLine, begCol, endLine, endCol;
    // Cell ids of the lines at the two ends, 0 if the line is not found.
    int begCell, endCell;
    bool cellBlock;
    // Also true when both ends have cell id 0, which is why HighlightRange tests the line's own
    // cell as well.
    bool oneCell;
};

// Works on a copy, so that ordering the ends leaves the caret and anchor in the record as the user
// set them.
PaintSelection TakeSelection(InstanceRecord* rec) {
    PaintSelection s = {rec->hilightType, rec->hilightBegLine, rec->hilightBegCol, rec->hilightEndLine,
                        rec->hilightEndCol, 0, 0, false, false};
    // The cell fields stay zero here; HighlightRange returns on SEL_NONE before it reads them.
    if (s.type == SEL_NONE) return s;
    AdjustCellBlockSelection(rec, &s.begLine, &s.begCol, &s.endLine, &s.endCol, 0);
    if (s.begLine > s.endLine || (s.type == SEL_CHAR_BLOCK && s.begLine == s.endLine && s.begCol > s.endCol)) {
        std::swap(s.begLine, s.endLine);
        std::swap(s.begCol, s.endCol);
    }
    // Looked up after the swap, so that begCell belongs to the upper line.
    const LineRecord* a = LineAt(rec, s.begLine);
    const LineRecord* b = LineAt(rec, s.endLine);
    s.begCell = a ? a->cell : 0;
    s.endCell = b ? b->cell : 0;
    s.cellBlock = IsCellBlock(rec) != 0;
    s.oneCell = s.begCell == s.endCell;
    return s;
}

// [hb, he) of the row, or -1 both without highlight.
void HighlightRange(InstanceRecord* rec, const PaintSelection& s, int line, int rowEnd, int* hb, int* he) {
    *hb = *he = -1;
    // Lines between the two ends can still be outside the selection when it covers table cells,
    // hence the extra cell test.
    if (s.type == SEL_NONE || line < s.begLine || line > s.endLine || !IsLineInCellSelection(rec, line)) return;
    // Whole lines are selected, so the columns are ignored.
    if (s.type == SEL_LINE_BLOCK) {
        *hb = 0;
        *he = ALL_COLUMNS;
        return;
    }
    if (s.begLine == s.endLine) *hb = s.begCol, *he = s.endCol;
    else if (line == s.begLine) *hb = s.begCol, *he = ALL_COLUMNS;
    else if (line == s.endLine) *hb = 0, *he = s.endCol;
    else *hb = 0, *he = ALL_COLUMNS;
    const LineRecord* rl = LineAt(rec, line);
    // Set for a line in a table cell when the selection is a cell block or its ends lie in
    // different cells. PaintTextRows clears it again once the row's text is drawn.
    if (rl && rl->cell > 0 && (s.cellBlock || !s.oneCell)) rec->paintingHilight = 1;
    // Turns a reversed range into an empty one: columns 8 to 5 become [8, 8). The caller subtracts
    // the two and relies on the result not being negative.
    if (*he < *hb) *he = *hb;
}

// Soft page end in print view line mode: the next line starts a page without a hard break.
bool EndsPageSoftly(InstanceRecord* rec, int line, const LineRecord* rl) {
    if (!rec->wordWrap || !rec->printView || rec->pageMode || !rec->pageTable) return false;
    // A line that carries a break itself ends its page by that break, not softly.
    if (rl->info && (rl->info->flags & (LINFO_PAGE_BREAK | LINFO_SECTION_BREAK))) return false;
    // Starts at 1 because no line precedes the first page. The search stops at the first page
    // beginning beyond the next line, which relies on pageTable being in line order.
    for (int p = 1; p < rec->pageCount; ++p) {
        if (rec->pageTable[p].firstLine == line + 1) return !(rec->pageTable[p].flags & PAGE_HARD_START);
        if (rec->pageTable[p].firstLine > line + 1) break;
    }
    return false;
}

// The characters to draw, with the display copy of the line where one is made.
int PrepareText(InstanceRecord* rec, int line, LineRecord* rl, const char** text, bool* endMark) {
    // The count returned can be shorter than the line. PaintTextRows clips the highlight to it, so
    // both must use the same value.
    int n = rl->len;
    *endMark = false;
    if (rec->showParaMarks) {
        // The last character is held back from the text; the caller fills its place and may draw
        // the section break label there.
        if ((rl->flags & LFLAG_BEFORE_SECTION) && n > 0) {
            *endMark = true;
            --n;
        }
    } else {
        while (n > 0 && rl->text[n - 1] == ' ') --n;
    }
    // Ids are unpacked before paintFormatIds is chosen below, since that choice asks again whether
    // the line is packed. The search covers the full length, including trailing spaces dropped
    // from n.
    if (!rec->wordWrap && IsPackedFormat(rl) && rl->text && memchr(rl->text, CHAR_TAB, size_t(rl->len)))
        UnpackLineFormatIds(rec, line);
    rec->paintFormatIds = IsPackedFormat(rl) ? nullptr : rl->cfmt.ids;
    if (rec->wordWrap && !rec->showParaMarks && (rl->flags & (LFLAG_PARA_END | LFLAG_LINE_BREAK | LFLAG_BEFORE_SECTION)))
        rec->expandPackedIds = 1;
    // Repeats the single packed id for each character. The pointer is then no longer null, which
    // also makes the text copy below happen.
    if (IsPackedFormat(rl) && rec->expandPackedIds) {
        for (int k = 0; k < rl->len && k < PAINT_LINE_BUF; ++k) rec->paintIdBuffer[k] = rl->cfmt.packed.id;
        rec->paintFormatIds = rec->paintIdBuffer;
    }
    // Leaves one place in the buffer for the terminating zero.
    n = std::min(n, PAINT_LINE_BUF - 1);
    *text = rl->text;
    // A line left in packed form is drawn straight from its stored text; the others go through a
    // copy in which special characters get their visible shape.
    if (rec->paintFormatIds && rl->text) {
        // Each character is replaced by exactly one other, so columns, format ids and lead bytes
        // still match the copy. An optional hyphen becomes character 172 when marks are shown;
        // otherwise it turns into a dash only as the last character drawn.
        for (int k = 0; k < n; ++k) {
            // Without the cast, codes above 127 would be negative where char is signed and would
            // fail the comparisons.
            unsigned char c = (unsigned char)rl->text[k];
            if (c == CHAR_NB_DASH) c = '-';
            else if (c == CHAR_NB_SPACE) c = ' ';
            else if (c == CHAR_OPTIONAL_HYPHEN) c = rec->showParaMarks ? 172 : (k == n - 1 ? '-' : c);
            rec->paintTextBuffer[k] = char(c);
        }
        rec->paintTextBuffer[n] = '\0';
        *text = rec->paintTextBuffer;
    }
    rec->paintLeadBytes = gMbcsMode ? rl->lead : nullptr;
    return n;
}

// Clears what one row leaves for the next. Several of these fields are only set when a condition
// holds, for example bulletPending and expandPackedIds, so an old value would carry over into rows
// that do not set them.
void ResetRowState(InstanceRecord* rec) {
    rec->curRowHeight = rec->rowSpaceBefore = rec->rowSpaceAfter = rec->rowTextOffset = 0;
    rec->paraBoxLeft = rec->paraBoxRight = 0;
    rec->paraBoxSides = 0;
    rec->shadePercent = 0;
    // COLOR_NONE means that the paragraph has no background of its own; zero would be black.
    rec->paraBkColor = COLOR_NONE;
    rec->bulletPending = rec->bulletX = 0;
    rec->curTabLeader = 0;
    rec->boxRunStart = rec->boxRunEnd = 0;
    rec->expandPackedIds = 0;
    // May point into a line record or into paintIdBuffer, which the next row can overwrite.
    rec->paintFormatIds = nullptr;
    rec->paintLeadBytes = nullptr;
    rec->paintTabIndex = rec->paintJustifyIndex = 0;
    rec->overhangFontId = -1;
}

// Run after the last row, so that fills made outside PaintTextRows do not inherit the shading or
// highlight state of that row.
void ResetFrameState(InstanceRecord* rec) {
    ResetRowState(rec);
    rec->frameScreenY = rec->frameCellId = rec->frameRowId = rec->frameHeightPx = 0;
    rec->transparentAllowed = 0;
    rec->paintingHilight = 0;
    rec->segmentFillOnly = 0;
    rec->curParaFmt = 0;
}

// Fills from the frame's left edge to paintX, so paintX must already stand at the start of the
// text. With a paragraph background the strip is split at paraBoxLeft: for left 100, box 130 and
// paintX 148, pixels 100 to 130 are plain and 130 to 148 shaded.
void FillIndent(InstanceRecord* rec, HDC dc, int left, int top, int bottom, bool lineBlock, const ParaFormat* pf,
                bool paraBackground) {
    int mode = lineBlock ? 'H' : 'T';
    SelectFontId(rec, dc, 0, mode);
    if (!paraBackground) {
        FillRowBackground(rec, dc, {left, top, rec->paintX, bottom});
        return;
    }
    // The clamp needs left to be no greater than paintX, which holds because the caller comes here
    // only with a positive indent.
    int boxStart = std::clamp(rec->paraBoxLeft, left, rec->paintX);
    // Comes before the shading fields are set, while they still hold the neutral values from
    // ResetRowState.
    FillRowBackground(rec, dc, {left, top, boxStart, bottom});
    rec->shadePercent = pf->shading;
    rec->paraBkColor = pf->bkColor;
    SelectFontId(rec, dc, 0, mode);
    FillRowBackground(rec, dc, {boxStart, top, rec->paintX, bottom});
}

}  // namespace

// Fills a rectangle, treating the band taken by a picture frame separately. In page mode the
// rectangle is cut into left part, band and right part, and the band is drawn with segmentFillOnly
// set. In other cases it is one plain segment.
int FillRowBackground(InstanceRecord* rec, HDC dc, const RECT& rect) {
    if (rec->pageMode && rec->pageHasPictFrames && rec->textFrameTable && rec->curTextFrame >= 0 &&
        !rec->textFrameTable[rec->curTextFrame].paraFrame) {
        int bandLeft = 0, bandWidth = 0;
        GetLineFlowExclusion(rec, -1, &rect, &bandLeft, &bandWidth, nullptr);
        if (bandWidth > 0 && rec->printerResX > 0) {
            // The band comes in printer units. At 600 printer and 96 screen dots per inch, a band
            // at 600 with width 1200 covers pixels 96 to 288. The clamps keep both edges inside
            // the rectangle and in order, so a part may be empty but not reversed.
            int l = std::clamp<int>(MulDiv(bandLeft, rec->resX, rec->printerResX), rect.left, rect.right);
            int r = std::clamp<int>(l + MulDiv(bandWidth, rec->resX, rec->printerResX), l, rect.right);
            DrawTextSegment(rec, dc, rect.left, rect.top, {rect.left, rect.top, l, rect.bottom}, nullptr, nullptr, 0);
            rec->segmentFillOnly = 1;
            DrawTextSegment(rec, dc, l, rect.top, {l, rect.top, r, rect.bottom}, nullptr, nullptr, 0);
            rec->segmentFillOnly = 0;
            DrawTextSegment(rec, dc, r, rect.top, {r, rect.top, rect.right, rect.bottom}, nullptr, nullptr, 0);
            return 1;
        }
    }
    return DrawTextSegment(rec, dc, rect.left, rect.top, rect, nullptr, nullptr, 0);
}

// Fills with font 0 in normal, not highlighted, colours. The fifth coordinate is a height, not a
// bottom edge.
int ClearRect(InstanceRecord* rec, HDC dc, int left, int top, int right, int height, int asBackground) {
    if (left == right || height == 0) return 1;
    RECT r = {left, top, right, top + height};
    // A rectangle that begins below the view is neither clipped sideways nor checked for picture
    // bands.
    bool inView = top < ViewBottom(rec);
    if (inView) {
        r.left = std::max<LONG>(r.left, rec->winOrgX);
        r.right = std::min<LONG>(r.right, ViewRight(rec) + 1);
        // A fill that ends at the view's edge reaches one pixel further, matching the limit set
        // just above.
        if (right == ViewRight(rec)) r.right = right + 1;
    }
    int savedFont = rec->paintFontId;
    SelectFontId(rec, dc, 0, 'T');
    // The flag holds for this one fill; it is cleared below whatever asBackground says.
    if (asBackground) rec->paintState |= PSTATE_BACKGROUND_FILL;
    if (inView) FillRowBackground(rec, dc, r);
    else DrawTextSegment(rec, dc, r.left, r.top, r, nullptr, nullptr, 0);
    rec->paintState &= ~PSTATE_BACKGROUND_FILL;
    rec->paintFontId = savedFont;
    return 1;
}

// Row i shows line firstPainted + i and uses index rowBase + i of the row arrays. Each row takes
// its top from the bottom stored by the row before, so a call with firstRow above 0 relies on
// rowTop still being right from an earlier paint.
int PaintTextRows(InstanceRecord* rec, HDC dc, int firstRow, int lastRow) {
    if (!rec->textFrameTable || rec->curTextFrame < 0) return 1;
    TextFrame& frame = rec->textFrameTable[rec->curTextFrame];
    int savedRows = rec->winHeightRows;
    int savedHilight = rec->hilightType;
    if (rec->hilightType == SEL_CHAR_BLOCK && rec->pictureSelected && rec->hilightBegLine == rec->hilightEndLine &&
        rec->hilightEndCol - rec->hilightBegCol == 1)
        rec->hilightType = SEL_NONE;  // the picture shows its handles instead

    const int left = frame.screenX, top = frame.screenY;
    const int right = frame.screenX + frame.screenWidth, bottom = frame.screenY + frame.screenHeight;
    rec->frameScreenY = frame.screenY;
    rec->frameCellId = frame.cell;
    rec->frameRowId = frame.row;
    rec->frameHeightPx = frame.height;
    rec->transparentAllowed = (frame.flags & TFRAME_NO_FILL) || rec->bkPictId || (rec->flags2 & FLAG2_SEGMENT_PAINT_OPTION);
    rec->paintingHilight = 0;
    const int rowBase = std::clamp(frame.rowBase, 0, SCREEN_ROWS - 1);
    // Outside page mode the first row can be partly scrolled off: top 40 with partialScroll 6
    // starts it at 34.
    rec->rowTop[rowBase] = top - (rec->pageMode ? 0 : rec->partialScroll);
    const bool partial = rec->paintFlag == PAINT_ROW || rec->paintFlag == PAINT_PAGE_LINE;

    if (frame.screenWidth > 0 && frame.screenHeight > 0 && frame.noText) {
        bool strip = (frame.flags & (TFRAME_BORDER_LEFT | TFRAME_BORDER_RIGHT | TFRAME_BORDER_TOP | TFRAME_PAGE_GAP)) && !(rec->bkPictId && (rec->flags2 & FLAG2_ROW_PAINT_OPTION));
        COLORREF saved = rec->frameBkColor;
        // The fill takes its colour from the record, so the shade colour is put there for this one
        // call and then taken back.
        if (strip) rec->frameBkColor = rec->frameShadeColor;
        ClearRect(rec, dc, left, top, right, bottom - top, 0);
        rec->frameBkColor = saved;
    } else if (frame.screenWidth > 0 && frame.screenHeight > 0) {
        // Taken after a selected picture has switched hilightType off above, so its row is painted
        // without highlight.
        PaintSelection sel = TakeSelection(rec);
        // The distance by which a paragraph box reaches beyond the text on both sides; 50 twips
        // are 3 pixels at 96 dots per inch.
        const int twips50 = MulDiv(50, rec->resX, 1440);
        bool overflowed = false;
        for (int i = std::max(firstRow, 0); i <= lastRow; ++i) {
            const int n = rowBase + i;
            // The row arrays end at SCREEN_ROWS entries, a row and its bottom.
            if (n + 1 >= SCREEN_ROWS) break;
            ResetRowState(rec);
            const int L = frame.firstPainted + i;
            LineRecord* rl = LineAt(rec, L);
            rec->curParaFmt = L < rec->totalLines && rl ? rl->para : 0;
            int y = rec->rowTop[n];
            // No more text for this frame: the rest is cleared in one piece, with an extra pixel
            // if the frame ends at the bottom of the view. winHeightRows is i during that clear
            // and is then raised to at least its former value.
            if (L > frame.lastLine || L >= rec->totalLines || L < 0 || !rl) {
                if (!rec->pageMode) rec->winHeightRows = i;
                if (y < bottom) ClearRect(rec, dc, left, y, right, bottom - y + (bottom == ViewBottom(rec) ? 1 : 0), 0);
                if (!rec->pageMode) rec->winHeightRows = std::max(rec->winHeightRows, savedRows);
                break;
            }
            PackLineFormatIds(rec, L);
            int base = 0;
            int h = GetLineFontHeight(rec, L, &base, nullptr);
            rec->curRowHeight = h;

            const ParaFormat* pf = ParaFormatOf(rec, rl->para);
            // An all-zero format lets the code below read pf without further null checks.
            static const ParaFormat noFormat = {};
            if (!pf) pf = &noFormat;
            int indent = 0;
            bool paraBackground = false;
            if (rec->wordWrap) {
                indent = frame.spaceLeft + pf->leftIndentPx;
                if (rl->flags & LFLAG_PARA_FIRST) {
                    // A bulleted paragraph with a hanging indent keeps its text at the left indent
                    // and puts the number in the gap. With indents 48 and -24 the text starts at
                    // 48 and the number at 24.
                    if ((pf->flags & PFLAG_BULLET) && pf->firstIndentPx < 0) rec->bulletPending = 1;
                    else indent += pf->firstIndentPx;
                }
                // Includes a hanging indent, so that the box also encloses a first line that
                // starts further left.
                int boxStart = left + frame.spaceLeft + pf->leftIndentPx + std::min(pf->firstIndentPx, 0);
                int wrapWidth = GetWrapWidth(rec, L, -1);
                rec->paraBoxLeft = boxStart - twips50;
                rec->paraBoxRight = wrapWidth + frame.spaceLeft + left + twips50 - pf->rightIndentPx;
                if ((pf->flags & PFLAG_BOX_ALL) && rl->paraFrame == 0) CollectLineParaFlags(rec, L);
                if (!rec->pageMode && rl->info && (rl->info->flags & LINFO_CELL_END)) rec->paraBoxSides |= 0x2;
                paraBackground = pf->shading != 0 || pf->bkColor != COLOR_NONE;
                if (pf->flags & (PFLAG_CENTER | PFLAG_RIGHT)) {
                    int free = wrapWidth + frame.spaceLeft - indent - pf->rightIndentPx - GetLineWidth(rec, L, 0, 1);
                    if (free > 0) indent += (pf->flags & PFLAG_RIGHT) ? free : free / 2;
                }
            }
            int skip = GetLineFrameSkip(rec, L, 1);
            // The row moves down past a frame in its way; rowTop is corrected to the place where
            // the text really starts.
            if (skip > 0) {
                ClearRect(rec, dc, left, y, right, skip, 0);
                y += skip;
                rec->rowTop[n] = y;
            }
            rec->rowIndentX[n] = indent;
            rec->rowHeight[n] = h;
            GetParaSpacing(rec, L, h, &rec->rowSpaceBefore, &rec->rowSpaceAfter, 1);
            int next;
            if (!rec->pageMode) {
                next = y + h + rec->rowSpaceBefore + rec->rowSpaceAfter;
            } else {
                next = y + GetScrLineHeight(rec, L, 0);
                // In page mode the layout fixes the full row height and the surplus goes above the
                // text. For a height of 30, font height 16 and spacing 4 and 2, the offset is 8
                // and h grows to 24.
                rec->rowTextOffset = std::max(next - y - h - rec->rowSpaceBefore - rec->rowSpaceAfter, 0);
                h = std::max(next - y - rec->rowSpaceBefore - rec->rowSpaceAfter, 0);
            }
            // The row does not fit. If more than a quarter inch is left it is still drawn, cut
            // off, but only once; otherwise the remainder is cleared. The first row is exempt, so
            // a very tall line still shows.
            if (next > bottom && i > 0) {
                if (bottom - y <= rec->resY / 4 || overflowed) {
                    if (!rec->pageMode) rec->winHeightRows = i + 1;
                    ClearRect(rec, dc, left, y, right, bottom - y + (bottom == ViewBottom(rec) ? 1 : 0), 0);
                    break;
                }
                overflowed = true;
            }
            // Both the bottom of this row and the top of the next one.
            rec->rowTop[n + 1] = next;
            if (rec->flags2 & FLAG2_SEGMENT_PAINT_OPTION) ClearRect(rec, dc, left, y, right, next - y, 0);
            // A partial repaint does not reach the frame's real end, so it must not move
            // lastPainted.
            if (!partial) frame.lastPainted = L;
            if (L == rec->curLine) rec->curLineY = y - rec->winOrgY;
            // Replaces the sides collected above instead of adding to them.
            if (EndsPageSoftly(rec, L, rl)) rec->paraBoxSides = 0x2;

            const char* text = nullptr;
            bool endMark = false;
            int count = PrepareText(rec, L, rl, &text, &endMark);
            int hb, he;
            // Has to follow PrepareText and run for each row, since it may also set
            // paintingHilight.
            HighlightRange(rec, sel, L, count, &hb, &he);
            const int rowBottom = next;
            rec->paintX = left + indent;
            if (indent > 0) FillIndent(rec, dc, left, y, rowBottom, sel.type == SEL_LINE_BLOCK && hb == 0, pf, paraBackground);
            if (rec->bulletPending) {
                rec->bulletX = rec->paintX + pf->firstIndentPx;
                DrawParaNumber(rec, rec->hdcWindow, dc, L, rl->para, rec->bulletX, y + rec->rowSpaceBefore, base);
            }
            // Starts the text's tab and justification counting afresh after the paragraph number
            // was drawn.
            rec->paintTabIndex = rec->paintJustifyIndex = 0;
            rec->shadePercent = pf->shading;
            rec->paraBkColor = pf->bkColor;

            // PaintLine may fill the rest of the row itself, unless a paragraph background or a
            // section mark needs that space handled below.
            bool lastFills = !(paraBackground || endMark);
            if (hb < 0) {
                PaintLine(rec, dc, 0, y, h, base, text, count, L, lastFills, 'T');
            } else {
                // Three pieces: before, inside and after the highlight. With 20 characters and a
                // highlight of [5, 12) they are 0 to 5, 5 to 12 and 12 to 20. Pieces starting
                // beyond the view's right edge are skipped.
                int h0 = std::min(hb, count);
                PaintLine(rec, dc, 0, y, h, base, text, h0, L, 0, 'T');
                if (rec->paintX < ViewRight(rec) && he > 0) {
                    int e = std::min(he, count);
                    // For a line block the highlight extends over the empty rest of the row, not
                    // just the characters.
                    bool lineBlockToEnd = sel.type == SEL_LINE_BLOCK && he >= count && lastFills;
                    PaintLine(rec, dc, h0, y, h, base, text ? text + h0 : nullptr, e - h0, L, lineBlockToEnd, 'H');
                }
                if (rec->paintX < ViewRight(rec)) {
                    // May leave zero characters; the call still matters because lastFills asks for
                    // the rest of the row.
                    int s = std::clamp(he, 0, count);
                    PaintLine(rec, dc, s, y, h, base, text ? text + s : nullptr, count - s, L, lastFills, 'T');
                }
            }
            rec->paintingHilight = 0;
            if (paraBackground && rec->paintX < right) {
                // Shaded up to the box's right edge; the shading is then switched off and the
                // remainder filled plainly.
                ClearRect(rec, dc, rec->paintX, y, std::max(rec->paintX, rec->paraBoxRight), rowBottom - y, 0);
                rec->shadePercent = 0;
                rec->paraBkColor = COLOR_NONE;
                int from = std::max(rec->paintX, rec->paraBoxRight);
                ClearRect(rec, dc, from, y, std::max(from, std::min(right, ViewRight(rec))), rowBottom - y, 0);
            } else if (endMark) {
                int from = rec->paintX;
                int to = std::max(from, std::min(right, ViewRight(rec)));
                ClearRect(rec, dc, from, y, to, rowBottom - y, 0);
                if ((unsigned char)rl->text[rl->len - 1] == CHAR_SECTION_BREAK) {
                    SelectFontId(rec, dc, 0, 'T');
                    DrawBreakLabel(rec, dc, MessageText(MSG_LABEL_SECTION_BREAK), from, (y + rowBottom) / 2, to - from,
                                   nullptr);
                }
            }
            rec->paintX = right;
        }
    }
    // Borders come after the text, so that row fills cannot cover them.
    if (frame.borderSides && !(frame.flags & TFRAME_FIXED_SIZE)) {
        RECT box = {frame.screenX, frame.y, frame.screenX + frame.width, frame.y + frame.height};
        if (rec->htmlMode && frame.cell) {
            const int widths[4] = {frame.borderTop, frame.borderBottom, frame.borderLeft, frame.borderRight};
            Draw3DCell(rec, dc, frame.cell, box.left, box.top, box.right, box.bottom, widths);
        } else {
            // The bits are 1 top, 2 bottom, 4 left and 8 right. Bottom and right lines sit one
            // pixel inside, because those edges of the box are exclusive.
            if (frame.borderSides & 1) DrawCellBorderSide(rec, dc, box.left, box.top, box.right, box.top, frame.borderTop, 1);
            if (frame.borderSides & 2)
                DrawCellBorderSide(rec, dc, box.left, box.bottom - 1, box.right, box.bottom - 1, frame.borderBottom, 2);
            if (frame.borderSides & 4)
                DrawCellBorderSide(rec, dc, box.left, box.top, box.left, box.bottom, frame.borderLeft, 4);
            if (frame.borderSides & 8)
                DrawCellBorderSide(rec, dc, box.right - 1, box.top, box.right - 1, box.bottom, frame.borderRight, 8);
        }
    }
    ResetFrameState(rec);
    // Undoes the temporary switch-off for a selected picture.
    rec->hilightType = savedHilight;
    return 1;
}
