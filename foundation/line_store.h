#pragma once

// The line store: a table of pointers to line records, the pool of released
// records, the optional per-line layout record and the characters that have a
// meaning of their own.  Data only: no platform header, so the store can also
// be built natively.

#include <cstdint>

struct InstanceRecord;

constexpr int LINE_POOL_SIZE = 150;
constexpr int LINE_TABLE_START_CAPACITY = 200;
constexpr int MAX_LINE_LEN = 298;
constexpr int LINE_TAB_WIDTHS = 20;

// Line flags (LineRecord::flags).
constexpr uint32_t LFLAG_PARA_END = 0x1;
constexpr uint32_t LFLAG_BREAK_END = 0x2;
constexpr uint32_t LFLAG_PARA_FIRST = 0x4;
constexpr uint32_t LFLAG_HAS_CONTROL = 0x8;
constexpr uint32_t LFLAG_MARKS = 0x10;
constexpr uint32_t LFLAG_NEW_COLUMN = 0x20;
constexpr uint32_t LFLAG_HAS_NB_SPACE = 0x40;
constexpr uint32_t LFLAG_LINE_BREAK = 0x80;
constexpr uint32_t LFLAG_PCT_WIDTH = 0x100;
constexpr uint32_t LFLAG_BORDER_FIRST = 0x200;
constexpr uint32_t LFLAG_BORDER_LAST = 0x400;
constexpr uint32_t LFLAG_BEFORE_SECTION = 0x800;
constexpr uint32_t LFLAG_FRAME_FIRST = 0x1000;
constexpr uint32_t LFLAG_HAS_NB_DASH = 0x2000;
constexpr uint32_t LFLAG_HAS_FRAMED_PICT = 0x4000;
constexpr uint32_t LFLAG_FNOTE_TEXT = 0x10000;
constexpr uint32_t LFLAG_FIRST_HEADER = 0x20000;
constexpr uint32_t LFLAG_FIRST_FOOTER = 0x40000;
constexpr uint32_t LFLAG_HEADER = 0x80000;
constexpr uint32_t LFLAG_FOOTER = 0x100000;
constexpr uint32_t LFLAG_HAS_OPT_HYPHEN = 0x200000;
constexpr uint32_t LFLAG_HDRFTR_MASK = 0x1E0000;

// LineInfo::flags.
constexpr uint32_t LINFO_TABS_CACHED = 0x1;
constexpr uint32_t LINFO_SECTION_BREAK = 0x2;
constexpr uint32_t LINFO_PAGE_BREAK = 0x4;
constexpr uint32_t LINFO_COLUMN_BREAK = 0x8;
constexpr uint32_t LINFO_CELL_END = 0x10;
constexpr uint32_t LINFO_ROW_END = 0x20;
constexpr uint32_t LINFO_JUSTIFIED = 0x80;
constexpr uint32_t LINFO_FLOW_JUMP = 0x400;
constexpr uint32_t LINFO_FRAME_SKIP = 0x800;
constexpr uint32_t LINFO_PAGE_FIELD = 0x1000;

// Characters of the text with a meaning of their own.
enum SpecialChar : unsigned char {
    CHAR_OPTIONAL_HYPHEN = 6,
    CHAR_TAB = 9,
    CHAR_PAGE_BREAK = 12,
    CHAR_NB_SPACE = 14,
    CHAR_LINE_BREAK = 15,
    CHAR_FOOTER = 16,
    CHAR_HEADER = 17,
    CHAR_ROW_END = 18,
    CHAR_CELL_END = 19,
    CHAR_SECTION_BREAK = 20,
    CHAR_PARA = 21,
    CHAR_COLUMN_BREAK = 22,
    CHAR_NB_DASH = 23,
    CHAR_PICTURE = 24,
    CHAR_FIRST_HEADER = 25,
    CHAR_FIRST_FOOTER = 26,
    CHAR_OBJECT = 95,
};

// The one-character marker lines, page break first, with a closing 0.
constexpr char BREAK_CHARS[9] = {12, 20, 22, 18, 17, 16, 25, 26, 0};
constexpr int BREAK_CHAR_COUNT = 8;

// Codes of InsertDeleteLines and InsertDeleteChars.
constexpr int INSDEL_AFTER = 'A';
constexpr int INSDEL_BEFORE = 'B';
constexpr int INSDEL_DELETE = 'D';

// Per-line layout extras, written by the wrap; zero-filled when made.
struct LineInfo {
    uint32_t flags;
    int32_t tabCount;
    int32_t tabWidth[LINE_TAB_WIDTHS];
    int32_t sectIndex;
    int32_t justRemainder;
    int32_t justExtra;
    int32_t justSpaceCount;
    int32_t justFirstSpace;
    int32_t jumpCol;
    int32_t jumpX;
    int32_t jumpBandWidth;
    int32_t jumpWidth;
    int32_t frameSkip;
    int32_t charFlagCount;
    uint8_t* charFlags;
    // The frame band the line was cut beside (layout units; 0, 0: none), so
    // that pagination can tell a line that must be cut again at its new place.
    int32_t cutBandLeft;
    int32_t cutBandWidth;
};

// The format ids of a line: an array of len ids, or the packed form in which
// every character (also those added while it stays packed) has one id.  Heap
// blocks are aligned, so an array pointer never shows the marker.
constexpr uint16_t PACKED_FORMAT_MARKER = 0xFFFF;
union LineFormatIds {
    uint16_t* ids;
    struct {
        uint16_t marker;
        uint16_t id;
    } packed;
};

// One display line.
struct LineRecord {
    char* text;  // len + 1 bytes; null when len is 0
    uint8_t* lead;
    LineFormatIds cfmt;
    int32_t len;
    LineInfo* info;
    int32_t para;
    int32_t height;
    int32_t y;
    int32_t colX;
    int32_t cell;
    int32_t paraFrame;
    uint32_t flags;
    int32_t alignX;
    uint16_t* ctid;
};

inline bool IsPackedFormat(const LineRecord* line) { return line->cfmt.packed.marker == PACKED_FORMAT_MARKER; }
inline void SetPackedFormat(LineRecord* line, uint16_t id) {
    line->cfmt.ids = nullptr;  // clears the bytes a wider pointer has beyond the pair
    line->cfmt.packed.marker = PACKED_FORMAT_MARKER;
    line->cfmt.packed.id = id;
}

// Blocks of the instance record owned here.
struct LineStore {
    LineRecord** lineTable;  // lineCapacity + 1 entries; at and above totalLines null or stale
    LineRecord* freeLineRecords[LINE_POOL_SIZE];
    int32_t freeLineCount;
    // Absolute position of the start of line absCacheLine (lines before it
    // counted with absCacheEndWidth each), so that the position of the
    // cursor line costs no walk from the top on every keystroke.  (0, 0) is
    // always right; any change of a line before absCacheLine returns to it.
    int32_t absCacheLine;
    int32_t absCachePos;
    int32_t absCacheEndWidth;
};

struct CursorPosition {
    int32_t curLine;
    int32_t curRow;
    int32_t beginLine;
    int32_t totalLines;    // never below 1
    int32_t lineCapacity;  // entries of lineTable less one
    int32_t partialScroll;
    int32_t partialScrollLine;
};

// Called by everything that changes the length of a line or the lines from
// `line` on (insertion, deletion, the wrap): the position cache stays right
// only while no line before its own changes.
void NoteLineChange(InstanceRecord* rec, int line);

// The line's record, or null for a slot outside the document or an empty one.
LineRecord* LineAt(const InstanceRecord* rec, int line);
// Characters of the line; 0 for a line outside the document.
inline int LineLength(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl ? rl->len : 0;
}

int GrowLinePtrArray(InstanceRecord* rec, int need);
int AllocLinePtr(InstanceRecord* rec, int line);
void FreeLinePtr(InstanceRecord* rec, int line);
int InitLine(InstanceRecord* rec, int line);
void FreeLine(InstanceRecord* rec, int line);
// 1 when the slots were opened or removed, 0 with nothing changed.
int InsertDeleteLines(InstanceRecord* rec, int line, int count, int code);
int InsertMarkerLine(InstanceRecord* rec, int line, int character, int formatId, int paraId, uint32_t infoFlags,
                     int cellId);

LineInfo* AllocLineInfo(InstanceRecord* rec, int line);
int AllocLineInfoBuf(InstanceRecord* rec, int line);
void FreeLineInfo(InstanceRecord* rec, int line);
int HasLineInfoFlag(const InstanceRecord* rec, int line, uint32_t mask);

int LineEndsParagraph(const InstanceRecord* rec, int line);
int IsParaEndChar(const InstanceRecord* rec, int character);
int RangeHasParaChar(const InstanceRecord* rec, int firstLine, int firstCol, int lastLine, int lastCol);
int RangeHasCellChar(const InstanceRecord* rec, int firstLine, int firstCol, int lastLine, int lastCol);
