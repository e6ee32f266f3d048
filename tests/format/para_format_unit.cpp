/*
 * Checks the paragraph setters from the inside, on an instance record whose tables, lines and undo
 * steps can be read directly. A setter widens the selection to whole paragraphs, saves the old
 * format ids as an undo step, and gives each line the id that FindOrAddPara returns for a changed
 * copy of its record. It then marks lines dirty and either wraps them again or, when its last
 * argument asks for it, repaints. SetLines and SetPara build the starting document, and Steps,
 * Wraps and CallCount show the side effects. Six names for one fixture sort the cases into groups.
 */
#include <climits>

#include "tests/format/format_fixture.h"

namespace {

using ParaTable = FormatUnit;
using ParaRange = FormatUnit;
using ParaFlags = FormatUnit;
using ParaIndent = FormatUnit;
using ParaSetters = FormatUnit;
using ParaById = FormatUnit;

// ---- The find-or-add table.

TEST_F(ParaTable, EqualRecordsShareOneIdAndNewOnesAreAppended) {
    // A copy, so that the changes below do not touch record 0, which the document's lines start
    // with.
    ParaFormat p = rec->paraTable[0];
    EXPECT_EQ(FindOrAddPara(rec, 0, p), 0) << "record 0 itself";
    p.leftIndent = 720;
    int id = FindOrAddPara(rec, 0, p);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(rec->paraCount, 2);
    EXPECT_EQ(FindOrAddPara(rec, 0, p), id) << "found by the scan";
    // The pixel value is derived when the record is added. At 96 dots per inch, for example, 720
    // twips give 720 * 96 / 1440 = 48.
    EXPECT_EQ(rec->paraTable[id].leftIndentPx, MulDiv(720, rec->resX, 1440));

    ParaFormat bulletless = p;
    bulletless.bulletId = 7;  // without PFLAG_BULLET the bullet id means nothing
    EXPECT_EQ(FindOrAddPara(rec, 0, bulletless), id);

    rec->searchExistingFonts = 0;
    int copy = FindOrAddPara(rec, id, p);
    EXPECT_EQ(copy, 2) << "the one-shot switch appends without a search";
    EXPECT_EQ(rec->searchExistingFonts, 1);
    // Records 1 and 2 are now equal, and a scan from the start would answer 1. Getting 2 proves
    // that the hint was compared before the scan.
    EXPECT_EQ(FindOrAddPara(rec, copy, p), copy) << "the hint is tried first";
}

TEST_F(ParaTable, AFullTableGrowsByHalf) {
    ParaFormat p = rec->paraTable[0];
    // The aux id makes each record unlike the others, so every call has to append. Record 0 exists
    // already, which makes 200 records with ids 0 to 199.
    for (int i = 1; i < 200; ++i) {
        p.auxId = i;
        ASSERT_EQ(FindOrAddPara(rec, 0, p), i);
    }
    EXPECT_EQ(rec->paraCapacity, 200);
    p.auxId = 200;
    // The 201st record does not fit: the capacity becomes 200 + 100 = 300.
    EXPECT_EQ(FindOrAddPara(rec, 0, p), 200);
    EXPECT_EQ(rec->paraCapacity, 300);
    // Growth replaces the memory block, so the pointer and the handle must change together;
    // GlobalHandle finds the handle that belongs to the pointer.
    EXPECT_EQ(GlobalHandle(rec->paraTable), rec->paraTableHandle);
    EXPECT_EQ(rec->paraTable[57].auxId, 57) << "old records are copied";

    // No memory: -1, and a setter keeps the line's id.
    while (rec->paraCount < rec->paraCapacity) {
        // The count is higher than every aux id used so far, so the record is new and takes the
        // next free place.
        p.auxId = rec->paraCount;
        FindOrAddPara(rec, 0, p);
    }
    SetAllocFault(ALLOC_OUR, 1, -1);
    p.auxId = 99999;
    EXPECT_EQ(FindOrAddPara(rec, 0, p), -1);
    // Only the table's growth fails: the setter's small undo step may be saved.
    SetAllocFault(ALLOC_OUR, 0, 4096);
    // The setter answers 1 even though no record could be added. The failure shows only in the
    // line's unchanged id and in the message.
    EXPECT_EQ(VyrSetParaShading(window, 300, 0), 1);
    ClearAllocFaults();
    EXPECT_EQ(ParaId(0), 0) << "the line keeps its format";
    EXPECT_EQ(LastMessage(), MSG_OUT_OF_MEMORY);
}

// A table of 1000 records that is full reuses the lowest id that neither a
// line nor an undo step below redoLimit refers to.
TEST_F(ParaTable, AFullTableOfAThousandReusesAnUnusedId) {
    ParaFormat p = rec->paraTable[0];
    while (rec->paraCount < 1000) {
        p.auxId = rec->paraCount;
        ASSERT_GE(FindOrAddPara(rec, 0, p), 0);
    }
    // The half is rounded down: 675 + 337 = 1012. This is the first capacity in the series that is
    // 1000 or more.
    ASSERT_EQ(rec->paraCapacity, 1012) << "200, 300, 450, 675, 1012";
    while (rec->paraCount < rec->paraCapacity) {
        p.auxId = rec->paraCount;
        FindOrAddPara(rec, 0, p);
    }
    // The third line keeps id 0. Together with ids 1 and 2 on the other lines and 3, 4 and 5 in
    // the undo slots, that makes 6 the lowest id nobody holds.
    SetLines({"a", "b", "c"});
    LineAt(rec, 0)->para = 1;
    LineAt(rec, 1)->para = 2;
    HoldParaIdsInUndo(0, {3, 4});
    HoldParaIdsInUndo(1, {5});
    rec->undoCount = 1;  // slot 1 can still be redone: it counts
    // A list with one id, 6, placed in a slot that must not count. If it did, the next free id
    // would be 7.
    HGLOBAL beyond = GlobalAlloc(GMEM_MOVEABLE, 4);
    auto* words = static_cast<uint16_t*>(GlobalLock(beyond));
    words[0] = 1;
    words[1] = 6;
    GlobalUnlock(beyond);
    rec->undoParaIds[5] = beyond;  // above redoLimit: ignored

    p.auxId = 5000;
    EXPECT_EQ(FindOrAddPara(rec, 0, p), 6);
    EXPECT_EQ(rec->paraCapacity, 1012) << "no growth";
    EXPECT_EQ(rec->paraTable[6].auxId, 5000);

    // Without fontCompaction, or when the map cannot be had, the table grows.
    rec->fontCompaction = 0;
    p.auxId = 5001;
    // The table is full again and may not reuse ids, so the new record gets the old capacity as
    // its id.
    EXPECT_EQ(FindOrAddPara(rec, 0, p), 1012);
    rec->fontCompaction = 1;
    while (rec->paraCount < rec->paraCapacity) {
        // Starting at 6000 keeps these aux ids apart from those already in the table, including
        // 5000 and 5001, so that no search finds a match.
        p.auxId = 6000 + rec->paraCount;
        FindOrAddPara(rec, 0, p);
    }
    const int capacity = rec->paraCapacity;
    // The fault hits one allocation, and the growth that follows must succeed. In the case of the
    // smaller table the same fault hit the growth itself, since no map is asked for there.
    SetAllocFault(ALLOC_OUR, 1, -1);  // the map
    p.auxId = 5002;
    EXPECT_EQ(FindOrAddPara(rec, 0, p), capacity) << "without a map no id is reused: the table grows";
    ClearAllocFaults();
    EXPECT_GT(rec->paraCapacity, capacity);
}

// ---- The paragraphs of the selection.

TEST_F(ParaRange, TheSelectionWidensToWholeParagraphs) {
    SetLines({"one ", "two\x15", "three\x15", "four ", "five\x15", "six"});
    struct Case {
        const char* what;
        int kind;
        int line1, col1, line2, col2;
        int curLine;
        int first, last;
    } cases[] = {
        {"cursor in a wrapped paragraph", SEL_NONE, 0, 0, 0, 0, 4, 3, 4},
        {"cursor on the last line", SEL_NONE, 0, 0, 0, 0, 5, 5, 5},
        {"character block inside a line", SEL_CHAR_BLOCK, 1, 1, 1, 2, 0, 0, 1},
        {"character block ending at column 0 of a later line", SEL_CHAR_BLOCK, 2, 1, 3, 0, 0, 2, 2},
        {"character block ending inside a line", SEL_CHAR_BLOCK, 2, 1, 3, 1, 0, 2, 4},
        {"line block keeps its last line", SEL_LINE_BLOCK, 2, 0, 3, 0, 0, 2, 4},
        {"block stored backwards", SEL_CHAR_BLOCK, 4, 2, 0, 1, 0, 0, 4},
    };
    for (const auto& c : cases) {
        // The block is written into the record as it stands, so the backward row really reaches
        // the function with its end before its beginning.
        rec->hilightType = c.kind;
        rec->hilightBegLine = c.line1;
        rec->hilightBegCol = c.col1;
        rec->hilightEndLine = c.line2;
        rec->hilightEndCol = c.col2;
        rec->curLine = c.curLine;
        int first = -1, last = -1;
        EXPECT_EQ(GetSelectedParaRange(rec, &first, &last), 1);
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
    }
    SelectChars(2, 2, 2, 2);
    rec->curLine = 0;
    int first, last;
    GetSelectedParaRange(rec, &first, &last);
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "an empty block is dropped";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
}

// ---- SetVyrParaFmt.

TEST_F(ParaFlags, CentringParagraphsThatShareARecordMakesOneNewRecord) {
    SetLines({"ab\x15", "cd\x15", "ef\x15"});
    // Both lines get the same record, and its id is kept to compare with later.
    int shared = SetPara(0, 1, [](ParaFormat& p) { p.spaceAfter = 100; });
    SelectChars(0, 0, 1, 1);
    const int count = rec->paraCount;
    EXPECT_EQ(SetVyrParaFmt(window, PFLAG_CENTER, 1, 0), 1);
    EXPECT_EQ(rec->paraCount, count + 1);
    EXPECT_EQ(ParaId(0), ParaId(1));
    EXPECT_NE(ParaId(0), shared);
    EXPECT_EQ(Para(0).flags & PFLAG_ALIGN_MASK, PFLAG_CENTER);
    EXPECT_EQ(Para(0).spaceAfter, 100) << "every other field is copied";
    EXPECT_EQ(ParaId(2), 0);
    EXPECT_EQ(rec->paraTable[shared].flags, PFLAG_LEFT) << "the shared record is not edited";

    ASSERT_EQ(Steps().size(), 1u);
    EXPECT_EQ(Steps()[0].kind, UNDO_PARA);
    EXPECT_EQ(Steps()[0].line1, 0);
    EXPECT_EQ(Steps()[0].line2, 1);
    EXPECT_EQ(Steps()[0].ids, (std::vector<int>{shared, shared})) << "the old ids are saved";
    EXPECT_EQ(rec->firstDirtyLine, 0);
    ASSERT_EQ(Wraps().size(), 1u);
    EXPECT_EQ(Wraps()[0].firstLine, 0);
    EXPECT_EQ(Wraps()[0].lineCount, 2 + 10) << "the range and ten lines more";
}

// Keeps the word wrap out of a case about the setters: it gives a header on
// the last line a body line after it and joins a section break to the
// paragraph before it, which the wrap's own tests cover.
struct WrapHeldBack {
    // The member copies the buffer pointer before the body clears it. Without a buffer the wrap
    // does not run.
    explicit WrapHeldBack(InstanceRecord* rec) : rec_(rec), buffer_(rec->wrapBuf) { rec->wrapBuf = nullptr; }
    // Runs however the case ends, also after a failed assertion, so the record has its buffer back
    // before the fixture cleans up.
    ~WrapHeldBack() { rec_->wrapBuf = buffer_; }
    InstanceRecord* rec_;
    char* buffer_;
};

TEST_F(ParaFlags, AlignmentBitsExcludeEachOther) {
    struct Case {
        uint32_t start;
        uint32_t bits;
        int set;
        uint32_t alignment;
    } cases[] = {
        {PFLAG_LEFT, PFLAG_CENTER, 1, PFLAG_CENTER},
        {PFLAG_CENTER, PFLAG_RIGHT, 1, PFLAG_RIGHT},
        {PFLAG_RIGHT, PFLAG_JUSTIFY, 1, PFLAG_JUSTIFY},
        {PFLAG_JUSTIFY, PFLAG_LEFT, 1, PFLAG_LEFT},
        {PFLAG_CENTER, PFLAG_CENTER, 0, 0},             // clearing leaves no alignment at all
        {PFLAG_LEFT, PFLAG_LEFT | PFLAG_CENTER, 1, 0},  // two in one call cancel out
        {PFLAG_CENTER | PFLAG_KEEP, PFLAG_KEEP_NEXT, 1, PFLAG_CENTER},
    };
    for (const auto& c : cases) {
        // New lines for each row, so that no format is carried over from the row before.
        SetLines({"x\x15"});
        // The flags are replaced as a whole; with |= the PFLAG_LEFT of record 0 would remain
        // beside the starting alignment.
        SetPara(0, 0, [&](ParaFormat& p) { p.flags = c.start; });
        SetVyrParaFmt(window, c.bits, c.set, 0);
        EXPECT_EQ(Para(0).flags & PFLAG_ALIGN_MASK, c.alignment) << std::hex << c.start << " " << c.bits;
    }
    SetLines({"x\x15"});
    WrapHeldBack held(rec);
    // Header and footer exclude each other as the alignment bits do: the later one wins.
    SetVyrParaFmt(window, PFLAG_HEADER, 1, 0);
    SetVyrParaFmt(window, PFLAG_FOOTER, 1, 0);
    EXPECT_EQ(Para(0).flags & PFLAG_HDRFTR_MASK, PFLAG_FOOTER);
}

TEST_F(ParaFlags, BorderSidesMoveTheTextOnlyWhereTheSideChanges) {
    // A left border needs 60 twips before the leftmost text. With left 100 and first -80 that text
    // is at 20, so left grows by 40 to 140; at 200 there is room and nothing moves. A top border
    // raises 25 to 40, and a bottom border raises 10 to 30. Clearing takes 40 off above (100 to
    // 60, but 25 to 0) and 30 off below (50 to 20), except that a space below of only 20 is kept.
    struct Case {
        const char* what;
        uint32_t had;
        int left, right, first, before, after;
        uint32_t bits;
        int set;
        int leftAfter, rightAfter, beforeAfter, afterAfter;
    } cases[] = {
        {"left border off the leftmost text", 0, 100, 0, -80, 0, 0, PFLAG_BOX_LEFT, 1, 140, 0, 0, 0},
        {"left border with room", 0, 200, 0, 0, 0, 0, PFLAG_BOX_LEFT, 1, 200, 0, 0, 0},
        {"left border cleared at 60", PFLAG_BOX_LEFT, 60, 0, 0, 0, 0, PFLAG_BOX_LEFT, 0, 0, 0, 0, 0},
        {"right border", 0, 0, 10, 0, 0, 0, PFLAG_BOX_RIGHT, 1, 0, 60, 0, 0},
        {"right border cleared at 60", PFLAG_BOX_RIGHT, 0, 60, 0, 0, 0, PFLAG_BOX_RIGHT, 0, 0, 0, 0, 0},
        {"top border", 0, 0, 0, 0, 25, 0, PFLAG_BOX_TOP, 1, 0, 0, 40, 0},
        {"top border cleared from 25", PFLAG_BOX_TOP, 0, 0, 0, 25, 0, PFLAG_BOX_TOP, 0, 0, 0, 0, 0},
        {"top border cleared from 100", PFLAG_BOX_TOP, 0, 0, 0, 100, 0, PFLAG_BOX_TOP, 0, 0, 0, 60, 0},
        {"bottom border", 0, 0, 0, 0, 0, 10, PFLAG_BOX_BOTTOM, 1, 0, 0, 0, 30},
        {"bottom border cleared from 50", PFLAG_BOX_BOTTOM, 0, 0, 0, 0, 50, PFLAG_BOX_BOTTOM, 0, 0, 0, 0, 20},
        {"bottom border cleared from 20", PFLAG_BOX_BOTTOM, 0, 0, 0, 0, 20, PFLAG_BOX_BOTTOM, 0, 0, 0, 0, 20},
        // Clearing a side that has no border leaves the paragraph as it is:
        // the border dialog sends every unticked side as a clear bit.
        {"unset top cleared", 0, 0, 0, 0, 100, 0, PFLAG_BOX_TOP, 0, 0, 0, 100, 0},
        {"unset bottom cleared", 0, 0, 0, 0, 0, 50, PFLAG_BOX_BOTTOM, 0, 0, 0, 0, 50},
        {"unset left cleared at 60", 0, 60, 0, 0, 0, 0, PFLAG_BOX_LEFT, 0, 60, 0, 0, 0},
        {"unset right cleared at 60", 0, 0, 60, 0, 0, 0, PFLAG_BOX_RIGHT, 0, 0, 60, 0, 0},
        {"all sides of a box cleared", PFLAG_BOX_TOP, 60, 60, 0, 100, 50, PFLAG_BOX_ALL, 0, 60, 60, 60, 50},
    };
    for (const auto& c : cases) {
        SetLines({"x\x15"});
        SetPara(0, 0, [&](ParaFormat& p) {
            // The border is written into the record directly, without the shift that SetVyrParaFmt
            // would add, so the indents and spaces of the row are exactly the starting point.
            p.flags |= c.had;
            p.leftIndent = c.left;
            p.rightIndent = c.right;
            p.firstIndent = c.first;
            p.spaceBefore = c.before;
            p.spaceAfter = c.after;
        });
        EXPECT_EQ(SetVyrParaFmt(window, c.bits, c.set, 0), 1);
        EXPECT_EQ(Para(0).leftIndent, c.leftAfter) << c.what;
        EXPECT_EQ(Para(0).rightIndent, c.rightAfter) << c.what;
        EXPECT_EQ(Para(0).spaceBefore, c.beforeAfter) << c.what;
        EXPECT_EQ(Para(0).spaceAfter, c.afterAfter) << c.what;
        // After a set the bit must be there, and after a clear none of the requested bits may
        // remain, also for PFLAG_BOX_ALL.
        EXPECT_EQ((Para(0).flags & c.bits) != 0, c.set != 0) << c.what;
    }
}

TEST_F(ParaFlags, RepeatedBorderDialogsDoNotEraseTheSpacing) {
    SetLines({"x\x15"});
    SetPara(0, 0, [](ParaFormat& p) {
        p.spaceBefore = 200;
        p.spaceAfter = 100;
        p.leftIndent = 60;
    });
    // Each OK with nothing ticked sends all four sides as clear bits.
    for (int i = 0; i < 3; ++i) SetVyrParaFmt(window, PFLAG_BOX_ALL, 0, 0);
    // If an unset side gave its space back each time, three rounds would leave 200 - 3 * 40 = 80
    // above and 100 - 3 * 30 = 10 below.
    EXPECT_EQ(Para(0).spaceBefore, 200);
    EXPECT_EQ(Para(0).spaceAfter, 100);
    EXPECT_EQ(Para(0).leftIndent, 60);
}

TEST_F(ParaFlags, LineKindsFramesAndDoubleSpacing) {
    // The selection ends on the last line, where the wrap would add a body line after the header
    // and change the lines under test.
    WrapHeldBack held(rec);
    SetLines({"x\x15", "\x14", "y\x15"});
    // The info block has to be allocated before its flags can be marked.
    ASSERT_NE(AllocLineInfo(rec, 1), nullptr);
    LineAt(rec, 1)->info->flags |= LINFO_SECTION_BREAK;
    SelectLines(0, 2);
    SetVyrParaFmt(window, PFLAG_HEADER, 1, 0);
    EXPECT_TRUE(Para(0).flags & PFLAG_HEADER);
    EXPECT_FALSE(Para(1).flags & PFLAG_HEADER) << "a section break line is no header paragraph";

    SetLines({"x\x15", "y\x15"});
    // The first line stays outside the frame, so one call shows both outcomes.
    LineAt(rec, 1)->paraFrame = 1;
    SelectLines(0, 1);
    SetVyrParaFmt(window, PFLAG_BOX_TOP, 1, 0);
    EXPECT_EQ(Para(0).spaceBefore, 40);
    EXPECT_EQ(Para(1).spaceBefore, 0) << "a frame's border adds no space";

    SetLines({"x\x15"});
    // An exact line distance and double spacing exclude each other. Setting the flag drops the
    // distance, and VyrSetParaSpacing in turn clears the flag.
    SetPara(0, 0, [](ParaFormat& p) { p.spaceBetween = 300; });
    SetVyrParaFmt(window, PFLAG_DOUBLE_SPACE, 1, 0);
    EXPECT_EQ(Para(0).spaceBetween, 0);
}

TEST_F(ParaFlags, HeaderBitsRepaginateAtOnceInPrintView) {
    WrapHeldBack held(rec);
    SetLines({"x\x15", "y\x15"});
    rec->curLine = 1;
    rec->printView = 1;
    // Already at the lowest value, so the later change to totalLines can come only from the
    // repagination, which leaves no line dirty.
    rec->firstDirtyLine = 0;
    SetVyrParaFmt(window, PFLAG_HEADER, 1, 0);
    EXPECT_EQ(CallCount("Repaginate"), 1);
    EXPECT_EQ(rec->firstDirtyLine, rec->totalLines);

    SetVyrParaFmt(window, PFLAG_KEEP, 1, 0);
    EXPECT_EQ(CallCount("Repaginate"), 1) << "other bits only mark the range";
    // Marking lowers the value from totalLines, 2, to the cursor's line.
    EXPECT_EQ(rec->firstDirtyLine, 1);

    // Outside print view a footer bit is treated like any other: the range is marked and nothing
    // is repaginated.
    rec->printView = 0;
    SetVyrParaFmt(window, PFLAG_FOOTER, 1, 0);
    EXPECT_EQ(CallCount("Repaginate"), 1);
    EXPECT_EQ(rec->firstDirtyLine, 1);
}

TEST_F(ParaFlags, ClearingBordersAsksForAClearedRepaint) {
    SetLines({"x\x15"});
    rec->refreshEnabled = 0;  // PaintWindow then leaves the request as it found it
    SetVyrParaFmt(window, PFLAG_BOX_TOP, 0, 1);
    EXPECT_EQ(rec->paintFlag, PAINT_ALL_CLEAR);
    // Put back by hand, since the request left by the first call would hide what the second one
    // asks for.
    rec->paintFlag = PAINT_ALL;
    SetVyrParaFmt(window, PFLAG_BOX_TOP, 1, 1);
    EXPECT_EQ(rec->paintFlag, PAINT_ALL);
    EXPECT_EQ(CallCount("PaintWindow"), 2);
    EXPECT_TRUE(Wraps().empty()) << "a repaint re-wraps by itself";
}

// ---- Indents.

TEST_F(ParaIndent, LeftIndentStepsToTabStops) {
    // Without stops of its own a paragraph steps to multiples of the default width: 1000 goes up
    // to 1440 or down to 720. With stops at 500, 1000 and 2000, 720 goes up to 1000 or down to
    // 500. From 2500, past the last stop, the multiples apply again: 4 * 720 = 2880.
    struct Case {
        int left;
        int width;
        std::vector<int> stops;
        int increase;
        int expected;
    } cases[] = {
        {720, 720, {}, 1, 1440},
        {720, 720, {}, 0, 0},
        {1000, 720, {}, 0, 720},
        {1000, 720, {}, 1, 1440},
        {0, 720, {}, 0, 0},
        {5700, 720, {}, 1, 5760},  // kept within 0..5760
        {720, 720, {500, 1000, 2000}, 1, 1000},
        {720, 720, {500, 1000, 2000}, 0, 500},
        {2500, 720, {500, 1000, 2000}, 1, 2880},  // past the last stop: default stops
        // A default width that is not above 0 steps by 720.
        {720, 0, {}, 1, 1440},
        {1000, -5, {}, 0, 720},
    };
    for (const auto& c : cases) {
        SetLines({"x\x15"});
        TabSet set = {};
        set.count = int(c.stops.size());
        for (int i = 0; i < set.count; ++i) set.pos[i] = c.stops[i];
        // The set must be in the tab table first, because the paragraph refers to it by id.
        int tabId = FindOrAddTabId(rec, 0, &set);
        SetPara(0, 0, [&](ParaFormat& p) {
            p.leftIndent = c.left;
            p.tabId = tabId;
        });
        // The default width belongs to the whole control, so each row has to set it anew.
        rec->defaultTabWidth = c.width;
        EXPECT_EQ(ParaLeftIndent(window, c.increase, 0), 1);
        EXPECT_EQ(Para(0).leftIndent, c.expected) << c.left << " " << c.width << " " << c.increase;
    }
}

TEST_F(ParaIndent, HangingAndRightIndents) {
    SetLines({"x\x15"});
    SetPara(0, 0, [](ParaFormat& p) { p.leftIndent = 720; });
    ParaHangingIndent(window, 1, 0);
    // The first line starts at 1440 - 720 = 720, where it was before.
    EXPECT_EQ(Para(0).leftIndent, 1440);
    EXPECT_EQ(Para(0).firstIndent, -720) << "the first line keeps its place";

    // The right indent moves by a fixed 720 and is then kept within 0 to 5760: 5500 would become
    // 6220 and is cut to 5760, 500 would become -220 and is raised to 0.
    struct Case {
        int right;
        int increase;
        int expected;
    } cases[] = {{4000, 1, 4720}, {5040, 1, 5760}, {5500, 1, 5760}, {500, 0, 0}, {1440, 0, 720}};
    for (const auto& c : cases) {
        SetPara(0, 0, [&](ParaFormat& p) { p.rightIndent = c.right; });
        ParaRightIndent(window, c.increase, 0);
        EXPECT_EQ(Para(0).rightIndent, c.expected) << c.right;
    }
    SetLines({"x\x15", "y\x15"});
    rec->curLine = 1;
    rec->firstDirtyLine = 0;
    ParaRightIndent(window, 1, 0);
    EXPECT_EQ(rec->firstDirtyLine, 0) << "lowered, never raised";
    rec->firstDirtyLine = 5;
    ParaRightIndent(window, 1, 0);
    EXPECT_EQ(rec->firstDirtyLine, 1);
}

TEST_F(ParaIndent, IndentTwipsTakesTheCursorParagraphAsBase) {
    SetLines({"a\x15", "b\x15", "c\x15"});
    // With the grid on, 1050 would be rounded to 1080 and 150 to 180, which would hide the sums.
    rec->snapToGrid = 0;
    SetPara(0, 0, [](ParaFormat& p) { p.leftIndent = 100; });
    SetPara(1, 1, [](ParaFormat& p) { p.leftIndent = 1000; });
    SelectLines(0, 1);
    // The cursor is inside the selection, so both paragraphs get 1000 + 50, although the first one
    // starts at 100.
    rec->curLine = 1;
    ParaIndentTwips(window, 50, 0, 0, 0);
    EXPECT_EQ(Para(0).leftIndent, 1050) << "the cursor paragraph's indent plus the delta";
    EXPECT_EQ(Para(1).leftIndent, 1050);

    SetPara(0, 0, [](ParaFormat& p) { p.leftIndent = 100; });
    SetPara(1, 1, [](ParaFormat& p) { p.leftIndent = 1000; });
    SelectLines(0, 1);
    rec->curLine = 2;
    ParaIndentTwips(window, 50, 0, 0, 0);
    EXPECT_EQ(Para(0).leftIndent, 150) << "the cursor outside: each its own";
    EXPECT_EQ(Para(1).leftIndent, 1050);
}

TEST_F(ParaIndent, IndentTwipsClampsAndSnaps) {
    // In the second row left becomes 500 - 700 = -200. It is set to 0 and the -200 moves to the
    // first line, which may not start before 0 and so ends at 0 too. In the third row left is 400,
    // so a first indent of -600 is raised to -400. On the grid 135 is one and a half steps and
    // goes to 180, 44 is less than half a step and goes to 0. The metric grid takes 100 and 36
    // both to 71.
    struct Case {
        int snap;
        uint32_t flags;
        int left, right, first;
        int dLeft, dRight, dFirst;
        int leftAfter, rightAfter, firstAfter;
    } cases[] = {
        {0, 0, 0, 0, 0, 6000, 6000, 6000, 5760, 5760, 5760},
        {0, 0, 500, 0, 0, -700, 0, 0, 0, 0, 0},  // a negative left goes into the first line, then L + F >= 0
        {0, 0, 500, 0, 0, -100, -900, -600, 400, 0, -400},
        {1, 0, 0, 0, 0, 100, 130, -40, 90, 90, 0},  // to the nearest 90 twips
        {1, 0, 0, 0, 0, 135, 44, 0, 180, 0, 0},     // a half rounds away from zero
        {1, FLAG_METRIC_UNITS, 0, 0, 0, 100, 36, 0, 71, 71, 0},
        // The host's deltas are added in 64 bits: no wrap-around into the other end.
        {0, 0, 100, 100, 0, INT_MAX, INT_MAX, INT_MAX, 5760, 5760, 5760},
        {0, 0, 100, 100, 0, INT_MIN, INT_MIN, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SetLines({"x\x15"});
        rec->snapToGrid = c.snap;
        // The metric bit is cleared first, so a row without it is not measured on the grid of the
        // row before.
        rec->flags = (rec->flags & ~FLAG_METRIC_UNITS) | c.flags;
        SetPara(0, 0, [&](ParaFormat& p) {
            p.leftIndent = c.left;
            p.rightIndent = c.right;
            p.firstIndent = c.first;
        });
        EXPECT_EQ(ParaIndentTwips(window, c.dLeft, c.dRight, c.dFirst, 0), 1);
        EXPECT_EQ(Para(0).leftIndent, c.leftAfter) << c.dLeft;
        EXPECT_EQ(Para(0).rightIndent, c.rightAfter) << c.dRight;
        EXPECT_EQ(Para(0).firstIndent, c.firstAfter) << c.dFirst;
    }
}

// ---- The other setters.

TEST_F(ParaSetters, ParaNormalKeepsBordersHeaderBitsAndApplicationIds) {
    // The record is filled with values that differ from the defaults, so anything ParaNormal
    // leaves behind shows up.
    SetLines({"x\x15"});
    SetPara(0, 0, [](ParaFormat& p) {
        p.leftIndent = p.rightIndent = 720;
        p.firstIndent = -360;
        p.flags = PFLAG_CENTER | PFLAG_BOX_TOP | PFLAG_HEADER | PFLAG_KEEP | PFLAG_DOUBLE_SPACE;
        p.shading = 500;
        p.spaceBefore = 100;
        p.auxId = 7;
        p.aux1Id = 8;
        p.bkColor = RGB(1, 2, 3);
        p.pflags = 0x30;
        p.styleId = 3;
    });
    EXPECT_EQ(ParaNormal(window, 0), 1);
    const ParaFormat& p = Para(0);
    // Centre, PFLAG_KEEP and double spacing go and left alignment returns, while the border and
    // header bits survive.
    EXPECT_EQ(p.flags, PFLAG_LEFT | PFLAG_BOX_TOP | PFLAG_HEADER);
    EXPECT_EQ(p.leftIndent + p.rightIndent + p.firstIndent + p.shading + p.spaceBefore, 0);
    EXPECT_EQ(p.styleId, 0);
    EXPECT_EQ(p.pflags, 0u);
    EXPECT_EQ(p.bkColor, COLOR_NONE);
    EXPECT_EQ(p.auxId, 7);
    EXPECT_EQ(p.aux1Id, 8);
}

TEST_F(ParaSetters, ValuesAreClamped) {
    SetLines({"x\x15"});
    VyrSetParaShading(window, 20000, 0);
    EXPECT_EQ(Para(0).shading, 10000);
    VyrSetParaShading(window, -5, 0);
    EXPECT_EQ(Para(0).shading, 0);

    // Double spacing is switched on first, so that the check further down shows the spacing call
    // clearing it.
    SetVyrParaFmt(window, PFLAG_DOUBLE_SPACE, 1, 0);
    VyrSetParaSpacing(window, 9000, -10, -240, 0);
    EXPECT_EQ(Para(0).spaceBefore, 5000);
    EXPECT_EQ(Para(0).spaceAfter, 0);
    EXPECT_EQ(Para(0).spaceBetween, -240) << "exactly 12-point lines";
    EXPECT_FALSE(Para(0).flags & PFLAG_DOUBLE_SPACE);
    // The line distance is limited to 2000 in both directions and keeps its sign.
    VyrSetParaSpacing(window, 0, 0, 3000, 0);
    EXPECT_EQ(Para(0).spaceBetween, 2000);
    VyrSetParaSpacing(window, 0, 0, -3000, 0);
    EXPECT_EQ(Para(0).spaceBetween, -2000);
}

TEST_F(ParaSetters, SecondFlagsOnlyThroughTheHostMask) {
    SetLines({"x\x15"});
    // Without a bit that the host may set, the call ends before it saves an undo step.
    EXPECT_EQ(VyrSetPflags(window, 0x0F, 1, 0), 0);
    EXPECT_TRUE(Steps().empty());
    // 0x1F without its low four bits is 0x10, which is PFLAG2_NO_WRAP.
    EXPECT_EQ(VyrSetPflags(window, 0x1F, 1, 0), 1);
    EXPECT_EQ(Para(0).pflags, PFLAG2_NO_WRAP);
    rec->printView = 1;
    // In print view this bit changes where pages break, so it repaginates at once, as the header
    // bits do.
    VyrSetPflags(window, PFLAG2_WIDOW_ORPHAN, 1, 0);
    EXPECT_EQ(Para(0).pflags, PFLAG2_NO_WRAP | PFLAG2_WIDOW_ORPHAN);
    EXPECT_EQ(CallCount("Repaginate"), 1);
    VyrSetPflags(window, PFLAG2_NO_WRAP, 0, 0);
    EXPECT_EQ(Para(0).pflags, PFLAG2_WIDOW_ORPHAN);
}

TEST_F(ParaSetters, BackgroundColourFromTheDialogLeavesNoStepWhenCancelled) {
    SetLines({"x\x15"});
    // Takes the place of the system's colour dialog: it records the request and, until `choose` is
    // set, answers as if cancelled.
    CannedColor color;
    color.install();
    EXPECT_EQ(VyrSetParaBkColor(window, 1, 0, 1), 0);
    EXPECT_TRUE(color.called);
    EXPECT_EQ(color.seen.Flags, DWORD(CC_RGBINIT | CC_PREVENTFULLOPEN));
    EXPECT_EQ(color.seen.rgbResult, COLOR_NONE) << "started on the paragraph's colour";
    // The sixteen custom colours are greys from 15 to 255 in steps of 16.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(color.customSeen[i], RGB(16 * i + 15, 16 * i + 15, 16 * i + 15));
    // The dialog has to be answered before the undo step is saved; the other order would leave a
    // step that changes nothing.
    EXPECT_TRUE(Steps().empty()) << "no empty undo step";
    EXPECT_EQ(Para(0).bkColor, COLOR_NONE);

    color.choose = true;
    color.chosen = RGB(10, 20, 30);
    EXPECT_EQ(VyrSetParaBkColor(window, 1, 0, 0), 1);
    EXPECT_EQ(Para(0).bkColor, RGB(10, 20, 30));
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_TRUE(Wraps().empty()) << "a background needs no re-wrap";

    // With 0 as the second argument no dialog opens and the given colour is used.
    EXPECT_EQ(VyrSetParaBkColor(window, 0, RGB(1, 1, 1), 0), 1);
    EXPECT_EQ(Para(0).bkColor, RGB(1, 1, 1));
}

TEST_F(ParaSetters, BorderDialogSendsSetAndClearBits) {
    SetLines({"x\x15"});
    SetPara(0, 0, [](ParaFormat& p) { p.flags |= PFLAG_BOX_BOTTOM; });
    CannedDialog dialog;
    dialog.install();
    dialog.result = 1;
    // Stands in for the user. The dialog leaves the border bits in the record and the shading as
    // text in gScratchText.
    dialog.fill = [](InstanceRecord* r) {
        r->boxFlagsSet = PFLAG_BOX_TOP | PFLAG_BOX_LEFT;
        r->boxFlagsClear = PFLAG_BOX_BOTTOM | PFLAG_BOX_RIGHT;
        // The blanks around the number are accepted. 130 percent is cut to 100 and stored in
        // hundredths, as 10000.
        strcpy(gScratchText, " 130 ");
    };
    EXPECT_EQ(RunParaBoxDialog(rec), 1);
    EXPECT_EQ(dialog.asked, std::vector<std::string>{"ParaBoxParam"});
    EXPECT_EQ(Para(0).flags & PFLAG_BOX_MASK, PFLAG_BOX_TOP | PFLAG_BOX_LEFT);
    EXPECT_EQ(Para(0).shading, 10000) << "percent, at most 100";
    // The dialog's result is applied by three setter calls, and each saves its own step.
    EXPECT_EQ(Steps().size(), 3u) << "shading, set bits, clear bits";

    dialog.result = 0;
    EXPECT_EQ(RunParaBoxDialog(rec), 0);
    // Cancelling calls none of the setters, so the count stays at 3.
    EXPECT_EQ(Steps().size(), 3u);
}

TEST_F(ParaSetters, SpacingDialogGivesPoints) {
    SetLines({"x\x15"});
    CannedDialog dialog;
    dialog.install();
    dialog.result = 1;
    dialog.fill = [](InstanceRecord* r) {
        // The dialog works in points and the record in twips, 20 to a point: 6 gives 120, 12 gives
        // 240 and -14 gives -280.
        r->dlgValue1 = 6;
        r->dlgValue2 = 12;
        r->dlgValue3 = -14;
    };
    EXPECT_EQ(RunParaSpaceDialog(rec), 1);
    EXPECT_EQ(Para(0).spaceBefore, 120);
    EXPECT_EQ(Para(0).spaceAfter, 240);
    EXPECT_EQ(Para(0).spaceBetween, -280);
    dialog.result = 0;
    EXPECT_EQ(RunParaSpaceDialog(rec), 0);
}

TEST_F(ParaSetters, NothingWithoutWordWrap) {
    rec->wordWrap = 0;
    EXPECT_EQ(SetVyrParaFmt(window, PFLAG_CENTER, 1, 0), 0);
    EXPECT_EQ(ParaLeftIndent(window, 1, 0), 0);
    EXPECT_EQ(ParaIndentTwips(window, 1, 1, 1, 0), 0);
    EXPECT_EQ(ParaNormal(window, 0), 0);
    EXPECT_EQ(VyrSetParaSpacing(window, 1, 1, 1, 0), 0);
    EXPECT_EQ(VyrSetParaAuxId(window, 0, 0, 1), 0);
    EXPECT_EQ(VyrGetParaInfo(window, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              -1);
    // A refused call must leave no trace: no record added and no undo step saved.
    EXPECT_EQ(rec->paraCount, 1);
    EXPECT_TRUE(Steps().empty());
    // Switched back on before the fixture cleans up.
    rec->wordWrap = 1;
}

// ---- Lines and records named by the host.

TEST_F(ParaById, HostLineRangesMustNameLinesOfTheDocument) {
    SetLines({"a\x15", "b\x15", "c\x15"});
    struct Case {
        int first, last;
        int result;
    } cases[] = {{3, 3, 0}, {7, 9, 0}, {2, 1, 0}, {1, 99, 1}, {0, 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(VyrSetParaAuxId(window, c.first, c.last, 42), c.result) << c.first << ".." << c.last;
        // Record 0 exists in any table, so only the line range can make this call fail.
        EXPECT_EQ(VyrSetParaId(window, c.first, c.last, 0), c.result) << c.first << ".." << c.last;
    }
    // The loop's VyrSetParaId calls gave the lines record 0 again and so removed the aux id; it
    // has to be set once more.
    EXPECT_EQ(VyrSetParaAuxId(window, 1, 99, 42), 1);
    EXPECT_EQ(Para(1).auxId, 42);
    EXPECT_EQ(Para(2).auxId, 42) << "the last line is cut to the document's end";
    EXPECT_EQ(Para(0).auxId, 0);
    // An aux id changes nothing that is drawn, so the lines are neither wrapped nor painted again.
    EXPECT_TRUE(Wraps().empty());
    EXPECT_EQ(CallCount("PaintWindow"), 0);

    int id = ParaId(1);
    EXPECT_EQ(VyrSetParaId(window, 0, 0, id), 1);
    EXPECT_EQ(ParaId(0), id);
    // The count is the first id without a record, one past the last valid one.
    EXPECT_EQ(VyrSetParaId(window, 0, 0, rec->paraCount), 0);
    EXPECT_EQ(VyrSetParaId(window, 0, 0, -1), 0);

    rec->curLine = 2;
    // A first line of -1 means the selection, or without a block the cursor's paragraph; the last
    // line, 0 here, is not used.
    EXPECT_EQ(VyrSetParaAuxId(window, -1, 0, 9), 1) << "the selected paragraphs";
    EXPECT_EQ(Para(2).auxId, 9);
}

TEST_F(ParaById, CreatingARecordUnderAnIdFillsTheGap) {
    // Taken by the next record created and then reset to 0, so the second record below gets none.
    rec->nextParaAux1Id = 77;
    int id =
        VyrCreateParaIdEx(window, 5, 0, 100, 200, -50, 0, 0, 3, 400, 0x10, 20, 30, 40, PFLAG_CENTER, 0, RGB(9, 9, 9));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(rec->paraCount, 7) << "records 1-5 zeroed, the new one added as 6";
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(rec->paraTable[i].flags, 0u) << i;
    // Record 5 is a full copy of the added record 6, the derived fields included.
    EXPECT_EQ(memcmp(&rec->paraTable[5], &rec->paraTable[6], sizeof(ParaFormat)), 0);
    const ParaFormat& p = rec->paraTable[5];
    EXPECT_EQ(p.leftIndent, 100);
    EXPECT_EQ(p.firstIndent, -50);
    EXPECT_EQ(p.aux1Id, 77);
    EXPECT_EQ(rec->nextParaAux1Id, 0) << "consumed";
    EXPECT_EQ(p.bkColor, RGB(9, 9, 9));

    // Reuse is 1, but the search finds no equal: records 5 and 6 have aux1 id 77 and a background
    // colour, and this one has neither.
    int plain = VyrCreateParaId(window, -1, 1, 100, 200, -50, 0, 0, 3, 400, 0x10, 20, 30, 40, PFLAG_CENTER);
    EXPECT_EQ(plain, 7) << "no background and no aux1 id: another record";
    EXPECT_EQ(rec->paraTable[plain].aux1Id, 0);
    EXPECT_EQ(rec->paraTable[plain].bkColor, COLOR_NONE);
}

TEST_F(ParaById, CreateFindsOrAppendsAndRefusesIdsBeyondTheCapacity) {
    EXPECT_EQ(VyrCreateParaId(window, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PFLAG_LEFT), 0) << "equal to record 0";
    EXPECT_EQ(VyrCreateParaId(window, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PFLAG_LEFT), 1) << "reuse 0 appends";
    // Records 0 and 1 are now equal, and the search returns the first.
    EXPECT_EQ(VyrCreateParaId(window, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, PFLAG_LEFT), 0);
    EXPECT_EQ(VyrCreateParaId(window, rec->paraCapacity, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
    // Kept in a constant because the next call changes the capacity.
    const int last = rec->paraCapacity - 1;
    // The last valid id fills the table up to its capacity, so the copy added behind it has no
    // room until the table grows.
    EXPECT_EQ(VyrCreateParaId(window, last, 1, 0, 0, 0, 0, 0, 0, 0, 0, 120, 0, 0, 0), last);
    EXPECT_GT(rec->paraCapacity, last + 1) << "the table grew for the copy";
    EXPECT_EQ(VyrCreateParaIdEx(nullptr, -1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);

    int before = -1;
    EXPECT_EQ(VyrGetParaInfo(window, -last, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &before, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(before, 120);
}

TEST_F(ParaById, InfoOfALineOrARecord) {
    SetLines({"a\x15", "b\x15"});
    int id = SetPara(1, 1, [](ParaFormat& p) {
        p.leftIndent = 10;
        p.rightIndent = 20;
        p.firstIndent = 30;
        p.tabId = 0;
        p.styleId = 0;
        p.auxId = 5;
        p.shading = 60;
        p.pflags = 0x20;
        p.spaceBefore = 70;
        p.spaceAfter = 80;
        p.spaceBetween = 90;
        p.flags = PFLAG_RIGHT;
    });
    // The first ten elements take the values of the line in argument order; v[10] is left for the
    // second call, which reads the same record by its id.
    int v[11];
    for (int& x : v) x = -99;
    DWORD pflags = 0, flags = 0;
    EXPECT_EQ(VyrGetParaInfo(window, 1, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &pflags, &v[7], &v[8], &v[9],
                             &flags),
              1);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 30);
    EXPECT_EQ(v[5], 5);
    EXPECT_EQ(v[6], 60);
    EXPECT_EQ(pflags, 0x20u);
    EXPECT_EQ(v[7], 70);
    EXPECT_EQ(v[8], 80);
    EXPECT_EQ(v[9], 90);
    EXPECT_EQ(flags, DWORD(PFLAG_RIGHT));
    // Outputs that are not wanted may be null.
    EXPECT_EQ(VyrGetParaInfo(window, -id, &v[10], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr),
              1);
    EXPECT_EQ(v[10], 10);
    // A missing line or record gives 0. That differs from the -1 of a control without word wrap.
    EXPECT_EQ(VyrGetParaInfo(window, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(VyrGetParaInfo(window, -rec->paraCount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    // A missing record gives 0, the same answer as a record without an aux1 id, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(VyrGetParaAux1Id(window, rec->paraCount), 0);
    EXPECT_EQ(VyrSetNextParaAux1Id(window, 3), 1);
    EXPECT_EQ(rec->nextParaAux1Id, 3);
}

}  // namespace
