/*
 * Keeps a picture entry's stored size, alignment and framing in step with the character metrics
 * that the text uses. Sizes are stored in points; a change is converted to pixels at the screen
 * resolution, passed to SetPictCharMetrics and followed by scaling for the printer. Percent
 * widths, for pictures and for paragraphs, are worked out again from the current text width.
 * Inserting a picture puts one character in the line whose format id names the entry.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "ui/param_dialogs.h"

// Picture entries: a picture is one character of the text whose format id is
// its entry, so its size lives in the entry's character metrics.

FontEntry* PictureAt(InstanceRecord* rec, int id) {
    FontEntry* entry = rec ? FontAt(rec, id) : nullptr;
    return entry && entry->inUse && (entry->style & CSTYLE_PICTURE) ? entry : nullptr;
}

// Takes pixels, height before width, and sets the entry's height, ascent and width table. Sizes
// below 1 become 1. It returns 1 even when the id has no entry.
int SetPictCharMetrics(InstanceRecord* rec, int id, int heightPix, int widthPix, int anchor) {
    FontEntry* entry = FontAt(rec, id);
    if (!entry) return 1;
    const FontEntry* text = FontAt(rec, 0);
    // A framed picture in page mode is drawn by its frame; the text keeps only an anchor.
    if (anchor == 1 && entry->frameType != PICT_INLINE && rec->pageMode && text) {
        // The anchor takes three quarters of entry 0's height, so 16 pixels give 12. It is one
        // pixel wide, or as wide as a W while paragraph marks are shown.
        heightPix = text->height * 3 / 4;
        widthPix = rec->showParaMarks ? GetFontCharWidth(rec, 0, 1, 'W', 0) : 1;
    }
    entry->height = heightPix > 0 ? heightPix : 1;
    entry->ascent = entry->height;
    if (text && (entry->vertAlign == PICT_ALIGN_MIDDLE || entry->vertAlign == PICT_ALIGN_TOP)) {
        // By default the picture stands on the baseline. In the middle, a height of 40 with a text
        // ascent of 12 gives 20 + 6 = 26 above it and 14 below. A picture shorter than the result
        // falls back to the text's ascent and then to its own height: height 10 gives 11, then 12,
        // then 10.
        entry->ascent = entry->vertAlign == PICT_ALIGN_MIDDLE ? entry->height / 2 + text->ascent / 2 : text->height;
        if (entry->height < entry->ascent) {
            entry->ascent = text->ascent;
            if (entry->height < entry->ascent) entry->ascent = entry->height;
        }
    }
    if (entry->widths) {
        entry->widths[0] = 0;
        // The same width goes under all codes from 1 up, which is why VyrGetPictInfo can read it
        // from widths[1].
        for (int i = 1; i < FONT_WIDTHS; ++i) entry->widths[i] = widthPix > 0 ? widthPix : 1;
    }
    return 1;
}

DLGPROC gEditPictureSeam;  // tests only; set before the command runs

// Returns 0 only when the character at the cursor is not a picture; a cancelled dialog returns 1
// and changes nothing here.
int RunEditPictureDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    const int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
    if (!PictureAt(rec, id)) return 0;
    // The dialog writes the picture's size and alignment into its entry.
    DLGPROC procedure = gEditPictureSeam ? gEditPictureSeam : EditPictureParam;
    // The entry is looked up again because other code can run while the dialog is open.
    if (RunDialog(rec, "EditPictureParam", procedure, id) != 1 || !PictureAt(rec, id)) return 1;
    RefreshPictMetrics(rec, id);
    rec->modifyCount++;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}

// Rebuilds the pixel metrics from the stored points, 72 points at 96 pixels per inch giving 96
// pixels. Call it after a change to size, alignment or frame type.
int RefreshPictMetrics(InstanceRecord* rec, int id) {
    FontEntry* e = FontAt(rec, id);
    if (!e) return 0;
    SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 1);
    ScaleFontToPrinter(rec, id);
    return 1;
}

// Accepts any entry in use, text fonts included, and skips output pointers that are null. The box
// uses the current metrics, so a framed picture in page mode reports the size of its anchor.
extern "C" int WINAPI VyrGetPictInfo(HWND window, int id, DWORD* style, RECT* box, int* vertAlign, int* auxId) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* e = rec ? FontAt(rec, id) : nullptr;
        if (!e || !e->inUse) return 0;
        if (style) *style = e->style;
        if (vertAlign) *vertAlign = e->vertAlign;
        if (auxId) *auxId = e->charAuxId;
        if (box) {
            int widthPix = e->widths ? e->widths[1] : 0;
            *box = RECT{e->pictX, e->pictY, e->pictX + widthPix, e->pictY + e->height};
        }
        return 1;
    });
}

extern "C" int WINAPI VyrGetPictFrame(HWND window, int id) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        const FontEntry* e = PictureAt(GetInstanceRecord(window), id);
        return e ? e->frameType : 0;
    });
}

// Going from inline to framed takes a paragraph frame slot, changing between framed types keeps
// that slot, and going back to inline releases it. Setting inline on an inline picture returns at
// once, without new metrics or repagination.
extern "C" int WINAPI VyrSetPictFrame(HWND window, int id, int frameType, int repaginate) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        FontEntry* e = PictureAt(rec, id);
        if (!e || frameType < PICT_INLINE || frameType > PICT_FRAME_RIGHT) return 0;
        if (frameType == PICT_INLINE) {
            if (e->frameType == PICT_INLINE) return 1;
            // The index is checked against the table before the slot is released; 0 means the
            // entry has no frame.
            if (e->frameIndex >= 1 && e->frameIndex < rec->paraFrameCount && rec->paraFrameTable[e->frameIndex].inUse)
                rec->paraFrameTable[e->frameIndex].inUse = 0;
            e->frameIndex = 0;
            e->frameType = PICT_INLINE;
        } else {
            if (e->frameType == PICT_INLINE) {
                int slot = GetParaFrameSlot(rec);
                if (slot <= 0) return 0;
                e = PictureAt(rec, id);  // the frame table may have grown; the entry is looked up again
                if (!e) return 0;
                ParaFrame& frame = rec->paraFrameTable[slot];
                memset(&frame, 0, sizeof frame);
                frame.inUse = 1;
                frame.textDistance = 180;
                frame.margin = 0;
                frame.page = rec->curPage;
                e->frameIndex = slot;
            }
            e->frameType = frameType;
            ParaFrame& frame = rec->paraFrameTable[e->frameIndex];
            frame.pictId = id;
            frame.width = frame.height = e->pictHeight * 20 + 2 * frame.margin;
            frame.minHeight = frame.height;
        }
        // In page mode the frame type decides between anchor size and full size, so the metrics
        // are renewed before pages are laid out again.
        RefreshPictMetrics(rec, id);
        if (repaginate) Repaginate(rec, 0, 1, 0, 1);
        return 1;
    });
}

extern "C" int WINAPI VyrSetPictInfo(HWND window, int id, DWORD style, int auxId, int vertAlign) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        FontEntry* e = PictureAt(rec, id);
        if (!e) return 1;
        // The picture bit is the entry's kind, not a host's style: it stays.
        e->style = (style & ~uint32_t(CSTYLE_PICTURE)) | CSTYLE_PICTURE;
        e->charAuxId = auxId;
        // The ascent depends on the alignment, so the metrics are rebuilt only when that changes.
        if (vertAlign != e->vertAlign) {
            e->vertAlign = vertAlign;
            RefreshPictMetrics(rec, id);
        }
        return 1;
    });
}

// A negative width or height leaves that side alone. Sizes are kept in whole points, so they can
// shift slightly: at 96 pixels per inch, 50 pixels become 38 points, which come back as 51 pixels.
extern "C" int WINAPI VyrSetPictSize(HWND window, int id, int widthPix, int heightPix) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        FontEntry* e = PictureAt(rec, id);
        if (!e) return 1;
        if (widthPix >= 0) {
            e->pictWidth = MulDiv(widthPix, 72, rec->resX);
            // A fixed width ends the percent width; otherwise ApplyPictPctWidths would overwrite
            // it on its next run.
            e->pctWidth = 0;
            SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 1);
        }
        if (heightPix >= 0) {
            e->pictHeight = MulDiv(heightPix, 72, rec->resY);
            SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 1);
        }
        ScaleFontToPrinter(rec, id);
        return 1;
    });
}

// Percentages above 100 count as 100, and the height is left alone. With a text width of 600
// pixels, 50 percent is 300 pixels, or 225 points at 96 pixels per inch. A percent of 0 or less
// keeps the stored width and only repeats the printer scaling.
int SetPictPctWidth(InstanceRecord* rec, int id, int percent) {
    FontEntry* e = PictureAt(rec, id);
    if (!e) return 1;
    if (percent > 0) {
        percent = std::min(percent, 100);
        e->pctWidth = percent;
        int widthPix = MulDiv(rec->textWidth, percent, 100);
        e->pictWidth = MulDiv(widthPix, 72, rec->resX);
        SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), 1);
    }
    ScaleFontToPrinter(rec, id);
    return 1;
}

extern "C" int WINAPI VyrSetPictPctWidth(HWND window, int id, int percent) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetPictPctWidth(rec, id, percent) : 0;
    });
}

// The pixel widths follow rec->textWidth, so this has to run after that has changed. Entry 0 is
// passed over; SetPictCharMetrics uses it as the text font.
int ApplyPictPctWidths(InstanceRecord* rec) {
    for (int id = 1; id < rec->totalFonts; ++id) {
        const FontEntry* e = PictureAt(rec, id);
        if (e && e->pctWidth > 0) SetPictPctWidth(rec, id, e->pctWidth);
    }
    return 1;
}

// Opens a gap of one character at the cursor and fills it with CHAR_PICTURE carrying the entry's
// id. Returns 0 when the id is not a picture, the line is full or the text could not be changed.
int InsertObjectId(InstanceRecord* rec, int id, int repaint) {
    if (!PictureAt(rec, id)) return 0;
    // Typing stops at the longest line; a picture is a character like any other.
    if (LineLength(rec, rec->curLine) >= MAX_LINE_LEN) return 0;
    const LineRecord* line = LineAt(rec, rec->curLine);
    if (rec->pageMode && (rec->flags & FLAG_DROP_AT_POINT) && line && line->paraFrame == 0)
        VyrInsertParaFrame(rec->hWnd, -1, -1, -1, -1, 1);
    // Line and column are read after the frame insertion, so a cursor moved by it is followed.
    const int lineNo = rec->curLine;
    const int col = std::clamp(rec->curCol, 0, LineLength(rec, lineNo));
    rec->curCol = col;
    if (!InsertDeleteChars(rec, lineNo, col, 1, INSDEL_BEFORE)) return 0;
    char text[2] = {char(CHAR_PICTURE), 0};
    uint8_t lead[2] = {};
    uint16_t formatId = uint16_t(id), tag = 0;
    if (!PutLineChars(rec, lineNo, col, 1, text, lead, &formatId, &tag)) {
        // Closes the gap again, so a failed insertion leaves no stray character.
        InsertDeleteChars(rec, lineNo, col, 1, INSDEL_DELETE);
        return 0;
    }
    SaveUndo(rec, lineNo, col, lineNo, col, 'I');
    FitFramePicture(rec, lineNo, (rec->flags & FLAG_FIT_PICTURE_TO_FRAME) ? 1 : 0);
    rec->modifyCount++;
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrInsertObjectId(HWND window, int id, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return InsertObjectId(GetInstanceRecord(window), id, repaint); });
}

// Handles paragraphs with the value 3 in bits 9 to 11 of auxId. The low half of aux1Id is a signed
// width, a percentage of the text width when positive and pixels when negative; the high half is
// the alignment, 1 for centre, 2 for right, anything else left.
int ApplyParaPctWidths(InstanceRecord* rec) {
    // MulDiv returns -1 for a zero divisor, which would end up as an indent.
    if (rec->resX <= 0) return 1;
    for (int i = 0; i < rec->paraCount; ++i) {
        ParaFormat& p = rec->paraTable[i];
        if (((p.auxId >> 9) & 7) != 3) continue;
        const int v = int16_t(p.aux1Id & 0xFFFF);
        if (v == 0) continue;
        const int width = v < 0 ? -v : MulDiv(rec->textWidth, v, 100);
        const unsigned align = uint32_t(p.aux1Id) >> 16;
        // With a text width of 600 and v of 50 the width is 300: centred gives 150 on both sides,
        // right gives a left indent of 300, and left gives a right indent of 300.
        int left = 0, right = 0;
        if (align == 1) {
            left = right = (rec->textWidth - width) / 2;
        } else if (align == 2) {
            left = rec->textWidth - width;
        } else {
            right = rec->textWidth - width;
        }
        // A width beyond the text width would give a negative indent, so it stops at 0. The twips
        // below come from the clamped pixels: 150 at 96 pixels per inch are 2250.
        p.leftIndentPx = std::max(left, 0);
        p.rightIndentPx = std::max(right, 0);
        p.leftIndent = MulDiv(p.leftIndentPx, 1440, rec->resX);
        p.rightIndent = MulDiv(p.rightIndentPx, 1440, rec->resX);
    }
    return 1;
}
