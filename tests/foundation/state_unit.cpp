/*
 * Tests the state functions from the inside, by reading and setting fields of the instance record
 * around each call. Text is put straight into the line store instead of being typed, and the
 * cursor and paint fields are set by hand. A test that leaves a control modified resets the count
 * before closing it, because the close would otherwise ask about saving.
 */
#include <cstring>

#include "tests/foundation/control_unit.h"

namespace {

using StateUnit = UnitControlTest;

// Lines of text written through the line store.
void AddLines(InstanceRecord* rec, const char* const* texts, int count) {
    ASSERT_EQ(InsertDeleteLines(rec, 0, count - 1, INSDEL_AFTER), 1);
    for (int i = 0; i < count; ++i) ASSERT_EQ(WriteLineText(rec, texts[i], i, 0), 1);
}

TEST_F(StateUnit, CaretPositionCountsEarlierLines) {
    const char* texts[] = {"abc", "de", "fghij"};
    struct Case {
        int wordWrap;
        int line, col;
        int expected;
    } cases[] = {
        {1, 0, 2, 2},
        {1, 2, 1, 6},
        {0, 2, 1, 10},  // text mode: two more per line for the implicit CR LF
        {0, 1, 0, 5},
    };
    for (const auto& c : cases) {
        HWND window = Create(ChildParams(c.wordWrap));
        ASSERT_NE(window, nullptr);
        InstanceRecord* rec = Record(window);
        AddLines(rec, texts, 3);
        rec->curLine = c.line;
        rec->curCol = c.col;
        EXPECT_EQ(VyrGetCaretPos(window), c.expected) << c.wordWrap << " " << c.line << " " << c.col;
        // Without a live cursor the saved position is returned as it stands, and the line and
        // column are not used.
        rec->cursorLive = 0;
        rec->savedCursorPos = 77;
        EXPECT_EQ(VyrGetCaretPos(window), 77) << "a cursor saved by scrolling";
        VyrSetModify(window, 0);  // the text was written: no save question
        CloseVyr(window, 0);
    }
}

TEST_F(StateUnit, WrapWidthIsKeptForTheWrap) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    EXPECT_EQ(VyrSetWrapWidth(window, 60, 0, 1), 1);
    EXPECT_EQ(rec->wrapWidth, 60);
    EXPECT_EQ(rec->wrapWidth2, 0);
    // Both fields are written each time: the twips go to wrapWidth2 and the earlier 60 characters
    // are reset to 0.
    EXPECT_EQ(VyrSetWrapWidth(window, 0, 2880, 0), 1);
    EXPECT_EQ(rec->wrapWidth, 0);
    EXPECT_EQ(rec->wrapWidth2, 2880);
    EXPECT_EQ(VyrSetWrapWidth(window, -5, 0, 0), 0);
    EXPECT_EQ(rec->wrapWidth2, 2880) << "a refused width changes nothing";
    CloseVyr(window, 0);
}

TEST_F(StateUnit, SettersStoreTheirValues) {
    HWND window = CreateChild();
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    // The border colour is stored as the page background, without its top byte.
    VyrSetBorderColor(window, 0x7F123456);
    EXPECT_EQ(rec->pageBkColor, 0x123456u);
    VyrSetDefTextColor(window, 0xFF, 0);
    EXPECT_EQ(rec->defTextColor, 0xFFu);
    VyrEnableRefresh(window, 0);
    EXPECT_EQ(rec->refreshEnabled, 0);
    int group = rec->undoGroupId;
    // Returns 1 although it paints nothing, so the result can't tell whether a repaint took place.
    EXPECT_EQ(PaintWindow(rec), 1);
    EXPECT_EQ(rec->undoGroupId, group) << "nothing is painted while refresh is off";
    VyrEnableRefresh(window, 1);
    // Starts from a narrow request, one row and scope 1. After the paint both fields are back at
    // their widest, so a narrow request lasts for a single paint.
    rec->paintFlag = PAINT_ROW;
    rec->rewrapScope = 1;
    rec->hilightType = SEL_CHAR_BLOCK;
    PaintWindow(rec);
    EXPECT_EQ(rec->paintFlag, PAINT_ALL);
    EXPECT_EQ(rec->rewrapScope, 3);
    EXPECT_EQ(rec->undoGroupId, group + 1) << "a repaint closes the undo group";
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "an empty block is dropped";
    EXPECT_EQ(VyrSetOutputFormat(window, 1), 1);
    EXPECT_EQ(rec->outputFormat, 1);
    EXPECT_EQ(rec->modifyCount, 1);
    EXPECT_EQ(rec->modifiedNotified, 1) << "counts as a change without notifying the host";
    // Clears the notified mark along with the count, and lets the close below pass without a
    // question.
    VyrSetModify(window, 0);
    EXPECT_EQ(rec->modifyCount, 0);
    EXPECT_EQ(rec->modifiedNotified, 0);
    CloseVyr(window, 0);
}

// The off-screen buffer follows its flag: without it painting goes to the window.
TEST_F(StateUnit, BufferDcFollowsTheFlag) {
    // Each control copies the flag at creation, so the process default is switched before each of
    // the two is created.
    gDefaultFlags &= ~FLAG_OFFSCREEN_PAINT;
    HWND direct = CreateChild();
    gDefaultFlags |= FLAG_OFFSCREEN_PAINT;
    HWND buffered = CreateChild();
    ASSERT_TRUE(direct && buffered);
    EXPECT_EQ(VyrGetBufferDC(direct), nullptr);
    HDC buffer = VyrGetBufferDC(buffered);
    ASSERT_NE(buffer, nullptr);
    // Taken before the close, while the record can still be reached.
    HBITMAP bitmap = Record(buffered)->hbmBuffer;
    BITMAP info = {};
    GetObjectA(bitmap, sizeof info, &info);
    RECT client;
    GetClientRect(buffered, &client);
    // The bitmap is one pixel larger than the client area in each direction.
    EXPECT_EQ(info.bmWidth, client.right + 1);
    EXPECT_EQ(info.bmHeight, client.bottom + 1);
    CloseVyr(direct, 0);
    CloseVyr(buffered, 0);
    // GetObjectType gives 0 for a handle that is no longer valid, so closing the control has
    // deleted the bitmap.
    EXPECT_EQ(GetObjectType(bitmap), 0u);
}

}  // namespace
