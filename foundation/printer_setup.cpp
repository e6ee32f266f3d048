/*
 * Obtains the device mode of the record's printer and keeps it in the record as a pointer with its
 * matching global handle. InitPrinterSetup looks up the default printer and hands over to
 * InitPrinter, which asks the spooler or, on old systems, the driver file itself. Both routes
 * first ask for the size, then allocate, then have the block filled.
 */
#include <windows.h>
#include <winspool.h>

#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "print/print.h"

namespace {

typedef LONG(WINAPI* ExtDeviceModeProc)(HWND, HANDLE, LPDEVMODEA, LPSTR, LPSTR, LPDEVMODEA, LPSTR, DWORD);

// Old drivers only exist before the NT family and version 4; elsewhere no
// driver file named by win.ini or the host is ever loaded.
bool OldDriverSystem() {
    // GetVersionExA requires the structure size in the first field. If the call fails, the system
    // is taken as a newer one.
    OSVERSIONINFOA version = {sizeof version};
    if (!GetVersionExA(&version)) return false;
    // Windows 95 reports major version 4 and so does not count as old.
    return version.dwPlatformId != VER_PLATFORM_WIN32_NT && version.dwMajorVersion < 4;
}

// Overwrites the pointer, so the record must not own a block on entry.
bool TakeDevMode(InstanceRecord* rec, LONG size) {
    rec->devMode = static_cast<DEVMODEA*>(OurAlloc(size));
    if (!rec->devMode) return false;
    rec->devModeHandle = GlobalHandle(rec->devMode);
    return true;
}

void DropDevMode(InstanceRecord* rec) {
    OurFree(rec->devMode);
    rec->devMode = nullptr;
    rec->devModeHandle = nullptr;
}

int DocumentPropertiesRoute(InstanceRecord* rec, HANDLE printer) {
    // A size of 0 or below is no device mode: a block made from it would be
    // overfilled by the driver.
    LONG size = DocumentPropertiesA(rec->hWnd, printer, rec->printerDevice, nullptr, nullptr, 0);
    if (size <= 0) return ReportError(rec, MSG_PRINTER_INIT_ERROR, nullptr);
    if (!TakeDevMode(rec, size)) return ReportError(rec, MSG_OUT_OF_MEMORY, "InitPrinter");
    // The second call fills the block. A negative result means its contents cannot be used, so it
    // is dropped before the error is reported.
    if (DocumentPropertiesA(rec->hWnd, printer, rec->printerDevice, rec->devMode, nullptr, DM_OUT_BUFFER) < 0) {
        DropDevMode(rec);
        return ReportError(rec, MSG_PRINTER_INIT_ERROR, "InitPrinter(a)");
    }
    return 1;
}

int OldDriverRoute(InstanceRecord* rec) {
    HMODULE driver = LoadLibraryA(rec->printerDriver);
    if (!driver) return ReportError(rec, MSG_INVALID_PRINTER_DRIVER, nullptr);
    auto extDeviceMode = reinterpret_cast<ExtDeviceModeProc>(reinterpret_cast<void*>(GetProcAddress(driver, "ExtDeviceMode")));
    int result = 1;
    // A driver without this entry point still yields 1, with no device mode set.
    if (extDeviceMode) {
        LONG size = extDeviceMode(rec->hWnd, driver, nullptr, rec->printerDevice, rec->printerPort, nullptr, nullptr, 0);
        if (size < 1) {
            result = ReportError(rec, MSG_PRINTER_INIT_ERROR, "InitPrinter");
        } else if (!TakeDevMode(rec, size)) {
            result = ReportError(rec, MSG_OUT_OF_MEMORY, "InitPrinter");
        } else if (extDeviceMode(rec->hWnd, driver, rec->devMode, rec->printerDevice, rec->printerPort, nullptr,
                                 nullptr, DM_OUT_BUFFER) < 0) {
            DropDevMode(rec);
            result = ReportError(rec, MSG_PRINTER_INIT_ERROR, "InitPrinter(2)");
        }
    }
    // Failures above set result instead of returning, so that the driver is unloaded on each path.
    FreeLibrary(driver);
    return result;
}

}  // namespace

// Returns 1 even when no printer could be set up; a failed InitPrinter shows as printerSelected
// being 0. The pointers are cleared without being freed, so the record must not own a device mode
// yet.
int InitPrinterSetup(InstanceRecord* rec) {
    rec->devModeHandle = nullptr;
    rec->devMode = nullptr;
    if (rec->flags & FLAG_NO_PRINTER_LOOKUP) {
        rec->printerSelected = 0;
        return 1;
    }
    if (ReadDefaultPrinter(rec, rec->printerDevice, rec->printerDriver, rec->printerPort) && !InitPrinter(rec))
        rec->printerSelected = 0;
    return 1;
}

int InitPrinter(InstanceRecord* rec) {
    if (OldDriverSystem()) return OldDriverRoute(rec);
    HANDLE printer = nullptr;
    // A printer that cannot be opened is reported as an unusable driver, as the
    // old route would report it.
    if (!OpenPrinterA(rec->printerDevice, &printer, nullptr)) return ReportError(rec, MSG_INVALID_PRINTER_DRIVER, nullptr);
    // The result is held so that the printer handle is closed after success and failure alike.
    int result = DocumentPropertiesRoute(rec, printer);
    ClosePrinter(printer);
    return result;
}
