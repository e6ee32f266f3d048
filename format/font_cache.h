#pragma once

// The font cache shared by every control of the process, and the making of
// the Windows font of a text entry.

#include <windows.h>

struct InstanceRecord;

constexpr int FONT_CACHE_SIZE = 500;

// One font shared by every control of the process.
struct FontCacheEntry {
    int refCount;
    HFONT hFont;  // 0 = free entry
    LOGFONTA logFont;
};

// The process-wide font cache.
extern FontCacheEntry* gFontCache;
extern int gFontCacheCount;

// Index of the cache entry holding an equal font, its reference raised; -1 when none can be had.
int FindOrAddCachedFont(InstanceRecord* rec, const LOGFONTA* logFont);
// Drops one reference to a cache entry; the font itself stays for reuse.
void ReleaseCachedFont(int index);
// Releases a font as its owner holds it: a cache reference, or a font of its own.
void ReleaseFontHandle(HFONT font, int cacheIndex);
// Deletes every cached font and frees the cache (the last control's close).
void FreeFontCache();
int ClearMbcsWidthCache(InstanceRecord* rec);

int CreateFontObject(InstanceRecord* rec, HDC dc, int id, int forOutput);
