#include "format/dialog_seam.h"

#include "foundation/dialog_runner.h"

// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
FormatDialogHook gFormatDialogHook = nullptr;

int RunFormatDialog(InstanceRecord* rec, const char* templateName, DLGPROC procedure, int value) {
    if (gFormatDialogHook) return gFormatDialogHook(rec, templateName, value);
    return int(RunDialog(rec, templateName, procedure, value));
}
