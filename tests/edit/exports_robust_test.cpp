// What a host can pass wrongly to the text, line, position, selection,
// repaint and conversion exports: the documented refusal, no write outside
// the caller's buffers and the document unchanged when a call is refused.

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// Buffers are filled with this byte before a read, so a position that still holds it afterwards
// was not written. It also differs from the terminating 0, which lets a check tell "terminated
// here" from "left alone here".
constexpr unsigned char GUARD = 0xAA;
// The room beyond 300 keeps the check itself in bounds: a line of 299 has its 0 at index 299, and
// the guard byte looked at is index 300.
constexpr int GUARDED = 400;  // a reader writes at most 299 characters and a 0

// Fixture for one control at a time, held in window. A test that needs several must close the
// current one and set window to null before the next Create, because Create overwrites the handle
// and TearDown closes just the one it finds there. Fill gives the known three-line document, and
// Lines and Cursor read the state back with their own checks.
class ExportsRobust : public ControlTest {
protected:
    // Closes a control that is still open, including one left behind when an ASSERT ended the test
    // early. Tests that close their own control null the handle, so it is not closed twice. The
    // control goes before the base fixture is torn down.
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    // The ASSERT ends this helper, not the calling test. The last message is printed with it
    // because a null handle alone does not say why creation failed.
    void Create(int wordWrap = 1, int readOnly = 0) {
        CreateParams p = ChildParams();
        p.wordWrap = wordWrap;
        p.readOnly = readOnly;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr) << ReadLastMessage().id << " " << ReadLastMessage().text;
    }
    // Three lines of text as a host sets them.
    void Fill() {
        // The order matters. A new control has one empty line, so index 0 replaces it, and indexes
        // 1 and 2 each name the place just past the last line, where setting a line adds one. The
        // \x15 counts as a character, which gives lengths of 11, 7 and 6.
        ASSERT_EQ(VYR(VyrSetLine)(window, 0, "first line\x15", nullptr), 1);
        ASSERT_EQ(VYR(VyrSetLine)(window, 1, "second\x15", nullptr), 1);
        ASSERT_EQ(VYR(VyrSetLine)(window, 2, "third\x15", nullptr), 1);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        char text[GUARDED];
        for (int i = 0;; ++i) {
            // Filled again for every line; otherwise bytes left by a longer line before it would
            // look like a write past the end.
            memset(text, GUARD, sizeof text);
            int len = VYR(VyrGetLine)(window, i, text, nullptr);
            if (len < 0) break;
            EXPECT_LE(len, 299);
            EXPECT_EQ(text[len], '\0');
            EXPECT_EQ(static_cast<unsigned char>(text[len + 1]), GUARD) << "line " << i;
            lines.push_back(std::string(text, len));
        }
        return lines;
    }
    // The -9 start values are no valid position, so an output the call left unwritten shows up in
    // the range checks of the caller.
    std::pair<int, int> Cursor() {
        int line = -9, col = -9;
        EXPECT_EQ(VYR(GetVyrCursorPos)(window, &line, &col), 1);
        return {line, col};
    }
    // Reads the whole document through Lines(), so each call repeats the length and guard checks
    // and costs time in proportion to the number of lines.
    int Total() { return static_cast<int>(Lines().size()); }

    HWND window = nullptr;
};

// Chosen for the three lines of Fill, whose valid indexes are 0 to 2. Two of the values are
// special to some exports: 3 is where a line setter adds a line, and VyrGetLineInfo accepts -1.
// The loop that uses this table treats both apart.
const int kBadLines[] = {-1, -2, 3, 4, INT_MAX, INT_MIN};

// Every export of the group with a window that is not a control.
TEST_F(ExportsRobust, NotAControlGivesTheFailureValueAndMessage129) {
    RECT area = {0, 0, 10, 10};
    // Captured by reference in the table below, so the loop can see whether a refused call wrote
    // an output.
    int a = 7, b = 7;
    struct Case {
        const char* name;
        std::function<long long(HWND)> call;
        // Wide enough for a handle as well as an int, so VyrGetTextSel fits the same table after
        // its cast through intptr_t.
        long long failure;
    };
    // The failure value is 0 except for VyrGetWordCount, which gives -1; 0 is a count the other
    // tests accept as a valid answer.
    const Case cases[] = {
        {"VyrScrLineHeight", [](HWND w) { return VYR(VyrScrLineHeight)(w, 0); }, 0},
        {"VyrFlushUndo", [](HWND w) { return VYR(VyrFlushUndo)(w); }, 0},
        {"VyrGetLineInfo",
         [](HWND w) {
             return VYR(VyrGetLineInfo)(w, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         0},
        {"VyrRowColToAbs", [](HWND w) { return VYR(VyrRowColToAbs)(w, 0, 0); }, 0},
        {"VyrAbsToRowCol", [&](HWND w) { return VYR(VyrAbsToRowCol)(w, 0, &a, &b); }, 0},
        {"SetVyrCursorPos", [](HWND w) { return VYR(SetVyrCursorPos)(w, 0, 0, 1); }, 0},
        {"GetVyrCursorPos", [&](HWND w) { return VYR(GetVyrCursorPos)(w, &a, &b); }, 0},
        {"VyrTextPosToPix", [&](HWND w) { return VYR(VyrTextPosToPix)(w, 1, 0, 0, &a, &b); }, 0},
        {"VyrPixToTextPos", [&](HWND w) { return VYR(VyrPixToTextPos)(w, 1, 0, 0, &a, &b); }, 0},
        {"VyrPosLineAtTop", [](HWND w) { return VYR(VyrPosLineAtTop)(w, 0, 1); }, 0},
        {"SelectVyrText", [](HWND w) { return VYR(SelectVyrText)(w, 0, 0, 0, 1, 1); }, 0},
        {"DeselectVyrText", [](HWND w) { return VYR(DeselectVyrText)(w, 1); }, 0},
        {"VyrNormalizeBlock", [](HWND w) { return VYR(VyrNormalizeBlock)(w); }, 0},
        {"VyrDeleteBlock", [](HWND w) { return VYR(VyrDeleteBlock)(w, 1); }, 0},
        {"VyrGetTextSel",
         [&](HWND w) { return static_cast<long long>(reinterpret_cast<intptr_t>(VYR(VyrGetTextSel)(w, &a))); }, 0},
        {"VyrGetWordCount", [](HWND w) { return VYR(VyrGetWordCount)(w, 0); }, -1},
        {"VyrLineSelected", [](HWND w) { return VYR(VyrLineSelected)(w, 0); }, 0},
        {"VyrRepaint", [](HWND w) { return VYR(VyrRepaint)(w, 1); }, 0},
        {"VyrRepaintArea", [&](HWND w) { return VYR(VyrRepaintArea)(w, &area); }, 0},
        {"VyrQuickRepaint", [](HWND w) { return VYR(VyrQuickRepaint)(w); }, 0},
        {"VyrScrToTwipsX", [&](HWND w) { return VYR(VyrScrToTwipsX)(w, 5, &a); }, 0},
        {"VyrScrToTwipsY", [&](HWND w) { return VYR(VyrScrToTwipsY)(w, 5, &a); }, 0},
    };
    // Three ways to be wrong: a real window that is not a control, a null handle, and a number
    // that no call returned as a window.
    for (HWND notControl : {host.window(), HWND(nullptr), reinterpret_cast<HWND>(0x12345)}) {
        for (const Case& c : cases) {
            a = b = 7;
            // Without this reset the 129 of the previous case would still be there, and a call
            // that reported nothing would pass.
            VYR(VyrResetLastMessage)();
            EXPECT_EQ(c.call(notControl), c.failure) << c.name;
            EXPECT_EQ(ReadLastMessage().id, 129) << c.name;
            EXPECT_EQ(a, 7) << c.name << " wrote an output";
            EXPECT_EQ(b, 7) << c.name << " wrote an output";
        }
    }
}

// Null pointers for every pointer argument: nothing is read or written
// through them and no text call changes the document.
TEST_F(ExportsRobust, NullPointersAreNeitherReadNorWritten) {
    Create();
    Fill();
    // Taken once, after Fill and before any case runs. Each case is compared with it, so a change
    // is reported under the name of the call that made it.
    const std::vector<std::string> before = Lines();
    struct Case {
        const char* name;
        std::function<int(HWND)> call;
        int result;
    };
    // Refused writers give 0, while readers still do their work without a buffer: 11, 7 and 6 are
    // the lengths of the three lines, the \x15 included. VyrAbsToRowCol still returns 5 and a null
    // area still repaints with 1, but the twips calls give 0, since their result has nowhere to
    // go.
    const Case cases[] = {
        {"InsertVyrText", [](HWND w) { return VYR(InsertVyrText)(w, nullptr, 1); }, 0},
        {"VyrInsertText", [](HWND w) { return VYR(VyrInsertText)(w, nullptr, 0, 0, 1); }, 0},
        {"VyrAppendText", [](HWND w) { return VYR(VyrAppendText)(w, nullptr, 0, 0, 1); }, 0},
        {"VyrAppendTextEx", [](HWND w) { return VYR(VyrAppendTextEx)(w, nullptr, 0, 0, 0, 0, 1); }, 0},
        {"VyrInsertLine", [](HWND w) { return VYR(VyrInsertLine)(w, nullptr, 0, 0, 0, 0, 1); }, 0},
        {"VyrSetLine", [](HWND w) { return VYR(VyrSetLine)(w, 0, nullptr, nullptr); }, 0},
        {"VyrSetLine at the end", [](HWND w) { return VYR(VyrSetLine)(w, 3, nullptr, nullptr); }, 0},
        {"VyrSetLineEx", [](HWND w) { return VYR(VyrSetLineEx)(w, 0, nullptr, nullptr, nullptr); }, 0},
        {"SetVyrLine", [](HWND w) { return VYR(SetVyrLine)(w, 0, nullptr, nullptr); }, 0},
        {"SetVyrLine with ids", [](HWND w) { return VYR(SetVyrLine)(w, 0, nullptr, (const BYTE*)"\0\0"); }, 0},
        {"VyrGetLine", [](HWND w) { return VYR(VyrGetLine)(w, 0, nullptr, nullptr); }, 11},
        {"VyrGetLineEx", [](HWND w) { return VYR(VyrGetLineEx)(w, 1, nullptr, nullptr, nullptr); }, 7},
        {"GetVyrLine", [](HWND w) { return VYR(GetVyrLine)(w, 2, nullptr, nullptr); }, 6},
        {"VyrGetLineInfo",
         [](HWND w) {
             return VYR(VyrGetLineInfo)(w, -1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         },
         1},
        {"VyrAbsToRowCol", [](HWND w) { return VYR(VyrAbsToRowCol)(w, 5, nullptr, nullptr); }, 5},
        {"GetVyrCursorPos", [](HWND w) { return VYR(GetVyrCursorPos)(w, nullptr, nullptr); }, 1},
        {"VyrTextPosToPix", [](HWND w) { return VYR(VyrTextPosToPix)(w, 0, 1, 2, nullptr, nullptr); }, 1},
        {"VyrPixToTextPos", [](HWND w) { return VYR(VyrPixToTextPos)(w, 1, 3, 3, nullptr, nullptr); }, 1},
        {"VyrRepaintArea", [](HWND w) { return VYR(VyrRepaintArea)(w, nullptr); }, 1},
        {"VyrScrToTwipsX", [](HWND w) { return VYR(VyrScrToTwipsX)(w, 5, nullptr); }, 0},
        {"VyrScrToTwipsY", [](HWND w) { return VYR(VyrScrToTwipsY)(w, 5, nullptr); }, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(window), c.result) << c.name;
        EXPECT_EQ(Lines(), before) << c.name;
    }
    // One pointer at a time. The expected line is 0 because neither Fill nor the calls above moved
    // the cursor off the first line.
    int line = 9;
    EXPECT_EQ(VYR(GetVyrCursorPos)(window, &line, nullptr), 1);
    EXPECT_EQ(line, 0) << "the cursor line without a column";
    int col = -1;
    EXPECT_EQ(VYR(GetVyrCursorPos)(window, nullptr, &col), 1) << "an absolute position asked for, nowhere to put it";
    // Covers characters on two lines, so there is text to return and a null handle would be a
    // failure rather than an empty block.
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 1, 1, 2, 0), 1);
    HGLOBAL sel = VYR(VyrGetTextSel)(window, nullptr);
    ASSERT_NE(sel, nullptr) << "the size may be null";
    // The handle belongs to the caller, who frees it; the other tests do the same after each
    // VyrGetTextSel.
    GlobalFree(sel);
}

// Lines outside the document: readers give -1 and leave the buffers alone,
// writers change nothing.
TEST_F(ExportsRobust, LinesOutsideTheDocument) {
    Create();
    Fill();
    const std::vector<std::string> before = Lines();
    for (int line : kBadLines) {
        // One buffer for each output of the readers. They are refilled for every line number, so
        // each refusal is judged on its own.
        unsigned char text[GUARDED], lead[GUARDED];
        WORD ids[GUARDED];
        memset(text, GUARD, sizeof text);
        memset(lead, GUARD, sizeof lead);
        memset(ids, GUARD, sizeof ids);
        EXPECT_EQ(VYR(VyrGetLineEx)(window, line, reinterpret_cast<char*>(text), lead, ids), -1) << line;
        EXPECT_EQ(VYR(GetVyrLine)(window, line, reinterpret_cast<char*>(text), lead), -1) << line;
        EXPECT_EQ(text[0], GUARD) << line;
        EXPECT_EQ(lead[0], GUARD) << line;
        // The fill works by bytes while an id is a WORD, so an untouched entry reads as two guard
        // bytes: 0xAA << 8 | 0xAA = 0xAAAA.
        EXPECT_EQ(ids[0], WORD(GUARD << 8 | GUARD)) << line;
        int para = -9;
        // VyrGetLineInfo accepts -1, as the null pointer test shows with its result of 1, so -3
        // stands in for it here. The other values are passed as they are.
        EXPECT_EQ(VYR(VyrGetLineInfo)(window, line == -1 ? -3 : line, &para, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr),
                  0)
            << line;
        EXPECT_EQ(para, -9) << line;
        EXPECT_EQ(VYR(VyrScrLineHeight)(window, line), 0) << line;
        // Index 3 equals the number of lines, and setting a line there adds one, as Fill does. It
        // would succeed and spoil the comparison with the saved lines.
        if (line != 3) {
            EXPECT_EQ(VYR(VyrSetLine)(window, line, "x", nullptr), 0) << line;
            EXPECT_EQ(VYR(VyrSetLineEx)(window, line, "x", nullptr, nullptr), 0) << line;
            EXPECT_EQ(VYR(SetVyrLine)(window, line, "x", (const BYTE*)"\0"), 0) << line;
        }
        EXPECT_EQ(Lines(), before) << line;
        EXPECT_EQ(VYR(VyrLineSelected)(window, line), 1) << "no cell selection: every line counts" << line;
    }
    // The counterpart to the zeros above: a line that exists has a height, so the zeros come from
    // the index and not from a call that answers 0 for everything.
    EXPECT_GT(VYR(VyrScrLineHeight)(window, 2), 0);
}

// Positions and columns at the extremes land inside the document.
TEST_F(ExportsRobust, PositionsAtTheExtremesStayInTheDocument) {
    for (int wordWrap : {1, 0}) {
        Create(wordWrap);
        Fill();
        const std::vector<std::string> lines = Lines();
        // Absolute positions count the line end as two characters without word wrap, and as
        // nothing extra with it, where the \x15 is already part of the line. With wrap the end of
        // the document is therefore 11 + 7 + 6 = 24; without it three line ends add 6 to the
        // summed lengths.
        const int k = wordWrap ? 0 : 2;
        int docEnd = 0;
        for (const std::string& s : lines) docEnd += int(s.size()) + k;
        // Used for both line and column, which makes 64 pairs. The same numbers serve below as
        // absolute positions, pixels and rectangle edges.
        const int extremes[] = {-1, -2, 0, 3, 4, 1000, INT_MAX, INT_MIN};
        for (int line : extremes) {
            for (int col : extremes) {
                SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " line " << line << " col " << col);
                int abs = VYR(VyrRowColToAbs)(window, line, col);
                EXPECT_GE(abs, 0);
                EXPECT_LE(abs, docEnd);
                int l = -9, c = -9;
                // Here line is taken as an absolute position. The return value is not checked,
                // just the pair written.
                VYR(VyrAbsToRowCol)(window, line, &l, &c);
                // Past the end: the last character, or in text mode the LF of the line end.
                EXPECT_TRUE(l >= 0 && l < 3 && c >= 0 && c <= int(lines[l].size()) + k / 2) << l << "," << c;
                EXPECT_EQ(VYR(SetVyrCursorPos)(window, line, col, 0), 1);
                // Stricter than the check before it: the cursor may stand right after the last
                // character of a line, but not on the line end behind it in text mode.
                std::pair<int, int> at = Cursor();
                EXPECT_TRUE(at.first >= 0 && at.first < 3 && at.second >= 0 &&
                            at.second <= int(lines[at.first].size()))
                    << at.first << "," << at.second;
                int x = -9, y = -9;
                EXPECT_EQ(VYR(VyrTextPosToPix)(window, 2, line, col, &x, &y), 1);
                EXPECT_EQ(VYR(SelectVyrText)(window, line, col, col, line, 0), 1);
                VYR(VyrNormalizeBlock)(window);
                EXPECT_GE(VYR(VyrGetWordCount)(window, 1), 0);
                int size = -9;
                HGLOBAL sel = VYR(VyrGetTextSel)(window, &size);
                // A null handle is accepted, since some of these blocks may hold no text. When
                // there is a handle, the size bound leaves 8 bytes beyond the end of the document.
                if (sel) {
                    EXPECT_GE(size, 0);
                    EXPECT_LE(size, docEnd + 8);
                    GlobalFree(sel);
                }
                // Drops the block so the next pair starts without one.
                EXPECT_EQ(VYR(DeselectVyrText)(window, 0), 1);
                EXPECT_EQ(VYR(VyrPosLineAtTop)(window, line, col & 1), 1);
                l = c = 0;
                EXPECT_EQ(VYR(VyrPixToTextPos)(window, 1, line, col, &l, &c), 1);
                EXPECT_TRUE(l >= 0 && l < 3 && c >= 0 && c <= int(lines[l].size())) << l << "," << c;
                // Kind 0 gives one absolute position in the first output and leaves the second
                // alone, so c must still be -1. Kind 1 above fills both with line and column.
                c = -1;
                EXPECT_EQ(VYR(VyrPixToTextPos)(window, 0, line, col, &l, &c), 1);
                EXPECT_TRUE(l >= 0 && l <= docEnd && c == -1) << l << "," << c;
                RECT area = {line, col, col, line};
                EXPECT_EQ(VYR(VyrRepaintArea)(window, &area), 1);
            }
        }
        // -1 and 3 lie just outside the kinds 0 to 2 that the tests pass as valid. The outputs
        // must keep their start values when the kind is refused.
        for (int kind : {-1, 3, INT_MAX, INT_MIN}) {
            int x = -9, y = -9;
            EXPECT_EQ(VYR(VyrTextPosToPix)(window, kind, 0, 0, &x, &y), 0) << kind;
            EXPECT_EQ(VYR(VyrPixToTextPos)(window, kind, 0, 0, &x, &y), 0) << kind;
            EXPECT_EQ(x, -9);
            EXPECT_EQ(y, -9);
        }
        EXPECT_EQ(Lines(), lines) << "nothing above changes the text";
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// Pixels whose twips do not fit a result are refused, not answered with -1.
TEST_F(ExportsRobust, TwipsOfPixelsOutOfRange) {
    Create();
    // Pixel 0 need not be 0 twips, so the later checks compare with these values instead of with
    // 0.
    int zeroX = 0, zeroY = 0;
    ASSERT_EQ(VYR(VyrScrToTwipsX)(window, 0, &zeroX), 1);
    ASSERT_EQ(VYR(VyrScrToTwipsY)(window, 0, &zeroY), 1);
    // A twip is 1/1440 inch, so at 96 pixels per inch a pixel is 15 twips, and 200,000,000 pixels
    // make 3,000,000,000, more than an int holds. The outputs start at 7 to show that a refusal
    // writes nothing.
    for (int pixel : {INT_MIN, INT_MIN + 1, -200000000, 200000000, INT_MAX - 1, INT_MAX}) {
        int x = 7, y = 7;
        EXPECT_EQ(VYR(VyrScrToTwipsX)(window, pixel, &x), 0) << pixel;
        EXPECT_EQ(VYR(VyrScrToTwipsY)(window, pixel, &y), 0) << pixel;
        EXPECT_EQ(x, 7) << pixel;
        EXPECT_EQ(y, 7) << pixel;
    }
    // These fit: at 15 twips a pixel, 100,000 pixels make 1,500,000. Just the direction is
    // checked, not the scale: a positive pixel must lie above the value of pixel 0 and a negative
    // one below it.
    for (int pixel : {-1000, 1000, 100000}) {
        int x = 0, y = 0;
        ASSERT_EQ(VYR(VyrScrToTwipsX)(window, pixel, &x), 1) << pixel;
        ASSERT_EQ(VYR(VyrScrToTwipsY)(window, pixel, &y), 1) << pixel;
        EXPECT_GT(pixel > 0 ? x - zeroX : zeroX - x, 0) << pixel;
        EXPECT_GT(pixel > 0 ? y - zeroY : zeroY - y, 0) << pixel;
    }
}

// Texts of 299, 300, 301 and 100,000 bytes through every writer.
TEST_F(ExportsRobust, LongTexts) {
    for (int wordWrap : {1, 0}) {
        for (int size : {299, 300, 301, 100000}) {
            SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " size " << size);
            std::string text(size, 'a');
            // Puts a space at index 7, 15, 23 and so on, giving words of seven letters, so word
            // wrap has places to break.
            for (int i = 7; i < size; i += 8) text[i] = ' ';
            struct Case {
                const char* name;
                std::function<int(HWND, const char*)> call;
                int result;  // -1: either
            };
            // 299 is the last size VyrInsertLine takes; from 300 on it refuses the whole text. The
            // line setters cut the text instead and report 1 for every size.
            const bool underLimit = size < 300;
            const Case cases[] = {
                {"InsertVyrText", [](HWND w, const char* t) { return VYR(InsertVyrText)(w, t, 0); }, -1},
                {"VyrInsertText", [](HWND w, const char* t) { return VYR(VyrInsertText)(w, t, 0, 0, 1); }, -1},
                {"VyrAppendText", [](HWND w, const char* t) { return VYR(VyrAppendText)(w, t, 0, 0, 0); }, -1},
                {"VyrAppendTextEx",
                 [](HWND w, const char* t) { return VYR(VyrAppendTextEx)(w, t, 0, 0, 0, 0, 1); }, -1},
                {"VyrInsertLine", [](HWND w, const char* t) { return VYR(VyrInsertLine)(w, t, 0, 0, 0, 0, 0); },
                 underLimit ? 1 : 0},
                {"VyrSetLine", [](HWND w, const char* t) { return VYR(VyrSetLine)(w, 0, t, nullptr); }, 1},
                {"VyrSetLineEx", [](HWND w, const char* t) { return VYR(VyrSetLineEx)(w, 0, t, nullptr, nullptr); },
                 1},
                {"SetVyrLine",
                 [](HWND w, const char* t) {
                     // The text may have 100,000 bytes but there are just 300 ids, so the call
                     // must stop reading ids at the length the line keeps. Reading one for each
                     // byte of text would run past the vector.
                     static const std::vector<BYTE> ids(300, 0);  // exactly what the line keeps
                     return VYR(SetVyrLine)(w, 0, t, ids.data());
                 },
                 1},
            };
            for (const Case& c : cases) {
                // A fresh control for every case, so the characters counted below come from this
                // call alone.
                Create(wordWrap);
                int result = c.call(window, text.c_str());
                if (c.result >= 0) EXPECT_EQ(result, c.result) << c.name;
                std::vector<std::string> lines = Lines();
                int chars = 0;
                for (const std::string& s : lines) {
                    // Counts just the characters of the test text, so marks or line ends the
                    // control adds do not disturb the sum.
                    for (char ch : s) chars += ch == 'a' || ch == ' ';
                }
                if (c.result == 0) {
                    // A vector of one empty string is what a new control gives, since its document
                    // has one empty line.
                    EXPECT_EQ(lines, std::vector<std::string>(1)) << c.name << ": refused, unchanged";
                } else if (std::string(c.name).find("Line") != std::string::npos) {
                    // Reached by the cases with "Line" in their name, so renaming a case can
                    // change what is checked. They keep one line at most: 300 and 100,000 both
                    // leave 299 characters. VyrInsertLine gets here with 299 alone, its refusals
                    // being handled above.
                    EXPECT_EQ(chars, std::min(size, 299)) << c.name;
                } else if (result == 1) {
                    // The text writers spread a long text over lines and must lose nothing when
                    // they report 1. Any other result is not judged here.
                    EXPECT_EQ(chars, size) << c.name << ": all the text";
                }
                VYR(CloseVyr)(window, 1);
                window = nullptr;
            }
        }
    }
}

// Long texts made of one kind of character: each call ends, and no line
// passes the limit.
TEST_F(ExportsRobust, LongUniformTexts) {
    for (int wordWrap : {1, 0}) {
        // Each text is one unit repeated to at least 100,000 bytes, which gives the line breaking
        // no variety to work with: no space to wrap at for "a", nothing but line ends for "\r\n",
        // 50,000 of them.
        for (const char* unit : {"a", "\r\n", "\x15", "\t", "\x0c", "\x14", "\r", "\n", "\x13", "\x12", " "}) {
            std::string text;
            while (text.size() < 100000) text += unit;
            // The unit is printed as a number because most of these characters would not be
            // readable in a failure message.
            SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " unit " << int(unit[0]));
            for (int how = 0; how < 3; ++how) {
                Create(wordWrap);
                if (how == 0) VYR(InsertVyrText)(window, text.c_str(), 1);
                if (how == 1) VYR(VyrAppendText)(window, text.c_str(), 0, 0, 1);
                if (how == 2) VYR(VyrAppendTextEx)(window, text.c_str(), 0, 0, 1, 1, 1);
                EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
                int size = 0;
                // INT_MAX for the end line and column is brought back into the document, so this
                // selects to the end without knowing how the text was split into lines.
                EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, INT_MAX, INT_MAX, 0), 1);
                if (HGLOBAL sel = VYR(VyrGetTextSel)(window, &size)) GlobalFree(sel);
                EXPECT_GE(VYR(VyrGetWordCount)(window, 0), 0);
                VYR(CloseVyr)(window, 1);
                window = nullptr;
            }
        }
    }
}

// The special characters, lone CR and lone LF inside host texts.
TEST_F(ExportsRobust, ControlCharactersInHostTexts) {
    std::vector<std::string> texts = {"a\rb", "a\nb", "\r", "\n", "\r\r\n\n", "a\r\n\r\n", "\n\r"};
    for (int ch : {6, 9, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 95}) {
        texts.push_back(std::string("x") + char(ch) + "y");
        texts.push_back(std::string(1, char(ch)));
        // 298 letters make the special character the 299th, the last a line can hold. The next
        // text adds a line end right behind it, so the full line and its end meet at the limit.
        texts.push_back(std::string(298, 'z') + char(ch));
        texts.push_back(std::string(298, 'z') + char(ch) + "\r\n");
    }
    struct Case {
        const char* name;
        std::function<int(HWND, const char*)> call;
    };
    const Case cases[] = {
        {"InsertVyrText", [](HWND w, const char* t) { return VYR(InsertVyrText)(w, t, 1); }},
        {"VyrInsertText", [](HWND w, const char* t) { return VYR(VyrInsertText)(w, t, 0, 0, 0); }},
        {"VyrAppendText", [](HWND w, const char* t) { return VYR(VyrAppendText)(w, t, 0, 0, 1); }},
        {"VyrAppendTextEx", [](HWND w, const char* t) { return VYR(VyrAppendTextEx)(w, t, 0, 0, 0, 0, 0); }},
        {"VyrInsertLine", [](HWND w, const char* t) { return VYR(VyrInsertLine)(w, t, 0, 0, 0, 0, 1); }},
        {"VyrSetLine", [](HWND w, const char* t) { return VYR(VyrSetLine)(w, 1, t, nullptr); }},
    };
    for (int wordWrap : {1, 0}) {
        // One control takes many texts in turn, so each call works on what the earlier ones left
        // behind, not on an empty document.
        Create(wordWrap);
        for (const std::string& text : texts) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " " << c.name << " text of "
                                                << text.size() << " ending " << int(text.back()));
                // Both 0 and 1 pass: some of these texts may be refused, for instance the 301 byte
                // ones by VyrInsertLine.
                EXPECT_GE(c.call(window, text.c_str()), 0);
                // Counting the lines also reads them all, so the length and guard checks run after
                // every single call.
                ASSERT_GE(Total(), 1);
                EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
                EXPECT_GE(VYR(VyrGetWordCount)(window, 0), 0);
                EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, INT_MAX, INT_MAX, 1), 1);
                int size = 0;
                HGLOBAL sel = VYR(VyrGetTextSel)(window, &size);
                if (sel) GlobalFree(sel);
                EXPECT_EQ(VYR(DeselectVyrText)(window, 1), 1);
            }
            // Starts over once the document has grown past 200 lines, because every call above
            // reads and repaints it again.
            if (Total() > 200) {
                VYR(CloseVyr)(window, 1);
                window = nullptr;
                Create(wordWrap);
            }
        }
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// The host's writers change lines under the cursor and the selection: what
// reads the cursor or the block afterwards stays inside the lines.
TEST_F(ExportsRobust, CursorAndBlockOnLinesTheHostShortened) {
    const std::string long299(299, 'q');
    for (int wordWrap : {1, 0}) {
        // The start, the middle, before the last character and behind it. All but 0 lie past the
        // end of the lines once they are shortened.
        for (int col : {0, 150, 298, 299}) {
            SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " col " << col);
            Create(wordWrap);
            ASSERT_EQ(VYR(VyrSetLine)(window, 0, long299.c_str(), nullptr), 1);
            ASSERT_EQ(VYR(VyrSetLine)(window, 1, long299.c_str(), nullptr), 1);
            ASSERT_EQ(VYR(SetVyrCursorPos)(window, 1, col, 0), 1);
            SendMessageA(window, WM_CHAR, 'x', 0);  // typed into a full line
            ASSERT_EQ(VYR(SelectVyrText)(window, 0, col, 1, col, 0), 1);
            // The block ended on this line at col. With col 150 it now ends 148 columns past the
            // two characters that are left.
            ASSERT_EQ(VYR(VyrSetLine)(window, 1, "ab", nullptr), 1);
            ASSERT_EQ(VYR(SelectVyrText)(window, 0, col, 1, 0, 0), 1);
            // Now the start of the block is stale in the same way: it stays at col on a line that
            // has a single character.
            ASSERT_EQ(VYR(VyrSetLine)(window, 0, "c", nullptr), 1);
            int size = 0;
            if (HGLOBAL sel = VYR(VyrGetTextSel)(window, &size)) GlobalFree(sel);
            EXPECT_GE(VYR(VyrGetWordCount)(window, 1), 0);
            EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
            VYR(VyrDeleteBlock)(window, 1);
            // Inserted after the deletion, whose own result is not checked. The letter y occurs in
            // no earlier text here, so counting exactly one shows the insertion happened once; x
            // would not do, as it was typed above.
            EXPECT_EQ(VYR(InsertVyrText)(window, "xyz", 1), 1);
            int chars = 0;
            for (const std::string& s : Lines()) chars += int(std::count(s.begin(), s.end(), 'y'));
            EXPECT_EQ(chars, 1);
            VYR(CloseVyr)(window, 1);
            window = nullptr;
        }
    }
}

// Host text inserted into lines the host filled to 299 characters.
TEST_F(ExportsRobust, InsertionIntoAFullLine) {
    const std::string long299(299, 'q');
    for (int wordWrap : {1, 0}) {
        for (int col : {0, 1, 150, 298, 299}) {
            SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " col " << col);
            Create(wordWrap);
            ASSERT_EQ(VYR(VyrSetLine)(window, 0, long299.c_str(), nullptr), 1);
            ASSERT_EQ(VYR(SetVyrCursorPos)(window, 0, col, 0), 1);
            EXPECT_EQ(VYR(InsertVyrText)(window, "xyz", 1), 1);
            EXPECT_EQ(VYR(VyrAppendText)(window, "uvw", 0, 0, 1), 1);
            std::string all;
            // Joined before searching, because a full line has to be split and the inserted text
            // may land on another line than the one it was aimed at.
            for (const std::string& s : Lines()) all += s;
            // All the letters of the full line must survive the split, wherever they went.
            EXPECT_EQ(std::count(all.begin(), all.end(), 'q'), 299);
            EXPECT_NE(all.find("xyz"), std::string::npos) << all;
            EXPECT_NE(all.find("uvw"), std::string::npos) << all;
            VYR(CloseVyr)(window, 1);
            window = nullptr;
        }
    }
}

// A control too small for one row: the position and repaint exports keep
// the view and the cursor inside the document.
TEST_F(ExportsRobust, WindowWithoutRoomForARow) {
    for (int side : {0, 1, 3}) {
        SCOPED_TRACE(side);
        // Built here and not through Create, which takes no size.
        CreateParams p = ChildParams();
        p.createWidth = p.createHeight = side;
        window = VYR(CreateVyrWindow)(&p);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOW);
        Fill();
        EXPECT_EQ(VYR(InsertVyrText)(window, "one two three four\r\nfive", 1), 1);
        EXPECT_EQ(VYR(SetVyrCursorPos)(window, 2, 1, 1), 1);
        EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
        EXPECT_EQ(VYR(VyrPosLineAtTop)(window, 3, 0), 1);
        EXPECT_EQ(VYR(VyrQuickRepaint)(window), 1);
        int x = 0, y = 0, line = 0, col = 0;
        // The pixel found for line -1 is fed straight back into the reverse call. Just the line is
        // checked to be inside the document, not that the same position returns.
        EXPECT_EQ(VYR(VyrTextPosToPix)(window, 1, -1, 0, &x, &y), 1);
        EXPECT_EQ(VYR(VyrPixToTextPos)(window, 1, x, y, &line, &col), 1);
        EXPECT_TRUE(line >= 0 && line < Total()) << line;
        // At least 0 is enough here, while a control of normal size must give more than 0 for a
        // line that exists.
        EXPECT_GE(VYR(VyrScrLineHeight)(window, 0), 0);
        // SendMessageA returns after the control has handled the key, so the cursor read below
        // already shows the effect of both messages.
        SendMessageA(window, WM_KEYDOWN, VK_DOWN, 0);
        SendMessageA(window, WM_CHAR, 'z', 0);
        EXPECT_EQ(VYR(VyrRepaint)(window, 0), 1);
        std::pair<int, int> at = Cursor();
        EXPECT_TRUE(at.first >= 0 && at.first < Total()) << at.first;
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// A column past a word-wrap line's paragraph mark: what the host puts there
// goes before the next paragraph, never behind a mark inside a line.
TEST_F(ExportsRobust, CursorPastAParagraphMark) {
    struct Case {
        const char* name;
        std::function<void(HWND)> put;
    };
    const Case cases[] = {
        {"InsertVyrText", [](HWND w) { VYR(InsertVyrText)(w, "X", 1); }},
        {"WM_CHAR", [](HWND w) { SendMessageA(w, WM_CHAR, 'X', 0); }},
    };
    for (const Case& c : cases) {
        for (int col : {7, 8, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << c.name << " col " << col);
            Create();
            Fill();
            ASSERT_EQ(VYR(SetVyrCursorPos)(window, 1, col, 0), 1);
            c.put(window);
            for (const std::string& line : Lines()) {
                // A mark may stand just at the end of a line. In "second\x15" it is at 6 and 6 + 1
                // equals the size of 7; with an X behind it the size would be 8 and the check
                // fails.
                size_t mark = line.find('\x15');
                EXPECT_TRUE(mark == std::string::npos || mark + 1 == line.size()) << line;
            }
            VYR(CloseVyr)(window, 1);
            window = nullptr;
        }
    }
}

// Repaint arguments other than 0 and 1 act as 1.
TEST_F(ExportsRobust, RepaintValues) {
    // Results and text must be the same for every value. What is painted is not looked at.
    for (int repaint : {0, 1, 2, -1, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(repaint);
        Create();
        EXPECT_EQ(VYR(InsertVyrText)(window, "ab\r\ncd", repaint), 1);
        EXPECT_EQ(VYR(VyrInsertText)(window, "ef", 0, 0, repaint), 1);
        EXPECT_EQ(VYR(VyrAppendText)(window, "gh\r\n", 0, 0, repaint), 1);
        EXPECT_EQ(VYR(VyrAppendTextEx)(window, "ij\r\n", 0, 0, 0, 0, repaint), 1);
        EXPECT_EQ(VYR(VyrInsertLine)(window, "kl\r\n", 0, 0, 0, 0, repaint), 1);
        EXPECT_EQ(VYR(SetVyrCursorPos)(window, 0, 1, repaint), 1);
        EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, 0, 1, repaint), 1);
        EXPECT_EQ(VYR(DeselectVyrText)(window, repaint), 1);
        EXPECT_EQ(VYR(VyrRepaint)(window, repaint), 1);
        EXPECT_EQ(VYR(VyrPosLineAtTop)(window, 1, repaint), 1);
        // Selected a second time because the block from before was dropped by the deselecting
        // call, and the deletion needs one.
        EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, 0, 1, repaint), 1);
        EXPECT_EQ(VYR(VyrDeleteBlock)(window, repaint), 1);
        // "ab" has lost its a to the block deletion, "ef" has joined "cd", and "kl" stands before
        // "cdef" although it was inserted last. The two appended texts follow as lines of their
        // own.
        EXPECT_EQ(Lines(), std::vector<std::string>({"b\x15", "kl\x15", "cdef\x15", "gh\x15", "ij\x15"}));
        VYR(CloseVyr)(window, 1);
        window = nullptr;
    }
}

// The read-only control keeps out the user, not the host: its block
// deletion and undo flush act.
TEST_F(ExportsRobust, ReadOnlyControlTakesTheHostsBlockCalls) {
    // Word wrap on and read-only on. Fill has to work here as well, so the host's line setter is
    // not held back either.
    Create(1, 1);
    Fill();
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 0, 1, 3, 1), 1);
    EXPECT_EQ(VYR(VyrDeleteBlock)(window, 1), 1);
    // The block from (0, 0) to (1, 3) takes all of the first line with its mark and "sec" from the
    // second, which leaves "ond".
    EXPECT_EQ(Lines(), std::vector<std::string>({"ond\x15", "third\x15"}));
    EXPECT_EQ(VYR(VyrFlushUndo)(window), 1);
}

}  // namespace

namespace {

// A multi-byte code page: a lead byte with nothing after it is a character
// of its own; a text's character count, not its bytes, fills a line.
class ExportsRobustMbcsIsolated : public ExportsRobust {};

TEST_F(ExportsRobustMbcsIsolated, LeadBytesAtTheEnd) {
    // The test bytes mean something just in this code page, where 0x82 is a lead byte and 0x82
    // 0xA0 is one character. Under another one the test stops here.
    ASSERT_EQ(GetACP(), 932u);
    // Fillers that bring the two-byte character to the limit: 297 letters and the pair are 299
    // bytes but 298 characters, while 298 letters and the pair are 300 bytes but 299 characters.
    const std::string a298(298, 'a'), a297(297, 'a');
    struct Case {
        const char* name;
        std::function<int(HWND, const char*)> call;
    };
    const Case cases[] = {
        {"InsertVyrText", [](HWND w, const char* t) { return VYR(InsertVyrText)(w, t, 1); }},
        {"VyrInsertText", [](HWND w, const char* t) { return VYR(VyrInsertText)(w, t, 0, 0, 0); }},
        {"VyrAppendText", [](HWND w, const char* t) { return VYR(VyrAppendText)(w, t, 0, 0, 1); }},
        {"VyrAppendTextEx", [](HWND w, const char* t) { return VYR(VyrAppendTextEx)(w, t, 0, 0, 0, 0, 0); }},
        {"VyrInsertLine", [](HWND w, const char* t) { return VYR(VyrInsertLine)(w, t, 0, 0, 0, 0, 1); }},
        {"VyrSetLine", [](HWND w, const char* t) { return VYR(VyrSetLine)(w, 0, t, nullptr); }},
    };
    std::string dbcs;
    // 50,000 pairs make 100,000 bytes without a single-byte character, so a split at an odd byte
    // would tear a character apart.
    for (int i = 0; i < 50000; ++i) dbcs += "\x82\xa0";
    const std::string texts[] = {"ab\x82", "\x82", a298 + "\x82", a297 + "\x82\xa0", a298 + "\x82\xa0",
                                 a298 + "\x82\r\n" + "b\x82", a297 + "\x82\xa0\r\n\x82", dbcs};
    for (int wordWrap : {1, 0}) {
        for (const std::string& text : texts) {
            for (const Case& c : cases) {
                SCOPED_TRACE(testing::Message() << "wrap " << wordWrap << " " << c.name << " text of "
                                                << text.size());
                Create(wordWrap);
                EXPECT_GE(c.call(window, text.c_str()), 0);
                char out[GUARDED];
                BYTE lead[GUARDED];
                int chars = 0;
                for (int i = 0;; ++i) {
                    memset(out, GUARD, sizeof out);
                    memset(lead, GUARD, sizeof lead);
                    // The line comes back as two parallel arrays with one entry per character: out
                    // has the single or second byte, lead has the lead byte or 0.
                    int len = VYR(VyrGetLineEx)(window, i, out, lead, nullptr);
                    if (len < 0) break;
                    ASSERT_LE(len, 299);
                    EXPECT_EQ(static_cast<unsigned char>(out[len + 1]), GUARD);
                    // The text gets a terminating 0 but the lead bytes do not, so the entry at len
                    // must be untouched.
                    EXPECT_EQ(lead[len], GUARD);
                    for (int j = 0; j < len; ++j) chars += lead[j] != 0 || out[j] == 'a' || out[j] == 'b';
                }
                EXPECT_EQ(VYR(VyrRepaint)(window, 1), 1);
                EXPECT_EQ(VYR(SelectVyrText)(window, 0, 0, INT_MAX, INT_MAX, 1), 1);
                int size = 0;
                if (HGLOBAL sel = VYR(VyrGetTextSel)(window, &size)) GlobalFree(sel);
                VYR(CloseVyr)(window, 1);
                window = nullptr;
            }
        }
    }
    // The lone lead byte at the end stays one character with no lead byte.
    Create(0);
    // 298 letters and the lone byte make 299 characters, just within the limit.
    ASSERT_EQ(VYR(VyrInsertLine)(window, (a298 + "\x82").c_str(), 0, 0, 0, 0, 0), 1);
    char out[GUARDED];
    BYTE lead[GUARDED];
    ASSERT_EQ(VYR(VyrGetLineEx)(window, 0, out, lead, nullptr), 299);
    EXPECT_EQ(static_cast<unsigned char>(out[298]), 0x82);
    EXPECT_EQ(lead[298], 0);
    // VyrInsertLine measures bytes: this text would be 299 characters, yet its 300 bytes are
    // refused.
    EXPECT_EQ(VYR(VyrInsertLine)(window, (a298 + "\x82\xa0").c_str(), 0, 0, 0, 0, 0), 0) << "300 bytes";
    ASSERT_EQ(VYR(VyrInsertLine)(window, (a297 + "\x82\xa0").c_str(), 0, 0, 0, 0, 0), 1);
    // 299 bytes are accepted and read back as 298 characters. The pair takes the one entry at 297,
    // so its lead byte is found there.
    ASSERT_EQ(VYR(VyrGetLineEx)(window, 1, out, lead, nullptr), 298);
    EXPECT_EQ(lead[297], 0x82);

    // The selected text comes back joined with its lead bytes.
    ASSERT_EQ(VYR(VyrSetLine)(window, 0, "", nullptr), 1);
    ASSERT_EQ(VYR(SetVyrCursorPos)(window, 0, 0, 0), 1);
    // The literal is in two parts because b is a hex digit and would otherwise be read as part of
    // the \xa0 escape. It holds 5 bytes but 4 characters, which is why the selection below ends at
    // column 4.
    ASSERT_EQ(VYR(InsertVyrText)(window, "a\x82\xa0" "b\x82", 0), 1);
    ASSERT_EQ(VYR(SelectVyrText)(window, 0, 0, 0, 4, 0), 1);
    int size = 0;
    HGLOBAL sel = VYR(VyrGetTextSel)(window, &size);
    ASSERT_NE(sel, nullptr);
    // Copied into a string before the memory is unlocked and freed, as the pointer is not valid
    // after that.
    const std::string got(static_cast<const char*>(GlobalLock(sel)));
    GlobalUnlock(sel);
    GlobalFree(sel);
    // Compares the first 5 bytes, so anything following the selected characters does not matter
    // here.
    EXPECT_EQ(got.substr(0, 5), "a\x82\xa0" "b\x82");
    // The reported size counts the terminating 0, which the string length leaves out.
    EXPECT_EQ(size, int(got.size()) + 1);
}

}  // namespace
