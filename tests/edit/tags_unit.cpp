/*
 * Tests bookmarks and application tags, which are entries of a table in the control's record and
 * hang on characters: a line's ctid array holds the id of the first entry for a column, and next
 * links the rest of that chain. The tests call the exported functions and then compare the results
 * with the table and arrays in rec, some of them changing these by hand to build damaged, full or
 * unreachable states. Id 0 stands for no tag, so table walks start at 1. Allocation faults and the
 * dialog hook outlive the call under test and are taken back afterwards.
 */
#include <cstring>

#include "format/dialog_seam.h"
#include "foundation/errors.h"
#include "tests/edit/edit_fixture.h"
#include "ui/dialog_ids.h"
#include "ui/param_dialogs.h"

namespace {

constexpr unsigned char GUARD = 0xAA;

// An output buffer of n bytes followed by guard bytes.
struct Out {
    // The whole buffer starts as guard bytes, 16 more than the callee may write: Out(300) holds
    // 316, and a write to index 300 shows.
    explicit Out(int n) : size(n), bytes(n + 16, char(GUARD)) {}
    char* data() { return bytes.data(); }
    // Reads up to the first zero byte, so a call must have written a terminator before.
    std::string str() const { return std::string(bytes.data()); }
    bool guarded() const {
        // Where char is signed, 0xAA reads back as -86; the cast makes it 170 again for the
        // comparison.
        for (int i = size; i < size + 16; ++i)
            if (static_cast<unsigned char>(bytes[i]) != GUARD) return false;
        return true;
    }
    int size;
    std::vector<char> bytes;
};

class Tags : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        SetLines({"abc", "", "def\x15"});
    }
    void TearDown() override {
        // The hook is not tied to one control, so left in place it would answer dialogs in later
        // tests.
        gFormatDialogHook = nullptr;
        EditUnit::TearDown();
    }
    // Returns 0 for a line outside the document or without a ctid array. The column is not checked
    // and must lie inside the line.
    int TagAt(int line, int col) {
        const LineRecord* rl = LineAt(rec, line);
        return rl && rl->ctid ? rl->ctid[col] : 0;
    }
    // Returns the first live bookmark on the chain, passing over application tags of the same
    // character. Ten steps bound the walk, so a cyclic chain gives an empty name, just as a
    // missing bookmark does.
    std::string BookmarkAt(int line, int col) {
        char name[300] = {};
        int id = TagAt(line, col);
        for (int steps = 0; id && steps < 10; id = rec->tagTable[id].next, ++steps)
            if (rec->tagTable[id].inUse && rec->tagTable[id].type == TAG_BOOKMARK) return rec->tagTable[id].name;
        return name;
    }
};

TEST_F(Tags, ABookmarkNameMarksOnePlace) {
    const int first = VyrInsertBookmark(window, 0, 1, "here");
    EXPECT_GT(first, 0);
    const int second = VyrInsertBookmark(window, 2, 2, "here");
    EXPECT_GT(second, first) << "the new entry is taken before the old one goes";
    EXPECT_EQ(BookmarkAt(0, 1), "");
    EXPECT_EQ(BookmarkAt(2, 2), "here");
    EXPECT_GT(VyrInsertBookmark(window, 0, 0, "other"), 0);
    EXPECT_EQ(VyrGetBookmark(window, 5, nullptr), 0);
    Out name(300);
    // The result is the number of bookmarks, not an id.
    EXPECT_EQ(VyrGetBookmark(window, 0, name.data()), 2);
    EXPECT_EQ(name.str(), "other") << "in table order: it took the freed entry";
    EXPECT_TRUE(name.guarded());
    EXPECT_EQ(VyrGetBookmark(window, 2, name.data()), 0) << "an index equal to the count";

    EXPECT_EQ(VyrPosBookmark(window, "here", 0), 1);
    EXPECT_EQ(rec->curLine, 2);
    EXPECT_EQ(rec->curCol, 2);
    EXPECT_EQ(VyrPosBookmark(window, "nowhere", 1), 0);
    Cursor(0, 0);
    EXPECT_EQ(VyrDeleteBookmark(window, "here"), second);
    EXPECT_EQ(rec->curLine, 0) << "the cursor stays";
    EXPECT_EQ(VyrDeleteBookmark(window, "here"), 0);
    EXPECT_EQ(VyrGetBookmark(window, 0, nullptr), 1);
}

TEST_F(Tags, RefusedBookmarksChangeNothing) {
    ASSERT_GT(VyrInsertBookmark(window, 0, 1, "keep"), 0);
    const char* refused[] = {"", "two words", nullptr};
    for (const char* name : refused) EXPECT_EQ(VyrInsertBookmark(window, 0, 0, name), 0);
    EXPECT_EQ(VyrInsertBookmark(window, 1, 0, "keep"), 0) << "an empty line has no character";
    EXPECT_EQ(VyrInsertBookmark(window, 0, 3, "keep"), 0);
    EXPECT_EQ(VyrInsertBookmark(window, 9, 0, "keep"), 0);
    EXPECT_EQ(VyrInsertBookmark(window, 0, 0, std::string(300, 'x').c_str()), 0);
    // A table that cannot grow refuses too, and the old place keeps the name.
    while (rec->tagCount < rec->tagCapacity)
        ASSERT_GT(SetTagAtPos(rec, 2, 0, TAG_APP, std::to_string(rec->tagCount).c_str(), "", 0), 0);
    // The loop named each tag after tagCount, so none replaced another and the table is now full.
    // The next insertion has to grow it, and that allocation is made to fail.
    ResetLastMessage();
    SetAllocFault(ALLOC_OUR, 1, -1);
    EXPECT_EQ(VyrInsertBookmark(window, 2, 1, "keep"), 0);
    ClearAllocFaults();
    EXPECT_EQ(LastMessage(), MSG_OUT_OF_MEMORY);
    EXPECT_EQ(BookmarkAt(0, 1), "keep");
    // The same call succeeds once memory is back, so the refusal came from the failed growth and
    // not from the arguments.
    EXPECT_GT(VyrInsertBookmark(window, 2, 1, "keep"), 0);
    EXPECT_EQ(BookmarkAt(0, 1), "");
    EXPECT_EQ(BookmarkAt(2, 1), "keep");
}

TEST_F(Tags, ApplicationTagsChainOnACharacter) {
    const int a = VyrSetTag(window, 0, 1, "a", "first", 1, 0);
    const int b = VyrSetTag(window, 0, 1, "b", "second", 2, 0);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_EQ(TagAt(0, 1), a);
    EXPECT_EQ(rec->tagTable[a].next, b);
    EXPECT_EQ(VyrSetTag(window, 0, 1, "b", "again", 3, 0), b) << "replaced in place";
    const int c = VyrSetTag(window, 0, 1, "c", nullptr, 4, 0);
    EXPECT_EQ(rec->tagTable[b].next, c) << "a new name goes to the chain's end";

    Out name(300), text(300);
    int number = -1, reserved = -1;
    EXPECT_EQ(VyrGetTag(window, 0, 1, name.data(), text.data(), &number, &reserved), a);
    EXPECT_EQ(name.str(), "a");
    EXPECT_EQ(text.str(), "first");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(reserved, 0);
    EXPECT_TRUE(name.guarded() && text.guarded());
    EXPECT_EQ(std::string(rec->tagTable[c].auxText), "");

    ASSERT_GT(VyrInsertBookmark(window, 2, 0, "mark"), 0);
    EXPECT_EQ(VyrGetTag(window, 2, 0, name.data(), text.data(), &number, nullptr), 0) << "a bookmark is no tag";
    // The buffer still held "a" from the earlier read, so a call that finds no tag must empty it.
    EXPECT_EQ(name.str(), "");
    EXPECT_EQ(VyrSetTag(window, 0, 1, nullptr, "x", 0, 0), 0);
    EXPECT_EQ(VyrSetTag(window, 0, 1, "d", std::string(300, 'x').c_str(), 0, 0), 0);
    EXPECT_EQ(VyrGetTag(window, 0, 9, nullptr, nullptr, nullptr, nullptr), 0);
}

// Direction 0 searches from the start of the document, 1 forward and 2 backward from the cursor,
// both counting the cursor's own character. From (0,2) forward the tag at (2,2) is found; from
// (0,0) backward there is none and the cursor stays.
TEST_F(Tags, TagSearchInEveryDirection) {
    const int t = VyrSetTag(window, 0, 1, "t", "", 0, 0);
    VyrSetTag(window, 2, 2, "t", "", 0, 0);
    struct Case {
        int line, col, direction;
        bool found;
        int toLine, toCol;
    } cases[] = {
        {2, 2, 0, true, 0, 1}, {0, 1, 1, true, 0, 1}, {0, 2, 1, true, 2, 2},
        {2, 1, 2, true, 0, 1}, {2, 2, 2, true, 2, 2}, {0, 0, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        Cursor(c.line, c.col);
        EXPECT_EQ(VyrPosTag(window, 0, "t", c.direction, 0), c.found ? 1 : 0) << c.line << "," << c.col;
        EXPECT_EQ(rec->curLine, c.toLine);
        EXPECT_EQ(rec->curCol, c.toCol);
    }
    Cursor(2, 2);
    EXPECT_EQ(VyrPosTag(window, t, "", 0, 1), 1) << "by id";
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(VyrPosTag(window, t, nullptr, 0, 0), 1);
}

TEST_F(Tags, ChainsGoOnWithTheNextCharacter) {
    Make(0);  // text mode: no wrap moves the lines under the test
    // Names the character that carries the bookmark by jumping to it, so each call moves the
    // cursor; the tests set it again before they delete.
    auto marked = [&](const char* name) {
        if (!VyrPosBookmark(window, name, 0)) return std::string("none");
        return std::string(1, LineAt(rec, rec->curLine)->text[rec->curCol]);
    };
    // The last character of a line passes its chain over the empty line.
    SetLines({"abc", "", "def"});
    ASSERT_GT(VyrInsertBookmark(window, 0, 2, "m"), 0);
    Cursor(0, 2);
    DeleteCurChar(rec);
    EXPECT_EQ(marked("m"), "d");
    // At the end of the document the chain goes back to the character before.
    SetLines({"ab", ""});
    ASSERT_GT(VyrInsertBookmark(window, 0, 1, "end"), 0);
    ASSERT_GT(VyrInsertBookmark(window, 0, 0, "start"), 0);
    Cursor(0, 1);
    // "end" joins a character that already carries "start", so the two chains must be linked and
    // neither lost.
    DeleteCurChar(rec);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(marked("end"), "a");
    EXPECT_EQ(marked("start"), "a");
    // A deleted line gives its chains to the next line, or the line before.
    SetLines({"ab", "cd", "ef"});
    ASSERT_GT(VyrInsertBookmark(window, 1, 1, "mid"), 0);
    ASSERT_GT(VyrInsertBookmark(window, 2, 1, "last"), 0);
    Cursor(1, 0);
    DeleteCurLine(rec);
    ASSERT_EQ(Lines(), (std::vector<std::string>{"ab", "ef"}));
    EXPECT_EQ(marked("mid"), "e");
    // "ef" is now the last line and carries both bookmarks, so they go back to "b", the last
    // character of the line before.
    Cursor(1, 0);
    DeleteCurLine(rec);
    ASSERT_EQ(Lines(), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(marked("last"), "b");
    EXPECT_EQ(marked("mid"), "b");
}

TEST_F(Tags, BrokenChainsEndTheWalk) {
    const int a = VyrSetTag(window, 0, 0, "a", "", 0, 0);
    const int b = VyrSetTag(window, 0, 0, "b", "", 0, 0);
    rec->tagTable[b].next = a;  // a cycle, as a file may hold
    const int c = VyrSetTag(window, 2, 0, "c", "", 0, 0);
    rec->tagTable[c].next = 4000;  // outside the table
    EXPECT_EQ(VyrPosTag(window, 0, "missing", 0, 0), 0);
    EXPECT_GT(VyrSetTag(window, 0, 0, "z", "", 0, 0), 0) << "linked after the walk's last entry";
    EXPECT_EQ(VyrPosTag(window, 0, "z", 0, 0), 1);
    Cursor(0, 0);
    // Each deletion hands the chain on to the following character, first to "b" and then to "c".
    DeleteCurChar(rec);
    DeleteCurChar(rec);
    EXPECT_EQ(VyrGetBookmark(window, -1, nullptr), 0);
    EXPECT_GT(VyrPosTag(window, 0, "c", 0, 0), 0);
    EXPECT_EQ(rec->tagTable[c].inUse, 1);
}

TEST_F(Tags, PurgeFreesWhatNoCharacterReaches) {
    ASSERT_GT(VyrInsertBookmark(window, 0, 0, "kept"), 0);
    const int lost = VyrInsertBookmark(window, 0, 1, "lost");
    // Cuts the link from the character but leaves the entry in use: index 0 still counts it, while
    // index -1 frees unreachable entries before counting.
    LineAt(rec, 0)->ctid[1] = 0;
    EXPECT_EQ(VyrGetBookmark(window, 0, nullptr), 2);
    EXPECT_EQ(VyrGetBookmark(window, -1, nullptr), 1);
    EXPECT_EQ(rec->tagTable[lost].inUse, 0);
}

TEST_F(Tags, TheTableGrowsByHalfAndStopsAtSixteenBits) {
    // AllocTagSlot does not mark the slot it returns, so the test does, and the next call must
    // move on. With entry 0 unused, ids 1 to 4 fill a capacity of 5; id 5 needs growth to 5 + 5 /
    // 2 = 7.
    for (int i = 1; i <= 4; ++i) {
        ASSERT_EQ(AllocTagSlot(rec), i);
        rec->tagTable[i].inUse = 1;
    }
    EXPECT_EQ(rec->tagCapacity, 5);
    ASSERT_EQ(AllocTagSlot(rec), 5);
    rec->tagTable[5].inUse = 1;
    ASSERT_EQ(AllocTagSlot(rec), 6);
    EXPECT_EQ(rec->tagCapacity, 7);
    for (int id = 6; id <= TAG_ID_MAX; ++id) {
        rec->tagTable[id].inUse = 1;
        if (id < TAG_ID_MAX) ASSERT_EQ(AllocTagSlot(rec), id + 1);
    }
    EXPECT_EQ(AllocTagSlot(rec), -1);
    EXPECT_EQ(VyrSetTag(window, 0, 0, "x", "", 0, 0), 0);
    // These entries were marked by hand and never filled by VyrSetTag, so the marks go before
    // TearDown.
    for (int id = 1; id <= TAG_ID_MAX; ++id) rec->tagTable[id].inUse = 0;
}

TEST_F(Tags, LongNamesFromFilesAreCutOnTheWayOut) {
    const int id = VyrInsertBookmark(window, 0, 0, "short");
    MemFree(rec->tagTable[id].name);
    const std::string longName(400, 'n');
    rec->tagTable[id].name = static_cast<char*>(MemAlloc(401));
    strcpy(rec->tagTable[id].name, longName.c_str());
    Out name(300);
    EXPECT_EQ(VyrGetBookmark(window, 0, name.data()), 1);
    // 299 characters and the terminator fill the 300 bytes exactly.
    EXPECT_EQ(name.str(), std::string(299, 'n'));
    EXPECT_TRUE(name.guarded());
}

TEST_F(Tags, TheBookmarkDialogInsertsDeletesAndGoes) {
    struct Answer {
        int end, button;
    };
    // Static, because the hook lambda captures nothing and can still read it.
    static Answer answer;
    Make(0);
    SetLines({"abc", "", "def"});
    gFormatDialogHook = [](InstanceRecord* r, const char* name, int) {
        EXPECT_STREQ(name, "BookmarkParam");
        strcpy(gScratchText, "dlg");
        r->dlgValue1 = answer.button;
        return answer.end;
    };
    Cursor(2, 1);
    answer = {1, IDC_BOOKMARK_INSERT};
    EXPECT_EQ(RunBookmarkDialog(rec), 1);
    EXPECT_EQ(BookmarkAt(2, 1), "dlg");
    Cursor(0, 0);
    answer = {1, IDC_BOOKMARK_GOTO};
    EXPECT_EQ(RunBookmarkDialog(rec), 1);
    EXPECT_EQ(rec->curLine, 2);
    // The button says delete, but an end value of 0 must win over it.
    answer = {0, IDC_BOOKMARK_DELETE};
    EXPECT_EQ(RunBookmarkDialog(rec), 0) << "cancelled";
    answer = {1, IDC_BOOKMARK_DELETE};
    EXPECT_EQ(RunBookmarkDialog(rec), 1);
    EXPECT_EQ(VyrGetBookmark(window, 0, nullptr), 0);
}

TEST_F(Tags, AFailedNameCopyLeavesTheSlotFree) {
    SetAllocFault(ALLOC_MEM, 1, -1);
    EXPECT_EQ(VyrSetTag(window, 0, 0, "a", "b", 0, 0), 0);
    ClearAllocFaults();
    // Neither the character nor the table may keep a trace of the refused tag.
    EXPECT_EQ(TagAt(0, 0), 0);
    for (int i = 1; i < rec->tagCount; ++i) EXPECT_EQ(rec->tagTable[i].inUse, 0);
}

}  // namespace
