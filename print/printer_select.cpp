/*
 * Reads the default printer's names, opens and releases printer device contexts, and keeps a
 * process-wide cache of them. ReadDefaultPrinter fills the name buffers and sets printerSelected;
 * OpenCurPrinter then opens a DC from the names in the record and derives resolution, page size
 * and print offsets from it. That DC is either owned by the record or borrowed from the cache by
 * slot number, and ReleasePrinterDC uses the same two facts to give it back. MakePrinterDcCache
 * has to run before a shared DC can be had. gPrinterLock guards the cache, its count and the
 * host's printer names.
 */
#include <cstring>
#include <utility>

#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/ledger.h"
#include "print/print.h"

char gDefPrinterDriver[PRINTER_NAME_LEN] = {};
char gDefPrinterPort[PRINTER_NAME_LEN] = {};

namespace {

constexpr int PROFILE_DEVICE_MAX = 80;
constexpr char DRIVER_EXTENSION[] = ".DRV";
constexpr int DRIVER_EXTENSION_LEN = 4;

// Copies at most max characters of [begin, end) and terminates.
void CopyCut(char* out, const char* begin, size_t length, size_t max) {
    // max leaves out the terminator, so out must hold max + 1 bytes; callers pass PRINTER_NAME_LEN
    // - 1 for a field of PRINTER_NAME_LEN.
    if (length > max) length = max;
    memcpy(out, begin, length);
    out[length] = '\0';
}

bool EndsWithDrv(const char* driver) {
    size_t n = strlen(driver);
    // The length test comes first so that the pointer never falls before the start of the name. It
    // is strict: a name that is nothing but the extension does not count as having one.
    return n > DRIVER_EXTENSION_LEN && _stricmp(driver + n - DRIVER_EXTENSION_LEN, DRIVER_EXTENSION) == 0;
}

// The names come from win.ini or from the host, whose lengths are their own:
// each is cut to its field, and a driver that gets ".DRV" or ".drv" appended is
// cut first so that the extension still fits.
void StoreDriver(char* out, const char* begin, size_t length) {
    CopyCut(out, begin, length, PRINTER_NAME_LEN - 1);
    if (EndsWithDrv(out)) return;
    // The case of the extension follows the length of the name: "winspool" (8) becomes
    // "winspool.DRV", while a name of 4 characters or fewer gets ".drv".
    bool longName = strlen(out) > DRIVER_EXTENSION_LEN;
    // This cuts a name that is too long for the extension; a shorter one keeps its own earlier
    // terminator, and strcat appends there.
    out[PRINTER_NAME_LEN - 1 - DRIVER_EXTENSION_LEN] = '\0';
    strcat(out, longName ? ".DRV" : ".drv");
}

const char* SkipSpaces(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

HDC CreatePrinterDC(const char* driver, const char* device, const char* port, const DEVMODEA* devMode) {
    return TrackGdi(CreateDCA(driver, device, port, devMode));
}

void DeletePrinterDC(HDC dc) {
    if (!dc) return;
    // A font still selected into a DC cannot be deleted by its owner, so the stock font is put in
    // its place before the DC goes.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteGdiDC(dc);
}

// A DC of the process-wide cache for this printer and device mode, shared with
// the controls that already use it.
HDC GetSharedPrinterDC(InstanceRecord* rec, const char* driver, const char* device, const char* port,
                       const DEVMODEA* devMode) {
    // Held through search, creation and the count, so that two threads cannot take the same free
    // slot.
    ProcessLockScope lock(gPrinterLock);
    // A cached DC is matched only on the thread that created it; another thread gets a slot of its
    // own even for the same printer and mode.
    const DWORD thread = GetCurrentThreadId();
    auto* cache = gPrinterDcCache;
    if (!cache) return nullptr;
    unsigned char key[DEVMODE_KEY_BYTES] = {};
    // The key is the start of the device mode. A shorter structure leaves zeros behind it, so the
    // fixed-length compare is defined; differences beyond DEVMODE_KEY_BYTES do not separate two
    // modes.
    if (devMode) memcpy(key, devMode, devMode->dmSize < DEVMODE_KEY_BYTES ? devMode->dmSize : DEVMODE_KEY_BYTES);
    for (int i = 0; i < gPrinterDcCount; ++i) {
        PrinterDcSlot& slot = cache[i];
        if (slot.hdc && slot.threadId == thread && _stricmp(slot.driverName, driver) == 0 && _stricmp(slot.deviceName, device) == 0 &&
            _stricmp(slot.portName, port) == 0 && memcmp(slot.devMode, key, DEVMODE_KEY_BYTES) == 0) {
            // Slots at zero keep their DC and can be found again here. A count below zero is
            // lifted first, so that the new user makes it 1: -2 becomes 0, then 1.
            if (slot.refCount < 0) slot.refCount = 0;
            ++slot.refCount;
            rec->printerDcSlot = i;
            return slot.hdc;
        }
    }
    // Without a match the first slot that has no users is taken over, and only when there is none
    // does the table grow.
    int index = -1;
    for (int i = 0; i < gPrinterDcCount && index < 0; ++i)
        if (cache[i].refCount <= 0) index = i;
    bool appended = index < 0;
    if (appended) {
        if (gPrinterDcCount >= PRINTER_DC_SLOTS) return nullptr;
        index = gPrinterDcCount;
    }
    PrinterDcSlot& slot = cache[index];
    // The previous DC of a reused slot lives until this point, since a release merely lowers the
    // count.
    DeletePrinterDC(slot.hdc);
    memset(&slot, 0, sizeof slot);
    CopyCut(slot.deviceName, device, strlen(device), PRINTER_NAME_LEN - 1);
    CopyCut(slot.driverName, driver, strlen(driver), PRINTER_NAME_LEN - 1);
    CopyCut(slot.portName, port, strlen(port), PRINTER_NAME_LEN - 1);
    memcpy(slot.devMode, key, DEVMODE_KEY_BYTES);
    slot.hdc = CreatePrinterDC(driver, device, port, devMode);
    // The slot is left with no DC and a count of 0. It cannot match a search, which tests hdc
    // first, and a later call can take it again.
    if (!slot.hdc) return nullptr;
    slot.threadId = thread;
    slot.refCount = 1;
    rec->printerDcSlot = index;
    // Raised only once the DC exists, so a failed creation does not lengthen the table.
    if (appended) ++gPrinterDcCount;
    return slot.hdc;
}

// The host's default printer, copied out under the lock: 1, or 0 without one.
bool ReadHostPrinter(char* device, char* driver, char* port) {
    ProcessLockScope lock(gPrinterLock);
    // An empty device name means that the host set no printer, and ReadDefaultPrinter goes on to
    // the profile.
    if (!gDefPrinterDevice[0]) return false;
    CopyCut(device, gDefPrinterDevice, strnlen(gDefPrinterDevice, DEF_PRINTER_DEVICE_LEN - 1), PRINTER_NAME_LEN - 1);
    StoreDriver(driver, gDefPrinterDriver, strnlen(gDefPrinterDriver, PRINTER_NAME_LEN - 1));
    CopyCut(port, gDefPrinterPort, strnlen(gDefPrinterPort, PRINTER_NAME_LEN - 1), PRINTER_NAME_LEN - 1);
    return true;
}

}  // namespace

// The three buffers must hold PRINTER_NAME_LEN bytes. The host's printer wins over the profile's;
// with neither, the names are left empty, printerSelected is 0 and so is the result.
int ReadDefaultPrinter(InstanceRecord* rec, char* device, char* driver, char* port) {
    if (ReadHostPrinter(device, driver, port)) {
        rec->printerSelected = 1;
        return 1;
    }
    device[0] = driver[0] = port[0] = '\0';
    rec->printerSelected = 0;
    char line[PROFILE_DEVICE_MAX + 1] = {};
    if (GetProfileStringA("windows", "device", "", line, sizeof line) == 0) return 0;

    const char* first = line;
    // The entry has the form device,driver,port. "Laser,winspool, Ne00:" gives "Laser",
    // "winspool.DRV" and "Ne00:". When a comma is missing, the later pointers rest on the
    // terminator, so those parts have length 0.
    const char* comma1 = strchr(first, ',');
    const char* second = comma1 ? SkipSpaces(comma1 + 1) : first + strlen(first);
    const char* comma2 = comma1 ? strchr(second, ',') : nullptr;
    const char* third = comma2 ? SkipSpaces(comma2 + 1) : second + strlen(second);
    CopyCut(device, first, comma1 ? size_t(comma1 - first) : strlen(first), PRINTER_NAME_LEN - 1);
    StoreDriver(driver, second, comma2 ? size_t(comma2 - second) : strlen(second));
    CopyCut(port, third, strlen(third), PRINTER_NAME_LEN - 1);
    rec->printerSelected = 1;
    return 1;
}

void ReleasePrinterDC(InstanceRecord* rec) {
    HDC dc = rec->hdcPrinter;
    // Cleared before anything else, so a second call finds no DC and does not lower the count
    // twice.
    rec->hdcPrinter = nullptr;
    // Without a printer the window DC was only borrowed as the reference, and it must outlive this
    // call.
    if (!dc || dc == rec->hdcWindow) return;
    if (rec->printerDcOwned) {
        DeletePrinterDC(dc);
        return;
    }
    ProcessLockScope lock(gPrinterLock);
    auto* cache = gPrinterDcCache;
    // The slot must still hold this very DC: if the cache was freed or rebuilt meanwhile, the
    // number may point to someone else's entry, whose count must not change.
    if (cache && rec->printerDcSlot >= 0 && rec->printerDcSlot < gPrinterDcCount && cache[rec->printerDcSlot].hdc == dc)
        --cache[rec->printerDcSlot].refCount;
}

// Without a printer the window DC is the reference, with the screen's metrics.
int OpenCurPrinter(InstanceRecord* rec, int ownDC) {
    // Must come before printerDcOwned and printerDcSlot are overwritten, as the release reads them
    // for the old DC. If opening then fails, hdcPrinter stays null.
    ReleasePrinterDC(rec);
    if (!rec->printerSelected) {
        rec->hdcPrinter = rec->hdcWindow;
        rec->printerResX = rec->resX;
        rec->printerResY = rec->resY;
        rec->flagExtraWidthPrt = rec->flagExtraWidth;
        memset(rec->printOffsets, 0, sizeof rec->printOffsets);
        rec->printerAspectDiffers = 0;
        return 1;
    }
    char driver[PRINTER_NAME_LEN];
    size_t n = strnlen(rec->printerDriver, PRINTER_NAME_LEN - 1);
    // Drops the last four characters unseen, relying on the extension that StoreDriver guarantees:
    // "winspool.DRV" is opened as "winspool".
    CopyCut(driver, rec->printerDriver, n >= DRIVER_EXTENSION_LEN ? n - DRIVER_EXTENSION_LEN : n, PRINTER_NAME_LEN - 1);
    HDC dc = ownDC ? CreatePrinterDC(driver, rec->printerDevice, rec->printerPort, rec->devMode)
                   : GetSharedPrinterDC(rec, driver, rec->printerDevice, rec->printerPort, rec->devMode);
    if (!dc) return ReportError(rec, MSG_PRINTER_INIT_ERROR, "OpenCurPrinter");
    rec->hdcPrinter = dc;
    rec->printerDcOwned = ownDC ? 1 : 0;
    rec->printerResX = GetDeviceCaps(dc, LOGPIXELSX);
    rec->printerResY = GetDeviceCaps(dc, LOGPIXELSY);
    // 40/1440 of an inch in printer units, rounded: at 600 dpi 16.67 becomes 17.
    rec->flagExtraWidthPrt = MulDiv(40, rec->printerResX, 1440);
    rec->printerAspectDiffers = rec->printerResX != rec->printerResY;

    POINT size = {0, 0};
    // A result of 0 or less means the driver does not offer the escape; the device capabilities
    // then give the size in the same device units.
    if (Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size) <= 0) {
        size.x = GetDeviceCaps(dc, PHYSICALWIDTH);
        size.y = GetDeviceCaps(dc, PHYSICALHEIGHT);
    }
    bool landscape = rec->devMode && rec->devMode->dmOrientation == DMORIENT_LANDSCAPE;
    int width = size.x, height = size.y;
    // For landscape the two are exchanged before they are stored: 6600 by 5100 units at 600 dpi is
    // kept as 8.5 by 11 inches.
    if (landscape) std::swap(width, height);
    // Keeps the former page size when the driver reports nothing usable, and avoids a division by
    // zero.
    if (rec->printerResX > 0 && rec->printerResY > 0 && width > 0 && height > 0) {
        rec->pageWidth = float(width) / float(rec->printerResX);
        rec->pageHeight = float(height) / float(rec->printerResY);
    }
    // The overrides count 1440 to the inch, so 12240 gives 8.5; zero keeps the measured size.
    if (gOverridePageWidth) rec->pageWidth = float(gOverridePageWidth) / 1440.0f;
    if (gOverridePageHeight) rec->pageHeight = float(gOverridePageHeight) / 1440.0f;
    auto readOffset = [dc](int* pair) {
        POINT off = {0, 0};
        if (Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &off) <= 0) {
            off.x = GetDeviceCaps(dc, PHYSICALOFFSETX);
            off.y = GetDeviceCaps(dc, PHYSICALOFFSETY);
        }
        pair[0] = off.x;
        pair[1] = off.y;
    };
    // printOffsets holds two x, y pairs: portrait at 0 and 1, landscape at 2 and 3.
    readOffset(&rec->printOffsets[landscape ? 2 : 0]);
    // The other orientation's offsets, read through a reset of the same DC.
    if (rec->devMode) {
        short saved = rec->devMode->dmOrientation;
        DWORD savedFields = rec->devMode->dmFields;
        rec->devMode->dmOrientation = short(landscape ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        rec->devMode->dmFields |= DM_ORIENTATION;
        if (ResetDCA(dc, rec->devMode)) readOffset(&rec->printOffsets[landscape ? 0 : 2]);
        rec->devMode->dmOrientation = saved;
        rec->devMode->dmFields = savedFields;
        // Puts the DC back into its real orientation after the device mode is restored; otherwise
        // later output would use the other one.
        ResetDCA(dc, rec->devMode);
    }
    return 1;
}

int SetAllSectOrient(InstanceRecord* rec, int orientation, int bin) {
    rec->orientation = orientation;
    // Without a section table only the record's own orientation changes. The printer DC is not
    // touched here.
    for (int i = 0; rec->sectionTable && i < rec->sectionCount; ++i) {
        SectionRecord& s = rec->sectionTable[i];
        s.orient = orientation;
        s.firstPageBin = s.otherPageBin = int16_t(bin);
    }
    return 1;
}


int MakePrinterDcCache() {
    {
        ProcessLockScope lock(gPrinterLock);
        if (gPrinterDcCache) return 1;
    }
    // Allocated outside the lock: a failure reports, and a report may show a box.
    auto* fresh = static_cast<PrinterDcSlot*>(OurAlloc(sizeof(PrinterDcSlot) * PRINTER_DC_SLOTS));
    if (!fresh) return 0;
    memset(fresh, 0, sizeof(PrinterDcSlot) * PRINTER_DC_SLOTS);
    {
        ProcessLockScope lock(gPrinterLock);
        // Tested again because another thread may have stored a cache between the two locked
        // blocks. Clearing fresh marks the block as handed over, so it is not freed below.
        if (!gPrinterDcCache) {
            gPrinterDcCache = fresh;
            gPrinterDcCount = 0;
            fresh = nullptr;
        }
    }
    OurFree(fresh);  // another thread's control made it first
    return 1;
}

void FreePrinterDcCache() {
    ProcessLockScope lock(gPrinterLock);
    if (gPrinterDcCache) {
        // Deletes the DCs whatever their counts. A record that still holds one finds no cache in
        // ReleasePrinterDC and leaves it alone.
        for (int i = 0; i < gPrinterDcCount; ++i) DeletePrinterDC(gPrinterDcCache[i].hdc);
        OurFree(gPrinterDcCache);
    }
    gPrinterDcCache = nullptr;
    gPrinterDcCount = 0;
}
