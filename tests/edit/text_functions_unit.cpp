// The text functions on a control made by the core: what they leave in the
// undo ring and which lines they ask the wrap or the repaint for.

#include <string>

#include "edit/edit.h"
#include "edit/undo_recorder.h"
#include "layout/layout.h"
#include "tests/foundation/control_unit.h"

namespace {

class TextFunctionsUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ClearRecordedUndoSteps();
    }
    void TearDown() override {
        if (window) CloseVyr(window, 1);
        ClearRecordedUndoSteps();
        UnitControlTest::TearDown();
    }
    // A ring that holds one step, as a typed character leaves it.
    void GiveUndoStep() {
        rec->undoType[0] = UNDO_INSERT;
        rec->undoCount = 1;
    }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

// Changes without an undo step of their own empty the ring: older steps
// would replay at shifted positions.
TEST_F(TextFunctionsUnit, ChangesWithoutAStepFlushTheRing) {
    struct Case {
        const char* what;
        int (*call)(HWND);
        int flushed;
    };
    const Case cases[] = {
        {"VyrSetLine", [](HWND w) { return VyrSetLine(w, 0, "abc", nullptr); }, 1},
        {"VyrSetLineEx appending", [](HWND w) { return VyrSetLineEx(w, 1, "abc", nullptr, nullptr); }, 1},
        {"SetVyrLine", [](HWND w) { return SetVyrLine(w, 0, "abc", nullptr); }, 1},
        {"VyrInsertLine", [](HWND w) { return VyrInsertLine(w, "abc", 0, 0, -1, -1, 0); }, 1},
        {"VyrAppendText of one line", [](HWND w) { return VyrAppendText(w, "abc", 0, 0, 0); }, 1},
        {"VyrAppendText of lines", [](HWND w) { return VyrAppendText(w, "a\r\nb\r\nc", 0, 0, 0); }, 0},
        {"VyrAppendTextEx of lines outside a table",
         [](HWND w) { return VyrAppendTextEx(w, "a\r\nb\r\nc", 0, 0, 0, 0, 0); }, 0},
        {"VyrAppendTextEx of lines in a cell", [](HWND w) { return VyrAppendTextEx(w, "a\r\nb\r\nc", 0, 0, 5, -1, 0); },
         1},
        {"InsertVyrText", [](HWND w) { return InsertVyrText(w, "a\r\nb", 0); }, 0},
        {"VyrSetLineEx past the end", [](HWND w) { return 1 - VyrSetLineEx(w, 1000, "abc", nullptr, nullptr); }, 0},
    };
    for (const Case& c : cases) {
        GiveUndoStep();
        ClearRecordedUndoSteps();
        EXPECT_EQ(c.call(window), 1) << c.what;
        if (c.flushed) {
            EXPECT_EQ(rec->undoCount, 0) << c.what;
        } else {
            // The step given before survives in the first slot; the change may add its own.
            EXPECT_GE(rec->undoCount, 1) << c.what;
            EXPECT_EQ(rec->undoType[0], UNDO_INSERT) << c.what;
        }
        if (!c.flushed && std::string(c.what).find("past") == std::string::npos) {
            EXPECT_EQ(RecordedUndoSteps().size(), 1u) << c.what << " records its insertion";
        }
    }
}

TEST_F(TextFunctionsUnit, InsertionWithoutRepaintRewrapsTheTouchedLines) {
    ASSERT_EQ(VyrSetLine(window, 0, "x", nullptr), 1);
    ClearWordWrapRequests();
    ASSERT_EQ(InsertVyrText(window, "a\r\nb\r\nc", 0), 1);
    int count = 0;
    const WrapRequest* requests = WordWrapRequests(&count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(requests[0].firstLine, 0);
    EXPECT_EQ(requests[0].lineCount, 2) << "from the first line to the cursor line";

    // With the repaint the insertion wraps nothing itself: every wrap is one
    // of a repaint pass's own.
    ClearWordWrapRequests();
    rec->winHeightRows = 0;
    const int passes = rec->paintPassCount;
    ASSERT_EQ(InsertVyrText(window, "d", 1), 1);
    WordWrapRequests(&count);
    EXPECT_GT(rec->paintPassCount, passes) << "the window was repainted";
    EXPECT_EQ(count, rec->paintPassCount - passes) << "the repaint does the wrap";
    ASSERT_GT(rec->fontTable[0].height, 0);
    EXPECT_EQ(rec->winHeightRows, rec->textHeight / rec->fontTable[0].height);
}

// A line opened before a block moves the block down with its text; one after it leaves it.
TEST_F(TextFunctionsUnit, InsertedLineKeepsTheBlockOnItsText) {
    ASSERT_EQ(InsertVyrText(window, "first\r\nsecond\r\nthird", 1), 1);
    ASSERT_EQ(SelectVyrText(window, 1, 1, 2, 3, 0), 1);
    rec->curLine = 1;
    ASSERT_EQ(VyrInsertLine(window, "new", 0, 0, -1, -1, 0), 1);
    EXPECT_EQ(std::vector<int>({rec->hilightBegLine, rec->hilightBegCol, rec->hilightEndLine, rec->hilightEndCol}),
              std::vector<int>({2, 1, 3, 3}));
    rec->curLine = 4;
    ASSERT_EQ(VyrInsertLine(window, "later", 0, 0, -1, -1, 0), 1);
    EXPECT_EQ(rec->hilightBegLine, 2);
    EXPECT_EQ(rec->hilightEndLine, 3);
}

// A line the host shortens keeps the cursor and the block on it in word-wrap
// mode; in text mode the cursor may stand past the end.
TEST_F(TextFunctionsUnit, ShortenedLineKeepsTheCursorAndBlockOnIt) {
    ASSERT_EQ(InsertVyrText(window, "first line\r\nsecond line", 1), 1);
    ASSERT_EQ(SelectVyrText(window, 0, 2, 0, 8, 0), 1);
    rec->curLine = 0;
    rec->curCol = 9;
    ASSERT_EQ(VyrSetLine(window, 0, "abc", nullptr), 1);
    EXPECT_EQ(rec->curCol, 3);
    EXPECT_EQ(rec->hilightBegCol, 2);
    EXPECT_EQ(rec->hilightEndCol, 3);
    // The last line, ending with its mark: the cursor goes onto the mark.
    DeselectVyrText(window, 0);
    rec->curLine = 1;
    rec->curCol = 9;
    ASSERT_EQ(VyrSetLine(window, 1, "de\x15", nullptr), 1);
    EXPECT_EQ(rec->curCol, 2);

    CloseVyr(window, 1);
    window = Create(ChildParams(0));
    ASSERT_NE(window, nullptr);
    rec = Record(window);
    ASSERT_EQ(VyrSetLine(window, 0, "long text", nullptr), 1);
    rec->curCol = 7;
    ASSERT_EQ(VyrSetLine(window, 0, "ab", nullptr), 1);
    EXPECT_EQ(rec->curCol, 7) << "text mode";
}

TEST_F(TextFunctionsUnit, AppendRestoresCursorAndInputFormat) {
    ASSERT_EQ(VyrSetLine(window, 0, "abc", nullptr), 1);
    rec->curCol = 1;
    rec->inputFontId = -1;
    ASSERT_EQ(VyrAppendText(window, "x\r\ny\r\nz", 0, 0, 0), 1);
    EXPECT_EQ(rec->curLine, 0);
    EXPECT_EQ(rec->curCol, 1);
    EXPECT_EQ(rec->inputFontId, -1);
    ASSERT_EQ(RecordedUndoSteps().size(), 1u);
    const RecordedUndoStep& s = RecordedUndoSteps()[0];
    EXPECT_EQ(std::vector<int>({s.line1, s.col1}), std::vector<int>({0, 3})) << "from the end of the last line";
}

}  // namespace

namespace {

// Under failed allocations a function may stop early, but every line holds
// only characters of the document or of the text given, never unwritten bytes.
TEST_F(TextFunctionsUnit, FailedAllocationsLeaveNoUnwrittenCharacters) {
    struct Case {
        const char* what;
        int (*call)(HWND);
    };
    const Case cases[] = {
        {"VyrSetLine", [](HWND w) { return VyrSetLine(w, 0, "hello world", nullptr); }},
        {"VyrSetLine appending", [](HWND w) { return VyrSetLine(w, 2, "hello world", nullptr); }},
        {"VyrInsertLine", [](HWND w) { return VyrInsertLine(w, "hello\r\n", 0, 0, -1, -1, 1); }},
        {"VyrAppendText", [](HWND w) { return VyrAppendText(w, "hello\r\nworld", 0, 0, 1); }},
        {"VyrAppendTextEx", [](HWND w) { return VyrAppendTextEx(w, "hello\r\nworld\r\n", 0, 0, 5, -1, 1); }},
        {"InsertVyrText", [](HWND w) { return InsertVyrText(w, "hello\r\nworld", 1); }},
    };
    const std::string allowed = std::string("helowrdxyz ") + char(CHAR_PARA);
    for (const Case& c : cases) {
        for (AllocFamily family : {ALLOC_S, ALLOC_MEM}) {
            for (int n = 1; n <= 12; ++n) {
                ASSERT_EQ(VyrSetLine(window, 0, "xyz", nullptr), 1);
                ASSERT_EQ(VyrSetLine(window, 1, "zyx", nullptr), 1);
                rec->curLine = 1;
                rec->curCol = 1;
                SetAllocFault(family, n, -1);
                c.call(window);
                ClearAllocFaults();
                for (int i = 0; i < rec->totalLines; ++i) {
                    const LineRecord* rl = LineAt(rec, i);
                    ASSERT_NE(rl, nullptr);
                    ASSERT_LE(rl->len, 299);
                    std::string text = rl->len ? std::string(rl->text, rl->len) : std::string();
                    EXPECT_EQ(text.find_first_not_of(allowed), std::string::npos)
                        << c.what << " family " << family << " call " << n << " line " << i;
                }
                while (rec->totalLines > 2) InsertDeleteLines(rec, 2, rec->totalLines - 2, INSDEL_DELETE);
            }
        }
    }
}

}  // namespace
