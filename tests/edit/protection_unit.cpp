#include "foundation/flags.h"
#include "layout/layout.h"
#include "tests/edit/edit_fixture.h"

namespace {

class Protection : public EditUnit {};

// "P" marks a protected character.
TEST_F(Protection, InsertAndDeleteRulesAroundAProtectedRun) {
    struct Case {
        int column;
        bool flag;
        int insertAllowed;
        int protectedPos;
    };
    const Case cases[] = {
        {0, false, 1, 0},  // before the run
        {1, false, 1, 1},  // the run's first character: insert in front allowed
        {2, false, 0, 1},  // inside the run
        {2, true, 1, 1},   // the flag opens the run for typing
        {4, false, 1, 1},  // unprotected, between two protected characters
        {4, true, 1, 0},   // the flag lets it be deleted
        {7, false, 0, 0},  // after the paragraph mark: nothing in word-wrap mode
    };
    SetLines({"aPPPxP\x15"});
    const int locked = MakeFont(CSTYLE_PROTECT);
    SetIds(0, {0, locked, locked, locked, 0, locked, 0});
    for (const Case& c : cases) {
        rec->flags2 = c.flag ? FLAG2_EDIT_BETWEEN_PROTECTED : 0;
        EXPECT_EQ(IsInsertAllowed(rec, 0, c.column), c.insertAllowed) << c.column << " " << c.flag;
        EXPECT_EQ(IsProtectedPos(rec, 0, c.column), c.protectedPos) << c.column << " " << c.flag;
    }
    Make(0);
    SetLines({"ab"});
    EXPECT_EQ(IsInsertAllowed(rec, 0, 2), 1) << "text mode: after the last character";
    EXPECT_EQ(IsInsertAllowed(rec, 1, 0), 0) << "past the last line";
}

TEST_F(Protection, MarksThatAreNeverDeletedOneByOne) {
    SetLines({"a\x13\x12", "h", "b\x15"});
    EXPECT_EQ(IsProtectedPos(rec, 0, 1), 1) << "cell end";
    EXPECT_EQ(IsProtectedPos(rec, 0, 2), 1) << "row end";
    LineAt(rec, 1)->flags |= LFLAG_HEADER;
    EXPECT_EQ(IsProtectedPos(rec, 1, 0), 1) << "header delimiter line";
    EXPECT_EQ(IsInsertAllowed(rec, 1, 0), 0);
    const int ref = MakeFont(CSTYLE_FNOTE_REF);
    const int text = MakeFont(CSTYLE_FNOTE_TEXT);
    SetLines({"xRTy\x15"});
    SetIds(0, {0, ref, text, 0, 0});
    EXPECT_EQ(IsProtectedPos(rec, 0, 1), 1) << "footnote mark";
    EXPECT_EQ(IsProtectedPos(rec, 0, 2), 1) << "the last character of a footnote text";
    EXPECT_EQ(IsProtectedPos(rec, 0, 3), 0);
}

TEST_F(Protection, FieldCodesAndResultsAreShownInTurn) {
    FontEntry f = rec->fontTable[0];
    f.fieldId = FIELD_CODE;
    const int code = FindOrCreateFormat(rec, 0, f);
    f.fieldId = FIELD_RESULT;
    const int result = FindOrCreateFormat(rec, 0, f);
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    rec->showFieldNames = 0;
    EXPECT_TRUE(IsHiddenFont(rec, code));
    EXPECT_FALSE(IsHiddenFont(rec, result));
    rec->showFieldNames = 1;
    EXPECT_FALSE(IsHiddenFont(rec, code));
    EXPECT_TRUE(IsHiddenFont(rec, result));
    EXPECT_TRUE(IsHiddenFont(rec, hidden));
    rec->showHiddenText = 1;
    EXPECT_FALSE(IsHiddenFont(rec, hidden));
}

TEST_F(Protection, TheCursorLeavesAHiddenRunInTheDirectionOfTheMotion) {
    SetLines({"aHHb\x15", "HH\x15"});
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    SetIds(0, {0, hidden, hidden, 0, 0});
    SetIds(1, {hidden, hidden, 0});
    struct Case {
        int motion, line, col, wantLine, wantCol;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 3},  // forwards: the first visible character after the run
        {2, 0, 2, 0, 0},  // backwards: before the run
        {1, 1, 0, 1, 2},  // forwards at the end: the paragraph mark
        {0, 0, 0, 0, 0},  // a visible character stays
    };
    for (const Case& c : cases) {
        Cursor(c.line, c.col);
        rec->motionCode = c.motion;
        SkipHiddenPos(rec);
        EXPECT_EQ(rec->curLine, c.wantLine) << c.motion << " " << c.col;
        EXPECT_EQ(rec->curCol, c.wantCol) << c.motion << " " << c.col;
    }
}

// Moving up onto a hidden run, the cursor takes the first visible character
// under the remembered x, not the one before the run.
TEST_F(Protection, UpOntoAHiddenRunTheCursorKeepsItsColumn) {
    SetLines({"abHHef\x15", "x\x15"});
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    SetIds(0, {0, 0, hidden, hidden, 0, 0, 0});
    rec->wantedX = ColToPix(rec, 2, 0, 1024);
    rec->oldCurLine = 1;
    Cursor(0, 2);
    rec->motionCode = MOTION_UP;
    SkipHiddenPos(rec);
    EXPECT_EQ(rec->curCol, 4);
    rec->oldCurLine = 0;  // the same move along the line goes before the run
    Cursor(0, 2);
    rec->motionCode = MOTION_BACK;
    SkipHiddenPos(rec);
    EXPECT_EQ(rec->curCol, 1);
}

TEST_F(Protection, PendingInputIsSeenWithoutTakingItFromTheQueue) {
    struct Case {
        UINT message;
        bool stretching;
        int key, input;
    };
    const Case cases[] = {
        {WM_CHAR, false, 1, 1},      {WM_KEYDOWN, false, 1, 1},   {WM_LBUTTONDOWN, false, 0, 1},
        {WM_MBUTTONDBLCLK, false, 0, 1}, {WM_KEYUP, false, 0, 0}, {WM_MOUSEMOVE, false, 0, 0},
        {WM_MOUSEMOVE, true, 1, 1},
    };
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    }
    for (const Case& c : cases) {
        rec->hilightType = c.stretching ? SEL_CHAR_BLOCK : SEL_NONE;
        rec->stretchHilight = c.stretching;
        PostMessageA(window, c.message, 0, 0);
        EXPECT_EQ(IsKeyPending(rec), c.key) << c.message;
        EXPECT_EQ(IsInputPending(rec), c.input) << c.message;
        EXPECT_TRUE(PeekMessageA(&msg, window, c.message, c.message, PM_REMOVE)) << "still queued: " << c.message;
    }
    rec->hilightType = SEL_NONE;
    rec->stretchHilight = 0;
}

}  // namespace
