// Editing through the window as a user and a host drive it: typed characters,
// keys, commands and mouse clicks on a visible control, host calls between
// them, then undo and redo.  Each case reads the whole document back and the
// cursor; undo must give back exactly the text before the edit, redo the text
// after it.

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/foundation/callback_recorder.h"
#include "tests/foundation/control_fixture.h"

namespace {

constexpr int CMD_UNDO_ID = 638;
constexpr int CMD_REDO_ID = 747;
constexpr int UNDO_EMPTY = 38;
constexpr int REDO_EMPTY = 134;
constexpr char MARK = '\x15';

// The document as lines joined by '/', each paragraph mark shown as '|'.
using Doc = std::string;

// A row of the 12-point default font on the 96-dpi screen, at least.
constexpr int ROW_PIXELS = 16;

class EditingSession : public ControlTest {
public:
    void TearDown() override {
        if (window && IsWindow(window)) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    void Create(int wordWrap) {
        CreateParams p = ChildParams(WS_VISIBLE);
        p.wordWrap = wordWrap;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
        SetFocus(window);
        Pump();
    }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    // Characters as the keyboard delivers them: '\n' is Enter, '\b' Backspace.
    void Type(const std::string& text) {
        for (char c : text) SendMessageA(window, WM_CHAR, WPARAM(c == '\n' ? 13 : (unsigned char)c), 1);
    }
    void Press(WORD vk, bool shift = false, bool control = false) {
        {
            HeldKeys held(shift, control);
            SendMessageA(window, WM_KEYDOWN, vk, 1);
        }
        if (shift) SendMessageA(window, WM_KEYUP, VK_SHIFT, LPARAM(0xC0000001));
    }
    int Command(int id) {
        VYR(VyrResetLastMessage)();
        SendMessageA(window, WM_COMMAND, id, 0);
        return ReadLastMessage().id;
    }
    // The client point just inside the left edge of a column, half down its line.
    LPARAM At(int line, int col) {
        int x = 0, y = 0;
        EXPECT_EQ(VYR(VyrTextPosToPix)(window, 1, line, col, &x, &y), 1);
        return MAKELPARAM(x + 1, y + ROW_PIXELS / 2);
    }
    void Click(int line, int col) {
        LPARAM at = At(line, col);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(window, WM_LBUTTONUP, 0, at);
    }
    void DoubleClick(int line, int col) {
        LPARAM at = At(line, col);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(window, WM_LBUTTONUP, 0, at);
        SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(window, WM_LBUTTONUP, 0, at);
    }
    void Drag(int line, int col, int toLine, int toCol) {
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(line, col));
        LPARAM to = At(toLine, toCol);
        SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, to);
        SendMessageA(window, WM_LBUTTONUP, 0, to);
    }

    std::string Line(int line) {
        char text[400];
        int len = VYR(VyrGetLine)(window, line, text, nullptr);
        return len < 0 ? std::string() : std::string(text, len);
    }
    Doc Text() {
        Doc doc;
        char text[400];
        for (int i = 0; VYR(VyrGetLine)(window, i, text, nullptr) >= 0; ++i) {
            std::string line = Line(i);
            for (char& c : line)
                if (c == MARK) c = '|';
            doc += (i ? "/" : "") + line;
        }
        return doc;
    }
    // The text of every line run together, and the cursor as an absolute position.
    std::string Flat() {
        std::string flat = Text();
        flat.erase(std::remove(flat.begin(), flat.end(), '/'), flat.end());
        return flat;
    }
    int Rows() {
        int rows = 0;
        char text[400];
        while (VYR(VyrGetLine)(window, rows, text, nullptr) >= 0) ++rows;
        return rows;
    }
    int AbsCursor() {
        int pos = -1, col = -1;
        EXPECT_EQ(VYR(GetVyrCursorPos)(window, &pos, &col), 1);
        return pos;
    }
    std::pair<int, int> Cursor() {
        int line = -1, col = 0;  // a column of -1 would ask for the absolute position
        EXPECT_EQ(VYR(GetVyrCursorPos)(window, &line, &col), 1);
        return {line, col};
    }
    std::string Selected() {
        int size = -1;
        HGLOBAL block = VYR(VyrGetTextSel)(window, &size);
        if (!block) return "<none>";
        const char* text = static_cast<const char*>(GlobalLock(block));
        std::string out = text ? std::string(text, std::max(size - 1, 0)) : "<unlocked>";  // size counts the 0
        GlobalUnlock(block);
        GlobalFree(block);
        return out;
    }

    HWND window = nullptr;
};

using Action = std::function<void(EditingSession&)>;

// What the ring can give back.  A deletion that takes a paragraph mark or
// spans lines keeps its text as RTF, which the ring cannot hold yet: it
// empties the ring, and an undone paragraph break cannot be redone.
enum class Ring { FULL, NO_REDO };

struct Scenario {
    const char* name;
    int wordWrap;
    Action setup;  // the document before; the undo ring is emptied after it
    Action edit;   // what the user or host does
    Doc after;
    std::pair<int, int> cursor;
    int undoSteps;
    std::pair<int, int> undoneCursor;
    const char* undone = "";  // the text after every undo step; "" for the text before
    Ring ring = Ring::FULL;
};

void RunScenario(EditingSession& s, const Scenario& c) {
    SCOPED_TRACE(c.name);
    s.Create(c.wordWrap);
    if (c.setup) c.setup(s);
    ASSERT_EQ(VYR(VyrFlushUndo)(s.window), 1);
    const Doc before = s.Text();
    c.edit(s);
    const Doc after = c.after.empty() ? s.Text() : c.after;  // "": the edit checked itself
    EXPECT_EQ(s.Text(), after);
    if (c.cursor.first >= 0) EXPECT_EQ(s.Cursor(), c.cursor);
    for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(s.Command(CMD_UNDO_ID), 0) << "undo " << i;
    EXPECT_EQ(s.Command(CMD_UNDO_ID), UNDO_EMPTY) << "every step was undone";
    EXPECT_EQ(s.Text(), *c.undone ? c.undone : before) << "undo restores the text before";
    if (c.undoneCursor.first >= 0) EXPECT_EQ(s.Cursor(), c.undoneCursor) << "where undo leaves the cursor";
    if (c.ring == Ring::FULL) {
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(s.Command(CMD_REDO_ID), 0) << "redo " << i;
        EXPECT_EQ(s.Command(CMD_REDO_ID), REDO_EMPTY);
        EXPECT_EQ(s.Text(), after) << "redo restores the text after";
    }
    VYR(CloseVyr)(s.window, 1);
    s.window = nullptr;
}

void Lines(EditingSession& s, std::initializer_list<const char*> lines) {
    bool first = true;
    for (const char* line : lines) {
        if (!first) s.Type("\n");
        s.Type(line);
        first = false;
    }
}

std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "/" : "") + line;
    return out;
}

TEST_F(EditingSession, TypingAndKeys) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"letters", 1, nullptr, [](S& s) { s.Type("hello"); }, "hello|", {0, 5}, 1, {0, 0}},
        {"letters in text mode", 0, nullptr, [](S& s) { s.Type("hello"); }, "hello", {0, 5}, 1, {0, 0}},
        {"enter splits", 1, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             s.Press(VK_LEFT);
             s.Press(VK_LEFT);
             s.Type("\n");
         },
         "ab|/cd|", {1, 0}, 1, {0, 2}, "", Ring::NO_REDO},
        {"enter in text mode", 0, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Type("\n");
         },
         "a/bcd", {1, 0}, 1, {0, 1}},
        {"backspace joins paragraphs", 1, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Type("\b");
         },
         "abcd|", {0, 2}, 0, {0, 2}, "abcd|", Ring::NO_REDO},
        {"backspace joins lines in text mode", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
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
             s.Press(VK_HOME, false, true);
             s.Type("<");
             s.Press(VK_END, false, true);
             s.Type(">");
         },
         "<one|/two|/three>|", {2, 6}, 2, {0, 0}},
        {"up and down keep the column", 1, [](S& s) { Lines(s, {"abcdef", "ab", "abcdef"}); },
         [](S& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_RIGHT);
             s.Press(VK_DOWN);
             s.Press(VK_DOWN);
             s.Type("x");
         },
         "abcdef|/ab|/axbcdef|", {2, 2}, 1, {2, 1}},
        {"page down and up", 0, [](S& s) { for (int i = 0; i < 40; ++i) s.Type("line\n"); },
         [](S& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_NEXT);
             s.Press(VK_PRIOR);
             s.Type("*");
         },
         "*" + Repeat("line", 40) + "/", {0, 1}, 1, {0, 0}},
        {"shift arrows then delete", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Press(VK_RIGHT, true);
             s.Press(VK_RIGHT, true);
             s.Press(VK_DELETE);
         },
         "adef|", {0, 1}, 1, {0, 3}},
        {"shift down across lines then type", 1, [](S& s) { Lines(s, {"abc", "def"}); },
         [](S& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_RIGHT);
             s.Press(VK_DOWN, true);
             s.Type("Z");
         },
         "aZef|", {0, 2}, 1, {0, 1}, "aef|", Ring::NO_REDO},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

TEST_F(EditingSession, MouseThenTyping) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"click then type", 1, [](S& s) { s.Type("hello world"); },
         [](S& s) {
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
             s.Click(1, 2);
             s.Type("\b");
         },
         "one|/to|", {1, 1}, 1, {1, 2}},
        {"double click a word then type over it", 1, [](S& s) { s.Type("hello world"); },
         [](S& s) {
             s.DoubleClick(0, 8);
             EXPECT_EQ(s.Selected(), "world");
             s.Type("there");
         },
         "hello there|", {0, 11}, 1, {0, 11}},
        {"double click takes the word's trailing blank", 0, [](S& s) { s.Type("cut this out"); },
         [](S& s) {
             s.DoubleClick(0, 5);
             s.Type("X");
         },
         "cut Xout", {0, 5}, 1, {0, 9}},
        {"drag then delete", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             s.Drag(0, 1, 0, 4);
             EXPECT_EQ(s.Selected(), "bcd");
             s.Press(VK_DELETE);
         },
         "aef|", {0, 1}, 1, {0, 4}},
        {"click right of a paragraph's end types before its mark", 1, [](S& s) { Lines(s, {"abc", "de"}); },
         [](S& s) {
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
             SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 250));
             SendMessageA(s.window, WM_LBUTTONUP, 0, MAKELPARAM(1, 250));
             s.Type("Y");
         },
         "abcX/Yde", {1, 1}, 2, {0, 3}},
        {"drag on a line above others ends where the pointer is", 0, [](S& s) { Lines(s, {"abcdef", "x"}); },
         [](S& s) {
             s.Drag(0, 1, 0, 4);
             EXPECT_EQ(s.Selected(), "bcd");
             s.Press(VK_DELETE);
         },
         "aef/x", {0, 1}, 1, {0, 4}},
        {"drag backwards then type", 0, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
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
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 0, 1, 1), 1);
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "XY", 1), 1);
         },
         "aXYbc|", {0, 3}, 1, {0, 1}},
        {"typing next to an insertion joins its step", 0, [](S& s) { s.Type("abc"); },
         [](S& s) {
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 0, 3, 1), 1);
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "de", 1), 1);
             s.Type("f");
         },
         "abcdef", {0, 6}, 1, {0, 3}},
        {"type after an append", 1, [](S& s) { s.Type("top"); },
         [](S& s) {
             EXPECT_EQ(VYR(VyrAppendText)(s.window, "tail\r\n", 0, 0, 1), 1);
             s.Type("!");
         },
         "top!|/tail|", {0, 4}, 1, {0, 3}, "top|/tail|"},
        {"type into a set line", 0, [](S& s) { Lines(s, {"one", "two"}); },
         [](S& s) {
             EXPECT_EQ(VYR(VyrSetLine)(s.window, 1, "three", nullptr), 1);
             EXPECT_EQ(VYR(SetVyrCursorPos)(s.window, 1, 5, 1), 1);
             s.Type("!");
         },
         "one/three!", {1, 6}, 1, {1, 5}, "one/three"},
        {"select, read and delete the block", 1, [](S& s) { s.Type("abcdef"); },
         [](S& s) {
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 0, 1, 0, 3, 1), 1);
             EXPECT_EQ(s.Selected(), "bc");
             EXPECT_EQ(VYR(VyrDeleteBlock)(s.window, 1), 1);
         },
         "adef|", {0, 1}, 1, {0, 3}},
        {"host selection then typing over it", 0, [](S& s) { Lines(s, {"abc", "def"}); },
         [](S& s) {
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 1, 0, 1, 2, 1), 1);
             s.Type("X");
         },
         "abc/Xf", {1, 1}, 1, {1, 2}},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

// A paragraph that wraps over several lines of the 400-pixel control: the
// edits move its line breaks, so the cases look at the text run together and
// at the cursor as an absolute position, which survive re-wrapping.
TEST_F(EditingSession, EditsThatRewrap) {
    const std::string words = "The quick brown fox jumps over the lazy dog and runs far away. ";
    const std::string para = words + words + words;
    // Where the cursor starts the edit: the start of the second row.
    auto secondRow = [](EditingSession& s) {
        s.Press(VK_HOME, false, true);
        s.Press(VK_DOWN);
        s.Press(VK_HOME);
    };
    struct Case {
        const char* name;
        std::function<void(EditingSession&)> edit;
        // Makes the expected text from the text before, given the first row's
        // length (its closing blank included); gives the cursor.
        std::function<int(std::string&, int)> expect;
        int undoSteps;
    } cases[] = {
        {"type at the start",
         [](EditingSession& s) {
             s.Press(VK_HOME, false, true);
             s.Type("Hey! ");
         },
         [](std::string& t, int) { return t.insert(0, "Hey! "), 5; }, 1},
        // End rests on the row's closing blank, so the text goes in before it.
        {"type at the end of the first row",
         [](EditingSession& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_END);
             s.Type("wwwwwwwwww");
         },
         [](std::string& t, int row1) { return t.insert(row1 - 1, "wwwwwwwwww"), row1 - 1 + 10; }, 1},
        {"select a word on the second row and delete it",
         [&](EditingSession& s) {
             secondRow(s);
             for (int i = 0; i < 6; ++i) s.Press(VK_RIGHT, true);
             s.Press(VK_DELETE);
         },
         [](std::string& t, int row1) { return t.erase(row1, 6), row1; }, 1},
        {"drag over the row break and delete",
         [](EditingSession& s) {
             s.Drag(0, 40, 1, 5);
             s.Press(VK_DELETE);
         },
         [](std::string& t, int row1) { return t.erase(40, row1 - 40 + 5), 40; }, 1},
        {"backspace twice at a row start: two steps",
         [&](EditingSession& s) {
             secondRow(s);
             s.Type("\b\b");
         },
         [](std::string& t, int row1) { return t.erase(row1 - 2, 2), row1 - 2; }, 2},
        {"click on the third row and type",
         [](EditingSession& s) {
             s.Click(2, 0);
             s.Type("[]");
         },
         [](std::string& t, int row1) {
             (void)row1;
             return -1;  // worked out below from the second row
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Create(1);
        ASSERT_EQ(VYR(InsertVyrText)(window, para.c_str(), 1), 1);
        ASSERT_EQ(VYR(VyrFlushUndo)(window), 1);
        const int rows = Rows();
        ASSERT_GE(rows, 3) << "the paragraph wraps";
        const std::string before = Flat();
        ASSERT_EQ(before, para + "|");
        const int row1 = int(Line(0).size()), row2 = int(Line(1).size());
        c.edit(*this);
        std::string after = para;
        int cursor = c.expect(after, row1);
        if (cursor < 0) {
            after.insert(row1 + row2, "[]");
            cursor = row1 + row2 + 2;
        }
        after += "|";
        EXPECT_EQ(Flat(), after);
        EXPECT_EQ(AbsCursor(), cursor);
        for (int i = 0; i < Rows(); ++i) EXPECT_LE(Line(i).size(), 80u) << "row " << i << " is wrapped";
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        EXPECT_EQ(Flat(), before) << "undo";
        EXPECT_EQ(Rows(), rows) << "the rows wrap as before";
        EXPECT_EQ(Line(0).size(), size_t(row1));
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_REDO_ID), 0);
        EXPECT_EQ(Flat(), after) << "redo";
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        EXPECT_EQ(Flat(), before) << "undo again";
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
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
                 HeldKeys shift(true);
                 LPARAM at = s.At(0, 6);
                 SendMessageA(s.window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at);
                 SendMessageA(s.window, WM_LBUTTONUP, MK_SHIFT, at);
             }
             EXPECT_EQ(s.Selected(), "cdef");
             s.Type("-");
         },
         "ab-gh|", {0, 3}, 1, {0, 6}},
        {"double click the last word keeps the closing mark", 1, [](S& s) { s.Type("one two"); },
         [](S& s) {
             s.DoubleClick(0, 5);
             EXPECT_EQ(s.Selected(), "two");
             s.Press(VK_DELETE);
         },
         "one |", {0, 4}, 1, {0, 7}},
        {"overtype", 1, [](S& s) { s.Type("abcd"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Press(VK_INSERT);
             s.Type("XYZ");
             s.Press(VK_INSERT);
         },
         "aXYZ|", {0, 4}, 3, {0, 1}},
        {"overtype past the end in text mode", 0, [](S& s) { s.Type("ab"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT);
             s.Press(VK_INSERT);
             s.Type("XYZ");
             s.Press(VK_INSERT);
         },
         "aXYZ", {0, 4}, 3, {0, 1}, "ab  "},  // positions past the end come back as blanks
        {"undo then type drops the redo", 1, [](S& s) { s.Type("base"); },
         [](S& s) {
             s.Type("12");
             EXPECT_EQ(s.Command(CMD_UNDO_ID), 0);
             s.Type("3");
         },
         "base3|", {0, 5}, 1, {0, 4}},
        {"delete at a line end in text mode joins", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
             s.Press(VK_HOME, false, true);
             s.Press(VK_END);
             s.Press(VK_DELETE);
         },
         "abcd", {0, 2}, 1, {1, 0}},
        {"typing then a host insert of lines", 0, [](S& s) { s.Type("x"); },
         [](S& s) {
             s.Type("y");
             EXPECT_EQ(VYR(InsertVyrText)(s.window, "1\r\n2", 1), 1);
         },
         "xy1/2", {1, 1}, 2, {0, 1}, "", Ring::NO_REDO},
        {"host block across lines, then typing", 1, [](S& s) { Lines(s, {"abc", "def", "ghi"}); },
         [](S& s) {
             EXPECT_EQ(VYR(SelectVyrText)(s.window, 0, 1, 2, 1, 1), 1);
             EXPECT_EQ(s.Selected(), "bc\r\ndef\r\ng");
             EXPECT_EQ(VYR(VyrDeleteBlock)(s.window, 1), 1);
             s.Type("+");
         },
         "a+hi|", {0, 2}, 1, {0, 1}, "ahi|", Ring::NO_REDO},
    };
    for (const auto& c : cases) RunScenario(*this, c);
}

TEST_F(EditingSession, MoreMotions) {
    using S = EditingSession;
    const Scenario cases[] = {
        {"ctrl right by words", 1, [](S& s) { s.Type("alpha beta gamma"); },
         [](S& s) {
             s.Press(VK_HOME);
             s.Press(VK_RIGHT, false, true);
             s.Press(VK_RIGHT, false, true);
             s.Type("*");
         },
         "alpha beta *gamma|", {0, 12}, 1, {0, 11}},
        {"ctrl shift left selects a word back", 0, [](S& s) { s.Type("alpha beta"); },
         [](S& s) {
             s.Press(VK_LEFT, true, true);
             s.Type("B");
         },
         "alpha B", {0, 7}, 1, {0, 10}},
        {"click far right of a long line after scrolling sideways", 0,
         [](S& s) { s.Type(std::string(120, 'm') + "END"); },
         [](S& s) {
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
             s.Press(VK_LEFT);
             s.Press(VK_LEFT, true);
             s.Press(VK_LEFT, true);
             s.Type("\b");
         },
         "abcf|", {0, 3}, 1, {0, 5}},
        {"double click a word on a wrapped row", 1,
         [](S& s) { EXPECT_EQ(VYR(InsertVyrText)(s.window, Times("lorem ipsum dolor ", 6).c_str(), 1), 1); },
         [](S& s) {
             const std::string row1 = s.Line(1);
             const size_t word = row1.find(' ') + 1;
             s.DoubleClick(1, int(word) + 1);
             s.Type("X");
             EXPECT_EQ(s.Line(1).substr(0, word + 1), row1.substr(0, word) + "X");
         },
         "", {-1, -1}, 1, {-1, -1}},
        {"type on a line the host set", 1, [](S& s) { EXPECT_EQ(VYR(VyrSetLine)(s.window, 0, "abc", nullptr), 1); },
         [](S& s) {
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
             s.Press(VK_LEFT, false, true);
             s.Press(VK_BACK, false, true);
         },
         "one three|", {0, 4}, 1, {-1, -1}},
        {"F9 opens a line after and the cursor stays", 0, [](S& s) { Lines(s, {"ab", "cd"}); },
         [](S& s) {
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
             s.Press(VK_HOME, false, true);
             HeldKeys alt(false, false, true);
             SendMessageA(s.window, WM_SYSKEYDOWN, 'J', LPARAM(1) << 29);
         },
         "abcd", {0, 0}, 1, {-1, -1}},
        {"shift F9 deletes the line", 0, [](S& s) { Lines(s, {"ab", "cd", "ef"}); },
         [](S& s) {
             s.Press(VK_UP);
             s.Press(VK_HOME);
             s.Press(VK_F9, true);
         },
         "ab/ef", {1, 0}, 1, {-1, -1}, "", Ring::FULL},
        {"alt backspace undoes", 1, [](S& s) { s.Type("keep"); },
         [](S& s) {
             s.Type("!");
             {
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
        ASSERT_GT(lineAt(1, 4), 0) << "the first line scrolled out of view";
        EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        EXPECT_EQ(Line(0), wordWrap ? "line\x15" : "line");
        EXPECT_EQ(Cursor(), std::make_pair(0, 0));
        int x = 0, y = 0;
        VYR(VyrTextPosToPix)(window, 1, -1, 0, &x, &y);
        EXPECT_EQ(lineAt(x + 1, y + ROW_PIXELS / 2), 0) << "the cursor line is shown again";
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// The typed text reaches the screen buffer, and its undo clears it again.
TEST_F(EditingSession, TypedTextIsPainted) {
    for (int wordWrap : {1, 0}) {
        SCOPED_TRACE(wordWrap);
        Create(wordWrap);
        auto inkAt = [&](int fromCol, int toCol) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            VYR(VyrTextPosToPix)(window, 1, 0, fromCol, &x0, &y0);
            VYR(VyrTextPosToPix)(window, 1, 0, toCol, &x1, &y1);
            HDC dc = VYR(VyrGetBufferDC)(window);
            EXPECT_NE(dc, nullptr);
            if (!dc) return -1;
            int saved = SaveDC(dc);
            SetViewportOrgEx(dc, 0, 0, nullptr);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            int dark = 0;
            for (int y = y0; y < y0 + ROW_PIXELS; ++y)
                for (int x = x0; x < x1; ++x) {
                    COLORREF c = GetPixel(dc, x, y);
                    if (c != CLR_INVALID && GetRValue(c) + GetGValue(c) + GetBValue(c) < 384) ++dark;
                }
            RestoreDC(dc, saved);
            return dark;
        };
        Type("WWWW");
        SetFocus(nullptr);  // the caret is not in the picture
        Pump();
        const int typed = inkAt(0, 4);
        EXPECT_GT(typed, 20) << "the letters are drawn";
        EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        Pump();
        EXPECT_EQ(inkAt(0, 4), 0) << "undo wipes them";  // the row is empty again
        EXPECT_EQ(Command(CMD_REDO_ID), 0);
        Pump();
        EXPECT_EQ(inkAt(0, 4), typed) << "redo draws them again";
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
        PostMessageA(window, WM_KEYDOWN, VK_TAB, 1);
        PostMessageA(window, WM_CHAR, 9, 1);
        Pump();
        Type("c");
        EXPECT_EQ(Text(), wordWrap ? "ab\tc|" : "ab\tc");
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// A selection over the rows of one wrapped paragraph is one run of text.
TEST_F(EditingSession, SelectionAcrossWrappedRows) {
    Create(1);
    const std::string words = "The quick brown fox jumps over the lazy dog and runs far away. ";
    ASSERT_EQ(VYR(InsertVyrText)(window, (words + words).c_str(), 1), 1);
    ASSERT_GE(Rows(), 2);
    const std::string row0 = Line(0);
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 4, 1, 5, 1), 1);
    EXPECT_EQ(Selected(), row0.substr(4) + Line(1).substr(0, 5));
    Press(VK_HOME, false, true);
    Press(VK_END, true, false);
    Press(VK_RIGHT, true, false);
    Press(VK_RIGHT, true, false);
    EXPECT_EQ(Selected(), row0 + Line(1).substr(0, 1)) << "from the row's closing blank on to the next row";
}

// A run typed over a soft row break is one step, undone and redone whole.
TEST_F(EditingSession, ATypedRunOverRows) {
    Create(1);
    const std::string words = "The quick brown fox jumps over the lazy dog and runs far away. ";
    Type(words + words);
    ASSERT_GE(Rows(), 2);
    EXPECT_EQ(AbsCursor(), int(2 * words.size()));
    EXPECT_EQ(Command(CMD_UNDO_ID), 0);
    EXPECT_EQ(Flat(), "|");
    EXPECT_EQ(Command(CMD_UNDO_ID), UNDO_EMPTY);
    EXPECT_EQ(Command(CMD_REDO_ID), 0);
    EXPECT_EQ(Flat(), words + words + "|");
}

// Undo gives back the formats of text deleted over a soft row break too.
TEST_F(EditingSession, FormatsComeBackOverRows) {
    Create(1);
    const int bold = VYR(VyrCreateFont)(window, -1, 0, "Arial", 12, 0x1, 0x010101, 0xFFFFFF, 0, 0);
    ASSERT_GT(bold, 0);
    const std::string words = "The quick brown fox jumps over the lazy dog and runs far away. ";
    ASSERT_EQ(VYR(InsertVyrText)(window, words.c_str(), 0), 1);
    ASSERT_EQ(VYR(VyrInsertText)(window, words.c_str(), bold, -1, 1), 1);
    ASSERT_GE(Rows(), 2);
    ASSERT_EQ(VYR(VyrFlushUndo)(window), 1);
    auto ids = [&] {
        std::vector<WORD> all;
        WORD line[400];
        for (int i = 0; i < Rows(); ++i) {
            int len = VYR(VyrGetLine)(window, i, nullptr, line);
            all.insert(all.end(), line, line + std::max(len, 0));
        }
        return all;
    };
    const std::vector<WORD> before = ids();
    ASSERT_EQ(before[words.size()], WORD(bold));
    Drag(0, 30, 1, 10);
    Press(VK_DELETE);
    ASSERT_LT(ids().size(), before.size());
    EXPECT_EQ(Command(CMD_UNDO_ID), 0);
    EXPECT_EQ(Flat(), words + words + "|");
    EXPECT_EQ(ids(), before);
}

}  // namespace
