// Character widths: read from the font or measured, with character spacing
// and the control's marks; print view, hidden text and double-byte widths.
#include <algorithm>
#include <vector>

#include "tests/format/font_fixture.h"

namespace {

using CharWidthsUnit = FontUnitTest;

// The expected widths are read from the same device with the same font handle, so the test holds
// whatever fonts the system supplies.
TEST_F(CharWidthsUnit, WidthsAreTheFontsLessItsOverhang) {
    for (uint32_t style : {0u, CSTYLE_BOLD | CSTYLE_ITALIC}) {
        SCOPED_TRACE(style);
        int id = NewFont("Arial", 12, style);
        const FontEntry& e = rec->fontTable[id];
        HGDIOBJ old = SelectObject(rec->hdcWindow, e.hFont);
        TEXTMETRICA tm = {};
        GetTextMetricsA(rec->hdcWindow, &tm);
        INT expected[FONT_WIDTHS];
        ASSERT_TRUE(GetCharWidth32A(rec->hdcWindow, 0, FONT_WIDTHS - 1, expected));
        // The previous font goes back into the device context, since a font that is still selected
        // there cannot be properly deleted later.
        SelectObject(rec->hdcWindow, old);
        // The comparison starts at 32 because some codes below it are the control's own marks,
        // whose widths come from other glyphs.
        for (int c = 32; c < FONT_WIDTHS; ++c) ASSERT_EQ(e.widths[c], expected[c] - tm.tmOverhang) << c;
        EXPECT_EQ(e.widths[0], 0);
        EXPECT_EQ(GetFontCharWidth(rec, id, 1, 'W', 0), e.widths['W']);
        // An overhang of one pixel does not count; the flag is set from two pixels up.
        EXPECT_EQ((e.flags & FONT_FLAG_OVERHANG) != 0, tm.tmOverhang >= 2);
    }
}

TEST_F(CharWidthsUnit, MarksTakeTheWidthsOfTheirGlyphs) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.overhang = 0;
    // Adding 1000 to the code lets each width tell which glyph it came from: 1182 can only be
    // glyph 182.
    fake.widthOf = [](int c) { return c + 1000; };
    struct Case {
        int showParaMarks, printing;
        // The optional hyphen has a width only while marks are shown and nothing is printing; in
        // the other three combinations it must take no room.
        int optionalHyphen;
    } cases[] = {{0, 0, 0}, {1, 0, 172 + 1000}, {1, 1, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showParaMarks * 10 + c.printing);
        rec->showParaMarks = c.showParaMarks;
        rec->printing = c.printing;
        // The font is made after the two settings are changed, because the widths are worked out
        // when the font is created.
        const FontEntry& e = rec->fontTable[NewFont("Arial", 10)];
        EXPECT_EQ(e.widths[0], 0);
        EXPECT_EQ(e.widths[CHAR_PARA], 182 + 1000);
        EXPECT_EQ(e.widths[CHAR_CELL_END], 164 + 1000);
        EXPECT_EQ(e.widths[CHAR_LINE_BREAK], 171 + 1000);
        EXPECT_EQ(e.widths[CHAR_NB_SPACE], ' ' + 1000);
        EXPECT_EQ(e.widths[CHAR_NB_DASH], '-' + 1000);
        EXPECT_EQ(e.widths[CHAR_OPTIONAL_HYPHEN], c.optionalHyphen);
        EXPECT_EQ(e.widths['a'], 'a' + 1000);
    }
    rec->showParaMarks = rec->printing = 0;
}

TEST_F(CharWidthsUnit, CharacterSpacingIsCappedAndTakesAtMostHalf) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.overhang = 0;
    fake.widthOf = [](int) { return 10; };
    // Spacing is given in twips, 1440 to the inch, so 1440 adds exactly resX pixels. At 96 dpi
    // that makes 10 + 96 = 106.
    auto spaced = [&](int twips) { return 10 + MulDiv(twips, rec->resX, 1440); };
    struct Case {
        int spacing;
        // Spacing above 4320 twips counts as 4320, so 5000 gives the same width. Negative spacing
        // stops at half the glyph: at 96 dpi, -30 takes 2 pixels and leaves 8, while -1440 would
        // go far below zero and stops at 5.
        int expected;
    } cases[] = {
        {0, 10},    {1440, spaced(1440)}, {4320, spaced(4320)}, {5000, spaced(4320)}, {-30, std::max(5, spaced(-30))},
        {-1440, 5}, {-100000, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        int id = NewFont("Arial", 10, 0, c.spacing);
        const FontEntry& e = rec->fontTable[id];
        EXPECT_EQ(e.widths['a'], c.expected);
        EXPECT_EQ(e.widths[CHAR_NB_SPACE], c.expected) << "the marks take the spaced glyph widths";
        EXPECT_EQ(e.widths[0], 0);
    }
    // The printer twin converts with the printer's resolution.
    int id = NewFont("Arial", 10, 0, 1440);
    rec->printerResX = 2 * rec->resX;
    // The final 0 selects the printer's resolution, so the same 1440 twips now add twice resX. The
    // width is fixed at creation, and the resolution can be put back at once.
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 0), 1);
    rec->printerResX = rec->resX;
    EXPECT_EQ(rec->fontTable[id].widths['a'], 10 + 2 * rec->resX);
}

// Raster fonts on a raster display are measured from ten copies of each
// character, rounded half up.
TEST_F(CharWidthsUnit, RasterFontsOnTheDisplayAreMeasured) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.technology = DT_RASDISPLAY;
    fake.notTrueType = true;
    fake.failCharWidths = false;
    fake.widthOf = [](int c) { return c == 'i' ? 4 : 8; };
    for (int overhang : {5, 6}) {
        SCOPED_TRACE(overhang);
        fake.overhang = overhang;
        // Each round asks for its own point size, 15 and then 16, so an entry made under the other
        // overhang cannot be handed back.
        const FontEntry& e = rec->fontTable[NewFont("Arial", 10 + overhang)];
        // (10 w - overhang) / 10: 5 rounds up to w, 6 down to w - 1.
        EXPECT_EQ(e.widths['i'], overhang == 5 ? 4 : 3);
        // Ten copies of 'm' come to 80 pixels: less 5 that is 7.5 each, rounded to 8, and less 6
        // it is 7.4, rounded to 7.
        EXPECT_EQ(e.widths['m'], overhang == 5 ? 8 : 7);
    }
    // TrueType fonts and other devices read the widths, less the overhang.
    fake.notTrueType = false;
    fake.overhang = 3;
    // Reading gives 8 - 3 = 5. Measuring ten copies would give 77 / 10, rounded to 8, so the
    // result shows which way was taken.
    EXPECT_EQ(rec->fontTable[NewFont("Arial", 20)].widths['m'], 5);
    fake.notTrueType = true;
    fake.technology = DT_RASPRINTER;
    EXPECT_EQ(rec->fontTable[NewFont("Arial", 21)].widths['m'], 5);
    // Widths that cannot be read are measured.
    fake.technology = DT_RASPRINTER;
    fake.failCharWidths = true;
    fake.overhang = 0;
    EXPECT_EQ(rec->fontTable[NewFont("Arial", 22)].widths['m'], 8);
}

// Measuring a whole table is slow, so making a font again first measures only 'A' and 'B' and
// keeps the old table if both still agree.
TEST_F(CharWidthsUnit, MeasuredTableIsKeptWhileAAndBAreUnchanged) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.technology = DT_RASDISPLAY;
    fake.notTrueType = true;
    fake.overhang = 0;
    int x = 9;
    int a = 7;
    // Both widths are captured by reference, so assigning to a or x later changes what the fake
    // font answers.
    fake.widthOf = [&](int c) { return c == 'A' || c == 'B' ? a : x; };
    int id = NewFont("Arial", 10);
    const FontEntry& e = rec->fontTable[id];
    ASSERT_EQ(e.widths['x'], 9);
    x = 11;
    fake.extentCalls = 0;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    EXPECT_EQ(fake.extentCalls, 2) << "only A and B";
    // The new width 11 goes unnoticed because 'A' and 'B' have not changed; the old 9 is the price
    // of the short check.
    EXPECT_EQ(e.widths['x'], 9);
    a = 8;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    // A change in 'A' and 'B' has the whole table measured again, and that brings in the 11 as
    // well.
    EXPECT_EQ(e.widths['x'], 11);
    EXPECT_EQ(e.widths['A'], 8);
}

// In print view small screen fonts that render wider than the printer's are
// laid out with the printer widths scaled to the screen, the space narrowed.
TEST_F(CharWidthsUnit, SmallFontsInPrintViewTakeTheScaledPrinterWidths) {
    FakeGdi fake;
    ScopedFakeGdi scoped(&fake);
    fake.overhang = 0;
    fake.widthOf = [](int) { return 10; };
    FakePrintView printView(rec, 2 * rec->resX);
    // The printer widths (10 each, but 0 for code 0 and the optional hyphen)
    // come to 5 on the screen.
    const int scaledSum = MulDiv(254 * 10, rec->resX, rec->printerResX);
    struct Case {
        const char* what;
        int points, zoom, extent;
        bool variable;
        // For 'A', 5 is the scaled printer width and 10 the screen font's own. What counts as
        // small depends on the zoomed size: 12 points at 75 percent are 9 and qualify, while 10
        // points at 100 percent do not.
        int expectedA, expectedSpace;
    } cases[] = {
        {"wider, variable pitch", 8, 100, scaledSum + 720, true, 5, 2},
        {"slightly wider", 8, 100, scaledSum + 30, true, 5, 3},
        {"zoomed out", 8, 50, scaledSum + 720, true, 5, 1},
        {"fixed pitch", 8, 100, scaledSum + 720, false, 5, 5},
        {"not wider", 8, 100, scaledSum, true, 10, 10},
        {"not small", 10, 100, scaledSum + 720, true, 10, 10},
        {"small when zoomed", 12, 75, scaledSum + 720, true, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec->zoomPercent = c.zoom;
        fake.extentOfAllCodes = c.extent;
        fake.variablePitch = c.variable;
        const FontEntry& e = rec->fontTable[NewFont("Arial", c.points)];
        // The two tables run in parallel, so the distance from the start of fontTable gives the id
        // of the printer twin. The twin keeps its unscaled 10.
        EXPECT_EQ(rec->fontDevTable[&e - rec->fontTable].widths['A'], 10);
        EXPECT_EQ(e.widths['A'], c.expectedA);
        EXPECT_EQ(e.widths[' '], c.expectedSpace);
    }
    rec->zoomPercent = 100;
    fake.extentOfAllCodes = scaledSum + 720;
    fake.variablePitch = true;
    {
        // Hidden text (footnote text) keeps the twin's real widths, scaled, for when it is shown.
        const FontEntry& e = rec->fontTable[NewFont("Arial", 8, CSTYLE_HIDDEN)];
        EXPECT_EQ(e.widths['A'], 0);
        ASSERT_NE(e.hiddenMetrics, nullptr);
        // The saved block starts with a header of metrics, and the width of a character follows at
        // the header length plus its code.
        EXPECT_EQ(e.hiddenMetrics[HIDDEN_METRIC_HEADER + 'A'], 5);
    }
    // Printing, fitted view and the twin itself keep the screen's own widths.
    rec->fittedView = 1;
    EXPECT_EQ(rec->fontTable[NewFont("Arial", 7)].widths['A'], 10);
    rec->fittedView = 0;
}

TEST_F(CharWidthsUnit, ScaledToThePrinterOnlyInPrintView) {
    int id = NewPicture(7);
    FontEntry& e = rec->fontTable[id];
    FontDeviceMetrics& d = rec->fontDevTable[id];
    e.height = 20;
    e.ascent = 15;
    e.extLeading = 2;
    ASSERT_EQ(ScaleFontToPrinter(rec, id), 1);
    // The call reports success even when there is nothing for it to do, so the untouched height is
    // what tells the two cases apart.
    EXPECT_EQ(d.height, 0) << "outside print view nothing";
    rec->printView = 1;
    rec->printerResX = 300;
    rec->printerResY = 600;
    ASSERT_EQ(ScaleFontToPrinter(rec, id), 1);
    rec->printView = 0;
    EXPECT_EQ(d.height, MulDiv(20, 600, rec->resY));
    EXPECT_EQ(d.ascent, MulDiv(15, 600, rec->resY));
    EXPECT_EQ(d.extLeading, MulDiv(2, 600, rec->resY));
    // Heights are rounded by MulDiv but widths are truncated: at 96 dpi, 7 * 300 / 96 = 21.875
    // becomes 21, while an ascent of 15 becomes 93.75 and so 94.
    EXPECT_EQ(d.widths['a'], 7 * 300 / rec->resX) << "truncated";
    EXPECT_EQ(d.widths[0], 0);
    rec->printerResX = rec->resX;
    rec->printerResY = rec->resY;
}

TEST_F(CharWidthsUnit, HiddenMetricsAreSwappedInAndOut) {
    int plain = NewFont("Arial", 14);
    // This font differs from the plain one only in being hidden, so the plain metrics are exactly
    // what its saved block must hold.
    int hidden = NewFont("Arial", 14, CSTYLE_HIDDEN);
    const FontEntry& p = rec->fontTable[plain];
    FontEntry& h = rec->fontTable[hidden];
    EXPECT_EQ(h.height, 0);
    EXPECT_EQ(h.ascent, 0);
    EXPECT_EQ(h.widths['W'], 0);
    EXPECT_EQ(GetFontCharWidth(rec, hidden, 1, 'W', 0), 0);
    ASSERT_NE(h.hiddenMetrics, nullptr);
    EXPECT_EQ(h.hiddenMetrics[0], p.height);
    EXPECT_EQ(h.hiddenMetrics[HIDDEN_METRIC_HEADER + 'W'], p.widths['W']);
    // The device record's saved block swaps with it.
    FontDeviceMetrics& d = rec->fontDevTable[hidden];
    d.hiddenMetrics = static_cast<int*>(MemAlloc(HIDDEN_METRIC_WORDS * sizeof(int)));
    // A block full of 3s stands out from the real metrics, so it is plain when the device record
    // has swapped too.
    std::fill(d.hiddenMetrics, d.hiddenMetrics + HIDDEN_METRIC_WORDS, 3);

    ASSERT_EQ(SwapFontMetricSets(rec, 1), 1);
    EXPECT_EQ(h.height, p.height);
    EXPECT_EQ(h.widths['W'], p.widths['W']);
    EXPECT_EQ(d.height, 3);
    EXPECT_EQ(d.widths['W'], 3);
    // The flag remembers that the sets are exchanged. Without it a second show would swap them
    // back and hide the text again.
    EXPECT_TRUE(h.flags & FONT_FLAG_HIDDEN_SWAPPED);
    ASSERT_EQ(SwapFontMetricSets(rec, 1), 1);
    EXPECT_EQ(h.height, p.height) << "a second show changes nothing";
    ASSERT_EQ(SwapFontMetricSets(rec, 0), 1);
    EXPECT_EQ(h.height, 0);
    EXPECT_EQ(h.widths['W'], 0);
    EXPECT_EQ(d.height, 0);
    EXPECT_FALSE(h.flags & FONT_FLAG_HIDDEN_SWAPPED);
    ASSERT_EQ(SwapFontMetricSets(rec, 0), 1);
    // The second hide must also do nothing, or the zeros would end up in the saved block and the
    // real height would be back in the entry.
    EXPECT_EQ(h.hiddenMetrics[0], p.height);
    EXPECT_EQ(p.hiddenMetrics, nullptr);

    // Shown hidden text has its real metrics once the fonts are made again.
    rec->showHiddenText = 1;
    // Fonts made while hidden text is shown get their real metrics directly, so there is nothing
    // to save and the block is gone.
    ASSERT_EQ(RecreateFonts(rec, rec->hdcWindow), 1);
    rec->showHiddenText = 0;
    EXPECT_EQ(h.height, p.height);
    EXPECT_EQ(h.widths['W'], p.widths['W']);
    EXPECT_EQ(h.hiddenMetrics, nullptr);
}

TEST_F(CharWidthsUnit, CharAtAPosition) {
    PutText(0, "ab", 0);
    EXPECT_EQ(GetCharAt(rec, 0, 1), 'b');
    // Column 2 is just past the last character. There, before the line and beyond the document the
    // answer is 0, so callers can look at neighbours without checking the range first.
    EXPECT_EQ(GetCharAt(rec, 0, 2), 0);
    EXPECT_EQ(GetCharAt(rec, 0, -1), 0);
    EXPECT_EQ(GetCharAt(rec, 5, 0), 0);
}

// Double-byte widths under a stand-in multi-byte code page: the control's
// four caches are made here as creation makes them on such a system.
class DbcsWidthsUnit : public FontUnitTest {
protected:
    void SetUp() override {
        FontUnitTest::SetUp();
        // A fatal failure in the base class only leaves its own SetUp, so it must be looked for
        // here before the record is used.
        if (HasFatalFailure()) return;
        // The mode is a global shared with the other tests, so its value is kept and put back in
        // TearDown.
        savedMode_ = gMbcsMode;
        gMbcsMode = 1;
        for (uint16_t** cache :
             {&rec->dbcsWidthFont, &rec->dbcsWidthScreen, &rec->dbcsWidthPrinter, &rec->dbcsWidthPrinterFont}) {
            *cache = static_cast<uint16_t*>(OurAlloc(DBCS_CODES * 2));
            ASSERT_NE(*cache, nullptr);
        }
        // The new caches must be filled with the empty mark before use, or whatever they hold
        // could pass for measured widths.
        ClearMbcsWidthCache(rec);
        SetFontGdi(&fake);
    }
    void TearDown() override {
        SetFontGdi(nullptr);
        gMbcsMode = savedMode_;
        FontUnitTest::TearDown();
    }

    static constexpr int LEAD = 0x82;
    static constexpr int TRAIL = 0xA0;
    // A pair's cell in the caches is lead * 256 + trail, here 130 * 256 + 160 = 33440.
    static constexpr int CODE = LEAD * 256 + TRAIL;
    FakeGdi fake;

private:
    int savedMode_ = 0;
};

TEST_F(DbcsWidthsUnit, MeasuredOnceAndKeptPerFont) {
    for (uint16_t* cache : {rec->dbcsWidthFont, rec->dbcsWidthScreen, rec->dbcsWidthPrinter, rec->dbcsWidthPrinterFont})
        EXPECT_EQ(cache[CODE], DBCS_WIDTH_EMPTY);
    int a = NewFont("Arial", 10);
    int b = NewFont("Arial", 11);
    fake.pairWidth = 20;
    fake.extentCalls = 0;
    EXPECT_EQ(GetFontCharWidth(rec, a, 1, TRAIL, LEAD), 20);
    EXPECT_EQ(GetFontCharWidth(rec, a, 1, TRAIL, LEAD), 20);
    // The second call is answered from the cache: the stored font id matches, so nothing is
    // measured again.
    EXPECT_EQ(fake.extentCalls, 1);
    EXPECT_EQ(rec->dbcsWidthFont[CODE], a);
    EXPECT_EQ(rec->dbcsWidthScreen[CODE], 20);
    ASSERT_EQ(fake.measuredDcs.back(), rec->hdcWindow);
    fake.pairWidth = 24;
    // A code has one screen cell, keyed by the font that was measured last. Font b does not match
    // the stored a, so the pair is measured again.
    EXPECT_EQ(GetFontCharWidth(rec, b, 1, TRAIL, LEAD), 24) << "another font measures again";
    EXPECT_EQ(fake.extentCalls, 2);
    EXPECT_EQ(GetFontCharWidth(rec, a, 1, 'W', 0), rec->fontTable[a].widths['W']) << "no lead byte: the table";
    ClearMbcsWidthCache(rec);
    EXPECT_EQ(rec->dbcsWidthScreen[CODE], DBCS_WIDTH_EMPTY);
}

TEST_F(DbcsWidthsUnit, SpacingAndHiddenTextApply) {
    fake.pairWidth = 20;
    int spaced = NewFont("Arial", 10, 0, 1440);
    // Spacing applies to the pair as a whole, once, and not to each of its two bytes.
    EXPECT_EQ(GetFontCharWidth(rec, spaced, 1, TRAIL, LEAD), 20 + rec->resX);
    int squeezed = NewFont("Arial", 10, 0, -1440);
    // The floor of half the width holds for pairs as well: 20 goes down to 10 and no further.
    EXPECT_EQ(GetFontCharWidth(rec, squeezed, 1, TRAIL, LEAD), 10);
    int hidden = NewFont("Arial", 10, CSTYLE_HIDDEN);
    fake.extentCalls = 0;
    EXPECT_EQ(GetFontCharWidth(rec, hidden, 1, TRAIL, LEAD), 0);
    // Hidden text is answered with 0 before the device is asked.
    EXPECT_EQ(fake.extentCalls, 0);
}

// One font id per device: a code measured for the printer with one font must
// not answer the printer width of another.
TEST_F(DbcsWidthsUnit, ScreenAndPrinterCachesAreKeyedApart) {
    FakePrintView printView(rec, 2 * rec->resX);
    int a = NewFont("Arial", 10);
    int b = NewFont("Arial", 20);
    HFONT printerA = rec->fontDevTable[a].hFont;
    HFONT printerB = rec->fontDevTable[b].hFont;
    ASSERT_TRUE(printerA && printerB && printerA != printerB);
    // The stand-in answers by the font selected: 100 + the id on the printer, the id on the screen.
    auto width = [&](HDC dc) {
        HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
        if (dc == printView.dc()) return font == printerA ? 100 + a : font == printerB ? 100 + b : -1;
        // The -1 marks a font that should not be selected on that device, so a wrong selection
        // fails the test and cannot pass for a width.
        return font == rec->fontTable[a].hFont ? a : font == rec->fontTable[b].hFont ? b : -1;
    };
    class ByFont : public FakeGdi {
    public:
        std::function<int(HDC)> answer;
        BOOL TextExtent(HDC dc, const char* text, int count, SIZE* size) override {
            size->cx = answer(dc);
            size->cy = 10;
            return TRUE;
        }
    } byFont;
    byFont.answer = width;
    SetFontGdi(&byFont);
    // The order of calls matters. With one id shared by both devices, the second call would store
    // b's printer width, the third would set the id back to a, and the fourth would find a
    // matching id and answer 100 + b for font a.
    EXPECT_EQ(GetFontCharWidth(rec, a, 1, TRAIL, LEAD), a);
    EXPECT_EQ(GetFontCharWidth(rec, b, 0, TRAIL, LEAD), 100 + b);
    EXPECT_EQ(GetFontCharWidth(rec, a, 1, TRAIL, LEAD), a);
    EXPECT_EQ(GetFontCharWidth(rec, a, 0, TRAIL, LEAD), 100 + a);
    EXPECT_EQ(GetFontCharWidth(rec, b, 0, TRAIL, LEAD), 100 + b);
    SetFontGdi(&fake);
}

TEST_F(DbcsWidthsUnit, RunWidthsFillOneCellPerByte) {
    int id = NewFont("Arial", 10);
    int a = rec->fontTable[id].widths['a'];
    const char chars[] = {'a', char(TRAIL), 'b'};
    const uint8_t leads[] = {0, LEAD, 0};
    const char bytes[] = {'a', char(LEAD), char(TRAIL), 'b'};
    // An odd width shows how a pair is split: 21 becomes 10 for the lead byte and 11 for the trail
    // byte, so the sum stays exact.
    for (int pair : {20, 21}) {
        SCOPED_TRACE(pair);
        // The font stays the same in both rounds, so without clearing, the second would be
        // answered with the cached 20.
        ClearMbcsWidthCache(rec);
        fake.pairWidth = pair;
        // The cells are filled with -7, and those past the last byte must keep it.
        std::vector<int> cells(6, -7);
        ASSERT_EQ(GetCharWidthsDbcs(rec, cells.data(), id, bytes, 4, chars, leads, 3), 1);
        EXPECT_EQ(cells, (std::vector<int>{a, pair / 2, pair - pair / 2, rec->fontTable[id].widths['b'], -7, -7}));
    }
    std::vector<int> cells(4, -7);
    // Two bytes end the run in the middle of the pair: 'a' and the lead half of 21, which is 10,
    // are written and the trail half is not.
    ASSERT_EQ(GetCharWidthsDbcs(rec, cells.data(), id, bytes, 2, chars, leads, 3), 1);
    EXPECT_EQ(cells, (std::vector<int>{a, 10, -7, -7})) << "no more cells than bytes";
    // Without lead bytes every byte is a character of its own.
    cells.assign(4, -7);
    // With null for the lead bytes the widths come straight from the font's table, and the four
    // bytes decide the number of cells although the character count is 3.
    ASSERT_EQ(GetCharWidthsDbcs(rec, cells.data(), id, bytes, 4, chars, nullptr, 3), 1);
    const int* w = rec->fontTable[id].widths;
    EXPECT_EQ(cells, (std::vector<int>{a, w[LEAD], w[TRAIL], w['b']}));
}

}  // namespace
