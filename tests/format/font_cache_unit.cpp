// The process-wide font cache: equal descriptions share one font, idle fonts
// are found again, VyrShrinkFontTable deletes the fonts nothing uses.  The
// cases that need the cache fresh or full run in processes of their own
// (FontCacheIsolated.*).
#include <vector>

#include "tests/format/font_fixture.h"

namespace {

// Starts from all zero bytes so that a field no case sets compares equal between two descriptions.
// The face must fit LF_FACESIZE with its terminator, because strcpy does not check the length.
LOGFONTA Description(LONG height, const char* face = "Arial") {
    LOGFONTA lf = {};
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = DRAFT_QUALITY;
    strcpy(lf.lfFaceName, face);
    return lf;
}

using FontCacheUnit = FontUnitTest;

// A successful lookup takes one reference, so the count runs 1, 2 for the two spellings of the
// face and 1, 0, 0 for the three releases at the end.
TEST_F(FontCacheUnit, EqualDescriptionsShareOneFontWhateverTheFaceCase) {
    LOGFONTA lf = Description(-71);
    int index = FindOrAddCachedFont(rec, &lf);
    ASSERT_GE(index, 0);
    const FontCacheEntry* e = CachedFontAt(index);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->refCount, 1);
    LOGFONTA upper = Description(-71, "ARIAL");
    EXPECT_EQ(FindOrAddCachedFont(rec, &upper), index);
    EXPECT_EQ(e->refCount, 2);

    // Every other field of the description counts.
    std::vector<LOGFONTA> others(13, lf);
    // Each element differs from lf in exactly one field, so a lookup that wrongly returns index
    // names the ignored field by its position in the vector.
    others[0].lfHeight = -72;
    others[1].lfWidth = 5;
    others[2].lfEscapement = 900;
    others[3].lfOrientation = 900;
    others[4].lfWeight = FW_BOLD;
    others[5].lfItalic = 1;
    others[6].lfUnderline = 1;
    others[7].lfStrikeOut = 1;
    others[8].lfCharSet = SYMBOL_CHARSET;
    others[9].lfOutPrecision = OUT_TT_ONLY_PRECIS;
    others[10].lfClipPrecision = CLIP_STROKE_PRECIS;
    others[11].lfQuality = PROOF_QUALITY;
    others[12].lfPitchAndFamily = FF_ROMAN;
    std::vector<int> indexes;
    for (size_t i = 0; i < others.size(); ++i) {
        int other = FindOrAddCachedFont(rec, &others[i]);
        EXPECT_GE(other, 0) << i;
        EXPECT_NE(other, index) << "field " << i << " was not compared";
        indexes.push_back(other);
    }
    // Every lookup above is paid back once; a reference left over would keep its font in use
    // through a later shrink.
    for (int other : indexes) ReleaseCachedFont(other);
    ReleaseCachedFont(index);
    ReleaseCachedFont(index);
    EXPECT_EQ(e->refCount, 0);
    ReleaseCachedFont(index);
    EXPECT_EQ(e->refCount, 0) << "never below 0";
}

TEST_F(FontCacheUnit, IdleFontIsTakenUpAgainUntilShrunk) {
    LOGFONTA lf = Description(-73);
    int index = FindOrAddCachedFont(rec, &lf);
    ASSERT_GE(index, 0);
    // Only the raw handle is kept, since GetObjectType returns 0 once the font behind it is
    // deleted.
    HFONT font = CachedFontAt(index)->hFont;
    ReleaseCachedFont(index);
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT)) << "an idle font stays";
    EXPECT_EQ(FindOrAddCachedFont(rec, &lf), index);
    EXPECT_EQ(CachedFontAt(index)->hFont, font);
    ReleaseCachedFont(index);

    HFONT used = rec->fontTable[0].hFont;
    // The count is of entries, not of live fonts: shrinking empties the entry at index but leaves
    // the count as it was.
    int count = gFontCacheCount;
    EXPECT_EQ(VyrShrinkFontTable(), 1);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(CachedFontAt(index)->hFont, nullptr);
    EXPECT_EQ(GetObjectType(used), DWORD(OBJ_FONT)) << "fonts in use stay";
    EXPECT_EQ(gFontCacheCount, count);

    // A free entry is taken before the cache grows.
    LOGFONTA next = Description(-74);
    int reused = FindOrAddCachedFont(rec, &next);
    // Not an exact match, because the shrink may also have emptied an entry that comes before this
    // one.
    EXPECT_LE(reused, index);
    EXPECT_EQ(gFontCacheCount, count);
    ReleaseCachedFont(reused);
}

// A failed creation must neither use up an entry nor be remembered: the same description succeeds
// as soon as the fault is lifted, with a count of 1.
TEST_F(FontCacheUnit, FontThatCannotBeMadeLeavesTheEntryFree) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.failMake = true;
    int count = gFontCacheCount;
    LOGFONTA lf = Description(-75);
    EXPECT_EQ(FindOrAddCachedFont(rec, &lf), -1);
    EXPECT_EQ(gFontCacheCount, count);
    fake.failMake = false;
    int index = FindOrAddCachedFont(rec, &lf);
    ASSERT_GE(index, 0);
    EXPECT_EQ(CachedFontAt(index)->refCount, 1);
    ReleaseCachedFont(index);
}

// The key is compared as a string even when a description fills the face
// field to the end.
TEST_F(FontCacheUnit, UnterminatedFaceIsCutToTheField) {
    LOGFONTA lf = Description(-76);
    // Overwrites the terminator too, so all 32 bytes are 'q' and the stored key keeps 31 of them.
    // The second lookup passes the same unterminated field and must be cut the same way to match.
    memset(lf.lfFaceName, 'q', LF_FACESIZE);
    int index = FindOrAddCachedFont(rec, &lf);
    ASSERT_GE(index, 0);
    EXPECT_EQ(strlen(CachedFontAt(index)->logFont.lfFaceName), size_t(LF_FACESIZE - 1));
    EXPECT_EQ(FindOrAddCachedFont(rec, &lf), index);
    ReleaseCachedFont(index);
    ReleaseCachedFont(index);
}

TEST_F(FontCacheUnit, EntriesOfTwoControlsShareTheirFonts) {
    HWND second = CreateChild();
    ASSERT_NE(second, nullptr);
    InstanceRecord* other = Record(second);
    int index = rec->fontTable[0].fontCacheIndex;
    ASSERT_GE(index, 0);
    EXPECT_EQ(other->fontTable[0].fontCacheIndex, index);
    EXPECT_EQ(other->fontTable[0].hFont, rec->fontTable[0].hFont);
    // At least 2 rather than exactly 2, since further entries of either control may hold the same
    // font. Closing the second control must give back just the one reference it took.
    int refs = CachedFontAt(index)->refCount;
    EXPECT_GE(refs, 2);
    CloseVyr(second, 1);
    EXPECT_EQ(CachedFontAt(index)->refCount, refs - 1);
}

}  // namespace
