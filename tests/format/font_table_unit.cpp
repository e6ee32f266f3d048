// The font/picture/object table: slots, the find-or-create rule, entries
// moved under a host's id, detaching and restoring.
#include <set>
#include <string>
#include <vector>

#include "tests/format/font_fixture.h"

namespace {

using FontTableUnit = FontUnitTest;

// Returns the second text of the last stored message, which the allocation case compares with the
// name of the routine that failed. The buffer starts zeroed, so a report without a routine reads
// as an empty string.
std::string Routine() {
    char extra[128] = {};
    VyrGetLastMessage(nullptr, extra);
    return extra;
}

// Entry 0 already exists, so the first id handed out is 1. Ids up to 24 fit the starting capacity
// of 25, and the ids 25, 34 and 46 each need a larger table. The capacities fit n + n/3 + 1 in
// whole numbers: 25 + 8 + 1 = 34, 34 + 11 + 1 = 46, 46 + 15 + 1 = 62.
TEST_F(FontTableUnit, SlotsReuseTheLowestFreeIdBeforeTheTableGrows) {
    ASSERT_EQ(rec->totalFonts, 1);
    ASSERT_EQ(rec->fontCapacity, 25);
    std::vector<int> capacities = {rec->fontCapacity};
    for (int expected = 1; expected < 50; ++expected) {
        int id = AllocFontSlot(rec);
        ASSERT_EQ(id, expected);
        // AllocFontSlot leaves the slot unmarked. Without this line the next call would find the
        // same slot free and return its id again.
        rec->fontTable[id].inUse = 1;
        if (rec->fontCapacity != capacities.back()) capacities.push_back(rec->fontCapacity);
    }
    EXPECT_EQ(capacities, (std::vector<int>{25, 34, 46, 62}));
    EXPECT_EQ(rec->totalFonts, 50);

    // Two holes are opened at once, so the next two calls show both the order, 7 before 30, and
    // that totalFonts stays at 50 while holes remain.
    rec->fontTable[7].inUse = 0;
    rec->fontTable[30].inUse = 0;
    EXPECT_EQ(AllocFontSlot(rec), 7);
    rec->fontTable[7].inUse = 1;
    EXPECT_EQ(AllocFontSlot(rec), 30);
    EXPECT_EQ(rec->totalFonts, 50);
    // The bound is inclusive: the record at index fontCapacity is read too, so the table must hold
    // one record more than its capacity.
    for (int id = 0; id <= rec->fontCapacity; ++id) {
        if (id < rec->totalFonts) {
            EXPECT_NE(rec->fontTable[id].widths, nullptr) << id;
        } else {
            EXPECT_EQ(rec->fontTable[id].widths, nullptr) << "records past the used part stay bare: " << id;
            EXPECT_EQ(rec->fontTable[id].inUse, 0);
        }
    }
}

// A forced id in use is released first and then returned, even though it was not free. The request
// is used up by that one call, which puts forcedFontId back to -1, so the last call searches
// normally and lands beyond both pictures.
TEST_F(FontTableUnit, ForcedIdIsReleasedAndTakenOnce) {
    int picture = NewPicture();
    int other = NewPicture();
    // Gives the picture something to own, so that the null hInfo below shows that the old occupant
    // was released and not just overwritten.
    rec->fontTable[picture].hInfo = GlobalAlloc(GMEM_MOVEABLE, 32);
    rec->forcedFontId = picture;
    EXPECT_EQ(AllocFontSlot(rec), picture);
    EXPECT_EQ(rec->forcedFontId, -1);
    const FontEntry& e = rec->fontTable[picture];
    EXPECT_EQ(e.style, 0u);
    EXPECT_EQ(e.hInfo, nullptr);
    EXPECT_EQ(e.inUse, 0) << "the caller marks the slot";
    rec->fontTable[picture].inUse = 1;
    EXPECT_GT(AllocFontSlot(rec), other);
}

// Entry 0 is never freed, and an id left over from an emptied document is no
// slot of the table.
TEST_F(FontTableUnit, ForcedIdOutsideTheDocumentIsNone) {
    // Kept for comparison: a forced id of 0 must leave the default entry in use with this same
    // handle.
    HFONT defaultFont = rec->fontTable[0].hFont;
    for (int forced : {0, rec->totalFonts, rec->totalFonts + 5, 449}) {
        SCOPED_TRACE(forced);
        rec->forcedFontId = forced;
        int id = AllocFontSlot(rec);
        EXPECT_EQ(id, rec->totalFonts - 1) << "a new slot at the end";
        EXPECT_EQ(rec->forcedFontId, -1);
        rec->fontTable[id].inUse = 1;
        EXPECT_EQ(rec->fontTable[0].inUse, 1);
        EXPECT_EQ(rec->fontTable[0].hFont, defaultFont);
    }
}

// The fields are dirtied first, so that the values read after the release come from the reset. The
// defaults are not all zero: no cache entry is -1 and the character style is 1. The slot keeps
// both width tables, ready for its next occupant.
TEST_F(FontTableUnit, ResetEntryHasTheDefaults) {
    int id = NewPicture(9);
    FontEntry& e = rec->fontTable[id];
    e.charSpacing = 40;
    e.vertAlign = 2;
    ASSERT_EQ(ReleaseFontEntry(rec, id), 1);
    EXPECT_EQ(e.backColor, COLOR_NONE);
    EXPECT_EQ(e.textColor, COLOR_AUTO_TEXT);
    EXPECT_EQ(e.fontCacheIndex, -1);
    EXPECT_EQ(rec->fontDevTable[id].fontCacheIndex, -1);
    EXPECT_EQ(e.charStyleId, 1);
    EXPECT_EQ(e.inUse, 0);
    EXPECT_EQ(e.family, 0);
    EXPECT_EQ(e.vertAlign, 0);
    EXPECT_EQ(e.charSpacing, 0);
    ASSERT_NE(e.widths, nullptr);
    ASSERT_NE(rec->fontDevTable[id].widths, nullptr);
}

// A slot keeps its width tables from one occupant to the next, but never
// their widths: a measured font whose "A" and "B" matched the old table
// would otherwise keep a picture's widths.
TEST_F(FontTableUnit, NewOccupantDoesNotKeepTheOldWidths) {
    int picture = NewPicture(7);
    // The address is taken before the release because the table outlives its occupant; the same
    // pointer is compared again once a font has moved in.
    int* table = rec->fontTable[picture].widths;
    ReleaseFontEntry(rec, picture);
    for (int i = 0; i < FONT_WIDTHS; ++i) {
        ASSERT_EQ(table[i], 0) << i;
        ASSERT_EQ(rec->fontDevTable[picture].widths[i], 0) << i;
    }

    FakeGdi fake;
    // Declared after the fake and so destroyed before it: the previous FontGdi is back in place
    // before the fake goes away.
    ScopedFakeGdi scoped(&fake);
    fake.technology = DT_RASDISPLAY;
    fake.notTrueType = true;  // measured, not read
    fake.overhang = 0;
    // "A" and "B" get 7, just what the picture left in every code but 0, and every other code gets
    // 9. A check of those two letters alone would take the old table for the new font's, so "x" is
    // the letter that tells them apart.
    fake.widthOf = [](int c) { return c == 'A' || c == 'B' ? 7 : 9; };
    // The id is not kept: the freed slot is the lowest free one, so the picture lands in it again
    // and the next line can release it by the old id.
    NewPicture(7);                   // the slot becomes a picture again...
    ReleaseFontEntry(rec, picture);  // ...and is freed
    int id = NewFont("Arial", 10);
    ASSERT_EQ(id, picture);
    EXPECT_EQ(rec->fontTable[id].widths, table);
    EXPECT_EQ(table['A'], 7);
    EXPECT_EQ(table['x'], 9) << "measured afresh, not the picture's width";
}

// The entry passed as the current id is compared without regard to case, so "ARIAL" keeps the
// "Arial" entry and makes no new one.
TEST_F(FontTableUnit, CurrentEntryMatchesWithAnyCaseOfTheFace) {
    int a = NewFont("Arial", 10);
    int found =
        FindOrCreateFont(rec, rec->hdcWindow, a, "ARIAL", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(found, a);
}

// With 0 as the current id, the entry can only be found by the search through the table, and that
// search compares the face by exact case. "arial" therefore gets an entry of its own that keeps
// the caller's spelling.
TEST_F(FontTableUnit, OtherEntriesMustMatchTheFaceExactly) {
    int a = NewFont("Arial", 10);
    int total = rec->totalFonts;
    int exact =
        FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_EQ(exact, a);
    EXPECT_EQ(rec->totalFonts, total);
    int lower =
        FindOrCreateFont(rec, rec->hdcWindow, 0, "arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_NE(lower, a);
    EXPECT_STREQ(rec->fontTable[lower].typeFace, "arial");
}

// A free slot keeps the look of a reset entry; it must not be handed back as
// a format (a picture could take the slot while text refers to it).
TEST_F(FontTableUnit, FreedCurrentEntryIsNotHandedBack) {
    int a = NewFont("Arial", 11);
    ReleaseFontEntry(rec, a);
    // The request repeats the values of a reset entry: no face, 0 points, default colours,
    // character style 1. The freed slot would match it on looks alone, so only the inUse check
    // keeps it from being returned as it stands. The slot may still be taken afresh, which is why
    // the test asks for an entry in use and not for a different id.
    int id = FindOrCreateFont(rec, rec->hdcWindow, a, "", 0, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    ASSERT_GE(id, 0);
    EXPECT_EQ(rec->fontTable[id].inUse, 1) << "the id handed out is a format in use";
}

TEST_F(FontTableUnit, CharSetAndFamilyAreNotCompared) {
    int a = NewFont("Arial", 10);
    // Both fields are changed behind the table's back, to values the request does not carry. The
    // entry is still found, so neither takes part in the match.
    rec->fontTable[a].charSet = 77;
    rec->fontTable[a].family = FF_DECORATIVE;
    EXPECT_EQ(
        FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0), a);
}

TEST_F(FontTableUnit, EveryOtherPropertyMakesAnotherEntry) {
    struct Props {
        const char* what;
        int points;
        uint32_t style;
        COLORREF text, back;
        int field, charAux, aux1, charStyle, paraStyle, spacing;
        uint32_t styleEx;
    };
    const Props base = {"base", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0};
    // Passes 0 as the current id and leaves the search switch alone, so each call goes through the
    // ordinary search before anything is created.
    auto find = [&](const Props& p) {
        return FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", p.points, p.style, p.text, p.back, p.field, p.charAux,
                                p.aux1, p.charStyle, p.paraStyle, p.spacing, p.styleEx);
    };
    int a = find(base);
    // Eleven copies of the base, one for each compared property, and each copy is then changed in
    // a single field. The first, for example, asks for 11 points and is otherwise equal to the
    // base, so a new id can only come from that field.
    std::vector<Props> changed(11, base);
    changed[0].points = 11;
    changed[1].style = CSTYLE_UNDERLINE;
    changed[2].text = RGB(1, 2, 3);
    changed[3].back = RGB(4, 5, 6);
    changed[4].field = FIELD_PAGE;
    changed[5].charAux = 3;
    changed[6].aux1 = 4;
    changed[7].charStyle = 2;
    changed[8].paraStyle = 1;
    changed[9].spacing = 20;
    changed[10].styleEx = 1;
    // Starts with the base entry's id, so the insert below fails when a changed request is given
    // the base or an entry made for an earlier change.
    std::set<int> ids = {a};
    for (size_t i = 0; i < changed.size(); ++i) {
        int id = find(changed[i]);
        EXPECT_TRUE(ids.insert(id).second) << "property " << i << " gave an existing entry";
        EXPECT_EQ(find(changed[i]), id) << "and the same again finds it";
    }
}

// A picture passed as the current id comes straight back, whatever text properties are asked for.
// Nothing is created, and the picture is not turned into a text format.
TEST_F(FontTableUnit, PictureAsTheCurrentIdIsReturned) {
    int picture = NewPicture();
    int total = rec->totalFonts;
    EXPECT_EQ(FindOrCreateFont(rec, rec->hdcWindow, picture, "Arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0,
                               0, 0),
              picture);
    EXPECT_EQ(rec->totalFonts, total);
}

TEST_F(FontTableUnit, OneShotSwitchSkipsOneSearch) {
    int a = NewFont("Arial", 10);
    EXPECT_EQ(rec->searchExistingFonts, 1);
    // The switch is cleared by hand and set again by the call that follows. That call skips the
    // comparison with the current entry too: a is passed with identical properties and a second
    // entry is still made.
    rec->searchExistingFonts = 0;
    int b = FindOrCreateFont(rec, rec->hdcWindow, a, "Arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0);
    EXPECT_NE(b, a);
    EXPECT_EQ(rec->searchExistingFonts, 1);
    // Two identical entries now exist, and the search returns the one with the lower id.
    EXPECT_EQ(
        FindOrCreateFont(rec, rec->hdcWindow, 0, "Arial", 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0), a);
}

// Faces from hosts and documents have no bound; the table keeps 30
// characters and compares what it keeps.
TEST_F(FontTableUnit, LongFaceIsCutAndComparedCut) {
    std::string face30 = "Liberation Sans Narrow Condens";
    ASSERT_EQ(face30.size(), 30u);
    // 230 characters, far past the 30 that are kept. The later request differs only from character
    // 31 on, so it must be cut before the comparison to find this entry.
    std::string longer = face30 + std::string(200, 'x');
    int a = FindOrCreateFont(rec, rec->hdcWindow, 0, longer.c_str(), 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0,
                             0, 0);
    ASSERT_GT(a, 0);
    EXPECT_EQ(std::string(rec->fontTable[a].typeFace), face30);
    std::string otherTail = face30 + "yy";
    EXPECT_EQ(FindOrCreateFont(rec, rec->hdcWindow, 0, otherTail.c_str(), 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0,
                               1, 0, 0, 0),
              a);
}

// A null face gives -1 and takes no slot. This differs from a table that cannot grow, where the
// caller gets its current id back.
TEST_F(FontTableUnit, NullFaceFails) {
    int total = rec->totalFonts;
    EXPECT_EQ(
        FindOrCreateFont(rec, rec->hdcWindow, 0, nullptr, 10, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0, 0, 0), -1);
    EXPECT_EQ(rec->totalFonts, total);
}

TEST_F(FontTableUnit, TableThatCannotGrowLeavesTheCurrentId) {
    while (rec->totalFonts < rec->fontCapacity) rec->fontTable[AllocFontSlot(rec)].inUse = 1;
    // The last slot is in use but holds no Arial at 13 points, so the request below needs a new
    // slot. It gets this id back because none can be had, not because the entry matches.
    int current = rec->totalFonts - 1;
    SetAllocFault(ALLOC_OUR, 0, 1);
    EXPECT_EQ(AllocFontSlot(rec), -1);
    EXPECT_EQ(NewFont("Arial", 10), 0) << "the current id passed";
    EXPECT_EQ(FindOrCreateFont(rec, rec->hdcWindow, current, "Arial", 13, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0,
                               0, 0),
              current);
    ClearAllocFaults();
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_OUT_OF_MEMORY);
    // A failed growth leaves the table as it was, with both counts still at 25, so the same growth
    // can be asked for again once memory is back.
    EXPECT_EQ(rec->fontCapacity, 25);
    EXPECT_EQ(rec->totalFonts, 25);
    EXPECT_EQ(GrowFontTable(rec, 34), 1);
    EXPECT_EQ(rec->fontCapacity, 34);
}

// A slot whose width tables cannot be had is no slot: the font code would
// otherwise measure into a null table.
TEST_F(FontTableUnit, WidthTablesThatCannotBeHadGiveNoSlot) {
    int total = rec->totalFonts;
    for (int failOn : {1, 2}) {  // the entry's table, the device record's
        SCOPED_TRACE(failOn);
        // Clears the message of the round before, so that the checks below see only what this
        // round reported.
        ResetLastMessage();
        SetAllocFault(ALLOC_MEM, failOn, -1);
        EXPECT_EQ(AllocFontSlot(rec), -1);
        ClearAllocFaults();
        EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_OUT_OF_MEMORY);
        EXPECT_EQ(Routine(), "MemAlloc");
        EXPECT_EQ(rec->totalFonts, total);
        // Puts both pointers back to null after each round. The next round then starts from a bare
        // record and asks for both tables again, so that failing the second request hits the
        // device record's table.
        for (int** table : {&rec->fontTable[total].widths, &rec->fontDevTable[total].widths}) {
            MemFree(*table);
            *table = nullptr;
        }
    }
    EXPECT_EQ(AllocFontSlot(rec), total);
}

TEST_F(FontTableUnit, EntryWithoutWidthTablesGetsNoFontAndMeasuresZero) {
    int id = NewFont("Arial", 10);
    FontEntry& e = rec->fontTable[id];
    // The handle and its cache index are given back while the entry still holds them. Clearing
    // hFont first would lose the reference.
    ReleaseFontHandle(e.hFont, e.fontCacheIndex);
    e.hFont = nullptr;
    MemFree(e.widths);
    e.widths = nullptr;
    MemFree(rec->fontDevTable[id].widths);
    rec->fontDevTable[id].widths = nullptr;
    EXPECT_EQ(GetFontCharWidth(rec, id, 1, 'A', 0), 0);
    EXPECT_EQ(GetFontCharWidth(rec, id, 0, 'A', 0), 0);
    // With the first allocation failing, CreateFontObject must return 0 and leave hFont null: an
    // entry has no font without tables to measure it into.
    SetAllocFault(ALLOC_MEM, 1, -1);
    EXPECT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 0);
    ClearAllocFaults();
    EXPECT_EQ(e.hFont, nullptr);
    EXPECT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1) << "the tables are made when memory is back";
    EXPECT_GT(GetFontCharWidth(rec, id, 1, 'A', 0), 0);
}

// A failure at any of the four stages still returns a new entry marked in use, so text can refer
// to it. The failure shows only in the stored message.
TEST_F(FontTableUnit, FontThatCannotBeMadeIsReportedAndTheEntryKept) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    struct Case {
        const char* what;
        bool FakeGdi::*fault;
    } cases[] = {{"creation", &FakeGdi::failMake},
                 {"selection", &FakeGdi::failSelect},
                 {"metrics", &FakeGdi::failMetrics},
                 {"zero ascent", &FakeGdi::zeroAscent}};
    // Raised before each request, giving 31 to 34 points, so that no font made in an earlier round
    // fits the new one.
    int points = 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning a fresh fake clears the fault of the round before. The object stays at the
        // same address, so the installed pointer remains good.
        fake = FakeGdi();
        fake.*c.fault = true;
        ResetLastMessage();
        int total = rec->totalFonts;
        int id = NewFont("Arial", ++points);
        EXPECT_EQ(id, total) << "the new entry all the same";
        EXPECT_EQ(rec->fontTable[id].inUse, 1);
        EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_FONT_CREATE_ERROR);
        EXPECT_EQ(Routine(), "");
    }
    // Shown, the box has the caption of a report without a routine.
    fake = FakeGdi();
    fake.failMake = true;
    // With this flag cleared the report appears as a message box, which the recorder declared next
    // captures. The flag is set again before the checks, so later messages are stored once more.
    rec->flags &= ~FLAG_STORE_MESSAGES;
    BoxRecorder boxes;
    NewFont("Arial", 50);
    rec->flags |= FLAG_STORE_MESSAGES;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.boxes()[0].text, "Error Creating Font");
}

TEST_F(FontTableUnit, ReleasingATextEntryDropsItsCacheReference) {
    int id = NewFont("Arial", 33);
    FontEntry& e = rec->fontTable[id];
    // Read before the release, which sets the entry's own index to -1. The handle is copied below
    // for the same reason.
    int index = e.fontCacheIndex;
    ASSERT_GE(index, 0);
    ASSERT_EQ(gFontCache[index].hFont, e.hFont);
    int refs = gFontCache[index].refCount;
    HFONT font = e.hFont;
    ReleaseFontEntry(rec, id);
    EXPECT_EQ(gFontCache[index].refCount, refs - 1);
    EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT)) << "a cached font stays until the cache lets it go";
    EXPECT_EQ(e.hFont, nullptr);
    EXPECT_EQ(e.inUse, 0);
}

TEST_F(FontTableUnit, ReleasingAPictureFreesWhatItHolds) {
    // Counted before the slot exists, so its two width tables are part of the difference. Six
    // blocks are made through MemAlloc: those two, the link name, two sets of hidden metrics and
    // the animation record. The release must free the last four, which leaves 2.
    AllocCounters before = LiveAllocations();
    int id = NewPicture();
    FontEntry& e = rec->fontTable[id];
    e.hImage = GlobalAlloc(GMEM_MOVEABLE, 100);
    e.hInfo = GlobalAlloc(GMEM_MOVEABLE, 40);
    e.linkFileName = static_cast<char*>(MemAlloc(20));
    e.hiddenMetrics = static_cast<int*>(MemAlloc(HIDDEN_METRIC_WORDS * sizeof(int)));
    rec->fontDevTable[id].hiddenMetrics = static_cast<int*>(MemAlloc(HIDDEN_METRIC_WORDS * sizeof(int)));
    e.anim = static_cast<AnimInfo*>(MemAlloc(sizeof(AnimInfo)));
    // Zeroed so that the release finds no stray pointers or handles in the record.
    memset(e.anim, 0, sizeof(AnimInfo));
    HDC screen = GetDC(nullptr);
    e.hBitmap = TrackGdi(CreateCompatibleBitmap(screen, 4, 4));
    ReleaseDC(nullptr, screen);
    // The handles of the bitmap and the window are copied because the release resets the entry,
    // and the checks then ask Windows whether the objects still exist.
    HBITMAP bitmap = e.hBitmap;
    e.hControl = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    HWND control = e.hControl;
    e.pictKind = PICT_CONTROL;

    ReleaseFontEntry(rec, id);
    // GetObjectType gives 0 for a handle that no longer names an object, so this shows that the
    // bitmap was deleted.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(e.anim, nullptr);
    EXPECT_EQ(e.style, 0u);
    AllocCounters after = LiveAllocations();
    EXPECT_EQ(after.mem, before.mem + 2) << "only the slot's two width tables are left";
}

TEST_F(FontTableUnit, DetachedEntryComesBackIntoAnotherSlot) {
    int id = NewPicture(5);
    FontEntry& e = rec->fontTable[id];
    e.hInfo = GlobalAlloc(GMEM_MOVEABLE, 8);
    e.linkFileName = static_cast<char*>(MemAlloc(4));
    int* widths = e.widths;
    FontEntry entryBuffer = {};
    FontDeviceMetrics deviceBuffer = {};
    // Mode 0 moves the entry out. The buffers take over its pointers and the slot is left free
    // with null ones, so a later release of the slot cannot free what the buffers now own.
    ASSERT_EQ(SaveRestoreFontEntry(rec, 0, id, &entryBuffer, &deviceBuffer), 1);
    EXPECT_EQ(e.inUse, 0);
    EXPECT_EQ(e.widths, nullptr);
    EXPECT_EQ(e.linkFileName, nullptr);
    EXPECT_EQ(entryBuffer.widths, widths);

    int target = AllocFontSlot(rec);
    ASSERT_EQ(target, id) << "the detached slot is free";
    // Counted after AllocFontSlot has given the emptied slot new width tables. The restore brings
    // the saved pair back and must free these two, or they would leak, hence the drop by 2.
    int liveBefore = AllocLiveBlocks(ALLOC_MEM);
    ASSERT_EQ(SaveRestoreFontEntry(rec, 1, target, &entryBuffer, &deviceBuffer), 1);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_MEM), liveBefore - 2) << "the slot's own tables were freed";
    EXPECT_EQ(rec->fontTable[target].widths, widths);
    EXPECT_EQ(rec->fontTable[target].widths[1], 5);
    EXPECT_EQ(rec->fontTable[target].inUse, 1);
    // Valid ids end at totalFonts - 1, so totalFonts itself is refused with 0, as is a null
    // buffer.
    EXPECT_EQ(SaveRestoreFontEntry(rec, 1, rec->totalFonts, &entryBuffer, &deviceBuffer), 0) << "not a slot";
    EXPECT_EQ(SaveRestoreFontEntry(rec, 1, target, nullptr, &deviceBuffer), 0);
}

// Id 5 lies beyond the one entry in use, so the table is filled up to it: slots 1 to 4 exist with
// width tables but stay free, and totalFonts becomes 6.
TEST_F(FontTableUnit, HostIdTakesTheNewEntryAndEverySlotKeepsItsTables) {
    int id = VyrCreateFont(window, 5, 0, "Arial", 14, CSTYLE_BOLD, RGB(1, 2, 3), COLOR_NONE, FIELD_PAGE, 9);
    ASSERT_EQ(id, 5);
    EXPECT_EQ(rec->totalFonts, 6);
    // Collects the table pointers of all six slots, twelve in total. A repeated one would mean
    // that moving the new entry to id 5 left two slots sharing a table, and releasing one slot
    // would then spoil the other.
    std::set<int*> tables;
    for (int i = 0; i < rec->totalFonts; ++i) {
        EXPECT_EQ(rec->fontTable[i].inUse, i == 0 || i == 5 ? 1 : 0) << i;
        ASSERT_NE(rec->fontTable[i].widths, nullptr) << i;
        EXPECT_TRUE(tables.insert(rec->fontTable[i].widths).second) << "a table of its own: " << i;
        EXPECT_TRUE(tables.insert(rec->fontDevTable[i].widths).second) << i;
    }
    const FontEntry& e = rec->fontTable[5];
    EXPECT_STREQ(e.typeFace, "Arial");
    EXPECT_EQ(e.pointSize, 14);
    EXPECT_EQ(e.style, CSTYLE_BOLD);
    EXPECT_EQ(e.textColor, RGB(1, 2, 3));
    EXPECT_EQ(e.fieldId, FIELD_PAGE);
    EXPECT_EQ(e.charAuxId, 9);
    EXPECT_NE(e.hFont, nullptr);
    EXPECT_GT(e.widths['W'], 0);
    EXPECT_EQ(DescriptionOf(e.hFont).lfWeight, FW_BOLD);
    EXPECT_EQ(rec->hFontCurrent, rec->fontTable[0].hFont) << "the default font stays the current one";
}

TEST_F(FontTableUnit, HostIdReplacesTheEntryUnderIt) {
    ASSERT_EQ(VyrCreateFont(window, 3, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), 3);
    int index = rec->fontTable[3].fontCacheIndex;
    ASSERT_GE(index, 0);
    // The count is taken while the 14 point font is in place. The 15 point request needs another
    // font, so the old cache entry must lose exactly one reference.
    int refs = gFontCache[index].refCount;
    ASSERT_EQ(VyrCreateFont(window, 3, 0, "Arial", 15, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), 3);
    EXPECT_EQ(gFontCache[index].refCount, refs - 1);
    EXPECT_EQ(rec->fontTable[3].pointSize, 15);
    // Only slot 3 may be in use at the end, so a slot used on the way to building the replacement
    // must have been given back.
    for (int i = 1; i < rec->totalFonts; ++i) EXPECT_EQ(rec->fontTable[i].inUse, i == 3 ? 1 : 0) << i;
}

// Entry 0 can be replaced through a host id, though it cannot be freed through forcedFontId. The
// control's current font and its stored text metrics must follow the new default.
TEST_F(FontTableUnit, HostIdZeroReplacesTheDefaultFont) {
    ASSERT_EQ(VyrCreateFont(window, 0, 0, "Arial", 28, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), 0);
    const FontEntry& e = rec->fontTable[0];
    EXPECT_EQ(e.pointSize, 28);
    EXPECT_EQ(rec->hFontCurrent, e.hFont);
    TEXTMETRICA tm = {};
    // Measures the new font directly on the window DC for comparison, then puts the former font
    // back so that the DC is left as it was found.
    HGDIOBJ old = SelectObject(rec->hdcWindow, e.hFont);
    GetTextMetricsA(rec->hdcWindow, &tm);
    SelectObject(rec->hdcWindow, old);
    EXPECT_EQ(rec->textMetrics.tmHeight, tm.tmHeight);
}

TEST_F(FontTableUnit, PictureUnderTheHostIdIsLeftAsItIs) {
    int picture = NewPicture(8);
    // Set so that the end of the case can show it untouched: no new entry is made, so the pending
    // id must wait for one.
    rec->nextFontAux1Id = 4;
    int total = rec->totalFonts;
    EXPECT_EQ(VyrCreateFont(window, picture, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), picture);
    EXPECT_EQ(rec->fontTable[picture].style, CSTYLE_PICTURE);
    EXPECT_EQ(rec->fontTable[picture].widths[1], 8);
    EXPECT_EQ(rec->totalFonts, total);
    EXPECT_EQ(rec->searchExistingFonts, 1) << "the one-shot switch is not left set for the next search";
    EXPECT_EQ(rec->nextFontAux1Id, 4);
}

// The pending id goes to the first new entry and is then reset to 0. The second request is
// otherwise the same, but aux1Id is a compared property, so it does not match the first entry and
// carries 0.
TEST_F(FontTableUnit, NextAux1IdGoesToOneNewEntry) {
    rec->nextFontAux1Id = 77;
    int a = VyrCreateFont(window, -1, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0);
    ASSERT_GT(a, 0);
    EXPECT_EQ(rec->fontTable[a].aux1Id, 77);
    EXPECT_EQ(rec->nextFontAux1Id, 0);
    int b = VyrCreateFont(window, -1, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0);
    EXPECT_EQ(rec->fontTable[b].aux1Id, 0);
}

TEST_F(FontTableUnit, HostIdThatCannotBeHadFails) {
    SetAllocFault(ALLOC_OUR, 1, -1);
    // An id of the host's own that cannot be provided gives -1. No other id is put in its place.
    EXPECT_EQ(VyrCreateFont(window, 100, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), -1);
    ClearAllocFaults();
    EXPECT_EQ(rec->fontCapacity, 25);
    EXPECT_EQ(rec->totalFonts, 1);
    // No width tables for the in-between slots: nothing is made.
    SetAllocFault(ALLOC_MEM, 3, -1);
    // The allocation fails on the third request, partway through filling the table up to id 10.
    // Even so totalFonts must still be 1, so no half-made slots count as part of the table.
    EXPECT_EQ(VyrCreateFont(window, 10, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), -1);
    ClearAllocFaults();
    EXPECT_EQ(rec->totalFonts, 1);
    EXPECT_EQ(VyrCreateFont(window, 100, 0, "Arial", 14, 0, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0), 100);
    // The usual step from 25 would give only 34, too small for id 100, so the capacity goes
    // straight to id + 1 = 101.
    EXPECT_EQ(rec->fontCapacity, 101);
}

}  // namespace
