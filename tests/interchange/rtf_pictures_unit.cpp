// Pictures, objects, shapes and controls read through the real reader: the
// picture entries they make, and the pictures that are dropped because their
// data does not hold what it declares.

#include <cstdio>
#include <string>

#include "foundation/call_log.h"
#include "foundation/ledger.h"
#include "layout/layout.h"
#include "tests/harness/wine_path.h"
#include "tests/interchange/rtf_read_fixture.h"

namespace {

// The loop variable is unsigned, because a negative char would give a negative index into digits
// for bytes from 0x80 up.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) (s += digits[c >> 4]) += digits[c & 15];
    return s;
}

// The smallest Windows metafile: its header and the end record.
const std::string kWmfHex = "0100090000030c0000000000030000000000030000000000";

// Records a real enhanced metafile, so its header fields agree with its contents. The first
// GetEnhMetaFileBits call, with no buffer, returns the size needed, and the second fills the
// string. The handle can be deleted once the bits are copied.
std::string EmfHex() {
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, 20, 10);
    HENHMETAFILE meta = CloseEnhMetaFile(dc);
    std::string bits(GetEnhMetaFileBits(meta, 0, nullptr), '\0');
    GetEnhMetaFileBits(meta, UINT(bits.size()), reinterpret_cast<BYTE*>(bits.data()));
    DeleteEnhMetaFile(meta);
    return Hex(bits);
}

// A one-pixel DIB of 24 bits: the row has three bytes of colour and one of padding, since rows are
// filled up to four bytes. The length of 4 is given because the row ends in a zero byte. A
// negative height makes the DIB top-down.
std::string DibHex(int height) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 1;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    return Hex(std::string(reinterpret_cast<const char*>(&h), sizeof h) + std::string("\x10\x20\x30\x00", 4));
}

// Dumps a ControlInfo as it lies in memory, which is the form the reader takes after \zxctl. The
// zero initialisation and strncpy fill the rest of className with zeros. The record is 68 bytes,
// or 136 digits, and the tests below cut or lengthen it by one byte.
std::string ControlHex(const char* className, DWORD style, int id) {
    ControlInfo c{};
    strncpy(c.className, className, sizeof c.className);
    c.style = style;
    c.controlId = id;
    return Hex(std::string(reinterpret_cast<const char*>(&c), sizeof c));
}

// The words on both sides let a test tell a dropped picture from a stopped read: if the run
// "after" exists, reading went on past the picture.
std::string Doc(const std::string& pict) { return "{\\rtf1 before " + pict + " after\\par}"; }

// The goal size is in twips: 1440 by 720 is one inch by half an inch, or 72 by 36 points.
std::string Pict(const std::string& words, const std::string& data) {
    return "{\\pict" + words + "\\picwgoal1440\\pichgoal720 " + data + "}";
}

class RtfPicturesUnit : public RtfReadUnit {
protected:
    // Each read goes into a new control, so that its pictures are the only ones.
    int Read(const std::string& rtf, int mode = RTFR_BUFFER) {
        // The document is marked unmodified before closing, and rec is taken anew from the new
        // window because the old record is gone with its control.
        VyrSetModify(window, 0);
        CloseVyr(window, 0);
        window = CreateChild();
        rec = Record(window);
        return rec ? RtfReadUnit::Read(rtf, mode) : -1;
    }
    // The picture entries in use.
    std::vector<int> Pictures() const {
        // Entries are collected in table order from 1 up. Entry 0 is left out, which lets Only
        // fall back on it when there is no picture.
        std::vector<int> ids;
        for (int id = 1; id < rec->totalFonts; ++id)
            if (rec->fontTable[id].inUse && (rec->fontTable[id].style & CSTYLE_PICTURE)) ids.push_back(id);
        return ids;
    }
    // A wrong number of pictures fails the test, but a valid entry is still returned, so the
    // caller does not index an empty list. The reference ends with the control: after another
    // Read, call Only again instead of using the old one.
    const FontEntry& Only() {
        std::vector<int> ids = Pictures();
        EXPECT_EQ(ids.size(), 1u);
        return rec->fontTable[ids.empty() ? 0 : ids[0]];
    }
};

}  // namespace

TEST_F(RtfPicturesUnit, MetafileSizesFromTheGoalAndScale) {
    ASSERT_EQ(Read(Doc(Pict("\\wmetafile8\\picw2540\\pich1270", kWmfHex))), 1);
    ASSERT_EQ(Of(RTF_ACTION_PICTURE).size(), 1u);
    const FontEntry& e = Only();
    EXPECT_EQ(e.pictKind, PICT_METAFILE);
    EXPECT_NE(e.hMeta, nullptr);
    // The size comes from the goal, 1440 and 720 twips divided by 20, and not from \picw and
    // \pich, which give the original size.
    EXPECT_EQ(e.pictWidth, 72);
    EXPECT_EQ(e.pictHeight, 36);
    EXPECT_EQ(e.origWidth, rec->resX) << "2540 hundredths of a millimetre are an inch";
    EXPECT_NE(Run("after"), nullptr) << "the brace that ends the data ends the picture";

    ASSERT_EQ(Read("{\\rtf1{\\pict\\wmetafile8\\picscalex50\\picwgoal1440\\pichgoal720 " + kWmfHex + "}}", RTFR_BUFFER), 1);
    EXPECT_EQ(Only().pictWidth, 36) << "\\picscalex50 halves the width";
    // No vertical scale is given, so the height keeps the full 720 / 20 = 36 points.
    EXPECT_EQ(Only().pictHeight, 36);

    // Property groups before the data hold names, not data.
    ASSERT_EQ(Read(Doc("{\\pict{\\picprop{\\sp{\\sn wzName}{\\sv Picture 1}}}\\wmetafile8\\picwgoal1440\\pichgoal720 " +
                       kWmfHex + "}")),
              1);
    EXPECT_EQ(Only().pictKind, PICT_METAFILE);

    // Data broken over lines reads the same.
    std::string split;
    // Breaks the data after every eight digits. The CR and LF must be skipped without ending the
    // data or counting as digits.
    for (size_t i = 0; i < kWmfHex.size(); i += 8) split += kWmfHex.substr(i, 8) + "\r\n";
    ASSERT_EQ(Read(Doc(Pict("\\wmetafile8", split))), 1);
    EXPECT_EQ(Only().pictKind, PICT_METAFILE);
    EXPECT_NE(Only().hMeta, nullptr);
}

TEST_F(RtfPicturesUnit, EnhancedMetafilesAndDibs) {
    ASSERT_EQ(Read(Doc(Pict("\\emfblip\\picw529\\pich264", EmfHex()))), 1);
    EXPECT_EQ(Only().pictKind, PICT_EMF);
    EXPECT_NE(Only().hEnhMeta, nullptr);

    for (int height : {1, -1}) {
        ASSERT_EQ(Read(Doc(Pict("\\dibitmap0", DibHex(height)))), 1);
        const FontEntry& e = Only();
        EXPECT_EQ(e.pictKind, PICT_DIB) << height;
        EXPECT_EQ(e.infoSize, 40);
        // The size has to use the absolute height: one row of four bytes, whether the height is 1
        // or -1.
        EXPECT_EQ(e.imageSize, 4) << "a top-down DIB has the same size";
        EXPECT_NE(e.hBitmap, nullptr);
        EXPECT_GT(e.height, 0);
    }

    // A device bitmap with rows longer than its own becomes a DIB entry.
    ASSERT_EQ(Read(Doc(Pict("\\wbitmap0\\picw8\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes4",
                            "ff000000" "0f000000"))),
              1);
    // Eight pixels of one bit need a single byte, but each row is declared as four, so the data
    // holds two rows of four bytes with the padding to be dealt with in the change to a DIB.
    EXPECT_EQ(Only().pictKind, PICT_DIB);
    EXPECT_EQ(Of(RTF_ACTION_PICTURE)[0].picture.picW, 8);
}

TEST_F(RtfPicturesUnit, PicturesWhoseDataDoesNotHoldAreDropped) {
    // Offsets into the hex text are twice the byte offsets. Digits 80 to 87 are the signature at
    // byte 40 of the enhanced metafile header, and digits 96 to 103 are its byte count at byte 48.
    // The value 00000100 put there is little-endian for 65536, more than the input holds.
    const std::string emf = EmfHex();
    struct Case {
        const char* what;
        std::string pict;
        // The message expected after the read; 0 means that the picture is dropped without one.
        int message;
    } cases[] = {
        {"no goal size", "{\\pict\\wmetafile8 " + kWmfHex + "}", 0},
        {"a metafile header of 8 words", Pict("\\wmetafile8", "0100080000030c000000" + kWmfHex.substr(20)), MSG_METAFILE_DC_ERROR},
        {"a metafile larger than the input", Pict("\\wmetafile8", "010009000003ffffff7f" + kWmfHex.substr(20)), MSG_METAFILE_DC_ERROR},
        {"a metafile cut after its header", Pict("\\wmetafile8", kWmfHex.substr(0, 36)), MSG_METAFILE_DC_ERROR},
        {"a metafile cut inside its header", Pict("\\wmetafile8", kWmfHex.substr(0, 20)), MSG_METAFILE_DC_ERROR},
        {"an EMF without its signature", Pict("\\emfblip", emf.substr(0, 80) + "00000000" + emf.substr(88)), MSG_METAFILE_DC_ERROR},
        {"an EMF with a byte count past the input", Pict("\\emfblip", emf.substr(0, 96) + "00000100" + emf.substr(104)),
         MSG_METAFILE_DC_ERROR},
        {"an EMF cut short", Pict("\\emfblip", emf.substr(0, 240)), MSG_METAFILE_DC_ERROR},
        {"a DIB with a 12-byte header", Pict("\\dibitmap0", "0c000000" + DibHex(1).substr(8)), 0},
        {"a DIB of 32767 x 32767", Pict("\\dibitmap0", "28000000ff7f0000ff7f0000010018" + DibHex(1).substr(30)), 0},
        {"a DIB whose bits the input cannot hold",
         Pict("\\dibitmap0", "28000000640000006400000001001800" + std::string(48, '0')), 0},
        {"device bitmap rows too short", Pict("\\wbitmap0\\picw64\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", "ffff"),
         MSG_BITMAP_CREATE_ERROR},
        {"a device bitmap larger than the input",
         Pict("\\wbitmap0\\picw32000\\pich32000\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes4000", "ffff"), MSG_BITMAP_CREATE_ERROR},
        {"JPEG data", Pict("\\jpegblip", "ffd8ffe000104a464946"), 0},
        {"PNG data", Pict("\\pngblip", "89504e470d0a1a0a"), 0},
        {"raw bytes", "{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720\\bin4 abcd}", 0},
        {"no kind", Pict("", kWmfHex), 0},
        {"a control record of 67 bytes", Pict("\\zxctl", ControlHex("BUTTON", 0, 1).substr(0, 134)), 0},
        {"a control record of 69 bytes", Pict("\\zxctl", ControlHex("BUTTON", 0, 1) + "00"), 0},
        {"a class name without its end", Pict("\\zxctl", Hex(std::string(60, 'A')) + "0000000001000000"), 0},
    };
    for (const Case& c : cases) {
        // The base class's Read keeps the same control for each case, so the blocks and GDI
        // handles counted before and after can be compared directly. A new control would bring
        // allocations of its own into the count.
        const AllocCounters blocks = LiveAllocations();
        const HandleCounts handles = LiveHandles();
        ASSERT_EQ(RtfReadUnit::Read(Doc(c.pict)), 1) << c.what;
        EXPECT_TRUE(Of(RTF_ACTION_PICTURE).empty()) << c.what;
        EXPECT_TRUE(Pictures().empty()) << c.what;
        // Dropping a picture does not fail the read, which returns 1 in each case; the message,
        // where there is one, is the sole sign of the reason.
        EXPECT_EQ(gLastMessageId, c.message) << c.what;
        EXPECT_NE(Run("after"), nullptr) << c.what << ": the text after the picture is read";
        EXPECT_EQ(LiveAllocations().our, blocks.our) << c.what;
        EXPECT_EQ(LiveHandles().gdi, handles.gdi) << c.what;
    }
}

TEST_F(RtfPicturesUnit, ControlsBecomeHiddenChildWindows) {
    ASSERT_EQ(Read(Doc(Pict("\\zxctl", ControlHex("BUTTON", WS_VISIBLE | WS_POPUP | WS_THICKFRAME | WS_BORDER, 42)))), 1);
    const FontEntry& e = Only();
    ASSERT_EQ(e.pictKind, PICT_CONTROL);
    ASSERT_NE(e.hControl, nullptr);
    // The record asks for a visible popup with a sizing frame, but the window has to be a hidden
    // child of the control, so those bits must be gone and WS_CHILD added.
    LONG style = GetWindowLongA(e.hControl, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & (WS_VISIBLE | WS_POPUP | WS_THICKFRAME));
    EXPECT_EQ(GetDlgCtrlID(e.hControl), 42);
    // hInfo is a global memory handle, so the stored record can be read only between the lock and
    // the unlock.
    const auto* stored = static_cast<const ControlInfo*>(GlobalLock(e.hInfo));
    EXPECT_EQ(stored->style, ControlWindowStyle(WS_VISIBLE | WS_POPUP | WS_THICKFRAME | WS_BORDER))
        << "the record keeps the style the window was made with";
    GlobalUnlock(e.hInfo);
}

TEST_F(RtfPicturesUnit, ShapePicturesAndTheirAlternatives) {
    const std::string wmf = Pict("\\wmetafile8", kWmfHex);
    ASSERT_EQ(Read(Doc("{\\*\\shppict" + Pict("\\pngblip", "89504e47") + "}{\\nonshppict" + wmf + "}")), 1);
    // The PNG data is just the start of a signature and makes no picture, so the \nonshppict copy
    // is used. In the next read the first picture is good, and Only would fail if the copy were
    // added as well.
    EXPECT_EQ(Only().pictKind, PICT_METAFILE) << "the metafile stands in for the PNG";
    ASSERT_EQ(Read(Doc("{\\*\\shppict" + Pict("\\emfblip", EmfHex()) + "}{\\nonshppict" + wmf + "}")), 1);
    EXPECT_EQ(Only().pictKind, PICT_EMF) << "the copy for other readers is passed over";

    ASSERT_EQ(Read(Doc("{\\shp{\\*\\shpinst\\shpleft100\\shptop200\\shpright1540\\shpbottom920\\shpwr3\\zxshpalignright"
                       "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv " + wmf + "}}}}")),
              1);
    const FontEntry& e = Only();
    EXPECT_EQ(e.frameType, 2) << "right-aligned";
    // Index 0 means that the picture has no frame. Both bounds are asserted before the index is
    // used on paraFrameTable.
    ASSERT_GT(e.frameIndex, 0);
    ASSERT_LT(e.frameIndex, rec->paraFrameCount);
    const ParaFrame& f = rec->paraFrameTable[e.frameIndex];
    EXPECT_EQ(f.flags & 0x4080u, 0x4080u);
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.textDistance, 180);
    // The width is the difference of the shape's edges, 1540 - 100, and does not come from the
    // picture.
    EXPECT_EQ(f.width, 1440);

    // Anchored to the page: the position counts from the paper's edge, not the margin.
    ASSERT_EQ(Read(Doc("{\\shp{\\*\\shpinst\\shpleft2000\\shpbxpage\\zxshpalignleft{\\sp{\\sn shapeType}{\\sv 75}}"
                       "{\\sp{\\sn pib}{\\sv " + wmf + "}}}}")),
              1);
    ASSERT_GT(Only().frameIndex, 0);
    EXPECT_EQ(Only().frameType, 3) << "page anchoring wins over the alignment";
    // leftMargin is in inches and frame positions are in twips. With a margin of 1.25 inches, for
    // example, the frame would be at 2000 - 1800 = 200.
    const int margin = int(rec->sectionTable[0].leftMargin * 1440.0f);
    EXPECT_EQ(rec->paraFrameTable[Only().frameIndex].x, 2000 - margin);
    EXPECT_EQ(rec->paraFrameTable[Only().frameIndex].flags & 0x1u, 0u);

    // A PNG shape: the picture of its result takes its place, with the shape's position.
    ASSERT_EQ(Read(Doc("{\\shp{\\*\\shpinst\\shpleft300\\shpright1740\\shpwr3{\\sp{\\sn shapeType}{\\sv 75}}"
                       "{\\sp{\\sn pib}{\\sv " + Pict("\\pngblip", "89504e47") + "}}}{\\shprslt " + wmf + "}}")),
              1);
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Only().pictKind, PICT_METAFILE);
    ASSERT_GT(Only().frameIndex, 0);
    // The picture in \shprslt has no position of its own; 300 is the \shpleft of the instruction
    // part, so it must outlive the PNG that made no picture.
    EXPECT_EQ(rec->paraFrameTable[Only().frameIndex].x, 300);
}

TEST_F(RtfPicturesUnit, LinkedPictureNamesAreChecked) {
    struct Case {
        const char* name;
        // How often the loader must be called for this name. Calls are counted, not successes, so
        // logo.wmf need not exist.
        int loads;
    } cases[] = {
        {"pictures\\\\logo.wmf", 1},
        {"//server/share/logo.wmf", 0},
        {"\\'5c\\'5cserver\\share\\logo.wmf", 0},
        {"http://example.com/logo.png", 0},
        {"c:\\\\nul.wmf", 0},
    };
    for (const Case& c : cases) {
        // The log is cleared for each name, so that a load from an earlier case is not counted
        // again.
        ClearCallLog();
        // The name is checked as it reads after RTF decoding: \'5c\'5c turns into two backslashes
        // and so is refused like other network paths. A plain relative name goes through, while
        // the device name nul is refused even with a folder and an extension.
        ASSERT_EQ(Read(Doc(std::string("{\\shp{\\*\\shpinst{\\sp{\\sn pibName}{\\sv ") + c.name + "}}}}")), 1) << c.name;
        EXPECT_EQ(CallCount("VyrInsertPictureFile"), c.loads) << c.name;
    }
}

TEST_F(RtfPicturesUnit, ObjectDataGoesToItsResultPicture) {
    const std::string result = "{\\result" + Pict("\\wmetafile8", kWmfHex) + "}";
    ASSERT_EQ(Read(Doc("{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102030405}" + result + "}")), 1);
    auto ole = Of(RTF_ACTION_OLE_DATA);
    ASSERT_EQ(ole.size(), 1u);
    EXPECT_EQ(ole[0].ole.kind, 1);
    EXPECT_EQ(ole[0].ole.size, 5);
    EXPECT_EQ(ole[0].oleBytes, std::string("\x01\x02\x03\x04\x05", 5));
    const FontEntry& e = Only();
    // The entry's id is its index in fontTable, found here by subtracting the start of the table
    // from its address. It ties the object data to the picture read from \result.
    EXPECT_EQ(ole[0].ole.pictId, int(&e - rec->fontTable));
    EXPECT_NE(e.hOleData, nullptr) << "with OLE off the entry keeps the data and frees it with itself";

    const AllocCounters blocks = LiveAllocations();
    ASSERT_EQ(Read(Doc("{\\object\\objemb{\\*\\objdata 0102}}")), 1);
    EXPECT_TRUE(Of(RTF_ACTION_OLE_DATA).empty()) << "no result picture: the data is dropped";
    EXPECT_EQ(LiveAllocations().our, blocks.our);

    // Data broken over lines and with a nested group still reads whole.
    ASSERT_EQ(Read(Doc("{\\object\\objemb{\\*\\objdata 0102\r\n03{\\*\\skip zz}04}" + result + "}")), 1);
    ASSERT_EQ(Of(RTF_ACTION_OLE_DATA).size(), 1u);
    // The bytes are 01, 02, 03 and 04: neither the line break nor the nested group adds to them or
    // ends the data.
    EXPECT_EQ(Of(RTF_ACTION_OLE_DATA)[0].ole.size, 4);

    // Bad digits in object data stop the read, unlike a bad picture. The result is still 1, so the
    // message and the absent "after" are what show it.
    EXPECT_EQ(Read(Doc("{\\object\\objemb{\\*\\objdata 01zz}" + result + "}")), 1);
    EXPECT_EQ(gLastMessageId, MSG_READ_ABORTED) << "object data that is not hexadecimal";
    EXPECT_EQ(Run("after"), nullptr);
}

TEST_F(RtfPicturesUnit, LongPropertyTextsAreCut) {
    std::string name(1000, 'n');
    ASSERT_EQ(Read(Doc("{\\shp{\\*\\shpinst{\\sp{\\sn " + name + "}{\\sv " + name + "}}" +
                       "{\\sp{\\sn shapeType}{\\sv 75}}}}")),
              1);
    // Both the name and the value have 1000 characters. Cutting them must not lose the reader's
    // place in the groups, or the text behind the shape would not arrive.
    EXPECT_NE(Run("after"), nullptr);
}

TEST_F(RtfPicturesUnit, PicturesFromFilesAreCheckedAgainstWhatTheFileHolds) {
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "rpf", 0, name);
    // Writes the document to the temporary file and reads it into a new control. It calls RtfRead
    // itself, so it clears the recorded actions and the last message first. The file is closed
    // before the read because it was opened without sharing.
    auto readFile = [&](const std::string& doc) {
        HANDLE f = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, doc.data(), DWORD(doc.size()), &written, nullptr);
        CloseHandle(f);
        VyrSetModify(window, 0);
        CloseVyr(window, 0);
        window = CreateChild();
        rec = Record(window);
        actions.clear();
        ResetLastMessage();
        char path[MAX_PATH];
        strcpy(path, name);
        return RtfRead(rec, RTFR_FILE, path, nullptr, 0);
    };
    // Larger than one file block, so that the data runs over several reads.
    std::string padding(2000, 'p');
    ASSERT_EQ(readFile("{\\rtf1 " + padding + Doc(Pict("\\wmetafile8", kWmfHex)) + "}"), 1);
    EXPECT_EQ(Of(RTF_ACTION_PICTURE).size(), 1u);
    EXPECT_EQ(Only().pictKind, PICT_METAFILE);
    // The padding comes after the picture this time, so the file still has data left, just far
    // less than the metafile declares.
    ASSERT_EQ(readFile(Doc(Pict("\\wmetafile8", "010009000003ffff0000" + kWmfHex.substr(20))) + padding), 1);
    EXPECT_TRUE(Of(RTF_ACTION_PICTURE).empty()) << "131070 words declared, about 1000 bytes left in the file";
    EXPECT_EQ(gLastMessageId, MSG_METAFILE_DC_ERROR);
    DeleteFileA(name);
}

TEST_F(RtfPicturesUnit, AnimationFramesJoinTheirHead) {
    const std::string frame = Pict("\\wmetafile8", kWmfHex);
    ASSERT_EQ(Read(Doc("{\\zxanimloops3\\zxanimdelay10" + frame + "}{\\*\\zxanimseq\\zxanimdelay7" + frame +
                       "}{\\*\\zxanimseq\\zxanimdelay9" + frame + "}")),
              1);
    // The ids come in table order, which here is also the order of reading, so the first is the
    // head.
    std::vector<int> ids = Pictures();
    ASSERT_EQ(ids.size(), 3u);
    const int head = ids[0];
    ASSERT_NE(rec->fontTable[head].anim, nullptr);
    EXPECT_EQ(IsAnimHead(rec, head), 1);
    // The frames form a chain from the head through nextPict, and each later frame points back
    // through headPict. Each frame also keeps its own delay, so the third has 9 and not the head's
    // 10.
    EXPECT_EQ(rec->fontTable[head].anim->nextPict, ids[1]);
    EXPECT_EQ(rec->fontTable[ids[1]].anim->nextPict, ids[2]);
    EXPECT_EQ(rec->fontTable[ids[1]].anim->headPict, head);
    EXPECT_EQ(rec->fontTable[ids[2]].anim->delay, 9);

    // A further frame with no head before it is an ordinary picture.
    ASSERT_EQ(Read(Doc("{\\*\\zxanimseq " + frame + "}")), 1);
    ASSERT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(Only().anim, nullptr);
}

namespace {
HGLOBAL gRefusedInfo, gRefusedImage;
// Stands in for the read action: passes other codes on unchanged, but refuses a picture after
// noting its two memory handles. They are kept in globals because the sink is a plain function
// with no state of its own.
int RefusePictures(InstanceRecord* r, int code, RtfGroup* group, void* data) {
    if (code != RTF_ACTION_PICTURE) return PerformRtfReadAction(r, code, group, data);
    auto* info = static_cast<PictureInfo*>(data);
    gRefusedInfo = info->hInfo;
    gRefusedImage = info->hImage;
    return 0;  // as when no entry can be had for it
}
}  // namespace

TEST_F(RtfPicturesUnit, APictureNoEntryTookIsReleased) {
    RtfActionSink previous = SetRtfActionSink(&RefusePictures);
    int result = RtfReadUnit::Read(Doc(Pict("\\dibitmap0", DibHex(1))));
    // Put back before the first assertion, since a failed assertion leaves the test at once and
    // would keep the refusing sink installed for later tests.
    SetRtfActionSink(previous);
    ASSERT_EQ(result, 1);
    // A handle here proves that the sink was reached with a picture. GlobalFlags returns
    // GMEM_INVALID_HANDLE for a freed block, so the next two checks show that the reader released
    // what nobody took.
    ASSERT_NE(gRefusedInfo, nullptr);
    EXPECT_EQ(GlobalFlags(gRefusedInfo), UINT(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(gRefusedImage), UINT(GMEM_INVALID_HANDLE));
}

namespace {
struct OleLoadSeen {
    int calls = 0, kind = 0, size = 0;
    std::string bytes;
} gOleSeen;
// Notes what the entry holds at the moment of loading. The bytes are copied while the block is
// locked, so the test can compare them after the read is over.
int RecordOleLoad(InstanceRecord* r, int id) {
    const FontEntry& e = r->fontTable[id];
    ++gOleSeen.calls;
    gOleSeen.kind = e.oleType;
    gOleSeen.size = e.oleDataSize;
    if (e.hOleData) {
        gOleSeen.bytes.assign(static_cast<const char*>(GlobalLock(e.hOleData)), size_t(e.oleDataSize));
        GlobalUnlock(e.hOleData);
    }
    return 0;  // Wine has no servers: the load fails, the entry keeps its data
}
}  // namespace

TEST_F(RtfPicturesUnit, ObjectsAreLoadedFromTheirData) {
    // The flag is changed on this control, so the read below uses the base class's Read; the
    // class's own would make a new control and lose the change.
    rec->flags &= ~FLAG_NO_OLE;
    gOleSeen = {};
    OleLoadSeam previous = SetOleLoadSeam(&RecordOleLoad);
    int result = RtfReadUnit::Read(
        Doc("{\\object\\objocx{\\*\\objdata 0a0b0c}{\\result" + Pict("\\wmetafile8", kWmfHex) + "}}"));
    SetOleLoadSeam(previous);
    rec->flags |= FLAG_NO_OLE;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(gOleSeen.calls, 1);
    EXPECT_EQ(gOleSeen.kind, 5);
    EXPECT_EQ(gOleSeen.size, 3);
    EXPECT_EQ(gOleSeen.bytes, "\x0a\x0b\x0c");
    // The load reported failure, and the entry must still own its data afterwards.
    EXPECT_NE(Only().hOleData, nullptr);
}

TEST_F(RtfPicturesUnit, InputEndedByItsNulIsMeasuredToo) {
    const std::string good = Doc(Pict("\\wmetafile8", kWmfHex));
    // The length is -1, so the reader has to find the NUL itself before it can tell how much input
    // is left for a picture.
    ASSERT_EQ(RtfRead(rec, RTFR_INSERT, nullptr, good.c_str(), -1), 1);
    EXPECT_EQ(Pictures().size(), 1u);
    // The declared size ffff0000 is little-endian for 65535 words, or 131070 bytes, far beyond the
    // end of the string.
    const std::string big = Doc(Pict("\\wmetafile8", "010009000003ffff0000" + kWmfHex.substr(20)));
    ResetLastMessage();
    ASSERT_EQ(RtfRead(rec, RTFR_INSERT, nullptr, big.c_str(), -1), 1);
    // Insertions go into the same control and the pictures add up, so 1 means that the first is
    // kept and the second was refused.
    EXPECT_EQ(Pictures().size(), 1u);
    EXPECT_EQ(gLastMessageId, MSG_METAFILE_DC_ERROR);
    const std::string object = Doc("{\\object\\objemb{\\*\\objdata " + std::string(40000, 'a') + "}{\\result" +
                                   Pict("\\wmetafile8", kWmfHex) + "}}");
    actions.clear();
    ASSERT_EQ(RtfRead(rec, RTFR_INSERT, nullptr, object.c_str(), -1), 1);
    ASSERT_EQ(Of(RTF_ACTION_OLE_DATA).size(), 1u);
    // Two digits make a byte, so 40000 digits give 20000 bytes.
    EXPECT_EQ(Of(RTF_ACTION_OLE_DATA)[0].ole.size, 20000) << "the block grew past its first size";
}

TEST_F(RtfPicturesUnit, JpegPicturesBecomeDibEntries) {
    std::string jpeg;
    FILE* f = fopen(SourcePath("tests/objects/decoder_fixtures/flat_blue_444.jpg").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // c is an int so that the byte 0xFF, which JPEG data is full of, is not taken for EOF.
    for (int c; (c = fgetc(f)) != EOF;) jpeg.push_back(char(c));
    fclose(f);
    ASSERT_EQ(Read(Doc(Pict("\\jpegblip", Hex(jpeg)))), 1);
    const FontEntry& e = Only();
    EXPECT_EQ(e.pictKind, PICT_DIB);
    EXPECT_EQ(e.infoSize, 40);
    // A row is 8 x 3 = 24 bytes, already a multiple of four, so there is no padding and the image
    // takes 192 bytes.
    EXPECT_EQ(e.imageSize, 8 * 24);  // 8 x 8 pixels of 24 bits
}
