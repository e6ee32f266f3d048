// Picture entries as characters of the text, and pictures made from files,
// the host and the clipboard: the files are written by the tests, damaged
// ones included.

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/line_store.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "tests/foundation/control_unit.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A 2 x 2 24-bit bitmap file: rows of 6 bytes padded to 8.
Bytes SmallBmp() {
    Bytes b(14 + 40 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t(i);
    return b;
}

// The same picture with the old 12-byte header and a 1-bit colour table.
Bytes CoreBmp() {
    Bytes b(14 + 12 + 6 + 8, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 12 + 6);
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

Bytes MetafileBits(bool enhanced) {
    Bytes bits;
    if (enhanced) {
        RECT frame = {0, 0, 2540, 1270};  // 1 x 0.5 inch
        HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        Rectangle(dc, 0, 0, 40, 20);
        HENHMETAFILE meta = CloseEnhMetaFile(dc);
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
    Bytes b(22, 0);
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, 2000);
    Put16(b, 12, 1000);
    Put16(b, 14, 1000);
    Bytes bits = MetafileBits(false);
    b.insert(b.end(), bits.begin(), bits.end());
    return b;
}

HGLOBAL BlockOf(const Bytes& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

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
        GetTempFileNameA(dir, "pic", 0, name);
        path = name;
    }
    void TearDown() override {
        DeleteFileA(path.c_str());
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }
    void Write(const Bytes& b) {
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, b.data(), DWORD(b.size()), &written, nullptr);
        CloseHandle(f);
    }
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
    const int w = e.widths[1];
    EXPECT_EQ(e.height, MulDiv(36, rec->resY, 72));
    EXPECT_EQ(e.widths[0], 0);
    EXPECT_EQ(VyrSetPictSize(window, id, -1, 100), 1);
    EXPECT_EQ(e.height, 100);
    EXPECT_EQ(e.widths[1], w) << "width kept";
    EXPECT_EQ(VyrSetPictSize(window, id, -1, -1), 1);
    EXPECT_EQ(e.height, 100);

    rec->textWidth = 300;
    EXPECT_EQ(VyrSetPictPctWidth(window, id, 150), 1);
    EXPECT_EQ(e.pctWidth, 100);
    EXPECT_NEAR(e.widths[1], 300, 2);
    EXPECT_EQ(e.height, 100);
    EXPECT_EQ(VyrSetPictSize(window, id, 50, -1), 1);
    EXPECT_EQ(e.pctWidth, 0) << "a fixed width ends the percentage";

    // Alignment to the top of the default line: the default ascent, or the picture's own height below it.
    const FontEntry& text = rec->fontTable[0];
    EXPECT_EQ(VyrSetPictSize(window, id, -1, text.ascent - 2 > 0 ? text.height - 1 : 1), 1);
    EXPECT_EQ(VyrSetPictInfo(window, id, 0, 7, PICT_ALIGN_TOP), 1);
    EXPECT_EQ(e.ascent, std::min(text.ascent, e.height));
    EXPECT_EQ(e.style, CSTYLE_PICTURE) << "the picture bit stays";
    EXPECT_EQ(e.charAuxId, 7);

    DWORD style = 0;
    RECT box{};
    int align = -1, aux = 0;
    EXPECT_EQ(VyrGetPictInfo(window, id, &style, &box, &align, &aux), 1);
    EXPECT_EQ(align, PICT_ALIGN_TOP);
    EXPECT_EQ(box.bottom - box.top, e.height);
    EXPECT_EQ(VyrGetPictInfo(window, id, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(VyrGetPictInfo(window, 9999, nullptr, nullptr, nullptr, nullptr), 0);
    ReleaseFontEntry(rec, id);
}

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

TEST_F(PicturesUnit, FramesAreTakenAndGivenBack) {
    int id = NewPicture(36, 72);
    FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(VyrSetPictFrame(window, id, 3, 0), 0);
    ASSERT_EQ(VyrSetPictFrame(window, id, PICT_FRAME_LEFT, 0), 1);
    ASSERT_GT(e.frameIndex, 0);
    const ParaFrame& frame = rec->paraFrameTable[e.frameIndex];
    EXPECT_EQ(frame.pictId, id);
    EXPECT_EQ(frame.width, 36 * 20);
    EXPECT_EQ(frame.textDistance, 180);
    EXPECT_EQ(VyrGetPictFrame(window, id), PICT_FRAME_LEFT);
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
    const int length = LineLength(rec, 0);
    ASSERT_EQ(VyrInsertObjectId(window, id, 0), 1);
    ASSERT_EQ(LineLength(rec, 0), length + 1);
    EXPECT_EQ(GetCharFormatId(rec, 0, length), id);
    char text[8] = {};
    GetLineChars(rec, 0, length, 1, text, nullptr, nullptr, nullptr);
    EXPECT_EQ(text[0], char(CHAR_PICTURE));

    InsertDeleteChars(rec, 0, 0, MAX_LINE_LEN - LineLength(rec, 0), INSDEL_BEFORE);
    rec->curLine = 0;
    rec->curCol = 0;
    const int before = LineLength(rec, 0);
    if (before >= MAX_LINE_LEN) {
        EXPECT_EQ(VyrInsertObjectId(window, id, 0), 0);
        EXPECT_EQ(LineLength(rec, 0), before);
    }
    ReleaseFontEntry(rec, id);
}

TEST_F(PicturesUnit, BitmapFilesLoadAndInsert) {
    VyrInsertText(window, "ab", INT_MAX, INT_MIN, 0);
    rec->curLine = 0;
    rec->curCol = 1;
    const int length = LineLength(rec, 0);
    Write(SmallBmp());
    int id = VyrInsertPictureFile(window, path.c_str(), 0, PICT_ALIGN_MIDDLE, 1);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.pictKind, PICT_DIB);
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
    int core = VyrPictureFromFile(window, path.c_str(), 0, 0);
    ASSERT_GT(core, 0);
    const FontEntry& c = rec->fontTable[core];
    EXPECT_EQ(c.infoSize, 48) << "made a 40-byte header with two 4-byte colours";
    const uint8_t* info = static_cast<const uint8_t*>(GlobalLock(c.hInfo));
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(info[40], 0x10);
    EXPECT_EQ(info[42], 0x30);
    EXPECT_EQ(info[43], 0);
    GlobalUnlock(c.hInfo);
    EXPECT_EQ(LineLength(rec, 0), length + 1) << "insert 0 makes the entry only";
}

TEST_F(PicturesUnit, DamagedBitmapFilesGiveTheirMessageAndNoEntry) {
    struct Case {
        const char* what;
        int cut;  // bytes kept, 0 all
        size_t at;
        uint32_t value;
        int message;
    };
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
        if (c.at == 0 && c.value) b[0] = uint8_t(c.value);
        else if (c.at == 28) Put16(b, 28, uint16_t(c.value));
        else if (c.at) Put32(b, c.at, c.value);
        if (c.cut) b.resize(size_t(c.cut));
        Write(b);
        ResetLastMessage();
        EXPECT_EQ(VyrPictureFromFile(window, path.c_str(), 0, 1), 0) << c.what;
        EXPECT_EQ(gLastMessageId, c.message) << c.what;
        EXPECT_EQ(UsedEntries(), used) << c.what;
    }
    ResetLastMessage();
    EXPECT_EQ(VyrPictureFromFile(window, "c:\\no\\such.bmp", 0, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_PICTURE_OPEN_ERROR);
    std::string longName(128, 'n');
    EXPECT_EQ(VyrPictureFromFile(window, longName.c_str(), 0, 1), 0);
    EXPECT_EQ(VyrInsertPictureFile(window, longName.c_str(), 1, 0, 1), 0);
}

TEST_F(PicturesUnit, PlaceableAndEnhancedMetafiles) {
    Write(PlaceableWmf());
    int wmf = VyrInsertPictureFile(window, path.c_str(), 1, 0, 0);
    ASSERT_GT(wmf, 0);
    const FontEntry& w = rec->fontTable[wmf];
    EXPECT_EQ(w.pictKind, PICT_METAFILE);
    EXPECT_NE(w.hMeta, nullptr);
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
        if (c.at == 14 || c.at == 10) Put16(b, c.at, uint16_t(c.value));
        else if (c.value) Put32(b, c.at, c.value);
        if (c.keep) b.resize(size_t(c.keep));
        Write(b);
        ResetLastMessage();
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
    Bytes packed(bmp.begin() + 14, bmp.end());
    HGLOBAL answer = BlockOf(packed);
    host.answerNotice([&](const HostWindow::Notice& n) -> LRESULT {
        return n.message == NOTIFY_PICTURE_REQUEST ? LRESULT(answer) : 0;
    });
    Write(Bytes(200, 'q'));
    int id = VyrInsertPictureFile(window, path.c_str(), 1, 0, 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB);
    auto inserted = host.noticesOf({NOTIFY_PICTURE_INSERTED});
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_EQ(int(inserted[0].lParam), id);
    EXPECT_NE(GlobalSize(answer), SIZE_T(0)) << "the host's block stays the host's";

    // A forced id: the picture lands in that entry and no character is added.
    const int len = LineLength(rec, 0);
    rec->forcedFontId = id;
    int again = VyrInsertPictureFile(window, path.c_str(), 1, 0, 1);
    EXPECT_EQ(again, id);
    EXPECT_EQ(LineLength(rec, 0), len);
    host.answerNotice(nullptr);
    GlobalFree(answer);
    EXPECT_EQ(VyrInsertPictureFile(window, path.c_str(), 1, 0, 1), -1) << "no answer";
}

TEST_F(PicturesUnit, ClipboardPicturesInTheirOrder) {
    Bytes bmp = SmallBmp();
    Bytes packed(bmp.begin() + 14, bmp.end());
    // A DIB only.
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    SetClipboardData(CF_DIB, BlockOf(packed));
    CloseClipboard();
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
    EXPECT_EQ(rec->fontTable[id].pictWidth, 216);

    // Passed handles stay the caller's.
    HGLOBAL mine = BlockOf(packed);
    int fromHandle = VyrPastePicture(window, CF_DIB, mine, 0, 0, 0);
    EXPECT_GT(fromHandle, 0);
    EXPECT_NE(GlobalSize(mine), SIZE_T(0));
    GlobalFree(mine);

    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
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
    HGLOBAL saved = VyrFileToMem(out.c_str(), &size);
    ASSERT_NE(saved, nullptr);
    Bytes expected = SmallBmp();
    ASSERT_EQ(size, int(expected.size()));
    EXPECT_EQ(memcmp(GlobalLock(saved), expected.data(), expected.size()), 0) << "byte for byte";
    EXPECT_EQ(static_cast<uint8_t*>(GlobalLock(saved))[size], 0) << "the extra byte is set";
    GlobalUnlock(saved);
    GlobalUnlock(saved);
    GlobalFree(saved);

    std::string wmf = path + ".wmf";
    ASSERT_EQ(VyrSavePict(window, id, wmf.c_str()), 1);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB) << "saved as a metafile, still a DIB";
    EXPECT_NE(rec->fontTable[id].hImage, nullptr);
    int back = VyrPictureFromWmf(window, wmf.c_str(), 0, 0);
    EXPECT_GT(back, 0) << "the saved metafile reads back";

    const int metaId = back;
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
    EXPECT_EQ(VyrSavePict(window, emf, fromEmf.c_str()), 0);
    EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
    EXPECT_EQ(GetFileAttributesA(fromEmf.c_str()), INVALID_FILE_ATTRIBUTES) << "the partial file is deleted";
    for (const std::string& f : {out, wmf, again}) DeleteFileA(f.c_str());
}

TEST(PlaceableBox, LargePicturesKeepTheirBoxPositive) {
    struct Case {
        int widthPix, heightPix, units, right, bottom;
    };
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

TEST_F(PicturesUnit, AnimationStepsAlongItsChainAndStopsOnBadIds) {
    int head = NewPicture(), f1 = NewPicture(), f2 = NewPicture();
    ASSERT_EQ(VyrSetAnimInfo(window, head, 0, 5), 1);
    ASSERT_EQ(VyrAddAnimPict(window, head, f1, 7), 1);
    ASSERT_EQ(VyrAddAnimPict(window, head, f2, 9), 1);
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
    const Step steps[] = {{head, f1, 1183 + head}, {f1, f2, 1183 + head}, {f2, 0, 0}};
    for (const Step& s : steps) {
        h->shownPict = s.shown;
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
    NextAnimFrame(rec, head);
    EXPECT_EQ(h->pendingPict, 0) << "nothing moves under a dialog";
    rec->modalDialogOpen = 0;
    EXPECT_EQ(AnimTimerId(7998), UINT_PTR(1183 + 7998));
    EXPECT_EQ(AnimTimerId(7999), UINT_PTR(0)) << "would be one of the control's own timers";
    for (int id : {head, f1, f2}) ReleaseFontEntry(rec, id);
}

TEST_F(PicturesUnit, ControlsStandInTheTextAsHiddenChildren) {
    const int length = LineLength(rec, 0);
    int id = VyrInsertControl(window, "BUTTON", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 1440, 300, 0, 77, 1);
    ASSERT_GT(id, 0);
    const FontEntry& e = rec->fontTable[id];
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
    EXPECT_EQ(text[0], '_');

    int twin = VyrInsertControl(window, "STATIC", 0, 200, 200, 0, 77, 0);
    ASSERT_GT(twin, id);
    EXPECT_EQ(VyrXlateControlId(window, 77), id) << "the lower entry";
    EXPECT_EQ(VyrGetControlId(window, twin), 77);
    EXPECT_EQ(VyrGetControlId(window, 0), -1);
    EXPECT_EQ(VyrXlateControlId(window, 78), -1);

    std::string longClass(60, 'c');
    const int used = UsedEntries();
    EXPECT_EQ(VyrInsertControl(window, longClass.c_str(), 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(VyrInsertControl(window, nullptr, 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(VyrInsertControl(window, "NoSuchClassAnywhere", 0, 200, 200, 0, 1, 0), 0);
    EXPECT_EQ(UsedEntries(), used) << "failed controls leave no entry";

    EXPECT_EQ(VyrSetFontId(window, 0), 0) << "the default format is never replaced";
    EXPECT_EQ(VyrSetFontId(window, 9999), 0);
    EXPECT_EQ(rec->forcedFontId, -1);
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
    const Case cases[] = {
        {50, 1, 100, 100}, {50, 2, 200, 0}, {50, 0, 0, 200}, {-100, 0, 0, 300}, {-500, 1, 0, 0},
    };
    rec->textWidth = 400;
    ParaFormat& p = rec->paraTable[0];
    const ParaFormat saved = p;
    for (const Case& c : cases) {
        p.auxId = 3 << 9;
        p.aux1Id = int32_t(uint32_t(c.align) << 16 | uint16_t(int16_t(c.value)));
        ApplyParaPctWidths(rec);
        EXPECT_EQ(p.leftIndentPx, c.left) << c.value << " " << c.align;
        EXPECT_EQ(p.rightIndentPx, c.right) << c.value << " " << c.align;
        EXPECT_EQ(p.leftIndent, MulDiv(c.left, 1440, rec->resX));
    }
    p = saved;
}

// Mutated fixtures through the three file readers: every outcome is a picture
// or a refusal, never a crash, and a refusal leaves no entry behind.
TEST_F(PicturesUnit, MutatedFilesNeverBreakTheReaders) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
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
            Bytes b = r.fixture;
            const int edits = 1 + int(next() % 4);
            for (int k = 0; k < edits; ++k) {
                const size_t at = next() % b.size();
                switch (next() % 4) {
                    case 0: b[at] = uint8_t(next()); break;
                    case 1: b[at] ^= uint8_t(1u << (next() % 8)); break;
                    case 2: b[at] = (next() & 1) ? 0xFF : 0x00; break;
                    default: b.resize(std::max<size_t>(1, at)); break;
                }
            }
            Write(b);
            const int used = UsedEntries();
            int id = r.load(window, path.c_str(), 0, 0);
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

TEST_F(PicturesUnit, ForeignWindowsAreRefused) {
    HWND other = host.window();
    char name[8] = {};
    struct Case {
        const char* what;
        int got, expected;
    };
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
struct HoldEvents {
    HANDLE held, release;
};
DWORD WINAPI HoldClipboard(void* p) {
    auto* e = static_cast<HoldEvents*>(p);
    HWND owner = CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    BOOL open = OpenClipboard(owner);
    SetEvent(e->held);
    WaitForSingleObject(e->release, 10000);
    if (open) CloseClipboard();
    DestroyWindow(owner);
    return 0;
}
}  // namespace

TEST_F(PicturesUnit, AClipboardHeldElsewhereIsReported) {
    HoldEvents events{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, HoldClipboard, &events, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(events.held, 10000), WAIT_OBJECT_0);
    ResetLastMessage();
    EXPECT_EQ(VyrPastePicture(window, CF_DIB, nullptr, 0, 0, 1), 0);
    EXPECT_EQ(gLastMessageId, MSG_CLIPBOARD_IN_USE);
    SetEvent(events.release);
    WaitForSingleObject(thread, 10000);
    for (HANDLE h : {thread, events.held, events.release}) CloseHandle(h);
}
