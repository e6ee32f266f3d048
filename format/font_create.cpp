/*
 * Turns the face, size and style of a font-table entry into a Windows font and its metrics for one
 * device. CreateFontObject drops the old font, fills a LOGFONTA, gets a font from the cache or
 * makes one, then selects and measures it. In print view a screen request first runs the same
 * routine on the printer and moves the result into the device record. That pass leaves the
 * printer's pitch, scalable flag and height in the instance record for the screen pass, so the
 * order matters. RecreateFonts repeats the work for the entries in use.
 */
#include "format/font_create.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "edit/edit.h"
#include "format/font_gdi.h"
#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "objects/objects.h"

namespace {

constexpr int CHARSET_SYMBOL = 2;
constexpr int CHARSET_UNKNOWN_ON_DEVICE = 255;
constexpr int CHARSET_OVERRIDE_NONE = 1;
constexpr int SUPERSCRIPT_FULL_REDUCTION_POINTS = 14;
constexpr int BOX_MARGIN_TWIPS = 40;

bool IsSymbolFace(const char* face) { return _stricmp(face, "Symbol") == 0; }

HFONT SystemFont() { return static_cast<HFONT>(GetStockObject(SYSTEM_FONT)); }

// The window DC lets go of whatever entry font it holds before one is released.
void SelectSystemFont(InstanceRecord* rec) {
    if (rec->hdcWindow) Gdi().Select(rec->hdcWindow, SystemFont());
    // Kept in step with the DC, so that it does not go on naming a font about to be released.
    rec->hFontSelected = SystemFont();
}

void ReleaseHeldFont(HFONT& font, int& cacheIndex) {
    ReleaseFontHandle(font, cacheIndex);
    font = nullptr;
    // Index and handle are reset together: -1 means "not in the cache", and a stale index beside a
    // later font of its own would make ReleaseFontHandle lower a cache count instead of deleting
    // that font.
    cacheIndex = -1;
}

bool EnsureWidthTable(int*& widths) {
    if (widths) return true;
    widths = static_cast<int*>(MemAlloc(FONT_WIDTHS * sizeof(int)));
    // GetCharWidths may compare the stored "A" and "B" with fresh measurements before refilling,
    // so the table must hold defined values from the start.
    if (widths) memset(widths, 0, FONT_WIDTHS * sizeof(int));
    return widths != nullptr;
}

// The lower bound is INT_MIN + 1 because CreateFontObject negates the result, and -INT_MIN does
// not fit an int.
int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN + 1, INT_MAX)); }

// The em height in pixels.  The zoomed form is worked in 64 bits: sizes from
// hosts and documents are not bounded.
int64_t EmHeight(InstanceRecord* rec, HDC dc, const FontEntry& entry, int forOutput) {
    int zoom = rec->zoomPercent;
    // 7200 is 72 points to the inch times 100 percent. 12 points at 96 pixels per inch and 150
    // percent give 96 * 12 * 150 / 7200 = 24 pixels, against 16 unzoomed. A zoom of 0 counts as
    // 100.
    if (!rec->printing && forOutput == 1 && zoom != 0 && zoom != 100)
        return int64_t(rec->screenResY) * entry.pointSize * zoom / 7200;
    return MulDiv(entry.pointSize, Gdi().DeviceCaps(dc, LOGPIXELSY), 72);
}

// The screen font of print view, which follows the printer's font.
bool IsPrintViewScreen(const InstanceRecord* rec, HDC dc, int forOutput) {
    return forOutput == 1 && dc == rec->hdcWindow && rec->printView && !rec->trueTypeOnly && rec->printerSelected &&
           rec->hdcPrinter;
}

// Runs the first-font enumeration of face on dc; 1 when a font was found.
bool EnumerateFirstFont(HDC dc, const char* face, FontEnumBuffer* buffer) {
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    buffer->collectMode = 0;
    // Cleared before the DC is tested, so that a missing DC or a face without fonts does not leave
    // the answer of an earlier enumeration; GetCharSet reads these fields afterwards.
    buffer->found = 0;
    buffer->scalable = 0;
    if (!dc) return false;
    Gdi().EnumFamilies(dc, &lf, VyrEnumFonts, reinterpret_cast<LPARAM>(buffer));
    return buffer->found != 0;
}

// The printer twin: made on the reference printer, then moved into the
// device record, so that the entry's own fields can be made for the screen.
void MakePrinterTwin(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    FontDeviceMetrics& device = rec->fontDevTable[id];
    ReleaseHeldFont(device.hFont, device.fontCacheIndex);
    // A measured table whose "A" and "B" are unchanged is then kept.
    memcpy(entry.widths, device.widths, FONT_WIDTHS * sizeof(int));
    // The entry serves as the work area, which is why its screen font must be gone by now. With
    // forOutput 0 the call does not come back to this routine, and it records the printer's values
    // in rec.
    CreateFontObject(rec, rec->hdcPrinter, id, 0);

    device.height = entry.height;
    device.ascent = entry.ascent;
    memcpy(device.widths, entry.widths, FONT_WIDTHS * sizeof(int));
    device.extLeading = entry.extLeading;
    if (entry.hiddenMetrics) {
        if (!device.hiddenMetrics)
            device.hiddenMetrics = static_cast<int*>(MemAlloc(HIDDEN_METRIC_WORDS * sizeof(int)));
        // Copied, not moved: the entry keeps its own block, which the screen pass fills again.
        if (device.hiddenMetrics) memcpy(device.hiddenMetrics, entry.hiddenMetrics, HIDDEN_METRIC_WORDS * sizeof(int));
    } else {
        MemFree(device.hiddenMetrics);
        device.hiddenMetrics = nullptr;
    }
    device.hFont = entry.hFont;
    device.fontCacheIndex = entry.fontCacheIndex;
    // Ownership has passed to the device record. Left in place, the same reference would be
    // released twice.
    entry.hFont = nullptr;
    entry.fontCacheIndex = -1;
}

// Hidden text takes no room: its metrics are 0, the real ones kept aside.
void ApplyHiddenMetrics(InstanceRecord* rec, int id) {
    FontEntry& entry = rec->fontTable[id];
    // A clear flag tells SwapFontMetricSets that the zeros are live and the real values are in the
    // saved block, which is the state a fresh measurement ends in.
    entry.flags &= ~FONT_FLAG_HIDDEN_SWAPPED;
    if (!IsHiddenFont(rec, id)) {
        MemFree(entry.hiddenMetrics);
        entry.hiddenMetrics = nullptr;
        return;
    }
    if (!entry.hiddenMetrics) entry.hiddenMetrics = static_cast<int*>(MemAlloc(HIDDEN_METRIC_WORDS * sizeof(int)));
    if (!entry.hiddenMetrics) return;  // reported: the text keeps its real metrics
    // The slot order is shared with SwapFontMetricSets, which swaps the same four values and then
    // the widths after the header; change both together.
    int* saved = entry.hiddenMetrics;
    saved[0] = entry.height;
    saved[1] = entry.ascent;
    saved[2] = entry.baseOffset;
    saved[3] = entry.extLeading;
    memcpy(saved + HIDDEN_METRIC_HEADER, entry.widths, FONT_WIDTHS * sizeof(int));
    entry.height = entry.ascent = entry.baseOffset = entry.extLeading = 0;
    memset(entry.widths, 0, FONT_WIDTHS * sizeof(int));
}

// The metrics of the entry's font, just selected into dc.
bool MeasureEntry(InstanceRecord* rec, HDC dc, int id, int forOutput, int64_t emHeight, const TEXTMETRICA& tm) {
    FontEntry& entry = rec->fontTable[id];
    // GetCharWidths selects entry.hFont itself, so the caller must have stored the new font in the
    // entry.
    if (!GetCharWidths(rec, dc, id, forOutput)) return false;
    if (tm.tmOverhang >= 2)
        entry.flags |= FONT_FLAG_OVERHANG;
    else
        entry.flags &= ~FONT_FLAG_OVERHANG;
    entry.height = tm.tmHeight + tm.tmExternalLeading;
    entry.ascent = tm.tmAscent;
    entry.baseOffset = 0;
    // The reduced font is placed in a line as high as the full em. With an em of 16, a font height
    // of 12 and an ascent of 9, height becomes 16 and ascent 9 * 16 / 12 = 12; the offset is -(9 /
    // 4) = -2 for superscript and 16 - 12 = 4 for subscript.
    if (entry.style & (CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT)) {
        int full = entry.height;
        int h = ClampToInt(emHeight);
        entry.height = h;
        if (full > 0) entry.ascent = ClampToInt(int64_t(tm.tmAscent) * h / full);
        if (entry.style & CSTYLE_SUPERSCRIPT)
            entry.baseOffset = -(tm.tmAscent / 4);
        else
            entry.baseOffset = ClampToInt(int64_t(h) - full);
    }
    // The margin replaces any superscript or subscript offset. At 96 pixels per inch it is
    // MulDiv(40, 96, 1440) = 3, so height grows by 3 * 7 / 4 = 5 and ascent by 3.
    if (entry.style & CSTYLE_BOXED) {
        entry.baseOffset = MulDiv(BOX_MARGIN_TWIPS, dc == rec->hdcWindow ? rec->resY : rec->printerResY, 1440);
        entry.height += entry.baseOffset * 7 / 4;
        entry.ascent += entry.baseOffset;
    }
    // Comes last, since it sets aside the finished metrics and zeroes the live ones.
    ApplyHiddenMetrics(rec, id);
    return true;
}

}  // namespace

int GetCharSet(InstanceRecord* rec, HDC dc, const char* face, int* pitchFamily, int* scalable) {
    if (pitchFamily) *pitchFamily = 0;
    if (scalable) *scalable = 0;
    if (!face) face = "";
    auto* buffer = static_cast<FontEnumBuffer*>(OurAlloc(sizeof(FontEnumBuffer)));
    if (!buffer) return ReportError(rec, MSG_OUT_OF_MEMORY, "GetCharSet");
    memset(buffer, 0, sizeof *buffer);

    int charSet = 0;
    int pf = 0;
    // The device itself is asked first, then the screen, and only then does the face name decide.
    // When dc is the window, the second step is skipped because it would repeat the first.
    if (EnumerateFirstFont(dc, face, buffer)) {
        charSet = buffer->charSet;
        pf = buffer->pitchFamily;
    } else if (dc == rec->hdcWindow) {
        charSet = IsSymbolFace(face) ? CHARSET_SYMBOL : 0;
    } else if (EnumerateFirstFont(rec->hdcWindow, face, buffer)) {
        charSet = buffer->charSet;
        pf = buffer->pitchFamily;
    } else {
        charSet = IsSymbolFace(face) ? CHARSET_SYMBOL : CHARSET_UNKNOWN_ON_DEVICE;
    }
    // A symbol face keeps its own character set whatever the override says.
    if (charSet != CHARSET_SYMBOL && rec->charSetOverride != CHARSET_OVERRIDE_NONE) charSet = rec->charSetOverride;
    if (pitchFamily) *pitchFamily = pf;
    // The buffer holds the last enumeration, so for a face the device lacks this describes the
    // screen's font.
    if (scalable) *scalable = buffer->found && buffer->scalable ? 1 : 0;
    OurFree(buffer);
    return charSet;
}

int CreateFontObject(InstanceRecord* rec, HDC dc, int id, int forOutput) {
    FontEntry* found = FontAt(rec, id);
    if (!found) return 0;
    FontEntry& entry = *found;
    FontDeviceMetrics& device = rec->fontDevTable[id];
    // A picture entry has no font, so there is nothing to make and the call succeeds.
    if (entry.style & CSTYLE_PICTURE) return 1;
    // Without its width tables (already reported) an entry gets no font.
    if (!EnsureWidthTable(entry.widths) || !EnsureWidthTable(device.widths)) return 0;
    if (entry.hFont) {
        SelectSystemFont(rec);
        ReleaseHeldFont(entry.hFont, entry.fontCacheIndex);
    }
    // Tested after the release: without a DC the entry ends up with no font instead of one made
    // for earlier settings.
    if (!dc) return 0;
    if (rec->printView && forOutput == 1) MakePrinterTwin(rec, id);

    int64_t emHeight = EmHeight(rec, dc, entry, forOutput);
    bool printViewScreen = IsPrintViewScreen(rec, dc, forOutput);
    LOGFONTA lf = {};
    // printerFontHeight is 0 for a scalable printer font, so this branch follows a fixed-size one.
    // A height of 50 at 300 dots per inch gives MulDiv(50, 96, 300) + 1 = 17 at 96. A positive
    // lfHeight asks for a cell height, a negative one for an em height.
    if (printViewScreen && rec->printerFontHeight > 0) {
        lf.lfHeight = MulDiv(rec->printerFontHeight, rec->resY, rec->printerResY) + 1;
    } else {
        int64_t h = emHeight;
        // Raised and lowered text gets half the em, and small sizes a quarter more to stay
        // readable. 12 points at 96 pixels per inch: 16 becomes 8, then 10. 24 points: 32 becomes
        // 16 and stays there.
        if (entry.style & (CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT)) {
            h = (emHeight + 1) / 2;
            if (entry.pointSize <= SUPERSCRIPT_FULL_REDUCTION_POINTS) h = h * 5 / 4;
        }
        lf.lfHeight = -ClampToInt(h);
    }

    // The character set always comes from the screen; the family and the
    // scalable flag from dc, or in print view from the printer font just made.
    int pf = 0;
    int scalable = 0;
    int charSet;
    if (dc == rec->hdcWindow && !printViewScreen) {
        charSet = GetCharSet(rec, rec->hdcWindow, entry.typeFace, &pf, &scalable);
    } else {
        charSet = GetCharSet(rec, rec->hdcWindow, entry.typeFace, nullptr, nullptr);
        if (printViewScreen) {
            pf = rec->printerPitchFamily;
            scalable = rec->printerFontScalable;
        } else {
            GetCharSet(rec, dc, entry.typeFace, &pf, &scalable);
        }
    }
    // The family sits in the upper four bits and the pitch below, so a value under 16 names no
    // family and the entry's own is taken.
    if (pf < 16) pf = entry.family;
    // Only a screen pass fills an unset family, and without the pitch bits.
    if (entry.family == 0 && dc == rec->hdcWindow) entry.family = uint8_t(pf & 0xF0);
    if (forOutput == 0) {
        rec->printerPitchFamily = pf;
        rec->printerFontScalable = scalable;
    }

    lf.lfWeight = (entry.style & CSTYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (entry.style & CSTYLE_ITALIC) ? 1 : 0;
    lf.lfStrikeOut = (entry.style & CSTYLE_STRIKE) ? 1 : 0;
    lf.lfCharSet = uint8_t(charSet);
    lf.lfOutPrecision = rec->trueTypeOnly ? OUT_TT_ONLY_PRECIS : OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = uint8_t(pf);
    bool substitute = rec->trueTypeOnly || Gdi().DeviceCaps(dc, TECHNOLOGY) == DT_RASDISPLAY;
    // lf was zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name is terminated.
    if (!substitute || !SubstituteFaceName(rec, entry.typeFace, lf.lfFaceName))
        strncpy(lf.lfFaceName, entry.typeFace, LF_FACESIZE - 1);

    // The index stays -1 for TrueType-only output and also when the cache cannot supply an entry.
    // The font then made belongs to this entry alone, and ReleaseFontHandle deletes it.
    int cacheIndex = rec->trueTypeOnly ? -1 : FindOrAddCachedFont(rec, &lf);
    HFONT font = cacheIndex >= 0 ? CachedFontHandle(cacheIndex) : Gdi().MakeFont(&lf);
    if (!font) return 0;
    // Stored before selecting and measuring, so that a font whose measurement fails still has an
    // owner and is released by the next call.
    entry.hFont = font;
    entry.fontCacheIndex = cacheIndex;
    entry.charSet = lf.lfCharSet;

    HGDIOBJ previous = Gdi().Select(dc, font);
    if (!previous) return 0;
    TEXTMETRICA tm = {};
    // An ascent of 0 is treated as a failed measurement.
    bool ok = Gdi().TextMetrics(dc, &tm) && tm.tmAscent != 0;
    if (ok) {
        entry.extLeading = tm.tmExternalLeading;
        if (forOutput == 0) rec->printerFontHeight = scalable ? 0 : tm.tmHeight;
        // TrueType-only output takes just the leading from here; heights and widths are left as
        // they were.
        if (rec->trueTypeOnly) {
            if (forOutput == 1) entry.extLeading = 0;
        } else {
            ok = MeasureEntry(rec, dc, id, forOutput, emHeight, tm);
        }
    }
    // Done after a failed measurement too, so dc does not keep a font the entry may release later.
    Gdi().Select(dc, previous);
    return ok ? 1 : 0;
}

int RecreateFonts(InstanceRecord* rec, HDC dc) {
    if (dc != rec->hdcWindow) SelectSystemFont(rec);
    // Cached double-byte widths are matched by font id, and ids survive the rebuild, so old widths
    // would be returned for the new fonts.
    if (gMbcsMode) ClearMbcsWidthCache(rec);
    bool screen = dc == rec->hdcWindow;
    int resX = screen ? rec->resX : rec->printerResX;
    int resY = screen ? rec->resY : rec->printerResY;
    for (int id = 0; rec->fontTable && id < rec->totalFonts; ++id) {
        FontEntry& entry = rec->fontTable[id];
        if (!entry.inUse) continue;
        if (entry.style & CSTYLE_PICTURE) {
            // Picture sizes are in points: 144 points at 96 pixels per inch make 192 pixels.
            SetPictCharMetrics(rec, id, MulDiv(entry.pictHeight, resY, 72), MulDiv(entry.pictWidth, resX, 72), 1);
            if (screen) ScaleFontToPrinter(rec, id);
        } else if (!CreateFontObject(rec, dc, id, 1)) {
            // A failure is reported with its face and size and the loop goes on, so the remaining
            // entries still get their fonts.
            char detail[LF_FACESIZE + 48];
            snprintf(detail, sizeof detail, "Font: %s, Point Size: %d", entry.typeFace, entry.pointSize);
            ReportError(rec, MSG_FONT_CREATE_ERROR, detail);
        }
    }
    if (screen) {
        rec->hFontCurrent = rec->fontTable ? rec->fontTable[0].hFont : nullptr;
        // hFontSelected changes only when the selection succeeds, so it keeps naming what the DC
        // holds.
        if (rec->hFontCurrent && rec->hdcWindow && Gdi().Select(rec->hdcWindow, rec->hFontCurrent))
            rec->hFontSelected = rec->hFontCurrent;
    }
    rec->fontsDeleted = 0;
    return 1;
}

extern "C" int WINAPI VyrEnumFonts(const LOGFONTA* logFont, const TEXTMETRICA* textMetric, DWORD fontType,
                                   LPARAM lParam) {
    auto* buffer = reinterpret_cast<FontEnumBuffer*>(lParam);
    if (!logFont || !buffer) return 0;
    if (buffer->collectMode == 0) {
        buffer->faceCount = 0;
        buffer->sizeCount = 0;
    }
    // The counts may come from the caller: anything outside the record counts as full.
    int faceCount = buffer->faceCount;
    int sizeCount = buffer->sizeCount;
    // A full list ends the enumeration with found at 0, though what was collected so far stays in
    // the buffer.
    if (faceCount < 0 || faceCount >= ENUM_FACES_MAX || sizeCount < 0 || sizeCount >= ENUM_HEIGHTS_MAX) {
        buffer->found = 0;
        return 0;
    }
    // The face field need not be terminated.
    char face[LF_FACESIZE + 1];
    size_t length = strnlen(logFont->lfFaceName, LF_FACESIZE);
    memcpy(face, logFont->lfFaceName, length);
    face[length] = '\0';

    buffer->found = 1;
    buffer->charSet = IsSymbolFace(face) ? CHARSET_SYMBOL : logFont->lfCharSet;
    buffer->pitchFamily = logFont->lfPitchAndFamily;
    buffer->scalable = (fontType & RASTER_FONTTYPE) ? 0 : 1;
    // Returning 0 stops Windows after the first font; the collecting modes return 1 to be called
    // again.
    if (buffer->collectMode == 0) return 0;

    if (buffer->collectFaces) {
        // Names are cut before they are compared, so two long faces that agree in their first
        // FONT_FACE_LEN characters count as one.
        face[FONT_FACE_LEN] = '\0';
        for (int i = 0; i < faceCount; ++i)
            if (_strnicmp(buffer->faces[i], face, FONT_FACE_LEN + 1) == 0) return 1;
        memcpy(buffer->faces[faceCount], face, strlen(face) + 1);
        buffer->faceCount = faceCount + 1;
    } else if (textMetric) {
        // The same height is offered again by other styles or character sets, so a height already
        // listed is skipped.
        int height = textMetric->tmHeight;
        for (int i = 0; i < sizeCount; ++i)
            if (buffer->heights[i] == height) return 1;
        buffer->heights[sizeCount] = height;
        buffer->sizeCount = sizeCount + 1;
    }
    return 1;
}
