#include "foundation/dialog_runner.h"

#include "display/display.h"
#include "foundation/globals.h"
#include "foundation/instance.h"

INT_PTR RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC dialogProcedure, int value) {
    DialogInitParam param = {rec, value};
    rec->modalDialogOpen = 1;
    INT_PTR result = DialogBoxParamA(gModuleInstance, templateName, rec->hWnd, dialogProcedure,
                                     reinterpret_cast<LPARAM>(&param));
    rec->modalDialogOpen = 0;
    if (rec->hWnd) SetFocus(rec->hWnd);
    UpdateCaret(rec);
    return result;
}
