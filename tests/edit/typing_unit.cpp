/*
 * Types characters, tabs and paragraph breaks into a small document and checks the text, the
 * format ids, the beeps and the undo steps that result. Most tests set the lines, place the
 * cursor, call a typing routine directly and compare the lines before and after Undo; one sends
 * window messages instead. Modes such as overtype, HTML or print view are plain fields of rec, set
 * before the call they should affect. Expected lines end in the paragraph mark \x15, except after
 * Make(0), which gives text mode, where lines carry no mark.
 */
#include "display/display.h"
#include "edit/undo_recorder.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "tests/edit/edit_fixture.h"

namespace {

class Typing : public EditUnit {};

TEST_F(Typing, MarkerCharactersAreIgnoredAndEscapeBeeps) {
    SetLines({"ab\x15"});
    // These codes are swallowed: the call reports success, yet nothing is inserted, beeped or
    // recorded. Escape differs in that it fails with a beep.
    for (int ch : {12, 17, 20, 22, 18, 16, 25, 26}) {
        EXPECT_EQ(InsertTypedChar(rec, ch, 0), 1) << ch;
        EXPECT_EQ(beeps(), 0) << ch;
    }
    EXPECT_EQ(InsertTypedChar(rec, 27, 0), 0);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(Lines()[0], "ab\x15");
    EXPECT_EQ(rec->undoCount, 0);
}

// Replacing the mark would join the paragraph to the next one, so overtyping at its position
// inserts, and the step is an insertion rather than a replacement.
TEST_F(Typing, OvertypeInsertsBeforeTheParagraphMarkAndRefusesProtectedText) {
    SetLines({"ab\x15"});
    rec->insertMode = 0;
    Cursor(0, 2);
    EXPECT_EQ(InsertTypedChar(rec, 'x', 0), 1);
    EXPECT_EQ(Lines()[0], "abx\x15");
    EXPECT_EQ(rec->undoType[0], UNDO_INSERT);

    // One id for each character of "abx" and its mark; only the first character is protected, and
    // it is the one overtyping would replace.
    SetIds(0, {MakeFont(CSTYLE_PROTECT), 0, 0, 0});
    Cursor(0, 0);
    EXPECT_EQ(InsertTypedChar(rec, 'y', 0), 0);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(Lines()[0], "abx\x15");
}

TEST_F(Typing, TypingOverABlockIsOneUndoGroup) {
    SetLines({"abcdef\x15"});
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = 0;
    rec->hilightBegCol = 4;
    // The ends are put in order first: columns 1 to 3, "bcd", go and X takes column 1, although
    // the cursor stood at 4. One Undo must reverse both the deletion and the typing.
    rec->hilightEndCol = 1;  // given backwards
    Cursor(0, 4);
    EXPECT_EQ(InsertTypedChar(rec, 'X', 0), 1);
    EXPECT_EQ(Lines()[0], "aXef\x15");
    EXPECT_EQ(rec->hilightType, SEL_NONE);
    Undo(rec, 1);
    EXPECT_EQ(Lines()[0], "abcdef\x15");
}

TEST_F(Typing, TextModePadsWithBlanksAndUndoRemovesThePadding) {
    Make(0);
    SetLines({"abcd", "next"});
    const int bold = MakeFont(CSTYLE_BOLD);
    SetIds(0, {0, 0, 0, bold});
    // The line has 4 characters, so columns 4 to 9 become blanks in the bold of the last character
    // and x lands on column 10. Undo has to remove all seven.
    Cursor(0, 10);
    EXPECT_EQ(InsertTypedChar(rec, 'x', 0), 1);
    EXPECT_EQ(Lines()[0], "abcd      x");
    EXPECT_EQ(Ids(0)[4], bold);
    EXPECT_EQ(Ids(0)[9], bold);
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcd", "next"})) << "later lines do not shift";
}

// An overtype past the line's end saves a blank of format 0, never the byte
// the line store left in the new position.
TEST_F(Typing, OvertypeAtTheLineEndSavesABlank) {
    Make(0);
    SetLines({"ab"});
    rec->insertMode = 0;
    Cursor(0, 2);
    EXPECT_EQ(InsertTypedChar(rec, 'x', 0), 1);
    EXPECT_EQ(Lines()[0], "abx");
    ASSERT_EQ(rec->undoType[0], UNDO_REPLACE);
    // The saved text sits in a global memory block, which must be locked to be read and is
    // unlocked again before Undo uses it.
    const char* saved = static_cast<const char*>(GlobalLock(rec->undoText[0]));
    EXPECT_EQ(saved[0], ' ');
    GlobalUnlock(rec->undoText[0]);
    Undo(rec, 1);
    // Undoing a replacement puts the saved character back and does not shorten the line, so the
    // blank remains.
    EXPECT_EQ(Lines()[0], "ab ");
    EXPECT_EQ(Ids(0)[2], 0);
}

TEST_F(Typing, AFullLineTakesNothingInsideAndTheCursorStopsAtTheLastColumn) {
    Make(0);
    SetLines({std::string(297, 'a')});
    Cursor(0, 297);
    EXPECT_EQ(InsertTypedChar(rec, 'b', 0), 1);
    EXPECT_EQ(LineAt(rec, 0)->len, 298);
    // The line grows to 298 characters, whose last column is 297; the cursor stays there instead
    // of moving on to 298.
    EXPECT_EQ(rec->curCol, 297);
    Cursor(0, 5);
    EXPECT_EQ(InsertTypedChar(rec, 'c', 0), 0);
    EXPECT_EQ(beeps(), 0) << "silently";
    EXPECT_EQ(LineAt(rec, 0)->len, 298);
}

// Typing between two protected characters is the flag's to allow; the typed
// character itself is then not protected.
TEST_F(Typing, TheEditBetweenProtectedFlagOpensAProtectedRun) {
    SetLines({"ab\x15"});
    const int locked = MakeFont(CSTYLE_PROTECT);
    SetIds(0, {locked, locked, 0});
    Cursor(0, 1);
    EXPECT_EQ(IsInsertAllowed(rec, 0, 1), 0);
    EXPECT_EQ(InsertTypedChar(rec, 'x', 0), 0);
    EXPECT_EQ(beeps(), 1);
    rec->flags2 |= FLAG2_EDIT_BETWEEN_PROTECTED;
    EXPECT_EQ(IsInsertAllowed(rec, 0, 1), 1);
    EXPECT_EQ(InsertTypedChar(rec, 'x', 0), 1);
    EXPECT_EQ(Lines()[0], "axb\x15");
    // The style is looked up through the id of the new x at column 1, between the two locked
    // characters.
    EXPECT_FALSE(rec->fontTable[Ids(0)[1]].style & CSTYLE_PROTECT);
}

TEST_F(Typing, ACompositionInInsertModeRecordsNoStep) {
    SetLines({"\x15"});
    rec->imeComposing = 1;
    Type("ab");
    rec->imeComposing = 0;
    EXPECT_EQ(Lines()[0], "ab\x15");
    EXPECT_EQ(rec->undoCount, 0);
}

TEST_F(Typing, TabAndInsertToggle) {
    SetLines({"\x15"});
    EXPECT_EQ(InsertTabChar(rec), 1);
    EXPECT_EQ(Lines()[0], "\t\x15");
    ASSERT_NE(LineAt(rec, 0)->info, nullptr);
    EXPECT_TRUE(LineAt(rec, 0)->info->flags & LINFO_TABS_CACHED);
    // The call still returns 1 in HTML mode, so its result does not tell whether a tab was typed.
    rec->htmlMode = 1;
    EXPECT_EQ(InsertTabChar(rec), 1);
    EXPECT_EQ(Lines()[0], "\t\x15") << "HTML mode types no tab";
    rec->htmlMode = 0;
    EXPECT_EQ(rec->insertMode, 1);
    ToggleInsertMode(rec);
    EXPECT_EQ(rec->insertMode, 0);
    ToggleInsertMode(rec);
    EXPECT_EQ(rec->insertMode, 1);
}

TEST_F(Typing, TabInACellOfThePrintViewGoesToTheNextCellAndCtrlTabTypesIt) {
    SetLines({"ab\x13"});
    LineAt(rec, 0)->cell = 1;
    rec->printView = 1;
    // Only the command id differs between the two calls. With 608 the text stays as it is; with
    // 614 the tab goes in at column 0.
    rec->curCommandId = 608;
    EXPECT_EQ(InsertTabChar(rec), 1);
    EXPECT_EQ(Lines()[0], "ab\x13") << "the cell is changed, not the text";
    rec->curCommandId = 614;
    EXPECT_EQ(InsertTabChar(rec), 1);
    EXPECT_EQ(Lines()[0], "\tab\x13");
    rec->printView = 0;
}

TEST_F(Typing, CharMessagesReachTheRoutines) {
    SetLines({"\x15"});
    SendMessageA(window, WM_CHAR, 'a', 0);
    SendMessageA(window, WM_CHAR, 'b', 0);
    SendMessageA(window, WM_CHAR, 8, 0);
    // Code 5 changes nothing; the Backspace (8) before it has removed the "b".
    SendMessageA(window, WM_CHAR, 5, 0);
    EXPECT_EQ(Lines()[0], "a\x15");
    SendMessageA(window, WM_COMMAND, 638, 0);
    EXPECT_EQ(Lines()[0], "ab\x15") << "undo of the Backspace";
    SendMessageA(window, WM_COMMAND, 638, 0);
    EXPECT_EQ(Lines()[0], "\x15") << "undo of the typing";
}

}  // namespace

namespace {

TEST_F(Typing, ShiftEnterTypesALineBreakWithWordWrap) {
    SetLines({"ab\x15"});
    Cursor(0, 1);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit of a key's entry means that it is held down. The break routine is called
    // directly, so Shift must be set in the thread's key state and released again before the plain
    // Enter below.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    EXPECT_EQ(InsertParaBreak(rec), 1);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    // Joins the lines, so the check does not depend on whether the break starts a new one.
    auto text = [&] {
        std::string all;
        for (const std::string& line : Lines()) all += line;
        return all;
    };
    EXPECT_EQ(text(), "a\x0f" "b\x15");
    InsertParaBreak(rec);
    EXPECT_EQ(text(), "a\x0f\x15" "b\x15");
}

// Double-byte characters keep their lead bytes through a deletion and its undo.
TEST_F(Typing, LeadBytesComeBackWithTheirCharacters) {
    const int saved = gMbcsMode;
    gMbcsMode = 1;
    SetLines({"\x15"});
    EXPECT_EQ(InsertTypedChar(rec, 0x41, 0x82), 1);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
    Cursor(0, 1);
    DeletePrevChar(rec);
    EXPECT_EQ(Lines()[0], "\x15");
    Undo(rec, 1);
    // The text alone shows a plain A whether or not the lead byte returned, so that byte is
    // checked separately.
    EXPECT_EQ(Lines()[0], "A\x15");
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
    // The steps and text with lead bytes are dropped while the multi-byte mode is still on; only
    // then is the mode put back for the other tests.
    FlushUndo(rec);
    SetLines({"\x15"});
    gMbcsMode = saved;
}

}  // namespace

namespace {

// The mark that opens a paragraph before a table shifts every later
// position, so it is undone like any typed character.
TEST_F(Typing, EnterBeforeATableOpensAParagraphThatUndoRemoves) {
    SetLines({"ab\x15"});
    LineAt(rec, 0)->cell = 1;
    EXPECT_EQ(InsertParaBreak(rec), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\x15", "ab\x15"}));
    // The new paragraph lies outside the table, and the cursor stays on it rather than moving down
    // with the old text.
    EXPECT_EQ(LineAt(rec, 0)->cell, 0);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'I', 0, 0}}));
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab\x15"}));
}

}  // namespace
