#pragma once

// What other subsystems may call of the dialogs, the tool bar and the
// spell-checker glue, and the blocks of the instance record that they own.

#include <windows.h>

#include <cstdint>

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
