#pragma once

// What other subsystems may call of the dialogs, the tool bar and the
// spell-checker glue, and the blocks of the instance record that they own.

#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/dialog_ids.h"

struct InstanceRecord;

constexpr int SEARCH_TEXT_LEN = 300;

struct ToolBar {
    int toolBarHeight;  // pixels kept at the top of the client area; 0 without a bar
    HWND hToolBar;
    HWND hPreviewBar;
    DLGPROC toolBarProc;  // the procedure the current bar was made with
    int toolBarLastFont;  // format id shown; -1 forces the next refresh (or a style is edited)
    int toolBarLastPara;  // paragraph id shown; -1 likewise
    WNDPROC fontComboSubclass;
    WNDPROC fontComboProc;
    WNDPROC pointComboSubclass;
    WNDPROC pointComboProc;
};

// Direction letters of the search engine.
constexpr char SDIR_FROM_START = 'E';
constexpr char SDIR_FORWARD = 'F';
constexpr char SDIR_BACKWARD = 'B';
constexpr char SDIR_RANGE_FORWARD = 'R';
constexpr char SDIR_RANGE_BACKWARD = 'S';

struct SearchState {
    char searchString[SEARCH_TEXT_LEN + 1];
    char searchDirection;
    char replaceFrom[SEARCH_TEXT_LEN + 1];
    char replaceWith[SEARCH_TEXT_LEN + 1];
    int verifyReplace;
    int replaceInBlock;
    uint32_t searchFlags;
};

// One name of VyrMergeFields, pointing into the caller's lists.
struct MergeItem {
    const char* name;
    const char* data;
    int32_t nameLen;  // bytes
    int32_t dataLen;
};

// Dialog value helpers.  Typed whole numbers are digits only (blanks around
// them allowed), at most 2,147,483,647.
bool ParseWholeNumber(const char* text, int* value);
int ReadDlgWholeNumber(HWND dialog, int itemId, int* value);
// 1 read; 0 with box 80 shown and the focus on the item.
int GetDlgUnsigned(HWND dialog, int itemId, int* value);
// kind 'I' whole number or 'F' decimal; low <= value <= high, else box 80
// captioned 111 and the focus on the item.
int CheckDlgRange(HWND dialog, int kind, int itemId, double low, double high);
int DlgFieldEmpty(HWND dialog, int itemId);
int AddListBoxItem(HWND dialog, int listId, const char* text, LPARAM itemData);
int SetDlgGuiFont(InstanceRecord* rec, HWND dialog, int itemId);
int GetTextWidth(HDC dc, const char* text, int count);
// The notification code a bar's combo gets for Enter in its edit field.
constexpr int COMBO_ENTER_CODE = 2;

// Loads the spell-checker library once per process: 1 when loaded; its
// absence fails nothing.
int LoadSpellLibrary();
// The same from the given directories, in order (each with or without a trailing backslash).
int LoadSpellLibraryFrom(const char* const* directories, int count);
int CreateToolBar(InstanceRecord* rec);
int DestroyToolBar(InstanceRecord* rec);
int EnableToolBarFont(InstanceRecord* rec, int enable);
// The edit field inside a combo box of a dialog, or null.
HWND GetComboEdit(HWND dialog, int itemId);
int DrawToolBarBitmap(InstanceRecord* rec, HDC dc, HBITMAP bitmap, const RECT* item);
// "SectionParam": edits the cursor's section; ends with IDOK or 0.
extern "C" INT_PTR CALLBACK SectionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Refreshes the tool bar from the cursor's formats; nothing without a tool bar.
int UpdateToolBar(InstanceRecord* rec, int flag);
int ToggleToolBar(InstanceRecord* rec);

// Search, replace and jump.  The engine: 1 found with the cursor at the
// match (selected and shown with SRCH_SELECT in searchFlags); the positions
// serve the range letters 'R' and 'S' only.
int SearchText(InstanceRecord* rec, const char* pattern, int letter, int startLine, int startCol, int endLine,
               int endCol);
bool IsWordDelimiter(const InstanceRecord* rec, int ch);
// 0 when the source is longer than SEARCH_TEXT_LEN; destination holds SEARCH_TEXT_LEN + 1.
int ExpandSearchEscapes(InstanceRecord* rec, const char* source, char* destination);
// Overwrites the inclusive absolute range with the text; 0 when end < start.
int ReplaceRange(InstanceRecord* rec, const char* text, int start, int end);
// The inclusive range's bytes, lead bytes joined; -1 when end < start.
int GetRangeText(InstanceRecord* rec, int start, int end, std::string* out);
int CountRangeChars(InstanceRecord* rec, int l1, int c1, int l2, int c2);
// The exclusive end of n characters from (line, col), counted over line lengths.
void AdvanceChars(InstanceRecord* rec, int line, int col, int n, int* outLine, int* outCol);
// A character block of n characters from (line, col).
int SelectCharRange(InstanceRecord* rec, int line, int col, int n);
// Style location: the next run with any of the bits (never across a line
// end), and the next or previous character that has (has 1) or lacks them.
int LocateStyleRun(InstanceRecord* rec, uint32_t bits, int* line, int* col, int* count);
int LocateStyleChar(InstanceRecord* rec, uint32_t bits, int has, int* line, int* col, int forward);
int RunFindDialog(InstanceRecord* rec);
int SearchForward(InstanceRecord* rec);
int SearchBackward(InstanceRecord* rec);
int RunReplaceDialog(InstanceRecord* rec);
int RunJumpDialog(InstanceRecord* rec);
// Command 741: 0 without the spell-checker library.
int CheckSpelling(InstanceRecord* rec);
// Selects the word of gCheckWordPos on the cursor line and shows it.
int HighlightCheckedWord(InstanceRecord* rec);
// The word at column of the cursor line becomes the replacement; the scan
// positions move with the line.  0 when the line would grow too long.
int ReplaceCheckedWord(InstanceRecord* rec, const char* word, int column, int* scanPos, int* scanEnd,
                       const char* replacement);

// The style dialog of the dialog-editor interface ("CtlDlgParam"): its
// DialogInitParam carries the style in value and no instance.
extern "C" INT_PTR CALLBACK CtlDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The boxes of "CtlDlgParam": one per style bit; every other bit is kept.
struct CtlDlgBox {
    int id;
    DWORD bit;
};
constexpr int CTL_DLG_BOX_COUNT = 17;
constexpr DWORD CTL_DLG_KEPT_MASK = 0xE77CD100u;
extern const CtlDlgBox kCtlDlgBoxes[CTL_DLG_BOX_COUNT];
