// The font cache from the start of a process: each case runs in a process of
// its own (tests/CMakeLists.txt), since the cache lives as long as any
// control of the process.
#include <set>

#include "tests/format/font_fixture.h"

namespace {

using FontCacheIsolated = UnitControlTest;

LOGFONTA Description(LONG height) {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    strcpy(lf.lfFaceName, "Arial");
    return lf;
}

TEST_F(FontCacheIsolated, ShrinkBeforeAnyControlDoesNothing) {
    ASSERT_EQ(gInstanceCount, 0);
    ASSERT_EQ(gFontCache, nullptr);
    EXPECT_EQ(VyrShrinkFontTable(), 1);
    EXPECT_EQ(gFontCache, nullptr);
    EXPECT_EQ(gFontCacheCount, 0);
    EXPECT_EQ(CachedFontAt(0), nullptr);
}

// The first control makes the cache; when that cannot be had the control is
// not made and nothing is left behind.
TEST_F(FontCacheIsolated, CacheThatCannotBeMadeFailsCreation) {
    ASSERT_EQ(gFontCache, nullptr);
    AllocCounters before = LiveAllocations();
    HandleCounts handles = LiveHandles();
    // The cache is the second request that AllocArrayMem reports as its own
    // (the first is the line table).
    int reportsOfAllocArrayMem = 0;
    bool reached = false;
    for (int n = 1; n < 200 && !reached; ++n) {
        ResetLastMessage();
        SetAllocFault(ALLOC_OUR, n, -1);
        HWND window = CreateChild();
        ClearAllocFaults();
        if (window) {
            CloseVyr(window, 1);
            continue;
        }
        char routine[128] = {};
        VyrGetLastMessage(nullptr, routine);
        if (VyrGetLastMessage(nullptr, nullptr) == MSG_OUT_OF_MEMORY && strcmp(routine, "AllocArrayMem") == 0 &&
            ++reportsOfAllocArrayMem == 2)
            reached = true;
        EXPECT_EQ(gFontCache, nullptr) << n;
        EXPECT_EQ(gInstanceCount, 0) << n;
    }
    ASSERT_TRUE(reached);
    EXPECT_EQ(LiveAllocations().our, before.our);
    EXPECT_EQ(LiveHandles().gdi, handles.gdi);
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(gFontCache, nullptr);
    CloseVyr(window, 1);
    EXPECT_EQ(gFontCache, nullptr);
}

// Two controls with the same default font share its cache entry; a font goes
// only when no control uses it, and the last close takes every font with it.
TEST_F(FontCacheIsolated, TwoControlsShareOneFontUntilShrunk) {
    ASSERT_EQ(gFontCache, nullptr);
    HWND first = CreateChild();
    HWND second = CreateChild();
    ASSERT_TRUE(first && second);
    InstanceRecord* a = Record(first);
    InstanceRecord* b = Record(second);
    int index = a->fontTable[0].fontCacheIndex;
    ASSERT_GE(index, 0);
    ASSERT_EQ(b->fontTable[0].fontCacheIndex, index);
    HFONT shared = CachedFontAt(index)->hFont;
    EXPECT_EQ(a->fontTable[0].hFont, shared);
    EXPECT_EQ(CachedFontAt(index)->refCount, 2);
    EXPECT_EQ(gFontCacheCount, 3) << "the ruler, ribbon and default fonts";
    EXPECT_EQ(CachedFontAt(a->fontTable[0].fontCacheIndex)->logFont.lfHeight, -MulDiv(12, a->resY, 72));

    CloseVyr(second, 1);
    EXPECT_EQ(CachedFontAt(index)->refCount, 1);
    EXPECT_EQ(VyrShrinkFontTable(), 1);
    EXPECT_EQ(GetObjectType(shared), DWORD(OBJ_FONT)) << "still used by the first control";

    // A font that only one entry used becomes idle when the entry goes.
    a->searchExistingFonts = 0;
    int id = FindOrCreateFont(a, a->hdcWindow, 0, "Arial", 31, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    int own = a->fontTable[id].fontCacheIndex;
    HFONT idle = a->fontTable[id].hFont;
    ReleaseFontEntry(a, id);
    EXPECT_EQ(CachedFontAt(own)->refCount, 0);
    EXPECT_EQ(GetObjectType(idle), DWORD(OBJ_FONT));
    EXPECT_EQ(VyrShrinkFontTable(), 1);
    EXPECT_EQ(GetObjectType(idle), 0u);
    EXPECT_EQ(CachedFontAt(own)->hFont, nullptr);

    CloseVyr(first, 1);
    EXPECT_EQ(gFontCache, nullptr);
    EXPECT_EQ(gFontCacheCount, 0);
    EXPECT_EQ(GetObjectType(shared), 0u) << "the last close deletes every cached font";
}

TEST_F(FontCacheIsolated, The501stDescriptionGetsAFontOfItsOwn) {
    ASSERT_EQ(gFontCache, nullptr);
    HandleCounts handles = LiveHandles();
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    std::set<HFONT> cached;
    for (LONG height = -1; gFontCacheCount < FONT_CACHE_SIZE; --height) {
        LOGFONTA lf = Description(height);
        int index = FindOrAddCachedFont(rec, &lf);
        ASSERT_GE(index, 0) << height;
        cached.insert(CachedFontAt(index)->hFont);
    }
    LOGFONTA lf = Description(-1000);
    EXPECT_EQ(FindOrAddCachedFont(rec, &lf), -1);
    EXPECT_EQ(gFontCacheCount, FONT_CACHE_SIZE);

    rec->searchExistingFonts = 0;
    int id =
        FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", 300, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.fontCacheIndex, -1);
    ASSERT_NE(e.hFont, nullptr);
    HFONT own = e.hFont;
    EXPECT_EQ(cached.count(own), 0u);
    EXPECT_GT(e.height, 0) << "measured as any other";

    CloseVyr(window, 1);
    EXPECT_EQ(GetObjectType(own), 0u);
    for (HFONT font : cached) ASSERT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(LiveHandles().gdi, handles.gdi);
}

}  // namespace
