#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Until pages are laid out the document is one page starting at line 0, and
// repagination only makes the pagination count as current.
int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    bool stale = rec->firstDirtyLine < rec->totalLines || rec->repageModifyCount != rec->modifyCount;
    rec->firstDirtyLine = rec->totalLines;
    rec->repageModifyCount = rec->modifyCount;
    if (final) PaintWindow(rec);
    return stale ? 1 : 0;
}
