/*
 * Checks how a document is cut into pages, how paragraph rules move a break, and how frames,
 * scrolling and cursor motion use the result. Tests set up lines, sections, cells or paragraph
 * frames on a bare record, call Repaginate or a single helper, and compare the page table, line
 * positions and flags. Frames are built from pages, so their fixture paginates before it calls
 * CreateFrames. Background runs share firstDirtyLine and two modify counts, which tell whether
 * pages are stale and where to go on. Some tests switch hooks on and have to switch them back.
 */
#include "tests/layout/wrap_fixture.h"

// Pages of a hand-made document at 600 dpi: a letter page with 1-inch top
// and bottom margins and 0.5-inch header and footer distances, so that the
// body runs from y 300 to 5700 and holds 54 lines of 100 units.

namespace {

// 5700 - 300 = 5400 units of body, divided by 100 units a line.
constexpr int kLinesPerPage = 54;

// The page and frame tables are heap blocks here, because the code under test may replace them
// with larger ones. Both have one entry more than their stated maximum; in the page table, the
// entry after the last page holds the total line count.
class PaginationTest : public TestDoc {
protected:
    void SetUp() override {
        TestDoc::SetUp();
        rec->printView = 1;
        rec->pageWidth = 8.5f;
        rec->pageHeight = 11.0f;
        sections_[0].hdrDist = sections_[0].ftrDist = 0.5f;
        rec->maxPages = 5;
        rec->pageTable = static_cast<PageInfo*>(OurAlloc(6 * int(sizeof(PageInfo))));
        memset(rec->pageTable, 0, 6 * sizeof(PageInfo));
        rec->pageTable[0].pageNo = 1;
        rec->pageTable[0].flags = PAGE_SECTION_FIRST;
        rec->pageCount = 1;
        rec->textFrameTable = static_cast<TextFrame*>(OurAlloc(2 * int(sizeof(TextFrame))));
        rec->maxTextFrames = 1;
        // -1 turns the simulated input off. The hook is not part of the record, so it is reset
        // before and after each test, and a test that fails halfway does not pass it on.
        SetInputAfterPages(-1);
    }
    void TearDown() override {
        SetInputAfterPages(-1);
        // Frees what the record points to now, which may be a larger table than the one from
        // SetUp.
        OurFree(rec->pageTable);
        OurFree(rec->textFrameTable);
        rec->pageTable = nullptr;
        rec->textFrameTable = nullptr;
        TestDoc::TearDown();
    }
    void Paragraphs(int count) { SetParagraphs(std::vector<std::string>(count, "abc")); }
    // Stops at pageCount, so the closing entry after the last page is left out.
    std::vector<int> FirstLines() const {
        std::vector<int> out;
        for (int p = 0; p < rec->pageCount; ++p) out.push_back(rec->pageTable[p].firstLine);
        return out;
    }
    // A failed ASSERT only leaves this helper; the calling test goes on.
    void Full() { ASSERT_EQ(Repaginate(rec, 0, 0, 0, 0), 1); }
    void MarkInfo(int line, uint32_t flags) { AllocLineInfo(rec, line)->flags |= flags; }
};

TEST_F(PaginationTest, PagesOfPlainParagraphs) {
    Paragraphs(120);
    int modify = rec->modifyCount;
    Full();
    EXPECT_EQ(FirstLines(), (std::vector<int>{0, kLinesPerPage, 2 * kLinesPerPage}));
    EXPECT_EQ(rec->repagDone, 1);
    EXPECT_EQ(rec->pageTable[3].firstLine, rec->totalLines) << "the entry after the last page";
    // A first dirty line at the end and equal counts mean that nothing is stale. Pagination itself
    // is no change to the document, so modifyCount keeps its value.
    EXPECT_EQ(rec->firstDirtyLine, rec->totalLines);
    EXPECT_EQ(rec->repageModifyCount, rec->modifyCount);
    EXPECT_EQ(rec->modifyCount, modify);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(rec->pageTable[p].pageNo, p + 1);
    EXPECT_EQ(LineAt(rec, 0)->y, 0);
    EXPECT_EQ(LineAt(rec, 1)->y, 100);
    EXPECT_EQ(LineAt(rec, kLinesPerPage)->y, 0) << "y counts from the body top of each page";
    EXPECT_EQ(rec->inRepaginate, 0);
}

TEST_F(PaginationTest, OnePageDocument) {
    Paragraphs(3);
    Full();
    EXPECT_EQ(rec->pageCount, 1);
    EXPECT_EQ(rec->pageTable[1].firstLine, rec->totalLines);
    EXPECT_EQ(rec->repagDone, 1);
}

TEST_F(PaginationTest, OutsidePrintViewNothingHappens) {
    Paragraphs(120);
    rec->printView = 0;
    EXPECT_EQ(Repaginate(rec, 0, 0, 0, 0), 0);
    EXPECT_EQ(rec->pageCount, 1);
}

TEST_F(PaginationTest, HardBreaksStartPages) {
    std::vector<std::string> lines(10, P("abc"));
    lines[3] = std::string(1, char(CHAR_PAGE_BREAK));
    lines[6] = std::string(1, char(CHAR_COLUMN_BREAK));  // one column: a page break too
    SetLines(lines);
    Full();
    // The break line stays on the page before it.
    ASSERT_EQ(FirstLines(), (std::vector<int>{0, 4, 7}));
    // Pages that start because of a break line are marked as hard starts, unlike those that start
    // because the page before was full.
    EXPECT_TRUE(rec->pageTable[1].flags & PAGE_HARD_START);
    EXPECT_TRUE(rec->pageTable[2].flags & PAGE_HARD_START);
}

TEST_F(PaginationTest, KeepWithNextTakesTheHeadingAlong) {
    Paragraphs(60);
    paras_[1].flags = PFLAG_KEEP_NEXT;
    rec->paraCount = 2;
    // Line 53 is the last that fits; as a keep-with-next heading it moves on.
    LineAt(rec, kLinesPerPage - 1)->para = 1;
    Full();
    EXPECT_EQ(rec->pageTable[1].firstLine, kLinesPerPage - 1);
    // The page starts early because of a paragraph rule and not a break line, so it is no hard
    // start.
    EXPECT_FALSE(rec->pageTable[1].flags & PAGE_HARD_START);
}

TEST_F(PaginationTest, RestartedNumbersAndPageSections) {
    Paragraphs(60);
    sections_[0].flags = SECT_RESTART_PAGENO;
    sections_[0].firstPageNo = 7;
    Full();
    EXPECT_EQ(rec->pageTable[0].pageNo, 7);
    EXPECT_EQ(rec->pageTable[1].pageNo, 8);
    EXPECT_TRUE(rec->pageTable[0].flags & PAGE_SECTION_FIRST);
    EXPECT_FALSE(rec->pageTable[1].flags & PAGE_SECTION_FIRST);
    // A restart near the 16-bit limit goes on counting.
    sections_[0].firstPageNo = 32767;
    Full();
    // One more than a signed 16-bit number can hold.
    EXPECT_EQ(rec->pageTable[1].pageNo, 32768);
}

TEST_F(PaginationTest, TwoColumnsFillSideBySide) {
    Paragraphs(120);
    sections_[0].columns = 2;
    sections_[0].columnSpace = 0.5f;
    Full();
    // Text 6 in = 3600 units, gap 300: columns of 1650.
    EXPECT_EQ(FirstLines(), (std::vector<int>{0, 2 * kLinesPerPage}));
    EXPECT_EQ(LineAt(rec, kLinesPerPage - 1)->colX, 0);
    EXPECT_EQ(LineAt(rec, kLinesPerPage)->colX, 1650 + 300);
    EXPECT_EQ(LineAt(rec, kLinesPerPage)->y, 0);
    EXPECT_TRUE(LineAt(rec, kLinesPerPage)->flags & LFLAG_NEW_COLUMN);
}

TEST_F(PaginationTest, SectionEndingMidPageHasBalancedColumns) {
    // Section 1 (two columns) holds lines 0..19 and ends in a continuous break.
    sections_[1] = sections_[0];
    sections_[1].columns = 2;
    sections_[1].columnSpace = 0.5f;
    rec->sectionCount = 2;
    rec->sectionCapacity = 2;
    std::vector<std::string> lines(41, P("abc"));
    lines[20] = std::string(1, char(CHAR_SECTION_BREAK));
    SetLines(lines);
    LineInfo* info = AllocLineInfo(rec, 20);
    info->flags = LINFO_SECTION_BREAK;
    info->sectIndex = 1;
    LineAt(rec, 20)->flags |= LFLAG_BREAK_END | LFLAG_BEFORE_SECTION;
    Full();
    ASSERT_EQ(GetLineSect(rec, 0), 1);
    EXPECT_EQ(rec->pageCount, 1);
    // 20 lines of 100 in two columns: 1000 each, grown from the average.
    EXPECT_EQ(sections_[1].balancePage, 0);
    EXPECT_EQ(sections_[1].balanceHeight, 1000);
    EXPECT_TRUE(LineAt(rec, 10)->flags & LFLAG_NEW_COLUMN);
    // The next section starts below the taller column.
    EXPECT_EQ(LineAt(rec, 20)->y, 1000);
}

TEST_F(PaginationTest, HeaderBlockHeightsMoveTheBody) {
    // The block includes its two delimiter lines, so five text lines measure 700 units. That is
    // 400 more than the 300 between header distance and top margin; the body loses four lines and
    // page 1 starts at 7 + 50. Without text the block measures 200, but 300 stay reserved.
    struct Case {
        int textLines, height, textHeight, nextPage;
    } cases[] = {
        {5, 700, 700, 7 + 50},  // the block measures 7 lines
        {0, 300, 200, 2 + kLinesPerPage},  // never below the margin less the header distance
    };
    SetWrapAheadCutsLines(false);  // the block is laid out as given
    for (const Case& c : cases) {
        Paragraphs(120);
        WrapAll();
        paras_[1].flags = PFLAG_HEADER;
        rec->paraCount = 2;
        int closing = c.textLines + 1;
        for (int i = 0; i <= closing; ++i) LineAt(rec, i)->para = 1;
        LineAt(rec, 0)->flags |= LFLAG_HEADER;
        LineAt(rec, closing)->flags |= LFLAG_HEADER;
        Full();
        EXPECT_EQ(links_[0].hdrHeight, c.height) << c.textLines;
        EXPECT_EQ(links_[0].hdrTextHeight, c.textHeight) << c.textLines;
        EXPECT_EQ(links_[0].hdrFirstLine, 0);
        EXPECT_EQ(links_[0].hdrLastLine, closing);
        EXPECT_EQ(rec->pageTable[1].firstLine, c.nextPage) << c.textLines;
        EXPECT_EQ(LineAt(rec, closing + 1)->y, 0) << "the body starts below the header";
    }
    // The hook outlasts the test, so it is switched back for the tests that follow.
    SetWrapAheadCutsLines(true);
}

TEST_F(PaginationTest, TableRowsStayWhole) {
    // Lines 50..54 in cell 1, 55..56 in cell 2 of one row, 57 the row end.
    SetWrapAheadCutsLines(false);
    // The text holds the table: the repair before every pagination follows it.
    std::vector<std::string> lines(70, std::string("abc") + char(CHAR_PARA));
    lines[54] = std::string("abc") + char(rec->cellChar);
    lines[56] = std::string("abc") + char(rec->cellChar);
    lines[57] = std::string(1, char(CHAR_ROW_END));
    SetLines(lines);
    WrapAll();
    // Tables with room to spare: neither the test nor the repair grows them.
    std::vector<RowRecord> rowStore(10);
    std::vector<CellRecord> cellStore(10);
    std::vector<CellNeighbours> neighbourStore(10);
    // Entry 0 of both tables stays unused, because a line whose cell is 0 is in no table. Both
    // counts therefore start at 1.
    rec->rowTable = rowStore.data(), rec->rowCount = 1, rec->rowCapacity = 9;
    rec->cellTable = cellStore.data(), rec->cellCount = 1, rec->cellCapacity = 9;
    rec->cellNeighbours = neighbourStore.data();
    const int row = AllocRow(rec);
    const int c1 = AllocCell(rec, 0);
    ASSERT_GT(c1, 0);
    rec->cellTable[c1].inUse = 1;  // taken before the next is asked for
    const int c2 = AllocCell(rec, 0);
    ASSERT_TRUE(row > 0 && c2 > 0 && c2 != c1);
    rec->rowTable[row].inUse = 1;
    // -1 stands for none: the row starts with an empty cell list and without neighbours.
    // LinkCellInRow then puts c1 first and c2 behind it.
    rec->rowTable[row].firstCell = rec->rowTable[row].lastCell = -1;
    rec->rowTable[row].prevRow = rec->rowTable[row].nextRow = -1;
    for (int c : {c1, c2}) {
        CellRecord& cell = rec->cellTable[c];
        cell.inUse = 1;
        cell.width = 1440;
        cell.rowSpan = cell.colSpan = 1;
        LinkCellInRow(rec, c, c == c1 ? -1 : c1, row, 'A');
    }
    rec->cellTable[c2].x = 1440;
    for (int i = 50; i <= 57; ++i) LineAt(rec, i)->cell = i <= 54 ? c1 : c2;
    AllocLineInfo(rec, 54)->flags = LINFO_CELL_END;
    AllocLineInfo(rec, 56)->flags = LINFO_CELL_END;
    AllocLineInfo(rec, 57)->flags = LINFO_ROW_END;
    // The row-end line carries the id of the last cell but no height, so it adds nothing to the
    // row or to the text below.
    LineAt(rec, 57)->height = 0;
    Full();
    // Ids are read again through the lines, because the repair inside the run may have given the
    // row and its cells other numbers.
    const int rowAfter = rec->cellTable[LineAt(rec, 50)->cell].row;
    const CellRecord& first = rec->cellTable[LineAt(rec, 50)->cell];
    const CellRecord& second = rec->cellTable[LineAt(rec, 55)->cell];
    // The row (500 units) does not fit below line 49: it starts page 1.
    EXPECT_EQ(rec->pageTable[1].firstLine, 50);
    EXPECT_EQ(rec->rowTable[rowAfter].height, 500);
    EXPECT_EQ(first.firstLine, 50);
    EXPECT_EQ(first.lastLine, 54);
    EXPECT_EQ(second.firstLine, 55);
    EXPECT_EQ(second.lastLine, 56);
    EXPECT_EQ(LineAt(rec, 55)->y, 0) << "the second cell starts at the row's top";
    // The first cell is 1440 twips wide, one inch, which is 600 units.
    EXPECT_EQ(LineAt(rec, 55)->colX, 600) << "beside the first cell";
    EXPECT_EQ(LineAt(rec, 58)->y, 500) << "below the row";
    SetWrapAheadCutsLines(true);
    // The tables are local vectors, so the record has to let go of them before they are destroyed.
    rec->rowTable = nullptr, rec->cellTable = nullptr, rec->cellNeighbours = nullptr;
    rec->rowCount = rec->cellCount = rec->rowCapacity = rec->cellCapacity = 0;
}

TEST_F(PaginationTest, RepeatedHeaderRows) {
    // Row 1 (a header row) holds lines 0..1, row 2 lines 2..3; page 1 starts at 4.
    RowRecord rows[3] = {};
    CellRecord cells[3] = {};
    rows[1].flags = 0x4;  // header row
    rows[1].height = 250;
    rows[2].height = 400;
    cells[1].row = 1, cells[2].row = 2;
    rec->rowTable = rows, rec->rowCount = 3;
    rec->cellTable = cells, rec->cellCount = 3;
    Paragraphs(8);
    for (int i = 0; i < 4; ++i) LineAt(rec, i)->cell = i < 2 ? 1 : 2;
    // No pagination runs here: the page table is filled by hand and the helper is called alone.
    rec->pageTable[1].firstLine = 4;
    rec->pageCount = 2;
    struct Case {
        const char* name;
        int page, htmlMode, repeatHeight, first, last;
    } cases[] = {
        {"the header row repeats", 1, 0, 250, 0, 1},
        {"never on page 0", 0, 0, 0, -1, -1},
        {"not in HTML mode", 1, 1, 0, -1, -1},
    };
    for (const Case& c : cases) {
        rec->htmlMode = c.htmlMode;
        SetRepeatHeaderRows(rec, c.page);
        const PageInfo& p = rec->pageTable[c.page];
        EXPECT_EQ(p.repeatHeight, c.repeatHeight) << c.name;
        EXPECT_EQ(p.repeatFirstLine, c.first) << c.name;
        EXPECT_EQ(p.repeatLastLine, c.last) << c.name;
    }
    rec->htmlMode = 0;
    rec->pageTable[1].firstLine = 2;  // the line before is the header row itself
    SetRepeatHeaderRows(rec, 1);
    EXPECT_EQ(rec->pageTable[1].repeatHeight, 0);
    rec->rowTable = nullptr, rec->cellTable = nullptr;
    rec->rowCount = rec->cellCount = 0;
}

TEST_F(PaginationTest, ColumnCountFromAFileBelowOneIsOne) {
    Paragraphs(60);
    // Counts below one are laid out as a single column, so the pages are those of a plain document
    // and the text width is not divided by 0.
    for (int columns : {0, -3}) {
        sections_[0].columns = columns;
        Full();
        EXPECT_EQ(FirstLines(), (std::vector<int>{0, kLinesPerPage})) << columns;
    }
}

TEST_F(PaginationTest, TableGrowsOnlyWhenNeeded) {
    // The argument is a page index. Indexes 3 and 4 fit into five pages and leave the table alone.
    // Index 5 enlarges it to 10, and 40, which is beyond that step too, gives exactly 41.
    ASSERT_EQ(GrowPageTable(rec, 3), 1);
    EXPECT_EQ(rec->maxPages, 5);
    PageInfo* before = rec->pageTable;
    ASSERT_EQ(GrowPageTable(rec, 4), 1);
    EXPECT_EQ(rec->pageTable, before) << "page 4 still fits";
    ASSERT_EQ(GrowPageTable(rec, 5), 1);
    EXPECT_EQ(rec->maxPages, 10);
    ASSERT_EQ(GrowPageTable(rec, 40), 1);
    EXPECT_EQ(rec->maxPages, 41);
}

TEST_F(PaginationTest, AtMostTheLastPageTakesTheRest) {
    // 2,600 page breaks: page 2499 takes everything from its first line on.
    std::vector<std::string> lines(2600, std::string(1, char(CHAR_PAGE_BREAK)));
    lines.push_back(P("end"));
    SetLines(lines);
    Full();
    EXPECT_EQ(rec->pageCount, MAX_PAGES);
    EXPECT_EQ(rec->pageTable[MAX_PAGES - 1].firstLine, MAX_PAGES - 1);
    EXPECT_EQ(rec->pageTable[MAX_PAGES].firstLine, rec->totalLines);
    EXPECT_EQ(rec->repagDone, 1);
}

TEST_F(PaginationTest, BackgroundRunsStopForInputAndResume) {
    Paragraphs(300);
    Full();
    std::vector<int> whole = FirstLines();
    std::vector<int> ys;
    for (int i = 0; i < rec->totalLines; ++i) ys.push_back(LineAt(rec, i)->y);

    // Stale from the start; input waits after every page.
    rec->firstDirtyLine = 0;
    // A count that differs from modifyCount marks the pages as out of date.
    rec->repageModifyCount = rec->modifyCount - 1;
    SetInputAfterPages(1);
    int runs = 0;
    // 300 lines make 6 pages, so six runs of one page are expected: the first leaves
    // firstDirtyLine at 54, the last at totalLines. The limit of 20 keeps a run without progress
    // from hanging the test.
    while (Repaginate(rec, 1, 0, 0, 0) && runs < 20) {
        ++runs;
        if (rec->firstDirtyLine < rec->totalLines)
            EXPECT_EQ(rec->firstDirtyLine, rec->pageTable[runs].firstLine) << "resumes at the next page";
    }
    EXPECT_EQ(runs, int(whole.size()));
    EXPECT_EQ(FirstLines(), whole);
    for (int i = 0; i < rec->totalLines; ++i) EXPECT_EQ(LineAt(rec, i)->y, ys[i]) << i;
    EXPECT_EQ(rec->repageModifyCount, rec->modifyCount);
    // Nothing left: a background call does nothing.
    EXPECT_EQ(Repaginate(rec, 1, 0, 0, 0), 0);
    // Differing counts alone start nothing: with no dirty line left, a background run has no place
    // to begin.
    rec->repageModifyCount = rec->modifyCount - 1;
    EXPECT_EQ(Repaginate(rec, 1, 0, 0, 0), 0) << "firstDirtyLine at the end";
}

// After edits anywhere, background runs from the first changed line give
// the pages and line positions of a fresh full run.
TEST_F(PaginationTest, BackgroundRunsAfterEditsMatchAFullRun) {
    Paragraphs(200);
    Full();
    // The fixed seed gives the same edits on each run, so a failing round can be repeated. The
    // product wraps, which unsigned arithmetic allows, and the upper bits are used because the low
    // bits of such a generator repeat quickly.
    unsigned seed = 12345;
    auto next = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int round = 0; round < 12; ++round) {
        // The result is below its argument, so the last line of the document is never picked.
        int line = next(rec->totalLines - 1);
        switch (next(3)) {
            case 0: {  // a long run of text: the line wraps into more
                // Opens the gap before the characters are written into it.
                ASSERT_EQ(InsertDeleteChars(rec, line, 0, 120, INSDEL_BEFORE), 1);
                std::string xs(120, 'x');
                PutLineChars(rec, line, 0, 120, xs.c_str(), nullptr, nullptr, nullptr);
                break;
            }
            case 1: {  // a page break of its own
                ASSERT_EQ(InsertDeleteLines(rec, line, 1, INSDEL_BEFORE), 1);
                ASSERT_EQ(LineAlloc(rec, line, 0, 1), 1);
                LineAt(rec, line)->text[0] = char(CHAR_PAGE_BREAK);
                break;
            }
            default:  // a paragraph goes
                // Only a line with a paragraph end of its own is deleted; a piece of a wrapped
                // paragraph without one stays. The length is tested first because back() on an
                // empty string is undefined.
                if (LineLength(rec, line) > 0 && Text(line).back() == char(CHAR_PARA))
                    ASSERT_EQ(InsertDeleteLines(rec, line, 1, INSDEL_DELETE), 1);
                break;
        }
        ++rec->modifyCount;
        SetInputAfterPages(1);
        // The condition does the work: a call lays out a page and stops for the simulated input,
        // until one finds nothing to do. The limit of 100 ends the loop if that never happens.
        for (int runs = 0; runs < 100 && Repaginate(rec, 1, 0, 0, 0); ++runs) {
        }
        SetInputAfterPages(-1);
        std::vector<int> background = FirstLines();
        std::vector<int> ys;
        for (int i = 0; i < rec->totalLines; ++i) ys.push_back(LineAt(rec, i)->y);
        // The full run overwrites the same page table and y values, so the background results are
        // copied first. It also gives the next round a complete layout to start from.
        Full();
        ASSERT_EQ(FirstLines(), background) << "round " << round;
        for (int i = 0; i < rec->totalLines; ++i) ASSERT_EQ(LineAt(rec, i)->y, ys[i]) << "round " << round << " line " << i;
    }
}

TEST_F(PaginationTest, LocalRunBetweenHardStarts) {
    std::vector<std::string> lines(200, P("abc"));
    lines[100] = std::string(1, char(CHAR_PAGE_BREAK));
    SetLines(lines);
    Full();
    std::vector<int> whole = FirstLines();
    rec->curLine = 150;
    ASSERT_EQ(Repaginate(rec, 0, 1, 0, 0), 1);
    EXPECT_EQ(FirstLines(), whole);
    EXPECT_EQ(rec->curLine, 150) << "the cursor stays on its character";
    EXPECT_EQ(rec->curPage, GetPageOfLine(rec, 150, -1));
}

TEST_F(PaginationTest, NoRunInsideARun) {
    Paragraphs(60);
    // Pretends that a run is under way. The nested call has to return before it touches the page
    // table, which the outer run would still be filling.
    rec->inRepaginate = 1;
    EXPECT_EQ(Repaginate(rec, 0, 0, 0, 0), 0);
    EXPECT_EQ(rec->pageCount, 1);
    rec->inRepaginate = 0;
}

TEST_F(PaginationTest, PageOfLine) {
    Paragraphs(120);
    Full();
    struct Case {
        int line, page;
    } cases[] = {{0, 0}, {53, 0}, {54, 1}, {107, 1}, {108, 2}, {119, 2}, {5000, 2}, {-4, 0}};
    for (const Case& c : cases) EXPECT_EQ(GetPageOfLine(rec, c.line, -1), c.page) << c.line;
    // Header and footer lines belong to the page asked about in their section.
    paras_[1].flags = PFLAG_HEADER;
    rec->paraCount = 2;
    LineAt(rec, 3)->para = 1;
    EXPECT_EQ(GetPageOfLine(rec, 3, 2), 2);
    EXPECT_EQ(GetPageOfLine(rec, 3, 9), 0) << "a hint outside the table";
}

TEST_F(PaginationTest, HeaderFooterLookupsFollowBoundedLinks) {
    links_[0].prevSect = 1;
    links_[1].prevSect = 0;  // a cycle from a file
    // -1 means that the section has no header of its own, and the lookup goes on to prevSect. As
    // sections 0 and 1 point at each other, the walk needs a limit; it then returns -1.
    links_[0].hdrFirstLine = links_[1].hdrFirstLine = -1;
    links_[0].fpHdrFirstLine = links_[1].fpHdrFirstLine = -1;
    rec->sectionCount = 2;
    int out[4] = {9, 9, 9, 9};
    EXPECT_EQ(GetPageHeaderInfo(rec, 0, out), -1);
    links_[1].hdrFirstLine = 4, links_[1].hdrLastLine = 8, links_[1].hdrHeight = 300, links_[1].hdrTextHeight = 200;
    // Section 0 takes the header of section 1, and the result is the index of the section that has
    // it.
    EXPECT_EQ(GetPageHeaderInfo(rec, 0, out), 1);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{4, 8, 300, 200}));
}

// ---------------------------------------------------------------------------
// Break rules on hand-made lines (no wrap): one line per paragraph unless
// grouped, 100 units each.

class BreakRulesTest : public TestDoc {
protected:
    // groups: lines per paragraph; para ids from 1 on.
    void Build(const std::vector<int>& groups) {
        int total = 0;
        for (int g : groups) total += g;
        SetLines(std::vector<std::string>(total, "abc"));
        int line = 0;
        for (int i = 0; i < int(groups.size()); ++i)
            for (int k = 0; k < groups[i]; ++k, ++line) {
                LineRecord* rl = LineAt(rec, line);
                rl->para = i < 3 ? i + 1 : 0;
                rl->height = 100;
                // A paragraph of one line gets both marks.
                rl->flags = (k == 0 ? LFLAG_PARA_FIRST : 0) | (k == groups[i] - 1 ? LFLAG_PARA_END : 0);
            }
        rec->paraCount = 4;
    }
};

TEST_F(BreakRulesTest, AdjustPageBreak) {
    struct Case {
        const char* name;
        std::vector<int> groups;
        uint32_t flags1, flags2, pflags1;
        int brk, floor, firstSection, expected;
    } cases[] = {
        {"plain: stays", {3, 3, 3}, 0, 0, 0, 4, 0, 1, 4},
        {"keep with next: the heading goes along", {3, 1, 3}, 0, PFLAG_KEEP_NEXT, 0, 4, 0, 1, 3},
        {"keep together: the paragraph moves whole", {2, 4, 2}, 0, PFLAG_KEEP, 0, 5, 0, 1, 2},
        {"keep together longer than the column: stays in the first section", {6}, PFLAG_KEEP, 0, 0, 4, 0, 1, 4},
        {"... and moves the later section's part", {6}, PFLAG_KEEP, 0, 0, 4, 1, 0, 1},
        {"a negative floor counts as its size", {3, 3}, 0, 0, 0, 4, -1, 1, 4},
    };
    for (const Case& c : cases) {
        Build(c.groups);
        paras_[1].flags = c.flags1;
        paras_[2].flags = c.flags2;
        paras_[1].pflags = paras_[2].pflags = 0;
        EXPECT_EQ(AdjustPageBreak(rec, c.brk, c.floor, c.firstSection), c.expected) << c.name;
    }
}

TEST_F(BreakRulesTest, WidowAndOrphanControl) {
    Build({2, 4, 2});  // paragraph 2 is lines 2..5
    paras_[2].pflags = PFLAG2_WIDOW_ORPHAN;
    EXPECT_EQ(AdjustPageBreak(rec, 5, 0, 1), 4) << "the last line takes the one before along";
    EXPECT_EQ(AdjustPageBreak(rec, 3, 0, 1), 2) << "the first line goes over with the rest";
    EXPECT_EQ(AdjustPageBreak(rec, 4, 0, 1), 4) << "two lines on each side";
    // Three lines: sending two over would leave the first alone, so all go.
    Build({2, 3, 2});
    EXPECT_EQ(AdjustPageBreak(rec, 4, 0, 1), 2);
}

TEST_F(BreakRulesTest, KeepWithNextStopsAtABreakLine) {
    Build({2, 1, 2});
    paras_[2].flags = PFLAG_KEEP_NEXT;
    AllocLineInfo(rec, 3)->flags = LINFO_PAGE_BREAK;
    EXPECT_EQ(AdjustPageBreak(rec, 3, 0, 1), 3);
}

TEST_F(BreakRulesTest, AnchoredFramesStayBeforeTheirParagraph) {
    Build({2, 2, 2});
    ParaFrame frames[2] = {};
    rec->paraFrameTable = frames;
    rec->paraFrameCount = 2;
    LineAt(rec, 2)->paraFrame = LineAt(rec, 3)->paraFrame = 1;
    EXPECT_EQ(AdjustPageBreak(rec, 4, 0, 1), 2) << "the frame's lines go with their anchor";
    frames[1].flags = PFRAME_BASE_PAGE;
    EXPECT_EQ(AdjustPageBreak(rec, 4, 0, 1), 4) << "a frame placed on the page does not";
    rec->paraFrameTable = nullptr;
}

TEST_F(BreakRulesTest, DistributeColumns) {
    Build({3, 3, 3});
    // end goes in as the last line to place and comes back as the last one that fitted. The result
    // is the height of the tallest column.
    int end = 8;
    // Three columns of 300: everything fits, the later columns are marked.
    EXPECT_EQ(DistributeColumns(rec, 3, 300, 0, &end, 1), 300);
    EXPECT_EQ(end, 8);
    EXPECT_TRUE(LineAt(rec, 3)->flags & LFLAG_NEW_COLUMN);
    EXPECT_TRUE(LineAt(rec, 6)->flags & LFLAG_NEW_COLUMN);
    // Two columns of 300: the last line that fits is 5.
    EXPECT_EQ(DistributeColumns(rec, 2, 300, 0, &end, 1), 300);
    EXPECT_EQ(end, 5);
    // A column break starts a column without a mark.
    end = 8;
    AllocLineInfo(rec, 1)->flags = LINFO_COLUMN_BREAK;
    EXPECT_EQ(DistributeColumns(rec, 3, 400, 0, &end, 1), 400);
    EXPECT_FALSE(LineAt(rec, 2)->flags & LFLAG_NEW_COLUMN);
}

TEST_F(BreakRulesTest, CellSpansAreBoundedByTheRows) {
    RowRecord rows[3] = {};
    CellRecord cells[2] = {};
    rows[1].nextRow = 2, rows[2].nextRow = 1;  // a cycle from a file
    rows[1].height = rows[2].height = 100;
    cells[1].row = 1;
    // The span is far larger than the table and the row links run in a circle. The sum stops at as
    // many rows as rowCount allows: 3 * 100 = 300 units, or 300 * 96 / 600 = 48 pixels.
    cells[1].rowSpan = 1 << 30;
    rec->rowTable = rows, rec->rowCount = 3;
    rec->cellTable = cells, rec->cellCount = 2;
    int screen = -1;
    EXPECT_EQ(GetCellSpanHeight(rec, 1, &screen), 300);
    EXPECT_EQ(screen, 48);
    rec->rowTable = nullptr, rec->cellTable = nullptr;
    rec->rowCount = rec->cellCount = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frames of pages, page positions and page-mode motion on the same document:
// a page's frames end at the body's 864 screen pixels.

#include "foundation/commands.h"
#include "tests/harness/msgbox_hook.h"

namespace {

// 54 lines of 16 pixels, or 5400 * 96 / 600.
constexpr int kPagePx = 864;

// Adds frames to the paginated document: 120 lines are first laid out as pages of 54, 54 and 12
// lines, then pages 0 and 1 are built into frames. The last two arguments of CreateFrames are the
// first and last page.
class PageFramesTest : public PaginationTest {
protected:
    void SetUp() override {
        PaginationTest::SetUp();
        rec->pageMode = 1;
        rec->syncPagesEnabled = 1;
        Paragraphs(120);
        Full();
        ASSERT_EQ(CreateFrames(rec, 0, 0, 1), 1);
    }
    const TextFrame& F(int i) const { return rec->textFrameTable[i]; }
};

TEST_F(PageFramesTest, FramesTileTwoPages) {
    ASSERT_GE(rec->totalTextFrames, 4);
    EXPECT_EQ(rec->firstShownPage, 0);
    EXPECT_EQ(rec->lastShownPage, 1);
    int bottom = 0;
    // bottom carries the lower edge of the frame before, so a gap or an overlap between two frames
    // fails here.
    for (int f = 0; f < rec->totalTextFrames; ++f) {
        EXPECT_EQ(F(f).y, bottom) << "frame " << f << " follows the one before";
        bottom = F(f).y + F(f).height;
    }
    EXPECT_EQ(rec->firstPageHeight, kPagePx);
    EXPECT_EQ(rec->framesHeight, 2 * kPagePx);
    EXPECT_EQ(rec->pageTable[0].screenHeight, kPagePx);
    EXPECT_EQ(rec->pageTable[1].screenHeight, kPagePx);
    EXPECT_EQ(GetPageScreenHeight(rec, 1), kPagePx) << "the bar and the frames agree";
    EXPECT_EQ(SumPageHeights(rec, 0, 3), 3 * kPagePx);
    // A negative start gives 0 instead of a read in front of the page table.
    EXPECT_EQ(SumPageHeights(rec, -1, 3), 0);
    // The body frame of each page holds its lines.
    EXPECT_EQ(F(0).firstLine, 0);
    EXPECT_EQ(F(0).lastLine, kLinesPerPage - 1);
    EXPECT_EQ(F(0).noText, 0);
    EXPECT_EQ(F(1).noText, 1) << "the closing gap";
    EXPECT_EQ(LineToPixY(rec, kLinesPerPage), kPagePx);
    EXPECT_EQ(LineToPixY(rec, kLinesPerPage + 1), kPagePx + 16);
    EXPECT_TRUE(LineAt(rec, kLinesPerPage)->flags & LFLAG_FRAME_FIRST);
}

TEST_F(PageFramesTest, ParagraphFrameOfThePage) {
    ParaFrame frames[2] = {};
    frames[1].x = 1440, frames[1].width = 2880;
    // 5000 is a height left from before. The three lines need 300 units, or 48 pixels, less than
    // the minimum of 1440 twips, or 96 pixels. The frame takes the minimum, and 1440 is written
    // back as its height.
    frames[1].minHeight = 1440, frames[1].height = 5000;
    rec->paraFrameTable = frames;
    rec->paraFrameCount = 2;
    for (int i = 10; i <= 12; ++i) LineAt(rec, i)->paraFrame = 1;
    // A smaller frame gives up part of its old area, which a plain repaint may leave as it was, so
    // the build is expected to raise this to PAINT_ALL_CLEAR.
    rec->paintFlag = PAINT_ALL;
    ASSERT_EQ(CreateFrames(rec, 0, 0, 1), 1);
    const TextFrame* frame = nullptr;
    for (int f = 0; f < rec->totalTextFrames; ++f)
        if (F(f).paraFrame == 1) frame = &F(f);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->firstLine, 10);
    EXPECT_EQ(frame->lastLine, 12);
    EXPECT_EQ(frame->x, 96);
    EXPECT_EQ(frame->width, 192);
    EXPECT_EQ(frame->height, 96) << "three lines are less than the least height of an inch";
    EXPECT_EQ(LineAt(rec, 10)->colX, 600);
    EXPECT_EQ(frames[1].height, 1440);
    EXPECT_EQ(rec->paintFlag, PAINT_ALL_CLEAR) << "the frame shrank";
    EXPECT_EQ(rec->pageHasPictFrames, 1);
    // frames is a local array, so the record has to drop it before the test returns.
    rec->paraFrameTable = nullptr;
    rec->paraFrameCount = 0;
}

TEST_F(PageFramesTest, OutsidePageModeOneFrame) {
    rec->pageMode = 0;
    // The page range is still 0 to 1, but outside page mode one frame spans the whole document.
    ASSERT_EQ(CreateFrames(rec, 0, 0, 1), 1);
    EXPECT_EQ(rec->totalTextFrames, 1);
    EXPECT_EQ(F(0).firstLine, 0);
    EXPECT_EQ(F(0).lastLine, rec->totalLines - 1);
}

TEST_F(PageFramesTest, ExhaustedTableEndsTheBuildWithABox) {
    BoxRecorder boxes;
    OurFree(rec->textFrameTable);
    rec->textFrameTable = static_cast<TextFrame*>(OurAlloc(2 * int(sizeof(TextFrame))));
    rec->maxTextFrames = 1;  // the body frame, then no entry after it
    // Set only after the OurAlloc above, which has to succeed.
    SetAllocFault(ALLOC_OUR, 1, 0);  // the table cannot grow any more
    int capacity = rec->maxTextFrames;
    EXPECT_EQ(CreateFrames(rec, 0, 0, 1), 1);
    ClearAllocFaults();
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Fatal Error");
    EXPECT_EQ(boxes.boxes()[0].text, "Ran Out of Text Frame Table (CreateFrames 3)");
    EXPECT_LE(rec->totalTextFrames, capacity);
    // The flag is cleared on the failing path too. Left at 1, it would make later builds return 0
    // at once, as the next check shows.
    EXPECT_EQ(rec->buildingFrames, 0);
    // A build while one runs returns at once.
    rec->buildingFrames = 1;
    EXPECT_EQ(CreateFrames(rec, 0, 0, 1), 0);
    rec->buildingFrames = 0;
}

// A frame that a failed build never places does not make the page be laid
// out again without end.
TEST_F(PaginationTest, UnplacedFrameEndsTheLayout) {
    BoxRecorder boxes;
    ParaFrame frames[2] = {};
    frames[1].width = frames[1].height = 1440;
    frames[1].flags = PFRAME_FIT_ONCE;  // one only a build places: the pass does not place it itself
    rec->paraFrameTable = frames;
    rec->paraFrameCount = 2;
    Paragraphs(30);
    for (int i = 10; i <= 12; ++i) LineAt(rec, i)->paraFrame = 1;
    SetWrapAheadCutsLines(false);
    WrapAll();
    SetAllocFault(ALLOC_OUR, 1, 0);  // the one-entry frame table cannot grow
    EXPECT_EQ(Repaginate(rec, 0, 0, 0, 0), 1);
    ClearAllocFaults();
    SetWrapAheadCutsLines(true);
    EXPECT_EQ(rec->pageCount, 1);
    EXPECT_EQ(rec->repagDone, 1);
    // The frame is still unplaced, yet the run reports itself done. A layout that waited for this
    // mark would repeat without end.
    EXPECT_FALSE(frames[1].flags & PFRAME_PLACED);
    EXPECT_GE(boxes.boxes().size(), 1u);
    EXPECT_LE(boxes.boxes().size(), 6u) << "one box per bounded pass";
    rec->paraFrameTable = nullptr;
    rec->paraFrameCount = 0;
}

TEST_F(PageFramesTest, ThumbPositions) {
    // Positions run from 0 to 1000. A thumb of 1000 leaves a range of 1000 - 1000 = 0 to divide
    // by, and page 0 is expected. An offset of -1 means that the exact origin is not checked.
    struct Case {
        const char* name;
        int thumb, position, page, offset;
    } cases[] = {
        {"top", 0, 0, 0, 0},
        {"bottom: the last page", 0, 1000, 2, -1},
        {"a thumb of the whole bar divides by nothing", 1000, 500, 0, 0},
    };
    for (const Case& c : cases) {
        rec->vThumbSize = c.thumb;
        rec->curPage = 0;
        PageModeScrollVertical(rec, c.position);
        EXPECT_EQ(rec->curPage, c.page) << c.name;
        if (c.offset >= 0) EXPECT_EQ(rec->winOrgY, c.offset) << c.name;
        EXPECT_GE(rec->winOrgY, 0) << c.name;
    }
}

TEST_F(PageFramesTest, CursorMotionAtTheEnds) {
    rec->textHeight = 400;
    rec->curLine = 0;
    EXPECT_EQ(PageModeCursorUp(rec), 1);
    EXPECT_EQ(rec->curLine, 0) << "nothing above line 0";
    PageModeCursorDown(rec);
    EXPECT_EQ(rec->curLine, 1);
    // Left from column 0 onto an empty line lands on column 0.
    LineRecord* rl = LineAt(rec, 4);
    LineAlloc(rec, 4, rl->len, 0);
    rec->curLine = 5;
    rec->curCol = 0;
    PageModeCursorLeft(rec);
    EXPECT_EQ(rec->curLine, 4);
    EXPECT_EQ(rec->curCol, 0);
    // A page narrower than the window does not scroll sideways.
    rec->textWidth = 2000;
    rec->winOrgX = 0;
    PageModeScrollRightStep(rec, 1);
    EXPECT_EQ(rec->winOrgX, 0);
    rec->textWidth = 300;
    // The step comes to half the window width: 300 / 2 = 150.
    PageModeScrollRightStep(rec, 1);
    EXPECT_EQ(rec->winOrgX, 150);
}

TEST_F(PageFramesTest, PageDownOnTheLastPage) {
    rec->textHeight = 400;
    CreateFrames(rec, 0, 1, 2);
    rec->curPage = 2;
    // The view starts at the foot of the last shown page, so a further step finds nothing below
    // it.
    rec->winOrgY = rec->framesHeight;
    // PageModePageDown tells a line step from a page step by curCommandId, so the id has to be set
    // before each kind of call.
    rec->curCommandId = CMD_LINE_DOWN;
    rec->curLine = 110;
    PageModePageDown(rec);
    EXPECT_EQ(rec->curLine, 110) << "a line step does nothing";
    rec->curCommandId = CMD_PAGE_DOWN;
    rec->winOrgY = 0;
    PageModePageDown(rec);
    PageModePageDown(rec);
    PageModePageDown(rec);
    EXPECT_EQ(rec->curLine, rec->totalLines - 1) << "a page step ends at the document's end";
    EXPECT_EQ(rec->curCol, LineLength(rec, rec->totalLines - 1) - 1);
}

TEST_F(PaginationTest, PageNumberFieldsFollowThePage) {
    fonts_[1] = fonts_[0];
    fonts_[1].fieldId = FIELD_PAGE;
    rec->totalFonts = 2;
    SetLines({"Page 9" + std::string(1, char(CHAR_PARA)), "x 1", "2 y" + std::string(1, char(CHAR_PARA))});
    uint16_t field = 1;
    PutLineChars(rec, 0, 5, 1, "9", nullptr, &field, nullptr);
    PutLineChars(rec, 1, 2, 1, "1", nullptr, &field, nullptr);
    PutLineChars(rec, 2, 0, 1, "2", nullptr, &field, nullptr);
    rec->curLine = 0;
    rec->curCol = 6;  // behind the number
    rec->pageTable[0].pageNo = 10;
    int modify = rec->modifyCount;
    // From 9 to 10 the text grows by one character before the cursor, so column 6 becomes 7; the
    // way back removes it again. The new digit has to get the field's font, or it would no longer
    // count as part of the number.
    UpdatePageNumFields(rec, 0, 0);
    EXPECT_EQ(Text(0), "Page 10" + std::string(1, char(CHAR_PARA)));
    EXPECT_EQ(GetCharFormatId(rec, 0, 6), 1);
    EXPECT_EQ(rec->curCol, 7) << "the cursor keeps its character";
    // The number follows from the layout and is no edit. If it raised modifyCount, updating a
    // field would make the pages stale again.
    EXPECT_EQ(rec->modifyCount, modify);
    rec->pageTable[0].pageNo = 9;
    UpdatePageNumFields(rec, 0, 0);
    EXPECT_EQ(Text(0), "Page 9" + std::string(1, char(CHAR_PARA)));
    EXPECT_EQ(rec->curCol, 6);
    // A number that ran over the line end is not kept twice; a separate field
    // after a paragraph end is.
    UpdatePageNumFields(rec, 1, 0);
    EXPECT_EQ(Text(1), "x 9");
    EXPECT_EQ(Text(2), " y" + std::string(1, char(CHAR_PARA)));
    UpdatePageNumFields(rec, 0, 0);
    EXPECT_EQ(Text(1), "x 9");
}

}  // namespace
