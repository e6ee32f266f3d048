// The picture-bearing RTF destinations: \pict pictures (metafiles, bitmaps,
// JPEG, embedded controls), \object OLE objects with their result picture,
// and \shpinst shapes with their position and linked picture.  Every size the
// data declares is checked against what the input can still hold before a
// block is allocated for it.

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "foundation/string_utils.h"
#include "interchange/rtf/rtf_reader.h"
#include "layout/layout.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"

namespace {

// Turns picture, object and shape groups of an RTF token stream into picture entries, frames and
// OLE data. The object and shape readers run the picture reader for a nested picture, which fills
// a PictureInfo from hex digits and sends it on as an action. They share the reader state:
// lastPictId tells an outer reader whether a picture exists, flags carry the shape context, and
// depth tells a reader that its group has closed. Memory has one owner at a time, so handles are
// nulled where they are handed over. A nonzero result ends the reading in the callers too.
constexpr int OBJ_DATA_START = 16384;
constexpr int JPEG_DATA_START = 8192;
constexpr int CONTROL_INFO_BYTES = int(sizeof(ControlInfo));

bool IsWord(const RtfReadState* state, const char* name) {
    return state->isControlWord && strcmp(state->word, name) == 0;
}

bool IsText(const RtfReadState* state) {
    return !state->isControlWord && !state->isGroupBegin && !state->isGroupEnd;
}

// Bytes of input not read yet, pushed-back characters included, counted up
// to wanted: an upper bound for what hexadecimal data can still bring.  Input
// that ends at its NUL is measured no further than asked, so that many
// pictures cost no more than their own data.
int64_t UnreadInput(const RtfReadState* state, int64_t wanted) {
    // Pushed-back characters are read again before anything else, so they count as unread whatever
    // the source is.
    int64_t pending = state->pushCount;
    if (state->fileHandle == -1 || !state->hFile) {
        if (!state->data) return pending;
        // A negative dataLength marks memory input of unknown length that ends at its NUL; a known
        // length needs no scan.
        if (state->dataLength >= 0) return pending + (state->dataLength > state->dataPos ? state->dataLength - state->dataPos : 0);
        const int64_t limit = wanted > pending ? wanted - pending : 0;
        return pending + int64_t(strnlen(reinterpret_cast<const char*>(state->data) + state->dataPos,
                                         size_t(limit < INT_MAX ? limit : INT_MAX)));
    }
    // The file position stands behind the buffer, so unread buffered characters are added to the
    // rest of the file. With a file of 10000 bytes, a position of 4096 and 96 characters still
    // buffered, 96 + 5904 = 6000 are unread.
    LARGE_INTEGER size{}, pos{}, zero{};
    // When the file cannot be measured, the pushed-back characters alone are counted, so a
    // declared size is refused rather than believed.
    if (!GetFileSizeEx(state->hFile, &size) || !SetFilePointerEx(state->hFile, zero, &pos, FILE_CURRENT)) return pending;
    int64_t buffered = state->fileBufCount > state->fileBufPos ? state->fileBufCount - state->fileBufPos : 0;
    return pending + buffered + (size.QuadPart > pos.QuadPart ? size.QuadPart - pos.QuadPart : 0);
}

// Decoded bytes the unread input can still hold (two digits a byte), at most wanted.
int64_t HexBytesLeft(const RtfReadState* state, int64_t wanted) {
    if (wanted <= 0) return 0;
    // Asks for twice the wanted bytes because each takes two digits; the test keeps the doubling
    // from overflowing. With 80 bytes wanted and 100 characters unread, 160 are asked for, 100 are
    // found and 50 is returned.
    int64_t left = UnreadInput(state, wanted < INT64_MAX / 2 ? wanted * 2 : INT64_MAX) / 2;
    return left < wanted ? left : wanted;
}

// The input can still hold count bytes of data.
bool InputHolds(const RtfReadState* state, int64_t count) { return count <= 0 || HexBytesLeft(state, count) >= count; }

// Reads up to count bytes of hexadecimal data; the character that ends the
// data stays unread.  The number of bytes read.
int64_t ReadHex(InstanceRecord* rec, RtfReadState* state, uint8_t* out, int64_t count) {
    // Stops at the first failed pair or at count, whichever comes first. The check of count stands
    // first, so a full buffer takes no further digits from the input.
    int64_t n = 0;
    while (n < count && GetRtfHexByte(rec, state)) out[n++] = state->curChar;
    return n;
}

// The rest of a block read from hex data; a shortfall is zero-filled.
void ReadHexFilled(InstanceRecord* rec, RtfReadState* state, uint8_t* out, int64_t count) {
    // The fill matters when picture data is cut short: the handle made from the block sees zeros
    // in the missing part, and the picture is still kept.
    int64_t got = ReadHex(rec, state, out, count);
    if (got < count) memset(out + got, 0, size_t(count - got));
}

// Allocates one byte more than asked, so a request for 0 bytes still gives a real block. The upper
// limit leaves room for that byte and lets callers store the size in an int.
HGLOBAL NewBlock(int64_t bytes) {
    if (bytes < 0 || bytes > INT_MAX - 16) return nullptr;
    return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(bytes) + 1);
}

// A locked block that unlocks itself.
class Locked {
public:
    // A null block or a failed lock both leave get() null, so callers have one test to make.
    // Ownership stays with the caller, because the destructor unlocks and does not free.
    explicit Locked(HGLOBAL block) : block_(block), bytes_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~Locked() {
        if (bytes_) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    uint8_t* get() const { return bytes_; }

private:
    HGLOBAL block_;
    uint8_t* bytes_;
};

// Sets each handle to null after freeing it, so a second call on the same info does nothing.
// ReadRtfPicture relies on this: it may call here after failed data and again at its end.
void FreePictureHandles(PictureInfo* info) {
    if (info->hMeta) DeleteMetaFile(info->hMeta);
    if (info->hEnhMeta) DeleteEnhMetaFile(info->hEnhMeta);
    if (info->hInfo) GlobalFree(info->hInfo);
    if (info->hImage) GlobalFree(info->hImage);
    info->hMeta = nullptr;
    info->hEnhMeta = nullptr;
    info->hInfo = info->hImage = nullptr;
}

// A header read from hex data: false when the data ends before it is whole.
bool ReadHeader(InstanceRecord* rec, RtfReadState* state, uint8_t* out, int bytes) {
    return ReadHex(rec, state, out, bytes) == bytes;
}

// Reads the header first because it declares the size of the whole metafile, header included. The
// block is then allocated once at that size, and the header already taken from the input is copied
// to its front.
bool ReadWmf(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    uint8_t header[WMF_HEADER_BYTES];
    int64_t total = ReadHeader(rec, state, header, WMF_HEADER_BYTES) ? WmfDeclaredBytes(header) : -1;
    // The header bytes are already read, so the input is asked for the remainder alone. A header
    // that was cut short arrives here as -1 and takes the same error path.
    if (total < 0 || !InputHolds(state, total - WMF_HEADER_BYTES)) return ReportError(rec, MSG_METAFILE_DC_ERROR, "ReadRtfPicture");
    HGLOBAL block = NewBlock(total);
    if (!block) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture");
    {
        // The inner scope unlocks the block before it is turned into a metafile below.
        Locked bits(block);
        if (!bits.get()) {
            // Freeing inside the scope is possible here because the lock failed, so the destructor
            // of bits has nothing to unlock.
            GlobalFree(block);
            return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture");
        }
        memcpy(bits.get(), header, WMF_HEADER_BYTES);
        ReadHexFilled(rec, state, bits.get() + WMF_HEADER_BYTES, total - WMF_HEADER_BYTES);
    }
    info->hMeta = HandleToMetafile(rec, block);
    if (!info->hMeta) {
        // After a failed conversion the block still belongs to this function.
        GlobalFree(block);
        return ReportError(rec, MSG_METAFILE_DC_ERROR, "ReadRtfPicture");
    }
    return true;
}

// Works in the same steps as ReadWmf, with the size taken from the enhanced metafile header and
// the result stored in hEnhMeta.
bool ReadEmf(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    uint8_t header[EMF_HEADER_READ];
    int64_t total = ReadHeader(rec, state, header, EMF_HEADER_READ) ? EmfDeclaredBytes(header) : -1;
    if (total < 0 || !InputHolds(state, total - EMF_HEADER_READ)) return ReportError(rec, MSG_METAFILE_DC_ERROR, "ReadRtfPicture");
    HGLOBAL block = NewBlock(total);
    if (!block) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture");
    {
        Locked bits(block);
        if (!bits.get()) {
            GlobalFree(block);
            return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture");
        }
        memcpy(bits.get(), header, EMF_HEADER_READ);
        ReadHexFilled(rec, state, bits.get() + EMF_HEADER_READ, total - EMF_HEADER_READ);
    }
    info->hEnhMeta = HandleToEnhMetafile(rec, block);
    if (!info->hEnhMeta) {
        GlobalFree(block);
        return ReportError(rec, MSG_METAFILE_DC_ERROR, "ReadRtfPicture");
    }
    return true;
}

// Splits the data into two blocks: the header with its masks and colours in hInfo, the pixels in
// hImage. A bad header or too little input returns false without a reported error, and the picture
// is dropped.
bool ReadDib(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    uint8_t header[DIB_HEADER_MAX];
    DibLayout layout;
    if (!ReadHeader(rec, state, header, DIB_HEADER_MIN) || !CheckDibHeader(header, &layout)) return false;
    // What must still come: infoBytes counts the DIB_HEADER_MIN bytes already read, so they are
    // taken off before the image is added. The sum is made in 64 bits.
    int64_t rest = int64_t(layout.infoBytes) - DIB_HEADER_MIN + layout.imageBytes;
    if (!InputHolds(state, rest)) return false;
    HGLOBAL infoBlock = NewBlock(layout.infoBytes);
    if (!infoBlock) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hInfo)");
    HGLOBAL imageBlock = NewBlock(layout.imageBytes);
    if (!imageBlock) {
        GlobalFree(infoBlock);
        return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hImage)");
    }
    bool ok = false;
    {
        Locked infoBits(infoBlock), imageBits(imageBlock);
        if (infoBits.get() && imageBits.get()) {
            memcpy(infoBits.get(), header, DIB_HEADER_MIN);
            // The header's own longer form, its masks and colours, then the bits.
            ok = ReadHex(rec, state, infoBits.get() + DIB_HEADER_MIN, layout.infoBytes - DIB_HEADER_MIN) ==
                 layout.infoBytes - DIB_HEADER_MIN;
            // The info part must be complete, since the pixels cannot be interpreted without it.
            // Pixels may fall short and are then filled with zeros.
            if (ok) ReadHexFilled(rec, state, imageBits.get(), layout.imageBytes);
        }
    }
    if (!ok) {
        GlobalFree(infoBlock);
        GlobalFree(imageBlock);
        return false;
    }
    info->hInfo = infoBlock;
    info->hImage = imageBlock;
    info->infoSize = layout.infoBytes;
    // The cast loses nothing: NewBlock has already refused sizes above INT_MAX - 16.
    info->imageSize = int(layout.imageBytes);
    return true;
}

// Takes the blocks of a DIB entry made by a converter into the PictureInfo
// and lets the entry go.
void TakeDibEntry(InstanceRecord* rec, int id, PictureInfo* info) {
    FontEntry& e = rec->fontTable[id];
    // The kind changes as well, so a device-dependent bitmap or a JPEG goes on as a DIB through
    // Placeable and InitRtfPicture.
    info->kind = PICT_DIB;
    info->hInfo = e.hInfo;
    info->hImage = e.hImage;
    info->infoSize = e.infoSize;
    info->imageSize = e.imageSize;
    // The size found by the converter replaces the one from the picture words; without a positive
    // value the declared size stays.
    if (e.origWidth > 0) info->picW = e.origWidth;
    if (e.origHeight > 0) info->picH = e.origHeight;
    // Must come before the release: the blocks now belong to info, and an entry that still named
    // them could take them along when it is let go.
    e.hInfo = e.hImage = nullptr;
    ReleaseFontEntry(rec, id);
}

// Goes through GDI: the hex rows become a bitmap, Bitmap2DIB makes a font table entry of it, and
// TakeDibEntry moves the blocks of that entry into info.
bool ReadDdb(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    if (!CheckDdbParams(info->picW, info->picH, info->planes, info->bitsPerPixel, info->widthBytes) ||
        !InputHolds(state, int64_t(info->widthBytes) * info->picH))
        return ReportError(rec, MSG_BITMAP_CREATE_ERROR, "ReadRtfPicture(hBM)");
    const int64_t bytes = int64_t(info->widthBytes) * info->picH;
    // The row length CreateBitmap expects, which can be smaller than the widthBytes declared in
    // the data. With a stride of 4 and widthBytes of 6, row 1 moves from offset 6 to 4 and row 2
    // from 12 to 8. Going upwards, no row is overwritten before it has been moved.
    const int stride = DdbStride(info->picW, info->bitsPerPixel);
    HGLOBAL block = NewBlock(bytes);
    if (!block) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hImage)");
    HBITMAP bitmap = nullptr;
    {
        Locked bits(block);
        if (bits.get()) {
            ReadHexFilled(rec, state, bits.get(), bytes);
            // The bitmap takes rows of its own stride: longer rows are packed.
            if (info->widthBytes != stride)
                for (int row = 1; row < info->picH; ++row)
                    memmove(bits.get() + int64_t(row) * stride, bits.get() + int64_t(row) * info->widthBytes, size_t(stride));
            bitmap = TrackGdi(CreateBitmap(info->picW, info->picH, UINT(info->planes), UINT(info->bitsPerPixel), bits.get()));
        }
    }
    // CreateBitmap has copied the bits by now, so the block can go whether or not a bitmap was
    // made.
    GlobalFree(block);
    if (!bitmap) return ReportError(rec, MSG_BITMAP_CREATE_ERROR, "ReadRtfPicture(hBM)");
    int id = Bitmap2DIB(rec, bitmap);
    DeleteGdi(bitmap);
    if (id < 0) return ReportError(rec, MSG_BITMAP_CREATE_ERROR, "ReadRtfPicture(pict)");
    TakeDibEntry(rec, id, info);
    return true;
}

// JPEG data declares no size, so the block grows while digits keep coming. The finished data is
// converted to a DIB, split by ExtractDIB into a table entry and taken over from there.
bool ReadJpeg(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    // The data grows geometrically, never past what the input can hold.
    int64_t capacity = HexBytesLeft(state, JPEG_DATA_START) + 1;
    HGLOBAL block = NewBlock(capacity);
    if (!block) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hImage)");
    int64_t size = 0;
    for (;;) {
        int64_t got;
        {
            Locked bits(block);
            if (!bits.get()) break;
            got = ReadHex(rec, state, bits.get() + size, capacity - size);
        }
        size += got;
        // Room left in the block means the digits have ended. The extra byte in the first capacity
        // helps here: with input for 100 bytes the capacity is 101, the read stops at 100 and no
        // growth is tried.
        if (size < capacity) break;
        // Asking for at most the present capacity limits growth to doubling: 8193 becomes 16386 if
        // the input can hold that much, and less near its end.
        int64_t more = HexBytesLeft(state, capacity);
        if (more == 0) break;
        int64_t grown = capacity + more;
        HGLOBAL bigger = grown > INT_MAX - 16 ? nullptr : GlobalReAlloc(block, SIZE_T(grown) + 1, GMEM_MOVEABLE);
        // A failed GlobalReAlloc leaves the old block valid, so it has to be freed here.
        if (!bigger) {
            GlobalFree(block);
            return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hImage)");
        }
        block = bigger;
        capacity = grown;
    }
    HGLOBAL dib = nullptr;
    // A failed lock in the loop also arrives here, with the bytes read so far. No bytes at all
    // count as failure before the converter is called.
    bool ok = size > 0 && Jpg2Bmp(rec, 2, nullptr, block, int(size), &dib, 1) && dib;
    GlobalFree(block);
    if (!ok) return false;
    int id = ExtractDIB(rec, dib);
    GlobalFree(dib);
    if (id < 0) return false;
    TakeDibEntry(rec, id, info);
    return true;
}

bool ReadControl(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    ControlInfo control;
    // The hex data is a memory image of ControlInfo, so a change to the size or field order of
    // that structure changes which documents can be read.
    auto* bytes = reinterpret_cast<uint8_t*>(&control);
    if (ReadHex(rec, state, bytes, CONTROL_INFO_BYTES) != CONTROL_INFO_BYTES) return false;
    // Exactly the record: more data is no control this reader knows.
    if (GetRtfHexByte(rec, state)) return false;
    // The class name comes from the document, so it must end within its own array and must not be
    // empty before it is used as a string.
    if (!memchr(control.className, 0, sizeof control.className) || !control.className[0]) return false;
    // The style from the document is replaced by the result of ControlWindowStyle before the
    // record is copied, so the stored block never holds the raw value.
    control.style = ControlWindowStyle(control.style);
    HGLOBAL block = NewBlock(CONTROL_INFO_BYTES);
    if (!block) return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hInfo)");
    {
        Locked to(block);
        if (!to.get()) {
            GlobalFree(block);
            return ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfPicture(hInfo)");
        }
        memcpy(to.get(), &control, sizeof control);
    }
    info->hInfo = block;
    info->infoSize = CONTROL_INFO_BYTES;
    return true;
}

// Needs the kind set by an earlier control word. A picture that named no kind, or \pngblip alone,
// which sets a flag and no kind, ends in the default case and is dropped.
bool ReadPictureData(InstanceRecord* rec, RtfReadState* state, PictureInfo* info) {
    switch (info->kind) {
        case PICT_METAFILE:
        case PICT_METAFILE_ISO: return ReadWmf(rec, state, info);
        case PICT_EMF: return ReadEmf(rec, state, info);
        case PICT_DIB: return ReadDib(rec, state, info);
        case PICT_DDB: return ReadDdb(rec, state, info);
        case PICT_JPEG: return ReadJpeg(rec, state, info);
        case PICT_CONTROL: return ReadControl(rec, state, info);
        default: return false;
    }
}

// PICT_DDB and PICT_JPEG are absent because their readers have turned them into PICT_DIB by now. A
// picture without a goal width or height is not placed.
bool Placeable(const PictureInfo& info) {
    switch (info.kind) {
        case PICT_DIB:
        case PICT_METAFILE:
        case PICT_CONTROL:
        case PICT_METAFILE_ISO:
        case PICT_EMF: return info.goalW != 0 && info.goalH != 0;
        default: return false;
    }
}

// A nested reader: the limit of active readers makes it a skipped group.
int ReadNestedPicture(InstanceRecord* rec, RtfReadState* state) {
    // Each successful EnterRtfReader is paired with the LeaveRtfReader below, whatever the picture
    // reader returns. A refused entry has nothing to leave.
    if (!EnterRtfReader(state)) return SkipRtfGroup(rec, state);
    int result = ReadRtfPicture(rec, state);
    LeaveRtfReader(state);
    return result;
}

// Text tokens of the current group, cut at RTF_LINE_MAX characters.
void AppendGroupText(RtfReadState* state, char* out, int* len) {
    // The caller keeps len across calls, so text split over several tokens is joined. out must
    // have room for RTF_LINE_MAX characters and the closing NUL, which is written even when
    // nothing more fits.
    int add = state->wordLen;
    if (add > RTF_LINE_MAX - *len) add = RTF_LINE_MAX - *len;
    if (add > 0) {
        memcpy(out + *len, state->word, size_t(add));
        *len += add;
    }
    out[*len] = 0;
}

// Tells whether the object or shape being read has its picture yet. Both readers set lastPictId to
// -1 at their start, so a picture placed before them is not mistaken for theirs.
bool PictureMade(InstanceRecord* rec, const RtfReadState* state) {
    const FontEntry* e = state->lastPictId > 0 ? FontAt(rec, state->lastPictId) : nullptr;
    return e && e->inUse && (e->style & CSTYLE_PICTURE);
}

// 2540 hundredths of a millimetre make one inch: 5080 at 96 dots per inch gives 5080 * 96 / 2540 =
// 192 pixels.
int64_t Pixels(int64_t hundredthsMm, int res) { return hundredthsMm * res / 2540; }

// Takes the locked pointer ReadRtfHexData returned and gets the handle back from it. A null
// pointer is allowed, so error paths can call this before any data was read.
void FreeHexData(uint8_t* data) {
    if (!data) return;
    HGLOBAL block = GlobalHandle(data);
    GlobalUnlock(block);
    GlobalFree(block);
}

}  // namespace

int ReadRtfPicture(InstanceRecord* rec, RtfReadState* state) {
    // The depth of the picture's own group. A closing brace has already lowered state->depth when
    // it is reported, so a depth below this value means the picture has ended.
    const int pictDepth = state->depth;
    PictureInfo info{};
    info.kind = PICT_NONE;
    info.formFieldKind = -1;
    bool dataTaken = false, dataOk = false;
    for (;;) {
        if (!GetRtfWord(rec, state)) {
            FreePictureHandles(&info);
            return RTF_ERR_EOF;
        }
        if (state->isGroupEnd) {
            if (state->depth < pictDepth) break;
            continue;
        }
        // Once the data has been taken or refused, the rest of the group is passed over up to its
        // closing brace, so the caller goes on right behind the picture.
        if (state->isGroupBegin || dataTaken) continue;
        if (state->isControlWord) {
            const char* w = state->word;
            const int n = state->param;
            // The kind words may come in any order with the size words; the last kind named before
            // the data counts.
            if (strcmp(w, "wmetafile") == 0) info.kind = n == 7 ? PICT_METAFILE_ISO : PICT_METAFILE;
            else if (strcmp(w, "emfblip") == 0) info.kind = PICT_EMF;
            else if (strcmp(w, "dibitmap") == 0) info.kind = PICT_DIB;
            else if (strcmp(w, "wbitmap") == 0) info.kind = PICT_DDB;
            else if (strcmp(w, "jpegblip") == 0) info.kind = PICT_JPEG;
            else if (strcmp(w, "pngblip") == 0) state->flags2 |= RTFF2_PNG;
            else if (strcmp(w, "zxctl") == 0) info.kind = PICT_CONTROL;
            else if (strcmp(w, "picw") == 0) info.picW = n;
            else if (strcmp(w, "pich") == 0) info.picH = n;
            else if (strcmp(w, "picwgoal") == 0) info.goalW = ClampRtfTwips(n);
            else if (strcmp(w, "pichgoal") == 0) info.goalH = ClampRtfTwips(n);
            else if (strcmp(w, "picscalex") == 0) info.scaleX = n;
            else if (strcmp(w, "picscaley") == 0) info.scaleY = n;
            else if (strcmp(w, "wbmbitspixel") == 0) info.bitsPerPixel = n;
            else if (strcmp(w, "wbmplanes") == 0) info.planes = n;
            else if (strcmp(w, "wbmwidthbytes") == 0) info.widthBytes = n;
            else if (strcmp(w, "zxpicalign") == 0) info.vertAlign = n >= 0 && n <= 2 ? n : 0;
            else if (strcmp(w, "bin") == 0) dataTaken = true;  // raw bytes (already passed over) are not read
            else if (state->isStarred && state->depth > pictDepth && SkipRtfGroup(rec, state)) {
                FreePictureHandles(&info);
                return RTF_ERR_EOF;
            }
            continue;
        }
        // Only text of the picture's own group is its data: names in property groups are not.
        if (state->wordLen <= 0 || state->depth != pictDepth) continue;
        // The first text starts the data: it is read again as hexadecimal pairs.
        dataTaken = true;
        bool pushed = true;
        // Pushed back from last to first, so the characters come out in their old order: for "0A1"
        // the pushes are 1, A, 0 and the next reads give 0, A, 1.
        for (int i = state->wordLen - 1; i >= 0 && pushed; --i) {
            state->curChar = uint8_t(state->word[i]);
            pushed = PushRtfChar(rec, state) != 0;
        }
        dataOk = pushed && ReadPictureData(rec, state, &info);
        if (!dataOk) FreePictureHandles(&info);
    }
    if (dataOk && Placeable(info)) {
        // The receiver gets a pointer to info and nulls the handles it takes over, as
        // InitRtfPicture does. The release below then frees what is left.
        SendRtfAction(rec, RTF_ACTION_PICTURE, TopRtfGroup(state), &info);
        state->flags &= ~RTFF_SHAPE_PICT;
    }
    // What no entry took (a dropped picture, or no slot for it) is released here.
    FreePictureHandles(&info);
    return 0;
}

// Fills the table entry pictId from a picture that has been read. A 0 for a missing entry leaves
// the handles with the caller; a 0 after a failed control window comes when the entry already owns
// them.
int InitRtfPicture(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId) {
    FontEntry* found = FontAt(rec, pictId);
    if (!found) return 0;
    FontEntry& e = *found;
    e.inUse = 1;
    e.pictKind = info->kind;
    e.oleType = 0;
    e.hMeta = info->hMeta;
    e.hEnhMeta = info->hEnhMeta;
    e.imageSize = info->imageSize;
    e.infoSize = info->infoSize;
    e.hImage = info->hImage;
    e.hInfo = info->hInfo;
    // The entry owns the handles from here on, also when it cannot be filled.
    info->hMeta = nullptr;
    info->hEnhMeta = nullptr;
    info->hInfo = info->hImage = nullptr;
    e.style = group->charStyle | CSTYLE_PICTURE;
    e.charAuxId = group->charAuxId;
    e.vertAlign = info->vertAlign;
    // Subscript text gives the picture alignment 1, unless the document named an alignment of its
    // own.
    if (e.vertAlign == 0 && (group->charStyle & CSTYLE_SUBSCRIPT)) e.vertAlign = 1;

    // A scale of 0 means none was given and leaves the goal size alone. A goalW of 2880 with
    // scaleX 50 becomes 1440, which is 72 points and, at 96 dots per inch, 96 pixels. The products
    // are made in 64 bits and saturated.
    if (info->scaleY) info->goalH = SaturateRtfInt(static_cast<long long>(info->goalH) * info->scaleY / 100);
    if (info->scaleX) info->goalW = SaturateRtfInt(static_cast<long long>(info->goalW) * info->scaleX / 100);
    e.pictHeight = info->goalH / 20;
    e.pictWidth = info->goalW / 20;
    const int heightPix = SaturateRtfInt(static_cast<long long>(e.pictHeight) * rec->resY / 72);
    const int widthPix = SaturateRtfInt(static_cast<long long>(e.pictWidth) * rec->resX / 72);

    switch (info->kind) {
        case PICT_DIB:
            DIB2Bitmap(rec, rec->hdcWindow, pictId);
            SetPictCharMetrics(rec, pictId, heightPix, widthPix, 1);
            break;
        case PICT_CONTROL:
            if (!CreateControlWindow(rec, pictId)) return 0;
            break;
        case PICT_FORM_FIELD:
            e.fieldId = info->formFieldKind;
            if (!CreateControlWindow(rec, pictId)) return 0;
            break;
        case PICT_METAFILE_ISO:
            // This kind keeps picW and picH as they were declared, while the two kinds below
            // convert theirs from hundredths of a millimetre to pixels.
            e.origWidth = info->picW;
            e.origHeight = info->picH;
            SetPictCharMetrics(rec, pictId, heightPix, widthPix, 1);
            break;
        case PICT_METAFILE:
        case PICT_EMF:
            e.origWidth = SaturateRtfInt(Pixels(info->picW, rec->resX));
            e.origHeight = SaturateRtfInt(Pixels(info->picH, rec->resY));
            SetPictCharMetrics(rec, pictId, heightPix, widthPix, 1);
            break;
        default: break;
    }
    // Comes after the switch because the screen metrics of the entry are set there.
    ScaleFontToPrinter(rec, pictId);
    return 1;
}

int InsertRtfAnimPict(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId) {
    RtfReadState* state = group->state;
    const int head = state ? state->lastPictId : -1;
    const FontEntry* h = head > 0 ? FontAt(rec, head) : nullptr;
    // The animation hangs on the last picture read, which must be a live picture entry other than
    // the new one; otherwise the chain would point to itself. The test stands before
    // InitRtfPicture, so a refusal leaves the handles with the caller.
    if (!h || !h->inUse || !(h->style & CSTYLE_PICTURE) || head == pictId) return 0;
    if (!InitRtfPicture(rec, group, info, pictId)) return 0;
    AddAnimPict(rec, head, pictId, group->animDelay);
    return 1;
}

// Gives a picture its own paragraph frame, placed by the shape values of the group. Entry and
// frame refer to each other through frameIndex and pictId, so the two must be changed together.
int CreateRtfPictFrame(InstanceRecord* rec, RtfGroup* group, int pictId) {
    FontEntry* e = FontAt(rec, pictId);
    if (!e) return 0;
    int frame = GetParaFrameSlot(rec);
    // Leaves before the entry is touched, so a failure does not leave it pointing to a missing
    // frame.
    if (frame < 0) return 0;
    ParaFrame& f = rec->paraFrameTable[frame];
    memset(&f, 0, sizeof f);
    f.inUse = 1;
    f.textDistance = 180;
    f.margin = 0;
    e->frameIndex = frame;
    e->frameType = group->shapeAlign == 1024 ? 1 : group->shapeAlign == 2 ? 2 : 3;
    // The bits are those ReadRtfShape sets for \shpbxpage, \shpbypage and \shpbymargin. An
    // explicit reference of this sort overrides the left or right alignment chosen above.
    if (group->shapeFlags & (0x1 | 0x20 | 0x40)) e->frameType = 3;
    f.pictId = pictId;
    // Points back to twips, 20 to the point: a picture 72 points wide gets a frame of 1440.
    f.width = ClampRtfTwips(static_cast<long long>(e->pictWidth) * 20 + 2 * f.margin);
    f.height = f.minHeight = ClampRtfTwips(static_cast<long long>(e->pictHeight) * 20 + 2 * f.margin);
    uint32_t flags = group->shapeFlags;
    if (group->shapeWrap == 1) flags |= 0x2000;
    if (group->shapeWrap == 3 || group->shapeWrap == 5) flags |= 0x4080;
    f.x = group->shapeLeft;
    f.yOffset = group->shapeTop;
    if (flags & 0x1) {
        // A position counted from the page edge is turned into one counted from the left margin,
        // which is kept in inches. With x at 2160 and a margin of 1.25 inches, 2160 - 1800 = 360
        // remains.
        int section = GetLineSect(rec, rec->curLine);
        if (rec->sectionTable && section >= 0 && section < rec->sectionCount)
            f.x = ClampRtfTwips(static_cast<long long>(f.x) - static_cast<long long>(rec->sectionTable[section].leftMargin * 1440.0f));
        flags &= ~0x1u;
    }
    f.flags = flags;
    f.zOrder = group->shapeZ;
    f.fillColor = COLOR_NONE;
    SetPictCharMetrics(rec, pictId, SaturateRtfInt(static_cast<long long>(e->pictHeight) * rec->resY / 72),
                       SaturateRtfInt(static_cast<long long>(e->pictWidth) * rec->resX / 72), 1);
    ScaleFontToPrinter(rec, pictId);
    if (group->state) group->state->flags |= RTFF_FRAME_READ;
    return 1;
}

// Returns a locked block that the caller gives to FreeHexData or InsertRtfOleObject, or null on
// failure. Data that is merely cut off by the end of the input is returned as far as it was read.
uint8_t* ReadRtfHexData(InstanceRecord* rec, RtfReadState* state, int* sizeOut) {
    *sizeOut = 0;
    int64_t capacity = HexBytesLeft(state, OBJ_DATA_START) + 1;
    HGLOBAL block = NewBlock(capacity);
    if (!block) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfHexData");
        return nullptr;
    }
    auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
    int64_t size = 0;
    for (;;) {
        if (!bytes) break;
        while (size < capacity && GetRtfHexByte(rec, state)) bytes[size++] = state->curChar;
        // A full block doubles at most, never past what the input can still hold.
        int64_t more = size == capacity ? HexBytesLeft(state, capacity) : 0;
        if (more > 0) {
            int64_t grown = capacity + more;
            // The block is unlocked before it is resized and may move, so bytes is fetched again
            // afterwards.
            GlobalUnlock(block);
            HGLOBAL bigger = grown > INT_MAX - 16 ? nullptr : GlobalReAlloc(block, SIZE_T(grown) + 1, GMEM_MOVEABLE);
            if (!bigger) {
                GlobalFree(block);
                ReportError(rec, MSG_OUT_OF_MEMORY, "ReadRtfHexData");
                return nullptr;
            }
            block = bigger;
            capacity = grown;
            bytes = static_cast<uint8_t*>(GlobalLock(block));
            continue;
        }
        // The character that ended the data decides.
        if (!GetRtfChar(rec, state)) {
            *sizeOut = int(size);
            return bytes;  // the caller meets the end of the input next
        }
        if (state->curChar == '}') {
            // The brace goes back so that the caller's loop sees the end of the group and keeps
            // its depth right.
            PushRtfChar(rec, state);
            *sizeOut = int(size);
            return bytes;
        }
        if (state->curChar == '{') {
            // A group inside the data is skipped: its brace is pushed back and read again as a
            // token, and the digits behind the group are appended to the same block.
            PushRtfChar(rec, state);
            if (!GetRtfWord(rec, state) || SkipRtfGroup(rec, state)) {
                *sizeOut = int(size);
                return bytes;
            }
            continue;
        }
        // Any other character means this is not hex data. The block is dropped and the null result
        // makes the callers stop with RTF_ERR_ABORT.
        break;
    }
    if (bytes) GlobalUnlock(block);
    GlobalFree(block);
    return nullptr;
}

// The data pointer must not be null and must not be used after this call: its block is unlocked
// and handed on by handle, together with the picture that stands for the object.
int InsertRtfOleObject(InstanceRecord* rec, RtfReadState* state, uint8_t* data, int kind, int size) {
    HGLOBAL block = GlobalHandle(data);
    GlobalUnlock(block);
    RtfOleData ole{kind, block, size, state->lastPictId};
    SendRtfAction(rec, RTF_ACTION_OLE_DATA, TopRtfGroup(state), &ole);
    return 0;
}

int ReadRtfObject(InstanceRecord* rec, RtfReadState* state) {
    const int objectDepth = state->depth;
    state->lastPictId = -1;
    int kind = 0;
    uint8_t* data = nullptr;
    int size = 0;
    int resultDepth = -1;  // depth of the \result group while it is read
    bool passOver = false;
    int code = 0;
    for (;;) {
        if (!GetRtfWord(rec, state)) {
            FreeHexData(data);
            return RTF_ERR_EOF;
        }
        if (state->isGroupEnd) {
            if (state->depth < objectDepth) break;
            // Leaving the \result group ends the part whose text and pictures count. With \result
            // at depth 4, the brace that lowers the depth to 3 resets this to -1.
            if (resultDepth >= 0 && state->depth < resultDepth) resultDepth = -1;
            continue;
        }
        if (state->isGroupBegin || passOver) continue;
        const bool inResult = resultDepth >= 0;
        if (state->isControlWord) {
            const char* w = state->word;
            // A kind of 0 means no known object type was named, and the data is then freed at the
            // end instead of inserted.
            if (strcmp(w, "objemb") == 0) kind = 1;
            else if (strcmp(w, "objocx") == 0) kind = 5;
            else if (strcmp(w, "objautlink") == 0) kind = 2;
            else if (strcmp(w, "result") == 0) resultDepth = state->depth;
            else if (strcmp(w, "objclass") == 0 || strcmp(w, "objname") == 0) {
                if (SkipRtfGroup(rec, state)) {
                    FreeHexData(data);
                    return RTF_ERR_EOF;
                }
                // When the word stood directly in the object's group, skipping it has closed the
                // object as well, so no further brace will come for it.
                if (state->depth < objectDepth) break;
            } else if (strcmp(w, "objdata") == 0) {
                // The first data block wins; a second one would overwrite the pointer and lose the
                // first block.
                if (data) continue;
                data = ReadRtfHexData(rec, state, &size);
                if (!data) return RTF_ERR_ABORT;
            } else if (strcmp(w, "pict") == 0) {
                if (!inResult) {
                    // A picture outside \result is not the object's picture. From here to the end
                    // of the object only group ends are looked at, so that its digits are not
                    // taken for text.
                    passOver = true;
                    continue;
                }
                code = ReadNestedPicture(rec, state);
                if (code) {
                    FreeHexData(data);
                    return code;
                }
            } else if (inResult) {
                // Other words in the result are carried out like ordinary document words, so its
                // text keeps its formatting.
                code = ProcessRtfControlWord(rec, state);
                if (code) {
                    FreeHexData(data);
                    return code;
                }
                if (state->depth < objectDepth) break;  // the word's reader closed the object
            }
            continue;
        }
        if (!inResult || state->wordLen <= 0) continue;
        // Flushes first when the token would not fit into the run, so text collected earlier goes
        // out before this token.
        if (state->textLen + state->wordLen > RTF_RUN_LEN && !FlushRtfText(rec, state)) {
            FreeHexData(data);
            return RTF_STOP;
        }
        for (int i = 0; i < state->wordLen; ++i)
            if (!AppendRtfChar(rec, state, static_cast<unsigned char>(state->word[i]))) {
                FreeHexData(data);
                return RTF_STOP;
            }
    }
    // The object data needs a picture to attach to. Without one, the text of the result is all
    // that remains of the object.
    if (data && PictureMade(rec, state) && (kind == 1 || kind == 2 || kind == 5))
        return InsertRtfOleObject(rec, state, data, kind, size);
    FreeHexData(data);
    return 0;
}

// Collects text from nested groups too and ignores control words. It returns after the brace of
// the starting group has been read, so callers must not wait for that brace.
int ReadRtfGroupText(InstanceRecord* rec, RtfReadState* state, char* out) {
    const int textDepth = state->depth;
    int len = 0;
    out[0] = 0;
    for (;;) {
        if (!GetRtfWord(rec, state)) return RTF_ERR_EOF;
        if (state->isGroupEnd) {
            if (state->depth < textDepth) return 0;
            continue;
        }
        if (IsText(state)) AppendGroupText(state, out, &len);
    }
}

int ReadRtfShape(InstanceRecord* rec, RtfReadState* state) {
    const int shapeDepth = state->depth;
    RtfGroup* inst = &state->groups[shapeDepth];
    // The owner is the group around the shape: the recorded shapeDepth if it lies outside this
    // group, else the direct parent. At depth 0 the group is its own owner.
    const int ownerDepth = state->shapeDepth >= 0 && state->shapeDepth < shapeDepth ? state->shapeDepth
                           : shapeDepth > 0                                         ? shapeDepth - 1
                                                                                    : 0;
    RtfGroup* owner = &state->groups[ownerDepth];
    state->flags |= RTFF_SHAPE_PICT | RTFF_IN_SHPINST;
    state->flags2 &= ~RTFF2_PNG;
    // Must be reset before the loop, because PictureMade decides below whether a picture is read,
    // linked or skipped.
    state->lastPictId = -1;
    int kind = 0;
    uint8_t* data = nullptr;
    int dataSize = 0;
    char propName[RTF_TEXT_MAX + 1] = "";
    char value[RTF_TEXT_MAX + 1];
    bool placed = false;
    int code = 0;
    // Every way out goes through here, so the object data is freed and the flag for being inside
    // the shape is cleared on errors too.
    auto finish = [&](int result) {
        FreeHexData(data);
        state->flags &= ~RTFF_IN_SHPINST;
        return result;
    };
    for (;;) {
        if (!GetRtfWord(rec, state)) return finish(RTF_ERR_EOF);
        if (state->isGroupEnd) {
            if (state->depth < shapeDepth) break;
            continue;
        }
        if (state->isGroupBegin || !state->isControlWord) continue;
        const char* w = state->word;
        const long long n = state->param;
        // The document gives edges while the group stores a size, so the left and top edges have
        // to be read before right and bottom: left 1000 and right 4000 give a width of 3000.
        if (strcmp(w, "shpleft") == 0) inst->shapeLeft = ClampRtfTwips(n);
        else if (strcmp(w, "shptop") == 0) inst->shapeTop = ClampRtfTwips(n);
        else if (strcmp(w, "shpright") == 0) inst->shapeWidth = ClampRtfTwips(n - inst->shapeLeft);
        else if (strcmp(w, "shpbottom") == 0) inst->shapeHeight = ClampRtfTwips(n - inst->shapeTop);
        else if (strcmp(w, "shpbxpage") == 0) inst->shapeFlags |= 0x1;
        else if (strcmp(w, "shpbypage") == 0) inst->shapeFlags |= 0x20;
        else if (strcmp(w, "shpbymargin") == 0) inst->shapeFlags |= 0x40;
        else if (strcmp(w, "shpwr") == 0) inst->shapeWrap = owner->shapeWrap = int(n);
        else if (strcmp(w, "shpwrk") == 0) inst->shapeWrapSide = owner->shapeWrapSide = int(n);
        else if (strcmp(w, "shpz") == 0) inst->shapeZ = owner->shapeZ = int(n);
        else if (strcmp(w, "zxshpalignleft") == 0) inst->shapeAlign = owner->shapeAlign = 1024;
        else if (strcmp(w, "zxshpalignright") == 0) inst->shapeAlign = owner->shapeAlign = 2;
        else if (strcmp(w, "objemb") == 0) kind = 1;
        else if (strcmp(w, "objocx") == 0) kind = 5;
        else if (strcmp(w, "objautlink") == 0) kind = 2;
        else if (strcmp(w, "objdata") == 0) {
            if (!data) {
                data = ReadRtfHexData(rec, state, &dataSize);
                if (!data) return finish(RTF_ERR_ABORT);
            }
        } else if (strcmp(w, "sp") == 0) {
            // A new property starts without a name, so a value that lacks one is not assigned to
            // the property before it.
            propName[0] = 0;
        } else if (strcmp(w, "sn") == 0) {
            if (ReadRtfGroupText(rec, state, propName)) return finish(RTF_ERR_EOF);
            TrimString(propName);
        } else if (strcmp(w, "sv") == 0) {
            const bool path = strcmp(propName, "pibName") == 0;
            // Other values are read as tokens: the picture of "pib" is one.
            if (!path && strcmp(propName, "shapeType") != 0 && strcmp(propName, "pibFlags") != 0) continue;
            // A path is one argument: backslashes and blanks are its own.
            if (path) {
                state->flags |= RTFF_RAW;
                state->flags2 |= RTFF2_SPACES_KEPT;
            }
            int r = ReadRtfGroupText(rec, state, value);
            if (path) {
                // Raw reading ends before the result is tested, so an early return does not leave
                // the reader in that mode.
                state->flags &= ~RTFF_RAW;
                state->flags2 &= ~RTFF2_SPACES_KEPT;
            }
            if (r) return finish(RTF_ERR_EOF);
            if (strcmp(propName, "shapeType") == 0) {
                inst->shapeType = atoi(value);
                // For these two types the picture does not end a paragraph of its own: the test
                // after the nested picture below looks at this flag.
                if (inst->shapeType == 75 || inst->shapeType == 201) state->flags &= ~RTFF_IN_SHPINST;
            } else if (path) {
                char name[RTF_TEXT_MAX + 1];
                // Quotes and escapes are resolved before the name is checked, so the check sees
                // the same string that is then stored.
                UnquotePath(value, name, int(sizeof name));
                DecodeRtfEscapes(rec, name);
                if (IsSafeLinkName(name)) {
                    // Without a picture the name creates a linked one, which then counts as the
                    // shape's picture. If one was already read, the name is added to it.
                    if (!PictureMade(rec, state)) {
                        int id = InsertRtfLinkedPicture(rec, state, name);
                        if (id > 0) state->lastPictId = id;
                    } else {
                        SetPictLinkName(rec, state->lastPictId, name);
                    }
                }
                if (PictureMade(rec, state)) state->flags &= ~RTFF_SHAPE_PICT;
            } else if (strcmp(propName, "pibFlags") == 0) {
                TrimString(value);
                // Any value other than 10 or 14 takes the link name off the picture again.
                if (strcmp(value, "10") != 0 && strcmp(value, "14") != 0 && PictureMade(rec, state))
                    SetPictLinkName(rec, state->lastPictId, nullptr);
            }
        } else if (strcmp(w, "pict") == 0) {
            // A shape keeps its first picture, linked or embedded; later ones are skipped. A skip
            // that also closed the shape ends the loop.
            if (PictureMade(rec, state)) {
                if (SkipRtfGroup(rec, state)) return finish(RTF_ERR_EOF);
                if (state->depth < shapeDepth) break;
                continue;
            }
            code = ReadNestedPicture(rec, state);
            if (code) return finish(code);
            if (PictureMade(rec, state)) {
                placed = true;
                // A picture outside a picture frame ends its own paragraph.
                if ((state->flags & RTFF_IN_SHPINST) && rec->paraChar) {
                    if (!AppendRtfChar(rec, state, rec->paraChar) || !FlushRtfText(rec, state)) return finish(RTF_STOP);
                }
            }
        }
    }
    if (data && PictureMade(rec, state) && kind) {
        uint8_t* handed = data;
        // The block has a new owner from here on, so the pointer is cleared before finish would
        // free it.
        data = nullptr;
        InsertRtfOleObject(rec, state, handed, kind, dataSize);
    }
    // The PNG flag was cleared at the start, so it comes from this shape. The copy covers all
    // fields of RtfGroup from shapeLeft through shapeZ in one piece and so depends on their order
    // in the structure.
    if (!placed && !PictureMade(rec, state) && (state->flags2 & RTFF2_PNG)) {
        // The alternative picture of the shape result takes the shape's place.
        memcpy(&owner->shapeLeft, &inst->shapeLeft,
               offsetof(RtfGroup, shapeZ) + sizeof(int) - offsetof(RtfGroup, shapeLeft));
    }
    return finish(0);
}

namespace {
// Reads the pictures at any depth of the group and ignores its other words and text. The closing
// brace of the group is consumed before it returns 0.
int ReadPicturesOfGroup(InstanceRecord* rec, RtfReadState* state) {
    const int groupDepth = state->depth;
    for (;;) {
        if (!GetRtfWord(rec, state)) return RTF_ERR_EOF;
        if (state->isGroupEnd) {
            if (state->depth < groupDepth) return 0;
            continue;
        }
        if (IsWord(state, "pict")) {
            int code = ReadNestedPicture(rec, state);
            if (code) return code;
        }
    }
}
}  // namespace

// Shape properties and shape results are read alike: their pictures count, the rest is passed
// over.
int ReadRtfShapeProp(InstanceRecord* rec, RtfReadState* state) { return ReadPicturesOfGroup(rec, state); }

int ReadRtfShapeResult(InstanceRecord* rec, RtfReadState* state) { return ReadPicturesOfGroup(rec, state); }
