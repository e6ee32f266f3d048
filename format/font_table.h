#pragma once

// The font/picture/object table: one entry per character format id.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

// Character style bits (FontEntry::style).
constexpr uint32_t CSTYLE_UNDERLINE = 0x1;
constexpr uint32_t CSTYLE_BOLD = 0x2;
constexpr uint32_t CSTYLE_ITALIC = 0x4;
constexpr uint32_t CSTYLE_STRIKE = 0x8;
constexpr uint32_t CSTYLE_SUPERSCRIPT = 0x10;
constexpr uint32_t CSTYLE_SUBSCRIPT = 0x20;
constexpr uint32_t CSTYLE_HIDDEN = 0x40;
constexpr uint32_t CSTYLE_PICTURE = 0x80;
constexpr uint32_t CSTYLE_DOUBLE_UNDERLINE = 0x100;
constexpr uint32_t CSTYLE_PROTECT = 0x200;
constexpr uint32_t CSTYLE_FNOTE_REF = 0x400;
constexpr uint32_t CSTYLE_FNOTE_TEXT = 0x800;
constexpr uint32_t CSTYLE_FNOTE_REST = 0x1000;
constexpr uint32_t CSTYLE_BOXED = 0x2000;
constexpr uint32_t CSTYLE_HYPERLINK = 0x4000;
constexpr uint32_t CSTYLE_NORMAL_MASK = 0x13F;
constexpr uint32_t CSTYLE_FNOTE_MASK = 0x1C00;

// Field kinds (FontEntry::fieldId).
constexpr int32_t FIELD_NONE = 0;
constexpr int32_t FIELD_PAGE = 1;
constexpr int32_t FIELD_FORM_TEXT = 2;
constexpr int32_t FIELD_FORM_CHECKBOX = 3;
constexpr int32_t FIELD_FORM_DROPDOWN = 4;
constexpr int32_t FIELD_NUMPAGES = 5;
constexpr int32_t FIELD_CODE = 6;
constexpr int32_t FIELD_RESULT = 7;

constexpr int FONT_CAPACITY_AT_START = 25;
constexpr int FONT_FACE_LEN = 30;  // characters, NUL not counted
constexpr int FONT_WIDTHS = 256;
constexpr int DBCS_CODES = 65536;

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
    // Double-byte width caches, multi-byte code pages only.
    uint16_t* dbcsWidthFont;
    uint16_t* dbcsWidthScreen;
    uint16_t* dbcsWidthPrinter;
};

// Resets an entry and its device record (allocating their width tables when missing).
int InitFontEntry(InstanceRecord* rec, int id);
// Frees what an entry in use holds, then resets it.
int ReleaseFontEntry(InstanceRecord* rec, int id);
