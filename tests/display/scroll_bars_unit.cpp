// The scroll bars on their 0..1000 scale, the thumb that moves the view, and
// client pixels in twips.
#include "tests/display/paint_fixture.h"

namespace {

class ScrollBars : public PaintTest {
protected:
    // Reads the bar as Windows holds it, so a test can compare it with the record. GetScrollInfo
    // fails unless cbSize is set first, and the zeroed structure then gives nMax 0, which the
    // range checks catch.
    SCROLLINFO Bar(int bar) {
        SCROLLINFO si = {};
        si.cbSize = sizeof si;
        si.fMask = SIF_ALL;
        GetScrollInfo(window, bar, &si);
        return si;
    }
};

TEST_F(ScrollBars, VerticalPositionFollowsTheFirstLine) {
    Make(300, 120, VYR_VSCROLL);
    SetParagraphs(std::vector<std::string>(100, "line"));
    ASSERT_EQ(rec->totalLines, 100);
    struct Case {
        int beginLine;
        int position;
    } cases[] = {{0, 0}, {50, 500}, {99, 1000}, {25, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.beginLine);
        rec->beginLine = rec->curLine = c.beginLine;
        rec->curRow = 0;
        SetScrollBars(rec);
        SCROLLINFO si = Bar(SB_VERT);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, 1000);
        EXPECT_EQ(si.nPos, c.position);
        EXPECT_EQ(rec->vScrollPos, c.position);
    }
    // Millions of lines: the products need more than 32 bits.
    rec->beginLine = 3000000;
    rec->totalLines = 4000000;
    SetScrollBars(rec);
    EXPECT_EQ(rec->vScrollPos, 750);
    rec->totalLines = 100;
    rec->beginLine = 0;
}

TEST_F(ScrollBars, ThumbMovesTheViewAndAtTheBottomShowsTheLastLineFirst) {
    Make(300, 120, VYR_VSCROLL);
    SetParagraphs(std::vector<std::string>(100, "line"));
    VScrollThumbTrack(rec, MAKEWPARAM(SB_THUMBPOSITION, 500), 0);
    EXPECT_EQ(rec->curLine, 50);
    EXPECT_LE(rec->beginLine, 50);
    EXPECT_GE(rec->textFrameTable[0].lastPainted, 50);
    // A repaint would start a new undo group, so an unchanged id shows that none took place.
    int group = rec->undoGroupId;
    VScrollThumbTrack(rec, MAKEWPARAM(SB_THUMBPOSITION, rec->vScrollPos), 0);
    EXPECT_EQ(rec->undoGroupId, group) << "the same position: no repaint";
    VScrollThumbTrack(rec, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
    EXPECT_EQ(rec->curLine, 99);
    EXPECT_EQ(rec->beginLine, 99);
    EXPECT_EQ(Bar(SB_VERT).nPos, 1000);
}

TEST_F(ScrollBars, HorizontalBarOfTextModeFollowsTheLongestLine) {
    CreateParams p = ChildParams(0);
    p.createWidth = 200;
    p.createHeight = 100;
    p.windowStyle = WS_CHILD | WS_VISIBLE | VYR_HSCROLL;
    p.showHorzScrollBar = 1;
    window = Create(p);
    ASSERT_NE(window, nullptr);
    rec = Record(window);
    SetLines({"short", std::string(80, 'w')});
    Repaint();
    int longest = GetLineWidth(rec, 1, 1, 1);
    ASSERT_GT(longest, rec->textWidth);
    // The position is winOrgX's share of the hidden width, longest - textWidth, so half of it
    // gives 500. Integer division may miss by a little, hence the tolerance of 2.
    struct Case {
        int winOrgX;
        int position;
    } cases[] = {{0, 0}, {longest - rec->textWidth, 1000}, {(longest - rec->textWidth) / 2, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.winOrgX);
        rec->winOrgX = c.winOrgX;
        SetScrollBars(rec);
        EXPECT_NEAR(Bar(SB_HORZ).nPos, c.position, 2);
        EXPECT_EQ(rec->hThumbSize, 0);
    }
    rec->winOrgX = 0;
}

TEST_F(ScrollBars, ShowingTheSameStateDoesNothing) {
    Make(300, 120, VYR_VSCROLL);
    ASSERT_EQ(rec->showVertScrollBar, 1);
    rec->textWidth = -7;  // a layout pass would put it right
    ShowVScrollBar(rec, 1);
    EXPECT_EQ(rec->textWidth, -7);
    // A real change removes the style bit and lays the text out again, which replaces the -7.
    ShowVScrollBar(rec, 0);
    EXPECT_FALSE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL);
    EXPECT_GT(rec->textWidth, 0);
    ShowVScrollBar(rec, 1);
    EXPECT_TRUE(GetWindowLongA(window, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(Bar(SB_VERT).nMax, 1000);
}

TEST_F(ScrollBars, ClientPixelsInTwips) {
    Make();
    // The ruler pushes the text down, so the vertical cases also prove that the top offset is
    // subtracted.
    rec->showRuler = 1;
    Repaint();
    const int left = rec->textRect.left, top = rec->textRect.top;
    ASSERT_GT(top, 0);
    // At 96 pixels per inch a pixel is 15 twips. Horizontally the result is (x - left + winOrgX) *
    // 15, so 48 pixels of scrolling at the left edge give 720.
    struct Case {
        int x, y, winOrgX;
        int twipsX, twipsY;
    } cases[] = {{left, top, 0, 0, 0}, {left + 96, top + 48, 0, 1440, 720}, {left, top, 48, 720, 0}};
    for (const auto& c : cases) {
        rec->winOrgX = c.winOrgX;
        int tx = -1, ty = -1;
        EXPECT_EQ(VyrScrToTwipsX(window, c.x, &tx), 1);
        EXPECT_EQ(VyrScrToTwipsY(window, c.y, &ty), 1);
        EXPECT_EQ(tx, c.twipsX);
        EXPECT_EQ(ty, c.twipsY);
    }
    rec->winOrgX = 0;
    EXPECT_EQ(VyrScrToTwipsX(window, 10, nullptr), 0) << "no place for the result";
    EXPECT_EQ(VyrScrToTwipsY(window, 10, nullptr), 0);
}

}  // namespace
