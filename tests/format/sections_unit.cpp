// The section tables: recalculation from the break lines, line shifts,
// growth, margin fitting and the printer's orientation rule.
#include <climits>

#include "print/print.h"
#include "tests/format/section_fixture.h"

namespace {

using Sections = SectionTest;

// The lines are inclusive, and -1 in prev or next means that there is no neighbour on that side.
struct Range {
    int first, last, prev, next;
};

// A section is spread over two parallel tables, its record and its links, both indexed by the same
// section number.
Range RangeOf(const InstanceRecord* rec, int n) {
    return {rec->sectionTable[n].firstLine, rec->sectionTable[n].lastLine, rec->sectionLinksTable[n].prevSect,
            rec->sectionLinksTable[n].nextSect};
}

void ExpectRange(const Range& actual, const Range& expected, int section) {
    SCOPED_TRACE(testing::Message() << "section " << section);
    EXPECT_EQ(actual.first, expected.first);
    EXPECT_EQ(actual.last, expected.last);
    EXPECT_EQ(actual.prev, expected.prev);
    EXPECT_EQ(actual.next, expected.next);
}

TEST_F(Sections, RecalcFollowsTheBreakLinesNotTheIds) {
    Make();
    SetDoc({"a|", "#2", "b|", "c|", "#1", "d|"});
    EXPECT_EQ(RecalcSections(rec), 1);
    ExpectRange(RangeOf(rec, 2), {0, 1, -1, 1}, 2);
    ExpectRange(RangeOf(rec, 1), {2, 4, 2, 0}, 1);
    ExpectRange(RangeOf(rec, 0), {5, 5, 1, -1}, 0);
    for (int n : {0, 1, 2}) EXPECT_EQ(Sect(n).inUse, 1) << n;
    EXPECT_EQ(rec->sectionsChanged, 0);
    EXPECT_EQ(RecalcSections(rec), 0) << "nothing moved";

    struct Case {
        int line, section;
    } cases[] = {{0, 2}, {1, 2}, {2, 1}, {4, 1}, {5, 0}, {6, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(GetLineSect(rec, c.line), c.section) << c.line;
}

TEST_F(Sections, RecalcNotesTheBlocksOfEachSection) {
    Make();
    SetDoc(Join({Block("[h"), Block("[H"), {"a|", "#1"}, Block("[F"), Block("[f"), {"b|"}}));
    RecalcSections(rec);
    // The member pointers pick which pair of line numbers a row checks. A pair of -1 means that
    // the section has no such block.
    struct Case {
        int section;
        int32_t SectionLinks::*first;
        int32_t SectionLinks::*last;
        int from, to;
    } cases[] = {
        {1, &SectionLinks::fpHdrFirstLine, &SectionLinks::fpHdrLastLine, 0, 2},
        {1, &SectionLinks::hdrFirstLine, &SectionLinks::hdrLastLine, 3, 5},
        {1, &SectionLinks::ftrFirstLine, &SectionLinks::ftrLastLine, -1, -1},
        {1, &SectionLinks::fpFtrFirstLine, &SectionLinks::fpFtrLastLine, -1, -1},
        {0, &SectionLinks::ftrFirstLine, &SectionLinks::ftrLastLine, 8, 10},
        {0, &SectionLinks::fpFtrFirstLine, &SectionLinks::fpFtrLastLine, 11, 13},
        {0, &SectionLinks::hdrFirstLine, &SectionLinks::hdrLastLine, -1, -1},
        {0, &SectionLinks::fpHdrFirstLine, &SectionLinks::fpHdrLastLine, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "section " << c.section << " from " << c.from);
        EXPECT_EQ(Links(c.section).*c.first, c.from);
        EXPECT_EQ(Links(c.section).*c.last, c.to);
    }
}

TEST_F(Sections, OrientationChangeStartsAPage) {
    Make();
    SetDoc({"a|", "#1", "b|"});
    // Record 1 must exist before its orientation can be set, since the recalculation that meets
    // its break line runs later.
    EnsureSection(1);
    Sect(1).orient = ORIENT_LANDSCAPE;
    Sect(0).orient = ORIENT_PORTRAIT;
    // Both flag words start clear, so a new-page bit seen afterwards was set by the recalculation.
    Sect(0).flags = 0;
    Sect(1).flags = 0;
    RecalcSections(rec);
    EXPECT_EQ(Sect(0).flags & SECT_NEW_PAGE, SECT_NEW_PAGE) << "section 0 follows a landscape section";
    EXPECT_EQ(Sect(1).flags & SECT_NEW_PAGE, 0u) << "the first section has none before it";
}

// A break line naming no record of the table, or one an earlier break line
// named, ends no section: nothing is written outside the table and no section
// becomes its own predecessor.
TEST_F(Sections, StrayBreakIdsEndNoSection) {
    struct Case {
        const char* what;
        Lines doc;
        std::vector<Range> expected;  // sections 0, 1, 2
    } cases[] = {
        {"id 0", {"a|", "#0", "b|"}, {{0, 2, -1, -1}}},
        {"id past the count", {"a|", "#7", "b|"}, {{0, 2, -1, -1}}},
        {"negative id", {"a|", "#-3", "b|"}, {{0, 2, -1, -1}}},
        {"id past the table", {"a|", "#100000", "b|"}, {{0, 2, -1, -1}}},
        {"repeated id", {"a|", "#1", "b|", "#1", "c|"}, {{2, 4, 1, -1}, {0, 1, -1, 0}}},
        {"repeated after another", {"#1", "#2", "#1", "d|"}, {{2, 3, 2, -1}, {0, 0, -1, 2}, {1, 1, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        EnsureSection(2);
        SetDoc(c.doc);
        // The count is set by hand to the number of expected ranges, so an id such as 7 lies past
        // it although the table has room for more records.
        rec->sectionCount = int(c.expected.size());
        // A copy of the first record beyond the count is compared byte by byte later, which
        // catches a write one place too far.
        SectionRecord beyond = Sect(rec->sectionCount);
        RecalcSections(rec);
        for (int n = 0; n < int(c.expected.size()); ++n) ExpectRange(RangeOf(rec, n), c.expected[n], n);
        EXPECT_EQ(memcmp(&Sect(rec->sectionCount), &beyond, sizeof beyond), 0) << "the record past the count";
        for (int n = 0; n < rec->sectionCount; ++n) EXPECT_NE(Links(n).prevSect, n);
        EXPECT_EQ(int(Doc().size()), int(c.doc.size())) << "break lines stay in the text";
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

TEST_F(Sections, NothingOutsideWordWrap) {
    CreateParams p = ChildParams(0);
    window_ = Create(p);
    rec = Record(window_);
    ASSERT_NE(rec, nullptr);
    // A planted value that a recalculation of this document would replace; finding it unchanged
    // shows that the table was not touched.
    Sect(0).firstLine = 5;
    EXPECT_EQ(RecalcSections(rec), 0);
    EXPECT_EQ(Sect(0).firstLine, 5);
    EXPECT_EQ(GetLineSect(rec, 0), 0);
}

TEST_F(Sections, AdjustMovesTheLineNumbersAboveTheLine) {
    Make();
    SetDoc({"a|", "b|", "#1", "c|", "d|", "e|"});
    RecalcSections(rec);
    // The header numbers are planted, as the text holds no header block; the shift works from the
    // tables and does not look at the lines.
    Links(0).hdrFirstLine = 4;
    Links(0).hdrLastLine = 5;
    EnsureSection(2);
    Sect(2).inUse = 0;
    Sect(2).firstLine = 3;
    // Cleared after the setup, so that the 1 found later comes from the line shift.
    rec->sectionsChanged = 0;

    ASSERT_EQ(InsertDeleteLines(rec, 3, 2, INSDEL_AFTER), 1);  // two lines after line 3
    EXPECT_EQ(Sect(1).firstLine, 0);
    EXPECT_EQ(Sect(1).lastLine, 2);
    EXPECT_EQ(Sect(0).firstLine, 3);
    EXPECT_EQ(Sect(0).lastLine, 7) << "section 0 ends with the document";
    EXPECT_EQ(Links(0).hdrFirstLine, 6);
    EXPECT_EQ(Links(0).hdrLastLine, 7);
    EXPECT_EQ(Links(0).ftrFirstLine, -1) << "no block stays no block";
    EXPECT_EQ(Sect(2).firstLine, 3) << "a record not in use is left";
    EXPECT_EQ(rec->sectionsChanged, 1);

    ASSERT_EQ(InsertDeleteLines(rec, 0, 5, INSDEL_DELETE), 1);
    EXPECT_EQ(Sect(1).firstLine, 0);
    EXPECT_EQ(Sect(1).lastLine, 0) << "a number in the removed lines stops at 0";
    EXPECT_EQ(Links(0).hdrFirstLine, 1);
    EXPECT_EQ(Sect(0).lastLine, 2);
}

TEST_F(Sections, GrowthKeepsTheRecords) {
    Make();
    EnsureSection(3);
    Sect(3).columns = 3;
    Links(3).prevSect = 2;
    // Asking for -1 grows the tables by a third, in whole numbers: 100 + 33 = 133, then 133 + 44 =
    // 177. A request below the present capacity, 150, changes nothing, and 400 is taken as given.
    // The cases build on one another and must keep this order.
    struct Case {
        int asked, capacity;
    } cases[] = {{-1, 133}, {-1, 177}, {150, 177}, {400, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(GrowSectTables(rec, c.asked), 1);
        EXPECT_EQ(rec->sectionCapacity, c.capacity);
        EXPECT_EQ(Sect(3).columns, 3);
        EXPECT_EQ(Links(3).prevSect, 2);
        // Both tables hold one record more than the capacity, so this index is still inside them.
        EXPECT_EQ(Sect(c.capacity).inUse, 0) << "the spare record is clear";
        EXPECT_EQ(Links(c.capacity).prevSect, 0);
    }
}

TEST_F(Sections, GrowthWithoutMemoryLeavesBothTables) {
    Make();
    EnsureSection(2);
    Sect(2).columns = 4;
    // Growth has two tables to enlarge, so it is made to fail at two different points. If the
    // capacity rose after just one of them had grown, later indexes would run past the end of the
    // other.
    for (int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        SetAllocFault(ALLOC_OUR, failing, -1);
        EXPECT_EQ(GrowSectTables(rec, -1), 0);
        ClearAllocFaults();
        EXPECT_EQ(rec->sectionCapacity, 100);
        EXPECT_EQ(Sect(2).columns, 4);
        EXPECT_EQ(Links(2).prevSect, Links(0).prevSect);
    }
    // With the faults cleared the same request succeeds, so the failed attempts left the tables in
    // a state that can still grow.
    EXPECT_EQ(GrowSectTables(rec, -1), 1);
}

TEST_F(Sections, FittingTheMarginsToThePage) {
    // All sizes are in inches. Text keeps at least 1 inch of width and 0.5 of height: left 4 on a
    // page of 8.5 leaves 3.5 for the right, and top 11 is itself cut to 10.5 with nothing left for
    // the bottom. On the turned page 5 + 5 and 4 + 4 use exactly what is available and stay.
    struct Case {
        const char* what;
        int orient;
        uint32_t state;
        float pageWidth, pageHeight;
        float left, right, top, bottom;
        float wantLeft, wantRight, wantTop, wantBottom;
        float wantWidth, wantHeight;
    } cases[] = {
        {"fits", 1, 0, 8.5f, 11, 1.25f, 1.25f, 1, 1, 1.25f, 1.25f, 1, 1, 8.5f, 11},
        {"right shrinks", 1, 0, 8.5f, 11, 4, 4, 1, 1, 4, 3.5f, 1, 1, 8.5f, 11},
        {"left shrinks too", 1, 0, 8.5f, 11, 8, 1, 1, 1, 7.5f, 0, 1, 1, 8.5f, 11},
        {"bottom shrinks", 1, 0, 8.5f, 11, 1, 1, 6, 6, 1, 1, 6, 4.5f, 8.5f, 11},
        {"top shrinks too", 1, 0, 8.5f, 11, 1, 1, 11, 2, 1, 1, 10.5f, 0, 8.5f, 11},
        {"landscape turns the page", 2, 0, 8.5f, 11, 5, 5, 4, 4, 5, 5, 4, 4, 11, 8.5f},
        {"landscape shrinks by its width", 2, 0, 8.5f, 11, 1, 1, 5, 5, 1, 1, 5, 3, 11, 8.5f},
        {"page from the printer stays upright", 2, PSTATE_PAGE_FROM_PRINTER, 8.5f, 11, 5, 5, 1, 1, 5, 2.5f, 1, 1, 8.5f,
         11},
        {"merge printing leaves the margins", 1, PSTATE_MERGE_PRINTING, 8.5f, 11, 8, 8, 9, 9, 8, 8, 9, 9, 8.5f, 11},
        // A page narrower than the text minimum: no margin goes below 0.
        {"narrow page", 1, 0, 0.8f, 0.4f, 1, 1, 1, 1, 0, 0, 0, 0, 0.8f, 0.4f},
        {"negative margins", 1, 0, 8.5f, 11, -1, -2, -3, -4, 0, 0, 0, 0, 8.5f, 11},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rec->paintState = c.state;
        rec->pageWidth = c.pageWidth;
        rec->pageHeight = c.pageHeight;
        // One record serves all the cases. Fitting writes its result over the margins, so each
        // pass sets all four again together with the page and the orientation.
        SectionRecord& s = Sect(0);
        s.orient = c.orient;
        s.leftMargin = c.left;
        s.rightMargin = c.right;
        s.topMargin = c.top;
        s.bottomMargin = c.bottom;
        EXPECT_EQ(FitSectMargins(rec), 1);
        EXPECT_FLOAT_EQ(s.leftMargin, c.wantLeft);
        EXPECT_FLOAT_EQ(s.rightMargin, c.wantRight);
        EXPECT_FLOAT_EQ(s.topMargin, c.wantTop);
        EXPECT_FLOAT_EQ(s.bottomMargin, c.wantBottom);
        EXPECT_FLOAT_EQ(Links(0).pageWidth, c.wantWidth);
        EXPECT_FLOAT_EQ(Links(0).pageHeight, c.wantHeight);
    }
    rec->paintState = 0;
}

TEST_F(Sections, EachOrientationTakesItsPairOfPrintableOffsets) {
    Make();
    EnsureSection(1);
    // The four offsets are two pairs of x and y, the upright pair first and the landscape pair
    // second. All differ, so a swapped axis or pair would show.
    rec->printOffsets[0] = 11;
    rec->printOffsets[1] = 12;
    rec->printOffsets[2] = 21;
    rec->printOffsets[3] = 22;
    Sect(0).orient = ORIENT_PORTRAIT;
    Sect(1).orient = ORIENT_LANDSCAPE;
    FitSectMargins(rec);
    EXPECT_EQ(Links(0).printOffsetX, 11);
    EXPECT_EQ(Links(0).printOffsetY, 12);
    EXPECT_EQ(Links(1).printOffsetX, 21);
    EXPECT_EQ(Links(1).printOffsetY, 22);
}

TEST_F(Sections, OrientationFollowsThePrinterOnlyWhenItsAspectDiffers) {
    // The answer is 1 when the printer's resolutions differ, a device mode exists and at least one
    // section is turned another way than the printer. The third case has two matching upright
    // sections and still answers 1, because the printer itself is set to landscape.
    struct Case {
        bool devMode;
        int aspect, devOrient, sect0, sect1, differs;
    } cases[] = {
        {true, 1, 1, 1, 2, 1}, {true, 1, 1, 1, 1, 0},  {true, 1, 2, 1, 1, 1},
        {true, 0, 1, 1, 2, 0}, {false, 1, 1, 1, 2, 0},
    };
    Make();
    EnsureSection(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.devMode << c.aspect << c.devOrient << c.sect0 << c.sect1);
        // The record owns its device mode. The old one is freed and the pointer cleared before the
        // next is given, so a case without one sees null rather than freed memory.
        OurFree(rec->devMode);
        rec->devMode = nullptr;
        if (c.devMode) GiveDevMode(c.devOrient);
        rec->printerAspectDiffers = c.aspect;
        Sect(0).orient = c.sect0;
        Sect(1).orient = c.sect1;
        EXPECT_EQ(SectOrientDiffers(rec), c.differs);
    }
    rec->printerAspectDiffers = 0;
}

// The printer is reopened by a stand-in that keeps the injected resolutions.
int gReopens = 0;
int KeepPrinter(InstanceRecord*, int) {
    ++gReopens;
    return 1;
}

TEST_F(Sections, SetSectOrientOnAPrinterOfUnequalResolutions) {
    Make();
    SetDoc({"a|", "#1", "b|"});
    RecalcSections(rec);
    // The reopen function is shared by the whole program, so the previous one is kept and put back
    // at the end for later tests.
    PrinterReopen saved = SetPrinterReopen(&KeepPrinter);
    gReopens = 0;
    rec->printerSelected = 1;
    rec->printerAspectDiffers = 1;
    GiveDevMode(ORIENT_PORTRAIT);
    Sect(0).orient = Sect(1).orient = ORIENT_PORTRAIT;
    rec->printOffsets[2] = 30;
    rec->curLine = 2;

    EXPECT_EQ(VyrSetSectOrient(window_, ORIENT_LANDSCAPE, 0), 1);
    EXPECT_EQ(gReopens, 1);
    EXPECT_EQ(rec->devMode->dmOrientation, ORIENT_LANDSCAPE);
    EXPECT_EQ(Sect(0).orient, ORIENT_LANDSCAPE);
    EXPECT_EQ(Sect(1).orient, ORIENT_LANDSCAPE) << "every section takes the printer's orientation";
    EXPECT_EQ(Links(1).printOffsetX, 30);
    // The links were refreshed by the same call: a landscape section is as wide as the upright
    // page is high.
    EXPECT_FLOAT_EQ(Links(1).pageWidth, rec->pageHeight);

    // Equal resolutions: only the caret's section turns, the printer is left.
    rec->printerAspectDiffers = 0;
    EXPECT_EQ(VyrSetSectOrient(window_, ORIENT_PORTRAIT, 0), 1);
    EXPECT_EQ(gReopens, 1);
    EXPECT_EQ(Sect(0).orient, ORIENT_PORTRAIT);
    EXPECT_EQ(Sect(1).orient, ORIENT_LANDSCAPE);
    SetPrinterReopen(saved);
    rec->printerSelected = 0;
}

TEST_F(Sections, SetSectOrientInPrintViewRepaginates) {
    Make(true);
    // A planted nonzero line makes the later reset to 0 visible.
    rec->firstDirtyLine = 7;
    int modify = rec->modifyCount;
    EXPECT_EQ(VyrSetSectOrient(window_, ORIENT_LANDSCAPE, 0), 1);
    EXPECT_EQ(CallCount("Repaginate"), 0) << "without repaint";
    EXPECT_EQ(rec->modifyCount, modify);
    // The orientation is already landscape by now, yet the call still repaginates and counts a
    // modification; it does not return early when the value is unchanged.
    EXPECT_EQ(VyrSetSectOrient(window_, ORIENT_LANDSCAPE, 1), 1);
    EXPECT_EQ(CallCount("Repaginate"), 1);
    EXPECT_EQ(rec->modifyCount, modify + 1);
    EXPECT_EQ(rec->firstDirtyLine, 0);
    EXPECT_NE(rec->repageModifyCount, rec->modifyCount) << "pagination is stale";
}

TEST_F(Sections, SetSectExInPrintViewAsksForTheRepagination) {
    Make(true);
    SetDoc({"a|", "b|", "c|", "#1", "d|", "e|"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    RecalcSections(rec);
    rec->curLine = 5;
    rec->firstDirtyLine = 100;
    MSG msg;
    while (PeekMessageA(&msg, window_, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE)) {
    }
    EXPECT_EQ(VyrSetSectEx(window_, 2, 720, 1, 0), 1);
    EXPECT_EQ(rec->firstDirtyLine, 3) << "the line before the section's first";
    EXPECT_EQ(rec->sectionsChanged, 1);
    EXPECT_TRUE(PeekMessageA(&msg, window_, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE));

    rec->curLine = 0;
    rec->firstDirtyLine = 100;
    EXPECT_EQ(VyrSetSectEx(window_, 1, 720, 1, 0), 1);
    EXPECT_EQ(rec->firstDirtyLine, 0) << "never below 0";
    EXPECT_TRUE(PeekMessageA(&msg, window_, WM_CTL_WAKEUP, WM_CTL_WAKEUP, PM_REMOVE));
}

TEST_F(Sections, SetSectExRestartNumbers) {
    Make();
    // The number and the flag are stored separately. The last two cases clear the flag and still
    // expect the 32767 left by the case before them, so the order of the rows matters.
    struct Case {
        int restart;
        int firstPageNo;
        bool flag;
    } cases[] = {{5, 5, true}, {32767, 32767, true}, {70000, 32767, true}, {0, 32767, false}, {-4, 32767, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.restart);
        EXPECT_EQ(VyrSetSectEx(window_, 1, 720, 1, c.restart), 1);
        EXPECT_EQ(Sect(0).firstPageNo, c.firstPageNo) << "a cleared restart keeps the number";
        EXPECT_EQ((Sect(0).flags & SECT_RESTART_PAGENO) != 0, c.flag);
    }
}

TEST_F(Sections, NewPageAfterAnotherOrientation) {
    Make();
    SetDoc({"a|", "#1", "b|"});
    RecalcSections(rec);
    Sect(1).orient = ORIENT_LANDSCAPE;
    rec->curLine = 2;
    // The caller asks for no new page, but section 0 follows a landscape section and gets the flag
    // all the same. Once both sections are upright, the same call clears it.
    EXPECT_EQ(VyrSetSectEx(window_, 1, 720, 0, 0), 1);
    EXPECT_EQ(Sect(0).flags & SECT_NEW_PAGE, SECT_NEW_PAGE);
    Sect(1).orient = ORIENT_PORTRAIT;
    EXPECT_EQ(VyrSetSectEx(window_, 1, 720, 0, 0), 1);
    EXPECT_EQ(Sect(0).flags & SECT_NEW_PAGE, 0u);
}

// Links of records that are not in use are not rebuilt; a loop among them
// ends after as many steps as the table has records.
TEST_F(Sections, SeqSectOfLoopingLinksEnds) {
    Make();
    SetDoc({"a|", "#1", "b|"});
    EnsureSection(4);
    // Marked as not in use, so that the planted links survive the recalculation.
    Sect(3).inUse = Sect(4).inUse = 0;
    // The result is the number of predecessors, which is the section's place in the document
    // counted from 0. In the last row section 3 leads to 4 and 4 to nothing, one step, so the
    // answer is 1; the other rows never reach a start and answer -1.
    struct Case {
        int prev3, prev4, section, result;
    } cases[] = {
        {4, 3, 3, -1},    // a loop of two
        {3, 4, 4, -1},    // each its own predecessor
        {4, 250, 3, -1},  // a link outside the table
        {4, -1, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prev3 << " " << c.prev4);
        Links(3).prevSect = c.prev3;
        Links(4).prevSect = c.prev4;
        EXPECT_EQ(VyrGetSeqSect(window_, c.section), c.result);
    }
    EXPECT_EQ(VyrGetSeqSect(window_, 1), 0);
    EXPECT_EQ(VyrGetSeqSect(window_, 0), 1);
}

}  // namespace
