// Editing sessions through the window: typing, keys, the mouse and host
// calls, then undo and redo, in word-wrap and text mode.

#include "tests/edit/session_fixture.h"

namespace {

// The edits take the session as an argument, so the lambdas in the table need no capture and one
// table can serve both modes.
TEST_F(EditingSession, TypingAndKeys) {
    using S = EditingSession;
    // A row reads: name, word-wrap flag, set-up, edit, expected text, cursor, undo steps and the
    // cursor after undo. In the text "/" parts the lines and "|" stands for a paragraph mark. A
    // later text is what undo gives back where that differs from the text before the edit.
    const Scenario cases[] = {
        {"letters", 1, nullptr, [](S& s) { s.Type("hello"); }, "hello|", {0, 5}, 1, {0, 0}},
        {"letters in text mode", 0, nullptr, [](S& s) { s.Type("hello"); }, "hello", {0, 5}, 1, {0, 0}},
        {"enter splits", 1, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             // Two steps left from the end of "abcd" reach column 2, so the break leaves "ab" and
             // "cd" and the cursor goes to (1, 0).
             s.Press(VK_LEFT);
             s.Press(VK_LEFT);
             s.Type("\n");
         },
         "ab|/cd|", {1, 0}, 1, {0, 2}, "", Ring::NO_REDO},
        {"enter in text mode", 0, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             // Home and one step right give column 1, so "a" stays and "bcd" moves down. No
             // paragraph marks appear in text mode.
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Type("\n");
         },
         "a/bcd", {1, 0}, 1, {0, 1}},
        {"backspace joins paragraphs", 1, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             // The set-up leaves the cursor on the last line, so Home goes to the start of "cd".
             // Backspace there takes away the mark of "ab", and the cursor lands at the seam, (0,
             // 2).
             s.Press(VK_HOME);
             s.Type("\b");
         },
         "abcd|", {0, 2}, 1, {-1, 0}},
        {"backspace joins lines in text mode", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             // There is no mark to delete here: the line break itself goes, and undo puts the
             // cursor back at (1, 0).
             s.Press(VK_HOME);
             s.Type("\b");
         },
         "abcd", {0, 2}, 1, {1, 0}},
        {"tab", 1, [](S& s) { s.Type("ab"); },
         [](S& s) {
             s.Press(VK_LEFT);
             s.Type("\t");
         },
         "a\tb|", {0, 2}, 1, {0, 1}},
        {"ctrl home and end", 1, [](S& s) { Lines(s, {"one", "two", "three"}); },
         [](S& s) {
             // The jump between the two characters ends the first typed run, hence two undo steps.
             // Ctrl+End stops before the closing mark, so ">" goes in at column 5 of "three" and
             // leaves the cursor at 6.
             s.Press(VK_HOME, false, true);
             s.Type("<");
             s.Press(VK_END, false, true);
             s.Type(">");
         },
         "<one|/two|/three>|", {2, 6}, 2, {0, 0}},
        {"up and down keep the column", 1, [](S& s) { Lines(s, {"abcdef", "ab", "abcdef"}); },
         [](S& s) {
             // Column 1 exists on all three lines, so both steps down keep it and "x" lands
             // between "a" and "b" of the last line.
             s.Press(VK_HOME, false, true);
             s.Press(VK_RIGHT);
             s.Press(VK_DOWN);
             s.Press(VK_DOWN);
             s.Type("x");
         },
         "abcdef|/ab|/axbcdef|", {2, 2}, 1, {2, 1}},
        {"page down and up", 0, [](S& s) { for (int i = 0; i < 40; ++i) s.Type("line\n"); },
         [](S& s) {
             // The page up must undo the page down exactly, or the "*" would show up on another
             // line. The forty breaks leave an empty last line, which is the closing "/" of the
             // expected text.
             s.Press(VK_HOME, false, true);
             s.Press(VK_NEXT);
             s.Press(VK_PRIOR);
             s.Type("*");
         },
         "*" + Repeat("line", 40) + "/", {0, 1}, 1, {0, 0}},
        {"shift arrows then delete", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             // The two shifted steps select columns 1 to 3, "bc". Undo puts the cursor at the end
             // of the restored text, column 3, not where the selection began.
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Press(VK_RIGHT, true);
             s.Press(VK_RIGHT, true);
             s.Press(VK_DELETE);
         },
         "adef|", {0, 1}, 1, {0, 3}},
        {"shift down across lines then type", 1, [](S& s) { Lines(s, {"abc", "def"}); },
         [](S& s) {
             // The selection runs from (0, 1) to (1, 1) and takes in "bc", the mark and "d".
             // Removing it and typing "Z" count as one undo step.
             s.Press(VK_HOME, false, true);
             s.Press(VK_RIGHT);
             s.Press(VK_DOWN, true);
             s.Type("Z");
         },
         "aZef|", {0, 2}, 1, {-1, 0}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

// Clicks and drags name a line and column of the text. The cases that need a point outside the
// text send the button messages themselves.
TEST_F(EditingSession, MouseThenTyping) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"click then type", 1, [](S& s) { s.Type("hello world"); },
         [](S& s) {
             // Column 6 is just before "world"; four typed characters bring the cursor to 10, and
             // one undo takes it back to 6.
             s.Click(0, 6);
             s.Type("big ");
         },
         "hello big world|", {0, 10}, 1, {0, 6}},
        {"click then type in text mode", 0, [](S& s) { Lines(s, {"one", "two"}); },
         [](S& s) {
             s.Click(0, 1);
             s.Type("-");
         },
         "o-ne/two", {0, 2}, 1, {0, 1}},
        {"click on the second line then backspace", 1, [](S& s) { Lines(s, {"one", "two"}); },
         [](S& s) {
             // The click puts the cursor between "w" and "o", so backspace takes the "w" and
             // leaves column 1.
             s.Click(1, 2);
             s.Type("\b");
         },
         "one|/to|", {1, 1}, 1, {1, 2}},
        {"double click a word then type over it", 1, [](S& s) { s.Type("hello world"); },
         [](S& s) {
             // Any column inside the word will do: 8 is within "world", which spans 6 to 11. The
             // closing mark right after it must stay out of the selection.
             s.DoubleClick(0, 8);
             EXPECT_EQ(s.Selected(), "world");
             s.Type("there");
         },
         "hello there|", {0, 11}, 1, {0, 11}},
        {"double click takes the word's trailing blank", 0, [](S& s) { s.Type("cut this out"); },
         [](S& s) {
             // "this" spans 4 to 8 and its blank is column 8, so the block ends at 9. That is why
             // "X" touches "out" and undo leaves the cursor at 9.
             s.DoubleClick(0, 5);
             s.Type("X");
         },
         "cut Xout", {0, 5}, 1, {0, 9}},
        {"drag then delete", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             // The end column is not part of the block: 1 to 4 selects three characters.
             s.Drag(0, 1, 0, 4);
             EXPECT_EQ(s.Selected(), "bcd");
             s.Press(VK_DELETE);
         },
         "aef|", {0, 1}, 1, {0, 4}},
        {"click right of a paragraph's end types before its mark", 1, [](S& s) { Lines(s, {"abc", "de"}); },
         [](S& s) {
             // Only the height of the point at (0, 0) is used; x = 350 lies well right of "abc".
             // The cursor must stop at column 3, before the mark, or the "X" would follow it.
             LPARAM at = s.At(0, 0);
             SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(350, HIWORD(at)));
             SendMessageA(s.window, WM_LBUTTONUP, 0, MAKELPARAM(350, HIWORD(at)));
             s.Type("X");
         },
         "abcX|/de|", {0, 4}, 1, {0, 3}},
        {"click right of a line's end in text mode, and below the last line", 0,
         [](S& s) { Lines(s, {"abc", "de"}); },
         [](S& s) {
             LPARAM at = s.At(0, 0);
             SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(350, HIWORD(at)));
             SendMessageA(s.window, WM_LBUTTONUP, 0, MAKELPARAM(350, HIWORD(at)));
             s.Type("X");
             // This point is below both lines, so the click falls to the last one, and x = 1 gives
             // its column 0. The two clicks keep "X" and "Y" as separate undo steps, and undoing
             // both ends at (0, 3).
             SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 250));
             SendMessageA(s.window, WM_LBUTTONUP, 0, MAKELPARAM(1, 250));
             s.Type("Y");
         },
         "abcX/Yde", {1, 1}, 2, {0, 3}},
        {"drag on a line above others ends where the pointer is", 0, [](S& s) { Lines(s, {"abcdef", "x"}); },
         [](S& s) {
             // The block must end at column 4 of the same line and not run on into the "x" below.
             s.Drag(0, 1, 0, 4);
             EXPECT_EQ(s.Selected(), "bcd");
             s.Press(VK_DELETE);
         },
         "aef/x", {0, 1}, 1, {0, 4}},
        {"drag backwards then type", 0, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             // The block is "cde" whichever way it is dragged. Undo leaves the cursor at its
             // higher end, column 5.
             s.Drag(0, 5, 0, 2);
             s.Type("_");
         },
         "ab_f", {0, 3}, 1, {0, 5}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

TEST_F(EditingSession, HostCallsBetweenEdits) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"insert at a set cursor", 1, [](S& s) { s.Type("abc"); },
         [](S& s) {
             // The insertion starts at the cursor just set, and the cursor ends after it: 1 + 2 =
             // 3.
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 0, 1, 1), 1);
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "XY", 1), 1);
         },
         "aXYbc|", {0, 3}, 1, {0, 1}},
        {"typing next to an insertion joins its step", 0, [](S& s) { s.Type("abc"); },
         [](S& s) {
             // "de" from the host and the typed "f" lie end to end, so a single undo removes all
             // three characters and returns to column 3.
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 0, 3, 1), 1);
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "de", 1), 1);
             s.Type("f");
         },
         "abcdef", {0, 6}, 1, {0, 3}},
        {"type after an append", 1, [](S& s) { s.Type("top"); },
         [](S& s) {
             // The append leaves the cursor on "top", so "!" goes in there at column 3. The one
             // undo takes back only the "!", and the appended line stays.
             EXPECT_EQ(VYR(VyrAppendText)(s.window, "tail\r\n", 0, 0, 1), 1);
             s.Type("!");
         },
         "top!|/tail|", {0, 4}, 1, {0, 3}, "top|/tail|"},
        {"type into a set line", 0, [](S& s) { Lines(s, {"one", "two"}); },
         [](S& s) {
             // Setting the line is not part of the undo step: undo removes the "!" but does not
             // bring "two" back.
             EXPECT_EQ(VYR(VyrSetLine)(s.window, 1, "three", nullptr), 1);
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 1, 5, 1), 1);
             s.Type("!");
         },
         "one/three!", {1, 6}, 1, {1, 5}, "one/three"},
        {"select, read and delete the block", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             // The end column is left out, as in a drag, so 1 to 3 reads "bc".
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 0, 1, 0, 3, 1), 1);
             EXPECT_EQ(s.Selected(), "bc");
             EXPECT_EQ(VYR(VyrDeleteBlock)(s.window, 1), 1);
         },
         "adef|", {0, 1}, 1, {0, 3}},
        {"host selection then typing over it", 0, [](S& s) { Lines(s, {"abc", "def"}); },
         [](S& s) {
             // Typing replaces a block selected by the host as it does one selected by keys or
             // mouse: "de" goes and "X" comes in one step.
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 1, 0, 1, 2, 1), 1);
             s.Type("X");
         },
         "abc/Xf", {1, 1}, 1, {1, 2}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

TEST_F(EditingSession, MoreSessions) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"click after scrolling to the end", 0, [](S& s) { for (int i = 0; i < 40; ++i) s.Type("row\n"); },
         [](S& s) {
             s.Press(VK_END, false, true);
             s.Click(35, 2);
             s.Type("#");
         },
         "row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/row/"
         "row/row/row/row/row/row/row/row/row/row/ro#w/row/row/row/row/",
         {35, 3}, 1, {35, 2}},
        {"click after scrolling in word wrap", 1, [](S& s) { for (int i = 0; i < 40; ++i) s.Type("row\n"); },
         [](S& s) {
             s.Press(VK_END, false, true);
             s.Click(35, 2);
             s.Type("#");
         },
         "row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/"
         "row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/row|/ro#w|/row|/row|/row|/row|/|",
         {35, 3}, 1, {35, 2}},
        {"shift click extends", 1, [](S& s) { s.Type("abcdefgh"); },
         [](S& s) {
             s.Click(0, 2);
             {
                 // Shift is held for the click only; the inner block lets go of it before the "-"
                 // is typed.
                 HeldKeys shift(true);
                 LPARAM at = s.At(0, 6);
                 SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
                 SendMessageA(s.window, WM_LBUTTONUP, MK_SHIFT, at);
             }
             // The first click is the fixed end, so the block runs from column 2 to 6.
             EXPECT_EQ(s.Selected(), "cdef");
             s.Type("-");
         },
         "ab-gh|", {0, 3}, 1, {0, 6}},
        {"double click the last word keeps the closing mark", 1, [](S& s) { s.Type("one two"); },
         [](S& s) {
             // The word reaches up to the closing mark. Deleting it must leave "one " with its
             // mark, not an unfinished paragraph.
             s.DoubleClick(0, 5);
             EXPECT_EQ(s.Selected(), "two");
             s.Press(VK_DELETE);
         },
         "one |", {0, 4}, 1, {0, 7}},
        {"overtype", 1, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             // Insert turns overtyping on, and the second press turns it off again. "XYZ" covers
             // "bcd" and stops short of the mark. Each overtyped character is an undo step of its
             // own, hence three.
             s.Press(VK_INSERT);
             s.Type("XYZ");
             s.Press(VK_INSERT);
         },
         "aXYZ|", {0, 4}, 3, {0, 1}},
        {"overtype past the end in text mode", 0, [](S& s) { s.Type("ab"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             // Only "X" has a character to replace; "Y" and "Z" lengthen the line. Undoing all
             // three therefore leaves the line four characters long.
             s.Press(VK_INSERT);
             s.Type("XYZ");
             s.Press(VK_INSERT);
         },
         "aXYZ", {0, 4}, 3, {0, 1}, "ab  "},  // positions past the end come back as blanks
        {"undo then type drops the redo", 1, [](S& s) { s.Type("base"); },
         [](S& s) {
             // "12" is one typed run, so a single undo returns to "base". Typing "3" then starts a
             // new step, after which "12" can no longer be redone.
             s.Type("12");
             EXPECT_EQ(s.Command(CMD_UNDO), 0);
             s.Type("3");
         },
         "base3|", {0, 5}, 1, {0, 4}},
        {"delete at a line end in text mode joins", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             // End rests at column 2, past the last character, where Delete takes the line break.
             // The cursor stays at the seam, but undo leaves it at the start of the line that was
             // split off again, (1, 0).
             s.Press(VK_HOME, false, true);
             s.Press(VK_END);
             s.Press(VK_DELETE);
         },
         "abcd", {0, 2}, 1, {1, 0}},
        {"typing then a host insert of lines", 0, [](S& s) { s.Type("x"); },
         [](S& s) {
             // Unlike "de" and "f" in the host calls, the typed "y" and the inserted text do not
             // merge, since the insertion holds a line break. Two undos are needed to get back to
             // "x".
             s.Type("y");
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "1\r\n2", 1), 1);
         },
         "xy1/2", {1, 1}, 2, {0, 1}, "", Ring::NO_REDO},
        {"host block across lines, then typing", 1, [](S& s) { Lines(s, {"abc", "def", "ghi"}); },
         [](S& s) {
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 0, 1, 2, 1, 1), 1);
             // The selected text comes out with a CR LF between paragraphs and without their
             // marks.
             EXPECT_EQ(s.Selected(), "bc\r\ndef\r\ng");
             EXPECT_EQ(VYR(VyrDeleteBlock)(s.window, 1), 1);
             // Deleting the block through the host and then typing are two steps, whereas typing
             // straight over a selection is one.
             s.Type("+");
         },
         "a+hi|", {0, 2}, 2, {-1, 0}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

TEST_F(EditingSession, MoreMotions) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"ctrl right by words", 1, [](S& s) { s.Type("alpha beta gamma"); },
         [](S& s) {
             // The words start at columns 0, 6 and 11, so the second jump ends just before
             // "gamma".
             s.Press(VK_HOME);
             s.Press(VK_RIGHT, false, true);
             s.Press(VK_RIGHT, false, true);
             s.Type("*");
         },
         "alpha beta *gamma|", {0, 12}, 1, {0, 11}},
        {"ctrl shift left selects a word back", 0, [](S& s) { s.Type("alpha beta"); },
         [](S& s) {
             // From the end, column 10, the block reaches back to 6 and leaves the blank before
             // "beta" alone.
             s.Press(VK_LEFT, true, true);
             s.Type("B");
         },
         "alpha B", {0, 7}, 1, {0, 10}},
        {"click far right of a long line after scrolling sideways", 0,
         [](S& s) { s.Type(std::string(120, 'm') + "END"); },
         [](S& s) {
             // End scrolls the view sideways to show column 123. The click at 121 must add that
             // offset to land between "E" and "N".
             s.Press(VK_END);
             s.Click(0, 121);
             s.Type("^");
         },
         std::string(120, 'm') + "E^ND", {0, 122}, 1, {0, 121}},
        {"page down in word wrap then type", 1, [](S& s) { for (int i = 0; i < 40; ++i) s.Type("p\n"); },
         [](S& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_NEXT);
             int line = -1, col = 0;
             VYR(GetVyrCursorPos)(s.window, &line, &col);
             EXPECT_GT(line, 5) << "a page down";
             s.Press(VK_PRIOR);
             s.Type("<");
         },
         "<" + Repeat("p|", 40) + "/|", {0, 1}, 1, {0, 0}},
        {"shift left selects backwards, backspace deletes it", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             // The cursor goes from 5 back to 3, which selects "de". Backspace removes the block
             // only and not also the "c" before it.
             s.Press(VK_LEFT);
             s.Press(VK_LEFT, true);
             s.Press(VK_LEFT, true);
             s.Type("\b");
         },
         "abcf|", {0, 3}, 1, {0, 5}},
        {"double click a word on a wrapped row", 1,
         [](S& s) { EXPECT_EQ(VYR(InsertVyrText)(s.window, Times("lorem ipsum dolor ", 6).c_str(), 1), 1); },
         [](S& s) {
             // Where the row breaks depends on the font, so the word is looked up in the row
             // itself: the one after its first blank. The click goes one character into it.
             const std::string row1 = s.Line(1);
             const size_t word = row1.find(' ') + 1;
             s.DoubleClick(1, int(word) + 1);
             s.Type("X");
             // Only the row's start up to the "X" is compared, because a shorter word can pull
             // text up from the rows below.
             EXPECT_EQ(s.Line(1).substr(0, word + 1), row1.substr(0, word) + "X");
         },
         "", {-1, -1}, 1, {-1, -1}},
        {"type on a line the host set", 1, [](S& s) { EXPECT_EQ(VYR(VyrSetLine)(s.window, 0, "abc", nullptr), 1); },
         [](S& s) {
             // The line set by the host outlasts the undo, which removes only the "d".
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 0, 3, 1), 1);
             s.Type("d");
         },
         "abcd|", {0, 4}, 1, {0, 3}, "abc|"},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

// The line and word keys of the accelerator table.
TEST_F(EditingSession, LineAndWordKeys) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"ctrl backspace deletes the word before", 1, [](S& s) { s.Type("one two three"); },
         [](S& s) {
             // Ctrl+Left goes to the start of "three", column 8. Ctrl+Backspace then removes "two
             // " with its blank, back to column 4.
             s.Press(VK_LEFT, false, true);
             s.Press(VK_BACK, false, true);
         },
         "one three|", {0, 4}, 1, {-1, -1}},
        {"F9 opens a line after and the cursor stays", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             // The cursor stays at (0, 0), so "new" is typed before "ab" and not on the opened
             // line. Opening the line and typing are one undo step each.
             s.Press(VK_HOME, false, true);
             s.Press(VK_F9);
             s.Type("new");
         },
         "newab//cd", {0, 3}, 2, {-1, -1}},
        {"ctrl F5 opens a line before, the cursor stays with its text", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             s.Press(VK_F5, false, true);
             s.Type("z");
         },
         "ab//cdz", {2, 3}, 2, {-1, -1}},
        {"alt J joins the next line without its opening blanks", 0, [](S& s) { Lines(s, {"ab", "  cd"}); },
         [](S& s) {
             // The cursor stays at (0, 0), and the two blanks before "cd" are dropped in the join.
             s.Press(VK_HOME, false, true);
             HeldKeys alt(false, false, true);
             // Bit 29 of lParam tells that Alt is down, as the system sets it in a WM_SYSKEYDOWN
             // sent with Alt held.
             SendMessageA(s.window, WM_SYSKEYDOWN, 'J', LPARAM(1) << 29);
         },
         "abcd", {0, 0}, 1, {-1, -1}},
        {"shift F9 deletes the line", 0, [](S& s) { Lines(s, {"ab", "cd", "ef"}); },
         [](S& s) {
             // Up leads from "ef" to "cd", the line to delete; "ef" then moves up under the cursor
             // at (1, 0).
             s.Press(VK_UP);
             s.Press(VK_HOME);
             s.Press(VK_F9, true);
         },
         "ab/ef", {1, 0}, 1, {-1, -1}, "", Ring::FULL},
        {"alt backspace undoes", 1, [](S& s) { s.Type("keep"); },
         [](S& s) {
             s.Type("!");
             {
                 // Alt must be up again before the "?" is typed, so the held key has a block of
                 // its own.
                 HeldKeys alt(false, false, true);
                 SendMessageA(s.window, WM_SYSKEYDOWN, VK_BACK, LPARAM(1) << 29);
             }
             s.Type("?");
         },
         "keep?|", {0, 5}, 1, {0, 4}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

// Undo brings the cursor back into view where the undone edit was.
TEST_F(EditingSession, UndoScrollsBackToTheEdit) {
    for (int wordWrap : {1, 0}) {
        SCOPED_TRACE(wordWrap);
        Create(wordWrap);
        // Sixty lines are more than the view holds, so the edit at the top is out of sight once
        // the cursor goes to the end.
        for (int i = 0; i < 60; ++i) Type("line\n");
        Press(VK_HOME, false, true);
        Type("first");
        Press(VK_END, false, true);
        // The line shown at a client point.
        auto lineAt = [&](int x, int y) {
            int line = -1, col = 0;
            VYR(VyrPixToTextPos)(window, 1, x, y, &line, &col);
            return line;
        };
        // Without this check the test could pass with no scrolling at all.
        ASSERT_GT(lineAt(1, 4), 0) << "the first line scrolled out of view";
        EXPECT_EQ(Command(CMD_UNDO), 0);
        EXPECT_EQ(Line(0), wordWrap ? "line\x15" : "line");
        EXPECT_EQ(Cursor(), std::make_pair(0, 0));
        int x = 0, y = 0;
        VYR(VyrTextPosToPix)(window, 1, -1, 0, &x, &y);
        // One pixel in and half a row down puts the probe inside the cursor's row, clear of its
        // edges.
        EXPECT_EQ(lineAt(x + 1, y + ROW_PIXELS / 2), 0) << "the cursor line is shown again";
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// Keys as the system queues them: a key that is a command also brings its
// character, which must not be typed as well.
TEST_F(EditingSession, QueuedKeysAndTheirCharacters) {
    for (int wordWrap : {1, 0}) {
        SCOPED_TRACE(wordWrap);
        Create(wordWrap);
        Type("ab");
        // Both messages are posted before Pump runs, so they pass through the message loop in the
        // order a real Tab press gives. The command puts in the tab, and the character that
        // follows must not add a second one.
        PostMessageA(window, WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(window, WM_CHAR, 9, 1);
        Pump();
        // Shows that only the Tab's own character was dropped: the next one typed still goes in.
        Type("c");
        EXPECT_EQ(Text(), wordWrap ? "ab\tc|" : "ab\tc");
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

}  // namespace
