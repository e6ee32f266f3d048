// Painting straight into the window, segments already on screen in the same
// state are not drawn again.  Text output is counted through the seam.
#include "tests/display/paint_fixture.h"

namespace {

int gTextOuts = 0;
// Has the signature of ExtTextOutA and passes each call on, so the screen still shows real output.
// Calls without characters draw no text and are not counted.
BOOL WINAPI CountingTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                            const INT* dx) {
    if (count > 0) ++gTextOuts;
    return ExtTextOutA(dc, x, y, options, rect, text, count, dx);
}

class SegmentCache : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        gTextOut = CountingTextOut;
        gTextOuts = 0;
    }
    // gTextOut is global and outlives the fixture, so the real function goes back before the base
    // class tears down.
    void TearDown() override {
        gTextOut = ExtTextOutA;
        PaintTest::TearDown();
    }
    // A failed ASSERT in here leaves just this helper; the calling test runs on with the failure
    // recorded.
    void MakeDirect() {
        Make();
        VyrSetFlags(window, 0, FLAG_OFFSCREEN_PAINT);
        SetParagraphs({"Cached row", "Another row"});
        Repaint();
        ASSERT_EQ(rec->hdcBuffer, nullptr) << "the layout drops the buffer";
    }
    void PaintRow(int line) {
        rec->curLine = rec->curRow = line;
        rec->paintFlag = PAINT_ROW;
        gTextOuts = 0;
        PaintWindow(rec);
    }
};

TEST_F(SegmentCache, UnchangedRowIsNotDrawnAgain) {
    MakeDirect();
    EXPECT_GT(rec->segmentCount, 0);
    PaintRow(0);
    EXPECT_EQ(gTextOuts, 0) << "the row's text is already on screen";
    // The text stays the same, so the one new draw comes from the shading being part of the
    // compared state. The pass after it finds the new state recorded and draws nothing.
    SetPara(0, [](ParaFormat& p) { p.shading = 2000; });
    PaintRow(0);
    EXPECT_EQ(gTextOuts, 1) << "another shading is drawn again";
    PaintRow(0);
    EXPECT_EQ(gTextOuts, 0);
    Image screen = Screen();
    EXPECT_NE(screen.at(rec->textWidth - 5, rec->rowTop[0] + 1), WHITE) << "the shaded row stays on screen";
    SaveOnFailure("cache-row", screen);
}

TEST_F(SegmentCache, BufferedPaintingCollectsOnlyTheDirtyArea) {
    Make();
    SetParagraphs({"Buffered"});
    Repaint();
    EXPECT_EQ(rec->segmentCount, 0) << "the cache is bypassed";
    PaintRow(0);
    EXPECT_EQ(gTextOuts, 1);
    EXPECT_EQ(rec->dirtyRect.top, rec->rowTop[0]);
    EXPECT_GE(rec->dirtyRect.right, rec->textWidth);
}

// After the view moved the cache works only while the document holds a control window.
TEST_F(SegmentCache, MovedViewNeedsAControlWindow) {
    MakeDirect();
    ClearSegmentCache(rec, 0);
    rec->backgroundPictureInUse = 0;
    PaintRow(0);
    EXPECT_EQ(rec->segmentCount, 0);
    EXPECT_EQ(rec->backgroundPictureInUse, 1) << "set again at the end of the pass";

    int id = AllocFontSlot(rec);
    ASSERT_GT(id, 0);
    FontEntry& control = rec->fontTable[id];
    control.inUse = 1;
    control.style = CSTYLE_PICTURE;
    control.pictKind = PICT_CONTROL;
    control.hControl = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    // The new slot has to lie below totalFonts to count as part of the table.
    if (id >= rec->totalFonts) rec->totalFonts = id + 1;
    // The pass above set this back to 1, so it is cleared again to make the control the one
    // difference from the first attempt.
    rec->backgroundPictureInUse = 0;
    PaintRow(0);
    EXPECT_GT(rec->segmentCount, 0);

    // An entry of the control that reached past the right edge marks that strip.
    ClearSegmentCache(rec, 0);
    rec->paintFontId = id;
    // Starts 5 pixels inside the right edge and ends 20 beyond it, so freeing the entry has to set
    // the bit for the right strip, 0x2. The control is shown first so that hiding it can be
    // observed.
    RECT past = {rec->textWidth - 5, 0, rec->textWidth + 20, 10};
    ShowWindow(control.hControl, SW_SHOW);
    EXPECT_EQ(CacheTextSegment(rec, past.left, 0, past, 1, "_"), 0);
    ASSERT_EQ(rec->segmentCount, 1);
    rec->borderStripsDirty = 0;
    FreeSegmentCacheEntry(rec, 0, 0);
    EXPECT_EQ(rec->borderStripsDirty, 0x2u);
    EXPECT_FALSE(IsWindowVisible(control.hControl));
    FreeSegmentCacheEntry(rec, 7, 1);  // out of range: ignored
    rec->paintFontId = 0;
}

TEST_F(SegmentCache, HoldsAtMostAHundredSegments) {
    MakeDirect();
    ClearSegmentCache(rec, 0);
    ++rec->paintPassCount;
    // The areas are 2 pixels wide at steps of 3, so none overlaps another. The last one, i = 100,
    // spans 300 to 302 and is the one probed below.
    for (int i = 0; i < 101; ++i) {
        RECT r = {i * 3, 0, i * 3 + 2, 10};
        EXPECT_EQ(CacheTextSegment(rec, r.left, 0, r, 1, "a"), 0) << i;
    }
    EXPECT_EQ(rec->segmentCount, 100);
    EXPECT_EQ(rec->segmentCapacity, 100);
    RECT first = {0, 0, 2, 10}, last = {300, 0, 302, 10};
    // A result of 1 means the segment is already on screen and can be skipped, 0 that the caller
    // has to draw it.
    EXPECT_EQ(CacheTextSegment(rec, 0, 0, first, 1, "a"), 1) << "recorded";
    EXPECT_EQ(CacheTextSegment(rec, 300, 0, last, 1, "a"), 0) << "the 101st was drawn, not recorded";
    RECT empty = {5, 5, 5, 9};
    EXPECT_EQ(CacheTextSegment(rec, 5, 5, empty, 0, nullptr), 1) << "an empty area draws nothing";
}

}  // namespace
