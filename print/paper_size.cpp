#include "display/display.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"
#include "print/print.h"

// The paper of the selected printer and of the page layout.  The driver's
// own check of the device mode comes with printing; until then the values
// are stored as given when a device mode can hold them.  Sizes are kept in
// the portrait sense, beside the orientation.
extern "C" int WINAPI VyrSetPaperEx(HWND window, int paperSize, int widthTwips, int heightTwips, int orientation,
                                    int repaint) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (orientation != ORIENT_PORTRAIT && orientation != ORIENT_LANDSCAPE) orientation = ORIENT_PORTRAIT;
    int w = widthTwips, h = heightTwips;
    if (w > h) w = heightTwips, h = widthTwips;
    if (rec->printerSelected || paperSize) {
        if (!rec->printerSelected || !rec->devMode) return 1;
        int widthTenthsMm = 0, heightTenthsMm = 0;
        if (paperSize == 0) {
            widthTenthsMm = MulDiv(w, 254, 1440);
            heightTenthsMm = MulDiv(h, 254, 1440);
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
    } else if (w <= 0) {
        return 0;
    }
    // The page follows the paper until the printer is asked again.
    if (w > 0) {
        rec->pageWidth = float(w) / 1440.0f;
        rec->pageHeight = float(h) / 1440.0f;
    }
    FitSectMargins(rec);
    if (repaint) PaintWindow(rec);
    return 1;
}
