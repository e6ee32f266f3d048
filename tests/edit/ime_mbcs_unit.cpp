// Double-byte input (run as ImeMbcsIsolated.* under a Japanese locale).
#include "foundation/globals.h"
#include "foundation/mbcs.h"
#include "tests/edit/ime_fixture.h"

namespace {

class ImeMbcsIsolated : public ImeUnit {
protected:
    std::vector<int> Leads(int line) {
        std::vector<int> out;
        for (int c = 0; c < LineLength(rec, line); ++c) out.push_back(GetLeadByteAt(rec, line, c));
        return out;
    }
};

TEST_F(ImeMbcsIsolated, ImeCharOfTheCodePage) {
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    SetLines({"\x15"});
    SendMessageA(window, WM_IME_CHAR, 0x82A0, 0);
    EXPECT_EQ(Lines()[0], "\xA0\x15");
    EXPECT_EQ(Leads(0), (std::vector<int>{0x82, 0}));
    SendMessageA(window, WM_IME_CHAR, 0x41A0, 0);  // 0x41 is no lead byte
    EXPECT_EQ(Lines()[0], "\xA0\xA0\x15");
    EXPECT_EQ(Leads(0), (std::vector<int>{0x82, 0, 0}));
}

TEST_F(ImeMbcsIsolated, DoubleByteCompositionKeepsItsLeadBytes) {
    ASSERT_EQ(gMbcsMode, 1);
    SetLines({"ab\x15"});
    Cursor(0, 1);
    Start();
    Compose("\x82\xA0\x82\xA2", 0, 4);
    EXPECT_EQ(Lines()[0],
              "a\xA0\xA2"
              "b\x15");
    EXPECT_EQ(Leads(0), (std::vector<int>{0, 0x82, 0x82, 0, 0}));
    EXPECT_EQ(rec->imeChars, 2);
    EXPECT_EQ(rec->curCol, 3);
    Compose("\x82\xA2", 0, 1);  // the first character deleted; a cut cursor counts whole
    EXPECT_EQ(Lines()[0],
              "a\xA2"
              "b\x15");
    EXPECT_EQ(Leads(0), (std::vector<int>{0, 0x82, 0, 0}));
    EXPECT_EQ(rec->curCol, 2);
    Compose(
        "\x82\xA2"
        "c\x82",
        2, 4);  // a lead byte without its trail byte ends the string
    EXPECT_EQ(Lines()[0],
              "a\xA2"
              "c\x82"
              "b\x15");
    EXPECT_EQ(Leads(0), (std::vector<int>{0, 0x82, 0, 0, 0, 0}));
    End();
    EXPECT_EQ(rec->undoCount, 1);
}

}  // namespace
