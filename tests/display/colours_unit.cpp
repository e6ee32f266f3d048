// The colour rules of the screen as data: what SetFontColors puts into a DC.
#include "tests/display/paint_fixture.h"

namespace {

// Checks the text and background colours that SetFontColors chooses for font entry 0 in a given
// mode. Each table row holds a function that adjusts the record or the font entry, and the two
// colours expected from it. The loop resets the shared fields, applies the row's function, calls
// SetFontColors on a memory DC and compares both the DC and the colours kept in the record.
// Separate tests cover the transparent background mode and the mapping for palette devices.
struct ColourCase {
    const char* name;
    int mode;
    void (*set)(InstanceRecord*, FontEntry&);
    COLORREF text;
    COLORREF back;
};

class ScreenColours : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make();
        // Colours and background mode are attributes of a DC, so a memory DC is enough and nothing
        // has to be drawn.
        dc = CreateCompatibleDC(rec->hdcWindow);
    }
    void TearDown() override {
        DeleteDC(dc);
        PaintTest::TearDown();
    }
    HDC dc = nullptr;
};

TEST_F(ScreenColours, RulesOfTheScreen) {
    const ColourCase cases[] = {
        {"black text on the window", 'T', [](InstanceRecord*, FontEntry&) {}, 0x000000, 0xFFFFFF},
        {"black takes the default text colour", 'T', [](InstanceRecord* r, FontEntry&) { r->defTextColor = 0xFF; },
         0x0000FF, 0xFFFFFF},
        {"automatic text on 25 % frame shading", 'T',
         [](InstanceRecord* r, FontEntry& f) {
             // Here the text colour follows the shaded background as its inverse: 0xC0 behind
             // gives 0xFF - 0xC0 = 0x3F in front.
             f.textColor = COLOR_AUTO_TEXT;
             r->frameShadePercent = 25;
         },
         0x3F3F3F, 0xC0C0C0},
        {"selected", 'H', [](InstanceRecord*, FontEntry& f) { f.textColor = RGB(0, 0, 128); }, RGB(255, 255, 127),
         0x000000},
        {"protected, dimmed", 'T',
         [](InstanceRecord* r, FontEntry& f) {
             f.style |= CSTYLE_PROTECT;
             r->dimProtectedText = 1;
         },
         0x4F4F4F, 0xFFFFFF},
        {"protected, dimmed and selected", 'H',
         [](InstanceRecord* r, FontEntry& f) {
             // Selection inverts the dimmed colours: text 0x4F becomes 0xFF - 0x4F = 0xB0, and the
             // white background becomes black.
             f.style |= CSTYLE_PROTECT;
             r->dimProtectedText = 1;
         },
         0xB0B0B0, 0x000000},
        {"50 % paragraph shading", 'T', [](InstanceRecord* r, FontEntry&) { r->shadePercent = 5000; }, 0x686868,
         0x979797},
        {"page number field", 'T', [](InstanceRecord*, FontEntry& f) { f.fieldId = FIELD_PAGE; }, 0x3F3F3F, 0xC0C0C0},
        {"plain field result", 'T',
         [](InstanceRecord* r, FontEntry& f) {
             f.fieldId = FIELD_RESULT;
             r->flags2 |= FLAG2_PLAIN_FIELD_RESULTS;
         },
         0x000000, 0xFFFFFF},
        // Shading past 100 % is taken as 100 %: no component turns negative.
        {"frame colour shaded past 100 %", 'T',
         [](InstanceRecord* r, FontEntry&) {
             // Taken as 100 %, the red part is 200 - 200 = 0; at the full 150 % it would be 200 -
             // 300 = -100.
             r->frameBkColor = RGB(200, 100, 50);
             r->frameShadePercent = 150;
         },
         0x000000, 0x000000},
        {"status ribbon", 'S', [](InstanceRecord*, FontEntry&) {}, 0x080808, 0xAFAFAF},
        {"paragraph strip", 'P', [](InstanceRecord* r, FontEntry&) { r->paraBkColor = RGB(1, 2, 3); }, 0x000000,
         RGB(1, 2, 3)},
    };
    FontEntry& f = rec->fontTable[0];
    // A copy, not a reference: the cases write into the live table entry through f, and this is
    // what puts it back.
    const FontEntry saved = f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f = saved;
        f.textColor = 0;  // black: the default entry itself is automatic
        rec->defTextColor = 0;
        rec->frameShadePercent = 0;
        rec->frameBkColor = COLOR_NONE;
        // The two shadings use different units: 50 % is 5000 here, while 25 % in frameShadePercent
        // is plain 25.
        rec->shadePercent = 0;
        rec->paraBkColor = COLOR_NONE;
        rec->dimProtectedText = 0;
        rec->flags2 &= ~FLAG2_PLAIN_FIELD_RESULTS;
        c.set(rec, f);
        SetFontColors(rec, dc, c.mode, 0);
        EXPECT_EQ(GetTextColor(dc), c.text);
        EXPECT_EQ(GetBkColor(dc), c.back);
        // The record keeps the same two colours as the DC, and both must agree after the call.
        EXPECT_EQ(rec->curTextColor, c.text);
        EXPECT_EQ(rec->curBkColor, c.back);
    }
    f = saved;
    rec->shadePercent = rec->frameShadePercent = 0;
    rec->frameBkColor = rec->paraBkColor = COLOR_NONE;
}

TEST_F(ScreenColours, TransparentOnlyOverTheWindowBackground) {
    rec->transparentAllowed = 1;
    SetFontColors(rec, dc, 'T', 0);
    // The result is kept in the record as well as in the DC, so the change to 'H' has to reset
    // both.
    EXPECT_EQ(rec->transparentText, 1);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    SetFontColors(rec, dc, 'H', 0);
    EXPECT_EQ(rec->transparentText, 0) << "a selection has its own background";
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    rec->transparentAllowed = 0;
}

TEST_F(ScreenColours, PaletteColours) {
    rec->paletteDevice = 1;
    // Components from 1 to 64 are raised to 96 and larger ones stay: 1 and 64 become 96, 65 is
    // unchanged.
    EXPECT_EQ(MakePaletteColor(rec, RGB(1, 64, 65), 0), RGB(96, 96, 65));
    // Zero stays zero, so only the 30 is raised. The last argument of 1 adds the high byte 2, the
    // mark of a palette-relative COLORREF as PALETTERGB makes it.
    EXPECT_EQ(MakePaletteColor(rec, RGB(0, 30, 200), 1), RGB(0, 96, 200) | 0x2000000u);
    rec->paletteDevice = 0;
    EXPECT_EQ(MakePaletteColor(rec, RGB(1, 64, 65), 0), RGB(1, 64, 65));
}

}  // namespace
