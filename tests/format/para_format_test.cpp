// Paragraph formats, tab stops and bullets through the DLL, on the cursor's
// paragraph of a new control.

#include "tests/foundation/control_fixture.h"

namespace {

// The starting values are ones no check expects, so a field the export leaves unwritten cannot
// pass for a real 0.
struct ParaInfo {
    int left = -99, right = -99, first = -99, tabId = -99, styleId = -99, auxId = -99, shading = -99;
    DWORD pflags = 0xDEAD;
    int before = -99, after = -99, between = -99;
    DWORD flags = 0xDEAD;
};

// Each case gets its own control. `result` keeps the answer of the last VyrGetParaInfo call, so
// that a case can check it apart from the values read.
class ParaExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild();
        // A fatal failure here skips the body of the case, but TearDown still runs, which is why
        // TearDown checks the handle.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    // A number from 0 up names a line, a negative one a record: Info(-5) reads record 5. Record 0
    // can therefore be read only through a line that uses it.
    ParaInfo Info(int lineOrId = 0) {
        ParaInfo i;
        result = VYR(VyrGetParaInfo)(window, lineOrId, &i.left, &i.right, &i.first, &i.tabId, &i.styleId, &i.auxId,
                                     &i.shading, &i.pflags, &i.before, &i.after, &i.between, &i.flags);
        return i;
    }
    // Gives the cursor's paragraph exact indents, whatever the grid.
    void GiveIndents(int left, int right, int first) {
        // Id -1 with reuse 1 finds an equal record or adds one. Going through a record avoids the
        // rounding of ParaIndentTwips: a left indent of 1000 stays 1000, where the 90-twip grid
        // would give 990.
        int id =
            VYR(VyrCreateParaIdEx)(window, -1, 1, left, right, first, 0, 0, 0, 0, 0, 0, 0, 0, PFLAG_LEFT, 0, 0xFFFFFF);
        // A failed assertion leaves only this helper; the case that called it carries on.
        ASSERT_GE(id, 0);
        ASSERT_EQ(VYR(VyrSetParaId)(window, 0, 0, id), 1);
    }

    HWND window = nullptr;
    int result = 0;
};

TEST_F(ParaExports, FlagsOfTheCursorParagraph) {
    ParaInfo start = Info();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(start.flags, DWORD(PFLAG_LEFT)) << "a new document is left-aligned";
    // Centre pushes out the left bit, while PFLAG_KEEP belongs to no such group and is simply
    // added.
    EXPECT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_CENTER | PFLAG_KEEP, 1, 1), 1);
    EXPECT_EQ(Info().flags, DWORD(PFLAG_CENTER | PFLAG_KEEP));
    EXPECT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_BOX_TOP, 1, 0), 1);
    EXPECT_EQ(Info().before, 40);
    // The unticked sides of the border dialog arrive as clear bits: only the
    // top, which had a border, gives its space back.
    EXPECT_EQ(VYR(SetVyrParaFmt)(window, PFLAG_BOX_ALL, 0, 1), 1);
    EXPECT_EQ(Info().before, 0);
    EXPECT_EQ(VYR(ParaNormal)(window, 1), 1);
    EXPECT_EQ(Info().flags, DWORD(PFLAG_LEFT));
}

TEST_F(ParaExports, IndentSteps) {
    EXPECT_EQ(VYR(ParaLeftIndent)(window, 1, 0), 1);
    EXPECT_EQ(Info().left, 720);
    // The left edge moves one stop on and the first line goes back by the same 720, so it still
    // starts at 1440 - 720 = 720.
    EXPECT_EQ(VYR(ParaHangingIndent)(window, 1, 0), 1);
    ParaInfo i = Info();
    EXPECT_EQ(i.left, 1440);
    EXPECT_EQ(i.first, -720);
    EXPECT_EQ(VYR(ParaRightIndent)(window, 1, 0), 1);
    EXPECT_EQ(Info().right, 720);

    // 1000 lies between two default stops, so stepping back lands on 720 and not on 1000 - 720 =
    // 280. The right indent just adds 720, which here reaches the limit of 5760 exactly.
    GiveIndents(1000, 5040, 0);
    EXPECT_EQ(VYR(ParaLeftIndent)(window, 0, 0), 1);
    EXPECT_EQ(Info().left, 720);
    EXPECT_EQ(VYR(ParaRightIndent)(window, 1, 0), 1);
    EXPECT_EQ(Info().right, 5760);

    // The grid of a new control rounds to 90 twips.
    GiveIndents(0, 0, 0);
    // 100 / 90 and 130 / 90 both round to one grid step.
    EXPECT_EQ(VYR(ParaIndentTwips)(window, 100, 130, 0, 0), 1);
    i = Info();
    EXPECT_EQ(i.left, 90);
    EXPECT_EQ(i.right, 90);
    // The left indent is 90 by now, so the sum would not fit in an int.
    EXPECT_EQ(VYR(ParaIndentTwips)(window, 0x7FFFFFFF, 0, 0, 0), 1);
    EXPECT_EQ(Info().left, 5760) << "a huge delta is clamped, not wrapped around";
}

TEST_F(ParaExports, SpacingShadingAndSecondFlags) {
    EXPECT_EQ(VYR(VyrSetParaSpacing)(window, 9000, 120, -240, 0), 1);
    ParaInfo i = Info();
    EXPECT_EQ(i.before, 5000);
    EXPECT_EQ(i.after, 120);
    EXPECT_EQ(i.between, -240);
    EXPECT_EQ(VYR(VyrSetParaShading)(window, 12345, 0), 1);
    EXPECT_EQ(Info().shading, 10000);
    EXPECT_EQ(VYR(VyrSetPflags)(window, 0x0F, 1, 0), 0) << "no host bit";
    // The low four bits are masked off: 0x2F leaves 0x20, while 0x0F leaves nothing to set and the
    // call answers 0.
    EXPECT_EQ(VYR(VyrSetPflags)(window, 0x2F, 1, 0), 1);
    EXPECT_EQ(Info().pflags, DWORD(PFLAG2_WIDOW_ORPHAN));
    EXPECT_EQ(VYR(VyrSetParaBkColor)(window, 0, RGB(1, 2, 3), 0), 1);
}

TEST_F(ParaExports, LinesAndRecordsByNumber) {
    EXPECT_EQ(VYR(VyrSetParaAuxId)(window, 0, 10, 42), 1) << "cut to the document";
    EXPECT_EQ(Info().auxId, 42);
    EXPECT_EQ(VYR(VyrSetParaAuxId)(window, 1, 1, 43), 0) << "beyond the document";
    EXPECT_EQ(VYR(VyrSetParaAuxId)(window, 0, -1, 43), 0) << "last before first";
    EXPECT_EQ(VYR(VyrSetParaId)(window, 0, 0, 99), 0) << "no such record";

    // The create calls have no argument for the aux1 id, so it is set beforehand for the next
    // record.
    EXPECT_EQ(VYR(VyrSetNextParaAux1Id)(window, 8), 1);
    // The table holds two records at this point, 0 and the one with aux id 42. Asking for id 5
    // extends it: the record is added behind the gap as 6 and also stored as 5, so -6 is the last
    // number that answers.
    int id = VYR(VyrCreateParaIdEx)(window, 5, 0, 11, 22, 33, 0, 0, 0, 0, 0, 0, 0, 0, PFLAG_RIGHT, 0, RGB(5, 5, 5));
    EXPECT_EQ(id, 5);
    ParaInfo i = Info(-5);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(i.left, 11);
    EXPECT_EQ(i.flags, DWORD(PFLAG_RIGHT));
    EXPECT_EQ(VYR(VyrGetParaAux1Id)(window, 5), 8);
    Info(-3);
    EXPECT_EQ(result, 1) << "the records in between exist";
    Info(-6);
    EXPECT_EQ(result, 1) << "the added copy stays";
    Info(-7);
    EXPECT_EQ(result, 0);
    Info(1);
    EXPECT_EQ(result, 0) << "no line 1";
    EXPECT_EQ(VYR(VyrCreateParaId)(window, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), -1);
}

TEST_F(ParaExports, TabStops) {
    EXPECT_EQ(VYR(VyrSetTab)(window, TAB_DECIMAL, 1440, TAB_LEADER_DOTS, 0), 1);
    EXPECT_EQ(VYR(SetTab)(window, TAB_RIGHT, 2880, 1), 1);
    // SetTab takes no leader, so the replacement also loses the dots of the decimal stop.
    EXPECT_EQ(VYR(SetTab)(window, TAB_CENTER, 1460, 0), 1) << "replaces the stop 20 twips away";
    int pos = -1, type = -1, leader = -1;
    // Index -1 asks only for the count, and `pos` keeps its -1. With two stops, index 2 is already
    // out of range.
    EXPECT_EQ(VYR(VyrGetTabStop)(window, -1, -1, &pos, &type, &leader), 2);
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 0, 0, &pos, &type, &leader), 2);
    EXPECT_EQ(pos, 1460);
    EXPECT_EQ(type, TAB_CENTER);
    EXPECT_EQ(leader, TAB_LEADER_NONE);
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 0, 2, &pos, &type, &leader), -1);
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 1, -1, nullptr, nullptr, nullptr), -1);
    // The position need not match exactly: 1500 is 40 twips from the stop at 1460.
    EXPECT_EQ(VYR(ClearTab)(window, 1500, 0), 1);
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 0, -1, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(VYR(ClearAllTabs)(window, 1), 1);
    EXPECT_EQ(Info().tabId, 0);
    // The recorder must exist before the call, because position -1 opens a dialog that would
    // otherwise wait for a user.
    BoxRecorder dialog(IDCANCEL);
    EXPECT_EQ(VYR(VyrSetTab)(window, TAB_LEFT, -1, 0, 0), 0) << "cancelled";
    ASSERT_EQ(dialog.boxes().size(), 1u);
    EXPECT_EQ(dialog.boxes()[0].caption, "Set a Tab Position");
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 0, -1, nullptr, nullptr, nullptr), 0);
}

TEST_F(ParaExports, HostTabSets) {
    TabSet set = {};
    set.count = 2;
    set.pos[0] = 500;
    set.pos[1] = 1000;
    set.leader[1] = 250;
    int id = VYR(VyrCreateTabId)(window, &set);
    EXPECT_GT(id, 0);
    EXPECT_EQ(VYR(VyrCreateTabId)(window, &set), id);
    EXPECT_EQ(VYR(VyrCreateTabId)(window, nullptr), -1);
    // A count that is too high or negative gets the same -1 as a null set.
    set.count = 21;
    EXPECT_EQ(VYR(VyrCreateTabId)(window, &set), -1);
    set.count = -2;
    EXPECT_EQ(VYR(VyrCreateTabId)(window, &set), -1);

    // A tab set acts on a line only through a paragraph record that names its id.
    int para = VYR(VyrCreateParaId)(window, -1, 1, 0, 0, 0, id, 0, 0, 0, 0, 0, 0, 0, PFLAG_LEFT);
    ASSERT_EQ(VYR(VyrSetParaId)(window, 0, 0, para), 1);
    int leader = -1;
    EXPECT_EQ(VYR(VyrGetTabStop)(window, 0, 1, nullptr, nullptr, &leader), 2);
    EXPECT_EQ(leader, 250);
}

TEST_F(ParaExports, Bullets) {
    // The mark hangs in the space it makes: left 0 + 360 and first 0 - 360 put the mark at 0 and
    // the text at 360.
    EXPECT_EQ(VYR(VyrSetBullet)(window, 1, 1), 1);
    ParaInfo i = Info();
    EXPECT_EQ(i.left, 360);
    EXPECT_EQ(i.first, -360);
    EXPECT_TRUE(i.flags & PFLAG_BULLET);
    int isBullet = -1, start = -1, level = -1, type = -1, flags = -1;
    int bullet = VYR(VyrGetBulletInfo)(window, 0, -1, &isBullet, &start, &level, &type, &flags);
    EXPECT_GT(bullet, 0);
    EXPECT_EQ(isBullet, 1);
    EXPECT_EQ(type, BULLET_DOT);
    EXPECT_EQ(level, 11);

    // The shift belongs to setting PFLAG_BULLET for the first time. On a bulleted paragraph only
    // the bullet record is exchanged.
    EXPECT_EQ(VYR(VyrSetBulletEx)(window, 1, 0, 3, 2, NUMBER_LOWER_LETTERS, 0), 1);
    EXPECT_EQ(Info().left, 360) << "already bulleted: no second shift";
    bullet = VYR(VyrGetBulletInfo)(window, 0, 0, &isBullet, &start, &level, &type, &flags);
    EXPECT_EQ(isBullet, 0);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(type, NUMBER_LOWER_LETTERS);
    // These are the values the paragraph's number was made from, so the search returns the record
    // already in use.
    EXPECT_EQ(VYR(VyrCreateBulletId)(window, 0, 3, 2, NUMBER_LOWER_LETTERS), bullet);
    EXPECT_EQ(VYR(VyrCreateBulletId)(window, 0, 0, 0, NUMBER_DECIMAL), 0);
    int six = VYR(VyrCreateBulletId)(window, 1, 0, 0, BULLET_6);
    EXPECT_EQ(VYR(VyrGetBulletInfo)(window, 2, six, nullptr, nullptr, nullptr, &type, nullptr), six);
    EXPECT_EQ(type, BULLET_6);
    EXPECT_EQ(VYR(VyrSetBulletId)(window, six, 50), 0);
    EXPECT_EQ(VYR(VyrSetBulletId)(window, 60, 0), 0);

    // Removal takes the shift back: 360 - 360 and -360 + 360.
    EXPECT_EQ(VYR(VyrSetBullet)(window, 0, 1), 1);
    i = Info();
    EXPECT_EQ(i.left, 0);
    EXPECT_EQ(i.first, 0);
    EXPECT_EQ(VYR(VyrGetBulletInfo)(window, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VYR(VyrGetBulletInfo)(window, 1, 999, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(ParaExports, CommandsReachTheSetters) {
    // SendMessage returns only once the command has been handled, so the format can be read
    // straight after it.
    auto command = [&](int id) { SendMessageA(window, WM_COMMAND, WPARAM(id), 0); };
    command(657);  // Center
    EXPECT_EQ(Info().flags & PFLAG_ALIGN_MASK, PFLAG_CENTER);
    // The command toggles: on a centred paragraph it clears the bit.
    command(657);
    EXPECT_EQ(Info().flags & PFLAG_ALIGN_MASK, 0u) << "clearing the centre leaves no alignment bit";
    command(728);  // the grid off: indents as given
    EXPECT_EQ(VYR(ParaIndentTwips)(window, 100, 0, 0, 0), 1);
    EXPECT_EQ(Info().left, 100);
    // The bullet shifts from wherever the text stands, 100 + 360 = 460, and the second command
    // returns it to 100.
    command(729);  // Bullet
    ParaInfo i = Info();
    EXPECT_TRUE(i.flags & PFLAG_BULLET);
    EXPECT_EQ(i.left, 460);
    EXPECT_EQ(i.first, -360);
    command(729);
    EXPECT_FALSE(Info().flags & PFLAG_BULLET);
    EXPECT_EQ(Info().left, 100);
}

// The colour dialog is the system's own; the recorder answers it.
TEST_F(ParaExports, BackgroundColourDialog) {
    {
        // The block ends this recorder before the next one starts, so each counts only its own
        // dialog.
        BoxRecorder boxes(IDCANCEL);
        EXPECT_EQ(VYR(VyrSetParaBkColor)(window, 1, 0, 0), 0);
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
    {
        BoxRecorder boxes(IDOK);
        EXPECT_EQ(VYR(VyrSetParaBkColor)(window, 1, 0, 0), 1);
        EXPECT_EQ(boxes.boxes().size(), 1u);
    }
}

TEST_F(ParaExports, WithoutWordWrapNothingChanges) {
    CreateParams p = ChildParams();
    p.wordWrap = 0;
    HWND text = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(text, nullptr);
    TabSet set = {};
    set.count = 1;
    // The calls run while the table is being filled, in row order, on one control. Refusal has no
    // single value: the tab set, tab stop and paragraph info calls answer -1, but
    // VyrCreateBulletId answers 0 like the setters.
    struct Case {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        {"SetVyrParaFmt", VYR(SetVyrParaFmt)(text, PFLAG_CENTER, 1, 0), 0},
        {"ParaLeftIndent", VYR(ParaLeftIndent)(text, 1, 0), 0},
        {"ParaNormal", VYR(ParaNormal)(text, 0), 0},
        {"VyrSetParaSpacing", VYR(VyrSetParaSpacing)(text, 1, 1, 1, 0), 0},
        {"VyrSetParaId", VYR(VyrSetParaId)(text, 0, 0, 0), 0},
        {"VyrSetTab", VYR(VyrSetTab)(text, 0, 100, 0, 0), 0},
        {"ClearAllTabs", VYR(ClearAllTabs)(text, 0), 0},
        {"VyrCreateTabId", VYR(VyrCreateTabId)(text, &set), -1},
        {"VyrGetTabStop", VYR(VyrGetTabStop)(text, 0, -1, nullptr, nullptr, nullptr), -1},
        {"VyrSetBullet", VYR(VyrSetBullet)(text, 1, 0), 0},
        {"VyrCreateBulletId", VYR(VyrCreateBulletId)(text, 0, 5, 0, 0), 0},
        {"VyrSelectParaStyle", VYR(VyrSelectParaStyle)(text, 0, 0), 0},
        {"VyrGetParaInfo",
         VYR(VyrGetParaInfo)(text, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
         -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // TearDown closes only `window`, so this control is closed here.
    VYR(CloseVyr)(text, 1);
}

}  // namespace
