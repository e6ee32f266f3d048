#include "format/char_widths.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "format/font_gdi.h"
#include "format/format.h"
#include "foundation/globals.h"
#include "foundation/instance.h"

namespace {

// Ten copies of the character being measured.  One per thread: controls on
// other threads measure at the same time.
thread_local char tMeasureScratch[10];

// The control's marks are measured as the visible glyphs that stand for them.
struct SpecialWidth {
    int ch;
    int glyph;
};
constexpr SpecialWidth SPECIAL_WIDTHS[] = {
    {CHAR_PARA, 182}, {CHAR_CELL_END, 164}, {CHAR_LINE_BREAK, 171}, {CHAR_NB_SPACE, ' '}, {CHAR_NB_DASH, '-'},
};
constexpr int OPTIONAL_HYPHEN_GLYPH = 172;

// Small screen fonts in print view are laid out with the printer's widths when
// the screen renders them wider: up to this many zoomed points.
constexpr int SMALL_FONT_POINTS = 9;

// Character spacing in pixels of a device with resolution res, the cap applied.
int SpacingPixels(int spacingTwips, int res) {
    return MulDiv(std::min(spacingTwips, CHAR_SPACING_MAX_TWIPS), res, 1440);
}

// A negative spacing removes at most half of a width.
int AddSpacing(int width, int spacingPixels) {
    int spaced = width + spacingPixels;
    return spacingPixels < 0 ? std::max(spaced, width / 2) : spaced;
}

bool IsRasterDisplay(HDC dc) { return Gdi().DeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY; }

bool ValidId(const InstanceRecord* rec, int id) { return rec->fontTable && id >= 0 && id < rec->totalFonts; }

// The whole code range as one string: byte 0 included, hence the explicit count.
int ExtentOfAllCodes(HDC dc) {
    char codes[FONT_WIDTHS];
    for (int i = 0; i < FONT_WIDTHS; ++i) codes[i] = char(i);
    SIZE size = {};
    return Gdi().TextExtent(dc, codes, FONT_WIDTHS, &size) ? int(size.cx) : 0;
}

// A small screen font in print view that renders wider than its printer
// twin is laid out with the twin's widths scaled to the screen, its space
// narrowed by the excess: true when that was done.
bool TakeScaledPrinterWidths(InstanceRecord* rec, HDC dc, const FontEntry& entry, const FontDeviceMetrics& device,
                             const TEXTMETRICA& tm) {
    int* widths = entry.widths;
    // A hidden twin's live widths are 0: its real ones are scaled, so that the
    // screen's saved metrics are real when hidden text is shown.
    const int* twin = device.hiddenMetrics && !(entry.flags & FONT_FLAG_HIDDEN_SWAPPED)
                          ? device.hiddenMetrics + HIDDEN_METRIC_HEADER
                          : device.widths;
    if (!twin || rec->printerResX <= 0) return false;
    int extent = ExtentOfAllCodes(dc);
    long long sum = 0;
    for (int i = 0; i < FONT_WIDTHS; ++i) sum += twin[i];
    int scaledSum = MulDiv(int(std::clamp<long long>(sum, INT32_MIN, INT32_MAX)), rec->resX, rec->printerResX);
    if (extent <= scaledSum) return false;
    for (int i = 0; i < FONT_WIDTHS; ++i) widths[i] = MulDiv(twin[i], rec->resX, rec->printerResX);
    // TMPF_FIXED_PITCH set means a variable-pitch font.
    if (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) {
        int space = widths[' '] - ((extent - scaledSum) / 30 + 1);
        if (rec->zoomPercent < 60) {
            if (space <= 0) space = 1;
        } else if (space < 2) {
            space = 2;
        }
        widths[' '] = space;
    }
    return true;
}

}  // namespace

int MeasureCharWidth(InstanceRecord*, HDC dc, int, int ch, int overhang) {
    memset(tMeasureScratch, ch, sizeof tMeasureScratch);
    SIZE size = {};
    if (!Gdi().TextExtent(dc, tMeasureScratch, int(sizeof tMeasureScratch), &size)) return 0;
    int ten = int(size.cx) - overhang;
    int width = ten / 10;
    if (ten % 10 >= 5) ++width;
    return width;
}

int GetCharWidths(InstanceRecord* rec, HDC dc, int id, int forOutput) {
    if (!ValidId(rec, id) || !dc) return 0;
    FontEntry& entry = rec->fontTable[id];
    const FontDeviceMetrics& device = rec->fontDevTable[id];
    int* widths = entry.widths;
    if (!widths || !entry.hFont) return 0;
    HGDIOBJ previous = Gdi().Select(dc, entry.hFont);
    if (!previous) return 0;
    TEXTMETRICA tm = {};
    if (!Gdi().TextMetrics(dc, &tm)) {
        Gdi().Select(dc, previous);
        return 0;
    }
    int zoom = rec->zoomPercent ? rec->zoomPercent : 100;

    bool done = false;
    if (rec->printView && !rec->fittedView && forOutput == 1 && !rec->printing && rec->printerSelected &&
        rec->hdcPrinter && MulDiv(entry.pointSize, zoom, 100) <= SMALL_FONT_POINTS)
        done = TakeScaledPrinterWidths(rec, dc, entry, device, tm);
    if (!done && (!IsRasterDisplay(dc) || (tm.tmPitchAndFamily & TMPF_TRUETYPE))) {
        INT read[FONT_WIDTHS];
        if (Gdi().CharWidths(dc, 0, FONT_WIDTHS - 1, read)) {
            for (int i = 0; i < FONT_WIDTHS; ++i) widths[i] = read[i] - tm.tmOverhang;
            done = true;
        }
    }
    if (!done) {
        // Measuring 255 codes is slow: a table whose "A" and "B" still match
        // was made for this font and is kept.
        int a = MeasureCharWidth(rec, dc, id, 'A', tm.tmOverhang);
        int b = MeasureCharWidth(rec, dc, id, 'B', tm.tmOverhang);
        if (a != widths['A'] || b != widths['B']) {
            widths[0] = 0;
            for (int ch = 1; ch < FONT_WIDTHS; ++ch) widths[ch] = MeasureCharWidth(rec, dc, id, ch, tm.tmOverhang);
        }
    }

    if (entry.charSpacing) {
        int spacing = SpacingPixels(entry.charSpacing, forOutput ? rec->resX : rec->printerResX);
        for (int i = 0; i < FONT_WIDTHS; ++i) widths[i] = AddSpacing(widths[i], spacing);
    }
    widths[0] = 0;
    for (const SpecialWidth& s : SPECIAL_WIDTHS) widths[s.ch] = widths[s.glyph];
    widths[CHAR_OPTIONAL_HYPHEN] = rec->showParaMarks && !rec->printing ? widths[OPTIONAL_HYPHEN_GLYPH] : 0;
    Gdi().Select(dc, previous);
    return 1;
}

int ScaleFontToPrinter(InstanceRecord* rec, int id) {
    if (!rec->printView || !ValidId(rec, id) || rec->resX <= 0 || rec->resY <= 0) return 1;
    const FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    device.height = MulDiv(entry.height, rec->printerResY, rec->resY);
    device.ascent = MulDiv(entry.ascent, rec->printerResY, rec->resY);
    device.extLeading = MulDiv(entry.extLeading, rec->printerResY, rec->resY);
    if (entry.widths && device.widths)
        for (int i = 0; i < FONT_WIDTHS; ++i)
            device.widths[i] = int(int64_t(entry.widths[i]) * rec->printerResX / rec->resX);
    return 1;
}

int SwapFontMetricSets(InstanceRecord* rec, int show) {
    for (int id = 0; rec->fontTable && id < rec->totalFonts; ++id) {
        FontEntry& entry = rec->fontTable[id];
        if (!entry.inUse || (entry.style & CSTYLE_PICTURE) || !entry.hiddenMetrics) continue;
        bool swapped = (entry.flags & FONT_FLAG_HIDDEN_SWAPPED) != 0;
        if ((show == 1) == swapped) continue;
        int* saved = entry.hiddenMetrics;
        std::swap(entry.height, saved[0]);
        std::swap(entry.ascent, saved[1]);
        std::swap(entry.baseOffset, saved[2]);
        std::swap(entry.extLeading, saved[3]);
        if (entry.widths) std::swap_ranges(entry.widths, entry.widths + FONT_WIDTHS, saved + HIDDEN_METRIC_HEADER);
        FontDeviceMetrics& device = rec->fontDevTable[id];
        if (int* deviceSaved = device.hiddenMetrics) {
            std::swap(device.height, deviceSaved[0]);
            std::swap(device.ascent, deviceSaved[1]);
            std::swap(device.extLeading, deviceSaved[3]);
            if (device.widths)
                std::swap_ranges(device.widths, device.widths + FONT_WIDTHS, deviceSaved + HIDDEN_METRIC_HEADER);
        }
        if (show == 1)
            entry.flags |= FONT_FLAG_HIDDEN_SWAPPED;
        else
            entry.flags &= ~FONT_FLAG_HIDDEN_SWAPPED;
    }
    return 1;
}

int ClearMbcsWidthCache(InstanceRecord* rec) {
    if (!gMbcsMode) return 1;
    for (uint16_t* cache : {rec->dbcsWidthFont, rec->dbcsWidthScreen, rec->dbcsWidthPrinter, rec->dbcsWidthPrinterFont})
        if (cache) memset(cache, 0xFF, DBCS_CODES * sizeof(uint16_t));
    return 1;
}

int GetFontCharWidth(InstanceRecord* rec, int id, int screen, int ch, int lead) {
    if (!ValidId(rec, id)) return 0;
    const FontEntry& entry = rec->fontTable[id];
    const FontDeviceMetrics& device = rec->fontDevTable[id];
    ch &= 0xFF;
    lead &= 0xFF;
    if (!gMbcsMode || lead == 0) {
        const int* widths = screen ? entry.widths : device.widths;
        return widths ? widths[ch] : 0;
    }

    int code = lead * 256 + ch;
    uint16_t* fontIds = screen ? rec->dbcsWidthFont : rec->dbcsWidthPrinterFont;
    uint16_t* cache = screen ? rec->dbcsWidthScreen : rec->dbcsWidthPrinter;
    if (fontIds && cache && fontIds[code] == id && cache[code] != DBCS_WIDTH_EMPTY) return cache[code];

    int width = 0;
    bool measured = true;
    if (entry.widths && entry.widths['A'] != 0) {  // a hidden format measures 0
        HDC dc = screen ? rec->hdcWindow : rec->hdcPrinter;
        HFONT font = screen ? entry.hFont : device.hFont;
        HGDIOBJ previous = dc && font ? Gdi().Select(dc, font) : nullptr;
        SIZE size = {};
        char pair[2] = {char(lead), char(ch)};
        measured = previous && Gdi().TextExtent(dc, pair, 2, &size);
        if (previous) Gdi().Select(dc, previous);
        if (measured)
            width = AddSpacing(
                int(size.cx),
                entry.charSpacing ? SpacingPixels(entry.charSpacing, screen ? rec->resX : rec->printerResX) : 0);
    }
    // A width that could not be measured is not kept: the next call tries again.
    if (measured && fontIds && cache && id < DBCS_WIDTH_EMPTY) {
        fontIds[code] = uint16_t(id);
        cache[code] = uint16_t(std::clamp(width, 0, DBCS_WIDTH_EMPTY - 1));
    }
    return width;
}

int GetCharWidthsDbcs(InstanceRecord* rec, int* widths, int id, const char* bytes, int byteCount, const char* chars,
                      const uint8_t* leads, int charCount) {
    if (!widths || byteCount <= 0) return 1;
    int cell = 0;
    if (gMbcsMode && leads && chars) {
        for (int k = 0; k < charCount && cell < byteCount; ++k) {
            int ch = uint8_t(chars[k]);
            if (leads[k]) {
                int w = GetFontCharWidth(rec, id, 1, ch, leads[k]);
                widths[cell++] = w / 2;
                if (cell < byteCount) widths[cell++] = w - w / 2;
            } else {
                widths[cell++] = GetFontCharWidth(rec, id, 1, ch, 0);
            }
        }
        return 1;
    }
    for (; bytes && cell < byteCount; ++cell) widths[cell] = GetFontCharWidth(rec, id, 1, uint8_t(bytes[cell]), 0);
    return 1;
}

int GetCharAt(InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rl->text || column < 0 || column >= rl->len) return 0;
    return uint8_t(rl->text[column]);
}
