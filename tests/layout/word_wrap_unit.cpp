/*
 * Exercises word wrapping by loading text into a small document, running the wrap and comparing
 * the resulting lines, flags and positions. Most tests wrap everything through WrapAll, while
 * those that need a start line, a count or a return value call WordWrap directly. The document
 * record, paragraph table and character widths come from the fixture, so a test changes them
 * before wrapping. Edits to a single line come after the text is loaded.
 */
#include <climits>

#include "tests/layout/wrap_fixture.h"

namespace {

// Twenty columns is the width for every test that sets neither textWidth nor wrapWidth itself.
class WordWrapTest : public TestDoc {
protected:
    void SetUp() override {
        TestDoc::SetUp();
        rec->textWidth = 140;  // twenty characters of 7 px
    }
};

std::string Repeat(char c, int n) { return std::string(n, c); }

// Words of four letters and a space, n characters in all.
std::string Words(int n) {
    std::string s;
    // Every fifth character is a space and the letter advances with each word, starting over after
    // 26 words, so Words(7) is "aaaa bb". The text can end inside a word or on a space. n must not
    // be negative, since the cast would turn it into a huge count.
    for (int i = 0; s.size() < size_t(n); ++i) s += (i % 5 == 4) ? ' ' : char('a' + (i / 5) % 26);
    return s;
}

// Expected lines include their trailing space or hyphen. In the second case the first four words
// with their spaces fill exactly 20 characters, and the fifth moves down whole. In the last case
// the paragraph mark is the 21st character and still stays on the full line.
TEST_F(WordWrapTest, BreakRules) {
    struct Case {
        const char* name;
        std::string para;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits", "short words", {P("short words")}},
        {"after the last space", "aaaa bbbb cccc dddd eeee", {"aaaa bbbb cccc dddd ", P("eeee")}},
        {"long word cut without hyphen", Repeat('a', 25), {Repeat('a', 20), P(Repeat('a', 5))}},
        {"after a hyphen", "aaaaaaaaa-bbbbbbbbbbbb", {"aaaaaaaaa-", P("bbbbbbbbbbbb")}},
        {"line break character", std::string("ab\x0F") + "cd", {"ab\x0F", P("cd")}},
        {"mark past the limit", Repeat('a', 20), {P(Repeat('a', 20))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetParagraphs({c.para});
        WrapAll();
        EXPECT_EQ(Texts(), c.lines);
    }
}

TEST_F(WordWrapTest, LineFlagsOfAParagraph) {
    SetParagraphs({"aaaa bbbb cccc dddd eeee", "x"});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 3);
    EXPECT_EQ(LineAt(rec, 0)->flags & (LFLAG_PARA_FIRST | LFLAG_PARA_END), LFLAG_PARA_FIRST);
    EXPECT_EQ(LineAt(rec, 1)->flags & (LFLAG_PARA_FIRST | LFLAG_PARA_END), LFLAG_PARA_END);
    EXPECT_EQ(LineAt(rec, 2)->flags & (LFLAG_PARA_FIRST | LFLAG_PARA_END), LFLAG_PARA_FIRST | LFLAG_PARA_END);
    // The literal is split because c and d are hex digits and would otherwise be read as part of
    // the \x0F escape.
    SetParagraphs({std::string("ab\x0F") + "cd"});
    WrapAll();
    EXPECT_TRUE(LineAt(rec, 0)->flags & LFLAG_LINE_BREAK);
    // A line break character ends the line but not the paragraph, so the text after it does not
    // start a new one.
    EXPECT_FALSE(LineAt(rec, 1)->flags & LFLAG_PARA_FIRST);
}

TEST_F(WordWrapTest, MarkerLinesStandAlone) {
    SetLines({"ab" + std::string(1, CHAR_PAGE_BREAK) + P("cd")});
    WrapAll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ab", std::string(1, CHAR_PAGE_BREAK), P("cd")}));
    ASSERT_TRUE(LineAt(rec, 1)->info);
    EXPECT_TRUE(LineAt(rec, 1)->info->flags & LINFO_PAGE_BREAK);
    EXPECT_TRUE(LineAt(rec, 1)->flags & LFLAG_BREAK_END);
}

// The two input lines form one paragraph of 300 letters. The width is ignored and only the
// character limit cuts it, leaving two letters and the mark for the second line.
TEST_F(WordWrapTest, NoWrapParagraphEndsAtTheLongestLine) {
    paras_[0].pflags = PFLAG2_NO_WRAP;
    SetLines({Repeat('a', 200), P(Repeat('a', 100))});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_EQ(Text(0), Repeat('a', MAX_WRAP_LINE_CHARS));
    EXPECT_EQ(Text(1), P("aa"));
}

// At 7 px the 19 letters and spaces would fit into 640, so only the limit of 10 characters can
// cause the break.
TEST_F(WordWrapTest, CharacterLimitMakesWrappingFontIndependent) {
    rec->textWidth = 640;
    rec->wrapWidth = 10;
    screenWidths_['M'] = 1;  // a tiny font cannot widen the lines
    SetParagraphs({"aaaa bbbb cccc dddd"});
    WrapAll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"aaaa bbbb ", P("cccc dddd")}));
}

TEST_F(WordWrapTest, EmptyDocumentGetsTheParagraphMark) {
    LineAt(rec, 0)->para = 0;
    WrapAll();
    ASSERT_EQ(rec->totalLines, 1);
    EXPECT_EQ(Text(0), P(""));
    EXPECT_EQ(GetCharFormatId(rec, 0, 0), 0);
    EXPECT_EQ(LineAt(rec, 0)->para, 0);
}

TEST_F(WordWrapTest, OutsideWordWrapNothingChanges) {
    rec->wordWrap = 0;
    SetParagraphs({Repeat('a', 50)});
    WrapAll();
    EXPECT_EQ(rec->totalLines, 1);
}

TEST_F(WordWrapTest, FewerLinesAfterADeletionKeepTheFollowingText) {
    SetLines({"aaaa bbbb cccc dddd ", "eeee ffff gggg hhhh ", P("iiii"), P("next paragraph")});
    // The two numbers are the old and new length. The line stays in the document with no text
    // until the wrap removes it.
    LineAlloc(rec, 1, LineAt(rec, 1)->len, 0);  // the middle line's text was deleted
    WrapAll();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"aaaa bbbb cccc dddd ", P("iiii"), P("next paragraph")}));
}

// A paragraph longer than the buffer is wrapped in several passes and ends
// with the lines of a single pass.
TEST_F(WordWrapTest, MultiPassGivesTheSingleBufferLines) {
    // Against the buffer size of 400 set below, these lengths lie well under it, reach it before
    // the mark is added, and are three times as large.
    for (int length : {50, 400, 1200}) {
        SCOPED_TRACE(length);
        std::string text = Words(length);
        std::vector<std::string> input;
        for (size_t at = 0; at < text.size(); at += 250) input.push_back(text.substr(at, 250));
        // Only the last piece gets a mark, so all pieces belong to one paragraph.
        input.back() += char(CHAR_PARA);
        input.push_back(P("tail"));

        SetBufferSize(100000);
        SetLines(input);
        WrapAll();
        std::vector<std::string> single = Texts();

        SetBufferSize(400);
        // The first wrap has already recut the lines, so the same input is loaded again for a fair
        // comparison.
        SetLines(input);
        WrapAll();
        EXPECT_EQ(Texts(), single);
        EXPECT_EQ(All(), text + char(CHAR_PARA) + P("tail"));
    }
}

TEST_F(WordWrapTest, RewrapReachesTheEndWhenLinesMultiply) {
    std::vector<std::string> input;
    for (int i = 0; i < 20; ++i) input.push_back(P(Words(250)));
    SetLines(input);
    ASSERT_EQ(WordWrap(rec, 0, INT_MAX - 1), 1);
    // Each paragraph becomes 13 lines, twelve of 20 characters and one of 10, so 20 lines grow to
    // 260. The bound is 21 because a mark may follow a full line.
    for (int i = 0; i < rec->totalLines; ++i) EXPECT_LE(LineAt(rec, i)->len, 21) << i;
}

TEST_F(WordWrapTest, CursorStaysOnItsCharacter) {
    SetParagraphs({"aaaa bbbb cccc dddd eeee ffff"});
    rec->curLine = 0;
    // The first line takes 20 characters, so column 22 becomes column 2 of the next line.
    rec->curCol = 22;  // the second 'e'
    WrapAll();
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 2);
    // Right after the last character of a wrapped line: column 0 of the next.
    SetParagraphs({"aaaa bbbb cccc dddd eeee"});
    rec->curCol = 20;
    WrapAll();
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(rec->curCol, 0);
}

TEST_F(WordWrapTest, BlockEndAfterAParagraphMarkStaysOnItsLine) {
    SetParagraphs({"one", "two"});
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 0;
    rec->hilightBegCol = 0;
    rec->hilightEndLine = 0;
    // Column 4 lies just behind the mark of "one". Unlike the cursor at a wrapped line's end, it
    // must not turn into column 0 of the next line, or the block end would move into "two".
    rec->hilightEndCol = 4;
    WrapAll();
    EXPECT_EQ(rec->hilightEndLine, 0);
    EXPECT_EQ(rec->hilightEndCol, 4);
}

TEST_F(WordWrapTest, FastPathWhileTheLineFits) {
    SetParagraphs({"abc", "next"});
    WrapAll();
    LineAlloc(rec, 0, 4, 5);  // a character typed before the mark
    memcpy(LineAt(rec, 0)->text, "abcd\x15", 5);
    rec->curCol = 4;
    rec->rewrapScope = REWRAP_LINE;
    // Starts at the widest repaint, so that a single row afterwards shows the wrap narrowed it.
    rec->paintFlag = PAINT_ALL;
    WordWrap(rec, 0, 1);
    EXPECT_EQ(rec->paintFlag, PAINT_ROW);
    // A value equal to the line count means that no existing line is marked as changed.
    EXPECT_EQ(rec->firstDirtyLine, rec->totalLines);
    EXPECT_EQ(rec->totalLines, 2);
}

TEST_F(WordWrapTest, FastPathRefused) {
    struct Case {
        const char* name;
        std::string line;
        int wrapWidth;
    } cases[] = {
        {"overflowing line", P(Repeat('a', 25)), 0},
        {"more characters than the fixed width", P(Repeat('a', 11)), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->wrapWidth = c.wrapWidth;
        // Each comparison counts as 0 or 1, which selects 640 with a character limit and 140
        // without. The 11 letters of the second case thus fit by width and fail only on the limit
        // of 10.
        rec->textWidth = 640 * (c.wrapWidth > 0) + 140 * (c.wrapWidth == 0);
        SetLines({c.line});
        rec->rewrapScope = REWRAP_LINE;
        rec->paintFlag = PAINT_ALL;
        rec->paintState |= PSTATE_KEEP_DIRTY_LINE;
        WordWrap(rec, 0, 1);
        EXPECT_EQ(rec->totalLines, 2);
        // The scope widens from line to paragraph when the text no longer fits on its line.
        EXPECT_EQ(rec->rewrapScope, REWRAP_PARA);
        rec->paintState = 0;
    }
}

TEST_F(WordWrapTest, LastLineOfAHeaderGetsABodyLineAfterIt) {
    paras_[1].flags = PFLAG_HEADER;
    // The count has to cover index 1, which the line refers to below.
    rec->paraCount = 2;
    SetParagraphs({"head"});
    LineAt(rec, 0)->para = 1;
    rec->curCol = 2;
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_EQ(rec->curLine, 1);
    EXPECT_EQ(Text(1), P(""));
    EXPECT_EQ(LineAt(rec, 1)->para, 0);
}

// A failed allocation in the middle of a wrap loses no character.
TEST_F(WordWrapTest, NoCharacterLostWhenLineArraysFail) {
    std::string text = Words(250);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        SetLines({P(text), P("tail")});
        // Set after loading, so the fault strikes the wrap and not the setup. Raising n moves the
        // failure to a later allocation on each round.
        SetAllocFault(ALLOC_S, n, -1);
        WordWrap(rec, 0, 100);
        ClearAllocFaults();
        EXPECT_EQ(All(), P(text) + P("tail"));
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* rl = LineAt(rec, i);
            // A line that claims characters must still own a text array.
            if (rl && rl->len > 0) EXPECT_TRUE(rl->text) << i;
        }
    }
}

TEST_F(WordWrapTest, SurplusLinesPassTheirColumnStart) {
    SetLines({"aaaa ", "bbbb ", P("cccc"), P("next")});
    LineAt(rec, 1)->flags |= LFLAG_NEW_COLUMN;
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_TRUE(LineAt(rec, 1)->flags & LFLAG_NEW_COLUMN);
}

// Pagination stays valid where the wrap changed no line, and is never
// claimed valid by the wrap.
TEST_F(WordWrapTest, PaginationMarkFollowsChangedLines) {
    SetParagraphs({"one", "two", "aaaa bbbb cccc dddd eeee"});
    WrapAll();
    // The document has four lines, so 7 lies beyond its end and any changed line would lower it.
    rec->firstDirtyLine = 7;
    WrapAll();
    EXPECT_EQ(rec->firstDirtyLine, 7) << "nothing changed";
    SetParagraphs({"one", "two", "aaaa bbbb cccc dddd eeee"});
    rec->firstDirtyLine = 7;
    WrapAll();
    EXPECT_EQ(rec->firstDirtyLine, 2) << "the third paragraph was cut anew";
    rec->firstDirtyLine = 0;
    WrapAll();
    EXPECT_EQ(rec->firstDirtyLine, 0);
}

TEST_F(WordWrapTest, LineLimitIsReportedAndTheWrapCompletes) {
    rec->maxLinesLimit = 2;
    SetParagraphs({Words(100)});
    WrapAll();
    // 100 characters need five lines of 20. Passing the limit of 2 leaves a message but does not
    // cut the text short.
    EXPECT_EQ(rec->totalLines, 5);
    char routine[128] = {};
    EXPECT_EQ(VyrGetLastMessage(nullptr, routine), MSG_MAX_LINES_EXCEEDED);
    EXPECT_STREQ(routine, "WrapParseBuffer");
}

TEST_F(WordWrapTest, CellEndKeepsItsTabs) {
    rec->textWidth = 640;
    SetLines({"a\tb" + std::string(1, CHAR_CELL_END), P("after")});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    const LineInfo* info = LineAt(rec, 0)->info;
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->flags & LINFO_CELL_END);
    EXPECT_EQ(info->tabCount, 1);
    // A cell end closes its line's paragraph just as a paragraph mark does.
    EXPECT_TRUE(LineAt(rec, 0)->flags & LFLAG_PARA_END);
}

}  // namespace
