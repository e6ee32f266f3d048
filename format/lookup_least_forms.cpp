/*
 * Finds the font-table id for a full set of character properties and makes an entry when none
 * matches. FindOrCreateFont tries the caller's current id, then scans the table, and only then
 * takes a slot from AllocFontSlot, fills it and has the device font created. fontTable and
 * fontDevTable share the same ids and grow together. Growth can replace both tables, so an id
 * stays good across an allocation while a pointer or reference to an entry does not.
 */
#include "format/lookup_least_forms.h"

#include <cstring>

#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {

// The typeface is left out because the two callers compare it differently.
bool SameProperties(const FontEntry& e, int pointSize, uint32_t style, COLORREF textColor, COLORREF backColor,
                    int fieldId, int charAuxId, int aux1Id, int charStyleId, int paraStyleId, int charSpacing,
                    uint32_t styleEx) {
    return e.pointSize == pointSize && e.style == style && e.textColor == textColor && e.backColor == backColor &&
           e.fieldId == fieldId && e.charAuxId == charAuxId && e.aux1Id == aux1Id && e.charStyleId == charStyleId &&
           e.paraStyleId == paraStyleId && e.charSpacing == charSpacing && e.styleEx == styleEx;
}

}  // namespace

// Takes the lowest entry not in use, else the next one past totalFonts; -1 when a table cannot
// grow.
int AllocFontSlot(InstanceRecord* rec) {
    for (int id = 0; id < rec->totalFonts; ++id) {
        if (!rec->fontTable[id].inUse) {
            InitFontEntry(rec, id);
            return id;
        }
    }
    if (rec->totalFonts >= rec->fontCapacity) {
        const int old = rec->fontCapacity;
        // The added one makes even a tiny table grow: 30 becomes 41, 0 becomes 1.
        const int capacity = old + old / 3 + 1;
        int grown = old;
        void* table = rec->fontTable;
        if (!GrowTableArray(sizeof(FontEntry), &table, &grown, capacity, -1)) return -1;
        rec->fontTable = static_cast<FontEntry*>(table);
        // From 30 to 41 this clears records 31 to 41, so the table has to hold one record more
        // than its capacity.
        memset(&rec->fontTable[old + 1], 0, sizeof(FontEntry) * (capacity - old));
        grown = old;
        table = rec->fontDevTable;
        if (!GrowTableArray(sizeof(FontDeviceMetrics), &table, &grown, capacity, -1)) return -1;
        rec->fontDevTable = static_cast<FontDeviceMetrics*>(table);
        memset(&rec->fontDevTable[old + 1], 0, sizeof(FontDeviceMetrics) * (capacity - old));
        // Raised only once both tables have grown; after a failure the old limit still stands.
        rec->fontCapacity = capacity;
    }
    int id = rec->totalFonts++;
    InitFontEntry(rec, id);
    return id;
}

int FindOrCreateFont(InstanceRecord* rec, HDC dc, int currentId, const char* face, int pointSize, uint32_t style,
                     COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId, int aux1Id,
                     int charStyleId, int paraStyleId, int charSpacing, uint32_t styleEx) {
    if (!face || !rec->fontTable) return -1;
    const bool currentValid = currentId >= 0 && currentId < rec->totalFonts;
    // A picture entry is kept whatever properties are asked for.
    if (currentValid && (rec->fontTable[currentId].style & CSTYLE_PICTURE)) return currentId;
    // A zero flag makes this one call skip the search, then the flag is set again.
    if (!rec->searchExistingFonts) {
        rec->searchExistingFonts = 1;
    } else {
        // The current entry matches its typeface without regard to case, while the scan below
        // wants the exact spelling.
        if (currentValid && rec->fontTable[currentId].inUse &&
            _strnicmp(rec->fontTable[currentId].typeFace, face, FONT_FACE_LEN) == 0 &&
            SameProperties(rec->fontTable[currentId], pointSize, style, textColor, backColor, fieldId, charAuxId,
                           aux1Id, charStyleId, paraStyleId, charSpacing, styleEx))
            return currentId;
        for (int id = 0; id < rec->totalFonts; ++id) {
            const FontEntry& e = rec->fontTable[id];
            if (e.inUse && !(e.style & CSTYLE_PICTURE) && strncmp(e.typeFace, face, FONT_FACE_LEN) == 0 &&
                SameProperties(e, pointSize, style, textColor, backColor, fieldId, charAuxId, aux1Id, charStyleId,
                               paraStyleId, charSpacing, styleEx))
                return id;
        }
    }
    int id = AllocFontSlot(rec);
    if (id < 0) return currentId;
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    size_t n = strnlen(face, FONT_FACE_LEN);
    memcpy(e.typeFace, face, n);
    e.typeFace[n] = '\0';
    e.pointSize = pointSize;
    e.style = style;
    e.textColor = textColor;
    e.backColor = backColor;
    e.fieldId = fieldId;
    e.charAuxId = charAuxId;
    e.aux1Id = aux1Id;
    e.charStyleId = charStyleId;
    e.paraStyleId = paraStyleId;
    e.charSpacing = charSpacing;
    e.styleEx = styleEx;
    // A failed creation is reported, but the filled entry and its id are still handed back.
    if (!CreateFontObject(rec, dc, id, 1)) ReportError(rec, MSG_FONT_CREATE_ERROR, nullptr);
    if (rec->hdcWindow && rec->hFontCurrent) SelectObject(rec->hdcWindow, rec->hFontCurrent);
    return id;
}
