#pragma once

// Paragraph formats: a find-or-add table of ParaFormat records named by the
// `para` id of each line.  A change never edits a record that other
// paragraphs may share: it finds or appends the record equal to the old one
// with the change applied.  The tab sets and bullets that records name have
// tables of their own (format/tab_sets.h, format/bullets.h).

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "format/bullets.h"
#include "format/tab_sets.h"
#include "foundation/vyr.h"

struct InstanceRecord;
struct StyleEntry;

// The paragraph flag bits PFLAG_... and PFLAG2_... are the hosts' as well:
// they live in the public header.

// Limits the setters keep (twips).
constexpr int MAX_INDENT = 5760;
constexpr int RIGHT_INDENT_STEP = 720;
constexpr int MAX_SHADING = 10000;
constexpr int MAX_PARA_SPACE = 5000;
constexpr int MAX_LINE_SPACING = 2000;
constexpr int BORDER_LEFT_SPACE = 60;
constexpr int BORDER_TOP_SPACE = 40;
constexpr int BORDER_BOTTOM_SPACE = 30;
constexpr int GRID_STEP = 90;         // snap to grid
constexpr int GRID_STEP_METRIC = 71;  // snap to grid with FLAG_METRIC_UNITS
constexpr int PARA_REUSE_MIN_CAPACITY = 1000;
constexpr int PARA_CAPACITY_AT_START = 200;
constexpr int REPAGINATE_AT_ONCE_LINES = 5000;

// One paragraph format: 18 32-bit fields.
struct ParaFormat {
    int32_t leftIndentPx;  // MulDiv(leftIndent, resX, 1440)
    int32_t rightIndentPx;
    int32_t firstIndentPx;
    int32_t leftIndent;   // twips, 0..5760
    int32_t rightIndent;  // twips, 0..5760
    int32_t firstIndent;  // twips, relative to leftIndent; negative = hanging
    uint32_t flags;
    int32_t tabId;
    int32_t bulletId;  // 0 unless flags has PFLAG_BULLET
    int32_t styleId;
    int32_t shading;  // 0..10000
    uint32_t pflags;
    int32_t spaceBefore;  // twips, 0..5000
    int32_t spaceAfter;
    int32_t spaceBetween;  // twips, -2000..2000; negative = exactly
    int32_t auxId;
    int32_t aux1Id;
    COLORREF bkColor;  // 0xFFFFFF = none
};
static_assert(sizeof(ParaFormat) == 72, "the native reader sizes the table in 72-byte records");
static_assert(offsetof(ParaFormat, leftIndent) == 12 && offsetof(ParaFormat, flags) == 24 &&
                  offsetof(ParaFormat, tabId) == 28 && offsetof(ParaFormat, bulletId) == 32 &&
                  offsetof(ParaFormat, styleId) == 36 && offsetof(ParaFormat, shading) == 40 &&
                  offsetof(ParaFormat, pflags) == 44 && offsetof(ParaFormat, spaceBefore) == 48 &&
                  offsetof(ParaFormat, spaceBetween) == 56 && offsetof(ParaFormat, auxId) == 60 &&
                  offsetof(ParaFormat, aux1Id) == 64 && offsetof(ParaFormat, bkColor) == 68,
              "ParaFormat layout");

struct ParaFormatTables {
    ParaFormat* paraTable;  // paraCapacity + 1 records in the locked block paraTableHandle
    HGLOBAL paraTableHandle;
    int paraCount;
    int paraCapacity;
    BulletEntry* bulletTable;  // BULLET_TABLE_SIZE + 1 records
    int bulletCount;
    int curParaFmt;
    int inputFontId;  // format of typed text, -1 = from the neighbours
    int nativeMarker;
    int legacyFontMarker;
    int boxFlagsSet;  // results of "ParaBoxParam"
    int boxFlagsClear;
    int dlgValue1;
    int dlgValue2;
    int dlgValue3;
    int dlgValue4;
    int colorPickCancelled;
    COLORREF dlgColor1;  // colours under choice in a dialog (cell background; line of a frame)
    COLORREF dlgColor2;  // the fill colour of a frame
};

// The record of an id; null outside the table.
ParaFormat* ParaFormatOf(InstanceRecord* rec, int paraId);
// The record of a line's paragraph (record 0 for a line outside the document).
ParaFormat LineParaFormat(InstanceRecord* rec, int line);

// Id of the record equal in the 15 compared fields, found or added; -1 when
// the table cannot grow.  The hint is the id the caller had before the change.
int FindOrAddParaId(InstanceRecord* rec, int hint, int leftIndent, int rightIndent, int firstIndent, int tabId,
                    int bulletId, int auxId, int aux1Id, int styleId, int shading, uint32_t pflags, int spaceBefore,
                    int spaceAfter, int spaceBetween, COLORREF bkColor, uint32_t flags);
// The same with the fields taken from a record.
int FindOrAddPara(InstanceRecord* rec, int hint, const ParaFormat& para);
// The first and last line of the paragraphs the selection touches, or of the
// cursor's paragraph.
int GetSelectedParaRange(InstanceRecord* rec, int* firstLine, int* lastLine);
// Marks in map (size entries) every paragraph id that a line refers to and,
// unless linesOnly, every id an undo step of kind 'P' keeps.
void MarkUsedParaIds(InstanceRecord* rec, uint8_t* map, int size, bool linesOnly);
// Clears one id field (tab set, bullet) of every paragraph record nothing uses,
// so that reclaiming a set sees only live references.  0 when out of memory.
int DropRefsOfUnusedParas(InstanceRecord* rec, int32_t ParaFormat::*field);

// A paragraph style's fields as a paragraph record, and back.
ParaFormat ParaFromStyle(const StyleEntry& style);
void ParaToStyle(const ParaFormat& para, StyleEntry* style);
// The paragraph style being edited, or null (a character style being edited
// does not redirect the paragraph setters).
StyleEntry* EditedParaStyle(InstanceRecord* rec);

// The paragraph setters behind the exports and the commands.
int SetParaFlags(InstanceRecord* rec, uint32_t bits, int set, int repaint);
int IndentLeft(InstanceRecord* rec, int increase, int repaint);
int IndentRight(InstanceRecord* rec, int increase, int repaint);
int IndentHanging(InstanceRecord* rec, int increase, int repaint);
int IndentTwips(InstanceRecord* rec, int dLeft, int dRight, int dFirst, int repaint);
int ResetParagraphs(InstanceRecord* rec, int repaint);
int SetParaShading(InstanceRecord* rec, int shading, int repaint);
int SetParaSpacing(InstanceRecord* rec, int before, int after, int between, int repaint);
int SetParaPflags(InstanceRecord* rec, uint32_t bits, int set, int repaint);
int SetParaBkColor(InstanceRecord* rec, int askDialog, COLORREF color, int repaint);
// Commands 691 and 720.
int RunParaBoxDialog(InstanceRecord* rec);
int RunParaSpaceDialog(InstanceRecord* rec);
