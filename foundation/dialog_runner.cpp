#include "foundation/call_log.h"
#include "foundation/dialog_runner.h"
#include "foundation/instance.h"

// Until the templates and their procedures are in the library no dialog can
// run: the end code is -1, which every caller takes as cancelled (also the
// list dialogs, for which 0 would be a chosen entry).
int RunDialog(InstanceRecord* rec, const char* templateName, DLGPROC dialogProcedure, int value) {
    NoteCall(__func__);
    return -1;
}
