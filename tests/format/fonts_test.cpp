// The font exports as a host sees them: VyrCreateFont, VyrShrinkFontTable,
// the VyrEnumFonts callback and VyrSetTextCase, on real controls.
#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/foundation/control_fixture.h"

namespace {

// With Arial at 12 points and no style, these two colours make up the format that a reusing call
// finds as entry 0.
constexpr COLORREF AUTO_TEXT = 0x010101;
constexpr COLORREF NO_BACK = 0xFFFFFF;

class FontExports : public ControlTest {
protected:
    // A failed ASSERT here skips the test body, but googletest still runs TearDown, which is why
    // TearDown tests the window for null.
    void SetUp() override {
        ControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
    }
    // Fixes the colours and passes 0 for the last two arguments. A test that varies one of those
    // has to call the export itself. An id of -1 leaves the choice of entry to the export; an id
    // from 0 to 449 names the entry to fill.
    int Create(int id, int reuse, const char* face, int points, UINT style = 0) {
        return VYR(VyrCreateFont)(window, id, reuse, face, points, style, AUTO_TEXT, NO_BACK, 0, 0);
    }
    HWND window = nullptr;
};

// The refusal is the same -1 for a live window that is no control and for a null handle; message
// 129 is checked for the live one.
TEST_F(FontExports, WindowThatIsNoControlGetsMinusOne) {
    EXPECT_EQ(VYR(VyrCreateFont)(host.window(), -1, 1, "Arial", 12, 0, AUTO_TEXT, NO_BACK, 0, 0), -1);
    EXPECT_EQ(ReadLastMessage().id, 129);
    EXPECT_EQ(VYR(VyrCreateFont)(nullptr, -1, 1, "Arial", 12, 0, AUTO_TEXT, NO_BACK, 0, 0), -1);
}

TEST_F(FontExports, HostIdsStopAt449) {
    // 449 appears again after the refusals, so the table also shows that a refused id does not
    // spoil a valid one. An accepted id comes back unchanged, 0 included.
    struct Case {
        int id;
        int result;
    } cases[] = {{449, 449}, {450, -1}, {1000, -1}, {449, 449}, {3, 3}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Create(c.id, 0, "Arial", 14), c.result);
    }
}

TEST_F(FontExports, ReuseFindsAnEqualFormat) {
    // The default format: the control's face and size, automatic colours.
    EXPECT_EQ(Create(-1, 1, "Arial", 12), 0);
    // Reuse 0 skips the search for an equal format, so two identical calls must give two ids, both
    // above the default entry 0.
    int a = Create(-1, 0, "Arial", 12);
    int b = Create(-1, 0, "Arial", 12);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a) << "without reuse every call makes a new format";
    // Reuse is allowed here, but no bold format exists yet, so a new entry follows b. The same
    // call then finds it.
    int bold = Create(-1, 1, "Arial", 12, CSTYLE_BOLD);
    EXPECT_GT(bold, b);
    EXPECT_EQ(Create(-1, 1, "Arial", 12, CSTYLE_BOLD), bold);
    // Each of these three calls changes one part of the bold format: the text colour, the field id
    // or the last argument. A search that ignored that part would return bold.
    EXPECT_NE(VYR(VyrCreateFont)(window, -1, 1, "Arial", 12, CSTYLE_BOLD, RGB(255, 0, 0), NO_BACK, 0, 0), bold);
    EXPECT_NE(VYR(VyrCreateFont)(window, -1, 1, "Arial", 12, CSTYLE_BOLD, AUTO_TEXT, NO_BACK, FIELD_PAGE, 0), bold);
    EXPECT_NE(VYR(VyrCreateFont)(window, -1, 1, "Arial", 12, CSTYLE_BOLD, AUTO_TEXT, NO_BACK, 0, 7), bold);
}

TEST_F(FontExports, FacesAreBoundedAndNullIsRefused) {
    // A null face is refused both when the export picks the entry and when the caller names one.
    EXPECT_EQ(Create(-1, 1, nullptr, 12), -1);
    EXPECT_EQ(Create(4, 0, nullptr, 12), -1);
    // Exactly 30 characters, the length that is kept. The three names below differ only after it,
    // so all must lead to one entry.
    std::string face30 = "Liberation Sans Narrow Condens";
    std::string longer = face30 + std::string(5000, 'z');
    int id = Create(-1, 1, longer.c_str(), 12);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Create(-1, 1, (face30 + "other tail").c_str(), 12), id) << "compared as kept: 30 characters";
    EXPECT_EQ(Create(-1, 1, face30.c_str(), 12), id);
}

TEST_F(FontExports, ShrinkAlwaysSucceeds) {
    int id = Create(-1, 0, "Arial", 40);
    ASSERT_GT(id, 0);
    // Entry id is overwritten with 41 points, so no entry describes 40 points any more. The
    // reusing call after the shrink therefore finds nothing and makes entry id + 1.
    EXPECT_EQ(Create(id, 0, "Arial", 41), id) << "the 40-point font is no longer used";
    EXPECT_EQ(VYR(VyrShrinkFontTable)(), 1);
    EXPECT_EQ(Create(-1, 1, "Arial", 40), id + 1) << "a format made again after the shrink";
    VYR(CloseVyr)(window, 1);
    // Keeps TearDown from closing the same control a second time.
    window = nullptr;
    EXPECT_EQ(VYR(VyrShrinkFontTable)(), 1);
}

TEST_F(FontExports, TextCaseNeedsAControlAndASelection) {
    EXPECT_EQ(VYR(VyrSetTextCase)(host.window(), 1, 1), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
    // Clears the 129 left by the host window, so that the final check for 0 shows that the two
    // calls on the control recorded no message.
    VYR(VyrResetLastMessage)();
    EXPECT_EQ(VYR(VyrSetTextCase)(window, 1, 1), 0) << "nothing is selected in a new control";
    EXPECT_EQ(VYR(VyrSetTextCase)(window, 0, 0), 0);
    EXPECT_EQ(ReadLastMessage().id, 0);
}

// The enumeration callback, driven by the system's own enumeration.
class FontEnumeration : public testing::Test {
protected:
    // The zeroed record selects the first-font mode, since collectMode is 0. Tests that collect
    // set the mode themselves.
    void SetUp() override {
        dc = GetDC(nullptr);
        buffer = std::make_unique<FontEnumBuffer>();
        memset(buffer.get(), 0, sizeof *buffer);
    }
    void TearDown() override { ReleaseDC(nullptr, dc); }

    // The result is the last value the callback returned: 1 when the enumeration ran to its end, 0
    // when the callback stopped it. A null face leaves the name unset, so the system goes through
    // all its faces.
    int Enumerate(const char* face) {
        LOGFONTA lf = {};
        lf.lfCharSet = DEFAULT_CHARSET;
        if (face) strcpy(lf.lfFaceName, face);
        return EnumFontFamiliesExA(dc, &lf, VYR(VyrEnumFonts), reinterpret_cast<LPARAM>(buffer.get()), 0);
    }
    // strncpy adds no terminator to a name that fills the field, so names passed here must be
    // shorter than LF_FACESIZE. The longer case fills the field by hand.
    static LOGFONTA Font(const char* face, BYTE charSet = ANSI_CHARSET) {
        LOGFONTA lf = {};
        lf.lfCharSet = charSet;
        lf.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
        strncpy(lf.lfFaceName, face, LF_FACESIZE);
        return lf;
    }
    // Calls the callback directly, so a test controls the font type and height without depending
    // on installed fonts. Only the height is set in the metrics.
    int Call(const LOGFONTA& lf, DWORD type = TRUETYPE_FONTTYPE, LONG height = 16) {
        TEXTMETRICA tm = {};
        tm.tmHeight = height;
        return VYR(VyrEnumFonts)(&lf, &tm, type, reinterpret_cast<LPARAM>(buffer.get()));
    }
    // The cast to unsigned char matters: tolower is undefined for a negative char other than EOF,
    // which a non-ASCII face name could produce.
    static std::string Lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(tolower(c)); });
        return s;
    }

    HDC dc = nullptr;
    std::unique_ptr<FontEnumBuffer> buffer;
};

// The reference for CollectsEachFaceOnce: it keeps every name uncut and with repeats, and returns
// 1 so that the enumeration goes on.
int CALLBACK CollectNames(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM out) {
    static_cast<std::vector<std::string>*>(reinterpret_cast<void*>(out))->push_back(lf->lfFaceName);
    return 1;
}

TEST_F(FontEnumeration, CollectsEachFaceOnce) {
    // collectMode 1 gathers a list: face names when collectFaces is 1, heights when it is 0.
    buffer->collectMode = 1;
    buffer->collectFaces = 1;
    EXPECT_EQ(Enumerate(nullptr), 1);
    ASSERT_GT(buffer->faceCount, 0);
    ASSERT_LE(buffer->faceCount, 300);
    // The same faces, in the system's order, without repeats in any case.
    std::vector<std::string> names;
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &lf, CollectNames, reinterpret_cast<LPARAM>(&names), 0);
    std::vector<std::string> expected;
    std::set<std::string> seen;
    for (const std::string& name : names) {
        // The cut comes before the test for repeats, so two long names that agree in their first
        // 30 characters, ignoring case, count as one face.
        std::string cut = name.substr(0, 30);
        if (seen.insert(Lower(cut)).second && expected.size() < 300) expected.push_back(cut);
    }
    std::vector<std::string> collected;
    for (int i = 0; i < buffer->faceCount; ++i) collected.push_back(buffer->faces[i]);
    EXPECT_EQ(collected, expected);
    EXPECT_EQ(buffer->found, 1);
    EXPECT_EQ(buffer->sizeCount, 0);
}

TEST_F(FontEnumeration, FirstFontModeReportsOneFontAndResetsTheCounts) {
    // Non-zero counts are put in first, so the zeros expected below must have been written by the
    // callback.
    buffer->faceCount = 123;
    buffer->sizeCount = 9;
    EXPECT_EQ(Enumerate("Liberation Sans"), 0) << "the callback stops the enumeration";
    EXPECT_EQ(buffer->found, 1);
    EXPECT_EQ(buffer->faceCount, 0);
    EXPECT_EQ(buffer->sizeCount, 0);
    EXPECT_EQ(buffer->scalable, 1);
    // The mask keeps the family bits and drops the pitch bits, which are not under test here.
    EXPECT_EQ(buffer->pitchFamily & 0xF0, FF_SWISS);

    // Nothing else clears the 1 left by the first enumeration; without this line a face that does
    // not exist would seem found.
    buffer->found = 0;
    Enumerate("No Such Face At All");
    EXPECT_EQ(buffer->found, 0);
}

TEST_F(FontEnumeration, WhatOneFontTells) {
    // The raster bit alone decides scalable: a device font gives 1, raster and device together
    // give 0. The name Symbol, in any case, overrides the character set passed in.
    struct Case {
        const char* face;
        BYTE charSet;
        DWORD type;
        int expectedCharSet, scalable;
    } cases[] = {
        {"Some Face", ANSI_CHARSET, TRUETYPE_FONTTYPE, ANSI_CHARSET, 1},
        {"Some Face", RUSSIAN_CHARSET, RASTER_FONTTYPE, RUSSIAN_CHARSET, 0},
        {"Some Face", ANSI_CHARSET, DEVICE_FONTTYPE, ANSI_CHARSET, 1},
        {"Symbol", ANSI_CHARSET, TRUETYPE_FONTTYPE, SYMBOL_CHARSET, 1},
        {"sYMBOL", ANSI_CHARSET, RASTER_FONTTYPE | DEVICE_FONTTYPE, SYMBOL_CHARSET, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.type));
        memset(buffer.get(), 0, sizeof *buffer);
        EXPECT_EQ(Call(Font(c.face, c.charSet), c.type), 0);
        EXPECT_EQ(buffer->found, 1);
        EXPECT_EQ(buffer->charSet, c.expectedCharSet);
        EXPECT_EQ(buffer->scalable, c.scalable);
        EXPECT_EQ(buffer->pitchFamily, FF_SWISS | VARIABLE_PITCH);
    }
}

TEST_F(FontEnumeration, CollectsHeightsOnce) {
    buffer->collectMode = 1;
    buffer->collectFaces = 0;
    // 13, 16, 13, 20, 16 leaves 13, 16, 20: heights stay in the order first seen, and a repeat
    // still returns 1 to go on.
    for (LONG height : {13, 16, 13, 20, 16}) EXPECT_EQ(Call(Font("Raster Face"), RASTER_FONTTYPE, height), 1);
    ASSERT_EQ(buffer->sizeCount, 3);
    EXPECT_EQ(buffer->heights[0], 13);
    EXPECT_EQ(buffer->heights[1], 16);
    EXPECT_EQ(buffer->heights[2], 20);
    EXPECT_EQ(buffer->faceCount, 0);
    // Heights 21 to 33 fill the remaining 13 places.
    for (LONG height = 21; buffer->sizeCount < 16; ++height)
        ASSERT_EQ(Call(Font("Raster Face"), RASTER_FONTTYPE, height), 1);
    EXPECT_EQ(Call(Font("Raster Face"), RASTER_FONTTYPE, 100), 0) << "16 heights fill the record";
    EXPECT_EQ(buffer->found, 0);
    EXPECT_EQ(buffer->sizeCount, 16);
}

// A raster face of the system, when it has one, is enumerated by its sizes.
TEST_F(FontEnumeration, RasterFaceOfTheSystemHasSizes) {
    const char* rasterFaces[] = {"MS Sans Serif", "Courier", "System", "Fixedsys"};
    const char* face = nullptr;
    for (const char* candidate : rasterFaces) {
        // Clearing the record for each candidate returns it to the first-font mode, which tells
        // whether the face exists and is scalable.
        memset(buffer.get(), 0, sizeof *buffer);
        Enumerate(candidate);
        if (buffer->found && !buffer->scalable) {
            face = candidate;
            break;
        }
    }
    if (!face) GTEST_SKIP() << "no raster face on this system";
    memset(buffer.get(), 0, sizeof *buffer);
    buffer->collectMode = 1;
    Enumerate(face);
    EXPECT_GE(buffer->sizeCount, 1);
    EXPECT_LE(buffer->sizeCount, 16);
    EXPECT_EQ(buffer->scalable, 0);
}

TEST_F(FontEnumeration, StopsAtThreeHundredFaces) {
    buffer->collectMode = 1;
    buffer->collectFaces = 1;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(Call(Font(("Face " + std::to_string(i)).c_str())), 1) << i;
        // "Face 7" has just been stored. The repeat returns 1 but takes no place, so the last of
        // the 300 is still "Face 299".
        if (i == 7) EXPECT_EQ(Call(Font("FACE 7")), 1) << "a name already there, in another case";
    }
    EXPECT_EQ(buffer->faceCount, 300);
    EXPECT_EQ(Call(Font("One Too Many")), 0);
    EXPECT_EQ(buffer->found, 0);
    EXPECT_EQ(buffer->faceCount, 300);
    EXPECT_STREQ(buffer->faces[299], "Face 299");
}

// The counts come from the caller's record: anything outside it is full.
TEST_F(FontEnumeration, CountsOutsideTheRecordCountAsFull) {
    // Either count outside its range stops the callback, even the size count while faces are being
    // collected. Only 299 and 15 leave room in both lists.
    struct Case {
        int faceCount, sizeCount;
        int result;
    } cases[] = {{-1, 0, 0}, {300, 0, 0}, {301, 0, 0}, {1 << 30, 0, 0},
                 {0, -1, 0}, {0, 16, 0},  {0, 17, 0},  {299, 15, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.faceCount) + "/" + std::to_string(c.sizeCount));
        memset(buffer.get(), 0x5A, sizeof *buffer);  // names without terminators
        buffer->collectMode = 1;
        buffer->collectFaces = 1;
        buffer->faceCount = c.faceCount;
        buffer->sizeCount = c.sizeCount;
        // 7 is neither possible answer, so the check below shows that the callback wrote the field
        // in both outcomes.
        buffer->found = 7;
        EXPECT_EQ(Call(Font("New Face")), c.result);
        EXPECT_EQ(buffer->found, c.result ? 1 : 0);
        if (c.result) {
            EXPECT_EQ(buffer->faceCount, c.faceCount + 1);
            EXPECT_STREQ(buffer->faces[c.faceCount], "New Face");
        }
    }
}

TEST_F(FontEnumeration, NullArgumentsStop) {
    LOGFONTA lf = Font("Face");
    TEXTMETRICA tm = {};
    EXPECT_EQ(VYR(VyrEnumFonts)(nullptr, &tm, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(buffer.get())), 0);
    EXPECT_EQ(VYR(VyrEnumFonts)(&lf, &tm, TRUETYPE_FONTTYPE, 0), 0);
    // Missing metrics do not stop the enumeration, unlike a missing font or record: the call
    // returns 1 and adds no height.
    buffer->collectMode = 1;
    buffer->collectFaces = 0;
    EXPECT_EQ(VYR(VyrEnumFonts)(&lf, nullptr, RASTER_FONTTYPE, reinterpret_cast<LPARAM>(buffer.get())), 1);
    EXPECT_EQ(buffer->sizeCount, 0) << "no metrics, no height";
}

// A face name that fills its field is read to the field's end and kept cut.
TEST_F(FontEnumeration, FaceThatFillsItsFieldIsCut) {
    buffer->collectMode = 1;
    buffer->collectFaces = 1;
    LOGFONTA lf = Font("");
    // Overwrites the terminator too, so a reader that looked for one would run past the field.
    memset(lf.lfFaceName, 'k', LF_FACESIZE);
    EXPECT_EQ(Call(lf), 1);
    ASSERT_EQ(buffer->faceCount, 1);
    EXPECT_EQ(std::string(buffer->faces[0]), std::string(30, 'k'));
}

}  // namespace
