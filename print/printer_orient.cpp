#include "foundation/instance.h"
#include "print/print.h"

namespace {
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
PrinterReopen gReopen = nullptr;
}  // namespace

PrinterReopen SetPrinterReopen(PrinterReopen reopen) {
    PrinterReopen previous = gReopen;
    gReopen = reopen;
    return previous;
}

int SetPrinterOrient(InstanceRecord* rec, int orientation, int ownDC) {
    if (rec->printerSelected && rec->devMode) rec->devMode->dmOrientation = short(orientation);
    return gReopen ? gReopen(rec, ownDC) : OpenCurPrinter(rec, ownDC);
}
