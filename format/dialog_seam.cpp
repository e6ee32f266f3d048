#include "format/dialog_seam.h"

#include "foundation/dialog_runner.h"

FormatDialogHook gFormatDialogHook = nullptr;

int RunFormatDialog(InstanceRecord* rec, const char* templateName, DLGPROC procedure, int value) {
    if (gFormatDialogHook) return gFormatDialogHook(rec, templateName, value);
    return int(RunDialog(rec, templateName, procedure, value));
}
