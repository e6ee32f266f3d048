// Background pictures, framed pictures and the border-margin strips.
#include <vector>

#include "foundation/flags.h"
#include "objects/objects.h"
#include "tests/display/paint_fixture.h"

namespace {

// Draws pictures and border strips through a real control and compares single pixels of the result
// with expected colours. Picture tests build a one-colour bitmap with NewDib, which notes the id
// in made so that TearDown can release it. Pixels are read back from the buffer or the screen as
// an Image, and At converts text coordinates to image coordinates. Make() has to come first in a
// test, because the helpers work on rec.
constexpr uint32_t RED = 0xFF0000;

class Backgrounds : public PaintTest {
protected:
    void TearDown() override {
        if (rec) {
            // The background reference is cleared first, so that the record no longer names a
            // picture whose slot is being released. The base TearDown follows last, as the
            // releases still need rec.
            rec->bkPictId = 0;
            for (int id : made) ReleaseFontEntry(rec, id);
        }
        PaintTest::TearDown();
    }
    // A 24-bit DIB picture of one colour, shown at its own size.
    int NewDib(int width, int height, COLORREF colour) {
        int id = AllocFontSlot(rec);
        EXPECT_GT(id, 0);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictKind = PICT_DIB;
        e.origWidth = width;
        e.origHeight = height;
        // DIB rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and takes
        // 32, so 8 rows make an imageSize of 256.
        int stride = (width * 3 + 3) & ~3;
        // 40 bytes is the size of a BITMAPINFOHEADER; a 24-bit DIB needs no colour table after it.
        e.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(e.hInfo));
        h->biSize = 40, h->biWidth = width, h->biHeight = height, h->biPlanes = 1, h->biBitCount = 24;
        GlobalUnlock(e.hInfo);
        e.infoSize = 40;
        e.imageSize = stride * height;
        e.hImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(e.imageSize));
        auto* bits = static_cast<uint8_t*>(GlobalLock(e.hImage));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // 24-bit DIB pixels are stored blue, green, red. A positive biHeight means the
                // rows run bottom up, which makes no difference here because every pixel has the
                // same colour.
                bits[y * stride + x * 3] = GetBValue(colour);
                bits[y * stride + x * 3 + 1] = GetGValue(colour);
                bits[y * stride + x * 3 + 2] = GetRValue(colour);
            }
        GlobalUnlock(e.hImage);
        // The height goes before the width, the reverse of this function's own parameters.
        SetPictCharMetrics(rec, id, height, width, 0);
        made.push_back(id);
        return id;
    }
    uint32_t At(const Image& im, int x, int y) const {
        // x and y count from the origin of the scrolled text: with textRect.left 12 and winOrgX 0,
        // x = 5 reads image column 17.
        return im.at(rec->textRect.left + x - rec->winOrgX, rec->textRect.top + y - rec->winOrgY);
    }
    std::vector<int> made;
};

TEST_F(Backgrounds, StretchedTiledOrPlacedOnce) {
    Make();
    int id = NewDib(10, 8, RGB(255, 0, 0));
    HDC buffer = VyrGetBufferDC(window);
    // With a 10 by 8 picture, (15, 3) and (5, 12) both lie outside the first copy. Style 2 repeats
    // the picture and style 1 stretches it, so both points are red; style 0 places it once and
    // leaves them out.
    struct Case {
        int style;
        bool secondTile;  // (15, 3): the second tile of the first row
        bool belowFirst;  // (5, 12): the first tile of the second row
    } cases[] = {{2, true, true}, {0, false, false}, {1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        rec->bkPictId = id;
        rec->bkPictStyle = c.style;
        // Style 1 takes the size of the text area. The other branch sets 8 by 10 again each time,
        // so a case does not depend on the one before it.
        if (c.style == 1) SetPictCharMetrics(rec, id, rec->textHeight, rec->textWidth, 0);
        else SetPictCharMetrics(rec, id, 8, 10, 0);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        RECT view = {rec->winOrgX, rec->winOrgY, rec->winOrgX + rec->textWidth, rec->winOrgY + rec->textHeight};
        // Blue is neither the picture's colour nor the background's, so a pixel the call failed to
        // paint cannot pass as red or white.
        FillRect(buffer, &view, blue);
        DeleteObject(blue);
        uint32_t savedFlags = rec->flags;
        EXPECT_EQ(DrawBackgroundPicture(rec, buffer), 1);
        EXPECT_EQ(rec->flags, savedFlags) << "the tiles' palette switch is put back";
        Image im = Buffer();
        EXPECT_EQ(At(im, 5, 3), RED);
        EXPECT_EQ(At(im, 15, 3) == RED, c.secondTile);
        EXPECT_EQ(At(im, 5, 12) == RED, c.belowFirst);
        if (c.style == 0) EXPECT_EQ(At(im, 15, 3), WHITE) << "the rest of the text area takes the background";
        SaveOnFailure("background", im);
    }
    rec->bkPictId = 0;
    EXPECT_EQ(DrawBackgroundPicture(rec, buffer), 1) << "nothing without a picture";
}

TEST_F(Backgrounds, TheSegmentCacheKeepsTheBackgroundOnce) {
    Make();
    int id = NewDib(10, 8, RGB(255, 0, 0));
    rec->bkPictId = id;
    rec->bkPictStyle = 2;
    // Without a cached bitmap the first ClearSegmentCache has to build one. The second call must
    // then leave the same handle in place.
    if (rec->hBkPictureCache) DeleteObject(rec->hBkPictureCache);
    rec->hBkPictureCache = nullptr;
    ClearSegmentCache(rec, 1);
    ASSERT_NE(rec->hBkPictureCache, nullptr);
    BITMAP bm = {};
    GetObject(rec->hBkPictureCache, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, rec->textWidth);
    EXPECT_EQ(bm.bmHeight, rec->textHeight);
    HBITMAP kept = rec->hBkPictureCache;
    ClearSegmentCache(rec, 1);
    EXPECT_EQ(rec->hBkPictureCache, kept) << "kept, not drawn again";
    EXPECT_EQ(rec->paintFlag, PAINT_ALL);
}

TEST_F(Backgrounds, AFramedPictureIsDrawnWholeByItsFrame) {
    Make();
    int id = NewDib(10, 8, RGB(255, 0, 0));
    FontEntry& e = rec->fontTable[id];
    e.frameType = PICT_FRAME_LEFT;
    e.pictWidth = 30;   // points: 40 pixels
    e.pictHeight = 15;  // 20 pixels
    rec->pageMode = 1;
    // The character in the text is given a size of 1 by 1, far from the drawn 40 by 20. Its height
    // is noted to show that drawing the frame does not leave the full size behind.
    SetPictCharMetrics(rec, id, 1, 1, 1);
    const int anchorHeight = e.height;
    ParaFrame& pf = rec->paraFrameTable[1];
    ParaFrame savedPf = pf;
    pf = {};
    pf.inUse = 1;
    pf.pictId = id;
    TextFrame& f = rec->textFrameTable[0];
    TextFrame savedFrame = f;
    // The picture starts at x = 20 + 5 = 25 and y = 10 + 4 = 14, so its last pixel is (64, 33). x
    // = 66 is past its right edge, and x = 22 lies in the left space.
    f.x = 20, f.y = 10, f.width = 60, f.height = 40;
    f.spaceLeft = 5, f.spaceTop = 4, f.spaceRight = 5, f.spaceBottom = 4;
    f.paraFrame = 1;
    f.flags = TFRAME_PICTURE;
    HDC buffer = VyrGetBufferDC(window);
    DrawPictureFrame(rec, buffer, 0);
    Image im = Buffer();
    EXPECT_EQ(At(im, 26, 15), RED) << "inside the frame's spaces";
    EXPECT_EQ(At(im, 25 + 39, 14 + 19), RED) << "at its point size";
    EXPECT_NE(At(im, 25 + 41, 15), RED);
    EXPECT_EQ(At(im, 22, 15), WHITE) << "the frame is cleared around it";
    EXPECT_EQ(e.frameSlot, 0);
    EXPECT_FALSE(rec->paintState & PSTATE_FRAME_PICTURE);
    EXPECT_EQ(e.height, anchorHeight) << "the text keeps its anchor";
    SaveOnFailure("framed_picture", im);
    f = savedFrame;
    pf = savedPf;
    rec->pageMode = 0;
}

// At 200 % a strip measured at the zoomed resolution would reach 5 pixels
// into the ruler above the text.
TEST_F(Backgrounds, BorderStripsAreSeventyFiveTwipsOfTheScreenAtAnyZoom) {
    Make();
    rec->borderMargin = 1;
    rec->showRuler = 1;
    ComputeWindowLayout(rec);
    // At 96 dpi this is 75 * 96 / 1440 = 5 pixels; at the doubled resolution set below it would be
    // 10.
    int m = MulDiv(75, rec->screenResY, 1440);
    // Even a strip of double height must fit above the text, otherwise the probe just above the
    // correct strip would prove nothing.
    ASSERT_GE(rec->textRect.top, 2 * m + 1);
    FillScreen(RGB(0, 0, 0));
    int savedResX = rec->resX, savedResY = rec->resY;
    rec->resX = rec->resY = 2 * rec->screenResX;
    rec->borderStripsDirty = 0x4;
    PaintBorderMargins(rec);
    rec->resX = savedResX, rec->resY = savedResY;
    Image im = Screen();
    int x = rec->textRect.left + 20;
    EXPECT_EQ(im.at(x, rec->textRect.top - 1), WHITE);
    EXPECT_EQ(im.at(x, rec->textRect.top - m), WHITE);
    EXPECT_NE(im.at(x, rec->textRect.top - m - 1), WHITE) << "the ruler is left alone";
    SaveOnFailure("border_strips", im);
    rec->showRuler = 0;
    rec->borderMargin = 0;
    ComputeWindowLayout(rec);
}

}  // namespace
