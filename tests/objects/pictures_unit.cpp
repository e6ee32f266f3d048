// Picture entries as characters of the text, and pictures made from files,
// the host and the clipboard: the files are written by the tests, damaged
// ones included.

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/dialog_runner.h"
#include "foundation/line_store.h"
#include "layout/layout.h"
#include "objects/decoders/decoders.h"
#include "objects/objects.h"
#include "objects/picture_memory.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/wine_path.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the value low byte first at a fixed offset and does not grow the vector, so b must
// already hold at + 4 bytes. Put32(b, 10, 54) stores 36 00 00 00 in hexadecimal.
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// The 16-bit form matters wherever two short fields share four bytes: a Put32 there would also
// overwrite the neighbour.
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A 2 x 2 24-bit bitmap file: rows of 6 bytes padded to 8.
Bytes SmallBmp() {
    // 14 bytes of file header, 40 of info header and two rows of 8 make 70 bytes. Fields that are
    // not set below stay 0, among them the compression and the image size.
    Bytes b(14 + 40 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    // The bits start right after both headers, 14 + 40 = 54, because a 24-bit picture has no
    // colour table here.
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    // Each byte of the bits, padding included, holds its own offset (54 to 69), so a lost or
    // shifted byte shows when a saved file is compared with this one.
    for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t(i);
    return b;
}

// The same picture with the old 12-byte header and a 1-bit colour table.
Bytes CoreBmp() {
    // 6 bytes are two colours of three bytes each, and 8 bytes are two 1-bit rows padded to 4. The
    // bits therefore start at 14 + 12 + 6 = 32, and the file is 40 bytes long.
    Bytes b(14 + 12 + 6 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 12 + 6);
    // The old header has 16-bit width and height, so the fields after it lie at 18, 20, 22 and 24
    // instead of the places used in SmallBmp.
    Put32(b, 14, 12);
    Put16(b, 18, 2);
    Put16(b, 20, 2);
    Put16(b, 22, 1);
    Put16(b, 24, 1);
    b[26] = 0x10;  // first colour: blue 0x10, green 0x20, red 0x30
    b[27] = 0x20;
    b[28] = 0x30;
    return b;
}

// Records one rectangle into a metafile kept in memory and returns its raw bytes. The handle is
// deleted before the return, so the caller owns nothing but the vector.
Bytes MetafileBits(bool enhanced) {
    Bytes bits;
    if (enhanced) {
        // The frame is measured in hundredths of a millimetre, so 2540 is one inch. It is
        // deliberately unlike the 40 x 20 pixel drawing: a reader that took its size from the
        // frame would give another result.
        RECT frame = {0, 0, 2540, 1270};  // 1 x 0.5 inch
        HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        Rectangle(dc, 0, 0, 40, 20);
        HENHMETAFILE meta = CloseEnhMetaFile(dc);
        // Called with no buffer, the function returns the number of bytes needed; the second call
        // then fills the vector.
        bits.resize(GetEnhMetaFileBits(meta, 0, nullptr));
        GetEnhMetaFileBits(meta, UINT(bits.size()), bits.data());
        DeleteEnhMetaFile(meta);
    } else {
        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 40, 20);
        HMETAFILE meta = CloseMetaFile(dc);
        bits.resize(GetMetaFileBitsEx(meta, 0, nullptr));
        GetMetaFileBitsEx(meta, UINT(bits.size()), bits.data());
        DeleteMetaFile(meta);
    }
    return bits;
}

// A placeable metafile of 2 x 1 inches at 1000 units per inch.
Bytes PlaceableWmf() {
    // The box is four 16-bit values from offset 6: left and top stay 0, right is at 10 and bottom
    // at 12. The units per inch follow at 14. The checksum at 20 stays 0, so tests that load this
    // file need a reader that accepts that.
    Bytes b(22, 0);
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, 2000);
    Put16(b, 12, 1000);
    Put16(b, 14, 1000);
    // The plain metafile follows the 22-byte header directly, so offset n of the metafile is
    // offset 22 + n of the file.
    Bytes bits = MetafileBits(false);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

// Reads a whole fixture from the source tree. A file that cannot be opened gives an empty vector,
// which GifFilesBecomeAnimationChains checks before it goes on.
Bytes DecoderFixture(const std::string& name) {
    Bytes v;
    FILE* f = fopen(SourcePath("tests/objects/decoder_fixtures/" + name).c_str(), "rb");
    if (!f) return v;
    // c is an int so that a data byte of 0xFF stays distinct from EOF.
    for (int c; (c = fgetc(f)) != EOF;) v.push_back(uint8_t(c));
    fclose(f);
    return v;
}

// Copies the bytes into a new global block that belongs to the caller until it is handed to the
// clipboard. The block is moveable because the clipboard requires that, and the extra byte keeps
// the request above zero for empty input.
HGLOBAL BlockOf(const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// Gives each test a control window, the record behind it and one temporary file. Tests fill the
// file with Write and load it through path. Entries are made by NewPicture or by the loaders, and
// UsedEntries and CharsWithId then tell what was left in the table and in the text.
class PicturesUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        char name[MAX_PATH];
        // With 0 as the number, Windows picks an unused name and creates the file at once, which
        // reserves the name until TearDown deletes it.
        GetTempFileNameA(dir, "pic", 0, name);
        path = name;
    }
    // Deletes only the file that path names at this moment. A test that writes other files removes
    // them itself, and one that changes path must put it back first.
    void TearDown() override {
        DeleteFileA(path.c_str());
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }
    void Write(const Bytes& b) {
        // CREATE_ALWAYS cuts an existing file to nothing, so a short case does not keep the tail
        // of a longer one written before it.
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, b.data(), DWORD(b.size()), &written, nullptr);
        CloseHandle(f);
    }
    // Makes a picture entry without image data, enough for tests of size, frame, insertion and
    // animation. The sizes are points; the pixel metrics are valid only after RefreshPictMetrics
    // has run.
    int NewPicture(int heightPt = 36, int widthPt = 72) {
        int id = AllocFontSlot(rec);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictHeight = heightPt;
        e.pictWidth = widthPt;
        RefreshPictMetrics(rec, id);
        return id;
    }
    // Walks the characters of all lines and counts those whose format is id. The result tells an
    // entry that stands in the text from one that exists only in the table.
    int CharsWithId(int id) {
        int n = 0;
        for (int line = 0; line < rec->totalLines; ++line)
            for (int col = 0; col < LineLength(rec, line); ++col) n += GetCharFormatId(rec, line, col) == id ? 1 : 0;
        return n;
    }
    // Counts the entries in use apart from 0, the default text format. Tests take the number
    // before and after a call to see whether a failed load left an entry behind.
    int UsedEntries() const {
        int n = 0;
        for (int i = 1; i < rec->totalFonts; ++i) n += rec->fontTable[i].inUse ? 1 : 0;
        return n;
    }
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
    std::string path;
};

}  // namespace

TEST_F(PicturesUnit, SizesGoThroughPointsAndTheCharacterMetrics) {
    int id = NewPicture();
    FontEntry& e = rec->fontTable[id];
    // This is a copy, not a reference, so it still holds the first width after the calls below
    // change the entry.
    const int w = e.widths[1];
    EXPECT_EQ(e.height, MulDiv(36, rec->resY, 72));
    EXPECT_EQ(e.widths[0], 0);
    // The sizes here are pixels, width first, and -1 leaves that side as it is.
    EXPECT_EQ(VyrSetPictSize(window, id, -1, 100), 1);
    EXPECT_EQ(e.height, 100);
    EXPECT_EQ(e.widths[1], w) << "width kept";
    EXPECT_EQ(VyrSetPictSize(window, id, -1, -1), 1);
    EXPECT_EQ(e.height, 100);

    // A known text width makes the percentage checkable: 150 is held to 100, so the picture should
    // fill 300 pixels. The tolerance of 2 allows for rounding on the way through points.
    rec->textWidth = 300;
    EXPECT_EQ(VyrSetPictPctWidth(window, id, 150), 1);
    EXPECT_EQ(e.pctWidth, 100);
    EXPECT_NEAR(e.widths[1], 300, 2);
    EXPECT_EQ(e.height, 100);
    EXPECT_EQ(VyrSetPictSize(window, id, 50, -1), 1);
    EXPECT_EQ(e.pctWidth, 0) << "a fixed width ends the percentage";

    // Alignment to the top of the default line: the default ascent, or the picture's own height below it.
    const FontEntry& text = rec->fontTable[0];
    // The height is chosen below the height of the default line, or 1 for a very small font. The
    // check of the ascent takes the smaller of the two values, so it holds in both cases.
    EXPECT_EQ(VyrSetPictSize(window, id, -1, text.ascent - 2 > 0 ? text.height - 1 : 1), 1);
    // The style passed is 0, which must not clear the picture bit; the check of e.style below
    // depends on that.
    EXPECT_EQ(VyrSetPictInfo(window, id, 0, 7, PICT_ALIGN_TOP), 1);
    EXPECT_EQ(e.ascent, std::min(text.ascent, e.height));
    EXPECT_EQ(e.style, CSTYLE_PICTURE) << "the picture bit stays";
    EXPECT_EQ(e.charAuxId, 7);

    DWORD style = 0;
    RECT box{};
    // align starts at -1, so a call that reports success without filling it would fail the
    // comparison below.
    int align = -1, aux = 0;
    EXPECT_EQ(VyrGetPictInfo(window, id, &style, &box, &align, &aux), 1);
    EXPECT_EQ(align, PICT_ALIGN_TOP);
    EXPECT_EQ(box.bottom - box.top, e.height);
    // Each output is optional: with four null pointers the call still answers whether the id is a
    // picture.
    EXPECT_EQ(VyrGetPictInfo(window, id, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(VyrGetPictInfo(window, 9999, nullptr, nullptr, nullptr, nullptr), 0);
    ReleaseFontEntry(rec, id);
}

// The setters report 1 even when the id is a text format or out of range, so success says nothing
// about a change. The test therefore compares the entry's fields, while the frame query and the
// insertion do answer 0 for entry 0.
TEST_F(PicturesUnit, SettersLeaveTextFormatsAlone) {
    FontEntry& text = rec->fontTable[0];
    const uint32_t style = text.style;
    const int width = text.widths['a'], height = text.height;
    EXPECT_EQ(VyrSetPictInfo(window, 0, 0, 0, 2), 1);
    EXPECT_EQ(VyrSetPictSize(window, 0, 10, 10), 1);
    EXPECT_EQ(VyrSetPictPctWidth(window, 0, 50), 1);
    EXPECT_EQ(text.style, style);
    EXPECT_EQ(text.widths['a'], width);
    EXPECT_EQ(text.height, height);
    EXPECT_EQ(VyrSetPictSize(window, 9999, 10, 10), 1) << "an invalid id reports success";
    EXPECT_EQ(VyrGetPictFrame(window, 0), 0);
    EXPECT_EQ(VyrInsertObjectId(window, 0, 0), 0);
}

// Follows one frame slot from the picture entry to the frame table and back. The entry holds the
// slot's index and the frame holds the picture's id, so both links must be made and dropped
// together.
TEST_F(PicturesUnit, FramesAreTakenAndGivenBack) {
    int id = NewPicture(36, 72);
    FontEntry& e = rec->fontTable[id];
    // 3 is not a placement this call accepts: it answers 0, and the accepted call after it starts
    // from a picture without a frame.
    EXPECT_EQ(VyrSetPictFrame(window, id, 3, 0), 0);
    ASSERT_EQ(VyrSetPictFrame(window, id, PICT_FRAME_LEFT, 0), 1);
    ASSERT_GT(e.frameIndex, 0);
    const ParaFrame& frame = rec->paraFrameTable[e.frameIndex];
    EXPECT_EQ(frame.pictId, id);
    EXPECT_EQ(frame.width, 36 * 20);
    EXPECT_EQ(frame.textDistance, 180);
    EXPECT_EQ(VyrGetPictFrame(window, id), PICT_FRAME_LEFT);
    // The index is kept because the entry stops naming the slot once the picture is inline, and
    // the slot itself must be seen to be free.
    const int slot = e.frameIndex;
    EXPECT_EQ(VyrSetPictFrame(window, id, PICT_INLINE, 0), 1);
    EXPECT_EQ(VyrGetPictFrame(window, id), 0);
    EXPECT_EQ(rec->paraFrameTable[slot].inUse, 0);
    ReleaseFontEntry(rec, id);
}

TEST_F(PicturesUnit, InsertionPutsOneCharacterAtTheCursorUnlessTheLineIsFull) {
    int id = NewPicture();
    VyrInsertText(window, "abc", INT_MAX, INT_MIN, 0);
    rec->curLine = 0;
    rec->curCol = 99;  // clamped to the end
    // Taken before the insertion, since the clamped cursor puts the new character at exactly this
    // column.
    const int length = LineLength(rec, 0);
    ASSERT_EQ(VyrInsertObjectId(window, id, 0), 1);
    ASSERT_EQ(LineLength(rec, 0), length + 1);
    EXPECT_EQ(GetCharFormatId(rec, 0, length), id);
    char text[8] = {};
    GetLineChars(rec, 0, length, 1, text, nullptr, nullptr, nullptr);
    EXPECT_EQ(text[0], char(CHAR_PICTURE));

    // Adds as many characters as the line lacks, so the next insertion has no room left. For a
    // line of 4 characters that is MAX_LINE_LEN - 4.
    InsertDeleteChars(rec, 0, 0, MAX_LINE_LEN - LineLength(rec, 0), INSDEL_BEFORE);
    rec->curLine = 0;
    rec->curCol = 0;
    const int before = LineLength(rec, 0);
    // The refusal can only be expected when the line has really reached the limit, hence the check
    // of its length first.
    if (before >= MAX_LINE_LEN) {
        EXPECT_EQ(VyrInsertObjectId(window, id, 0), 0);
        EXPECT_EQ(LineLength(rec, 0), before);
    }
    ReleaseFontEntry(rec, id);
}

TEST_F(PicturesUnit, BitmapFilesLoadAndInsert) {
    VyrInsertText(window, "ab", INT_MAX, INT_MIN, 0);
    rec->curLine = 0;
    // The cursor stands between a and b, so the picture must appear at column 1 and not at either
    // end of the text.
    rec->curCol = 1;
    const int length = LineLength(rec, 0);
    Write(SmallBmp());
    int id = VyrInsertPictureFile(window, path.c_str(), 0, PICT_ALIGN_MIDDLE, 1);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.pictKind, PICT_DIB);
    // 40 is the header alone, as 24-bit pixels need no colour table. The image size of 16 is two
    // rows of 2 x 3 = 6 bytes, each padded to 8.
    EXPECT_EQ(e.infoSize, 40);
    EXPECT_EQ(e.imageSize, 16);
    EXPECT_EQ(e.origWidth, 2);
    EXPECT_EQ(e.vertAlign, PICT_ALIGN_MIDDLE);
    EXPECT_NE(e.hBitmap, nullptr);
    EXPECT_EQ(GetCharFormatId(rec, 0, 1), id);
    char link[LINK_NAME_MAX + 1];
    EXPECT_EQ(VyrPictLinkName(window, id, 1, link), 1);
    EXPECT_EQ(link, path) << "embed 0 links the file";

    Write(CoreBmp());
    // The last argument is 0, so this call adds an entry but no character; the line length is
    // compared at the end of the test.
    int core = VyrPictureFromFile(window, path.c_str(), 0, 0);
    ASSERT_GT(core, 0);
    const FontEntry& c = rec->fontTable[core];
    // The three-byte colours are widened to four: 40 + 2 x 4 = 48.
    EXPECT_EQ(c.infoSize, 48) << "made a 40-byte header with two 4-byte colours";
    const uint8_t* info = static_cast<const uint8_t*>(GlobalLock(c.hInfo));
    EXPECT_EQ(info[0], 40);
    // The first colour now starts at 40: blue 0x10, green, red 0x30 at 42 and a reserved byte at
    // 43 that must be 0.
    EXPECT_EQ(info[40], 0x10);
    EXPECT_EQ(info[42], 0x30);
    EXPECT_EQ(info[43], 0);
    GlobalUnlock(c.hInfo);
    EXPECT_EQ(LineLength(rec, 0), length + 1) << "insert 0 makes the entry only";
}

// Each case damages one property of a good file and expects a particular message, a result of 0
// and an unchanged table. The insert argument is 1, so a faulty load would have had the chance to
// touch the text as well.
TEST_F(PicturesUnit, DamagedBitmapFilesGiveTheirMessageAndNoEntry) {
    struct Case {
        const char* what;
        int cut;  // bytes kept, 0 all
        size_t at;
        uint32_t value;
        int message;
    };
    // The limits come from the 70-byte file. 10 bytes do not fill the 14-byte file header, and an
    // offset of 5000 lies past the end. A header length of 100 exceeds the 56 bytes after the file
    // header. A file cut to 60 leaves only 6 of the 16 bytes of rows.
    const Case cases[] = {
        {"short file header", 10, 0, 0, MSG_PICTURE_READ_ERROR},
        {"not BM", 0, 0, 'X', MSG_INVALID_BITMAP_FILE},
        {"bits offset past the end", 0, 10, 5000, MSG_INVALID_BITMAP_FILE},
        {"bits offset inside the file header", 0, 10, 20, MSG_INVALID_BITMAP_FILE},
        {"header longer than the block", 0, 14, 100, MSG_INVALID_BITMAP_FILE},
        {"no width", 0, 18, 0, MSG_INVALID_BITMAP_FILE},
        {"huge height", 0, 22, 0x7FFFFFFF, MSG_INVALID_BITMAP_FILE},
        {"bits shorter than the rows", 60, 0, 0, MSG_INVALID_BITMAP_FILE},
        {"depth 7", 0, 28, 7, MSG_INVALID_BITMAP_FILE},
    };
    const int used = UsedEntries();
    for (const Case& c : cases) {
        Bytes b = SmallBmp();
        // At offset 0 only the first letter changes. The depth at 28 is written as 16 bits because
        // the compression field starts at 30. The remaining fields are 32 bits wide.
        if (c.at == 0 && c.value) b[0] = uint8_t(c.value);
        else if (c.at == 28) Put16(b, 28, uint16_t(c.value));
        else if (c.at) Put32(b, c.at, c.value);
        if (c.cut) b.resize(size_t(c.cut));
        Write(b);
        // The last message is kept between calls, so without this a case could pass on the message
        // of the case before it.
        ResetLastMessage();
        EXPECT_EQ(VyrPictureFromFile(window, path.c_str(), 0, 1), 0) << c.what;
        EXPECT_EQ(gLastMessageId, c.message) << c.what;
        EXPECT_EQ(UsedEntries(), used) << c.what;
    }
    ResetLastMessage();
    EXPECT_EQ(VyrPictureFromFile(window, "c:\\no\\such.bmp", 0, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_PICTURE_OPEN_ERROR);
    // A name of 128 characters is refused before any picture exists. VyrInsertPictureFile gives 0
    // here, unlike the -1 it gives when no reader takes the file.
    std::string longName(128, 'n');
    EXPECT_EQ(VyrPictureFromFile(window, longName.c_str(), 0, 1), 0);
    EXPECT_EQ(VyrInsertPictureFile(window, longName.c_str(), 1, 0, 1), 0);
}

// First loads both kinds of metafile through the call that picks a reader by content, then feeds
// damaged files straight to the two readers.
TEST_F(PicturesUnit, PlaceableAndEnhancedMetafiles) {
    Write(PlaceableWmf());
    int wmf = VyrInsertPictureFile(window, path.c_str(), 1, 0, 0);
    ASSERT_GT(wmf, 0);
    const FontEntry& w = rec->fontTable[wmf];
    EXPECT_EQ(w.pictKind, PICT_METAFILE);
    EXPECT_NE(w.hMeta, nullptr);
    // The box of 2000 x 1000 at 1000 units per inch is 2 x 1 inches, which is 144 x 72 points.
    EXPECT_EQ(w.pictWidth, 144);
    EXPECT_EQ(w.pictHeight, 72);
    EXPECT_EQ(w.linkFileName, nullptr);

    Bytes emf = MetafileBits(true);
    Write(emf);
    int id = VyrInsertPictureFile(window, path.c_str(), 1, 0, 0);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.pictKind, PICT_EMF);
    EXPECT_EQ(e.imageSize, int(emf.size()));
    // At 96 pixels per inch, 40 x 20 pixels are 30 x 15 points. The frame of 1 x 0.5 inch would
    // have given 72 x 36.
    EXPECT_NEAR(e.pictWidth, 30, 2) << "the bounds of what was drawn, 40 x 20 pixels";
    EXPECT_NEAR(e.pictHeight, 15, 2);

    struct Case {
        const char* what;
        bool enhanced;
        size_t at;
        uint32_t value;
        int keep;
        int message;
    };
    // Offset 22 + 6 is the size field of the plain metafile header, and 48 is the byte count of
    // the enhanced one; 0x00100000 claims far more than either file holds. 90 bytes end inside the
    // enhanced header, while 120 keep the header and cut the records after it.
    const Case cases[] = {
        {"placeable: short", false, 0, 0, 20, MSG_METAFILE_READ_ERROR},
        {"placeable: wrong key", false, 0, 0x12345678, 0, MSG_INVALID_METAFILE_FILE},
        {"placeable: units 0", false, 14, 0, 0, MSG_INVALID_METAFILE_FILE},
        {"placeable: empty box", false, 10, 0, 0, MSG_INVALID_METAFILE_FILE},
        {"placeable: bits claim more", false, 22 + 6, 0x00100000, 0, MSG_INVALID_METAFILE_FILE},
        {"enhanced: short", true, 0, 0, 90, MSG_METAFILE_READ_ERROR},
        {"enhanced: byte count past the file", true, 48, 0x00100000, 0, MSG_INVALID_METAFILE_FILE},
        {"enhanced: cut records", true, 0, 0, 120, MSG_INVALID_METAFILE_FILE},
    };
    const int used = UsedEntries();
    for (const Case& c : cases) {
        Bytes b = c.enhanced ? MetafileBits(true) : PlaceableWmf();
        // These two offsets hold 16-bit fields that are tested with 0, so they are picked by
        // offset. For the other cases a value of 0 means that nothing is overwritten.
        if (c.at == 14 || c.at == 10) Put16(b, c.at, uint16_t(c.value));
        else if (c.value) Put32(b, c.at, c.value);
        if (c.keep) b.resize(size_t(c.keep));
        Write(b);
        ResetLastMessage();
        // The readers are called directly, as a file with a wrong key would not be recognised as a
        // metafile by its first bytes.
        int got = c.enhanced ? VyrPictureFromEmf(window, path.c_str(), 0, 1) : VyrPictureFromWmf(window, path.c_str(), 0, 1);
        EXPECT_EQ(got, 0) << c.what;
        EXPECT_EQ(gLastMessageId, c.message) << c.what;
        EXPECT_EQ(UsedEntries(), used) << c.what;
    }
}

TEST_F(PicturesUnit, FileTypesFromTheFirstBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        int type;
    };
    // 30 bytes with a GIF signature and no image: enough to recognise the type, not enough to give
    // a picture.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes jpeg(40, 0);
    jpeg[0] = 0xFF;
    jpeg[1] = 0xD8;
    const Case cases[] = {
        {"bitmap", SmallBmp(), PICT_FILE_BMP},
        {"placeable", PlaceableWmf(), PICT_FILE_WMF},
        {"enhanced", MetafileBits(true), PICT_FILE_EMF},
        {"small GIF", gif, PICT_FILE_GIF},
        {"small JPEG", jpeg, PICT_FILE_JPEG},
        {"other", Bytes(200, 'q'), PICT_FILE_OTHER},
        {"13 bytes", Bytes(13, 'q'), PICT_FILE_ERROR},
    };
    // The file keeps the same name throughout, so the type can only come from the content. 200
    // bytes of no known kind give PICT_FILE_OTHER, while 13 are too few to judge and give
    // PICT_FILE_ERROR.
    for (const Case& c : cases) {
        Write(c.bytes);
        EXPECT_EQ(GetPictFileType(rec, path.c_str(), 0), c.type) << c.what;
    }
    Write(gif);
    ResetLastMessage();
    EXPECT_EQ(VyrInsertPictureFile(window, path.c_str(), 1, 0, 1), -1) << "no GIF decoder: no picture";
    EXPECT_EQ(gLastMessageId, MSG_INVALID_PICTURE_FORMAT);
}

TEST_F(PicturesUnit, TheHostConvertsOtherFiles) {
    Bytes bmp = SmallBmp();
    // A packed DIB is the bitmap file without its 14-byte file header, and this is the form in
    // which the host answers a picture request.
    Bytes packed(bmp.begin() + 14, bmp.end());
    HGLOBAL answer = BlockOf(packed);
    host.answerNotice([&](const HostWindow::Notice& n) -> LRESULT {
        return n.message == NOTIFY_PICTURE_REQUEST ? LRESULT(answer) : 0;
    });
    // These bytes match no signature, which makes the control ask the host.
    Write(Bytes(200, 'q'));
    int id = VyrInsertPictureFile(window, path.c_str(), 1, 0, 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB);
    auto inserted = host.noticesOf({NOTIFY_PICTURE_INSERTED});
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(int(inserted[0].lParam), id);
    // GlobalSize gives 0 for a handle that has been freed, so a nonzero size shows that the load
    // left the block alone.
    EXPECT_NE(GlobalSize(answer), SIZE_T(0)) << "the host's block stays the host's";

    // A forced id: the picture lands in that entry and no character is added.
    const int len = LineLength(rec, 0);
    // The second load must reuse this entry. Its id comes back, and the line length shows that no
    // second character was added.
    rec->forcedFontId = id;
    int again = VyrInsertPictureFile(window, path.c_str(), 1, 0, 1);
    EXPECT_EQ(again, id);
    EXPECT_EQ(LineLength(rec, 0), len);
    // The answer is withdrawn before the block is freed; otherwise the last request would hand out
    // a dead handle.
    host.answerNotice(nullptr);
    GlobalFree(answer);
    EXPECT_EQ(VyrInsertPictureFile(window, path.c_str(), 1, 0, 1), -1) << "no answer";
}

// An enhanced metafile handed over as a handle (the clipboard's, another
// program's) passes the readers' checks before the player sees it: the player
// ends the process on a palette resized to no entries.
TEST_F(PicturesUnit, HandedEnhancedMetafilesPassTheReadersChecks) {
    const Bytes recorded = MetafileBits(true);
    // The extended header is 108 bytes long, so the fields patched at 48, 52 and 56 exist and at
    // least one record follows.
    ASSERT_GT(recorded.size(), 108u);
    // Builds a copy of the recorded metafile with one more record of 16 bytes, placed before the
    // last 20 bytes, which are the closing record. Only the number of entries differs between the
    // accepted and the refused case.
    auto withResize = [&](uint32_t entries) {
        Bytes b = recorded;
        const Bytes resize = [&] {
            Bytes r(16, 0);
            Put32(r, 0, 51);  // a palette resized...
            Put32(r, 4, 16);
            Put32(r, 8, 1);   // ...in slot 1...
            Put32(r, 12, entries);
            return r;
        }();
        b.insert(b.end() - 20, resize.begin(), resize.end());  // before the closing record
        // The header has to agree with the inserted record, so that the case turns on the palette
        // alone: the byte count grows by 16 and the record count by one. The count is read from
        // its low 16 bits, which suffice for so short a recording.
        Put32(b, 48, uint32_t(b.size()));
        Put32(b, 52, uint32_t(recorded[52] | recorded[53] << 8) + 1);
        Put16(b, 56, 2);  // two slots: the one the records use exists
        return b;
    };
    const struct {
        uint32_t entries;
        bool taken;
    } cases[] = {{4, true}, {0, false}};
    for (const auto& c : cases) {
        const Bytes bits = withResize(c.entries);
        HENHMETAFILE meta = SetEnhMetaFileBits(UINT(bits.size()), bits.data());
        ASSERT_NE(meta, nullptr);
        ResetLastMessage();
        // The handle is passed in rather than taken from the clipboard, and the insert argument is
        // 0, so an accepted picture is only an entry.
        const int id = VyrPastePicture(window, CF_ENHMETAFILE, meta, 0, 0, 0);
        EXPECT_EQ(id > 0, c.taken) << c.entries << " entries";
        if (!c.taken) EXPECT_EQ(gLastMessageId, MSG_CLIPBOARD_NO_FORMAT) << "the paste reports it";
        DeleteEnhMetaFile(meta);  // the caller's handle stays the caller's
    }
}

// A metafile picture handed over as a handle (the clipboard's, an object
// server's presentation) passes the file reader's record checks too.
TEST_F(PicturesUnit, HandedMetafilePicturesPassTheReadersChecks) {
    const Bytes recorded = MetafileBits(false);
    // A metafile header is 18 bytes and the shortest record is 6, so a longer recording has a
    // first record whose size at offset 18 can be changed.
    ASSERT_GT(recorded.size(), 24u);
    // Returns both handles because the block stores only the metafile's handle: freeing the block
    // does not delete the metafile, and the loop has to release the two separately.
    auto picture = [&](const Bytes& bits) {
        HMETAFILE meta = SetMetaFileBitsEx(UINT(bits.size()), bits.data());
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(block));
        *mfp = METAFILEPICT{MM_ANISOTROPIC, 2540, 2540, meta};
        GlobalUnlock(block);
        return std::make_pair(meta, block);
    };
    Bytes shortRecord = recorded;
    // Record sizes count 16-bit words. Size and function alone take three, so a length of one
    // cannot be true.
    Put32(shortRecord, 18, 1);  // the first record says it is one word long
    const struct {
        const char* what;
        const Bytes& bits;
        bool taken;
    } cases[] = {{"as recorded", recorded, true}, {"a record shorter than its header", shortRecord, false}};
    for (const auto& c : cases) {
        auto [meta, block] = picture(c.bits);
        ASSERT_NE(meta, nullptr) << c.what;
        ResetLastMessage();
        const int id = MetafilePictToPict(rec, block, -1);
        EXPECT_EQ(id > 0, c.taken) << c.what;
        if (!c.taken) EXPECT_EQ(gLastMessageId, MSG_METAFILE_ACCESS_ERROR) << c.what;
        DeleteMetaFile(meta);
        GlobalFree(block);
    }
}

// Goes through the sources of a paste: the clipboard with a DIB, with a DIB beside a metafile, a
// handle passed by the caller, and an empty clipboard.
TEST_F(PicturesUnit, ClipboardPicturesInTheirOrder) {
    Bytes bmp = SmallBmp();
    Bytes packed(bmp.begin() + 14, bmp.end());
    // A DIB only.
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    // After this call the system owns the block, so the test does not free it and makes a new one
    // for the next clipboard.
    SetClipboardData(CF_DIB, BlockOf(packed));
    CloseClipboard();
    // Format 0 with no handle lets the control choose from what the clipboard offers.
    int dib = VyrPastePicture(window, 0, nullptr, 0, 0, 1);
    ASSERT_GT(dib, 0);
    EXPECT_EQ(rec->fontTable[dib].pictKind, PICT_DIB);

    // A metafile picture beside the DIB wins; extents 0 give 3 inches.
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    HMETAFILE meta = CloseMetaFile(dc);
    HGLOBAL mfpBlock = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(mfpBlock));
    *mfp = METAFILEPICT{MM_ANISOTROPIC, 0, 0, meta};
    GlobalUnlock(mfpBlock);
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    SetClipboardData(CF_DIB, BlockOf(packed));
    SetClipboardData(CF_METAFILEPICT, mfpBlock);
    CloseClipboard();
    int id = VyrPastePicture(window, 0, nullptr, 0, 0, 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_METAFILE);
    // 3 inches of 72 points are 216.
    EXPECT_EQ(rec->fontTable[id].pictWidth, 216);

    // Passed handles stay the caller's.
    HGLOBAL mine = BlockOf(packed);
    // With a handle given, the clipboard is not the source, and the block must still exist
    // afterwards for the GlobalFree below.
    int fromHandle = VyrPastePicture(window, CF_DIB, mine, 0, 0, 0);
    EXPECT_GT(fromHandle, 0);
    EXPECT_NE(GlobalSize(mine), SIZE_T(0));
    GlobalFree(mine);

    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
    // With format 0 an empty clipboard just gives 0. The call after it names a format, and there
    // the message is checked too.
    EXPECT_EQ(VyrPastePicture(window, 0, nullptr, 0, 0, 1), 0);
    ResetLastMessage();
    EXPECT_EQ(VyrPastePicture(window, CF_DIB, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_CLIPBOARD_NO_FORMAT);
}

TEST_F(PicturesUnit, SavedFilesReadBackAndThePictureStays) {
    Write(SmallBmp());
    int id = VyrPictureFromFile(window, path.c_str(), 0, 0);
    ASSERT_GT(id, 0);
    std::string out = path + ".bmp";
    ASSERT_EQ(VyrSavePictDIB(window, id, out.c_str()), 1);
    int size = 0;
    // The size comes back apart from the block, which holds one more byte than the file, set to 0
    // so that text can be read as a string.
    HGLOBAL saved = VyrFileToMem(out.c_str(), &size);
    ASSERT_NE(saved, nullptr);
    Bytes expected = SmallBmp();
    ASSERT_EQ(size, int(expected.size()));
    EXPECT_EQ(memcmp(GlobalLock(saved), expected.data(), expected.size()), 0) << "byte for byte";
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(saved))[size], 0) << "the extra byte is set";
    // The block was locked in each of the two comparisons above, so it takes two unlocks before
    // the free.
    GlobalUnlock(saved);
    GlobalUnlock(saved);
    GlobalFree(saved);

    std::string wmf = path + ".wmf";
    ASSERT_EQ(VyrSavePict(window, id, wmf.c_str()), 1);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB) << "saved as a metafile, still a DIB";
    EXPECT_NE(rec->fontTable[id].hImage, nullptr);
    // Loading the file again shows that it is a complete placeable metafile, and it supplies the
    // metafile entry needed below.
    int back = VyrPictureFromWmf(window, wmf.c_str(), 0, 0);
    EXPECT_GT(back, 0) << "the saved metafile reads back";

    const int metaId = back;
    // Kept to show that saving a metafile picture writes from the existing handle without
    // replacing it.
    const HMETAFILE before = rec->fontTable[metaId].hMeta;
    std::string again = path + ".2.wmf";
    ASSERT_EQ(VyrSavePict(window, metaId, again.c_str()), 1);
    EXPECT_EQ(rec->fontTable[metaId].hMeta, before) << "the handle is kept";
    EXPECT_EQ(VyrSavePictDIB(window, metaId, (path + ".no").c_str()), 0);
    EXPECT_EQ(GetFileAttributesA((path + ".no").c_str()), INVALID_FILE_ATTRIBUTES) << "no file for another kind";

    Write(MetafileBits(true));
    int emf = VyrPictureFromEmf(window, path.c_str(), 0, 0);
    ASSERT_GT(emf, 0);
    ResetLastMessage();
    std::string fromEmf = path + ".e.wmf";
    // An enhanced metafile cannot be saved this way. The call gives 0, and the message it leaves
    // is the one for lack of memory.
    EXPECT_EQ(VyrSavePict(window, emf, fromEmf.c_str()), 0);
    EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
    EXPECT_EQ(GetFileAttributesA(fromEmf.c_str()), INVALID_FILE_ATTRIBUTES) << "the partial file is deleted";
    // Only these three files were really made; the checks above showed that the other two names
    // have no file.
    for (const std::string& f : {out, wmf, again}) DeleteFileA(f.c_str());
}

namespace {

// A 2 x 2 bitmap file of 8 bits with the full 256-colour table.
Bytes EightBitBmp() {
    // The colour table takes 256 x 4 = 1024 bytes and the bits take two rows of 2 bytes padded to
    // 4, so the file is 1086 bytes long.
    Bytes b(14 + 40 + 1024 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 40 + 1024);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 8);
    // Each entry gets its own blue value and the other channels stay 0, which gives 256 different
    // colours.
    for (int i = 0; i < 256; ++i) b[size_t(54 + 4 * i)] = uint8_t(i);
    return b;
}

// The functions of the records of a placeable metafile file.
std::vector<int> MetafileRecords(const Bytes& file) {
    std::vector<int> functions;
    // The first record follows the 22-byte placeable header and the 18-byte metafile header, at
    // offset 40.
    size_t at = 22 + 18;
    while (at + 6 <= file.size()) {
        uint32_t words = 0;
        memcpy(&words, &file[at], 4);
        functions.push_back(file[at + 4] | file[at + 5] << 8);
        // A real record has at least three words. Stopping below that also keeps a stored length
        // of 0 from holding the loop at the same place for good.
        if (words < 3) break;
        at += size_t(words) * 2;
    }
    return functions;
}

}  // namespace

// A picture of many colours keeps them in its metafile through its palette,
// unless the control draws without palettes.
TEST_F(PicturesUnit, MetafilesOfManyColouredPicturesCarryTheirPalette) {
    Write(EightBitBmp());
    const int id = VyrPictureFromFile(window, path.c_str(), 0, 0);
    ASSERT_GT(id, 0);
    ASSERT_EQ(rec->fontTable[id].paletteColors, 256);
    const std::string wmf = path + ".wmf";
    const uint32_t saved = rec->flags;
    for (bool noPalette : {false, true}) {
        // The flag is cleared as well as set, so the result does not depend on how the control was
        // created.
        rec->flags = noPalette ? (saved | FLAG_NO_PALETTE) : (saved & ~FLAG_NO_PALETTE);
        ASSERT_EQ(VyrSavePict(window, id, wmf.c_str()), 1);
        int size = 0;
        HGLOBAL block = VyrFileToMem(wmf.c_str(), &size);
        ASSERT_NE(block, nullptr);
        const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
        // The bytes are copied into a vector, so the list stays valid after the block is unlocked
        // and freed.
        const std::vector<int> records = MetafileRecords(Bytes(p, p + size));
        GlobalUnlock(block);
        GlobalFree(block);
        const bool created = std::find(records.begin(), records.end(), META_CREATEPALETTE) != records.end();
        EXPECT_EQ(created, !noPalette);
        EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB) << "the picture stays a DIB";
    }
    rec->flags = saved;
    DeleteFileA(wmf.c_str());
    ReleaseFontEntry(rec, id);
}

// The box of a placeable metafile has signed 16-bit coordinates, so a large picture must use fewer
// units per inch to stay at or below 32767.
TEST(PlaceableBox, LargePicturesKeepTheirBoxPositive) {
    struct Case {
        int widthPix, heightPix, units, right, bottom;
    };
    // At 96 pixels per inch, 100 pixels are 100 x 1000 / 96 = 1042 units. 4000 pixels would be
    // 41667, too many, so the units drop to 32767 x 96 / 4000 = 786. The right edge is then 32750,
    // and 10 pixels of height become 82.
    const Case cases[] = {
        {100, 50, 1000, 1042, 521},
        {3145, 10, 1000, 32760, 104},
        {4000, 10, 786, 32750, 82},
    };
    for (const Case& c : cases) {
        int right = 0, bottom = 0;
        EXPECT_EQ(PlaceableUnits(c.widthPix, c.heightPix, 96, 96, &right, &bottom), c.units) << c.widthPix;
        EXPECT_EQ(right, c.right) << c.widthPix;
        EXPECT_EQ(bottom, c.bottom) << c.widthPix;
    }
}

// Builds a chain of three pictures and moves it by hand: the test sets the picture shown, calls
// NextAnimFrame and reads which picture it made pending and which timer it started.
TEST_F(PicturesUnit, AnimationStepsAlongItsChainAndStopsOnBadIds) {
    int head = NewPicture(), f1 = NewPicture(), f2 = NewPicture();
    ASSERT_EQ(VyrSetAnimInfo(window, head, 0, 5), 1);
    ASSERT_EQ(VyrAddAnimPict(window, head, f1, 7), 1);
    ASSERT_EQ(VyrAddAnimPict(window, head, f2, 9), 1);
    // A picture may stand in a chain only once, and the head may not be its own frame; a repeated
    // id would turn the chain into a loop.
    EXPECT_EQ(VyrAddAnimPict(window, head, f1, 3), 0) << "a frame already in the chain";
    EXPECT_EQ(VyrAddAnimPict(window, head, head, 3), 0);
    AnimInfo* h = rec->fontTable[head].anim;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(VyrSetAnimInfo(window, head, -1, -1), 1);
    EXPECT_EQ(h->loops, 0) << "-1 changes nothing";
    EXPECT_EQ(h->delay, 5);

    // One pass: head -> f1 -> f2, then it stays on f2.
    struct Step {
        int shown, pending, timer;
    };
    // Each picture leads to the next under a timer numbered from the head's id. After f2 there is
    // no next frame and no pass left, so nothing is pending, the timer is 0 and loopsLeft becomes
    // -1.
    const Step steps[] = {{head, f1, 1183 + head}, {f1, f2, 1183 + head}, {f2, 0, 0}};
    for (const Step& s : steps) {
        h->shownPict = s.shown;
        // Cleared before each step so that a value from the step before cannot pass for a new one.
        h->pendingPict = 0;
        NextAnimFrame(rec, head);
        EXPECT_EQ(h->pendingPict, s.pending) << s.shown;
        EXPECT_EQ(h->timerId, s.timer) << s.shown;
    }
    EXPECT_EQ(h->loopsLeft, -1);

    // A chain id from a document that is no picture of the chain stops it.
    h->loopsLeft = -2;
    rec->fontTable[f1].anim->nextPict = 9999;
    h->shownPict = f1;
    NextAnimFrame(rec, head);
    EXPECT_EQ(h->timerId, 0);
    EXPECT_EQ(h->loopsLeft, -1);
    rec->fontTable[f1].anim->nextPict = 0;  // text format 0 next: end of chain, loop forever
    h->loopsLeft = -2;
    NextAnimFrame(rec, head);
    EXPECT_EQ(h->pendingPict, head);

    rec->modalDialogOpen = 1;
    h->pendingPict = 0;
    // While a dialog is open the step returns without choosing a picture, so pendingPict keeps the
    // 0 set above.
    NextAnimFrame(rec, head);
    EXPECT_EQ(h->pendingPict, 0) << "nothing moves under a dialog";
    rec->modalDialogOpen = 0;
    // 1183 + 7998 = 9181 is the highest timer number given out; the next id gets 0, which means no
    // timer.
    EXPECT_EQ(AnimTimerId(7998), UINT_PTR(1183 + 7998));
    EXPECT_EQ(AnimTimerId(7999), UINT_PTR(0)) << "would be one of the control's own timers";
    for (int id : {head, f1, f2}) ReleaseFontEntry(rec, id);
}

// The chain of a GIF: one entry per image, each shown for its own image's
// delay (the chain stores the delay before a frame), the loop count as read.
TEST_F(PicturesUnit, GifFilesBecomeAnimationChains) {
    // frames counts the entries after the head, so a file with one image has 0 and gets no
    // animation record. A loop count of 0 in the file means repeating without end and is stored as
    // -2.
    struct Case {
        const char* file;
        int frames, loops;
    };
    // many_frames: 105 images with delays 0..104 and one loop; only 100 further frames are kept.
    const Case cases[] = {{"one_image.gif", 0, 0}, {"loop0.gif", 1, -2}, {"loop3.gif", 1, 3},
                          {"many_frames.gif", 100, 1}};
    std::vector<int> heads;
    for (const Case& c : cases) {
        Bytes file = DecoderFixture(c.file);
        ASSERT_FALSE(file.empty()) << c.file;
        Write(file);
        const int used = UsedEntries();
        int head = VyrPictureFromGif(window, path.c_str(), 0, 1);
        ASSERT_GT(head, 0) << c.file;
        // Only the head stands in the text, however many images the file holds.
        EXPECT_EQ(CharsWithId(head), 1) << c.file;
        EXPECT_EQ(UsedEntries(), used + 1 + c.frames) << c.file;
        const AnimInfo* h = rec->fontTable[head].anim;
        if (c.frames == 0) {
            EXPECT_EQ(h, nullptr) << c.file;
            heads.push_back(head);
            continue;
        }
        ASSERT_NE(h, nullptr) << c.file;
        EXPECT_EQ(h->loops, c.loops) << c.file;
        EXPECT_EQ(h->loopsLeft, c.loops) << c.file;
        // Collects the stored delays from the head onwards. The order is shifted by one: each
        // entry holds the delay of the image before it, and the head holds that of the last image.
        std::vector<int> delays{h->delay};
        int n = 0;
        // The limit on n ends the walk even if the frames were linked in a circle; the count after
        // the loop would then be wrong and fail.
        for (int f = h->nextPict; f > 0 && n <= c.frames; ++n) {
            const FontEntry& e = rec->fontTable[f];
            ASSERT_TRUE(e.inUse && (e.style & CSTYLE_PICTURE) && e.pictKind == PICT_DIB && e.anim) << c.file;
            EXPECT_EQ(e.anim->headPict, head);
            if (n < 3) EXPECT_EQ(CharsWithId(f), 0) << "further frames stand in no text";
            delays.push_back(e.anim->delay);
            f = e.anim->nextPict;
        }
        EXPECT_EQ(n, c.frames) << c.file;
        if (std::string(c.file) == "loop0.gif") {
            EXPECT_EQ(delays, (std::vector<int>{9, 5})) << "image 0 stays 5, image 1 stays 9";
        } else if (std::string(c.file) == "many_frames.gif") {
            // The head and 100 further frames are images 0 to 100, so the head stores 100 and
            // frame i stores i - 1, the delay of the image shown before it.
            EXPECT_EQ(delays[0], 100) << "the head waits for the last kept image's delay";
            for (int i = 1; i <= c.frames; ++i) EXPECT_EQ(delays[size_t(i)], i - 1) << i;
        }
        heads.push_back(head);  // kept until the end: a character of the text names each
    }
    // A picture put in place of an animated one takes the place of its frames too.
    const int animated = heads[1], used = UsedEntries();
    Write(DecoderFixture("one_image.gif"));
    ASSERT_EQ(VyrSetFontId(window, animated), 1);
    EXPECT_EQ(VyrPictureFromGif(window, path.c_str(), 0, 1), animated);
    EXPECT_EQ(rec->fontTable[animated].anim, nullptr);
    EXPECT_EQ(UsedEntries(), used - 1);
    for (int head : heads) {
        // The frames are released first, because the way to them leads through the head's
        // animation record.
        ReleaseAnimFrames(rec, head);
        ReleaseFontEntry(rec, head);
    }
}

// A frame that cannot be made ends the load with nothing left of it: no entry,
// no frame DIB, no record.
TEST_F(PicturesUnit, AGifWhoseFrameFailsLeavesNothingBehind) {
    Write(DecoderFixture("loop3.gif"));
    // This clean load is thrown away. It lets the table grow before the counts are taken, so
    // memory kept by reset entries does not look like a leak.
    int id = VyrPictureFromGif(window, path.c_str(), 0, 0);
    ASSERT_GT(id, 0);
    ReleaseAnimFrames(rec, id);
    ReleaseFontEntry(rec, id);
    const int used = UsedEntries();
    const AllocCounters before = LiveAllocations();
    int failures = 0;
    // The failure moves one request further each time. A position the load does not reach lets it
    // succeed, so both results are allowed, but the counts must match after either.
    for (int fault = 1; fault <= 12; ++fault) {
        SetAllocFault(ALLOC_MEM, fault, -1);
        id = VyrPictureFromGif(window, path.c_str(), 0, 0);
        // The fault is removed before anything is released or counted, so it can only strike
        // inside the load.
        ClearAllocFaults();
        if (id > 0) {
            ReleaseAnimFrames(rec, id);
            ReleaseFontEntry(rec, id);
        } else {
            ++failures;
        }
        EXPECT_EQ(UsedEntries(), used) << "fault " << fault;
        const AllocCounters after = LiveAllocations();
        EXPECT_EQ(after.mem, before.mem) << "fault " << fault;
    }
    EXPECT_GT(failures, 0) << "the records of the chain come from MemAlloc";
}

namespace {

// The picture dialog as a user answers it: OK after a new width, or Cancel.
int gDialogWidthPt = 0;
// Acts when the dialog is initialised and closes it at once. The init parameter carries the
// instance and, in value, the id of the picture, whose width is changed directly in the table as
// the real dialog would leave it.
INT_PTR CALLBACK AnswerPictureDialog(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    const auto* init = reinterpret_cast<const DialogInitParam*>(lParam);
    if (gDialogWidthPt > 0) init->instance->fontTable[init->value].pictWidth = gDialogWidthPt;
    EndDialog(dialog, gDialogWidthPt > 0 ? 1 : 0);
    return TRUE;
}

}  // namespace

TEST_F(PicturesUnit, EditPictureCommandRunsItsDialogOnThePictureAtTheCursor) {
    ASSERT_EQ(RunEditPictureDialog(rec), 0) << "no picture at the cursor";
    const int id = NewPicture(36, 72);
    ASSERT_EQ(InsertObjectId(rec, id, 0), 1);
    // The insertion leaves the cursor elsewhere, and the command looks at the character under the
    // cursor, so it is moved back onto the picture.
    rec->curCol = 0;
    ASSERT_EQ(GetCharFormatId(rec, rec->curLine, 0), id);
    struct Case {
        DLGPROC procedure;
        int widthPt;   // what the dialog sets; 0 cancels
        int expectPt;  // the width then
        bool modified;
    };
    // The first case has no replacement procedure and runs the control's own, which ends without a
    // change here. The second cancels, and the third sets 144 points.
    const Case cases[] = {{nullptr, 0, 72, false}, {AnswerPictureDialog, 0, 72, false}, {AnswerPictureDialog, 144, 144, true}};
    for (const Case& c : cases) {
        gEditPictureSeam = c.procedure;
        gDialogWidthPt = c.widthPt;
        const int modified = rec->modifyCount;
        // The result says that a dialog ran, not that it was accepted: a cancelled one gives 1
        // too. Only modifyCount tells the two apart.
        EXPECT_EQ(RunEditPictureDialog(rec), 1);
        gEditPictureSeam = nullptr;
        ASSERT_EQ(guard_.boxes().size(), 1u) << "the picture dialog's own template";
        EXPECT_EQ(guard_.boxes()[0].caption, "Edit Current Picture Parameters");
        guard_.clear();
        EXPECT_EQ(rec->fontTable[id].pictWidth, c.expectPt);
        // The pixel width must follow the points: at 96 pixels per inch, 144 points are 192
        // pixels.
        EXPECT_EQ(rec->fontTable[id].widths[1], MulDiv(c.expectPt, rec->resX, 72)) << "metrics follow the entry";
        EXPECT_EQ(rec->modifyCount != modified, c.modified);
    }
    EXPECT_EQ(rec->modalDialogOpen, 0);
}

namespace {

// A drop of one file at a client point, as the shell hands it over.
HDROP DropOf(const std::string& name, POINT at) {
    // The file name follows the structure, and the list of names ends with an empty one, so two
    // zero bytes are needed after the name. The zeroed block supplies them and also leaves the
    // flag for wide characters off, as the name is ANSI.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + name.size() + 2);
    auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = at;
    memcpy(reinterpret_cast<char*>(drop + 1), name.c_str(), name.size());
    GlobalUnlock(block);
    return static_cast<HDROP>(block);
}

}  // namespace

TEST_F(PicturesUnit, DroppedFilesGoIntoTheTextByTheirKind) {
    // Joins the text of all lines without separators, so a search also finds words that were
    // wrapped onto two lines.
    auto documentText = [this] {
        std::string text;
        for (int i = 0; i < rec->totalLines; ++i)
            if (const LineRecord* l = LineAt(rec, i); l && l->len) text.append(l->text, size_t(l->len));
        return text;
    };
    // Write uses path, so the test points it at a new name for each case. The temporary file's own
    // extension is cut off first, since the extension is what is being tested.
    const std::string base = path, stem = path.substr(0, path.rfind('.')) + "_drop";
    struct Case {
        const char* ext;
        const char* content;
        bool readOnly;
        POINT at;
        int result;
        const char* inserted;  // null: the text stays as it was
        int embedCalls;
    };
    // Extensions appear in both cases, and a name without one counts as text. The last three rows
    // refuse a text file because the control is read-only or the point lies outside it; the call
    // counter shows that they do not reach the embedding step.
    const Case cases[] = {
        {".TXT", "plain words", false, {5, 5}, 1, "plain words", 0},
        {"", "no extension", false, {5, 5}, 1, "no extension", 0},
        {".rtf", "{\\rtf1 rich {\\b words}}", false, {5, 5}, 1, "rich words", 0},
        {".BMP", "BM not a document", false, {5, 5}, 0, nullptr, 1},  // neither: embedded (no container yet)
        {".TXT", "read only", true, {5, 5}, 0, nullptr, 0},
        {".TXT", "outside", false, {-3, 5}, 0, nullptr, 0},
        {".TXT", "far outside", false, {5, 30000}, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        path = stem + c.ext;
        Write(Bytes(c.content, c.content + strlen(c.content)));
        const std::string before = documentText();
        rec->readOnly = c.readOnly ? 1 : 0;
        ClearCallLog();
        EXPECT_EQ(VyrInsertDragObject(rec, DropOf(path, c.at)), c.result) << c.content;
        // Reset before the text is read, so the next case starts from a writable control.
        rec->readOnly = 0;
        const std::string after = documentText();
        if (c.inserted)
            EXPECT_NE(after.find(c.inserted), std::string::npos) << c.content;
        else
            EXPECT_EQ(after, before) << c.content;
        EXPECT_EQ(CallCount("EmbedDroppedFile"), c.embedCalls) << c.content;
        DeleteFileA(path.c_str());
    }
    // path must name the first temporary file again, or TearDown would not delete it.
    path = base;
    // A path longer than any file name may be is not cut to another file's.
    ClearCallLog();
    EXPECT_EQ(VyrInsertDragObject(rec, DropOf(std::string(MAX_PATH + 5, 'a'), {5, 5})), 0);
    EXPECT_EQ(CallCount("EmbedDroppedFile"), 0);
}

// The real open-file dialog, answered through its file-name box.
TEST_F(PicturesUnit, TheOpenFileDialogChoosesAndAsksAgainAfterAnUnreadableFile) {
    // Makes one answer to the dialog: the name is typed into control 0x47C, the file-name box, and
    // OK is pressed. The name is captured by value because the step runs after this call has
    // returned.
    auto choose = [](const std::string& name) {
        return BoxRecorder::Step{[name](HWND dialog) { SetDlgItemTextA(dialog, 0x47C, name.c_str()); }, IDOK};
    };
    Write(SmallBmp());
    // The contents match no known signature and no host answers, so the file can be chosen but not
    // read.
    const std::string unknown = path + ".xyz";
    {
        HANDLE f = CreateFileA(unknown.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        const std::string junk(200, 'j');
        DWORD written = 0;
        WriteFile(f, junk.data(), DWORD(junk.size()), &written, nullptr);
        CloseHandle(f);
    }
    ResetLastMessage();
    // The first choice fails and must bring the dialog up again for the second. No step left over
    // means that both dialogs appeared.
    guard_.queue({choose(unknown), choose(path)});
    const int id = VyrInsertPictureFile(window, nullptr, 1, 0, 1);
    EXPECT_GT(id, 0);
    EXPECT_EQ(guard_.stepsLeft(), 0u) << "asked again after the file of no known kind";
    // The message comes from the first file; the successful load after it does not clear it.
    EXPECT_EQ(gLastMessageId, MSG_PICTURE_READ_ERROR);
    EXPECT_EQ(rec->modalDialogOpen, 0);
    guard_.clear();

    guard_.queue({BoxRecorder::Step{nullptr, IDCANCEL}});
    EXPECT_EQ(VyrInsertPictureFile(window, nullptr, 1, 0, 1), -1) << "cancelled";
    guard_.clear();

    // The embed and link commands: the link keeps the chosen name.
    struct Case {
        WPARAM command;
        bool linked;
    };
    for (const Case c : {Case{CMD_EMBED_PICTURE, false}, Case{CMD_LINK_PICTURE, true}}) {
        // Marks the entries in use before the command. The table may grow meanwhile, so the loop
        // below also counts entries beyond the old size as new.
        std::vector<bool> before(size_t(rec->totalFonts) + 1, false);
        for (int i = 1; i < rec->totalFonts; ++i) before[size_t(i)] = rec->fontTable[i].inUse != 0;
        guard_.queue({choose(path)});
        // SendMessage returns only after the command has finished, so the answer must be queued
        // before it and the result can be read right after.
        SendMessageA(window, WM_COMMAND, c.command, 0);
        EXPECT_EQ(guard_.stepsLeft(), 0u);
        guard_.clear();
        int newest = 0, made = 0;
        for (int i = 1; i < rec->totalFonts; ++i)
            if (rec->fontTable[i].inUse && (size_t(i) >= before.size() || !before[size_t(i)])) newest = i, ++made;
        ASSERT_EQ(made, 1) << c.command;
        const char* link = rec->fontTable[newest].linkFileName;
        EXPECT_EQ(link != nullptr, c.linked) << c.command;
        // Compared without regard to case, as Windows file names do not depend on it.
        if (link) EXPECT_EQ(lstrcmpiA(link, path.c_str()), 0);
    }
    DeleteFileA(unknown.c_str());
}

// Follows a child window from its creation in the text to its replacement in place, with the
// lookup between control ids and font ids in both directions.
TEST_F(PicturesUnit, ControlsStandInTheTextAsHiddenChildren) {
    const int length = LineLength(rec, 0);
    int id = VyrInsertControl(window, "BUTTON", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 1440, 300, 0, 77, 1);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
    // The sizes are passed in twips, 20 to a point: 1440 x 300 become 72 x 15 points.
    EXPECT_EQ(e.pictWidth, 72);
    EXPECT_EQ(e.pictHeight, 15);
    ASSERT_NE(e.hControl, nullptr);
    const LONG style = GetWindowLongA(e.hControl, GWL_STYLE);
    // The host's WS_VISIBLE is dropped: only the painter shows the window, where it drew it.
    EXPECT_EQ((style & WS_VISIBLE) != 0, (e.flags & FONT_FLAG_CONTROL_SHOWN) != 0);
    EXPECT_FALSE(style & WS_TABSTOP);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_EQ(GetDlgCtrlID(e.hControl), 77);
    EXPECT_GT(LineLength(rec, 0), length);
    EXPECT_EQ(GetCharFormatId(rec, 0, 0), id);
    const int after = LineLength(rec, 0);
    char text[2] = {};
    GetLineChars(rec, 0, 0, 1, text, nullptr, nullptr, nullptr);
    // In the text the control is an ordinary underscore whose format carries the window.
    EXPECT_EQ(text[0], '_');

    // Has the same control id as the first one but no character of its own, so looking up 77 has
    // two candidates.
    int twin = VyrInsertControl(window, "STATIC", 0, 200, 200, 0, 77, 0);
    ASSERT_GT(twin, id);
    EXPECT_EQ(VyrXlateControlId(window, 77), id) << "the lower entry";
    EXPECT_EQ(VyrGetControlId(window, twin), 77);
    EXPECT_EQ(VyrGetControlId(window, 0), -1);
    EXPECT_EQ(VyrXlateControlId(window, 78), -1);

    // A class name of 60 characters is refused, as are a null name and a class that is not
    // registered. In each case the entry must be given back.
    std::string longClass(60, 'c');
    const int used = UsedEntries();
    EXPECT_EQ(VyrInsertControl(window, longClass.c_str(), 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(VyrInsertControl(window, nullptr, 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(VyrInsertControl(window, "NoSuchClassAnywhere", 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(UsedEntries(), used) << "failed controls leave no entry";

    EXPECT_EQ(VyrSetFontId(window, 0), 0) << "the default format is never replaced";
    EXPECT_EQ(VyrSetFontId(window, 9999), 0);
    EXPECT_EQ(rec->forcedFontId, -1);
    // Names the entry that the next insertion must reuse. After it, twin answers to 5 and 77 still
    // finds the first control.
    ASSERT_EQ(VyrSetFontId(window, twin), 1);
    EXPECT_EQ(VyrInsertControl(window, "BUTTON", 0, 400, 400, 0, 5, 1), twin) << "replaced in place";
    EXPECT_EQ(LineLength(rec, 0), after) << "no character for a forced id";
    EXPECT_EQ(VyrXlateControlId(window, 77), id);
    EXPECT_EQ(VyrGetControlId(window, twin), 5);
}

TEST_F(PicturesUnit, PercentWidthParagraphsTakeIndentsFromTheTextWidth) {
    struct Case {
        int value, align, left, right;
    };
    // A positive value is a percentage of the 400-pixel text, a negative one a width in pixels. 50
    // leaves 200 free: split 100 and 100 for alignment 1, all on the left for 2 and all on the
    // right for 0. -100 leaves 300, and -500 is wider than the text, so both indents are 0.
    const Case cases[] = {
        {50, 1, 100, 100}, {50, 2, 200, 0}, {50, 0, 0, 200}, {-100, 0, 0, 300}, {-500, 1, 0, 0},
    };
    rec->textWidth = 400;
    ParaFormat& p = rec->paraTable[0];
    const ParaFormat saved = p;
    for (const Case& c : cases) {
        p.auxId = 3 << 9;
        // The alignment is in the upper half and the signed width in the lower. Passing through 16
        // bits keeps the sign of -100 (0xFF9C) from spreading into the alignment.
        p.aux1Id = int32_t(uint32_t(c.align) << 16 | uint16_t(int16_t(c.value)));
        ApplyParaPctWidths(rec);
        EXPECT_EQ(p.leftIndentPx, c.left) << c.value << " " << c.align;
        EXPECT_EQ(p.rightIndentPx, c.right) << c.value << " " << c.align;
        // The same indent is also stored in twips: at 96 pixels per inch, 100 pixels are 1500.
        EXPECT_EQ(p.leftIndent, MulDiv(c.left, 1440, rec->resX));
    }
    // Puts back the whole paragraph format, since the percentage fields were written straight into
    // the table.
    p = saved;
}

// Mutated fixtures through the three file readers: every outcome is a picture
// or a refusal, never a crash, and a refusal leaves no entry behind.
TEST_F(PicturesUnit, MutatedFilesNeverBreakTheReaders) {
    // A fixed seed repeats the same mutations on each run, so a failing round number can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped.
        return seed >> 8;
    };
    using Loader = int(WINAPI*)(HWND, LPCSTR, int, int);
    const struct {
        Bytes fixture;
        Loader load;
    } readers[] = {
        {SmallBmp(), VyrPictureFromFile}, {CoreBmp(), VyrPictureFromFile},
        {PlaceableWmf(), VyrPictureFromWmf}, {MetafileBits(true), VyrPictureFromEmf},
    };
    // Entries made once keep their width tables when reset: count after the table has grown.
    for (const auto& r : readers) {
        Write(r.fixture);
        int id = r.load(window, path.c_str(), 0, 0);
        ASSERT_GT(id, 0);
        ReleaseFontEntry(rec, id);
    }
    const AllocCounters before = LiveAllocations();
    for (const auto& r : readers) {
        for (int round = 0; round < 150; ++round) {
            // Each round starts from the intact fixture, so the damage does not pile up beyond its
            // one to four edits.
            Bytes b = r.fixture;
            const int edits = 1 + int(next() % 4);
            for (int k = 0; k < edits; ++k) {
                const size_t at = next() % b.size();
                switch (next() % 4) {
                    case 0: b[at] = uint8_t(next()); break;
                    case 1: b[at] ^= uint8_t(1u << (next() % 8)); break;
                    case 2: b[at] = (next() & 1) ? 0xFF : 0x00; break;
                    // Cuts the file at the chosen place but keeps at least one byte, as the next
                    // edit divides by the size.
                    default: b.resize(std::max<size_t>(1, at)); break;
                }
            }
            Write(b);
            const int used = UsedEntries();
            int id = r.load(window, path.c_str(), 0, 0);
            // A mutation may hit a byte that does not matter, so a picture is as good an outcome
            // as a refusal. It is released so that the memory counts at the end still compare.
            if (id > 0) {
                ReleaseFontEntry(rec, id);
            } else {
                EXPECT_EQ(UsedEntries(), used) << "round " << round;
            }
        }
    }
    const AllocCounters after = LiveAllocations();
    EXPECT_EQ(after.mem, before.mem);
    EXPECT_EQ(after.our, before.our);
}

// Each global block a load takes may be the one that fails: the load then
// gives 0 and leaves no entry and no record behind.
TEST_F(PicturesUnit, AFailedBlockAnywhereInALoadLeavesNothing) {
    const Bytes gif = DecoderFixture("loop3.gif");
    const Bytes bmp = SmallBmp();
    // The clipboard form of the bitmap, without its 14-byte file header.
    const Bytes packedDib(bmp.begin() + 14, bmp.end());
    HBITMAP bitmap = CreateBitmap(3, 2, 1, 1, nullptr);
    // A GIF whose first image cannot be decoded says so in a box of its own.
    gGifAbortSeam = [](InstanceRecord*, long) {};
    using Load = std::function<int()>;
    // One row for each way of making a picture. Rows with no file take their picture from a handle
    // instead, and the two files read by VyrPictureFromFile differ in their header.
    const struct {
        const char* what;
        Bytes file;
        Load load;
    } loads[] = {
        {"bitmap file", SmallBmp(), [&] { return VyrPictureFromFile(window, path.c_str(), 0, 0); }},
        {"core bitmap file", CoreBmp(), [&] { return VyrPictureFromFile(window, path.c_str(), 0, 0); }},
        {"placeable metafile", PlaceableWmf(), [&] { return VyrPictureFromWmf(window, path.c_str(), 0, 0); }},
        {"enhanced metafile", MetafileBits(true), [&] { return VyrPictureFromEmf(window, path.c_str(), 0, 0); }},
        {"animated GIF", gif, [&] { return VyrPictureFromGif(window, path.c_str(), 0, 0); }},
        {"packed DIB", {}, [&] {
             HGLOBAL block = BlockOf(packedDib);
             const int id = VyrPastePicture(window, CF_DIB, block, 0, 0, 0);
             GlobalFree(block);
             return id;
         }},
        {"device bitmap", {}, [&] { return VyrPastePicture(window, CF_BITMAP, bitmap, 0, 0, 0); }},
    };
    for (const auto& l : loads) {
        if (!l.file.empty()) Write(l.file);
        SetPictAllocFault(0);
        int id = l.load();
        // The clean load tells how many blocks were requested, and that is how many positions are
        // worth failing. The count is read at once, before another load can change it.
        const int requests = PictAllocRequests();
        ASSERT_GT(id, 0) << l.what;
        ReleaseAnimFrames(rec, id);
        ReleaseFontEntry(rec, id);
        const int used = UsedEntries();
        const AllocCounters before = LiveAllocations();
        // Later blocks may be ones the load can do without, so a picture is still allowed there.
        // Only the first is required to give 0.
        for (int fault = 1; fault <= requests; ++fault) {
            SetPictAllocFault(fault);
            id = l.load();
            // Turned off before the release and the checks, so the failure is confined to the
            // load.
            SetPictAllocFault(0);
            if (id > 0) {
                ReleaseAnimFrames(rec, id);
                ReleaseFontEntry(rec, id);
            }
            if (fault == 1) EXPECT_EQ(id, 0) << l.what << ": its first block is one it needs";
            EXPECT_EQ(UsedEntries(), used) << l.what << ", block " << fault;
            EXPECT_EQ(LiveAllocations().mem, before.mem) << l.what << ", block " << fault;
            EXPECT_EQ(LiveAllocations().our, before.our) << l.what << ", block " << fault;
        }
    }
    // The handler is shared by the whole program, so it is removed again for the tests that
    // follow.
    gGifAbortSeam = nullptr;
    DeleteObject(bitmap);
}

TEST_F(PicturesUnit, ForeignWindowsAreRefused) {
    // The host's window is a valid window but not a control, so there is no record behind it to
    // find.
    HWND other = host.window();
    char name[8] = {};
    struct Case {
        const char* what;
        int got, expected;
    };
    // The calls run while this table is being filled. The id lookups give -1 where the others give
    // 0, and the message checked at the end is the one left by the last call.
    const Case cases[] = {
        {"VyrPictLinkName", VyrPictLinkName(other, 1, 1, name), 0},
        {"VyrGetPictInfo", VyrGetPictInfo(other, 1, nullptr, nullptr, nullptr, nullptr), 0},
        {"VyrSetPictSize", VyrSetPictSize(other, 1, 1, 1), 0},
        {"VyrInsertObjectId", VyrInsertObjectId(other, 1, 0), 0},
        {"VyrPictureFromFile", VyrPictureFromFile(other, path.c_str(), 0, 0), 0},
        {"VyrPastePicture", VyrPastePicture(other, 0, nullptr, 0, 0, 0), 0},
        {"VyrSavePict", VyrSavePict(other, 1, path.c_str()), 0},
        {"VyrInsertControl", VyrInsertControl(other, "BUTTON", 0, 1, 1, 0, 1, 0), 0},
        {"VyrGetControlId", VyrGetControlId(other, 1), -1},
        {"VyrXlateControlId", VyrXlateControlId(other, 1), -1},
        {"VyrSetFontId", VyrSetFontId(other, 1), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(gLastMessageId, MSG_INVALID_WINDOW);
}

namespace {
// Two signals between the test and the thread: held says that the thread has tried to open the
// clipboard, release tells it to let go.
struct HoldEvents {
    HANDLE held, release;
};
// Holds the clipboard open from a second thread under a window of its own, so that the control's
// attempt to open it fails.
DWORD WINAPI HoldClipboard(void* p) {
    auto* e = static_cast<HoldEvents*>(p);
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    BOOL open = OpenClipboard(owner);
    // Signalled whether or not the clipboard opened, so the test does not wait in vain.
    SetEvent(e->held);
    // The time limit lets the thread end even if the test stops before it signals.
    WaitForSingleObject(e->release, 10000);
    if (open) CloseClipboard();
    // A window can only be destroyed by the thread that created it, so this cannot be left to the
    // test.
    DestroyWindow(owner);
    return 0;
}
}  // namespace

TEST_F(PicturesUnit, AClipboardHeldElsewhereIsReported) {
    // Both events are manual-reset and start unsignalled, so a signal given before the other side
    // waits is not lost.
    HoldEvents events{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, HoldClipboard, &events, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(events.held, 10000), WAIT_OBJECT_0);
    ResetLastMessage();
    EXPECT_EQ(VyrPastePicture(window, CF_DIB, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_CLIPBOARD_IN_USE);
    SetEvent(events.release);
    // The thread uses events, which lives on this stack, so it must be given time to finish before
    // the handles are closed and the function returns.
    WaitForSingleObject(thread, 10000);
    for (HANDLE h : {thread, events.held, events.release}) CloseHandle(h);
}
