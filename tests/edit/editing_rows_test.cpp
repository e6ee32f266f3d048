// Editing over the rows of a wrapped paragraph, and what the screen shows
// of typed text.

#include "tests/edit/session_fixture.h"

namespace {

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
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_UNDO), 0);
        EXPECT_EQ(Flat(), before) << "undo";
        EXPECT_EQ(Rows(), rows) << "the rows wrap as before";
        EXPECT_EQ(Line(0).size(), size_t(row1));
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_REDO), 0);
        EXPECT_EQ(Flat(), after) << "redo";
        for (int i = 0; i < c.undoSteps; ++i) EXPECT_EQ(Command(CMD_UNDO), 0);
        EXPECT_EQ(Flat(), before) << "undo again";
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
        EXPECT_EQ(Command(CMD_UNDO), 0);
        Pump();
        EXPECT_EQ(inkAt(0, 4), 0) << "undo wipes them";  // the row is empty again
        EXPECT_EQ(Command(CMD_REDO), 0);
        Pump();
        EXPECT_EQ(inkAt(0, 4), typed) << "redo draws them again";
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
    EXPECT_EQ(Command(CMD_UNDO), 0);
    EXPECT_EQ(Flat(), "|");
    EXPECT_EQ(Command(CMD_UNDO), UNDO_EMPTY);
    EXPECT_EQ(Command(CMD_REDO), 0);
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
    EXPECT_EQ(Command(CMD_UNDO), 0);
    EXPECT_EQ(Flat(), words + words + "|");
    EXPECT_EQ(ids(), before);
}

}  // namespace
