#pragma once

// The one routine that runs the control's modal dialogs.

#include <windows.h>

struct InstanceRecord;

// The creation parameter of every modal dialog.
struct DialogInitParam {
    InstanceRecord* instance;
    int value;
};

// Runs the template modally, owned by the control; the dialog's end code.
int RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC dialogProcedure, int value);
