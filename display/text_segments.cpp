/*
 * Turns a font id and a run of characters into coloured text on a device context. SelectFontId
 * comes first: it passes the font to SetFontColors, records it in paintFontId and selects the
 * handle. DrawTextSegment then reads paintFontId, curTextColor and transparentText from the record
 * rather than taking them as arguments, so a segment is drawn with whatever was set last. Marker
 * characters become a filled line with an optional label. Other text is copied, joined with its
 * lead bytes, measured and sent through gTextOut, and the rules and boxes go on top.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_widths.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/mbcs.h"
#include "foundation/messages.h"

// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
TextOutFunction gTextOut = ExtTextOutA;

namespace {

// XOR turns black into 0x4F4F4F and white into 0xB0B0B0, so one constant dims text of either kind.
// Applying it twice gives the first colour back.
constexpr COLORREF DIM_XOR = 0x4F4F4F;
constexpr COLORREF FIELD_XOR = 0x3F3F3F;
constexpr int MBCS_JOIN_BUF = 2 * PAINT_LINE_BUF + 1;  // a byte and a lead byte per character
constexpr unsigned char GLYPH_PARA = 182;
constexpr unsigned char GLYPH_CELL = 164;
constexpr unsigned char GLYPH_LINE_BREAK = 171;

// An id out of range falls back to entry 0, so null comes back only when there is no table or it
// is empty. The result points into the table and is not a copy.
const FontEntry* Font(const InstanceRecord* rec, int id) {
    if (!rec->fontTable || rec->totalFonts <= 0) return nullptr;
    if (id < 0 || id >= rec->totalFonts) id = 0;
    return &rec->fontTable[id];
}

COLORREF Grey(int level) { return RGB(level, level, level); }

// Darkens each component: at 25 percent a component of 200 becomes 200 * 75 / 100 = 150. The
// percentage must lie in 0 to 100.
COLORREF Scaled(COLORREF c, int percent) {
    int k = 100 - percent;
    return RGB(GetRValue(c) * k / 100, GetGValue(c) * k / 100, GetBValue(c) * k / 100);
}

// Looks at curParaFmt, so the paragraph being painted must be set on the record before colours are
// chosen.
bool IsHdrFtrPara(InstanceRecord* rec) {
    const ParaFormat* pf = ParaFormatOf(rec, rec->curParaFmt);
    return pf && (pf->flags & PFLAG_HDRFTR_MASK);
}

// Measures in paintFontId. The cast keeps characters above 127 from being passed as negative
// numbers.
int CharWidth(InstanceRecord* rec, char c) { return GetFontCharWidth(rec, rec->paintFontId, 1, (unsigned char)c, 0); }

bool IsMarker(unsigned char c) {
    switch (c) {
        case CHAR_PAGE_BREAK:
        case CHAR_FOOTER:
        case CHAR_HEADER:
        case CHAR_ROW_END:
        case CHAR_SECTION_BREAK:
        case CHAR_COLUMN_BREAK:
        case CHAR_FIRST_HEADER:
        case CHAR_FIRST_FOOTER:
            return true;
        default:
            return false;
    }
}

// Writes no characters: an empty ETO_OPAQUE call floods the rectangle with the current background
// colour. In transparent painting the option is absent and what lies below stays.
void Fill(InstanceRecord* rec, HDC dc, const RECT& r, UINT options) {
    if (!(options & ETO_OPAQUE) || r.right <= r.left || r.bottom <= r.top) return;
    gTextOut(dc, r.left, r.top, ETO_OPAQUE | (options & ETO_CLIPPED), &r, "", 0, nullptr);
}

// The mask strips the palette flag that MakePaletteColor may have put in the high byte, leaving a
// plain RGB value for the pen.
void PenLine(InstanceRecord* rec, HDC dc, int style, int x1, int y, int x2) {
    HPEN pen = CreatePen(style, 1, rec->curTextColor & 0xFFFFFF);
    if (!pen) return;  // the line is left out
    DrawLine(rec, dc, x1, y, x2, y, pen);
    DeleteObject(pen);
}

// The label of a marker line, or null when it is not shown.
const char* MarkerLabel(InstanceRecord* rec, unsigned char c, bool* solid, int* shorten) {
    bool breaksShown = (!rec->readOnly || (rec->flags & FLAG_READONLY_BREAK_LABELS)) &&
                       (!rec->pageMode || rec->showParaMarks);
    *solid = true;
    *shorten = 0;
    // 360 twips of the 1440 in an inch, so 24 pixels at a resolution of 96.
    int quarterInch = MulDiv(360, rec->resX, 1440);
    switch (c) {
        case CHAR_PAGE_BREAK:
            return breaksShown ? MessageText(MSG_LABEL_PAGE_BREAK) : nullptr;
        case CHAR_COLUMN_BREAK:
            *shorten = quarterInch;
            return breaksShown ? MessageText(MSG_LABEL_COLUMN_BREAK) : nullptr;
        case CHAR_SECTION_BREAK:
            return breaksShown ? MessageText(MSG_LABEL_SECTION_BREAK) : nullptr;
        case CHAR_ROW_END:
            *shorten = quarterInch;
            return rec->pageMode ? nullptr : MessageText(MSG_LABEL_ROW_BREAK);
        default:
            break;
    }
    *solid = false;
    // Header and footer labels do not depend on breaksShown, and clearing solid makes the caller
    // pass no pen for them.
    switch (c) {
        case CHAR_HEADER:
            return MessageText(MSG_LABEL_PAGE_HEADER);
        case CHAR_FOOTER:
            return MessageText(MSG_LABEL_PAGE_FOOTER);
        case CHAR_FIRST_HEADER:
            return MessageText(MSG_LABEL_FIRST_PAGE_HEADER);
        case CHAR_FIRST_FOOTER:
            return MessageText(MSG_LABEL_FIRST_PAGE_FOOTER);
        default:
            return nullptr;
    }
}

// Rules, underlines and boxes drawn over a segment after its text.
void DrawDecorations(InstanceRecord* rec, HDC dc, const FontEntry* f, int x, int y, const RECT& passed, const RECT& r,
                     int count, int drawnWidth) {
    // These two sides need no font, so they come before the null check. They use the adjusted
    // rectangle r, while the hidden-text rule and the paragraph border use the rectangle as passed
    // in.
    if (rec->paraBoxSides & 0x1) DrawLine(rec, dc, r.left, y + 1, r.right, y + 1, gDotPen);
    if (rec->paraBoxSides & 0x2) DrawLine(rec, dc, r.left, r.bottom - 1, r.right, r.bottom - 1, gDotPen);
    if (!f) return;
    if (count > 0 && (f->style & CSTYLE_HIDDEN)) PenLine(rec, dc, PS_DOT, passed.left, y + f->ascent, passed.right);
    bool underline = (f->style & (CSTYLE_UNDERLINE | CSTYLE_DOUBLE_UNDERLINE)) != 0;
    if (underline || (f->styleEx & 0x1)) {
        // The extra style bit alone gives a solid rule. Together with an underline it gives a
        // dotted one.
        int style = (f->styleEx & 0x1) && underline ? PS_DOT : PS_SOLID;
        // A segment without characters is underlined across its whole rectangle, otherwise the
        // rule ends where the text does.
        int length = count > 0 ? drawnWidth : r.right - r.left;
        int base = y + f->ascent + rec->rowTextOffset;
        if (f->style & CSTYLE_DOUBLE_UNDERLINE) {
            PenLine(rec, dc, style, x, base, x + length);
            PenLine(rec, dc, style, x, base + 2, x + length);
        } else {
            PenLine(rec, dc, style, x, base + 1, x + length);
        }
    }
    if (rec->paraBoxSides > 15) DrawParaBorder(rec, dc, passed, 1);
    if (f->style & CSTYLE_BOXED) {
        int top = r.top + 1;
        // The lower edge follows the row height but stays inside the rectangle: with top 0, bottom
        // 20 and row height 16 it lies at 14.
        int bottom = std::min<int>(r.top + rec->curRowHeight - 2, r.bottom - 2);
        // Only the ends of a boxed run are inset and get a vertical side, so neighbouring segments
        // join into one box.
        int left = r.left + (rec->boxRunStart ? 1 : 0);
        int right = r.right - (rec->boxRunEnd ? 1 : 0);
        PenLine(rec, dc, PS_SOLID, left, top, right);
        PenLine(rec, dc, PS_SOLID, left, bottom, right);
        HPEN pen = CreatePen(PS_SOLID, 1, rec->curTextColor & 0xFFFFFF);
        if (pen) {
            if (rec->boxRunStart) DrawLine(rec, dc, left, top, left, bottom + 1, pen);
            if (rec->boxRunEnd) DrawLine(rec, dc, right - 1, top, right - 1, bottom + 1, pen);
            DeleteObject(pen);
        }
    }
}

}  // namespace

// On a palette device components from 1 to 64 are raised to 96 while 0 stays 0: (0, 40, 200)
// becomes (0, 96, 200). The high byte is kept.
COLORREF MakePaletteColor(InstanceRecord* rec, COLORREF colour, int paletteRelative) {
    if (rec->paletteDevice) {
        int c[3] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
        for (int& v : c)
            if (v >= 1 && v <= 64) v = 96;
        colour = (colour & 0xFF000000u) | RGB(c[0], c[1], c[2]);
    }
    if (paletteRelative) colour |= 0x2000000u;
    return colour;
}

// Settles the background first, because automatic text colour is derived from it, then applies the
// mode, paragraph shading and field tint in that order. The result goes to both the device context
// and the record, which must agree for later pens and fills.
int SetFontColors(InstanceRecord* rec, HDC dc, int mode, int fontId) {
    const FontEntry* f = Font(rec, fontId);
    const COLORREF window = rec->bkColor & 0xFFFFFF;
    COLORREF b = f ? f->backColor : COLOR_NONE;
    if (b == COLOR_NONE) b = rec->paraBkColor;
    if (b == COLOR_NONE) b = window;
    // Mode 'P' ignores the font's own background, for the strips of paragraph spacing round the
    // text, and then continues as normal text.
    if (mode == 'P') {
        b = rec->paraBkColor != COLOR_NONE ? rec->paraBkColor : window;
        mode = 'T';
    }
    COLORREF d = rec->frameBkColor != COLOR_NONE ? rec->frameBkColor : window;
    int s = rec->frameShadePercent;
    bool cellColour = (rec->frameFlags & TFRAME_CELL_BK_COLOR) != 0;
    // Frame shading only replaces a background that is still the window colour. A shade of -1
    // takes the frame colour unchanged. At 25 percent a plain window frame gives grey 255 - 63 =
    // 192.
    if ((s != 0 || d != window || cellColour) && b == window && (mode == 'T' || mode == 'H')) {
        // Shading above 100 % would turn components negative and spill into the others.
        int percent = std::clamp(s, 0, 100);
        if (s == -1) b = d;
        else if (d != window || cellColour) b = Scaled(d, percent);
        else b = Grey(255 - std::min(255, percent * 255 / 100));
    }
    // Comes after the shading step, so a highlight inverts the shaded colour and not the plain
    // window colour.
    if (rec->paintingHilight) mode = 'H';

    COLORREF t = f ? f->textColor : 0;
    // Automatic text is the inverse of the background, black on white. The else keeps that black
    // from being taken for 0, which stands for the default text colour.
    if (t == COLOR_AUTO_TEXT) t = b ^ 0xFFFFFF;
    else if (t == 0) t = rec->defTextColor;
    bool dimProtected = f && (f->style & CSTYLE_PROTECT) && rec->dimProtectedText;
    if (mode == 'T') {
        if (dimProtected) t ^= DIM_XOR;
        if (rec->paintState & PSTATE_STYLE800_VISIBLE) t ^= DIM_XOR;
        if ((rec->frameFlags & TFRAME_REPEAT_ROW) && rec->dimProtectedText) t ^= DIM_XOR;
        if (rec->showHdrFtr && !rec->hdrFtrBlocks && IsHdrFtrPara(rec)) t ^= DIM_XOR;
        else if (rec->editStyle >= 0) t ^= DIM_XOR;
    } else if (mode == 'H') {
        t = (dimProtected ? t ^ DIM_XOR : t) ^ 0xFFFFFF;
        b ^= 0xFFFFFF;
    } else if (mode == 'S') {
        t = rec->ribbonTextColor;
        b = rec->ribbonBkColor;
    }
    // shadePercent counts hundredths of a percent: 5000 gives level 127. Levels from 104 to 152
    // drop to 104, because black text on a window background would otherwise become 127 on 128.
    // With 104 it is 104 on 151.
    if (rec->shadePercent != 0 && rec->paraBkColor == COLOR_NONE) {
        int level = std::min(255, rec->shadePercent * 255 / 10000);
        if (level >= 104 && level <= 152) level = 104;
        COLORREF g = Grey(level);
        bool link = rec->htmlMode && f && (f->style & rec->linkStyleMask);
        const FontEntry* f0 = Font(rec, 0);
        if (!link && f0 && t == f0->textColor) t ^= g;
        b = b == window ? g ^ 0xFFFFFF : b ^ g;
    }
    if (f) {
        int field = f->fieldId;
        if (field == FIELD_PAGE || field == FIELD_NUMPAGES || field == FIELD_CODE ||
            (field == FIELD_RESULT && !(rec->flags2 & FLAG2_PLAIN_FIELD_RESULTS))) {
            t ^= FIELD_XOR;
            b ^= FIELD_XOR;
        }
    }
    // The palette flag is added last, since the comparisons and XORs above work on plain values.
    if (rec->paletteDevice) {
        MergePicturePalette(rec, dc, nullptr, 1, &t, 0);
        MergePicturePalette(rec, dc, nullptr, 1, &b, 0);
        t = MakePaletteColor(rec, t, 1);
        b = MakePaletteColor(rec, b, 1);
    }
    SetTextColor(dc, t);
    SetBkColor(dc, b);
    rec->curTextColor = t;
    rec->curBkColor = b;
    // Transparent drawing is possible only where the background equals the window colour. The mask
    // ignores the palette flag.
    rec->transparentText = rec->transparentAllowed && (b & 0xFFFFFF) == window;
    SetBkMode(dc, rec->transparentText ? TRANSPARENT : OPAQUE);
    return 1;
}

// Mode 'N' keeps the current colours. A picture entry still sets paintFontId, but selects no font
// handle.
int SelectFontId(InstanceRecord* rec, HDC dc, int fontId, int mode) {
    if (mode != 'N') SetFontColors(rec, dc, mode, fontId);
    rec->paintFontId = fontId;
    const FontEntry* f = Font(rec, fontId);
    if (!f || (f->style & CSTYLE_PICTURE)) return 1;
    HFONT font = f->hFont;
    if (!font) {
        const FontEntry* f0 = Font(rec, 0);
        font = f0 ? f0->hFont : nullptr;
    }
    if (!font) return 1;
    // hFontSelected describes the window's device context only. The buffer, other contexts and
    // printing select the font each time, since nothing records what they hold.
    if (font != rec->hFontSelected || dc == rec->hdcBuffer || dc != rec->hdcWindow || rec->printing) {
        SelectObject(dc, font);
        if (dc == rec->hdcWindow) rec->hFontSelected = font;
    }
    return 1;
}

// Returns 1 on every path, also when nothing is drawn. Null text counts as an empty segment, which
// still fills its rectangle.
int DrawTextSegment(InstanceRecord* rec, HDC dc, int x, int y, const RECT& rect, const char* text,
                    const uint8_t* leadBytes, int count) {
    const int id = rec->paintFontId;
    const FontEntry* f = Font(rec, id);
    if (!text) count = 0;
    RECT r = rect;
    UINT options = ETO_CLIPPED | (rec->transparentText ? 0 : ETO_OPAQUE);
    if ((rec->flags2 & FLAG2_SEGMENT_PAINT_OPTION) && rec->transparentText) options &= ~ETO_CLIPPED;

    bool marker = count == 1 && IsMarker((unsigned char)text[0]);
    if (marker) {
        const TextFrame* frame =
            rec->textFrameTable && rec->curTextFrame >= 0 ? &rec->textFrameTable[rec->curTextFrame] : nullptr;
        // A marker line runs to 10 pixels short of the frame's right edge, or across the text
        // width: a frame at 100 that is 600 wide ends at 690. paintX moves there even if the line
        // is then skipped as out of view.
        r.right = rec->pageMode && frame ? frame->screenX + frame->screenWidth - 10 : r.left + rec->textWidth;
        rec->paintX = r.right;
    }
    if (r.right < rec->winOrgX) return 1;
    bool overhang = f && (f->flags & FONT_FLAG_OVERHANG);
    if (overhang) r.right += CharWidth(rec, 'W');
    if (count > 0 && IsHiddenFont(rec, id)) return 1;  // hidden text takes no room and draws nothing

    // Read before it is overwritten, because the next step needs the font of the segment before.
    // An empty segment or a font without overhang resets it to -1.
    int previousOverhang = rec->overhangFontId;
    rec->overhangFontId = overhang && count > 0 ? id : -1;
    if (CacheTextSegment(rec, x, y, r, count, text)) return 1;
    if (overhang && count > 0) {
        if (previousOverhang < 0) {
            RECT first = r;
            first.right = std::min<LONG>(r.left + CharWidth(rec, ' '), r.right);
            Fill(rec, dc, first, options);
        } else {
            // Uses the previous font's W, since that is the width by which the previous rectangle
            // was extended. The minimum keeps left from passing right.
            int w = GetFontCharWidth(rec, previousOverhang, 1, 'W', 0);
            r.left = std::min<LONG>(r.left + w, r.right);
        }
    }

    if (marker) {
        Fill(rec, dc, r, options);
        bool solid;
        int shorten;
        const char* label = MarkerLabel(rec, (unsigned char)text[0], &solid, &shorten);
        if (label) {
            // The stock pen belongs to the system, so it is not deleted here.
            HPEN pen = solid ? static_cast<HPEN>(GetStockObject(BLACK_PEN)) : nullptr;
            DrawBreakLabel(rec, dc, label, r.left, (r.top + r.bottom) / 2, std::max<int>(r.right - r.left - shorten, 0),
                           pen);
        }
        return 1;
    }

    char bytes[MBCS_JOIN_BUF];
    int widths[MBCS_JOIN_BUF];
    char chars[PAINT_LINE_BUF];
    // Longer text is cut to what the local buffers hold. All changes below are made to this copy,
    // never to the caller's text.
    int n = std::clamp(count, 0, PAINT_LINE_BUF - 1);
    if (n > 0) memcpy(chars, text, size_t(n));
    // Without visible marks the trailing end characters are dropped, as they would otherwise print
    // as glyphs.
    if (n > 0 && rec->wordWrap && !rec->showParaMarks) {
        while (n > 0) {
            unsigned char last = (unsigned char)chars[n - 1];
            if (last != rec->paraChar && last != rec->cellChar && last != CHAR_LINE_BREAK && last != CHAR_SECTION_BREAK)
                break;
            --n;
        }
    }
    if (n > 0 && rec->showParaMarks) {
        unsigned char& last = reinterpret_cast<unsigned char&>(chars[n - 1]);
        if (last == rec->paraChar) last = GLYPH_PARA;
        else if (last == rec->cellChar) last = GLYPH_CELL;
        else if (last == CHAR_LINE_BREAK) last = GLYPH_LINE_BREAK;
    }
    // From here lengths are in bytes: 10 characters with 3 lead bytes make 13, and widths has one
    // entry for each byte.
    int byteCount = n > 0 ? MakeMbcs(bytes, chars, reinterpret_cast<const char*>(leadBytes), n) : 0;
    GetCharWidthsDbcs(rec, widths, id, bytes, byteCount, chars, leadBytes, n);
    int drawnWidth = 0;
    for (int i = 0; i < byteCount; ++i) drawnWidth += widths[i];

    int textY = y + rec->rowTextOffset;
    // Text is confined to the part between the spacings: a row from 100 to 140 with 6 before and 4
    // after draws in 106 to 136. The two strips left over take the paragraph's background.
    if (rec->rowSpaceBefore > 0 || rec->rowSpaceAfter > 0) {
        RECT inner = r;
        inner.top = std::min<LONG>(r.top + rec->rowSpaceBefore, r.bottom);
        inner.bottom = std::max<LONG>(r.bottom - rec->rowSpaceAfter, inner.top);
        if (byteCount > 0) gTextOut(dc, x, textY, options, &inner, bytes, UINT(byteCount), widths);
        else Fill(rec, dc, inner, options);
        if (!rec->bkPictId) {
            // SetFontColors overwrites the record's colours, and DrawDecorations still needs those
            // of the text, so they are saved and put back, transparency included.
            COLORREF text0 = rec->curTextColor, back0 = rec->curBkColor;
            SetFontColors(rec, dc, 'P', id);
            UINT stripOptions = ETO_CLIPPED | (rec->transparentText ? 0 : ETO_OPAQUE);
            Fill(rec, dc, {r.left, r.top, r.right, inner.top}, stripOptions);
            Fill(rec, dc, {r.left, inner.bottom, r.right, r.bottom}, stripOptions);
            SetTextColor(dc, text0);
            SetBkColor(dc, back0);
            rec->curTextColor = text0;
            rec->curBkColor = back0;
            rec->transparentText = rec->transparentAllowed && (back0 & 0xFFFFFF) == (rec->bkColor & 0xFFFFFF);
            SetBkMode(dc, rec->transparentText ? TRANSPARENT : OPAQUE);
        }
    } else if (byteCount > 0) {
        gTextOut(dc, x, textY, options, &r, bytes, UINT(byteCount), widths);
    } else {
        Fill(rec, dc, r, options);
    }
    DrawDecorations(rec, dc, f, x, y, rect, r, byteCount, drawnWidth);
    return 1;
}
