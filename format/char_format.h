#pragma once

// Character formatting over the selection or at the cursor.

#include <windows.h>

struct InstanceRecord;

// Sets (on 1) or clears (on 0) style bits of the selection or of typed text.
extern "C" int WINAPI SetVyrCharStyle(HWND window, DWORD styleBits, int on, int repaint);
// With askDialog the spacing is asked in "CharSpaceParam".
extern "C" int WINAPI VyrSetCharSpace(HWND window, int askDialog, int twips, int repaint);
// The text colour (background 0) or background colour (1) through the colour dialog.
int RunColorDialog(InstanceRecord* rec, int background);
// Face and size through "FontParam".
int RunFontDialog(InstanceRecord* rec);
