// The picture services a document being read relies on: whole files in
// memory, metafiles and bitmaps from checked bits, control windows,
// animation chains, link names, paragraph-frame slots and the paper size.

#include <cstring>
#include <string>

#include "format/format.h"
#include "foundation/ledger.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "print/print.h"
#include "tests/foundation/control_unit.h"

namespace {

const uint8_t kSmallWmf[] = {0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x0c, 0x00, 0x00, 0x00, 0x00, 0x00,
                             0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00};

HGLOBAL BlockOf(const void* bytes, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count + 1);
    memcpy(GlobalLock(block), bytes, count);
    GlobalUnlock(block);
    return block;
}

// A 1 x 1 24-bit DIB, header and bits in one block.
HGLOBAL PackedDib() {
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

std::string TempName(const char* tag) {
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, tag, 0, name);
    return name;
}

class PictureServicesUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
    }
    void TearDown() override {
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }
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

    f = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    block = VyrFileToMem(name.c_str(), &size);
    ASSERT_NE(block, nullptr) << "an empty file is a block of no bytes";
    EXPECT_EQ(size, 0);
    GlobalFree(block);
    DeleteFileA(name.c_str());

    size = -1;
    EXPECT_EQ(VyrFileToMem(name.c_str(), &size), nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(VyrFileToMem(nullptr, nullptr), nullptr);
}

TEST_F(PictureServicesUnit, MetafilesFromCheckedBitsOnly) {
    HGLOBAL block = BlockOf(kSmallWmf, sizeof kSmallWmf);
    HMETAFILE meta = HandleToMetafile(rec, block);
    ASSERT_NE(meta, nullptr);
    DeleteMetaFile(meta);

    uint8_t broken[sizeof kSmallWmf];
    memcpy(broken, kSmallWmf, sizeof broken);
    broken[6] = 0x40;  // a total far beyond the block
    block = BlockOf(broken, sizeof broken);
    EXPECT_EQ(HandleToMetafile(rec, block), nullptr);
    EXPECT_NE(GlobalSize(block), SIZE_T(0)) << "a refused block stays the caller's";
    GlobalFree(block);

    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, 10, 10);
    HENHMETAFILE source = CloseEnhMetaFile(dc);
    UINT bytes = GetEnhMetaFileBits(source, 0, nullptr);
    block = GlobalAlloc(GMEM_MOVEABLE, bytes + 1);
    GetEnhMetaFileBits(source, bytes, static_cast<BYTE*>(GlobalLock(block)));
    GlobalUnlock(block);
    DeleteEnhMetaFile(source);
    HENHMETAFILE enh = HandleToEnhMetafile(rec, block);
    ASSERT_NE(enh, nullptr);
    DeleteEnhMetaFile(enh);

    uint8_t notEmf[128] = {1};
    block = BlockOf(notEmf, sizeof notEmf);
    EXPECT_EQ(HandleToEnhMetafile(rec, block), nullptr);
    GlobalFree(block);
}

TEST_F(PictureServicesUnit, DibEntriesAndTheirBitmaps) {
    HandleCounts before = LiveHandles();
    HGLOBAL packed = PackedDib();
    int id = ExtractDIB(rec, packed);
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

    HBITMAP bitmap = TrackGdi(CreateBitmap(3, 2, 1, 1, nullptr));
    id = Bitmap2DIB(rec, bitmap);
    DeleteGdi(bitmap);
    ASSERT_GT(id, 0);
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_DIB);
    EXPECT_EQ(rec->fontTable[id].origWidth, 3);
    EXPECT_EQ(rec->fontTable[id].imageSize, 24) << "two rows of 9 bytes, each padded to 12";
    ReleaseFontEntry(rec, id);
    EXPECT_EQ(LiveHandles().gdi, before.gdi);

    uint8_t cut[40] = {};
    memcpy(cut, "\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0", 16);
    packed = BlockOf(cut, sizeof cut);  // a header without its bits
    EXPECT_EQ(ExtractDIB(rec, packed), -1);
    GlobalFree(packed);
    EXPECT_EQ(Jpg2Bmp(rec, 2, nullptr, nullptr, 0, nullptr, 0), 0);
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
        if (c.noNul) memset(info.className, 'A', sizeof info.className);
        info.style = WS_VISIBLE | WS_POPUP | WS_BORDER | WS_TABSTOP | WS_THICKFRAME | BS_PUSHBUTTON;
        info.controlId = 77;
        e.pictKind = PICT_CONTROL;
        e.hInfo = BlockOf(&info, sizeof info);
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
            EXPECT_EQ(e.pointSize, 36);
        }
        ReleaseFontEntry(rec, id);
    }
    EXPECT_EQ(ControlWindowStyle(0xFFFFFFFFu) & (WS_POPUP | WS_VISIBLE), 0u);
}

TEST_F(PictureServicesUnit, AnimationChainsNeverLoop) {
    int head = NewPicture(), second = NewPicture(), third = NewPicture();
    EXPECT_EQ(VyrSetAnimInfo(window, head, -2, 10), 1);
    EXPECT_EQ(rec->fontTable[head].anim->loops, -2);
    EXPECT_EQ(VyrAddAnimPict(window, head, second, 5), 1);
    EXPECT_EQ(VyrAddAnimPict(window, second, third, 7), 1) << "a frame stands for its head";
    EXPECT_EQ(rec->fontTable[head].anim->nextPict, second);
    EXPECT_EQ(rec->fontTable[second].anim->nextPict, third);
    EXPECT_EQ(rec->fontTable[third].anim->headPict, head);
    EXPECT_EQ(rec->fontTable[third].anim->delay, 7);
    EXPECT_EQ(IsAnimHead(rec, head), 1);
    EXPECT_EQ(IsAnimHead(rec, third), 0);
    EXPECT_EQ(VyrAddAnimPict(window, third, head, 1), 0) << "the head as a frame of its own chain";
    EXPECT_EQ(VyrAddAnimPict(window, head, second, 1), 0) << "a frame twice";
    EXPECT_EQ(VyrAddAnimPict(window, head, head, 1), 0);
    EXPECT_EQ(VyrAddAnimPict(window, head, 9999, 1), 0);
    EXPECT_EQ(VyrSetAnimInfo(reinterpret_cast<HWND>(host.window()), head, 1, 1), 0) << "no control";
    for (int id : {head, second, third}) ReleaseFontEntry(rec, id);
}

TEST_F(PictureServicesUnit, LinkNamesAreStoredCut) {
    int id = NewPicture();
    char out[LINK_NAME_MAX + 1];
    EXPECT_EQ(VyrPictLinkName(window, id, 0, const_cast<char*>("c:\\art\\logo.bmp")), 1);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, out), 1);
    EXPECT_STREQ(out, "c:\\art\\logo.bmp");
    std::string longName(600, 'n');
    EXPECT_EQ(SetPictLinkName(rec, id, longName.data()), 1);
    EXPECT_EQ(VyrPictLinkName(window, id, 1, out), 1);
    EXPECT_EQ(strlen(out), size_t(LINK_NAME_MAX)) << "a document's name is cut";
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

TEST_F(PictureServicesUnit, OleLoadLetsTheStreamGoUnlessOleIsOff) {
    int id = NewPicture();
    FontEntry& e = rec->fontTable[id];
    e.hOleData = GlobalAlloc(GMEM_MOVEABLE, 16);
    e.oleDataSize = 16;
    ASSERT_TRUE(rec->flags & FLAG_NO_OLE);
    EXPECT_EQ(VyrOleLoad(rec, id), 1);
    EXPECT_NE(e.hOleData, nullptr) << "the entry keeps the stream and frees it with itself";
    rec->flags &= ~FLAG_NO_OLE;
    EXPECT_EQ(VyrOleLoad(rec, id), 1);
    EXPECT_EQ(e.hOleData, nullptr);
    rec->flags |= FLAG_NO_OLE;
    ReleaseFontEntry(rec, id);
}

TEST_F(PictureServicesUnit, FrameSlotsGrowByHalfAndAreReused) {
    const int start = rec->maxParaFrames;
    rec->rtfReading = 1;  // while reading, every frame counts as used
    for (int i = rec->paraFrameCount; i <= start; ++i) {
        int id = GetParaFrameSlot(rec);
        ASSERT_EQ(id, i);
        rec->paraFrameTable[id].inUse = 1;
    }
    int next = GetParaFrameSlot(rec);
    EXPECT_EQ(next, start + 1);
    EXPECT_EQ(rec->maxParaFrames, start + start / 2);
    rec->rtfReading = 0;
    // No line and no picture refers to any of them: the first one is free again.
    EXPECT_EQ(GetParaFrameSlot(rec), 1);
}

TEST_F(PictureServicesUnit, PaperSizeOnTheDeviceModeOrThePage) {
    EXPECT_EQ(VyrSetPaperEx(window, 0, 8640, 12240, 1, 0), 1);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_FLOAT_EQ(rec->pageHeight, 8.5f);

    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    DEVMODEA* saved = rec->devMode;
    int savedSelected = rec->printerSelected;
    rec->devMode = &dm;
    rec->printerSelected = 1;
    // A selected printer that cannot be opened (no such device): 0, with the
    // new values already in the device mode and the page left to the printer.
    EXPECT_EQ(VyrSetPaperEx(window, 0, 8640, 12240, 2, 0), 0);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_USER);
    EXPECT_EQ(dm.dmPaperWidth, 1524);
    EXPECT_EQ(dm.dmPaperLength, 2159);
    EXPECT_EQ(dm.dmOrientation, 2);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_EQ(VyrSetPaperEx(window, 0, 15840, 12240, 2, 0), 0);
    EXPECT_EQ(dm.dmPaperWidth, 2159) << "landscape paper, kept in the portrait sense";
    EXPECT_EQ(dm.dmPaperLength, 2794);
    EXPECT_FLOAT_EQ(rec->pageWidth, 6.0f);
    EXPECT_FLOAT_EQ(rec->pageHeight, 8.5f);
    EXPECT_EQ(VyrSetPaperEx(window, 0, 500000, 12240, 1, 0), 0) << "past what a device mode holds";
    EXPECT_EQ(dm.dmPaperLength, 2794);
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
    rec->devMode = saved;
    rec->printerSelected = savedSelected;
    EXPECT_EQ(VyrSetPaperEx(host.window(), 0, 8640, 12240, 1, 0), 0);
}

TEST_F(PictureServicesUnit, PictureFilesCannotBeReadYet) {
    EXPECT_EQ(VyrInsertPictureFile(window, "c:\\logo.bmp", 1, 0, 1), 0);
}
