/*
 * Applies a paper choice in one of two ways. With a printer selected it goes into the printer's
 * device mode, which the driver merges before the printer is reopened; with no printer, a custom
 * size goes straight into the page width and height in inches. Both ways then refit the section
 * margins and, on request, repaginate and paint. VyrSetPaper is the shorter call for numbered
 * papers and passes no size.
 */
#include <windows.h>

#include <winspool.h>

#include "display/display.h"
#include "foundation/errors.h"
#include "format/font_create.h"
#include "format/sections.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"
#include "print/print.h"

// The paper of the selected printer and of the page layout.  Sizes are kept
// in the portrait sense, beside the orientation.
extern "C" int WINAPI VyrSetPaperEx(HWND window, int paperSize, int widthTwips, int heightTwips, int orientation,
                                    int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (orientation != ORIENT_PORTRAIT && orientation != ORIENT_LANDSCAPE) orientation = ORIENT_PORTRAIT;
    int w = widthTwips, h = heightTwips;
    // 15840 by 12240 twips becomes 12240 by 15840, so landscape is told by the orientation alone.
    if (w > h) w = heightTwips, h = widthTwips;
    // A custom paper without a size would make a page of no inches.
    if (paperSize == 0 && (w <= 0 || h <= 0)) return 0;
    if (rec->printerSelected || paperSize) {
        // A numbered paper means nothing without a printer, so the call succeeds here and changes
        // nothing.
        if (!rec->printerSelected || !rec->devMode) return 1;
        int widthTenthsMm = 0, heightTenthsMm = 0;
        if (paperSize == 0) {
            // An inch is 1440 twips or 254 tenths of a millimetre: 12240 twips give 2159.
            widthTenthsMm = MulDiv(w, 254, 1440);
            heightTenthsMm = MulDiv(h, 254, 1440);
            // The device mode holds tenths of a millimetre in 16 bits.
            if (widthTenthsMm < 1 || widthTenthsMm > 32767 || heightTenthsMm < 1 || heightTenthsMm > 32767) return 0;
        } else if (paperSize < 0 || paperSize > 32767) {
            return 0;
        }
        DEVMODEA& dm = *rec->devMode;
        dm.dmOrientation = short(orientation);
        // Assigned rather than added to, so that the driver takes only the fields set here from
        // the buffer.
        dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE;
        if (paperSize == 0) {
            dm.dmPaperSize = DMPAPER_USER;
            dm.dmPaperWidth = short(widthTenthsMm);
            dm.dmPaperLength = short(heightTenthsMm);
            dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        } else {
            dm.dmPaperSize = short(paperSize);
        }
        rec->paperSize = paperSize;
        rec->orientation = orientation;
        if (!rec->rtfReading && rec->sectionTable) {
            int section = GetLineSect(rec, rec->curLine);
            if (section >= 0 && section < rec->sectionCount) rec->sectionTable[section].orient = orientation;
        }
        HANDLE printer = nullptr;
        if (!OpenPrinterA(rec->printerDevice, &printer, nullptr)) return 0;
        // The same buffer goes in and comes out, so the driver's corrections replace the values
        // set above. A failure is reported but does not stop the call.
        if (DocumentPropertiesA(rec->hWnd, printer, rec->printerDevice, rec->devMode, rec->devMode,
                                DM_IN_BUFFER | DM_OUT_BUFFER) < 0)
            ReportError(rec, MSG_PRINTER_INIT_ERROR, "VyrSetPaper");
        ClosePrinter(printer);
        if (!OpenCurPrinter(rec, 0)) return 0;
        if (SectOrientDiffers(rec)) SetAllSectOrient(rec, orientation, rec->devMode ? rec->devMode->dmDefaultSource : 0);
    } else {
        rec->pageWidth = float(w) / 1440.0f;
        rec->pageHeight = float(h) / 1440.0f;
    }
    FitSectMargins(rec);
    if (repaint) {
        if (rec->printView) {
            if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
            Repaginate(rec, 0, 0, 0, 1);
            rec->repageModifyCount = rec->modifyCount;
            ++rec->modifyCount;
            rec->firstDirtyLine = 0;
        }
        PaintWindow(rec);
    }
    return 1;
}

// Because the sizes passed are zero, a paperSize of 0 is refused with 0.
extern "C" int WINAPI VyrSetPaper(HWND window, int paperSize, int orientation, int repaint) {
    return VyrSetPaperEx(window, paperSize, 0, 0, orientation, repaint);
}
