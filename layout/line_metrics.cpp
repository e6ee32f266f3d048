/*
 * Measures how wide text may run before it wraps and how tall a line is with its fonts and
 * paragraph spacing. Outside page mode the screen height is the measured font height plus the
 * spacing around it; in page mode a stored height is scaled from printer to screen resolution
 * instead. Twips, 1440 to the inch, are turned into device units with the resolution of the
 * target. Missing lines and bad ids mostly fall back to entry 0 or are skipped, so that a measure
 * still comes out.
 */
#include <windows.h>

#include <algorithm>

#include "foundation/control.h"
#include "foundation/instance.h"
#include "layout/layout.h"

namespace {

const ParaFormat* LinePara(const InstanceRecord* rec, const LineRecord* rl) {
    if (!rec->paraTable || rec->paraCount <= 0) return nullptr;
    int id = rl ? rl->para : 0;
    // A missing line or a bad id uses paragraph 0, so spacing rules are found as long as there are
    // paragraphs.
    if (id < 0 || id >= rec->paraCount) id = 0;
    return &rec->paraTable[id];
}

bool ValidFont(const InstanceRecord* rec, int id) { return rec->fontTable && id >= 0 && id < rec->totalFonts; }

// Truncates, whereas MulDiv rounds to nearest: 1.28 inches at 96 is 122.88 and gives 122.
int Inches(float inches, int resolution) { return int(double(inches) * resolution); }

// Text width of a section's page: in fitted view the window's.
int FullTextWidth(InstanceRecord* rec, int section) {
    if (rec->fittedView && rec->textWidth > 0) return rec->textWidth;
    if (!rec->sectionTable || section < 0 || section >= rec->sectionCount) section = 0;
    if (!rec->sectionTable) return rec->textWidth;
    const SectionRecord& sect = rec->sectionTable[section];
    // Without page sizes 8.5 inches is assumed; less two margins of 1 inch, at 96 per inch, that
    // gives 624.
    float pageWidth = rec->sectionLinksTable ? rec->sectionLinksTable[section].pageWidth : 8.5f;
    return Inches(pageWidth - sect.leftMargin - sect.rightMargin, rec->resX);
}

}  // namespace

int GetWrapWidth(InstanceRecord* rec, int line, int section) {
    if (line == -1 && section == -1) return rec->textWidth;
    const LineRecord* rl = LineAt(rec, line);
    // In print view the innermost container decides: table cell, then paragraph frame, then header
    // or footer, then the section's columns.
    if (rec->wordWrap && rec->printView) {
        if (!rl) return FullTextWidth(rec, section < 0 ? 0 : section);
        if (rl->cell > 0 && rec->cellTable && rl->cell < rec->cellCount) {
            const CellRecord& cell = rec->cellTable[rl->cell];
            return MulDiv(cell.width - 2 * cell.cellMargin, rec->resX, 1440);
        }
        if (rl->paraFrame > 0 && rec->paraFrameTable && rl->paraFrame < rec->paraFrameCount) {
            const ParaFrame& frame = rec->paraFrameTable[rl->paraFrame];
            return MulDiv(frame.width - 2 * frame.margin, rec->resX, 1440);
        }
        if (section < 0) section = GetLineSect(rec, line);
        const ParaFormat* pf = LinePara(rec, rl);
        // Headers and footers run across the full text width, whatever the section's column count.
        if (pf && (pf->flags & PFLAG_HDRFTR_MASK)) return FullTextWidth(rec, section);
        int w = FullTextWidth(rec, section);
        if (!rec->sectionTable) return std::max(w, rec->resX);
        if (section < 0 || section >= rec->sectionCount) section = 0;
        const SectionRecord& sect = rec->sectionTable[section];
        int columns = sect.columns < 1 ? 1 : sect.columns;  // a damaged count must not divide by zero
        // Gaps lie between columns, so n columns have n - 1 of them. With a width of 624, two
        // columns and a 0.5 inch gap, (624 - 48) / 2 gives 288.
        w -= Inches(float(columns - 1) * sect.columnSpace, rec->resX);
        // The floor of one inch holds for all columns together, so a single column may come out
        // narrower.
        w = std::max(w, rec->resX);
        return w / columns;
    }
    if (rec->wrapWidth2 > 0) {
        int margins = 0;
        if (rec->sectionTable && rec->sectionCount > 0) {
            int s = section >= 0 && section < rec->sectionCount ? section : GetLineSect(rec, line);
            margins = Inches(rec->sectionTable[s].leftMargin + rec->sectionTable[s].rightMargin, rec->resX);
        }
        // wrapWidth2 is in twips and spans the margins too, so they are taken off, leaving at
        // least one inch.
        return std::max(MulDiv(rec->wrapWidth2, rec->resX, 1440) - margins, rec->resX);
    }
    if (rec->wrapWidth <= 0) return std::max(rec->textWidth, rec->resX);
    // wrapWidth counts characters, each as wide as the 'M' of font 0; without a width table the
    // result is 0.
    int m = ValidFont(rec, 0) && rec->fontTable[0].widths ? rec->fontTable[0].widths['M'] : 0;
    return rec->wrapWidth * m;
}

int GetLineFontHeight(InstanceRecord* rec, int line, int* ascent, int* leading) {
    int a = 0, l = 0, h = 0;
    const FontEntry* def = ValidFont(rec, 0) ? &rec->fontTable[0] : nullptr;
    const LineRecord* rl = LineAt(rec, line);
    auto useDefault = [&](bool withLeading) {
        h = def ? def->height : 0;
        a = def ? def->ascent : 0;
        l = def && withLeading ? def->extLeading : 0;
    };
    if (line < 0 || line >= rec->totalLines) {
        useDefault(false);
    } else if (!rl || rl->len == 0) {
        useDefault(true);
    } else if (IsPackedFormat(rl)) {
        // One font covers the whole line, so no characters need to be scanned. An id outside the
        // font table leaves all three values 0.
        int id = rl->cfmt.packed.id;
        if (ValidFont(rec, id)) {
            h = rec->fontTable[id].height;
            a = rec->fontTable[id].ascent;
            l = rec->fontTable[id].extLeading;
        }
    } else {
        int n = rl->len;
        // The paragraph mark's font counts only when the mark stands alone on the line.
        if (n > 1 && (rl->flags & LFLAG_PARA_END)) --n;
        // Ascent and descent are maximised separately because mixed fonts share a baseline: ascent
        // 12 of height 15 beside ascent 9 of height 14 gives 12 + 5 = 17, more than either font.
        int maxAscent = 0, maxDescent = 0, maxLeading = 0;
        bool counted = false, blankSeen = false;
        for (int k = 0; k < n; ++k) {
            int id = rl->cfmt.ids[k];
            if (!ValidFont(rec, id)) continue;
            const FontEntry& f = rec->fontTable[id];
            char c = rl->text[k];
            // Blanks add no height, so a space in a large font does not spread the line. The last
            // character is let through while nothing has counted, which gives a line of blanks its
            // height.
            if ((c == ' ' || c == '\t') && !(k == n - 1 && !counted)) {
                if (f.height > 0) blankSeen = true;
                continue;
            }
            maxAscent = std::max(maxAscent, f.ascent);
            maxDescent = std::max(maxDescent, f.height - f.ascent);
            maxLeading = std::max(maxLeading, f.extLeading);
            if (f.height > 0) counted = true;
        }
        h = maxAscent + maxDescent;
        a = maxAscent;
        l = maxLeading;
        // Blanks followed by a last character of zero height would leave the line flat, so font 0
        // stands in.
        if (h == 0 && blankSeen) useDefault(true);
    }
    if (ascent) *ascent = a;
    if (leading) *leading = l;
    return h;
}

int GetRunFontHeight(InstanceRecord* rec, const char* chars, const uint16_t* ids, int count, int screen, int* ascent,
                     int* leading) {
    int maxAscent = 0, maxDescent = 0, maxLeading = 0;
    // Blanks count here, unlike in GetLineFontHeight. Null arrays or an empty run give 0 for all
    // results.
    for (int k = 0; chars && ids && k < count; ++k) {
        // A closing mark after real text must not make the line taller than its text.
        unsigned char c = static_cast<unsigned char>(chars[k]);
        if (k > 0 && (c == rec->paraChar || c == CHAR_LINE_BREAK)) continue;
        int id = ids[k];
        if (!ValidFont(rec, id)) continue;
        int h, a, l;
        // Without a device table the screen metrics are returned unscaled, even for the printer.
        if (screen || !rec->fontDevTable) {
            const FontEntry& f = rec->fontTable[id];
            h = f.height, a = f.ascent, l = f.extLeading;
        } else {
            const FontDeviceMetrics& d = rec->fontDevTable[id];
            h = d.height, a = d.ascent, l = d.extLeading;
        }
        maxAscent = std::max(maxAscent, a);
        maxDescent = std::max(maxDescent, h - a);
        maxLeading = std::max(maxLeading, l);
    }
    if (ascent) *ascent = maxAscent;
    if (leading) *leading = maxLeading;
    return maxAscent + maxDescent;
}

int CalcParaSpacing(InstanceRecord* rec, int line, int height, int* before, int* after, int screen) {
    // The caller's height must be in this same resolution, because the converted twips are
    // compared with it.
    int r = screen ? rec->resY : rec->printerResY;
    *before = *after = 0;
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat* pf = LinePara(rec, rl);
    if (!pf) return 1;
    if (pf->flags & PFLAG_DOUBLE_SPACE) {
        *after = height;
    } else if (pf->spaceBetween != 0) {
        // A positive value is a minimum height, a negative one exact. At 96 per inch 360 twips are
        // 24 pixels: a line of 20 gets 4 above. With -360 a line of 19 gets 2 above and 3 below,
        // and one of 30 gets -3 on both sides, which brings it back to 24.
        int s = MulDiv(pf->spaceBetween, r, 1440);
        if (s > 0) {
            if (s > height) *before = s - height;
        } else {
            int d = -s - height;
            *before = d / 2;
            *after = d - *before;
        }
    }
    uint32_t flags = rl ? rl->flags : 0;
    if (!(flags & LFLAG_PCT_WIDTH)) {
        // Only the paragraph's first line takes the space before and only its last the space
        // after, each widened where a border is drawn.
        if (flags & LFLAG_PARA_FIRST) {
            int t = pf->spaceBefore + ((flags & LFLAG_BORDER_FIRST) ? 40 : 0);
            if (t > 0) *before += MulDiv(t, r, 1440);
        }
        if (flags & LFLAG_PARA_END) {
            int t = pf->spaceAfter + ((flags & LFLAG_BORDER_LAST) ? 30 : 0);
            if (t > 0) *after += MulDiv(t, r, 1440);
        }
    }
    return 1;
}

int GetParaSpacing(InstanceRecord* rec, int line, int height, int* before, int* after, int screen) {
    *before = *after = 0;
    if (height == 0) {
        height = GetLineFontHeight(rec, line, nullptr, nullptr);
        // The fonts were measured in screen pixels, so the printer case has to scale the height
        // before spacing is worked out from it.
        if (!screen && rec->resY > 0) height = MulDiv(height, rec->printerResY, rec->resY);
    }
    if (height == 0) return 1;
    return CalcParaSpacing(rec, line, height, before, after, screen);
}

int GetScrLineHeight(InstanceRecord* rec, int line, int withFrameSkip) {
    if (line >= rec->totalLines) line = rec->totalLines - 1;
    if (rec->pageMode) {
        const LineRecord* rl = LineAt(rec, line);
        // A stored height of 300 at 600 per inch becomes 48 pixels at 96. No paragraph spacing is
        // added on this path, and withFrameSkip matters only here.
        int h = rl && rec->printerResY > 0 ? MulDiv(rl->height, rec->resY, rec->printerResY) : 0;
        if (withFrameSkip && rec->printerResY > 0)
            h += GetLineFrameSkip(rec, line, 1);
        return h;
    }
    int h = GetLineFontHeight(rec, line, nullptr, nullptr);
    int before = 0, after = 0;
    GetParaSpacing(rec, line, h, &before, &after, 1);
    return h + before + after;
}

extern "C" int WINAPI VyrScrLineHeight(HWND window, int line) {
    InstanceRecord* rec = GetInstanceRecord(window);
    // A line past the end gives 0 here, while GetScrLineHeight would answer for the last line.
    if (!rec || line < 0 || line >= rec->totalLines) return 0;
    return GetScrLineHeight(rec, line, 1);
}
