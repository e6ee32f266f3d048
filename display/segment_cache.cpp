/*
 * Decides for each text segment whether the painter must draw it, and keeps a table of what is on
 * screen. CacheTextSegment answers 1 when the segment can be skipped and 0 when it must be drawn;
 * on the way it frees older entries in the same place and records the new one.
 * FreeSegmentCacheEntry can put back the pixels under a segment, from the kept background picture
 * or from the entry's own saved bitmap. ClearSegmentCache empties the table and can build that
 * background picture, which the other routines copy from.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

// Painting straight into the window, a segment already on screen in the same
// painter state is not drawn again: embedded control windows and text over a
// background picture do not flicker.

namespace {

bool Overlaps(const RECT& a, const RECT& b) {
    // Right and bottom edges are exclusive: 0..10 and 10..20 touch but do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Equal(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Embedded control windows are held as picture entries in the font table, so the whole table is
// searched.
bool HasControlWindow(const InstanceRecord* rec) {
    for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i) {
        const FontEntry& f = rec->fontTable[i];
        if (f.inUse && (f.style & CSTYLE_PICTURE) && f.pictKind == PICT_CONTROL) return true;
    }
    return false;
}

bool FrameIsParaFrame(const InstanceRecord* rec) {
    return rec->textFrameTable && rec->curTextFrame >= 0 && rec->textFrameTable[rec->curTextFrame].paraFrame > 0;
}

// The painter state a cached segment must match.
bool Matches(const InstanceRecord* rec, const SegmentCacheEntry& e, int x, int y, const RECT& rect, int len,
             const char* text) {
    // Each painter value compared here is stored by Record; a new one must be added to both, or a
    // changed segment is taken for the one on screen. The text is compared last, when the lengths
    // are known to agree, and an empty segment matches on state alone.
    return e.inUse && e.len == len && e.x == x && e.y == y && Equal(e.rect, rect) && e.textColor == rec->curTextColor &&
           e.backColor == rec->curBkColor && e.boxFlags == rec->paraBoxSides && e.tabLeader == rec->curTabLeader &&
           e.hasNumber == rec->bulletPending && e.numberX == rec->bulletX && e.paraId == rec->curParaFmt &&
           e.shadePercent == rec->shadePercent && e.fillOnly == rec->segmentFillOnly &&
           e.frameShadePercent == rec->frameShadePercent && e.boxLeft == rec->paraBoxLeft &&
           e.boxRight == rec->paraBoxRight && e.frameCell == rec->frameCellId && e.frameRow == rec->frameRowId &&
           e.frameY == rec->frameScreenY && e.frameHeight == rec->frameHeightPx && e.fontId == rec->paintFontId &&
           (len == 0 || (e.text && text && memcmp(e.text, text, size_t(len)) == 0));
}

void Record(InstanceRecord* rec, SegmentCacheEntry& e, int x, int y, const RECT& rect) {
    e.x = x;
    e.y = y;
    e.rect = rect;
    e.textColor = rec->curTextColor;
    e.backColor = rec->curBkColor;
    e.fontId = rec->paintFontId;
    e.boxFlags = rec->paraBoxSides;
    e.tabLeader = rec->curTabLeader;
    e.paraId = rec->curParaFmt;
    e.shadePercent = rec->shadePercent;
    e.frameShadePercent = rec->frameShadePercent;
    e.boxLeft = rec->paraBoxLeft;
    e.boxRight = rec->paraBoxRight;
    e.hasNumber = rec->bulletPending;
    e.numberX = rec->bulletX;
    e.frameCell = rec->frameCellId;
    e.frameRow = rec->frameRowId;
    e.frameHeight = rec->frameHeightPx;
    e.frameY = rec->frameScreenY;
    e.fillOnly = rec->segmentFillOnly;
    // The pass number lets CacheTextSegment tell segments drawn in the current pass from leftovers
    // of earlier ones.
    e.paintPass = rec->paintPassCount;
    e.paraFrame = rec->textFrameTable && rec->curTextFrame >= 0 ? rec->textFrameTable[rec->curTextFrame].paraFrame : 0;
    e.relX = x - rec->winOrgX;
    e.relY = y - rec->winOrgY;
    // The slot may be new or used before, so the handle is cleared; a bitmap is attached only
    // after this.
    e.hBitmap = nullptr;
}

void CopyFromPicture(InstanceRecord* rec, HDC dc, const RECT& r) {
    if (!rec->hBkPictureCache || !gMemoryDC) return;
    SharedMemoryDc memory(rec->hBkPictureCache);
    // The kept picture has the text area's corner at 0,0, so the window origin is taken off: left
    // 130 with an origin of 100 reads from column 30.
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.dc(), r.left - rec->winOrgX, r.top - rec->winOrgY,
           SRCCOPY);
}

void HideCaretWhileDrawing(InstanceRecord* rec, bool hide) {
    // HideCaret calls add up, so each hide needs one matching show. Both calls test the same
    // fields, which must not change between them.
    if (!rec->caretShown || rec->caretDestroyed || !rec->hWnd) return;
    if (hide) HideCaret(rec->hWnd);
    else ShowCaret(rec->hWnd);
}

}  // namespace

int RestoreBackgroundRect(InstanceRecord* rec, const RECT& rect, HDC dc) {
    if (!rec->hBkPictureCache) return 1;
    HideCaretWhileDrawing(rec, true);
    CopyFromPicture(rec, dc, rect);
    HideCaretWhileDrawing(rec, false);
    return 1;
}

int CacheTextSegment(InstanceRecord* rec, int x, int y, const RECT& rect, int len, const char* text) {
    // With this bitmap set the segment is always drawn and nothing is recorded.
    if (rec->hBufferBitmap) return 0;
    if (rec->hdcBuffer) {
        // Drawing into the buffer: only the area drawn is collected for the copy.
        if ((rec->flags2 & FLAG2_SEGMENT_PAINT_OPTION) && (rec->paintState & PSTATE_BACKGROUND_FILL) &&
            rec->transparentText) {
            if (rec->hBkPictureCache) {
                CopyFromPicture(rec, rec->hdcBuffer, rect);
            } else {
                HBRUSH brush = CreateSolidBrush(rec->bkColor & 0xFFFFFF);
                FillRect(rec->hdcBuffer, &rect, brush);
                DeleteObject(brush);
            }
        } else if (rec->hBkPictureCache) {
            CopyFromPicture(rec, rec->hdcBuffer, rect);
        }
        RECT& d = rec->dirtyRect;
        // A left edge of -1 marks an empty area. After that the area grows to enclose each
        // segment: 10..50 joined with 40..90 becomes 10..90.
        if (d.left == -1) {
            d = rect;
        } else {
            d.left = std::min(d.left, rect.left);
            d.top = std::min(d.top, rect.top);
            d.right = std::max(d.right, rect.right);
            d.bottom = std::max(d.bottom, rect.bottom);
        }
        return 0;
    }
    if (!rec->backgroundPictureInUse) {
        // Caching starts once a control window is found, and the set flag saves the search on
        // later calls. Until then the table is emptied, the ground restored and each segment
        // drawn.
        if (HasControlWindow(rec)) {
            rec->backgroundPictureInUse = 1;
        } else {
            ClearSegmentCache(rec, 0);
            if (rec->hdcWindow) RestoreBackgroundRect(rec, rect, rec->hdcWindow);
            return 0;
        }
    }
    // An empty rectangle has nothing to draw, so it counts as done and takes no slot.
    if (rect.left >= rect.right || rect.top >= rect.bottom) return 1;
    if (!rec->segmentCache) return 0;
    if (len < 0) len = 0;

    int freeSlot = -1;
    // The whole table is searched for a match before anything is freed; the lowest free slot is
    // noted on the way.
    for (int i = 0; i < rec->segmentCount; ++i) {
        SegmentCacheEntry& e = rec->segmentCache[i];
        if (!e.inUse) {
            if (freeSlot < 0) freeSlot = i;
            continue;
        }
        if (Matches(rec, e, x, y, rect, len, text)) return 1;
    }
    bool keepFills = FrameIsParaFrame(rec);
    for (int i = 0; i < rec->segmentCount; ++i) {
        SegmentCacheEntry& e = rec->segmentCache[i];
        // Segments of the current pass stay even where they overlap, and so do pure fills while a
        // paragraph frame is painted.
        if (!e.inUse || e.paintPass == rec->paintPassCount || (keepFills && e.fillOnly)) continue;
        if (!Equal(e.rect, rect) && !Overlaps(e.rect, rect)) continue;
        // Old segments must go before the new one saves the pixels beneath it, or that bitmap
        // would hold the old text.
        FreeSegmentCacheEntry(rec, i, rec->transparentAllowed && e.hBitmap);
        if (freeSlot < 0 || i < freeSlot) freeSlot = i;
    }
    // The table grows only when no slot is free and stops at its limit; a segment that finds no
    // room is still drawn, just not remembered.
    if (freeSlot < 0) {
        if (rec->segmentCount >= SEGMENT_CACHE_LIMIT) return 0;
        if (rec->segmentCount >= rec->segmentCapacity &&
            !GrowTableArray(int(sizeof(SegmentCacheEntry)), reinterpret_cast<void**>(&rec->segmentCache),
                            &rec->segmentCapacity, -1, SEGMENT_CACHE_LIMIT))
            return 0;
        if (rec->segmentCount >= rec->segmentCapacity) return 0;
        freeSlot = rec->segmentCount++;
        // Marked free until its text is held: if the allocation below fails, the slot is already
        // counted but can be taken by a later segment.
        rec->segmentCache[freeSlot].inUse = 0;
    }
    SegmentCacheEntry& e = rec->segmentCache[freeSlot];
    // One byte more for the terminator, so an empty segment also gets a block. The block stays
    // locked while the entry lives, because the entry keeps the plain pointer.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(len) + 1);
    char* copy = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!copy) {
        if (block) GlobalFree(block);
        return 0;  // drawn, not recorded
    }
    if (len > 0 && text) memcpy(copy, text, size_t(len));
    copy[len] = '\0';
    e.inUse = 1;
    e.text = copy;
    e.hText = block;
    e.len = len;
    Record(rec, e, x, y, rect);
    if (rec->transparentAllowed && rec->hdcWindow && gMemoryDC) {
        // One pixel more each way than the rectangle, as in FreeSegmentCacheEntry when it copies
        // back: 10..20 saves 11 columns. The entry owns this bitmap.
        int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
        HideCaretWhileDrawing(rec, true);
        HBITMAP saved = CreateCompatibleBitmap(rec->hdcWindow, w, h);
        if (saved) {
            SharedMemoryDc memory(saved);
            BitBlt(memory.dc(), 0, 0, w, h, rec->hdcWindow, rect.left, rect.top, SRCCOPY);
            e.hBitmap = saved;
        }
        HideCaretWhileDrawing(rec, false);
        // The ground is wiped only after the pixels were saved; the caller then draws the segment
        // over it.
        RestoreBackgroundRect(rec, rect, rec->hdcWindow);
    }
    return 0;
}

int FreeSegmentCacheEntry(InstanceRecord* rec, int index, int restoreScreen) {
    // A bad index or a free slot is no error, so an entry can be freed twice. The slot stays
    // counted and is reused later.
    if (!rec->segmentCache || index < 0 || index >= rec->segmentCount) return 1;
    SegmentCacheEntry& e = rec->segmentCache[index];
    if (!e.inUse) return 1;
    const RECT& r = e.rect;
    if (restoreScreen && rec->hdcWindow) {
        // The kept background picture goes before the saved bitmap, which is used only when there
        // is no such picture.
        if (rec->bkPictId && rec->hBkPictureCache) {
            RestoreBackgroundRect(rec, r, rec->hdcWindow);
        } else if (e.hBitmap && gMemoryDC) {
            SharedMemoryDc memory(e.hBitmap);
            BitBlt(rec->hdcWindow, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, memory.dc(), 0, 0,
                   SRCCOPY);
        }
    }
    if (e.hText) {
        GlobalUnlock(e.hText);
        GlobalFree(e.hText);
    }
    e.hText = nullptr;
    e.text = nullptr;
    if (rec->fontTable && e.fontId >= 0 && e.fontId < rec->totalFonts) {
        FontEntry& f = rec->fontTable[e.fontId];
        // When the segment was a control, its window is hidden too, whether or not the pixels are
        // restored.
        if ((f.style & CSTYLE_PICTURE) && f.pictKind == PICT_CONTROL && f.hControl) {
            ShowWindow(f.hControl, SW_HIDE);
            // Hiding a child window invalidates the area it covered; validating the client area
            // keeps that from causing another paint.
            if (rec->hWnd) ValidateRect(rec->hWnd, nullptr);
            f.flags &= ~0xCu;
            // A control that reached beyond the text area leaves marks outside it, so each side
            // crossed is flagged: 4 top, 8 bottom, 1 left, 2 right.
            if (r.top < rec->winOrgY) rec->borderStripsDirty |= 0x4;
            if (r.bottom > rec->winOrgY + rec->textHeight) rec->borderStripsDirty |= 0x8;
            if (r.left < rec->winOrgX) rec->borderStripsDirty |= 0x1;
            if (r.right > rec->winOrgX + rec->textWidth) rec->borderStripsDirty |= 0x2;
        }
    }
    if (e.hBitmap) DeleteObject(e.hBitmap);
    e.hBitmap = nullptr;
    e.inUse = 0;
    return 1;
}

// The background picture is drawn once at text-area size and kept, so that
// segments over it can be wiped by copying it back.
int ClearSegmentCache(InstanceRecord* rec, int rebuildBackground) {
    // The screen is not restored here, and the array keeps its capacity for the next segments.
    for (int i = 0; rec->segmentCache && i < rec->segmentCount; ++i) FreeSegmentCacheEntry(rec, i, 0);
    rec->segmentCount = 0;
    if (rebuildBackground && rec->bkPictId && rec->hdcWindow) {
        const RECT view = {rec->winOrgX, rec->winOrgY, rec->winOrgX + rec->textWidth, rec->winOrgY + rec->textHeight};
        if (!rec->hBkPictureCache) {
            HDC target = rec->hdcBuffer ? rec->hdcBuffer : rec->hdcWindow;
            DrawBackgroundPicture(rec, target);
            // A width or height of 0 would yield a 1 by 1 monochrome bitmap, so each is at least
            // 1.
            HBITMAP cache = CreateCompatibleBitmap(rec->hdcWindow, std::max(rec->textWidth, 1), std::max(rec->textHeight, 1));
            if (cache && gMemoryDC) {
                SharedMemoryDc memory(cache);
                HideCaretWhileDrawing(rec, true);
                BitBlt(memory.dc(), 0, 0, rec->textWidth, rec->textHeight, target, rec->winOrgX, rec->winOrgY, SRCCOPY);
                HideCaretWhileDrawing(rec, false);
                // Kept only after the copy has been made; from here on the record owns the bitmap.
                rec->hBkPictureCache = cache;
            } else if (cache) {
                DeleteObject(cache);
            }
        } else if (!rec->hdcBuffer) {
            RestoreBackgroundRect(rec, view, rec->hdcWindow);
        }
    }
    // With no entries left nothing on screen can be matched, so the next paint has to cover
    // everything.
    rec->paintFlag = PAINT_ALL;
    return 1;
}
