/*
 * Checks inserting, reading, finding, changing and deleting fields. A field lies in the line as
 * ordinary characters, {code}result, and the fieldId in each character's font entry tells the
 * parts apart: 6 for the code and its braces, 7 for the result, 0 for plain text. The fixture
 * starts with the cursor between x and y, and the tests compare the text, these kinds and the
 * cursor after each call.
 */
#include "format/font_table.h"
#include "tests/edit/edit_fixture.h"

namespace {

class Fields : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        SetLines({"xy\x15"});
        Cursor(0, 1);
    }
    // The field kind of each character of the line, as digits.
    std::string Kinds(int line) {
        std::string out;
        // One digit per character works only for ids 0 to 9.
        for (int id : Ids(line)) out += char('0' + FontAt(rec, id)->fieldId);
        return out;
    }
    std::string Text() { return Lines()[0]; }
    std::string Field(int line, int col, int which) {
        // The filler holds no zero byte, so the length check below passes only if the call wrote
        // the terminator itself.
        std::vector<char> out(302, char(0xAA));
        const int n = VyrGetField(window, line, col, which, out.data());
        EXPECT_EQ(n, VyrGetField(window, line, col, which, nullptr)) << "the count call agrees";
        EXPECT_EQ(int(strlen(out.data())), n);
        return out.data();
    }
};

TEST_F(Fields, InsertedFieldIsCodeInBracesThenResult) {
    EXPECT_EQ(VyrInsertField(window, "DATE", "today", 0), 1);
    EXPECT_EQ(Text(), "x{DATE}todayy\x15");
    EXPECT_EQ(Kinds(0), "0666666777770" "0");
    // Column 1 is the opening brace, 2 the D of the code and 8 the o of the result.
    const uint32_t brace = FontAt(rec, Ids(0)[1])->style;
    EXPECT_TRUE(brace & CSTYLE_PROTECT);
    EXPECT_FALSE(FontAt(rec, Ids(0)[2])->style & CSTYLE_PROTECT);
    EXPECT_FALSE(FontAt(rec, Ids(0)[8])->style & CSTYLE_PROTECT) << "the result is not protected";
    // The cursor ends behind the result: x, six characters of {DATE} and five of today put it at
    // column 12, on the y.
    EXPECT_EQ(rec->curCol, 12);
    EXPECT_EQ(rec->inputFontId, -1);
    EXPECT_EQ(Field(0, 3, FIELD_CODE), "DATE");
    EXPECT_EQ(Field(0, 3, FIELD_RESULT), "today");
    EXPECT_EQ(Field(0, 10, FIELD_CODE), "DATE");
    EXPECT_EQ(Field(0, 0, FIELD_CODE), "") << "not in a field";
    // The insertion may take several undo steps; the limit of four keeps the loop finite if the
    // count does not fall.
    for (int i = 0; i < 4 && rec->undoCount > 0; ++i) Undo(rec, 1);
    EXPECT_EQ(Text(), "xy\x15");
}

TEST_F(Fields, RefusedAndEmptyParts) {
    EXPECT_EQ(VyrInsertField(window, "", "r", 0), 0);
    EXPECT_EQ(VyrInsertField(window, nullptr, "r", 0), 0);
    EXPECT_EQ(Text(), "xy\x15");
    EXPECT_EQ(VyrInsertField(window, "C", "", 0), 1);
    EXPECT_EQ(Text(), "x{C}y\x15");
    EXPECT_EQ(VyrGetField(window, 0, 2, FIELD_RESULT, nullptr), 0);
    // Positions outside the document or the line read nothing.
    for (auto [line, col] : {std::pair{-5, 0}, {0, -1}, {0, 99}, {1, 0}, {99, 0}})
        EXPECT_EQ(VyrGetField(window, line, col, FIELD_CODE, nullptr), 0) << line << "," << col;
    EXPECT_EQ(VyrGetField(window, 0, 2, 5, nullptr), 0);
    // Braces alone have no code.
    SetLines({"\x15"});
    ASSERT_EQ(VyrInsertField(window, "Z", "r", 0), 1);
    // Takes the Z out of {Z}r, which leaves {}r and the paragraph mark, hence the kinds 6670.
    ASSERT_EQ(InsertDeleteChars(rec, 0, 1, 1, INSDEL_DELETE), 1);
    ASSERT_EQ(Kinds(0), "6670");
    EXPECT_EQ(VyrGetField(window, 0, 0, FIELD_CODE, nullptr), 0);
    EXPECT_EQ(Field(0, 2, FIELD_RESULT), "r");
}

TEST_F(Fields, LocateFindsFieldsByCodeAndPutsTheCursorOnTheBrace) {
    SetLines({"\x15"});
    VyrInsertField(window, "PAGE", "1", 0);
    VyrInsertField(window, "REF a", "x", 0);
    VyrInsertField(window, "PAGE", "2", 0);
    // {PAGE}1{REF a}x{PAGE}2 and the paragraph mark
    struct Case {
        // The search order: 0 takes the first match of the document, 1 the last, 2 the next after
        // the cursor and 4 the one before it; 3 finds nothing. Searches 2 and 4 pass over the
        // field the cursor is in: from column 21, the result of the last PAGE, 4 goes back to
        // column 0.
        int how;
        const char* code;
        // Without exact, a code matches when one string begins with the other, so both REF and
        // "REF a b" find "REF a".
        int exact, fromCol;
        int found, col;
    } cases[] = {
        {0, "PAGE", 1, 12, 1, 0},   {1, "PAGE", 1, 0, 1, 15},  {2, "PAGE", 1, 0, 1, 15},
        {2, "PAGE", 1, 16, 0, 0},   {4, "PAGE", 1, 22, 1, 15}, {4, "PAGE", 1, 21, 1, 0},
        {0, "REF", 0, 0, 1, 7},     {0, "REF a b", 0, 0, 1, 7}, {0, "REF", 1, 0, 0, 0},
        {0, nullptr, 0, 5, 1, 0},   {3, "PAGE", 1, 0, 0, 0},   {2, "PAGE", 1, 6, 1, 15},
        {1, "REF a", 1, 0, 1, 7},   {4, "REF a", 1, 14, 0, 0},
    };
    for (const Case& c : cases) {
        Cursor(0, c.fromCol);
        EXPECT_EQ(VyrLocateField(window, c.how, c.code, c.exact, 0), c.found)
            << c.how << " " << (c.code ? c.code : "-") << " from " << c.fromCol;
        if (c.found) EXPECT_EQ(rec->curCol, c.col) << c.how << " from " << c.fromCol;
    }
}

TEST_F(Fields, ChangeReplacesEveryResultOfTheCode) {
    SetLines({"\x15"});
    VyrInsertField(window, "A", "1", 0);
    // No plain text separates the two fields, so the border shows only where the kinds go from 7
    // back to 6.
    VyrInsertField(window, "A", "2", 0);  // starts where the first one ends
    VyrInsertField(window, "B", "3", 0);
    VyrInsertField(window, "A", "4", 0);
    EXPECT_EQ(Text(), "{A}1{A}2{B}3{A}4\x15");
    EXPECT_EQ(VyrChangeField(window, "A", "new", 1), 1);
    EXPECT_EQ(Text(), "{A}new{A}new{B}3{A}new\x15");
    EXPECT_EQ(Kinds(0), "666777666777666766677" "70");
    EXPECT_EQ(VyrChangeField(window, "C", "x", 0), 0);
    EXPECT_EQ(VyrChangeField(window, "B", "", 0), 1);
    EXPECT_EQ(Text(), "{A}new{A}new{B}{A}new\x15");

}

TEST_F(Fields, DeleteTakesTheProtectedFieldAsOneStep) {
    VyrInsertField(window, "F", "res", 0);
    // Drops the steps of the insertion, so the count of 1 below is the deletion alone.
    FlushUndo(rec);
    rec->flags2 |= FLAG2_PROTECTION_ON;
    // Column 5 is the e of the result, yet the braces and code must go as well, although the
    // braces are protected.
    Cursor(0, 5);
    EXPECT_EQ(VyrDeleteField(window, 0), 1);
    EXPECT_EQ(Text(), "xy\x15");
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    EXPECT_EQ(rec->flags & FLAG_SKIP_DELETE_CHECKS, 0u);
    EXPECT_EQ(rec->undoCount, 1);
    Undo(rec, 1);
    EXPECT_EQ(Text(), "x{F}resy\x15");
    Cursor(0, 0);
    EXPECT_EQ(VyrDeleteField(window, 0), 0) << "not in a field";
}

}  // namespace
