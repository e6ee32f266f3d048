/*
 * Runs a modal dialog on behalf of a control and restores its dialog state, focus and caret
 * afterwards. Messages handled meanwhile can close the control, so the record is touched again
 * only after the guard has confirmed that it still exists.
 */
#include "foundation/dialog_runner.h"

#include "display/display.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"

const char* const kDialogTemplates[DIALOG_TEMPLATE_COUNT] = {
    "BookmarkParam",    "CellBorderParam",  "CellColorParam",     "CellShadingParam",  "CellVertAlignParam",
    "RowHeightParam",   "RowPositionParam", "CellWidthFlagParam", "CharSpaceParam",    "FontParam",
    "ClearTabParam",    "SetTabParam",      "DeleteCellsParam",   "DrawObjectParam",   "ObjectAttribParam",
    "ObjectPosParam",   "EditPictureParam", "InsertObjectParam",  "PasteSpecialParam", "EditStyleParam",
    "SelectStyleParam", "FootnoteParam",    "JumpParam",          "ReplaceParam",      "SearchParam",
    "PageParam",        "RangeParam",       "ParaBoxParam",       "ParaSpaceParam",    "SectionParam",
    "TableParam",       "ZoomParam",        "CtlDlgParam",        "PrintAbortParam",   "PrintPreview",
    "ToolBarParam",     "FILEPARAM",        "UNDOPARAM"};

// A dialog procedure may open a further dialog: the animations stay still
// until the outermost one has ended.
INT_PTR RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC procedure, int value) {
    DialogInitParam param = {rec, value};
    HWND window = rec->hWnd;
    ++rec->modalDialogDepth;
    rec->modalDialogOpen = 1;
    // Has to exist before the dialog starts, since the record may be released while it is open.
    RecordGuard guard(rec);
    INT_PTR result = DialogBoxParamA(gModuleInstance, templateName, window, procedure, LPARAM(&param));
    if (!guard.alive()) return result;
    if (rec->modalDialogDepth > 0) --rec->modalDialogDepth;
    // With a dialog opened from a dialog, the inner end takes the depth from 2 to 1 and the mark
    // stays; the outer end clears it.
    rec->modalDialogOpen = rec->modalDialogDepth > 0;
    SetFocus(window);
    // SetFocus sends messages before it returns, and their handlers may close the control, so the
    // guard is asked again.
    if (guard.alive()) UpdateCaret(rec);
    return result;
}
