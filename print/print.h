#pragma once

// What other subsystems may call of printing and printer selection, and the
// block of the instance record that it owns.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int PRINTER_NAME_LEN = 60;  // each name field, NUL included
constexpr int PRINTER_DC_SLOTS = 100;
constexpr int DEVMODE_KEY_BYTES = 156;  // the fixed part of a device mode compared by the cache

// One printer DC shared by the controls of one thread that use the same
// printer and device mode.  The slots are process-wide, under gPrinterLock
// (foundation/globals.h); a DC is shared within its thread only, because
// controls on other threads select their fonts into theirs at the same time.
struct PrinterDcSlot {
    int refCount;  // 0 or less = free for reuse
    HDC hdc;
    DWORD threadId;  // the thread whose controls share it
    char deviceName[PRINTER_NAME_LEN];
    char driverName[PRINTER_NAME_LEN];  // without ".drv"
    char portName[PRINTER_NAME_LEN];
    unsigned char devMode[DEVMODE_KEY_BYTES];
};

struct PrintState {
    float pageWidth;  // inches, portrait sense
    float pageHeight;
    int paperSize;
    int orientation;
    int printOffsets[4];
    int printerAspectDiffers;
    int printPreview;
    int previewPages;
    int previewZoom;
    int previewShowBar;
    int keepPreview;
    int previewAfterPrint;
    int printing;
    HDC outputDC;
    int printerSelected;
    DEVMODEA* devMode;
    HGLOBAL devModeHandle;
    char printerDevice[PRINTER_NAME_LEN];
    char printerDriver[PRINTER_NAME_LEN];  // ends in ".drv" when not empty
    char printerPort[PRINTER_NAME_LEN];
    WNDPROC zoomComboProc;
    COLORREF printBkColor1;
    COLORREF printBkColor2;
    COLORREF printBkColor3;
    int printerFontHeight;
    int printerPitchFamily;
    int printerFontScalable;
    int printAborted;  // set by the abort box's Cancel; the print job stops at its next check
};

// The host's default printer (VyrSetDefPrinter); gDefPrinterDevice is the
// foundation's.  Written and read under gPrinterLock.
extern char gDefPrinterDriver[PRINTER_NAME_LEN];
extern char gDefPrinterPort[PRINTER_NAME_LEN];

// Names of the default printer into the three buffers (PRINTER_NAME_LEN each).
int ReadDefaultPrinter(InstanceRecord* rec, char* device, char* driver, char* port);
// Opens the reference DC of the current printer; the window DC without a printer.
int OpenCurPrinter(InstanceRecord* rec, int ownDC);
// Lets go of the reference DC: deleted when owned, its cache slot lowered when shared.
void ReleasePrinterDC(InstanceRecord* rec);
int SetAllSectOrient(InstanceRecord* rec, int orientation, int bin);
// Stores the orientation in the device mode (when there is one) and opens the
// printer again; the result is the reopening's.
int SetPrinterOrient(InstanceRecord* rec, int orientation, int ownDC);
// Test seam: what SetPrinterOrient reopens the printer with (null: OpenCurPrinter).
using PrinterReopen = int (*)(InstanceRecord* rec, int ownDC);
PrinterReopen SetPrinterReopen(PrinterReopen reopen);
// Puts the preview zoom box's edit procedure back.
int RestoreZoomComboProc(InstanceRecord* rec);
// Makes the cache when there is none yet: 1, or 0 without memory (the
// allocator has reported it).
int MakePrinterDcCache();
// Deletes every cached printer DC and frees the cache (the last control's close).
void FreePrinterDcCache();

// With all names null re-reads the host's or the system's default printer.
extern "C" int WINAPI VyrSetPrinter(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, const DEVMODEA* devMode);
extern "C" int WINAPI VyrPrint(HWND window, int firstPage, int lastPage, int copies, int flags, int dialog);
int RunPageSetupDialog(InstanceRecord* rec);
extern "C" int WINAPI VyrPrintOptions(HWND window);
// Enters or leaves print preview.
extern "C" int WINAPI VyrPrintPreviewMode(HWND window, int showBar);

// Paper size (0 custom: width x height twips) and orientation of the
// selected printer; without a printer the page size.  0 for no control or a
// size a device mode cannot hold.
extern "C" int WINAPI VyrSetPaperEx(HWND window, int paperSize, int widthTwips, int heightTwips, int orientation,
                                    int repaint);

// Print preview scrolling: by a window (page 1) or a sixth of it.
int PreviewScrollUp(InstanceRecord* rec, int page);
int PreviewScrollDown(InstanceRecord* rec, int page);
int PreviewScrollLeft(InstanceRecord* rec, int page);
int PreviewScrollRight(InstanceRecord* rec, int page);
