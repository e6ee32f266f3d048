#include <cstring>

#include "format/format.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/ledger.h"

// The Windows font of a text entry, taken from the shared cache when it has
// room, and its metrics on dc.  Printer twins, zoom and the super/subscript,
// boxed and hidden adjustments come with the full formatting model.
int CreateFontObject(InstanceRecord* rec, HDC dc, int id, int forOutput) {
    FontEntry& entry = rec->fontTable[id];
    if (entry.style & CSTYLE_PICTURE) return 1;
    if (!entry.widths) entry.widths = static_cast<int*>(MemAlloc(FONT_WIDTHS * sizeof(int)));
    if (!rec->fontDevTable[id].widths)
        rec->fontDevTable[id].widths = static_cast<int*>(MemAlloc(FONT_WIDTHS * sizeof(int)));
    if (entry.hFont) {
        if (rec->hdcWindow) {
            SelectObject(rec->hdcWindow, GetStockObject(SYSTEM_FONT));
            rec->hFontSelected = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
        }
        ReleaseFontHandle(entry.hFont, entry.fontCacheIndex);
        entry.hFont = nullptr;
        entry.fontCacheIndex = -1;
    }
    if (!dc) return 0;

    LOGFONTA lf = {};
    lf.lfHeight = -MulDiv(entry.pointSize, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = (entry.style & CSTYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (entry.style & CSTYLE_ITALIC) ? 1 : 0;
    lf.lfStrikeOut = (entry.style & CSTYLE_STRIKE) ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = entry.family;
    strncpy(lf.lfFaceName, entry.typeFace, LF_FACESIZE - 1);

    int cacheIndex = FindOrAddCachedFont(rec, &lf);
    HFONT font = cacheIndex >= 0 ? gFontCache[cacheIndex].hFont : TrackGdi(CreateFontIndirectA(&lf));
    if (!font) return 0;
    entry.hFont = font;
    entry.fontCacheIndex = cacheIndex;

    HGDIOBJ previous = SelectObject(dc, font);
    if (!previous) return 0;
    TEXTMETRICA tm;
    bool measured = GetTextMetricsA(dc, &tm) && tm.tmAscent > 0;
    if (measured) {
        entry.charSet = tm.tmCharSet;
        if (entry.family == 0 && dc == rec->hdcWindow) entry.family = tm.tmPitchAndFamily & 0xF0;
        entry.height = tm.tmHeight + tm.tmExternalLeading;
        entry.ascent = tm.tmAscent;
        entry.extLeading = tm.tmExternalLeading;
        entry.flags = tm.tmOverhang >= 2 ? (entry.flags | 0x1) : (entry.flags & ~0x1u);
        if (entry.widths) {
            if (GetCharWidth32A(dc, 0, FONT_WIDTHS - 1, entry.widths)) {
                for (int i = 0; i < FONT_WIDTHS; ++i) entry.widths[i] -= tm.tmOverhang;
            } else {
                for (int i = 0; i < FONT_WIDTHS; ++i) entry.widths[i] = tm.tmAveCharWidth;
            }
            entry.widths[0] = 0;
        }
    }
    SelectObject(dc, previous);
    return measured ? 1 : 0;
}
