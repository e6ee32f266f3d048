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

// 0 when a character block between cells of one table leaves the line's cell
// column out, else 1.
int IsLineInCellSelection(InstanceRecord* rec, int line);
// 1 when a character of the block is protected; with report, message 32.
int BlockHasProtectedText(InstanceRecord* rec, int report);

// Undo kinds.
constexpr char UNDO_INSERT = 'I';
constexpr char UNDO_DELETE = 'D';
constexpr char UNDO_FONT = 'F';
constexpr char UNDO_PARA = 'P';
constexpr char UNDO_REPLACE = 'R';
// Records one step over the inclusive range (line1, col1) .. (line2, col2).
int SaveUndo(InstanceRecord* rec, int line1, int col1, int line2, int col2, int kind);
// Cursor motion and scrolling.  PageUp and PageDown move the cursor along
// with the view when moveCursor is set.
int PageUp(InstanceRecord* rec, int moveCursor);
int PageDown(InstanceRecord* rec, int moveCursor);
int CursorUp(InstanceRecord* rec);
int CursorDown(InstanceRecord* rec);
int CursorLeft(InstanceRecord* rec);
int CursorRight(InstanceRecord* rec);
int CursorPrevTab(InstanceRecord* rec);
int CursorLineHome(InstanceRecord* rec);
int CursorLineEnd(InstanceRecord* rec);
int CursorDocHome(InstanceRecord* rec);
int CursorDocEnd(InstanceRecord* rec);
int CursorNextWord(InstanceRecord* rec);
int CursorPrevWord(InstanceRecord* rec);
int CursorLineStartOrUp(InstanceRecord* rec);
int CursorNextLineStart(InstanceRecord* rec);
int DeletePrevWord(InstanceRecord* rec);
int ScrollLineUp(InstanceRecord* rec);
int ScrollLineDown(InstanceRecord* rec);
int ScrollLeftStep(InstanceRecord* rec, int page);
int ScrollRightStep(InstanceRecord* rec, int page);
int ScrollHorizontal(InstanceRecord* rec, int code, int position);

// Typing.
int InsertTypedChar(InstanceRecord* rec, int ch, int lead);
int InsertTabChar(InstanceRecord* rec);
int ToggleInsertMode(InstanceRecord* rec);

// Paragraph breaks, line split and join.
int InsertParaBreak(InstanceRecord* rec);
int InsertLineAfter(InstanceRecord* rec);
int InsertLineBefore(InstanceRecord* rec);
extern "C" int WINAPI VyrSplitLine(HWND window, int indent, int autoIndent, int repaint);
extern "C" int WINAPI VyrJoinLine(HWND window, int repaint);

// Deletion.
int DeletePrevChar(InstanceRecord* rec);
int DeleteCurChar(InstanceRecord* rec);
int DeleteCurLine(InstanceRecord* rec);

// Page, section and column breaks.
extern "C" int WINAPI VyrPageBreak(HWND window, int repaint);
extern "C" int WINAPI VyrSectBreak(HWND window, int repaint);
extern "C" int WINAPI VyrColBreak(HWND window, int repaint);

// Replays the last step (undo 1) or the last undone one (undo 0).
int Undo(InstanceRecord* rec, int undo);
int RunBookmarkDialog(InstanceRecord* rec);

// Pending input, without removing anything from the queue.
int IsKeyPending(InstanceRecord* rec);
int IsInputPending(InstanceRecord* rec);
// Text may be inserted at the position (protection).
int IsInsertAllowed(InstanceRecord* rec, int line, int column);

// Mouse handling and blocks.
int ToggleLineBlock(InstanceRecord* rec);
// 0 when the press is refused.
int HandleButtonDown(InstanceRecord* rec, int editable, LPARAM point);
int MouseDragSelect(InstanceRecord* rec, LPARAM point);
int SetMouseCursor(InstanceRecord* rec, LPARAM point, int flag);
// 0 when it declines the drag.
int AutoScrollDrag(InstanceRecord* rec, LPARAM point);
int FixSelectionOrder(InstanceRecord* rec);
int SelectCurWord(InstanceRecord* rec);
int CopyHighlightedBlock(InstanceRecord* rec);
int MoveHighlightedBlock(InstanceRecord* rec);

// Input method: nonzero when it took the message.
int HandleImeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);
int InsertImeChar(InstanceRecord* rec, WPARAM code);

// Footnotes and the background picture.
extern "C" int WINAPI VyrInsertFootnote(HWND window, LPCSTR marker, LPCSTR text, DWORD styleBits, int repaint);
// A picture id below 0 asks for a file; 0 removes the background picture.
extern "C" int WINAPI VyrSetBkPictId(HWND window, int pictId, int style, int repaint);

// Line and column of an absolute position.
int AbsToRowCol(InstanceRecord* rec, int pos, int* line, int* col);
// Moves the cursor off positions it may not hold, in the direction of the last motion.
void SkipHiddenPos(InstanceRecord* rec);
// Scrolls horizontally so that the cursor column is in view.
void ScrollCursorIntoView(InstanceRecord* rec);
// While a selection is stretched: its end becomes the cursor.
int FixSelectionEnd(InstanceRecord* rec);
