/*
 * Shares one table of Windows fonts among all controls, searched by the full font description, and
 * hands out indexes into it. MakeFontCache must succeed before a lookup can. FindOrAddCachedFont
 * then raises an entry's count and ReleaseCachedFont lowers it; at 0 the font stays for the next
 * equal request until VyrShrinkFontTable or FreeFontCache deletes it. Entries are emptied in place
 * and never moved, so an index stays good while the cache lives.
 */
#include <cstring>

#include "format/font_gdi.h"
#include "format/format.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

FontCacheEntry* gFontCache = nullptr;
int gFontCacheCount = 0;
ProcessLock gFontCacheLock;

namespace {

// Every field of the description counts, the face without regard to case.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           _strnicmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

struct FaceSubstitute {
    const char* face;
    const char* substitute;
};
constexpr FaceSubstitute FACE_SUBSTITUTES[] = {
    {"Courier", "Courier New"},      {"Helv", "Arial"}, {"Helvetica", "Arial"}, {"MS Sans Serif", "Arial"},
    {"MS Serif", "Times New Roman"},
};

}  // namespace

int MakeFontCache() {
    {
        ProcessLockScope lock(gFontCacheLock);
        if (gFontCache) return 1;
    }
    // Allocated outside the lock: a failure reports, and a report may show a box.
    auto* fresh = static_cast<FontCacheEntry*>(OurAlloc(sizeof(FontCacheEntry) * FONT_CACHE_SIZE));
    if (!fresh) return 0;
    memset(fresh, 0, sizeof(FontCacheEntry) * FONT_CACHE_SIZE);
    {
        ProcessLockScope lock(gFontCacheLock);
        // The lock was let go for the allocation, so the first test no longer holds. Replacing a
        // block here would lose its fonts and turn indexes already handed out into blank entries.
        if (!gFontCache) {
            gFontCache = fresh;
            gFontCacheHandle = GlobalHandle(fresh);
            gFontCacheCount = 0;
            fresh = nullptr;
        }
    }
    OurFree(fresh);  // another thread's control made it first
    return 1;
}

HFONT CachedFontHandle(int index) {
    ProcessLockScope lock(gFontCacheLock);
    return gFontCache && index >= 0 && index < gFontCacheCount ? gFontCache[index].hFont : nullptr;
}

int FindOrAddCachedFont(InstanceRecord*, const LOGFONTA* logFont) {
    if (!logFont) return -1;
    ProcessLockScope lock(gFontCacheLock);
    if (!gFontCache) return -1;
    // The key is compared as a string: a description whose face fills the
    // field without a terminator is cut.
    LOGFONTA key = *logFont;
    key.lfFaceName[LF_FACESIZE - 1] = '\0';
    for (int i = 0; i < gFontCacheCount; ++i) {
        FontCacheEntry& e = gFontCache[i];
        if (e.hFont && SameFont(e.logFont, key)) {
            ++e.refCount;  // an idle font (count 0) is taken up again
            return i;
        }
    }
    // A hole left by VyrShrinkFontTable is filled before the table grows. With 12 entries used and
    // entry 4 empty, slot is 4 and the count stays 12; without a hole slot is 12 and the count
    // becomes 13.
    int slot = -1;
    for (int i = 0; i < gFontCacheCount && slot < 0; ++i)
        if (!gFontCache[i].hFont) slot = i;
    if (slot < 0) {
        if (gFontCacheCount >= FONT_CACHE_SIZE) return -1;
        slot = gFontCacheCount;
    }
    FontCacheEntry& e = gFontCache[slot];
    memset(&e, 0, sizeof e);
    e.hFont = Gdi().MakeFont(&key);
    // The count has not been raised yet and hFont is null, so a failure leaves the slot free.
    if (!e.hFont) return -1;
    e.logFont = key;
    e.refCount = 1;
    if (slot == gFontCacheCount) ++gFontCacheCount;
    return slot;
}

void ReleaseCachedFont(int index) {
    ProcessLockScope lock(gFontCacheLock);
    if (!gFontCache || index < 0 || index >= gFontCacheCount) return;
    // Stops at 0, so a surplus release cannot drive the count negative.
    if (gFontCache[index].refCount > 0) --gFontCache[index].refCount;
}

void ReleaseFontHandle(HFONT font, int cacheIndex) {
    if (!font) return;
    // A negative index marks a font outside the cache: it has one owner and is deleted at once.
    if (cacheIndex >= 0)
        ReleaseCachedFont(cacheIndex);
    else
        Gdi().Delete(font);
}

void FreeFontCache() {
    ProcessLockScope lock(gFontCacheLock);
    if (gFontCache) {
        // Reference counts are ignored here, so no control may still use a cached font.
        for (int i = 0; i < gFontCacheCount; ++i)
            if (gFontCache[i].hFont) Gdi().Delete(gFontCache[i].hFont);
    }
    OurFree(gFontCache);  // the block behind gFontCacheHandle
    gFontCacheHandle = nullptr;
    gFontCache = nullptr;
    gFontCacheCount = 0;
}

// Fonts that nothing uses any more go; the entries stay free for reuse.
extern "C" int WINAPI VyrShrinkFontTable(void) {
    ProcessLockScope lock(gFontCacheLock);
    if (!gFontCache) return 1;
    for (int i = 0; i < gFontCacheCount; ++i) {
        FontCacheEntry& e = gFontCache[i];
        if (e.hFont && e.refCount <= 0) {
            Gdi().Delete(e.hFont);
            // A null handle is what marks the entry free. The high-water mark stays, because
            // entries above this one may be in use.
            e.hFont = nullptr;
            e.refCount = 0;
        }
    }
    return 1;
}

int SubstituteFaceName(InstanceRecord*, const char* face, char* out) {
    if (!face) return 0;
    for (const FaceSubstitute& s : FACE_SUBSTITUTES) {
        // The whole name must match, without regard to case: "helv" becomes "Arial", while a
        // longer name that merely starts with "Helv" does not match that row.
        if (_stricmp(face, s.face) != 0) continue;
        if (out) {
            strncpy(out, s.substitute, LF_FACESIZE - 1);
            out[LF_FACESIZE - 1] = '\0';
        }
        return 1;
    }
    return 0;
}

const FontCacheEntry* CachedFontAt(int index) {
    ProcessLockScope lock(gFontCacheLock);
    return gFontCache && index >= 0 && index < gFontCacheCount ? &gFontCache[index] : nullptr;
}
