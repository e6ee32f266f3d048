// The OLE container against the tests' own server: objects inserted, shown,
// saved into documents and read back, and the streams and records OLE sees.

#include <ole2.h>
#include <olectl.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"
#include "print/print.h"
#include "tests/foundation/control_unit.h"
#include "tests/objects/ole_test_server.h"
#include "ui/param_dialogs.h"

namespace {

// Lower case, since the RTF test lowers the digits it collects before comparing. The loop variable
// is unsigned so that bytes above 0x7F index the table correctly.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : bytes) (s += digits[c >> 4]) += digits[c & 15];
    return s;
}

// The four bytes in memory order, which on Windows is the little-endian order of the OLE 1 stream.
std::string U32(uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The smallest Windows metafile: its header and the end record.
const std::string kWmfHex = "0100090000030c0000000000030000000000030000000000";

// The length comes from the caller because GlobalSize may report more than was asked for. A null
// handle gives an empty string, which the tests take as a failed save. The block stays the
// caller's.
std::string BlockBytes(HGLOBAL h, int size) {
    if (!h) return "";
    std::string out(static_cast<const char*>(GlobalLock(h)), size_t(size));
    GlobalUnlock(h);
    return out;
}

// The caller owns the block: ReadBack and the RTF tests free it after SetVyrBuffer returns.
HGLOBAL NewBlock(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Gives each test a started OLE, the registered test server with an empty log, and one control
// with its record. Tests act through the host calls or directly on the site and sink, then compare
// the record's fontTable with what the server logged.
class OleContainerUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        // Kept in a member because TearDown runs even when an assertion stops SetUp, and
        // OleUninitialize may only balance a successful start.
        oleStarted_ = SUCCEEDED(OleInitialize(nullptr));
        ASSERT_TRUE(oleStarted_);
        ASSERT_TRUE(RegisterTestOleServer());
        TestOleServerLog().Clear();
        // Cleared before the control is made, so that it starts with OLE enabled.
        gDefaultFlags &= ~FLAG_NO_OLE;
        window = Fresh();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
    }
    void TearDown() override {
        // Controls go first, because their objects still call into OLE and the server; only then
        // can liveObjects be expected at 0, the server be unregistered and OLE be shut down.
        for (HWND w : windows_) {
            VyrSetModify(w, 0);
            DestroyWindow(w);
        }
        EXPECT_EQ(TestOleServerLog().liveObjects, 0) << "every object is released with its control";
        UnregisterTestOleServer();
        if (oleStarted_) OleUninitialize();
        UnitControlTest::TearDown();
    }
    HWND Fresh() {
        HWND w = CreateChild();
        // TearDown destroys whatever is listed here, so a test that closes a window itself has to
        // take it out of the list.
        if (w) windows_.push_back(w);
        return w;
    }
    static IAdviseSink* SinkOf(InstanceRecord* r, int id) {
        // The entry keeps its site as an untyped pointer; null means the entry has no connection
        // to a server.
        auto* site = static_cast<OleClientSite*>(FontAt(r, id)->oleSite);
        return site ? AsAdviseSink(site->adviseSink) : nullptr;
    }
    // An object inserted by the host and shown by its server, in the text.
    int InsertShownObject(HWND w) {
        const int id = VyrInsertOleObject(w, "vyrolesrv.exe");
        EXPECT_GT(id, 0);
        if (id <= 0) return id;
        // Plays the server's part: the first view change turns the pending entry of kind 4 into
        // kind 1 and puts it in the text at the cursor.
        SinkOf(Record(w), id)->OnViewChange(DVASPECT_CONTENT, -1);
        return id;
    }
    // Finds plain pictures as well as OLE objects, since both carry CSTYLE_PICTURE; tests look at
    // oleType or oleObject to tell them apart.
    std::vector<int> ObjectsIn(InstanceRecord* r) {
        std::vector<int> ids;
        for (int i = 0; i < r->totalFonts; ++i)
            if (r->fontTable[i].inUse && (r->fontTable[i].style & CSTYLE_PICTURE)) ids.push_back(i);
        return ids;
    }
    std::string Save(HWND w, int format) {
        VyrSetOutputFormat(w, format);
        int size = 0;
        // The returned block belongs to the caller, so its bytes are copied out before it is
        // freed.
        HGLOBAL h = GetVyrBuffer(w, &size);
        std::string out = BlockBytes(h, size);
        if (h) GlobalFree(h);
        return out;
    }
    HWND ReadBack(const std::string& bytes) {
        HWND w = Fresh();
        HGLOBAL h = NewBlock(bytes);
        // A control made anew reads the bytes, so nothing can survive from the one that wrote
        // them.
        EXPECT_EQ(SetVyrBuffer(w, h, int(bytes.size()), nullptr, 0), 1);
        GlobalFree(h);
        return w;
    }

    bool oleStarted_ = false;
    std::vector<HWND> windows_;
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

TEST_F(OleContainerUnit, HostInsertsAnObjectByItsServerName) {
    struct Case {
        const char* server;
        bool found;
    } cases[] = {
        {"vyrolesrv.exe", true},
        {"VYROLESRV.EXE", true},
        {"c:\\VYRTEST\\bin\\vyrolesrv.exe", true},
        {"olesrv.exe", false},          // the end of a name is not a name
        {"bin\\vyrolesrv.exe", false},  // a path is compared whole
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        ResetLastMessage();
        TestOleServerLog().Clear();
        const int id = VyrInsertOleObject(window, c.server);
        if (!c.found) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(TestOleServerLog().CountOf("InitNew(" + TestOleServerLog().initNewStorage + ")"), 0);
            continue;
        }
        ASSERT_GT(id, 0);
        const OleServerLog& log = TestOleServerLog();
        const FontEntry& e = rec->fontTable[id];
        EXPECT_EQ(e.oleType, 4) << "pending until the server shows it";
        // The storage name is built from the entry's id and the running serial number, so two
        // objects that use the same entry in turn still get different names.
        EXPECT_EQ(log.initNewStorage, "VyrObj" + std::to_string(id) + "Id" + std::to_string(gOleObjectSerial.load()));
        EXPECT_EQ(log.CountOf("SetHostNames(|VyrObject#" + std::to_string(id) + ")"), 1);
        EXPECT_EQ(log.CountOf("Advise"), 1);
        EXPECT_EQ(log.CountOf("SetContainedObject(1)"), 1);
        EXPECT_EQ(log.CountOf("Save(payload-1)"), 1);
        ASSERT_FALSE(log.verbs.empty());
        EXPECT_EQ(log.verbs.back(), OLEIVERB_SHOW);
        EXPECT_EQ(log.verbWindows.back(), window);
        EXPECT_EQ(gLastMessageId, 0);
        // Frees the entry and its object so that the next case starts from the same state.
        ReleaseFontEntry(rec, id);
    }
}

TEST_F(OleContainerUnit, FirstViewChangePutsThePendingObjectInTheText) {
    InsertVyrText(window, "ab", 0);
    const int id = VyrInsertOleObject(window, "vyrolesrv.exe");
    ASSERT_GT(id, 0);
    FontEntry* e = &rec->fontTable[id];
    // Values the presentation does not supply; they must still be there after OnViewChange has
    // filled in the picture.
    e->frameType = 2;
    e->frameIndex = 3;
    e->vertAlign = 1;
    e->charStyleId = 7;
    // A save drops the pictures the text does not hold, but not an object its server is still to show.
    EXPECT_FALSE(Save(window, VYR_FORMAT_NATIVE).empty());
    // Looked up again after each call that works on the font table, so that the test relies on no
    // pointer into it staying good.
    e = &rec->fontTable[id];
    ASSERT_EQ(e->oleType, 4);
    ASSERT_NE(e->oleObject, nullptr);
    const int modified = rec->modifyCount;
    SinkOf(rec, id)->OnViewChange(DVASPECT_CONTENT, -1);
    e = &rec->fontTable[id];
    EXPECT_EQ(e->oleType, 1);
    EXPECT_NE(e->hMeta, nullptr);
    // 2540 hundredths of a millimetre are one inch, 72 points, and 1270 are half of that, 36.
    EXPECT_EQ(e->pictWidth, 72) << "2540 x 1270 hundredths of a millimetre";
    EXPECT_EQ(e->pictHeight, 36);
    EXPECT_GT(rec->modifyCount, modified);
    // A framed object keeps its frame through the new presentation.
    EXPECT_EQ(e->frameType, 2);
    EXPECT_EQ(e->frameIndex, 3);
    EXPECT_EQ(e->vertAlign, 1);
    EXPECT_EQ(e->charStyleId, 7);
    EXPECT_EQ(GetCharFormatId(rec, 0, 2), id) << "inserted at the cursor";
    // A second view change replaces the presentation and inserts nothing.
    const int length = LineLength(rec, 0);
    // Kept only for comparison: the second view change replaces it, so it must not be used as a
    // metafile afterwards.
    HMETAFILE first = e->hMeta;
    SinkOf(rec, id)->OnViewChange(DVASPECT_CONTENT, -1);
    EXPECT_NE(rec->fontTable[id].hMeta, first);
    EXPECT_EQ(LineLength(rec, 0), length);
}

TEST_F(OleContainerUnit, NativeDocumentGivesTheServerItsPayloadBack) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    // Different from the server's own 72 x 36, so a size taken from the server again instead of
    // from the document would show.
    rec->fontTable[id].pictWidth = 90;  // the displayed size the document keeps
    rec->fontTable[id].pictHeight = 45;
    TestOleServerLog().payloadToSave = "native-payload";
    // Makes the server write the new payload into the object's storage; the save below takes it
    // from there.
    ASSERT_EQ(AsClientSite(static_cast<OleClientSite*>(rec->fontTable[id].oleSite))->SaveObject(), S_OK);
    const std::string saved = Save(window, VYR_FORMAT_NATIVE);
    ASSERT_FALSE(saved.empty());
    // Emptied so that loadedPayload can only come from reading the document back.
    TestOleServerLog().Clear();
    HWND back = ReadBack(saved);
    InstanceRecord* r = Record(back);
    std::vector<int> ids = ObjectsIn(r);
    ASSERT_EQ(ids.size(), 1u);
    const FontEntry& e = r->fontTable[ids[0]];
    EXPECT_EQ(e.oleType, 1);
    EXPECT_NE(e.oleObject, nullptr);
    EXPECT_EQ(e.hOleData, nullptr) << "the stream is consumed by the load";
    EXPECT_EQ(TestOleServerLog().loadedPayload, "native-payload");
    EXPECT_EQ(e.pictWidth, 90);
    EXPECT_EQ(e.pictHeight, 45);
}

TEST_F(OleContainerUnit, RtfHoldsTheOle1StreamAndReadsBack) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    TestOleServerLog().payloadToSave = "rtf-payload";
    AsClientSite(static_cast<OleClientSite*>(rec->fontTable[id].oleSite))->SaveObject();
    // The size asked apart, the bytes written and the bytes in the RTF agree.
    int size = 0;
    ASSERT_EQ(VyrOleQuerySize(rec, id, &size), 1);
    ASSERT_EQ(GetOleStorageData(rec, id), 1);
    ASSERT_NE(rec->oleStreamPtr, nullptr);
    const std::string stream(static_cast<const char*>(rec->oleStreamPtr), size_t(size));
    EXPECT_EQ(int(GlobalSize(rec->oleStreamMem)), size);
    // GetOleStorageData leaves its block locked and in the record. The test takes it over: unlock,
    // free, and clear both fields, so that the save below does not meet a freed handle.
    GlobalUnlock(rec->oleStreamMem);
    GlobalFree(rec->oleStreamMem);
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
    // Version, kind 2 for an embedded object, then the class name with its length. The 18 counts
    // the 17 characters and the NUL, which the two-argument constructor keeps.
    const std::string head = U32(0x501) + U32(2) + U32(18) + std::string("VyrOleTest.Object", 18);
    EXPECT_EQ(stream.substr(0, head.size()), head);

    const std::string rtf = Save(window, VYR_FORMAT_RTF);
    const size_t object = rtf.find("{\\object\\objemb\\rsltpict{\\objdata");
    ASSERT_NE(object, std::string::npos) << rtf;
    std::string digits;
    // Skips the seven letters of the keyword and keeps hexadecimal digits only, so line breaks in
    // the data do not matter.
    for (size_t i = rtf.find("objdata", object) + 7; i < rtf.size() && rtf[i] != '}'; ++i)
        if (isxdigit(static_cast<unsigned char>(rtf[i]))) digits += char(tolower(rtf[i]));
    EXPECT_EQ(digits, Hex(stream));
    EXPECT_NE(rtf.find("{\\result", object), std::string::npos);

    TestOleServerLog().Clear();
    HWND back = ReadBack(rtf);
    std::vector<int> ids = ObjectsIn(Record(back));
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(Record(back)->fontTable[ids[0]].oleType, 1);
    EXPECT_EQ(TestOleServerLog().loadedPayload, "rtf-payload");

    // Inserted into a document that has text already.
    TestOleServerLog().Clear();
    HWND other = Fresh();
    InsertVyrText(other, "text", 0);
    ASSERT_EQ(InsertRtfBuf(other, rtf.c_str(), int(rtf.size()), 0, 2, 0), 1);
    EXPECT_EQ(TestOleServerLog().loadedPayload, "rtf-payload");
}

TEST_F(OleContainerUnit, TemporaryDrawingObjectIsMadeFromTheMetafile) {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 30, 20);
    HMETAFILE meta = CloseMetaFile(dc);
    const UINT m = GetMetaFileBitsEx(meta, 0, nullptr);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
    auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(block));
    *mfp = {MM_ANISOTROPIC, 2540, 1270, meta};
    GlobalUnlock(block);
    // The entry needs its own copy of the metafile: the test frees the block and deletes the
    // metafile right after this, and the entry is activated later.
    const int id = MetafilePictToPict(rec, block, -1);
    GlobalFree(block);
    DeleteMetaFile(meta);
    ASSERT_GT(id, 0);
    ASSERT_EQ(InsertObjectId(rec, id, 0), 1);
    rec->curLine = 0;
    rec->curCol = 0;
    // The drawing's extents do not follow the zoom.
    const int resX = rec->resX, resY = rec->resY;
    // Doubled as at 200 percent zoom: extents computed from resX would change with it, while the
    // check below works from screenResX.
    rec->resX *= 2;
    rec->resY *= 2;
    TestOleServerLog().Clear();
    const int activated = ActivateOleObject(rec, 1);
    rec->resX = resX;
    rec->resY = resY;
    ASSERT_EQ(activated, 1);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.oleType, 3);
    EXPECT_NE(e.oleObject, nullptr);
    EXPECT_EQ(rec->oleStreamPos, int(74 + 2 * m)) << "the whole stream was handed to the conversion";
    const std::string& native = TestOleServerLog().ole10Native;
    ASSERT_GE(native.size(), 10u);
    uint32_t held = 0;
    uint16_t mode = 0, x = 0, y = 0;
    memcpy(&held, native.data(), 4);
    memcpy(&mode, native.data() + 4, 2);
    memcpy(&x, native.data() + 6, 2);
    memcpy(&y, native.data() + 8, 2);
    // The leading size covers the three 16-bit fields, six bytes, and the metafile's m bytes.
    EXPECT_EQ(held, m + 6);
    EXPECT_EQ(mode, MM_ANISOTROPIC);
    // Each division truncates, so the order matters: pixels to whole points first, then points to
    // 2500 units an inch. A picture 96 pixels wide at 96 pixels an inch is 72 points and gives
    // 2500.
    const int widthPoints = e.origWidth * 72 / rec->screenResX, heightPoints = e.origHeight * 72 / rec->screenResY;
    EXPECT_EQ(x, uint16_t(widthPoints * 2500 / 72));
    EXPECT_EQ(y, uint16_t(heightPoints * 2500 / 72));
    ASSERT_FALSE(TestOleServerLog().verbs.empty());
    EXPECT_EQ(TestOleServerLog().verbs.back(), OLEIVERB_SHOW);
    // Saved as a plain picture again.
    const std::string saved = Save(window, VYR_FORMAT_RTF);
    // Kind 3 does not reach the document: the save writes the picture and no object data.
    EXPECT_EQ(saved.find("\\object"), std::string::npos);
}

// Streams a document states: every length is checked before OLE sees it.
TEST_F(OleContainerUnit, BadStreamsGiveTheirMessageAndKeepThePicture) {
    const std::string cls = U32(18) + std::string("VyrOleTest.Object", 18);
    // Zero lengths for topic and item, which stand between the class name and the native size of
    // an embedded object.
    const std::string empties = U32(0) + U32(0);
    struct Case {
        const char* name;
        std::string stream;
        int message;
        // True where the stream itself is sound and just the class is unknown; its data must then
        // survive for the next save.
        bool keptAsObject = false;
    } cases[] = {
        {"class-name length past the data", U32(0x501) + U32(2) + U32(0x7FFFFFF0) + "Vyr", MSG_OLE_CLASS_NOT_FOUND},
        {"class name without its NUL", U32(0x501) + U32(2) + U32(4) + "Vyrx" + empties + U32(0),
         MSG_OLE_CLASS_NOT_FOUND},
        {"linked, name length past the data", U32(0x501) + U32(1) + U32(0xFFFFFFFF) + "ab", MSG_OLE_CLASS_NOT_FOUND},
        {"native size past the data", U32(0x501) + U32(2) + cls + empties + U32(0xFFFFFFF0) + "abcd",
         MSG_OLE_CONVERSION_ERROR},
        {"topic past the data", U32(0x501) + U32(2) + cls + U32(100) + "x", MSG_OLE_CONVERSION_ERROR},
        {"cut in its header", U32(0x501) + "\x02", MSG_OLE_CONVERSION_ERROR},
        {"presentation size past the data",
         U32(0x501) + U32(2) + cls + empties + U32(2) + "ab" + U32(0x501) + U32(5) + U32(13) +
             std::string("METAFILEPICT", 13) + U32(1) + U32(1) + U32(0x10000000),
         MSG_OLE_CONVERSION_ERROR},
        {"unknown class", U32(0x501) + U32(2) + U32(6) + std::string("NoSuc", 6) + empties + U32(2) + "ab",
         MSG_OLE_CLASS_NOT_FOUND, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        ResetLastMessage();
        // The result group holds a valid picture of 1440 x 720 twips beside the object data, so
        // there is something left to show when the object is refused.
        const std::string rtf = "{\\rtf1 a{\\object\\objemb{\\*\\objdata " + Hex(c.stream) +
                                "}{\\result{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + kWmfHex + "}}}b\\par}";
        HGLOBAL h = NewBlock(rtf);
        EXPECT_EQ(SetVyrBuffer(w, h, int(rtf.size()), nullptr, 0), 1);
        GlobalFree(h);
        EXPECT_EQ(gLastMessageId, c.message);
        std::vector<int> ids = ObjectsIn(Record(w));
        ASSERT_EQ(ids.size(), 1u) << "the picture stays";
        // No object is made in any of the cases, not even for the sound stream.
        EXPECT_EQ(Record(w)->fontTable[ids[0]].oleObject, nullptr);
        EXPECT_EQ(TestOleServerLog().liveObjects, 0);
        const FontEntry& e = Record(w)->fontTable[ids[0]];
        if (c.keptAsObject) {
            // A sound stream of a class this machine lacks goes out again as it came in.
            int size = 0;
            EXPECT_EQ(VyrOleQuerySize(Record(w), ids[0], &size), 1);
            // The whole stream is counted, as a changed length would mean it was rebuilt rather
            // than kept.
            EXPECT_EQ(size, int(c.stream.size()));
        } else {
            EXPECT_EQ(e.oleType, 0) << "a stream that does not hold what it states is dropped";
            EXPECT_EQ(e.hOleData, nullptr);
        }
        // An entry left half converted would spoil the next save, so each case has to write a
        // document again.
        EXPECT_FALSE(Save(w, VYR_FORMAT_NATIVE).empty());
    }
    ResetLastMessage();
}

TEST_F(OleContainerUnit, StreamCallbacksRefuseCountsPastTheEnd) {
    char buffer[16] = "0123456789abcde";
    char out[16] = {};
    rec->oleStreamPtr = buffer;
    rec->oleStreamSize = 10;
    void* stream = &rec->oleStream;
    // The buffer counts as 10 bytes. From position 5 exactly 5 can move; 6 moves nothing rather
    // than a part. 0xFFFFFFFC added to 5 wraps to 1 in 32 bits, so a check on the sum would accept
    // it while one on the bytes left does not. A count of 0 moves nothing, and no message is asked
    // for.
    struct Case {
        int pos;
        DWORD count;
        DWORD moved;
    } cases[] = {{0, 10, 10}, {5, 5, 5}, {5, 6, 0}, {5, 0xFFFFFFFC, 0}, {10, 0, 0}, {11, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos << " + " << c.count);
        ResetLastMessage();
        rec->oleStreamPos = c.pos;
        EXPECT_EQ(VyrOleGet(stream, out, c.count), c.moved);
        rec->oleStreamPos = c.pos;
        const DWORD put = VyrOlePut(stream, out, c.count);
        EXPECT_EQ(put, c.moved);
        if (c.moved == 0 && c.count) EXPECT_EQ(gLastMessageId, MSG_OBJECT_SIZE_ERROR);
    }
    // Without a buffer Put only counts.
    rec->oleStreamPtr = nullptr;
    rec->oleStreamPos = 0;
    rec->oleStreamSize = 0;
    // This is how a size is found before anything is written: the counts add up in oleStreamSize,
    // 3 + 4 = 7.
    EXPECT_EQ(VyrOlePut(stream, "abc", 3), 3u);
    EXPECT_EQ(VyrOlePut(stream, "abcd", 4), 4u);
    EXPECT_EQ(rec->oleStreamSize, 7);
    // The record goes back to an empty stream before the fixture tears the control down.
    rec->oleStreamPos = 0;
    rec->oleStreamSize = 0;
    ResetLastMessage();
}

TEST_F(OleContainerUnit, QuerySizePutsTheCallersStreamBackOnFailure) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    char buffer[4];
    HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, 4);
    // Stands for a conversion already under way: counting borrows the same record fields, so it
    // must leave the caller's block and pointer as they were.
    rec->oleStreamMem = mine;
    rec->oleStreamPtr = buffer;
    int size = -1;
    ASSERT_EQ(VyrOleQuerySize(rec, id, &size), 1);
    EXPECT_GT(size, 0);
    EXPECT_EQ(rec->oleStreamMem, mine);
    EXPECT_EQ(rec->oleStreamPtr, buffer);
    // A storage the conversion cannot read fails the count.
    auto* site = static_cast<OleClientSite*>(rec->fontTable[id].oleSite);
    IStorage* storage = site->storage;
    ILockBytes* bytes = nullptr;
    IStorage* empty = nullptr;
    // TRUE makes the memory go with the last release of bytes, so releasing both interfaces frees
    // everything.
    ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
    ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &empty),
              S_OK);
    // A storage with nothing in it replaces the object's own. The original goes back before the
    // checks, because the control's teardown still needs it.
    site->storage = empty;
    // Catches the error box, which would otherwise wait for a user.
    BoxRecorder boxes;
    EXPECT_EQ(VyrOleQuerySize(rec, id, &size), 0);
    site->storage = storage;
    empty->Release();
    bytes->Release();
    EXPECT_EQ(gLastMessageId, MSG_OLE_CONVERSION_ERROR);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(rec->oleStreamMem, mine);
    EXPECT_EQ(rec->oleStreamPtr, buffer);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "OLE Error");
    // Cleared first so that the record does not keep a freed handle or the address of a local
    // array.
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
    GlobalFree(mine);
    ResetLastMessage();
}

TEST_F(OleContainerUnit, DeletingAnObjectUndoesItsConnections) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    EXPECT_EQ(TestOleServerLog().liveObjects, 1);
    // Drops what the insertion logged, so the counts below belong to the deletion.
    TestOleServerLog().calls.clear();
    const int ourBlocks = AllocLiveBlocks(ALLOC_OUR);
    VyrSetModify(window, 0);
    ASSERT_EQ(DeleteOleObject(rec, id), 1);
    const OleServerLog& log = TestOleServerLog();
    EXPECT_EQ(log.CountOf("SetAdvise(null)"), 1);
    EXPECT_EQ(log.CountOf("Unadvise(4711)"), 1);
    EXPECT_EQ(log.CountOf("SetClientSite(null)"), 1);
    EXPECT_EQ(log.CountOf("Close(0)"), 1) << "closed, saving when changed";
    EXPECT_EQ(log.liveObjects, 0);
    EXPECT_EQ(rec->fontTable[id].oleObject, nullptr);
    EXPECT_EQ(rec->fontTable[id].oleSite, nullptr);
    // Two blocks for the site and two for its sink; an object that is no control has no other
    // companions.
    EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), ourBlocks - 4) << "the site, its sink and their tables";
}

TEST_F(OleContainerUnit, SiteAnswersForItsCompanions) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    auto* site = AsClientSite(static_cast<OleClientSite*>(rec->fontTable[id].oleSite));
    IUnknown* got = nullptr;
    EXPECT_EQ(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&got)), E_NOINTERFACE);
    EXPECT_EQ(got, nullptr) << "an object that is no control has no in-place companions";
    EXPECT_EQ(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&got)), E_NOINTERFACE);
    IAdviseSink* sink = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IAdviseSink, reinterpret_cast<void**>(&sink)), S_OK);
    IOleClientSite* back = nullptr;
    // Asked of the sink, the site comes back as the same pointer.
    ASSERT_EQ(sink->QueryInterface(IID_IOleClientSite, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, site);
    EXPECT_EQ(back->Release(), 2u) << "raised by the query, now back to the control's and the server's";
    sink->Release();
    // An invalid value on entry shows that the failing call really writes null and does not just
    // leave the argument alone.
    IMoniker* moniker = reinterpret_cast<IMoniker*>(1);
    EXPECT_EQ(site->GetMoniker(0, 0, &moniker), E_NOTIMPL);
    EXPECT_EQ(moniker, nullptr);
    EXPECT_EQ(site->ShowObject(), S_OK);
    EXPECT_EQ(site->RequestNewObjectLayout(), E_NOTIMPL);
}

// A control's site with all its companions, made for an entry of an OLE control.
TEST_F(OleContainerUnit, ControlCompanionsAnswerAsTheirTablesSay) {
    // The entry is filled in by hand: kind 5 marks an OLE control, and that kind is what makes
    // CreateOleClientSite add the in-place companions.
    const int id = AllocFontSlot(rec);
    ASSERT_GT(id, 0);
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.oleType = 5;
    e.pictX = 10;
    e.pictY = 20;
    e.height = 30;
    SetPictCharMetrics(rec, id, 30, 40, 0);
    rec->bkColor = RGB(1, 2, 3);
    OleClientSite* record = CreateOleClientSite(rec, id, nullptr);
    ASSERT_NE(record, nullptr);
    IOleClientSite* site = AsClientSite(record);
    IOleInPlaceSite* inPlace = nullptr;
    IOleInPlaceFrame* frame = nullptr;
    IDispatch* ambient = nullptr;
    ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace)), S_OK);
    ASSERT_EQ(site->QueryInterface(IID_IOleInPlaceFrame, reinterpret_cast<void**>(&frame)), S_OK);
    ASSERT_EQ(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)), S_OK);
    HWND seen = nullptr;
    EXPECT_EQ(inPlace->GetWindow(&seen), S_OK);
    EXPECT_EQ(seen, window);
    EXPECT_EQ(inPlace->GetWindow(nullptr), S_OK);
    EXPECT_EQ(frame->GetWindow(nullptr), S_OK);
    RECT border{};
    EXPECT_EQ(frame->GetBorder(&border), INPLACE_E_NOTOOLSPACE);
    EXPECT_EQ(frame->TranslateAccelerator(nullptr, 0), S_FALSE);
    IOleInPlaceFrame* given = nullptr;
    // Not null on entry, so the null expected below has to be written by the call; it means frame
    // and document window are the same.
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(inPlace->GetWindowContext(&given, &document, &position, &clip, &info), S_OK);
    EXPECT_EQ(given, frame);
    EXPECT_EQ(document, nullptr);
    // pictX and pictY are relative to the text area, so its corner is added. The size comes from
    // SetPictCharMetrics, which was given height 30, then width 40.
    EXPECT_EQ(position.left, 10 + rec->textRect.left);
    EXPECT_EQ(position.top, 20 + rec->textRect.top);
    EXPECT_EQ(position.right - position.left, 40);
    EXPECT_EQ(position.bottom - position.top, 30);
    EXPECT_TRUE(EqualRect(&clip, &rec->textRect));
    EXPECT_EQ(info.hwndFrame, window);
    EXPECT_EQ(info.cAccelEntries, 0u);
    // GetWindowContext hands out a counted reference to the frame.
    given->Release();
    // Ambient properties: booleans are VARIANT_TRUE or VARIANT_FALSE.
    struct Ambient {
        DISPID id;
        HRESULT result;
        VARTYPE type;
        long value;
    } ambients[] = {
        {DISPID_AMBIENT_USERMODE, S_OK, VT_BOOL, VARIANT_TRUE},
        {DISPID_AMBIENT_SUPPORTSMNEMONICS, S_OK, VT_BOOL, VARIANT_TRUE},
        {DISPID_AMBIENT_SHOWGRABHANDLES, S_OK, VT_BOOL, VARIANT_FALSE},
        {DISPID_AMBIENT_SHOWHATCHING, S_OK, VT_BOOL, VARIANT_FALSE},
        {DISPID_AMBIENT_BACKCOLOR, S_OK, VT_I4, long(RGB(1, 2, 3))},
        {DISPID_AMBIENT_FONT, DISP_E_MEMBERNOTFOUND, VT_EMPTY, 0},
    };
    for (const auto& a : ambients) {
        SCOPED_TRACE(a.id);
        VARIANT v;
        VariantInit(&v);
        DISPPARAMS none{};
        EXPECT_EQ(ambient->Invoke(a.id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr), a.result);
        EXPECT_EQ(v.vt, a.type);
        // VARIANT_TRUE is -1, so a plain 1 in boolVal would fail here.
        if (a.type == VT_BOOL) EXPECT_EQ(v.boolVal, a.value);
        if (a.type == VT_I4) EXPECT_EQ(v.lVal, a.value);
    }
    VARIANT v;
    VariantInit(&v);
    // The same id that is answered as a property get is refused as a method call.
    EXPECT_EQ(ambient->Invoke(DISPID_AMBIENT_USERMODE, IID_NULL, 0, DISPATCH_METHOD, nullptr, &v, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    ITypeInfo* info2 = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(ambient->GetTypeInfo(0, 0, &info2), DISP_E_BADINDEX);
    EXPECT_EQ(info2, nullptr);
    UINT count = 5;
    EXPECT_EQ(ambient->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    // A companion's final release clears its slot in the site.
    inPlace->Release();
    frame->Release();
    ambient->Release();
    EXPECT_NE(record->inPlaceSite, nullptr) << "the site still holds its own reference";
    ReleaseOleSiteRecords(record);
    // The site is gone, so the entry must stop being a control before the window's teardown frees
    // it.
    e.oleType = 0;
}

TEST_F(OleContainerUnit, FailedSiteAllocationsLeaveNothing) {
    const int id = AllocFontSlot(rec);
    ASSERT_GT(id, 0);
    rec->fontTable[id].inUse = 1;
    rec->fontTable[id].style = CSTYLE_PICTURE;
    rec->fontTable[id].oleType = 5;
    // Site, sink and the four companions: two blocks each.
    for (int failing = 1; failing <= 12; ++failing) {
        SCOPED_TRACE(failing);
        const int before = AllocLiveBlocks(ALLOC_OUR);
        SetAllocFault(ALLOC_OUR, failing, 0);
        OleClientSite* site = CreateOleClientSite(rec, id, nullptr);
        ClearAllocFaults();
        EXPECT_EQ(site, nullptr);
        EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), before);
    }
    // Without a fault the same entry still gets its site, so the failures left nothing behind in
    // it.
    OleClientSite* site = CreateOleClientSite(rec, id, nullptr);
    ASSERT_NE(site, nullptr);
    ReleaseOleSiteRecords(site);
    rec->fontTable[id].oleType = 0;
    ResetLastMessage();
}

TEST_F(OleContainerUnit, OleErrorBoxTexts) {
    struct Case {
        HRESULT hr;
        std::string text;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, MessageText(MSG_CLASS_NOT_REGISTERED)},
        {STG_E_SHAREREQUIRED, MessageText(MSG_SHARE_REQUIRED)},
        {STG_E_TOOMANYOPENFILES, MessageText(MSG_NO_FILE_HANDLES)},
        {STG_E_ACCESSDENIED, MessageText(MSG_FILE_ACCESS_ERROR)},
        {E_FAIL, "Error Code: 80004005"},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so one box is counted for one call.
        BoxRecorder boxes;
        EXPECT_EQ(ShowOleError(rec, c.hr), 1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "OLE Error");
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    }
}

TEST_F(OleContainerUnit, ClipboardLinkStringsAreBoundedByTheirData) {
    // Each string has to end inside the data; one that does not is returned empty. Cutting the
    // 40-letter class to 15 and a NUL must not change where the document name starts: reading goes
    // on behind the NUL of the full string.
    struct Case {
        const char* name;
        std::string data;
        std::string cls, doc, item;
    } cases[] = {
        {"three strings", std::string("Cls\0C:\\dir\\doc.vyr\0Item 1\0", 26), "Cls", "C:\\dir\\doc.vyr", "Item 1"},
        {"item without its NUL", std::string("Cls\0Doc\0Item", 12), "Cls", "Doc", ""},
        {"one unterminated string", "Class", "", "", ""},
        {"long class cut to its buffer", std::string(40, 'k') + std::string("\0d\0i\0", 5), std::string(15, 'k'), "d",
         "i"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(window));
        EmptyClipboard();
        // The block is exactly the data: nothing past it may be read.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, c.data.size());
        memcpy(GlobalLock(h), c.data.data(), c.data.size());
        GlobalUnlock(h);
        // The clipboard owns the block from here, so the test does not free it.
        SetClipboardData(rec->cfObjectLink, h);
        CloseClipboard();
        char cls[16], doc[64], item[64];
        // Filled with letters so that a missing terminator would be visible in the comparison.
        memset(cls, 'x', sizeof cls);
        EXPECT_EQ(GetOleClipItem(rec, cls, sizeof cls, doc, sizeof doc, item, sizeof item), int(rec->cfObjectLink));
        EXPECT_EQ(std::string(cls), c.cls);
        EXPECT_EQ(std::string(doc), c.doc);
        EXPECT_EQ(std::string(item), c.item);
    }
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    CloseClipboard();
    char cls[8] = "x";
    // Without link data the answer is 0 and the class is emptied; null buffers of size 0 are
    // accepted for the rest.
    EXPECT_EQ(GetOleClipItem(rec, cls, sizeof cls, nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(cls, "");
}

}  // namespace

namespace {

// A compound file whose directory links back to itself would send OLE's own
// walk of the tree round until its stack ran out.
TEST_F(OleContainerUnit, CompoundFileWithACyclicDirectoryIsRefused) {
    const int id = InsertShownObject(window);
    ASSERT_GT(id, 0);
    ASSERT_EQ(GetOleStorageData(rec, id), 1);
    int size = 0;
    // Works with the stream still open only because VyrOleQuerySize puts the record's stream
    // fields back.
    VyrOleQuerySize(rec, id, &size);
    std::string stream(static_cast<const char*>(rec->oleStreamPtr), size_t(size));
    GlobalUnlock(rec->oleStreamMem);
    GlobalFree(rec->oleStreamMem);
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
    // The native data follows the class name, the empty topic and item, and its size.
    const size_t native = 12 + 18 + 4 + 4 + 4;
    ASSERT_EQ(stream.substr(native, 4), "\xD0\xCF\x11\xE0");
    uint32_t directorySector = 0;
    // The header's field at 0x30 is the first directory sector. Sector n starts at 512 * (n + 1),
    // as the header fills the first 512 bytes; entries are 128 bytes, so adding 128 passes the
    // root and reaches entry 1.
    memcpy(&directorySector, &stream[native + 0x30], 4);
    const size_t firstChild = native + 512 * (size_t(directorySector) + 1) + 128;
    ASSERT_LT(firstChild + 128, stream.size());
    // Entry 1 pointing to entry 1 is the shortest cycle.
    const uint32_t self = 1;
    struct Case {
        const char* name;
        size_t offset;  // of the link in entry 1
    } cases[] = {{"left sibling", 68}, {"right sibling", 72}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = stream;
        memcpy(&bad[firstChild + c.offset], &self, 4);
        HWND w = Fresh();
        ResetLastMessage();
        TestOleServerLog().calls.clear();
        const std::string rtf = "{\\rtf1 {\\object\\objemb{\\*\\objdata " + Hex(bad) +
                                "}{\\result{\\pict\\wmetafile8\\picwgoal1440\\pichgoal720 " + kWmfHex + "}}}\\par}";
        HGLOBAL h = NewBlock(rtf);
        EXPECT_EQ(SetVyrBuffer(w, h, int(rtf.size()), nullptr, 0), 1);
        GlobalFree(h);
        EXPECT_EQ(gLastMessageId, MSG_OLE_CONVERSION_ERROR);
        EXPECT_EQ(TestOleServerLog().CountOf("Load()"), 0);
    }
    ResetLastMessage();
}

}  // namespace

namespace {

// A drop of one file at a point of the client area, as the shell makes it.
HGLOBAL DropOf(const std::string& file, POINT at) {
    // The list of names ends with an empty one, which takes two NULs; the zeroed block supplies
    // them. It also leaves fWide at 0, so the name is read as ANSI.
    const size_t size = sizeof(DROPFILES) + file.size() + 2;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* d = static_cast<DROPFILES*>(GlobalLock(h));
    d->pFiles = sizeof(DROPFILES);
    d->pt = at;
    memcpy(reinterpret_cast<char*>(d) + sizeof(DROPFILES), file.data(), file.size());
    GlobalUnlock(h);
    return h;
}

std::string TempFileNamed(const char* name, const std::string& content) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    std::string path = std::string(dir) + name;
    // Replaces a file left by an earlier run. The caller deletes it.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(f);
    return path;
}

TEST_F(OleContainerUnit, DroppedFilesBecomeTextOrObjects) {
    ShowWindow(window, SW_SHOW);
    const std::string text = TempFileNamed("vyrdrop.txt", "dropped words");
    const std::string object = TempFileNamed("vyrdrop.vyrtest", "object file");
    const std::string other = TempFileNamed("vyrdrop.doc", "not RTF");
    struct Case {
        const char* name;
        std::string file;
        bool asText;
        bool asObject;
    } cases[] = {
        {"a .TXT file that is no RTF is inserted as text", text, true, false},
        {"a file of the server's extension is embedded", object, false, true},
        {"a name longer than a path inserts nothing", std::string(MAX_PATH + 10, 'n') + ".txt", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        ShowWindow(w, SW_SHOW);
        InstanceRecord* r = Record(w);
        TestOleServerLog().Clear();
        ResetLastMessage();
        // The receiving control frees the block with the message, so the test does not.
        HGLOBAL drop = DropOf(c.file, POINT{5, 5});
        SendMessageA(w, WM_DROPFILES, WPARAM(drop), 0);
        // A freed handle may be taken again by what the insertion allocates.
        if (!c.asText && !c.asObject)
            EXPECT_EQ(GlobalFlags(drop), UINT(GMEM_INVALID_HANDLE)) << "the drop is finished all the same";
        char line[64] = {};
        GetVyrLine(w, 0, line, nullptr);
        EXPECT_EQ(std::string(line).find("dropped words") != std::string::npos, c.asText) << line;
        std::vector<int> ids = ObjectsIn(r);
        EXPECT_EQ(ids.size(), c.asObject ? 1u : 0u);
        // Prints the server's calls when no object arrived, since the count alone would not tell
        // how far the embedding came.
        if (c.asObject && ids.empty())
            for (const auto& call : TestOleServerLog().calls) ADD_FAILURE() << call;
        if (c.asObject && ids.size() == 1) {
            EXPECT_EQ(r->fontTable[ids[0]].oleType, 1);
            EXPECT_EQ(TestOleServerLog().loadedFile, c.file);
            EXPECT_EQ(GetCharFormatId(r, 0, 0), ids[0]);
        }
    }
    // A file of an unknown kind that is no RTF: nothing can embed it.
    HWND w = Fresh();
    ShowWindow(w, SW_SHOW);
    BoxRecorder boxes;
    SendMessageA(w, WM_DROPFILES, WPARAM(DropOf(other, POINT{5, 5})), 0);
    EXPECT_TRUE(ObjectsIn(Record(w)).empty());
    EXPECT_EQ(gLastMessageId, MSG_SERVER_NOT_FOUND);
    // How many boxes appear is left open; those that do must carry the OLE caption.
    for (const auto& b : boxes.boxes()) EXPECT_EQ(b.caption, "OLE Error");
    DeleteFileA(text.c_str());
    DeleteFileA(object.c_str());
    DeleteFileA(other.c_str());
    ResetLastMessage();
}

}  // namespace

namespace {

// Adds controls to the container fixture. NewControl builds one without a document, up to the
// state where InPlaceActivateControl can be called.
class OleControlUnit : public OleContainerUnit {
protected:
    // An OLE control of the test server as a document would give it: an entry
    // of kind 5 with its site and companions, placed where it was painted.
    int NewControl() {
        // Set before OleCreate, so the server's object answers as a control from its creation.
        TestOleServerLog().control = true;
        const int id = AllocFontSlot(rec);
        EXPECT_GT(id, 0);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictKind = PICT_METAFILE;
        e.oleType = 5;
        SetPictCharMetrics(rec, id, 30, 40, 0);
        e.pictX = 10;
        e.pictY = 20;
        OleClientSite* site = nullptr;
        IStorage* storage = nullptr;
        FORMATETC format;
        // Site, storage and presentation format come first because OleCreate takes all three.
        EXPECT_EQ(CreateObjectStorage(rec, id, &site, &storage, &format), 1);
        IOleObject* object = nullptr;
        EXPECT_EQ(OleCreate(TestOleClassId(), IID_IOleObject, OLERENDER_FORMAT, &format, AsClientSite(site), storage,
                            reinterpret_cast<void**>(&object)),
                  S_OK);
        // Only the test's own reference; the object goes on using the storage.
        storage->Release();
        // The object reference passes to the entry, whose release later gives it up;
        // VyrOlePostCreate finds it there.
        rec->fontTable[id].oleObject = object;
        EXPECT_EQ(VyrOlePostCreate(rec, id), 1);
        TestOleServerLog().calls.clear();
        return id;
    }
};

TEST_F(OleControlUnit, ControlIsActivatedInPlaceOnceAndDeactivatedOnDemand) {
    const int id = NewControl();
    ASSERT_GT(id, 0);
    rec->bkColor = RGB(10, 20, 30);
    // Activation pumps messages. A quit already in the queue must neither end nor vanish in that
    // pump, so 7 is looked for again below.
    PostQuitMessage(7);
    ASSERT_EQ(InPlaceActivateControl(rec, id), 1);
    const OleServerLog& log = TestOleServerLog();
    // Of the two bits, 0x4 means active and 0x2 that activation was refused, as the test of the
    // refusing control shows.
    EXPECT_EQ(rec->fontTable[id].flags & 0x6, 0x4u) << "in place active";
    EXPECT_EQ(log.CountOf("CanInPlaceActivate"), 2) << "the activation and the pump's";
    EXPECT_EQ(log.activationPosition.left, 10 + rec->textRect.left);
    EXPECT_EQ(log.activationPosition.top, 20 + rec->textRect.top);
    EXPECT_EQ(log.activationPosition.right - log.activationPosition.left, 40);
    EXPECT_EQ(log.activationPosition.bottom - log.activationPosition.top, 30);
    EXPECT_TRUE(EqualRect(&log.activationClip, &rec->textRect));
    EXPECT_EQ(log.activationFrameWindow, window);
    ASSERT_GE(log.ambients.size(), 4u);
    // Logged as type:value, 11 being VT_BOOL and 3 VT_I4.
    EXPECT_EQ(log.ambients[0].second, "11:-1") << "user mode is VARIANT_TRUE";
    EXPECT_EQ(log.ambients[1].second, "3:" + std::to_string(long(RGB(10, 20, 30))));
    EXPECT_EQ(log.ambients[2].second, "11:0");
    EXPECT_EQ(log.ambients[3].second, "failed");
    // The pump leaves the host's quit for the host's loop.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // Active already: nothing more is sent.
    const size_t verbs = log.verbs.size();
    InPlaceActivateControl(rec, id);
    EXPECT_EQ(log.verbs.size(), verbs);
    // While active the server draws the control where it was painted.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 100);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(DrawInPlaceObject(rec, id, dc), 1);
    EXPECT_EQ(log.CountOf("SetObjectRects"), 1);
    // The window origin moves painting coordinates, so it is added to where the control was
    // placed.
    const int x = 10 + rec->winOrgX, y = 20 + rec->winOrgY;
    // The control covers 40 x 30 from (x, y). The first two probes lie just inside opposite
    // corners, the third just past the right edge.
    EXPECT_EQ(GetPixel(dc, x + 1, y + 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, x + 38, y + 28), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, x + 41, y + 15), RGB(255, 255, 255)) << "nothing outside the control";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(DeactivateInPlaceObjects(rec, 0), 1);
    EXPECT_EQ(log.CountOf("InPlaceDeactivate"), 1);
    EXPECT_EQ(log.verbs.back(), OLEIVERB_HIDE);
    EXPECT_EQ(rec->fontTable[id].flags & 0x4, 0u);
    ReleaseFontEntry(rec, id);
}

// The preview ends in-place activation first: on the pages the control is its picture.
TEST_F(OleControlUnit, ThePreviewDeactivatesAnActiveControl) {
    const int id = NewControl();
    ASSERT_GT(id, 0);
    ASSERT_EQ(InPlaceActivateControl(rec, id), 1);
    ASSERT_EQ(rec->fontTable[id].flags & OLE_FLAG_IN_PLACE_ACTIVE, OLE_FLAG_IN_PLACE_ACTIVE);
    // BeginPreview does the deactivation itself; the test makes no call for it.
    ASSERT_EQ(BeginPreview(rec, rec->hdcWindow), 1);
    EXPECT_EQ(TestOleServerLog().CountOf("InPlaceDeactivate"), 1);
    EXPECT_EQ(rec->fontTable[id].flags & OLE_FLAG_IN_PLACE_ACTIVE, 0u);
    EXPECT_EQ(EndPreview(rec), 1);
    ReleaseFontEntry(rec, id);
}

TEST_F(OleControlUnit, ControlThatCannotBeActiveStaysItsPicture) {
    const int id = NewControl();
    ASSERT_GT(id, 0);
    TestOleServerLog().failActivation = true;
    ASSERT_EQ(InPlaceActivateControl(rec, id), 1);
    // The call still returns 1: a control that refuses is no error, it is marked with 0x2 and
    // drawn as its picture.
    EXPECT_EQ(rec->fontTable[id].flags & 0x6, 0x2u);
    const size_t verbs = TestOleServerLog().verbs.size();
    InPlaceActivateControl(rec, id);
    EXPECT_EQ(TestOleServerLog().verbs.size(), verbs) << "never tried again";
    // Double clicks and the edit command leave a control alone.
    rec->curLine = 0;
    rec->curCol = 0;
    ASSERT_EQ(InsertObjectId(rec, id, 0), 1);
    // InsertObjectId may move the cursor; it has to stand on the control for ActivateOleObject to
    // find it.
    rec->curCol = 0;
    EXPECT_EQ(ActivateOleObject(rec, 0), 1);
    EXPECT_EQ(TestOleServerLog().verbs.size(), verbs);
}

}  // namespace

namespace {

TEST_F(OleContainerUnit, ObjectsThatCannotBeMadeLeaveNoEntry) {
    // The decoy class names a class id no server serves.
    int decoy = -1;
    char name[300];
    // InsertOleObjectByIndex takes the position of a class among the keys of HKEY_CLASSES_ROOT, so
    // the test counts through them the same way.
    for (DWORD i = 0;; ++i) {
        // RegEnumKeyExA overwrites the length with that of the name it found, so it is set again
        // for each key.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (strcmp(name, TEST_OLE_DECOY_PROGID) == 0) decoy = int(i);
    }
    ASSERT_GE(decoy, 0);
    const std::vector<int> before = ObjectsIn(rec);
    {
        BoxRecorder boxes;
        ResetLastMessage();
        EXPECT_EQ(InsertOleObjectByIndex(rec, decoy), 0);
        EXPECT_EQ(gLastMessageId, MSG_SERVER_NOT_FOUND);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "OLE Error");
    }
    EXPECT_EQ(ObjectsIn(rec), before);
    // Every allocation of the site and its sink that fails: no object, no entry, no block.
    for (int failing = 1; failing <= 4; ++failing) {
        SCOPED_TRACE(failing);
        ResetLastMessage();
        const int blocks = AllocLiveBlocks(ALLOC_OUR);
        const int serial = gOleObjectSerial;
        // The site's allocations come after the storage is made: fail the failing-th from there.
        SetAllocFault(ALLOC_OUR, failing, 0);
        const int id = VyrInsertOleObject(window, "vyrolesrv.exe");
        ClearAllocFaults();
        EXPECT_EQ(id, 0);
        EXPECT_EQ(gLastMessageId, MSG_CLIENT_SITE_ERROR);
        // The storage uses up its serial number even though the insertion fails, so the next
        // storage gets a different name.
        EXPECT_EQ(gOleObjectSerial, serial + 1);
        EXPECT_EQ(ObjectsIn(rec), before);
        EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), blocks);
        EXPECT_EQ(TestOleServerLog().liveObjects, 0);
    }
    ResetLastMessage();
}

TEST_F(OleContainerUnit, WindowsOfOneThreadShareTheRootStorage) {
    HWND second = Fresh();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(rec->oleRootStorage, nullptr);
    EXPECT_EQ(Record(second)->oleRootStorage, rec->oleRootStorage);
    EXPECT_EQ(rec->oleStream, &rec->oleStreamGet);
    EXPECT_EQ(rec->oleStreamOwner, rec);
    // Closing one leaves OLE running for the other: it still makes objects.
    VyrSetModify(window, 0);
    DestroyWindow(window);
    // The first control listed is window, made by SetUp; left in, TearDown would destroy it twice.
    windows_.erase(windows_.begin());
    window = nullptr;
    const int id = VyrInsertOleObject(second, "vyrolesrv.exe");
    EXPECT_GT(id, 0);
}

}  // namespace

namespace {

TEST_F(OleContainerUnit, ClipboardObjectIsEmbeddedAtTheCursor) {
    InsertVyrText(window, "ab", 0);
    rec->curLine = 0;
    // Between the two letters, so the object must take column 1.
    rec->curCol = 1;
    IDataObject* clip = NewTestClipboardObject("clip-payload", "C:\\docs\\source.vyr", "range 1");
    ASSERT_EQ(OleSetClipboard(clip), S_OK);
    clip->Release();
    // What paste special offers the user for it.
    {
        BoxRecorder boxes{IDCANCEL};
        // Returns 1 on cancel too; the empty object list tells that nothing was pasted.
        EXPECT_EQ(RunPasteSpecialDialog(rec), 1);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].caption, "Paste Special");
        // The dialog builds its object entry from the source's name in place.
        EXPECT_EQ(std::string(gScratchText), std::string(TEST_OLE_DISPLAY_NAME) + " Object");
        // The path is shortened to its file name and the item follows.
        EXPECT_STREQ(gScratchText2, "source.vyr range 1");
    }
    EXPECT_TRUE(ObjectsIn(rec).empty()) << "the dialog was cancelled";
    TestOleServerLog().Clear();
    // The last argument 0 embeds; the link test passes 1.
    ASSERT_EQ(VyrOleFromClipboard(rec, rec->cfNative, 0), 1);
    // Emptied before the checks, so that a failing one leaves no test object on the clipboard.
    OleSetClipboard(nullptr);
    std::vector<int> ids = ObjectsIn(rec);
    ASSERT_EQ(ids.size(), 1u);
    const FontEntry& e = rec->fontTable[ids[0]];
    EXPECT_EQ(e.oleType, 1);
    EXPECT_NE(e.hMeta, nullptr);
    EXPECT_EQ(GetCharFormatId(rec, 0, 1), ids[0]);
    EXPECT_EQ(TestOleServerLog().loadedPayload, "clip-payload");
    EXPECT_EQ(TestOleServerLog().CountOf("SetContainedObject(1)"), 1);
}

}  // namespace

namespace {

// An object inserted but not yet shown is in no text: the document saved
// meanwhile reads back whole.
TEST_F(OleContainerUnit, DocumentSavedWhileAnObjectIsPendingReadsBack) {
    InsertVyrText(window, "kept text", 0);
    const int id = VyrInsertOleObject(window, "vyrolesrv.exe");
    ASSERT_GT(id, 0);
    for (int format : {VYR_FORMAT_NATIVE, VYR_FORMAT_RTF}) {
        SCOPED_TRACE(format);
        const std::string saved = Save(window, format);
        ASSERT_FALSE(saved.empty());
        HWND back = ReadBack(saved);
        char line[64] = {};
        GetVyrLine(back, 0, line, nullptr);
        // Compares the front only; whatever the line holds behind the text is left open.
        EXPECT_EQ(std::string(line).substr(0, 9), "kept text");
    }
    // Saving twice has not dropped the entry or changed its kind.
    EXPECT_EQ(rec->fontTable[id].oleType, 4);
}

}  // namespace

namespace {

TEST_F(OleContainerUnit, DibPictureBecomesADrawingObjectOnDoubleClick) {
    // Two 24-bit pixels take 6 bytes, padded to a row of 8 behind the 40-byte header.
    uint8_t bytes[40 + 8] = {};
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 24;
    memcpy(bytes, &h, sizeof h);
    HGLOBAL packed = GlobalAlloc(GMEM_MOVEABLE, sizeof bytes);
    memcpy(GlobalLock(packed), bytes, sizeof bytes);
    GlobalUnlock(packed);
    const int id = ExtractDIB(rec, packed);
    GlobalFree(packed);
    ASSERT_GT(id, 0);
    ASSERT_EQ(InsertObjectId(rec, id, 0), 1);
    rec->curLine = 0;
    rec->curCol = 0;
    // The count with the DIB in place; the conversion may swap blocks but not end with more.
    const int blocks = AllocLiveBlocks(ALLOC_MEM);
    TestOleServerLog().Clear();
    ASSERT_EQ(ActivateOleObject(rec, 0), 1);
    const FontEntry& e = rec->fontTable[id];
    EXPECT_EQ(e.pictKind, PICT_METAFILE);
    EXPECT_EQ(e.oleType, 3);
    EXPECT_EQ(e.hImage, nullptr) << "the DIB's own blocks went with it";
    EXPECT_EQ(e.hInfo, nullptr);
    EXPECT_LE(AllocLiveBlocks(ALLOC_MEM), blocks);
    ASSERT_FALSE(TestOleServerLog().verbs.empty());
    EXPECT_EQ(TestOleServerLog().verbs.back(), 0) << "a double click sends the primary verb";
    // Refused: read-only, protected, or activation switched off.
    struct Refusal {
        const char* name;
        void (*set)(InstanceRecord*, int);
    } refusals[] = {
        {"read-only", [](InstanceRecord* r, int) { r->readOnly = 1; }},
        {"protected", [](InstanceRecord* r, int i) { r->fontTable[i].style |= CSTYLE_PROTECT; }},
        {"no activation", [](InstanceRecord* r, int) { r->flags |= FLAG_NO_OBJECT_ACTIVATION; }},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const size_t verbs = TestOleServerLog().verbs.size();
        // One condition at a time: after each case all three are undone, whichever was set.
        refusal.set(rec, id);
        EXPECT_EQ(ActivateOleObject(rec, 1), 0);
        EXPECT_EQ(TestOleServerLog().verbs.size(), verbs);
        rec->readOnly = 0;
        rec->fontTable[id].style &= ~CSTYLE_PROTECT;
        rec->flags &= ~FLAG_NO_OBJECT_ACTIVATION;
    }
}

}  // namespace

namespace {

TEST_F(OleContainerUnit, ClipboardObjectIsLinkedWhenAsked) {
    // A link stores a path, not the data, so the file has to exist when the server binds to it.
    const std::string source = TempFileNamed("vyrlink.vyrtest", "linked file");
    IDataObject* clip = NewTestClipboardObject("clip-payload", source, "");
    ASSERT_EQ(OleSetClipboard(clip), S_OK);
    clip->Release();
    TestOleServerLog().Clear();
    BoxRecorder boxes;
    const int result = VyrOleFromClipboard(rec, rec->cfNative, 1);
    OleSetClipboard(nullptr);
    // Reports box texts before the assertion can leave the test, so a failure says why.
    for (const auto& b : boxes.boxes()) ADD_FAILURE() << b.caption << ": " << b.text;
    ASSERT_EQ(result, 1) << gLastMessageId;
    std::vector<int> ids = ObjectsIn(rec);
    ASSERT_EQ(ids.size(), 1u);
    // Kind 2 is a link, where the embedded case has kind 1.
    EXPECT_EQ(rec->fontTable[ids[0]].oleType, 2);
    EXPECT_NE(rec->fontTable[ids[0]].hMeta, nullptr);
    DeleteFileA(source.c_str());
}

}  // namespace
