#pragma once

// The style sheet: named character and paragraph styles.  A style stores
// only the attributes it defines (an empty face, a size of 0, a text colour
// of 0 or a background of 0xFFFFFF define nothing).  Applying a style rebases
// formats: attributes that came from the old style, or were at the default,
// take the new style's values; attributes set directly on the text stay.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "foundation/vyr.h"

struct InstanceRecord;
struct FontEntry;
struct ParaFormat;

constexpr int STYLE_NAME_LEN = 63;  // characters, NUL not counted
constexpr int STYLE_FACE_LEN = 30;
constexpr int STYLE_NORMAL = 0;             // "Normal", a paragraph style
constexpr int STYLE_DEFAULT_PARA_FONT = 1;  // "Default Paragraph Font", a character style
constexpr int STYLE_CAPACITY_AT_START = 5;
constexpr uint32_t STYLE_SET_MASK_ADDITIVE = 0x1;
// Bits a style never takes from a format: picture, footnote and boxed bits.
constexpr uint32_t STYLE_EXCLUDED_BITS = 0x3C80;

// One style; the native format stores it raw.
struct StyleEntry {
    int32_t inUse;
    char name[STYLE_NAME_LEN + 1];
    int32_t type;  // STYLE_CHAR or STYLE_PARA
    char typeface[STYLE_FACE_LEN + 1];
    uint8_t family;
    int32_t pointSize;
    uint32_t styleBits;
    COLORREF textColor;
    COLORREF bkColor;
    int32_t leftIndent;
    int32_t rightIndent;
    int32_t firstIndent;
    uint32_t paraFlags;  // without the header/footer bits
    int32_t shading;
    int32_t spaceBefore;
    int32_t spaceAfter;
    int32_t spaceBetween;
    int32_t tabId;
    uint32_t setMask;
    int32_t isCharStyle;
    int32_t reserved1;
    int32_t rtfStyleNumber;  // scratch of the RTF reader
    uint32_t pflags;         // bits 0xFFF0 only
    int32_t bulletId;
    COLORREF paraBkColor;
    int32_t charSpacing;
    int32_t reserved2;
};
static_assert(sizeof(StyleEntry) == 192, "StyleEntry is stored raw");
static_assert(offsetof(StyleEntry, name) == 4 && offsetof(StyleEntry, type) == 68 &&
                  offsetof(StyleEntry, typeface) == 72 && offsetof(StyleEntry, family) == 103 &&
                  offsetof(StyleEntry, pointSize) == 104 && offsetof(StyleEntry, styleBits) == 108 &&
                  offsetof(StyleEntry, textColor) == 112 && offsetof(StyleEntry, bkColor) == 116 &&
                  offsetof(StyleEntry, leftIndent) == 120 && offsetof(StyleEntry, paraFlags) == 132 &&
                  offsetof(StyleEntry, shading) == 136 && offsetof(StyleEntry, tabId) == 152 &&
                  offsetof(StyleEntry, setMask) == 156 && offsetof(StyleEntry, isCharStyle) == 160 &&
                  offsetof(StyleEntry, rtfStyleNumber) == 168 && offsetof(StyleEntry, pflags) == 172 &&
                  offsetof(StyleEntry, bulletId) == 176 && offsetof(StyleEntry, paraBkColor) == 180 &&
                  offsetof(StyleEntry, charSpacing) == 184 && offsetof(StyleEntry, reserved2) == 188,
              "StyleEntry layout");

struct StyleSheet {
    StyleEntry* styleTable;  // styleCapacity + 1 records in the locked block styleTableHandle
    HGLOBAL styleTableHandle;
    int styleCount;
    int styleCapacity;
    int editStyle;           // the style being edited, -1 none
    int editingStyle;        // non-zero while that style is a paragraph style
    StyleEntry styleBackup;  // the edited style as it was when the edit began
};

// The style of an index in use, or null.
StyleEntry* StyleAt(InstanceRecord* rec, int index);
// The in-use style with this name (case does not count), or -1.
int FindStyleByName(InstanceRecord* rec, const char* name);
// A cleared slot: the first free one from 2 up, else a new one (the table
// grows by half); -1 after message 113.
int AllocStyleSlot(InstanceRecord* rec);

// The merge rules, applied to a working copy or to a table record.
void MergeStyleIntoFont(InstanceRecord* rec, FontEntry* format, const StyleEntry* oldStyle, const StyleEntry* newStyle,
                        int force);
void MergeStyleIntoPara(InstanceRecord* rec, ParaFormat* para, const StyleEntry* oldStyle, const StyleEntry* newStyle,
                        int force);
// Takes a paragraph style's attributes out of a format before a re-merge.
void RemoveParaStyleFromFont(InstanceRecord* rec, FontEntry* format, const StyleEntry* style);

int ApplyCharStyleToFont(InstanceRecord* rec, int fontId, intptr_t newStyle, intptr_t unused, int line);
int ApplyParaStyleToLineFonts(InstanceRecord* rec, int line, int newStyle, int oldStyle);
int UpdateFontsForCharStyle(InstanceRecord* rec, int style);
int UpdateParaStyleUse(InstanceRecord* rec, int style);
// The format rebased onto a paragraph style (the layout calls it for text
// moved into a paragraph of another style).
int SetFontStyleId(InstanceRecord* rec, int fontId, int paraStyle);

int EditStyle(InstanceRecord* rec, int begin, const char* name, int newStyle, int type, int repaint);
int SelectCharStyle(InstanceRecord* rec, int index, int repaint);
int SelectParaStyle(InstanceRecord* rec, int index, int repaint);
