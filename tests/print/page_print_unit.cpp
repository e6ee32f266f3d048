// The page printer's pieces on a control without a printer, drawn into an
// enhanced metafile whose records show what was drawn where.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/display/paint_fixture.h"
#include "tests/print/emf_recording.h"

namespace {

// Each test starts from a fresh control holding the paragraph "x" and calls the printing functions
// on its rec directly. Expected positions are built from Width, so they follow the font in use
// instead of fixed pixel counts.
class PagePrintIsolated : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make();
        SetParagraphs({"x"});
        // One zero id per character. The texts passed with it are at most seven characters long,
        // so 301 entries cover them.
        ids.assign(301, 0);
    }
    // Adds up the widths one character at a time. The cast to uint8_t keeps characters above 127
    // from turning negative where char is signed.
    int Width(const char* s) {
        int w = 0;
        for (; *s; ++s) w += GetFontCharWidth(rec, 0, 1, uint8_t(*s), 0);
        return w;
    }
    std::vector<uint16_t> ids;
};

TEST_F(PagePrintIsolated, FitSegmentWidthTakesTheCrossingCharacterAndAtLeastOne) {
    const char* text = "abcdef";
    int ab = Width("ab");
    // Both start and end are indexes of characters, end included: {4, 5} covers two characters,
    // and {3, 2} is an empty range that gives 0.
    struct Case {
        int start, end, width, count;
    } cases[] = {
        {0, 5, ab, 2},       // exactly two characters
        {0, 5, ab + 1, 3},   // the third crosses the width
        {0, 5, 0, 1},        // margins wider than the paper: still one
        {0, 5, -500, 1},
        {4, 5, 100000, 2},   // never past the end
        {3, 2, 100, 0},      // nothing to cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FitSegmentWidth(rec, text, ids.data(), nullptr, c.start, c.end, c.width), c.count);
    }
}

TEST_F(PagePrintIsolated, DefaultTabStopsNeverStepByNothing) {
    // At 96 pixels an inch the usual 720 twips make 720 * 96 / 1440 = 48 pixels, the step behind
    // the expected values.
    rec->printLeftOffset = 0;
    rec->printerResX = 96;
    // The advance is the distance from x to the next stop: 48 - 10 = 38, and a full 48 when x
    // already stands on a stop. One twip is less than a pixel, yet the advance is 1, so a tab
    // still moves the text on. A width of 0 gives the 48-pixel stops.
    struct Case {
        int tabTwips, x, advance;
    } cases[] = {
        {720, 0, 48}, {720, 10, 38}, {720, 48, 48}, {1, 5, 1}, {0, 0, 48}, {-20, 47, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabTwips);
        rec->defaultTabWidth = c.tabTwips;
        EXPECT_EQ(GetTabAdvance(rec, c.x, 0, nullptr), c.advance);
    }
    // One cached width at index 0. Index 1 lies past tabCount and falls back to the default stops:
    // the loop left defaultTabWidth at -20, and 48 - 5 = 43 shows that a negative width also gives
    // stops 48 pixels apart.
    LineInfo info = {};
    info.tabCount = 1;
    info.tabWidth[0] = 77;
    EXPECT_EQ(GetTabAdvance(rec, 5, 0, &info), 77) << "the wrap's width in word-wrap mode";
    EXPECT_EQ(GetTabAdvance(rec, 5, 1, &info), 43) << "beyond the cached ones the default stops";
}

TEST_F(PagePrintIsolated, AutomaticColourReadsTheBackgrounds) {
    rec->fontTable[0].textColor = COLOR_AUTO_TEXT;
    // A bare memory DC is enough, because the test reads back the text colour set in the DC and
    // not any pixels.
    HDC dc = CreateCompatibleDC(nullptr);
    // Backgrounds are tried in the order run, paragraph, cell, and COLOR_NONE passes the choice
    // on. Blue (0, 0, 255) gives its inverse (255, 255, 0). The inverse of 128 grey would be 127,
    // all but unreadable on it, so black is expected there.
    struct Case {
        COLORREF run, para, cell, text;
    } cases[] = {
        {COLOR_NONE, COLOR_NONE, COLOR_NONE, RGB(0, 0, 0)},
        {COLOR_NONE, COLOR_NONE, RGB(0, 0, 0), RGB(255, 255, 255)},  // a black cell prints white
        {RGB(0, 0, 255), COLOR_NONE, RGB(0, 0, 0), RGB(255, 255, 0)},  // the run's own background first
        {COLOR_NONE, RGB(128, 128, 128), COLOR_NONE, RGB(0, 0, 0)},  // middle grey: black, not its own grey
    };
    for (const Case& c : cases) {
        rec->printBkColor1 = c.run;
        rec->printBkColor2 = c.para;
        rec->printBkColor3 = c.cell;
        rec->shadePercent = 0;
        EXPECT_EQ(PrintOneSegment(rec, dc, dc, 0, 0, 0, "Ab", nullptr, 2, 10, 0), 1);
        EXPECT_EQ(GetTextColor(dc), c.text) << std::hex << c.run << " " << c.para << " " << c.cell;
    }
    // With an automatic colour these three black backgrounds would give white, so red coming back
    // proves that the font's own colour wins.
    rec->fontTable[0].textColor = RGB(200, 0, 0);
    rec->printBkColor1 = rec->printBkColor2 = rec->printBkColor3 = RGB(0, 0, 0);
    PrintOneSegment(rec, dc, dc, 0, 0, 0, "Ab", nullptr, 2, 10, 0);
    EXPECT_EQ(GetTextColor(dc), RGB(200, 0, 0)) << "a colour of its own stays";
    DeleteDC(dc);
}

TEST_F(PagePrintIsolated, SpecialCharactersAndOptionalHyphens) {
    // The second text is written as separate literals because b and c are hex digits: "\x0eb" in
    // one piece would be read as a longer escape. Codes 0x0e and 0x17 print as a space and a
    // hyphen, while a tab moves the position and leaves no character in the record.
    struct Case {
        std::string text, printed;
    } cases[] = {
        {"co\x06op\x06", "coop-"},   // only the hyphen that ends the line is printed
        {"a\x0e" "b\x17" "c", "a b-c"},
        {"tab\tend", "tabend"},
    };
    for (const Case& c : cases) {
        Recording r;
        ASSERT_NE(r.dc, nullptr);
        PrintTextRun(rec, r.dc, r.dc, 10, 10, c.text.data(), ids.data(), nullptr, int(c.text.size()), 20, 15, nullptr,
                     LineAt(rec, 0)->para, 0, 0, 0);
        // An enhanced metafile must be closed before its records can be enumerated, so the checks
        // come after this call.
        r.Close();
        EXPECT_EQ(r.AllText(), c.printed) << c.text;
    }
}

TEST_F(PagePrintIsolated, JustifiedLineSpreadsTheExtraOverItsSpaces) {
    const std::string text = "a b c d";
    // The two stretched spaces get 3 + 1 = 4 and 3 pixels, the third gets none.
    LineInfo info = {};
    info.flags = LINFO_JUSTIFIED;
    info.justFirstSpace = 0;
    info.justSpaceCount = 2;  // the third space is not stretched
    info.justExtra = 3;
    info.justRemainder = 1;  // the first stretched space one more
    Recording r;
    PrintTextRun(rec, r.dc, r.dc, 0, 0, text.data(), ids.data(), nullptr, int(text.size()), 20, 15, &info,
                 LineAt(rec, 0)->para, 0, 0, 0);
    r.Close();
    // The line is cut before each space into "a", " b", " c" and " d". A space's extra is added
    // ahead of the piece that begins with it, which is why the first distance is the width of "a"
    // plus 4.
    ASSERT_EQ(r.texts.size(), 4u);
    EXPECT_EQ(r.texts[1].text, " b");
    int a = Width("a"), sb = Width(" b"), sc = Width(" c");
    EXPECT_EQ(r.texts[1].x - r.texts[0].x, a + 4);
    EXPECT_EQ(r.texts[2].x - r.texts[1].x, sb + 3);
    EXPECT_EQ(r.texts[3].x - r.texts[2].x, sc);
}

// A picture entry of the control's table, made by hand from a 2 x 2 DIB.
class PicturePrintIsolated : public PagePrintIsolated {
protected:
    // Appends an entry at the end of the font table and returns its index. The header starts as a
    // valid 24-bit one, then change may alter it; bitsBytes and infoBytes size the real blocks
    // independently, so a header can claim more than is there.
    int AddDib(SIZE_T bitsBytes, void (*change)(BITMAPINFOHEADER&) = nullptr, SIZE_T infoBytes = sizeof(BITMAPINFOHEADER)) {
        int id = rec->totalFonts;
        if (id >= rec->fontCapacity) {
            ADD_FAILURE() << "the font table is full";
            return 0;  // entry 0 is no picture: nothing is drawn
        }
        FontEntry& e = rec->fontTable[id];
        memset(&e, 0, sizeof e);
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictKind = PICT_DIB;
        e.origWidth = e.origHeight = 2;
        // Zeroed memory leaves biCompression at BI_RGB and biClrUsed at 0 unless change sets them.
        // infoBytes must hold at least the header.
        e.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, infoBytes);
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(e.hInfo));
        h->biSize = sizeof *h;
        h->biWidth = h->biHeight = 2;
        h->biPlanes = 1;
        h->biBitCount = 24;
        // The header pointer is valid only while the block is locked, so the change has to happen
        // before GlobalUnlock.
        if (change) change(*h);
        GlobalUnlock(e.hInfo);
        e.hImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bitsBytes);
        ++rec->totalFonts;
        added_.push_back(id);
        return id;
    }
    // The entries are freed and cleared before the base class tears the control down, so it does
    // not meet handles that are already freed.
    void TearDown() override {
        for (int id : added_) {
            GlobalFree(rec->fontTable[id].hInfo);
            GlobalFree(rec->fontTable[id].hImage);
            memset(&rec->fontTable[id], 0, sizeof(FontEntry));
        }
        // Lowering the count is enough because the entries were appended one after another at the
        // end of the table.
        rec->totalFonts -= int(added_.size());
        PagePrintIsolated::TearDown();
    }
    std::vector<int> added_;
};

TEST_F(PicturePrintIsolated, CopiesSideBySideAndShortBitsAreSkipped) {
    // A row of two 24-bit pixels takes 6 bytes, padded to 8, so 16 bytes are exactly enough and 15
    // are one short.
    int whole = AddDib(16);  // two rows of 8 bytes
    int shortBits = AddDib(15);
    Recording r;
    EXPECT_EQ(PrintPicture(rec, r.dc, r.dc, whole, 10, 5, 30, 30, 3), 1);
    // A skipped picture still returns 1, so the recorded drawing calls are what tells the two
    // pictures apart.
    EXPECT_EQ(PrintPicture(rec, r.dc, r.dc, shortBits, 200, 5, 30, 30, 1), 1);
    r.Close();
    EXPECT_EQ(r.stretchX, (std::vector<int>{10, 40, 70})) << "three copies a width apart; the short one not at all";
}

// Bitmap headers come from documents: one that promises more than its blocks
// hold is not drawn.
TEST_F(PicturePrintIsolated, HeadersThatPromiseMoreThanTheBlocksAreSkipped) {
    // Each case breaks one promise. 1000 x 1000 needs 3,000,000 bytes against 16; 0x40000000
    // colours of 4 bytes make 2^32, which wraps to 0 in 32 bits. Two 8-bit pixels pad to a 4-byte
    // row, so 8 bytes hold both rows, and the full table takes 256 * 4 = 1024.
    struct Case {
        const char* name;
        SIZE_T bits;
        void (*change)(BITMAPINFOHEADER&);
        SIZE_T info;
        bool drawn;
    } cases[] = {
        {"wide and tall", 16, [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 1000; }, sizeof(BITMAPINFOHEADER), false},
        {"top-down", 16, [](BITMAPINFOHEADER& h) { h.biHeight = -2; }, sizeof(BITMAPINFOHEADER), true},
        {"a colour table it lacks", 16, [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }, sizeof(BITMAPINFOHEADER), false},
        {"colours past 32 bits", 16, [](BITMAPINFOHEADER& h) { h.biClrUsed = 0x40000000; }, sizeof(BITMAPINFOHEADER), false},
        {"a header larger than its block", 16, [](BITMAPINFOHEADER& h) { h.biSize = 4000; }, sizeof(BITMAPINFOHEADER), false},
        {"no width", 16, [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, sizeof(BITMAPINFOHEADER), false},
        {"8 bits with its table", 8, [](BITMAPINFOHEADER& h) { h.biBitCount = 8; }, sizeof(BITMAPINFOHEADER) + 1024, true},
        {"compressed, size beyond the bits", 16, [](BITMAPINFOHEADER& h) { h.biBitCount = 8; h.biCompression = BI_RLE8; h.biSizeImage = 64; }, sizeof(BITMAPINFOHEADER) + 1024, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = AddDib(c.bits, c.change, c.info);
        Recording r;
        EXPECT_EQ(PrintPicture(rec, r.dc, r.dc, id, 0, 0, 20, 20, 1), 1);
        r.Close();
        EXPECT_EQ(r.stretchX.size(), c.drawn ? 1u : 0u);
    }
}

// Metafile playback: a bitmap record (function 0x0B41) does not end it, and
// on paper the picture's own window origin is ignored.
TEST_F(PagePrintIsolated, MetafileRecordsAfterABitmapArePlayed) {
    HDC mf = CreateMetaFileA(nullptr);
    SetWindowOrgEx(mf, 5, 5, nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 4, 4);
    HGDIOBJ old = SelectObject(memory, bmp);
    // Recorded into the metafile as the bitmap record under test; the pixels of the bitmap do not
    // matter.
    StretchBlt(mf, 0, 0, 8, 8, memory, 0, 0, 4, 4, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bmp);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    MoveToEx(mf, 0, 0, nullptr);
    LineTo(mf, 9, 9);
    HMETAFILE meta = CloseMetaFile(mf);
    ASSERT_NE(meta, nullptr);
    // Plays the same metafile through the given procedure into a new recording, handing the
    // control's record over as the callback's parameter.
    auto play = [&](MFENUMPROC proc) {
        Recording r;
        EnumMetaFile(r.dc, meta, proc, LPARAM(rec));
        r.Close();
        return r;
    };
    Recording paper = play(reinterpret_cast<MFENUMPROC>(PrtEnumMetafile));
    EXPECT_EQ(paper.Count(EMR_LINETO), 1) << "the line after the bitmap";
    EXPECT_EQ(paper.Count(EMR_SETWINDOWORGEX), 0);
    // The screen procedure is the counterpart: it keeps the origin record, so its absence on paper
    // is the paper procedure's doing.
    Recording screenPlay = play(reinterpret_cast<MFENUMPROC>(PlayMetafileRecordProc));
    EXPECT_EQ(screenPlay.Count(EMR_LINETO), 1);
    EXPECT_EQ(screenPlay.Count(EMR_SETWINDOWORGEX), 1);
    DeleteMetaFile(meta);
}

// Embedded controls on paper: the outline and the text a reader needs.
TEST_F(PagePrintIsolated, ControlsPrintTheirText) {
    // A height of 0 means that it is worked out from the rows of the list box. The 400-character
    // item is expected to be cut to 254.
    struct Case {
        const char* cls;
        DWORD style;
        std::vector<std::string> items;
        int height;
        std::string printed;
    } cases[] = {
        {"Edit", ES_PASSWORD | ES_AUTOHSCROLL, {"abc"}, 30, "***"},
        {"Edit", ES_AUTOHSCROLL, {"plain"}, 30, "plain"},
        {"ComboBox", CBS_DROPDOWNLIST, {"one", std::string(400, 'z'), "three"}, 30, std::string(254, 'z')},
        {"ListBox", LBS_NOINTEGRALHEIGHT, {"r1", "r2", "r3", "r4"}, 0, "r1r2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        HWND control = CreateWindowExA(0, c.cls, "", WS_CHILD | c.style, 0, 0, 200, 200, host.window(), nullptr,
                                       nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        int rowHeight = 0;
        if (!strcmp(c.cls, "Edit")) SetWindowTextA(control, c.items[0].c_str());
        if (!strcmp(c.cls, "ComboBox")) {
            for (const auto& s : c.items) SendMessageA(control, CB_ADDSTRING, 0, LPARAM(s.c_str()));
            // Without CBS_SORT the items keep the order they were added in, so index 1 is the long
            // one.
            SendMessageA(control, CB_SETCURSEL, 1, 0);
        }
        if (!strcmp(c.cls, "ListBox")) {
            for (const auto& s : c.items) SendMessageA(control, LB_ADDSTRING, 0, LPARAM(s.c_str()));
            RECT item = {};
            SendMessageA(control, LB_GETITEMRECT, 0, LPARAM(&item));
            rowHeight = item.bottom - item.top;
        }
        // Font entry 0 is borrowed for the control and put back whole afterwards, so the table
        // keeps neither the freed block nor the destroyed window.
        FontEntry& e = rec->fontTable[0];
        FontEntry saved = e;
        e.hControl = control;
        e.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(ControlInfo));
        auto* ci = static_cast<ControlInfo*>(GlobalLock(e.hInfo));
        strcpy(ci->className, c.cls);
        ci->style = c.style;
        GlobalUnlock(e.hInfo);
        Recording r;
        // With rows of 16 pixels this is 32 + 8 = 40; the half row is left out, hence "r1r2".
        int height = c.height ? c.height : rowHeight * 2 + rowHeight / 2;  // two and a half rows
        EXPECT_EQ(PrintControl(rec, r.dc, r.dc, 0, 0, 0, 200, height), 1);
        r.Close();
        GlobalFree(e.hInfo);
        e = saved;
        DestroyWindow(control);
        EXPECT_EQ(r.AllText(), c.printed);
        EXPECT_GE(r.Count(EMR_RECTANGLE), 1);
    }
}

}  // namespace
