#pragma once

// The formatting dialogs all run through here.  A test may put a hook in
// place that answers instead of the dialog, filling the exchange fields
// (dlgValue1.., dlgFontFace, dlgPointSize, boxFlagsSet/Clear, gScratchText) as
// the dialog would and returning its end code.

#include <windows.h>

struct InstanceRecord;

typedef int (*FormatDialogHook)(InstanceRecord* rec, const char* templateName, int value);
extern FormatDialogHook gFormatDialogHook;

// The end code of the dialog: for the OK/Cancel dialogs 1 or 0 (or -1 when it
// could not run), for the list dialogs the chosen index or -1.
int RunFormatDialog(InstanceRecord* rec, const char* templateName, DLGPROC procedure, int value);
