/*
 * Exercises the record through which a host reads a control's state together with one line, and
 * writes a changed copy back. Most tests take a snapshot of a small three-line document, change
 * some fields, pass it to SetVyrFields and compare the control's own record and lines. Reading
 * goes through GetVyrFieldsAlt into a buffer with guard bytes, so a write past the record's end is
 * noticed.
 */
#include <cstring>

#include "foundation/control.h"
#include "foundation/errors.h"
#include "tests/edit/edit_fixture.h"

namespace {

constexpr unsigned char GUARD = 0xAA;

// The record with 16 guard bytes after it.
struct Snapshot {
    // The whole buffer is filled, not just its tail, so a call that must leave the record alone
    // can be checked by its first byte.
    Snapshot() { memset(bytes, GUARD, sizeof bytes); }
    FieldsRecord& r() { return *reinterpret_cast<FieldsRecord*>(bytes); }
    bool guarded() const {
        for (size_t i = sizeof(FieldsRecord); i < sizeof bytes; ++i)
            if (bytes[i] != GUARD) return false;
        return true;
    }
    // `r()` lays the record over these raw bytes, hence the alignment.
    alignas(4) unsigned char bytes[sizeof(FieldsRecord) + 16];
};

class StateSnapshot : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        Make(0);  // text mode: the repaint wraps no line
        // The byte 0x15 counts as a character of its line: the first line has length 4 and the
        // last has length 3.
        SetLines({"abc\x15", "", "de\x15"});
        bold = MakeFont(CSTYLE_BOLD);
        // One id for each character: "b" and "c" are bold, while "a" and the closing 0x15 keep id
        // 0.
        SetIds(0, {0, bold, bold, 0});
    }
    // The default -1 is accepted although it is no line index; -2 is refused.
    Snapshot Take(int line = -1) {
        Snapshot s;
        EXPECT_EQ(GetVyrFieldsAlt(window, &s.r(), line), 1);
        EXPECT_TRUE(s.guarded());
        return s;
    }
    int bold = 0;
};

TEST_F(StateSnapshot, TheRecordHoldsTheLineAndTheState) {
    // These values are stale because no block is active. Taking the snapshot resets them in the
    // control itself, so reading is not free of side effects.
    rec->hilightBegLine = 2;
    rec->hilightEndCol = 5;
    Snapshot s = Take(0);
    FieldsRecord& r = s.r();
    // SetVyrFields refuses a record whose size field differs, so a host has to keep this value.
    EXPECT_EQ(r.recordSize, 924);
    EXPECT_EQ(r.reservedValue, 200);
    EXPECT_EQ(r.hWnd, window);
    EXPECT_EQ(r.totalLines, 3);
    EXPECT_EQ(r.lineLength, 4);
    EXPECT_STREQ(r.lineText, "abc\x15");
    EXPECT_EQ(r.lineFonts[1], bold);
    EXPECT_EQ(r.lineFonts[3], 0);
    EXPECT_EQ(r.lineFonts[299], 0) << "padded with the last character's id";
    EXPECT_EQ(r.lineAction, 0);
    EXPECT_EQ(r.wordWrap, 0);
    EXPECT_EQ(r.linkStyleMask, 0x100);
    EXPECT_EQ(rec->hilightBegLine, 0) << "no block: its fields are tidied";
    EXPECT_EQ(r.hilightEndCol, 0);

    // With the last character bold, slot 299 becomes bold too: the padding follows the line and is
    // not a fixed zero.
    SetIds(0, {0, bold, bold, bold});
    EXPECT_EQ(Take(0).r().lineFonts[299], bold);
    EXPECT_EQ(Take(1).r().lineFonts[0], 0) << "an empty line";
    EXPECT_EQ(Take(1).r().lineText[0], 0);

    Snapshot none;
    // Valid lines are 0 to 2, so 3 is the first index past the end. A refused call must not touch
    // the buffer.
    EXPECT_EQ(GetVyrFieldsAlt(window, &none.r(), 3), 0);
    EXPECT_EQ(GetVyrFieldsAlt(window, &none.r(), -2), 0);
    EXPECT_EQ(GetVyrFieldsAlt(window, nullptr, 0), 0);
    EXPECT_EQ(GetVyrFields(nullptr, &none.r()), 0);
    EXPECT_EQ(none.bytes[0], GUARD);
}

TEST_F(StateSnapshot, ALongLineIsCutToTheField) {
    Make(0);
    SetLines({std::string(320, 'x')});
    Snapshot s = Take(0);
    // Of 320 characters 299 are kept, which leaves index 299 for the terminating zero.
    EXPECT_EQ(s.r().lineLength, 299);
    EXPECT_EQ(strlen(s.r().lineText), 299u);
}

TEST_F(StateSnapshot, AWrongSizeIsRefusedWithNothingApplied) {
    Snapshot s = Take();
    s.r().recordSize = 920;
    // A valid change beside the wrong size: curCol stays 0, so the size is checked before any
    // field is applied.
    s.r().curCol = 2;
    EXPECT_EQ(SetVyrFields(window, &s.r()), 0);
    EXPECT_EQ(LastMessage(), MSG_INVALID_DLL_VERSION);
    EXPECT_EQ(LastRoutine(), "SetVyrField");
    EXPECT_EQ(rec->curCol, 0);
    EXPECT_EQ(SetVyrFields(window, nullptr), 0);
}

TEST_F(StateSnapshot, CursorAndBlockValuesAreClamped) {
    rec->winHeightRows = 2;
    struct Case {
        int curLine, beginLine, curCol, type;
        int line, begin, col, typeAfter;
    } cases[] = {
        {9, 0, 1, 1, 2, 1, 1, 1},    // past the end, the view follows
        {0, 2, -4, 2, 0, 0, 0, 2},   // the first line above the cursor line
        {2, 0, 99, 7, 2, 1, 99, 0},  // text mode takes a column past the end, a kind outside 0..2
        {1, 1, 400, 0, 1, 1, 297, 0},
    };
    for (const Case& c : cases) {
        rec->winHeightRows = 2;  // the repaint measures the window again
        Snapshot s = Take();
        s.r().curLine = c.curLine;
        s.r().beginLine = c.beginLine;
        s.r().curCol = c.curCol;
        s.r().hilightType = c.type;
        s.r().hilightBegLine = -3;
        s.r().hilightEndLine = 40;
        s.r().hilightEndCol = 50;
        EXPECT_EQ(SetVyrFields(window, &s.r()), 1);
        EXPECT_EQ(rec->curLine, c.line);
        EXPECT_EQ(rec->beginLine, c.begin);
        EXPECT_EQ(rec->curRow, c.line - c.begin);
        EXPECT_EQ(rec->curCol, c.col);
        EXPECT_EQ(rec->hilightType, c.typeAfter);
        EXPECT_EQ(rec->hilightBegLine, 0);
        EXPECT_EQ(rec->hilightEndLine, 2);
        EXPECT_EQ(rec->hilightEndCol, 3);
        // Drops the block, so the next case's snapshot starts without one.
        rec->hilightType = SEL_NONE;
    }
}

TEST_F(StateSnapshot, LineActionsReplaceOrInsertALine) {
    Type("");
    Cursor(2, 0);
    Type("z");
    ASSERT_EQ(rec->undoCount, 1);
    Snapshot s = Take();
    FieldsRecord& r = s.r();
    r.lineAction = 2;
    r.lineLength = 500;
    // The text has no terminating zero; the length field decides how much is taken, here cut from
    // 500 to 299.
    memset(r.lineText, 'q', sizeof r.lineText);
    memset(r.lineFonts, bold, sizeof r.lineFonts);
    // Ids run from 0, so a value equal to the count is the first invalid one. Both the font and
    // the paragraph fall back to 0.
    r.lineFonts[0] = BYTE(rec->totalFonts);
    r.linePara = rec->paraCount;
    EXPECT_EQ(SetVyrFields(window, &r), 1);
    EXPECT_EQ(r.lineLength, 299) << "written back";
    ASSERT_EQ(rec->totalLines, 4);
    EXPECT_EQ(Lines()[2], std::string(299, 'q'));
    EXPECT_EQ(Lines()[3], "zde\x15");
    EXPECT_EQ(GetCharFormatId(rec, 2, 0), 0) << "no such format";
    EXPECT_EQ(GetCharFormatId(rec, 2, 1), bold);
    EXPECT_EQ(LineAt(rec, 2)->para, 0);
    EXPECT_EQ(rec->undoCount, 0) << "the history is gone";

    Snapshot t = Take();
    // Action 3 inserts below the cursor line, hence index 3.
    t.r().lineAction = 3;
    t.r().lineLength = 2;
    memcpy(t.r().lineText, "ok", 2);
    EXPECT_EQ(SetVyrFields(window, &t.r()), 1);
    EXPECT_EQ(Lines()[3], "ok");
    // Action 1 replaces the cursor line. The text is still "ok", but length 1 stores just "o".
    t.r().lineAction = 1;
    t.r().lineLength = 1;
    EXPECT_EQ(SetVyrFields(window, &t.r()), 1);
    EXPECT_EQ(Lines()[2], "o");
    t.r().lineAction = 9;
    t.r().lineLength = 0;
    EXPECT_EQ(SetVyrFields(window, &t.r()), 1);
    EXPECT_EQ(Lines()[2], "o") << "no such action";
}

TEST_F(StateSnapshot, ANewLineBeyondTheLimitAppliesNothing) {
    // The document already has three lines, so one more is refused, and the cursor change in the
    // same record is dropped with it.
    rec->maxLinesLimit = 3;
    Snapshot s = Take();
    s.r().lineAction = 3;
    s.r().curCol = 2;
    EXPECT_EQ(SetVyrFields(window, &s.r()), 0);
    EXPECT_EQ(LastMessage(), MSG_MAX_LINES_EXCEEDED);
    EXPECT_EQ(LastRoutine(), "SetVyrField");
    EXPECT_EQ(rec->totalLines, 3);
    EXPECT_EQ(rec->curCol, 0);
}

TEST_F(StateSnapshot, ColoursAndOptions) {
    Snapshot s = Take();
    // The top byte of a colour is discarded: 0xFF123456 is stored as 0x123456. The background
    // colour also sets the page background.
    s.r().bkColor = 0xFF123456;
    s.r().ribbonTextColor = 0x01ABCDEF;
    s.r().linkColor = RGB(0, 0, 255);
    s.r().htmlMode = 1;
    s.r().linkStyleMask = CSTYLE_HYPERLINK;
    EXPECT_EQ(SetVyrFields(window, &s.r()), 1);
    EXPECT_EQ(rec->bkColor, 0x123456u);
    EXPECT_EQ(rec->pageBkColor, 0x123456u);
    EXPECT_EQ(rec->ribbonTextColor, 0xABCDEFu);
    EXPECT_EQ(rec->linkColor, RGB(0, 0, 255));
    EXPECT_EQ(rec->htmlMode, 1);
    EXPECT_EQ(rec->linkStyleMask, CSTYLE_HYPERLINK);
    EXPECT_EQ(rec->logPalette, nullptr);
}

}  // namespace
