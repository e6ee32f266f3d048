#pragma once

// Every modal dialog of the control runs through RunDialog.

#include <windows.h>

struct InstanceRecord;

// The creation parameter of every modal dialog.
struct DialogInitParam {
    InstanceRecord* instance;
    int value;
};

// The dialog's end code; -1 when the template cannot be run.
INT_PTR RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC dialogProcedure, int value);
