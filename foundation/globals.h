#pragma once

#include <windows.h>

#include <cstdint>

#include "foundation/vyr.h"
#include "ui/spell_library.h"

// Process-wide state: one copy per process, shared by every control of the
// process and never locked (controls on different threads must not overlap).

constexpr int STD_COLOR_CAPACITY = 100;
constexpr int STD_COLOR_COUNT = 20;
constexpr int TOOLBAR_BITMAP_SLOTS = 12;
constexpr int CURSOR_SLOTS = 7;
constexpr int DEF_PRINTER_DEVICE_LEN = 60;
constexpr uint32_t DEFAULT_FLAGS_AT_ATTACH = 0x48000000u;

extern int gMbcsMode;
extern HINSTANCE gModuleInstance;

extern HWND gAbortDialog;
extern HDC gMemoryDC;
extern HACCEL gAccelTable;
extern HPEN gDotPen;
extern HPEN gXorPen;
extern int gInstanceCount;
extern int gForeignWindowCount;
extern int gOleThreadCount;
extern HGLOBAL gFontCacheHandle;
struct PrinterDcSlot;
extern PrinterDcSlot* gPrinterDcCache;
extern int gPrinterDcCount;
extern int gOleObjectSerial;
extern int gOverridePageWidth;   // twips
extern int gOverridePageHeight;  // twips
extern uint32_t gDefaultFlags;
extern uint32_t gDefaultFlags2;
extern char gDefPrinterDevice[DEF_PRINTER_DEVICE_LEN];
extern uint32_t gOverrideStyles;
extern VyrPrintCallback gPrintCallback;

extern COLORREF gStdColors[STD_COLOR_CAPACITY];
extern int gStdColorCount;

extern HBITMAP gToolBarBitmaps[TOOLBAR_BITMAP_SLOTS];
extern HCURSOR gCursors[CURSOR_SLOTS];
extern HMENU gMenu;

// Optional spell-checker library, loaded once by the first control.
extern int gSpellLoadTried;
extern HMODULE gSpellLibrary;
extern KbParseLineProc gKbParseLine;
extern KbCheckWordProc gKbCheckWord;
extern KbClearHistProc gKbClearHist;
extern KbResetUserDictProc gKbResetUserDict;
extern FARPROC gKbSetDictName;  // looked up, never called
extern int gCheckWordPos[2];     // start column and length of the word being checked
