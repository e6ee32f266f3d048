// The system caret follows the cursor while the control has the focus, and
// the cursor saved by scrolling comes back with the next command.
#include "foundation/commands.h"
#include "tests/display/paint_fixture.h"

namespace {

// Drives the control's painter and then asks the system for the thread's caret, so the checks see
// what Windows holds and not only what the record says. MakeFocused gives the control text, the
// focus and a first paint. A test then changes the cursor, flags or scrolling directly in the
// record and calls PaintWindow, after which CaretWindow tells which window owns the caret and
// where it stands. Later tests save the cursor, move the view away and check which commands bring
// it back.
class Caret : public PaintTest {
protected:
    // The thread's caret: its window and rectangle in client coordinates.
    HWND CaretWindow(RECT* r = nullptr) {
        GUITHREADINFO info = {};
        // GetGUIThreadInfo checks this size and fails without it; info would then stay zeroed and
        // the caret would always seem to be absent.
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        if (r) *r = info.rcCaret;
        return info.hwndCaret;
    }
    void MakeFocused() {
        Make();
        SetParagraphs({"First line of text", "Second line"});
        SetFocus(window);
        Repaint();
    }
};

TEST_F(Caret, SitsAtTheCursorAsTallAsItsRow) {
    MakeFocused();
    rec->curLine = 1;
    rec->curCol = 4;
    // No text is marked for painting, yet PaintWindow must still move the caret to the new line
    // and column.
    rec->paintFlag = PAINT_NOTHING;
    PaintWindow(rec);
    RECT r;
    ASSERT_EQ(CaretWindow(&r), window);
    EXPECT_EQ(r.left, ColToPix(rec, 4, 1, 0));
    EXPECT_EQ(r.top, rec->rowTop[1]);
    EXPECT_EQ(r.bottom - r.top, rec->rowHeight[1]);
    // A quarter of the average character width in whole pixels, but at least one: a width of 9
    // gives 2, a width of 3 gives 0 and so 1.
    EXPECT_EQ(r.right - r.left, std::max<int>(rec->textMetrics.tmAveCharWidth / 4, 1));
}

TEST_F(Caret, ShownOnlyWhereTypingIsPossible) {
    struct Case {
        const char* name;
        void (*set)(InstanceRecord*);
        bool shown;
    } cases[] = {
        {"plain", [](InstanceRecord*) {}, true},
        {"selection",
         [](InstanceRecord* r) {
             r->hilightType = SEL_CHAR_BLOCK;
             r->hilightBegLine = r->hilightEndLine = 0;
             r->hilightBegCol = 0;
             r->hilightEndCol = 3;
         },
         false},
        {"read-only", [](InstanceRecord* r) { r->readOnly = 1; }, false},
        {"read-only with caret", [](InstanceRecord* r) { r->readOnly = 1, r->flags |= FLAG_READONLY_CARET; }, true},
        {"no caret", [](InstanceRecord* r) { r->flags2 |= FLAG2_NO_CARET; }, false},
    };
    MakeFocused();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one record, so each starts by undoing whatever an earlier one set.
        rec->hilightType = SEL_NONE;
        rec->readOnly = 0;
        rec->flags &= ~FLAG_READONLY_CARET;
        rec->flags2 &= ~FLAG2_NO_CARET;
        c.set(rec);
        UpdateCaret(rec);
        PaintWindow(rec);
        EXPECT_EQ(CaretWindow() == window, c.shown);
    }
    SetFocus(host.window());
    EXPECT_EQ(CaretWindow(), nullptr) << "focus loss removes it";
    EXPECT_EQ(rec->caretShown, 0);
}

TEST_F(Caret, LinePartlyAboveTheViewGetsAShorterCaret) {
    MakeFocused();
    rec->partialScroll = 5;
    rec->partialScrollLine = rec->beginLine;
    PaintWindow(rec);
    RECT r;
    ASSERT_EQ(CaretWindow(&r), window);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.bottom, rec->rowHeight[0] - 5);
}

TEST_F(Caret, SavedCursorComesBackDependingOnTheCommand) {
    Make(300, 100);
    SetParagraphs(std::vector<std::string>(40, "line"));
    SetFocus(window);
    rec->curLine = 2;
    rec->curCol = 1;
    Repaint();
    ASSERT_EQ(CaretWindow(), window);
    SaveCursorPos(rec);
    EXPECT_EQ(rec->cursorLive, 0);
    rec->beginLine = 20;  // the view scrolled away
    rec->curLine = 20;
    PaintWindow(rec);
    EXPECT_EQ(CaretWindow(), nullptr) << "the saved line is not on screen";

    RestoreCursorAfterCommand(rec, CMD_RULER);
    EXPECT_EQ(rec->cursorLive, 0) << "a view command keeps the scrolled view";
    // The view command left the saved state pending; this second call, with -1, ends it without
    // moving the view back.
    RestoreCursorAfterCommand(rec, -1);
    EXPECT_EQ(rec->cursorLive, 1);
    EXPECT_EQ(rec->beginLine, 20) << "made live where the view is";

    SaveCursorPos(rec);
    rec->beginLine = 0;
    rec->curLine = 0;
    PaintWindow(rec);
    SaveCursorPos(rec);
    rec->savedCursorPos = RowColToAbs(rec, 30, 2);
    RestoreCursorAfterCommand(rec, CMD_CHAR_LEFT);
    EXPECT_EQ(rec->cursorLive, 1);
    EXPECT_EQ(rec->curLine, 30);
    EXPECT_EQ(rec->curCol, 2);
    EXPECT_LE(rec->beginLine, 30);
    EXPECT_GE(rec->textFrameTable[0].lastPainted, 30) << "brought into view";
}

// Under Wine a CS_OWNDC window's caret position is not mapped through its DC:
// with the ruler shown the text area starts lower.  Only recorded.
TEST_F(Caret, DiagnosticWithTheTextAreaOffset) {
    Make();
    rec->showRuler = 1;
    SetParagraphs({"Text"});
    SetFocus(window);
    Repaint();
    RECT r;
    ASSERT_EQ(CaretWindow(&r), window);
    RecordProperty("caretTop", int(r.top));
    RecordProperty("textTop", int(rec->textRect.top));
}

}  // namespace
