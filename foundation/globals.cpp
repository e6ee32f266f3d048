#include "foundation/globals.h"

int gMbcsMode = 0;
HINSTANCE gModuleInstance = nullptr;

HWND gAbortDialog = nullptr;
HDC gMemoryDC = nullptr;
HACCEL gAccelTable = nullptr;
HPEN gDotPen = nullptr;
HPEN gXorPen = nullptr;
int gInstanceCount = 0;
int gForeignWindowCount = 0;
int gOleThreadCount = 0;
HGLOBAL gFontCacheHandle = nullptr;
PrinterDcSlot* gPrinterDcCache = nullptr;
int gPrinterDcCount = 0;
int gOleObjectSerial = 0;
int gOverridePageWidth = 0;
int gOverridePageHeight = 0;
uint32_t gDefaultFlags = DEFAULT_FLAGS_AT_ATTACH;
uint32_t gDefaultFlags2 = 0;
char gDefPrinterDevice[DEF_PRINTER_DEVICE_LEN] = {};
uint32_t gOverrideStyles = 0;
VyrPrintCallback gPrintCallback = nullptr;

COLORREF gStdColors[STD_COLOR_CAPACITY] = {};
int gStdColorCount = 0;

HBITMAP gToolBarBitmaps[TOOLBAR_BITMAP_SLOTS] = {};
HCURSOR gCursors[CURSOR_SLOTS] = {};
HMENU gMenu = nullptr;

int gSpellLoadTried = 0;
HMODULE gSpellLibrary = nullptr;
KbParseLineProc gKbParseLine = nullptr;
KbCheckWordProc gKbCheckWord = nullptr;
KbClearHistProc gKbClearHist = nullptr;
KbResetUserDictProc gKbResetUserDict = nullptr;
FARPROC gKbSetDictName = nullptr;
int gCheckWordPos[2] = {};
