/*
 * Puts repageModifyCount one behind modifyCount, so a background Repaginate run sees a stale
 * table, and posts the wake-up message.
 */
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

int RequestRepaginate(InstanceRecord* rec, int fromStart) {
    NoteCall(__func__);
    rec->repageModifyCount = rec->modifyCount - 1;
    if (fromStart) rec->firstDirtyLine = 0;
    if (rec->hWnd) PostMessageA(rec->hWnd, WM_USER + 10, 0, 0);  // the wake-up of the after-message work
    return 1;
}
