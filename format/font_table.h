#pragma once

// The font/picture/object table: one entry per character format id.

#include <windows.h>

#include <cstdint>

#include "foundation/vyr.h"

struct InstanceRecord;

// The character style bits (CSTYLE_...) and field kinds (FIELD_...) are the
// hosts' as well: they live in the public header.

constexpr int FONT_CAPACITY_AT_START = 25;
constexpr int FONT_TABLE_MAX_ENTRIES = 65535;  // ids 0..65534; 0xFFFF is the packed marker
constexpr int MAX_FONT_IDS = VYR_MAX_FONT_IDS;  // ids from outside stop at 449
constexpr int FONT_FACE_LEN = 30;               // characters, NUL not counted
constexpr int FONT_WIDTHS = 256;
constexpr int DBCS_CODES = 65536;
constexpr uint16_t DBCS_WIDTH_EMPTY = 0xFFFF;

// Picture kinds (FontEntry::pictKind).
constexpr int PICT_DIB = 0;
constexpr int PICT_METAFILE = 1;
constexpr int PICT_CONTROL = 2;
constexpr int PICT_METAFILE_ISO = 3;
constexpr int PICT_DDB = 4;
constexpr int PICT_JPEG = 5;
constexpr int PICT_FORM_FIELD = 6;
constexpr int PICT_EMF = 9;

// FontEntry::flags.
constexpr uint32_t FONT_FLAG_OVERHANG = 0x1;         // italic overhang of 2 pixels or more
constexpr uint32_t FONT_FLAG_REFERENCED = 0x20;      // mark of the picture purge
constexpr uint32_t FONT_FLAG_HIDDEN_SWAPPED = 0x80;  // the saved hidden-text metrics are live

// A hidden-metrics block: height, ascent, baseOffset, extLeading, then the widths.
constexpr int HIDDEN_METRIC_HEADER = 4;
constexpr int HIDDEN_METRIC_WORDS = HIDDEN_METRIC_HEADER + FONT_WIDTHS;

constexpr COLORREF COLOR_AUTO_TEXT = 0x010101;
constexpr COLORREF COLOR_NONE = 0xFFFFFF;

struct AnimInfo;
struct TabSet;

// One entry of the font/picture/object table.
struct FontEntry {
    HFONT hFont;
    int fontCacheIndex;  // -1: the entry owns hFont
    char typeFace[FONT_FACE_LEN + 1];
    uint8_t family;
    uint8_t charSet;
    int pointSize;
    COLORREF textColor;
    COLORREF backColor;
    int charStyleId;
    int paraStyleId;
    int charSpacing;
    void* oleObject;
    int oleType;
    int oleDataSize;
    HGLOBAL hOleData;
    void* oleSite;
    HWND hControl;
    int pictKind;
    HBITMAP hBitmap;
    HMETAFILE hMeta;
    HENHMETAFILE hEnhMeta;
    int imageSize;
    int infoSize;
    HGLOBAL hImage;
    HGLOBAL hInfo;
    int origHeight;
    int origWidth;
    int pictHeight;
    int pictWidth;
    int paletteColors;
    int vertAlign;
    int frameType;
    int frameIndex;
    int pictX;
    int pictY;
    void* quantPalette;
    char* linkFileName;
    int quantUsed;
    HPALETTE hPalette;
    int pctWidth;
    AnimInfo* anim;
    int frameSlot;
    int height;
    int ascent;
    int baseOffset;
    uint32_t style;
    uint32_t styleEx;
    int inUse;
    int* widths;
    int fieldId;
    int charAuxId;
    int aux1Id;
    uint32_t flags;
    int extLeading;
    int rtfFontNumber;
    int* hiddenMetrics;
};

// The font of a font-table entry on the reference printer, at the same index.
struct FontDeviceMetrics {
    HFONT hFont;
    int fontCacheIndex;
    int height;
    int ascent;
    int* widths;
    int extLeading;
    int* hiddenMetrics;
};

struct FontTables {
    FontEntry* fontTable;
    FontDeviceMetrics* fontDevTable;
    int totalFonts;
    int fontCapacity;
    int forcedFontId;
    int nextFontAux1Id;
    int nextParaAux1Id;
    int toolBarFontCount;
    char dlgFontFace[FONT_FACE_LEN + 1];
    int dlgPointSize;
    int trueTypeOnly;
    TabSet* tabTable;
    HGLOBAL tabTableHandle;
    int tabCount;
    int defaultTabWidth;  // twips
    // Double-byte width caches, multi-byte code pages only: the width of each
    // code on a device and the font id that measured it, one id array per
    // device so that the screen and the printer may hold different fonts.
    uint16_t* dbcsWidthFont;
    uint16_t* dbcsWidthScreen;
    uint16_t* dbcsWidthPrinter;
    uint16_t* dbcsWidthPrinterFont;
};

// A slot made ready by InitFontEntry (not yet in use): the forced id, else the
// lowest free id, else a new one at the end; -1 when none can be had.
int AllocFontSlot(InstanceRecord* rec);
// Grows both tables to newCapacity records (plus the spare); 0 without memory.
int GrowFontTable(InstanceRecord* rec, int newCapacity);
// Resets an entry and its device record, each keeping a zeroed width table
// (made when missing); 0 when a table could not be had.
int InitFontEntry(InstanceRecord* rec, int id);
// Frees what an entry in use holds, then resets it.
int ReleaseFontEntry(InstanceRecord* rec, int id);
// The id of the text format with exactly these properties, made when there is
// none; the current id when that is a picture or no slot can be had; -1 for a
// null face.
int FindOrCreateFont(InstanceRecord* rec, HDC dc, int currentId, const char* face, int pointSize, uint32_t style,
                     COLORREF textColor, COLORREF backColor, int fieldId, int charAuxId, int aux1Id, int charStyleId,
                     int paraStyleId, int charSpacing, uint32_t styleEx);
// Releases the picture entries that neither the text, the background nor the
// undo ring refers to.
int PurgeUnusedPictures(InstanceRecord* rec);
// restore 0 detaches entry id into the buffers; 1 puts them back into slot id.
int SaveRestoreFontEntry(InstanceRecord* rec, int restore, int id, FontEntry* entryBuffer,
                         FontDeviceMetrics* deviceBuffer);
// The entry of a valid id, or null.
FontEntry* FontAt(InstanceRecord* rec, int id);
