// Typing under a multi-byte code page (run as TypingMbcsIsolated.* under a
// Japanese locale): a double-byte character keeps its lead byte through
// deletion and undo.
#include "foundation/globals.h"
#include "tests/edit/edit_fixture.h"

namespace {

using TypingMbcsIsolated = EditUnit;

TEST_F(TypingMbcsIsolated, ADoubleByteCharacterSurvivesDeletionAndUndo) {
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    SetLines({"\x15"});
    // Hiragana "a" (0x82 0xA0) as the input method hands it over.
    EXPECT_EQ(InsertTypedChar(rec, 0xA0, 0x82), 1);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
    Cursor(0, 1);
    EXPECT_EQ(DeletePrevChar(rec), 1);
    EXPECT_EQ(LineAt(rec, 0)->len, 1);
    Undo(rec, 1);
    ASSERT_EQ(LineAt(rec, 0)->len, 2);
    EXPECT_EQ(static_cast<unsigned char>(LineAt(rec, 0)->text[0]), 0xA0);
    EXPECT_EQ(GetLeadByteAt(rec, 0, 0), 0x82);
    Undo(rec, 1);
    EXPECT_EQ(LineAt(rec, 0)->len, 1);
}

}  // namespace
