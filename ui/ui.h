#pragma once

// What other subsystems may call of the dialogs, the tool bar and the
// spell-checker glue, and the blocks of the instance record that they own.

#include <windows.h>

#include <cstdint>

#include "ui/dialog_ids.h"

struct InstanceRecord;

constexpr int SEARCH_TEXT_LEN = 300;

struct ToolBar {
    HWND hToolBar;
    HWND hPreviewBar;
    int toolBarHeight;  // pixels kept at the top of the client area
    int toolBarLastFont;
    int toolBarLastPara;
};

struct SearchState {
    char searchString[SEARCH_TEXT_LEN + 1];
    char replaceFrom[SEARCH_TEXT_LEN + 1];
    char replaceWith[SEARCH_TEXT_LEN + 1];
    uint32_t searchFlags;
    int searchDirection;
};

// Loads the spell-checker library once per process; its absence is no failure.
int LoadSpellLibrary();
// The same from the given directories, in order (each with or without a trailing backslash).
int LoadSpellLibraryFrom(const char* const* directories, int count);
int CreateToolBar(InstanceRecord* rec);
int DestroyToolBar(InstanceRecord* rec);
int EnableToolBarFont(InstanceRecord* rec, int enable);
// "SectionParam": edits the cursor's section; ends with IDOK or 0.
INT_PTR CALLBACK SectionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Refreshes the tool bar from the cursor's formats; nothing without a tool bar.
int UpdateToolBar(InstanceRecord* rec, int flag);
int ToggleToolBar(InstanceRecord* rec);

// Search, replace and jump.
int RunFindDialog(InstanceRecord* rec);
int SearchForward(InstanceRecord* rec);
int SearchBackward(InstanceRecord* rec);
int RunReplaceDialog(InstanceRecord* rec);
int RunJumpDialog(InstanceRecord* rec);
int CheckSpelling(InstanceRecord* rec);

// The style dialog of the dialog-editor interface ("CtlDlgParam"): its
// DialogInitParam carries the style in value and no instance.
INT_PTR CALLBACK CtlDlgFn(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Items of "CtlDlgParam": a check box per style bit, the bit's index added.
constexpr int CTL_DLG_VYR_BIT_BASE = IDC_CTL_VYR_FIRST;  // the 14 VYR_ bits, 0x1 .. 0x2000
constexpr int CTL_DLG_WS_BIT_BASE = IDC_CTL_WS_FIRST;    // the window style bits of kCtlDlgWindowStyles
constexpr int CTL_DLG_VYR_BITS = 14;
constexpr int CTL_DLG_WS_BITS = 6;
extern const DWORD kCtlDlgWindowStyles[CTL_DLG_WS_BITS];
