/*
 * Draws the pictures of a document into a device context and keeps the shared palette in step with
 * their colours. DrawObjectSpace takes a run of picture characters: it records the position, tries
 * the segment cache, clears the space around the picture and hands over to DrawPicture, which
 * branches on the kind. Metafiles and bitmaps are checked before GDI gets them. A control window
 * cannot go into the buffer, so it is marked deferred; RedrawPictureControls shows it on the
 * window later and copies its pixels back through BlitPictureArea. MergePicturePalette rebuilds
 * rec->hPalette from rec->logPalette when entries are added.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "display/metafile_checks.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "objects/objects.h"

// Pictures in the text: bitmaps, metafiles, control windows and form fields,
// and the one document palette that 8-bit displays draw all colours through.

namespace {

constexpr uint32_t PICT_SHOWN = 0x4;     // the control window is shown
constexpr uint32_t PICT_IN_PLACE = 0x8;  // drawn on the window in this paint
// Set while a control waits for RedrawPictureControls; DrawPicture clears it.
constexpr uint32_t PICT_DEFERRED = 0x10;
constexpr uint32_t PICT_PAINTED = 0x40;
// DrawObjectSpace sizes its marker string from this, so the clamp there also keeps the terminator
// inside the array.
constexpr int MAX_RUN = 79;
// A palette that already holds this many entries takes no picture palettes.
constexpr int PALETTE_PICTURE_LIMIT = 1000;
// The entry count of a LOGPALETTE is 16 bits.
constexpr int PALETTE_MAX_ENTRIES = 65535;
// Larger metafiles are not played: checking them would cost more than a paint.
constexpr UINT MAX_PLAYED_BYTES = 64u << 20;

// Laid out like a LOGPALETTE, so a cast is enough for CreatePalette. The entries run on past the
// declared one into the memory that PaletteBytes asked for.
struct PaletteBlock {
    uint16_t version;
    uint16_t count;
    PALETTEENTRY entries[1];
};

// Four bytes of version and count, then four per entry: 20 entries take 84 bytes, and an empty
// palette still gets room for one.
int PaletteBytes(int count) { return 4 + 4 * std::max(count, 1); }

int WidthOf(const FontEntry& e) { return e.widths ? e.widths[1] : 0; }

bool IsMetafileKind(int kind) { return kind == PICT_METAFILE || kind == PICT_METAFILE_ISO || kind == PICT_EMF; }

// Locks a movable block for one drawing step.
struct LockedBlock {
    // A null handle or a failed lock leaves data null. The size is that of the block itself, to be
    // compared with the size stored in the picture entry.
    explicit LockedBlock(HGLOBAL h) : handle(h), data(h ? GlobalLock(h) : nullptr), size(h ? GlobalSize(h) : 0) {}
    ~LockedBlock() {
        if (data) GlobalUnlock(handle);
    }
    // A copy would unlock the same block a second time.
    LockedBlock(const LockedBlock&) = delete;
    LockedBlock& operator=(const LockedBlock&) = delete;
    HGLOBAL handle;
    void* data;
    SIZE_T size;
};

// True when the header, its colour table and its bits lie inside the blocks:
// they come from files, RTF and the clipboard.
bool DibIsWhole(const FontEntry& e, const LockedBlock& info, const LockedBlock& image) {
    // The stored sizes are compared as signed numbers here, so a negative one fails before the
    // cast below could turn it into a huge one.
    if (!info.data || !image.data || e.infoSize < int(sizeof(BITMAPINFOHEADER)) || e.imageSize <= 0) return false;
    if (SIZE_T(e.infoSize) > info.size || SIZE_T(e.imageSize) > image.size) return false;
    const auto& h = *static_cast<const BITMAPINFOHEADER*>(info.data);
    if (h.biSize > DWORD(e.infoSize) || !DibHeaderIsSane(h)) return false;
    if (int64_t(h.biSize) + DibColourTableBytes(h) > e.infoSize) return false;
    // Widened before the sign is turned, because the lowest 32-bit height has no positive
    // counterpart in 32 bits.
    int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
    // Run-length rows have no fixed size, so the length in the header is what can be compared with
    // the image block. Such a bitmap cannot be top-down, hence no negative height.
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        if (h.biHeight < 0) return false;
        return h.biSizeImage > 0 && int64_t(h.biSizeImage) <= e.imageSize;
    }
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    // Rows are padded to 32 bits. Five pixels of 24 bits are 120 bits, (120 + 31) / 32 gives 4
    // words, so a row takes 16 bytes and ten rows need 160.
    int64_t stride = ((int64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    return stride * height <= e.imageSize;
}

// Where a point of dc lies on its device: the metafile is placed by viewport.
POINT DevicePoint(HDC dc, int x, int y) {
    POINT p = {x, y};
    LPtoDP(dc, &p, 1);
    return p;
}

// Metafiles come from documents and the clipboard: a record of size 0 or one
// running past the end would keep the player walking, so every record is
// checked before the file is played.
bool MetafileIsWhole(HMETAFILE meta) {
    UINT size = GetMetaFileBitsEx(meta, 0, nullptr);
    if (size < 18 || size > MAX_PLAYED_BYTES) return false;
    std::vector<uint8_t> bits(size);
    if (GetMetaFileBitsEx(meta, size, bits.data()) != size) return false;
    // Put together from single bytes, so an offset needs no alignment.
    auto word = [&](size_t at) { return uint32_t(bits[at] | bits[at + 1] << 8); };
    size_t at = size_t(word(2)) * 2;  // mtHeaderSize, in words
    if (at < 18) return false;
    // Six bytes hold the smallest record: its size in words, then its function. The size is held
    // against the words left before it is added, so the walk can neither stand still nor pass the
    // end. A record of 5 words at byte 18 leads to byte 28.
    while (at + 6 <= size) {
        uint32_t words = word(at) | word(at + 2) << 16;
        if (words < 3 || words > (size - at) / 2) return false;
        if (word(at + 4) == 0) return true;  // the end record
        at += size_t(words) * 2;
    }
    return false;
}

// Works like MetafileIsWhole, with the sizes in the header bounded as well. Running out of data
// before an end record counts as broken.
bool EnhMetafileIsWhole(HENHMETAFILE meta) {
    UINT size = GetEnhMetaFileBits(meta, 0, nullptr);
    if (size < sizeof(ENHMETAHEADER) || size > MAX_PLAYED_BYTES) return false;
    std::vector<uint8_t> bits(size);
    if (GetEnhMetaFileBits(meta, size, bits.data()) != size) return false;
    // The player scales by the header's device and frame sizes: absurd ones
    // send the shapes to coordinates it cannot rasterise.
    ENHMETAHEADER h;
    memcpy(&h, bits.data(), sizeof h);
    auto sane = [](LONG v) { return v > 0 && v <= 1000000; };
    // The limit is 16777216 either way, so the difference of two coordinates still fits in 32
    // bits.
    auto coordinate = [](LONG v) { return v >= -(1 << 24) && v <= (1 << 24); };
    if (!sane(h.szlDevice.cx) || !sane(h.szlDevice.cy) || !sane(h.szlMillimeters.cx) || !sane(h.szlMillimeters.cy))
        return false;
    if (!coordinate(h.rclFrame.left) || !coordinate(h.rclFrame.top) || !coordinate(h.rclFrame.right) ||
        !coordinate(h.rclFrame.bottom) || h.rclFrame.right <= h.rclFrame.left || h.rclFrame.bottom <= h.rclFrame.top)
        return false;
    // Unlike the frame, the bounds may be empty or reversed; just their range is checked.
    if (!coordinate(h.rclBounds.left) || !coordinate(h.rclBounds.top) || !coordinate(h.rclBounds.right) ||
        !coordinate(h.rclBounds.bottom))
        return false;
    size_t at = 0;
    while (at + 8 <= size) {
        uint32_t type, bytes;
        memcpy(&type, &bits[at], 4);
        memcpy(&bytes, &bits[at + 4], 4);
        // These records give their size in bytes. Less than 8 would not cover the type and size
        // fields, and 0 would keep the walk in place.
        if (bytes < 8 || bytes % 4 || bytes > size - at) return false;
        if (type == EMR_EOF) return true;
        at += bytes;
    }
    return false;
}

// Plays count copies side by side, each in its own saved state, so the mapping, clip and objects
// of one do not reach the next. A missing or broken metafile or an empty box leaves the space
// undrawn.
void DrawMetafile(InstanceRecord* rec, HDC dc, FontEntry& e, int x, int y, int w, int h, int count) {
    if (!e.hMeta || w <= 0 || h <= 0 || !MetafileIsWhole(e.hMeta)) return;
    int saved = SaveDC(dc);
    for (int k = 0; k < count; ++k) {
        int copy = SaveDC(dc);
        int cx = x + k * w;
        // The clip and the device position are both worked out in the caller's units, so they must
        // come before the mapping mode changes.
        IntersectClipRect(dc, cx, y, cx + w, y + h);
        POINT at = DevicePoint(dc, cx, y);
        SetMapMode(dc, e.pictKind == PICT_METAFILE_ISO ? MM_ISOTROPIC : MM_ANISOTROPIC);
        // Maps the stored extent onto the box: in the anisotropic mode, 2000 units across a box of
        // 100 make 20 units one device unit. The window extent goes first because the isotropic
        // mode adjusts the viewport to it. An extent of zero is raised to 1.
        SetWindowExtEx(dc, std::max(e.origWidth, 1), std::max(e.origHeight, 1), nullptr);
        SetViewportExtEx(dc, w, h, nullptr);
        SetViewportOrgEx(dc, at.x, at.y, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        // MetafileEnumProc raises this when the file selects a palette, so after the loop it tells
        // about the last copy.
        rec->metafilePaletteSelected = 0;
        EnumMetaFile(dc, e.hMeta, MetafileEnumProc, reinterpret_cast<LPARAM>(rec));
        RestoreDC(dc, copy);
    }
    RestoreDC(dc, saved);
    // The palette merged during playback was selected inside the saved state, and the restore
    // undid that; the document palette is selected again here.
    if (rec->hPalette && rec->metafilePaletteSelected && !(rec->flags & FLAG_NO_PALETTE)) {
        SelectPalette(dc, rec->hPalette, FALSE);
        RealizePalette(dc);
    }
}

// Moves the control's own window into place instead of drawing pixels, then drops outdated cache
// entries and notes which edges of the text area the window crosses.
void DrawControl(InstanceRecord* rec, HDC dc, int pictId, FontEntry& e, int x, int y, int w, int h) {
    if (rec->hBufferBitmap) {
        // Scrolling a page bitmap: the window cannot follow, so only its outline shows.
        HDC window = rec->hdcWindow;
        if (!window) return;
        HGDIOBJ oldBrush = SelectObject(window, GetStockObject(NULL_BRUSH));
        HGDIOBJ oldPen = SelectObject(window, GetStockObject(BLACK_PEN));
        Rectangle(window, x, y, x + w, y + h);
        SelectObject(window, oldPen);
        SelectObject(window, oldBrush);
        return;
    }
    POINT at = DevicePoint(dc, x, y);
    // Stays raised through the move and the immediate UpdateWindow, so code run by their messages
    // can tell that a placement is under way.
    rec->placingControl = 1;
    SetWindowPos(e.hControl, nullptr, at.x, at.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(e.hControl, nullptr, TRUE);
    UpdateWindow(e.hControl);
    // Moving the window can invalidate the text beneath it. Validating the text area keeps that
    // from queueing another paint.
    if (rec->hWnd) ValidateRect(rec->hWnd, &rec->textRect);
    SetTextClipRegion(rec);
    rec->placingControl = 0;
    for (int i = 0; rec->segmentCache && i < rec->segmentCount; ++i) {
        SegmentCacheEntry& s = rec->segmentCache[i];
        // Entries stamped with the current pass belong to this paint and stay; an older one for
        // the same picture stands for an earlier place.
        if (!s.inUse || s.fontId != pictId || s.paintPass == rec->paintPassCount) continue;
        // The window was just shown here: freeing the old entry must not hide it.
        s.fontId = -1;
        FreeSegmentCacheEntry(rec, i, 0);
    }
    RECT shown = {};
    GetWindowRect(e.hControl, &shown);
    if (rec->hWnd) MapWindowPoints(nullptr, rec->hWnd, reinterpret_cast<POINT*>(&shown), 2);
    const RECT& t = rec->textRect;
    // A bit is set when the window straddles an edge: 1 left, 2 right, 4 top, 8 bottom. With the
    // text starting at 10, a window from 4 to 50 sets bit 1, one from 10 to 50 does not.
    if (shown.left < t.left && shown.right > t.left) rec->borderStripsDirty |= 0x1;
    if (shown.left < t.right && shown.right > t.right) rec->borderStripsDirty |= 0x2;
    if (shown.top < t.top && shown.bottom > t.top) rec->borderStripsDirty |= 0x4;
    if (shown.top < t.bottom && shown.bottom > t.bottom) rec->borderStripsDirty |= 0x8;
    e.flags |= PICT_SHOWN | PICT_IN_PLACE;
}

void DrawDib(InstanceRecord* rec, HDC dc, FontEntry& e, int x, int y, int w, int h, int count) {
    LockedBlock info(e.hInfo), image(e.hImage);
    if (!DibIsWhole(e, info, image)) return;  // the space stays clear
    const auto* bi = static_cast<const BITMAPINFO*>(info.data);
    // The whole bitmap is the source; a stored size that disagrees with it is not trusted.
    const int dibW = bi->bmiHeader.biWidth, dibH = std::abs(int(bi->bmiHeader.biHeight));
    // For a bitmap 300 wide, a stored width of 200 takes 200 columns, while 0 or 400 falls back to
    // 300.
    int srcW = e.origWidth > 0 && e.origWidth <= dibW ? e.origWidth : dibW;
    int srcH = e.origHeight > 0 && e.origHeight <= dibH ? e.origHeight : dibH;
    for (int k = 0; k < count; ++k) {
        // A positive quantUsed limits how many palette entries are taken; otherwise paletteColors
        // does, and 0 there means no limit.
        if (e.hPalette)
            MergePicturePalette(rec, dc, e.hPalette, e.quantUsed > 0 ? e.quantUsed : e.paletteColors, nullptr, 1);
        // This mode drops surplus rows and columns instead of combining pixels, which would spoil
        // the colours. The old mode goes back because dc is the caller's.
        int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
        StretchDIBits(dc, x + k * w, y, w, h, 0, 0, srcW, srcH, image.data, bi, DIB_RGB_COLORS, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
    }
}

// The palette of a META_STRETCHDIB record's colour table; null when the
// record holds none worth making (too short, not 8 bits per pixel).
HPALETTE StretchDibPalette(const METARECORD* record) {
    // rdSize and rdFunction, then the rop (2 words) and nine coordinate words.
    constexpr size_t HEADER_AT = 6 + 22;
    // rdSize counts 16-bit words. The bitmap header starts at byte 28, so with its 40 bytes a
    // record needs at least 68, or 34 words.
    size_t bytes = size_t(record->rdSize) * 2;
    if (bytes < HEADER_AT + sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    // Copied out because the header need not be aligned for its 32-bit fields at this offset.
    memcpy(&h, reinterpret_cast<const uint8_t*>(record) + HEADER_AT, sizeof h);
    if (h.biBitCount != 8 || h.biSize < sizeof h || h.biSize > bytes - HEADER_AT) return nullptr;
    // Zero stands for the full 256 colours. The count is then cut to what the record can hold:
    // 1068 bytes with a 40-byte header leave (1068 - 28 - 40) / 4 = 250.
    size_t colours = h.biClrUsed ? h.biClrUsed : 256;
    colours = std::min<size_t>({colours, 256, (bytes - HEADER_AT - h.biSize) / 4});
    if (colours == 0) return nullptr;
    std::vector<uint8_t> block(4 + 4 * colours);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = WORD(colours);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(record) + HEADER_AT + h.biSize;
    for (size_t i = 0; i < colours; ++i) {
        // RGBQUAD order is blue, green, red.
        lp->palPalEntry[i].peRed = table[i * 4 + 2];
        lp->palPalEntry[i].peGreen = table[i * 4 + 1];
        lp->palPalEntry[i].peBlue = table[i * 4];
        lp->palPalEntry[i].peFlags = 0;
    }
    return CreatePalette(lp);
}

// Plays the records of an enhanced metafile that are whole.
int CALLBACK EnhRecordProc(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int objectCount, LPARAM) {
    if (EnhRecordIsWhole(record, objectCount)) PlayEnhMetaFileRecord(dc, table, record, UINT(std::max(objectCount, 0)));
    // Goes on with the next record even if this one was skipped, so one bad record does not end
    // the picture.
    return 1;
}

// Fills with the background colour of dc. Empty and reversed rectangles are ignored, which
// DrawObjectSpace relies on for its strips.
void FillOpaque(HDC dc, const RECT& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    gTextOut(dc, r.left, r.top, ETO_OPAQUE, &r, " ", 1, nullptr);
}

}  // namespace

// EnumMetaFile calls this for one record at a time; 1 goes on and 0 stops. The viewport origin and
// palette selection are handled here instead of being played.
int CALLBACK MetafileEnumProc(HDC dc, HANDLETABLE* table, METARECORD* record, int objectCount, LPARAM data) {
    auto* rec = reinterpret_cast<InstanceRecord*>(data);
    if (!record) return 0;
    const WORD function = record->rdFunction;
    if (function == 0x0041) return 0;
    if (function == META_SETVIEWPORTORG) return 1;  // the picture is placed by the painter
    if (function == META_SELECTPALETTE) {
        // The index comes from the file: only an object of the table that is a palette is taken.
        int index = record->rdSize >= 4 ? record->rdParm[0] : -1;
        if (index >= 0 && index < objectCount && table) {
            HGDIOBJ object = table->objectHandle[index];
            if (object && GetObjectType(object) == OBJ_PAL) {
                // Count 0 takes all the entries, and nothing is realised yet: DrawMetafile does
                // that after playback when it sees the flag.
                MergePicturePalette(rec, dc, static_cast<HPALETTE>(object), 0, nullptr, 0);
                rec->metafilePaletteSelected = 1;
            }
        }
        return 1;
    }
    if (!MetafileRecordIsWhole(record, objectCount)) return 1;  // a cut or unknown record is left out
    if (function == META_STRETCHDIB && !rec->metafilePaletteSelected && rec->paletteDevice &&
        !(rec->flags & FLAG_NO_PALETTE)) {
        HPALETTE temporary = StretchDibPalette(record);
        HPALETTE previous = temporary ? MergePicturePalette(rec, dc, temporary, 0, nullptr, 1) : nullptr;
        PlayMetaFileRecord(dc, table, record, UINT(std::max(objectCount, 0)));
        if (previous) SelectPalette(dc, previous, TRUE);
        // On this path the merge copied the entries into the document palette, so the temporary
        // one is not selected in dc and can be deleted.
        if (temporary) DeleteObject(temporary);
        return 1;
    }
    PlayMetaFileRecord(dc, table, record, UINT(std::max(objectCount, 0)));
    return 1;
}

// Adds colours to the document palette and selects it into dc. It takes a palette, or with a null
// palette and a count of 1 a single colour; with neither it just makes the base palette if there
// is none. The result is the palette displaced from dc, or null when nothing was added or a step
// failed. A successful merge replaces rec->hPalette, so a handle kept from before the call is
// dead.
HPALETTE MergePicturePalette(InstanceRecord* rec, HDC dc, HPALETTE palette, int count, COLORREF* colour, int realize) {
    bool foreground = false;
    // The first merge of a full paint drops the colours gathered earlier, so the palette does not
    // grow from paint to paint. The flag is cleared here, so later merges of the same paint add to
    // it.
    if (rec->paintFlag == PAINT_ALL && rec->paletteResetPending && rec->logPalette) {
        OurFree(rec->logPalette);
        rec->logPalette = nullptr;
        rec->paletteResetPending = 0;
        foreground = true;
    }
    // Here the display has no palette to share: the picture's own palette is selected as it is,
    // and a lone colour changes nothing.
    if (!rec->paletteDevice && !(rec->flags & FLAG_NO_PALETTE)) {
        if (!palette) return nullptr;
        HPALETTE previous = SelectPalette(dc, palette, foreground ? FALSE : TRUE);
        if (realize) RealizePalette(dc);
        return previous;
    }
    if (rec->flags & FLAG_NO_PALETTE) return nullptr;

    auto* block = static_cast<PaletteBlock*>(rec->logPalette);
    int have = block ? block->count : 0;
    int adding = 0;
    if (palette) {
        // The palette says how many entries it has; nothing past them is read.
        adding = int(GetPaletteEntries(palette, 0, 0, nullptr));
        if (count > 0) adding = std::min(adding, count);
        // Past the limit a picture's colours are left out, though a single colour can still be
        // added.
        if (have > PALETTE_PICTURE_LIMIT || adding <= 0) return nullptr;
    } else if (colour && count == 1) {
        adding = 1;
    }
    // A new palette starts with the background and its complement, if a background colour is set,
    // and the standard colours. These count against the limit below.
    int base = block ? 0 : (rec->bkColor != COLOR_NONE ? 2 : 0) + STD_COLOR_COUNT;
    // With 1000 entries held, a picture can add at most 64535.
    adding = std::max(std::min(adding, PALETTE_MAX_ENTRIES - have - base), 0);
    int added = 0;
    if (!block) {
        block = static_cast<PaletteBlock*>(OurAlloc(PaletteBytes(base + adding)));
        if (!block) return nullptr;
        block->version = 0x300;
        int n = 0;
        auto put = [&](COLORREF c) {
            block->entries[n] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
            ++n;
        };
        if (rec->bkColor != COLOR_NONE) {
            put(rec->bkColor & 0xFFFFFF);
            // A white background, 0xFFFFFF, puts black here.
            put(~rec->bkColor & 0xFFFFFF);
        }
        for (int i = 0; i < STD_COLOR_COUNT; ++i) put(gStdColors[i]);
        block->count = uint16_t(n);
        // Counting the base entries as added makes the code below create the palette even when no
        // colour follows.
        have = added = n;
        rec->logPalette = block;
    } else if (adding > 0) {
        // If growing fails, rec->logPalette still points at the old block with its old count; the
        // count is raised only after the new entries are filled in.
        auto* grown = static_cast<PaletteBlock*>(OurRealloc(block, PaletteBytes(have + adding)));
        if (!grown) return nullptr;
        block = grown;
        rec->logPalette = block;
    }
    if (palette) {
        int got = adding > 0 ? int(GetPaletteEntries(palette, 0, UINT(adding), &block->entries[have])) : 0;
        have += got;
        added += got;
    } else if (colour && count == 1) {
        // The top byte is stripped for the search. A colour that is found or added goes back to
        // the caller with 2 in that byte, the PALETTERGB form, which GDI matches to the nearest
        // entry of the selected palette.
        COLORREF c = *colour & 0xFFFFFF;
        bool found = false;
        for (int i = 0; i < have && !found; ++i)
            found = block->entries[i].peRed == GetRValue(c) && block->entries[i].peGreen == GetGValue(c) &&
                    block->entries[i].peBlue == GetBValue(c);
        if (!found && adding > 0) {
            block->entries[have++] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
            ++added;
            found = true;
        }
        // A full palette leaves the colour as it is.
        if (found) *colour = c | 0x2000000u;
    }
    if (added == 0) return nullptr;
    block->count = uint16_t(have);
    // A palette must not be deleted while a DC has it selected, so the stock palette first takes
    // its place in dc and in the window DC.
    HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    SelectPalette(dc, stock, TRUE);
    if (rec->hdcWindow && rec->hdcWindow != dc) SelectPalette(rec->hdcWindow, stock, TRUE);
    if (rec->hPalette) DeleteObject(rec->hPalette);
    rec->hPalette = CreatePalette(reinterpret_cast<LOGPALETTE*>(block));
    if (!rec->hPalette) return nullptr;
    HPALETTE previous = SelectPalette(dc, rec->hPalette, foreground ? FALSE : TRUE);
    if (realize) RealizePalette(dc);
    return previous;
}

// Returns 1 even for an id without a picture. Controls and form fields are drawn once, whatever
// the count.
int DrawPicture(InstanceRecord* rec, HDC dc, int x, int y, int pictId, int count) {
    FontEntry* e = PictureAt(rec, pictId);
    if (!e) return 1;
    int w = WidthOf(*e), h = e->height;
    count = std::clamp(count, 1, MAX_RUN);
    switch (e->pictKind) {
        case PICT_METAFILE:
        case PICT_METAFILE_ISO:
            DrawMetafile(rec, dc, *e, x, y, w, h, count);
            break;
        case PICT_EMF:
            // The check walks the whole file, so it is made once, ahead of the copies.
            if (!e->hEnhMeta || !EnhMetafileIsWhole(e->hEnhMeta)) break;
            for (int k = 0; k < count; ++k) {
                // Played into the box it is shown in, so a resized or zoomed copy fits it.
                int saved = SaveDC(dc);
                RECT box = {x + k * w, y, x + k * w + w, y + h};
                // The player's rounding of the frame may reach a pixel past the box.
                IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
                EnumEnhMetaFile(dc, e->hEnhMeta, EnhRecordProc, nullptr, &box);
                RestoreDC(dc, saved);
            }
            break;
        case PICT_CONTROL:
            // A host may have destroyed the window: it is then a kind without a drawing rule.
            if (e->hControl && IsWindow(e->hControl)) DrawControl(rec, dc, pictId, *e, x, y, w, h);
            break;
        case PICT_FORM_FIELD: {
            RECT box = {x, y, x + w, y + h};
            HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
            if (grey) {
                FillRect(dc, &box, grey);
                DeleteObject(grey);
            }
            // The frame lies one pixel inside the box: a field of 10 by 10 at 0,0 has it from 1 to
            // 9. A side of 2 or less gets no frame.
            RECT frame = {x + 1, y + 1, x + w - 1, y + h - 1};
            if (frame.right > frame.left && frame.bottom > frame.top)
                FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            break;
        }
        case PICT_DIB:
            DrawDib(rec, dc, *e, x, y, w, h, count);
            break;
        default:
            break;
    }
    // Cleared even when nothing could be drawn, so RedrawPictureControls does not come back to
    // this picture on its own.
    e->flags &= ~PICT_DEFERRED;
    return 1;
}

int DrawObjectSpace(InstanceRecord* rec, HDC dc, int x, int y, const RECT& rect, int pictId, int count) {
    FontEntry* e = PictureAt(rec, pictId);
    if (!e) return DrawTextSegment(rec, dc, x, y, rect, nullptr, nullptr, 0);
    // Kept relative to the window origin; the deferred drawing adds the origin back. Both are
    // stored before the returns below.
    e->pictX = x - rec->winOrgX;
    e->pictY = y - rec->winOrgY;
    if (rect.right < rec->winOrgX) return 1;
    // In page mode a picture that is not inline has just its space handled here, unless paragraph
    // marks are shown or the frame's picture is being painted.
    bool spaceOnly = rec->pageMode && e->frameType != PICT_INLINE && !rec->showParaMarks &&
                     !(rec->paintState & PSTATE_FRAME_PICTURE);
    count = std::clamp(count, 1, MAX_RUN);
    char marks[MAX_RUN + 1];
    // The cache works on text, so the run is given as one underscore per copy.
    memset(marks, '_', sizeof marks);
    marks[count] = 0;
    if (CacheTextSegment(rec, x, y, rect, count, marks)) {
        rec->paletteResetPending = 0;  // the picture's colours stay in the palette
        return 1;
    }
    const int kind = e->pictKind;
    // A fill would cover a background picture, so there is none over it. A metafile may leave
    // parts of its box unpainted and gets the whole rectangle cleared; the other kinds need just
    // the strips above and below.
    if (!rec->bkPictId) {
        if ((kind != PICT_DIB && kind != PICT_CONTROL && kind != PICT_FORM_FIELD) || spaceOnly) {
            if (IsMetafileKind(kind)) FillOpaque(dc, rect);
        } else {
            // For a rectangle from 0 to 100, with y at 20 and a height of 50, the strips are 0 to
            // 20 and 70 to 100.
            FillOpaque(dc, {rect.left, rect.top, rect.right, std::min<LONG>(y, rect.bottom)});
            FillOpaque(dc, {rect.left, std::max<LONG>(y + e->height, rect.top), rect.right, rect.bottom});
        }
    }
    if (spaceOnly) return 1;
    if (dc != rec->hdcWindow && !rec->hBufferBitmap && kind == PICT_CONTROL) {
        e->flags |= PICT_DEFERRED;  // a window cannot be drawn into the buffer
    } else {
        int drawId = pictId;
        // The frame to show first gets this picture's height and width, so it fills the same
        // space. A number without a picture falls back to pictId.
        if (e->anim && e->anim->shownPict && e->anim->shownPict != pictId) {
            FontEntry* frame = e->anim->shownPict < rec->totalFonts ? PictureAt(rec, e->anim->shownPict) : nullptr;
            if (frame) {
                SetPictCharMetrics(rec, e->anim->shownPict, e->height, WidthOf(*e), 0);
                drawId = e->anim->shownPict;
            }
        }
        DrawPicture(rec, dc, x, y, drawId, count);
    }
    e->flags |= PICT_PAINTED;
    if (rec->paraBoxSides > 15) DrawParaBorder(rec, dc, rect, 1);
    // The frame moves on only after the drawing above.
    if (e->anim && IsAnimHead(rec, pictId)) NextAnimFrame(rec, pictId);
    return 1;
}

// Reads shown control windows back into the buffer, so that a later copy of the buffer carries
// their pixels. A negative id goes through the whole table.
int BlitPictureArea(InstanceRecord* rec, int pictId) {
    if (!rec->hdcBuffer || !rec->hdcWindow || !rec->fontTable) return 1;
    int first = pictId < 0 ? 0 : pictId, last = pictId < 0 ? rec->totalFonts - 1 : pictId;
    for (int i = std::max(first, 0); i <= last && i < rec->totalFonts; ++i) {
        const FontEntry* e = PictureAt(rec, i);
        if (!e || e->pictKind != PICT_CONTROL || !(e->flags & PICT_SHOWN)) continue;
        int x = e->pictX + rec->winOrgX, y = e->pictY + rec->winOrgY;
        BitBlt(rec->hdcBuffer, x, y, WidthOf(*e), e->height, rec->hdcWindow, x, y, SRCCOPY);
    }
    return 1;
}

// Finishes what DrawObjectSpace deferred. It has to run after the buffer was copied to the window,
// or that copy would paint over the controls.
int RedrawPictureControls(InstanceRecord* rec) {
    if (!rec->fontTable || !rec->hdcWindow) return 1;
    for (int i = 0; i < rec->totalFonts; ++i) {
        FontEntry* e = PictureAt(rec, i);
        if (!e || !(e->flags & PICT_DEFERRED)) continue;
        DrawPicture(rec, rec->hdcWindow, e->pictX + rec->winOrgX, e->pictY + rec->winOrgY, i, 1);
        BlitPictureArea(rec, i);
    }
    return 1;
}
