#pragma once

// What other subsystems may call of the formatting model, and the blocks of
// the instance record that it owns.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int FONT_CAPACITY_AT_START = 25;
constexpr int FONT_CACHE_SIZE = 500;
constexpr int FONT_FACE_LEN = 30;  // characters, NUL not counted
constexpr int FONT_WIDTHS = 256;
constexpr int TAB_TABLE_SIZE = 300;
constexpr int MAX_TAB_STOPS = 20;
constexpr int BULLET_TABLE_SIZE = 50;
constexpr int DEFAULT_TAB_WIDTH = 720;  // twips
constexpr int DBCS_CODES = 65536;

constexpr COLORREF COLOR_AUTO_TEXT = 0x010101;
constexpr COLORREF COLOR_NONE = 0xFFFFFF;

// Character style bits (FontEntry::style).
constexpr uint32_t CSTYLE_UNDERLINE = 0x1;
constexpr uint32_t CSTYLE_BOLD = 0x2;
constexpr uint32_t CSTYLE_ITALIC = 0x4;
constexpr uint32_t CSTYLE_STRIKE = 0x8;
constexpr uint32_t CSTYLE_SUPERSCRIPT = 0x10;
constexpr uint32_t CSTYLE_SUBSCRIPT = 0x20;
constexpr uint32_t CSTYLE_HIDDEN = 0x40;
constexpr uint32_t CSTYLE_PICTURE = 0x80;

// Paragraph flags (ParaFormat::flags).
constexpr uint32_t PFLAG_LEFT = 0x400;

struct AnimInfo;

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

// One font shared by every control of the process.
struct FontCacheEntry {
    int refCount;
    HFONT hFont;  // 0 = free entry
    LOGFONTA logFont;
};

// One paragraph format.
struct ParaFormat {
    int leftIndentPx;
    int rightIndentPx;
    int firstIndentPx;
    int leftIndent;
    int rightIndent;
    int firstIndent;
    uint32_t flags;
    int tabId;
    int bulletId;
    int styleId;
    int shading;
    uint32_t pflags;
    int spaceBefore;
    int spaceAfter;
    int spaceBetween;
    int auxId;
    int aux1Id;
    COLORREF bkColor;
};

// One set of tab stops; stored raw (184 bytes).
struct TabSet {
    int count;
    int pos[MAX_TAB_STOPS];
    int type[MAX_TAB_STOPS];
    uint8_t leader[MAX_TAB_STOPS];
};
static_assert(sizeof(TabSet) == 184, "TabSet is stored raw");

// One bullet or numbering format; stored raw (55 bytes).
#pragma pack(push, 1)
struct BulletEntry {
    int isBullet;
    int flags;
    int start;
    int level;
    int numberType;
    int bulletFont;
    uint8_t bulletChar;
    char textBefore;
    char textAfter;
    char reserved[28];
};
#pragma pack(pop)
static_assert(sizeof(BulletEntry) == 55, "BulletEntry is stored raw");
constexpr int BULLET_FONT_SYMBOL = 1;
constexpr uint8_t BULLET_CHAR_DOT = 183;

// One character or paragraph style; stored raw (192 bytes).
struct StyleEntry {
    int inUse;
    char name[64];
    int type;  // 1 character, 2 paragraph style
    char typeface[31];
    uint8_t family;
    int pointSize;
    uint32_t styleBits;
    COLORREF textColor;
    COLORREF bkColor;
    int leftIndent;
    int rightIndent;
    int firstIndent;
    uint32_t paraFlags;
    int shading;
    int spaceBefore;
    int spaceAfter;
    int spaceBetween;
    int tabId;
    uint32_t setMask;
    int isCharStyle;
    int reserved1;
    int rtfStyleNumber;
    uint32_t pflags;
    int bulletId;
    COLORREF paraBkColor;
    int charSpacing;
    int reserved2;
};
static_assert(sizeof(StyleEntry) == 192, "StyleEntry is stored raw");
constexpr int STYLE_CHAR = 1;
constexpr int STYLE_PARA = 2;

// One section's properties; stored raw (68 bytes).
#pragma pack(push, 2)
struct SectionRecord {
    int inUse;
    float leftMargin;  // inches
    float rightMargin;
    float topMargin;
    float bottomMargin;
    int columns;
    float columnSpace;
    int firstLine;
    int lastLine;
    int orient;
    uint32_t flags;
    int balancePage;
    int balanceHeight;
    int16_t firstPageNo;
    float hdrDist;
    float ftrDist;
    int16_t firstPageBin;
    int16_t otherPageBin;
    char reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(SectionRecord) == 68, "SectionRecord is stored raw");
constexpr uint32_t SECT_NEW_PAGE = 0x1;
constexpr int ORIENT_PORTRAIT = 1;
constexpr int ORIENT_LANDSCAPE = 2;

// Beside each SectionRecord: its place in the document and its header and footer blocks.
struct SectionLinks {
    int prevSect;
    int nextSect;
    int hdrFirstLine;
    int hdrLastLine;
    int hdrHeight;
    int hdrTextHeight;
    int ftrFirstLine;
    int ftrLastLine;
    int ftrHeight;
    int ftrTextHeight;
    int fpHdrFirstLine;
    int fpHdrLastLine;
    int fpHdrHeight;
    int fpHdrTextHeight;
    int fpFtrFirstLine;
    int fpFtrLastLine;
    int fpFtrHeight;
    int fpFtrTextHeight;
    int printOffsetX;
    int printOffsetY;
    float pageHeight;
    float pageWidth;
};

struct PageInfo;

struct ParaFormatTables {
    ParaFormat* paraTable;
    HGLOBAL paraTableHandle;
    int paraCount;
    int paraCapacity;
    BulletEntry* bulletTable;
    int bulletCount;
    int curParaFmt;
    int inputFontId;  // format of typed text, -1 = from the neighbours
    int nativeMarker;
    int legacyFontMarker;
    int boxFlagsSet;
    int boxFlagsClear;
    int dlgValue1;
    int dlgValue2;
    int dlgValue3;
    int dlgValue4;
    int colorPickCancelled;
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

struct StyleSheet {
    StyleEntry* styleTable;
    HGLOBAL styleTableHandle;
    int styleCount;
    int styleCapacity;
    int editStyle;  // -1 none
    int editingStyle;
    StyleEntry styleBackup;
};

struct SectionsAndPages {
    SectionRecord* sectionTable;
    SectionLinks* sectionLinksTable;
    int sectionCount;
    int sectionCapacity;
    int curSectionId;
    int sectionsChanged;
    PageInfo* pageTable;
    int pageCount;
    int maxPages;
    int firstDirtyLine;  // pagination is valid up to this line
    int repageModifyCount;
};

struct Colours {
    COLORREF bkColor;
    COLORREF pageBkColor;  // around the pages
    COLORREF defTextColor;
    COLORREF ribbonTextColor;
    COLORREF ribbonBkColor;
    COLORREF frameShadeColor;
    COLORREF curTextColor;
    COLORREF curBkColor;
    int colorCapacity;
};

struct HdrFtrState {
    int sectionsDirty;
    int showHdrFtr;
    int editHdrFtr;
    int hdrFtrBlocks;
};

// The process-wide font cache.
extern FontCacheEntry* gFontCache;
extern int gFontCacheCount;

int InitSection(InstanceRecord* rec, int section);
int InitFontEntry(InstanceRecord* rec, int id);
int ReleaseFontEntry(InstanceRecord* rec, int id);
int CreateFontObject(InstanceRecord* rec, HDC dc, int id, int forOutput);
int ClearMbcsWidthCache(InstanceRecord* rec);

// Index of the cache entry holding an equal font, its reference raised; -1 when none can be had.
int FindOrAddCachedFont(InstanceRecord* rec, const LOGFONTA* logFont);
// Drops one reference to a cache entry; the font itself stays for reuse.
void ReleaseCachedFont(int index);
// Releases a font as its owner holds it: a cache reference, or a font of its own.
void ReleaseFontHandle(HFONT font, int cacheIndex);
// Deletes every cached font and frees the cache (the last control's close).
void FreeFontCache();
