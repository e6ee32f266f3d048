// Pictures on screen: bitmaps, metafiles and control windows drawn for real,
// the document palette read as data, and animation steps.
#include <cstring>
#include <vector>

#include "foundation/globals.h"
#include "foundation/memory.h"
#include "objects/objects.h"
#include "tests/display/paint_fixture.h"

namespace {

// Colours read back from a canvas are 0xRRGGBB, the reverse of a COLORREF: RGB(255, 0, 0) is
// 0x0000FF as a COLORREF but is found here as 0xFF0000.
constexpr uint32_t RED = 0xFF0000;

// Each test builds picture entries straight in the control's font table and draws them. The ids
// are kept in `made`, so TearDown can release the entries even when an ASSERT leaves the test
// early.
class PicturePaint : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make();
    }
    void TearDown() override {
        // The entries go while the control's record still exists, so this must come before the
        // base TearDown.
        for (int id : made) ReleaseFontEntry(rec, id);
        // Some tests switch the palette display on; it is put back off here.
        rec->paletteDevice = 0;
        PaintTest::TearDown();
    }
    int NewPicture(int kind, int width, int height) {
        int id = AllocFontSlot(rec);
        EXPECT_GT(id, 0);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictKind = kind;
        e.origWidth = width;
        e.origHeight = height;
        // The height goes before the width in this call. A test that wants the picture scaled
        // calls it again with other sizes.
        SetPictCharMetrics(rec, id, height, width, 0);
        made.push_back(id);
        return id;
    }
    // A 24-bit DIB of one colour; imageBytes < 0 keeps the full size.
    int NewDib(int width, int height, COLORREF colour, int imageBytes = -1, int infoBytes = 40) {
        int id = NewPicture(PICT_DIB, width, height);
        FontEntry& e = rec->fontTable[id];
        // DIB rows are padded to four bytes: 10 pixels take 30 bytes, and (30 + 3) & ~3 gives 32.
        int stride = (width * 3 + 3) & ~3;
        // The block is 40 bytes whatever infoBytes says. A smaller infoBytes changes only the
        // recorded size, which is what the painter is to go by.
        e.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40);
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(e.hInfo));
        h->biSize = 40;
        h->biWidth = width;
        h->biHeight = height;
        h->biPlanes = 1;
        h->biBitCount = 24;
        GlobalUnlock(e.hInfo);
        e.infoSize = infoBytes;
        e.imageSize = imageBytes < 0 ? stride * height : imageBytes;
        // At least one byte is asked for, because a moveable block of size 0 has no memory to
        // lock. The recorded imageSize stays 0.
        e.hImage = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(std::max(e.imageSize, 1)));
        auto* bits = static_cast<uint8_t*>(GlobalLock(e.hImage));
        // Only rows that fit whole are filled. With 32 * 7 bytes for 8 rows, y = 7 would need 256
        // bytes and is left out, so nothing is written past the block.
        for (int y = 0; y < height && (y + 1) * stride <= e.imageSize; ++y)
            for (int x = 0; x < width; ++x) {
                // A 24-bit DIB stores its pixels as blue, green, red.
                bits[y * stride + x * 3] = GetBValue(colour);
                bits[y * stride + x * 3 + 1] = GetGValue(colour);
                bits[y * stride + x * 3 + 2] = GetRValue(colour);
            }
        GlobalUnlock(e.hImage);
        return id;
    }
    std::vector<int> made;
};

// Columns along row y holding the colour.
std::vector<int> Columns(const Canvas& c, int y, uint32_t colour) {
    std::vector<int> v;
    for (int x = 0; x < c.width; ++x)
        if (c.at(x, y) == colour) v.push_back(x);
    return v;
}

// The copies must touch without gap or overlap. Row 7 runs through all of them, as they start at y
// = 5 and are at least 8 high.
TEST_F(PicturePaint, ThreeCopiesSideBySideForEveryKind) {
    int dib = NewDib(10, 8, RGB(255, 0, 0));
    // An enhanced metafile of 10 x 8 shown at 20 x 16 fills its box.
    int emf = NewPicture(PICT_EMF, 10, 8);
    {
        HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        RECT r = {0, 0, 10, 8};
        FillRect(meta, &r, red);
        DeleteObject(red);
        rec->fontTable[emf].hEnhMeta = CloseEnhMetaFile(meta);
        // Replaces the size set by NewPicture, so each copy is 20 wide and the step between copies
        // has to follow the shown width, not the original one.
        SetPictCharMetrics(rec, emf, 16, 20, 0);
    }
    int wmf = NewPicture(PICT_METAFILE, 10, 8);
    {
        HDC meta = CreateMetaFileA(nullptr);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(meta, red);
        SelectObject(meta, GetStockObject(NULL_PEN));
        // With a null pen GDI draws a rectangle one pixel smaller each way, so 11 x 9 fills
        // exactly 10 x 8.
        Rectangle(meta, 0, 0, 11, 9);
        SelectObject(meta, old);
        DeleteObject(red);
        rec->fontTable[wmf].hMeta = CloseMetaFile(meta);
    }
    struct Case {
        const char* name;
        int id;
        int width;
    } cases[] = {{"bitmap", dib, 10}, {"enhanced metafile", emf, 20}, {"metafile", wmf, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(100, 30);
        DrawPicture(rec, canvas.dc, 5, 5, c.id, 3);
        std::vector<int> want;
        // Three copies of width 10 from x = 5 must give columns 5 to 34, and three of width 20
        // columns 5 to 64.
        for (int x = 5; x < 5 + 3 * c.width; ++x) want.push_back(x);
        EXPECT_EQ(Columns(canvas, 7, RED), want) << "each copy fills its own box";
    }
}

// The full picture needs 32 * 8 = 256 bytes of bits and a 40-byte header. Each case records less
// than that or edits the header, and the row must stay empty.
TEST_F(PicturePaint, ABitmapWhoseBlocksDoNotHoldItDrawsNothing) {
    struct Case {
        const char* name;
        int imageBytes;
        int infoBytes;
    } cases[] = {
        {"bits one row short", 32 * 7, 40},
        {"no bits", 0, 40},
        {"header cut", 32 * 8, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int id = NewDib(10, 8, RGB(255, 0, 0), c.imageBytes, c.infoBytes);
        Canvas canvas(40, 20);
        DrawPicture(rec, canvas.dc, 5, 5, id, 1);
        EXPECT_TRUE(Columns(canvas, 7, RED).empty());
    }
    {
        // Run-length bits that would expand to 2^31 columns.
        SCOPED_TRACE("a run-length bitmap of absurd width");
        int id = NewDib(10, 8, RGB(255, 0, 0));
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(rec->fontTable[id].hInfo));
        // The header is changed after NewDib, so the image block keeps its 256 bytes while the
        // header now claims a width of 2^31 - 1.
        h->biWidth = 0x7FFFFFFF;
        h->biBitCount = 8;
        h->biCompression = BI_RLE8;
        h->biSizeImage = 16;
        GlobalUnlock(rec->fontTable[id].hInfo);
        Canvas canvas(40, 20);
        DrawPicture(rec, canvas.dc, 5, 5, id, 1);
        EXPECT_TRUE(Columns(canvas, 7, BLACK).empty());
    }
    // A header asking for more colours than its depth has.
    int id = NewDib(10, 8, RGB(255, 0, 0));
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(rec->fontTable[id].hInfo));
    // Eight bits allow 256 colours. The header claims 300, and the info block has no room for a
    // colour table after its 40 bytes.
    h->biBitCount = 8;
    h->biClrUsed = 300;
    GlobalUnlock(rec->fontTable[id].hInfo);
    Canvas canvas(40, 20);
    DrawPicture(rec, canvas.dc, 5, 5, id, 1);
    EXPECT_TRUE(Columns(canvas, 7, BLACK).empty());
}

// A Windows metafile of raw records: 9-word header, the records, the end record.
HMETAFILE RawMetafile(const std::vector<std::vector<uint16_t>>& records) {
    // Sizes in a metafile count 16-bit words. Words 3 and 4 (total size) and 6 and 7 (largest
    // record) are filled in once the records are known.
    std::vector<uint16_t> words = {1, 9, 0x300, 0, 0, 1, 0, 0, 0};
    // The end record is three words long, so the largest record is never less than that.
    uint32_t maxRecord = 3;
    for (const auto& r : records) {
        // A record here starts at its function word, and the two words of the size itself are
        // added: the five words of a rectangle give 7.
        uint32_t size = uint32_t(r.size()) + 2;
        maxRecord = std::max(maxRecord, size);
        words.push_back(uint16_t(size));
        words.push_back(uint16_t(size >> 16));
        words.insert(words.end(), r.begin(), r.end());
    }
    words.insert(words.end(), {3, 0, 0});
    uint32_t total = uint32_t(words.size());
    // The total takes in header and end record, low word first: one rectangle gives 9 + 7 + 3 = 19
    // words.
    words[3] = uint16_t(total), words[4] = uint16_t(total >> 16);
    words[6] = uint16_t(maxRecord), words[7] = uint16_t(maxRecord >> 16);
    return SetMetaFileBitsEx(UINT(words.size() * 2), reinterpret_cast<const BYTE*>(words.data()));
}

// A META_STRETCHDIB of an 8-bit bitmap with `colours` table entries and
// only `bitBytes` bytes of bits (4 x 4 pixels need 16).
std::vector<uint16_t> StretchDib(int colours, int bitBytes) {
    // Parameters are stored last to first: the raster operation 0x00CC0020 low word first, the
    // colour usage, the source height, width, y and x, then the same four for the target.
    std::vector<uint16_t> r = {0x0F43, 0x0020, 0x00CC, 0, 4, 4, 0, 0, 4, 4, 0, 0};
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 8;
    h.biClrUsed = DWORD(colours);
    std::vector<uint8_t> bytes(sizeof h + size_t(colours) * 4 + size_t(bitBytes), 0x11);
    memcpy(bytes.data(), &h, sizeof h);
    // Records are made of whole words, so an odd byte count gets one byte of padding; the loop
    // below reads bytes in pairs.
    if (bytes.size() % 2) bytes.push_back(0);
    // The low byte comes first in each word. Eight colours and 64 bytes of bits make 40 + 32 + 64
    // = 136 bytes, or 68 words.
    for (size_t i = 0; i < bytes.size(); i += 2) r.push_back(uint16_t(bytes[i] | bytes[i + 1] << 8));
    return r;
}

// Each odd record is followed by a plain rectangle, whose outline tells whether the player went on
// to the next record or stopped.
TEST_F(PicturePaint, MetafileRecordRules) {
    const std::vector<uint16_t> rectangle = {0x041B, 8, 9, 1, 1};  // bottom, right, top, left
    rec->paletteDevice = 1;
    struct Case {
        const char* name;
        std::vector<std::vector<uint16_t>> records;
        bool drawn;
    } cases[] = {
        {"plain", {rectangle}, true},
        {"0x0041 ends the playback", {{0x0041}, rectangle}, false},
        {"the low byte alone does not", {{0x0B41, 0x0029, 0x00AA, 0, 0, 0, 0, 0, 0, 0}, rectangle}, true},
        {"a palette index past the table is skipped", {{0x0234, 50}, rectangle}, true},
        {"a stretched DIB too short for its header", {{0x0F43, 0x20, 0xCC, 0, 1, 1, 0, 0, 1, 1, 0, 0}, rectangle}, true},
        {"a stretched DIB whose bits pass the record", {StretchDib(8, 64), rectangle}, true},
        {"an object index past the table", {{0x012D, 0x8000}, rectangle}, true},
        {"text whose string passes the record", {{0x0A32, 2, 2, 40, 0}, rectangle}, true},
        {"a polygon whose points pass the record", {{0x0324, 500, 1, 1}, rectangle}, true},
    };
    {
        // A record of size 0 would keep the player where it is: nothing of the file is played.
        SCOPED_TRACE("a record of size 0");
        // A good rectangle stands before the record of size 0. It must not appear either, which
        // shows that the file is turned down before playing and not halfway through.
        std::vector<uint16_t> words = {1, 9, 0x300, 21, 0, 1, 7, 0, 0, 7, 0, 0x041B, 8, 9, 1, 1, 0, 0, 0x041B, 3, 0};
        int id = NewPicture(PICT_METAFILE, 10, 10);
        rec->fontTable[id].hMeta = SetMetaFileBitsEx(UINT(words.size() * 2), reinterpret_cast<const BYTE*>(words.data()));
        // Windows itself may refuse these bits, and then there is nothing to draw.
        if (rec->fontTable[id].hMeta) {
            Canvas canvas(40, 20);
            DrawPicture(rec, canvas.dc, 0, 0, id, 1);
            EXPECT_TRUE(Columns(canvas, 5, BLACK).empty());
        }
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int id = NewPicture(PICT_METAFILE, 10, 10);
        rec->fontTable[id].hMeta = RawMetafile(c.records);
        ASSERT_NE(rec->fontTable[id].hMeta, nullptr);
        Canvas canvas(40, 20);
        DrawPicture(rec, canvas.dc, 0, 0, id, 1);
        // Row 5 crosses the left and right sides of the rectangle, which spans y from 1 to 8, so
        // black shows there only if it was played.
        EXPECT_EQ(!Columns(canvas, 5, BLACK).empty(), c.drawn) << "the rectangle's outline";
    }
}

// Lays the document palette out as a LOGPALETTE. The single entry stands for a run of `count`
// entries, so indexes above 0 are meant.
struct Palette {
    uint16_t version;
    uint16_t count;
    PALETTEENTRY entries[1];
};

TEST_F(PicturePaint, TheDocumentPaletteOnAPaletteDisplay) {
    rec->paletteDevice = 1;
    // A row repaint only adds to the palette; starting it again needs a full repaint, tested
    // further down.
    rec->paintFlag = PAINT_ROW;
    COLORREF savedBk = rec->bkColor;
    rec->bkColor = RGB(250, 250, 240);
    // Without an old palette the first merge has to build the fixed entries, so the indexes below
    // are known.
    if (rec->logPalette) OurFree(rec->logPalette);
    rec->logPalette = nullptr;
    COLORREF colour = RGB(12, 34, 56);
    MergePicturePalette(rec, rec->hdcWindow, nullptr, 1, &colour, 0);
    const auto* p = static_cast<const Palette*>(rec->logPalette);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->version, 0x300);
    ASSERT_EQ(p->count, 2 + STD_COLOR_COUNT + 1);
    // The top byte is masked off because the complement sets it: RGB(250, 250, 240) inverts to
    // RGB(5, 5, 15).
    COLORREF bk = rec->bkColor & 0xFFFFFF, inverse = ~rec->bkColor & 0xFFFFFF;
    EXPECT_EQ(RGB(p->entries[0].peRed, p->entries[0].peGreen, p->entries[0].peBlue), bk) << "the background first";
    EXPECT_EQ(RGB(p->entries[1].peRed, p->entries[1].peGreen, p->entries[1].peBlue), inverse);
    for (int i = 0; i < STD_COLOR_COUNT; ++i)
        EXPECT_EQ(RGB(p->entries[2 + i].peRed, p->entries[2 + i].peGreen, p->entries[2 + i].peBlue), gStdColors[i]) << i;
    // Two background entries and 20 standard colours take indexes 0 to 21, so the first added
    // colour is at 22.
    EXPECT_EQ(p->entries[22].peRed, 12);
    // The caller's colour is changed in place: 0x2000000 is the PALETTERGB flag, which makes GDI
    // match it in the palette.
    EXPECT_EQ(colour, RGB(12, 34, 56) | 0x2000000u) << "palette-relative";
    EXPECT_NE(rec->hPalette, nullptr);

    COLORREF again = RGB(12, 34, 56);
    MergePicturePalette(rec, rec->hdcWindow, nullptr, 1, &again, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23) << "a colour is added once";
    // A colour already in the table adds no entry but still comes back marked as palette-relative.
    EXPECT_EQ(again, colour);

    // A picture palette of 16 entries joins whole; its count is asked of the palette itself.
    std::vector<uint8_t> block(4 + 4 * 256);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 16;
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = {uint8_t(i), uint8_t(255 - i), 7, 0};
    HPALETTE sixteen = CreatePalette(lp);
    MergePicturePalette(rec, rec->hdcWindow, sixteen, 0, nullptr, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23 + 16);
    lp->palNumEntries = 256;
    HPALETTE full = CreatePalette(lp);
    // The count goes from 39 to 295, 551, 807 and 1063. The last palette joins because 807 is
    // still under the limit, and repeated entries are not merged.
    for (int i = 0; i < 4; ++i) MergePicturePalette(rec, rec->hdcWindow, full, 256, nullptr, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23 + 16 + 4 * 256);
    MergePicturePalette(rec, rec->hdcWindow, full, 256, nullptr, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23 + 16 + 4 * 256) << "past 1000 entries no picture palette joins";
    COLORREF single = RGB(1, 2, 250);
    MergePicturePalette(rec, rec->hdcWindow, nullptr, 1, &single, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23 + 16 + 4 * 256 + 1) << "single colours still join";

    // The first use in a full repaint after a pass starts the palette again.
    rec->paintFlag = PAINT_ALL;
    // This flag and PAINT_ALL together start the palette again. The merge clears the flag, so
    // later pictures of the same pass add to the new palette.
    rec->paletteResetPending = 1;
    COLORREF fresh = RGB(200, 100, 0);
    MergePicturePalette(rec, rec->hdcWindow, nullptr, 1, &fresh, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, 23);
    EXPECT_EQ(rec->paletteResetPending, 0);
    // A window without a background colour starts with the standard colours.
    rec->bkColor = COLOR_NONE;
    rec->paletteResetPending = 1;
    MergePicturePalette(rec, rec->hdcWindow, nullptr, 1, &fresh, 0);
    p = static_cast<const Palette*>(rec->logPalette);
    EXPECT_EQ(p->count, STD_COLOR_COUNT + 1);
    EXPECT_EQ(RGB(p->entries[0].peRed, p->entries[0].peGreen, p->entries[0].peBlue), gStdColors[0]);
    rec->bkColor = savedBk;
    // A palette cannot be deleted while a DC holds it, so the window DC is given the stock one
    // first.
    SelectPalette(rec->hdcWindow, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(sixteen);
    DeleteObject(full);
}

TEST_F(PicturePaint, ControlWindowsAreDeferredThenPlacedOnTheWindow) {
    int id = NewPicture(PICT_CONTROL, 30, 12);
    // Made without WS_VISIBLE, so it becomes visible only if the painter shows it.
    HWND child = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 30, 12, window, nullptr, nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    FontEntry& e = rec->fontTable[id];
    e.hControl = child;
    HDC buffer = VyrGetBufferDC(window);
    ASSERT_NE(buffer, rec->hdcWindow);
    // Across the right edge of the text area.
    int x = rec->winOrgX + rec->textWidth - 10, y = rec->winOrgY + 20;
    rec->borderStripsDirty = 0;
    DrawObjectSpace(rec, buffer, x, y, {x, y, x + 30, y + 12}, id, 1);
    EXPECT_TRUE(e.flags & 0x10) << "a window cannot be drawn into the buffer";
    EXPECT_FALSE(IsWindowVisible(child));
    // Does what the buffer paint put off: it clears 0x10, places the child on the real window and
    // marks it with 0x4.
    RedrawPictureControls(rec);
    EXPECT_FALSE(e.flags & 0x10);
    EXPECT_TRUE(e.flags & 0x4);
    EXPECT_TRUE(IsWindowVisible(child));
    RECT r;
    GetWindowRect(child, &r);
    // GetWindowRect gives screen coordinates; both corners are mapped to the window's client area
    // to compare them with the text rectangle.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    // Text coordinates lose the scroll origin and gain the corner of the text area, which here
    // gives textRect.left + textWidth - 10.
    EXPECT_EQ(r.left, rec->textRect.left + x - rec->winOrgX);
    EXPECT_EQ(r.top, rec->textRect.top + y - rec->winOrgY);
    EXPECT_EQ(rec->borderStripsDirty, 0x2u) << "the right strip must be cleared after the paint";

    // Scrolling a page bitmap: only an outline on the window.
    ShowWindow(child, SW_HIDE);
    e.flags = 0;
    HBITMAP fake = CreateCompatibleBitmap(rec->hdcWindow, 4, 4);
    // A buffer bitmap set in the record is what tells the painter that a page bitmap is being
    // scrolled. It is taken out again before it is deleted.
    rec->hBufferBitmap = fake;
    DrawPicture(rec, rec->hdcWindow, x - 40, y, id, 1);
    rec->hBufferBitmap = nullptr;
    DeleteObject(fake);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(e.flags & 0x4);

    // A window the host destroyed is no longer touched.
    DestroyWindow(child);
    // The entry still holds the old handle, so the painter has to find out for itself that the
    // window is gone.
    DrawPicture(rec, rec->hdcWindow, x, y, id, 1);
    EXPECT_FALSE(e.flags & 0x4);
    // Cleared so that TearDown does not release the entry with a dead window handle.
    e.hControl = nullptr;
}

TEST_F(PicturePaint, AnimationTicks) {
    int head = NewDib(6, 6, RGB(255, 0, 0));
    int next = NewDib(6, 6, RGB(0, 0, 255));
    for (int id : {head, next}) {
        auto* a = static_cast<AnimInfo*>(MemAlloc(sizeof(AnimInfo)));
        ASSERT_NE(a, nullptr);
        // Clearing the block gives shownPict and timerId the start value 0 that the checks below
        // count on.
        memset(a, 0, sizeof *a);
        // The frames form a chain: the head has headPict 0, later frames name the head, and
        // nextPict 0 ends the chain, after which the head comes round again.
        a->headPict = id == head ? 0 : head;
        a->nextPict = id == head ? next : 0;
        a->delay = 1000;
        a->loopsLeft = -2;
        rec->fontTable[id].anim = a;
    }
    FontEntry& e = rec->fontTable[head];
    AnimInfo* a = e.anim;
    a->pendingPict = next;
    // 0x40 marks the picture as painted at pictX, pictY. A tick draws only while it is set.
    e.flags |= 0x40;
    e.pictX = 10, e.pictY = 10;
    // The timer id carries the entry's id, which is how a tick finds its picture.
    UINT timer = TIMER_ANIMATION_BASE + head;

    rec->modalDialogOpen = 1;
    // SendMessage runs the window procedure at once, so the result can be checked on the next
    // line.
    SendMessageA(window, WM_TIMER, timer, 0);
    EXPECT_EQ(a->shownPict, 0) << "nothing moves under a dialog";
    rec->modalDialogOpen = 0;

    // The long interval keeps this timer from firing during the test. KillTimer then succeeds only
    // if the tick left it running.
    ASSERT_TRUE(SetTimer(window, TIMER_DRAG_SCROLL, 100000, nullptr));
    EXPECT_EQ(AnimationTimerTick(rec, int(TIMER_DRAG_SCROLL)), 0) << "not an animation timer";
    EXPECT_TRUE(KillTimer(window, TIMER_DRAG_SCROLL)) << "the drag-scroll timer survives the tick";

    // The screen is white before the tick, so blue found afterwards was drawn by the tick itself.
    FillScreen(RGB(255, 255, 255));
    e.flags |= 0x40;  // the repaint behind FillScreen cleared it
    EXPECT_EQ(AnimationTimerTick(rec, int(timer)), 1);
    EXPECT_EQ(a->shownPict, next);
    EXPECT_EQ(a->pendingPict, head) << "the next step is scheduled";
    Image im = Screen();
    // Two pixels in from the corner lies well inside the 6 x 6 frame. LPtoDP is needed because the
    // screen image is read by device pixel.
    POINT at = {e.pictX + rec->winOrgX + 2, e.pictY + rec->winOrgY + 2};
    LPtoDP(rec->hdcWindow, &at, 1);
    EXPECT_EQ(im.at(at.x, at.y), 0x0000FFu) << "the frame drawn where the picture was";
    SaveOnFailure("animation", im);

    // A step is pending but the painted flag is off, so the tick must drop the timer and not draw
    // at a stale position.
    e.flags &= ~0x40u;
    a->pendingPict = next;
    a->shownPict = 0;
    AnimationTimerTick(rec, int(timer));
    EXPECT_EQ(a->shownPict, 0) << "a picture never painted stops";
    EXPECT_EQ(a->timerId, 0);
}

}  // namespace
