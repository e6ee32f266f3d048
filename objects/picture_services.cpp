/*
 * Turns picture data into entries of the instance's font table and into Windows objects. A packed
 * DIB is split into a header block and a bits block owned by an entry; a later step makes the
 * device bitmap and, on palette displays, a logical palette from those stored blocks. A device
 * bitmap can also be read back into the same two-block form. Sizes and headers are checked before
 * bits are copied or given to the system. Animation chains join entries by table index through
 * AnimInfo records made on demand.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"
#include "objects/picture_memory.h"
#include "objects/quantize.h"

// The picture services that documents being read need before the picture
// loaders exist: making metafiles, bitmaps and control windows from checked
// bits, splitting packed DIBs, animation chains and link names.

namespace {

// A locked view of a movable global block, unlocked on every path.
class GlobalView {
public:
    // A null block and a failed lock both leave null bytes, and size() then reports 0, so a
    // caller's minimum-size test covers both cases.
    explicit GlobalView(HGLOBAL block) : block_(block), bytes_(block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~GlobalView() {
        if (bytes_) GlobalUnlock(block_);
    }
    // A copy would unlock the same block a second time when it is destroyed.
    GlobalView(const GlobalView&) = delete;
    GlobalView& operator=(const GlobalView&) = delete;
    uint8_t* bytes() const { return bytes_; }
    // GlobalSize may report more than was asked for, so this bounds what can be read and is not
    // the exact length of the data.
    size_t size() const { return bytes_ ? GlobalSize(block_) : 0; }

private:
    HGLOBAL block_;
    uint8_t* bytes_;
};

// Returns a new movable block owned by the caller, or null with nothing left allocated. One extra
// byte is requested so that a count of zero still gives a block that can be locked; that byte is
// not written here.
HGLOBAL CopyToGlobal(const void* bytes, size_t count) {
    HGLOBAL block = PictGlobalAlloc(GMEM_MOVEABLE, count + 1);
    if (!block) return nullptr;
    void* to = GlobalLock(block);
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    if (count) memcpy(to, bytes, count);
    GlobalUnlock(block);
    return block;
}

// One null result stands for a null record, an id without an entry, a free slot and a slot that
// holds a text font, so callers test only the returned pointer.
FontEntry* PictureEntry(InstanceRecord* rec, int id) {
    FontEntry* entry = rec ? FontAt(rec, id) : nullptr;
    return entry && entry->inUse && (entry->style & CSTYLE_PICTURE) ? entry : nullptr;
}

// A new DIB picture entry taking over both blocks; -1 (blocks freed) when no slot is free.
int NewDibEntry(InstanceRecord* rec, HGLOBAL info, int infoBytes, HGLOBAL image, int imageBytes, int widthPix,
                int heightPix, int intoId = -1) {
    // The default of -1 takes a fresh slot. An intoId of 0 or more must already be a valid index
    // of this table: the slot's fields are overwritten as they stand, and handles it held before
    // are not freed here.
    int id = intoId >= 0 ? intoId : AllocFontSlot(rec);
    if (id < 0) {
        GlobalFree(info);
        GlobalFree(image);
        return -1;
    }
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    e.pictKind = PICT_DIB;
    e.hInfo = info;
    e.infoSize = infoBytes;
    e.hImage = image;
    e.imageSize = imageBytes;
    e.origWidth = widthPix;
    e.origHeight = heightPix;
    // Points from pixels, cut down to whole points: at 96 pixels per inch, 192 pixels give 144
    // points and 101 pixels give 75. A resolution of 0 gives size 0 in place of a division by
    // zero.
    e.pictHeight = rec->resY > 0 ? heightPix * 72 / rec->resY : 0;
    e.pictWidth = rec->resX > 0 ? widthPix * 72 / rec->resX : 0;
    e.oleType = 0;
    return id;
}

}  // namespace

// Reads a whole file into a movable block that the caller then owns, with a zero byte after the
// data so text can be used as a C string. The size is reported before the block is allocated and
// read, so a null result can come with a nonzero size; success is judged by the handle.
extern "C" HGLOBAL WINAPI VyrFileToMem(LPCSTR fileName, int* sizeOut) {
    if (sizeOut) *sizeOut = 0;
    if (!fileName || !*fileName) return nullptr;
    HANDLE file = CreateFileA(fileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER length{};
    HGLOBAL block = nullptr;
    // The size travels as a positive int; anything larger cannot be held.
    if (GetFileSizeEx(file, &length) && length.QuadPart >= 0 && length.QuadPart < INT_MAX) {
        int size = int(length.QuadPart);
        if (sizeOut) *sizeOut = size;
        block = PictGlobalAlloc(GMEM_MOVEABLE, SIZE_T(size) + 1);
        if (!block) {
            ReportError(nullptr, MSG_OUT_OF_MEMORY, "VyrFileToMem");
        } else if (auto* bytes = static_cast<uint8_t*>(GlobalLock(block))) {
            int done = 0;
            // ReadFile may deliver less than was asked, so reading goes on from where it stopped.
            // Zero bytes means the file ended early, and the short block is then freed below. An
            // empty file skips the loop and yields just the closing zero.
            while (done < size) {
                DWORD got = 0;
                if (!ReadFile(file, bytes + done, DWORD(size - done), &got, nullptr) || got == 0) break;
                done += int(got);
            }
            bytes[size] = 0;
            GlobalUnlock(block);
            if (done != size) {
                GlobalFree(block);
                block = nullptr;
            }
        } else {
            GlobalFree(block);
            block = nullptr;
        }
    }
    CloseHandle(file);
    return block;
}

// On success the block is freed and the caller holds the metafile instead; on failure the result
// is null and the block still belongs to the caller.
HMETAFILE HandleToMetafile(InstanceRecord* rec, HGLOBAL block) {
    NoteCall(__func__);
    HMETAFILE meta = nullptr;
    {
        GlobalView view(block);
        if (!CheckWmfBits(view.bytes(), view.size())) return nullptr;
        // The length comes from the data's own declaration, not from GlobalSize, which may count
        // padding. The system makes its own copy of the bits, which is why the block can go
        // afterwards.
        meta = SetMetaFileBitsEx(UINT(WmfDeclaredBytes(view.bytes())), view.bytes());
    }
    // The view's scope has closed by now, so the block is no longer locked by this function when
    // it is freed.
    if (meta) GlobalFree(block);
    return meta;
}

// Follows the ownership rule of HandleToMetafile: the block is consumed only when a metafile is
// returned.
HENHMETAFILE HandleToEnhMetafile(InstanceRecord* rec, HGLOBAL block) {
    NoteCall(__func__);
    HENHMETAFILE meta = nullptr;
    {
        GlobalView view(block);
        if (!CheckEmfBits(view.bytes(), view.size())) return nullptr;
        meta = SetEnhMetaFileBits(UINT(EmfDeclaredBytes(view.bytes())), view.bytes());
    }
    if (meta) GlobalFree(block);
    return meta;
}

// Makes the device bitmap for a stored DIB entry, then renews what depends on it: colour count,
// quantised table and palette. The DIB blocks stay with the entry, so this can be run again. A
// result of 0 leaves the entry's earlier bitmap in place; 1 means the bitmap was made, even if no
// palette could be.
int DIB2Bitmap(InstanceRecord* rec, HDC dc, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e || e->pictKind != PICT_DIB || !e->hInfo || !e->hImage) return 0;
    // Both blocks stay locked until the function returns, because bi, header and the colour table
    // passed on below all point into the info block.
    GlobalView info(e->hInfo), image(e->hImage);
    if (!info.bytes() || !image.bytes()) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "DIB2Bitmap");
        return 0;
    }
    // Filled by CheckDibHeader. The tests below depend on their order: the minimum size is proved
    // before the header is read, and the header is accepted before the sizes in layout are
    // compared.
    DibLayout layout;
    // Stored DIBs come from documents too: blocks shorter than their header says are refused.
    if (info.size() < size_t(DIB_HEADER_MIN) || !CheckDibHeader(info.bytes(), &layout) ||
        info.size() < size_t(layout.infoBytes) || int64_t(image.size()) < layout.imageBytes) {
        ReportError(rec, MSG_BITMAP_INIT_ERROR, nullptr);
        return 0;
    }
    // Without a DC from the caller the instance's window DC serves; with neither, the call fails
    // without a message.
    HDC useDC = dc ? dc : rec->hdcWindow;
    if (!useDC) return 0;
    SetDibImageSize(info.bytes(), layout);
    const auto* bi = reinterpret_cast<const BITMAPINFO*>(info.bytes());
    // A negative biHeight marks rows stored top down; the bitmap size and the line count need the
    // positive value.
    const int widthPix = bi->bmiHeader.biWidth, heightPix = std::abs(bi->bmiHeader.biHeight);
    HBITMAP bitmap = TrackGdi(CreateCompatibleBitmap(useDC, widthPix, heightPix));
    if (!bitmap) {
        ReportError(rec, MSG_BITMAP_CREATE_ERROR, "DIB2Bitmap");
        return 0;
    }
    // SetDIBits returns the number of lines it set, so a partial copy counts as failure and the
    // new bitmap is thrown away.
    if (SetDIBits(useDC, bitmap, 0, UINT(heightPix), image.bytes(), bi, DIB_RGB_COLORS) != heightPix) {
        DeleteGdi(bitmap);
        ReportError(rec, MSG_BITMAP_INIT_ERROR, nullptr);
        return 0;
    }
    // The old bitmap goes only once its replacement is filled.
    DeleteGdi(e->hBitmap);
    e->hBitmap = bitmap;
    BITMAP bm{};
    if (GetObjectA(bitmap, sizeof bm, &bm)) {
        e->origWidth = bm.bmWidth;
        e->origHeight = bm.bmHeight;
    }

    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.bytes());
    const int bitCount = header->biBitCount;
    // A biClrUsed of 0 means the full table of the depth, so 8 bits give 256 and 24 bits give
    // none. A nonzero biClrImportant then replaces that number: an 8-bit DIB with 0 used and 20
    // important ends with 20.
    int colours = int(header->biClrUsed);
    if (colours == 0) colours = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    if (header->biClrImportant) colours = int(header->biClrImportant);
    // The header fields are unsigned 32-bit values, so a huge count can turn negative in the
    // conversion to int; that and counts above 256 are treated as no colours.
    if (colours < 0 || colours > 256) colours = 0;
    e->paletteColors = colours;

    // The old table is dropped before the test below, so a picture that no longer qualifies keeps
    // no stale colours. A quantUsed of 0 sends PictureLogPalette to the DIB's own table.
    MemFree(e->quantPalette);
    e->quantPalette = nullptr;
    e->quantUsed = 0;
    // Quantising applies to uncompressed 24-bit pictures that bring no colour count. A 24-bit DIB
    // with a usable biClrUsed keeps its own table and skips this.
    if (rec->paletteDevice && colours == 0 && bitCount == 24 && header->biCompression == BI_RGB) {
        // Without memory for the table the picture is drawn unquantised.
        if (auto* table = static_cast<QuantColor*>(MemAlloc(int(sizeof(QuantColor)) * QUANT_MAX_COLORS))) {
            e->quantUsed = QuantizeDib24(image.bytes(), image.size(), header->biWidth, std::abs(header->biHeight),
                                         (rec->flags & FLAG_FINE_COLOR_QUANTIZE) != 0, table);
            e->quantPalette = table;
        }
    }

    // A palette must not be deleted while it is selected into a DC, so the stock palette takes its
    // place in the window DC first.
    if (e->hPalette) {
        HDC window = rec->hdcWindow ? rec->hdcWindow : useDC;
        SelectPalette(window, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
        DeleteGdi(e->hPalette);
        e->hPalette = nullptr;
    }
    // A 16-colour DIB gets a palette only in htmlMode; one with 17 or more colours, or with a
    // quantised table, gets it on any palette device.
    if (rec->paletteDevice && (colours > 16 || e->quantUsed > 0 || rec->htmlMode)) {
        // An important-colours count beyond the stored table gives only the stored colours.
        const int tableColours = layout.colorBytes / 4;
        // The colour table follows the header and any colour masks, hence the two offsets.
        e->hPalette = PictureLogPalette(*e, reinterpret_cast<const RGBQUAD*>(info.bytes() + layout.headerBytes +
                                                                              layout.maskBytes),
                                        tableColours);
    }
    return 1;
}

// Quantised colours win when there are some; otherwise the DIB's table is used, cut to the entries
// it holds: paletteColors of 200 with 16 stored colours gives 16. With nothing to show the result
// is null. colourTable is read only when the quantised table is not used.
HPALETTE PictureLogPalette(const FontEntry& e, const RGBQUAD* colourTable, int tableColours) {
    const auto* quant = static_cast<const QuantColor*>(e.quantPalette);
    const int count = quant && e.quantUsed > 0 ? std::min(e.quantUsed, QUANT_MAX_COLORS)
                                               : std::min(e.paletteColors, std::max(tableColours, 0));
    if (count <= 0) return nullptr;
    // LOGPALETTE already contains one entry, so the buffer has room for one more than count: 256
    // colours take 8 + 4 * 256 = 1032 bytes.
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(count));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = WORD(count);
    for (int i = 0; i < count; ++i) {
        PALETTEENTRY& p = palette->palPalEntry[i];
        if (quant && e.quantUsed > 0) {
            p.peRed = quant[i].red;
            p.peGreen = quant[i].green;
            p.peBlue = quant[i].blue;
        } else {
            p.peRed = colourTable[i].rgbRed;
            p.peGreen = colourTable[i].rgbGreen;
            p.peBlue = colourTable[i].rgbBlue;
        }
        p.peFlags = 0;
    }
    return TrackGdi(CreatePalette(palette));
}

ControlWindowSeam gControlWindowSeam;  // tests only; set before controls are made

// For a control entry this creates the child window and returns its handle, or null when the
// record or the creation fails. For other picture kinds it sets only the metrics and returns the
// value 1, which means success and must not be used as a window handle.
HWND CreateControlWindow(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return nullptr;
    // Points to pixels, rounded to the nearest: 100 points at 96 pixels per inch give 133.
    int widthPix = MulDiv(e->pictWidth, rec->resX, 72), heightPix = MulDiv(e->pictHeight, rec->resY, 72);
    HWND result = reinterpret_cast<HWND>(1);
    if (e->pictKind == PICT_CONTROL) {
        // A local copy lets the block be unlocked before the window is created, since creation
        // already sends messages to the control's own procedure.
        ControlInfo control;
        {
            GlobalView view(e->hInfo);
            // The record is the document's: exactly 68 bytes with its class name ended inside.
            if (e->infoSize != int(sizeof(ControlInfo)) || view.size() < sizeof(ControlInfo)) return nullptr;
            memcpy(&control, view.bytes(), sizeof control);
        }
        // The name must end inside its array, or CreateWindowExA would read past the record; an
        // empty name is refused as well.
        if (!memchr(control.className, 0, sizeof control.className) || !control.className[0]) return nullptr;
        DWORD style = ControlWindowStyle(control.style);
        // The window starts at the bottom right corner of the client area, outside the visible
        // part. For a child window the menu argument carries the control id.
        HWND window = gControlWindowSeam
                          ? gControlWindowSeam(control.className, style, widthPix, heightPix, control.controlId)
                          : CreateWindowExA(0, control.className, "", style, rec->clientRect.right, rec->clientRect.bottom,
                                            widthPix, heightPix, rec->hWnd, reinterpret_cast<HMENU>(INT_PTR(control.controlId)),
                                            gModuleInstance, nullptr);
        if (!window) {
            ReportError(rec, MSG_CONTROL_WINDOW_ERROR, nullptr);
            return nullptr;
        }
        e->hControl = window;
        result = window;
    }
    // This part runs for all picture kinds, since the text takes the character's size from these
    // metrics.
    SetPictCharMetrics(rec, id, heightPix, widthPix, 1);
    e->origHeight = heightPix;
    e->origWidth = widthPix;
    e->pointSize = e->pictHeight;
    return result;
}

// The mask drops WS_VISIBLE among other window bits and keeps the low 16 bits, which belong to the
// control's class; WS_CHILD and WS_CLIPSIBLINGS are then added. For example 0x90800003 (popup,
// visible, border) becomes 0x80800003 after the mask, 0xC4800003 after the addition and 0x44800003
// once the popup bit is gone.
DWORD ControlWindowStyle(DWORD style) {
    // Hidden child windows only: the painter shows them in place, and a popup
    // would leave the control's area.
    return ((style & 0xABB0FFFFu) | 0x44000000u) & ~DWORD(WS_POPUP);
}

DibBitsSeam gDibBitsSeam;  // tests only; set before pictures are made

namespace {

// Both the size query with null bits and the real read come through here, so a seam has to answer
// the two forms.
int SystemDibBits(HDC dc, HBITMAP bitmap, UINT lines, void* bits, BITMAPINFO* info) {
    return gDibBitsSeam ? gDibBitsSeam(dc, bitmap, lines, bits, info)
                        : GetDIBits(dc, bitmap, 0, lines, bits, info, DIB_RGB_COLORS);
}

// The bits of a device bitmap in the asked form: the header block (with room
// for 256 colours) and the bits block; 0, or the message that stopped it.
struct DibBits {
    HGLOBAL info = nullptr, image = nullptr;
    int infoBytes = 0, imageBytes = 0;
    // Whoever hands the blocks on must null both handles first, as Bitmap2DIB does, or they would
    // be freed here under their new owner.
    ~DibBits() { Clear(); }
    // Resetting the handles and sizes lets one object be filled a second time.
    void Clear() {
        if (info) GlobalFree(info);
        if (image) GlobalFree(image);
        info = image = nullptr;
        infoBytes = imageBytes = 0;
    }
};

// Works in two passes: the first builds the header and settles the size of the bits, the second
// allocates that much and reads the rows. On failure *routine holds the text for ReportError or
// null, and out may keep blocks already allocated, which its owner frees.
int ReadDibBits(HDC dc, HBITMAP bitmap, const BITMAP& bm, int bitCount, DWORD compression, DibBits* out,
                const char** routine) {
    const int colours = bitCount <= 8 ? 1 << bitCount : 0;
    // For 8 bits this is 40 + 4 * 256 = 1064 bytes; for 24 bits there is no table and only the 40
    // header bytes remain.
    out->infoBytes = int(sizeof(BITMAPINFOHEADER)) + 4 * colours;
    out->info = PictGlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(out->infoBytes) + 1);
    // The comma form sets *routine first and then returns the message number.
    if (!out->info) return *routine = "Bitmap2DIB", MSG_OUT_OF_MEMORY;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, so (240 + 31) / 32 * 4 = 32
    // bytes. The 64-bit product cannot wrap before the limit is tested, and that limit keeps the
    // doubled bound used below within 32 bits.
    const int64_t plainBytes = (int64_t(bm.bmWidth) * bitCount + 31) / 32 * 4 * bm.bmHeight;
    if (plainBytes > INT_MAX / 2) return *routine = nullptr, MSG_DIB_CREATE_ERROR;
    {
        GlobalView view(out->info);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(view.bytes());
        if (!header) return *routine = "Bitmap2DIB", MSG_OUT_OF_MEMORY;
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = bm.bmWidth;
        header->biHeight = bm.bmHeight;
        header->biPlanes = 1;
        header->biBitCount = WORD(bitCount);
        header->biCompression = compression;
        // The size of compressed bits is the system's to say.
        if (compression == BI_RGB) {
            header->biSizeImage = DWORD(plainBytes);
        } else if (!SystemDibBits(dc, bitmap, UINT(bm.bmHeight), nullptr, reinterpret_cast<BITMAPINFO*>(header)) ||
                   header->biSizeImage == 0 || header->biSizeImage > DWORD(plainBytes) * 2 + 1024) {
            // Run-length data can be larger than the plain rows, so up to twice their size plus
            // 1024 is accepted: 1000 plain bytes allow 3024. A size of 0 or beyond that bound ends
            // here.
            return *routine = nullptr, MSG_DIB_CREATE_ERROR;
        }
        out->imageBytes = int(header->biSizeImage);
    }
    out->image = PictGlobalAlloc(GMEM_MOVEABLE, SIZE_T(out->imageBytes) + 1);
    if (!out->image) return *routine = "Bitmap2DIB(a)", MSG_OUT_OF_MEMORY;
    GlobalView infoView(out->info), imageView(out->image);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(infoView.bytes());
    if (!header || !imageView.bytes()) return *routine = "Bitmap2DIB(a)", MSG_OUT_OF_MEMORY;
    // GetDIBits may rewrite the header, so the size the block was allocated for is kept aside. A
    // larger size, another compression or another depth afterwards means the result is not what
    // was asked for.
    const DWORD asked = header->biSizeImage;
    if (SystemDibBits(dc, bitmap, UINT(bm.bmHeight), imageView.bytes(), reinterpret_cast<BITMAPINFO*>(header)) !=
            bm.bmHeight ||
        header->biCompression != compression || header->biBitCount != bitCount || header->biSizeImage > asked)
        return *routine = "Bitmap Image", MSG_DIB_CREATE_ERROR;
    // The final compressed size may be smaller than the estimate; only the count is lowered, the
    // block keeps its length.
    if (compression != BI_RGB) out->imageBytes = int(header->biSizeImage);
    header->biClrUsed = 0;  // the table is always the full one of the depth
    header->biClrImportant = 0;
    return 0;
}

}  // namespace

// Returns the id of a new DIB entry, or -1. The bitmap is only read and stays the caller's.
int Bitmap2DIB(InstanceRecord* rec, HBITMAP bitmap) {
    NoteCall(__func__);
    BITMAP bm{};
    if (!rec || !bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth < 1 || bm.bmHeight < 1 ||
        bm.bmWidth > DIB_MAX_SIDE || bm.bmHeight > DIB_MAX_SIDE)
        return -1;
    // Deep bitmaps keep their colours on true-colour displays; everything else
    // goes through 256 colours, compressed where the system can.
    const bool deep = bm.bmPlanes * bm.bmBitsPixel > 8 && !rec->paletteDevice;
    HDC dc = rec->hdcWindow;
    const bool ownDC = !dc;
    if (ownDC) dc = GetDC(rec->hWnd);
    if (!dc) return -1;
    DibBits dib;
    const char* routine = nullptr;
    int message = 0;
    // A 32-bit bitmap is stored as 24-bit rows on a true-colour display but as 8-bit on a palette
    // device.
    if (deep) {
        message = ReadDibBits(dc, bitmap, bm, 24, BI_RGB, &dib, &routine);
    } else {
        message = ReadDibBits(dc, bitmap, bm, 8, BI_RLE8, &dib, &routine);
        // A system without the compressed form gives the plain 8-bit rows.
        if (message == MSG_DIB_CREATE_ERROR) {
            // The second try overwrites both handles, so the blocks of the first must be freed
            // before it. Running out of memory is not retried.
            dib.Clear();
            message = ReadDibBits(dc, bitmap, bm, 8, BI_RGB, &dib, &routine);
        }
    }
    // A borrowed DC is given back before the message is looked at, so failure and success both
    // release it.
    if (ownDC) ReleaseDC(rec->hWnd, dc);
    if (message) {
        ReportError(rec, message, routine);
        return -1;
    }
    int id = NewDibEntry(rec, dib.info, dib.infoBytes, dib.image, dib.imageBytes, bm.bmWidth, bm.bmHeight);
    dib.info = dib.image = nullptr;  // the entry's now, or freed with it
    return id;
}

// Copies the first infoBytes of the packed block into one new block and the imageBytes after them
// into another, then makes an entry of the pair. The packed block is only read and stays with the
// caller. Returns the entry's id, or -1.
int ExtractDIB(InstanceRecord* rec, HGLOBAL packed, int intoId) {
    NoteCall(__func__);
    if (!rec) return -1;
    HGLOBAL info = nullptr, image = nullptr;
    DibLayout layout{};
    int widthPix = 0, heightPix = 0;
    {
        GlobalView view(packed);
        if (view.size() < size_t(DIB_HEADER_MIN) || !CheckDibHeader(view.bytes(), &layout) ||
            int64_t(view.size()) < layout.infoBytes + layout.imageBytes) {
            ReportError(rec, MSG_DIB_CREATE_ERROR, "ExtractDIB");
            return -1;
        }
        // Offsets 4 and 8 are biWidth and biHeight of the BITMAPINFOHEADER.
        widthPix = ReadI32(view.bytes() + 4);
        heightPix = ReadI32(view.bytes() + 8);
        info = CopyToGlobal(view.bytes(), size_t(layout.infoBytes));
        image = CopyToGlobal(view.bytes() + layout.infoBytes, size_t(layout.imageBytes));
    }
    if (info) {
        // Applied to the copy, so the caller's packed block is not changed.
        GlobalView copy(info);
        if (copy.bytes()) SetDibImageSize(copy.bytes(), layout);
    }
    // One copy may have succeeded without the other, so the two are freed separately.
    if (!info || !image) {
        if (info) GlobalFree(info);
        if (image) GlobalFree(image);
        ReportError(rec, MSG_OUT_OF_MEMORY, "ExtractDIB");
        return -1;
    }
    return NewDibEntry(rec, info, layout.infoBytes, image, int(layout.imageBytes), widthPix,
                       heightPix < 0 ? -heightPix : heightPix, intoId);
}

// Can be called repeatedly: an existing record is left as it is. A new one is zeroed, which means
// no head, no next frame and no shown picture.
int AllocAnimInfo(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return 0;
    if (!e->anim) {
        auto* anim = static_cast<AnimInfo*>(MemAlloc(sizeof(AnimInfo)));
        if (!anim) return 0;
        memset(anim, 0, sizeof *anim);
        e->anim = anim;
    }
    return 1;
}

extern "C" int WINAPI VyrSetAnimInfo(HWND window, int id, int loops, int delay) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetAnimInfo(rec, id, loops, delay) : 0;
    });
}

// Loops are taken when 0 or more, or -2, and this also restarts loopsLeft; a delay is taken when 0
// or more. Passing -1 for one therefore changes only the other.
int SetAnimInfo(InstanceRecord* rec, int id, int loops, int delay) {
    if (!PictureEntry(rec, id) || !AllocAnimInfo(rec, id)) return 0;
    AnimInfo* anim = rec->fontTable[id].anim;
    if (loops >= 0 || loops == -2) anim->loops = anim->loopsLeft = loops;
    if (delay >= 0) anim->delay = delay;
    if (!anim->shownPict) anim->shownPict = id;
    return 1;
}

// Appends frame to the end of head's chain. nextPict links entries by table index, 0 ends the
// chain, and headPict points back to the head; the head's own headPict is 0 or itself. A negative
// delay returns 1 without linking anything.
int AddAnimPict(InstanceRecord* rec, int head, int frame, int delay) {
    if (!PictureEntry(rec, head) || !PictureEntry(rec, frame)) return 0;
    if (delay < 0) return 1;
    // A frame given as the head stands for its chain's head.
    if (const AnimInfo* a = rec->fontTable[head].anim; a && a->headPict > 0 && a->headPict != head) head = a->headPict;
    // head may just have been replaced, so it is tested again; linking an entry to itself would
    // make a loop.
    if (head == frame || !PictureEntry(rec, head)) return 0;
    FontEntry& frameEntry = rec->fontTable[frame];
    // A frame already in a chain would make a second path into it, or a cycle.
    if (frameEntry.anim && (frameEntry.anim->headPict != 0 || frameEntry.anim->nextPict != 0)) return 0;
    // Both records exist before a link is written, so a failed allocation leaves the chain as it
    // was.
    if (!AllocAnimInfo(rec, head) || !AllocAnimInfo(rec, frame)) return 0;
    AnimInfo* headAnim = rec->fontTable[head].anim;
    if (headAnim->headPict != 0 && headAnim->headPict != head) return 0;
    if (!headAnim->shownPict) headAnim->shownPict = head;
    // The walk stops after as many steps as the table has entries.
    int last = head;
    // With a chain 5, 7, 9 and new frame 12, last moves to 7 and then 9, whose nextPict is 0.
    // Entry 9 then points to 12, and 12 gets headPict 5. A link to something that is not a picture
    // also ends the walk and is replaced by the new frame.
    for (int steps = 0; steps < rec->totalFonts; ++steps) {
        const FontEntry* e = PictureEntry(rec, last);
        int next = e && e->anim ? e->anim->nextPict : 0;
        if (next <= 0 || next == head || next == frame || !PictureEntry(rec, next)) break;
        last = next;
    }
    rec->fontTable[last].anim->nextPict = frame;
    frameEntry.anim->headPict = head;
    frameEntry.anim->nextPict = 0;
    frameEntry.anim->delay = delay;
    return 1;
}

// Refuses a head that is itself a later frame, which AddAnimPict would otherwise redirect to the
// head of that chain.
extern "C" int WINAPI VyrAddAnimPict(HWND window, int head, int frame, int delay) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // A host names the head itself; only documents chain behind their last frame.
        const FontEntry* h = PictureEntry(rec, head);
        if (h && h->anim && h->anim->headPict > 0 && h->anim->headPict != head) return 0;
        return AddAnimPict(rec, head, frame, delay);
    });
}

// Keeps a copy cut at LINK_NAME_MAX characters; a null or empty name clears the link. The old name
// is freed first, so name must not point into it, and a failed allocation leaves the entry without
// a link.
int SetPictLinkName(InstanceRecord* rec, int id, const char* name) {
    FontEntry* e = PictureEntry(rec, id);
    if (!e) return 0;
    MemFree(e->linkFileName);
    e->linkFileName = nullptr;
    if (name && *name) {
        size_t n = strnlen(name, LINK_NAME_MAX);
        auto* copy = static_cast<char*>(MemAlloc(int(n) + 1));
        if (!copy) return 0;
        memcpy(copy, name, n);
        copy[n] = 0;
        e->linkFileName = copy;
    }
    return 1;
}

// A nonzero get copies the name out, otherwise name is stored. An entry without a link gives an
// empty string and still returns 1. Setting an overlong name clears the previous link and returns
// 1 too.
extern "C" int WINAPI VyrPictLinkName(HWND window, int id, int get, LPSTR name) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        FontEntry* e = PictureEntry(rec, id);
        if (!e) return 0;
        if (get) {
            if (!name) return 0;
            // A host buffer of LINK_NAME_MAX + 1 bytes holds any stored name.
            const char* stored = e->linkFileName ? e->linkFileName : "";
            size_t n = strnlen(stored, LINK_NAME_MAX);
            memcpy(name, stored, n);
            name[n] = 0;
            return 1;
        }
        // A host's name longer than a picture file name may be is not kept.
        if (name && strnlen(name, HOST_LINK_NAME_MAX + 1) > size_t(HOST_LINK_NAME_MAX))
            return SetPictLinkName(rec, id, nullptr);
        return SetPictLinkName(rec, id, name);
    });
}
