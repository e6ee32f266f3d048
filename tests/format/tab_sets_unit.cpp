/*
 * Exercises tab stops, from the shared table of sets up to the calls that change them. A line
 * reaches its stops in two steps: its paragraph record names a set by id, and the id picks the set
 * from the table. The helpers follow that path in both directions, storing a set and giving its id
 * to paragraphs, or reading the positions back from a line. The full-table tests depend on which
 * of those links still hold a set; the later ones drive the setting, clearing, dialog and ruler
 * calls.
 */
#include "tests/format/format_fixture.h"

namespace {

using TabTable = FormatUnit;
using TabStops = FormatUnit;

// The set starts zeroed, so leaders are 0, and one type serves for all stops. The list must fit
// the arrays of TabSet, since each position is written to its own entry.
TabSet Stops(const std::vector<int>& positions, int type = TAB_LEFT) {
    TabSet set = {};
    set.count = int(positions.size());
    for (int i = 0; i < set.count; ++i) {
        set.pos[i] = positions[i];
        set.type[i] = type;
    }
    return set;
}

// Copies just the first count entries, so leftovers beyond the count cannot disturb a comparison.
std::vector<int> Positions(const TabSet* set) { return std::vector<int>(set->pos, set->pos + set->count); }

class TabStopsTest : public FormatUnit {
protected:
    std::vector<int> LineStops(int line) { return Positions(TabSetOf(rec, Para(line).tabId)); }
    // Replaces whatever set the lines had, so a loop over cases can call it to start afresh each
    // time.
    void GiveStops(int first, int last, const std::vector<int>& positions) {
        TabSet set = Stops(positions);
        int tabId = FindOrAddTabId(rec, 0, &set);
        SetPara(first, last, [&](ParaFormat& p) { p.tabId = tabId; });
    }
};

// ---- The find-or-add table.

TEST_F(TabTable, EqualSetsShareAnIdAndTheEmptySetIsZero) {
    TabSet empty = {};
    empty.pos[3] = 99;  // entries beyond the count are not compared
    EXPECT_EQ(FindOrAddTabId(rec, 5, &empty), 0);
    TabSet a = Stops({720, 1440});
    int id = FindOrAddTabId(rec, 0, &a);
    EXPECT_EQ(id, 1);
    a.pos[5] = 1234;
    EXPECT_EQ(FindOrAddTabId(rec, 0, &a), id);
    // Entry 1 lies inside the count of 2, so this makes a different set, unlike the write to
    // pos[5] above.
    a.leader[1] = TAB_LEADER_DOTS;
    EXPECT_EQ(FindOrAddTabId(rec, 0, &a), 2) << "the leader counts";
    EXPECT_EQ(rec->tabCount, 3);
}

TEST_F(TabTable, AFullTableTakesAnEmptiedSetThenReclaimsOne) {
    // Id 0 is the empty set, so new ids start at 1. Each position is a different multiple of 10,
    // which keeps two sets from sharing an id.
    for (int i = 1; i < TAB_TABLE_SIZE; ++i) {
        TabSet set = Stops({i * 10});
        ASSERT_EQ(FindOrAddTabId(rec, 0, &set), i);
    }
    EXPECT_EQ(rec->tabCount, TAB_TABLE_SIZE);
    rec->tabTable[17].count = 0;
    // 5 is no multiple of 10, so the set cannot be found in the table and has to take a slot.
    TabSet next = Stops({5});
    EXPECT_EQ(FindOrAddTabId(rec, 0, &next), 17) << "the first emptied id";

    // Nothing empty: the sets that only unused paragraph records name are
    // taken back.  Records that undo steps keep, and the sets of styles, stay.
    SetLines({"a\x15", "b\x15", "c\x15"});
    int usedByLine = SetPara(0, 0, [](ParaFormat& p) { p.tabId = 1; });
    int heldByUndo = SetPara(1, 1, [](ParaFormat& p) { p.tabId = 2; });
    LineAt(rec, 1)->para = 0;  // only the undo step refers to it now
    HoldParaIdsInUndo(0, {heldByUndo});
    // The record is added to the table but given to no line, so it names set 3 while nothing
    // refers to it.
    int unused = FindOrAddPara(rec, 0, [] {
        ParaFormat p = {};
        p.flags = PFLAG_LEFT;
        p.bkColor = COLOR_NONE;
        p.tabId = 3;
        return p;
    }());
    rec->styleTable[0].tabId = 4;
    for (int i = 5; i < TAB_TABLE_SIZE; ++i) {
        // every other set is named by a paragraph record that a line uses
        int id = SetPara(2, 2, [&](ParaFormat& p) { p.tabId = i; });
        (void)id;
    }
    // The last loop left line 2 on the record of set 299: sets 5..298 are now
    // named only by records no line uses, set 3 by the unused record.
    TabSet fresh = Stops({7777});
    int got = FindOrAddTabId(rec, 0, &fresh);
    EXPECT_EQ(got, 3) << "1 is the line's, 2 the undo step's, 3 free once its record let go";
    // Set 3 now holds 7777. A record still naming 3 would pick up that stop in place of its old
    // one at 30.
    EXPECT_EQ(rec->paraTable[unused].tabId, 0) << "the unused record let go of its set";
    EXPECT_EQ(rec->paraTable[heldByUndo].tabId, 2) << "a record an undo step keeps is left alone";
    EXPECT_EQ(rec->paraTable[usedByLine].tabId, 1);
    EXPECT_EQ(Positions(&rec->tabTable[3]), std::vector<int>{7777});
}

TEST_F(TabTable, StylesKeepTheirSetsAndAFullTableReports115) {
    for (int i = 1; i < TAB_TABLE_SIZE; ++i) {
        TabSet set = Stops({i * 10});
        FindOrAddTabId(rec, 0, &set);
    }
    // Every set named by a style or by the line's record: nothing to reclaim.
    for (int i = 1; i < TAB_TABLE_SIZE; ++i) {
        // Each set gets a style of its own, so the reclaiming seen in the test above finds nothing
        // to free.
        int slot = AllocStyleSlot(rec);
        ASSERT_GE(slot, 0);
        rec->styleTable[slot].inUse = 1;
        rec->styleTable[slot].tabId = i;
    }
    TabSet fresh = Stops({7777});
    EXPECT_EQ(FindOrAddTabId(rec, 42, &fresh), 42) << "the hint";
    EXPECT_EQ(LastMessage(), MSG_TAB_TABLE_FULL);
    EXPECT_EQ(LastRoutine(), "");
    for (int i = 1; i < TAB_TABLE_SIZE; ++i) EXPECT_EQ(rec->tabTable[i].count, 1) << i;
}

// ---- Stops over the selected paragraphs.

TEST_F(TabStopsTest, ANewStopReplacesOneWithin30Twips) {
    SetLines({"x\x15"});
    struct Case {
        int position;
        std::vector<int> expected;
    } cases[] = {
        {1450, {720, 1450, 2160}},        // 10 right of 1440 replaces it
        {1470, {720, 1470, 2160}},        // 30 away still replaces
        {1480, {720, 1440, 1480, 2160}},  // 40 away: a new stop after it
        {1410, {720, 1410, 2160}},        // 30 left of it replaces
        {100, {100, 720, 1440, 2160}},   {3000, {720, 1440, 2160, 3000}},
    };
    for (const auto& c : cases) {
        GiveStops(0, 0, {720, 1440, 2160});
        EXPECT_EQ(VyrSetTab(window, TAB_RIGHT, c.position, TAB_LEADER_DOTS, 0), 1);
        EXPECT_EQ(LineStops(0), c.expected) << c.position;
    }
    const TabSet* set = TabSetOf(rec, Para(0).tabId);
    EXPECT_EQ(set->type[3], TAB_RIGHT);
    EXPECT_EQ(set->leader[3], TAB_LEADER_DOTS);
    EXPECT_EQ(Steps().back().kind, UNDO_PARA);
}

TEST_F(TabStopsTest, TypesOutsideTheKindsAreLeftStops) {
    SetLines({"x\x15"});
    EXPECT_EQ(SetTab(window, 9, 500, 0), 1);
    EXPECT_EQ(TabSetOf(rec, Para(0).tabId)->type[0], TAB_LEFT);
}

TEST_F(TabStopsTest, AFullSetRefusesEvenAReplacement) {
    SetLines({"a\x15", "b\x15"});
    std::vector<int> twenty;
    // The stops run from 200 to 4000, so 400 below is already one of them. Replacing it would not
    // raise the count, yet the full set refuses it.
    for (int i = 1; i <= 20; ++i) twenty.push_back(i * 200);
    GiveStops(0, 1, twenty);
    SelectLines(0, 1);
    EXPECT_EQ(VyrSetTab(window, TAB_LEFT, 400, 0, 0), 0);
    EXPECT_EQ(LastMessage(), MSG_TAB_STOPS_FULL);
    EXPECT_EQ(LastRoutine(), "Set Tab");
    EXPECT_EQ(LineStops(0), twenty);
    EXPECT_EQ(LineStops(1), twenty);
}

// The limit itself is out of reach: 1480 is 40 from 1440 and clears it, 1485 is exactly 45 away
// and clears nothing. The call returns 1 either way, so its result does not tell whether a stop
// was removed.
TEST_F(TabStopsTest, ClearingRemovesStopsCloserThan45Twips) {
    SetLines({"x\x15"});
    struct Case {
        int position;
        std::vector<int> expected;
    } cases[] = {{1480, {720, 2160}}, {1485, {720, 1440, 2160}}, {1490, {720, 1440, 2160}}, {-10, {720, 1440, 2160}}};
    for (const auto& c : cases) {
        GiveStops(0, 0, {720, 1440, 2160});
        EXPECT_EQ(ClearTab(window, c.position, 0), 1);
        EXPECT_EQ(LineStops(0), c.expected) << c.position;
    }
    GiveStops(0, 0, {720});
    rec->firstDirtyLine = 7;
    ClearTab(window, 720, 0);
    EXPECT_EQ(Para(0).tabId, 0) << "an emptied set is id 0";
    EXPECT_EQ(rec->firstDirtyLine, 7) << "clearing leaves the pagination mark";
}

// Equal stops give both lines one set, and as the rest of their formats agree too, one paragraph
// record.
TEST_F(TabStopsTest, ParagraphsWithEqualStopsShareASet) {
    SetLines({"a\x15", "b\x15"});
    SelectLines(0, 1);
    VyrSetTab(window, TAB_CENTER, 1000, 0, 0);
    EXPECT_EQ(Para(0).tabId, Para(1).tabId);
    EXPECT_EQ(ParaId(0), ParaId(1));
    EXPECT_EQ(ClearAllTabs(window, 0), 1);
    EXPECT_EQ(Para(0).tabId, 0);
    EXPECT_EQ(Para(1).tabId, 0);
}

// A null pointer or a count outside 0 to MAX_TAB_STOPS gives -1, while a count of 0 is valid and
// gives id 0. The final tabCount of 2 shows that refused sets were not stored.
TEST_F(TabStopsTest, HostSetsAreCheckedBeforeUse) {
    TabSet set = Stops({100, 200});
    EXPECT_EQ(VyrCreateTabId(window, &set), 1);
    EXPECT_EQ(VyrCreateTabId(window, &set), 1);
    EXPECT_EQ(VyrCreateTabId(window, nullptr), -1);
    set.count = MAX_TAB_STOPS + 1;
    EXPECT_EQ(VyrCreateTabId(window, &set), -1);
    set.count = -1;
    EXPECT_EQ(VyrCreateTabId(window, &set), -1);
    set.count = 0;
    EXPECT_EQ(VyrCreateTabId(window, &set), 0);
    EXPECT_EQ(rec->tabCount, 2);
}

TEST_F(TabStopsTest, GettingAStopOfALine) {
    SetLines({"a\x15", "b\x15"});
    TabSet set = Stops({300, 600});
    set.type[1] = TAB_DECIMAL;
    set.leader[1] = 200;  // above 127: comes back unsigned
    int tabId = FindOrAddTabId(rec, 0, &set);
    SetPara(1, 1, [&](ParaFormat& p) { p.tabId = tabId; });
    int pos = -1, type = -1, leader = -1;
    // Index -1 asks for the count alone. Other indexes are 0-based and must be below the count: of
    // two stops, 1 is the one at 600 and 2 fails.
    EXPECT_EQ(VyrGetTabStop(window, 1, -1, &pos, &type, &leader), 2);
    EXPECT_EQ(pos, -1) << "the count only";
    EXPECT_EQ(VyrGetTabStop(window, 1, 1, &pos, &type, &leader), 2);
    EXPECT_EQ(pos, 600);
    EXPECT_EQ(type, TAB_DECIMAL);
    EXPECT_EQ(leader, 200);
    EXPECT_EQ(VyrGetTabStop(window, 1, 2, &pos, nullptr, nullptr), -1);
    EXPECT_EQ(VyrGetTabStop(window, 2, -1, nullptr, nullptr, nullptr), -1);
    rec->curLine = 0;
    // Line -1 means the current line. It has no stops, which gives 0 and not the -1 of a failed
    // call.
    EXPECT_EQ(VyrGetTabStop(window, -1, -1, nullptr, nullptr, nullptr), 0);
    // Without word wrap the calls are refused: those returning a count or an id give -1, those
    // changing stops give 0.
    rec->wordWrap = 0;
    EXPECT_EQ(VyrGetTabStop(window, 1, -1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(VyrCreateTabId(window, &set), -1);
    EXPECT_EQ(VyrSetTab(window, 0, 100, 0, 0), 0);
    EXPECT_EQ(ClearTab(window, 100, 0), 0);
    EXPECT_EQ(ClearAllTabs(window, 0), 0);
    rec->wordWrap = 1;
}

TEST_F(TabStopsTest, TheDialogsGiveTheStop) {
    SetLines({"x\x15"});
    CannedDialog dialog;
    dialog.install();
    EXPECT_EQ(VyrSetTab(window, 0, -1, 0, 0), 0) << "cancelled";
    EXPECT_EQ(Para(0).tabId, 0);
    dialog.result = 1;
    dialog.fill = [](InstanceRecord* r) {
        // The dialog answers through these fields: position, type and leader. They win over the
        // type and leader passed to the call.
        r->dlgValue1 = 1440;
        r->dlgValue2 = TAB_CENTER;
        r->dlgValue3 = TAB_LEADER_UNDERLINE;
    };
    EXPECT_EQ(VyrSetTab(window, 0, -1, 0, 0), 1);
    const TabSet* set = TabSetOf(rec, Para(0).tabId);
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->pos[0], 1440);
    EXPECT_EQ(set->type[0], TAB_CENTER);
    EXPECT_EQ(set->leader[0], TAB_LEADER_UNDERLINE);

    GiveStops(0, 0, {720, 1440});
    CannedDialog clear;
    clear.install();
    clear.result = -1;
    // The dialog's result is the 0-based index of the stop to clear, so 1 removes 1440. With -1 or
    // an index past the set nothing is removed, and the function still returns 1.
    EXPECT_EQ(RunClearTabDialog(rec), 1);
    EXPECT_EQ(LineStops(0), (std::vector<int>{720, 1440}));
    clear.result = 1;
    EXPECT_EQ(RunClearTabDialog(rec), 1);
    EXPECT_EQ(clear.asked.back(), "ClearTabParam");
    EXPECT_EQ(LineStops(0), std::vector<int>{720});
    clear.result = 5;  // an index the set does not have
    EXPECT_EQ(RunClearTabDialog(rec), 1);
    EXPECT_EQ(LineStops(0), std::vector<int>{720});
}

TEST_F(TabStopsTest, RulerClicksSetOrClearAStop) {
    SetLines({"x\x15"});
    // At 96 pixels to the inch a pixel is 1440 / 96 = 15 twips, which gives the positions below:
    // 192 is 2880, and 98 is 1470.
    rec->resX = 96;
    rec->winOrgX = 0;
    rec->snapToGrid = 0;
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as held. Shift with the left button sets a centred stop; it is
    // released before the next click, which would otherwise see it too.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    RulerClickTab(rec, WM_LBUTTONDOWN, 96);  // one inch
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    const TabSet* set = TabSetOf(rec, Para(0).tabId);
    ASSERT_EQ(set->count, 1);
    EXPECT_EQ(set->pos[0], 1440);
    EXPECT_EQ(set->type[0], TAB_CENTER);

    RulerClickTab(rec, WM_RBUTTONDOWN, 192);
    EXPECT_EQ(TabSetOf(rec, Para(0).tabId)->type[1], TAB_RIGHT);
    RulerClickTab(rec, WM_LBUTTONDOWN, 98);  // 30 twips off the first stop: clears it
    EXPECT_EQ(LineStops(0), std::vector<int>{2880});
    RulerClickTab(rec, WM_LBUTTONDOWN, -20);
    EXPECT_EQ(LineStops(0), std::vector<int>{2880}) << "no stop at the very left";

    rec->snapToGrid = 1;
    RulerClickTab(rec, WM_LBUTTONDOWN, 50);  // 750 twips: snapped to 720
    EXPECT_EQ(LineStops(0), (std::vector<int>{720, 2880}));

    rec->editStyle = 1;  // a character style: the ruler only beeps
    rec->editingStyle = 0;
    // 300 pixels would be 4500 twips, far from both stops, so a stop set here would show in the
    // list.
    RulerClickTab(rec, WM_LBUTTONDOWN, 300);
    EXPECT_EQ(LineStops(0), (std::vector<int>{720, 2880}));
    rec->editStyle = -1;
}

TEST_F(TabStopsTest, AnEditedParagraphStyleTakesTheStops) {
    SetLines({"x\x15"});
    ASSERT_GE(VyrEditStyle(window, 1, "Tabbed", 1, STYLE_PARA, 0), 0);
    // Drops whatever opening the style recorded, so the empty list below speaks for the tab call
    // alone.
    ClearRecordedUndoSteps();
    EXPECT_EQ(VyrSetTab(window, TAB_LEFT, 500, 0, 0), 1);
    StyleEntry* style = StyleAt(rec, rec->editStyle);
    EXPECT_EQ(Positions(TabSetOf(rec, style->tabId)), std::vector<int>{500});
    EXPECT_EQ(Para(0).tabId, 0) << "the text is unchanged";
    EXPECT_TRUE(Steps().empty()) << "no undo step while a style is edited";
    EXPECT_GE(CallCount("DrawRuler"), 1);
    EXPECT_EQ(ClearAllTabs(window, 0), 1);
    EXPECT_EQ(style->tabId, 0);
}

}  // namespace
