#pragma once

// The font cache shared by every control of the process.  Equal font
// descriptions share one Windows font; a cached font is deleted only by
// VyrShrinkFontTable (when no entry uses it) and by the last control's close.

#include <windows.h>

#include "foundation/process_lock.h"

struct InstanceRecord;

constexpr int FONT_CACHE_SIZE = 500;

// One font shared by every control of the process.
struct FontCacheEntry {
    int refCount;      // font-table references (screen or printer fonts of any control)
    HFONT hFont;       // 0 = free entry
    LOGFONTA logFont;  // the description it was made from: the search key
};

// The process-wide cache: FONT_CACHE_SIZE entries in the block behind
// gFontCacheHandle, made by the first control; gFontCacheCount entries used
// so far (the high-water mark).  Controls on any thread share it: the block,
// the count and every entry are touched only under gFontCacheLock, by the
// routines below, each holding it for its own table operation.  An entry a
// control holds a reference to keeps its font until the control lets go, so
// the font handle may be used without the lock.  Taken inside
// gProcessObjectsLock (the last control's close frees the cache), never the
// other way round.
extern FontCacheEntry* gFontCache;
extern int gFontCacheCount;
extern ProcessLock gFontCacheLock;

// Makes the cache when there is none yet: 1, or 0 without memory (the
// allocator has reported it).
int MakeFontCache();
// The font of an entry the caller holds a reference to.
HFONT CachedFontHandle(int index);

// Index of the cache entry holding an equal font, its reference raised; -1
// when the cache is full or the font cannot be made.
int FindOrAddCachedFont(InstanceRecord* rec, const LOGFONTA* logFont);
// Drops one reference to a cache entry; the font itself stays for reuse.
void ReleaseCachedFont(int index);
// Releases a font as its owner holds it: a cache reference, or a font of its own.
void ReleaseFontHandle(HFONT font, int cacheIndex);
// Deletes every cached font and frees the cache (the last control's close).
void FreeFontCache();
// 1 and the substitute (LF_FACESIZE bytes; out may be null) for the faces
// that have one on a display; 0 otherwise.
int SubstituteFaceName(InstanceRecord* rec, const char* face, char* out);

// What a test may read of one cache entry; null outside the used part.
const FontCacheEntry* CachedFontAt(int index);
