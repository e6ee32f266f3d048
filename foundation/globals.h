#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "foundation/process_lock.h"
#include "foundation/vyr.h"
#include "ui/spell_library.h"

// Process-wide state: one copy per process, shared by every control of the
// process.  A host may run controls on several threads, so each item below
// says who may touch it: a ProcessLock guards a table for the table operation
// only (foundation/process_lock.h), an atomic word needs no lock, and what is
// written once while the module attaches and only read afterwards needs
// neither.  Every new process-wide item keeps this rule and says so here.

constexpr int STD_COLOR_CAPACITY = 100;
constexpr int STD_COLOR_COUNT = 20;
constexpr int TOOLBAR_BITMAP_SLOTS = 12;
constexpr int CURSOR_SLOTS = 7;
constexpr int DEF_PRINTER_DEVICE_LEN = 60;
constexpr uint32_t DEFAULT_FLAGS_AT_ATTACH = 0x48000000u;

// Written while the module attaches, read-only afterwards.
extern int gMbcsMode;
extern HINSTANCE gModuleInstance;

// The print abort dialog of the thread that prints: one per thread, as each
// thread runs its own print loop.
extern thread_local HWND gAbortDialog;

// The count of controls and the objects the first control makes and the last
// one frees (gMemoryDC, gAccelTable, the pens, gToolBarBitmaps, gCursors, and
// through FreeFontCache and FreePrinterDcCache those caches): counted, made
// and freed only under gProcessObjectsLock, which a thread takes before the
// font cache's or the printer cache's lock, never after.  A control that uses
// the objects is alive, so the count is above 0 and they stay: they are read
// without the lock.  gMemoryDC is a scratch DC that is selected into: only
// under gMemoryDcLock (SharedMemoryDc).
extern ProcessLock gProcessObjectsLock;
extern int gInstanceCount;
extern HDC gMemoryDC;
extern ProcessLock gMemoryDcLock;
extern HACCEL gAccelTable;
extern HPEN gDotPen;
extern HPEN gXorPen;
extern HBITMAP gToolBarBitmaps[TOOLBAR_BITMAP_SLOTS];
extern HCURSOR gCursors[CURSOR_SLOTS];

// The window-slot table of controls in host windows of another class
// (gForeignWindows, foundation/control.h) and its count: under gWindowSlotsLock.
extern ProcessLock gWindowSlotsLock;
extern int gForeignWindowCount;

// The OLE thread table's count: under the table's own lock (objects/ole).
extern int gOleThreadCount;

// The font cache's block (format/font_cache.h): under gFontCacheLock.
extern HGLOBAL gFontCacheHandle;

// The printer DC cache: its slots, its count and the host's default printer
// names, under gPrinterLock.
struct PrinterDcSlot;
extern ProcessLock gPrinterLock;
extern PrinterDcSlot* gPrinterDcCache;
extern int gPrinterDcCount;
extern char gDefPrinterDevice[DEF_PRINTER_DEVICE_LEN];

// Serial numbers of OLE objects: taken atomically.
extern std::atomic<int> gOleObjectSerial;

// Page size overrides: set by tests and hosts before controls measure pages;
// an aligned word each, read as a whole.
extern int gOverridePageWidth;   // twips
extern int gOverridePageHeight;  // twips

// The defaults that new controls copy (VyrSetFlags and VyrSetFlags2 with a
// null window, VyrOverrideStyles): atomic words, changed by one atomic
// operation each.
extern std::atomic<uint32_t> gDefaultFlags;
extern std::atomic<uint32_t> gDefaultFlags2;
extern std::atomic<uint32_t> gOverrideStyles;

// The host's merge-print callback: one atomic pointer.
extern std::atomic<VyrPrintCallback> gPrintCallback;

// Written while the module attaches, read-only afterwards.
extern COLORREF gStdColors[STD_COLOR_CAPACITY];
extern int gStdColorCount;
extern HMENU gMenu;

// Optional spell-checker library, loaded once by the first control.  The
// thread that wins gSpellLoadTried (an atomic exchange) loads it, outside any
// lock since loading runs the library's own code; it writes the entry points
// before gSpellLibrary, and readers test gSpellLibrary first.  A control made
// on another thread meanwhile may see no checker yet.
extern std::atomic<int> gSpellLoadTried;
extern HMODULE gSpellLibrary;
extern KbParseLineProc gKbParseLine;
extern KbCheckWordProc gKbCheckWord;
extern KbClearHistProc gKbClearHist;
extern KbResetUserDictProc gKbResetUserDict;
extern FARPROC gKbSetDictName;  // looked up, never called
// The word being checked (start column, length): a check runs on its control's thread.
extern thread_local int gCheckWordPos[2];

// Selects one bitmap into the shared scratch DC for the scope, holding
// gMemoryDcLock: controls on other threads blit through the same DC.
class SharedMemoryDc {
public:
    explicit SharedMemoryDc(HGDIOBJ bitmap) : lock_(gMemoryDcLock), old_(SelectObject(gMemoryDC, bitmap)) {}
    ~SharedMemoryDc() { SelectObject(gMemoryDC, old_); }
    SharedMemoryDc(const SharedMemoryDc&) = delete;
    SharedMemoryDc& operator=(const SharedMemoryDc&) = delete;
    HDC dc() const { return gMemoryDC; }

private:
    ProcessLockScope lock_;
    HGDIOBJ old_;
};
