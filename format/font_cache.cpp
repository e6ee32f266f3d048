#include <cstring>
#include <initializer_list>

#include "format/format.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/ledger.h"

FontCacheEntry* gFontCache = nullptr;
int gFontCacheCount = 0;

namespace {
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           _strnicmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}
}  // namespace

int FindOrAddCachedFont(InstanceRecord*, const LOGFONTA* logFont) {
    if (!gFontCache) return -1;
    for (int i = 0; i < gFontCacheCount; ++i) {
        FontCacheEntry& e = gFontCache[i];
        if (e.hFont && SameFont(e.logFont, *logFont)) {
            ++e.refCount;
            return i;
        }
    }
    int slot = -1;
    for (int i = 0; i < gFontCacheCount && slot < 0; ++i)
        if (!gFontCache[i].hFont) slot = i;
    if (slot < 0) {
        if (gFontCacheCount >= FONT_CACHE_SIZE) return -1;
        slot = gFontCacheCount;
    }
    FontCacheEntry& e = gFontCache[slot];
    memset(&e, 0, sizeof e);
    e.hFont = TrackGdi(CreateFontIndirectA(logFont));
    if (!e.hFont) return -1;
    e.logFont = *logFont;
    e.refCount = 1;
    if (slot == gFontCacheCount) ++gFontCacheCount;
    return slot;
}

void ReleaseCachedFont(int index) {
    if (!gFontCache || index < 0 || index >= gFontCacheCount) return;
    if (gFontCache[index].refCount > 0) --gFontCache[index].refCount;
}

// A cached font belongs to the cache: its users only drop their reference.
void ReleaseFontHandle(HFONT font, int cacheIndex) {
    if (!font) return;
    if (cacheIndex >= 0) ReleaseCachedFont(cacheIndex);
    else DeleteGdi(font);
}

void FreeFontCache() {
    if (gFontCache) {
        for (int i = 0; i < gFontCacheCount; ++i) DeleteGdi(gFontCache[i].hFont);
    }
    OurFree(gFontCache);  // the block behind gFontCacheHandle
    gFontCacheHandle = nullptr;
    gFontCache = nullptr;
    gFontCacheCount = 0;
}

int ClearMbcsWidthCache(InstanceRecord* rec) {
    if (!gMbcsMode) return 1;
    for (uint16_t* cache : {rec->dbcsWidthFont, rec->dbcsWidthScreen, rec->dbcsWidthPrinter})
        if (cache) memset(cache, 0xFF, DBCS_CODES * sizeof(uint16_t));
    return 1;
}
