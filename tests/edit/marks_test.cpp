// Breaks, bookmarks and tags, hyperlinks, fields and the state snapshot as a
// host reaches them.
#include <cstring>

#include "tests/edit/session_fixture.h"

namespace {

constexpr unsigned char GUARD = 0xAA;

// A buffer of N usable bytes followed by 16 more, all preset to the guard value. A call that
// writes past N changes the tail, which intact() examines; the first N bytes are free to change.
template <size_t N>
struct Guarded {
    Guarded() { memset(bytes, GUARD, sizeof bytes); }
    char* data() { return reinterpret_cast<char*>(bytes); }
    bool intact() const {
        for (size_t i = N; i < sizeof bytes; ++i)
            if (bytes[i] != GUARD) return false;
        return true;
    }
    // The snapshot test views these bytes as a FieldsRecord, which needs more than the alignment
    // of plain characters.
    alignas(4) unsigned char bytes[N + 16];
};

class Marks : public EditingSession {
protected:
    // Takes the face, size and background colour of format 0, so the new font differs from it in
    // style and text colour alone. The result is the font id that VyrInsertText accepts.
    int Font(UINT style, COLORREF color) {
        char face[32] = {};
        int points = 0;
        DWORD bits = 0;
        VYR(GetFontInfo)(window, 0, face, &points, &bits);
        COLORREF text = 0, back = 0;
        VYR(VyrGetTextColor)(window, 0, &text, &back);
        return VYR(VyrCreateFont)(window, -1, 1, face, points, style, color, back, 0, 0);
    }
};

TEST_F(Marks, EveryExportRefusesAWindowThatIsNoControl) {
    // A real window, but not an editor control, so the refusal has to come from recognizing the
    // control and not from a dead handle.
    HWND none = host.window();
    char out[400] = {};
    int number = 0;
    FieldsRecord record = {};
    // The size is filled in correctly so that it cannot be the reason for the refusal.
    record.recordSize = sizeof record;
    const int results[] = {
        VYR(VyrPageBreak)(none, 0),
        VYR(VyrColBreak)(none, 0),
        VYR(VyrSectBreak)(none, 0),
        VYR(VyrInsertBookmark)(none, 0, 0, "a"),
        VYR(VyrDeleteBookmark)(none, "a"),
        VYR(VyrPosBookmark)(none, "a", 0),
        VYR(VyrGetBookmark)(none, 0, out),
        VYR(VyrSetTag)(none, 0, 0, "a", "b", 1, 0),
        VYR(VyrGetTag)(none, 0, 0, out, out, &number, &number),
        VYR(VyrPosTag)(none, 1, "a", 0, 0),
        VYR(VyrGetHypertext)(none, out, out),
        VYR(VyrGetHypertextEx)(none, out, out, 0),
        VYR(VyrGetHypertext2)(none, 0, 0, out, out, 0),
        VYR(VyrDeleteHypertext)(none, 0, 0, 0),
        VYR(VyrInsertField)(none, "a", "b", 0),
        VYR(VyrGetField)(none, 0, 0, 6, out),
        VYR(VyrChangeField)(none, "a", "b", 0),
        VYR(VyrDeleteField)(none, 0),
        VYR(VyrLocateField)(none, 0, "a", 1, 0),
        VYR(VyrInsertFootnote)(none, "1", "t", 0, 0),
        VYR(VyrSetBkPictId)(none, 0, 0, 0),
        VYR(VyrPosHdrFtr)(none, 0, 1, 0, 0),
        VYR(VyrPosHdrFtrEx)(none, 0, 17, 0, 0),
        VYR(VyrPosBodyText)(none, 0, 0, 0),
        VYR(VyrPosFrame)(none, 1, 0, 0),
        VYR(GetVyrFields)(none, &record),
        VYR(GetVyrFieldsAlt)(none, &record, 0),
        VYR(SetVyrFields)(none, &record),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 0) << "export " << i;
    // The list is evaluated in order, so this is the message left by its last call, SetVyrFields.
    EXPECT_EQ(ReadLastMessage().id, 129);
}

TEST_F(Marks, BreakCommandsInBothModes) {
    for (int wordWrap : {1, 0}) {
        Create(wordWrap);
        Type("ab\ncd");
        Press(VK_LEFT);
        EXPECT_EQ(Command(675), 0);
        EXPECT_EQ(Command(670), 0);
        std::string text = Text();
        EXPECT_NE(text.find('\x16'), std::string::npos) << text;
        EXPECT_NE(text.find('\x0C'), std::string::npos) << text;
        // The cursor stood between "c" and "d", yet its line is still whole: the breaks do not cut
        // the line at the cursor column.
        EXPECT_EQ(Line(Cursor().first), wordWrap ? "cd\x15" : "cd");
        VYR(CloseVyr)(window, 1);
        // The handle is dead after the close, so it is cleared before the next round.
        window = nullptr;
    }
}

TEST_F(Marks, BookmarksAndTagsFillTheirBuffersOnly) {
    Create(1);
    Type("hello");
    EXPECT_GT(VYR(VyrInsertBookmark)(window, 0, 1, "b1"), 0);
    EXPECT_GT(VYR(VyrSetTag)(window, 0, 2, "tag", "second", 42, 0), 0);
    Guarded<300> name, text;
    // The preset 7 shows that the call really writes the 0 expected below.
    int number = 0, reserved = 7;
    EXPECT_EQ(VYR(VyrGetBookmark)(window, 0, name.data()), 1);
    EXPECT_STREQ(name.data(), "b1");
    EXPECT_GT(VYR(VyrGetTag)(window, 0, 2, name.data(), text.data(), &number, &reserved), 0);
    EXPECT_STREQ(name.data(), "tag");
    EXPECT_STREQ(text.data(), "second");
    EXPECT_EQ(number, 42);
    EXPECT_EQ(reserved, 0);
    EXPECT_TRUE(name.intact() && text.intact());
    // Typing before the mark moves it with its character.
    VYR(SetVyrCursorPos)(window, 0, 0, 1);
    Type("xx");
    EXPECT_EQ(VYR(VyrPosBookmark)(window, "b1", 1), 1);
    // The bookmark was at column 1, and two characters typed before it move it to column 3.
    EXPECT_EQ(Cursor(), (std::pair{0, 3}));
}

TEST_F(Marks, AClickOnLinkTextTellsTheParent) {
    Create(1);
    const int hidden = Font(0x40, RGB(0, 0, 0));
    const int link = Font(0x100, RGB(0, 0, 0));
    ASSERT_GT(hidden, 0);
    ASSERT_GT(link, 0);
    // The link is a hidden run with its code followed by a run in the link style. The columns are
    // 0 to 3 for "see ", 4 to 11 for the code, 12 to 15 for "here" and 16 on for " now".
    VYR(VyrInsertText)(window, "see ", 0, -1, 0);
    VYR(VyrInsertText)(window, "http://x", hidden, -1, 0);
    VYR(VyrInsertText)(window, "here", link, -1, 0);
    VYR(VyrInsertText)(window, " now", 0, -1, 1);
    Pump();
    HypertextNotice seen = {};
    host.onNotice([&](const HostWindow::Notice& n) {
        // The record is copied while the notice is being handled, as the pointer need not stay
        // valid afterwards.
        if (n.message == NOTIFY_HYPERLINK) seen = *reinterpret_cast<const HypertextNotice*>(n.lParam);
    });
    // Drops the notices caused by the setup, so the count below belongs to the double click.
    host.clear();
    DoubleClick(0, 13);  // links act on a double click unless the host says otherwise
    // The callback refers to the local variable above, so it is removed before the test ends.
    host.onNotice(nullptr);
    auto notices = host.noticesOf({NOTIFY_HYPERLINK});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(HWND(notices[0].wParam), window);
    EXPECT_EQ(seen.hWnd, window);
    EXPECT_STREQ(seen.codeText, "http://x");
    EXPECT_STREQ(seen.linkText, "here");
    EXPECT_EQ(seen.clickKind, 1);

    Guarded<302> linkText, code;
    EXPECT_EQ(VYR(VyrGetHypertext2)(window, 0, 13, linkText.data(), code.data(), 0), 1);
    EXPECT_STREQ(code.data(), "http://x");
    EXPECT_TRUE(linkText.intact() && code.intact());
    // Asking at column 12, in the visible text, removes the hidden code as well: columns 4 to 15
    // go and the two blanks around them meet.
    EXPECT_EQ(VYR(VyrDeleteHypertext)(window, 0, 12, 1), 1);
    EXPECT_EQ(Text(), "see  now|");
}

TEST_F(Marks, TheHostMayCloseTheControlOnALinkClick) {
    Create(1);
    const int hidden = Font(0x40, RGB(0, 0, 0));
    const int link = Font(0x100, RGB(0, 0, 0));
    VYR(VyrInsertText)(window, "c", hidden, -1, 0);
    VYR(VyrInsertText)(window, "link", link, -1, 1);
    Pump();
    HWND control = window;
    host.onNotice([&](const HostWindow::Notice& n) {
        // The control is destroyed while it is still handling the click, so after the notice
        // returns it must not touch its own record.
        if (n.message == NOTIFY_HYPERLINK) VYR(CloseVyr)(control, 1);
    });
    DoubleClick(0, 2);
    host.onNotice(nullptr);
    EXPECT_FALSE(IsWindow(control));
    window = nullptr;
}

TEST_F(Marks, SnapshotThroughTheHostRecord) {
    Create(0);
    Type("one\ntwo");
    Guarded<sizeof(FieldsRecord)> snap;
    auto& r = *reinterpret_cast<FieldsRecord*>(snap.bytes);
    // The record still holds guard bytes here, so the read call does not depend on a size set by
    // the caller. The write call further down does check it.
    EXPECT_EQ(VYR(GetVyrFields)(window, &r), 1);
    EXPECT_TRUE(snap.intact());
    EXPECT_EQ(r.recordSize, 924);
    EXPECT_STREQ(r.lineText, "two");
    EXPECT_EQ(r.curLine, 1);
    EXPECT_EQ(r.hWnd, window);
    // Asks for the current line to be replaced by the first three characters of lineText.
    r.lineAction = 1;
    r.lineLength = 3;
    memcpy(r.lineText, "TWO", 3);
    EXPECT_EQ(VYR(SetVyrFields)(window, &r), 1);
    // Text() shows a line end without a mark as "/" and a paragraph mark as "|".
    EXPECT_EQ(Text(), "one/TWO");
    // Four bytes short of the 924 reported above. The refusal has its own message, 130, apart from
    // the 129 for a window that is no control.
    r.recordSize = 920;
    EXPECT_EQ(VYR(SetVyrFields)(window, &r), 0);
    EXPECT_EQ(ReadLastMessage().id, 130);
}

TEST_F(Marks, FieldsAsTheHostUsesThem) {
    Create(1);
    Type("a");
    EXPECT_EQ(VYR(VyrInsertField)(window, "NAME", "Ann", 1), 1);
    Type("b");
    char text[64];
    // Column 3 lies inside the field, which begins right after the "a" at column 0. The result is
    // the length of the text copied.
    EXPECT_EQ(VYR(VyrGetField)(window, 0, 3, 7, text), 3);
    EXPECT_STREQ(text, "Ann");
    EXPECT_EQ(VYR(VyrChangeField)(window, "NAME", "Bob", 1), 1);
    EXPECT_EQ(VYR(VyrGetField)(window, 0, 3, 7, text), 3);
    EXPECT_STREQ(text, "Bob");
    // With 0 as the fourth argument the beginning of a name is enough: "NA" finds "NAME" and puts
    // the cursor on the field's first character.
    EXPECT_EQ(VYR(VyrLocateField)(window, 0, "NA", 0, 0), 1);
    EXPECT_EQ(Cursor(), (std::pair{0, 1}));
    EXPECT_EQ(VYR(VyrDeleteField)(window, 1), 1);
    // The "b" was typed after the field and did not become part of it, so it stays.
    EXPECT_EQ(Text(), "ab|");
}

TEST_F(Marks, PageModeBreaksAndHeaderPositions) {
    CreateParams p = ChildParams(WS_VISIBLE);
    p.pageMode = 1;
    p.printView = 1;
    window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr) << ReadLastMessage().id << " " << ReadLastMessage().routine;
    Type("one\ntwo");
    EXPECT_EQ(VYR(VyrPageBreak)(window, 1), 1);
    Pump();
    // The cursor was at the end of "two", but the break stands in front of that line.
    EXPECT_NE(Flat().find("one|\x0Ctwo"), std::string::npos) << Text();
    EXPECT_EQ(VYR(VyrPosHdrFtr)(window, 0, 1, 0, 1), 1) << "the blocks are opened";
    const auto [line, col] = Cursor();
    EXPECT_EQ(col, 0);
    EXPECT_EQ(Line(line - 1), "\x11") << "just after the header's delimiter";
    // Leads the cursor out of the header and back to the body, on the line it came from.
    EXPECT_EQ(VYR(VyrPosBodyText)(window, 0, 1, 1), 1);
    EXPECT_EQ(Line(Cursor().first), "two\x15");
    EXPECT_EQ(VYR(VyrPosFrame)(window, 1, 0, 1), 0) << "no frame";
}

}  // namespace
