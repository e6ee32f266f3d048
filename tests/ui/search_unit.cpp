// The search engine, style location and the dialog number readers on
// documents written straight into the line store.

#include <string>

#include "foundation/mbcs.h"
#include "tests/edit/edit_fixture.h"
#include "ui/ui.h"

namespace {

// Each search goes through one helper that sets the flags on the shared record, runs the engine
// and reports the cursor as a short string. The cursor, the flags and the highlight stay on the
// record afterwards, so a later search in the same test starts from what the earlier one left
// behind.
class SearchUnit : public EditUnit {
protected:
    // The position found, as "line:col", or "none".
    std::string Search(const char* pattern, int letter, uint32_t flags, int a = 0, int b = 0, int e = 0, int c = 0) {
        // The flags are replaced on every call rather than added to, so one search's options
        // cannot leak into the next.
        rec->searchFlags = flags;
        // The numbers are a start position (a, b) and an end position (e, c), each a line and a
        // column. With 'S' the end lies before the start: from 1:6 back to 1:0 in the first test.
        if (!SearchText(rec, pattern, letter, a, b, e, c)) return "none";
        return std::to_string(rec->curLine) + ":" + std::to_string(rec->curCol);
    }
};

TEST_F(SearchUnit, WholeWordsAndRangeEnds) {
    // The three lines put "is" as a word at 0:5 and 1:5, inside longer words at 0:2, 1:0 and 1:2,
    // and between two letters at 2:1.
    SetLines({"this is\x15", "isis is\x15", "xisx\x15"});
    // Range ends are inclusive: 2:1 to 2:2 is just wide enough for "is". The whole match has to
    // fit, not only its start, so the match at 0:6 that runs over the paragraph mark into 1:0 is
    // refused when the range ends at 0:7. The backward search from 1:4 must stop at 1:0, or it
    // would go on to the word at 0:5.
    struct Case {
        const char* pattern;
        int letter;
        uint32_t flags;
        int a, b, e, c;
        const char* expected;
    } cases[] = {
        {"is", 'E', SRCH_WHOLE_WORD, 0, 0, 0, 0, "0:5"},
        {"is", 'R', SRCH_WHOLE_WORD, 1, 0, 1, 7, "1:5"},
        {"is", 'S', SRCH_WHOLE_WORD, 1, 6, 1, 0, "1:5"},
        {"is", 'S', SRCH_WHOLE_WORD, 1, 4, 1, 0, "none"},
        // The start position and the range end count as word boundaries.
        {"is", 'R', SRCH_WHOLE_WORD, 2, 1, 2, 2, "2:1"},
        {"is", 'R', SRCH_WHOLE_WORD, 2, 0, 2, 3, "none"},
        {"is", 'R', 0, 1, 0, 1, 0, "none"},
        {"isis", 'R', 0, 1, 1, 1, 6, "none"},
        {"s^", 'E', 0, 0, 0, 0, 0, "none"},
        {"s\x15i", 'E', 0, 0, 0, 0, 0, "0:6"},
        {"s\x15i", 'R', 0, 0, 0, 0, 7, "none"},
        {"is", 'S', 0, 0, -1, 0, 0, "none"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.pattern) + " " + char(k.letter) + " " + std::to_string(k.b));
        // SRCH_CASE is added to every case, so these results depend on ranges and word boundaries
        // and never on folding.
        EXPECT_EQ(Search(k.pattern, k.letter, SRCH_CASE | k.flags, k.a, k.b, k.e, k.c), k.expected);
    }
}

// Text mode: no wrap joins the lines again when the match is shown.
TEST_F(SearchUnit, SelectionCoversAMatchAcrossLinesAndSkipsEmptyOnes) {
    Make(0);
    // With no paragraph marks the text runs on, so "def" is "de" at 0:4 and "f" at 2:0, with the
    // empty line between them adding nothing.
    SetLines({"abc de", "", "fgh"});
    EXPECT_EQ(Search("def", 'E', SRCH_SELECT | SRCH_CASE), "0:4");
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    EXPECT_EQ(rec->hilightBegCol, 4);
    EXPECT_EQ(rec->hilightEndLine, 2);
    EXPECT_EQ(rec->hilightEndCol, 1);
    EXPECT_EQ(Search("c de", 'B', SRCH_CASE), "none") << "backward from (0, 0)";
    // The call below passes the same default zeros as the one above, so moving the cursor is what
    // gives the backward search its room. "ef" starts at 0:5 and ends at 2:0, left of the cursor.
    Cursor(2, 2);
    EXPECT_EQ(Search("ef", 'B', SRCH_CASE), "0:5") << "a backward match may end on the cursor line";
}

TEST_F(SearchUnit, FoldingAndHiddenRuns) {
    SetLines({"ABC abc\x15"});
    EXPECT_EQ(Search("abc", 'E', 0), "0:0");
    EXPECT_EQ(Search("abc", 'E', SRCH_CASE), "0:4");
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    // Only the "B" at column 1 is hidden. One skipped character is enough to break the first
    // "ABC", so the folded search moves on to 0:4.
    SetIds(0, {0, hidden, 0, 0, 0, 0, 0, 0});
    rec->showHiddenText = 0;
    EXPECT_EQ(Search("abc", 'E', SRCH_SKIP_HIDDEN), "0:4");
    rec->showHiddenText = 1;
    EXPECT_EQ(Search("abc", 'E', SRCH_SKIP_HIDDEN), "0:0") << "shown hidden text is searched";
}

// A lead-byte mismatch passes only that occurrence: the real match after it
// on the same line is found.
TEST_F(SearchUnit, LeadByteMismatchSkipsOnlyThatOccurrence) {
    const int savedMode = gMbcsMode;
    // Both the predicate and the mode are global, so they are put back at the end; otherwise later
    // tests would read 0x81 as a lead byte too.
    SetLeadBytePredicate([](unsigned char b) { return b == 0x81; });
    gMbcsMode = 1;
    SetLines({"plain"});
    ASSERT_EQ(WriteLineText(rec, "\x81xA xA", 0, 0), 1);
    // Six bytes were written, but 0x81 and the "x" after it share one cell, which leaves five
    // cells.
    ASSERT_EQ(LineAt(rec, 0)->len, 5);
    // Cell 0 holds a plain-looking "x" followed by "A", and only its lead byte tells it from the
    // pattern. The real match starts at cell 3.
    EXPECT_EQ(Search("xA", 'E', SRCH_CASE), "0:3");
    EXPECT_EQ(Search("xa", 'E', 0), "0:3") << "folding leaves lead-byte characters alone";
    gMbcsMode = savedMode;
    SetLeadBytePredicate(nullptr);
}

TEST_F(SearchUnit, EscapesExpandOnlyTheirLetters) {
    char out[SEARCH_TEXT_LEN + 1];
    // The first expected string is split into two literals because the "b" would otherwise be read
    // as another digit of the hex escape. Unknown letters and a caret at the end keep their caret,
    // while a doubled caret becomes one.
    struct Case {
        const char* in;
        std::string out;
    } cases[] = {
        {"a^pb",
         "a\x15"
         "b"},
        {"^t^^^+^-", "\t^\x97\x96"},
        {"^m^b", "\x0c\x14"},
        {"^x", "^x"},
        {"end^", "end^"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        ASSERT_EQ(ExpandSearchEscapes(rec, c.in, out), 1);
        EXPECT_EQ(std::string(out), c.out);
    }
    // The longest accepted input is 300 characters. One more is refused with 0 instead of being
    // cut short.
    EXPECT_EQ(ExpandSearchEscapes(rec, std::string(300, 'a').c_str(), out), 1);
    EXPECT_EQ(ExpandSearchEscapes(rec, std::string(301, 'a').c_str(), out), 0);
}

TEST_F(SearchUnit, ReplaceRangeFlushesTheRing) {
    SetLines({"abc def\x15"});
    Cursor(0, 7);
    Type("x");
    // This proves that typing left something to undo, so the zero count after the replacement
    // really comes from the flush.
    ASSERT_GT(rec->undoCount, 0);
    // Both positions are inclusive: 0 to 1 covers "ab", which becomes "XY". A range whose end lies
    // before its start, such as 3 to 2 below, is refused.
    EXPECT_EQ(ReplaceRange(rec, "XY", 0, 1), 1);
    EXPECT_EQ(Lines()[0], "XYc defx\x15");
    EXPECT_EQ(rec->undoCount, 0) << "earlier steps would replay at shifted positions";
    EXPECT_EQ(ReplaceRange(rec, "q", 3, 2), 0);
}

// The block's end moves with each replacement before it, on its own line and
// over the lines an occurrence spanned.
TEST_F(SearchUnit, ReplaceInABlockFollowsItsEnd) {
    Make(0);
    struct Case {
        std::vector<std::string> lines;
        int lastBlockLine;
        const char *from, *with;
        std::vector<std::string> expected;
    } cases[] = {
        {{"xa xa xa", "xa"}, 0, "xa", "yyyy", {"yyyy yyyy yyyy", "xa"}},
        {{"ab cd", "ef cd", "ef zz"}, 1, "cdef", "X", {"ab X", " cd", "ef zz"}},
        {{"ab cd", "ef", "cd", "ef zz"}, 2, "cdef", "", {"ab ", "cd", "ef zz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        SetLines(c.lines);
        // Only the lines are set for a line block; no columns are given.
        rec->hilightType = SEL_LINE_BLOCK;
        rec->hilightBegLine = 0;
        rec->hilightEndLine = c.lastBlockLine;
        BoxRecorder boxes;
        std::string from = c.from, with = c.with;
        // The step fills both fields and then presses OK. It has to be queued before the dialog
        // opens, and the strings it captures by reference must outlive the dialog.
        boxes.queue({{[&](HWND d) {
                          SetDlgItemTextA(d, IDC_REPLACE_FROM, from.c_str());
                          SetDlgItemTextA(d, IDC_REPLACE_WITH, with.c_str());
                      },
                      IDOK}});
        EXPECT_EQ(RunReplaceDialog(rec), 1);
        // Empty lines at the end are dropped before comparing, so the expected lists need not
        // spell them out. An empty line in the middle would still count.
        std::vector<std::string> lines = Lines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        EXPECT_EQ(lines, c.expected);
    }
}

class StyleLocateUnit : public EditUnit {};

TEST_F(StyleLocateUnit, RunsStopAtLineEndsAndPackedLinesMatchWhole) {
    SetLines({"ab cd", "ef gh\x15", "hidden\x15"});
    const int dbl = MakeFont(CSTYLE_DOUBLE_UNDERLINE);
    const int hid = MakeFont(CSTYLE_HIDDEN);
    // The double underline covers 0:3 to 0:4 and goes on at 1:0 to 1:1. The text is continuous,
    // yet it must come back as two runs of 2, since a run never crosses a line.
    SetIds(0, {0, 0, 0, dbl, dbl});
    SetIds(1, {dbl, dbl, 0, 0, 0, 0});
    // The whole line gets one packed format instead of an id for each character, so the locator
    // has to handle both forms.
    SetPackedFormat(LineAt(rec, 2), uint16_t(hid));
    int line = 0, col = 0, count = 0;
    ASSERT_EQ(LocateStyleRun(rec, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 1);
    EXPECT_EQ(std::vector<int>({line, col, count}), std::vector<int>({0, 3, 2}));
    col += count;
    ASSERT_EQ(LocateStyleRun(rec, CSTYLE_DOUBLE_UNDERLINE, &line, &col, &count), 1);
    EXPECT_EQ(std::vector<int>({line, col, count}), std::vector<int>({1, 0, 2})) << "a second run";
    line = 2;
    col = 2;
    ASSERT_EQ(LocateStyleRun(rec, CSTYLE_HIDDEN, &line, &col, &count), 1);
    // The line has seven characters with its mark, so a start at column 2 leaves a run of 5: the
    // run is counted from the start position, not from where the style begins.
    EXPECT_EQ(std::vector<int>({line, col, count}), std::vector<int>({2, 2, 5}));
    line = 1;
    col = 3;
    EXPECT_EQ(LocateStyleRun(rec, CSTYLE_BOLD, &line, &col, &count), 0);
    EXPECT_EQ(std::vector<int>({line, col}), std::vector<int>({1, 3})) << "unchanged";
}

TEST_F(StyleLocateUnit, CharactersThatHaveOrLackBits) {
    SetLines({"abcdef\x15", "g\x15"});
    const int hid = MakeFont(CSTYLE_HIDDEN);
    const int pict = MakeFont(CSTYLE_PICTURE | CSTYLE_HIDDEN);
    // Columns 1 and 2 are hidden text and column 3 is a hidden picture. The others are plain.
    SetIds(0, {0, hid, hid, pict, 0, 0, 0});
    // The start character itself is tested: asking for both bits from 0:3 finds 0:3. Without the
    // picture bit, hidden pictures are passed over, so the backward search from 1:0 lands on 0:2
    // and not 0:3.
    struct Case {
        uint32_t bits;
        int has, line, col, forward;
        int expectLine, expectCol;  // -1: none
    } cases[] = {
        {CSTYLE_HIDDEN, 0, 0, 1, 1, 0, 4},    // from inside a hidden run: the first visible character
        {CSTYLE_HIDDEN, 1, 0, 3, 1, -1, -1},  // the picture does not count, nothing after it
        {CSTYLE_HIDDEN | CSTYLE_PICTURE, 1, 0, 3, 1, 0, 3},
        {CSTYLE_HIDDEN, 1, 1, 0, 0, 0, 2},   // backward onto the previous line
        {CSTYLE_HIDDEN, 1, 0, 99, 0, 0, 2},  // a start past the end is the last character
        {CSTYLE_HIDDEN, 0, 0, -5, 1, 0, 0},  // a negative forward start counts as 0
        {CSTYLE_HIDDEN, 1, 0, -1, 0, -1, -1},
        {CSTYLE_HIDDEN, 1, 7, 0, 1, -1, -1},  // a line outside the document
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " has " << c.has << " at " << c.line << ":" << c.col);
        int line = c.line, col = c.col;
        int found = LocateStyleChar(rec, c.bits, c.has, &line, &col, c.forward);
        if (c.expectLine < 0) {
            EXPECT_EQ(found, 0);
            // A failed search must leave the caller's line as it was, even one outside the
            // document.
            EXPECT_EQ(line, c.line);
        } else {
            EXPECT_EQ(found, 1);
            EXPECT_EQ(line, c.expectLine);
            EXPECT_EQ(col, c.expectCol);
        }
    }
    int line = 0, col = 0;
    // The exported calls need every output pointer; a null one makes them return 0.
    EXPECT_EQ(VyrLocateStyleChar(window, CSTYLE_HIDDEN, 1, &line, nullptr, 1), 0);
    EXPECT_EQ(VyrLocateStyle(window, CSTYLE_HIDDEN, &line, &col, nullptr), 0);
}

TEST(DialogNumbers, WholeNumbersAreDigitsOnly) {
    // Spaces around the digits are allowed, but not between them, and no sign is accepted. The
    // limit is the largest int, so 2147483648 fails. 4294967295 and the twenty-digit number would
    // catch a parser that wraps round.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},           {" 42 ", true, 42},       {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"4294967295", false, 0}, {"-1", false, 0},
        {"", false, 0},           {"   ", false, 0},        {"1 2", false, 0},
        {"12a", false, 0},        {"+3", false, 0},         {"99999999999999999999", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The starting value -7 can't come from any accepted text, so finding it again shows that
        // a refused text leaves the output untouched.
        int value = -7;
        EXPECT_EQ(ParseWholeNumber(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -7);
    }
}

// Returning FALSE leaves each message to the default dialog handling, so the template's controls
// can be used without any behaviour of their own.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

class DialogValueUnit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        dialog = CreateDialogParamA(gModuleInstance, "JumpParam", nullptr, QuietDialog, 0);
        ASSERT_NE(dialog, nullptr);
        // The record is attached only after creation, so it isn't there yet while the dialog
        // handles its first messages.
        SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(rec));
    }
    void TearDown() override {
        // The dialog goes first because it still holds the pointer to the record. The test for
        // null covers a failed creation, since the teardown runs then too.
        if (dialog) DestroyWindow(dialog);
        EditUnit::TearDown();
    }
    HWND dialog = nullptr;
};

TEST_F(DialogValueUnit, CheckDlgRangeIsInclusiveAndShowsOneBox) {
    // 'I' reads whole numbers and 'F' fractions, with both limits included. "-1" is refused
    // although -5 to 9 contains it, because whole numbers take no sign.
    struct Case {
        int kind;
        const char* text;
        double low, high;
        int expected;
    } cases[] = {
        {'I', "9", 0, 9, 1}, {'I', "0", 0, 9, 1},   {'I', "10", 0, 9, 0},    {'I', "", 0, 9, 0},
        {'I', "x", 0, 9, 0}, {'I', "-1", -5, 9, 0}, {'F', "1.5", 0, 1.5, 1}, {'F', " 0.25 ", 0, 1, 1},
        {'F', "", 0, 1, 0},  {'F', "2", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << char(c.kind) << " '" << c.text << "'");
        BoxRecorder boxes;
        SetDlgItemTextA(dialog, IDC_JUMP_LINE, c.text);
        EXPECT_EQ(CheckDlgRange(dialog, c.kind, IDC_JUMP_LINE, c.low, c.high), c.expected);
        // The dialog itself may be recorded too when it gets the activation back.
        std::vector<RecordedBox> shown;
        for (const auto& b : boxes.boxes())
            if (b.text == "Must Enter a Valid Number") shown.push_back(b);
        if (c.expected) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u) << "one box, not two";
            EXPECT_EQ(shown[0].caption, "Value Out of Range");
        }
    }
    // A field with only spaces counts as empty, but a leading space before a digit does not.
    SetDlgItemTextA(dialog, IDC_JUMP_LINE, "  ");
    EXPECT_EQ(DlgFieldEmpty(dialog, IDC_JUMP_LINE), 1);
    SetDlgItemTextA(dialog, IDC_JUMP_LINE, " 1");
    EXPECT_EQ(DlgFieldEmpty(dialog, IDC_JUMP_LINE), 0);
}

TEST_F(DialogValueUnit, GuiFontOnlyWithLeadBytes) {
    HFONT before = HFONT(SendDlgItemMessageA(dialog, IDC_JUMP_LINE, WM_GETFONT, 0, 0));
    const int savedMode = gMbcsMode;
    gMbcsMode = 0;
    // Without lead bytes the call still reports success, but the control keeps its font.
    EXPECT_EQ(SetDlgGuiFont(rec, dialog, IDC_JUMP_LINE), 1);
    EXPECT_EQ(HFONT(SendDlgItemMessageA(dialog, IDC_JUMP_LINE, WM_GETFONT, 0, 0)), before);
    gMbcsMode = 1;
    SetDlgGuiFont(rec, dialog, IDC_JUMP_LINE);
    EXPECT_EQ(HGDIOBJ(SendDlgItemMessageA(dialog, IDC_JUMP_LINE, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
    gMbcsMode = savedMode;
}

// The recorder's timer takes the next step on a dialog that refused an
// answer with only a beep.
int gPresses = 0;
INT_PTR CALLBACK RefusesOnce(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // Only a press of OK counts. TRUE for WM_INITDIALOG lets the system set the default focus.
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return message == WM_INITDIALOG;
    if (++gPresses == 1) return TRUE;  // refused: the dialog stays
    EndDialog(dialog, 7);
    return TRUE;
}

TEST(BoxRecorderSteps, ARefusalThatOnlyBeepsGetsTheNextStep) {
    int& presses = gPresses;
    // The counter is global, so it starts again from zero here in case the test is repeated in one
    // process.
    presses = 0;
    BoxRecorder boxes;
    // The third field marks the step that the dialog will refuse. The modal call returns only
    // after EndDialog, so without the second step this test would not finish.
    boxes.queue({{nullptr, IDOK, true}, {nullptr, IDOK}});
    EXPECT_EQ(DialogBoxParamA(gModuleInstance, "JumpParam", nullptr, RefusesOnce, 0), 7);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(boxes.stepsLeft(), 0u);
}

}  // namespace
