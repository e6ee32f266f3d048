/*
 * Inserts page, column and section breaks at the cursor and checks the lines, the cursor, the
 * section table and the undo count. A break takes a line of its own, and a page break or a section
 * break inside a line can need a second new line. Earlier undo history is dropped whether the
 * break is made or refused, so some tests type a letter first to have something to lose. After an
 * undo the text is compared joined, because wrapping may divide it differently.
 */
#include "format/sections.h"
#include "foundation/errors.h"
#include "tests/edit/edit_fixture.h"

namespace {

using Lines_ = std::vector<std::string>;
// Each of these is the single character that ends a paragraph or makes up a break line: paragraph,
// page, column and section.
const std::string P = "\x15";
const std::string PB = "\x0C";
const std::string CB = "\x16";
const std::string SB = "\x14";

class Breaks : public EditUnit {
protected:
    void Step() { Type("x"); }  // an undo step that a break must discard
    // The text without its line division, which the wrap may change.
    static std::string Joined(const Lines_& lines) {
        std::string all;
        for (const auto& l : lines) all += l;
        return all;
    }
};

TEST_F(Breaks, PageBreakClosesAnOpenParagraphFirst) {
    // The page break goes above the cursor line, not at the column. A preceding line that ends a
    // paragraph needs just the break, so the cursor line goes from 1 to 2. With no line before it,
    // or one that is still open, a paragraph mark is put in first, and the cursor moves down by
    // two.
    struct Case {
        Lines_ text;
        int line, col;
        Lines_ after;
        int cursorLine;
    } cases[] = {
        {{"ab" + P, "cdef" + P}, 1, 2, {"ab" + P, PB, "cdef" + P}, 2},
        {{"abcd" + P}, 0, 2, {P, PB, "abcd" + P}, 2},
        {{"ab ", "cd" + P}, 1, 1, {"ab ", P, PB, "cd" + P}, 3},
    };
    for (const Case& c : cases) {
        SetLines(c.text);
        Cursor(c.line, c.col);
        Step();
        EXPECT_EQ(VyrPageBreak(window, 0), 1);
        Lines_ expected = c.after;
        // typed x sits in the cursor line
        std::string& typed = expected[c.cursorLine];
        typed.insert(c.col, "x");
        EXPECT_EQ(Lines(), expected);
        EXPECT_EQ(rec->curLine, c.cursorLine);
        EXPECT_EQ(rec->curCol, c.col + 1) << "the column stays";
        // The typed letter had its own undo step, so a count of 1 shows that it was discarded and
        // the break's step took its place.
        ASSERT_EQ(rec->undoCount, 1) << "only the break can be undone";
        Undo(rec, 1);
        Lines_ before = c.text;
        before[c.line].insert(c.col, "x");
        EXPECT_EQ(Joined(Lines()), Joined(before));
        // When the text began with an open line, wrapping after the undo joins "ab " and "cxd"
        // into one line, so the count is one lower than before.
        EXPECT_EQ(rec->totalLines, int(before.size()) - (c.line == 1 && c.text[0].back() != '\x15' ? 1 : 0));
    }
}

TEST_F(Breaks, ColumnAndSectionBreaks) {
    SetLines({"ab" + P, "cdefgh" + P});
    Cursor(1, 0);
    EXPECT_EQ(VyrColBreak(window, 1), 1);
    EXPECT_EQ(Lines(), (Lines_{"ab" + P, CB, "cdefgh" + P}));
    EXPECT_EQ(Ids(1), (std::vector<int>{0}));
    EXPECT_EQ(rec->curLine, 2);

    // The new section takes the next free slot, whose index equals the old count.
    const int sections = rec->sectionCount;
    Cursor(2, 4);
    EXPECT_EQ(VyrSectBreak(window, 0), 1);
    EXPECT_EQ(Lines(), (Lines_{"ab" + P, CB, "cdef", SB, "gh" + P}));
    EXPECT_EQ(rec->curLine, 4);
    EXPECT_EQ(rec->curCol, 0);
    EXPECT_EQ(rec->sectionCount, sections + 1);
    const LineRecord* brk = LineAt(rec, 3);
    ASSERT_NE(brk->info, nullptr);
    EXPECT_TRUE(brk->info->flags & LINFO_SECTION_BREAK);
    const int slot = brk->info->sectIndex;
    EXPECT_EQ(slot, sections);
    // The new slot describes the text that ends at the break. The section after the break points
    // back to it through prevSect.
    EXPECT_EQ(rec->sectionTable[slot].lastLine, 3);
    EXPECT_EQ(rec->sectionLinksTable[GetLineSect(rec, 4)].prevSect, slot);
    EXPECT_EQ(rec->sectionsChanged, 1);
    Undo(rec, 1);
    EXPECT_EQ(Joined(Lines()), "ab" + P + CB + "cdefgh" + P) << "the break goes";
    EXPECT_EQ(VyrSectBreak(window, 1), 1);
    EXPECT_EQ(Joined(Lines()), "ab" + P + CB + "cdef" + SB + "gh" + P) << "the wrap keeps the break where it was made";
}

TEST_F(Breaks, RefusalsDiscardTheHistoryButKeepTheText) {
    SetLines({"ab" + P, "cd" + P});
    Cursor(1, 1);
    Step();
    // A nonzero cell puts the line in a table cell, where all three breaks are refused. It is
    // reset below so that the header and footer state alone stops the section break.
    LineAt(rec, 1)->cell = 1;
    for (auto* f : {VyrPageBreak, VyrColBreak, VyrSectBreak}) {
        EXPECT_EQ(f(window, 0), 0);
        EXPECT_EQ(rec->undoCount, 0);
    }
    LineAt(rec, 1)->cell = 0;
    rec->hdrFtrBlocks = 1;
    EXPECT_EQ(VyrSectBreak(window, 0), 0);
    rec->hdrFtrBlocks = 0;
    // The typed x stays in the text even though the refused breaks dropped the step that could
    // undo it.
    EXPECT_EQ(Lines(), (Lines_{"ab" + P, "cxd" + P}));
    EXPECT_EQ(VyrPageBreak(nullptr, 0), 0);
}

TEST_F(Breaks, TheLineLimitCountsEveryLineAdded) {
    // A page break in an open paragraph and a section break inside a line
    // each add two lines: with room for one, nothing is inserted.
    SetLines({"abcd", "ef" + P});
    // Two lines are present, so one more fits. The column break needs just that one and succeeds;
    // a second would make four.
    rec->maxLinesLimit = 3;
    Cursor(1, 1);
    EXPECT_EQ(VyrPageBreak(window, 0), 0);
    EXPECT_EQ(VyrSectBreak(window, 0), 0);
    EXPECT_EQ(LastMessage(), 0) << "no message at the limit";
    EXPECT_EQ(Lines(), (Lines_{"abcd", "ef" + P}));
    EXPECT_EQ(VyrColBreak(window, 0), 1);
    EXPECT_EQ(rec->totalLines, 3);
    EXPECT_EQ(VyrColBreak(window, 0), 0);
}

TEST_F(Breaks, AFullSectionTableLeavesTheTextAlone) {
    SetLines({"abcd" + P});
    // Marking the slots as used and raising the count to the capacity forces the next section
    // break to enlarge the table.
    for (int i = 1; i < rec->sectionCapacity; ++i) rec->sectionTable[i].inUse = 1;
    rec->sectionCount = rec->sectionCapacity;
    const int capacity = rec->sectionCapacity;
    Cursor(0, 2);
    // The injected fault makes that growth fail, and the break has to be refused before the text
    // is touched. Once the fault is cleared, the same call succeeds at the same cursor.
    SetAllocFault(ALLOC_OUR, 0, 1);
    EXPECT_EQ(VyrSectBreak(window, 0), 0);
    ClearAllocFaults();
    EXPECT_EQ(LastMessage(), MSG_SECTION_TABLE_FULL);
    EXPECT_EQ(LastRoutine(), "VyrSectBreak");
    EXPECT_EQ(Lines(), (Lines_{"abcd" + P}));
    EXPECT_EQ(VyrSectBreak(window, 0), 1) << "the table grows";
    EXPECT_GT(rec->sectionCapacity, capacity);
    EXPECT_EQ(rec->sectionCount, capacity + 1);
    EXPECT_EQ(Lines(), (Lines_{"ab", SB, "cd" + P}));
}

}  // namespace
