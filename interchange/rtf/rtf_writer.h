#pragma once

// The RTF writer: one state per write, the output primitives every writer
// routine goes through, and the routines that write the formatting.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

// Writer modes.
constexpr int RTFW_FILE = 0;        // the whole document to a named file
constexpr int RTFW_DOC_MEMORY = 1;  // the whole document to the control's buffer
constexpr int RTFW_CLIPBOARD = 2;   // the block, handed to the clipboard as "Rich Text Format"
constexpr int RTFW_SEL_MEMORY = 3;  // the block, left in textSelHandle
constexpr int RTFW_UNDO = 4;        // as 3, pictures as references to their entries

// An output line holds at most 298 characters and its CR LF.
constexpr int RTF_OUT_LINE_ROOM = 300;

// RtfWriteState::flags.
constexpr uint32_t RTFW_IN_ONE_CELL = 0x1;        // no row definitions, no \intbl
constexpr uint32_t RTFW_RAW_BACKSLASH = 0x2;      // a path: backslashes stay single
constexpr uint32_t RTFW_SUPER_OPEN = 0x4;
constexpr uint32_t RTFW_SUB_OPEN = 0x8;
constexpr uint32_t RTFW_WHOLE_ROWS = 0x10;        // row definitions even where they repeat
constexpr uint32_t RTFW_IN_ESCAPE = 0x20;         // no line break inside an escape
constexpr uint32_t RTFW_ANIM_FRAMES = 0x40;
constexpr uint32_t RTFW_PICT_IN_SHAPE = 0x80;
constexpr uint32_t RTFW_TEXT_SUPPRESSED = 0x100;  // hidden text left out
constexpr uint32_t RTFW_FIELD_INST_OPEN = 0x200;

struct RtfWriteState {
    int mode;
    HANDLE file;  // INVALID_HANDLE_VALUE in the memory modes
    HGLOBAL memory;
    char* data;    // the block, locked
    int capacity;  // bytes for output (the block has one more, for the closing 0)
    int length;
    char line[RTF_OUT_LINE_ROOM + 2];
    int lineLength;
    int pendingSpace;  // a space is owed after a control word
    int noBreak;
    COLORREF* colours;  // the colour table as written: an index is an RTF colour number
    int colourCount;
    int colourRoom;
    int groupDepth;
    uint32_t flags;
    int lastSection;
    int cellBlock;
    int leadRun;
    int failed;  // an output primitive failed: every later one fails too
};

// The driver.  1 when the whole range was written and every group closed.
int RtfWrite(InstanceRecord* rec, int mode, const char* fileName);
// The undo ring's RTF form of a deleted range (the selection set to it by the
// caller): a movable block ending in 0, owned by the caller; null on failure.
HGLOBAL WriteRtfUndoBlock(InstanceRecord* rec, int line1, int col1, int line2, int col2);

// Output primitives: 1, or 0 once the output has failed.
int WriteRtfWord(InstanceRecord* rec, RtfWriteState* state, const char* word, int kind, long value);
// Shorthands of WriteRtfWord: a word alone, and a word with its number
// (sums made in 64 bits are held to the 32-bit range RTF numbers have).
inline int RtfWord(InstanceRecord* rec, RtfWriteState* state, const char* word) {
    return WriteRtfWord(rec, state, word, 0, 0);
}
inline int RtfWord(InstanceRecord* rec, RtfWriteState* state, const char* word, long long value) {
    const long long held = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value;
    return WriteRtfWord(rec, state, word, 1, long(held));
}
int WriteRtfText(InstanceRecord* rec, RtfWriteState* state, const char* text, int count);
int WriteRtfTextRun(InstanceRecord* rec, RtfWriteState* state, const char* text, const uint8_t* leadBytes, int count);
int BeginRtfGroup(InstanceRecord* rec, RtfWriteState* state);
int EndRtfGroup(InstanceRecord* rec, RtfWriteState* state);
int WriteRtfHexChar(InstanceRecord* rec, RtfWriteState* state, int byte);
int WriteRtfHexByte(InstanceRecord* rec, RtfWriteState* state, int byte);
int PutRtfChar(InstanceRecord* rec, RtfWriteState* state, int ch);
int FlushRtfLine(InstanceRecord* rec, RtfWriteState* state);
// A name inside a destination (face, style): \ { } escaped, bytes of 128 and
// above as hex, so that the table around it still parses.
int WriteRtfName(InstanceRecord* rec, RtfWriteState* state, const char* name);

// The colour number of a colour: its index in the written table, 0 when absent.
int RtfColorNumber(const RtfWriteState* state, COLORREF color);

// Formatting writers.
int WriteRtfFontTable(InstanceRecord* rec, RtfWriteState* state);
int WriteRtfColorTable(InstanceRecord* rec, RtfWriteState* state);
int WriteRtfStyleSheet(InstanceRecord* rec, RtfWriteState* state);
int WriteRtfStyleCharProps(InstanceRecord* rec, RtfWriteState* state, int styleId);
int WriteRtfStyleParaProps(InstanceRecord* rec, RtfWriteState* state, int styleId);
int WriteRtfDocInfo(InstanceRecord* rec, RtfWriteState* state);
int WriteRtfSection(InstanceRecord* rec, RtfWriteState* state, int sectionIndex);
int WriteRtfCharFormat(InstanceRecord* rec, RtfWriteState* state, int newId, int oldId);
int WriteRtfParaFormat(InstanceRecord* rec, RtfWriteState* state, int newPara, int oldPara, int newCell, int oldCell,
                       int newFrame, int oldFrame);
int WriteRtfBullet(InstanceRecord* rec, RtfWriteState* state, int bulletId);
int WriteRtfParaBorder(InstanceRecord* rec, RtfWriteState* state, uint32_t paraFlags, int frameId);
int WriteRtfTabs(InstanceRecord* rec, RtfWriteState* state, int tabId);

// Tables, bookmarks, pictures, objects and drawing objects on output.
int WriteRtfRowDef(InstanceRecord* rec, RtfWriteState* state, int cell);
int WriteRtfCellDef(InstanceRecord* rec, RtfWriteState* state, int cell);
int WriteRtfBookmarks(InstanceRecord* rec, RtfWriteState* state, int tagId);
int WriteRtfPicture(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfShape(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfObject(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfDrawObject(InstanceRecord* rec, RtfWriteState* state, int frameId);
// One shape property; a null value leaves the value group open for the caller.
int WriteRtfShapeProp(InstanceRecord* rec, RtfWriteState* state, const char* name, const char* value);
int WriteRtfAnimFrames(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfMetafile(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfEnhMetafile(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfDibAsMetafile(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfCtl(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfPictLink(InstanceRecord* rec, RtfWriteState* state, int pictId);
int WriteRtfFormField(InstanceRecord* rec, RtfWriteState* state, int pictId);

// Test seam: replaces the file write of the output (null restores it).
// Set by tests before any control writes; the product never changes it.
using RtfFileWriteFn = BOOL (*)(HANDLE file, const void* data, DWORD size, DWORD* written);
void SetRtfFileWriteSeam(RtfFileWriteFn fn);
