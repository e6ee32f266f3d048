/*
 * Checks how a selection block is put in order, stored, counted, copied out and cleared for
 * deletion. A test builds a small document with Make, sets raw bounds with Block, calls the
 * function under test and reads the result back from rec. Many functions rewrite those bounds in
 * place, so a test sets the block again before a check that needs the original ones. Fonts and
 * paragraph ids are created after Make, on the document they are applied to.
 */
#include "foundation/errors.h"
#include "tests/edit/cursor_fixture.h"

namespace {

// A string rather than a character, so that "ab" + P joins text instead of doing pointer
// arithmetic on the literal.
const std::string P(1, PARA);

TEST_F(CursorTest, NormalizeOrdersAndClampsTheBlock) {
    Make(0, {"abcdef", "gh", "ijkl"});
    struct Case {
        const char* what;
        int type, l1, c1, l2, c2;
        int result, wantType, w1, wc1, w2, wc2;
    } cases[] = {
        {"in order", SEL_CHAR_BLOCK, 0, 1, 2, 2, 1, SEL_CHAR_BLOCK, 0, 1, 2, 2},
        {"reversed lines", SEL_CHAR_BLOCK, 2, 2, 0, 1, 1, SEL_CHAR_BLOCK, 0, 1, 2, 2},
        {"reversed columns", SEL_CHAR_BLOCK, 0, 4, 0, 1, 1, SEL_CHAR_BLOCK, 0, 1, 0, 4},
        {"columns past the lines", SEL_CHAR_BLOCK, 1, 9, 2, 9, 1, SEL_CHAR_BLOCK, 1, 1, 2, 4},
        {"lines past the document", SEL_CHAR_BLOCK, -3, 0, 40, 1, 1, SEL_CHAR_BLOCK, 0, 0, 2, 1},
        {"empty", SEL_CHAR_BLOCK, 1, 1, 1, 1, 0, SEL_NONE, 1, 1, 1, 1},
        {"reversed line block", SEL_LINE_BLOCK, 2, 0, 1, 0, 1, SEL_LINE_BLOCK, 1, 0, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Block(c.type, c.l1, c.c1, c.l2, c.c2);
        // Set beforehand so that the 0 expected below shows the call cleared it.
        rec->stretchHilight = 1;
        // The two ends clamp differently. For (1,9)-(2,9), the start stops on the last character
        // of "gh", column 1, while the end may stand after the last character of "ijkl", column 4.
        EXPECT_EQ(VyrNormalizeBlock(window), c.result);
        EXPECT_EQ(rec->hilightType, c.wantType);
        // An empty block is checked only for its result and type; the bounds in its row are not
        // compared.
        if (c.wantType == SEL_NONE) continue;
        EXPECT_EQ(rec->hilightBegLine, c.w1);
        EXPECT_EQ(rec->hilightBegCol, c.wc1);
        EXPECT_EQ(rec->hilightEndLine, c.w2);
        EXPECT_EQ(rec->hilightEndCol, c.wc2);
        EXPECT_EQ(rec->stretchHilight, 0);
    }
}

TEST_F(CursorTest, NormalizeTrimsHiddenEnds) {
    Make(0, {"abcdefgh"});
    int hidden = NewFont(CSTYLE_HIDDEN);
    SetFormat(0, 2, 2, hidden);
    SetFormat(0, 6, 2, hidden);
    Block(SEL_CHAR_BLOCK, 0, 2, 0, 8);
    // Puts the cursor on the block's start, so the trim from column 2 to 4 can be seen to carry it
    // along.
    At(0, 2);
    EXPECT_EQ(NormalizeBlock(rec), 1);
    EXPECT_EQ(rec->hilightBegCol, 2) << "only with the flag";
    rec->flags |= FLAG_NORMALIZE_OVER_HIDDEN;
    EXPECT_EQ(NormalizeBlock(rec), 1);
    EXPECT_EQ(rec->hilightBegCol, 4);
    EXPECT_EQ(rec->hilightEndCol, 6);
    EXPECT_EQ(rec->curCol, 4) << "the cursor moves with its bound";
    rec->showHiddenText = 1;
    // The earlier call narrowed the block to 4-6, so the bounds are set again. The flag is still
    // on, which leaves showHiddenText as the only reason the start stays at 2.
    Block(SEL_CHAR_BLOCK, 0, 2, 0, 8);
    NormalizeBlock(rec);
    EXPECT_EQ(rec->hilightBegCol, 2) << "hidden text that is shown stays";
}

TEST_F(CursorTest, SelectTextStoresBoundsInsideTheDocument) {
    Make(1, {"ab" + P, "cd" + P, "ef"});
    ASSERT_EQ(SelectVyrText(window, -5, 7, 99, 99, 0), 1);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    // Line -5 becomes 0, and column 7 becomes 3, after the paragraph mark. Unlike the normalized
    // start above, this one may stand past the last character.
    EXPECT_EQ(rec->hilightBegCol, 3);
    EXPECT_EQ(rec->hilightEndLine, 2);
    EXPECT_EQ(rec->hilightEndCol, 2);
    EXPECT_EQ(VyrLineSelected(window, 1), 1) << "no table: every line";
    // Absolute ends; an end at the start of a paragraph's next line belongs to the paragraph.
    ASSERT_EQ(SelectVyrText(window, 1, -1, 3, -1, 0), 1);
    EXPECT_EQ(rec->hilightBegLine, 0);
    EXPECT_EQ(rec->hilightBegCol, 1);
    EXPECT_EQ(rec->hilightEndLine, 0);
    EXPECT_EQ(rec->hilightEndCol, 3);
    ASSERT_EQ(DeselectVyrText(window, 1), 1);
    EXPECT_EQ(rec->hilightType, SEL_NONE);
}

TEST_F(CursorTest, WordCounts) {
    struct Case {
        const char* what;
        int wordWrap;
        std::vector<std::string> lines;
        int flags;
        int count;
    } cases[] = {
        {"two words", 0, {"ab cd"}, 0, 2},
        {"a trailing space", 0, {"ab cd "}, 0, 2},
        {"an empty text-mode line", 0, {""}, 0, 1},
        {"a word-wrap document of its closing mark only", 1, {P}, 0, 0},
        {"a text-mode line end parts two words", 0, {"ab", "cd"}, 0, 2},
        {"paragraphs", 1, {"ab cd" + P, "ef" + P}, 0, 3},
        {"tabs", 0, {"a\tb\t\tc"}, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.wordWrap, c.lines);
        EXPECT_EQ(VyrGetWordCount(window, c.flags), c.count);
        // Each case builds its own window, so this one is closed and the pointer cleared before
        // the next Make.
        CloseVyr(window, 1);
        window = nullptr;
    }
    Make(0, {"ab cd ef", "gh"});
    Block(SEL_CHAR_BLOCK, 0, 3, 1, 1);
    EXPECT_EQ(VyrGetWordCount(window, 1), 3) << "cd, ef and g";
    EXPECT_EQ(VyrGetWordCount(window, 0), 4) << "the whole document";
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK) << "the selection stays";
    Block(SEL_CHAR_BLOCK, 0, 2, 0, 2);
    // Flag 1 limits the count to the selection, and -1 tells an empty selection apart from a count
    // of zero.
    EXPECT_EQ(VyrGetWordCount(window, 1), -1) << "an empty block";
    int hidden = NewFont(CSTYLE_HIDDEN);
    // Hides "cd ", columns 3 to 5, which leaves ab, ef and gh. Flag 4 brings the count back to
    // four.
    SetFormat(0, 3, 3, hidden);
    EXPECT_EQ(VyrGetWordCount(window, 0), 3);
    EXPECT_EQ(VyrGetWordCount(window, 4), 4) << "hidden text counted";
}

TEST_F(CursorTest, SelectedTextForTheHost) {
    Make(1, {"ab cd" + P, "ef" + P});
    int size = -1;
    EXPECT_EQ(VyrGetTextSel(window, &size), nullptr);
    // With nothing selected the size is left untouched, so callers must test the handle first.
    EXPECT_EQ(size, -1);
    Block(SEL_CHAR_BLOCK, 0, 3, 1, 3);
    HGLOBAL text = VyrGetTextSel(window, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(text))), "cd\r\nef\r\n");
    // Each paragraph mark becomes two characters, giving 8, plus the terminating zero.
    EXPECT_EQ(size, 9);
    // The caller owns the returned handle and must unlock and free it.
    GlobalUnlock(text);
    GlobalFree(text);
    CloseVyr(window, 1);

    Make(0, {"ab", "cd"});
    // A line block takes whole lines: the end column is 0, yet "cd" is copied with its line end.
    // The size pointer may be null.
    Block(SEL_LINE_BLOCK, 0, 0, 1, 0);
    text = VyrGetTextSel(window, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(text))), "ab\r\ncd\r\n");
    GlobalUnlock(text);
    GlobalFree(text);
}

TEST_F(CursorTest, FootnotesAreTakenWhole) {
    Make(0, {"ab*note cd"});
    int ref = NewFont(CSTYLE_FNOTE_REF), note = NewFont(CSTYLE_FNOTE_TEXT);
    SetFormat(0, 2, 1, ref);
    SetFormat(0, 3, 4, note);
    // The reference mark is at column 2 and the note fills 3 to 6. This block starts inside the
    // note, so its start moves back to 2.
    Block(SEL_CHAR_BLOCK, 0, 4, 0, 8);
    ASSERT_EQ(ExtendBlockOverFootnotes(rec), 1);
    EXPECT_EQ(rec->hilightBegCol, 2) << "back to the reference mark";
    // This block holds the mark but ends before the note, so its end moves on to 7.
    Block(SEL_CHAR_BLOCK, 0, 0, 0, 3);
    ASSERT_EQ(ExtendBlockOverFootnotes(rec), 1);
    EXPECT_EQ(rec->hilightEndCol, 7) << "over the footnote text";
}

TEST_F(CursorTest, ProtectedBlocksAreRefused) {
    Make(0, {"abcdef", "gh"});
    int protect = NewFont(CSTYLE_PROTECT);
    SetFormat(0, 2, 1, protect);
    Block(SEL_CHAR_BLOCK, 0, 1, 0, 4);
    ResetLastMessage();
    EXPECT_EQ(VyrDeleteBlock(window, 1), 0) << "a refusal is no success";
    EXPECT_EQ(gLastMessageId, MSG_SELECTION_PROTECTED);
    EXPECT_EQ(Text(0), "abcdef");
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    // The senses are opposite: 1 here means refused, while VyrDeleteBlock reports a refusal as 0.
    EXPECT_EQ(CheckBlockDelete(rec, 0), 1);
    rec->flags |= FLAG_SKIP_DELETE_CHECKS;
    EXPECT_EQ(CheckBlockDelete(rec, 0), 0);
    // Cleared again so that the next pass is owed to the block covering the whole document, not to
    // the skip flag.
    rec->flags &= ~FLAG_SKIP_DELETE_CHECKS;
    Block(SEL_CHAR_BLOCK, 0, 0, 1, 2);
    EXPECT_EQ(IsWholeDocBlock(rec), 1);
    EXPECT_EQ(CheckBlockDelete(rec, 1), 0) << "the whole document may go";
    rec->hilightType = SEL_NONE;
    EXPECT_EQ(VyrDeleteBlock(window, 1), 0) << "nothing selected";
}

}  // namespace

namespace {

class BlockCheckTest : public CursorTest {
protected:
    // Only the flags and auxId vary, so a different value in either describes a different
    // paragraph format.
    int Para(uint32_t flags, int auxId = 0) {
        return FindOrAddParaId(rec, 0, 0, 0, 0, 0, 0, auxId, 0, 0, 0, 0, 0, 0, 0, COLOR_NONE, flags);
    }
    void SetParas(const std::vector<int>& paras) {
        for (int i = 0; i < int(paras.size()); ++i) LineAt(rec, i)->para = paras[i];
    }
};

TEST_F(BlockCheckTest, HeaderFooterAndHtmlRules) {
    struct Case {
        const char* what;
        // Kind 3, used by the HTML row, is a body paragraph with another auxId, which makes it
        // dissimilar to its neighbours.
        std::vector<int> kinds;  // 0 body, 1 header, 2 header marker line
        int l1, c1, l2, c2;
        int html;
        int refused, message;
        int endLine, endCol;  // of the block afterwards
    } cases[] = {
        {"a section's whole body after its header", {1, 0, 0}, 1, 0, 2, 5, 0, 1, MSG_KEEP_ONE_HDRFTR_LINE, 2, 5},
        {"part of the body", {1, 0, 0}, 1, 0, 2, 2, 0, 0, 0, 2, 2},
        {"from a header into the body", {1, 0, 0}, 0, 1, 1, 2, 0, 1, MSG_SELECTION_CROSSES_HDRFTR, 1, 2},
        {"from the body onto the next header's marker", {0, 2, 1}, 0, 0, 1, 1, 0, 0, 0, 0, 5},
        {"joining dissimilar HTML paragraphs", {0, 3, 0}, 0, 2, 1, 2, 1, 1, MSG_HTML_PARA_JOIN, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make(1, {"aaaa" + std::string(1, PARA), "bbbb" + std::string(1, PARA), "cccc" + std::string(1, PARA)});
        int header = Para(PFLAG_HEADER), other = Para(0, 7);
        std::vector<int> paras;
        // Kinds 1 and 2 share the header paragraph id; the loop below adds the line flag that sets
        // a marker line apart.
        for (int k : c.kinds) paras.push_back(k == 0 ? 0 : k == 3 ? other : header);
        SetParas(paras);
        for (int i = 0; i < int(c.kinds.size()); ++i)
            if (c.kinds[i] == 2) LineAt(rec, i)->flags |= LFLAG_HEADER;
        rec->htmlMode = c.html;
        Block(SEL_CHAR_BLOCK, c.l1, c.c1, c.l2, c.c2);
        // Clears the previous case's message, so an allowed block can be expected to leave 0.
        ResetLastMessage();
        EXPECT_EQ(CheckBlockDelete(rec, 1), c.refused);
        EXPECT_EQ(gLastMessageId, c.refused ? c.message : 0);
        // The check may move the end. A block from (0,0) to (1,1) that runs onto a header's marker
        // line is allowed but pulled back to (0,5), after the first line's paragraph mark.
        EXPECT_EQ(rec->hilightEndLine, c.endLine);
        EXPECT_EQ(rec->hilightEndCol, c.endCol);
        CloseVyr(window, 1);
        window = nullptr;
    }
}

}  // namespace
