// Undo and redo as a host reaches them: typed characters, the Undo and Redo
// commands, their messages, and VyrFlushUndo.
#include "tests/foundation/control_fixture.h"

namespace {

class UndoExports : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
    }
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
    EXPECT_EQ(VYR(VyrFlushUndo)(window), 1);
    EXPECT_EQ(Command(CMD_UNDO), MSG_UNDO_EMPTY);
    EXPECT_EQ(Command(CMD_REDO), MSG_REDO_EMPTY);
}

TEST_F(UndoExports, FlushNeedsAControl) {
    EXPECT_EQ(VYR(VyrFlushUndo)(host.window()), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(VYR(VyrFlushUndo)(nullptr), 0);
}

}  // namespace
