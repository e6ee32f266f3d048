#pragma once

// The dialog procedures of the formatting dialogs, the colour picker and the
// process-wide scratch text through which dialogs hand back text.

#include <windows.h>

#include <commdlg.h>  // after windows.h, which it needs

// Texts chosen in a dialog, handed to the caller: 300 characters and the
// terminator each.  They carry results only; no routine uses them as a work
// buffer, since a dialog may be open while the tool bar refreshes.  One per
// thread: a dialog runs on its control's thread, and controls on other
// threads may run theirs at the same time.
constexpr int SCRATCH_TEXT_LEN = 300;
extern thread_local char gScratchText[SCRATCH_TEXT_LEN + 1];
extern thread_local char gScratchText2[SCRATCH_TEXT_LEN + 1];

INT_PTR CALLBACK FontParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK CharSpaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ParaBoxParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ParaSpaceParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SetTabParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ClearTabParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EditStyleParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK BookmarkParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FootnoteParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SelectStyleParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Ends with the percent, -1 when cancelled.
INT_PTR CALLBACK ZoomParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Windows colour dialog, replaceable so that tests can see what it is given.
typedef BOOL(WINAPI* ChooseColorProc)(LPCHOOSECOLORA);
extern ChooseColorProc gChooseColor;
// The sixteen greys offered as custom colours: 16 x i - 1 in each component.
void FillGreyCustomColors(COLORREF colors[16]);

struct InstanceRecord;
// The chosen colour, or the initial one when cancelled; colorPickCancelled
// tells which.  fullOpen 1 opens the dialog with the custom colour part.
COLORREF PickColor(InstanceRecord* rec, HWND owner, COLORREF initial, int fullOpen);
