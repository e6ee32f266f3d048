/*
 * Turns the DIB of a picture entry into a Windows metafile and makes the entry a metafile picture.
 * The header and pixel blocks are locked and checked, then drawn at one logical unit per pixel
 * into a metafile device context, with a palette where the picture calls for one. The entry's own
 * fields change only after CloseMetaFile has given a handle, so a failed conversion leaves it a
 * DIB picture.
 */
#include <algorithm>

#include "format/font_table.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "objects/decoders/picture_checks.h"
#include "objects/objects.h"

namespace {
// RAII lock of a global block.
struct Locked {
    HGLOBAL block;
    // Null for a null handle or a failed lock, so the destructor unlocks only what was locked.
    void* data;
    explicit Locked(HGLOBAL b) : block(b), data(b ? GlobalLock(b) : nullptr) {}
    ~Locked() {
        if (data) GlobalUnlock(block);
    }
};
}  // namespace

HMETAFILE ConvertDibToMetafile(InstanceRecord* rec, int id) {
    FontEntry* e = FontAt(rec, id);
    if (!e) return nullptr;
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc) return ReportError(rec, MSG_METAFILE_DC_ERROR, "Rtf error"), nullptr;
    bool drawn = false;
    HPALETTE palette = nullptr;  // deleted once the metafile no longer has it selected
    {
        Locked info(e->hInfo), bits(e->hImage);
        const auto* header = static_cast<const BITMAPINFOHEADER*>(info.data);
        DibLayout layout{};
        // Stored blocks come from documents too: nothing is drawn from a block shorter than its header says.
        if (header && bits.data && GlobalSize(e->hInfo) >= size_t(DIB_HEADER_MIN) &&
            CheckDibHeader(static_cast<const uint8_t*>(info.data), &layout) &&
            GlobalSize(e->hInfo) >= size_t(layout.infoBytes) && int64_t(GlobalSize(e->hImage)) >= layout.imageBytes) {
            SetDibImageSize(static_cast<uint8_t*>(info.data), layout);
            // A negative biHeight marks a top-down DIB; the window extent and the blit take a
            // plain row count, so the sign is dropped.
            const int width = header->biWidth, height = std::abs(header->biHeight);
            SetWindowOrgEx(dc, 0, 0, nullptr);
            SetWindowExtEx(dc, width, height, nullptr);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, RGB(255, 255, 255));
            SetStretchBltMode(dc, COLORONCOLOR);
            if ((e->paletteColors > 16 || e->quantUsed > 0) && !(rec->flags & FLAG_NO_PALETTE)) {
                // The colour table follows the header and masks. An 8-bit DIB with a 40-byte
                // header and biClrUsed 0 has it at byte 40, and 1024 / 4 gives 256 entries.
                palette = PictureLogPalette(*e, reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(info.data) +
                                                                                  layout.headerBytes + layout.maskBytes),
                                            layout.colorBytes / 4);
                if (palette) {
                    SelectPalette(dc, palette, FALSE);
                    RealizePalette(dc);
                }
            }
            StretchDIBits(dc, 0, 0, width, height, 0, 0, width, height, bits.data,
                          static_cast<const BITMAPINFO*>(info.data), DIB_RGB_COLORS, SRCCOPY);
            drawn = true;
            if (palette) SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        }
    }
    if (!drawn) {
        // Closing is what ends a metafile device context; the metafile it yields has no picture in
        // it and is deleted at once.
        DeleteMetaFile(CloseMetaFile(dc));
        DeleteGdi(palette);
        ReportError(rec, MSG_BITMAP_INIT_ERROR, "ConvertDibToMetafile");
        return nullptr;
    }
    HMETAFILE meta = CloseMetaFile(dc);
    DeleteGdi(palette);
    if (!meta) return ReportError(rec, MSG_METAFILE_ACCESS_ERROR, "Rtf error"), nullptr;
    // Without a buffer the call only returns the byte count.
    e->imageSize = int(GetMetaFileBitsEx(meta, 0, nullptr));
    e->pictKind = PICT_METAFILE;
    e->oleType = 0;
    e->hMeta = meta;
    e->infoSize = 0;
    e->hImage = nullptr;
    e->hInfo = nullptr;
    e->hBitmap = nullptr;
    return meta;
}
