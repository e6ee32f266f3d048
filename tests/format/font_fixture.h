#pragma once

// White-box fixture of the font code: a real control, and a stand-in for the
// graphics calls that by default passes everything to the real ones and can
// be told to fail a call, to answer as another kind of font or device, or to
// supply widths of its own.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "format/font_gdi.h"
#include "format/format.h"
#include "tests/foundation/control_unit.h"

class FakeGdi : public FontGdi {
public:
    // What the code asked for.
    std::vector<LOGFONTA> made;
    std::vector<HDC> measuredDcs;  // the DC of every TextExtent call
    int extentCalls = 0;
    int enumCalls = 0;

    // How to answer.
    bool failMake = false;
    bool failSelect = false;
    bool failMetrics = false;
    bool zeroAscent = false;
    bool failCharWidths = false;
    bool notTrueType = false;         // the metrics deny TrueType
    bool variablePitch = true;        // the metrics' pitch bit (set = variable pitch)
    int overhang = -1;                // -1: the font's own
    int metricsHeight = 0;            // 0: the font's own cell height
    std::function<int(int)> widthOf;  // set: the width of each code (widths and extents)
    int extentOfAllCodes = -1;        // >= 0: the extent of the 256-code string
    int technology = -1;              // -1: the DC's own TECHNOLOGY
    int logPixelsY = 0;               // 0: the DC's own LOGPIXELSY
    HDC printerDc = nullptr;          // answers with the two below instead
    int printerLogPixelsY = 0;
    int printerTechnology = -1;
    HGDIOBJ failSelectOf = nullptr;  // selecting this object fails
    HDC rasterFontsOn = nullptr;     // enumeration on this DC finds one raster font of the face
    HDC noFontsOn = nullptr;         // enumeration on this DC finds nothing
    int pairWidth = -1;              // >= 0: the extent of a two-byte string

    HFONT MakeFont(const LOGFONTA* logFont) override {
        made.push_back(*logFont);
        return failMake ? nullptr : FontGdi::MakeFont(logFont);
    }
    HGDIOBJ Select(HDC dc, HGDIOBJ object) override {
        if (failSelect && GetObjectType(object) == OBJ_FONT && object != GetStockObject(SYSTEM_FONT)) return nullptr;
        if (object && object == failSelectOf) return nullptr;
        return FontGdi::Select(dc, object);
    }
    BOOL TextMetrics(HDC dc, TEXTMETRICA* tm) override {
        if (failMetrics || !FontGdi::TextMetrics(dc, tm)) return FALSE;
        if (zeroAscent) tm->tmAscent = 0;
        if (notTrueType) tm->tmPitchAndFamily &= ~TMPF_TRUETYPE;
        if (variablePitch)
            tm->tmPitchAndFamily |= TMPF_FIXED_PITCH;
        else
            tm->tmPitchAndFamily &= ~TMPF_FIXED_PITCH;
        if (overhang >= 0) tm->tmOverhang = overhang;
        if (metricsHeight > 0) tm->tmHeight = metricsHeight;
        return TRUE;
    }
    BOOL CharWidths(HDC dc, UINT first, UINT last, INT* widths) override {
        if (failCharWidths) return FALSE;
        if (!widthOf) return FontGdi::CharWidths(dc, first, last, widths);
        for (UINT c = first; c <= last; ++c) widths[c - first] = widthOf(int(c));
        return TRUE;
    }
    BOOL TextExtent(HDC dc, const char* text, int count, SIZE* size) override {
        ++extentCalls;
        measuredDcs.push_back(dc);
        if (count == 256 && extentOfAllCodes >= 0) {
            size->cx = extentOfAllCodes;
            size->cy = 10;
            return TRUE;
        }
        if (count == 2 && pairWidth >= 0) {
            size->cx = pairWidth;
            size->cy = 10;
            return TRUE;
        }
        if (widthOf) {
            size->cx = 0;
            for (int i = 0; i < count; ++i) size->cx += widthOf(static_cast<unsigned char>(text[i]));
            size->cy = 10;
            return TRUE;
        }
        return FontGdi::TextExtent(dc, text, count, size);
    }
    int EnumFamilies(HDC dc, LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam) override {
        ++enumCalls;
        if (dc && dc == noFontsOn) return 1;
        if (dc && dc == rasterFontsOn) {
            LOGFONTA found = *logFont;
            found.lfCharSet = ANSI_CHARSET;
            found.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
            TEXTMETRICA tm = {};
            tm.tmHeight = 13;
            return proc(&found, &tm, RASTER_FONTTYPE, lParam);
        }
        return FontGdi::EnumFamilies(dc, logFont, proc, lParam);
    }
    int DeviceCaps(HDC dc, int index) override {
        if (dc && dc == printerDc) {
            if (index == TECHNOLOGY && printerTechnology >= 0) return printerTechnology;
            if (index == LOGPIXELSY && printerLogPixelsY > 0) return printerLogPixelsY;
            return FontGdi::DeviceCaps(dc, index);
        }
        if (index == TECHNOLOGY && technology >= 0) return technology;
        if (index == LOGPIXELSY && logPixelsY > 0) return logPixelsY;
        return FontGdi::DeviceCaps(dc, index);
    }
};

// Puts a fake in place for one case.
class ScopedFakeGdi {
public:
    explicit ScopedFakeGdi(FakeGdi* fake) : previous_(SetFontGdi(fake)) {}
    ~ScopedFakeGdi() { SetFontGdi(previous_); }
    ScopedFakeGdi(const ScopedFakeGdi&) = delete;
    ScopedFakeGdi& operator=(const ScopedFakeGdi&) = delete;

private:
    FontGdi* previous_;
};

// Print view against a stand-in reference printer: a memory DC at another
// resolution.  Everything is put back before the control closes.
class FakePrintView {
public:
    FakePrintView(InstanceRecord* rec, int printerRes) : rec_(rec) {
        dc_ = CreateCompatibleDC(rec->hdcWindow);
        rec->printView = 1;
        rec->printerSelected = 1;
        rec->hdcPrinter = dc_;
        rec->printerResX = rec->printerResY = printerRes;
    }
    ~FakePrintView() {
        rec_->printView = 0;
        rec_->printerSelected = 0;
        rec_->hdcPrinter = nullptr;
        rec_->printerResX = rec_->resX;
        rec_->printerResY = rec_->resY;
        rec_->printerFontHeight = 0;
        SelectObject(dc_, GetStockObject(SYSTEM_FONT));
        DeleteDC(dc_);
    }
    FakePrintView(const FakePrintView&) = delete;
    FakePrintView& operator=(const FakePrintView&) = delete;
    HDC dc() const { return dc_; }

private:
    InstanceRecord* rec_;
    HDC dc_;
};

inline LOGFONTA DescriptionOf(HFONT font) {
    LOGFONTA lf = {};
    GetObjectA(font, sizeof lf, &lf);
    return lf;
}

// A control of the test's own, closed at the end; rec reads its record.
class FontUnitTest : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        ClearAllocFaults();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        ASSERT_NE(rec, nullptr);
    }
    void TearDown() override {
        SetFontGdi(nullptr);
        ClearAllocFaults();
        if (window && IsWindow(window)) CloseVyr(window, 1);
        UnitControlTest::TearDown();
    }

    // A new text entry in use with these properties, made on the window DC.
    int NewFont(const char* face, int points, uint32_t style = 0, int charSpacing = 0) {
        rec->searchExistingFonts = 0;
        return FindOrCreateFont(rec, rec->hdcWindow, 0, face, points, style, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 1, 0,
                                charSpacing, 0);
    }

    // A picture entry as the picture code leaves one: in use, picture style,
    // every width but 0 the picture's width.
    int NewPicture(int width = 7) {
        int id = AllocFontSlot(rec);
        EXPECT_GT(id, 0);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        for (int i = 1; i < FONT_WIDTHS; ++i) e.widths[i] = width;
        return id;
    }

    // Text of one format on line, through the line store.
    void PutText(int line, const char* text, int formatId) {
        while (rec->totalLines <= line) ASSERT_EQ(InsertDeleteLines(rec, rec->totalLines - 1, 1, INSDEL_AFTER), 1);
        int len = int(strlen(text));
        int old = LineAt(rec, line) ? LineAt(rec, line)->len : 0;
        ASSERT_EQ(LineAlloc(rec, line, old, len), 1);
        std::vector<uint16_t> ids(len, uint16_t(formatId));
        ASSERT_EQ(PutLineChars(rec, line, 0, len, text, nullptr, ids.data(), nullptr), 1);
    }
    void SetFormat(int line, int column, int count, int formatId) {
        std::vector<uint16_t> ids(count, uint16_t(formatId));
        const LineRecord* rl = LineAt(rec, line);
        ASSERT_NE(rl, nullptr);
        std::string text(rl->text + column, count);
        ASSERT_EQ(PutLineChars(rec, line, column, count, text.data(), nullptr, ids.data(), nullptr), 1);
    }
    std::string LineText(int line) {
        const LineRecord* rl = LineAt(rec, line);
        return rl && rl->text ? std::string(rl->text, rl->len) : std::string();
    }

    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};
