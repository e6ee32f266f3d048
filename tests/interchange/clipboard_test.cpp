// Cut, copy, paste and the drop of a dragged block, on the desktop's real
// clipboard, as a host and a user reach them.  The clipboard is one for every
// process of the desktop: these cases run in the serial test program and
// leave the clipboard closed.
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/edit/session_fixture.h"
#include "tests/interchange/clipboard_fixture.h"

namespace {

constexpr int CMD_CUT_ID = 628;
constexpr int CMD_COPY_ID = 629;
constexpr int CMD_PASTE_ID = 630;

UINT RtfFormat() { return RtfClipboardFormat(); }

// Holds the clipboard open from a window of another thread until released.
class ClipboardHolder {
public:
    ClipboardHolder() {
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, ready] {
            HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
            opened_ = OpenClipboard(owner) != FALSE;
            SetEvent(ready);
            WaitForSingleObject(release_, 10000);
            if (opened_) CloseClipboard();
            DestroyWindow(owner);
        });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~ClipboardHolder() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(release_);
    }
    bool opened() const { return opened_; }

private:
    HANDLE release_;
    std::thread thread_;
    bool opened_ = false;
};

class ClipboardSession : public EditingSession {
protected:
    void SetUp() override {
        EditingSession::SetUp();
        EmptyTheClipboard();
    }
    void TearDown() override {
        EditingSession::TearDown();
        EmptyTheClipboard();
    }
    void Select(int l1, int c1, int l2, int c2) { ASSERT_EQ(VYR(SelectVyrText)(window, l1, c1, l2, c2, 1), 1); }
};

// Copy and cut put the selection there twice: CF_TEXT as the text functions
// read it, and RTF that the reader takes back.
TEST_F(ClipboardSession, CopyAndCutPutTextAndRtf) {
    struct Case {
        const char* name;
        int wordWrap;
        std::vector<const char*> lines;
        int l1, c1, l2, c2;
        const char* text;
    } cases[] = {
        {"inside a line", 1, {"abcdef"}, 0, 1, 0, 3, "bc"},
        {"two paragraphs, word wrap", 1, {"one", "two", "x"}, 0, 0, 2, 0, "one\r\ntwo\r\n"},
        {"text mode, across a line end", 0, {"abc", "def"}, 0, 1, 1, 2, "bc\r\nde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create(c.wordWrap);
        for (size_t i = 0; i < c.lines.size(); ++i) Type(std::string(i ? "\n" : "") + c.lines[i]);
        const Doc before = Text();
        Select(c.l1, c.c1, c.l2, c.c2);
        EXPECT_EQ(Command(CMD_COPY_ID), 0);
        EXPECT_EQ(ClipboardBytes(CF_TEXT), c.text);
        const std::string rtf = ClipboardBytes(RtfFormat());
        EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
        EXPECT_EQ(Text(), before) << "a copy changes nothing";

        EmptyTheClipboard();
        Select(c.l1, c.c1, c.l2, c.c2);
        EXPECT_EQ(Command(CMD_CUT_ID), 0);
        EXPECT_EQ(ClipboardBytes(CF_TEXT), c.text);
        EXPECT_EQ(ClipboardBytes(RtfFormat()), rtf) << "a cut writes what a copy writes";
        EXPECT_NE(Text(), before);
        EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        EXPECT_EQ(Text(), before) << "the cut is one undo step";

        // The RTF put there reads back as the text.
        EmptyTheClipboard();
        Select(c.l1, c.c1, c.l2, c.c2);
        ASSERT_EQ(Command(CMD_CUT_ID), 0);
        EXPECT_EQ(Command(CMD_PASTE_ID), 0);
        EXPECT_EQ(Text(), before) << "pasting a cut puts the block back";
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// A copy or a cut with nothing selected, or with the clipboard held by
// another program, changes neither the clipboard nor the document.
TEST_F(ClipboardSession, BusyClipboardOrNoSelectionChangesNothing) {
    Create(1);
    Type("abcdef");
    PutOnClipboard({{CF_TEXT, std::string("old", 4)}});
    EXPECT_EQ(Command(CMD_CUT_ID), 0);
    EXPECT_EQ(Command(CMD_COPY_ID), 0);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "old");
    Select(0, 1, 0, 3);
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.opened());
        for (int command : {CMD_CUT_ID, CMD_COPY_ID, CMD_PASTE_ID}) {
            SCOPED_TRACE(command);
            EXPECT_EQ(Command(command), 9);
            EXPECT_EQ(ReadLastMessage().text, "Clipboard in use by another application");
            EXPECT_EQ(ReadLastMessage().routine, "");
            EXPECT_EQ(Text(), "abcdef|");
        }
    }
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "old");
    EXPECT_EQ(Selected(), "bc") << "the failed paste kept the selection";
}

// Paste prefers RTF, then text; it replaces a character selection, and the
// replacement is undone in one step.
TEST_F(ClipboardSession, PasteTakesTheBestFormatAndReplacesTheSelection) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 RTF}";
    struct Case {
        const char* name;
        std::vector<std::pair<UINT, std::string>> clipboard;
        const char* after;
    } cases[] = {
        {"RTF before text", {{CF_TEXT, std::string("TXT", 4)}, {RtfFormat(), rtf}}, "aRTFdef|"},
        {"text alone", {{CF_TEXT, std::string("TXT", 4)}}, "aTXTdef|"},
        {"text ends at its first NUL", {{CF_TEXT, std::string("XY\0Z", 5)}}, "aXYdef|"},
        {"RTF without a NUL is read to its block's end", {{RtfFormat(), "{\\rtf1 RTF}"}}, "aRTFdef|"},
        {"RTF that is not RTF: the text beside it", {{CF_TEXT, std::string("TXT", 4)}, {RtfFormat(), "plain"}}, "aTXTdef|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create(1);
        Type("abcdef");
        ASSERT_EQ(VYR(VyrFlushUndo)(window), 1);
        PutOnClipboard(c.clipboard);
        Select(0, 1, 0, 3);
        EXPECT_EQ(Command(CMD_PASTE_ID), 0);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(Command(CMD_UNDO_ID), 0);
        EXPECT_EQ(Text(), "abcdef|") << "one undo step gives back the selected text";
        EXPECT_EQ(Command(CMD_UNDO_ID), UNDO_EMPTY);
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// Text from another program cannot forge the control's own structure: control
// bytes become spaces, a lone CR or LF a paragraph end.
TEST_F(ClipboardSession, ForeignTextIsCleaned) {
    Create(1);
    PutOnClipboard({{CF_TEXT, std::string("a\x15" "b\x14" "c\x01" "d\re\nf\r\ng\tz") + '\0'}});
    EXPECT_EQ(Command(CMD_PASTE_ID), 0);
    EXPECT_EQ(Text(), "a b c d|/e|/f|/g\tz|");
}

// With nothing it can paste the document and its selection stay.
TEST_F(ClipboardSession, NothingToPasteKeepsTheSelection) {
    Create(1);
    Type("abcdef");
    Select(0, 1, 0, 3);
    for (auto clipboard : {std::vector<std::pair<UINT, std::string>>{},
                           std::vector<std::pair<UINT, std::string>>{{CF_TEXT, std::string(1, '\0')}}}) {
        PutOnClipboard(clipboard);
        EXPECT_EQ(Command(CMD_PASTE_ID), 11);
        EXPECT_EQ(ReadLastMessage().text, "Clipboard does not contain Specified Formatted Data");
        EXPECT_EQ(Text(), "abcdef|");
        EXPECT_EQ(Selected(), "bc");
    }
}

// A selected block dragged with the mouse moves to where the button is
// released, as one undo step; a drop inside the block moves nothing.
TEST_F(ClipboardSession, DraggedBlockMovesToTheDropPoint) {
    struct Case {
        const char* name;
        int pressCol, dropCol;
        const char* after;
    } cases[] = {
        {"after the block", 3, 5, "abecdf|"},
        {"before the block", 3, 1, "acdbef|"},
        {"onto itself", 3, 3, "abcdef|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Create(1);
        Type("abcdef");
        ASSERT_EQ(VYR(VyrFlushUndo)(window), 1);
        Select(0, 2, 0, 4);
        Drag(0, c.pressCol, 0, c.dropCol);
        EXPECT_EQ(Text(), c.after);
        if (std::string(c.after) != "abcdef|") {
            EXPECT_EQ(Command(CMD_UNDO_ID), 0);
            EXPECT_EQ(Text(), "abcdef|") << "the move is one undo step";
        }
        EXPECT_EQ(Command(CMD_UNDO_ID), UNDO_EMPTY);
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// A paste with nothing selected is a step of its own, not part of the typing
// before it.
TEST_F(ClipboardSession, PasteWithoutASelectionIsItsOwnStep) {
    Create(1);
    Type("ab");
    PutOnClipboard({{CF_TEXT, std::string("XY", 3)}});
    EXPECT_EQ(Command(CMD_PASTE_ID), 0);
    EXPECT_EQ(Text(), "abXY|");
    EXPECT_EQ(Command(CMD_UNDO_ID), 0);
    EXPECT_EQ(Text(), "ab|");
}

// A large block of foreign text goes in whole, as one step.
TEST_F(ClipboardSession, LargeTextBlock) {
    Create(0);
    std::string big;
    for (int i = 0; i < 3000; ++i) big += "line " + std::to_string(i) + (i % 7 ? "\r\n" : "\n");
    PutOnClipboard({{CF_TEXT, big + '\0'}});
    EXPECT_EQ(Command(CMD_PASTE_ID), 0);
    EXPECT_EQ(Rows(), 3001);
    EXPECT_EQ(Line(2999), "line 2999");
    EXPECT_EQ(Command(CMD_UNDO_ID), 0);
    EXPECT_EQ(Rows(), 1);
}

}  // namespace
