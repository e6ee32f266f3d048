// Objects in the native format: pictures embedded and linked, picture bits
// that belie their headers, embedded controls, tags, bookmarks, styles,
// bullets, tables and text frames come back from the control's own streams.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/interchange/native_fixture.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class NativeObjects : public NativeFormat {};

// A 2 x 2 bitmap file of 24 bits a pixel.
Bytes SmallBmp() {
    // File header, info header and two pixel rows: 2 pixels of 3 bytes make 6, padded to a
    // multiple of four, so 8 bytes a row and 70 in all.
    Bytes b(14 + 40 + 2 * 8, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 40);
    Put32(b, 14, 40);
    Put32(b, 18, 2);
    Put32(b, 22, 2);
    Put16(b, 26, 1);
    Put16(b, 28, 24);
    // Gives the 16 pixel bytes differing, nonzero values; the first is 54 * 7 = 378, kept as 122.
    for (size_t i = 54; i < b.size(); ++i) b[i] = char(i * 7);
    return b;
}

// A placeable metafile of 1 x 1 inch holding one rectangle.
Bytes PlaceableWmf() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    HMETAFILE meta = CloseMetaFile(dc);
    // The first call, without a buffer, only returns the size; the second fills the bytes.
    Bytes bits(GetMetaFileBitsEx(meta, 0, nullptr), '\0');
    GetMetaFileBitsEx(meta, UINT(bits.size()), bits.data());
    DeleteMetaFile(meta);
    // The 22-byte placeable header goes before the metafile bits. Right and bottom are 1000 and so
    // are the units per inch, which gives the one inch each way.
    Bytes b(22, '\0');
    Put32(b, 0, 0x9AC6CDD7u);
    Put16(b, 10, 1000);
    Put16(b, 12, 1000);
    Put16(b, 14, 1000);
    return b + bits;
}

void WriteEmf(const std::string& name) {
    // The frame is in hundredths of a millimetre, so the picture is 1 inch wide and half an inch
    // high. Deleting the handle at the end leaves the file on disk.
    RECT frame = {0, 0, 2540, 1270};
    HDC dc = CreateEnhMetaFileA(nullptr, name.c_str(), &frame, nullptr);
    Rectangle(dc, 0, 0, 40, 20);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

// Holds what must survive a round trip. Handles differ from control to control, so only whether
// one is set is kept; the defaulted comparison lets whole lists be compared at once.
struct PictureSeen {
    int pictKind;
    int pictHeight, pictWidth;
    uint32_t style;
    std::string link;
    bool drawable;  // a bitmap or metafile to draw
    bool operator==(const PictureSeen&) const = default;
};

// The pictures of the text in order, as the display would find them.
std::vector<PictureSeen> PicturesOf(InstanceRecord* rec) {
    // Goes by character, not by format: a picture format used by two characters is listed twice.
    std::vector<PictureSeen> out;
    for (int line = 0; line < rec->totalLines; ++line)
        for (int col = 0; col < LineAt(rec, line)->len; ++col) {
            const FontEntry& f = rec->fontTable[GetCharFormatId(rec, line, col)];
            if (!(f.style & CSTYLE_PICTURE)) continue;
            out.push_back({f.pictKind, f.pictHeight, f.pictWidth, f.style, f.linkFileName ? f.linkFileName : "",
                           f.hBitmap || f.hMeta || f.hEnhMeta});
        }
    return out;
}

// Counts the characters left where a picture could not be restored: the picture character or an
// underscore, in a 12 point format without the picture style. A typed underscore at that size
// would count too, so the test texts hold none.
int TextFormatsOfPictureChars(InstanceRecord* rec) {
    int n = 0;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        for (int col = 0; col < rl->len; ++col) {
            const uint8_t c = uint8_t(rl->text[col]);
            const FontEntry& f = rec->fontTable[GetCharFormatId(rec, line, col)];
            if ((c == CHAR_PICTURE || c == '_') && !(f.style & CSTYLE_PICTURE) && f.pointSize == 12) ++n;
        }
    }
    return n;
}

}  // namespace

// Three pictures are embedded and the bitmap is inserted once more as a link. The same stream is
// then read with the linked file present and with it deleted, and a last one with the link
// renamed.
TEST_F(NativeObjects, PicturesComeBackAndWriteTheSameBytes) {
    const std::string bmp = Dir() + "\\PICT.BMP", wmf = Dir() + "\\PICT.WMF", emf = Dir() + "\\PICT.EMF";
    WriteBytes(bmp, SmallBmp());
    WriteBytes(wmf, PlaceableWmf());
    WriteEmf(emf);
    HWND w = Fresh();
    InsertVyrText(w, "pictures: ", 1);
    for (const auto& [name, embed] : {std::pair{bmp, 1}, {wmf, 1}, {emf, 1}, {bmp, 0}})
        ASSERT_GT(VyrInsertPictureFile(w, name.c_str(), embed, 0, 1), 0) << name << " " << gLastMessageText;
    const std::vector<PictureSeen> want = PicturesOf(Record(w));
    ASSERT_EQ(want.size(), 4u);
    // The bitmap went in twice but its name is found once: the embedded copy does not carry it.
    EXPECT_EQ(std::count_if(want.begin(), want.end(), [&](const PictureSeen& p) { return p.link == bmp; }), 1);
    ResetLastMessage();
    const Bytes s = Native(w);
    // The linked picture is stored by its name alone; the size estimate holds what was written.
    EXPECT_NE(s.find(bmp), Bytes::npos);
    // The body is counted from behind the signature line and the two bytes that follow it; what
    // comes before is not part of the estimate.
    EXPECT_GE(NativeBodySize(Record(w)),
              static_cast<long long>(s.size() - s.find(NATIVE_SIGNATURE_LINE) - NATIVE_SIGNATURE_LEN - 2));
    HWND back = ReadBack(s);
    EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
    EXPECT_EQ(PicturesOf(Record(back)), want);
    for (const PictureSeen& p : PicturesOf(Record(back))) EXPECT_TRUE(p.drawable);
    // Saving what was read must give the same bytes, and a second round must change nothing
    // either, so repeated saves do not drift.
    const Bytes again = Native(back);
    EXPECT_EQ(FirstDifference(again, s), "same");
    EXPECT_EQ(FirstDifference(Native(ReadBack(again)), again), "same");

    // A link whose file went, or whose name is refused, becomes text of the default face and size.
    DeleteFileA(bmp.c_str());
    // The stream holds no bits for the link, so without the file three of the four pictures remain
    // and one character turns into text.
    HWND lost = ReadBack(s);
    EXPECT_EQ(PicturesOf(Record(lost)).size(), 3u);
    EXPECT_EQ(TextFormatsOfPictureChars(Record(lost)), 1);
    // The bitmap is put back, so the next result does not rest on its absence.
    WriteBytes(bmp, SmallBmp());
    int linked = 0;
    for (int col = 0; col < LineAt(Record(back), 0)->len; ++col)
        if (const FontEntry& f = Record(back)->fontTable[GetCharFormatId(Record(back), 0, col)]; f.linkFileName)
            linked = GetCharFormatId(Record(back), 0, col);
    ASSERT_GT(linked, 0);
    // Gives the link a name on a network share and saves it. Reading that stream must lose this
    // picture alone, just as with the deleted file.
    ASSERT_EQ(VyrPictLinkName(back, linked, 0, const_cast<char*>("\\\\server\\share\\PICT.BMP")), 1);
    HWND refused = ReadBack(Native(back));
    EXPECT_EQ(PicturesOf(Record(refused)).size(), 3u);
    EXPECT_EQ(TextFormatsOfPictureChars(Record(refused)), 1);
}

// Each case embeds one picture, overwrites one 32-bit field of its header in the saved stream and
// reads the result. The read itself must succeed, with the picture turned into text and the
// document still fit to save.
TEST_F(NativeObjects, PictureBitsThatBelieTheirHeadersBecomeText) {
    const std::string bmp = Dir() + "\\PICT.BMP", wmf = Dir() + "\\PICT.WMF", emf = Dir() + "\\PICT.EMF";
    WriteBytes(bmp, SmallBmp());
    WriteBytes(wmf, PlaceableWmf());
    WriteEmf(emf);
    // For the bitmap, the header is its info header, with the size at 0, the width at 4 and the
    // height at 8. Forty rows of 8 bytes would need 320 bytes where 16 are stored, and a header of
    // 120 bytes exceeds the 56 of the whole record. The metafile's length at 6 counts 16-bit
    // words, so 0x7FFF claims 65534 bytes.
    struct Case {
        const char* name;
        std::string file;
        Bytes header;  // found in the stream
        size_t at;     // the field poked, from the header's start
        uint32_t value;
    } cases[] = {
        {"DIB of no width", bmp, SmallBmp().substr(14, 16), 4, 0},
        {"DIB of more rows than bits", bmp, SmallBmp().substr(14, 16), 8, 40},
        {"DIB header longer than its record", bmp, SmallBmp().substr(14, 16), 0, 120},
        {"metafile longer than its bits", wmf, PlaceableWmf().substr(22, 6), 6, 0x7FFF},
        {"enhanced metafile longer than its bits", emf, " EMF", 8, 0x100000},  // nBytes, after the signature
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Fresh();
        InsertVyrText(w, "x", 1);
        ASSERT_GT(VyrInsertPictureFile(w, c.file.c_str(), 1, 0, 1), 0);
        Bytes s = Native(w);
        // The search for the header starts at the signature, so a chance match in the bytes before
        // it is not poked.
        const size_t body = s.find(NATIVE_SIGNATURE_LINE);
        const size_t at = s.find(c.header, body);
        ASSERT_NE(at, Bytes::npos);
        Put32(s, at + c.at, c.value);
        HWND back = ReadBack(s);
        EXPECT_TRUE(PicturesOf(Record(back)).empty());
        EXPECT_EQ(TextFormatsOfPictureChars(Record(back)), 1);
        // The fuzz driver keeps 603 bytes as the trailer when it cuts a body, so a longer save
        // holds more than a trailer.
        EXPECT_GT(Native(back).size(), 603u);
    }
}

// One document carries all these objects, so their tables are checked together after a single
// read. The tables are compared entry by entry first, which names the entry that differs; the byte
// comparison at the end covers the rest.
TEST_F(NativeObjects, TagsBookmarksStylesBulletsAndTablesComeBack) {
    HWND w = Fresh();
    InsertVyrText(w, "alpha beta gamma\r\n", 1);
    Sel(w, 0, 0, 0, 1);
    ASSERT_EQ(VyrSetBulletEx(w, 1, 0, 3, 0, NUMBER_UPPER_LETTERS, 0), 1);
    ASSERT_GE(VyrEditStyle(w, 1, "Listed", 1, STYLE_PARA, 0), 0);
    SetVyrColor(w, RGB(0, 128, 0), 0);
    VyrEditStyle(w, 0, nullptr, 0, 0, 0);
    ASSERT_EQ(VyrInsertBookmark(w, 0, 2, "MARK1"), 1);
    // Both tags sit on the same character, the "e" of "beta", so that a chain of more than one tag
    // has to come back.
    ASSERT_GT(VyrSetTag(w, 0, 7, "tagname", "second text", 42, 0), 0);
    ASSERT_GT(VyrSetTag(w, 0, 7, "another", "", 7, 0), 0);
    SetVyrCursorPos(w, 1, 0, 0);
    ASSERT_EQ(VyrCreateTable(w, 2, 3, 0), 1);
    InsertVyrText(w, "cell text", 1);
    InstanceRecord* a = Record(w);
    ResetLastMessage();
    const Bytes s = Native(w);
    HWND back = ReadBack(s);
    InstanceRecord* b = Record(back);
    EXPECT_EQ(gLastMessageId, 0) << gLastMessageText;
    EXPECT_EQ(Describe(b), Describe(a));
    // Rows and cells as stored, but for the fields the layout makes again.
    ASSERT_EQ(b->rowCount, a->rowCount);
    ASSERT_EQ(b->cellCount, a->cellCount);
    // A 2 x 3 table brings six cells. The lower bounds here and below make sure the loops compare
    // real entries and do not pass on empty tables.
    EXPECT_GE(a->cellCount, 7);
    for (int i = 0; i < a->rowCount; ++i) {
        // Copies are cleared, not the controls' own rows, since both documents are used again
        // further down.
        RowRecord x = a->rowTable[i], y = b->rowTable[i];
        x.height = y.height = x.leftPx = y.leftPx = x.firstFrame = y.firstFrame = x.lastFrame = y.lastFrame = 0;
        EXPECT_EQ(DifferingWords(&x, &y, sizeof x), "") << "row " << i;
    }
    for (int i = 0; i < a->cellCount; ++i)
        EXPECT_EQ(DifferingWords(&a->cellTable[i], &b->cellTable[i], sizeof(CellRecord)), "") << "cell " << i;
    ASSERT_EQ(b->styleCount, a->styleCount);
    EXPECT_GE(a->styleCount, 3);
    for (int i = 0; i < a->styleCount; ++i)
        EXPECT_EQ(DifferingWords(&a->styleTable[i], &b->styleTable[i], sizeof(StyleEntry)), "") << "style " << i;
    ASSERT_EQ(b->bulletCount, a->bulletCount);
    EXPECT_GE(a->bulletCount, 2);
    for (int i = 0; i < a->bulletCount; ++i)
        EXPECT_EQ(memcmp(&a->bulletTable[i], &b->bulletTable[i], sizeof(BulletEntry)), 0) << "bullet " << i;
    // Tags with their chains, texts and values, on the same characters.
    ASSERT_EQ(b->tagCount, a->tagCount);
    // The counts were asserted equal just above, so the index is valid in both tables.
    for (int i = 0; i < a->tagCount; ++i) {
        const TagEntry &x = a->tagTable[i], &y = b->tagTable[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(y.inUse, x.inUse);
        EXPECT_EQ(y.type, x.type);
        EXPECT_EQ(y.auxValue, x.auxValue);
        EXPECT_EQ(y.next, x.next);
        // Null and empty count as the same text here; EXPECT_STREQ alone would tell them apart.
        EXPECT_STREQ(y.name ? y.name : "", x.name ? x.name : "");
        EXPECT_STREQ(y.auxText ? y.auxText : "", x.auxText ? x.auxText : "");
    }
    for (int line = 0; line < a->totalLines; ++line) {
        const LineRecord *x = LineAt(a, line), *y = LineAt(b, line);
        // A line may have no tag ids at all. Both must agree on that before the arrays are
        // compared, or memcmp would be given a null pointer.
        ASSERT_EQ(!!x->ctid, !!y->ctid) << "line " << line;
        if (x->ctid) {
            EXPECT_EQ(memcmp(x->ctid, y->ctid, sizeof(uint16_t) * size_t(x->len)), 0) << "line " << line;
        }
    }
    char name[300] = "", text[300] = "";
    int number = 0;
    EXPECT_GT(VyrGetTag(back, 0, 7, name, text, &number, nullptr), 0);
    EXPECT_EQ(VyrPosBookmark(back, "MARK1", 0), 1);
    const Bytes again = Native(back);
    EXPECT_EQ(FirstDifference(again, s), "same");
}

// Pokes the window style in the stream of an inserted button, then checks both the window the read
// creates and the style that a new save writes.
TEST_F(NativeObjects, StoredControlsComeBackAsHiddenChildren) {
    HWND w = Fresh();
    InsertVyrText(w, "control: ", 1);
    ASSERT_GT(VyrInsertControl(w, "BUTTON", WS_CHILD, 1440, 720, 0, 77, 1), 0) << gLastMessageText;
    Bytes s = Native(w);
    const size_t at = s.find("BUTTON", s.find(NATIVE_SIGNATURE_LINE));
    ASSERT_NE(at, Bytes::npos);
    // A style that would make a visible, framed pop-up window of it.
    const uint32_t stored = WS_POPUP | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_TABSTOP | WS_BORDER;
    // The style lies 60 bytes after the start of the class name; the check of the second save
    // reads the same place.
    Put32(s, at + 60, stored);
    HWND back = ReadBack(s);
    InstanceRecord* r = Record(back);
    HWND control = nullptr;
    // Ids start at 1 and entries not in use are passed over. The document holds one control, so
    // the match is the button.
    for (int id = 1; id < r->totalFonts; ++id)
        if (r->fontTable[id].inUse && r->fontTable[id].pictKind == PICT_CONTROL) control = r->fontTable[id].hControl;
    ASSERT_NE(control, nullptr);
    const DWORD style = DWORD(GetWindowLongA(control, GWL_STYLE));
    // Whether it is shown is the painter's: it shows a control once it draws it.
    EXPECT_EQ(style & (WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_TABSTOP), 0u) << std::hex << style;
    // Of the poked bits only the border survives. The child and clipping bits were not in the
    // poked value, so their presence shows that the read adds them.
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER), DWORD(WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER));
    const Bytes again = Native(back);
    uint32_t written;
    memcpy(&written, &again[again.find("BUTTON", again.find(NATIVE_SIGNATURE_LINE)) + 60], 4);
    // Compares the whole value, so the visible bit must be missing from the stream even if the
    // window has been shown by then.
    EXPECT_EQ(written, DWORD(WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER)) << std::hex << written;
}

// Reads the same document without and with a text frame into page mode controls; only the frame
// must switch the display of headers and footers on.
TEST_F(NativeObjects, TextFramesInPageModeShowTheHeadersAfterARead) {
    CreateParams p = ChildParams();
    p.printView = p.pageMode = 1;
    // Fresh makes its windows without page mode, so this test makes its own and adds them to
    // windows_ for TearDown to close.
    auto make = [&] {
        HWND w = Create(p);
        EXPECT_NE(w, nullptr);
        windows_.push_back(w);
        return w;
    };
    HWND w = make();
    InsertVyrText(w, "body text\r\nmore", 1);
    // Saved before the frame goes in, so the two streams come from one document that differs by
    // the frame and its text.
    const Bytes plain = Native(w);
    ASSERT_GT(VyrInsertParaFrame(w, 0, 0, 2160, 2160, 1), 0);
    InsertVyrText(w, "in the frame", 1);
    const Bytes framed = Native(w);
    struct Case {
        const char* name;
        const Bytes& stream;
        bool headers;
    } cases[] = {{"no frame", plain, false}, {"a text frame", framed, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver itself, without the repaint of the export that follows it.
        HWND back = make();
        InstanceRecord* r = Record(back);
        HGLOBAL h = NewBlock(c.stream);
        // The old document is reset before the block is handed over through the record's buffer
        // fields, from which VyrRead takes its input.
        ResetDocument(r);
        r->bufferHandle = h;
        r->bufferLength = int(c.stream.size());
        ASSERT_EQ(VyrRead(r, r->fileName), 1);
        // The fields are cleared before the block is freed, so the record never holds a dead
        // handle.
        r->bufferHandle = nullptr;
        r->bufferLength = 0;
        GlobalFree(h);
        EXPECT_EQ(r->showHdrFtr, c.headers ? 1 : 0);
        // A document just read counts as unchanged.
        EXPECT_EQ(r->modifyCount, 0);
        if (!c.headers) {
            EXPECT_EQ(r->curLine, 0);
            continue;
        }
        // The cursor starts in the first header's text, not on its delimiter line.
        const LineRecord* rl = LineAt(r, r->curLine);
        EXPECT_TRUE(LineParaFormat(r, r->curLine).flags & PFLAG_HEADER) << LinesOf(r);
        // A delimiter line is one holding nothing but a header character, so both the length and
        // the character are tested.
        EXPECT_FALSE(rl->len == 1 && (uint8_t(rl->text[0]) == CHAR_HEADER || uint8_t(rl->text[0]) == CHAR_FIRST_HEADER));
    }
}
