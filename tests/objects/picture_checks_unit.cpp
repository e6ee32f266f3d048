// The checks that stand between outside picture bits and the system calls
// that would trust their sizes.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/decoders/picture_checks.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds small hand-built metafiles, DIB headers, device bitmap parameters and link names to the
// checks and compares the verdicts. The builders return a sound input, and a case then changes one
// field through Put16 or Put32 at a fixed byte offset, so a refusal can be laid to that field.
// Most tests are tables of cases whose text is printed when a verdict differs. The offsets in the
// cases hold only as long as the builders keep their layout.
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Writes the low byte first, as these formats store numbers, and grows the buffer with zeros when
// the field lies past its end.
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The smallest metafile: the 9-word header and the end record, 24 bytes.
Bytes SmallWmf() {
    // Sizes in this format count 16-bit words: the total at offset 6 is 12 words, 9 of header and
    // 3 of end record. The end record starts at byte 18 with its size, and its function number is
    // at byte 22.
    static const uint8_t bits[] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};
    return Bytes(bits, bits + sizeof bits);
}

// A header record of 108 bytes and the EOF record of 20.
Bytes SmallEmf() {
    // The total at offset 48 is 108 + 20 = 128. The EOF record starts at 108 with its type, 14,
    // and has its size at 112, which is where the cases below patch it.
    Bytes b(128, 0);
    Put32(b, 0, 1);
    Put32(b, 4, 108);
    memcpy(&b[40], " EMF", 4);
    Put32(b, 48, 128);
    Put16(b, 56, 1);  // nHandles: slot 0 is the metafile's own
    Put32(b, 108, 14);
    Put32(b, 112, 20);
    return b;
}

// The buffer is 40 bytes whatever biSize says, so a case that names 108 or 200 holds only if the
// check reads no further than that. A negative height is stored as its two's complement: -2
// becomes 0xFFFFFFFE.
Bytes DibHeader(int width, int height, int bpp, uint32_t compression = 0, uint32_t clrUsed = 0, uint32_t biSize = 40) {
    Bytes b(40, 0);
    Put32(b, 0, biSize);
    Put32(b, 4, uint32_t(width));
    Put32(b, 8, uint32_t(height));
    Put16(b, 12, 1);
    Put16(b, 14, uint16_t(bpp));
    Put32(b, 16, compression);
    Put32(b, 32, clrUsed);
    return b;
}

}  // namespace

TEST(PictureChecks, WindowsMetafiles) {
    // The limits are missed by as little as possible where that can be done: a total of 13 words
    // is 26 bytes where 24 are held, and a record of 4 words from byte 18 ends at 26. The huge
    // total, 0x80000000 words, doubles to 2^32 bytes, which is 0 in 32 bits, so a check that
    // multiplied without widening would take it for a small one.
    struct Case {
        const char* what;
        void (*change)(Bytes&);
        bool sound;
    } cases[] = {
        {"the smallest metafile", [](Bytes&) {}, true},
        {"a header of 8 words", [](Bytes& b) { Put16(b, 2, 8); }, false},
        {"a total below the header", [](Bytes& b) { Put32(b, 6, 8); }, false},
        {"a total beyond the bytes held", [](Bytes& b) { Put32(b, 6, 13); }, false},
        {"a record of 2 words", [](Bytes& b) { Put32(b, 18, 2); }, false},
        {"a record past the end", [](Bytes& b) { Put32(b, 18, 4); }, false},
        {"no end record", [](Bytes& b) { Put16(b, 22, 0x0103); }, false},
        {"a huge total in words", [](Bytes& b) { Put32(b, 6, 0x80000000u); }, false},
        {"an unknown type", [](Bytes& b) { Put16(b, 0, 7); }, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so changes don't add up.
        Bytes b = SmallWmf();
        c.change(b);
        EXPECT_EQ(CheckWmfBits(b.data(), b.size()), c.sound) << c.what;
    }
    Bytes b = SmallWmf();
    // The header is 18 bytes, so 17 can't hold it; 23 holds the header but not the 24 bytes it
    // announces.
    EXPECT_FALSE(CheckWmfBits(b.data(), 17)) << "a cut header";
    EXPECT_FALSE(CheckWmfBits(b.data(), 23)) << "one byte short";
}

TEST(PictureChecks, EnhancedMetafiles) {
    // Against the sound 128 bytes, an nSize of 132 passes the end of the file, and an EOF record
    // of 24 bytes from offset 108 would end at 132. Sizes of 127 and 18 break the rule that
    // lengths are multiples of 4.
    struct Case {
        const char* what;
        void (*change)(Bytes&);
        bool sound;
    } cases[] = {
        {"a header and EOF", [](Bytes&) {}, true},
        {"another type", [](Bytes& b) { Put32(b, 0, 2); }, false},
        {"no signature", [](Bytes& b) { b[41] = 'X'; }, false},
        {"nBytes below 100", [](Bytes& b) { Put32(b, 48, 96); }, false},
        {"nBytes below nSize", [](Bytes& b) { Put32(b, 4, 132); }, false},
        {"nBytes not a multiple of 4", [](Bytes& b) { Put32(b, 48, 127); }, false},
        {"nBytes beyond the bytes held", [](Bytes& b) { Put32(b, 48, 132); }, false},
        {"a record of 4 bytes", [](Bytes& b) { Put32(b, 112, 4); }, false},
        {"a record size not a multiple of 4", [](Bytes& b) { Put32(b, 112, 18); }, false},
        {"a record past the end", [](Bytes& b) { Put32(b, 112, 24); }, false},
        {"the last record is no EOF", [](Bytes& b) { Put32(b, 108, 13); }, false},
        {"an object table of no slot", [](Bytes& b) { Put16(b, 56, 0); }, false},
    };
    for (const Case& c : cases) {
        Bytes b = SmallEmf();
        c.change(b);
        EXPECT_EQ(CheckEmfBits(b.data(), b.size()), c.sound) << c.what;
    }
}

// A header, one 16-byte record naming an object slot, EOF; a table of 2 slots.
Bytes EmfWithRecord(uint32_t type, uint32_t slot, uint32_t size = 16) {
    Bytes b = SmallEmf();
    Bytes record(size, 0);
    Put32(record, 0, type);
    Put32(record, 4, size);
    // A size of 8 leaves room for type and size only, which gives the record that lacks its slot.
    if (size >= 12) Put32(record, 8, slot);
    // The record goes between header and EOF, so the total has to be written again: 128 + 16 =
    // 144. With a table of 2 and slot 0 taken by the metafile, slot 1 is the one a record may
    // fill.
    b.insert(b.begin() + 108, record.begin(), record.end());
    Put32(b, 48, uint32_t(b.size()));
    Put16(b, 56, 2);
    return b;
}

TEST(PictureChecks, EnhancedMetafileObjectSlots) {
    constexpr uint32_t CREATEPEN = 38, SELECTOBJECT = 37, DELETEOBJECT = 40, CREATEFONT = 82;
    // The high bit marks a stock object. Selecting 0x80000007 is therefore sound though the table
    // has 2 slots, while making a pen in 0x80000001 is not, since a stock object is no slot to
    // fill.
    const struct {
        const char* what;
        Bytes emf;
        bool sound;
    } cases[] = {
        {"a pen made in slot 1", EmfWithRecord(CREATEPEN, 1), true},
        {"a font made in slot 1", EmfWithRecord(CREATEFONT, 1), true},
        {"a pen made in the metafile's slot", EmfWithRecord(CREATEPEN, 0), false},
        {"a pen made past the table", EmfWithRecord(CREATEPEN, 2), false},
        {"a pen made in a stock-marked slot", EmfWithRecord(CREATEPEN, 0x80000001u), false},
        {"a stock object selected", EmfWithRecord(SELECTOBJECT, 0x80000007u), true},
        {"slot 1 selected", EmfWithRecord(SELECTOBJECT, 1), true},
        {"a slot past the table selected", EmfWithRecord(SELECTOBJECT, 9), false},
        {"a slot past the table deleted", EmfWithRecord(DELETEOBJECT, 0xFFFF), false},
        {"a selection without its slot", EmfWithRecord(SELECTOBJECT, 0, 8), false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckEmfBits(c.emf.data(), c.emf.size()), c.sound) << c.what;
}

// The window system's player ends the process on a palette resized to no
// entries; the format allows 1 to 1024.
TEST(PictureChecks, EnhancedMetafilePaletteResizedToNoEntriesIsRefused) {
    constexpr uint32_t RESIZEPALETTE = 51;
    const struct {
        uint32_t entries;
        bool sound;
    } cases[] = {{1, true}, {1024, true}, {0, false}, {1025, false}, {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        Bytes b = EmfWithRecord(RESIZEPALETTE, 1);
        // The count follows type, size and slot, at byte 12 of the record.
        Put32(b, 108 + 12, c.entries);
        EXPECT_EQ(CheckEmfBits(b.data(), b.size()), c.sound) << c.entries << " entries";
    }
    // Twelve bytes end right after the slot. Read at the usual place, the count would be the type
    // of the EOF record behind it, 14, which lies within 1 to 1024, so the record's size has to be
    // checked before its count.
    const Bytes cut = EmfWithRecord(RESIZEPALETTE, 1, 12);
    EXPECT_FALSE(CheckEmfBits(cut.data(), cut.size())) << "a resize without its count";
}

TEST(PictureChecks, DibHeadersGiveTheirLayout) {
    DibLayout l;
    // One pixel of 24 bits takes 3 bytes, padded to 4. The temporary header lives until the whole
    // expression ends, so its pointer is good during the call.
    ASSERT_TRUE(CheckDibHeader(DibHeader(1, 1, 24).data(), &l));
    EXPECT_EQ(l.infoBytes, 40);
    EXPECT_EQ(l.imageBytes, 4) << "rows are padded to 4 bytes";
    // A top-down bitmap has the same image size, never a negative one.
    ASSERT_TRUE(CheckDibHeader(DibHeader(3, -2, 24).data(), &l));
    // Three pixels are 9 bytes, padded to 12, times 2 rows.
    EXPECT_EQ(l.imageBytes, 24);
    ASSERT_TRUE(CheckDibHeader(DibHeader(8, 2, 8).data(), &l));
    // With biClrUsed 0 the table is full: 256 entries of 4 bytes.
    EXPECT_EQ(l.colorBytes, 1024);
    ASSERT_TRUE(CheckDibHeader(DibHeader(8, 2, 4, 0, 3).data(), &l));
    EXPECT_EQ(l.colorBytes, 12) << "biClrUsed entries";
    ASSERT_TRUE(CheckDibHeader(DibHeader(4, 4, 16, 3).data(), &l));
    EXPECT_EQ(l.maskBytes, 12) << "bit fields behind a 40-byte header";
    EXPECT_EQ(l.infoBytes, 52);
    ASSERT_TRUE(CheckDibHeader(DibHeader(4, 4, 32, 3, 0, 108).data(), &l));
    EXPECT_EQ(l.maskBytes, 0) << "a longer header holds its masks";
    EXPECT_EQ(l.infoBytes, 108);
}

TEST(PictureChecks, DibHeadersRefused) {
    // Each header breaks one rule. 32767 is allowed for a side, but 32767 by 32767 is over a
    // thousand million pixels, and at 1 bit there are 2 colours, so 3 are too many.
    struct Case {
        const char* what;
        Bytes header;
    } cases[] = {
        {"a header of 12 bytes", DibHeader(1, 1, 24, 0, 0, 12)},
        {"a header of 200 bytes", DibHeader(1, 1, 24, 0, 0, 200)},
        {"width 0", DibHeader(0, 1, 24)},
        {"negative width", DibHeader(-5, 1, 24)},
        {"height 0", DibHeader(1, 0, 24)},
        {"height past 32767", DibHeader(1, 40000, 24)},
        {"too many pixels", DibHeader(32767, 32767, 1)},
        {"depth 7", DibHeader(1, 1, 7)},
        {"RLE8 at 4 bits", DibHeader(1, 1, 4, 1)},
        {"bit fields at 24 bits", DibHeader(1, 1, 24, 3)},
        {"JPEG compression", DibHeader(1, 1, 24, 4)},
        {"more colours than the depth has", DibHeader(1, 1, 1, 0, 3)},
        {"compressed data without a size", DibHeader(1, 1, 8, 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(CheckDibHeader(c.header.data(), nullptr)) << c.what;
    Bytes planes = DibHeader(1, 1, 24);
    Put16(planes, 12, 2);
    EXPECT_FALSE(CheckDibHeader(planes.data(), nullptr)) << "two planes";
}

TEST(PictureChecks, DeviceBitmapParameters) {
    // Rows of device bitmaps are padded to 2 bytes, not 4: 10 pixels of 1 bit need 2 bytes, and 3
    // pixels of 24 bits need 9, so 10.
    EXPECT_TRUE(CheckDdbParams(10, 2, 1, 1, 2));
    EXPECT_FALSE(CheckDdbParams(10, 2, 1, 1, 1)) << "rows shorter than the bitmap's own";
    EXPECT_TRUE(CheckDdbParams(3, 3, 1, 24, 10));
    EXPECT_FALSE(CheckDdbParams(3, 3, 2, 24, 10)) << "two planes";
    EXPECT_FALSE(CheckDdbParams(3, 3, 1, 3, 10)) << "depth 3";
    EXPECT_FALSE(CheckDdbParams(0, 3, 1, 24, 10));
    // 40000 pixels of 1 bit need 5000 bytes, so 6000 is enough and the width itself is what is
    // refused.
    EXPECT_FALSE(CheckDdbParams(40000, 3, 1, 1, 6000));
}

TEST(PictureChecks, LinkNames) {
    // Relative paths and drive letters pass, while shares, device paths and schemes don't, with
    // either slash. Device names count in any case, behind a folder and before an extension, but
    // only as the whole base name: console.bmp passes.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"picture.wmf", true},
        {"C:\\pictures\\logo.bmp", true},
        {"..\\art\\logo.bmp", true},
        {"c:/art/logo.bmp", true},
        {"\\\\server\\share\\logo.bmp", false},
        {"//server/share/logo.bmp", false},
        {"\\\\?\\C:\\logo.bmp", false},
        {"\\\\.\\PhysicalDrive0", false},
        {"http://example.com/a.png", false},
        {"file://C:/a.bmp", false},
        {"res:logo", false},
        {"CON", false},
        {"c:\\dir\\nul.txt", false},
        {"LPT1", false},
        {"com9.bmp", false},
        {"conout$", false},
        {"com0.bmp", true},
        {"console.bmp", true},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsSafeLinkName(c.name), c.safe) << c.name;
}
