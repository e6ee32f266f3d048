/*
 * Exercises the storage behind one line of text: the characters and the parallel arrays of format
 * ids, tag ids and lead bytes, driven through the allocation, lock, insert, move, read and write
 * routines. A line whose ids agree can hold one packed id in place of an array, so many tests
 * change ids through a lock and then look at what the unlock left behind. The fixture supplies the
 * record and the helpers that fill and read lines; SetAllocFault makes chosen allocation requests
 * fail, to show that a failing routine leaves the line as it was. The later tests build on those
 * arrays to check format lookups around a position and the choice of format for new input.
 */
#include "tests/harness/msgbox_hook.h"
#include "tests/foundation/line_fixture.h"

namespace {

using CharArrays = LineStoreTest;

// Appends twenty characters one by one, breaks the packing with a single bold id, then restores it
// by putting that id back to 0.
TEST_F(CharArrays, ANewLineStaysPackedUntilOneCharacterDiffers) {
    ASSERT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_EQ(Line(0)->cfmt.packed.id, 0);
    for (int i = 0; i < 20; ++i) {
        // Inserting before column len appends. The routine only opens the position, so the
        // character itself is stored directly on the next line.
        ASSERT_EQ(InsertDeleteChars(rec, 0, Line(0)->len, 1, INSDEL_BEFORE), 1);
        Line(0)->text[i] = 'a' + i;
    }
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_EQ(Line(0)->len, 20);
    uint16_t bold = F_BOLD;
    // Null arguments leave their arrays alone, so only the format id of column 5 changes. One
    // differing id among twenty is enough to need a real array.
    ASSERT_EQ(PutLineChars(rec, 0, 5, 1, nullptr, nullptr, &bold, nullptr), 1);
    EXPECT_FALSE(IsPackedFormat(Line(0)));
    EXPECT_EQ(GetCharFormatId(rec, 0, 5), F_BOLD);
    EXPECT_EQ(GetCharFormatId(rec, 0, 4), 0);
    uint16_t* ids = LockLineFormatIds(rec, 0);
    ASSERT_NE(ids, nullptr);
    // Column 5 was the only id that differed, so all twenty are 0 again. The line stays an array
    // until the unlock compares the ids and packs them.
    ids[5] = 0;
    UnlockLineFormatIds(rec, 0);
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_EQ(Text(0), "abcdefghijklmnopqrst");
}

// LineAlloc takes the old and the new length and must keep text, ids and tags the same size, since
// one column indexes all of them. Growth fills new ids and tags with 0, and shrinking cuts from
// the end.
TEST_F(CharArrays, LineAllocResizesTextAndEveryArray) {
    SetLines({"abc"});
    SetIds(0, {1, 2, 3});
    uint16_t tags[] = {5, 0, 6};
    ASSERT_EQ(PutLineChars(rec, 0, 0, 3, nullptr, nullptr, nullptr, tags), 1);
    int modified = rec->modifyCount;
    ASSERT_EQ(LineAlloc(rec, 0, 3, 6), 1);
    EXPECT_GT(rec->modifyCount, modified);
    EXPECT_EQ(Line(0)->len, 6);
    // The text block has room for a terminator after the last character: with length 6 it sits at
    // index 6.
    EXPECT_EQ(Line(0)->text[6], '\0');
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(Tags(0), (std::vector<int>{5, 0, 6, 0, 0, 0}));
    // Only the three old characters are compared, because nothing here fixes what the opened text
    // positions hold.
    EXPECT_EQ(std::string(Line(0)->text, 3), "abc");
    ASSERT_EQ(LineAlloc(rec, 0, 6, 2), 1);
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(Tags(0), (std::vector<int>{5, 0}));
    // The line is given line information first, so that emptying it has something to drop.
    ASSERT_EQ(AllocLineInfo(rec, 0) != nullptr, true);
    ASSERT_EQ(LineAlloc(rec, 0, 2, 0), 1);
    const LineRecord* rl = Line(0);
    EXPECT_EQ(rl->len, 0);
    EXPECT_EQ(rl->text, nullptr);
    EXPECT_EQ(rl->info, nullptr) << "an emptied line loses its line information";
    EXPECT_EQ(rl->ctid, nullptr);
    EXPECT_TRUE(IsPackedFormat(rl)) << "an empty line is packed with id 0";
    EXPECT_EQ(rl->cfmt.packed.id, 0);
}

TEST_F(CharArrays, AFailedGrowthLeavesTheLineAndReportsTwice) {
    // The ids 1 2 1 differ, so the line owns an id array, and growing it takes one request for the
    // ids and a second for the text.
    SetLines({"abc"});
    SetIds(0, {1, 2, 1});
    SetAllocFault(ALLOC_S, 2, -1);  // the ids grow, the text does not
    EXPECT_EQ(LineAlloc(rec, 0, 3, 6), 0);
    EXPECT_EQ(LastRoutine(), "LineAlloc");
    // The length is what readers go by. It must not move until every array has grown, so an id
    // block that is already larger does no harm.
    EXPECT_EQ(Line(0)->len, 3);
    EXPECT_EQ(Text(0), "abc");
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 2, 1}));
    ClearAllocFaults();

    // Shown rather than recorded: the allocator's box, then the line store's.
    SetLines({"abc"});
    // With storing turned off in both the record and the defaults, the two reports come up as
    // message boxes, which BoxRecorder collects in order.
    rec->flags &= ~FLAG_STORE_MESSAGES;
    gDefaultFlags &= ~FLAG_STORE_MESSAGES;
    BoxRecorder boxes;
    SetAllocFault(ALLOC_S, 0, 0);
    // This line is packed and has no tags, so the text is the only block to grow. That gives one
    // box from the allocator and one from LineAlloc.
    EXPECT_EQ(InsertDeleteChars(rec, 0, 3, 1, INSDEL_BEFORE), 0);
    ClearAllocFaults();
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[0].caption, "sReAlloc");
    EXPECT_EQ(boxes.boxes()[1].caption, "LineAlloc");
    EXPECT_EQ(boxes.boxes()[1].text, "Ran Out of Memory");
    EXPECT_EQ(Text(0), "abc");
}

// A shrink cannot fail for want of memory: if the smaller block is refused, the old one is kept
// and only the length drops. The delete afterwards shows that the line can still be edited with
// its oversized blocks.
TEST_F(CharArrays, ARefusedShrinkKeepsTheLargerBlocks) {
    SetLines({"abcdef"});
    SetIds(0, {1, 2, 3, 4, 5, 6});
    SetAllocFault(ALLOC_S, 0, 0);  // every request fails
    EXPECT_EQ(LineAlloc(rec, 0, 6, 3), 1);
    ClearAllocFaults();
    EXPECT_EQ(Text(0), "abc");
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(InsertDeleteChars(rec, 0, 0, 1, INSDEL_DELETE), 1);
    EXPECT_EQ(Text(0), "bc");
}

// FmtAlloc resizes only the format ids and leaves the line length to its caller. Size 0 means
// packed with id 0, so a line has either an array or a packed id at every step.
TEST_F(CharArrays, FmtAllocExpandsAPackedLineAndNeverLeavesItWithoutIds) {
    SetLines({"abc"});
    SetIds(0, {F_BOLD, F_BOLD, F_BOLD});
    ASSERT_TRUE(IsPackedFormat(Line(0)));
    int modified = rec->modifyCount;
    ASSERT_EQ(FmtAlloc(rec, 0, 3, 5), 1);
    EXPECT_EQ(rec->modifyCount, modified + 1);
    ASSERT_FALSE(IsPackedFormat(Line(0)));
    // The line still has length 3, so the five ids are read straight from the array. The packed id
    // 1 is spread over the three old positions and the two new ones get 0.
    EXPECT_EQ(std::vector<int>(Line(0)->cfmt.ids, Line(0)->cfmt.ids + 5), (std::vector<int>{1, 1, 1, 0, 0}));
    ASSERT_EQ(FmtAlloc(rec, 0, 5, 0), 1);
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_EQ(Line(0)->cfmt.packed.id, 0);
    // Growing from 0 starts from the packed id 0 left by the call before, which is why both new
    // ids are 0.
    ASSERT_EQ(FmtAlloc(rec, 0, 0, 2), 1);
    EXPECT_EQ(std::vector<int>(Line(0)->cfmt.ids, Line(0)->cfmt.ids + 2), (std::vector<int>{0, 0}));
    ASSERT_EQ(FmtAlloc(rec, 0, 2, 3), 1);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0, 0}));
    PackLineFormatIds(rec, 0);

    SetIds(0, {F_BOLD, F_BOLD, F_BOLD});
    SetAllocFault(ALLOC_S, 1, -1);
    // Old and new size are equal, so the call only has to turn the packed id into an array. When
    // that array cannot be had, the packed id must survive.
    EXPECT_EQ(FmtAlloc(rec, 0, 3, 3), 0);
    EXPECT_EQ(LastRoutine(), "FmtAlloc");
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 1, 1}));
}

TEST_F(CharArrays, TagAndLeadArraysComeAndGo) {
    SetLines({"abcd"});
    // Tags are optional: a null array stands for all zeros, and a size of 0 makes none. Once made,
    // the array starts zeroed.
    ASSERT_EQ(CtidAlloc(rec, 0, 0, 0), 1);
    EXPECT_EQ(Line(0)->ctid, nullptr);
    ASSERT_EQ(CtidAlloc(rec, 0, 0, 4), 1);
    ASSERT_NE(Line(0)->ctid, nullptr);
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 0, 0, 0}));
    Line(0)->ctid[3] = 9;
    ASSERT_EQ(CtidAlloc(rec, 0, 4, 6), 1);
    // Growth keeps the 9 at index 3 and zeroes the two new tags. The array is read directly
    // because the line itself still has four characters.
    EXPECT_EQ(std::vector<int>(Line(0)->ctid, Line(0)->ctid + 6), (std::vector<int>{0, 0, 0, 9, 0, 0}));
    ASSERT_EQ(CtidAlloc(rec, 0, 6, 0), 1);
    EXPECT_EQ(Line(0)->ctid, nullptr);

    // The call succeeds without making an array, so a result of 1 does not promise that the lead
    // pointer is set.
    ASSERT_EQ(LeadAlloc(rec, 0, 0, 4), 1);
    EXPECT_EQ(Line(0)->lead, nullptr) << "no lead bytes without a multi-byte code page";
    // From here to the end of the test a multi-byte code page is in force, and the same call does
    // make the array.
    FakeMbcs mbcs;
    ASSERT_EQ(LeadAlloc(rec, 0, 0, 4), 1);
    ASSERT_NE(Line(0)->lead, nullptr);
    ASSERT_EQ(LeadAlloc(rec, 0, 4, 0), 1);
    EXPECT_EQ(Line(0)->lead, nullptr);

    SetAllocFault(ALLOC_S, 1, -1);
    // This request uses up the single failure, so the LeadAlloc after it goes through.
    EXPECT_EQ(CtidAlloc(rec, 0, 0, 4), 0);
    EXPECT_EQ(LastRoutine(), "CtidAlloc");
    EXPECT_EQ(LeadAlloc(rec, 0, 0, 4), 1) << "only the first request fails";
    LeadAlloc(rec, 0, 4, 0);
}

// A line "abcd" with format ids 1 1 2 2 and tags 0 7 0 9.
struct CharCase {
    // The code is handed to InsertDeleteChars as it stands: 'B' opens positions before the column,
    // 'A' after it, and 'D' deletes from it.
    int column, count, code;
    int result;
    std::string text;  // '?' for an opened position
    std::vector<int> ids;
    std::vector<int> tags;
};

TEST_F(CharArrays, InsertDeleteChars) {
    // Opened positions take the id of the character they push right, and tag 0. Inserting 2 before
    // column 2 of "abcd" moves "c" with id 2, so both new ids are 2; at the end nothing is pushed
    // and they get 0. Insert columns are clamped to the line, so 9 means the end and -3 the start.
    // Delete ranges are not clamped: column 2 with count 3 reaches 5, past length 4, and nothing
    // is cut.
    const CharCase cases[] = {
        {2, 2, 'B', 1, "ab??cd", {1, 1, 2, 2, 2, 2}, {0, 7, 0, 0, 0, 9}},
        {1, 2, 'A', 1, "ab??cd", {1, 1, 2, 2, 2, 2}, {0, 7, 0, 0, 0, 9}},
        {4, 2, 'B', 1, "abcd??", {1, 1, 2, 2, 0, 0}, {0, 7, 0, 9, 0, 0}},  // at the end: id 0
        {3, 2, 'A', 1, "abcd??", {1, 1, 2, 2, 0, 0}, {0, 7, 0, 9, 0, 0}},
        {0, 1, 'B', 1, "?abcd", {1, 1, 1, 2, 2}, {0, 0, 7, 0, 9}},
        {-1, 1, 'A', 1, "?abcd", {1, 1, 1, 2, 2}, {0, 0, 7, 0, 9}},
        {9, 1, 'A', 1, "abcd?", {1, 1, 2, 2, 0}, {0, 7, 0, 9, 0}},  // a column past the end is the end
        {9, 1, 'B', 1, "abcd?", {1, 1, 2, 2, 0}, {0, 7, 0, 9, 0}},
        {-3, 1, 'B', 1, "?abcd", {1, 1, 1, 2, 2}, {0, 0, 7, 0, 9}},
        {1, 2, 'D', 1, "ad", {1, 2}, {0, 9}},
        {0, 4, 'D', 1, "", {}, {}},
        {0, 5, 'D', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},  // more than the line holds
        {2, 3, 'D', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},  // past the end: nothing cut before the column
        {-1, 2, 'D', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},
        {1, 0, 'B', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},
        {1, -1, 'A', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},
        {1, 0, 'D', 0, "abcd", {1, 1, 2, 2}, {0, 7, 0, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << char(c.code) << " @" << c.column << " x" << c.count);
        SetLines({"abcd"});
        SetIds(0, {1, 1, 2, 2});
        uint16_t tags[] = {0, 7, 0, 9};
        ASSERT_EQ(PutLineChars(rec, 0, 0, 4, nullptr, nullptr, nullptr, tags), 1);
        rec->firstDirtyLine = 1000;
        EXPECT_EQ(InsertDeleteChars(rec, 0, c.column, c.count, c.code), c.result);
        std::string text = Text(0);
        // This has to stop the case on a mismatch, since the loop below indexes both strings with
        // one counter.
        ASSERT_EQ(text.size(), c.text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            if (c.text[i] == '?') continue;  // an opened position: the caller's to fill
            EXPECT_EQ(text[i], c.text[i]) << i;
        }
        EXPECT_EQ(Ids(0), c.ids);
        EXPECT_EQ(Tags(0), c.tags);
        EXPECT_EQ(rec->firstDirtyLine, c.result ? 0 : 1000);
        EXPECT_EQ(rec->sectionsDirty, 0);
    }
}

TEST_F(CharArrays, InsertDeleteCharsEdges) {
    SetLines({"x", "ab"});
    SetIds(1, {F_BOLD, F_BOLD});
    ASSERT_TRUE(IsPackedFormat(Line(1)));
    // Appending to a packed line differs from appending to an array: the new characters share the
    // packed id 1 here, where an array would give them 0.
    ASSERT_EQ(InsertDeleteChars(rec, 1, 2, 3, INSDEL_BEFORE), 1);
    EXPECT_TRUE(IsPackedFormat(Line(1))) << "a packed line gives its one id to new characters";
    EXPECT_EQ(Ids(1), (std::vector<int>{1, 1, 1, 1, 1}));

    rec->firstDirtyLine = 1000;
    rec->paintState |= PSTATE_KEEP_DIRTY_LINE;
    ASSERT_EQ(InsertDeleteChars(rec, 1, 0, 1, INSDEL_AFTER), 1);
    EXPECT_EQ(rec->firstDirtyLine, 1000) << "typing keeps the pagination mark";
    rec->paintState = 0;

    EXPECT_EQ(InsertDeleteChars(rec, 5, 0, 1, INSDEL_AFTER), 0);

    // The literal is split because "\x14b" would be read as one longer hex escape. The first
    // delete removes only "a" and leaves the sections alone; the second takes the break character
    // with it.
    SetLines({"a\x14" "b"});
    ASSERT_EQ(InsertDeleteChars(rec, 0, 0, 1, INSDEL_DELETE), 1);
    EXPECT_EQ(rec->sectionsDirty, 0);
    ASSERT_EQ(InsertDeleteChars(rec, 0, 0, 2, INSDEL_DELETE), 1);
    EXPECT_EQ(rec->sectionsDirty, 1) << "a deleted section break marks the sections";
    EXPECT_EQ(rec->sectionsChanged, 1);

    SetLines({"abc"});
    SetAllocFault(ALLOC_S, 0, 0);
    EXPECT_EQ(InsertDeleteChars(rec, 0, 1, 2, INSDEL_BEFORE), 0);
    ClearAllocFaults();
    EXPECT_EQ(Text(0), "abc");
}

// With word wrap on, equal ids pack unless the line has line information or one of the flags for
// special spaces, dashes or hyphens. With wrap off those do not count, but a tab in the text keeps
// the array.
TEST_F(CharArrays, PackingRule) {
    struct Case {
        int wordWrap;
        std::string text;
        uint32_t flags;
        bool info;
        std::vector<int> ids;
        bool packed;
    } cases[] = {
        {1, "abc", 0, false, {5, 5, 5}, true},
        {1, "abc", 0, false, {5, 6, 5}, false},
        {1, "abc", LFLAG_HAS_NB_SPACE, false, {5, 5, 5}, false},
        {1, "abc", LFLAG_HAS_NB_DASH, false, {5, 5, 5}, false},
        {1, "abc", LFLAG_HAS_OPT_HYPHEN, false, {5, 5, 5}, false},
        {1, "abc", LFLAG_PARA_END, false, {5, 5, 5}, true},
        {1, "abc", 0, true, {5, 5, 5}, false},
        {1, "a\tb", 0, false, {2, 2, 2}, true},
        {0, "a\tb", 0, false, {2, 2, 2}, false},  // text mode: a tab keeps the array
        {0, "abc", LFLAG_HAS_NB_SPACE, true, {2, 2, 2}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "wrap " << c.wordWrap << " '" << c.text << "' flags " << c.flags);
        rec->wordWrap = c.wordWrap;
        SetLines({c.text});
        // Flags and line information must be in place before SetIds, because its unlock is the
        // moment that decides between packed and array.
        Line(0)->flags = c.flags;
        if (c.info) {
            ASSERT_NE(AllocLineInfo(rec, 0), nullptr);
        }
        int modified = rec->modifyCount;
        SetIds(0, c.ids);  // writes through the lock, and the unlock applies the rule
        EXPECT_EQ(IsPackedFormat(Line(0)), c.packed);
        EXPECT_EQ(Ids(0), c.ids);
        EXPECT_EQ(rec->modifyCount, modified) << "packing is no modification";
    }
}

// A lock gives the caller a full array to write into, made on the spot if the line has none. The
// unlock shrinks it again: equal ids are packed and all-zero tags are freed.
TEST_F(CharArrays, LocksMakeArraysAndUnlocksCompactThem) {
    SetLines({"abc", ""});
    SetIds(0, {F_BOLD, F_BOLD, F_BOLD});
    int modified = rec->modifyCount;

    uint16_t* ids = LockLineFormatIds(rec, 0);
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{1, 1, 1}));
    UnlockLineFormatIds(rec, 0);
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    // There are no characters to hand out, so the lock returns null and makes nothing. A null here
    // is not a failure.
    EXPECT_EQ(LockLineFormatIds(rec, 1), nullptr) << "a packed empty line stays packed";
    EXPECT_TRUE(IsPackedFormat(Line(1)));

    uint16_t* tags = LockLineTagIds(rec, 0);
    ASSERT_NE(tags, nullptr);
    EXPECT_EQ(std::vector<int>(tags, tags + 3), (std::vector<int>{0, 0, 0}));
    UnlockLineTagIds(rec, 0);
    EXPECT_EQ(Line(0)->ctid, nullptr) << "an all-zero tag array is dropped";
    EXPECT_EQ(LockLineTagIds(rec, 1), nullptr);
    // This time one tag is set while locked, so the unlock has to keep the array.
    tags = LockLineTagIds(rec, 0);
    tags[1] = 3;
    UnlockLineTagIds(rec, 0);
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 3, 0}));

    EXPECT_EQ(LockLeadBytes(rec, 0), nullptr) << "no lead bytes without a multi-byte code page";
    uint16_t *bothIds = nullptr, *bothTags = nullptr;
    ASSERT_EQ(LockLineArrays(rec, 0, &bothIds, &bothTags), 1);
    EXPECT_NE(bothIds, nullptr);
    EXPECT_EQ(bothTags, Line(0)->ctid);
    // Both outputs may be null. The arrays are then still locked, but their addresses are not
    // returned.
    ASSERT_EQ(LockLineArrays(rec, 0, nullptr, nullptr), 1);
    // One unlock after two locks is enough to compact. The equal ids are packed again, while the
    // tags stay because column 1 holds 3.
    UnlockLineArrays(rec, 0);
    EXPECT_TRUE(IsPackedFormat(Line(0)));
    EXPECT_NE(Line(0)->ctid, nullptr);

    char* text = nullptr;
    // Starting from a non-null value proves that the lock itself writes null when the line has no
    // lead bytes.
    uint8_t* lead = reinterpret_cast<uint8_t*>(1);
    ASSERT_EQ(LockLineText(rec, 0, &text, &lead), 1);
    EXPECT_EQ(text, Line(0)->text);
    EXPECT_EQ(lead, nullptr);
    UnlockLineText(rec, 0);
    EXPECT_EQ(rec->modifyCount, modified) << "locks are no modification";

    // An array that cannot be made is no lock.
    SetAllocFault(ALLOC_S, 0, 0);
    // For a line with characters, null means the array could not be made. The caller holds no lock
    // then, and the line is still packed.
    EXPECT_EQ(LockLineFormatIds(rec, 0), nullptr);
    EXPECT_EQ(LockLineArrays(rec, 0, &bothIds, nullptr), 0);
    ClearAllocFaults();
    EXPECT_TRUE(IsPackedFormat(Line(0)));
}

TEST_F(CharArrays, LeadByteLocksUnderAMultiByteCodePage) {
    // Lead bytes follow the same pattern as tags once a multi-byte code page is in force: zeroed
    // on the first lock, freed on unlock if all are zero.
    FakeMbcs mbcs;
    SetLines({"abc", ""});
    uint8_t* lead = LockLeadBytes(rec, 0);
    ASSERT_NE(lead, nullptr);
    EXPECT_EQ(std::vector<int>(lead, lead + 3), (std::vector<int>{0, 0, 0}));
    UnlockLeadBytes(rec, 0);
    EXPECT_EQ(Line(0)->lead, nullptr);
    EXPECT_EQ(LockLeadBytes(rec, 1), nullptr);
    lead = LockLeadBytes(rec, 0);
    lead[2] = 0x82;
    UnlockLeadBytes(rec, 0);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 2), 0x82);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 1), 0);
    // Column 3 is past the last character, and the lookup answers 0 instead of reading beyond the
    // array.
    EXPECT_EQ(GetLeadByteAt(rec, 0, 3), 0);
    char* text = nullptr;
    uint8_t* leadOut = nullptr;
    ASSERT_EQ(LockLineText(rec, 0, &text, &leadOut), 1);
    EXPECT_EQ(leadOut, Line(0)->lead);
    UnlockLineText(rec, 0);
    EXPECT_NE(Line(0)->lead, nullptr);
}

// The arguments of MoveLineChars are source line and column, target line and column, then the
// count. It overwrites existing positions and never lengthens the target.
TEST_F(CharArrays, MoveGetAndPutCarryEveryArray) {
    SetLines({"abcdef", "uvwxyz"});
    SetIds(0, {1, 2, 3, 4, 5, 6});
    uint16_t tags[] = {0, 0, 8, 0, 0, 0};
    ASSERT_EQ(PutLineChars(rec, 0, 0, 6, nullptr, nullptr, nullptr, tags), 1);

    ASSERT_EQ(MoveLineChars(rec, 0, 1, 1, 3, 3), 1);
    EXPECT_EQ(Text(1), "uvwbcd");
    EXPECT_EQ(Ids(1), (std::vector<int>{0, 0, 0, 2, 3, 4}));
    EXPECT_EQ(Tags(1), (std::vector<int>{0, 0, 0, 0, 8, 0}));
    EXPECT_EQ(Text(0), "abcdef") << "the source is copied, not moved";

    // Columns 0 to 3 go to 2 to 5 of the same line. A plain copy from left to right would reread
    // its own output and give "ababab", so the direction of the copy matters for every array.
    ASSERT_EQ(MoveLineChars(rec, 0, 0, 0, 2, 4), 1);  // overlapping, upwards
    EXPECT_EQ(Text(0), "ababcd");
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 2, 1, 2, 3, 4}));
    EXPECT_EQ(Tags(0), (std::vector<int>{0, 0, 0, 0, 8, 0}));
    // Column 4 plus 3 characters is 7, beyond length 6. The next call breaks the same limit on the
    // target side.
    EXPECT_EQ(MoveLineChars(rec, 0, 4, 1, 0, 3), 0) << "past the source's end";
    EXPECT_EQ(MoveLineChars(rec, 0, 0, 1, 4, 3), 0) << "past the target's end";
    EXPECT_EQ(MoveLineChars(rec, 0, 0, 7, 0, 1), 0);

    char text[8];
    // The filler makes the string comparison below prove that GetLineChars writes a terminator, so
    // the buffer needs room for one character more than the count.
    memset(text, '#', sizeof text);
    uint16_t ids[4] = {}, tagsOut[4] = {};
    uint8_t lead[4] = {0xCC, 0xCC, 0xCC, 0xCC};
    ASSERT_EQ(GetLineChars(rec, 1, 2, 3, text, lead, ids, tagsOut), 1);
    EXPECT_STREQ(text, "wbc");
    EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(std::vector<int>(tagsOut, tagsOut + 3), (std::vector<int>{0, 0, 8}));
    EXPECT_EQ(lead[0], 0xCC) << "lead bytes only under a multi-byte code page";
    EXPECT_EQ(GetLineChars(rec, 1, 4, 3, text, nullptr, nullptr, nullptr), 0);
    // Column 6 equals the length and is accepted with a count of 0, giving an empty string.
    ASSERT_EQ(GetLineChars(rec, 1, 6, 0, text, nullptr, nullptr, nullptr), 1);
    EXPECT_STREQ(text, "");

    const uint16_t newIds[] = {F_LINK, F_LINK};
    ASSERT_EQ(PutLineChars(rec, 1, 0, 2, "UV", nullptr, newIds, nullptr), 1);
    EXPECT_EQ(Text(1), "UVwbcd");
    EXPECT_EQ(Ids(1), (std::vector<int>{F_LINK, F_LINK, 0, 2, 3, 4}));
    // The first "z" would fit at column 5 but the second would not, so the range is checked before
    // anything is written.
    EXPECT_EQ(PutLineChars(rec, 1, 5, 2, "zz", nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Text(1), "UVwbcd");
}

TEST_F(CharArrays, MoveBetweenPackedLines) {
    SetLines({"abc", "xyz", "pqr"});
    SetIds(0, {F_BOLD, F_BOLD, F_BOLD});
    SetIds(2, {F_BOLD, F_BOLD, F_BOLD});
    int blocks = AllocLiveBlocks(ALLOC_S);
    // Source and target are both packed with the bold id and neither has tags, so only text is
    // copied and the number of live blocks stays the same.
    ASSERT_EQ(MoveLineChars(rec, 0, 0, 2, 1, 2), 1);
    EXPECT_EQ(Text(2), "pab");
    EXPECT_TRUE(IsPackedFormat(Line(2)));
    EXPECT_EQ(AllocLiveBlocks(ALLOC_S), blocks) << "nothing to make for equal formats and no tags";

    SetAllocFault(ALLOC_S, 0, 0);
    EXPECT_EQ(MoveLineChars(rec, 0, 0, 1, 0, 2), 0) << "the target's ids cannot be made";
    ClearAllocFaults();
    EXPECT_EQ(Text(1), "xyz");
    ASSERT_EQ(MoveLineChars(rec, 0, 0, 1, 0, 2), 1);
    EXPECT_EQ(Text(1), "abz");
    EXPECT_EQ(Ids(1), (std::vector<int>{F_BOLD, F_BOLD, 0}));
    EXPECT_EQ(Text(0), "abc");
    EXPECT_TRUE(IsPackedFormat(Line(0)));
}

TEST_F(CharArrays, MoveCarriesLeadBytes) {
    FakeMbcs mbcs;
    SetLines({"ab", "xy"});
    uint8_t lead[] = {0x88, 0};
    ASSERT_EQ(PutLineChars(rec, 0, 0, 2, nullptr, lead, nullptr, nullptr), 1);
    ASSERT_EQ(MoveLineChars(rec, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(GetLeadByteAt(rec, 1, 1), 0x88);
    EXPECT_EQ(GetLeadByteAt(rec, 1, 0), 0);
    ASSERT_EQ(MoveLineChars(rec, 0, 1, 1, 1, 1), 1);
    EXPECT_EQ(Line(1)->lead, nullptr) << "the target's all-zero lead bytes are dropped again";
}

// WriteLineText overwrites from the column and lengthens the line only if needed. "XYZ" at column
// 2 of "abcd" ends at 5, so one position is added; column 4 appends, and column 5 would leave a
// gap and is refused.
TEST_F(CharArrays, WriteLineText) {
    struct Case {
        std::string line, written;
        int column, result;
        std::string after;
        std::vector<int> ids;
    } cases[] = {
        {"abcd", "XY", 1, 1, "aXYd", {1, 1, 2, 2}},
        {"abcd", "XYZ", 2, 1, "abXYZ", {1, 1, 2, 2, 0}},  // lengthened: the new position takes 0
        {"abcd", "XY", 4, 1, "abcdXY", {1, 1, 2, 2, 0, 0}},
        {"abcd", "XY", 5, 0, "abcd", {1, 1, 2, 2}},  // no gap of stray bytes
        {"abcd", "XY", -1, 0, "abcd", {1, 1, 2, 2}},
        {"abcd", "", 2, 1, "abcd", {1, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.written << "' @" << c.column);
        SetLines({c.line});
        SetIds(0, {1, 1, 2, 2});
        EXPECT_EQ(WriteLineText(rec, c.written.c_str(), 0, c.column), c.result);
        EXPECT_EQ(Text(0), c.after);
        EXPECT_EQ(Ids(0), c.ids);
    }
    SetLines({"ab"});
    SetIds(0, {F_BOLD, F_BOLD});
    // The line grows from 2 to 4 characters, and the two added ones share the packed id.
    ASSERT_EQ(WriteLineText(rec, "cde", 0, 1), 1);
    EXPECT_EQ(Ids(0), (std::vector<int>{1, 1, 1, 1})) << "a packed line keeps its id";
    EXPECT_EQ(WriteLineText(rec, nullptr, 0, 0), 0);

    // The write needs memory from both allocator families, so each one is made to fail in turn,
    // and either way the line must come out unchanged.
    for (AllocFamily family : {ALLOC_OUR, ALLOC_S}) {
        SetLines({"ab"});
        SetAllocFault(family, 1, -1);  // the split copy, then the growth
        EXPECT_EQ(WriteLineText(rec, "wxyz", 0, 1), 0);
        ClearAllocFaults();
        EXPECT_EQ(Text(0), "ab");
    }
}

TEST_F(CharArrays, WriteLineTextKeepsLeadBytesWithTheirCharacters) {
    FakeMbcs mbcs;
    SetLines({"abcd"});
    // Four bytes become three characters. The second byte of the pair goes into the text and the
    // first, 0x88, into the lead array at the same column, so columns count characters and not
    // bytes.
    ASSERT_EQ(WriteLineText(rec, "x\x88\x9F" "y", 0, 1), 1);  // x, one double-byte character, y
    EXPECT_EQ(Line(0)->len, 4);
    EXPECT_EQ(Text(0), "ax\x9Fy");
    EXPECT_EQ(GetLeadByteAt(rec, 0, 2), 0x88);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 1), 0);
    ASSERT_EQ(WriteLineText(rec, "zz", 0, 2), 1);
    EXPECT_EQ(Line(0)->lead, nullptr) << "single bytes over the last lead byte drop the array";

    // The line starts empty and without a lead array, so a write that fails at any step must also
    // remove the array it had already made.
    SetLines({""});
    SetAllocFault(ALLOC_S, 1, -1);  // the lead array cannot be made
    EXPECT_EQ(WriteLineText(rec, "\x88\x9F", 0, 0), 0);
    ClearAllocFaults();
    EXPECT_EQ(Line(0)->len, 0);
    EXPECT_EQ(Line(0)->lead, nullptr);
    SetAllocFault(ALLOC_S, 3, -1);  // made and resized, but the text cannot be had
    EXPECT_EQ(WriteLineText(rec, "\x88\x9F", 0, 0), 0);
    ClearAllocFaults();
    EXPECT_EQ(Line(0)->len, 0);
    EXPECT_EQ(Line(0)->lead, nullptr);
}

TEST_F(CharArrays, NeighbourLookupsAtTheEdges) {
    SetLines({"ab", "", "", "cd", "e"});
    // Every character gets an id other than 0, so a 0 in the table can only mean that there is no
    // character at that place.
    SetIds(0, {1, 2});
    SetIds(3, {3, 4});
    SetIds(4, {5});
    struct Case {
        int line, column, at, prev, next;
    } cases[] = {
        {0, 0, 1, 0, 2},
        {0, 1, 2, 1, 3},  // the next non-empty line's first character
        {0, 2, 0, 2, 0},  // at the end: prev is the last character; next is outside the line
        {0, 3, 0, 0, 0},
        {3, 0, 3, 2, 4},  // below two empty lines: the last character of the third line up
        {1, 0, 0, 2, 0},
        {4, 0, 5, 4, 0},  // the last character of the document has no next
        {4, 1, 0, 5, 0},
        {0, -1, 0, 0, 0},
        {5, 0, 0, 0, 0},
        {-1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << ":" << c.column);
        EXPECT_EQ(GetCharFormatId(rec, c.line, c.column), c.at);
        EXPECT_EQ(GetPrevCharFormatId(rec, c.line, c.column), c.prev);
        EXPECT_EQ(GetNextCharFormatId(rec, c.line, c.column), c.next);
    }
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0);
}

// The id is first swapped for its neighbour if it is protected or a picture, and the outcome is
// then tested for being usable. Protected text next to hidden text thus becomes hidden and is
// refused, and the caller's id stays the protected one.
TEST_F(CharArrays, PickInputFormatId) {
    struct Case {
        int id, neighbour;
        int hilight, showHidden, editFootnotes, showFieldNames;
        int result, chosen;
    } cases[] = {
        {F_BOLD, F_PLAIN, 0, 0, 0, 0, 1, F_BOLD},
        {F_PROTECT, F_BOLD, 0, 0, 0, 0, 1, F_BOLD},  // protected text gives way to its neighbour
        {F_PROTECT, F_BOLD, SEL_CHAR_BLOCK, 0, 0, 0, 1, F_PROTECT},
        {F_PROTECT, F_PROTECT, 0, 0, 0, 0, 1, F_PROTECT},
        {F_PICTURE, F_BOLD, 0, 0, 0, 0, 1, F_BOLD},
        {F_PICTURE, F_PICTURE, 0, 0, 0, 0, 1, F_PICTURE},
        {F_PROTECT, F_HIDDEN, 0, 0, 0, 0, 0, 0},  // replaced, then refused
        {F_HIDDEN, F_BOLD, 0, 0, 0, 0, 0, 0},
        {F_HIDDEN, F_BOLD, 0, 1, 0, 0, 1, F_HIDDEN},
        {F_FNOTE_TEXT, F_BOLD, 0, 0, 0, 0, 0, 0},
        {F_FNOTE_TEXT, F_BOLD, 0, 0, 1, 0, 1, F_FNOTE_TEXT},
        {F_FNOTE_REF, F_BOLD, 0, 1, 1, 1, 0, 0},
        {F_FORM_FIELD, F_BOLD, 0, 1, 1, 1, 0, 0},
        {F_FIELD_CODE, F_BOLD, 0, 0, 0, 0, 0, 0},
        {F_FIELD_CODE, F_BOLD, 0, 0, 0, 1, 1, F_FIELD_CODE},
        {F_FIELD_RESULT, F_BOLD, 0, 0, 0, 0, 1, F_FIELD_RESULT},
        {F_FIELD_RESULT, F_BOLD, 0, 0, 0, 1, 0, 0},
        {999, F_BOLD, 0, 0, 0, 0, 1, 999},  // an id outside the table has no style
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " next to " << c.neighbour);
        rec->hilightType = c.hilight;
        rec->showHiddenText = c.showHidden;
        rec->editFootnotes = c.editFootnotes;
        rec->showFieldNames = c.showFieldNames;
        // The routine writes its choice through the pointer, so it works on a copy and the table
        // entry remains for the comparison.
        int id = c.id;
        EXPECT_EQ(PickInputFormatId(rec, &id, c.neighbour), c.result);
        EXPECT_EQ(id, c.result ? c.chosen : c.id) << "a refusal stores nothing";
    }
}

// One case per step of the rule; B, I and U are plain formats told apart.
struct EffectiveCase {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::vector<int>> ids;
    int curLine, curCol;
    // -1 stands for no chosen input format; 0 could not, since it is a valid id.
    int inputFontId = -1;
    int htmlMode = 0;
    int hilightType = 0;
    int want = 0;
    // Applied to the line above the cursor line, for the case where that line ends in a break
    // character.
    uint32_t prevLineFlags = 0;
};

TEST_F(CharArrays, EffectiveFormatIdStepByStep) {
    const int B = F_BOLD, I = F_ITALIC, U = F_UNDERLINE, H = F_HIDDEN, P = F_PICTURE;
    // The number in each name is the step that decides, and earlier steps win. In step 7 the
    // character before the cursor counts: column 2 with ids U I U gives I. In step 9 with ids I H
    // H H and the cursor at column 3, both neighbours are hidden, so the search runs left to
    // column 0 and gives I.
    const EffectiveCase cases[] = {
        {"1 the chosen input format", {"ab", "cd"}, {{B, B}, {U, U}}, 1, 1, I, 0, 0, I},
        {"2 the earlier end of a character block", {"ab", "cd"}, {{B, I}, {U, B}}, 1, 1, -1, 0, SEL_CHAR_BLOCK, I},
        {"3 an empty line takes the line above", {"ab", ""}, {{B, I}, {}}, 1, 0, -1, 0, 0, I},
        {"3 nothing above gives 0", {"", "cd"}, {{}, {I, B}}, 1, 0, -1, 0, 0, 0},
        {"3 column 0 outside html", {"ab", "cd"}, {{B, I}, {U, U}}, 1, 0, -1, 0, 0, I},
        {"3 a final break character is passed over", {"ab\x0C", "cd"}, {{B, I, U}, {U, B}}, 1, 0, -1, 0, 0, I,
         LFLAG_BREAK_END},
        {"3 html: a one-character line of the same paragraph", {"ab", "c"}, {{B, I}, {U}}, 1, 0, -1, 1, 0, I},
        {"3 html: column 0 of a longer line is its own", {"ab", "cd"}, {{B, I}, {U, B}}, 1, 0, -1, 1, 0, U},
        {"4 one line of one character", {"x"}, {{B}}, 0, 0, -1, 0, 0, 0},
        {"5 a packed cursor line", {"ab", "cd"}, {{B, I}, {U, U}}, 1, 1, -1, 0, 0, U},
        {"6 past the end: the last character", {"ab", "cd"}, {{B, I}, {U, B}}, 1, 2, -1, 0, 0, B},
        {"7 the character before", {"ab", "cde"}, {{B, B}, {U, I, U}}, 1, 2, -1, 0, 0, I},
        {"7 html after a link: the character at the cursor", {"ab", "cde"}, {{B, B}, {U, F_LINK, B}}, 1, 2, -1, 1, 0,
         B},
        {"7 column 0 of the first line", {"cde", "x"}, {{I, B, B}, {U}}, 0, 0, -1, 0, 0, I},
        {"7 html: hidden text at column 0 gives the first shown character", {"abc", "x"}, {{H, F_HIDDEN_LINK, I}, {U}},
         0, 0, -1, 1, 0, I},
        {"8 field code gives way to plain text at the cursor", {"abc", "x"}, {{B, F_FIELD_CODE, I}, {U}}, 0, 2, -1, 0,
         0, I},
        {"8 field result next to field result stays", {"abc", "x"}, {{F_FIELD_RESULT, F_FIELD_RESULT, F_FIELD_RESULT},
                                                                      {U}},
         0, 1, -1, 0, 0, F_FIELD_RESULT},
        {"8 a field kind at column 0 gives 0", {"abc", "x"}, {{F_FIELD_RESULT, F_FIELD_CODE, B}, {U}}, 0, 0, -1, 0, 0,
         0},
        {"9 protected text gives way to the cursor's format", {"abc", "x"}, {{B, F_PROTECT, I}, {U}}, 0, 2, -1, 0, 0, I},
        {"9 a chosen picture gives way to its neighbour", {"ab", "cd"}, {{B, B}, {U, U}}, 1, 1, P, 0, 0, U},
        {"9 hidden on both sides: the search goes left", {"abcd", "x"}, {{I, H, H, H}, {U}}, 0, 3, -1, 0, 0, I},
        {"9 nothing acceptable: 0", {"abcd", "x"}, {{H, H, H, H}, {U}}, 0, 3, -1, 0, 0, 0},
        {"10 never a picture", {"abc", "x"}, {{P, P, P}, {U}}, 0, 2, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines(c.lines);
        for (size_t i = 0; i < c.ids.size(); ++i) {
            // An empty line has no id array to write into, so its empty list is skipped.
            if (!c.ids[i].empty()) SetIds(int(i), c.ids[i]);
        }
        if (c.curLine > 0) Line(c.curLine - 1)->flags = c.prevLineFlags;
        rec->curLine = c.curLine;
        rec->curCol = c.curCol;
        rec->inputFontId = c.inputFontId;
        rec->htmlMode = c.htmlMode;
        rec->hilightType = c.hilightType;
        rec->hilightBegLine = 1;
        rec->hilightBegCol = 1;
        rec->hilightEndLine = 0;
        rec->hilightEndCol = 1;
        EXPECT_EQ(GetEffectiveFormatId(rec), c.want);
    }
}

}  // namespace
