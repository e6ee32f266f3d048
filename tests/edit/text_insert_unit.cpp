// InsertTextBuffer on a small line store: how a buffer is cut into runs and
// lines, the formats it takes, the paragraph ids, the line limits and the
// undo step it records.

#include <numeric>

#include "edit/edit.h"
#include "edit/undo_recorder.h"
#include "tests/foundation/line_fixture.h"

namespace {

// The mark as a one-character string, so that expected lines can be built with + around it.
const std::string PARA(1, char(CHAR_PARA));

class TextInsertTest : public LineStoreTest {
protected:
    // The insertion treats an id whose font entry is not in use as format 0, so all entries are
    // marked in use here; otherwise the expected formats would come back as F_PLAIN. The recorder
    // is cleared last, which keeps steps recorded during the base setup out of the counts.
    void SetUp() override {
        LineStoreTest::SetUp();
        for (int i = 0; i < F_COUNT; ++i) rec->fontTable[i].inUse = 1;
        ClearRecordedUndoSteps();
    }
    void TearDown() override {
        ClearRecordedUndoSteps();
        LineStoreTest::TearDown();
    }

    // The column is not checked against the line's length; some tests place the cursor past the
    // end on purpose.
    void At(int line, int col) {
        rec->curLine = rec->curRow = line;
        rec->curCol = col;
    }
    // Passes neither lead bytes nor format ids, so the insertion has to find the format itself.
    // The text ends at its first NUL, and the result is 1 when all of it was taken and 0 when some
    // was dropped.
    int Insert(const std::string& text, int raw = 0, const int* paraIds = nullptr) {
        return InsertTextBuffer(rec, text.c_str(), nullptr, nullptr, paraIds, raw);
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (int i = 0; i < rec->totalLines; ++i) lines.push_back(Text(i));
        return lines;
    }
    std::vector<int> Lengths() const {
        std::vector<int> lens;
        for (int i = 0; i < rec->totalLines; ++i) lens.push_back(Line(i)->len);
        return lens;
    }
    // Puts the lines together without a separator, so a comparison checks the characters and their
    // order but not where the lines break. Lengths() covers the breaks.
    std::string Joined() const {
        std::vector<std::string> lines = Lines();
        return std::accumulate(lines.begin(), lines.end(), std::string());
    }
};

// A line end leaves a paragraph mark only with word wrap on and raw 0; in the other two cases it
// just starts a new line. "Hello" takes "AB", and "CD" goes in front of the rest, " world".
TEST_F(TextInsertTest, LineEndsInTheMiddleOfALine) {
    struct Case {
        int wordWrap, raw;
        std::vector<std::string> lines;
        int endCol;  // of the step's last position on line 1
    };
    const Case cases[] = {
        {1, 0, {"HelloAB" + PARA, "CD world"}, 1},
        {1, 1, {"HelloAB", "CD world"}, 1},
        {0, 0, {"HelloAB", "CD world"}, 1},
    };
    for (const Case& c : cases) {
        rec->wordWrap = c.wordWrap;
        SetLines({"Hello world"});
        // Each case must start with an empty recorder, or the count of one step below would
        // include the earlier cases.
        ClearRecordedUndoSteps();
        At(0, 5);
        EXPECT_EQ(Insert("AB\r\nCD", c.raw), 1);
        EXPECT_EQ(Lines(), c.lines) << "wrap " << c.wordWrap << " raw " << c.raw;
        EXPECT_EQ(rec->curLine, 1);
        EXPECT_EQ(rec->curCol, 2);
        ASSERT_EQ(RecordedUndoSteps().size(), 1u) << "one step for the whole insertion";
        const RecordedUndoStep& s = RecordedUndoSteps()[0];
        EXPECT_EQ(s.kind, UNDO_INSERT);
        EXPECT_EQ(std::vector<int>({s.line1, s.col1, s.line2, s.col2}), std::vector<int>({0, 5, 1, c.endCol}));
    }
}

TEST_F(TextInsertTest, SpecialCharactersOfTheBuffer) {
    struct Case {
        int wordWrap;
        std::string text;
        std::vector<std::string> lines;
    };
    // The literal "a\x14" "b" is in two pieces because b is a hex digit and would be read as part
    // of the escape. A buffer that ends in a line end still opens a last, empty line, so two line
    // ends in an empty document give three lines.
    const Case cases[] = {
        {1, "ab" + PARA + "\r\ncd", {"ab" + PARA, "cd"}},  // one paragraph end, not two
        {1, "ab" + PARA + "cd", {"ab" + PARA, "cd"}},
        {0, "ab" + PARA + "cd", {"ab" + PARA + "cd"}},  // no paragraph character in text mode
        {1,
         "a\x14"
         "b",
         {"ab"}},  // a section break is never inserted
        {1, "\x14", {""}},
        {1, "a\rb\nc", {"a\rb\nc"}},  // lone CR and LF are characters
        {1, "ab\r\n", {"ab" + PARA, ""}},
        {0, "\r\n\r\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        rec->wordWrap = c.wordWrap;
        SetLines({""});
        At(0, 0);
        EXPECT_EQ(Insert(c.text), 1);
        EXPECT_EQ(Lines(), c.lines) << "text of " << c.text.size() << " bytes, wrap " << c.wordWrap;
    }
}

// Full lines: the run never lengthens a line beyond its room, a line without
// room is split at the cursor, and no line is written past its end.
TEST_F(TextInsertTest, LinesWithoutRoomAreSplitNeverOverrun) {
    struct Case {
        int wordWrap;
        int lineLen;
        int col;
        int insertLen;
        std::vector<int> lengths;
    };
    // Text mode fills a line to 297 characters and word wrap to 222: 1000 characters give 297 +
    // 297 + 297 + 109, and 500 give 222 + 222 + 56. When the line is already too long, the place
    // of the cursor decides. At column 100 the head still has room, giving 100 + 3 and a tail of
    // 190; at column 250 the head is past the limit, so the text gets a line of its own between
    // 250 and 40.
    const Case cases[] = {
        {0, 290, 290, 20, {297, 13}},  // 298 - 290 - 1 characters fit, the rest goes on a new line
        {0, 297, 0, 3, {3, 297}},      // no room at column 0: the line is split, not looped over
        {1, 222, 0, 3, {3, 222}},       {0, 298, 298, 3, {298, 3}},    // no room after the cursor: a new line
        {0, 299, 299, 3, {299, 3}},     {1, 290, 100, 3, {103, 190}},  // word-wrap line longer than its limit
        {1, 290, 250, 3, {250, 3, 40}}, {0, 299, 10, 2, {12, 289}},   {0, 0, 0, 1000, {297, 297, 297, 109}},
        {1, 0, 0, 500, {222, 222, 56}},
    };
    for (const Case& c : cases) {
        rec->wordWrap = c.wordWrap;
        std::string before(c.lineLen, 'x');
        // A letter on every seventh column (a, h, o and so on) breaks up the run of x, so that a
        // piece moved or copied to the wrong place shows in the joined text.
        for (int i = 0; i < c.lineLen; i += 7) before[i] = char('a' + i % 26);
        SetLines({before});
        At(0, c.col);
        std::string text(c.insertLen, 'y');
        EXPECT_EQ(Insert(text), 1);
        SCOPED_TRACE(testing::Message() << "wrap " << c.wordWrap << " line " << c.lineLen << " col " << c.col);
        EXPECT_EQ(Lengths(), c.lengths);
        EXPECT_EQ(Joined(), before.substr(0, c.col) + text + before.substr(c.col));
        for (int i = 0; i < rec->totalLines; ++i) {
            if (Line(i)->len > 0) {
                EXPECT_EQ(Line(i)->text[Line(i)->len], '\0') << "line " << i;
            }
        }
    }
}

// The mark may stand one past the limit for text: a line of 222 characters grows to 223. The CR LF
// after it belongs to the same paragraph end, so "z" starts the very next line.
TEST_F(TextInsertTest, ParagraphMarkTakesTheLastPosition) {
    SetLines({std::string(222, 'x')});
    At(0, 222);
    EXPECT_EQ(Insert(PARA + "\r\nz"), 1);
    EXPECT_EQ(Lengths(), std::vector<int>({223, 1})) << "one line end, no empty line after the full one";
    EXPECT_EQ(Text(1), "z");
}

// The blanks take the format of the line's last character, except that a protected or picture
// format is not spread and gives way to F_PLAIN. With "ab" and the cursor at 5, columns 2 to 4 are
// padding and X lands on column 5.
TEST_F(TextInsertTest, TextModeCursorPastTheEndPadsWithBlanks) {
    struct Case {
        int lastFont;
        int padFont;
    };
    const Case cases[] = {{F_BOLD, F_BOLD}, {F_PROTECT, F_PLAIN}, {F_PICTURE, F_PLAIN}};
    for (const Case& c : cases) {
        rec->wordWrap = 0;
        SetLines({"ab"});
        SetIds(0, {F_PLAIN, c.lastFont});
        At(0, 5);
        // The chosen input format goes to the inserted X alone; the padding must not pick it up.
        rec->inputFontId = F_ITALIC;
        EXPECT_EQ(Insert("X"), 1);
        EXPECT_EQ(Text(0), "ab   X");
        EXPECT_EQ(Ids(0), std::vector<int>({F_PLAIN, c.lastFont, c.padFont, c.padFont, c.padFont, F_ITALIC}));
    }

    // A line end alone: the step still covers what was inserted (the CR LF).
    SetLines({"ab"});
    At(0, 6);
    // The insertions of the loop above have recorded steps of their own.
    ClearRecordedUndoSteps();
    EXPECT_EQ(Insert("\r\n"), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"ab    ", ""}));
    ASSERT_EQ(RecordedUndoSteps().size(), 1u);
    const RecordedUndoStep& s = RecordedUndoSteps()[0];
    // The range starts at the cursor, column 6, so the four blanks at columns 2 to 5 are not in
    // it. The CR LF counts as two columns, 6 and 7, though neither is stored in the line.
    EXPECT_EQ(std::vector<int>({s.line1, s.col1, s.line2, s.col2}), std::vector<int>({0, 6, 0, 7}));

    // Nothing to insert: the line stays as it was.
    SetLines({"ab"});
    // The section break is dropped before any padding is made, so a cursor past the end does not
    // lengthen the line by itself.
    At(0, 6);
    EXPECT_EQ(Insert("\x14"), 1);
    EXPECT_EQ(Text(0), "ab");
}

TEST_F(TextInsertTest, FormatOfTextWithoutIds) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::vector<std::vector<int>> ids;
        int line, col, inputFontId;
        int expected;
    };
    // An inputFontId of -1 means that no format was chosen, and the text then follows its
    // surroundings. A field result's format is taken over only between two of its characters; at
    // its edge the text gets F_PLAIN, not the format of the character that follows. A picture
    // format is refused when inherited but kept when chosen.
    const Case cases[] = {
        {"column 0 takes the nearest non-empty line above",
         {"ab", "", "cd"},
         {{F_PLAIN, F_BOLD}, {}, {F_ITALIC, F_ITALIC}},
         2,
         0,
         -1,
         F_BOLD},
        {"inside a line the character before",
         {"abcd"},
         {{F_PLAIN, F_UNDERLINE, F_BOLD, F_BOLD}},
         0,
         2,
         -1,
         F_UNDERLINE},
        {"the chosen input format wins", {"abcd"}, {{F_PLAIN, F_UNDERLINE, F_BOLD, F_BOLD}}, 0, 2, F_ITALIC, F_ITALIC},
        {"a picture before the cursor gives 0", {"ab"}, {{F_BOLD, F_PICTURE}}, 0, 2, -1, F_PLAIN},
        {"a chosen picture stays", {"ab"}, {{F_BOLD, F_BOLD}}, 0, 1, F_PICTURE, F_PICTURE},
        {"inside a field result",
         {"abc"},
         {{F_FIELD_RESULT, F_FIELD_RESULT, F_FIELD_RESULT}},
         0,
         1,
         -1,
         F_FIELD_RESULT},
        {"just after a field result", {"abc"}, {{F_FIELD_RESULT, F_FIELD_RESULT, F_BOLD}}, 0, 2, -1, F_PLAIN},
        {"at the end after a field result", {"ab"}, {{F_PLAIN, F_FIELD_RESULT}}, 0, 2, -1, F_PLAIN},
    };
    for (const Case& c : cases) {
        SetLines(c.lines);
        for (size_t i = 0; i < c.lines.size(); ++i) SetIds(int(i), c.ids[i]);
        At(c.line, c.col);
        rec->inputFontId = c.inputFontId;
        EXPECT_EQ(Insert("XY"), 1);
        EXPECT_EQ(GetCharFormatId(rec, c.line, c.col), c.expected) << c.what;
        EXPECT_EQ(GetCharFormatId(rec, c.line, c.col + 1), c.expected) << c.what;
    }
}

// The mark is stored as a third character of the line and copies the bold of the 'b' before it.
TEST_F(TextInsertTest, ParagraphMarkOfALineEndTakesTheFormatBeforeIt) {
    SetLines({"ab"});
    SetIds(0, {F_PLAIN, F_BOLD});
    At(0, 2);
    ASSERT_EQ(Insert("\r\n"), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"ab" + PARA, ""}));
    EXPECT_EQ(Ids(0), std::vector<int>({F_PLAIN, F_BOLD, F_BOLD}));
}

TEST_F(TextInsertTest, GivenFormatIdsAndLeadBytes) {
    FakeMbcs mbcs;
    SetLines({""});
    At(0, 0);
    // Split form: two characters, the first a double-byte one.
    const char text[] = {char(0xA0), 'b', '\r', '\n', 'c', 0};
    const uint8_t lead[] = {0x82, 0, 0, 0, 0, 0};
    uint16_t ids[] = {F_BOLD, uint16_t(F_COUNT + 5), F_ITALIC, F_ITALIC, F_UNDERLINE, 0};
    rec->fontTable[F_ITALIC].inUse = 1;
    EXPECT_EQ(InsertTextBuffer(rec, text, lead, ids, nullptr, 1), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"\xA0"
                                                 "b",
                                                 "c"}));
    EXPECT_EQ(Ids(0), std::vector<int>({F_BOLD, F_PLAIN}));
    EXPECT_EQ(Ids(1), std::vector<int>({F_UNDERLINE}));
    EXPECT_EQ(ids[1], 0) << "an id naming no font entry is cleared in the caller's array";
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 1), 0);

    // Without lead bytes the buffer is split here.
    SetLines({""});
    At(0, 0);
    EXPECT_EQ(Insert("\x82\xA0z"), 1);
    EXPECT_EQ(Text(0), "\xA0z");
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
}

TEST_F(TextInsertTest, UnusedFontEntryIsNoFormat) {
    SetLines({""});
    At(0, 0);
    // An entry that lies inside the table but is not in use counts as no format, just like an id
    // past the table. The third id has no character in "ab", so it must come back unchanged
    // although it is out of range.
    rec->fontTable[F_BOLD].inUse = 0;
    uint16_t ids[] = {F_BOLD, F_ITALIC, uint16_t(F_COUNT + 9)};
    EXPECT_EQ(InsertTextBuffer(rec, "ab", nullptr, ids, nullptr, 0), 1);
    EXPECT_EQ(Ids(0), std::vector<int>({F_PLAIN, F_ITALIC}));
    EXPECT_EQ(ids[2], F_COUNT + 9) << "one id per character: nothing past them is touched";
}

TEST_F(TextInsertTest, ParagraphIds) {
    struct Case {
        const char* what;
        std::vector<int> paraIds;
        std::vector<int> expected;  // lines: the first, the inserted one, the tail
    };
    // The buffer "x\r\ny\r\n" inside "abcd" makes three lines: "abx", "y" and the tail "cd". A
    // second entry of -1 spreads the first id over both lines that received text; any other second
    // entry belongs to the second line. The tail keeps the old paragraph in each case.
    const Case cases[] = {
        {"none given", {}, {P_BODY2, P_BODY2, P_BODY2}},
        {"one id for every touched line", {P_HEADER, -1}, {P_HEADER, P_HEADER, P_BODY2}},
        {"one id per text line", {P_HEADER, P_FOOTER}, {P_HEADER, P_FOOTER, P_BODY2}},
        {"an id below 0 keeps the line's paragraph", {-1, -1}, {P_BODY2, P_BODY2, P_BODY2}},
        {"an id past the table becomes 0", {P_COUNT + 3, -1}, {P_BODY, P_BODY, P_BODY2}},
    };
    for (const Case& c : cases) {
        SetLines({"abcd"});
        Line(0)->para = P_BODY2;
        At(0, 2);
        // No ids at all must be passed as a null pointer, so the empty vector is turned into one.
        EXPECT_EQ(Insert("x\r\ny\r\n", 0, c.paraIds.empty() ? nullptr : c.paraIds.data()), 1);
        ASSERT_EQ(rec->totalLines, 3) << c.what;
        EXPECT_EQ(std::vector<int>({Line(0)->para, Line(1)->para, Line(2)->para}), c.expected) << c.what;
    }
}

// Three lines are needed and two allowed. The first line end is carried out, the second is refused
// and "c" is lost with it; "b" stays in front of the old text.
TEST_F(TextInsertTest, LineLimitKeepsWhatWasInserted) {
    rec->maxLinesLimit = 2;
    SetLines({"tail"});
    At(0, 0);
    EXPECT_EQ(Insert("a\r\nb\r\nc"), 0) << "text was dropped";
    EXPECT_EQ(Lines(), std::vector<std::string>({"a" + PARA, "btail"}));
    char text[128] = {};
    EXPECT_EQ(VyrGetLastMessage(text, nullptr), MSG_MAX_LINES_EXCEEDED);
    EXPECT_STREQ(text, "Max Line Exceeded!");
    EXPECT_EQ(LastRoutine(), "Block Size Error");

    // A full line that must be split at the limit drops the text as well.
    rec->wordWrap = 0;
    SetLines({std::string(298, 'x'), "z"});
    // The line is full and both permitted lines are in use, so there is nowhere to put even the
    // first character and the document stays as it was.
    At(0, 298);
    EXPECT_EQ(Insert("abc"), 0);
    EXPECT_EQ(Lengths(), std::vector<int>({298, 1}));
}

// An empty buffer and one holding only section breaks count as success, a null buffer as failure.
// The modify count rises by two over the three calls although no text changed, so it cannot be
// used to tell whether something was inserted.
TEST_F(TextInsertTest, NothingRecordedForNothingInserted) {
    SetLines({"ab"});
    At(0, 1);
    const int modified = rec->modifyCount;
    EXPECT_EQ(Insert(""), 1);
    EXPECT_EQ(Insert("\x14\x14"), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"ab"}));
    EXPECT_TRUE(RecordedUndoSteps().empty()) << "an empty insertion records no step";
    EXPECT_EQ(InsertTextBuffer(rec, nullptr, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(rec->modifyCount, modified + 2);

    // With undo suspended the text still goes in; only the step is left out.
    rec->undoSuspended = 1;
    EXPECT_EQ(Insert("x"), 1);
    EXPECT_TRUE(RecordedUndoSteps().empty());
    rec->undoSuspended = 0;
}

TEST_F(TextInsertTest, SplitBlocksThatCannotBeMadeInsertNothing) {
    FakeMbcs mbcs;
    SetLines({"ab"});
    At(0, 1);
    // With the multi-byte mode faked and no lead bytes given, the buffer must first be split into
    // blocks. The second of these allocations fails, before the line is touched, so not even a
    // part of "xyz" appears.
    SetAllocFault(ALLOC_OUR, 2, -1);
    EXPECT_EQ(Insert("xyz"), 0);
    ClearAllocFaults();
    EXPECT_EQ(Lines(), std::vector<std::string>({"ab"}));
    char text[128] = {};
    EXPECT_EQ(VyrGetLastMessage(text, nullptr), MSG_OUT_OF_MEMORY);
}

TEST_F(TextInsertTest, LineThatCannotBeOpenedStopsTheInsertion) {
    SetLines({"abcd"});
    At(0, 2);
    // A kept record would be reused without an allocation and the fault would never strike, so the
    // stock is emptied first. The count goes to 0 because the freed pointers remain in the array.
    for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
    rec->freeLineCount = 0;
    SetAllocFault(ALLOC_MEM, 1, -1);  // the record of the new line
    EXPECT_EQ(Insert("x\r\ny"), 0);
    ClearAllocFaults();
    // The "x" before the line end was already in place when the new line failed, and it is not
    // taken back.
    EXPECT_EQ(Lines(), std::vector<std::string>({"abxcd"}));
}

}  // namespace

namespace {

// Whatever allocation fails, the document holds the old text with a part of
// the insertion at the cursor, the result says whether all of it went in, and
// nothing leaks (the fixture counts the blocks).
TEST_F(TextInsertTest, FailedAllocationsLeaveAConsistentDocument) {
    struct Case {
        AllocFamily family;
        int lineLen, col;
    };
    // A line of 6 has room for the text, while one of 297 is full and must be split at column 100,
    // which takes the insertion through other allocations.
    const Case cases[] = {{ALLOC_S, 6, 2}, {ALLOC_MEM, 6, 2}, {ALLOC_S, 297, 100}, {ALLOC_MEM, 297, 100}};
    const std::string text = "xy\r\nzw";
    for (const Case& c : cases) {
        // Moves the failure one allocation further each time, so every stage up to the 25th call
        // is hit once. When the insertion makes fewer than n allocations, nothing fails and the
        // whole text must go in.
        for (int n = 1; n <= 25; ++n) {
            rec->wordWrap = 0;
            std::string before(c.lineLen, 'a');
            before[0] = 'b';
            SetLines({before});
            for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
            rec->freeLineCount = 0;
            At(0, c.col);
            SetAllocFault(c.family, n, -1);
            const int result = Insert(text);
            ClearAllocFaults();
            SCOPED_TRACE(testing::Message() << "family " << c.family << " line " << c.lineLen << " call " << n);
            const std::string joined = Joined();
            const std::string head = before.substr(0, c.col), tail = before.substr(c.col);
            // Stops the test before the subtraction below, which is unsigned and would wrap to a
            // huge number if text had been lost.
            ASSERT_GE(joined.size(), before.size());
            const size_t inserted = joined.size() - before.size();
            // What went in must be a beginning of "xyzw"; the CR LF adds no character in text
            // mode. If only the first run made it, "baaaaa" with the cursor at 2 reads "baxyaaaa".
            EXPECT_EQ(joined, head + std::string("xyzw").substr(0, inserted) + tail);
            // The joined text cannot show a missing line break, so full success also needs a
            // second line.
            EXPECT_EQ(result, inserted == 4 && rec->totalLines >= 2 ? 1 : 0);
            for (int i = 0; i < rec->totalLines; ++i) EXPECT_LE(Line(i)->len, MAX_LINE_LEN);
        }
    }
}

}  // namespace
