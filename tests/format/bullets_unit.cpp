/*
 * Checks the bullet and numbering calls against the tables they share. A line names a paragraph
 * record and the record names a bullet entry, so a change can show in the line's record id, in the
 * record or in the entry, and the tests follow these links. Equal entries are shared, and entry 0
 * is a bullet that is there from the start. When the table is full, an entry can be reused once no
 * line, undo step or style leads to it.
 */
#include "tests/format/format_fixture.h"

namespace {

using Bullets = FormatUnit;

// Entries made here differ in start alone, which is enough for the table to keep them apart.
BulletEntry Numbering(int start) {
    BulletEntry e = {};
    e.start = start;
    return e;
}

TEST_F(Bullets, TurningBulletsOnAndOffShiftsTheIndentsOnce) {
    SetLines({"x\x15"});
    EXPECT_EQ(VyrSetBullet(window, 1, 0), 1);
    EXPECT_EQ(Para(0).leftIndent, 360);
    EXPECT_EQ(Para(0).firstIndent, -360);
    EXPECT_TRUE(Para(0).flags & PFLAG_BULLET);
    int bullet = Para(0).bulletId;
    EXPECT_GT(bullet, 0);
    // The paragraph already has its bullet, so the 360 must not be added to the left indent again.
    VyrSetBullet(window, 1, 0);
    EXPECT_EQ(Para(0).leftIndent, 360) << "no second shift";
    EXPECT_EQ(Para(0).bulletId, bullet);
    VyrSetBullet(window, 0, 0);
    EXPECT_EQ(Para(0).leftIndent, 0);
    EXPECT_EQ(Para(0).firstIndent, 0);
    EXPECT_EQ(Para(0).bulletId, 0);
    EXPECT_FALSE(Para(0).flags & PFLAG_BULLET);
    // With both indents at 0 and the flag cleared, the paragraph equals record 0 again, and the
    // lookup finds that record instead of adding a new one.
    EXPECT_EQ(ParaId(0), 0) << "back to record 0";

    // Turning the bullet off takes 360 from the left indent and gives it to the first line. Here
    // 100 - 360 is held at 0, while 200 + 360 gives 560.
    SetPara(0, 0, [](ParaFormat& p) {
        p.leftIndent = 100;
        p.firstIndent = 200;
        p.flags |= PFLAG_BULLET;
    });
    VyrSetBullet(window, 0, 0);
    EXPECT_EQ(Para(0).leftIndent, 0) << "never below 0";
    EXPECT_EQ(Para(0).firstIndent, 560);

    // Turning it on gives a left indent of 360, and -100 - 360 would be -460 for the first line.
    // That would start it 100 left of the margin, so it is held at -360.
    SetPara(0, 0, [](ParaFormat& p) { p.firstIndent = -100; });
    VyrSetBullet(window, 1, 0);
    EXPECT_EQ(Para(0).leftIndent, 360);
    EXPECT_EQ(Para(0).firstIndent, -360) << "the first line not left of the margin";
}

TEST_F(Bullets, TypesGiveTheirCharacterAndFont) {
    SetLines({"x\x15"});
    const int chars[] = {183, 168, 167, 113, 118, 216, 252};
    for (int type = 0; type < 7; ++type) {
        // A start of 5 and a level of 3 are asked for on purpose: a bullet ignores both and stores
        // start 0 and level 11.
        int id = VyrCreateBulletId(window, 1, 5, 3, type);
        const BulletEntry& e = rec->bulletTable[id];
        EXPECT_EQ(e.bulletChar, chars[type]) << type;
        EXPECT_EQ(e.bulletFont, type < 2 ? BULLET_FONT_SYMBOL : BULLET_FONT_WINGDINGS) << type;
        EXPECT_EQ(e.level, 11);
        EXPECT_EQ(e.start, 0) << "a bullet keeps entry 0's start";
        // The outputs begin at -1, so one that the call leaves unfilled cannot pass for a result.
        int isBullet = -1, start = -1, level = -1, reported = -1, flags = -1;
        EXPECT_EQ(VyrGetBulletInfo(window, 2, id, &isBullet, &start, &level, &reported, &flags), id);
        EXPECT_EQ(reported, type);
        EXPECT_EQ(isBullet, 1);
    }
    EXPECT_EQ(VyrCreateBulletId(window, 1, 0, 0, 99), VyrCreateBulletId(window, 1, 0, 0, 0))
        << "any other type: the dot";
}

TEST_F(Bullets, NumberingListsShareEqualEntries) {
    SetLines({"x\x15"});
    int a = VyrCreateBulletId(window, 0, 3, 2, NUMBER_UPPER_LETTERS);
    // The same start, level and type lead to the entry that already exists. A start of 4 needs its
    // own.
    int b = VyrCreateBulletId(window, 0, 3, 2, NUMBER_UPPER_LETTERS);
    EXPECT_EQ(a, b);
    EXPECT_NE(VyrCreateBulletId(window, 0, 4, 2, NUMBER_UPPER_LETTERS), a);
    // The comparison leaves out isBullet and the font: decimal from 0 at level
    // 0 is entry 0, the bullet.
    EXPECT_EQ(VyrCreateBulletId(window, 0, 0, 0, NUMBER_DECIMAL), 0);
    int isBullet = -1, start = -1, level = -1, type = -1, flags = -1;
    EXPECT_EQ(VyrGetBulletInfo(window, 2, a, &isBullet, &start, &level, &type, &flags), a);
    EXPECT_EQ(isBullet, 0);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(level, 2);
    EXPECT_EQ(type, NUMBER_UPPER_LETTERS);

    // The level is limited to 0 through 10 when the entry is made, so 25 becomes 10 and -3 becomes
    // 0.
    VyrSetBulletEx(window, 1, 0, 1, 25, 0, 0);
    EXPECT_EQ(rec->bulletTable[Para(0).bulletId].level, 10) << "levels stop at 10";
    VyrSetBulletEx(window, 1, 0, 1, -3, 0, 0);
    EXPECT_EQ(rec->bulletTable[Para(0).bulletId].level, 0);
}

TEST_F(Bullets, InfoOfALineAParagraphOrAnEntry) {
    SetLines({"a\x15", "b\x15"});
    rec->curLine = 1;
    VyrSetBulletEx(window, 1, 1, 1, 0, BULLET_5, 0);
    int type = -1;
    // The second argument says what the third one names: 0 a line, 1 a paragraph record, 2 a
    // bullet entry. Outputs passed as null are skipped.
    EXPECT_EQ(VyrGetBulletInfo(window, 0, 1, nullptr, nullptr, nullptr, &type, nullptr), Para(1).bulletId);
    EXPECT_EQ(type, BULLET_5);
    type = -1;
    EXPECT_EQ(VyrGetBulletInfo(window, 0, -1, nullptr, nullptr, nullptr, &type, nullptr), Para(1).bulletId)
        << "-1: the cursor line";
    EXPECT_EQ(VyrGetBulletInfo(window, 1, ParaId(1), nullptr, nullptr, nullptr, nullptr, nullptr), Para(1).bulletId);
    type = -1;
    // A valid line without a bullet returns 0 and fills nothing, while an index out of range
    // returns -1. Since entry 0 is also a bullet, 0 alone does not tell the two apart.
    EXPECT_EQ(VyrGetBulletInfo(window, 0, 0, nullptr, nullptr, nullptr, &type, nullptr), 0) << "no bullet";
    EXPECT_EQ(type, -1) << "nothing filled";
    EXPECT_EQ(VyrGetBulletInfo(window, 0, 2, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    // For a line, -1 stands for the cursor line, so -2 is the first negative value that is
    // refused.
    EXPECT_EQ(VyrGetBulletInfo(window, 0, -2, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(VyrGetBulletInfo(window, 1, rec->paraCount, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(VyrGetBulletInfo(window, 2, rec->bulletCount, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
}

TEST_F(Bullets, SettingAnEntryInARecordItself) {
    SetLines({"a\x15", "b\x15"});
    int shared = SetPara(0, 1, [](ParaFormat& p) { p.flags |= PFLAG_BULLET; });
    int bullet = VyrCreateBulletId(window, 0, 1, 0, 0);
    // This call changes the record in place instead of giving one line a new record, so both lines
    // that share it get the bullet.
    EXPECT_EQ(VyrSetBulletId(window, bullet, shared), 1);
    EXPECT_EQ(Para(0).bulletId, bullet);
    EXPECT_EQ(Para(1).bulletId, bullet) << "every paragraph of the record";
    EXPECT_EQ(VyrSetBulletId(window, bullet, rec->paraCount), 0);
    EXPECT_EQ(VyrSetBulletId(window, rec->bulletCount, shared), 0);
    EXPECT_EQ(VyrSetBulletId(window, -1, shared), 0);
}

TEST_F(Bullets, AFullTableReclaimsWhatNothingKeeps) {
    SetLines({"a\x15", "b\x15"});
    // Entry 0 is already there, and each start from 1 up is new, so entry i lands in slot i until
    // the table is full.
    for (int i = 1; i < BULLET_TABLE_SIZE; ++i) {
        BulletEntry e = Numbering(i);
        ASSERT_EQ(FindOrAddBulletId(rec, 0, &e), i);
    }
    auto record = [&](int bulletId) {
        ParaFormat p = rec->paraTable[0];
        p.flags |= PFLAG_BULLET;
        p.bulletId = bulletId;
        return FindOrAddPara(rec, 0, p);
    };
    // Records that no line or undo step uses do not protect the entries they name. Without the
    // three holders set up next, slot 1 would be the first one reclaimed.
    for (int i = 1; i < BULLET_TABLE_SIZE; ++i) record(i);  // every entry named by a record
    LineAt(rec, 0)->para = record(1);
    HoldParaIdsInUndo(0, {record(2)});
    rec->styleTable[0].bulletId = 3;
    BulletEntry fresh = Numbering(500);
    EXPECT_EQ(FindOrAddBulletId(rec, 0, &fresh), 4) << "1: a line's, 2: an undo step's, 3: a style's";
    EXPECT_EQ(rec->paraTable[record(2)].bulletId, 2);
    EXPECT_EQ(rec->bulletTable[4].start, 500);

    // Everything kept: message 135 and the hint.
    for (int i = 4; i < BULLET_TABLE_SIZE; ++i) {
        // A style in use protects its entry directly, so one style for each entry from 4 up leaves
        // nothing to reclaim.
        int slot = AllocStyleSlot(rec);
        rec->styleTable[slot].inUse = 1;
        rec->styleTable[slot].bulletId = i;
    }
    BulletEntry more = Numbering(600);
    // With no slot to give, the lookup returns the id passed in by the caller, here 7.
    EXPECT_EQ(FindOrAddBulletId(rec, 7, &more), 7);
    EXPECT_EQ(LastMessage(), MSG_BULLET_TABLE_FULL);
    // The bullet setter then leaves the paragraph bulleted with entry 0.
    rec->curLine = 1;
    VyrSetBulletEx(window, 1, 0, 700, 0, 0, 0);
    EXPECT_TRUE(Para(1).flags & PFLAG_BULLET);
    EXPECT_EQ(Para(1).bulletId, 0);
}

// A count from a document above the table's size is read as the table's size.
TEST_F(Bullets, CountsAboveTheTableAreBounded) {
    std::vector<BulletEntry> records(80);
    for (int i = 0; i < 80; ++i) records[i] = Numbering(i);
    EXPECT_EQ(LoadBulletRecords(rec, records.data(), 80), BULLET_TABLE_SIZE);
    EXPECT_EQ(rec->bulletCount, BULLET_TABLE_SIZE);
    EXPECT_EQ(rec->bulletTable[49].start, 49);

    rec->bulletCount = 70;  // as an unchecked reader would leave it
    EXPECT_EQ(BulletsInUse(rec), BULLET_TABLE_SIZE);
    // 60 lies below the false count of 70 but beyond the table, so the check has to use the
    // bounded count.
    EXPECT_EQ(VyrGetBulletInfo(window, 2, 60, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    BulletEntry fresh = Numbering(1000);
    // An append at index 70 would write outside the table. The new entry must take a slot inside
    // it, and the count stays as it was.
    int id = FindOrAddBulletId(rec, 0, &fresh);
    EXPECT_LT(id, BULLET_TABLE_SIZE);
    EXPECT_EQ(rec->bulletCount, 70) << "nothing was appended past the table";
}

TEST_F(Bullets, AnEditedParagraphStyleTakesTheBullet) {
    SetLines({"x\x15"});
    ASSERT_GE(VyrEditStyle(window, 1, "Listed", 1, STYLE_PARA, 0), 0);
    // Starting the edit may have recorded steps. Clearing them makes the empty list at the end
    // speak for the bullet setter alone.
    ClearRecordedUndoSteps();
    // While a paragraph style is being edited, the setter writes the flag, bullet and indents to
    // the style. The line keeps record 0 and no undo step is recorded.
    EXPECT_EQ(VyrSetBullet(window, 1, 0), 1);
    const StyleEntry* style = StyleAt(rec, rec->editStyle);
    EXPECT_TRUE(style->paraFlags & PFLAG_BULLET);
    EXPECT_GT(style->bulletId, 0);
    EXPECT_EQ(style->leftIndent, 360);
    EXPECT_EQ(style->firstIndent, -360);
    EXPECT_EQ(ParaId(0), 0);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(Bullets, NothingWithoutWordWrap) {
    rec->wordWrap = 0;
    EXPECT_EQ(VyrSetBullet(window, 1, 0), 0);
    EXPECT_EQ(VyrSetBulletEx(window, 1, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(VyrCreateBulletId(window, 0, 5, 0, 0), 0);
    // The count of 1 is entry 0, so the refused calls added nothing to the table.
    EXPECT_EQ(rec->bulletCount, 1);
    rec->wordWrap = 1;
}

}  // namespace
