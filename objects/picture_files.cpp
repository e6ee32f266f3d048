/*
 * Brings pictures into the font table from files, the host, the clipboard and other programs'
 * metafiles. The file loaders go one way: refuse protected text, take an entry, choose and read
 * the file, delete the highlighted text, fill the entry, and let FinishLoad put it in the text and
 * paint. A bad file named by the caller ends the load, while one from the dialog leads back to the
 * dialog. InsertPictureFile picks the loader by the file's first bytes; PastePicture handles
 * clipboard data and also makes the frames of an animated GIF.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <windows.h>
#include <commdlg.h>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/notifications.h"
#include "interchange/interchange.h"
#include "layout/layout.h"
#include "objects/decoders/decoders.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"
#include "objects/picture_memory.h"

// Pictures from files, from the host and from the clipboard.  A picture file
// is outside data: it is read whole into a block of its real size, and every
// length in its headers is checked against that block before use.

namespace {

constexpr int PICT_NAME_MAX = 128;  // the chosen name with its NUL
constexpr uint32_t PLACEABLE_KEY = 0x9AC6CDD7u;
constexpr int PLACEABLE_HEADER = 22;
constexpr int BITMAP_FILE_HEADER = 14;
constexpr int CORE_HEADER = 12;

const char* const kAllFilter =
    "Bitmap Files(*.BMP)|*.BMP|Metafiles(*.WMF)|*.WMF|Jpeg Files(*.JPG)|*.JPG|Gif Files(*.GIF)|*.GIF|"
    "Enhanced Metafiles(*.EMF)|*.EMF|";
const char* const kBmpFilter = "Bitmap Files(*.BMP)|*.BMP|";
const char* const kWmfFilter = "Windows Metafiles(*.WMF)|*.WMF|";
const char* const kEmfFilter = "Enhanced Metafiles(*.EMF)|*.EMF|";
const char* const kJpgFilter = "Jpeg Files(*.JPG)|*.JPG|";
const char* const kGifFilter = "Gif Files(*.GIF)|*.GIF|";

// A whole file read into memory, freed with the object.
class FileBytes {
public:
    explicit FileBytes(const char* name) : block_(VyrFileToMem(name, &size_)) {
        if (block_) bytes_ = static_cast<const uint8_t*>(GlobalLock(block_));
    }
    ~FileBytes() {
        if (bytes_) GlobalUnlock(block_);
        if (block_) GlobalFree(block_);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    const uint8_t* bytes() const { return bytes_; }
    int size() const { return bytes_ ? size_ : 0; }

private:
    // Must stay declared before block_: members are initialised in this order, and VyrFileToMem
    // writes the length through &size_ while block_ is being made. Declared later, size_ would be
    // set back to 0 afterwards.
    int size_ = 0;
    HGLOBAL block_;
    const uint8_t* bytes_ = nullptr;
};

// Holds a lock for the length of a scope but does not own the block, which stays allocated. size()
// comes from GlobalSize and can be larger than the amount asked for.
class Locked {
public:
    explicit Locked(HGLOBAL block) : block_(block), bytes_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~Locked() {
        if (bytes_) GlobalUnlock(block_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    uint8_t* bytes() const { return bytes_; }
    size_t size() const { return bytes_ ? GlobalSize(block_) : 0; }

private:
    HGLOBAL block_;
    uint8_t* bytes_;
};

// The block is one byte longer than the data and ends in a zero, so a count of 0 still gives a
// valid block. It comes back unlocked and belongs to the caller.
HGLOBAL NewBlock(const void* bytes, size_t count) {
    HGLOBAL block = PictGlobalAlloc(GMEM_MOVEABLE, count + 1);
    if (!block) return nullptr;
    auto* to = static_cast<uint8_t*>(GlobalLock(block));
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    if (count) memcpy(to, bytes, count);
    to[count] = 0;
    GlobalUnlock(block);
    return block;
}

struct ScreenDpi {
    int x = 96, y = 96;
};

// The window's DC is used when the record has one, else one is borrowed and given back. The values
// are at least 1, and 96 without any DC, so callers can divide by them.
ScreenDpi WindowDpi(InstanceRecord* rec) {
    ScreenDpi dpi;
    HDC dc = rec->hdcWindow;
    bool own = false;
    if (!dc) {
        dc = GetDC(rec->hWnd);
        own = dc != nullptr;
    }
    if (dc) {
        dpi.x = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        dpi.y = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    }
    if (own) ReleaseDC(rec->hWnd, dc);
    return dpi;
}

bool CursorProtected(InstanceRecord* rec, int line, int col) {
    const FontEntry* e = FontAt(rec, GetCharFormatId(rec, line, col));
    return e && (e->style & CSTYLE_PROTECT);
}

// A picture replaced in place takes its animation frames with it: no
// character names them, so nothing else would ever release them.
void ReleaseForcedChain(InstanceRecord* rec) {
    if (rec->forcedFontId >= 1 && IsAnimHead(rec, rec->forcedFontId)) ReleaseAnimFrames(rec, rec->forcedFontId);
}

// Loader steps 1 and 2: the protection test and an entry; -1 when refused.
int BeginLoad(InstanceRecord* rec, int insert, bool* forced) {
    *forced = rec->forcedFontId >= 0;
    // An insertion needs unprotected text at the cursor; a replacement in place, with forcedFontId
    // set, is not tested. The entry is taken before a file is chosen, so a loader that fails later
    // has to give it back.
    if (insert && !*forced && CursorProtected(rec, rec->curLine, rec->curCol)) {
        MessageBeep(0);
        return -1;
    }
    ReleaseForcedChain(rec);
    return AllocFontSlot(rec);
}

// The insertion joins the deletion of the highlighted block in one undo step.
void DeleteHighlight(InstanceRecord* rec) {
    if (rec->hilightType != SEL_CHAR_BLOCK) return;
    VyrDeleteBlock(rec->hWnd, 1);
    rec->undoGroupId--;
}

// A message of 0 reports nothing, for callers that have reported already or have nothing to
// report. The entry is initialised again and 0 returned, so a loader can end with this call.
int FailLoad(InstanceRecord* rec, int id, int message, const char* routine) {
    if (message) ReportError(rec, message, routine);
    if (id >= 0) InitFontEntry(rec, id);
    return 0;
}

// Loader steps 5 (end) to 7.  0 when the picture cannot be put in the text.
int FinishLoad(InstanceRecord* rec, int id, int align, int insert, bool forced, bool useAlign) {
    // useAlign is false for decoded and host pictures, whose vertAlign is then not set here. An
    // insertion puts the picture's id in the text; a forced replacement inserts nothing and only
    // has FitFramePicture run.
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.oleType = 0;
    if (useAlign) e.vertAlign = align;
    RefreshPictMetrics(rec, id);
    if (insert && !forced) {
        if (!InsertObjectId(rec, id, 0)) {
            // The frames go first: they are found through the head entry, which the next line
            // gives up.
            ReleaseAnimFrames(rec, id);
            ReleaseFontEntry(rec, id);
            return 0;
        }
    } else if (forced) {
        FitFramePicture(rec, rec->curLine, 0);
    }
    rec->paintFlag = PAINT_ALL;
    if (insert || forced) PaintWindow(rec);
    return id;
}

// The open-file dialog with a filter of "text|pattern|" pairs; false when
// cancelled.  Animations rest while it is open.
bool AskPictureFile(InstanceRecord* rec, const char* filter, char* name) {
    name[0] = 0;
    rec->modalDialogOpen++;
    const int ok = FileNameDialog(rec, 1, name, PICT_NAME_MAX, filter);
    rec->modalDialogOpen--;
    return ok && name[0];
}

// A name the loaders may use: given (at most 127 characters) or from the dialog.
enum class Choice { Given, Asked, Cancelled, TooLong };
Choice ChooseFile(InstanceRecord* rec, const char* fileName, const char* filter, char* name) {
    if (fileName && *fileName) {
        // A name of 127 characters gives n = 127 and is copied with its NUL, filling the 128 bytes
        // of name. At 128 no NUL was found within the limit, and the name is refused rather than
        // cut.
        size_t n = strnlen(fileName, PICT_NAME_MAX);
        if (n >= size_t(PICT_NAME_MAX)) {
            ReportError(rec, MSG_PICTURE_OPEN_ERROR, "");
            return Choice::TooLong;
        }
        memcpy(name, fileName, n + 1);
        return Choice::Given;
    }
    return AskPictureFile(rec, filter, name) ? Choice::Asked : Choice::Cancelled;
}

bool IsJpegStart(const uint8_t* p, int n) { return n >= 2 && p[0] == 0xFF && p[1] == 0xD8; }
bool IsGifStart(const uint8_t* p, int n) {
    return n >= 6 && (p[0] | 0x20) == 'g' && (p[1] | 0x20) == 'i' && (p[2] | 0x20) == 'f';
}

// The bitmap file in bytes as the entry's two blocks; the message number on failure.
struct LoadedDib {
    // Both blocks are freed with the record unless the loader has taken them over and set the
    // pointers to null.
    HGLOBAL info = nullptr, image = nullptr;
    int infoBytes = 0, imageBytes = 0, widthPix = 0, heightPix = 0;
    ~LoadedDib() {
        if (info) GlobalFree(info);
        if (image) GlobalFree(image);
    }
};

// Checks run from the outside in: file header, info header with its colours, then pixels, each
// measured against the bytes that are there. The result is 0 or a message number, and blocks
// already made when it fails are freed by the destructor of out.
int ReadBitmapFile(const uint8_t* p, int size, LoadedDib* out) {
    if (size < BITMAP_FILE_HEADER) return MSG_PICTURE_READ_ERROR;
    if (p[0] != 'B' || p[1] != 'M') return MSG_INVALID_BITMAP_FILE;
    uint32_t offBits = ReadU32(p + 10);
    // 26 is the 14-byte file header plus the smallest info header of 12. The upper limit keeps the
    // pixel start inside the file and the value within an int.
    if (offBits < 26 || offBits > uint32_t(size)) return MSG_INVALID_BITMAP_FILE;
    const uint8_t* info = p + BITMAP_FILE_HEADER;
    // Everything between the file header and the pixels counts as header: pixels at 1078 leave
    // 1064 bytes, enough for 40 of header and 256 colours of 4.
    int infoAvail = int(offBits) - BITMAP_FILE_HEADER;
    if (infoAvail < 4) return MSG_INVALID_BITMAP_FILE;
    uint8_t header[DIB_HEADER_MAX + 12 + 256 * 4];
    const uint8_t* use = info;
    int useBytes = infoAvail;
    uint32_t biSize = ReadU32(info);
    if (biSize == CORE_HEADER) {
        // The old header: 16-bit sides and 3-byte colours, made a 40-byte header.
        if (infoAvail < CORE_HEADER) return MSG_INVALID_BITMAP_FILE;
        int bits = ReadU16(info + 10);
        // Other depths are taken to have no colour table. For 8 bits the file must hold 12 + 3 *
        // 256 = 780 bytes, and the rebuilt header takes 40 + 4 * 256 = 1064, which fits in header.
        int colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
        if (infoAvail < CORE_HEADER + 3 * colors) return MSG_INVALID_BITMAP_FILE;
        memset(header, 0, 40 + 4 * colors);
        header[0] = 40;
        int32_t w = ReadU16(info + 4), h = ReadU16(info + 6);
        memcpy(header + 4, &w, 4);
        memcpy(header + 8, &h, 4);
        memcpy(header + 12, info + 8, 2);
        memcpy(header + 14, info + 10, 2);
        // Colour 1 moves from offset 15 of the old header to offset 44 of the new one; the fourth
        // byte of each stays 0 from the memset.
        for (int i = 0; i < colors; ++i) memcpy(header + 40 + 4 * i, info + CORE_HEADER + 3 * i, 3);
        use = header;
        useBytes = 40 + 4 * colors;
    }
    DibLayout layout{};
    // A header may claim more colours than lie before the pixels, so its computed length is held
    // against the bytes available before anything is copied into blocks.
    if (useBytes < DIB_HEADER_MIN || !CheckDibHeader(use, &layout) || layout.infoBytes > useBytes)
        return MSG_INVALID_BITMAP_FILE;
    int imageAvail = size - int(offBits);
    if (layout.imageBytes > imageAvail) return MSG_INVALID_BITMAP_FILE;
    out->info = NewBlock(use, size_t(layout.infoBytes));
    if (out->info) {
        Locked copy(out->info);
        if (copy.bytes()) SetDibImageSize(copy.bytes(), layout);
    }
    out->image = NewBlock(p + offBits, size_t(imageAvail));
    if (!out->info || !out->image) return MSG_OUT_OF_MEMORY;
    out->infoBytes = layout.infoBytes;
    out->imageBytes = imageAvail;
    out->widthPix = ReadI32(use + 4);
    int32_t h = ReadI32(use + 8);
    // A negative height marks an image stored from the top row down; the size on screen is its
    // absolute value.
    out->heightPix = h < 0 ? -h : h;
    return 0;
}

}  // namespace

// The file type from the first bytes; with report, failures are reported.
int GetPictFileType(InstanceRecord* rec, const char* fileName, int report) {
    // DecodedLoader passes 0 for report because it reports a wrong type itself. PICT_FILE_ERROR
    // means unreadable or under 14 bytes, PICT_FILE_OTHER a readable file of another kind;
    // InsertPictureFile gives up on the first but hands the second to the host when the name was
    // given.
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (report) ReportError(rec, MSG_PICTURE_OPEN_ERROR, fileName);
        return PICT_FILE_ERROR;
    }
    uint8_t head[EMF_HEADER_READ] = {};
    int got = 0;
    // ReadFile may return fewer bytes than asked, so reading goes on until the buffer is full or
    // the file ends.
    while (got < EMF_HEADER_READ) {
        DWORD n = 0;
        if (!ReadFile(file, head + got, DWORD(EMF_HEADER_READ - got), &n, nullptr) || n == 0) break;
        got += int(n);
    }
    CloseHandle(file);
    // A short file only rules out the tests that need the bytes it lacks.
    if (got < BITMAP_FILE_HEADER) {
        if (report) ReportError(rec, MSG_PICTURE_READ_ERROR, fileName);
        return PICT_FILE_ERROR;
    }
    if (head[0] == 'B' && head[1] == 'M') return PICT_FILE_BMP;
    if (got >= PLACEABLE_HEADER && ReadU32(head) == PLACEABLE_KEY) return PICT_FILE_WMF;
    if (got >= 44 && memcmp(head + 40, " EMF", 4) == 0) return PICT_FILE_EMF;
    if (IsJpegStart(head, got)) return PICT_FILE_JPEG;
    if (IsGifStart(head, got)) return PICT_FILE_GIF;
    return PICT_FILE_OTHER;
}

// The screen size of an enhanced metafile from its header; an axis whose
// reference size or resolution is unusable takes the window's own.
void EmfScreenSize(InstanceRecord* rec, const ENHMETAHEADER& h, int* widthPix, int* heightPix) {
    // The metafile's own resolution comes from its reference device: 1920 pixels over 508 mm is
    // 1920 * 25.4 / 508 = 96 per inch. Bounds 300 wide then stay 300 pixels on a 96 dpi window and
    // become 600 at 192 dpi.
    ScreenDpi dpi = WindowDpi(rec);
    int dpiX = h.szlMillimeters.cx > 0 ? int(h.szlDevice.cx * 25.4 / h.szlMillimeters.cx) : 0;
    int dpiY = h.szlMillimeters.cy > 0 ? int(h.szlDevice.cy * 25.4 / h.szlMillimeters.cy) : 0;
    if (dpiX < 1) dpiX = dpi.x;
    if (dpiY < 1) dpiY = dpi.y;
    *heightPix = MulDiv(h.rclBounds.bottom - h.rclBounds.top, dpi.y, dpiY);
    *widthPix = MulDiv(h.rclBounds.right - h.rclBounds.left, dpi.x, dpiX);
}

namespace {

// origWidth and origHeight are in pixels, pictWidth and pictHeight in 72nds of an inch: 192 pixels
// at 96 dpi give 144.
void SetScreenSize(InstanceRecord* rec, FontEntry& e, int widthPix, int heightPix) {
    ScreenDpi dpi = WindowDpi(rec);
    e.origWidth = widthPix;
    e.origHeight = heightPix;
    e.pictWidth = MulDiv(widthPix, 72, dpi.x);
    e.pictHeight = MulDiv(heightPix, 72, dpi.y);
}

}  // namespace

namespace {

// A metafile from the clipboard or a host is another program's data: its
// records pass the same checks as a file's before the player ever sees them.
bool EnhMetafileRecordsPass(HENHMETAFILE meta) {
    const UINT bytes = GetEnhMetaFileBits(meta, 0, nullptr);
    if (bytes == 0) return false;
    std::vector<uint8_t> bits(bytes);
    if (GetEnhMetaFileBits(meta, bytes, bits.data()) != bytes) return false;
    return CheckEmfBits(bits.data(), bits.size());
}

// The same for a metafile picture's (the clipboard's, an object server's).
bool MetafileRecordsPass(HMETAFILE meta, UINT bytes) {
    std::vector<uint8_t> bits(bytes);
    if (GetMetaFileBitsEx(meta, bytes, bits.data()) != bytes) return false;
    return CheckWmfBits(bits.data(), bits.size());
}

}  // namespace

// The source stays the caller's; the entry gets a copy. With an id of 0 or more that entry is
// filled, otherwise a new one is taken, and only after the metafile has passed, so a refused one
// costs no entry.
int VyrCreateEnhMetaFile(InstanceRecord* rec, HENHMETAFILE source, int id) {
    HENHMETAFILE copy = source ? CopyEnhMetaFileA(source, nullptr) : nullptr;
    if (!copy) {
        ReportError(rec, MSG_METAFILE_COPY_ERROR, "VyrCreateEnhMetaFile");
        return -1;
    }
    ENHMETAHEADER h{};
    // 88 bytes cover the first part of the header, up to szlMillimeters, with all the fields used
    // below.
    if (GetEnhMetaFileHeader(copy, sizeof h, &h) < 88 || !EnhMetafileRecordsPass(copy)) {
        DeleteEnhMetaFile(copy);
        ReportError(rec, MSG_EMF_HEADER_ERROR, "VyrCreateEnhMetafile");
        return -1;
    }
    if (id < 0) id = AllocFontSlot(rec);
    if (id < 0) {
        DeleteEnhMetaFile(copy);
        return -1;
    }
    FontEntry& e = rec->fontTable[id];
    int widthPix = 0, heightPix = 0;
    EmfScreenSize(rec, h, &widthPix, &heightPix);
    SetScreenSize(rec, e, widthPix, heightPix);
    e.pictKind = PICT_EMF;
    e.hEnhMeta = copy;
    e.imageSize = int(h.nBytes);
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.vertAlign = 0;
    RefreshPictMetrics(rec, id);
    return id;
}

// Serves clipboard data and also an OLE object's new view, which passes its own entry's id. The
// metafile is copied, so the block remains the caller's. The result is the entry or -1.
int MetafilePictToPict(InstanceRecord* rec, HGLOBAL block, int id) {
    METAFILEPICT mfp{};
    {
        Locked view(block);
        if (!view.bytes() || view.size() < sizeof mfp) {
            ReportError(rec, MSG_BUFFER_LOCK_ERROR, "Clipboard");
            return -1;
        }
        memcpy(&mfp, view.bytes(), sizeof mfp);
    }
    ScreenDpi dpi = WindowDpi(rec);
    int64_t widthPix = 0, heightPix = 0;
    int kind = PICT_METAFILE;
    if (mfp.mm == MM_TEXT) {
        widthPix = mfp.xExt;
        heightPix = mfp.yExt;
    } else if (mfp.mm == MM_ANISOTROPIC || mfp.mm == MM_ISOTROPIC) {
        // Extents in hundredths of a millimetre; none (or a flipped one) gives 3 inches.
        widthPix = int64_t(mfp.xExt) * dpi.x / 2500;
        // The 64-bit product cannot overflow before the division. An extent of 5000 at 96 dpi
        // gives 192 pixels.
        heightPix = int64_t(mfp.yExt) * dpi.y / 2500;
        if (widthPix <= 0) widthPix = 3 * dpi.x;
        if (heightPix <= 0) heightPix = 3 * dpi.y;
        if (mfp.mm == MM_ISOTROPIC) kind = PICT_METAFILE_ISO;
    } else {
        return -1;
    }
    // A negative MM_TEXT extent becomes 0, and the upper limit keeps the sizes in the range of a
    // signed 16-bit value.
    widthPix = std::clamp<int64_t>(widthPix, 0, 32767);
    heightPix = std::clamp<int64_t>(heightPix, 0, 32767);
    HMETAFILE copy = mfp.hMF ? CopyMetaFileA(mfp.hMF, nullptr) : nullptr;
    if (!copy) {
        ReportError(rec, MSG_METAFILE_COPY_ERROR, nullptr);
        return -1;
    }
    UINT bytes = GetMetaFileBitsEx(copy, 0, nullptr);
    if (bytes == 0 || bytes > UINT(INT_MAX) || !MetafileRecordsPass(copy, bytes)) {
        DeleteMetaFile(copy);
        ReportError(rec, MSG_METAFILE_ACCESS_ERROR, nullptr);
        return -1;
    }
    if (id < 0) id = AllocFontSlot(rec);
    if (id < 0) {
        DeleteMetaFile(copy);
        return -1;
    }
    FontEntry& e = rec->fontTable[id];
    e.pictKind = kind;
    e.hMeta = copy;
    e.origWidth = int(widthPix);
    e.origHeight = int(heightPix);
    e.pictWidth = int(widthPix * 72 / dpi.x);
    e.pictHeight = int(heightPix * 72 / dpi.y);
    e.imageSize = int(bytes);
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.vertAlign = 0;
    RefreshPictMetrics(rec, id);
    return id;
}

// The entry keeps the DIB in two blocks, info and image, and DIB2Bitmap is then run on it. The
// result is the entry's id, or 0 when the load is refused, cancelled or fails.
extern "C" int WINAPI VyrPictureFromFile(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        bool forced = false;
        int id = BeginLoad(rec, insert, &forced);
        if (id < 0) return 0;
        char name[PICT_NAME_MAX];
        // Only a file from the dialog is worth another pass. A given name would fail the same way
        // each time, so it ends the loop.
        for (;;) {
            Choice choice = ChooseFile(rec, fileName, kBmpFilter, name);
            if (choice == Choice::Cancelled || choice == Choice::TooLong) return FailLoad(rec, id, 0, nullptr);
            FileBytes file(name);
            if (!file.bytes()) {
                ReportError(rec, MSG_PICTURE_OPEN_ERROR, choice == Choice::Given ? name : nullptr);
                if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
                continue;
            }
            LoadedDib dib;
            int message = ReadBitmapFile(file.bytes(), file.size(), &dib);
            if (message) {
                ReportError(rec, message, message == MSG_OUT_OF_MEMORY ? "VyrPictureFromFile" : nullptr);
                if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
                continue;
            }
            // The highlighted text is deleted only once the file has proved readable, so a failed
            // read or a cancelled dialog leaves it in place.
            DeleteHighlight(rec);
            FontEntry& e = rec->fontTable[id];
            e.pictKind = PICT_DIB;
            e.hInfo = dib.info;
            e.infoSize = dib.infoBytes;
            e.hImage = dib.image;
            e.imageSize = dib.imageBytes;
            // The entry owns the blocks now; without this the destructor of dib would free them.
            dib.info = dib.image = nullptr;
            SetScreenSize(rec, e, dib.widthPix, dib.heightPix);
            e.inUse = 1;
            e.style = CSTYLE_PICTURE;
            DIB2Bitmap(rec, nullptr, id);
            return FinishLoad(rec, id, align, insert, forced, true);
        }
    });
}

// Loads a placeable metafile: the 22-byte header gives the frame and the units per inch, the rest
// is the metafile proper. Windows' own metafile functions do not know that header, so it is cut
// off before the handle is made.
extern "C" int WINAPI VyrPictureFromWmf(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        bool forced = false;
        int id = BeginLoad(rec, insert, &forced);
        if (id < 0) return 0;
        char name[PICT_NAME_MAX];
        for (;;) {
            Choice choice = ChooseFile(rec, fileName, kWmfFilter, name);
            if (choice == Choice::Cancelled || choice == Choice::TooLong) return FailLoad(rec, id, 0, nullptr);
            FileBytes file(name);
            int message = 0;
            const uint8_t* p = file.bytes();
            int16_t left = 0, top = 0, right = 0, bottom = 0;
            int units = 0;
            if (!p) {
                message = MSG_PICTURE_OPEN_ERROR;
            } else if (file.size() < PLACEABLE_HEADER) {
                message = MSG_METAFILE_READ_ERROR;
            } else if (ReadU32(p) != PLACEABLE_KEY) {
                message = MSG_INVALID_METAFILE_FILE;
            } else {
                left = int16_t(ReadU16(p + 6));
                top = int16_t(ReadU16(p + 8));
                right = int16_t(ReadU16(p + 10));
                bottom = int16_t(ReadU16(p + 12));
                units = ReadU16(p + 14);
                // The units are a divisor below and both sides must be positive, so these tests
                // come before a size is worked out.
                if (units == 0 || right <= left || bottom <= top) message = MSG_INVALID_METAFILE_FILE;
            }
            HMETAFILE meta = nullptr;
            if (!message) {
                HGLOBAL bits = NewBlock(p + PLACEABLE_HEADER, size_t(file.size() - PLACEABLE_HEADER));
                if (!bits) {
                    message = MSG_OUT_OF_MEMORY;
                } else {
                    meta = HandleToMetafile(rec, bits);
                    if (!meta) {
                        GlobalFree(bits);
                        message = MSG_INVALID_METAFILE_FILE;
                    }
                }
            }
            if (message) {
                ReportError(rec, message, message == MSG_OUT_OF_MEMORY ? "VyrPictureFromWmf" : nullptr);
                if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
                continue;
            }
            DeleteHighlight(rec);
            ScreenDpi dpi = WindowDpi(rec);
            FontEntry& e = rec->fontTable[id];
            e.pictKind = PICT_METAFILE;
            e.hMeta = meta;
            e.imageSize = file.size() - PLACEABLE_HEADER;
            // A frame 2880 wide at 1440 units per inch is 2 inches: 192 pixels at 96 dpi, stored
            // as 144 in pictWidth.
            SetScreenSize(rec, e, MulDiv(right - left, dpi.x, units), MulDiv(bottom - top, dpi.y, units));
            return FinishLoad(rec, id, align, insert, forced, true);
        }
    });
}

extern "C" int WINAPI VyrPictureFromEmf(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        bool forced = false;
        int id = BeginLoad(rec, insert, &forced);
        if (id < 0) return 0;
        char name[PICT_NAME_MAX];
        for (;;) {
            Choice choice = ChooseFile(rec, fileName, kEmfFilter, name);
            if (choice == Choice::Cancelled || choice == Choice::TooLong) return FailLoad(rec, id, 0, nullptr);
            FileBytes file(name);
            int message = 0;
            const uint8_t* p = file.bytes();
            HENHMETAFILE meta = nullptr;
            ENHMETAHEADER h{};
            if (!p) {
                message = MSG_PICTURE_OPEN_ERROR;
            } else if (file.size() < EMF_HEADER_READ) {
                message = MSG_METAFILE_READ_ERROR;
            } else if (memcmp(p + 40, " EMF", 4) != 0) {
                message = MSG_INVALID_METAFILE_FILE;
            } else {
                memcpy(&h, p, std::min<size_t>(sizeof h, size_t(file.size())));
                HGLOBAL bits = NewBlock(p, size_t(file.size()));
                if (!bits) {
                    message = MSG_OUT_OF_MEMORY;
                } else {
                    meta = HandleToEnhMetafile(rec, bits);
                    if (!meta) {
                        GlobalFree(bits);
                        message = MSG_INVALID_METAFILE_FILE;
                    }
                }
            }
            if (message) {
                ReportError(rec, message, "VyrPictureFromEmf");
                if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
                continue;
            }
            DeleteHighlight(rec);
            FontEntry& e = rec->fontTable[id];
            int widthPix = 0, heightPix = 0;
            EmfScreenSize(rec, h, &widthPix, &heightPix);
            e.pictKind = PICT_EMF;
            e.hEnhMeta = meta;
            e.imageSize = file.size();
            SetScreenSize(rec, e, widthPix, heightPix);
            return FinishLoad(rec, id, align, insert, forced, true);
        }
    });
}

namespace {

// The JPEG, GIF and host loaders: a packed DIB made into the entry taken first.
int LoadPackedDib(InstanceRecord* rec, int id, HGLOBAL packed) {
    // The packed block stays the caller's: DecodedLoader frees its own, and VyrPictureFromOther
    // leaves the host's alone. A result other than id counts as a failure.
    int got = ExtractDIB(rec, packed, id);
    if (got != id) return 0;
    DIB2Bitmap(rec, nullptr, id);
    return 1;
}

// The further frames of a GIF while they are the loader's: whatever DIB has
// not been made into an entry is freed with the record.
class GifFrames {
public:
    // Cleared at once, so the destructor finds a count of 0 and null handles when the decoder
    // stops early.
    GifFrames() : frames_(static_cast<GifAnimFrames*>(MemAlloc(sizeof(GifAnimFrames)))) {
        if (frames_) memset(frames_, 0, sizeof *frames_);
    }
    ~GifFrames() {
        if (!frames_) return;
        for (int i = 0; i < frames_->frameCount && i < GIF_ANIM_MAX_FRAMES; ++i)
            if (frames_->frameDibs[i]) GlobalFree(frames_->frameDibs[i]);
        MemFree(frames_);
    }
    GifFrames(const GifFrames&) = delete;
    GifFrames& operator=(const GifFrames&) = delete;
    GifAnimFrames* get() const { return frames_; }

private:
    GifAnimFrames* frames_;
};

// Chains the further frames behind the head.  A GIF delay says how long its
// own image stays, the chain's how long the frame before it stays: the head
// takes the last image's, frame i image i-1's.  0 when a frame cannot be
// made; the frames made so far are released again.
int ChainGifFrames(InstanceRecord* rec, int head, GifAnimFrames& frames) {
    // With a first delay of 10 and further delays of 20 and 30, the head gets 30, the first
    // further frame 10 and the second 20. An image alone has nothing to chain and counts as
    // success.
    const int count = std::min(frames.frameCount, GIF_ANIM_MAX_FRAMES);
    if (count <= 0) return 1;
    if (!SetAnimInfo(rec, head, frames.loopCount, frames.frameDelays[count - 1])) return 0;
    for (int i = 0; i < count; ++i) {
        // insert is 0, so the frame becomes an entry without a place in the text. The DIB is then
        // freed and its slot cleared, so GifFrames does not free it a second time.
        int frame = PastePicture(rec, CF_DIB, frames.frameDibs[i], 0, 0);
        GlobalFree(frames.frameDibs[i]);
        frames.frameDibs[i] = nullptr;
        const int delay = i == 0 ? frames.firstDelay : frames.frameDelays[i - 1];
        if (frame <= 0 || !AddAnimPict(rec, head, frame, delay)) {
            // A frame that could not be added is not in the chain, so it is released by itself
            // before the chain.
            if (frame > 0) ReleaseFontEntry(rec, frame);
            ReleaseAnimFrames(rec, head);
            return 0;
        }
    }
    return 1;
}

// JPEG and GIF share this path and differ in the filter, the expected type and the decoder. The
// type is taken from the file's first bytes, so the extension does not matter.
int DecodedLoader(HWND window, LPCSTR fileName, int insert, const char* filter, bool gif) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    bool forced = false;
    int id = BeginLoad(rec, insert, &forced);
    if (id < 0) return 0;
    char name[PICT_NAME_MAX];
    for (;;) {
        Choice choice = ChooseFile(rec, fileName, filter, name);
        if (choice == Choice::Cancelled || choice == Choice::TooLong) return FailLoad(rec, id, 0, nullptr);
        int type = GetPictFileType(rec, name, 0);
        if (type != (gif ? PICT_FILE_GIF : PICT_FILE_JPEG)) {
            ReportError(rec, MSG_INVALID_PICTURE_FORMAT, nullptr);
            if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
            continue;
        }
        HGLOBAL dib = nullptr;
        // Without memory for the frames a GIF still loads as its first image.
        GifFrames frames;
        const bool decoded = gif ? Gif2Bmp(rec, DECODER_FILE_MODE, name, nullptr, 0, &dib, frames.get()) != nullptr
                                 : Jpg2Bmp(rec, 1, name, nullptr, 0, &dib, 1) != 0;
        if (!decoded || !dib) {
            if (dib) GlobalFree(dib);
            ReportError(rec, MSG_INVALID_PICTURE_FORMAT, nullptr);
            if (choice == Choice::Given) return FailLoad(rec, id, 0, nullptr);
            continue;
        }
        DeleteHighlight(rec);
        int ok = LoadPackedDib(rec, id, dib);
        GlobalFree(dib);
        // The highlight is gone by now, so a failure here ends the load instead of asking for
        // another file.
        if (!ok) return FailLoad(rec, id, 0, nullptr);
        if (gif && frames.get() && !ChainGifFrames(rec, id, *frames.get())) {
            ReleaseFontEntry(rec, id);
            return 0;
        }
        return FinishLoad(rec, id, 0, insert, forced, false);
    }
}

}  // namespace

extern "C" int WINAPI VyrPictureFromJpg(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return DecodedLoader(window, fileName, insert, kJpgFilter, false); });
}

extern "C" int WINAPI VyrPictureFromGif(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return DecodedLoader(window, fileName, insert, kGifFilter, true); });
}

// Asks the host, by message, for a picture the control cannot read itself. The answer is taken as
// the handle of a packed DIB; 0 ends the load. There is no dialog here, so a null name is refused
// before an entry is taken.
extern "C" int WINAPI VyrPictureFromOther(HWND window, LPCSTR fileName, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !fileName) return 0;
        bool forced = false;
        int id = BeginLoad(rec, insert, &forced);
        if (id < 0) return 0;
        // The host's block stays the host's.
        auto packed = reinterpret_cast<HGLOBAL>(
            SendParentMessage(rec, NOTIFY_PICTURE_REQUEST, WPARAM(window), LPARAM(fileName), 0));
        if (!packed) return FailLoad(rec, id, 0, nullptr);
        DeleteHighlight(rec);
        if (!LoadPackedDib(rec, id, packed)) return FailLoad(rec, id, 0, nullptr);
        int result = FinishLoad(rec, id, 0, insert, forced, false);
        if (result > 0) SendParentMessage(rec, NOTIFY_PICTURE_INSERTED, WPARAM(window), LPARAM(result), 0);
        return result;
    });
}

// Three kinds of result: an id of 1 or more, -1 when cancelled or when the loader fails, and 0
// when the given name is too long or its file cannot be read.
int InsertPictureFile(InstanceRecord* rec, const char* fileName, int embed, int align, int insert) {
    char name[PICT_NAME_MAX];
    int type = PICT_FILE_ERROR;
    for (;;) {
        Choice choice = ChooseFile(rec, fileName, kAllFilter, name);
        if (choice == Choice::TooLong) return 0;
        if (choice == Choice::Cancelled) return -1;
        type = GetPictFileType(rec, name, 1);
        if (type >= PICT_FILE_BMP && type <= PICT_FILE_EMF) break;
        if (choice == Choice::Given) {
            if (type == PICT_FILE_ERROR) return 0;
            break;  // the host converts what the control cannot read
        }
        ReportError(rec, MSG_PICTURE_READ_ERROR, "VyrInsertPictureFile");
    }
    // The loader gets a name that is not empty, so it does not open the dialog again and a failure
    // comes straight back.
    HWND w = rec->hWnd;
    int id = 0;
    switch (type) {
        case PICT_FILE_BMP: id = VyrPictureFromFile(w, name, align, insert); break;
        case PICT_FILE_WMF: id = VyrPictureFromWmf(w, name, align, insert); break;
        case PICT_FILE_JPEG: id = VyrPictureFromJpg(w, name, align, insert); break;
        case PICT_FILE_GIF: id = VyrPictureFromGif(w, name, align, insert); break;
        case PICT_FILE_EMF: id = VyrPictureFromEmf(w, name, align, insert); break;
        default: id = VyrPictureFromOther(w, name, align, insert); break;
    }
    if (id < 1) return -1;
    if (!embed) SetPictLinkName(rec, id, name);
    return id;
}

extern "C" int WINAPI VyrInsertPictureFile(HWND window, LPCSTR fileName, int embed, int align, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? InsertPictureFile(rec, fileName, embed, align, insert) : 0;
    });
}

extern "C" int WINAPI VyrInsertPictureFileXY(HWND window, LPCSTR fileName, int embed, int align, int insert, int x, int y) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // MouseToTextPos leaves its answer in mouseLine and mouseCol, from where the cursor takes
        // it. The loaders insert at the cursor, so it has to be moved before the load starts.
        MouseToTextPos(rec, MAKELPARAM(x, y), 0);
        rec->curLine = rec->mouseLine;
        rec->curCol = rec->mouseCol;
        PrepareDropFrame(rec, x, y);
        return InsertPictureFile(rec, fileName, embed, align, insert);
    });
}

namespace {

// Turns one handle into a new entry. -1 is a format not handled or a metafile refused, which
// PastePicture reports as MSG_CLIPBOARD_NO_FORMAT; -2 is a DIB or bitmap that failed, which ends
// there without that message.
int PasteHandle(InstanceRecord* rec, UINT format, HANDLE data) {
    if (format == CF_METAFILEPICT) return MetafilePictToPict(rec, static_cast<HGLOBAL>(data), -1);
    if (format == rec->cfEnhMetafile || format == CF_ENHMETAFILE)
        return VyrCreateEnhMetaFile(rec, static_cast<HENHMETAFILE>(data), -1);
    if (format == CF_DIB) {
        int id = ExtractDIB(rec, static_cast<HGLOBAL>(data));
        if (id < 0) return -2;
        if (!DIB2Bitmap(rec, nullptr, id)) {
            ReleaseFontEntry(rec, id);
            return -2;
        }
        RefreshPictMetrics(rec, id);
        return id;
    }
    if (format == CF_BITMAP) {
        int id = Bitmap2DIB(rec, static_cast<HBITMAP>(data));
        if (id < 0) return -2;
        if (!DIB2Bitmap(rec, nullptr, id)) {
            ReleaseFontEntry(rec, id);
            return -2;
        }
        RefreshPictMetrics(rec, id);
        return id;
    }
    return -1;
}

}  // namespace

// With data given, that handle is used; without it the clipboard is opened and read. An insert of
// 0 makes only the entry, as ChainGifFrames needs for its frames. Returns the entry, or 0 on
// failure.
int PastePicture(InstanceRecord* rec, UINT format, HANDLE data, int frameId, int insert) {
    DeleteHighlight(rec);
    int line = rec->curLine, col = rec->curCol;
    const LineRecord* cur = LineAt(rec, line);
    // frameId moves the insertion to the first line of that frame when the cursor is elsewhere. If
    // that line is empty, or no line belongs to the frame, the place stays at the cursor.
    if (frameId > 0 && (!cur || cur->paraFrame != frameId)) {
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* l = LineAt(rec, i);
            if (l && l->paraFrame == frameId) {
                if (l->len > 0) {
                    line = i;
                    col = 0;
                }
                break;
            }
        }
    }
    const bool forced = rec->forcedFontId >= 0;
    if (insert && !forced && CursorProtected(rec, line, col)) {
        MessageBeep(0);
        return 0;
    }
    ReleaseForcedChain(rec);
    bool opened = false;
    if (!data) {
        if (format == 0) {
            // The first match wins, so a program that offers both a metafile and a DIB is pasted
            // as a metafile.
            const UINT order[] = {CF_METAFILEPICT, CF_DIB, CF_BITMAP, rec->cfEnhMetafile};
            for (UINT f : order)
                if (IsClipboardFormatAvailable(f)) {
                    format = f;
                    break;
                }
            if (format == 0) return 0;
        }
        if (!OpenClipboard(rec->hWnd)) {
            ReportError(rec, MSG_CLIPBOARD_IN_USE, "");
            return 0;
        }
        opened = true;
        // The handle belongs to the clipboard, so PasteHandle has to make the entry from it before
        // CloseClipboard.
        data = GetClipboardData(format);
    }
    int id = data ? PasteHandle(rec, format, data) : -1;
    if (opened) CloseClipboard();
    if (id == -2) return 0;
    if (id < 0) {
        ReportError(rec, MSG_CLIPBOARD_NO_FORMAT, "VyrPastePicture");
        return 0;
    }
    if (forced) {
        PaintWindow(rec);
    } else if (insert) {
        // The cursor moves only once the entry exists, so a picture that cannot be made leaves it
        // where it was.
        rec->curLine = line;
        rec->curCol = col;
        if (!InsertObjectId(rec, id, 1)) {
            ReleaseFontEntry(rec, id);
            return 0;
        }
        FitFramePicture(rec, rec->curLine, 0);
    }
    return id;
}

extern "C" int WINAPI VyrPastePicture(HWND window, UINT format, HANDLE data, int frameId, int unused, int insert) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? PastePicture(rec, format, data, frameId, insert) : 0;
    });
}
