#include "display/display.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"
#include "print/print.h"

// The paper of the selected printer and of the page layout.  The driver's
// own check of the device mode comes with printing; until then the values
// are stored as given when a device mode can hold them.
extern "C" int WINAPI VyrSetPaperEx(HWND window, int paperSize, int widthTwips, int heightTwips, int orientation,
                                    int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (orientation != ORIENT_PORTRAIT && orientation != ORIENT_LANDSCAPE) orientation = ORIENT_PORTRAIT;
    if (rec->printerSelected || paperSize) {
        if (!rec->printerSelected || !rec->devMode) return 1;
        int widthTenthsMm = 0, heightTenthsMm = 0;
        if (paperSize == 0) {
            widthTenthsMm = MulDiv(widthTwips, 254, 1440);
            heightTenthsMm = MulDiv(heightTwips, 254, 1440);
            // The device mode holds tenths of a millimetre in 16 bits.
            if (widthTenthsMm < 1 || widthTenthsMm > 32767 || heightTenthsMm < 1 || heightTenthsMm > 32767) return 0;
        } else if (paperSize < 0 || paperSize > 32767) {
            return 0;
        }
        DEVMODEA& dm = *rec->devMode;
        dm.dmOrientation = short(orientation);
        dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE;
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
    } else {
        if (widthTwips <= 0 || heightTwips <= 0) return 0;
        rec->pageWidth = float(widthTwips) / 1440.0f;
        rec->pageHeight = float(heightTwips) / 1440.0f;
    }
    FitSectMargins(rec);
    if (repaint) PaintWindow(rec);
    return 1;
}
