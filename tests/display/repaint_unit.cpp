// The repaint driver as the window shows it: what reaches the window, the
// cursor kept in view, the clip of a partial repaint and the scroll bar shown
// when needed.
#include "tests/display/paint_fixture.h"

namespace {

using RepaintDriver = PaintTest;

constexpr COLORREF RED = RGB(255, 0, 0);
// COLORREF keeps red in its lowest byte, while the pixels of an Image read as 0xRRGGBB, so the
// same red needs a second constant.
constexpr uint32_t RED_PIXEL = 0xFF0000;

// The screen is filled with red after a normal repaint, so a pixel that is still red was not
// copied and one that is not red was. The pass with PAINT_NOTHING must still place the caret and
// count undoGroupId up by one; only the copy to the window is left out.
TEST_F(RepaintDriver, NothingRequestedCopiesNothing) {
    Make();
    SetParagraphs({"Some text"});
    Repaint();
    FillScreen(RED);
    int group = rec->undoGroupId;
    ClearCallLog();
    rec->paintFlag = PAINT_NOTHING;
    PaintWindow(rec);
    Image screen = Screen();
    EXPECT_EQ(screen.countNot(RED_PIXEL, 0, 0, rec->textWidth, rec->textHeight), 0);
    EXPECT_EQ(CallCount("PositionCaret"), 1) << "the caret is still placed";
    EXPECT_EQ(rec->undoGroupId, group + 1);
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    screen = Screen();
    EXPECT_EQ(screen.count(RED_PIXEL, 0, 0, rec->textWidth, rec->textHeight), 0) << "a full request copies all";
    SaveOnFailure("nothing", screen);
}

// The area comes in the window DC's logical units; only its inside changes.
TEST_F(RepaintDriver, AreaRepaintChangesOnlyItsInside) {
    Make();
    SetParagraphs({"Some text in the first row", "and more in the second"});
    Repaint();
    FillScreen(RED);
    RECT outside = {-60, -60, -10, -10};
    EXPECT_EQ(VyrRepaintArea(window, &outside), 1);
    Image screen = Screen();
    EXPECT_EQ(screen.countNot(RED_PIXEL, 0, 0, rec->clientRect.right, rec->clientRect.bottom), 0)
        << "outside the text area nothing changes";
    SaveOnFailure("area-outside", screen);

    // Red must be gone inside the area, and must remain in the strip right of x = 60 and in the
    // strip below y = 30. The null area afterwards clears the red from the whole text.
    RECT inside = {10, 5, 60, 30};
    EXPECT_EQ(VyrRepaintArea(window, &inside), 1);
    screen = Screen();
    EXPECT_EQ(screen.count(RED_PIXEL, 10, 5, 60, 30), 0);
    EXPECT_EQ(screen.countNot(RED_PIXEL, 60, 0, rec->clientRect.right, rec->clientRect.bottom), 0);
    EXPECT_EQ(screen.countNot(RED_PIXEL, 0, 30, 60, rec->clientRect.bottom), 0);
    EXPECT_EQ(VyrRepaintArea(window, nullptr), 1) << "no area: the whole text";
    screen = Screen();
    EXPECT_EQ(screen.count(RED_PIXEL, 0, 0, rec->textWidth, rec->textHeight), 0);
    SaveOnFailure("area-inside", screen);
}

TEST_F(RepaintDriver, BufferAndDirectPaintingShowTheSame) {
    Make();
    SetParagraphs({"Buffered or direct", "the window shows the same", "Selected"});
    // The shaded paragraph and the selected line put backgrounds as well as plain text into the
    // comparison.
    SetPara(1, [](ParaFormat& p) { p.shading = 2500; });
    rec->hilightType = SEL_LINE_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = 2;
    Repaint();
    Image buffered = Screen();
    // With 0 as the second argument the flag is taken away, so the control has no buffer DC from
    // here on.
    VyrSetFlags(window, 0, FLAG_OFFSCREEN_PAINT);
    // The red fill makes sure that the second picture is painted anew: without it, the pixels left
    // from the buffered pass would pass the comparison.
    FillScreen(RED);
    Repaint();
    EXPECT_EQ(VyrGetBufferDC(window), nullptr);
    Image direct = Screen();
    EXPECT_TRUE(direct == buffered);
    SaveOnFailure("buffered", buffered);
    SaveOnFailure("direct", direct);
}

// Rows taller than the text metrics promise: the cursor row is brought in a
// line per pass until it is painted.
TEST_F(RepaintDriver, CursorBelowTheLastRowScrollsUntilItIsPainted) {
    Make(300, 120);
    std::vector<std::string> paras(30, "row");
    SetParagraphs(paras);
    // 240 twips are 12 points of extra space above each row, so fewer rows fit than winHeightRows
    // says.
    for (int i = 0; i < rec->totalLines; ++i) SetPara(i, [](ParaFormat& p) { p.spaceBefore = 240; });
    // Puts the cursor on the last row that should fit by the metrics. The first line shown is
    // still 0, so curRow equals curLine here; after scrolling it must be curLine less beginLine.
    rec->curLine = rec->winHeightRows - 1;
    rec->curRow = rec->curLine;
    int group = rec->undoGroupId;
    PaintWindow(rec);
    const TextFrame& frame = rec->textFrameTable[0];
    EXPECT_GE(frame.lastPainted, rec->curLine);
    EXPECT_GT(rec->beginLine, 0);
    EXPECT_EQ(rec->curRow, rec->curLine - rec->beginLine);
    // A single pass adds one to undoGroupId, so a larger rise shows that PaintWindow went round
    // again by itself.
    EXPECT_GT(rec->undoGroupId, group + 1) << "more than one pass";
    EXPECT_LE(rec->curLineY + rec->rowHeight[rec->curRow], rec->textHeight);
}

TEST_F(RepaintDriver, VerticalBarOnlyWhenNeeded) {
    Make(300, 120, VYR_VSCROLL);
    // The control is created with a vertical bar, so the first repaint has to take WS_VSCROLL away
    // and the second, with 40 lines, has to bring it back.
    rec->flags |= FLAG_VSCROLL_WHEN_NEEDED;
    SetParagraphs({"short"});
    Repaint();
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL) << "the document fits";
    SetParagraphs(std::vector<std::string>(40, "line"));
    Repaint();
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(RepaintDriver, HtmlModeTellsTheHostOfANewSize) {
    Make();
    rec->htmlMode = 1;
    Repaint();
    EXPECT_TRUE(host.noticesOf({NOTIFY_RESIZED}).empty()) << "same size";
    SetWindowPos(window, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOMOVE);
    // Drops the notices sent while the window was being resized, so the one counted below comes
    // from the repaint.
    host.clear();
    Repaint();
    auto notices = host.noticesOf({NOTIFY_RESIZED});
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(HWND(notices[0].wParam), window);
}

}  // namespace
