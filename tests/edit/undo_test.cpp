// Undo and redo as a host reaches them: typed characters, the Undo and Redo
// commands, their messages, and VyrFlushUndo.
#include <string>

#include "tests/foundation/control_fixture.h"
#include "tests/interchange/clipboard_fixture.h"

namespace {

class UndoExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at its assertion, and then there is no window to
        // close.
        if (window) VYR(CloseVyr)(window, 1);
    }
    // Clears the last message first, so a result of 0 means that this command reported nothing and
    // not that an older message was read. SendMessage returns only after the command has run.
    int Command(int id) {
        VYR(VyrResetLastMessage)();
        SendMessageA(window, WM_COMMAND, id, 0);
        return ReadLastMessage().id;
    }
    HWND window = nullptr;
};

TEST_F(UndoExports, EmptyRingsAnswerWithTheirMessages) {
    EXPECT_EQ(Command(CMD_UNDO), MSG_UNDO_EMPTY);
    EXPECT_EQ(ReadLastMessage().routine, "");
    EXPECT_EQ(ReadLastMessage().text, "UNDO Buffer Empty. UNDO Not Available");
    EXPECT_EQ(Command(CMD_REDO), MSG_REDO_EMPTY);
    EXPECT_EQ(ReadLastMessage().text, "REDO Buffer Empty. REDO Not Available");
}

TEST_F(UndoExports, TypingIsUndoneRedoneAndFlushed) {
    SendMessageA(window, WM_CHAR, 'a', 1);
    SendMessageA(window, WM_CHAR, 'b', 1);
    EXPECT_EQ(Command(CMD_UNDO), 0) << "one step to undo";
    EXPECT_EQ(Command(CMD_UNDO), 38) << "the two characters were one step";
    EXPECT_EQ(Command(CMD_REDO), 0);
    // The redo has put a step back on the undo ring, so the empty answer below shows that the
    // flush removed it.
    EXPECT_EQ(VYR(VyrFlushUndo)(window), 1);
    EXPECT_EQ(Command(CMD_UNDO), MSG_UNDO_EMPTY);
    EXPECT_EQ(Command(CMD_REDO), MSG_REDO_EMPTY);
}

// A window that is not a control is refused with a message, and so is no window at all, by the
// result 0.
TEST_F(UndoExports, FlushNeedsAControl) {
    EXPECT_EQ(VYR(VyrFlushUndo)(host.window()), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(VYR(VyrFlushUndo)(nullptr), 0);
}

// A deletion across paragraphs is kept as RTF: undo brings back the text with
// its formats, and redo deletes it again.
TEST_F(UndoExports, DeletionAcrossParagraphsIsUndoneAndRedone) {
    ASSERT_EQ(VYR(InsertVyrText)(window, "one\r\ntwo\r\nthree", 1), 1);
    ASSERT_EQ(VYR(SelectVyrText)(window, 1, 0, 1, 3, 0), 1);
    ASSERT_EQ(VYR(SetVyrCharStyle)(window, CSTYLE_BOLD, 1, 1), 1);  // the repaint ends the step
    auto text = [&]() {
        std::string all;
        char buf[400];
        for (int line = 0; VYR(VyrGetLine)(window, line, buf, nullptr) > 0 || line == 0; ++line) {
            all += buf;
            all += '|';
            if (line > 50) break;
        }
        return all;
    };
    // Goes from the character's font id to the style of that font, so the check holds even if the
    // restored text uses another id.
    auto boldAt = [&](int line, int col) {
        WORD ids[400] = {};
        char buf[400];
        VYR(VyrGetLine)(window, line, buf, ids);
        DWORD style = 0;
        int points = 0;
        char face[64];
        VYR(GetFontInfo)(window, ids[col], face, &points, &style);
        return (style & CSTYLE_BOLD) != 0;
    };
    const std::string before = text();
    ASSERT_TRUE(boldAt(1, 1));
    // The end column is exclusive: "ne", "two" and "th" are removed, and "o" and "ree" remain.
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 1, 2, 2, 0), 1);
    ASSERT_EQ(VYR(VyrDeleteBlock)(window, 1), 1);
    const std::string after = text();
    ASSERT_NE(after, before);
    EXPECT_EQ(Command(CMD_UNDO), 0);
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(boldAt(1, 1)) << "the format comes back with the text";
    EXPECT_FALSE(boldAt(0, 1));
    EXPECT_EQ(Command(CMD_REDO), 0);
    EXPECT_EQ(text(), after);
    // A second undo shows that the redo left a complete step behind, formats aside.
    EXPECT_EQ(Command(CMD_UNDO), 0);
    EXPECT_EQ(text(), before);
}

// The paste deletes the selection and inserts the clipboard's text: one step,
// apart from the typing before it.
TEST_F(UndoExports, PasteThatReplacesASelectionIsUndoneInOneStep) {
    auto line = [&] {
        char buf[400] = {};
        const int len = VYR(VyrGetLine)(window, 0, buf, nullptr);
        // A negative length would turn into a huge size in the string constructor, so it is raised
        // to 0.
        return std::string(buf, std::max(len, 0));
    };
    for (char c : std::string("abcdef")) SendMessageA(window, WM_CHAR, c, 1);
    // The length 3 includes the terminating NUL, which CF_TEXT data must have.
    PutOnClipboard({{CF_TEXT, std::string("XY", 3)}});
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 1, 0, 4, 1), 1);
    EXPECT_EQ(Command(630), 0);
    EXPECT_EQ(line(), "aXYef\x15");
    EXPECT_EQ(Command(CMD_UNDO), 0);
    EXPECT_EQ(line(), "abcdef\x15") << "one undo gives back the selected text";
    EXPECT_EQ(Command(CMD_UNDO), 0) << "the typing is a step of its own";
    EXPECT_EQ(line(), "\x15");
    EXPECT_EQ(Command(CMD_UNDO), 38);
    EXPECT_EQ(Command(CMD_REDO), 0);
    // The first redo brings back the typing and the second the paste, in the order they were made.
    EXPECT_EQ(Command(CMD_REDO), 0);
    EXPECT_EQ(line(), "aXYef\x15") << "redo pastes again";
    // The clipboard is shared by the whole session, so the test does not leave its text there.
    EmptyTheClipboard();
}

}  // namespace
