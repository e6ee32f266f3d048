#pragma once

// The dialog procedures of the formatting dialogs, the colour picker and the
// process-wide scratch text through which dialogs hand back text.

#include <windows.h>

#include <commdlg.h>  // after windows.h, which it needs

constexpr int DIALOG_TEXT_LEN = 300;
extern char gDialogText[DIALOG_TEXT_LEN];
// The second text of the dialogs that hand back two.
extern char gDialogText2[DIALOG_TEXT_LEN];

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

// The Windows colour dialog, replaceable so that tests can see what it is given.
typedef BOOL(WINAPI* ChooseColorProc)(LPCHOOSECOLORA);
extern ChooseColorProc gChooseColor;
// The sixteen greys offered as custom colours: 16 x i - 1 in each component.
void FillGreyCustomColors(COLORREF colors[16]);

struct InstanceRecord;
// The chosen colour, or the initial one when cancelled; colorPickCancelled
// tells which.  fullOpen 1 opens the dialog with the custom colour part.
COLORREF PickColor(InstanceRecord* rec, HWND owner, COLORREF initial, int fullOpen);
