#pragma once

// What other subsystems may call of the editing engine, and the blocks of the
// instance record that it owns.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int UNDO_SLOTS = 20;
constexpr UINT TIMER_DRAG_SCROLL = 9183;

// Selection kinds (`hilightType`).
constexpr int SEL_NONE = 0;
constexpr int SEL_LINE_BLOCK = 1;
constexpr int SEL_CHAR_BLOCK = 2;

// One bookmark or application tag.
struct TagEntry {
    int inUse;
    char* name;
    int type;
    char* extra;
    char* auxText;
    int auxValue;
    int next;
};

struct CursorColumnAndWindow {
    int curCol;
    int winWidthChars;
    int winHeightRows;
    int longestLine;
    int maxLineLen;  // longest line editing builds
    int paintFlag;   // the repaint asked of PaintWindow
};

struct MouseState {
    int mouseLine;
    int mouseCol;
    int mouseDownX;
    int mouseDownY;
    int trackMouseCursor;
    int autoScrollDir;
    int wrapBufSize;  // characters of the word-wrap buffers
    int wrapLineStep;
};

struct MotionState {
    int oldCurLine;
    int oldCurCol;
    int oldCurPage;
    int motionCode;
};

struct Selection {
    int hilightType;
    int hilightBegLine;
    int hilightBegCol;
    int hilightEndLine;
    int hilightEndCol;  // exclusive
    int stretchHilight;
    int paintingHilight;
    int scrollTimerOn;  // the drag auto-scroll timer runs
};

struct UndoRing {
    HGLOBAL undoText[UNDO_SLOTS];
    HGLOBAL undoFormatIds[UNDO_SLOTS];
    HGLOBAL undoParaIds[UNDO_SLOTS];
    HGLOBAL undoLeadBytes[UNDO_SLOTS];
    int undoBeginPos[UNDO_SLOTS];
    int undoEndPos[UNDO_SLOTS];
    char undoType[UNDO_SLOTS];
    int undoGroup[UNDO_SLOTS];
    int undoCount;
    int redoLimit;
    int undoGroupId;
    int undoSuspended;
};

struct ImeState {
    int imeEnabled;
    int imeComposing;
};

// Makes a line (1-based) current.
int PosCurLine(InstanceRecord* rec, int line);
// Absolute position of (line, column): characters of all earlier lines, plus
// 2 per line for the implicit CR LF of text mode.
int RowColToAbs(InstanceRecord* rec, int line, int col);
int CancelImeComposition(InstanceRecord* rec);
// Non-zero when text of that format is hidden from view.
int IsHiddenFont(InstanceRecord* rec, int formatId);
// Orders and clamps the selection; 0 when an empty character block was dropped.
int NormalizeBlock(InstanceRecord* rec);
// Widens a character block over whole footnotes; 0 when it cannot.
int ExtendBlockOverFootnotes(InstanceRecord* rec);
int FlushUndo(InstanceRecord* rec);
int FreeTag(InstanceRecord* rec, int id);
int KillScrollTimer(InstanceRecord* rec);
