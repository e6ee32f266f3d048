#pragma once

// What other subsystems may call of printing and printer selection, and the
// block of the instance record that it owns.

#include <windows.h>

#include <cstdint>

#include "ui/dialog_ids.h"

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
    float previewWidthInches;  // what the preview shows: one page, or two and the gap
    float previewHeightInches;
    int printLeftOffset;  // text area's left edge in printer pixels (origin of default tabs)
    int printOffsets[4];  // printable offsets: portrait x, y, then landscape x, y
    HDC outputDC;         // DC being printed or previewed into
    int printAborted;
    int printing;
    int printPreview;
    int keepPreview;
    int previewAfterPrint;
    int printerSelected;
    int printerAspectDiffers;
    int paperSize;
    int orientation;
    char printerDevice[PRINTER_NAME_LEN];
    char printerDriver[PRINTER_NAME_LEN];  // ends in ".drv" when not empty
    char printerPort[PRINTER_NAME_LEN];
    DEVMODEA* devMode;
    HGLOBAL devModeHandle;
    HWND hAbortDialog;
    int previewPages;
    int previewZoom;  // percent, 0 = fit
    int previewPageHeight;  // screen pixels of what the preview shows
    int previewPageWidth;
    int savedShowStatus;
    int savedShowRuler;
    int savedShowToolBar;
    int savedWordWrap;
    int savedPrintView;
    int savedPageMode;
    int savedPageBorder;
    int savedFittedView;
    int savedHorzScrollBar;
    int savedXOffset;
    int savedYOffset;
    int savedShowHdrFtr;
    int previewShowBar;
    int savedToolBarHeight;
    WNDPROC zoomSubclassProc;
    WNDPROC zoomComboProc;
    SIZE previewExtent;
    // The default printer font as font creation caches it in print view.
    int printerFontHeight;
    int printerPitchFamily;
    int printerFontScalable;
    COLORREF printBkColor1;  // backgrounds for automatic text colour: the run's,
    COLORREF printBkColor2;  // the paragraph shading's,
    COLORREF printBkColor3;  // the cell's or frame's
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
// Takes the preview bar down (its zoom edit's procedure first); 1.
int DestroyPreviewBar(InstanceRecord* rec);
// Makes the cache when there is none yet: 1, or 0 without memory (the
// allocator has reported it).
int MakePrinterDcCache();
// Deletes every cached printer DC and frees the cache (the last control's close).
void FreePrinterDcCache();

int RunPageSetupDialog(InstanceRecord* rec);
int VyrPrintOptions(InstanceRecord* rec);

// Paper size (0 custom: width x height twips) and orientation of the
// selected printer; without a printer the page size.  0 for no control or a
// size a device mode cannot hold.

// Print preview scrolling: by a window (page 1) or a sixth of it.
int PreviewScrollUp(InstanceRecord* rec, int page);
int PreviewScrollDown(InstanceRecord* rec, int page);
int PreviewScrollLeft(InstanceRecord* rec, int page);
int PreviewScrollRight(InstanceRecord* rec, int page);

// Control ids and codes the print dialogs answer with.
constexpr int RANGE_CODE_ALL = 773;
constexpr int RANGE_CODE_SELECTION = 774;
constexpr int RANGE_CODE_PAGES = 955;
constexpr int RANGE_CODE_CURRENT_PAGE = 959;
constexpr int PRINT_CURRENT_PAGE_ARG = -2;
constexpr int SELECT_PRINT_MAX_LINES = 1000;
// The fields the job and the preview write, by their dialogs' ids.
constexpr int ABORT_PAGE_FIELD = IDC_ABORT_PAGE;
constexpr int PREVIEW_PAGE_FIELD = IDC_PREVIEW_PAGE_NO;
constexpr int PREVIEW_ZOOM_COMBO = IDC_PREVIEW_ZOOM;
constexpr int PREVIEW_MAX_ZOOM = 200;
constexpr int PREVIEW_ZOOM_PRESET_COUNT = 8;
extern const int gPreviewZoomPresets[PREVIEW_ZOOM_PRESET_COUNT];

struct LineInfo;

// Print jobs.
BOOL CALLBACK PrintProc(HDC dc, int code);
// Test seam: called at every page end before EndPage (null: none).
using PageEndHook = void (*)(InstanceRecord* rec);
PageEndHook SetPageEndHook(PageEndHook hook);

// Page printing, in printer pixels of the output DC.
int PrintPages(InstanceRecord* rec, HDC hdc, int firstLine, int lastLine, int copiesPerPage);
int GetPrintArea(InstanceRecord* rec, int line, int* width, int* height, int* left, int* top, int* bottom);
int EndPrintPage(InstanceRecord* rec, HDC hdc);
int PrintTextRun(InstanceRecord* rec, HDC outDC, HDC refDC, int x, int y, const char* text, const uint16_t* ids,
                 const uint8_t* lead, int count, int height, int ascent, const LineInfo* info, int paraId, int before,
                 int after, int extLeading);
int PrintOneSegment(InstanceRecord* rec, HDC outDC, HDC refDC, int formatId, int x, int y, const char* text,
                    const uint8_t* lead, int count, int ascent, int extLeading);
int FitSegmentWidth(InstanceRecord* rec, const char* text, const uint16_t* ids, const uint8_t* lead, int start,
                    int end, int width);
int GetTabAdvance(InstanceRecord* rec, int x, int tabIndex, const LineInfo* info);
int FillShading(InstanceRecord* rec, HDC hdc, int frame, int left, int right, int top, int height);
int DrawCellShading(InstanceRecord* rec, HDC hdc, int frame, int x, int y);
int FillCellBorderSide(InstanceRecord* rec, HDC hdc, int frame, int side, int x, int y);

// Pictures and controls on paper.
int PrintPicture(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int x, int y, int width, int height, int count);
int PrintControl(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int left, int top, int width, int height);
int PrintControlText(InstanceRecord* rec, HDC outDC, HDC refDC, const char* text, int x, int y, int width, int height,
                     int align);
int PrintPlaceholder(InstanceRecord* rec, HDC outDC, HDC refDC, int pictId, int left, int top, int width, int height);
int CALLBACK PlayMetafileRecordProc(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM instance);

// Print preview.
int BeginPreview(InstanceRecord* rec, HDC targetDC);
int EndPreview(InstanceRecord* rec);
int PaintPreview(InstanceRecord* rec);
int RenderPreviewPage(InstanceRecord* rec, HDC hdc, const RECT& rect, int page, int mapToRect);
