// What an object shows: its server's presentation, painted as a picture.

#include <ole2.h>
#include <windows.h>

#include "objects/objects.h"
#include "objects/ole/ole_internal.h"
#include "tests/display/paint_fixture.h"
#include "tests/objects/ole_test_server.h"

namespace {

// Checks the picture a control takes from its server by comparing the font table entry's sizes and
// then the pixels its metafile paints. The object is inserted first and has no metafile until its
// advise sink hears of a view change. SetUp registers the server and allows OLE before the test
// makes the window; TearDown destroys the window while the server and OLE are still there.
class OlePresentationUnit : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(RegisterTestOleServer());
        TestOleServerLog().Clear();
        gDefaultFlags &= ~FLAG_NO_OLE;
    }
    void TearDown() override {
        if (window) {
            VyrSetModify(window, 0);
            DestroyWindow(window);
            window = nullptr;
        }
        UnregisterTestOleServer();
        OleUninitialize();
        PaintTest::TearDown();
    }
};

// The entry's metafile played into a box of the entry's size.
Image PlayPresentation(const FontEntry& e, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // The mapping mode comes first, because MM_TEXT ignores a viewport extent. The metafile sets
    // only its window extent, so this viewport stretches it over the whole bitmap.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportExtEx(dc, width, height, nullptr);
    PlayMetaFile(dc, e.hMeta);
    // GetPixel takes logical coordinates; back in MM_TEXT, x and y are bitmap pixels again.
    SetMapMode(dc, MM_TEXT);
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A COLORREF holds red in its low byte; the image wants 0xRRGGBB, so pure red becomes
            // 0xFF0000.
            COLORREF c = GetPixel(dc, x, y);
            image.pixels.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
        }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return image;
}

TEST_F(OlePresentationUnit, ObjectShowsItsServersMetafile) {
    Make();
    const int id = VyrInsertOleObject(window, "vyrolesrv.exe");
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].hMeta, nullptr) << "pending: nothing to show yet";
    AsAdviseSink(static_cast<OleClientSite*>(rec->fontTable[id].oleSite)->adviseSink)
        ->OnViewChange(DVASPECT_CONTENT, -1);
    const FontEntry& e = rec->fontTable[id];
    ASSERT_NE(e.hMeta, nullptr);
    // 2540 x 1270 hundredths of a millimetre, converted as clipboard metafiles are.
    EXPECT_EQ(e.origWidth, 2540 * rec->screenResX / 2500);
    // With both resolutions at 96 the integer divisions give 97 by 48, so at least 4423 of the
    // 4656 pixels must be red.
    EXPECT_EQ(e.origHeight, 1270 * rec->screenResY / 2500);
    EXPECT_EQ(e.height, MulDiv(e.pictHeight, rec->resY, 72));
    const Image shown = PlayPresentation(e, e.origWidth, e.origHeight);
    const uint32_t red = 0xFF0000;
    const int all = e.origWidth * e.origHeight;
    EXPECT_GE(shown.count(red, 0, 0, e.origWidth, e.origHeight), all * 95 / 100);
}

}  // namespace
