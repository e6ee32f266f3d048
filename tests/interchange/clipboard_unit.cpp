// The clipboard routines inside the control: the plain text of a block, the
// formats a paste takes, and the cases that must change nothing.  They use the
// desktop's one clipboard, so they run in the serial unit program.
#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_writer.h"
#include "objects/objects.h"
#include "tests/edit/edit_fixture.h"
#include "tests/interchange/clipboard_fixture.h"

namespace {

UINT gLastPastePictureFormat = 0;
int WINAPI RecordPastePicture(HWND, UINT format, HANDLE, int, int, int) {
    gLastPastePictureFormat = format;
    return 0;
}

class ClipboardUnit : public EditUnit {
protected:
    void SetUp() override {
        EditUnit::SetUp();
        EmptyTheClipboard();
        ClearCallLog();
        gLastPastePictureFormat = 0;
        gPastePicture = RecordPastePicture;  // the format chosen, not the picture itself
    }
    void TearDown() override {
        gPastePicture = VyrPastePicture;
        EditUnit::TearDown();
        EmptyTheClipboard();
    }
    void CharBlock(int l1, int c1, int l2, int c2) {
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = l1;
        rec->hilightBegCol = c1;
        rec->hilightEndLine = l2;
        rec->hilightEndCol = c2;
    }
    void LineBlock(int l1, int l2) {
        CharBlock(l1, 0, l2, 0);
        rec->hilightType = SEL_LINE_BLOCK;
    }
    // The text a host gets for the selection.
    std::string TextSel() {
        if (!CopyToClipboard(rec, 629, 0) || !rec->textSelHandle) return "<none>";
        const char* text = static_cast<const char*>(GlobalLock(rec->textSelHandle));
        std::string out(text, rec->textSelLength - 1);
        EXPECT_EQ(text[rec->textSelLength - 1], '\0') << "the length counts the NUL";
        GlobalUnlock(rec->textSelHandle);
        return out;
    }
    LPARAM PointAt(int line, int col) {
        int x = 0, y = 0;
        EXPECT_EQ(VyrTextPosToPix(window, 1, line, col, &x, &y), 1);
        return MAKELPARAM(x + 1, y + 8);
    }
};

// The plain text of a block: visible characters only; with word wrap the
// marks that close a line become one CR LF and a wrapped line gets none; in
// text mode the line ends inside the block, and every line of a line block.
TEST_F(ClipboardUnit, PlainTextOfTheBlock) {
    struct Case {
        const char* name;
        int wordWrap;
        std::vector<std::string> lines;
        bool lineBlock;
        int l1, c1, l2, c2;
        const char* text;
    } cases[] = {
        {"inside a line", 1, {"abcdef\x15"}, false, 0, 1, 0, 3, "bc"},
        {"two paragraphs, one of them wrapped", 1, {"one ", "two\x15", "three\x15", "x\x15"}, false, 0, 0, 3, 0,
         "one two\r\nthree\r\n"},
        {"section break after the mark", 1, {"ab\x15\x14", "c\x15"}, false, 0, 0, 1, 0, "ab\r\n"},
        {"a line break", 1, {std::string("ab") + char(CHAR_LINE_BREAK), "c\x15"}, false, 0, 0, 1, 1, "ab\r\nc"},
        {"text mode across lines", 0, {"abc", "def", "ghi"}, false, 0, 2, 2, 1, "c\r\ndef\r\ng"},
        {"text mode line block", 0, {"abc", "def", "ghi"}, true, 0, 0, 1, 0, "abc\r\ndef\r\n"},
        {"end past the line", 0, {"abc"}, false, 0, 1, 0, 99, "bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.wordWrap);
        SetLines(c.lines);
        if (c.lineBlock)
            LineBlock(c.l1, c.l2);
        else
            CharBlock(c.l1, c.c1, c.l2, c.c2);
        EXPECT_EQ(TextSel(), c.text);
    }
}

TEST_F(ClipboardUnit, LineTextIsClampedToTheLine) {
    Make(0);
    SetLines({"abc"});
    struct Case {
        int from, to;
        const char* text;
    } cases[] = {{0, 99, "abc"}, {1, 1, "b"}, {3, 5, ""}, {9, 99, ""}, {2, 1, ""}};
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(CopyLineText(rec, 0, c.from, c.to, 0, &out), 1);
        EXPECT_EQ(out, c.text) << c.from << ".." << c.to;
    }
}

// Hidden text stays out of CF_TEXT but goes with the RTF.
TEST_F(ClipboardUnit, HiddenTextOnlyInTheRtf) {
    SetLines({"abXYcd\x15"});
    const int hidden = MakeFont(CSTYLE_HIDDEN);
    SetIds(0, {0, 0, hidden, hidden, 0, 0, 0});
    CharBlock(0, 0, 0, 6);
    ASSERT_EQ(CopyToClipboard(rec, 629, 1), 1);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "abcd");
    const std::string rtf = ClipboardBytes(RtfClipboardFormat());
    EXPECT_NE(rtf.find("XY"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\v"), std::string::npos) << rtf;
}

// Paste special asks for one format; the plain paste takes RTF, else a
// picture, else text.  Pictures are not read yet: the format asked for shows
// the order.
TEST_F(ClipboardUnit, FormatsAPasteTakes) {
    const std::string rtf = "{\\rtf1 RTF}";
    const std::string text("TXT", 4);
    std::string dib(44, '\0');
    BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 24, BI_RGB, 4, 0, 0, 0, 0};
    memcpy(dib.data(), &header, sizeof(header));
    HDC metaDc = CreateMetaFileA(nullptr);
    Rectangle(metaDc, 0, 0, 10, 10);
    METAFILEPICT pict = {MM_ANISOTROPIC, 100, 100, CloseMetaFile(metaDc)};
    const std::string metafile(reinterpret_cast<const char*>(&pict), sizeof(pict));
    const UINT cfRtf = RtfClipboardFormat();
    struct Case {
        const char* name;
        ClipboardBlocks clipboard;
        UINT format;
        const char* after;  // "" when nothing is inserted
        UINT picture;
        int message;
    } cases[] = {
        {"text only, with RTF there", {{CF_TEXT, text}, {cfRtf, rtf}}, 1, "aTXTb\x15", 0, 0},
        {"RTF only, with text there", {{CF_TEXT, text}, {cfRtf, rtf}}, cfRtf, "aRTFb\x15", 0, 0},
        {"RTF only, none there", {{CF_TEXT, text}}, cfRtf, "", 0, MSG_CLIPBOARD_NO_FORMAT},
        {"text only, none there", {{cfRtf, rtf}}, 1, "", 0, MSG_CLIPBOARD_NO_FORMAT},
        {"RTF before a picture", {{CF_DIB, dib}, {cfRtf, rtf}}, 0, "aRTFb\x15", 0, 0},
        {"a metafile first", {{CF_DIB, dib}, {CF_METAFILEPICT, metafile}}, 0, "", CF_METAFILEPICT, 0},
        {"a DIB before a bitmap", {{CF_DIB, dib}}, 0, "", CF_DIB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines({"ab\x15"});
        Cursor(0, 1);
        PutOnClipboard(c.clipboard);
        gLastPastePictureFormat = 0;
        ResetLastMessage();
        CopyFromClipboard(rec, c.format);
        EXPECT_EQ(Lines(), std::vector<std::string>{*c.after ? c.after : "ab\x15"});
        EXPECT_EQ(gLastPastePictureFormat, c.picture);
        EXPECT_EQ(gLastMessageId, c.message);
    }
}

// A paste or a cut that may not do its work changes nothing: the text at the
// cursor or the selection is protected, or the RTF cannot be written.
TEST_F(ClipboardUnit, RefusalsChangeNothing) {
    PutOnClipboard({{CF_TEXT, std::string("new", 4)}});
    SetLines({"aPPPb\x15"});
    const int locked = MakeFont(CSTYLE_PROTECT);
    SetIds(0, {0, locked, locked, locked, 0, 0});
    const std::vector<std::string> before = Lines();

    Cursor(0, 2);
    beeps() = 0;
    CopyFromClipboard(rec, 0);
    EXPECT_EQ(Lines(), before) << "paste inside protected text";
    EXPECT_EQ(beeps(), 1);

    CharBlock(0, 0, 0, 3);
    CopyFromClipboard(rec, 0);
    EXPECT_EQ(Lines(), before) << "paste over a block that may not be deleted";
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);

    EXPECT_EQ(CopyToClipboard(rec, 628, 1), 0);
    EXPECT_EQ(Lines(), before) << "cut of protected text";
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "new") << "a refused cut leaves the clipboard alone";

    // The writer refuses to start while a read or write runs.
    CharBlock(0, 4, 0, 5);
    rec->rtfActive = 1;
    EXPECT_EQ(CopyToClipboard(rec, 628, 1), 0);
    rec->rtfActive = 0;
    EXPECT_EQ(Lines(), before) << "a cut without its RTF deletes nothing";
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "b");
    EXPECT_EQ(ClipboardBytes(RtfClipboardFormat()), "<none>");
}

// A line block is not replaced: the paste goes in at the cursor.
TEST_F(ClipboardUnit, LineBlockStaysOnPaste) {
    Make(0);
    SetLines({"abc", "def"});
    PutOnClipboard({{CF_TEXT, std::string("X", 2)}});
    LineBlock(0, 0);
    Cursor(1, 1);
    CopyFromClipboard(rec, 0);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abc", "dXef"}));
    EXPECT_EQ(rec->hilightType, SEL_NONE);
}

// A drop that cannot take the block as RTF, or lands where no text may go,
// moves nothing; the drag ends either way.
TEST_F(ClipboardUnit, DropsThatMoveNothing) {
    SetLines({"abcdPPef\x15"});
    const int locked = MakeFont(CSTYLE_PROTECT);
    SetIds(0, {0, 0, 0, 0, locked, locked, 0, 0, 0});
    PaintWindow(rec);
    const std::vector<std::string> before = Lines();
    struct Case {
        const char* name;
        int dropCol;
        int rtfBusy;
    } cases[] = {{"no RTF of the block", 7, 1}, {"inside protected text", 5, 0}, {"inside the block", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CharBlock(0, 0, 0, 2);
        rec->textDragging = 1;
        const LPARAM point = PointAt(0, c.dropCol);
        rec->rtfActive = c.rtfBusy;
        EXPECT_EQ(DropDraggedBlock(rec, point), 1);
        rec->rtfActive = 0;
        EXPECT_EQ(Lines(), before);
        EXPECT_EQ(rec->textDragging, 0);
        EXPECT_EQ(rec->hilightType, SEL_NONE);
    }
    // The same drop with the RTF at hand moves the block.
    CharBlock(0, 0, 0, 2);
    rec->textDragging = 1;
    EXPECT_EQ(DropDraggedBlock(rec, PointAt(0, 7)), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>{"cdPPeabf\x15"});
}

// A move puts the copy in before it takes the block away: a drop whose
// insertion fails (here the line limit refuses the split at the drop point)
// leaves the text whole, and the same drop without the limit moves the block
// either way, with the cursor after the moved text, as one undo step.
TEST_F(ClipboardUnit, DropMovesWithoutLosingText) {
    SetLines({"abcdef\x15", "ghij\x15"});
    PaintWindow(rec);
    const std::vector<std::string> before = Lines();
    CharBlock(0, 1, 0, 3);
    rec->textDragging = 1;
    rec->maxLinesLimit = rec->totalLines;
    EXPECT_EQ(DropDraggedBlock(rec, PointAt(1, 2)), 1);
    rec->maxLinesLimit = 0;
    EXPECT_EQ(Lines(), before);

    struct Case {
        const char* name;
        int line, col;
        std::vector<std::string> after;
        int curLine, curCol;
    } cases[] = {
        {"forward", 1, 2, {"adef\x15", "ghbcij\x15"}, 1, 4},
        {"back", 0, 5, {"adebcf\x15", "ghij\x15"}, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines(before);
        PaintWindow(rec);
        CharBlock(0, 1, 0, 3);
        rec->textDragging = 1;
        EXPECT_EQ(DropDraggedBlock(rec, PointAt(c.line, c.col)), 1);
        EXPECT_EQ(Lines(), c.after);
        EXPECT_EQ(rec->curLine, c.curLine);
        EXPECT_EQ(rec->curCol, c.curCol);
        Undo(rec, 1);
        EXPECT_EQ(Lines(), before) << "one undo takes the whole move back";
    }
}

}  // namespace
