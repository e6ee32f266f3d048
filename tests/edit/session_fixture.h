#pragma once

// A visible control driven as a user and a host drive it: typed characters,
// keys, commands and mouse clicks, host calls between them, then undo and
// redo.  A scenario reads the whole document back and the cursor; undo must
// give back exactly the text before the edit, redo the text after it.

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/foundation/callback_recorder.h"
#include "tests/foundation/control_fixture.h"

// The names of the public header; the _ID forms stay for cases written with them.
constexpr int CMD_UNDO_ID = CMD_UNDO;
constexpr int CMD_REDO_ID = CMD_REDO;
constexpr int UNDO_EMPTY = MSG_UNDO_EMPTY;
constexpr int REDO_EMPTY = MSG_REDO_EMPTY;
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
// spans lines keeps its text as RTF; NO_REDO is for the steps that cannot be
// redone.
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

inline void RunScenario(EditingSession& s, const Scenario& c) {
    SCOPED_TRACE(c.name);
    s.Create(c.wordWrap);
    if (c.setup) c.setup(s);
    ASSERT_EQ(VYR(VyrFlushUndo)(s.window), 1);
    const Doc before = s.Text();
    c.edit(s);
    const Doc after = c.after.empty() ? s.Text() : c.after;  // "": the edit checked itself
    EXPECT_EQ(s.Text(), after);
    if (c.cursor.first >= 0) EXPECT_EQ(s.Cursor(), c.cursor);
    for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(s.Command(CMD_UNDO), 0) << "undo " << i;
    EXPECT_EQ(s.Command(CMD_UNDO), UNDO_EMPTY) << "every step was undone";
    EXPECT_EQ(s.Text(), *c.undone ? c.undone : before) << "undo restores the text before";
    if (c.undoneCursor.first >= 0) EXPECT_EQ(s.Cursor(), c.undoneCursor) << "where undo leaves the cursor";
    if (c.ring == Ring::FULL) {
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(s.Command(CMD_REDO), 0) << "redo " << i;
        EXPECT_EQ(s.Command(CMD_REDO), REDO_EMPTY);
        EXPECT_EQ(s.Text(), after) << "redo restores the text after";
    }
    VYR(CloseVyr)(s.window, 1);
    s.window = nullptr;
}

inline void Lines(EditingSession& s, std::initializer_list<const char*> lines) {
    bool first = true;
    for (const char* line : lines) {
        if (!first) s.Type("\n");
        s.Type(line);
        first = false;
    }
}

inline std::string Times(const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
}

inline std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? "/" : "") + line;
    return out;
}
