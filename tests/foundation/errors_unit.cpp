/*
 * Checks how errors reach the user or the program. A report either shows a message box or stores a
 * number with an extra text, and a store flag decides which. Most cases set the process default
 * flags, report something, read the result back through VyrGetLastMessage and compare the boxes a
 * BoxRecorder caught meanwhile. The default flags and the stored message are shared by the whole
 * process, so the fixture puts both back around each case. The last cases cover the fatal box and
 * the debug print, which goes to a viewer or, without one, to a box.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/foundation.h"
#include "foundation/vyr.h"
#include "tests/harness/dbwin.h"
#include "tests/harness/msgbox_hook.h"

namespace {

// Restores the process defaults and the last message around each case.
class ErrorsTest : public testing::Test {
protected:
    void SetUp() override {
        savedFlags_ = gDefaultFlags;
        ResetLastMessage();
        // The two windows are made alike but for the title and WS_VISIBLE, so a difference in the
        // owner of a box comes from visibility.
        visible_ = CreateWindowA("STATIC", "visible", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        hidden_ = CreateWindowA("STATIC", "hidden", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                nullptr);
    }
    void TearDown() override {
        gDefaultFlags = savedFlags_;
        ResetLastMessage();
        DestroyWindow(visible_);
        DestroyWindow(hidden_);
    }
    uint32_t savedFlags_ = 0;
    HWND visible_ = nullptr;
    HWND hidden_ = nullptr;
};

// The record handed to ReportError: a null pointer, one whose window is visible, or one whose
// window is hidden.
enum class Rec { None, Visible, Hidden };

// One row: rec, store and routine are the input, the rest is the expected result. The caption is
// compared only when boxShown is true, so rows without a box leave it null.
struct ReportCase {
    Rec rec;
    bool store;
    const char* routine;
    bool boxShown;
    const char* caption;
    bool ownedByControl;
    int lastId;
    const char* lastText;
};

TEST_F(ErrorsTest, ReportErrorShowsOrRecordsByFlag) {
    const ReportCase cases[] = {
        {Rec::None, false, "AllocArrayMem(a)", true, "AllocArrayMem(a)", false, 0, ""},
        {Rec::None, false, nullptr, true, "Error", false, 0, ""},
        {Rec::None, true, "AllocArrayMem(a)", false, nullptr, false, 108, "AllocArrayMem(a)"},
        {Rec::None, true, nullptr, false, nullptr, false, 108, ""},
        {Rec::Visible, false, "InitVyr", true, "InitVyr", true, 0, ""},
        {Rec::Visible, false, nullptr, true, "Error", true, 0, ""},
        {Rec::Hidden, false, "InitVyr", true, "InitVyr", false, 0, ""},
        {Rec::Visible, true, "InitVyr", false, nullptr, false, 108, "InitVyr"},
        {Rec::Hidden, true, nullptr, false, nullptr, false, 108, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rec=" << int(c.rec) << " store=" << c.store
                                        << " routine=" << (c.routine ? c.routine : "(null)"));
        ResetLastMessage();
        InstanceRecord record = {};
        // A None row also gets the hidden window here, but its record is not passed on.
        record.hWnd = c.rec == Rec::Visible ? visible_ : hidden_;
        // The record's own flag decides; the process default says the opposite to prove it.
        record.flags = c.store ? FLAG_STORE_MESSAGES : 0;
        gDefaultFlags = c.store ? FLAG_STORE_MESSAGES : 0;
        // With a record the default is flipped: store=true gives the record the flag and leaves
        // the default at 0, store=false the reverse. Without a record the default is what decides,
        // so it stays equal to store.
        if (c.rec != Rec::None) gDefaultFlags ^= FLAG_STORE_MESSAGES;
        // A new recorder for each row starts with an empty list, so the count below belongs to
        // this row alone.
        BoxRecorder boxes;
        EXPECT_EQ(ReportError(c.rec == Rec::None ? nullptr : &record, MSG_OUT_OF_MEMORY, c.routine), 0);
        // This has to be an ASSERT, because boxes()[0] is read next and would not exist after a
        // missing box.
        ASSERT_EQ(boxes.boxes().size(), c.boxShown ? 1u : 0u);
        if (c.boxShown) {
            const auto& box = boxes.boxes()[0];
            EXPECT_EQ(box.caption, c.caption);
            EXPECT_EQ(box.text, "Ran Out of Memory");
            EXPECT_EQ(box.owner, c.ownedByControl ? visible_ : nullptr);
            EXPECT_EQ(box.buttons.size(), 1u);
        }
        // The sentinels show that both outputs are written even when nothing was stored. Rows with
        // a box expect 0 and an empty text, so showing a message does not record it as well.
        char text[128] = "sentinel", extra[128] = "sentinel";
        EXPECT_EQ(VyrGetLastMessage(text, extra), c.lastId);
        EXPECT_STREQ(extra, c.lastText);
    }
}

TEST_F(ErrorsTest, MessageTextsByNumber) {
    // Numbers without a text, among them 34, 160 and the negative -1, give an empty string, yet
    // the number itself is still stored and returned.
    struct { int number; const char* text; } cases[] = {
        {0, "No User Error"},
        {13, "File Does Not Exist, Create a New File?"},
        {34, ""},
        {81, "The 'rect' variable may not be NULL when printing to a Windows' device context!"},
        {88, "Max Line Exceeded!"},
        {108, "Ran Out of Memory"},
        {127, "File Modified. Do You Wish to Save the Modifications?"},
        {129, "Invalid Window Handle"},
        {130, "Invalid VYR DLL version"},
        {159, "Delete First Page Footer?"},
        {160, ""},
        {199, ""},
        {200, ""},
        {-1, ""},
    };
    gDefaultFlags = FLAG_STORE_MESSAGES;
    for (const auto& c : cases) {
        ReportError(nullptr, c.number, "Probe");
        char text[128];
        // The buffer holds no terminator beforehand, so the string comparison also depends on the
        // call writing one.
        memset(text, 'x', sizeof text);
        EXPECT_EQ(VyrGetLastMessage(text, nullptr), c.number);
        EXPECT_STREQ(text, c.text) << "message " << c.number;
        EXPECT_STREQ(MessageText(c.number), c.text);
    }
    // Message 81 sits exactly at the limit of 79 characters that the next test sets for the whole
    // table.
    EXPECT_EQ(strlen(MessageText(81)), 79u);
}

TEST_F(ErrorsTest, EveryTextIsPrintableAndTrimmed) {
    for (int i = 0; i < MESSAGE_TABLE_SLOTS; ++i) {
        std::string text = MessageText(i);
        // Empty slots are allowed at 34 and from 160 on and nowhere else, so a text added or lost
        // in the table must be matched here.
        EXPECT_EQ(text.empty(), i == 34 || i >= 160) << i;
        EXPECT_LE(text.size(), 79u);
        if (text.empty()) continue;
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');
        for (char ch : text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << i;
    }
}

TEST_F(ErrorsTest, LastMessageOutputsAreOptionalAndReset) {
    gDefaultFlags = FLAG_STORE_MESSAGES;
    ReportError(nullptr, MSG_FILE_READ_ERROR, "VyrRead");
    // Either output may be null and the number still comes back. Reading does not clear the
    // message, as the second call gets the same number.
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_FILE_READ_ERROR);
    char extra[128] = "sentinel";
    EXPECT_EQ(VyrGetLastMessage(nullptr, extra), MSG_FILE_READ_ERROR);
    EXPECT_STREQ(extra, "VyrRead");
    EXPECT_EQ(VyrResetLastMessage(), 1);
    char text[128] = "sentinel";
    EXPECT_EQ(VyrGetLastMessage(text, extra), 0);
    // After a reset the number is 0, and 0 has a text of its own, so the main text is not empty
    // while the extra text is.
    EXPECT_STREQ(text, "No User Error");
    EXPECT_STREQ(extra, "");
}

TEST_F(ErrorsTest, LongRoutineNameIsCutToBuffer) {
    gDefaultFlags = FLAG_STORE_MESSAGES;
    std::string name(500, 'n');
    ReportError(nullptr, MSG_PICTURE_OPEN_ERROR, name.c_str());
    char extra[200];
    memset(extra, '#', sizeof extra);
    VyrGetLastMessage(nullptr, extra);
    EXPECT_EQ(strlen(extra), 79u);
    // 79 characters fill indexes 0 to 78 and the terminator takes 79, so index 80 is the first
    // byte that must keep its '#'.
    EXPECT_EQ(extra[80], '#') << "nothing written past the terminator";
}

TEST_F(ErrorsTest, InvalidWindowKeepsRecordedText) {
    gDefaultFlags = FLAG_STORE_MESSAGES;
    ReportError(nullptr, MSG_FILE_READ_ERROR, "VyrRead");
    // The flag is cleared on purpose: NoteInvalidWindow has to store 129 and show no box even when
    // messages are not being stored. It replaces only the number, so the routine name of the
    // earlier read error remains.
    gDefaultFlags = 0;
    BoxRecorder boxes;
    NoteInvalidWindow();
    EXPECT_TRUE(boxes.boxes().empty());
    char text[128], extra[128];
    EXPECT_EQ(VyrGetLastMessage(text, extra), 129);
    EXPECT_STREQ(text, "Invalid Window Handle");
    EXPECT_STREQ(extra, "VyrRead");
}

TEST_F(ErrorsTest, AbortWithMessageShowsOwnerlessFatalBox) {
    InstanceRecord record = {};
    record.hWnd = visible_;
    record.flags = FLAG_STORE_MESSAGES;  // not consulted: exhaustion is always shown
    BoxRecorder boxes;
    EXPECT_EQ(AbortWithMessage(&record, "RAN OUT OF MEMORY (WrapParseBuffer)", 0), 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Fatal Error");
    EXPECT_EQ(boxes.boxes()[0].text, "RAN OUT OF MEMORY (WrapParseBuffer)");
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    AbortWithMessage(&record, "", 0);
    AbortWithMessage(&record, nullptr, 0);
    // An empty and a null text are both ignored, so the count stays at the one box from the first
    // call.
    EXPECT_EQ(boxes.boxes().size(), 1u);
}

TEST_F(ErrorsTest, DebugPrintAppendsToViewer) {
    BoxRecorder boxes;
    {
        // The viewer exists only inside this block. Each print adds its own line end, so two calls
        // give two lines in order, and neither falls back to a box.
        DbWinViewer viewer;
        EXPECT_EQ(DebugPrint("word: %.40s", "rtf1"), 1);
        EXPECT_EQ(DebugPrint("pos: %ld", 1234L), 1);
        EXPECT_EQ(viewer.text(), "word: rtf1\r\npos: 1234\r\n");
    }
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ErrorsTest, DebugPrintWithoutViewerShowsBox) {
    BoxRecorder boxes;
    std::string longText(400, 'z');
    EXPECT_EQ(DebugPrint("%s", longText.c_str()), 1);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    // Of the 400 characters only the first 300 arrive in the box.
    EXPECT_EQ(boxes.boxes()[0].text, std::string(300, 'z'));
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
}

}  // namespace
