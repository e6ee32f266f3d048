/*
 * Draws laid-out pages onto a DC. PrintPages builds the frames of a page, has DrawCellShading
 * paint their background and borders, and passes the lines to PrintFrameLine, which finds metrics
 * and alignment; PrintTextRun cuts a line into segments and PrintOneSegment puts them out. They
 * share state in the instance record: PrintFrameLine sets the shading and box fields that
 * PrintTextRun reads and clears, and the three printBkColor fields tell PrintOneSegment what lies
 * behind automatic text. GetPrintArea has to run first, as tab positions count from the left
 * offset it stores. PrintPages leaves the last page open for its caller to end.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "format/char_widths.h"
#include "format/sections.h"
#include "print/print.h"
#include "ui/dialog_ids.h"

// Pages drawn in printer pixels onto a printer DC, a preview DC mapped onto
// printer pixels, or a metafile DC of merge printing.

namespace {

PageEndHook gPageEndHook = nullptr;  // a test seam, set before any control prints

constexpr int LINE_BUF = 301;  // a line holds at most 300 characters

// A packed line has one format id for all its characters; other lines have an id per character,
// and 0 serves when that array is missing.
int FormatIdOf(const LineRecord* rl, int i) {
    if (IsPackedFormat(rl)) return rl->cfmt.packed.id;
    return rl->cfmt.ids ? rl->cfmt.ids[i] : 0;
}

bool ValidFont(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts;
}

const ParaFormat* ParaOf(InstanceRecord* rec, int paraId) {
    if (!rec->paraTable || paraId < 0 || paraId > rec->paraCount) return nullptr;
    return &rec->paraTable[paraId];
}

bool IsDisplayDC(HDC dc) { return dc && GetDeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }

// Printable-area offset of the reference printer; none on a display.
POINT PrintableOffset(InstanceRecord* rec) {
    POINT pt = {0, 0};
    HDC dc = rec->hdcPrinter;
    if (!dc || IsDisplayDC(dc)) return pt;
    // A driver that does not support the escape returns 0 or less, and the offset then counts as
    // none.
    if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &pt) <= 0) pt.x = pt.y = 0;
    return pt;
}

// There are 1440 twips to an inch, so 720 twips at 600 dpi are 300 pixels.
int Px(InstanceRecord* rec, int twips) { return MulDiv(twips, rec->printerResX, 1440); }
int PxY(InstanceRecord* rec, int twips) { return MulDiv(twips, rec->printerResY, 1440); }

// FillRect leaves out the right and bottom edges, so rectangles that share an edge do not overlap.
// Without a brush nothing is drawn.
void FillRectColour(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
    RECT r = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void BlackLine(HDC dc, int x1, int y1, int x2, int y2) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
}

int SectionOfPage(InstanceRecord* rec, int page) {
    if (!rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
    int s = GetLineSect(rec, rec->pageTable[page].firstLine);
    // A section out of range becomes 0, so that PrintPages can index sectionTable with the result.
    return (s >= 0 && s < rec->sectionCount) ? s : 0;
}

}  // namespace

PageEndHook SetPageEndHook(PageEndHook hook) {
    PageEndHook previous = gPageEndHook;
    gPageEndHook = hook;
    // The previous hook is returned so that a test can put it back.
    return previous;
}

int GetPrintArea(InstanceRecord* rec, int line, int* width, int* height, int* left, int* top, int* bottom) {
    int s = rec->sectionTable ? GetLineSect(rec, line) : 0;
    float pageW = rec->pageWidth, pageH = rec->pageHeight;
    // Margins of one inch serve when the line has no valid section.
    float lm = 1, rm = 1, tm = 1, bm = 1;
    if (rec->sectionTable && s >= 0 && s < rec->sectionCount) {
        const SectionRecord& sr = rec->sectionTable[s];
        lm = sr.leftMargin, rm = sr.rightMargin, tm = sr.topMargin, bm = sr.bottomMargin;
        // A section's own page size goes before the control's when it is set.
        if (rec->sectionLinksTable && rec->sectionLinksTable[s].pageWidth > 0) {
            pageW = rec->sectionLinksTable[s].pageWidth;
            pageH = rec->sectionLinksTable[s].pageHeight;
        }
    }
    // Device coordinates start at the printable area, not at the edge of the paper. On an 8.5 inch
    // page at 600 dpi with margins of 1 inch, the width is 3900; with an offset of 150 pixels,
    // left is 600 - 150 = 450.
    POINT off = PrintableOffset(rec);
    *width = int((pageW - lm - rm) * float(rec->printerResX));
    *height = int((pageH - tm - bm) * float(rec->printerResY));
    *left = int(lm * float(rec->printerResX)) - off.x;
    *top = int(tm * float(rec->printerResY)) - off.y;
    *bottom = *top + *height;
    // GetTabAdvance counts its default tab stops from this value, so it must be set before lines
    // are printed.
    rec->printLeftOffset = *left;
    return 1;
}

int EndPrintPage(InstanceRecord* rec, HDC hdc) {
    NoteCall(__func__);
    // The hook runs while the page is still open, so it can still reach the page's content.
    if (gPageEndHook) gPageEndHook(rec);
    int result = EndPage(hdc);
    if (gAbortDialog || rec->hAbortDialog) {
        // The control's own dialog goes before the shared one.
        HWND box = rec->hAbortDialog ? rec->hAbortDialog : gAbortDialog;
        char text[16];
        // curPage counts from 0 and names the page that just ended, so the next page's number is
        // curPage + 2: after page index 0 the box shows 2.
        snprintf(text, sizeof text, "%u", unsigned(rec->curPage + 2));
        SetDlgItemTextA(box, ABORT_PAGE_FIELD, text);
    }
    // The failure is recorded rather than returned: the result is 1 either way, and PrintPages
    // tests printAborted after the call.
    if (result < 0) rec->printAborted = 1;
    return 1;
}

int GetTabAdvance(InstanceRecord* rec, int x, int tabIndex, const LineInfo* info) {
    int advance;
    // The widths from the layout are used as long as they cover this tab, so that the printed line
    // matches its wrapping. Other tabs go to the next stop of an even grid.
    if (rec->wordWrap && info && tabIndex >= 0 && info->tabCount > tabIndex && tabIndex < LINE_TAB_WIDTHS) {
        advance = info->tabWidth[tabIndex];
    } else {
        // A width that rounds to no pixel still steps: a step of 0 would divide by zero.
        int tabTwips = rec->defaultTabWidth > 0 ? rec->defaultTabWidth : 720;
        int step = std::max(1, MulDiv(tabTwips, rec->printerResX, 1440));
        int rel = x - rec->printLeftOffset;
        // The division rounds down for positions left of the origin too. With a step of 300, rel
        // 450 gives q = 1 and an advance of 150, while rel -100 gives q = -1 and an advance of
        // 100, up to the origin. A position right on a stop moves a full step.
        int q = rel >= 0 ? rel / step : -((-rel + step - 1) / step);
        advance = (q + 1) * step + rec->printLeftOffset - x;
    }
    return advance < 0 ? 0 : advance;
}

int FitSegmentWidth(InstanceRecord* rec, const char* text, const uint16_t* ids, const uint8_t* lead, int start,
                    int end, int width) {
    int count = 0, sum = 0;
    // end is inclusive, and the character that crosses the limit is still counted: with a width of
    // 10 and characters of 6, the loop stops after two. A tab is measured from the sum so far, on
    // the default grid.
    for (int i = start; width > 0 && i <= end; ++i) {
        int w = text[i] == CHAR_TAB ? GetTabAdvance(rec, sum, 0, nullptr)
                                    : GetFontCharWidth(rec, ids ? ids[i] : 0, 1, uint8_t(text[i]), lead ? lead[i] : 0);
        ++count;
        sum += w;
        width -= w;
    }
    // A piece takes at least one character, or a width the margins left at
    // nothing would cut empty pieces for ever.
    return (count == 0 && start <= end) ? 1 : count;
}

int FillShading(InstanceRecord* rec, HDC hdc, int frame, int left, int right, int top, int height) {
    rec->printBkColor2 = COLOR_NONE;
    COLORREF colour;
    if (rec->paraBkColor == COLOR_NONE && rec->shadePercent != 0) {
        // shadePercent is in hundredths of a percent: 2500 gives g = 63 and a grey of 192, and
        // 10000 gives black. A paragraph colour goes before the percentage. PrintFrameLine calls
        // this when one of the two is set.
        int g = rec->shadePercent * 255 / 10000;
        colour = g > 255 ? RGB(0, 0, 0) : RGB(255 - g, 255 - g, 255 - g);
    } else {
        colour = rec->paraBkColor;
    }
    FillRectColour(hdc, left, top, right, top + height, colour);
    // Automatic text reads this to contrast with the shading.
    rec->printBkColor2 = colour;
    return 1;
}

int FillCellBorderSide(InstanceRecord* rec, HDC hdc, int frame, int side, int x, int y) {
    const TextFrame& f = rec->textFrameTable[frame];
    // Sides are numbered 0 top, 1 bottom, 2 left and 3 right. The top and bottom are thick in the
    // vertical direction and use that resolution; the others use the horizontal one.
    int twips = side == 0 ? f.borderTop : side == 1 ? f.borderBottom : side == 2 ? f.borderLeft : f.borderRight;
    int b = side < 2 ? PxY(rec, twips) : Px(rec, twips);
    if (rec->printPreview && twips > 0) {
        // A border that would vanish at the screen's scale keeps a device pixel.
        POINT p[2] = {{0, 0}, {1000, 1000}};
        LPtoDP(hdc, p, 2);
        int devPerK = side < 2 ? p[1].y - p[0].y : p[1].x - p[0].x;  // device pixels per 1000 units
        // Rounded up, this is the number of logical units that covers a device pixel. For a
        // preview of 160 device pixels per 1000 units it is 7, and the 5/4 makes that 8. A scale
        // of 0 or less falls back to 1.
        int onePx = devPerK > 0 ? (1000 + devPerK - 1) / devPerK : 1;
        if (f.cell <= 0) {
            b = std::max(b, onePx * 5 / 4);
        } else if (MulDiv(b, devPerK, 1000) == 0) {
            // An edge shared by two cells may be widened from one of them: the bottom gives way to
            // an aligned cell below and the right to the next cell, whose own top or left side can
            // be widened instead.
            bool widen = side == 0 || side == 2;
            if (side == 1) widen = GetAlignedNeighbourCell(rec, f.cell, 1) < 1;
            if (side == 3 && rec->cellTable && f.cell < rec->cellCount) widen = rec->cellTable[f.cell].nextCell < 1;
            if (widen) b = onePx * 5 / 4;
        }
    }
    if (b <= 0) return 1;
    switch (side) {
        case 0: FillRectColour(hdc, x, y, x + f.width, y + b, 0); break;
        case 1: FillRectColour(hdc, x, y + f.height - b, x + f.width, y + f.height, 0); break;
        // The vertical sides reach one unit further right than their thickness, so the right side
        // covers the first unit past the frame.
        case 2: FillRectColour(hdc, x, y, x + b + 1, y + f.height, 0); break;
        default: FillRectColour(hdc, x + f.width - b, y, x + f.width + 1, y + f.height, 0); break;
    }
    return 1;
}

int DrawCellShading(InstanceRecord* rec, HDC hdc, int frame, int x, int y) {
    const TextFrame& f = rec->textFrameTable[frame];
    COLORREF fill = COLOR_NONE;
    // Frame 0 means none, and an index outside the table is treated the same way.
    const ParaFrame* pf = (f.paraFrame > 0 && rec->paraFrameTable && f.paraFrame < rec->maxParaFrames)
                              ? &rec->paraFrameTable[f.paraFrame] : nullptr;
    if (pf && (pf->flags & PFRAME_TEXT_BOX)) {
        if (pf->filled >= 1 && pf->fillColor != COLOR_NONE) fill = pf->fillColor;
    } else {
        fill = f.bkColor;
        // The shading percentage counts when the cell has no colour of its own. Here it is in
        // whole percents: 25 gives 255 - 63 = 192, and anything over 100 is black.
        if (fill == COLOR_NONE && !(f.flags & TFRAME_CELL_BK_COLOR) && f.shading > 0) {
            int v = f.shading > 100 ? 0 : 255 - f.shading * 255 / 100;
            fill = RGB(v, v, v);
        }
    }
    if (fill != COLOR_NONE) FillRectColour(hdc, x, y, x + f.width, y + f.height, fill);
    // Kept for automatic text in this frame; COLOR_NONE says that the frame has no fill.
    rec->printBkColor3 = fill;
    static const uint32_t kSides[4] = {1, 2, 4, 8};
    // The borders come after the fill, which would otherwise cover them. The masks stand in the
    // order of FillCellBorderSide's side numbers.
    for (int side = 0; side < 4; ++side)
        if (f.borderSides & kSides[side]) FillCellBorderSide(rec, hdc, frame, side, x, y);
    return 1;
}

int PrintOneSegment(InstanceRecord* rec, HDC outDC, HDC refDC, int formatId, int x, int y, const char* text,
                    const uint8_t* lead, int count, int ascent, int extLeading) {
    if (count <= 0 || !ValidFont(rec, formatId)) return 1;
    const FontEntry& font = rec->fontTable[formatId];
    // Fonts of different size share the line's baseline: in a line of ascent 20, a font of ascent
    // 12 starts 8 pixels lower.
    int t = y + extLeading + ascent - font.ascent;
    // A picture sits in the text as a font entry whose first width is the picture's width, so the
    // same format id leads to PrintPicture.
    if (font.style & CSTYLE_PICTURE) {
        int w = font.widths ? font.widths[0] : 0;
        return PrintPicture(rec, outDC, refDC, formatId, x, t, w, font.height, count);
    }
    if (IsHiddenFont(rec, formatId)) return 1;
    // Runs of one font follow each other: the font stays selected between them
    // (the job selects the stock font at its end).
    if (font.hFont && GetCurrentObject(outDC, OBJ_FONT) != font.hFont) SelectObject(outDC, font.hFont);
    if (GetBkMode(outDC) != TRANSPARENT) SetBkMode(outDC, TRANSPARENT);
    COLORREF colour = font.textColor;
    if (colour == COLOR_AUTO_TEXT) {
        COLORREF bk = 0xFFFFFF;
        // The nearest background wins: the character's, then the paragraph's, then the frame's.
        // White stands for the paper when none is set.
        for (COLORREF c : {rec->printBkColor1, rec->printBkColor2, rec->printBkColor3})
            if (c != COLOR_NONE) { bk = c; break; }
        colour = bk ^ 0xFFFFFF;
        // The inverse of a middle grey is that grey: the text would vanish
        // into its shading, so it takes black or white by the brightness.
        auto gap = [](COLORREF a, COLORREF b, int shift) {
            return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        };
        // For a grey of 128 the inverse is 127, a gap of 1, so the brightness decides; 128 gives
        // black text. White paper has a gap of 255 and keeps its inverse, black.
        if (std::max({gap(colour, bk, 0), gap(colour, bk, 8), gap(colour, bk, 16)}) < 96) {
            int luma = (int(GetRValue(bk)) * 30 + int(GetGValue(bk)) * 59 + int(GetBValue(bk)) * 11) / 100;
            colour = luma >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
        }
    }
    if (rec->shadePercent) {
        int g = std::min(255, MulDiv(rec->shadePercent, 255, 10000));
        // Text in the colour of font entry 0 is shifted by the strength of the shading: under full
        // shading g is 255 and black becomes white.
        if (rec->fontTable && colour == rec->fontTable[0].textColor) colour ^= RGB(g, g, g);
    }
    if (GetTextColor(outDC) != colour) SetTextColor(outDC, colour);

    char chars[LINE_BUF];
    uint8_t leads[LINE_BUF];
    // The arrays below hold LINE_BUF characters, so a longer count is cut to 300.
    count = std::min(count, LINE_BUF - 1);
    for (int i = 0; i < count; ++i) {
        unsigned char c = uint8_t(text[i]);
        // Non-breaking spaces, non-breaking dashes and optional hyphens are codes of the document
        // and are replaced by the characters that a font can show.
        chars[i] = c == CHAR_NB_SPACE ? ' ' : (c == CHAR_NB_DASH || c == CHAR_OPTIONAL_HYPHEN) ? '-' : char(c);
        leads[i] = lead ? lead[i] : 0;
    }
    // Every character may bring a lead byte: twice the characters and the terminator.
    char bytes[2 * LINE_BUF + 1];
    int byteCount = 0;
    for (int i = 0; i < count; ++i) {
        // A lead byte goes in front of its character, so 3 characters with 2 lead bytes become 5
        // bytes. From here on byteCount, not count, is the length.
        if (leads[i]) bytes[byteCount++] = char(leads[i]);
        bytes[byteCount++] = chars[i];
    }
    bytes[byteCount] = '\0';
    // A line's segment has at most 2 x 300 bytes: the widths fit a fixed array,
    // which a page of many segments would otherwise allocate and free each time.
    int widths[2 * LINE_BUF + 1];
    GetCharWidthsDbcs(rec, widths, formatId, bytes, byteCount, chars, leads, count);
    // Passing the widths makes outDC space the characters as measured here, so a preview or
    // metafile keeps the printer's spacing.
    ExtTextOutA(outDC, x, t + font.baseOffset, 0, nullptr, bytes, UINT(byteCount), widths);
    if (font.style & (CSTYLE_UNDERLINE | CSTYLE_DOUBLE_UNDERLINE)) {
        // The line is half a point thick and at least one pixel: at 600 dpi a point rounds to 8
        // pixels, so p is 4.
        int p = std::max(1, MulDiv(1, rec->printerResY, 72) / 2);
        int uy = t + font.ascent + p;
        if (font.style & CSTYLE_UNDERLINE) uy += p;
        // Measured on the reference DC with the entry's font.
        HDC measureDC = refDC ? refDC : outDC;
        // On a separate reference DC the font has to be selected to measure with it, and the old
        // one is put back. When both are the same DC, the font is already in place.
        HGDIOBJ previous = (measureDC != outDC && font.hFont) ? SelectObject(measureDC, font.hFont) : nullptr;
        int len = GetTextWidth(measureDC, bytes, byteCount);
        if (previous) SelectObject(measureDC, previous);
        HPEN pen = CreatePen(PS_SOLID, p, font.textColor == COLOR_AUTO_TEXT ? colour : font.textColor);
        HGDIOBJ old = pen ? SelectObject(outDC, pen) : nullptr;
        MoveToEx(outDC, x, uy, nullptr);
        LineTo(outDC, x + len, uy);
        // The second line is for double underlining. If both styles are set, the single line wins,
        // placed p lower.
        if (!(font.style & CSTYLE_UNDERLINE)) {
            MoveToEx(outDC, x, uy + 2 * p, nullptr);
            LineTo(outDC, x + len, uy + 2 * p);
        }
        // A pen cannot be deleted while it is selected, so the old one goes back first.
        if (old) SelectObject(outDC, old);
        if (pen) DeleteObject(pen);
    }
    return 1;
}

int PrintTextRun(InstanceRecord* rec, HDC outDC, HDC refDC, int x, int y, const char* text, const uint16_t* ids,
                 const uint8_t* lead, int count, int height, int ascent, const LineInfo* info, int paraId, int before,
                 int after, int extLeading) {
    int yBottom = y + height;
    bool justified = info && (info->flags & LINFO_JUSTIFIED);
    bool flowJump = info && (info->flags & LINFO_FLOW_JUMP);
    // The jump was laid out in screen pixels: 96 of them at 96 dpi become 600 at a printer's 600
    // dpi.
    int jump = flowJump ? MulDiv(info->jumpWidth, rec->printerResX, std::max(1, rec->resX)) : 0;
    const ParaFormat* para = ParaOf(rec, paraId);
    // Tab set 0 means none, so ids are valid from 1 on.
    const TabSet* tabs = (para && rec->tabTable && para->tabId > 0 && para->tabId <= rec->tabCount)
                             ? &rec->tabTable[para->tabId] : nullptr;
    int t = y + before;
    int segStart = 0, segWidth = 0, spaceNo = 0, tabIndex = 0;
    int boxMargin = 0, boxLeft = 0, boxRight = 0;
    bool boxEnded = false;
    const uint8_t* marks = (info && info->charFlags) ? info->charFlags : nullptr;
    int markCount = info ? info->charFlagCount : 0;
    // charFlags may cover fewer characters than the line; the rest count as unmarked.
    auto markOf = [&](int i) -> uint8_t { return (marks && i < markCount) ? marks[i] : 0; };

    // The loop runs one step past the last character: that step has no character of its own and
    // just puts out the final segment.
    for (int i = 0; i <= count; ++i) {
        bool end = i == count;
        if (!end && i > segStart) {
            unsigned char prev = uint8_t(text[i - 1]);
            // A segment is a stretch drawn in one call. It ends where the font changes, after a
            // tab or optional hyphen, before a space in a justified line, and at the jump. A
            // justified "ab cd" thus becomes "ab" and " cd", and the extra room can go in front of
            // the second.
            end = ids[i] != ids[segStart] || prev == CHAR_TAB || prev == CHAR_OPTIONAL_HYPHEN ||
                  (justified && text[i] == ' ' && IsVisibleFont(rec, ids[i])) ||
                  (flowJump && i > 0 && i == info->jumpCol);
        }
        if (end && i > segStart) {
            int n = i - segStart;
            // A tab is not drawn as text. An optional hyphen shows just when it is the last
            // character of the line.
            int drawn = n;
            bool endsTab = text[i - 1] == CHAR_TAB;
            if (endsTab) --drawn;
            else if (text[i - 1] == CHAR_OPTIONAL_HYPHEN && i != count) --drawn;
            int e = 0;
            if (justified && text[segStart] == ' ' && IsVisibleFont(rec, ids[segStart])) {
                int nth = spaceNo++;
                if (nth >= info->justFirstSpace && nth < info->justSpaceCount) {
                    // The remainder is spread a pixel at a time from the first stretched space on.
                    // With justFirstSpace 1, justExtra 2 and justRemainder 3, the first space gets
                    // nothing, the next three get 3 and the later ones 2, up to justSpaceCount.
                    e = info->justExtra + ((nth - info->justFirstSpace) < info->justRemainder ? 1 : 0);
                }
            }
            int fid = ids[segStart];
            const FontEntry* font = ValidFont(rec, fid) ? &rec->fontTable[fid] : nullptr;
            if (drawn > 0 && font) {
                rec->printBkColor1 = font->backColor;
                // The fill includes the justification gap, so a coloured background has no holes
                // between words.
                if (font->backColor != COLOR_NONE)
                    FillRectColour(outDC, x, t, x + segWidth + e, t + height, font->backColor);
                // A picture with a frame index is not drawn with the text, and its width is left
                // out below as well.
                if (!((font->style & CSTYLE_PICTURE) && font->frameIndex > 0))
                    PrintOneSegment(rec, outDC, refDC, fid, x + e + boxMargin, t, text + segStart,
                                    lead ? lead + segStart : nullptr, drawn, ascent, extLeading);
                if (boxEnded) {
                    // One screen pixel in printer pixels, 600 / 96 = 6 for instance, sets the box
                    // in from its edges.
                    int k = rec->printerResY / std::max(1, rec->resY);
                    BlackLine(outDC, boxLeft + k, y + k, boxRight - k, y + k);
                    BlackLine(outDC, boxLeft + k, yBottom - 2 * k, boxRight - k, yBottom - 2 * k);
                    BlackLine(outDC, boxLeft + k, y + k, boxLeft + k, yBottom - 2 * k);
                    BlackLine(outDC, boxRight - k, y + k, boxRight - k, yBottom - 2 * k);
                }
            }
            boxEnded = false;
            // The margin belongs to the segment that opened with a box mark and must not shift the
            // next one.
            boxMargin = 0;
            x += segWidth + e;
            // The segment was cut at jumpCol, so the text after it starts behind the obstacle.
            if (flowJump && i == info->jumpCol) x += jump;
            if (endsTab) {
                // The tab is measured from where the text before it really ended, which on the
                // default grid decides its width.
                int w = GetTabAdvance(rec, x, tabIndex, info);
                if (font && font->backColor != COLOR_NONE) FillRectColour(outDC, x, t, x + w, t + height, font->backColor);
                // Leaders are looked up by the tab's place in the line, and tabs past the set's
                // stops have none.
                int leader = (tabs && tabIndex < tabs->count && tabIndex < MAX_TAB_STOPS) ? tabs->leader[tabIndex] : 0;
                // The tab's own font when it ends the line: there is no next character.
                int nextId = i < count ? ids[i] : fid;
                int baseOff = ValidFont(rec, nextId) ? rec->fontTable[nextId].baseOffset : 0;
                int base = t + ascent + baseOff + extLeading;
                if (leader == 1) {
                    DrawDottedLine(rec, outDC, x, base, x + w, base, RGB(0, 0, 0));
                } else if (leader == 2) {
                    HPEN pen = CreatePen(PS_DOT, 1, 0);
                    HGDIOBJ old = pen ? SelectObject(outDC, pen) : nullptr;
                    MoveToEx(outDC, x, base - 2, nullptr);
                    LineTo(outDC, x + w, base - 2);
                    if (old) SelectObject(outDC, old);
                    if (pen) DeleteObject(pen);
                } else if (leader == 4) {
                    BlackLine(outDC, x, base + 2, x + w, base + 2);
                }
                // PrintOneSegment did not see the tab character, so the underline across its gap
                // is drawn here.
                if (font && (font->style & CSTYLE_UNDERLINE)) {
                    int pt = MulDiv(1, rec->printerResY, 72);
                    BlackLine(outDC, x, base + pt, x + w, base + pt);
                }
                ++tabIndex;
                x += w;
            }
            segStart = i;
            segWidth = 0;
        }
        // text and ids have no entry at count, so the final step has to stop before they are read.
        if (end && i == count) break;
        // A tab adds nothing to segWidth, because its width is worked out when the segment ends.
        if (text[i] != CHAR_TAB) {
            uint8_t mark = markOf(i);
            // Bit 1 opens a box and bit 2 closes it, and each adds flagExtraWidthPrt of room.
            // boxLeft is taken before that room and boxRight after it, so the frame encloses both
            // margins. The text moves right just when the mark is on the segment's first
            // character.
            if (mark & 0x1) {
                segWidth += rec->flagExtraWidthPrt;
                boxLeft = x + segWidth - rec->flagExtraWidthPrt;
                if (i == segStart) boxMargin = rec->flagExtraWidthPrt;
            }
            const FontEntry* f = ValidFont(rec, ids[i]) ? &rec->fontTable[ids[i]] : nullptr;
            if (!(f && (f->style & CSTYLE_PICTURE) && f->frameIndex > 0))
                segWidth += GetFontCharWidth(rec, ids[i], 1, uint8_t(text[i]), lead ? lead[i] : 0);
            if (mark & 0x2) {
                segWidth += rec->flagExtraWidthPrt;
                boxRight = x + segWidth;
                boxEnded = true;
            }
        }
    }
    if (rec->paraBoxSides > 15) {
        int m = MulDiv(20, rec->printerResX, 72);
        RECT r = {rec->paraBoxLeft - m, y + extLeading, rec->paraBoxRight + m, yBottom + extLeading + before + after};
        DrawParaBorder(rec, outDC, r, 1);
    }
    // Cleared so that text drawn without passing through PrintFrameLine first does not take over
    // this line's shading or box.
    rec->shadePercent = 0;
    rec->paraBoxSides = 0;
    return 1;
}

namespace {

// One line of a text frame onto the page.
void PrintFrameLine(InstanceRecord* rec, HDC hdc, int frame, int line, int x, int* y, int width, bool byIndex,
                    int firstLine, int lastLine) {
    const TextFrame& f = rec->textFrameTable[frame];
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return;
    *y += GetLineFrameSkip(rec, line, 0);
    const LineInfo* info = rl->info;
    // Page and column breaks and empty lines draw nothing and take no height.
    if ((info && (info->flags & (LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK))) || rl->len == 0 || rl->height == 0) return;
    const ParaFormat* para = ParaOf(rec, rl->para);
    if (!para) return;
    int right = Px(rec, para->rightIndent);
    int s = Px(rec, para->leftIndent) + f.spaceLeft;
    const LineRecord* prev = line > 0 ? LineAt(rec, line - 1) : nullptr;
    bool paraFirst = line == 0 || !prev || (prev->flags & (LFLAG_PARA_END | LFLAG_BREAK_END));
    bool bullet = (para->flags & PFLAG_BULLET) != 0;
    // A bullet with a hanging indent keeps its text at the left indent: with a left indent of 720
    // and a first indent of -360, the text starts at 720 twips and the number at 360.
    if (paraFirst && !(bullet && para->firstIndent <= 0)) s += Px(rec, para->firstIndent);
    bool drawBullet = paraFirst && bullet && para->firstIndent < 0;

    rec->shadePercent = para->shading;
    rec->paraBkColor = para->bkColor;
    rec->paraBoxLeft = rec->paraBoxRight = rec->paraBoxSides = 0;
    if ((para->flags & PFLAG_BOX_ALL) && rl->paraFrame <= 0) {
        uint32_t sides = 0;
        // Lines of one border group share a box, so the top is drawn at the first line of the
        // group or frame, and the bottom in the same way at the last.
        if ((para->flags & PFLAG_BOX_TOP) && (line == f.firstLine || !IsSameBorderGroup(rec, line - 1, line))) sides |= 0x10;
        if ((para->flags & PFLAG_BOX_BOTTOM) && (line >= f.lastLine || !IsSameBorderGroup(rec, line + 1, line))) sides |= 0x20;
        sides |= para->flags & (PFLAG_BOX_LEFT | PFLAG_BOX_RIGHT | PFLAG_BOX_DOUBLE | PFLAG_BOX_THICK);
        rec->paraBoxSides = int(sides);
    }
    // The box edges also bound the paragraph's shading.
    int d = (rl->flags & LFLAG_PCT_WIDTH) ? -25 : 50;
    rec->paraBoxLeft = x + Px(rec, para->leftIndent - d) + (para->firstIndent < 0 ? Px(rec, para->firstIndent) : 0);
    rec->paraBoxRight = x + width - Px(rec, para->rightIndent - d);

    int len = std::min(rl->len, LINE_BUF - 1);
    if (rl->flags & LFLAG_BEFORE_SECTION) len = std::max(0, len - 1);
    // measured is the length that counts for alignment. The closing mark and trailing blanks are
    // left out, so right-aligned text ends at its last visible character.
    int measured = len;
    if (measured > 0) {
        unsigned char last = uint8_t(rl->text[measured - 1]);
        if (last == rec->paraChar || last == CHAR_CELL_END || last == CHAR_ROW_END || last == CHAR_COLUMN_BREAK ||
            last == CHAR_SECTION_BREAK || last == CHAR_LINE_BREAK)
            --measured;
    }
    while (measured > 0 && (rl->text[measured - 1] == ' ' || rl->text[measured - 1] == CHAR_TAB)) --measured;

    // Line metrics over the fonts of its visible characters.
    int ascent = 0, descent = 0, leading = 0;
    // The paragraph mark does not affect the line's height unless it is the only character.
    int metricLen = (LineEndsParagraph(rec, line) && len > 1) ? len - 1 : len;
    bool anyVisible = false;
    for (int i = 0; i < metricLen; ++i) {
        char c = rl->text[i];
        if (c == ' ' || c == CHAR_TAB) continue;
        int id = FormatIdOf(rl, i);
        if (!ValidFont(rec, id)) continue;
        const FontEntry& fe = rec->fontTable[id];
        anyVisible = true;
        ascent = std::max(ascent, fe.ascent);
        descent = std::max(descent, fe.height - fe.ascent);
        leading = std::max(leading, fe.extLeading);
    }
    // A line of blanks alone takes the metrics of its last counted character.
    if (!anyVisible && metricLen > 0) {
        int id = FormatIdOf(rl, metricLen - 1);
        if (ValidFont(rec, id)) {
            const FontEntry& fe = rec->fontTable[id];
            ascent = fe.ascent, descent = fe.height - fe.ascent, leading = fe.extLeading;
            // An entry with a height but no text metrics would give the line no height, so font
            // entry 0 stands in.
            if (ascent == 0 && descent == 0 && leading == 0 && fe.height > 0 && rec->fontTable) {
                const FontEntry& f0 = rec->fontTable[0];
                ascent = f0.ascent, descent = f0.height - f0.ascent, leading = f0.extLeading;
            }
        }
    }
    int height = ascent + descent + leading;
    // The sum starts at the indent, so measuredEnd is the right end of the text, not its width.
    int measuredEnd = s;
    int tabNo = 0;
    for (int i = 0; i < measured; ++i) {
        char c = rl->text[i];
        if (c == CHAR_TAB) {
            // These are the widths from the layout, which PrintTextRun uses too, so the measured
            // end agrees with the drawn one.
            if (info && tabNo < info->tabCount && tabNo < LINE_TAB_WIDTHS) measuredEnd += info->tabWidth[tabNo];
            ++tabNo;
            continue;
        }
        measuredEnd += GetFontCharWidth(rec, FormatIdOf(rl, i), 1, uint8_t(c), rl->lead ? rl->lead[i] : 0);
        if (info && info->charFlags && i < info->charFlagCount) {
            if (info->charFlags[i] & 0x1) measuredEnd += rec->flagExtraWidthPrt;
            if (info->charFlags[i] & 0x2) measuredEnd += rec->flagExtraWidthPrt;
        }
    }

    char chars[LINE_BUF];
    uint16_t ids[LINE_BUF];
    // The closing mark is not printed, but trailing blanks are, unlike in measured: a background
    // colour or underline can run over them.
    int bufLen = len;
    if (bufLen > 0) {
        unsigned char last = uint8_t(rl->text[bufLen - 1]);
        if (last == rec->paraChar || last == CHAR_CELL_END || last == CHAR_LINE_BREAK || last == CHAR_COLUMN_BREAK ||
            last == CHAR_ROW_END)
            --bufLen;
    }
    for (int i = 0; i < bufLen; ++i) {
        chars[i] = rl->text[i];
        ids[i] = uint16_t(FormatIdOf(rl, i));
        // The lead bytes go into a buffer of the record that the next line overwrites.
        rec->leadByteBuf[i] = rl->lead ? rl->lead[i] : 0;
    }

    int u = 0;
    if (bufLen > 0) {
        // With a width of 1000, no right indent, an indent of 100 and 500 of text, measuredEnd is
        // 600 and u is 200: the text runs from 300 to 800, with 200 free on both sides.
        if (para->flags & PFLAG_CENTER) u = (width - right - f.spaceRight - measuredEnd) / 2;
        else if (para->flags & PFLAG_RIGHT) u = width - right - f.spaceRight - measuredEnd;
    }
    // A jump at column 0 comes before the first segment, where PrintTextRun does not add it, so it
    // becomes the least indent of the line. Without a jump j is 0, which keeps text too wide for
    // its space from starting left of its indent.
    int j = (info && (info->flags & LINFO_FLOW_JUMP) && info->jumpCol == 0)
                ? MulDiv(info->jumpWidth, rec->printerResX, std::max(1, rec->resX)) : 0;
    u = std::max(u, j);

    int before = 0, after = 0;
    GetParaSpacing(rec, line, height, &before, &after, 0);
    bool hdrFtr = (para->flags & PFLAG_HDRFTR_MASK) != 0;
    // Lines outside the range are not drawn but still move y at the end, so the others keep their
    // place on the page. Headers and footers are printed whatever the range, and a page chosen by
    // index is printed whole.
    if ((line >= firstLine && line <= lastLine) || byIndex || hdrFtr) {
        if (para->shading || para->bkColor != COLOR_NONE) {
            // Where the box has a bottom side, the shading stops a point short of it, 8 pixels at
            // 600 dpi.
            int b = (rec->paraBoxSides & 0x20) ? MulDiv(1, rec->printerResY, 72) : 0;
            FillShading(rec, rec->outputDC ? rec->outputDC : hdc, frame, rec->paraBoxLeft, rec->paraBoxRight,
                        *y + leading, height + leading + before + after - b);
        } else {
            // Without this, automatic text would still contrast with the shading of an earlier
            // paragraph.
            rec->printBkColor2 = COLOR_NONE;
        }
        // outputDC is drawn on when it is set, and hdc then serves for measuring alone.
        PrintTextRun(rec, rec->outputDC ? rec->outputDC : hdc, hdc, x + s + u, *y, chars, ids, rec->leadByteBuf, bufLen,
                     height, ascent, info, rl->para, before, after, leading);
        if (drawBullet)
            DrawParaNumber(rec, hdc, rec->outputDC ? rec->outputDC : hdc, line, rl->para,
                           x + s + u + Px(rec, para->firstIndent), *y + before, ascent);
    }
    *y += height + before + after;
}

}  // namespace

// Prints the pages that hold firstLine to lastLine, or, when firstLine is negative, the one page
// whose index is lastLine. It returns the lowest y that text reached, and 0 when there is nothing
// to print.
int PrintPages(InstanceRecord* rec, HDC hdc, int firstLine, int lastLine, int copiesPerPage) {
    NoteCall(__func__);
    if (copiesPerPage < 1) copiesPerPage = 1;
    if (!rec->pageTable || rec->pageCount <= 0 || !rec->textFrameTable) return 0;
    bool byIndex = firstLine < 0;
    int firstPage, lastPage;
    if (byIndex) {
        if (lastLine < 0 || lastLine >= rec->pageCount) return 0;
        firstPage = lastPage = lastLine;
    } else {
        auto pageOf = [&](int line) {
            int p = 0;
            for (int k = 0; k < rec->pageCount; ++k)
                if (rec->pageTable[k].firstLine <= line) p = k;
            return p;
        };
        firstPage = pageOf(firstLine);
        // The page of a lastLine before firstLine is raised to the first page, so at least one
        // page is printed.
        lastPage = std::max(firstPage, pageOf(lastLine));
    }
    bool display = IsDisplayDC(hdc);
    // A display has no unprintable edge, so nothing is taken off the margins there.
    POINT off = display ? POINT{0, 0} : PrintableOffset(rec);
    int yReached = 0;
    int previousSection = -1;
    HDC out = rec->outputDC ? rec->outputDC : hdc;
    for (int page = firstPage; page <= lastPage; ++page) {
        for (int copy = 0; copy < copiesPerPage; ++copy) {
            rec->curPage = page;
            CreateFrames(rec, 1, page, page);
            int sect = SectionOfPage(rec, page);
            // Paper changes go before StartPage, because ResetDC is not allowed inside a page. A
            // display has neither paper settings nor pages to start.
            if (!display) {
                if (rec->wordWrap && rec->devMode && rec->sectionTable) {
                    const SectionRecord& sr = rec->sectionTable[sect];
                    bool stored = false;
                    if (sr.orient > 0 && sr.orient != rec->devMode->dmOrientation) {
                        rec->devMode->dmOrientation = short(sr.orient);
                        rec->devMode->dmFields |= DM_ORIENTATION;
                        rec->orientation = sr.orient;
                        stored = true;
                    }
                    int bin = (page == 0 || sect != previousSection) ? sr.firstPageBin : sr.otherPageBin;
                    if (bin == 0) bin = DMBIN_AUTO;
                    // A bin other than automatic is sent again even when unchanged; an automatic
                    // one is sent when it differs from the current setting.
                    if (rec->devMode->dmDefaultSource != bin || bin != DMBIN_AUTO) {
                        rec->devMode->dmDefaultSource = short(bin);
                        stored = true;
                    }
                    if (stored) ResetDCA(hdc, rec->devMode);
                }
                StartPage(hdc);
            }
            previousSection = sect;
            int yOffset = 0;
            // The vertical offset is taken once, from the section of the first frame reached, so
            // all frames of the page share one origin. The horizontal offset follows each frame's
            // own section.
            bool yOffsetSet = false;
            // Without a stored drawing order, two passes set it: ordinary frames first, then the
            // drawing objects on top of them. With one, a single pass follows drawOrder.
            int passes = rec->framesZOrdered ? 1 : 2;
            for (int pass = 0; pass < passes; ++pass) {
                for (int l = 0; l < rec->totalTextFrames; ++l) {
                    int fi = rec->framesZOrdered ? rec->textFrameTable[l].drawOrder : l;
                    if (fi < 0 || fi >= rec->totalTextFrames) continue;
                    TextFrame& f = rec->textFrameTable[fi];
                    // A frame must not inherit the background of the one drawn before it, or its
                    // automatic text would contrast with the wrong colour.
                    rec->printBkColor1 = rec->printBkColor2 = rec->printBkColor3 = COLOR_NONE;
                    const ParaFrame* pf = (f.paraFrame > 0 && rec->paraFrameTable && f.paraFrame < rec->maxParaFrames)
                                              ? &rec->paraFrameTable[f.paraFrame]
                                              : nullptr;
                    if (!rec->framesZOrdered) {
                        bool drawingObject = pf && (pf->flags & 0x380);
                        if ((pass == 0) == drawingObject) continue;
                    }
                    if (f.cell > 0 && rec->cellTable && f.cell < rec->cellCount &&
                        (rec->cellTable[f.cell].flags & 0x10))
                        continue;
                    int fs = (f.section >= 0 && f.section < rec->sectionCount) ? f.section : sect;
                    const SectionRecord* sr = rec->sectionTable ? &rec->sectionTable[fs] : nullptr;
                    int xOffset = sr ? int(sr->leftMargin * float(rec->printerResX)) - off.x : 0;
                    if (!yOffsetSet) {
                        yOffset = (rec->showHdrFtr || !sr) ? 0 : int(sr->topMargin * float(rec->printerResY)) - off.y;
                        yOffsetSet = true;
                    }
                    int x = f.x + xOffset, y = f.y + yOffset;
                    // The frame painters read the frame's own position: it is moved onto
                    // the page for the call and back, as the frames stay the layout's.
                    auto drawMoved = [&](auto draw) {
                        f.x += xOffset;
                        f.y += yOffset;
                        draw();
                        // Looked up again: a painter may have grown the table.
                        if (fi < rec->totalTextFrames) {
                            rec->textFrameTable[fi].x -= xOffset;
                            rec->textFrameTable[fi].y -= yOffset;
                        }
                    };
                    if (f.flags & (TFRAME_FIXED_SIZE | TFRAME_PICTURE)) {
                        // Pictures and drawn shapes follow the range by their frame's first line,
                        // so a partial print leaves out those anchored elsewhere.
                        if (byIndex || (f.firstLine >= firstLine && f.firstLine <= lastLine)) {
                            if (pf && pf->pictId > 0)
                                PrintPicture(rec, out, hdc, pf->pictId, x, y, f.width, f.height, 1);
                            else if (pf && (pf->flags & PFRAME_LINE))
                                drawMoved([&] { DrawFrameLine(rec, out, fi); });
                            else if (pf && (pf->flags & PFRAME_RECT))
                                drawMoved([&] { DrawFrameBox(rec, out, fi); });
                        }
                        continue;
                    }
                    if (f.flags & TFRAME_FOOTNOTES) {
                        // The area is drawn as a whole, without passing through the line loop
                        // below.
                        drawMoved([&] { DrawFootnoteArea(rec, out, fi, 0); });
                        continue;
                    }
                    // The fill and borders come before the lines, which are drawn over them; a
                    // frame without text ends here.
                    DrawCellShading(rec, out, fi, x, y);
                    if (f.noText) continue;
                    y += f.spaceTop;
                    int width = f.width;
                    // Such a column's frame includes the gap to the next column, and text aligned
                    // in it must not use that gap: half an inch at 600 dpi takes 300 pixels off.
                    // Headers and footers keep the full width.
                    if (sr && sr->columns > 1 && !(f.flags & TFRAME_LAST_COLUMN) && f.cell <= 0 && f.paraFrame <= 0) {
                        const ParaFormat* p0 =
                            LineAt(rec, f.firstLine) ? ParaOf(rec, LineAt(rec, f.firstLine)->para) : nullptr;
                        if (!p0 || !(p0->flags & PFLAG_HDRFTR_MASK))
                            width -= int(sr->columnSpace * float(rec->printerResX));
                    }
                    for (int line = std::max(0, f.firstLine); line <= f.lastLine && line < rec->totalLines; ++line)
                        PrintFrameLine(rec, hdc, fi, line, x, &y, width, byIndex, firstLine, lastLine);
                    // PrintFrameLine has moved y past the frame's last line, so this keeps the
                    // lowest end of text over all frames and pages.
                    yReached = std::max(yReached, y);
                }
            }
            // The very last page stays open, so that the caller can add to it or end it itself.
            bool lastOne = page == lastPage && copy == copiesPerPage - 1;
            if (!lastOne) {
                EndPrintPage(rec, hdc);
                // EndPage reported an error, or the job was aborted, so no further page is
                // started.
                if (rec->printAborted) return yReached;
            }
        }
    }
    return yReached;
}
