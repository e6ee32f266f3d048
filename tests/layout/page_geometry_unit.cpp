/*
 * Checks how page mode turns lines into screen positions, and points back into lines, columns,
 * pages and scroll offsets. The frames, paragraph frames and pages are written by hand into arrays
 * of the fixture, so the expected pixels follow from those numbers and no pagination run is
 * needed. Tests add frames behind the two from SetUp or overwrite them, then call the lookup they
 * check. Some lookups also write to the shared record, for example curPage, winOrgY and curLineY,
 * so the order of calls within a test matters.
 */
#include "tests/layout/wrap_fixture.h"

// Page mode: lines 0..5 in two body frames, 16 screen pixels each (100 at
// 600 dpi).

namespace {

class PageGeometryTest : public TestDoc {
protected:
    void SetUp() override {
        TestDoc::SetUp();
        rec->printView = rec->pageMode = 1;
        SetParagraphs(std::vector<std::string>(12, "abc"));
        for (int i = 0; i < rec->totalLines; ++i) LineAt(rec, i)->height = 100;
        rec->textFrameTable = frames_;
        rec->maxTextFrames = 7;
        rec->paraFrameTable = paraFrames_;
        rec->paraFrameCount = 3;
        AddFrame(0, 2, 0, 50, 4);
        AddFrame(3, 5, 0, 200, 0);
        SetFlowStandIn(0, -1, 0, 0, 0);
    }
    void TearDown() override {
        SetFlowStandIn(0, -1, 0, 0, 0);
        // The tables are arrays inside the fixture, so the record has to drop them before the base
        // class tears it down.
        rec->textFrameTable = nullptr;
        rec->paraFrameTable = nullptr;
        TestDoc::TearDown();
    }
    TextFrame& AddFrame(int first, int last, int x, int y, int spaceTop) {
        // Takes and counts the next entry in one step: the frames from SetUp are 0 and 1, and the
        // first one a test adds is 2.
        TextFrame& f = frames_[rec->totalTextFrames++];
        f = {};
        f.firstLine = first, f.lastLine = last;
        f.x = x, f.y = y, f.width = 400, f.height = 100;
        f.spaceTop = spaceTop;
        return f;
    }
    TextFrame frames_[8] = {};
    ParaFrame paraFrames_[3] = {};
    PageInfo pages_[4] = {};
};

TEST_F(PageGeometryTest, LineTopsInTheirFrames) {
    EXPECT_EQ(GetLineY(rec, 0), 54);
    EXPECT_EQ(GetLineY(rec, 2), 54 + 32);
    EXPECT_EQ(GetLineY(rec, 4), 216);
    EXPECT_EQ(LineToPixY(rec, 4), 216);
    EXPECT_EQ(GetLineY(rec, 8), 0) << "in no frame";
    // A frame skip of 60 layout units (10 px) pushes its line and those below.
    SetFlowStandIn(1, 1, 0, 0, 60);
    // 60 * 96 / 600 is 9.6, which counts as 10 pixels.
    EXPECT_EQ(GetLineY(rec, 1), 54 + 16 + 10);
    EXPECT_EQ(GetLineY(rec, 2), 54 + 16 + 26);
}

TEST_F(PageGeometryTest, HeaderDelimiterStandsAtItsText) {
    paras_[1].flags = PFLAG_HEADER;
    rec->paraCount = 2;
    LineAt(rec, 3)->flags = LFLAG_HEADER;
    LineAt(rec, 4)->para = 1;
    EXPECT_EQ(GetLineY(rec, 3), GetLineY(rec, 4));
    LineAt(rec, 5)->flags = LFLAG_HEADER;  // the closing one: after the text before it
    EXPECT_EQ(GetLineY(rec, 5), GetLineY(rec, 4));
}

TEST_F(PageGeometryTest, LineUnderAPoint) {
    // For y 220 the point is 20 pixels into the frame at 200; 20 / 16 = 1, so the line is 3 + 1.
    // For y 280 the quotient is 5, more than the frame's three lines, and its last line is taken.
    struct Case {
        const char* name;
        int x, y, line;
    } cases[] = {
        {"in a frame", 10, 200 + 20, 4},
        {"first line below the top space", 10, 55, 0},
        {"right of every frame, at its height", 900, 75, 1},
        {"below the last line of a frame", 10, 280, 5},
        {"above every frame: the nearest frame's first line", 10, 0, 0},
        {"far below: the nearest frame's last line", 10, 900, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(PixToLine(rec, c.x, c.y), c.line) << c.name;
    AllocLineInfo(rec, 5)->flags = LINFO_ROW_END;  // a row end is no line to land on
    EXPECT_EQ(PixToLine(rec, 10, 290), 4);
    // With no frame to search, the current line comes back.
    rec->totalTextFrames = 0;
    rec->curLine = 7;
    EXPECT_EQ(PixToLine(rec, 10, 10), 7);
}

TEST_F(PageGeometryTest, ParagraphFramesAreHitFirst) {
    rec->pageHasPictFrames = 1;
    paraFrames_[1].pictId = 1;
    paraFrames_[2].flags = PFRAME_RECT;
    TextFrame& picture = AddFrame(7, 7, 300, 60, 0);
    picture.width = picture.height = 50;
    picture.paraFrame = 1;
    picture.flags = TFRAME_PICTURE;
    TextFrame& box = AddFrame(8, 9, 100, 300, 0);
    box.width = 200;
    box.paraFrame = 2;
    // The grab margin of a rectangle is 2 px at 96 dpi.
    struct Case {
        const char* name;
        int x, y, line;
    } cases[] = {
        {"framed picture", 310, 70, 7},
        {"on the rectangle's outline", 98, 350, 9},
        {"on its top edge", 150, 301, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(PixToLine(rec, c.x, c.y), c.line) << c.name;
    EXPECT_NE(PixToLine(rec, 200, 350), 8) << "inside the rectangle";
    EXPECT_NE(PixToLine(rec, 200, 350), 9) << "inside the rectangle";
    rec->paintState |= PSTATE_NO_FRAME_GRAB_MARGIN;
    EXPECT_NE(PixToLine(rec, 98, 350), 9);
}

TEST_F(PageGeometryTest, ColumnOfAFramedPicture) {
    fonts_[1] = fonts_[0];
    fonts_[1].style = CSTYLE_PICTURE;
    fonts_[1].frameType = 1;
    rec->totalFonts = 2;
    std::vector<uint16_t> ids = {0, 0, 1, 0};
    ASSERT_EQ(PutLineChars(rec, 7, 0, 4, nullptr, nullptr, ids.data(), nullptr), 1);
    rec->pageHasPictFrames = 1;
    paraFrames_[1].pictId = 1;
    TextFrame& picture = AddFrame(7, 7, 300, 60, 0);
    picture.width = picture.height = 50;
    picture.paraFrame = 1;
    picture.flags = TFRAME_PICTURE;
    EXPECT_EQ(PixToColEx(rec, 310, 70, 7), 2);
    EXPECT_EQ(PixToColEx(rec, 0, 70, 7), PixToCol(rec, 0, 7)) << "outside the picture";
    fonts_[1].frameType = 0;  // an inline picture has no frame to hit
    EXPECT_EQ(PixToColEx(rec, 310, 70, 7), PixToCol(rec, 310, 7));
}

TEST_F(PageGeometryTest, ScrollLineIntoView) {
    frames_[0] = {};
    frames_[0].firstLine = 0, frames_[0].lastLine = 11, frames_[0].height = 1000;
    rec->totalTextFrames = 1;
    rec->textHeight = 100;
    struct Case {
        const char* name;
        int curLineY, line;
        int winOrgY, lineY;
    } cases[] = {
        {"kept at its window y", 40, 10, 160 - 40, 40},
        {"lowered so that it fits", 95, 10, 160 - 84, 84},
        {"not above the window", -5, 10, 160, 0},
        {"not below its own top", 40, 1, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->curLineY = c.curLineY;
        // No case expects 7, so an origin that was not written shows up.
        rec->winOrgY = 7;
        rec->forceRulerUpdate = 0;
        ScrollLineIntoView(rec, c.line);
        EXPECT_EQ(rec->winOrgY, c.winOrgY);
        EXPECT_EQ(rec->curLineY, c.lineY);
        EXPECT_EQ(rec->forceRulerUpdate, 1) << "the view origin was applied";
    }
    rec->winOrgY = 7;
    ScrollLineIntoView(rec, 30);  // in no frame
    EXPECT_EQ(rec->winOrgY, 7);
}

TEST_F(PageGeometryTest, PageOfALine) {
    pages_[1].firstLine = 4;
    pages_[2].firstLine = 8;
    rec->pageTable = pages_;
    rec->pageCount = 3;
    EXPECT_EQ(GetLinePage(rec, 5), 1);
    // The lookup also moves curPage to the page it found.
    EXPECT_EQ(rec->curPage, 1);
    EXPECT_EQ(GetLinePage(rec, 50), 2) << "beyond the document: the last page";
    EXPECT_EQ(rec->curPage, 2);
    // A shown header stays on the page it is seen on.
    paras_[1].flags = PFLAG_HEADER;
    rec->paraCount = 2;
    LineAt(rec, 3)->para = 1;
    rec->showHdrFtr = 1;
    rec->curPage = 0;
    EXPECT_EQ(GetLinePage(rec, 3), 0);
    rec->showHdrFtr = 0;
    EXPECT_EQ(GetLinePage(rec, 3), 0);
    EXPECT_EQ(GetLinePage(rec, 9), 2);
}

// A header is shown on both pages of the set: the current page picks its frame.
TEST_F(PageGeometryTest, HeaderFrameOfTheCurrentPage) {
    paras_[1].flags = PFLAG_HEADER;
    rec->paraCount = 2;
    LineAt(rec, 9)->para = 1;
    // These become frames 2 and 3. With a first page 600 high, y 10 lies on page 4 and y 610 on
    // page 5.
    AddFrame(9, 9, 0, 10, 0);
    AddFrame(9, 9, 0, 610, 0);
    rec->firstPageHeight = 600;
    rec->firstShownPage = 4;
    rec->curPage = 4;
    EXPECT_EQ(GetLineFrame(rec, 9), 2);
    rec->curPage = 5;
    EXPECT_EQ(GetLineFrame(rec, 9), 3);
    LineAt(rec, 9)->para = 0;  // a body line: the first frame that holds it
    EXPECT_EQ(GetLineFrame(rec, 9), 2);
}

}  // namespace
