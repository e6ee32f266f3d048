// Print view on the test queue: every format has its twin on the reference
// printer.  The host's default printer is process-wide, so the case runs in a
// process of its own.
#include "print/print.h"
#include "tests/format/font_fixture.h"

namespace {

class FontPrinterIsolated : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        gDefaultFlags &= ~FLAG_NO_PRINTER_LOOKUP;
        strcpy(gDefPrinterDevice, "VyrPostScript");
        strcpy(gDefPrinterDriver, "wineps.drv");
        strcpy(gDefPrinterPort, "CUPS:VyrPostScript");
    }
    void TearDown() override {
        gDefPrinterDevice[0] = gDefPrinterDriver[0] = gDefPrinterPort[0] = '\0';
        UnitControlTest::TearDown();
    }
};

TEST_F(FontPrinterIsolated, EveryFormatHasItsTwinOnThePrinter) {
    CreateParams p = ChildParams();
    p.printView = 1;
    HWND window = Create(p);
    ASSERT_NE(window, nullptr);
    InstanceRecord* rec = Record(window);
    ASSERT_NE(rec->hdcPrinter, nullptr);
    ASSERT_NE(rec->hdcPrinter, rec->hdcWindow) << "the queue is there";

    int id = VyrCreateFont(window, -1, 0, "Arial", 12, CSTYLE_BOLD, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
    const FontDeviceMetrics& d = rec->fontDevTable[id];
    ASSERT_NE(d.hFont, nullptr);
    LOGFONTA twin = DescriptionOf(d.hFont);
    EXPECT_EQ(twin.lfHeight, -MulDiv(12, GetDeviceCaps(rec->hdcPrinter, LOGPIXELSY), 72));
    EXPECT_EQ(twin.lfWeight, FW_BOLD);

    HGDIOBJ old = SelectObject(rec->hdcPrinter, d.hFont);
    TEXTMETRICA tm = {};
    GetTextMetricsA(rec->hdcPrinter, &tm);
    INT widths[FONT_WIDTHS];
    ASSERT_TRUE(GetCharWidth32A(rec->hdcPrinter, 0, FONT_WIDTHS - 1, widths));
    SelectObject(rec->hdcPrinter, old);
    EXPECT_EQ(d.height, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(d.ascent, tm.tmAscent);
    for (int c = 'A'; c <= 'z'; ++c) ASSERT_EQ(d.widths[c], widths[c] - tm.tmOverhang) << c;
    EXPECT_EQ(GetFontCharWidth(rec, id, 0, 'W', 0), d.widths['W']);

    // The screen font follows the printer font: by its cell height when the
    // printer font is a raster font, else by points.
    LOGFONTA screen = DescriptionOf(e.hFont);
    if (rec->printerFontScalable) {
        EXPECT_EQ(rec->printerFontHeight, 0);
        EXPECT_EQ(screen.lfHeight, -MulDiv(12, GetDeviceCaps(rec->hdcWindow, LOGPIXELSY), 72));
    } else {
        EXPECT_EQ(rec->printerFontHeight, tm.tmHeight);
        EXPECT_EQ(screen.lfHeight, MulDiv(tm.tmHeight, rec->resY, rec->printerResY) + 1);
    }
    EXPECT_EQ(screen.lfPitchAndFamily, rec->printerPitchFamily < 16 ? e.family : rec->printerPitchFamily);

    HandleCounts before = LiveHandles();
    CloseVyr(window, 1);
    EXPECT_LT(LiveHandles().gdi, before.gdi);
    EXPECT_EQ(gFontCache, nullptr);
}

}  // namespace
