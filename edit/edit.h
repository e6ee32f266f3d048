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
    int autoScrollDist;  // pixels of the point outside the text area
    int curDragHandle;
    int mouseClickOnly;  // the button went down and the mouse has not really moved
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
    int hilightCellMode;
    int keepEndAtLineStart;
    HGLOBAL textSelHandle;  // the text last handed to the host, and its length + 1
    int textSelLength;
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
    int imeStartPos;  // absolute position where the composition began
    int imeBytes;     // bytes of the composition string applied to the text
    int imeChars;     // characters of the current composition string
};
// The composition mark in the second style word of a format.
constexpr uint32_t STYLEEX_COMPOSITION = 0x1;

// Makes a line (1-based) current.
int PosCurLine(InstanceRecord* rec, int line);
// Absolute position of (line, column): characters of all earlier lines, plus
// 2 per line for the implicit CR LF of text mode.
int RowColToAbs(InstanceRecord* rec, int line, int col);
int CancelImeComposition(InstanceRecord* rec, int repaint = 0);
// Non-zero when text of that format is hidden from view.
int IsHiddenFont(InstanceRecord* rec, int formatId);
// Orders and clamps the selection; 0 when an empty character block was dropped.
int NormalizeBlock(InstanceRecord* rec);
// Widens a character block over whole footnotes; 0 when it cannot.
int ExtendBlockOverFootnotes(InstanceRecord* rec);
int FlushUndo(InstanceRecord* rec);
// Bookmarks and application tags.
constexpr int TAG_APP = 0;
constexpr int TAG_BOOKMARK = 1;
constexpr int TAG_ANY = -1;
constexpr int TAG_TEXT_MAX = 299;  // bytes of a tag's name or second text
constexpr int TAG_ID_MAX = 65535;  // characters hold tag ids in 16 bits
int FreeTag(InstanceRecord* rec, int id);
// A cleared free entry's id, or -1 when the table cannot grow.
int AllocTagSlot(InstanceRecord* rec);
// A negative line means the cursor.  The id, or 0.
int SetTagAtPos(InstanceRecord* rec, int line, int col, int type, const char* name, const char* text, int number);
int GetTagAtPos(InstanceRecord* rec, int line, int col, int type, char* nameOut, char* textOut, int* numberOut);
int DeleteTagAtPos(InstanceRecord* rec, int line, int col, int type, const char* name);
// Direction 0 from the start, 1 forwards from the cursor, else backwards; 1 when found.
int FindTag(InstanceRecord* rec, int tagId, const char* name, int type, int direction, int reposition);
// Frees every entry that no character's chain reaches.
int PurgeUnusedTags(InstanceRecord* rec);
int CheckBookmarkName(InstanceRecord* rec, const char* name, int mustExist);
// The chains of a line about to go move to the nearest character of another line.
int MoveLineTagsAway(InstanceRecord* rec, int line);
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

// Characters a line of the text functions holds: longer host texts are cut
// (line writers) or refused (VyrInsertLine).
constexpr int HOST_LINE_MAX = 299;

// Text buffer insertion.  The scan state of one insertion: the run that
// NextBufferLine found last and how it ended.
struct BufferScan {
    const char* text;        // the buffer; under gMbcsMode the text array of the split form
    const uint8_t* lead;     // lead bytes parallel to the text, or null
    uint16_t* formatIds;     // format ids parallel to the text, or null
    int count;               // length of the run
    int offset;              // start of the run in the buffer
    int atEnd;               // the buffer's terminating 0 was reached
    int lineEnd;             // the run ended at CR LF
    int room;                // characters the cursor line can still take; 0 after a scan that filled it
    int paraEnd;             // the run ended with the paragraph character (no CR LF after it)
};
// Finds the next run of the buffer; ids naming no used font entry become 0
// in the caller's array.  1.
int NextBufferLine(InstanceRecord* rec, BufferScan* scan);
// Inserts a zero-terminated text with CR LF line ends at the cursor and leaves
// the cursor after it, as one 'I' undo step; no repaint.  paraIds holds one
// id per line of the text (a line ends at CR LF or a paragraph end), or an id
// followed by -1 for every line; ids below 0 keep the line's paragraph.  raw 1
// (undo replay) keeps CR LF from becoming a paragraph character.  0 when any
// text was dropped (line limit: message 88) or nothing could be inserted.
int InsertTextBuffer(InstanceRecord* rec, const char* text, const uint8_t* lead, uint16_t* formatIds,
                     const int* paraIds, int raw);
// 1 when the id names an entry of the font table that is in use.
int IsUsedFontId(const InstanceRecord* rec, int id);
// Undo ring.  A slot's range is inclusive at both ends.
extern "C" int WINAPI VyrFlushUndo(HWND window);
// Frees slots undoCount .. redoLimit - 1: nothing is left to redo.
int DiscardRedo(InstanceRecord* rec);
// Frees slot 0 and moves the others down by one place.
int DropOldestUndo(InstanceRecord* rec);
// The savers of one slot's data; 0 when memory runs out (or, for a range
// kept as RTF, when the RTF form cannot be made).
int SaveUndoDelete(InstanceRecord* rec, int slot, int line1, int col1, int line2, int col2);
int SaveUndoFont(InstanceRecord* rec, int slot, int line1, int col1, int line2, int col2);
int SaveUndoPara(InstanceRecord* rec, int slot, int line1, int line2);
int SaveUndoReplace(InstanceRecord* rec, int slot, int line, int col);
// 1 when deleting the inclusive range keeps it as RTF in the ring (it spans
// lines other than the rows of one wrapped paragraph, ends a paragraph or
// holds a break character).
int UndoNeedsRtf(InstanceRecord* rec, int line1, int col1, int line2, int col2);

// Steps that keep deleted text as RTF go through this seam: write gives a
// movable global-memory block of the range (the ring frees it with
// GlobalFree), or null; insert puts such a block in at (line, col) without
// repaint, 1 when it did.  Without a seam bound, no RTF form exists: such
// deletions empty the ring first, and their undo cannot be redone.
struct UndoRtfSeam {
    HGLOBAL (*write)(InstanceRecord* rec, int line1, int col1, int line2, int col2);
    int (*insert)(InstanceRecord* rec, HGLOBAL block, int line, int col);
};
// Null unbinds; returns the seam bound before.
const UndoRtfSeam* SetUndoRtfSeam(const UndoRtfSeam* seam);
const UndoRtfSeam* GetUndoRtfSeam();

// The notice of a refused key.  The hook, when set, replaces the sound
// (tests count refusals with it).
int EditBeep(InstanceRecord* rec);
void SetEditBeepHook(void (*hook)(InstanceRecord* rec));

// Protection and hidden text.
// 1 when the character at (line, column) may not be deleted or overwritten.
int IsProtectedPos(InstanceRecord* rec, int line, int column);
// Moves the cursor off a position it may not hold, in the direction of the last motion.
void SkipHiddenPos(InstanceRecord* rec);
int IsForwardMotion(InstanceRecord* rec);
// 1 when the cursor may not rest before the character at (line, column).
int IsSkippedChar(InstanceRecord* rec, int line, int column);

// Line split and deletion helpers.
// Opens a line after `line` and moves the characters from `column` on into
// it after `indent` blanks; 0 when nothing moved.
int SplitLineText(InstanceRecord* rec, int line, int column, int indent);
// 1 when no blank stands before the cursor on its line.
int IsFirstWordOfLine(InstanceRecord* rec);

// Calls into the tags and links.
extern "C" int WINAPI VyrDeleteBlock(HWND window, int repaint);
int MoveTagToNextChar(InstanceRecord* rec, int line, int column);
int IsSoleLinkChar(InstanceRecord* rec, int line, int column);
int SkipHiddenForward(InstanceRecord* rec);
extern "C" int WINAPI VyrDeleteHypertext(HWND window, int line, int col, int repaint);
// The line geometry the cursor, selection and mouse routines read goes
// through one table, so that tests can give every character and row a fixed
// size.
struct CursorGeometry {
    int (*colToPix)(InstanceRecord* rec, int column, int line, int mode);
    int (*pixToCol)(InstanceRecord* rec, int x, int line);
    int (*pixToColEx)(InstanceRecord* rec, int x, int y, int line);
    int (*pixToLine)(InstanceRecord* rec, int x, int y);
    int (*lineToPixY)(InstanceRecord* rec, int line);
    int (*getLineX)(InstanceRecord* rec, int line);
    int (*scrLineHeight)(InstanceRecord* rec, int line);
    int (*lineFontHeight)(InstanceRecord* rec, int line);
    // The last line shown in the window (frame 0's last painted line).
    int (*lastPaintedLine)(InstanceRecord* rec);
};
extern CursorGeometry gCursorGeometry;
// Tests set this: every absolute position is then also counted from the top
// and a difference from the cached count ends the process.
extern bool gCheckPositionCache;
extern const CursorGeometry kLayoutGeometry;
// Whether the left mouse button is held down now.  Only tests replace it (a
// drag driven by sent messages holds no real button), on the thread of
// their controls while no other thread runs one, so it needs no lock.
extern bool (*gLeftButtonHeld)();

// Motion codes (`motionCode`).
constexpr int MOTION_FORWARD = 1;
constexpr int MOTION_BACK = 2;
constexpr int MOTION_UP = 3;
constexpr int MOTION_DOWN = 4;

// Auto-scroll directions (`autoScrollDir`).
constexpr int AUTOSCROLL_NONE = ' ';
constexpr int AUTOSCROLL_LEFT = 'L';
constexpr int AUTOSCROLL_RIGHT = 'R';
constexpr int AUTOSCROLL_TOP = 'T';
constexpr int AUTOSCROLL_BOTTOM = 'B';
constexpr UINT DRAG_SCROLL_MS = 40;

// Pixel kinds of the position exports.
constexpr int POS_SCREEN = 0;
constexpr int POS_CLIENT = 1;
constexpr int POS_TEXT = 2;

// Mouse cursors of gCursors, in resource order.
enum MouseCursorSlot : int {
    CURSOR_TABLE_BORDER = 0,
    CURSOR_TABLE_SELECT = 1,
    CURSOR_TAB = 2,
    CURSOR_HYPERLINK = 3,
    CURSOR_PLUS = 4,
    CURSOR_DRAG_IN = 5,
    CURSOR_DRAG_OUT = 6,
};

// Drag-object kinds hit-tested by the mouse.
constexpr int DRAG_PICTURE_HANDLE = 1;
constexpr int DRAG_FRAME_HANDLE = 2;
constexpr int DRAG_FRAME_MOVE = 3;
constexpr int DRAG_INDENT_FIRST = 5;
constexpr int DRAG_INDENT_LAST = 7;
constexpr int DRAG_TAB_MARKER = 8;
constexpr int DRAG_CELL_BORDER = 9;
constexpr int DRAG_ROW_EDGE = 10;
constexpr int BORDER_HANDLE_TWIPS = 60;

// Positions and coordinates.
int AbsToRowCol(InstanceRecord* rec, int pos, int* line, int* col);

// Cursor motion and scrolling.
int BeginKeySelection(InstanceRecord* rec);
int CursorPrevWord(InstanceRecord* rec, int reposition);
int ScrollColumnLeft(InstanceRecord* rec);
int ScrollColumnRight(InstanceRecord* rec);
// Scrolls horizontally so that the cursor column is in view (every repaint).
void ScrollCursorIntoView(InstanceRecord* rec);

// Selection and blocks.
int IsWholeDocBlock(InstanceRecord* rec);
// 1 when the block may not be deleted; with report the refusal is reported.
int CheckBlockDelete(InstanceRecord* rec, int report);
int DeleteBlock(InstanceRecord* rec, int repaint);
int DeleteLineBlock(InstanceRecord* rec, int repaint);
int DeleteCharBlock(InstanceRecord* rec, int setCursor, int repaint);
int CopyLineBlock(InstanceRecord* rec, int move);
int CopyCharBlock(InstanceRecord* rec, int move);
// Each output may be null.
int GetBlockRange(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol);

// Mouse.
int MouseToTextPos(InstanceRecord* rec, LPARAM point, int pageSwitch);
int MouseDragSelect(InstanceRecord* rec, WPARAM keys, LPARAM point, int fromTimer);
// One step by autoScrollDir (repeated during a text drag); 0 inside the text area.
int AutoScrollDrag(InstanceRecord* rec);
int HitTestDragObjects(InstanceRecord* rec, POINT point, int* index, int* handle);
int AddBorderDragObject(InstanceRecord* rec, int kind, int target, int x, int y0, int y1);
int IsMouseInSelection(InstanceRecord* rec);
int SelectTableCells(InstanceRecord* rec, int line, int restart, int repaint);
int FixSelectionEnd(InstanceRecord* rec);

// Hyperlinks: the host's reply to a click on link text (clickKind 0 single,
// 1 double); 0 when there is no link at the cursor.
int NotifyHypertext(InstanceRecord* rec, int clickKind);
int IsHypertextFont(InstanceRecord* rec, int formatId);
// Move the position to the first character of the link's code / just past its text.
int GetHypertextStart(InstanceRecord* rec, int* line, int* col);
int GetHypertextEnd(InstanceRecord* rec, int* line, int* col);

// Fields.
int NormalizeTextPos(InstanceRecord* rec, int* line, int* col);
int GetFieldRunEdge(InstanceRecord* rec, int line, int col, int first, int* outLine, int* outCol);
int GetFieldPartRange(InstanceRecord* rec, int line, int col, int which, int* begLine, int* begCol, int* endLine,
                      int* endCol);
int MatchFieldCode(InstanceRecord* rec, int line, int col, const char* name, int exact);
