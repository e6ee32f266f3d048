#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "print/print.h"

// A printer named by the host is taken in with the print dialogs; the
// re-read of the default printer, which the system's change messages need,
// is the one of creation.
extern "C" int WINAPI VyrSetPrinter(HWND window, LPCSTR device, LPCSTR driver, LPCSTR port, const DEVMODEA* devMode) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (device || driver || port || devMode) return 1;
    OurFree(rec->devMode);
    rec->devMode = nullptr;
    rec->devModeHandle = nullptr;
    InitPrinterSetup(rec);
    if (rec->hdcPrinter) OpenCurPrinter(rec, rec->printerDcOwned);
    return 1;
}

extern "C" int WINAPI VyrPrint(HWND window, int firstPage, int lastPage, int copies, int flags, int dialog) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

int RunPageSetupDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

extern "C" int WINAPI VyrPrintOptions(HWND window) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

// The preview itself is drawn by the printing part; entering and leaving it
// flips the state every other part reads.
extern "C" int WINAPI VyrPrintPreviewMode(HWND window, int showBar) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->printPreview = !rec->printPreview;
    return 1;
}
