/*
 * Exercises the line table of a control record on the fixture's single-line store: growing the
 * table, opening and closing slots, reusing line records, and reading what a line ends with. Most
 * tests run a table of cases against the same record, so each case first restores the text or
 * table it depends on. SetLines itself goes through InsertDeleteLines, so section probes and the
 * dirty-line mark must be set after it. Failure cases arm one allocation fault and then check that
 * lines, sections and table are as they were before the call.
 */
#include <algorithm>
#include <climits>

#include "tests/foundation/line_fixture.h"

namespace {

using LineTable = LineStoreTest;

// A null slot and an empty line both read as "". Tests that care about the difference check the
// slot pointers themselves.
std::vector<std::string> Texts(const InstanceRecord* rec) {
    std::vector<std::string> texts;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        texts.push_back(rl && rl->len ? std::string(rl->text, rl->len) : "");
    }
    return texts;
}

// Watches the shifts of section line numbers: two sections in use whose ten
// line numbers each are the probes 0..19.  A shift (afterLine, delta) moves
// the probes above afterLine by delta (stopping at 0) and leaves the others.
class SectProbe {
public:
    // The record is given raw pointers into the two vectors, so they get their full size here and
    // are never resized. Section 0 is marked in use as well but holds no probes, and Shifts() does
    // not look at it.
    explicit SectProbe(InstanceRecord* rec) : rec_(rec), records_(3), links_(3) {
        for (int i = 0; i < 3; ++i) records_[i].inUse = 1;
        for (int s = 1; s <= 2; ++s) {
            int32_t* lines[PROBES_PER_SECTION];
            Fields(s, lines);
            for (int k = 0; k < PROBES_PER_SECTION; ++k) *lines[k] = Probe(s, k);
        }
        rec_->sectionTable = records_.data();
        rec_->sectionLinksTable = links_.data();
        rec_->sectionCount = 3;
    }
    // The vectors die with the probe, so the record must let go of them first. A probe is a local
    // of the test body and is gone before TearDown deletes the record.
    ~SectProbe() {
        rec_->sectionTable = nullptr;
        rec_->sectionLinksTable = nullptr;
        rec_->sectionCount = 0;
    }
    // A copy's destructor would clear the tables while the first probe still needs them.
    SectProbe(const SectProbe&) = delete;
    SectProbe& operator=(const SectProbe&) = delete;

    // The shift seen, none, or {INT_MIN, INT_MIN} when the probes fit no single shift.
    std::vector<std::pair<int, int>> Shifts() {
        // The starting values are computed again rather than stored: section 1 began with 0..9 and
        // section 2 with 10..19, so before is simply 0 to 19 in order.
        std::vector<int> before, after;
        for (int s = 1; s <= 2; ++s) {
            int32_t* lines[PROBES_PER_SECTION];
            Fields(s, lines);
            for (int k = 0; k < PROBES_PER_SECTION; ++k) {
                before.push_back(Probe(s, k));
                after.push_back(*lines[k]);
            }
        }
        // Probe values start at 0, so -1 can stand for "nothing moved".
        int lowestMoved = -1;
        for (size_t i = 0; i < before.size(); ++i)
            if (after[i] != before[i] && (lowestMoved < 0 || before[i] < lowestMoved)) lowestMoved = before[i];
        if (lowestMoved < 0) return {};
        // The shift starts just below the lowest probe that moved. If probe 2 is the first to
        // change, afterLine is 1; if probe 0 changes, it is -1.
        int afterLine = lowestMoved - 1;
        // The delta is read from probe 19, because low probes may have stopped at 0. After a shift
        // of (0, -3), probe 1 shows only -1 while probe 19 has gone to 16 and shows the full -3.
        int delta = after.back() - before.back();
        for (size_t i = 0; i < before.size(); ++i) {
            // Each probe is checked against the derived shift. With (0, -3), probes 1, 2 and 3
            // must all be 0 and probe 4 must be 1. A field that was skipped or moved twice breaks
            // the match and gives the INT_MIN pair.
            int expected = before[i] <= afterLine ? before[i] : std::max(before[i] + delta, 0);
            if (after[i] != expected) return {{INT_MIN, INT_MIN}};
        }
        return {{afterLine, delta}};
    }

private:
    static constexpr int PROBES_PER_SECTION = 10;
    // Sections count from 1 here, so section 2 with k 3 gives 13. No two fields share a value,
    // which lets a wrong field be told from its neighbour.
    static int Probe(int section, int k) { return (section - 1) * PROBES_PER_SECTION + k; }
    // Fixes the order of the ten fields for both the constructor and Shifts(); the two must agree
    // or the values are compared with the wrong field.
    void Fields(int s, int32_t** lines) {
        SectionRecord& r = records_[s];
        SectionLinks& l = links_[s];
        int32_t* all[PROBES_PER_SECTION] = {&r.firstLine,      &r.lastLine,      &l.hdrFirstLine,   &l.hdrLastLine,
                                            &l.ftrFirstLine,   &l.ftrLastLine,   &l.fpHdrFirstLine, &l.fpHdrLastLine,
                                            &l.fpFtrFirstLine, &l.fpFtrLastLine};
        for (int k = 0; k < PROBES_PER_SECTION; ++k) lines[k] = all[k];
    }

    InstanceRecord* rec_;
    std::vector<SectionRecord> records_;
    std::vector<SectionLinks> links_;
};

// Replaces the fixture's table by one of the given capacity whose stale
// entries hold garbage, keeping the lines.
void UseTableOfCapacity(InstanceRecord* rec, int capacity) {
    // One slot more than the capacity, as the fixture's own table has. Only the pointers move
    // over, so the line records keep their addresses, and capacity must not be below totalLines.
    auto* table = static_cast<LineRecord**>(OurAlloc((capacity + 1) * int(sizeof(LineRecord*))));
    // The garbage makes a slot that growth forgot to clear show up, where a zeroed table would
    // hide it.
    for (int i = 0; i <= capacity; ++i) table[i] = reinterpret_cast<LineRecord*>(uintptr_t(0xDEAD0000u + i));
    for (int i = 0; i < rec->totalLines; ++i) table[i] = rec->lineTable[i];
    OurFree(rec->lineTable);
    rec->lineTable = table;
    rec->lineCapacity = capacity;
}

TEST_F(LineTable, GrowLinePtrArrayCapacities) {
    // A need below the capacity is met as it stands: 199 of 200 passes. A need of 200 grows the
    // table by 200 / 4 to 250, and a need of 300 is beyond that 250, so the table gets 301. From
    // 250 a quarter gives 250 + 62 = 312, which a limit of 300 cuts to 300.
    struct Case {
        int capacity, limit;
        bool noLimit;
        int need, result, capacityAfter;
    } cases[] = {
        {200, 0, false, 199, 1, 200},  // enough room: nothing changes
        {200, 0, false, 200, 1, 250},  // a quarter more
        {200, 0, false, 300, 1, 301},  // the need itself, plus one
        {250, 300, false, 300, 1, 300},  // cut to the limit, not 312
        {250, 300, false, 301, 0, 250},
        {250, 300, true, 301, 1, 312},  // the limit lifted
        {300, 300, false, 300, 1, 300},  // at the limit the table already holds the lines
        {250, -5, false, 301, 1, 312},   // a limit of 0 or less is none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " limit " << c.limit << " need " << c.need);
        // Each case starts from a new table, since the one before may have grown it or changed its
        // capacity.
        UseTableOfCapacity(rec, c.capacity);
        rec->maxLinesLimit = c.limit;
        rec->paintState = c.noLimit ? PSTATE_NO_LINE_LIMIT : 0;
        LineRecord* first = rec->lineTable[0];
        EXPECT_EQ(GrowLinePtrArray(rec, c.need), c.result);
        EXPECT_EQ(rec->lineCapacity, c.capacityAfter);
        EXPECT_EQ(rec->lineTable[0], first);
        // A table that did not grow still holds the garbage, so only a new one is checked. The
        // loop starts at 1 because the fixture has one line, in slot 0.
        if (c.capacityAfter != c.capacity) {
            // Every slot past the lines, the spare one included, is null.
            for (int i = 1; i <= rec->lineCapacity; ++i) ASSERT_EQ(rec->lineTable[i], nullptr) << i;
        }
    }
    EXPECT_EQ(gLastMessageId, 0) << "the table reports nothing of its own";
}

TEST_F(LineTable, GrowLinePtrArrayWithoutMemoryKeepsTheTable) {
    LineRecord** table = rec->lineTable;
    // The only allocation needed is the bigger table. When it fails, the old pointer and capacity
    // must both stay, or the lines would be lost.
    SetAllocFault(ALLOC_OUR, 1, -1);
    EXPECT_EQ(GrowLinePtrArray(rec, 500), 0);
    EXPECT_EQ(rec->lineTable, table);
    EXPECT_EQ(rec->lineCapacity, 200);
}

TEST_F(LineTable, NewLineInheritsFromTheLineBefore) {
    // The table sizes are 4 paragraphs, 3 cells and 2 frames, so P_COUNT, cell 3 and frame 2 are
    // each the first id out of range. In the last case the base has frame 2 and the new line frame
    // 0, so y and colX are not carried on; otherwise y is 10 + 20 = 30.
    struct Case {
        int para, cell, frame;
        int wantPara, wantCell, wantFrame, wantY, wantColX;
    } cases[] = {
        {P_HEADER, 2, 1, P_HEADER, 2, 1, 30, 5},
        {P_COUNT, 3, 0, 0, 0, 0, 30, 5},  // ids no longer in their tables give 0; frame 0 still equal
        {P_BODY2, 1, 2, P_BODY2, 1, 0, 0, 0},  // another frame: the position starts over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.para << " " << c.cell << " " << c.frame);
        SetLines({"x"});
        LineRecord* base = Line(0);
        base->para = c.para;
        base->cell = c.cell;
        base->paraFrame = c.frame;
        base->y = 10;
        base->height = 20;
        base->colX = 5;
        ASSERT_EQ(InsertDeleteLines(rec, 0, 1, INSDEL_AFTER), 1);
        const LineRecord* added = Line(1);
        EXPECT_EQ(added->para, c.wantPara);
        EXPECT_EQ(added->cell, c.wantCell);
        EXPECT_EQ(added->paraFrame, c.wantFrame);
        EXPECT_EQ(added->y, c.wantY);
        EXPECT_EQ(added->colX, c.wantColX);
        // 12 points of 1/72 inch at a printerResY of 96 make 12 * 96 / 72 = 16.
        EXPECT_EQ(added->height, 16) << "12 points at 96 pixels per inch";
        EXPECT_EQ(added->len, 0);
        EXPECT_EQ(added->text, nullptr);
        EXPECT_TRUE(IsPackedFormat(added));
        EXPECT_EQ(added->cfmt.packed.id, 0);
        EXPECT_EQ(added->ctid, nullptr);
        EXPECT_EQ(added->lead, nullptr);
        EXPECT_EQ(added->info, nullptr);
        EXPECT_EQ(added->flags, 0u);
        EXPECT_EQ(added->alignX, 0);
    }
    // The first line has nothing to inherit from.
    ASSERT_EQ(InsertDeleteLines(rec, 0, 1, INSDEL_BEFORE), 1);
    // The line now pushed down to 1 still has paragraph P_BODY2, cell 1 and y 10, so the zeros
    // show that a new first line takes nothing from the line after it either.
    EXPECT_EQ(Line(0)->para, 0);
    EXPECT_EQ(Line(0)->cell, 0);
    EXPECT_EQ(Line(0)->y, 0);
}

TEST_F(LineTable, InsertAndDeleteLines) {
    // The shift begins after the given line for 'A', and one line earlier for 'B'. A delete shifts
    // numbers after the first deleted line, so a section number equal to that line stays. The
    // dirty mark drops to the first new line on insert, and to the line before the deleted ones on
    // delete, but not below 0.
    struct Case {
        int line, count, code;
        int result;
        std::vector<std::string> after;
        std::vector<std::pair<int, int>> shifts;
        int firstDirty;
    } cases[] = {
        {1, 2, 'A', 1, {"a", "b", "", "", "c"}, {{1, 2}}, 2},
        {2, 1, 'A', 1, {"a", "b", "c", ""}, {{2, 1}}, 3},
        {1, 2, 'B', 1, {"a", "", "", "b", "c"}, {{0, 2}}, 1},
        {0, 1, 'B', 1, {"", "a", "b", "c"}, {{-1, 1}}, 0},
        {3, 1, 'B', 1, {"a", "b", "c", ""}, {{2, 1}}, 3},  // before the end appends
        {3, 1, 'A', 0, {"a", "b", "c"}, {}, 1000},
        {-1, 1, 'A', 0, {"a", "b", "c"}, {}, 1000},
        {4, 1, 'B', 0, {"a", "b", "c"}, {}, 1000},
        {-1, 1, 'B', 0, {"a", "b", "c"}, {}, 1000},
        {1, 0, 'A', 0, {"a", "b", "c"}, {}, 1000},
        {1, -2, 'B', 0, {"a", "b", "c"}, {}, 1000},
        {1, 1, 'D', 1, {"a", "c"}, {{1, -1}}, 0},
        {2, 1, 'D', 1, {"a", "b"}, {{2, -1}}, 1},
        {1, 5, 'D', 1, {"a"}, {{1, -2}}, 0},  // the count is cut to the lines there are
        {0, 3, 'D', 1, {""}, {{0, -3}}, 0},   // never below 0, and one empty line stays
        {3, 1, 'D', 0, {"a", "b", "c"}, {}, 1000},
        {-1, 2, 'D', 0, {"a", "b", "c"}, {}, 1000},
        {0, 0, 'D', 0, {"a", "b", "c"}, {}, 1000},
        {1, 1, 'X', 1, {"a", "c"}, {{1, -1}}, 0},  // any other code deletes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << char(c.code) << " line " << c.line << " count " << c.count);
        SetLines({"a", "b", "c"});
        // Made after SetLines, whose own inserts and deletes would otherwise move the probes.
        SectProbe probe(rec);
        // 1000 is above every line used here, so a call that changes nothing leaves it visible.
        // SetLines may have lowered it.
        rec->firstDirtyLine = 1000;
        EXPECT_EQ(InsertDeleteLines(rec, c.line, c.count, c.code), c.result);
        EXPECT_EQ(Texts(rec), c.after);
        EXPECT_EQ(probe.Shifts(), c.shifts);
        EXPECT_EQ(rec->firstDirtyLine, c.firstDirty);
        // Closing slots must null the ones left over at the end. A stale pointer there would name
        // a record that is already pooled or in use elsewhere. The bound includes the spare slot.
        for (int i = rec->totalLines; i <= rec->lineCapacity; ++i) ASSERT_EQ(rec->lineTable[i], nullptr) << i;
    }
}

TEST_F(LineTable, OpeningLinesGrowsAFullTable) {
    std::vector<std::string> lines(200, "t");
    SetLines(lines);
    ASSERT_EQ(rec->lineCapacity, 200);
    rec->maxLinesLimit = 200;
    // All 200 slots are in use, so even one more line needs a bigger table, which the limit of 200
    // refuses. The line count must not change.
    EXPECT_EQ(InsertDeleteLines(rec, 10, 1, INSDEL_AFTER), 0) << "the limit stops the growth";
    EXPECT_EQ(rec->totalLines, 200);
    rec->paintState |= PSTATE_NO_LINE_LIMIT;
    EXPECT_EQ(InsertDeleteLines(rec, 10, 3, INSDEL_BEFORE), 1);
    EXPECT_EQ(rec->totalLines, 203);
    EXPECT_EQ(rec->lineCapacity, 250);
    EXPECT_EQ(Text(13), "t");
    EXPECT_EQ(Text(12), "");
}

TEST_F(LineTable, AFailedRecordClosesTheOpenedSlots) {
    SetLines({"a", "b", "c"});
    // A pooled record would be handed out without an allocation. With the pool empty each new
    // record costs one, so the fault set for the third allocation hits the third record.
    for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
    rec->freeLineCount = 0;
    SectProbe probe(rec);
    rec->firstDirtyLine = 1000;
    SetAllocFault(ALLOC_MEM, 3, -1);  // the third new record cannot be had
    EXPECT_EQ(InsertDeleteLines(rec, 0, 4, INSDEL_AFTER), 0);
    // The insert is all or nothing: two of the four records existed when the third failed, yet no
    // line, section number or dirty mark may show it.
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(probe.Shifts().empty());
    EXPECT_EQ(rec->firstDirtyLine, 1000);
    EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
    EXPECT_EQ(LastRoutine(), "AllocLinePtr");
    for (int i = rec->totalLines; i <= rec->lineCapacity; ++i) ASSERT_EQ(rec->lineTable[i], nullptr);
    EXPECT_EQ(rec->freeLineCount, 2) << "the two records made are pooled";
}

TEST_F(LineTable, PoolKeeps150RecordsAndHandsOutTheLastOne) {
    std::vector<std::string> lines(152, "p");
    SetLines(lines);
    // Starts the pool from zero, so that its final count comes from the 151 deleted lines alone.
    for (int i = 0; i < rec->freeLineCount; ++i) MemFree(rec->freeLineRecords[i]);
    rec->freeLineCount = 0;
    int live = AllocLiveBlocks(ALLOC_MEM);
    EXPECT_EQ(InsertDeleteLines(rec, 1, 151, INSDEL_DELETE), 1);
    EXPECT_EQ(rec->freeLineCount, LINE_POOL_SIZE);
    // 150 of the 151 records go to the pool and stay live; only the one that finds it full is
    // given back to the allocator.
    EXPECT_EQ(AllocLiveBlocks(ALLOC_MEM), live - 1) << "the 151st record is freed, not pooled";
    LineRecord* last = rec->freeLineRecords[LINE_POOL_SIZE - 1];
    ASSERT_EQ(InsertDeleteLines(rec, 0, 1, INSDEL_AFTER), 1);
    // The pool works as a stack: the record put in last comes out first, and the live count does
    // not change because nothing is allocated.
    EXPECT_EQ(rec->lineTable[1], last);
    EXPECT_EQ(rec->freeLineCount, LINE_POOL_SIZE - 1);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_MEM), live - 1);
}

TEST_F(LineTable, DeletingEveryLineLeavesOneEmptyLineAndNoBlocks) {
    int s = AllocLiveBlocks(ALLOC_S);
    SetLines({"one", "two", "three"});
    for (int i = 0; i < 3; ++i) {
        // Values other than 0 on every line, so that the zeros checked after the delete can only
        // come from a line set up afresh.
        Line(i)->para = P_BODY2;
        Line(i)->cell = 2;
        Line(i)->paraFrame = 1;
    }
    uint16_t tags[] = {0, 4, 0};
    ASSERT_EQ(PutLineChars(rec, 1, 0, 3, nullptr, nullptr, nullptr, tags), 1);
    // Alternating ids cannot be packed into one, so this line needs an id array of its own, which
    // the delete must free too.
    SetIds(2, {1, 2, 1, 2, 1});
    ASSERT_EQ(AllocLineInfoBuf(rec, 0), 1);
    EXPECT_GT(AllocLiveBlocks(ALLOC_S), s);
    EXPECT_EQ(InsertDeleteLines(rec, 0, 3, INSDEL_DELETE), 1);
    EXPECT_EQ(rec->totalLines, 1);
    EXPECT_EQ(Line(0)->len, 0);
    EXPECT_EQ(Line(0)->para, 0);
    EXPECT_EQ(Line(0)->cell, 0);
    EXPECT_EQ(Line(0)->paraFrame, 0);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_S), s) << "text and arrays are freed with their lines";
    EXPECT_EQ(rec->sectionsDirty, 0);
}

TEST_F(LineTable, ReleasingASectionBreakLineMarksTheSections) {
    SetLines({"a", "\x14", "b"});
    LineInfo* info = AllocLineInfo(rec, 1);
    ASSERT_NE(info, nullptr);
    // SetLines stores only text, so the section break flag is set by hand.
    info->flags = LINFO_SECTION_BREAK;
    // FreeLine empties the slot but does not close it: totalLines stays 3 and slot 0 is null until
    // InitLine fills it again below. InsertDeleteLines runs only after that.
    FreeLine(rec, 0);  // no section break: nothing marked
    EXPECT_EQ(rec->sectionsDirty, 0);
    EXPECT_EQ(rec->lineTable[0], nullptr);
    FreeLine(rec, 0);  // an empty slot is ignored
    ASSERT_EQ(InitLine(rec, 0), 1);
    EXPECT_EQ(InsertDeleteLines(rec, 1, 1, INSDEL_DELETE), 1);
    EXPECT_EQ(rec->sectionsDirty, 1);
    EXPECT_EQ(rec->sectionsChanged, 1);
}

TEST_F(LineTable, MarkerLines) {
    // An id of -1 means "not given": the paragraph and cell then come from the line before the
    // marker. The paragraph is taken from the next line instead when the inherited one is a header
    // or footer and the next is of another kind. An id that is given wins, and cell 0 counts as
    // given.
    struct Case {
        int inheritedPara, nextPara;
        bool atEnd;
        int character, paraId, cellId;
        int wantPara, wantCell;
        bool paraEnd;
    } cases[] = {
        {P_HEADER, P_BODY, false, CHAR_PAGE_BREAK, -1, -1, P_BODY, 1, false},  // crosses out of the header
        {P_HEADER, P_HEADER, false, CHAR_PAGE_BREAK, -1, -1, P_HEADER, 1, false},
        {P_BODY, P_BODY2, false, CHAR_PAGE_BREAK, -1, -1, P_BODY, 1, false},  // same kind: inherited
        {P_FOOTER, P_HEADER, false, CHAR_PAGE_BREAK, -1, -1, P_HEADER, 1, false},
        {P_HEADER, P_BODY, true, CHAR_PAGE_BREAK, -1, -1, P_HEADER, 1, false},  // no next line
        {P_HEADER, P_BODY, false, CHAR_PAGE_BREAK, P_FOOTER, 2, P_FOOTER, 2, false},
        {P_BODY, P_BODY, false, CHAR_PARA, -1, 0, P_BODY, 0, true},
        {P_BODY, P_BODY, false, CHAR_CELL_END, -1, -1, P_BODY, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inheritedPara << " " << c.nextPara << " char " << c.character);
        SetLines({"before", "after"});
        // The marker goes in before line at. With two lines, 2 is one past the end, so the marker
        // is appended and there is no next line to compare with.
        int at = c.atEnd ? 2 : 1;
        Line(at - 1)->para = c.inheritedPara;
        Line(at - 1)->cell = 1;
        if (!c.atEnd) Line(at)->para = c.nextPara;
        ASSERT_EQ(InsertMarkerLine(rec, at, c.character, F_BOLD, c.paraId, LINFO_PAGE_BREAK, c.cellId), 1);
        const LineRecord* marker = Line(at);
        EXPECT_EQ(Text(at), std::string(1, char(c.character)));
        // The text is terminated although len is 1 and does not count the terminator.
        EXPECT_EQ(marker->text[1], '\0');
        EXPECT_TRUE(IsPackedFormat(marker));
        EXPECT_EQ(GetCharFormatId(rec, at, 0), F_BOLD);
        EXPECT_EQ(marker->para, c.wantPara);
        EXPECT_EQ(marker->cell, c.wantCell);
        EXPECT_EQ((marker->flags & LFLAG_PARA_END) != 0, c.paraEnd);
        EXPECT_TRUE(HasLineInfoFlag(rec, at, LINFO_PAGE_BREAK));
        EXPECT_EQ(rec->totalLines, 3);
    }
}

TEST_F(LineTable, MarkerLineFailures) {
    SetLines({"a", "b"});
    // The table has 200 slots, so this is not a matter of room: the limit alone stops the third
    // line, and InsertMarkerLine reports it under its own name.
    rec->maxLinesLimit = 2;
    EXPECT_EQ(InsertMarkerLine(rec, 1, CHAR_PAGE_BREAK, 0, -1, 0, -1), 0);
    EXPECT_EQ(gLastMessageId, MSG_MAX_LINES_EXCEEDED);
    EXPECT_EQ(LastRoutine(), "InsertMarkerLine");
    EXPECT_EQ(rec->totalLines, 2);
    rec->maxLinesLimit = 0;

    // No text for the marker: its slot is closed again.
    SetAllocFault(ALLOC_S, 1, -1);
    EXPECT_EQ(InsertMarkerLine(rec, 1, CHAR_PAGE_BREAK, 0, -1, LINFO_PAGE_BREAK, -1), 0);
    EXPECT_EQ(LastRoutine(), "LineAlloc");
    EXPECT_EQ(Texts(rec), (std::vector<std::string>{"a", "b"}));
    ClearAllocFaults();

    // No room for the line information: the marker stands without it.
    SetAllocFault(ALLOC_MEM, 0, int(sizeof(LineInfo)));
    // The fault is chosen by size because line records come from the same allocator family and
    // must still succeed here.
    EXPECT_EQ(InsertMarkerLine(rec, 1, CHAR_COLUMN_BREAK, 0, -1, LINFO_COLUMN_BREAK, -1), 1);
    EXPECT_EQ(Text(1), "\x16");
    EXPECT_EQ(Line(1)->info, nullptr);
    ClearAllocFaults();
    EXPECT_EQ(InsertMarkerLine(rec, 0, CHAR_PAGE_BREAK, 0, -1, 0, -1), 1);
    EXPECT_EQ(Line(0)->info, nullptr) << "no flags, no record";
}

TEST_F(LineTable, LineInfoRecords) {
    SetLines({"abcd", ""});
    // A line without an information record has no flags, whatever the mask.
    EXPECT_EQ(HasLineInfoFlag(rec, 0, ~0u), 0);
    LineInfo* info = AllocLineInfo(rec, 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->flags, 0u);
    EXPECT_EQ(info->tabWidth[LINE_TAB_WIDTHS - 1], 0);
    EXPECT_EQ(info->charFlags, nullptr);
    info->flags = LINFO_CELL_END | LINFO_JUSTIFIED;
    EXPECT_EQ(HasLineInfoFlag(rec, 0, LINFO_CELL_END), 1);
    EXPECT_EQ(HasLineInfoFlag(rec, 0, LINFO_ROW_END), 0);
    EXPECT_EQ(HasLineInfoFlag(rec, 5, LINFO_CELL_END), 0);
    ASSERT_EQ(AllocLineInfoBuf(rec, 0), 1);
    EXPECT_EQ(Line(0)->info, info) << "an existing record is kept";
    EXPECT_EQ(info->charFlagCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(info->charFlags[i], 0);
    // The first buffer must be freed on replacement, or the block counts in TearDown will not
    // match.
    ASSERT_EQ(AllocLineInfoBuf(rec, 0), 1);  // a second buffer replaces the first
    // An empty line gets a record and a count of 0; that is success, not failure.
    ASSERT_EQ(AllocLineInfoBuf(rec, 1), 1);
    EXPECT_EQ(Line(1)->info->charFlagCount, 0);
    FreeLineInfo(rec, 0);
    EXPECT_EQ(Line(0)->info, nullptr);
    // Freeing twice is allowed: the second call finds no record.
    FreeLineInfo(rec, 0);
    EXPECT_EQ(AllocLineInfo(rec, 9), nullptr);
    EXPECT_EQ(AllocLineInfoBuf(rec, -1), 0);

    SetAllocFault(ALLOC_MEM, 2, -1);  // the record, then no buffer
    EXPECT_EQ(AllocLineInfoBuf(rec, 0), 0);
    EXPECT_EQ(Line(0)->info, nullptr) << "a record made for the buffer goes with it";
}

TEST_F(LineTable, ParagraphEndCharacters) {
    // The first two are the record's own paraChar and cellChar; the others are found in its
    // breakChars list, which the fixture fills.
    const int ends[] = {CHAR_PARA, CHAR_CELL_END, 12, 20, 22, 18, 17, 16, 25, 26};
    for (int ch : ends) EXPECT_EQ(IsParaEndChar(rec, ch), 1) << ch;
    // 0 is the list's terminator, not a break character: text may hold it.
    for (int ch : {0, 9, int('a'), 15, 24, 182}) EXPECT_EQ(IsParaEndChar(rec, ch), 0) << ch;

    SetLines({"ab\x15", "ab", "", "\x0C", "x\x13"});
    // Only the last character decides, so an empty line ends no paragraph, and neither does a line
    // number outside the table.
    const int want[] = {1, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(LineEndsParagraph(rec, i), want[i]) << i;
    EXPECT_EQ(LineEndsParagraph(rec, 5), 0);
    EXPECT_EQ(LineEndsParagraph(rec, -1), 0);
}

TEST_F(LineTable, RangesWithParagraphAndCellEnds) {
    SetLines({"a\x15", "b", "c\x15", "d\x13"});
    EXPECT_EQ(RangeHasParaChar(rec, 1, 0, 1, 1), 1) << "no block: always";
    EXPECT_EQ(RangeHasCellChar(rec, 1, 0, 1, 1), 1);
    // Until now hilightType was 0, as the fixture's new record leaves it. From here on the text is
    // really searched.
    rec->hilightType = SEL_CHAR_BLOCK;
    // lastCol is exclusive and limits only the last line; lines before it are searched whole. In
    // "c\x15" the mark is at column 1, so a lastCol of 1 misses it and 2 finds it. A lastCol past
    // the end of the line is harmless.
    struct Case {
        int firstLine, lastLine, lastCol, para, cell;
    } cases[] = {
        {0, 1, 1, 1, 0},  // a whole first line counts
        {1, 2, 1, 0, 0},  // the last line's mark is at column 1, not before it
        {1, 2, 2, 1, 0},
        {1, 1, 9, 0, 0},
        {2, 3, 1, 1, 0},
        {3, 3, 2, 0, 1},
        {3, 3, 1, 0, 0},
        {2, 9, 9, 1, 1},  // lines past the end are not looked at
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstLine << ".." << c.lastLine << ":" << c.lastCol);
        // The first column plays no part in the answer, so 77 and -5, which fit no line here, must
        // not change it.
        EXPECT_EQ(RangeHasParaChar(rec, c.firstLine, 77, c.lastLine, c.lastCol), c.para);
        EXPECT_EQ(RangeHasCellChar(rec, c.firstLine, -5, c.lastLine, c.lastCol), c.cell);
    }
}

}  // namespace
