// Search, replace, jump and the range text through the exports and the
// commands of a real control, the dialogs filled and answered for real.

#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"
#include "ui/dialog_ids.h"

namespace {

// The paragraph mark as the control stores it. It takes one position, so "\r\n" in inserted text
// counts as one character in every offset below.
constexpr char PARA = '\x15';
// A new control's own empty paragraph stays after inserted text.
const std::string CLOSE(1, PARA);

// Gives each test a visible control and drives it through the exports and window messages alone,
// without reaching into the record. VyrSearchReplace serves both as the subject of the tests and
// as the way to read the document back.
class SearchExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild(WS_VISIBLE);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window) {
            VYR(VyrSetModify)(window, 0);
            VYR(CloseVyr)(window, 0);
        }
        ControlTest::TearDown();
    }
    // The document's paragraphs, each closed by its mark.
    void SetText(const char* text) {
        // A failed ASSERT leaves this helper, not the test that called it.
        ASSERT_EQ(VYR(InsertVyrText)(window, text, 1), 1);
        // The cursor goes to the start so that each test begins from a known place.
        VYR(SetVyrCursorPos)(window, 0, 0, 1);
    }
    // Reads the text from start to end, both included. The first call has no buffer and just asks
    // for the length; the second fills a string with one more place for the terminator, which is
    // then dropped. The default end lies far beyond the tests' documents and is clamped. A refusal
    // gives "<fail>", which matches no expected text.
    std::string Text(int start = 0, int end = 1 << 20) {
        int length = -1;
        if (!VYR(VyrSearchReplace)(window, nullptr, nullptr, SRCH_GET_TEXT, start, &end, &length)) return "<fail>";
        std::string out(size_t(length) + 1, 'Z');
        VYR(VyrSearchReplace)(window, out.data(), nullptr, SRCH_GET_TEXT, start, &end, &length);
        out.pop_back();
        return out;
    }
    // The absolute position of the match, or -1.
    int Find(const char* what, UINT flags, int start = 0) {
        // On a hit the export writes the position into end. The odd start value would show a call
        // that reports success without writing it.
        int end = -7;
        // The search argument is not const, so it gets a writable copy.
        std::string pattern = what;
        return VYR(VyrSearchReplace)(window, pattern.data(), nullptr, SRCH_FIND | flags, start, &end, nullptr) ? end
                                                                                                               : -1;
    }
    // The returned handle belongs to the caller: the text is copied while the memory is locked,
    // and the block is then freed. No selection gives "".
    std::string Selection() {
        int size = 0;
        HGLOBAL h = VYR(VyrGetTextSel)(window, &size);
        if (!h) return "";
        std::string s(static_cast<const char*>(GlobalLock(h)));
        GlobalUnlock(h);
        GlobalFree(h);
        return s;
    }
    // SendMessageA returns when the command is done, including a dialog it opens, so the steps for
    // that dialog must be queued before the call.
    void Command(int id) { SendMessageA(window, WM_COMMAND, WPARAM(id), 0); }
    HWND window = nullptr;
};

TEST_F(SearchExports, FindCases) {
    SetText("this is\r\nisis is\r\nIs ^x cap\r\n");
    ASSERT_EQ(Text(), std::string("this is") + PARA + "isis is" + PARA + "Is ^x cap" + PARA + CLOSE);
    // "this is" has 7 characters and its mark takes position 7, so the second paragraph starts at
    // 8. "isis is" is as long, so the third starts at 16.
    const int line1 = 8, line2 = 16;
    // A whole word "is" from 0 is found at 5, since the one at 2 is the end of "this". "s^pi"
    // starts at 6 and runs over the mark at 7 into the next paragraph. "^x" is no code and is
    // found as two plain characters at 19. "this" searched from 1 fails, so the search does not
    // wrap round to the start.
    struct Case {
        const char* what;
        UINT flags;
        int start;
        int expected;
    } cases[] = {
        {"is", SRCH_WHOLE_WORD, 0, 5},
        {"is", SRCH_WHOLE_WORD | SRCH_BACKWARD, 7, 5},
        {"is", SRCH_WHOLE_WORD, line1, line1 + 5},
        {"is", SRCH_WHOLE_WORD | SRCH_BACKWARD, line1 + 6, line1 + 5},
        {"is", 0, 0, 2},
        {"Is", SRCH_CASE, 0, line2},
        {"IS", 0, 0, 2},
        {"IS", SRCH_CASE, 0, -1},
        {"^p", 0, 0, 7},
        {"s^pi", 0, 0, 6},
        {"^x", 0, 0, line2 + 3},
        {"cap^p", SRCH_CASE, 0, line2 + 6},
        {"is", SRCH_BACKWARD, line2 - 1, line1 + 5},
        {"this", 0, 1, -1},
        {"", 0, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " from " + std::to_string(c.start));
        EXPECT_EQ(Find(c.what, c.flags, c.start), c.expected);
    }
    int line = -2, col = -2;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(line, 0) << "without SRCH_SELECT the cursor is put back";
    EXPECT_EQ(col, 0);
}

TEST_F(SearchExports, AMatchAcrossAWrapPointIsSelectedWhole) {
    // Long enough to wrap in a 400-pixel window.
    std::string para;
    // The numbers make the words differ, so the piece taken at the wrap is not found earlier in
    // the paragraph.
    for (int i = 0; i < 30; ++i) para += "word" + std::to_string(i) + " ";
    SetText((para + "\r\n").c_str());
    // Six characters around the first wrap point.
    int second = VYR(VyrRowColToAbs)(window, 1, 0);
    ASSERT_GT(second, 3) << "the paragraph wraps";
    // The end is included, so this runs from three characters before the wrapped line's start to
    // the third character on it.
    std::string across = Text(second - 3, second + 2);
    ASSERT_EQ(across.size(), 6u);
    // The match starts on one display line and ends on the next, yet the position counts straight
    // through the document; a wrap takes no place of its own.
    EXPECT_EQ(Find(across.c_str(), SRCH_SELECT | SRCH_CASE, 0), second - 3);
    EXPECT_EQ(Selection(), across);
}

TEST_F(SearchExports, SkipHiddenPassesMatchesWithHiddenText) {
    SetText("abc abc\r\n");
    // Selects column 1 up to, but not including, column 2, which is the 'b' of the first "abc".
    // One hidden character is enough for the whole match to be passed over.
    VYR(SelectVyrText)(window, 0, 1, 0, 2, 0);
    ASSERT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_HIDDEN, 1, 0), 1);
    VYR(DeselectVyrText)(window, 0);
    EXPECT_EQ(Find("abc", SRCH_SKIP_HIDDEN), 4) << "the first 'b' is hidden";
    EXPECT_EQ(Find("abc", 0), 0) << "without the flag hidden text is searched";
    EXPECT_EQ(Find("abc", SRCH_SKIP_HIDDEN | SRCH_BACKWARD, 6), 4);
}

TEST_F(SearchExports, GetTextIsBoundedAndExact) {
    SetText("hello\r\n");
    int end = 0, length = -1;
    char buffer[16];
    // The 'Z' filling marks untouched bytes, so a write past the terminator can be seen.
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, SRCH_GET_TEXT, 0, &end, &length), 1);
    EXPECT_EQ(std::string(buffer), "h") << "start = end gives one character";
    EXPECT_EQ(length, 1);
    EXPECT_EQ(buffer[2], 'Z') << "nothing after the terminator";

    end = 1000;
    memset(buffer, 'Z', sizeof buffer);
    // From position 1 there are the four letters of "ello" and two marks, so the length is 6. The
    // terminator is at index 6, and index 7 must still hold 'Z'.
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, SRCH_GET_TEXT, 1, &end, &length), 1);
    EXPECT_EQ(std::string(buffer), std::string("ello") + PARA + CLOSE) << "the end is clamped to the document";
    EXPECT_EQ(length, 6);
    EXPECT_EQ(buffer[7], 'Z');

    // end is set again because the call takes it by pointer, and length gets a mark of its own: a
    // refused call must leave the length as it was.
    end = 1;
    length = -1;
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, SRCH_GET_TEXT, 3, &end, &length), 0) << "end < start";
    EXPECT_EQ(length, -1);
    // The refusals that follow each lack one thing: the end pointer, the text to find, the
    // replacement, or a window that is a control.
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, SRCH_GET_TEXT, 0, nullptr, &length), 0);
    EXPECT_EQ(VYR(VyrSearchReplace)(window, nullptr, nullptr, SRCH_FIND, 0, &end, nullptr), 0);
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, SRCH_REPLACE, 0, &end, nullptr), 0);
    EXPECT_EQ(VYR(VyrSearchReplace)(window, buffer, nullptr, 0, 0, &end, nullptr), 1) << "no mode";
    EXPECT_EQ(VYR(VyrSearchReplace)(host.window(), buffer, nullptr, SRCH_GET_TEXT, 0, &end, &length), 0);
    EXPECT_EQ(VYR(VyrSetSearchString)(host.window(), "x", 0), 0);
    EXPECT_EQ(VYR(VyrSetSearchString)(window, nullptr, 0), 0);
}

TEST_F(SearchExports, ReplaceRangeOverwritesShortensAndLengthens) {
    SetText("one two three\r\n");
    // The cases build on each other, each working on the text the one before it left. The range
    // includes its end: 4 to 6 is a three-letter word, and 4 to 4 is the single "2" that "second"
    // then replaces. "^t" puts a tab in place of the blank at 3.
    struct Case {
        const char* text;
        int start, end;
        const char* expected;
    } cases[] = {
        {"TWO", 4, 6, "one TWO three"},
        {"2", 4, 6, "one 2 three"},
        {"second", 4, 4, "one second three"},
        {"^t", 3, 3, "one\tsecond three"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int end = c.end;
        EXPECT_EQ(VYR(VyrSearchReplace)(window, nullptr, c.text, SRCH_REPLACE, c.start, &end, nullptr), 1);
        EXPECT_EQ(Text(), std::string(c.expected) + PARA + CLOSE);
    }
    int end = 2;
    EXPECT_EQ(VYR(VyrSearchReplace)(window, nullptr, "x", SRCH_REPLACE, 5, &end, nullptr), 0) << "end < start";
    // One character over the 300 that a search text is cut to in FindDialogAndTheRepeatCommands. A
    // replacement this long is refused whole, not shortened.
    std::string tooLong(301, 'a');
    end = 3;
    EXPECT_EQ(VYR(VyrSearchReplace)(window, nullptr, tooLong.c_str(), SRCH_REPLACE, 0, &end, nullptr), 0);
    // Neither refused call may have changed the text left by the last case.
    EXPECT_EQ(Text(), std::string("one\tsecond three") + PARA + CLOSE);
}

TEST_F(SearchExports, ALongReplacementIsBrokenIntoLinesAndNothingIsLost) {
    SetText("ab\r\n");
    // Within the accepted length, but more than fits on one line of the window.
    std::string longText(290, 'x');
    int end = 0;
    ASSERT_EQ(VYR(VyrSearchReplace)(window, nullptr, longText.c_str(), SRCH_REPLACE, 0, &end, nullptr), 1);
    // Only the "a" at 0 is replaced. The line breaks belong to the display and do not appear in
    // the text read back.
    EXPECT_EQ(Text(), longText + "b" + PARA + CLOSE);
}

TEST_F(SearchExports, FindDialogAndTheRepeatCommands) {
    SetText("fox and fox and Fox\r\n");
    BoxRecorder boxes;
    // The occurrences lie at 0, 8 and 16, the last one with a capital F that the case option
    // excludes.
    boxes.queue({{[](HWND d) {
                      char caption[32] = {};
                      GetWindowTextA(d, caption, sizeof caption);
                      EXPECT_STREQ(caption, "Find");
                      EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIND_FROM_START), BST_CHECKED);
                      SetDlgItemTextA(d, IDC_FIND_TEXT, "fox");
                      CheckDlgButton(d, IDC_FIND_CASE, BST_CHECKED);
                  },
                  IDOK}});
    // The cursor starts beyond the first two occurrences, so finding column 0 proves that the
    // search began at the start of the file.
    VYR(SetVyrCursorPos)(window, 0, 10, 0);
    Command(CMD_SEARCH);
    int line = -2, col = -2;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 0) << "from the beginning of the file";
    EXPECT_EQ(Selection(), "fox");
    Command(CMD_SEARCH_FORWARD);
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 8) << "the next one, not the same";
    Command(CMD_SEARCH_FORWARD);
    EXPECT_EQ(ReadLastMessage().id, 97) << "'Fox' differs in case";
    EXPECT_EQ(ReadLastMessage().routine, "End of Forward Search");
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 8) << "the column is put back";
    Command(CMD_SEARCH_BACKWARD);
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 0);
    // The forward search left the same message number, so it must be cleared for the check below
    // to prove anything.
    VYR(VyrResetLastMessage)();
    Command(CMD_SEARCH_BACKWARD);
    EXPECT_EQ(ReadLastMessage().id, 97);
    EXPECT_EQ(ReadLastMessage().routine, "End of Backward Search");
    // The repeat commands used the stored text and options without opening the dialog again.
    EXPECT_EQ(boxes.boxes().size(), 1u);

    // A host string: typed into the dialog "^p" stays two characters.
    std::string four(400, 'q');
    // Flags of 0 replace the options stored by the dialog before, so the case box must now come up
    // unchecked.
    ASSERT_EQ(VYR(VyrSetSearchString)(window, four.c_str(), 0), 1);
    std::string shown;
    boxes.queue({{[&](HWND d) {
                      char text[512] = {};
                      GetDlgItemTextA(d, IDC_FIND_TEXT, text, sizeof text);
                      shown = text;
                      EXPECT_EQ(IsDlgButtonChecked(d, IDC_FIND_CASE), BST_UNCHECKED);
                      SetDlgItemTextA(d, IDC_FIND_TEXT, "^p");
                  },
                  IDOK}});
    VYR(VyrResetLastMessage)();
    Command(CMD_SEARCH);
    EXPECT_EQ(shown, std::string(300, 'q')) << "a host text is cut at 300 characters";
    EXPECT_EQ(ReadLastMessage().id, 97) << "'^p' typed is no paragraph mark";
    // The routine text is empty for a search started from the dialog, unlike the two repeat
    // commands above.
    EXPECT_EQ(ReadLastMessage().routine, "");
}

TEST_F(SearchExports, ReplaceDialogReplacesAndSelectsTheLast) {
    SetText("aaa\r\n");
    BoxRecorder boxes;
    boxes.queue({{[](HWND d) {
                      SetDlgItemTextA(d, IDC_REPLACE_FROM, "a");
                      SetDlgItemTextA(d, IDC_REPLACE_WITH, "bb");
                      EXPECT_EQ(IsDlgButtonChecked(d, IDC_REPLACE_WHOLE_FILE), BST_CHECKED);
                  },
                  IDOK}});
    Command(CMD_REPLACE);
    // Each "a" becomes two characters, so the replacements lie at 0, 2 and 4. The cursor and the
    // selection end on the third.
    EXPECT_EQ(Text(), std::string("bbbbbb") + PARA + CLOSE);
    int line = -2, col = -2;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(Selection(), "bb");
}

TEST_F(SearchExports, ReplaceInABlockStaysInsideItAsItShrinks) {
    SetText("xyz xyz xyz xyz\r\n");
    VYR(SelectVyrText)(window, 0, 0, 0, 11, 1);  // the first three
    BoxRecorder boxes;
    boxes.queue({{[](HWND d) {
                      EXPECT_EQ(IsDlgButtonChecked(d, IDC_REPLACE_IN_BLOCK), BST_CHECKED);
                      // Each replacement shortens the text by two, so the block's end must move
                      // from 11 to 5. Left at 11 it would take in the fourth "xyz", which by then
                      // lies at 6 to 8.
                      SetDlgItemTextA(d, IDC_REPLACE_FROM, "xyz");
                      SetDlgItemTextA(d, IDC_REPLACE_WITH, "q");
                  },
                  IDOK}});
    Command(CMD_REPLACE);
    EXPECT_EQ(Text(), std::string("q q q xyz") + PARA + CLOSE) << "the fourth lies after the block";
}

TEST_F(SearchExports, ReplaceWithVerifyAsksForEach) {
    SetText("ab ab ab\r\n");
    BoxRecorder boxes;
    // The first step fills the dialog, and the other three answer the question asked at each
    // occurrence. Yes makes the text "X ab ab", No passes over the "ab" at 2, and Cancel stops at
    // the one at 5.
    std::vector<BoxRecorder::Step> steps = {{[](HWND d) {
                                                 SetDlgItemTextA(d, IDC_REPLACE_FROM, "ab");
                                                 SetDlgItemTextA(d, IDC_REPLACE_WITH, "X");
                                                 CheckDlgButton(d, IDC_REPLACE_VERIFY, BST_CHECKED);
                                             },
                                             IDOK},
                                            {nullptr, IDYES},
                                            {nullptr, IDNO},
                                            {nullptr, IDCANCEL}};
    boxes.queue(steps);
    Command(CMD_REPLACE);
    EXPECT_EQ(boxes.stepsLeft(), 0u);
    ASSERT_EQ(boxes.boxes().size(), 4u);
    EXPECT_EQ(boxes.boxes()[1].text, "Replace This String?");
    EXPECT_EQ(boxes.boxes()[1].caption, "");
    EXPECT_EQ(boxes.boxes()[1].owner, GetAncestor(window, GA_ROOT)) << "the control window owns it";
    EXPECT_EQ(Text(), std::string("X ab ab") + PARA + CLOSE);
    EXPECT_EQ(Selection(), "ab") << "cancel leaves the occurrence selected";
    int line = -2, col = -2;
    VYR(GetVyrCursorPos)(window, &line, &col);
    EXPECT_EQ(col, 5);
}

TEST_F(SearchExports, ReplaceInABlockWithoutOneIsRefusedInTheDialog) {
    SetText("abc\r\n");
    BoxRecorder boxes;
    // OK without a selection brings a message and then the dialog again, so a third step is needed
    // to cancel it.
    boxes.queue({{[](HWND d) {
                      SetDlgItemTextA(d, IDC_REPLACE_FROM, "a");
                      CheckRadioButton(d, IDC_REPLACE_WHOLE_FILE, IDC_REPLACE_IN_BLOCK, IDC_REPLACE_IN_BLOCK);
                  },
                  IDOK},
                 {nullptr, IDOK},
                 {nullptr, IDCANCEL}});
    Command(CMD_REPLACE);
    ASSERT_EQ(boxes.boxes().size(), 3u);
    EXPECT_EQ(boxes.boxes()[1].text, "Invalid Selection");
    EXPECT_EQ(boxes.boxes()[2].caption, "Replace") << "the dialog stays";
    EXPECT_EQ(Text(), std::string("abc") + PARA + CLOSE);
}

TEST_F(SearchExports, JumpDialog) {
    // Four paragraphs and the control's own empty one make five lines, 0 to 4.
    SetText("1\r\n2\r\n3\r\n4\r\n");
    struct Case {
        const char* typed;
        int expectedLine;  // 0-based; -1 stays where it was
        bool refused;
    } cases[] = {
        {"3", 2, false},   {" 2 ", 1, false}, {"0", 0, false},          {"99", 4, false},
        {"abc", -1, true}, {"-1", -1, true},  {"4294967295", -1, true}, {"", -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        VYR(SetVyrCursorPos)(window, 1, 0, 0);
        BoxRecorder boxes;
        std::string typed = c.typed;
        boxes.queue({{[&](HWND d) { SetDlgItemTextA(d, IDC_JUMP_LINE, typed.c_str()); }, IDOK}});
        // A refused entry needs two more answers: one for the message and one to cancel the
        // dialog, which stays open.
        if (c.refused) boxes.queue({{nullptr, IDOK}, {nullptr, IDCANCEL}});
        Command(CMD_JUMP);
        int line = -2, col = -2;
        VYR(GetVyrCursorPos)(window, &line, &col);
        EXPECT_EQ(line, c.expectedLine < 0 ? 1 : c.expectedLine);
        if (c.refused) {
            ASSERT_EQ(boxes.boxes().size(), 3u);
            EXPECT_EQ(boxes.boxes()[1].text, "Must Enter a Valid Number");
            EXPECT_EQ(boxes.boxes()[1].caption, "Error");
        } else {
            // " 2 " ends on the line where it started, so the single box is what shows that it was
            // accepted.
            EXPECT_EQ(boxes.boxes().size(), 1u);
        }
    }
}

}  // namespace
