#pragma once

// The style sheet.

#include <windows.h>

#include <cstdint>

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

struct StyleSheet {
    StyleEntry* styleTable;
    HGLOBAL styleTableHandle;
    int styleCount;
    int styleCapacity;
    int editStyle;  // -1 none
    int editingStyle;
    StyleEntry styleBackup;
};


// Begins or ends a style edit; without a name "EditStyleParam" asks.
extern "C" int WINAPI VyrEditStyle(HWND window, int begin, LPCSTR name, int newStyle, int type, int repaint);
// A negative index asks in "SelectStyleParam".
extern "C" int WINAPI VyrSelectCharStyle(HWND window, int index, int repaint);
extern "C" int WINAPI VyrSelectParaStyle(HWND window, int index, int repaint);
