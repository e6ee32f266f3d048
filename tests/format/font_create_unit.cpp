// Making the Windows font of a format: the description asked for, the
// metrics of super/subscript, boxed and hidden text, the character set of a
// face, the print-view twin and the remaking of every font.
#include <string>

#include "tests/format/font_fixture.h"

namespace {

// A scalable face that every test machine has (the fonts that stand in for
// the common Windows faces); "Arial" itself is a creation-time substitute
// that enumeration need not know.
constexpr char KNOWN_FACE[] = "Liberation Sans";

// Stores the character set through the LPARAM and returns 0, which ends the enumeration, so the
// first font found decides the result.
int CALLBACK TakeCharSet(const LOGFONTA* found, const TEXTMETRICA*, DWORD, LPARAM out) {
    *reinterpret_cast<int*>(out) = found->lfCharSet;
    return 0;
}

// Runs each case on a control with a FakeGdi between the font code and Windows. The fake's fields
// inject faults or device properties, and its list of requested descriptions shows what was asked
// for even when no font came of it. The helpers read real handles back, so expected metrics come
// from Windows itself and not from the code under test.
class FontCreateUnit : public FontUnitTest {
protected:
    // The fake goes in only after the base fixture is up. A fatal failure inside the base call
    // returns only from that call, hence the check before going on.
    void SetUp() override {
        FontUnitTest::SetUp();
        if (HasFatalFailure()) return;
        SetFontGdi(&fake);
    }

    // The description the entry's font was made from (the last request when
    // no font could be made).
    LOGFONTA Requested(int id) {
        // The fallback to the last request holds only right after the attempt for this entry,
        // since a later request would be the one returned.
        HFONT font = rec->fontTable[id].hFont;
        return font ? DescriptionOf(font) : fake.made.back();
    }
    // Puts the previous font back, so measuring leaves the selection of the window's device
    // context as the control knows it.
    TEXTMETRICA MetricsOf(HFONT font, HDC dc = nullptr) {
        if (!dc) dc = rec->hdcWindow;
        TEXTMETRICA tm = {};
        HGDIOBJ old = SelectObject(dc, font);
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        return tm;
    }
    // The character set of the first font the system enumerates for a face.
    static int FirstCharSet(HDC dc, const char* face) {
        // DEFAULT_CHARSET makes the enumeration cover every character set of the face. The result
        // stays -1 when nothing is found, which no real character set equals.
        LOGFONTA lf = {};
        lf.lfCharSet = DEFAULT_CHARSET;
        strcpy(lf.lfFaceName, face);
        int charSet = -1;
        EnumFontFamiliesExA(dc, &lf, TakeCharSet, reinterpret_cast<LPARAM>(&charSet), 0);
        return charSet;
    }
    // Returns the text stored with the last message. That is a routine name after a failed
    // allocation, but the face and point size after a font that could not be created.
    static std::string Routine() {
        char extra[128] = {};
        VyrGetLastMessage(nullptr, extra);
        return extra;
    }

    FakeGdi fake;
};

// The plain height is rounded: 96 x 14 / 72 = 18.67 gives 19. The zoomed one is cut: 96 x 10 x 200
// / 7200 = 26.67 gives 26, and then (26 + 1) / 2 = 13 and 13 x 5 / 4 = 16. That superscript still
// gets the 5/4 although 26 is above the 21 of the 16 point case, so the limit goes by the size
// before zoom and not by pixels.
TEST_F(FontCreateUnit, RequestedHeightFollowsSizeStyleAndZoom) {
    // Both the device and the record are set to 96, so that the heights in the table do not depend
    // on the display of the machine.
    fake.logPixelsY = 96;
    rec->screenResY = 96;
    struct Case {
        const char* what;
        int points;
        uint32_t style;
        int zoom, printing;
        LONG height;
        bool noFont;
    } cases[] = {
        {"plain", 10, 0, 100, 0, -13},
        {"superscript", 10, CSTYLE_SUPERSCRIPT, 100, 0, -8},  // H 13, (13 + 1) / 2 x 5 / 4
        {"subscript", 10, CSTYLE_SUBSCRIPT, 100, 0, -8},
        {"superscript at 14", 14, CSTYLE_SUPERSCRIPT, 100, 0, -12},  // H 19
        {"superscript at 16", 16, CSTYLE_SUPERSCRIPT, 100, 0, -11},  // H 21, no 5/4
        {"zoomed", 10, 0, 150, 0, -20},                              // 96 x 10 x 150 / 7200
        {"zoomed while printing", 10, 0, 150, 1, -13},
        {"zoom 0 is 100", 10, 0, 0, 0, -13},
        {"zoomed superscript", 10, CSTYLE_SUPERSCRIPT, 200, 0, -16},  // H 26
        {"huge and zoomed", 1000000, 0, 200, 0, -2666666, true},      // past 32 bits on the way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rec->zoomPercent = c.zoom;
        rec->printing = c.printing;
        // The product 96 x 1000000 x 200 needs more than 32 bits. No font of that size is wanted,
        // so creation is made to fail and the height is read from the request.
        fake.failMake = c.noFont;
        int id = NewFont("Arial", c.points, c.style);
        EXPECT_EQ(Requested(id).lfHeight, c.height);
    }
    fake.failMake = false;
    rec->zoomPercent = 100;
    rec->printing = 0;
}

// Styles are combined on purpose: bold must not disturb strikeout, and neither underline bit may
// reach the description, or the line would be drawn twice.
TEST_F(FontCreateUnit, DescriptionFollowsTheStyleBits) {
    struct Case {
        uint32_t style;
        LONG weight;
        BYTE italic, strike;
    } cases[] = {
        {0, FW_NORMAL, 0, 0},
        {CSTYLE_BOLD, FW_BOLD, 0, 0},
        {CSTYLE_ITALIC | CSTYLE_UNDERLINE | CSTYLE_DOUBLE_UNDERLINE, FW_NORMAL, 1, 0},
        {CSTYLE_STRIKE | CSTYLE_BOLD, FW_BOLD, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        LOGFONTA lf = Requested(NewFont("Arial", 10, c.style));
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfStrikeOut, c.strike);
        EXPECT_EQ(lf.lfUnderline, 0) << "underlines are drawn with the text";
        EXPECT_EQ(lf.lfQuality, DRAFT_QUALITY);
        EXPECT_EQ(lf.lfOutPrecision, OUT_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfClipPrecision, CLIP_DEFAULT_PRECIS);
        EXPECT_EQ(lf.lfWidth, 0);
        EXPECT_EQ(lf.lfEscapement, 0);
        EXPECT_STREQ(lf.lfFaceName, "Arial");
    }
}

// The whole name has to match, without regard to case: "COURIER" is replaced while "Courier New"
// stays as it is. The same entry is asked for twice, first with the technology left at -1 and then
// as a raster printer.
TEST_F(FontCreateUnit, FacesAreSubstitutedOnADisplayOnly) {
    struct Case {
        const char* face;
        const char* onDisplay;
    } cases[] = {
        {"Helv", "Arial"},
        {"hElVeTiCa", "Arial"},
        {"MS Sans Serif", "Arial"},
        {"ms serif", "Times New Roman"},
        {"COURIER", "Courier New"},
        {"Tahoma", "Tahoma"},
        {"Courier New", "Courier New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        fake.technology = -1;
        EXPECT_STREQ(Requested(NewFont(c.face, 10)).lfFaceName, c.onDisplay);
        char out[LF_FACESIZE] = "untouched";
        // A row whose two names are equal has no substitute. The function must then return 0 and
        // leave the buffer alone; a null buffer is allowed and only asks whether a substitute
        // exists.
        bool has = strcmp(c.face, c.onDisplay) != 0;
        EXPECT_EQ(SubstituteFaceName(rec, c.face, out), has ? 1 : 0);
        EXPECT_STREQ(out, has ? c.onDisplay : "untouched");
        EXPECT_EQ(SubstituteFaceName(rec, c.face, nullptr), has ? 1 : 0);
        fake.technology = DT_RASPRINTER;
        EXPECT_STREQ(Requested(NewFont(c.face, 10)).lfFaceName, c.face) << "other devices get the face asked for";
    }
}

TEST_F(FontCreateUnit, TrueTypeOnlyFontsAreTheirOwnAndKeepTheMetrics) {
    int id = NewFont("Helv", 10);
    FontEntry& e = rec->fontTable[id];
    // Values that measuring would hardly produce: finding 99 and 42 afterwards shows that the
    // entry kept its old metrics while its font was replaced.
    e.height = 99;
    e.widths['a'] = 42;
    fake.technology = DT_RASPRINTER;
    rec->trueTypeOnly = 1;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    // Cleared right after the call, so that the last creation in this case goes the ordinary way
    // and has to dispose of the uncached font.
    rec->trueTypeOnly = 0;
    EXPECT_EQ(e.fontCacheIndex, -1);
    ASSERT_NE(e.hFont, nullptr);
    LOGFONTA lf = DescriptionOf(e.hFont);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_STREQ(lf.lfFaceName, "Arial") << "substituted on any device";
    EXPECT_EQ(e.height, 99);
    EXPECT_EQ(e.widths['a'], 42);
    EXPECT_EQ(e.extLeading, 0);
    HFONT own = e.hFont;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    EXPECT_EQ(GetObjectType(own), 0u) << "a font of its own is deleted when the entry is made again";
}

// The entry reports the height of full-size text, so a raised or lowered run does not change the
// line height, and the ascent is scaled to match. With an em height of 13, a font ascent of 8 and
// a full font height of 10, the ascent becomes 8 x 13 / 10 = 10. The offset is -(8 / 4) = -2 for
// superscript and 13 - 10 = 3 for subscript.
TEST_F(FontCreateUnit, SuperscriptAndSubscriptMetrics) {
    int dpi = GetDeviceCaps(rec->hdcWindow, LOGPIXELSY);
    for (uint32_t style : {CSTYLE_SUPERSCRIPT, CSTYLE_SUBSCRIPT, CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT}) {
        SCOPED_TRACE(style);
        const FontEntry& e = rec->fontTable[NewFont("Arial", 10, style)];
        TEXTMETRICA tm = MetricsOf(e.hFont);
        int emHeight = MulDiv(10, dpi, 72);
        int full = tm.tmHeight + tm.tmExternalLeading;
        EXPECT_EQ(e.height, emHeight);
        EXPECT_EQ(e.ascent, tm.tmAscent * emHeight / full);
        if (style & CSTYLE_SUPERSCRIPT)
            EXPECT_EQ(e.baseOffset, -(tm.tmAscent / 4)) << "superscript wins";
        else
            EXPECT_EQ(e.baseOffset, emHeight - full);
    }
}

TEST_F(FontCreateUnit, BoxedTextHasItsMargin) {
    const FontEntry& plain = rec->fontTable[NewFont("Arial", 10)];
    const FontEntry& boxed = rec->fontTable[NewFont("Arial", 10, CSTYLE_BOXED)];
    // At 96 pixels per inch the margin is 40 x 96 / 1440 = 2.67, rounded to 3. The height then
    // grows by 3 x 7 / 4 = 5, and the ascent and base offset by 3.
    int margin = MulDiv(40, rec->resY, 1440);
    EXPECT_EQ(boxed.baseOffset, margin);
    EXPECT_EQ(boxed.height, plain.height + margin * 7 / 4);
    EXPECT_EQ(boxed.ascent, plain.ascent + margin);
    EXPECT_EQ(plain.baseOffset, 0);
    // On the printer the margin is in printer pixels.
    rec->printerResY = 4 * rec->resY;
    int id = NewFont("Arial", 10, CSTYLE_BOXED);
    HDC other = CreateCompatibleDC(rec->hdcWindow);
    // A device context other than the window's is measured with the printer resolution. The margin
    // is worked out from that resolution and not scaled up from the screen margin: at 384 it is
    // 10.67, rounded to 11, where 4 x 3 would give 12.
    ASSERT_EQ(CreateFontObject(rec, other, id, 0), 1);
    EXPECT_EQ(rec->fontTable[id].baseOffset, MulDiv(40, rec->printerResY, 1440));
    ReleaseFontEntry(rec, id);
    DeleteDC(other);
    rec->printerResY = rec->resY;
}

TEST_F(FontCreateUnit, FailuresMakeNoFont) {
    int id = NewFont("Arial", 10);
    struct Case {
        const char* what;
        bool FakeGdi::*fault;
    } cases[] = {{"creation", &FakeGdi::failMake},
                 {"selection", &FakeGdi::failSelect},
                 {"metrics", &FakeGdi::failMetrics},
                 {"zero ascent", &FakeGdi::zeroAscent}};
    int points = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the fault of the previous round by assigning into the same object, so the pointer
        // given to SetFontGdi stays good.
        fake = FakeGdi();
        fake.*c.fault = true;
        // A new size each round, 41 to 44, gives a description that earlier rounds have not
        // cached; otherwise a font already there could hide the creation fault.
        rec->fontTable[id].pointSize = ++points;
        EXPECT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 0);
    }
    fake = FakeGdi();
    // The entry still has the size of the last failed round, so this also shows that a failure
    // does not spoil the description for later.
    EXPECT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
}

// A cache that has no room gives the entry a font of its own, deleted with
// the entry.
TEST_F(FontCreateUnit, CacheWithoutRoomGivesAFontOfItsOwn) {
    int saved = gFontCacheCount;
    // Copies the whole array and not just the counted entries, because the loop below overwrites
    // everything past the count.
    std::vector<FontCacheEntry> shadow(gFontCache, gFontCache + FONT_CACHE_SIZE);
    // Every entry taken by a font that is already there.
    for (int i = saved; i < FONT_CACHE_SIZE; ++i) gFontCache[i] = gFontCache[0];
    gFontCacheCount = FONT_CACHE_SIZE;
    int id = NewFont("Arial", 61);
    HFONT own = rec->fontTable[id].hFont;
    EXPECT_EQ(rec->fontTable[id].fontCacheIndex, -1);
    ASSERT_NE(own, nullptr);
    // The real entries must be back before anything is released or closed. The copies all hold the
    // handle of entry 0, and a clean-up that walked them would meet the same font many times over.
    std::copy(shadow.begin(), shadow.end(), gFontCache);
    gFontCacheCount = saved;
    ReleaseFontEntry(rec, id);
    EXPECT_EQ(GetObjectType(own), 0u);
}

// Symbol comes first whatever the override says. An override other than 1 comes next, as with 186
// and 204. With 1 the enumeration decides, and a face it does not find gives 0 on the window but
// 255 on another device.
TEST_F(FontCreateUnit, CharSetOfAFace) {
    HDC other = CreateCompatibleDC(rec->hdcWindow);
    struct Case {
        const char* face;
        bool onWindow;
        uint8_t override;
        int charSet;
    } cases[] = {
        {"Symbol", true, 1, SYMBOL_CHARSET},
        {"sYmBoL", false, 0, SYMBOL_CHARSET},  // whatever the override
        {"NoSuchFaceAnywhere", true, 1, 0},
        {"NoSuchFaceAnywhere", false, 1, 255},
        {"NoSuchFaceAnywhere", false, 186, 186},
        {KNOWN_FACE, true, 1, FirstCharSet(rec->hdcWindow, KNOWN_FACE)},
        {KNOWN_FACE, true, 204, 204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + (c.onWindow ? " on the window" : " elsewhere"));
        rec->charSetOverride = c.override;
        EXPECT_EQ(GetCharSet(rec, c.onWindow ? rec->hdcWindow : other, c.face, nullptr, nullptr), c.charSet);
    }
    rec->charSetOverride = 1;

    // A face the other device lacks is looked up on the window.
    int pf = -1, scalable = -1;
    fake.noFontsOn = other;
    EXPECT_EQ(GetCharSet(rec, other, KNOWN_FACE, &pf, &scalable), FirstCharSet(rec->hdcWindow, KNOWN_FACE));
    EXPECT_EQ(scalable, 1);
    // The family is in the upper four bits and the pitch in the lower ones, so any value from 16
    // up has a family set.
    EXPECT_GE(pf, 16) << "a family is known";
    fake.noFontsOn = nullptr;
    fake.rasterFontsOn = other;
    // The face name does not matter here: the fake reports a raster font for this device, and the
    // three results are the ones that font carries.
    EXPECT_EQ(GetCharSet(rec, other, "Anything", &pf, &scalable), ANSI_CHARSET);
    EXPECT_EQ(scalable, 0);
    EXPECT_EQ(pf, FF_SWISS | VARIABLE_PITCH);
    DeleteDC(other);

    // Fails the first allocation of the call. Even Symbol then gives 0, and the outputs are
    // written as 0 instead of keeping the values of the call before.
    SetAllocFault(ALLOC_OUR, 1, -1);
    EXPECT_EQ(GetCharSet(rec, rec->hdcWindow, "Symbol", &pf, &scalable), 0);
    ClearAllocFaults();
    EXPECT_EQ(pf, 0);
    EXPECT_EQ(scalable, 0);
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_OUT_OF_MEMORY);
    EXPECT_EQ(Routine(), "GetCharSet");
}

// The enumeration result goes whole into the request, but the entry keeps only the family bits,
// and only when the font is made for the window.
TEST_F(FontCreateUnit, FamilyIsLearntOnTheScreenOnly) {
    HDC other = CreateCompatibleDC(rec->hdcWindow);
    int pf = 0;
    GetCharSet(rec, rec->hdcWindow, KNOWN_FACE, &pf, nullptr);
    int id = NewFont(KNOWN_FACE, 10);
    EXPECT_EQ(rec->fontTable[id].family, pf & 0xF0);
    EXPECT_EQ(Requested(id).lfPitchAndFamily, pf);
    // Reset to 0 so that a family learnt from the other device would show.
    rec->fontTable[id].family = 0;
    ASSERT_EQ(CreateFontObject(rec, other, id, 1), 1);
    EXPECT_EQ(rec->fontTable[id].family, 0);
    // An enumeration that knows no family leaves the entry's own.
    fake.noFontsOn = rec->hdcWindow;
    // With nothing enumerated, the family already in the entry is what goes into the request, and
    // it must not be replaced by 0.
    rec->fontTable[id].family = FF_MODERN;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    EXPECT_EQ(Requested(id).lfPitchAndFamily, FF_MODERN);
    ReleaseFontEntry(rec, id);
    DeleteDC(other);
}

// In print view each format has a twin on the reference printer; a raster
// printer font sets the size of the screen font.
TEST_F(FontCreateUnit, PrintViewTwinOnTheReferencePrinter) {
    // The twin sits in fontDevTable under the same index as its entry in fontTable. At 300 pixels
    // per inch a 10 point twin is asked for with -42 (41.67 rounded), while a 96 pixel screen asks
    // for -13.
    FakePrintView printView(rec, 300);
    fake.printerDc = printView.dc();
    fake.printerLogPixelsY = 300;
    fake.printerTechnology = DT_RASPRINTER;
    int id = NewFont(KNOWN_FACE, 10);
    const FontEntry& e = rec->fontTable[id];
    const FontDeviceMetrics& d = rec->fontDevTable[id];
    ASSERT_NE(d.hFont, nullptr);
    EXPECT_NE(d.hFont, e.hFont);
    EXPECT_EQ(DescriptionOf(d.hFont).lfHeight, -MulDiv(10, 300, 72));
    TEXTMETRICA tm = MetricsOf(d.hFont, printView.dc());
    EXPECT_EQ(d.height, tm.tmHeight + tm.tmExternalLeading);
    EXPECT_EQ(d.ascent, tm.tmAscent);
    EXPECT_GT(d.widths['W'], e.widths['W']);
    EXPECT_EQ(rec->printerFontHeight, 0) << "a scalable printer font";
    EXPECT_EQ(DescriptionOf(e.hFont).lfHeight, -MulDiv(10, GetDeviceCaps(rec->hdcWindow, LOGPIXELSY), 72));
    // In print view the widths handed out are the twin's, so text is laid out in printer pixels
    // and not in screen pixels.
    EXPECT_EQ(GetFontCharWidth(rec, id, 0, 'W', 0), d.widths['W']);

    // A raster printer font: the screen font is asked for by its cell height.
    fake.rasterFontsOn = printView.dc();
    int raster = NewFont(KNOWN_FACE, 12);
    TEXTMETRICA rtm = MetricsOf(rec->fontDevTable[raster].hFont, printView.dc());
    EXPECT_EQ(rec->printerFontHeight, rtm.tmHeight);
    // A positive lfHeight asks for the cell height, a negative one for the character height. With
    // a printer cell of 50 and a screen resolution of 96 this is 50 x 96 / 300 = 16, plus 1, so
    // 17.
    EXPECT_EQ(DescriptionOf(rec->fontTable[raster].hFont).lfHeight, MulDiv(rtm.tmHeight, rec->resY, 300) + 1);
    EXPECT_EQ(DescriptionOf(rec->fontTable[raster].hFont).lfPitchAndFamily, FF_SWISS | VARIABLE_PITCH)
        << "the family found for the printer font";

    // The twin is released with the entry and when the entry is made again.
    HFONT twin = rec->fontDevTable[raster].hFont;
    int index = rec->fontDevTable[raster].fontCacheIndex;
    ASSERT_GE(index, 0);
    // The count is read before the entry is made again. A reference to the twin that was not
    // dropped would show as refs + 1 and keep the printer font from ever becoming idle.
    int refs = gFontCache[index].refCount;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, raster, 1), 1);
    EXPECT_EQ(rec->fontDevTable[raster].hFont, twin);
    EXPECT_EQ(gFontCache[index].refCount, refs) << "one reference dropped, one taken";
    ReleaseFontEntry(rec, raster);
    EXPECT_EQ(gFontCache[index].refCount, refs - 1);
    EXPECT_EQ(rec->fontDevTable[raster].hFont, nullptr);
}

// Hidden text has height 0, and the real metrics are set aside in a block with the height first.
// Entry and twin need a block each, since one is in screen pixels and the other in printer pixels.
TEST_F(FontCreateUnit, HiddenTwinKeepsItsOwnSavedMetrics) {
    FakePrintView printView(rec, 300);
    fake.printerDc = printView.dc();
    fake.printerLogPixelsY = 300;
    int id = NewFont("Arial", 10, CSTYLE_HIDDEN);
    const FontEntry& e = rec->fontTable[id];
    const FontDeviceMetrics& d = rec->fontDevTable[id];
    ASSERT_NE(e.hiddenMetrics, nullptr);
    ASSERT_NE(d.hiddenMetrics, nullptr);
    EXPECT_NE(d.hiddenMetrics, e.hiddenMetrics);
    EXPECT_EQ(d.height, 0);
    EXPECT_GT(d.hiddenMetrics[0], e.hiddenMetrics[0]) << "the printer's real height, in printer pixels";
    // Making the entry again with hidden text shown must bring back the real height of the twin
    // and drop its saved block.
    rec->showHiddenText = 1;
    ASSERT_EQ(CreateFontObject(rec, rec->hdcWindow, id, 1), 1);
    rec->showHiddenText = 0;
    EXPECT_EQ(d.hiddenMetrics, nullptr);
    EXPECT_GT(d.height, 0);
}

TEST_F(FontCreateUnit, RecreatingReportsEachFailureAndGoesOn) {
    int failing = NewFont("Arial", 10);
    int other = NewFont("Arial", 11);
    int picture = NewPicture();
    rec->fontTable[picture].pictHeight = 72;
    rec->fontTable[picture].pictWidth = 36;
    // Set by hand, so that the check below shows the remaking clears it.
    rec->fontsDeleted = 1;
    HFONT otherBefore = rec->fontTable[other].hFont;
    // The fault is tied to one handle. Remaking the entry finds the same cached font again, so
    // exactly this entry fails and the one made after it does not.
    fake.failSelectOf = rec->fontTable[failing].hFont;
    // The result is 1 although one font failed: a failure is reported and the remaining entries
    // are still remade.
    ASSERT_EQ(RecreateFonts(rec, rec->hdcWindow), 1);
    EXPECT_EQ(VyrGetLastMessage(nullptr, nullptr), MSG_FONT_CREATE_ERROR);
    EXPECT_EQ(Routine(), "Font: Arial, Point Size: 10");
    EXPECT_EQ(rec->fontTable[other].hFont, otherBefore) << "the same description gives the same cached font";
    // Picture sizes are in points, so 72 becomes one inch of pixels and 36 half an inch, 48 at 96
    // pixels per inch. The width of a picture is kept in the character widths of its entry.
    EXPECT_EQ(rec->fontTable[picture].height, rec->resY);
    EXPECT_EQ(rec->fontTable[picture].widths['a'], MulDiv(36, rec->resX, 72));
    EXPECT_EQ(rec->fontsDeleted, 0);
    EXPECT_EQ(rec->hFontCurrent, rec->fontTable[0].hFont);

    // Without this flag the message is shown in a box instead of being stored. The fault is still
    // in place, so the second run meets the same single failure and must show exactly one box.
    rec->flags &= ~FLAG_STORE_MESSAGES;
    BoxRecorder boxes;
    RecreateFonts(rec, rec->hdcWindow);
    rec->flags |= FLAG_STORE_MESSAGES;
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Font: Arial, Point Size: 10");
    EXPECT_EQ(boxes.boxes()[0].text, "Error Creating Font");
}

// Fonts made for a printer do not suit the window, so the window is left with the stock system
// font until the fonts are made for it again.
TEST_F(FontCreateUnit, RecreatingForAPrinterLeavesTheWindowWithTheSystemFont) {
    HDC printer = CreateCompatibleDC(rec->hdcWindow);
    // Twice the screen resolution, so that a picture measured with the wrong one is off by a
    // factor of two.
    rec->printerResX = rec->printerResY = 2 * rec->resY;
    int picture = NewPicture();
    rec->fontTable[picture].pictHeight = 72;
    rec->fontTable[picture].pictWidth = 72;
    ASSERT_EQ(RecreateFonts(rec, printer), 1);
    EXPECT_EQ(rec->hFontSelected, GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(rec->hdcWindow, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(rec->fontTable[picture].height, 2 * rec->resY) << "in printer pixels";
    // Remaking for the window selects the font of entry 0 there again, and is done before the
    // printer's device context is deleted.
    ASSERT_EQ(RecreateFonts(rec, rec->hdcWindow), 1);
    EXPECT_EQ(GetCurrentObject(rec->hdcWindow, OBJ_FONT), rec->fontTable[0].hFont);
    rec->printerResX = rec->resX;
    rec->printerResY = rec->resY;
    DeleteDC(printer);
}

}  // namespace
