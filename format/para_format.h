#pragma once

// Paragraph formats, tab sets and bullets, kept by id in find-or-add tables.

#include <windows.h>

#include <cstdint>

// Paragraph flag bits (ParaFormat::flags).
constexpr uint32_t PFLAG_CENTER = 0x1;
constexpr uint32_t PFLAG_RIGHT = 0x2;
constexpr uint32_t PFLAG_DOUBLE_SPACE = 0x4;
constexpr uint32_t PFLAG_BULLET = 0x8;
constexpr uint32_t PFLAG_BOX_TOP = 0x10;
constexpr uint32_t PFLAG_BOX_BOTTOM = 0x20;
constexpr uint32_t PFLAG_BOX_LEFT = 0x40;
constexpr uint32_t PFLAG_BOX_RIGHT = 0x80;
constexpr uint32_t PFLAG_BOX_DOUBLE = 0x100;
constexpr uint32_t PFLAG_BOX_THICK = 0x200;
constexpr uint32_t PFLAG_LEFT = 0x400;
constexpr uint32_t PFLAG_JUSTIFY = 0x800;
constexpr uint32_t PFLAG_HEADER = 0x1000;
constexpr uint32_t PFLAG_FOOTER = 0x2000;
constexpr uint32_t PFLAG_KEEP = 0x4000;
constexpr uint32_t PFLAG_KEEP_NEXT = 0x8000;
constexpr uint32_t PFLAG_ALIGN_MASK = 0xC03;
constexpr uint32_t PFLAG_BOX_ALL = 0xF0;
constexpr uint32_t PFLAG_BOX_MASK = 0x3F0;
constexpr uint32_t PFLAG_HDRFTR_MASK = 0x3000;
constexpr uint32_t PFLAG_NORMAL_CLEAR = 0xC80F;

constexpr int TAB_TABLE_SIZE = 300;
constexpr int MAX_TAB_STOPS = 20;
constexpr int BULLET_TABLE_SIZE = 50;
constexpr int DEFAULT_TAB_WIDTH = 720;  // twips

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


struct InstanceRecord;

// Paragraph setters over the selected paragraphs or the cursor's (word-wrap mode only).
extern "C" int WINAPI SetVyrParaFmt(HWND window, DWORD flagBits, int set, int repaint);
extern "C" int WINAPI ParaLeftIndent(HWND window, int increase, int repaint);
extern "C" int WINAPI ParaRightIndent(HWND window, int increase, int repaint);
extern "C" int WINAPI ParaHangingIndent(HWND window, int increase, int repaint);
extern "C" int WINAPI ParaNormal(HWND window, int repaint);
extern "C" int WINAPI VyrSetPflags(HWND window, DWORD bits, int set, int repaint);
extern "C" int WINAPI VyrSetParaBkColor(HWND window, int askDialog, COLORREF color, int repaint);
int RunParaBoxDialog(InstanceRecord* rec);
int RunParaSpaceDialog(InstanceRecord* rec);

// Tab sets.
int RunClearTabDialog(InstanceRecord* rec);
int ClearAllTabs(InstanceRecord* rec);
int SetTab(InstanceRecord* rec, int ask);  // ask: the stop comes from "SetTabParam"

// Bullets and numbering.
extern "C" int WINAPI VyrSetBullet(HWND window, int on, int repaint);
extern "C" int WINAPI VyrSetBulletEx(HWND window, int on, int isBullet, int start, int level, int type, int repaint);
