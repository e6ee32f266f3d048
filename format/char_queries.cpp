// The default font, the in-place spacing of one format and the getters of
// character formats.

#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/char_format.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "ui/ui.h"

namespace {

// Moves the entry of slot from into slot to (released first); the two trade
// width tables so that each keeps one, and from is left free.
void MoveFontSlot(InstanceRecord* rec, int from, int to) {
    // The two slots must differ: releasing the target would otherwise destroy the entry about to
    // be moved.
    ReleaseFontEntry(rec, to);
    FontEntry& target = rec->fontTable[to];
    FontDeviceMetrics& targetDevice = rec->fontDevTable[to];
    // Both width pointers are saved before the assignments below overwrite them. Without the trade
    // the target's tables would be lost and the two slots would share one set.
    int* spareWidths = target.widths;
    int* spareDeviceWidths = targetDevice.widths;
    target = rec->fontTable[from];
    targetDevice = rec->fontDevTable[from];
    rec->fontTable[from].widths = spareWidths;
    rec->fontDevTable[from].widths = spareDeviceWidths;
    // Everything else of the old slot now belongs to the target: cleared, not freed.
    InitFontEntry(rec, from);
}

// GDI does not delete a font properly while it is selected into a device context. The stock font
// takes its place there, so that the old default font can be released.
void SelectSystemFont(InstanceRecord* rec) {
    HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (rec->hdcWindow) SelectObject(rec->hdcWindow, system);
    rec->hFontCurrent = rec->hFontSelected = system;
}

// Unlike TextFontAt this accepts pictures, so the getters built on it answer for picture ids as
// well.
const FontEntry* EntryInUse(const InstanceRecord* rec, int fontId) {
    if (!rec->fontTable || fontId < 0 || fontId >= rec->totalFonts) return nullptr;
    const FontEntry* entry = &rec->fontTable[fontId];
    return entry->inUse ? entry : nullptr;
}

}  // namespace

// The new default font is made in a spare slot first: when it cannot be
// made, entry 0, the current font and the undo steps stay as they were.
int SetDefaultFont(InstanceRecord* rec, const char* face, int points, uint32_t styleBits, COLORREF textColor,
                   int repaint) {
    // A null face or a missing table gives -1, which passes both branches below and ends in the
    // error report.
    int slot = face && rec->fontTable ? AllocFontSlot(rec) : -1;
    bool made = false;
    if (slot > 0) {
        FontEntry& entry = rec->fontTable[slot];
        entry.inUse = 1;
        CopyFace(entry.typeFace, face);
        entry.pointSize = points;
        entry.style = styleBits & ~CSTYLE_PICTURE;
        entry.textColor = textColor;
        // The trial comes before any lasting change; on failure only the spare slot has to be
        // given back.
        made = CreateFontObject(rec, rec->hdcWindow, slot, 1) != 0;
        if (!made) ReleaseFontEntry(rec, slot);
    } else if (slot == 0) {
        rec->fontTable[0].inUse = 1;  // entry 0 is never free: the slot was no spare
    }
    if (!made) {
        // Puts the current font back into the device context, so that drawing goes on as before
        // the attempt.
        if (rec->hdcWindow && rec->hFontCurrent) SelectObject(rec->hdcWindow, rec->hFontCurrent);
        return ReportError(rec, MSG_FONT_CREATE_ERROR, "SetVyrDefaultFont");
    }

    // The font exists now and no later step returns an error. The order matters: the system font
    // has to be selected before MoveFontSlot releases the old entry 0.
    FlushUndo(rec);
    SelectSystemFont(rec);
    // Text refers to the default font by id 0, so replacing the entry changes all of that text
    // without touching an id.
    MoveFontSlot(rec, slot, 0);
    FontEntry& entry0 = rec->fontTable[0];
    entry0.textColor = textColor;
    // The handle moved along with the slot; until here hFontCurrent was the stock font.
    rec->hFontCurrent = entry0.hFont;

    // The limit is the size of this field, which is why CopyFace with its fixed length is not
    // used.
    size_t n = strnlen(face, sizeof rec->defaultTypeface - 1);
    memcpy(rec->defaultTypeface, face, n);
    rec->defaultTypeface[n] = '\0';
    rec->defaultPointSize = points;
    // The normal style follows the default font, less the bits a style does not hold; without such
    // a style the step is skipped.
    if (StyleEntry* normal = StyleAt(rec, STYLE_NORMAL)) {
        CopyFace(normal->typeface, face);
        normal->pointSize = points;
        normal->styleBits = styleBits & ~STYLE_EXCLUDED_BITS;
    }

    // GetTextMetricsA measures the font selected into the device context, so the selection comes
    // first. The layout is computed afterwards, when textMetrics describes the new font.
    if (rec->hdcWindow) {
        SelectObject(rec->hdcWindow, rec->hFontCurrent);
        rec->hFontSelected = rec->hFontCurrent;
        GetTextMetricsA(rec->hdcWindow, &rec->textMetrics);
    }
    ComputeWindowLayout(rec);
    ClearSegmentCache(rec, 1);
    // No font id is negative, so the remembered one can no longer match.
    rec->toolBarLastFont = -1;
    if (rec->showStatus) DrawStatusRibbon(rec);
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI SetVyrDefaultFont(HWND window, LPCSTR face, int points, DWORD styleBits, COLORREF textColor,
                                        int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SetDefaultFont(rec, face, points, styleBits, textColor, repaint) : 0;
    });
}

// The one exception to shared formats: the entry itself changes, and so does
// every character of that format.
extern "C" int WINAPI VyrSetFontSpace(HWND window, int fontId, int twips, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // Pictures are refused as well: spacing belongs to text entries.
        if (!rec || !TextFontAt(rec, fontId)) return 0;
        rec->fontTable[fontId].charSpacing = twips;
        // The font object is made again for the same slot, so the ids in the text stay as they
        // are.
        if (!CreateFontObject(rec, rec->hdcWindow, fontId, 1)) return 0;
        if (fontId == 0) {
            rec->hFontCurrent = rec->fontTable[0].hFont;  // the old handle may be gone
            // The window's device context must hold the new handle too, and hFontSelected has to
            // agree with what is selected there.
            if (rec->hdcWindow && rec->hFontCurrent) {
                SelectObject(rec->hdcWindow, rec->hFontCurrent);
                rec->hFontSelected = rec->hFontCurrent;
            }
        }
        if (gMbcsMode) ClearMbcsWidthCache(rec);
        int result = RequestRepaginate(rec, 1);
        // The caller sees the result of the repagination only without a repaint; with one the
        // answer is 1.
        if (!repaint) return result;
        PaintWindow(rec);
        return 1;
    });
}

extern "C" int WINAPI VyrGetFontSpace(HWND window, int fontId) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* entry = rec ? TextFontAt(rec, fontId) : nullptr;
        // 0 can mean normal spacing as well as an id with no text entry.
        return entry ? entry->charSpacing : 0;
    });
}

extern "C" int WINAPI GetFontInfo(HWND window, int fontId, LPSTR face, int* points, DWORD* styleBits) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* entry = rec ? EntryInUse(rec, fontId) : nullptr;
        // On failure none of the outputs is written. Each output may be null when it is not
        // wanted; a face buffer needs FONT_FACE_LEN + 1 characters.
        if (!entry) return 0;
        if (face) CopyFace(face, entry->typeFace);
        if (points) *points = entry->pointSize;
        if (styleBits) *styleBits = entry->style;
        return 1;
    });
}

extern "C" int WINAPI VyrGetFontStyleId(HWND window, int fontId) {
    // Failure is -1 here, not the 0 of the other getters, and Firewall is given the same value.
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* entry = rec ? EntryInUse(rec, fontId) : nullptr;
        return entry ? entry->charStyleId : -1;
    });
}

extern "C" int WINAPI VyrGetTextColor(HWND window, int fontId, COLORREF* textColor, COLORREF* bkColor) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* entry = rec ? EntryInUse(rec, fontId) : nullptr;
        if (!entry) return 0;
        // The two colours are independent: a caller may ask for one and pass null for the other.
        if (textColor) *textColor = entry->textColor;
        if (bkColor) *bkColor = entry->backColor;
        return 1;
    });
}

extern "C" int WINAPI VyrGetFontAux1Id(HWND window, int fontId) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        const FontEntry* entry = rec ? EntryInUse(rec, fontId) : nullptr;
        // An entry whose value is 0 cannot be told from a failure.
        return entry ? entry->aux1Id : 0;
    });
}

extern "C" int WINAPI VyrSetNextFontAux1Id(HWND window, int value) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Just stores the value: no existing format changes and nothing is repainted.
        rec->nextFontAux1Id = value;
        return 1;
    });
}

extern "C" int WINAPI VyrGetCurFont(HWND window, int line, int column) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // A negative line means the cursor position, and the column passed in is then ignored too.
        if (line < 0) {
            line = rec->curLine;
            column = rec->curCol;
        }
        return GetCharFormatId(rec, line, column);
    });
}

extern "C" int WINAPI VyrGetEffectiveFont(HWND window) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        // The same id that ForEachSelectedFont starts from when nothing is selected. 0 is also a
        // real id, that of the default font, so it does not prove a failure.
        return rec ? GetEffectiveFormatId(rec) : 0;
    });
}

extern "C" int WINAPI VyrSetCharSet(HWND window, int charSet) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        // Only the low 8 bits are kept: 300 is stored as 44.
        rec->charSetOverride = uint8_t(charSet);
        return 1;
    });
}
