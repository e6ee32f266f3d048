// The text and line functions through the DLL: what a host reads and writes
// line by line, and the text it inserts at the cursor or appends.

#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Bits as hosts see them in VyrGetLineInfo.
constexpr DWORD LINE_PARA_END = 0x1;
constexpr DWORD LINE_PARA_FIRST = 0x4;
// The INFO_ bits are looked for in infoFlags and the LINE_ bits in flags, which are two separate
// outputs of the call.
constexpr DWORD INFO_CELL_END = 0x10;
constexpr DWORD INFO_ROW_END = 0x20;
// A std::string rather than a char, so that it can be joined to literals, as in "Hello" + PARA.
const std::string PARA(1, '\x15');
constexpr unsigned char GUARD = 0xAA;

// The start values are ones the tests do not expect from the control, so an output left alone can
// be told from one set to 0.
struct LineInfoOut {
    int result = -99, para = -99, cell = -99, frame = -99, colX = -99, y = -99, height = -99;
    DWORD flags = 0xDEAD, infoFlags = 0xDEAD;
};

// No window exists until a test creates one, because word wrap, the line limit and read-only mode
// are fixed in the creation parameters. The helpers below read through the exported functions and
// need that window.
class TextFunctions : public ControlTest {
protected:
    // The window is closed before the base class tears down; it is null when a test failed before
    // creating it.
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    // A failed ASSERT here leaves only this helper and not the calling test, which would go on
    // with a null window.
    void Create(int wordWrap = 1, int maxLines = 0) {
        CreateParams p = ChildParams();
        p.wordWrap = wordWrap;
        p.maxLinesLimit = maxLines;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
    }
    // Builds the string from the returned length and not from the terminator, so the result shows
    // exactly how many characters the control reported. The 400 bytes leave room for the 299
    // characters a line keeps and its terminator.
    std::string Text(int line) {
        char text[400];
        memset(text, GUARD, sizeof text);
        int len = VYR(VyrGetLine)(window, line, text, nullptr);
        return len < 0 ? "<none>" : std::string(text, len);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        char text[400];
        for (int i = 0; VYR(VyrGetLine)(window, i, text, nullptr) >= 0; ++i) lines.push_back(Text(i));
        return lines;
    }
    // An empty line and a line outside the document both give an empty vector; a test that must
    // tell them apart has to use Text.
    std::vector<int> Ids(int line) {
        WORD ids[400];
        int len = VYR(VyrGetLine)(window, line, nullptr, ids);
        return len < 0 ? std::vector<int>() : std::vector<int>(ids, ids + len);
    }
    LineInfoOut Info(int line) {
        LineInfoOut i;
        i.result = VYR(VyrGetLineInfo)(window, line, &i.para, &i.cell, &i.frame, &i.colX, &i.y, &i.height, &i.flags,
                                       &i.infoFlags);
        return i;
    }
    // Where the cursor stands: a marker inserted there and taken out again
    // (the cursor stays behind the marker's column, so this is a case's last look).
    std::pair<int, int> Cursor() {
        // The marker lands at the cursor, so the place where it is found is where the cursor
        // stood. The search takes the first "#" in the document, so the text of a test must not
        // hold one itself.
        EXPECT_EQ(VYR(InsertVyrText)(window, "#", 0), 1);
        std::pair<int, int> at{-1, -1};
        std::vector<std::string> lines = Lines();
        for (int i = 0; i < int(lines.size()) && at.first < 0; ++i) {
            size_t col = lines[i].find('#');
            if (col == std::string::npos) continue;
            at = {i, int(col)};
            std::string text = lines[i];
            text.erase(col, 1);
            // Puts the line back without the marker, its paragraph mark included, as only the one
            // character was erased.
            EXPECT_EQ(VYR(VyrSetLine)(window, i, text.c_str(), nullptr), 1);
        }
        return at;
    }
    // With id -1 the control picks the entry, 1 and then 2 in a new control; any other id names
    // the entry to fill, as 300 does. The result is the id used, which is what the tests compare.
    int MakeFont(int id, UINT style) {
        return VYR(VyrCreateFont)(window, id, 0, "Arial", 12, style, 0x010101, 0xFFFFFF, 0, 0);
    }

    HWND window = nullptr;
};

TEST_F(TextFunctions, ReadersWriteExactlyTheLineAndItsIds) {
    Create();
    ASSERT_EQ(MakeFont(300, 0x1), 300);
    // 300 does not fit in a byte, so the same line also shows what the reader with byte ids does
    // to it.
    const WORD ids[] = {0, 300, 300, 0};
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "abcd", ids), 1);

    unsigned char text[32], lead[32];
    WORD wide[32];
    BYTE narrow[32];
    memset(text, GUARD, sizeof text);
    memset(lead, GUARD, sizeof lead);
    memset(wide, GUARD, sizeof wide);
    memset(narrow, GUARD, sizeof narrow);
    EXPECT_EQ(VYR(VyrGetLineEx)(window, 0, reinterpret_cast<char*>(text), lead, wide), 4);
    // Five characters are compared on both sides, so the terminator is part of the check.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text), 5), std::string("abcd", 5));
    EXPECT_EQ(text[5], GUARD) << "text and its terminator only";
    EXPECT_EQ(std::vector<WORD>(wide, wide + 4), std::vector<WORD>(ids, ids + 4));
    // memset filled bytes, so an untouched WORD reads as 0xAAAA.
    EXPECT_EQ(wide[4], WORD(GUARD << 8 | GUARD)) << "one id per character, no terminator";
    EXPECT_EQ(lead[0], GUARD) << "lead bytes only under a multi-byte code page";

    memset(text, GUARD, sizeof text);
    // This reader has a BYTE array for the ids: 300 is 256 + 44, so 44 arrives.
    EXPECT_EQ(VYR(GetVyrLine)(window, 0, reinterpret_cast<char*>(text), narrow), 4);
    EXPECT_EQ(std::vector<BYTE>(narrow, narrow + 5), std::vector<BYTE>({0, 300 & 0xFF, 300 & 0xFF, 0, GUARD}))
        << "ids above 255 as their low byte";
    EXPECT_EQ(VYR(VyrGetLine)(window, 0, nullptr, nullptr), 4) << "every output may be null";
}

TEST_F(TextFunctions, ReadersOutsideTheDocument) {
    Create();
    char text[8] = "xxxxxxx";
    EXPECT_EQ(VYR(VyrGetLine)(window, 0, text, nullptr), 0);
    EXPECT_STREQ(text, "") << "an empty line reads as an empty text";
    // A new document has one empty line, so 1 is already the first index outside, next to the one
    // before the start.
    for (int line : {-1, 1, 1000}) {
        EXPECT_EQ(VYR(VyrGetLine)(window, line, text, nullptr), -1) << line;
        EXPECT_EQ(VYR(VyrGetLineEx)(window, line, text, nullptr, nullptr), -1) << line;
        EXPECT_EQ(VYR(GetVyrLine)(window, line, text, nullptr), -1) << line;
    }
    // A valid window that is not this control: the readers fail with their usual value and leave
    // message 129.
    HWND notControl = host.window();
    EXPECT_EQ(VYR(VyrGetLine)(notControl, 0, text, nullptr), -1);
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(
        VYR(VyrGetLineInfo)(notControl, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    // The unary plus turns each lambda into a plain function pointer; without it the lambdas would
    // have different types and could not share one list.
    for (auto call : {+[](HWND w) { return VYR(InsertVyrText)(w, "a", 0); },
                      +[](HWND w) { return VYR(VyrInsertText)(w, "a", 0, 0, 0); },
                      +[](HWND w) { return VYR(VyrAppendText)(w, "a", 0, 0, 0); },
                      +[](HWND w) { return VYR(VyrAppendTextEx)(w, "a", 0, 0, -1, -1, 0); },
                      +[](HWND w) { return VYR(VyrInsertLine)(w, "a", 0, 0, -1, -1, 0); },
                      +[](HWND w) { return VYR(VyrSetLine)(w, 0, "a", nullptr); },
                      +[](HWND w) { return VYR(VyrSetLineEx)(w, 0, "a", nullptr, nullptr); },
                      +[](HWND w) { return VYR(SetVyrLine)(w, 0, "a", nullptr); }}) {
        // The reset makes sure that message 129 comes from this call and not from the one before.
        VYR(VyrResetLastMessage)();
        EXPECT_EQ(call(notControl), 0);
        EXPECT_EQ(ReadLastMessage().id, 129);
        // The same arguments work on the real control, so the refusal above was due to the window
        // alone.
        EXPECT_EQ(call(window), 1);
    }
}

TEST_F(TextFunctions, NullTextChangesNothing) {
    Create();
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "keep", nullptr), 1);
    EXPECT_EQ(VYR(InsertVyrText)(window, nullptr, 1), 0);
    EXPECT_EQ(VYR(VyrInsertText)(window, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(VYR(VyrAppendText)(window, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(VYR(VyrAppendTextEx)(window, nullptr, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(VYR(VyrInsertLine)(window, nullptr, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(VYR(VyrSetLine)(window, 0, nullptr, nullptr), 0);
    EXPECT_EQ(VYR(VyrSetLineEx)(window, 1, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(VYR(SetVyrLine)(window, 0, nullptr, nullptr), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>({"keep"}));
}

TEST_F(TextFunctions, SetLineIndexesAndLength) {
    Create();
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "first", nullptr), 1);
    EXPECT_EQ(VYR(VyrSetLine)(window, 1, "appended", nullptr), 1) << "the line count appends a line";
    // With two lines, index 2 would append; index 3 would leave a gap and is refused.
    EXPECT_EQ(VYR(VyrSetLineEx)(window, 3, "past", nullptr, nullptr), 0) << "past the end nothing is set";
    EXPECT_EQ(VYR(VyrSetLineEx)(window, -1, "before", nullptr, nullptr), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>({"first", "appended"}));

    std::string longText(350, 'q');
    EXPECT_EQ(VYR(VyrSetLine)(window, 1, longText.c_str(), nullptr), 1);
    char text[400];
    memset(text, GUARD, sizeof text);
    // A text that is too long is cut and the call still succeeds, unlike VyrInsertLine, which
    // refuses 300 characters.
    EXPECT_EQ(VYR(VyrGetLine)(window, 1, text, nullptr), 299) << "299 characters are kept";
    EXPECT_EQ(std::string(text), std::string(299, 'q'));
    EXPECT_EQ(static_cast<unsigned char>(text[300]), GUARD) << "299 characters and the terminator, no more";

    // An empty text empties the line but does not remove it.
    EXPECT_EQ(VYR(VyrSetLine)(window, 1, "", nullptr), 1);
    EXPECT_EQ(Text(1), "");
}

TEST_F(TextFunctions, SetLineFormats) {
    Create();
    // The ids 1 and 2 are written as constants in the arrays below, so the fonts must get exactly
    // these entries.
    ASSERT_EQ(MakeFont(-1, 0x1), 1);
    ASSERT_EQ(MakeFont(-1, 0x2), 2);
    const WORD bold[] = {1, 1};
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "ab", bold), 1);
    // Kept characters keep their formats, new ones take the old last one's;
    // given ids replace them only when they name a used entry.
    EXPECT_EQ(VYR(VyrSetLine)(window, 0, "abcd", nullptr), 1);
    EXPECT_EQ(Ids(0), std::vector<int>({1, 1, 1, 1}));
    // Entries 77 and 500 are not in use, so "x" and "z" keep the 1 that stood at their columns,
    // while 2 and 0 are taken: the line ends as 2, 1, 0, 1.
    const WORD mixed[] = {2, 77, 0, 500};
    EXPECT_EQ(VYR(VyrSetLineEx)(window, 0, "wxyz", nullptr, mixed), 1);
    EXPECT_EQ(Ids(0), std::vector<int>({2, 1, 0, 1}));
    // The line shrinks from four characters to three, and its ids shrink with it.
    const BYTE narrow[] = {1, 2, 2};
    EXPECT_EQ(VYR(SetVyrLine)(window, 0, "abc", narrow), 1);
    EXPECT_EQ(Ids(0), std::vector<int>({1, 2, 2}));
    EXPECT_EQ(Text(0), "abc");
}

TEST_F(TextFunctions, LineLimit) {
    Create(1, 2);
    ASSERT_EQ(VYR(VyrSetLine)(window, 1, "second", nullptr), 1);
    EXPECT_EQ(VYR(SetVyrLine)(window, 2, "third", nullptr), 0);
    LastMessage m = ReadLastMessage();
    EXPECT_EQ(m.id, 88);
    EXPECT_EQ(m.text, "Max Line Exceeded!");
    EXPECT_EQ(m.routine, "SetVyrLine");

    VYR(VyrResetLastMessage)();
    EXPECT_EQ(VYR(VyrInsertLine)(window, "x", 0, 0, -1, -1, 0), 0) << "no line could be inserted";
    EXPECT_EQ(ReadLastMessage().id, 88);
    EXPECT_EQ(VYR(InsertVyrText)(window, "a\r\nb", 0), 0) << "the text after the line end was dropped";
    EXPECT_EQ(VYR(VyrAppendText)(window, "z\r\n", 0, 0, 0), 0);
    EXPECT_EQ(Lines(), std::vector<std::string>({"a", "second"}));
}

TEST_F(TextFunctions, InsertAtTheCursor) {
    Create();
    // Without repaint the lines are re-wrapped, which closes the last paragraph.
    ASSERT_EQ(VYR(InsertVyrText)(window, "Hello\r\nWorld", 0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"Hello" + PARA, "World" + PARA}));
    EXPECT_TRUE(Info(0).flags & LINE_PARA_END);
    EXPECT_EQ(VYR(InsertVyrText)(window, " again", 1), 1);
    EXPECT_EQ(Text(1), "World again" + PARA);
    // " again" went in before the paragraph mark, so the cursor stands on the mark at column 5 + 6
    // = 11.
    EXPECT_EQ(Cursor(), std::make_pair(1, 11)) << "the cursor follows the text";
}

TEST_F(TextFunctions, InsertWithFormatAndParagraph) {
    Create();
    const int bold = MakeFont(-1, 0x1);
    ASSERT_GT(bold, 0);
    const int para = VYR(VyrCreateParaIdEx)(window, -1, 0, 720, 0, 0, 0, 0, 0, 0, 0x1, 0, 0, 0, 0, 0, 0xFFFFFF);
    ASSERT_GT(para, 0);
    // The repaint's wrap closes the last paragraph with a mark in the format before it.
    ASSERT_EQ(VYR(VyrInsertText)(window, "ab", bold, para, 1), 1);
    EXPECT_EQ(Text(0), "ab" + PARA);
    // Three ids for two letters: the third belongs to the mark that the wrap added.
    EXPECT_EQ(Ids(0), std::vector<int>({bold, bold, bold}));
    EXPECT_EQ(Info(0).para, para);
    // An unknown format and paragraph leave the choice to the text around.
    ASSERT_EQ(VYR(VyrInsertText)(window, "c", 999, -1, 1), 1);
    ASSERT_EQ(VYR(VyrInsertText)(window, "d", -5, 999, 1), 1);
    EXPECT_EQ(Text(0), "abcd" + PARA);
    EXPECT_EQ(Ids(0), std::vector<int>({bold, bold, bold, bold, bold}));
    EXPECT_EQ(Info(0).para, para);
    // The given format served for the call only.
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "", nullptr), 1);
    ASSERT_EQ(VYR(InsertVyrText)(window, "e", 1), 1);
    EXPECT_EQ(Text(0), "e" + PARA);
    EXPECT_EQ(Ids(0), std::vector<int>({0, 0}));
}

TEST_F(TextFunctions, AppendKeepsTheCursor) {
    Create();
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, ("start" + PARA).c_str(), nullptr), 1);
    // A single line becomes a line of its own, and its CR LF turns into a paragraph mark.
    ASSERT_EQ(VYR(VyrAppendText)(window, "one line\r\n", 0, 0, 0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"start" + PARA, "one line" + PARA}));
    // Compared as a whole and not bit by bit: without a repaint no wrap has run, so
    // LINE_PARA_FIRST is not set yet.
    EXPECT_EQ(Info(1).flags, LINE_PARA_END);

    // Several lines go through the buffer insertion at the document's end,
    // after the last paragraph mark; without the repaint they stay as inserted.
    ASSERT_EQ(VYR(VyrAppendText)(window, "a\r\nb\r\nc", 0, 0, 0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"start" + PARA, "one line" + PARA + "a" + PARA, "b" + PARA, "c"}));
    // An empty text appends nothing but still repaints; the repaint's wrap
    // cuts the lines into their paragraphs and closes the last one.
    ASSERT_EQ(VYR(VyrAppendText)(window, "", 0, 0, 1), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"start" + PARA, "one line" + PARA, "a" + PARA, "b" + PARA, "c" + PARA}));
    EXPECT_EQ(Cursor(), std::make_pair(0, 0));
}

TEST_F(TextFunctions, AppendInTextMode) {
    Create(0);
    ASSERT_EQ(VYR(VyrAppendText)(window, "plain\r\n", 0, 0, 0), 1);
    ASSERT_EQ(VYR(VyrAppendText)(window, "no end", 0, 0, 0), 1);
    // The control's first empty line stays, because an append opens a new line. In text mode the
    // CR LF ends the line without leaving a mark in it.
    EXPECT_EQ(Lines(), std::vector<std::string>({"", "plain", "no end"}));
    // A long text is cut into lines of 296 characters.
    ASSERT_EQ(VYR(VyrAppendTextEx)(window, std::string(700, 'm').c_str(), 0, 0, 5, -1, 0), 1);
    std::vector<std::string> lines = Lines();
    // Three new lines follow the three old ones: 700 characters make 296, 296 and 108.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3].size(), 296u);
    EXPECT_EQ(lines[5].size(), 700u - 2 * 296);

    // A line end just at or after a full chunk stays with it.
    for (int before : {295, 296}) {
        std::string text = std::string(before, 'e') + "\r\nf";
        ASSERT_EQ(VYR(VyrAppendTextEx)(window, text.c_str(), 0, 0, 5, -1, 0), 1);
        lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], std::string(before, 'e'));
        EXPECT_EQ(lines.back(), "f");
    }
}

TEST_F(TextFunctions, AppendTableTextAsLines) {
    Create();
    const std::string cell(1, '\x13'), row(1, '\x12');
    // A cell id above 0 takes the line path: every CR LF ends a line.
    ASSERT_EQ(VYR(VyrAppendTextEx)(window, ("a\r\nb\r\nc" + cell).c_str(), 0, 0, 5, -1, 0), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"", "a" + PARA, "b" + PARA, "c" + cell}));
    EXPECT_EQ(Info(1).flags, LINE_PARA_END);
    // The line has no paragraph mark, yet its cell end closes the paragraph as well.
    EXPECT_EQ(Info(3).flags, LINE_PARA_END);
    EXPECT_EQ(Info(3).infoFlags, INFO_CELL_END);
    EXPECT_EQ(Info(1).infoFlags, 0u) << "only the line that holds the cell end is marked";
    EXPECT_EQ(Info(3).cell, 0) << "a cell id past the table is not given";

    // Cell id 0 lies outside any table, but the row character alone is enough to set the row end
    // bit.
    ASSERT_EQ(VYR(VyrAppendTextEx)(window, row.c_str(), 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(Info(4).infoFlags, INFO_ROW_END);
    EXPECT_EQ(Info(4).flags, 0u) << "a row end is no paragraph end";
}

TEST_F(TextFunctions, InsertLineBeforeTheCursorLine) {
    Create();
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, ("cursor" + PARA).c_str(), nullptr), 1);
    const std::string cell(1, '\x13');
    // The new line opens above the cursor's line and the cursor moves down with its text, so a
    // second insertion lands below the first: the lines end up in the order of the calls.
    EXPECT_EQ(VYR(VyrInsertLine)(window, ("in a cell" + cell).c_str(), 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(VYR(VyrInsertLine)(window, "ends\r\n", 0, 0, -1, -1, 1), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"in a cell" + cell, "ends" + PARA, "cursor" + PARA}));
    EXPECT_EQ(Info(0).infoFlags, INFO_CELL_END);
    // A paragraph of one line, as the repaint's wrap marks it.
    EXPECT_EQ(Info(1).flags, LINE_PARA_END | LINE_PARA_FIRST);
    EXPECT_EQ(Cursor(), std::make_pair(2, 0)) << "the cursor stays on its text, at column 0";

    // The limits lie side by side: 300 characters are refused and 299 are taken whole.
    EXPECT_EQ(VYR(VyrInsertLine)(window, std::string(300, 'x').c_str(), 0, 0, -1, -1, 0), 0);
    EXPECT_EQ(VYR(VyrInsertLine)(window, std::string(299, 'x').c_str(), 0, 0, -1, -1, 0), 1);
    EXPECT_EQ(Text(2).size(), 299u);
}

TEST_F(TextFunctions, LineInfo) {
    Create();
    ASSERT_EQ(VYR(VyrAppendText)(window, "x\r\n", 0, 0, 0), 1);
    ASSERT_EQ(VYR(VyrAppendText)(window, "y\r\n", 0, 0, 0), 1);
    LineInfoOut cursor = Info(-1), first = Info(0), last = Info(2);
    EXPECT_EQ(cursor.result, 1);
    EXPECT_EQ(cursor.flags, first.flags) << "line -1 is the cursor line";
    EXPECT_EQ(last.result, 1);
    EXPECT_EQ(last.flags, LINE_PARA_END);
    EXPECT_EQ(last.infoFlags, 0u);
    EXPECT_GT(last.height, 0);
    // -1 has a meaning of its own, so the first index below the document is -2.
    for (int line : {3, -2}) {
        LineInfoOut outside = Info(line);
        EXPECT_EQ(outside.result, 0) << line;
        EXPECT_EQ(outside.para, -99) << "nothing written for a line outside";
    }
    EXPECT_EQ(VYR(VyrGetLineInfo)(window, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              1);
}

}  // namespace

namespace {

// A multi-byte code page: the functions pass the split form with its lead bytes.
class TextFunctionsMbcsIsolated : public TextFunctions {};

TEST_F(TextFunctionsMbcsIsolated, JapaneseCodePage) {
    // The fixture does not switch the code page; the process must already run under 932, or the
    // bytes below would count as single characters.
    ASSERT_EQ(GetACP(), 932u);
    Create(0);
    // Under code page 932, 0x95 is a lead byte and the backslash after it is the trail byte of the
    // same character, so the four bytes before the line end make three characters.
    ASSERT_EQ(VYR(InsertVyrText)(window, "a\x95\\b\r\nc", 1), 1);
    char text[16];
    BYTE lead[16];
    memset(text, GUARD, sizeof text);
    memset(lead, GUARD, sizeof lead);
    ASSERT_EQ(VYR(VyrGetLineEx)(window, 0, text, lead, nullptr), 3) << "three characters";
    // The text array keeps the trail byte for a two-byte character, and the lead array holds 0x95
    // at the same index and 0 for single bytes.
    EXPECT_EQ(std::string(text, 4), std::string("a\\b\0", 4));
    EXPECT_EQ(std::vector<BYTE>(lead, lead + 4), std::vector<BYTE>({0, 0x95, 0, GUARD}));

    // Here the caller passes the split form itself: two text bytes and two lead bytes make two
    // characters.
    const BYTE given[] = {0x95, 0};
    ASSERT_EQ(VYR(VyrSetLineEx)(window, 1, "\\z", given, nullptr), 1);
    memset(lead, GUARD, sizeof lead);
    ASSERT_EQ(VYR(VyrGetLineEx)(window, 1, text, lead, nullptr), 2);
    EXPECT_EQ(std::vector<BYTE>(lead, lead + 3), std::vector<BYTE>({0x95, 0, GUARD}));

    // These two take the text unsplit, as InsertVyrText does, so the functions must separate the
    // lead bytes themselves.
    ASSERT_EQ(VYR(VyrInsertLine)(window, "\x95\\", 0, 0, -1, -1, 0), 1);
    ASSERT_EQ(VYR(VyrAppendText)(window, "q\x95\\", 0, 0, 0), 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    // Lines shows the text array alone, so a two-byte character appears as its trail byte; the
    // lead byte is checked on its own below.
    EXPECT_EQ(lines[1], "\\");
    EXPECT_EQ(lines[3], "q\\");
    ASSERT_EQ(VYR(VyrGetLineEx)(window, 3, text, lead, nullptr), 2);
    EXPECT_EQ(lead[1], 0x95);
}

}  // namespace

namespace {

// The text functions act with the host's authority.
TEST_F(TextFunctions, ReadOnlyControlTakesHostText) {
    // Create has no argument for read-only mode, so the window is made here; TearDown closes it
    // all the same.
    CreateParams p = ChildParams();
    p.readOnly = 1;
    window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(VYR(VyrSetLine)(window, 0, ("set" + PARA).c_str(), nullptr), 1);
    EXPECT_EQ(VYR(InsertVyrText)(window, ">", 1), 1);
    EXPECT_EQ(VYR(VyrInsertLine)(window, "line\r\n", 0, 0, -1, -1, 1), 1);
    EXPECT_EQ(Lines(), std::vector<std::string>({"line" + PARA, ">set" + PARA}));
}

}  // namespace
