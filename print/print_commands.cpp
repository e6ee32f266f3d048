/*
 * Puts a printer choice into the instance record and brings the reference DC, sections and layout
 * into line with it. VyrPrintOptions hands copies of the current names and device mode to the
 * system dialog, then either sends a changed printer through VyrSetPrinter or takes over the new
 * device mode itself. Both routes replace rec->devMode by calling FreeDevMode before
 * TakeDevModeCopy, then reopen the DC with OpenCurPrinter. The host's default printer names and
 * the page size override are process-wide, not kept per control.
 */
#include <windows.h>

#include <commdlg.h>
#include <winspool.h>

#include <cstring>

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "format/font_create.h"
#include "format/sections.h"
#include "print/print.h"

// Choosing the printer: host names, the default printer, the setup dialog.

static_assert(sizeof(PRINTDLGA) == 66, "the printer-setup record of the system's dialog");

namespace {

// Layout of the names block given to the dialog: an 8-byte DEVNAMES header, then three fields of
// PRINTER_NAME_LEN, so 8, 8 + 60 = 68, 68 + 60 = 128, and 188 in all. A change of that length must
// be carried through here.
constexpr int DEVNAMES_BYTES = 188;
constexpr int DEVNAMES_DRIVER = 8;
constexpr int DEVNAMES_DEVICE = 68;
constexpr int DEVNAMES_PORT = 128;

// Null gives an empty name, and a longer one is cut to 59 bytes; out must hold PRINTER_NAME_LEN
// bytes.
void CopyName(char* out, const char* in) {
    size_t n = in ? strnlen(in, PRINTER_NAME_LEN - 1) : 0;
    memcpy(out, in ? in : "", n);
    out[n] = '\0';
}

// Case is ignored. The length test comes first so that name + n - 4 cannot point before the
// string.
bool EndsInDrv(const char* name) {
    size_t n = strlen(name);
    return n >= 4 && _stricmp(name + n - 4, ".drv") == 0;
}

// A driver name gets ".drv" unless it already ends in it; a long name is cut
// so that the extension still fits its field.
void CopyDriver(char* out, const char* in) {
    // The cut at index 55 leaves 55 + 4 characters and the NUL, exactly 60 bytes. For a shorter
    // name it falls behind the terminator and changes nothing. An empty name stays empty.
    CopyName(out, in);
    if (!out[0] || EndsInDrv(out)) return;
    out[PRINTER_NAME_LEN - 1 - 4] = '\0';
    strcat(out, ".drv");
}

// The handle was derived from the devMode pointer, so one OurFree releases the block and both
// fields are cleared together. Harmless when there is no device mode.
void FreeDevMode(InstanceRecord* rec) {
    if (rec->devMode) OurFree(rec->devMode);
    rec->devMode = nullptr;
    rec->devModeHandle = nullptr;
}

// The host's or the dialog's device mode, copied: 0 when the block is shorter
// than the device mode it describes (its driver's bytes are read beyond the fixed ones).
int TakeDevModeCopy(InstanceRecord* rec, HGLOBAL handle, const char* routine) {
    // The caller keeps ownership of the handle. rec->devMode is overwritten without being freed,
    // so FreeDevMode must have run before.
    SIZE_T size = GlobalSize(handle);
    auto* source = static_cast<const DEVMODEA*>(GlobalLock(handle));
    if (!source) return 0;
    int result = 0;
    // The first test proves that dmSize and dmDriverExtra, which lie before dmFields, are inside
    // the block; only then may the second read them.
    if (size >= offsetof(DEVMODEA, dmFields) && size >= SIZE_T(source->dmSize) + source->dmDriverExtra) {
        auto* copy = static_cast<DEVMODEA*>(OurAlloc(size + 1));
        if (!copy) {
            ReportError(rec, MSG_OUT_OF_MEMORY, routine);
        } else {
            memcpy(copy, source, size);
            rec->devMode = copy;
            rec->devModeHandle = GlobalHandle(copy);
            result = 1;
        }
    }
    GlobalUnlock(handle);
    return result;
}

// Lines are laid out again with the printer's metrics.
void RelayoutForPrinter(InstanceRecord* rec) {
    if (!rec->printView) return;
    if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    rec->pageCount = 1;
    // Old heights and positions are cleared before Repaginate, so none measured with the previous
    // printer remain.
    for (int i = 0; i < rec->totalLines; ++i)
        if (LineRecord* rl = LineAt(rec, i)) rl->height = rl->y = rl->colX = 0;
    Repaginate(rec, 0, 0, 0, 1);
    rec->repageModifyCount = rec->modifyCount;
    ++rec->modifyCount;
    rec->firstDirtyLine = 0;
}

}  // namespace

// Returns 1 once a device mode is in place, else 0. The failure exits after the record is found
// still call OpenCurPrinter, because the old device mode is already gone. The devMode handle stays
// the caller's.
extern "C" int WINAPI VyrSetPrinter(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, HGLOBAL devMode) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    FreeDevMode(rec);
    rec->printerSelected = 0;
    // The driver may be empty but not null; without a device or a port all three names come from
    // the default printer.
    if (device && device[0] && port && port[0] && driver) {
        CopyName(rec->printerDevice, device);
        CopyDriver(rec->printerDriver, driver);
        CopyName(rec->printerPort, port);
    } else if (!ReadDefaultPrinter(rec, rec->printerDevice, rec->printerDriver, rec->printerPort)) {
        rec->printerSelected = 0;
        OpenCurPrinter(rec, 0);
        return 0;
    }
    rec->printerSelected = 0;
    if (devMode) {
        if (!TakeDevModeCopy(rec, devMode, "VyrSetPrinter")) {
            OpenCurPrinter(rec, 0);
            return 0;
        }
        rec->printerSelected = 1;
    } else if (InitPrinter(rec) && rec->devMode) {
        rec->printerSelected = 1;
    }
    if (!rec->printerSelected) {
        FreeDevMode(rec);
        OpenCurPrinter(rec, 0);
        return 0;
    }
    rec->paperSize = rec->devMode->dmPaperSize;
    rec->orientation = rec->devMode->dmOrientation;
    if (rec->flags & FLAG_APPLY_PRINTER_SETUP) SetAllSectOrient(rec, rec->orientation, rec->devMode->dmDefaultSource);
    OpenCurPrinter(rec, 0);
    if (rec->printerAspectDiffers && SectOrientDiffers(rec))
        SetAllSectOrient(rec, rec->orientation, rec->devMode ? rec->devMode->dmDefaultSource : 0);
    FitSectMargins(rec);
    RelayoutForPrinter(rec);
    PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrSetDefPrinter(LPCSTR device, LPCSTR driver, LPCSTR port) {
    NoteCall(__func__);
    // One lock covers the three copies, so a reader holding it never sees names of two different
    // printers mixed.
    ProcessLockScope lock(gPrinterLock);
    CopyName(gDefPrinterDevice, device);
    CopyName(gDefPrinterDriver, driver);
    CopyName(gDefPrinterPort, port);
    return 1;
}

extern "C" int WINAPI VyrOverridePageSize(int widthTwips, int heightTwips) {
    NoteCall(__func__);
    // Each dimension is treated alone: zero or a negative value is stored as 0, so (12240, -5)
    // gives 12240 and 0.
    gOverridePageWidth = widthTwips > 0 ? widthTwips : 0;
    gOverridePageHeight = heightTwips > 0 ? heightTwips : 0;
    return 1;
}

int RunPageSetupDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    RunDialog(rec, "PageParam", PageParam, 0);
    if (rec->printView) PaintWindow(rec);
    return 1;
}

int VyrPrintOptions(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec) return 0;
    const DEVMODEA* dm = rec->devMode;
    // Taken as values because dm points into a block that FreeDevMode releases further down,
    // before the old orientation and source are compared.
    int oldOrient = dm ? dm->dmOrientation : 0, oldQuality = dm ? dm->dmPrintQuality : 0;
    int oldYRes = dm ? dm->dmYResolution : 0, oldSource = dm ? dm->dmDefaultSource : 0;
    char oldDevice[PRINTER_NAME_LEN], oldDriver[PRINTER_NAME_LEN];
    CopyName(oldDevice, rec->printerDevice);
    CopyName(oldDriver, rec->printerDriver);

    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, DEVNAMES_BYTES);
    char* n = names ? static_cast<char*>(GlobalLock(names)) : nullptr;
    if (!n) {
        if (names) GlobalFree(names);
        return ReportError(rec, MSG_BUFFER_LOCK_ERROR, "VyrPrintOptions");
    }
    auto* dn = reinterpret_cast<DEVNAMES*>(n);
    dn->wDriverOffset = DEVNAMES_DRIVER;
    dn->wDeviceOffset = DEVNAMES_DEVICE;
    dn->wOutputOffset = DEVNAMES_PORT;
    dn->wDefault = 0;
    size_t dl = strlen(rec->printerDriver);
    // The extension is left off for the dialog: of "winspool.drv", 12 characters, 8 are copied.
    // The zeroed block supplies the terminator.
    memcpy(n + DEVNAMES_DRIVER, rec->printerDriver, dl > 4 ? dl - 4 : dl);
    CopyName(n + DEVNAMES_DEVICE, rec->printerDevice);
    CopyName(n + DEVNAMES_PORT, rec->printerPort);
    GlobalUnlock(names);
    HGLOBAL modeCopy = nullptr;
    if (rec->devMode && rec->devModeHandle) {
        SIZE_T size = GlobalSize(rec->devModeHandle);
        // The dialog works on a copy, so cancelling leaves the record's device mode as it was.
        modeCopy = GlobalAlloc(GMEM_MOVEABLE, size + 1);
        void* p = modeCopy ? GlobalLock(modeCopy) : nullptr;
        if (!p) {
            if (modeCopy) GlobalFree(modeCopy);
            GlobalFree(names);
            return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrPrintOptions");
        }
        memcpy(p, rec->devMode, size);
        GlobalUnlock(modeCopy);
    }
    PRINTDLGA pd = {};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = rec->hWnd;
    pd.hDevNames = names;
    pd.hDevMode = modeCopy;
    pd.Flags = PD_PRINTSETUP;
    BOOL ok = PrintDlgA(&pd);

    // From here on the handles are read from pd, since the dialog may have replaced them, and they
    // are freed on every way out.
    char device[PRINTER_NAME_LEN] = {}, driver[PRINTER_NAME_LEN] = {}, port[PRINTER_NAME_LEN] = {};
    if (pd.hDevNames) {
        SIZE_T size = GlobalSize(pd.hDevNames);
        if (const char* p = static_cast<const char*>(GlobalLock(pd.hDevNames))) {
            // The offsets are the system's: each is checked against the block.
            const auto* back = reinterpret_cast<const DEVNAMES*>(p);
            // An offset outside the block leaves the name empty, and the scan stops at the block's
            // end: offset 128 of 188 allows 60 bytes, of which at most 59 are kept.
            auto take = [&](char* out, WORD offset) {
                if (size < sizeof(DEVNAMES) || offset >= size) return;
                size_t n2 = strnlen(p + offset, size - offset);
                if (n2 > PRINTER_NAME_LEN - 1) n2 = PRINTER_NAME_LEN - 1;
                memcpy(out, p + offset, n2);
                out[n2] = '\0';
            };
            take(device, back->wDeviceOffset);
            char rawDriver[PRINTER_NAME_LEN] = {};
            take(rawDriver, back->wDriverOffset);
            // Puts ".drv" back, so that the name can be compared with oldDriver, which carries it.
            CopyDriver(driver, rawDriver);
            take(port, back->wOutputOffset);
            GlobalUnlock(pd.hDevNames);
        }
        GlobalFree(pd.hDevNames);
    }
    int quality = 0, yRes = 0, source = 0;
    if (pd.hDevMode) {
        if (auto* m = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode))) {
            quality = m->dmPrintQuality, yRes = m->dmYResolution, source = m->dmDefaultSource;
            GlobalUnlock(pd.hDevMode);
        }
    }
    if (!ok) {
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        return 0;
    }
    // A change of orientation or paper size alone does not count here and is handled below without
    // selecting the printer again.
    bool changed = _stricmp(device, oldDevice) != 0 || _stricmp(driver, oldDriver) != 0 || quality != oldQuality ||
                   yRes != oldYRes || source != oldSource;
    if (changed) {
        uint32_t before = rec->flags;
        // Set for this call so that VyrSetPrinter passes the chosen orientation and paper source
        // to all sections; afterwards it is cleared only if it was not set before.
        rec->flags |= FLAG_APPLY_PRINTER_SETUP;
        VyrSetPrinter(rec->hWnd, device, driver, port, pd.hDevMode);
        if (!(before & FLAG_APPLY_PRINTER_SETUP)) rec->flags &= ~FLAG_APPLY_PRINTER_SETUP;
        // VyrSetPrinter took its own copy, so the dialog's block is released here.
        if (pd.hDevMode) GlobalFree(pd.hDevMode);
        return 1;
    }
    if (pd.hDevMode) {
        FreeDevMode(rec);
        if (!TakeDevModeCopy(rec, pd.hDevMode, "VyrPrintOptions")) {
            GlobalFree(pd.hDevMode);
            return 0;
        }
        GlobalFree(pd.hDevMode);
    }
    if (!rec->devMode) return 0;
    rec->paperSize = rec->devMode->dmPaperSize;
    rec->orientation = rec->devMode->dmOrientation;
    bool stale = false, fonts = false;
    // Sections are touched only on a difference, for example orientation 1 (portrait) becoming 2
    // (landscape); the same test decides on repagination.
    if (rec->orientation != oldOrient || rec->devMode->dmDefaultSource != oldSource) {
        SetAllSectOrient(rec, rec->orientation, rec->devMode->dmDefaultSource);
        stale = true;
        fonts = rec->printerAspectDiffers != 0;
    }
    ++rec->modifyCount;
    OpenCurPrinter(rec, 0);
    if (fonts && rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    FitSectMargins(rec);
    if (stale) RequestRepaginate(rec, 1);
    if (rec->printView) PaintWindow(rec);
    return 1;
}
