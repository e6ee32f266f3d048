#include <cstring>

#include "display/display.h"
#include "format/font_gdi.h"
#include "format/format.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "objects/objects.h"

namespace {

// A width table of its own for a record that has none; every width 0.
bool EnsureZeroedWidths(int*& widths) {
    if (!widths) widths = static_cast<int*>(MemAlloc(FONT_WIDTHS * sizeof(int)));
    if (!widths) return false;
    memset(widths, 0, FONT_WIDTHS * sizeof(int));
    return true;
}

// The face as the table keeps it: at most FONT_FACE_LEN characters.
void CutFace(const char* face, char* out) {
    size_t n = strnlen(face, FONT_FACE_LEN);
    memcpy(out, face, n);
    out[n] = '\0';
}

struct FontProps {
    const char* face;  // already cut
    int pointSize;
    uint32_t style;
    COLORREF textColor;
    COLORREF backColor;
    int fieldId;
    int charAuxId;
    int aux1Id;
    int charStyleId;
    int paraStyleId;
    int charSpacing;
    uint32_t styleEx;
};

// charSet and family are not compared: they follow from the face.
bool SameProps(const FontEntry& e, const FontProps& p) {
    return e.pointSize == p.pointSize && e.textColor == p.textColor && e.backColor == p.backColor &&
           e.style == p.style && e.charAuxId == p.charAuxId && e.aux1Id == p.aux1Id && e.charStyleId == p.charStyleId &&
           e.paraStyleId == p.paraStyleId && e.charSpacing == p.charSpacing && e.styleEx == p.styleEx &&
           e.fieldId == p.fieldId;
}

bool IsTextEntry(const FontEntry& e) { return e.inUse == 1 && !(e.style & CSTYLE_PICTURE); }

enum class FindOutcome { Found, Created, NoSlot, Picture };

// The rule of FindOrCreateFont, telling the caller how the id came about.
int FindOrCreate(InstanceRecord* rec, HDC dc, int currentId, const FontProps& p, FindOutcome* outcome) {
    FontEntry* current = FontAt(rec, currentId);
    if (current && current->inUse && (current->style & CSTYLE_PICTURE)) {
        *outcome = FindOutcome::Picture;
        return currentId;
    }
    if (!rec->searchExistingFonts) {
        rec->searchExistingFonts = 1;
    } else {
        // The current entry may differ in the face's case; it must be a text
        // entry in use, or a freed slot would be handed back as a format.
        if (current && IsTextEntry(*current) && _stricmp(current->typeFace, p.face) == 0 && SameProps(*current, p)) {
            *outcome = FindOutcome::Found;
            return currentId;
        }
        for (int id = 0; id < rec->totalFonts; ++id) {
            const FontEntry& e = rec->fontTable[id];
            if (IsTextEntry(e) && strcmp(e.typeFace, p.face) == 0 && SameProps(e, p)) {
                *outcome = FindOutcome::Found;
                return id;
            }
        }
    }

    int id = AllocFontSlot(rec);
    if (id < 0) {
        *outcome = FindOutcome::NoSlot;
        return currentId;
    }
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    strcpy(e.typeFace, p.face);
    e.pointSize = p.pointSize;
    e.style = p.style;
    e.textColor = p.textColor;
    e.backColor = p.backColor;
    e.fieldId = p.fieldId;
    e.charAuxId = p.charAuxId;
    e.aux1Id = p.aux1Id;
    e.charStyleId = p.charStyleId;
    e.paraStyleId = p.paraStyleId;
    e.charSpacing = p.charSpacing;
    e.styleEx = p.styleEx;
    // A font that cannot be made leaves the entry in place: the text keeps a
    // format id, drawn with whatever font the device falls back to.
    if (!CreateFontObject(rec, dc, id, 1)) ReportError(rec, MSG_FONT_CREATE_ERROR, nullptr);
    if (rec->hdcWindow && rec->hFontCurrent && Gdi().Select(rec->hdcWindow, rec->hFontCurrent))
        rec->hFontSelected = rec->hFontCurrent;
    *outcome = FindOutcome::Created;
    return id;
}

void SelectSystemFontAsCurrent(InstanceRecord* rec) {
    HFONT system = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (rec->hdcWindow) Gdi().Select(rec->hdcWindow, system);
    rec->hFontCurrent = rec->hFontSelected = system;
}

void SelectDefaultFont(InstanceRecord* rec) {
    rec->hFontCurrent = rec->fontTable[0].hFont;
    if (rec->hdcWindow && rec->hFontCurrent && Gdi().Select(rec->hdcWindow, rec->hFontCurrent))
        rec->hFontSelected = rec->hFontCurrent;
}

// Moves entry from into slot to (released first); the two slots trade width
// tables, so each keeps one, and from is left free.
void MoveEntry(InstanceRecord* rec, int from, int to) {
    if (rec->fontTable[to].inUse) ReleaseFontEntry(rec, to);
    FontEntry& target = rec->fontTable[to];
    FontDeviceMetrics& targetDevice = rec->fontDevTable[to];
    int* spareWidths = target.widths;
    int* spareDeviceWidths = targetDevice.widths;
    target = rec->fontTable[from];
    targetDevice = rec->fontDevTable[from];
    rec->fontTable[from].widths = spareWidths;
    rec->fontDevTable[from].widths = spareDeviceWidths;
    // Everything else of the old slot now belongs to the target: cleared, not freed.
    InitFontEntry(rec, from);
}

}  // namespace

FontEntry* FontAt(InstanceRecord* rec, int id) {
    return rec && rec->fontTable && id >= 0 && id < rec->totalFonts ? &rec->fontTable[id] : nullptr;
}

int GrowFontTable(InstanceRecord* rec, int newCapacity) {
    int old = rec->fontCapacity;
    if (newCapacity <= old) return 1;
    // Format ids are 16 bits and 0xFFFF marks the packed form: ids stop at 65534.
    if (newCapacity > FONT_TABLE_MAX_ENTRIES) newCapacity = FONT_TABLE_MAX_ENTRIES;
    if (newCapacity <= old) return 0;
    int capacity = old;
    void* table = rec->fontTable;
    if (!GrowTableArray(sizeof(FontEntry), &table, &capacity, newCapacity, -1)) return 0;
    rec->fontTable = static_cast<FontEntry*>(table);
    memset(&rec->fontTable[old + 1], 0, sizeof(FontEntry) * (newCapacity - old));
    capacity = old;
    table = rec->fontDevTable;
    // A failure here leaves the entry table larger than the capacity says,
    // which nothing reads.
    if (!GrowTableArray(sizeof(FontDeviceMetrics), &table, &capacity, newCapacity, -1)) return 0;
    rec->fontDevTable = static_cast<FontDeviceMetrics*>(table);
    memset(&rec->fontDevTable[old + 1], 0, sizeof(FontDeviceMetrics) * (newCapacity - old));
    rec->fontCapacity = newCapacity;
    return 1;
}

int AllocFontSlot(InstanceRecord* rec) {
    int forced = rec->forcedFontId;
    rec->forcedFontId = -1;
    // Entry 0 is never freed, and an id the document no longer has is none.
    if (forced >= 1 && forced < rec->totalFonts) {
        ReleaseFontEntry(rec, forced);
        return InitFontEntry(rec, forced) ? forced : -1;
    }
    for (int id = 0; id < rec->totalFonts; ++id)
        if (!rec->fontTable[id].inUse) return InitFontEntry(rec, id) ? id : -1;
    if (rec->totalFonts >= rec->fontCapacity && !GrowFontTable(rec, rec->fontCapacity + rec->fontCapacity / 3 + 1))
        return -1;
    int id = rec->totalFonts;
    if (!InitFontEntry(rec, id)) return -1;
    ++rec->totalFonts;
    return id;
}

int InitFontEntry(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    // The widths of the slot's last occupant are never taken over: a new font
    // whose "A" and "B" happened to match would keep them.
    bool widths = EnsureZeroedWidths(entry.widths);
    bool deviceWidths = EnsureZeroedWidths(device.widths);
    int* kept = entry.widths;
    int* deviceKept = device.widths;
    memset(&entry, 0, sizeof entry);
    memset(&device, 0, sizeof device);
    entry.widths = kept;
    device.widths = deviceKept;
    entry.backColor = COLOR_NONE;
    entry.textColor = COLOR_AUTO_TEXT;
    entry.fontCacheIndex = -1;
    entry.charStyleId = 1;
    device.fontCacheIndex = -1;
    return widths && deviceWidths ? 1 : 0;
}

int ReleaseFontEntry(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    if (!entry.inUse) return 1;
    if (entry.style & CSTYLE_PICTURE) {
        if (entry.oleType) DeleteOleObject(rec, id);
        if (entry.hMeta) DeleteMetaFile(entry.hMeta);
        if (entry.hEnhMeta) DeleteEnhMetaFile(entry.hEnhMeta);
        DeleteGdi(entry.hBitmap);
        if (entry.hImage) GlobalFree(entry.hImage);
        if (entry.hInfo) GlobalFree(entry.hInfo);
        if (entry.hOleData) GlobalFree(entry.hOleData);  // a stream never loaded
        MemFree(entry.quantPalette);
        MemFree(entry.linkFileName);
        FreeAnimInfo(rec, id);
        if (entry.hControl) {  // embedded controls and form-field placeholders
            DestroyWindow(entry.hControl);
            entry.hControl = nullptr;
            if (rec->hWnd) ValidateRect(rec->hWnd, nullptr);
        }
        if (entry.hPalette) {
            if (rec->hdcWindow)
                SelectPalette(rec->hdcWindow, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
            DeleteGdi(entry.hPalette);
        }
    } else {
        ReleaseFontHandle(entry.hFont, entry.fontCacheIndex);
        ReleaseFontHandle(device.hFont, device.fontCacheIndex);
    }
    MemFree(entry.hiddenMetrics);
    MemFree(device.hiddenMetrics);
    entry.hiddenMetrics = device.hiddenMetrics = nullptr;
    return InitFontEntry(rec, id);
}

int FindOrCreateFont(InstanceRecord* rec, HDC dc, int currentId, const char* face, int pointSize, uint32_t style,
                     COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId, int aux1Id, int charStyleId,
                     int paraStyleId, int charSpacing, uint32_t styleEx) {
    if (!face) return -1;
    char cut[FONT_FACE_LEN + 1];
    CutFace(face, cut);
    FontProps p = {cut,       pointSize, style,       textColor,   backColor,   fieldId,
                   charAuxId, aux1Id,    charStyleId, paraStyleId, charSpacing, styleEx};
    FindOutcome outcome;
    return FindOrCreate(rec, dc, currentId, p, &outcome);
}

int SaveRestoreFontEntry(InstanceRecord* rec, int restore, int id, FontEntry* entryBuffer,
                         FontDeviceMetrics* deviceBuffer) {
    if (!FontAt(rec, id) || !entryBuffer || !deviceBuffer) return 0;
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    if (!restore) {
        *entryBuffer = entry;
        *deviceBuffer = device;
        // The buffers own everything now; the slot forgets what it must not free twice.
        entry.widths = nullptr;
        device.widths = nullptr;
        entry.linkFileName = nullptr;
        entry.inUse = 0;
        return 1;
    }
    MemFree(entry.widths);
    MemFree(device.widths);
    entry = *entryBuffer;
    device = *deviceBuffer;
    return 1;
}

extern "C" int WINAPI VyrCreateFont(HWND window, int fontId, int reuse, LPCSTR face, int points, UINT styleBits,
                                    COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || fontId >= MAX_FONT_IDS || !face) return -1;
    if (fontId < 0) fontId = -1;
    if (fontId >= rec->fontCapacity && !GrowFontTable(rec, fontId + 1)) return -1;
    if (fontId >= rec->totalFonts) {
        for (int id = rec->totalFonts; id <= fontId; ++id)
            if (!InitFontEntry(rec, id)) return -1;
        rec->totalFonts = fontId + 1;
    }
    // A picture under that id stays as it is.
    if (fontId >= 0 && rec->fontTable[fontId].inUse && (rec->fontTable[fontId].style & CSTYLE_PICTURE)) return fontId;
    if (fontId >= 0 || !reuse) rec->searchExistingFonts = 0;

    char cut[FONT_FACE_LEN + 1];
    CutFace(face, cut);
    FontProps p = {cut, points, styleBits, textColor, backColor, fieldId, charAuxId, rec->nextFontAux1Id, 1, 0, 0, 0};
    FindOutcome outcome;
    int result = FindOrCreate(rec, rec->hdcWindow, fontId >= 0 ? fontId : 0, p, &outcome);
    rec->nextFontAux1Id = 0;
    if (outcome == FindOutcome::NoSlot) return -1;

    if (fontId >= 0 && result != fontId) {
        SelectSystemFontAsCurrent(rec);
        MoveEntry(rec, result, fontId);
        result = fontId;
        // Entry 0's font is the current one again.
        if (result != 0) SelectDefaultFont(rec);
    }
    if (result == 0) {
        SelectDefaultFont(rec);
        if (rec->hdcWindow) GetTextMetricsA(rec->hdcWindow, &rec->textMetrics);
        ComputeWindowLayout(rec);
    }
    ClearSegmentCache(rec, 1);
    if (result == 0 && rec->showStatus) DrawStatusRibbon(rec);
    return result;
}
