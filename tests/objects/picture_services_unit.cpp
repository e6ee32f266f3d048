// The picture services a document being read relies on: whole files in
// memory, metafiles and bitmaps from checked bits, control windows,
// animation chains, link names, paragraph-frame slots and the paper size.

#include <cstring>
#include <string>

#include "format/format.h"
#include "foundation/ledger.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "objects/quantize.h"
#include "print/print.h"
#include "tests/foundation/control_unit.h"

namespace {

// HandleToMetafile must accept these 24 bytes as they stand. The same test changes one byte of a
// copy, so the refusal it then expects can come from that byte alone.
const uint8_t kSmallWmf[] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

// The block is one byte longer than the data, and that spare byte is left uninitialised, so a test
// must not rely on its value. The caller owns the block and frees it, unless a call it is handed
// to takes it over.
HGLOBAL BlockOf(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count + 1);
    memcpy(GlobalLock(block), bytes, count);
    GlobalUnlock(block);
    return block;
}

// A 1 x 1 24-bit DIB, header and bits in one block.
HGLOBAL PackedDib() {
    // 40 header bytes plus one row: a 24-bit pixel takes 3 bytes, and rows are padded to a
    // multiple of 4, so 44 in all. The last byte stays zero as padding.
    uint8_t bytes[44] = {};
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    memcpy(bytes, &h, sizeof h);
    bytes[40] = 0x11;
    bytes[41] = 0x22;
    bytes[42] = 0x33;
    return BlockOf(bytes, sizeof bytes);
}

// With 0 as its third argument GetTempFileNameA also creates the file, empty, to reserve the name.
// The file therefore exists on return: a test opens it with CREATE_ALWAYS and has to delete it
// itself.
std::string TempName(const char* tag) {
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, tag, 0, name);
    return name;
}

class PictureServicesUnit : public UnitControlTest {
protected:
    // The base class sets up first, since the child window needs what it provides. If the
    // assertion fails, googletest skips the test body but still runs TearDown, with rec still
    // null.
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
    }
    // The child goes before the base class takes its own part down. The check covers a SetUp that
    // failed before there was a window.
    void TearDown() override {
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }
    // Sets just the two fields that make a slot a used picture entry; each test fills in what else
    // its case needs and gives the slot back with ReleaseFontEntry.
    int NewPicture() {
        int id = AllocFontSlot(rec);
        rec->fontTable[id].inUse = 1;
        rec->fontTable[id].style = CSTYLE_PICTURE;
        return id;
    }
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

}  // namespace

TEST_F(PictureServicesUnit, FileToMemReadsTheWholeFile) {
    std::string name = TempName("ftm");
    // 70000 is more than 16 bits hold: a size cut to 16 bits would come out as 4464. The letters
    // repeat every 26 bytes, which does not divide 65536, so a 64 KB piece read twice would fail
    // the comparison too.
    std::string content(70000, 'x');
    for (size_t i = 0; i < content.size(); ++i) content[i] = char('a' + i % 26);
    HANDLE f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(f);

    int size = -1;
    HGLOBAL block = VyrFileToMem(name.c_str(), &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 70000);
    EXPECT_GE(GlobalSize(block), SIZE_T(70001)) << "one byte more than the file";
    EXPECT_EQ(memcmp(GlobalLock(block), content.data(), content.size()), 0);
    GlobalUnlock(block);
    GlobalFree(block);

    // CREATE_ALWAYS cuts the existing file to no bytes, so closing it at once leaves an empty file
    // under the same name.
    f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    block = VyrFileToMem(name.c_str(), &size);
    ASSERT_NE(block, nullptr) << "an empty file is a block of no bytes";
    EXPECT_EQ(size, 0);
    GlobalFree(block);
    DeleteFileA(name.c_str());

    // The file is gone by now. Starting from -1 shows that the failing call itself sets the size
    // to 0, so a caller never sees a stale size next to a null block.
    size = -1;
    EXPECT_EQ(VyrFileToMem(name.c_str(), &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(VyrFileToMem(nullptr, nullptr), nullptr);
}

TEST_F(PictureServicesUnit, MetafilesFromCheckedBitsOnly) {
    HGLOBAL block = BlockOf(kSmallWmf, sizeof kSmallWmf);
    // Ownership depends on the result: after a success the test deletes just the metafile and
    // leaves the block alone, while after a refusal it frees the block itself.
    HMETAFILE meta = HandleToMetafile(rec, block);
    ASSERT_NE(meta, nullptr);
    DeleteMetaFile(meta);

    uint8_t broken[sizeof kSmallWmf];
    memcpy(broken, kSmallWmf, sizeof broken);
    broken[6] = 0x40;  // a total far beyond the block
    block = BlockOf(broken, sizeof broken);
    EXPECT_EQ(HandleToMetafile(rec, block), nullptr);
    // GlobalSize gives 0 for a handle that is no longer valid, so any other value shows that the
    // refusing call did not free the block.
    EXPECT_NE(GlobalSize(block), SIZE_T(0)) << "a refused block stays the caller's";
    GlobalFree(block);

    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    HENHMETAFILE source = CloseEnhMetaFile(dc);
    // With no buffer the call just returns the size needed; the second call below fills a block of
    // that size plus a spare byte, as BlockOf would make.
    UINT bytes = GetEnhMetaFileBits(source, 0, nullptr);
    block = GlobalAlloc(GMEM_MOVEABLE, bytes + 1);
    GetEnhMetaFileBits(source, bytes, static_cast<BYTE*>(GlobalLock(block)));
    GlobalUnlock(block);
    // The source is deleted before the conversion, so the new metafile has to come from the copied
    // bits.
    DeleteEnhMetaFile(source);
    HENHMETAFILE enh = HandleToEnhMetafile(rec, block);
    ASSERT_NE(enh, nullptr);
    DeleteEnhMetaFile(enh);

    // At 128 bytes the block is longer than an enhanced metafile header, so it is not refused for
    // being too short; apart from its first byte it is all zero.
    uint8_t notEmf[128] = {1};
    block = BlockOf(notEmf, sizeof notEmf);
    EXPECT_EQ(HandleToEnhMetafile(rec, block), nullptr);
    GlobalFree(block);
}

TEST_F(PictureServicesUnit, DibEntriesAndTheirBitmaps) {
    // The GDI count is compared again after both entries are released, so ReleaseFontEntry has to
    // delete the bitmaps that DIB2Bitmap made for them.
    HandleCounts before = LiveHandles();
    HGLOBAL packed = PackedDib();
    int id = ExtractDIB(rec, packed);
    // Freed before the entry is used: ExtractDIB has to keep its own copies of header and bits,
    // which DIB2Bitmap reads below.
    GlobalFree(packed);
    ASSERT_GT(id, 0);
    FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.pictKind, PICT_DIB);
    EXPECT_EQ(e.infoSize, 40);
    EXPECT_EQ(e.imageSize, 4);
    EXPECT_EQ(e.origWidth, 1);
    EXPECT_EQ(DIB2Bitmap(rec, nullptr, id), 1);
    EXPECT_NE(e.hBitmap, nullptr);
    ReleaseFontEntry(rec, id);

    // Passing the bitmap through TrackGdi and DeleteGdi keeps the test's own handle balanced in
    // the count checked below.
    HBITMAP bitmap = TrackGdi(CreateBitmap(3, 2, 1, 1, nullptr));
    id = Bitmap2DIB(rec, bitmap);
    DeleteGdi(bitmap);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB);
    EXPECT_EQ(rec->fontTable[id].origWidth, 3);
    EXPECT_EQ(rec->fontTable[id].infoSize, 40 + 4 * 256) << "a shallow bitmap goes through 256 colours";
    EXPECT_EQ(DIB2Bitmap(rec, nullptr, id), 1);
    ReleaseFontEntry(rec, id);
    EXPECT_EQ(LiveHandles().gdi, before.gdi);

    uint8_t cut[40] = {};
    memcpy(cut, "\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16);
    packed = BlockOf(cut, sizeof cut);  // a header without its bits
    EXPECT_EQ(ExtractDIB(rec, packed), -1);
    GlobalFree(packed);
    EXPECT_EQ(Jpg2Bmp(rec, 2, nullptr, nullptr, 0, nullptr, 0), 0);
}

// A header whose image size claims more than its rows: the system's bitmap
// calls read what the header says, so the stored header says what is held.
TEST_F(PictureServicesUnit, AnImageSizeBeyondTheRowsIsNotPassedOn) {
    struct Case {
        DWORD claim, stored;
    };
    // One row is 3 pixels of 2 bytes, 6 padded to 8, so three rows hold 24 bytes. 0xFF0018 has
    // exactly 24 in its low 16 bits, so a comparison of a shortened value would let it through; 25
    // is the smallest claim that is too large.
    const Case cases[] = {{0xFF0018, 24}, {25, 24}, {24, 24}, {0, 0}};  // 0 and exact sizes stay as written
    for (const Case& c : cases) {
        const DWORD claim = c.claim;
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = 3;
        h.biHeight = 3;
        h.biPlanes = 1;
        h.biBitCount = 16;
        // With BI_BITFIELDS three 4-byte colour masks stand between header and pixels, so the
        // pixels start at byte 52 and the whole block is 76 bytes long.
        h.biCompression = BI_BITFIELDS;
        h.biSizeImage = claim;
        std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
        const uint32_t masks[] = {0xF800, 0x07E0, 0x001F};
        bytes.append(reinterpret_cast<const char*>(masks), sizeof masks);
        bytes.append(24, '\x5A');  // three rows of 6 bytes, each padded to 8
        HGLOBAL packed = BlockOf(bytes.data(), bytes.size());
        const int id = ExtractDIB(rec, packed);
        GlobalFree(packed);
        ASSERT_GT(id, 0) << claim;
        EXPECT_EQ(DIB2Bitmap(rec, nullptr, id), 1) << claim;
        // The header is read after both ExtractDIB and DIB2Bitmap, so the test fixes the value
        // finally stored, not which of the two corrects it.
        const auto* stored = static_cast<const BITMAPINFOHEADER*>(GlobalLock(rec->fontTable[id].hInfo));
        EXPECT_EQ(stored->biSizeImage, c.stored) << claim;
        GlobalUnlock(rec->fontTable[id].hInfo);
        ReleaseFontEntry(rec, id);
    }
}

// Rows shorter than the header says, as a document may store them, make no
// bitmap: the message is the one of a bitmap that cannot be initialised.
TEST_F(PictureServicesUnit, StoredRowsShorterThanTheirHeaderAreRefused) {
    HGLOBAL packed = PackedDib();
    const int id = ExtractDIB(rec, packed);
    GlobalFree(packed);
    ASSERT_GT(id, 0);
    FontEntry& e = rec->fontTable[id];
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(e.hInfo));
    // The height is changed after extraction because ExtractDIB already refuses a packed DIB
    // without its bits. This way the check inside DIB2Bitmap is the one that is reached.
    header->biHeight = 5;  // five rows of 4 bytes in a block of 4 (and its spare byte)
    GlobalUnlock(e.hInfo);
    // Clears the last message, so that the id checked below must come from this DIB2Bitmap call.
    ResetLastMessage();
    EXPECT_EQ(DIB2Bitmap(rec, nullptr, id), 0);
    EXPECT_EQ(gLastMessageId, MSG_BITMAP_INIT_ERROR);
    EXPECT_EQ(e.hBitmap, nullptr);
    ReleaseFontEntry(rec, id);
}

namespace {

// Stand-ins for GetDIBits: one without the compressed form (as Wine), one
// that compresses a 3 x 2 picture into two runs.
int RefuseRle(HDC dc, HBITMAP bitmap, UINT lines, void* bits, BITMAPINFO* info) {
    // 0 is how GetDIBits reports failure. Bitmap2DIB is then expected to ask again for plain rows,
    // which go to the real call, and to store BI_RGB.
    if (info->bmiHeader.biCompression == BI_RLE8) return 0;
    return GetDIBits(dc, bitmap, 0, lines, bits, info, DIB_RGB_COLORS);
}
// Works in two steps like the real call: the size is written to the header each time, the runs
// only when there is a buffer. A caller can thus ask for the size with null bits, allocate, and
// call again; its buffer must hold 8 bytes.
int FakeRle(HDC dc, HBITMAP bitmap, UINT lines, void* bits, BITMAPINFO* info) {
    if (info->bmiHeader.biCompression != BI_RLE8) return GetDIBits(dc, bitmap, 0, lines, bits, info, DIB_RGB_COLORS);
    static const uint8_t runs[] = {3, 1, 0, 0, 3, 2, 0, 1};  // 3 of colour 1, end of line, 3 of colour 2, end
    info->bmiHeader.biSizeImage = sizeof runs;
    if (bits) memcpy(bits, runs, sizeof runs);
    return int(lines);
}

}  // namespace

TEST_F(PictureServicesUnit, BitmapsKeepTwentyFourBitsOnlyWhenDeepOnATrueColourDisplay) {
    HDC screen = GetDC(window);
    struct Case {
        bool deep;
        int paletteDevice;
        DibBitsSeam seam;
        int bitCount;
        DWORD compression;
        int imageSize;
    };
    // In 8 bits the plain rows and the runs both come to 8 bytes, so the compression field, not
    // the size, tells the two forms apart. A deep bitmap keeps 24 bits when paletteDevice is 0 and
    // drops to 8 when it is 1.
    const Case cases[] = {
        {false, 0, RefuseRle, 8, BI_RGB, 8},  // two rows of 3 bytes, each padded to 4
        {false, 0, FakeRle, 8, BI_RLE8, 8},
        {true, 0, RefuseRle, 24, BI_RGB, 24},  // two rows of 9 bytes, each padded to 12
        {true, 1, RefuseRle, 8, BI_RGB, 8},
        {true, 1, FakeRle, 8, BI_RLE8, 8},
    };
    const int savedDevice = rec->paletteDevice;
    for (const Case& c : cases) {
        // CreateCompatibleBitmap takes the depth of the screen, so the 24-bit case needs a
        // true-colour display to run on. The other bitmaps have one bit per pixel on any display.
        HBITMAP bitmap = c.deep ? CreateCompatibleBitmap(screen, 3, 2) : CreateBitmap(3, 2, 1, 1, nullptr);
        ASSERT_NE(bitmap, nullptr);
        rec->paletteDevice = c.paletteDevice;
        gDibBitsSeam = c.seam;
        const int id = Bitmap2DIB(rec, bitmap);
        // The seam outlives the fixture, so it is cleared right after the one call that needs it,
        // before an assertion can leave the test.
        gDibBitsSeam = nullptr;
        DeleteObject(bitmap);
        ASSERT_GT(id, 0) << c.bitCount << " " << c.compression;
        FontEntry& e = rec->fontTable[id];
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(e.hInfo));
        EXPECT_EQ(header->biBitCount, c.bitCount);
        EXPECT_EQ(header->biCompression, c.compression);
        GlobalUnlock(e.hInfo);
        EXPECT_EQ(e.imageSize, c.imageSize) << c.bitCount << " " << c.compression;
        rec->paletteDevice = 0;  // no quantisation of the result: the bitmap only
        EXPECT_EQ(DIB2Bitmap(rec, nullptr, id), 1) << c.bitCount << " " << c.compression;
        ReleaseFontEntry(rec, id);
    }
    rec->paletteDevice = savedDevice;
    ReleaseDC(window, screen);
}

namespace {

// A 2 x 2 DIB of the given depth with its colour table (all of the depth's
// colours when colours-used is 0) and pixels of two colours.
HGLOBAL PaletteDib(int bitCount, int used, int important) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    h.biClrUsed = DWORD(used);
    h.biClrImportant = DWORD(important);
    // The table must be as long as the header implies or the pixels would start at the wrong byte:
    // 4 bits with used 0 gives 16 entries, 8 bits with used 5 gives 5, and 24 bits none. The
    // important count does not change it.
    const int colours = bitCount > 8 ? 0 : used ? used : 1 << bitCount;
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    // Entries are stored blue, green, red, reserved, so entry 5 is 5, 10, 15, 0. Higher products
    // wrap at 256: the red of entry 255 is 765, stored as 253.
    for (int i = 0; i < colours; ++i) bytes += std::string{char(i), char(2 * i), char(3 * i), 0};
    // Rounds a row of two pixels up to whole 32-bit words: 24 bits gives 79 / 32 = 2 words, 8
    // bytes; 8, 4 and 1 bits each give one word, 4 bytes.
    const int stride = (2 * bitCount + 31) / 32 * 4;
    std::string bits(size_t(2 * stride), '\0');
    if (bitCount == 24) {
        // The four pixels hold three colours, with 10, 20, 30 both first and last. Masked with
        // 0xE0 their reds 30, 60 and 220 become 0, 32 and 192, still distinct, hence the three
        // quantised colours expected and a top count of 2.
        const char row0[] = {10, 20, 30, 40, 50, 60};  // two colours far apart after masking
        const char row1[] = {char(200), char(210), char(220), 10, 20, 30};
        memcpy(&bits[0], row0, 6);
        memcpy(&bits[size_t(stride)], row1, 6);
    }
    bytes += bits;
    return BlockOf(bytes.data(), bytes.size());
}

}  // namespace

TEST_F(PictureServicesUnit, PaletteColoursQuantisationAndPalettes) {
    struct Case {
        int bitCount, used, important, paletteDevice, html;
        int paletteColors, quantUsed, paletteEntries;  // 0 entries: no palette
    };
    // In the {8, 2, 200} case paletteColors is 200 while the table and the palette hold 2 entries,
    // so paletteColors must not be used as a bound for reading the colour table.
    const Case cases[] = {
        {8, 0, 0, 1, 0, 256, 0, 256}, {8, 0, 0, 0, 0, 256, 0, 0},  // palettes only on palette displays
        {4, 0, 0, 1, 0, 16, 0, 0},    {4, 0, 0, 1, 1, 16, 0, 16},  // 16 colours: a palette in HTML mode only
        {8, 5, 3, 1, 0, 3, 0, 0},     {1, 0, 300, 1, 0, 0, 0, 0},  // important colours replace, above 256 none
        {8, 2, 200, 1, 0, 200, 0, 2},                              // never more than the table holds
        {24, 0, 0, 1, 0, 0, 3, 3},    {24, 0, 0, 0, 0, 0, 0, 0},   // quantised only for palette displays
    };
    const int savedDevice = rec->paletteDevice, savedHtml = rec->htmlMode;
    HandleCounts before = LiveHandles();
    for (const Case& c : cases) {
        HGLOBAL packed = PaletteDib(c.bitCount, c.used, c.important);
        const int id = ExtractDIB(rec, packed);
        GlobalFree(packed);
        ASSERT_GT(id, 0) << c.bitCount;
        // Display and HTML mode are set after ExtractDIB, so the differences between the cases
        // come from DIB2Bitmap.
        rec->paletteDevice = c.paletteDevice;
        rec->htmlMode = c.html;
        ASSERT_EQ(DIB2Bitmap(rec, nullptr, id), 1);
        // A bitmap or palette left over from the first pass would remain in the GDI count compared
        // at the end.
        ASSERT_EQ(DIB2Bitmap(rec, nullptr, id), 1) << "a second time replaces the palette and the table";
        const FontEntry& e = rec->fontTable[id];
        const std::string what = std::to_string(c.bitCount) + "/" + std::to_string(c.used) + "/" +
                                 std::to_string(c.important) + "/" + std::to_string(c.paletteDevice);
        EXPECT_EQ(e.paletteColors, c.paletteColors) << what;
        EXPECT_EQ(e.quantUsed, c.quantUsed) << what;
        // Asked for no entries and given no buffer, GetPaletteEntries returns how many the palette
        // has.
        EXPECT_EQ(e.hPalette ? int(GetPaletteEntries(e.hPalette, 0, 0, nullptr)) : 0, c.paletteEntries) << what;
        if (c.quantUsed) {
            const auto* q = static_cast<const QuantColor*>(e.quantPalette);
            EXPECT_EQ(q[0].count, 2) << "the repeated colour first";
            EXPECT_EQ(q[0].red, 30 & 0xE0);
            PALETTEENTRY first{};
            GetPaletteEntries(e.hPalette, 0, 1, &first);
            // The palette must keep the order of the quantised table, since an index into one is
            // an index into the other.
            EXPECT_EQ(first.peRed, q[0].red);
            EXPECT_EQ(first.peBlue, q[0].blue);
        }
        ReleaseFontEntry(rec, id);
    }
    rec->paletteDevice = savedDevice;
    rec->htmlMode = savedHtml;
    EXPECT_EQ(LiveHandles().gdi, before.gdi);
}

TEST_F(PictureServicesUnit, ControlWindowsAreHiddenChildren) {
    struct Case {
        const char* what;
        const char* className;
        int infoSize;
        bool noNul;
        bool made;
    } cases[] = {
        {"a button", "BUTTON", 68, false, true},
        {"a record of 67 bytes", "BUTTON", 67, false, false},
        {"a class name without its end", "BUTTON", 68, true, false},
        {"an empty class name", "", 68, false, false},
    };
    for (const Case& c : cases) {
        int id = NewPicture();
        FontEntry& e = rec->fontTable[id];
        ControlInfo info{};
        strcpy(info.className, c.className);
        // Overwrites the copied name and its terminator, so the array has no NUL anywhere; the
        // class name has to be checked within its bounds before it is used as a string.
        if (c.noNul) memset(info.className, 'A', sizeof info.className);
        // Mixes styles a child in a document must not have with WS_BORDER, which has to survive,
        // so neither passing all bits on nor dropping them all would meet the checks below.
        info.style = WS_VISIBLE | WS_POPUP | WS_BORDER | WS_TABSTOP | WS_THICKFRAME | BS_PUSHBUTTON;
        info.controlId = 77;
        e.pictKind = PICT_CONTROL;
        e.hInfo = BlockOf(&info, sizeof info);
        // The block holds a full record in every case; the 67 is just what the entry claims, and
        // that alone must lead to a refusal.
        e.infoSize = c.infoSize;
        e.pictWidth = 72;
        e.pictHeight = 36;
        HWND made = CreateControlWindow(rec, id);
        EXPECT_EQ(made != nullptr, c.made) << c.what;
        if (made) {
            LONG style = GetWindowLongA(made, GWL_STYLE);
            EXPECT_TRUE(style & WS_CHILD);
            EXPECT_FALSE(style & (WS_VISIBLE | WS_POPUP | WS_THICKFRAME | WS_TABSTOP)) << std::hex << style;
            EXPECT_TRUE(style & WS_BORDER);
            EXPECT_EQ(GetDlgCtrlID(made), 77);
            EXPECT_EQ(GetParent(made), window);
            EXPECT_EQ(e.hControl, made);
            // The point size follows the picture's height of 36, not its width of 72.
            EXPECT_EQ(e.pointSize, 36);
        }
        ReleaseFontEntry(rec, id);
    }
    EXPECT_EQ(ControlWindowStyle(0xFFFFFFFFu) & (WS_POPUP | WS_VISIBLE), 0u);
}

TEST_F(PictureServicesUnit, AnimationChainsNeverLoop) {
    int head = NewPicture(), second = NewPicture(), third = NewPicture();
    // A negative loop count is stored as given, not clamped.
    EXPECT_EQ(VyrSetAnimInfo(window, head, -2, 10), 1);
    EXPECT_EQ(rec->fontTable[head].anim->loops, -2);
    EXPECT_EQ(VyrAddAnimPict(window, head, second, 5), 1);
    EXPECT_EQ(VyrAddAnimPict(window, second, third, 7), 0) << "a host gives the head, not a frame";
    // The refused call must leave the chain as it was: second is still the last frame.
    EXPECT_EQ(rec->fontTable[second].anim->nextPict, 0);
    // AddAnimPict accepts any member and looks up its head, while VyrAddAnimPict demands the head
    // itself. The frame goes to the end, giving head, second, third, and its headPict names head,
    // not second.
    EXPECT_EQ(AddAnimPict(rec, second, third, 7), 1) << "a document's frame stands for its head";
    EXPECT_EQ(rec->fontTable[head].anim->nextPict, second);
    EXPECT_EQ(rec->fontTable[second].anim->nextPict, third);
    EXPECT_EQ(rec->fontTable[third].anim->headPict, head);
    EXPECT_EQ(rec->fontTable[third].anim->delay, 7);
    EXPECT_EQ(IsAnimHead(rec, head), 1);
    EXPECT_EQ(IsAnimHead(rec, third), 0);
    // Linking the head behind third would close the chain into a ring, and whatever follows
    // nextPict until it reaches 0 would never stop.
    EXPECT_EQ(VyrAddAnimPict(window, third, head, 1), 0) << "the head as a frame of its own chain";
    EXPECT_EQ(VyrAddAnimPict(window, head, second, 1), 0) << "a frame twice";
    EXPECT_EQ(VyrAddAnimPict(window, head, head, 1), 0);
    EXPECT_EQ(VyrAddAnimPict(window, head, 9999, 1), 0);
    // The host's own window is a valid handle but not a control, so it has no record to work on.
    EXPECT_EQ(VyrSetAnimInfo(reinterpret_cast<HWND>(host.window()), head, 1, 1), 0) << "no control";
    for (int id : {head, second, third}) ReleaseFontEntry(rec, id);
}

TEST_F(PictureServicesUnit, LinkNamesAreStoredCut) {
    int id = NewPicture();
    // Room for the longest stored name and its terminator, which the cut name below fills
    // completely.
    char out[LINK_NAME_MAX + 1];
    // A third argument of 0 stores the name, 1 copies the stored one out.
    EXPECT_EQ(VyrPictLinkName(window, id, 0, const_cast<char*>("c:\\art\\logo.bmp")), 1);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, out), 1);
    EXPECT_STREQ(out, "c:\\art\\logo.bmp");
    std::string longName(600, 'n');
    EXPECT_EQ(SetPictLinkName(rec, id, longName.data()), 1);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, out), 1);
    EXPECT_EQ(strlen(out), size_t(LINK_NAME_MAX)) << "a document's name is cut";
    // A host name of exactly the limit is kept whole. One character more is dropped, not cut as a
    // document's name is: the call still returns 1, but the previous name is gone and linkFileName
    // is null.
    std::string hostName(HOST_LINK_NAME_MAX, 'h');
    EXPECT_EQ(VyrPictLinkName(window, id, 0, hostName.data()), 1);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, out), 1);
    EXPECT_EQ(out, hostName);
    hostName += 'h';
    EXPECT_EQ(VyrPictLinkName(window, id, 0, hostName.data()), 1) << "a longer host name is not kept";
    EXPECT_EQ(rec->fontTable[id].linkFileName, nullptr);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, nullptr), 0);
    EXPECT_EQ(VyrPictLinkName(window, id, 0, nullptr), 1);
    EXPECT_EQ(rec->fontTable[id].linkFileName, nullptr);
    EXPECT_EQ(VyrPictLinkName(window, 0, 0, out), 0) << "entry 0 is text";
    ReleaseFontEntry(rec, id);
}

TEST_F(PictureServicesUnit, OleLoadKeepsTheStreamWithoutOle) {
    int id = NewPicture();
    FontEntry& e = rec->fontTable[id];
    e.hOleData = GlobalAlloc(GMEM_MOVEABLE, 16);
    e.oleDataSize = 16;
    ASSERT_TRUE(rec->flags & FLAG_NO_OLE);
    EXPECT_EQ(VyrOleLoad(rec, id), 1);
    EXPECT_NE(e.hOleData, nullptr) << "the entry keeps the stream and frees it with itself";
    // A control made under the flag never started OLE: clearing it later loads nothing.
    rec->flags &= ~FLAG_NO_OLE;
    EXPECT_EQ(VyrOleLoad(rec, id), 1);
    EXPECT_NE(e.hOleData, nullptr);
    EXPECT_EQ(e.oleObject, nullptr);
    // The flag is put back before the release, so the entry and later the window are taken down in
    // the state the control was made in.
    rec->flags |= FLAG_NO_OLE;
    ReleaseFontEntry(rec, id);
}

TEST_F(PictureServicesUnit, FrameSlotsGrowByHalfAndAreReused) {
    const int start = rec->maxParaFrames;
    rec->rtfReading = 1;  // while reading, every frame counts as used
    // The loop runs up to and including start, so maxParaFrames is the highest valid index, not
    // the number of slots. Each slot is marked in use here, or the next call could return it
    // again.
    for (int i = rec->paraFrameCount; i <= start; ++i) {
        int id = GetParaFrameSlot(rec);
        ASSERT_EQ(id, i);
        rec->paraFrameTable[id].inUse = 1;
    }
    int next = GetParaFrameSlot(rec);
    EXPECT_EQ(next, start + 1);
    // Integer arithmetic: a table with a highest index of 10 grows to 15, one of 11 to 16.
    EXPECT_EQ(rec->maxParaFrames, start + start / 2);
    rec->rtfReading = 0;
    // No line and no picture refers to any of them: the first one is free again.
    EXPECT_EQ(GetParaFrameSlot(rec), 1);
}

TEST_F(PictureServicesUnit, PaperSizeOnTheDeviceModeOrThePage) {
    // Sizes are given in twips, 1440 to the inch, and kept in inches: 8640 is 6.0 and 12240 is
    // 8.5.
    EXPECT_EQ(VyrSetPaperEx(window, 0, 8640, 12240, 1, 0), 1);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_FLOAT_EQ(rec->pageHeight, 8.5f);

    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    DEVMODEA* saved = rec->devMode;
    int savedSelected = rec->printerSelected;
    // The record now points at a local variable, so the saved pointer must be back before the test
    // ends and TearDown destroys the window.
    rec->devMode = &dm;
    rec->printerSelected = 1;
    // A selected printer that cannot be opened (no such device): 0, with the
    // new values already in the device mode and the page left to the printer.
    EXPECT_EQ(VyrSetPaperEx(window, 0, 8640, 12240, 2, 0), 0);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_USER);
    // The device mode counts in tenths of a millimetre: 6 inches are 152.4 mm, stored as 1524, and
    // 8.5 inches are 2159. Width and length stay as given here, despite orientation 2, because the
    // width is already the shorter side.
    EXPECT_EQ(dm.dmPaperWidth, 1524);
    EXPECT_EQ(dm.dmPaperLength, 2159);
    EXPECT_EQ(dm.dmOrientation, 2);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    // Here the width is the longer side, so the two are swapped: 12240 becomes the width, 2159,
    // and 15840 the length, 2794.
    EXPECT_EQ(VyrSetPaperEx(window, 0, 15840, 12240, 2, 0), 0);
    EXPECT_EQ(dm.dmPaperWidth, 2159) << "landscape paper, kept in the portrait sense";
    EXPECT_EQ(dm.dmPaperLength, 2794);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_FLOAT_EQ(rec->pageHeight, 8.5f);
    // 500000 twips are about 88194 tenths of a millimetre, while the field is a signed 16-bit
    // number that ends at 32767. The size is refused before anything is written, so the length
    // keeps its 2794.
    EXPECT_EQ(VyrSetPaperEx(window, 0, 500000, 12240, 1, 0), 0) << "past what a device mode holds";
    EXPECT_EQ(dm.dmPaperLength, 2794);
    // A named paper needs no measurements, so zeros are fine here; for a custom paper a zero width
    // is refused further down.
    EXPECT_EQ(VyrSetPaperEx(window, DMPAPER_A4, 0, 0, 1, 0), 0);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(rec->paperSize, DMPAPER_A4);
    // Without a printer the page follows a custom paper; one without a size is refused.
    rec->devMode = nullptr;
    rec->printerSelected = 0;
    EXPECT_EQ(VyrSetPaperEx(window, 0, 15840, 12240, 2, 0), 1);
    EXPECT_FLOAT_EQ(rec->pageWidth, 8.5f) << "landscape paper, kept in the portrait sense";
    EXPECT_FLOAT_EQ(rec->pageHeight, 11.0f);
    EXPECT_EQ(VyrSetPaperEx(window, 0, 0, 12240, 1, 0), 0);
    EXPECT_FLOAT_EQ(rec->pageWidth, 8.5f);
    // Both fields are restored together, since a selected printer without its device mode would be
    // a state the code above never sets.
    rec->devMode = saved;
    rec->printerSelected = savedSelected;
    EXPECT_EQ(VyrSetPaperEx(host.window(), 0, 8640, 12240, 1, 0), 0);
}

TEST_F(PictureServicesUnit, PictureFilesCannotBeReadYet) {
    EXPECT_EQ(VyrInsertPictureFile(window, "c:\\logo.bmp", 1, 0, 1), 0);
}
