/*
 * Gives the process-wide state its storage and its starting values, which hold until the module
 * attaches, the first control is made or the host sets them. Handles, pointers and counts start at
 * null or zero; the first default flag word is the one plain value that does not.
 */
#include "foundation/globals.h"

int gMbcsMode = 0;
HINSTANCE gModuleInstance = nullptr;

thread_local HWND gAbortDialog = nullptr;
ProcessLock gProcessObjectsLock;
HDC gMemoryDC = nullptr;
ProcessLock gMemoryDcLock;
HACCEL gAccelTable = nullptr;
HPEN gDotPen = nullptr;
HPEN gXorPen = nullptr;
int gInstanceCount = 0;
ProcessLock gWindowSlotsLock;
int gForeignWindowCount = 0;
int gOleThreadCount = 0;
HGLOBAL gFontCacheHandle = nullptr;
ProcessLock gPrinterLock;
PrinterDcSlot* gPrinterDcCache = nullptr;
int gPrinterDcCount = 0;
std::atomic<int> gOleObjectSerial{0};
int gOverridePageWidth = 0;
int gOverridePageHeight = 0;
// 0x48000000 sets bits 30 and 27, so a control that copies the defaults before any host change
// starts with both.
std::atomic<uint32_t> gDefaultFlags{DEFAULT_FLAGS_AT_ATTACH};
std::atomic<uint32_t> gDefaultFlags2{0};
char gDefPrinterDevice[DEF_PRINTER_DEVICE_LEN] = {};
std::atomic<uint32_t> gOverrideStyles{0};
std::atomic<VyrPrintCallback> gPrintCallback{nullptr};

COLORREF gStdColors[STD_COLOR_CAPACITY] = {};
int gStdColorCount = 0;

HBITMAP gToolBarBitmaps[TOOLBAR_BITMAP_SLOTS] = {};
HCURSOR gCursors[CURSOR_SLOTS] = {};
HMENU gMenu = nullptr;

std::atomic<int> gSpellLoadTried{0};
HMODULE gSpellLibrary = nullptr;
KbParseLineProc gKbParseLine = nullptr;
KbCheckWordProc gKbCheckWord = nullptr;
KbClearHistProc gKbClearHist = nullptr;
KbResetUserDictProc gKbResetUserDict = nullptr;
FARPROC gKbSetDictName = nullptr;
thread_local int gCheckWordPos[2] = {};
