/*
 * Drives the undo ring through the editor's edit calls and checks the text, the format ids and the
 * ring's counters after each step. Undo(rec, 1) takes a step back and Undo(rec, 0) puts it forward
 * again, while Ring shows the recorded steps as a kind with a first and a last position. Later
 * cases make allocation fail or take the RTF seam away, to pin down what the ring gives up when it
 * cannot keep a step. The seam is global state, so the cases that replace it put the earlier one
 * back.
 */
#include <cstring>

#include "display/display.h"
#include "tests/edit/edit_fixture.h"

namespace {

class UndoRingTest : public EditUnit {};

TEST_F(UndoRingTest, CharactersTypedInARowAreOneStepUndoneAndRedoneTogether) {
    SetLines({"\x15"});
    Type("hello");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"hello\x15"}));
    // The range is inclusive: the five letters take positions 0 to 4, and the paragraph mark has
    // moved to 5.
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'I', 0, 4}}));
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\x15"}));
    Undo(rec, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"hello\x15"}));
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\x15"}));
}

TEST_F(UndoRingTest, ACursorMoveBetweenWordsMakesTwoSteps) {
    SetLines({"\x15"});
    Type("ab");
    // Typing at column 0 does not continue the first insertion, which ended at column 2, so "cd"
    // cannot merge with "ab" and one undo takes away "cd" alone.
    rec->curCol = 0;
    Type("cd");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"cdab\x15"}));
    EXPECT_EQ(rec->undoCount, 2);
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab\x15"}));
}

TEST_F(UndoRingTest, TheTwentyFirstStepDropsTheOldest) {
    SetLines({"\x15"});
    for (int i = 0; i < 21; ++i) {
        rec->curCol = 0;  // no merge: each character is a step
        Type("x");
    }
    EXPECT_EQ(rec->undoCount, UNDO_SLOTS);
    // 21 insertions were made and the ring kept the last 20, so twenty undos leave one x that no
    // step covers.
    for (int i = 0; i < 20; ++i) Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"x\x15"})) << "the first character stays";
    ResetLastMessage();
    Undo(rec, 1);
    EXPECT_EQ(LastMessage(), MSG_UNDO_EMPTY);
    EXPECT_EQ(LastRoutine(), "");
}

TEST_F(UndoRingTest, ANewEditAfterUndoEndsRedo) {
    SetLines({"\x15"});
    Type("ab");
    Undo(rec, 1);
    // The new insertion ends the life of the undone "ab" step. A redo afterwards would put "ab" at
    // positions that now belong to "c".
    Type("c");
    ResetLastMessage();
    Undo(rec, 0);
    EXPECT_EQ(LastMessage(), MSG_REDO_EMPTY);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"c\x15"}));
}

TEST_F(UndoRingTest, OvertypeIsUndoneWithTheOldFormatAndRedone) {
    SetLines({"abc\x15"});
    const int bold = MakeFont(CSTYLE_BOLD);
    // The overtyped "b" is bold and its neighbour "c" is not, so an undo that restored the
    // character without its id would show up in the ids.
    SetIds(0, {bold, bold, 0, 0});
    rec->insertMode = 0;
    Cursor(0, 1);
    Type("X");
    EXPECT_EQ(Lines()[0], "aXc\x15");
    Undo(rec, 1);
    EXPECT_EQ(Lines()[0], "abc\x15");
    EXPECT_EQ(Ids(0), (std::vector<int>{bold, bold, 0, 0}));
    Undo(rec, 0);
    EXPECT_EQ(Lines()[0], "aXc\x15");
}

TEST_F(UndoRingTest, FormatAndParagraphStepsSwapTheirIds) {
    SetLines({"abc\x15", "de\x15"});
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 0;
    rec->hilightBegCol = 1;
    rec->hilightEndLine = 1;
    rec->hilightEndCol = 1;
    ASSERT_EQ(SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0), 1);
    const int bold = Ids(0)[1];
    ASSERT_NE(bold, 0);
    ASSERT_EQ(Ids(0), (std::vector<int>{0, bold, bold, bold}));
    rec->hilightType = SEL_NONE;
    Undo(rec, 1);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Ids(1), (std::vector<int>{0, 0, 0}));
    Undo(rec, 0);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, bold, bold, bold}));
    EXPECT_EQ(Ids(1), (std::vector<int>{bold, 0, 0}));

    ParaFormat p = rec->paraTable[0];
    p.leftIndent = 720;
    // Paragraph records are shared through the table, so a changed copy is looked up or added and
    // record 0 stays as it was.
    const int indented = FindOrAddPara(rec, 0, p);
    // A new group id sets the paragraph step apart from the format step before it.
    rec->undoGroupId += 1;
    // The step must be saved while both lines still carry their old paragraph ids, because undo
    // swaps the saved ids with the current ones. The end column 2 is the mark of "de", so both
    // lines are covered in full.
    SaveUndo(rec, 0, 0, 1, 2, UNDO_PARA);
    LineAt(rec, 0)->para = LineAt(rec, 1)->para = indented;
    Undo(rec, 1);
    EXPECT_EQ(LineAt(rec, 0)->para, 0);
    EXPECT_EQ(LineAt(rec, 1)->para, 0);
    Undo(rec, 0);
    EXPECT_EQ(LineAt(rec, 1)->para, indented);
}

TEST_F(UndoRingTest, TextModeLineDeletionComesBackWithItsLineEnd) {
    Make(0);
    // The middle line, and the last line, which goes back after the last line.
    for (int line : {1, 2}) {
        SetLines({"ab", "cd", "ef"});
        Cursor(line, 0);
        DeleteCurLine(rec);
        ASSERT_EQ(rec->totalLines, 2);
        Undo(rec, 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "cd", "ef"})) << line;
        Undo(rec, 0);
        EXPECT_EQ(rec->totalLines, 2) << line;
        // The second undo shows that the step can still give the line back after a redo has
        // deleted it again.
        Undo(rec, 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "cd", "ef"})) << line;
    }
}

TEST_F(UndoRingTest, TextTypedIntoAnEmptyTextModeLineLeavesTheLineOnUndo) {
    Make(0);
    SetLines({"x", "", "y"});
    Cursor(1, 0);
    Type("ab");
    // A text mode line carries no mark of its own, so after the two characters go nothing is left
    // in it. The undo must still keep the empty line.
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"x", "", "y"}));
    Undo(rec, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"x", "ab", "y"}));
}

TEST_F(UndoRingTest, ARangeEndingBeforeColumnZeroEndsWithTheLineBefore) {
    SetLines({"abc\x15", "de\x15"});
    SaveUndo(rec, 0, 1, 1, -1, UNDO_INSERT);
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'I', 1, 3}})) << "the last character of line 0";
    Make(0);
    SetLines({"abc", "de"});
    // Text mode lines hold no mark, but their ends still count as two positions: "abc" takes 0 to
    // 2, the CR is 3 and the LF is 4.
    SaveUndo(rec, 0, 1, 1, -1, UNDO_INSERT);
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'I', 1, 4}})) << "the LF of line 0";
}

// Without an RTF form, a deletion the ring cannot give back empties it, so
// older steps never replay at shifted positions: a paragraph mark, and a
// break character, which the text form cannot rebuild.
TEST_F(UndoRingTest, ADeletionKeptAsRtfEmptiesTheRingWithoutASeam) {
    // The product binds the reader's half at start-up: this case runs without any.
    struct Unbound {
        // Setting a seam returns the one before it. The destructor puts that back even when a
        // failed ASSERT leaves the test early.
        const UndoRtfSeam* saved = SetUndoRtfSeam(nullptr);
        ~Unbound() { SetUndoRtfSeam(saved); }
    } unbound;
    ASSERT_EQ(GetUndoRtfSeam(), nullptr);
    struct Case {
        bool backspace;
        const char* joined;
    };
    for (const Case& c : {Case{true, "abxcd\x15"}, Case{false, "ab\x15xcd\x15"}}) {
        SetLines({"ab\x15", "\x0c", "cd\x15"});
        // The backspace case needs the two paragraphs side by side, so the break line goes first.
        // The count of 1 checked below shows that this direct removal leaves no step behind.
        if (c.backspace) ASSERT_EQ(InsertDeleteLines(rec, 1, 1, INSDEL_DELETE), 1);
        const int line = c.backspace ? 1 : 2;
        Cursor(line, 0);
        Type("x");
        // The ring must hold a step before the deletion, or the count of 0 at the end would prove
        // nothing.
        ASSERT_EQ(rec->undoCount, 1);
        if (c.backspace) {
            Cursor(1, 0);
            DeletePrevChar(rec);  // the paragraph mark of line 0
        } else {
            Cursor(1, 0);
            DeleteCurChar(rec);  // the page break
        }
        // Joining the lines keeps the check independent of how the text is split into lines after
        // the deletion.
        std::string text;
        for (const std::string& l : Lines()) text += l;
        EXPECT_EQ(text, c.joined);
        EXPECT_EQ(rec->undoCount, 0) << c.backspace;
        EXPECT_EQ(rec->redoLimit, 0);
    }
}

TEST_F(UndoRingTest, AStepThatCannotBeSavedIsNotRecorded) {
    SetLines({"abc\x15"});
    Type("x");
    // The deletion has to save the character it removes, and the fault makes that allocation fail.
    // In "xabc" column 2 is "b", so "xac" remains. The older step for "x" is dropped too, as the
    // ring no longer accounts for every change made since.
    SetAllocFault(ALLOC_OUR, 1, -1);
    Cursor(0, 2);
    DeleteCurChar(rec);
    ClearAllocFaults();
    EXPECT_EQ(Lines()[0], "xac\x15") << "the deletion goes on";
    EXPECT_EQ(rec->undoCount, 0) << "the older step went with it";
    EXPECT_EQ(LastMessage(), MSG_OUT_OF_MEMORY);
    EXPECT_EQ(LastRoutine(), "SaveUndoAlloc");

    rec->insertMode = 0;
    Cursor(0, 1);
    SetAllocFault(ALLOC_OUR, 1, -1);
    Type("Y");
    ClearAllocFaults();
    EXPECT_EQ(Lines()[0], "xYc\x15");
    EXPECT_EQ(rec->undoCount, 0);
}

// The text an undo removes must come back on redo; when it cannot be kept,
// the slot and everything above it is given up instead of holding nothing.
TEST_F(UndoRingTest, AnInsertionThatCannotBeKeptOnUndoIsNotRedoable) {
    SetLines({"\x15"});
    Type("ab");
    // The fault is set after typing because an insertion step needs its text kept at the moment
    // undo removes it.
    SetAllocFault(ALLOC_OUR, 1, -1);
    Undo(rec, 1);
    ClearAllocFaults();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"\x15"}));
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(rec->redoLimit, 0);
    ResetLastMessage();
    Undo(rec, 0);
    EXPECT_EQ(LastMessage(), MSG_REDO_EMPTY);
}

TEST_F(UndoRingTest, RedoOfAMultiLineInsertionIsGivenUpWithoutRtf) {
    struct Unbound {
        const UndoRtfSeam* saved = SetUndoRtfSeam(nullptr);
        ~Unbound() { SetUndoRtfSeam(saved); }
    } unbound;
    Make(0);
    SetLines({"abcd"});
    Cursor(0, 2);
    InsertParaBreak(rec);  // split: the line end is a step
    Type("x");             // merges over the line end
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ab", "xcd"}));
    // The merged step covers the line end and the "x", so one undo joins the lines again. The
    // removed text spans two lines, which the ring cannot keep without the seam.
    Undo(rec, 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcd"}));
    // Steps from undoCount up to redoLimit can be redone, so equal values mean there is no redo.
    EXPECT_EQ(rec->redoLimit, rec->undoCount);
}

TEST_F(UndoRingTest, FlushEmptiesTheRingAndFreesItsBlocks) {
    SetLines({"abc\x15"});
    // The baseline is taken after the text is set up, so the difference seen later comes from the
    // deletion and its saved character.
    const int before = AllocLiveBlocks(ALLOC_OUR);
    Cursor(0, 1);
    DeleteCurChar(rec);
    EXPECT_GT(AllocLiveBlocks(ALLOC_OUR), before);
    EXPECT_EQ(VyrFlushUndo(window), 1);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), before);
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(VyrFlushUndo(nullptr), 0);
}

// A fake RTF form: the deleted lines themselves, kept whole with their arrays.
struct LineSnapshot {
    std::string text;
    std::vector<uint16_t> ids;
    uint32_t flags;
    int para;
};
// The memory blocks handed to the ring hold an index into this vector and not the text itself.
std::vector<std::vector<LineSnapshot>> gSnapshots;

// Saves the range with both end columns included and returns a block with the snapshot's index.
// The end is cut to the line length: on "ab\x15" an end column of 2 gives to = 3, the whole line.
// Neither this function nor FakeInsert frees the block.
HGLOBAL FakeWrite(InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    std::vector<LineSnapshot> lines;
    for (int line = line1; line <= line2; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        const int from = line == line1 ? col1 : 0;
        const int to = line == line2 ? std::min(col2 + 1, rl->len) : rl->len;
        LineSnapshot s{std::string(rl->text + from, to - from), {}, rl->flags, rl->para};
        for (int c = from; c < to; ++c) s.ids.push_back(uint16_t(GetCharFormatId(rec, line, c)));
        lines.push_back(s);
    }
    gSnapshots.push_back(lines);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(int));
    *static_cast<int*>(GlobalLock(block)) = int(gSnapshots.size()) - 1;
    GlobalUnlock(block);
    return block;
}

// Puts whole saved lines back before `line` (or after the last line).
int FakeInsert(InstanceRecord* rec, HGLOBAL block, int line, int col) {
    const int index = *static_cast<int*>(GlobalLock(block));
    GlobalUnlock(block);
    const std::vector<LineSnapshot>& lines = gSnapshots.at(index);
    // Whole lines fit at a line's start or past its end, so a column inside the line is refused
    // with 0.
    if (col != 0 && col < LineAt(rec, line)->len) return 0;
    int at = col == 0 ? line : line + 1;
    for (const LineSnapshot& s : lines) {
        if (!InsertDeleteLines(rec, at, 1, INSDEL_BEFORE)) return 0;
        WriteLineText(rec, s.text.c_str(), at, 0);
        PutLineChars(rec, at, 0, int(s.ids.size()), nullptr, nullptr, s.ids.data(), nullptr);
        // The flags come back with the text because the paragraph end is recorded in them, and the
        // test below checks it.
        LineAt(rec, at)->flags = s.flags;
        LineAt(rec, at)->para = s.para;
        ++at;
    }
    return 1;
}

const UndoRtfSeam kFakeSeam{FakeWrite, FakeInsert};

// Installs the fake seam once the base fixture is up and takes it out before the base is torn
// down. The snapshots are emptied first, so indices start at 0 in each test.
class UndoRtfSeamTest : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        gSnapshots.clear();
        saved_ = SetUndoRtfSeam(&kFakeSeam);
    }
    void TearDown() override {
        SetUndoRtfSeam(saved_);
        EditUnit::TearDown();
    }
    const UndoRtfSeam* saved_ = nullptr;
};

TEST_F(UndoRtfSeamTest, ParagraphLinesComeBackThroughTheSeamAlsoAtTheDocumentEnd) {
    for (int line : {0, 1}) {
        SetLines({"ab\x15", "cd\x15"});
        const int bold = MakeFont(CSTYLE_BOLD);
        SetIds(line, {bold, 0, 0});
        Cursor(line, 0);
        DeleteCurLine(rec);
        ASSERT_EQ(rec->totalLines, 1);
        ASSERT_EQ(rec->undoCount, 1);
        Undo(rec, 1);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"ab\x15", "cd\x15"})) << line;
        EXPECT_EQ(Ids(line)[0], bold);
        EXPECT_TRUE(LineAt(rec, line)->flags & LFLAG_PARA_END);
        Undo(rec, 0);
        EXPECT_EQ(rec->totalLines, 1) << line;
        EXPECT_EQ(Lines()[0], line == 0 ? "cd\x15" : "ab\x15");
    }
}

}  // namespace
