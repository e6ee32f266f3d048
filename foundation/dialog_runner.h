#pragma once

// Every modal dialog of the control runs through RunDialog: the dialog
// procedure gets the control's record and one initial value, animations
// stand still while it is open, and the focus and the caret come back
// afterwards.

#include <windows.h>

#include <cstddef>

struct InstanceRecord;

// The creation parameter of every modal dialog.
struct DialogInitParam {
    InstanceRecord* instance;  // null for the dialog-editor style dialog
    int value;                 // dialog-specific initial value, or the result the procedure leaves
};
static_assert(offsetof(DialogInitParam, instance) == 0 && offsetof(DialogInitParam, value) == 4,
              "DialogInitParam layout");

// The dialog's end code; -1 when the template cannot be run.
INT_PTR RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC procedure, int value);

// The dialog templates among the library's resources.
constexpr int DIALOG_TEMPLATE_COUNT = 38;
extern const char* const kDialogTemplates[DIALOG_TEMPLATE_COUNT];
