#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "format/sections.h"
#include "layout/layout.h"
#include "tables/tables.h"

// Until pages are laid out, repagination only makes the pagination count as
// current: valid up to the last line and for the present modification count.
int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final) {
    NoteCall(__func__);
    // The page layout reads the row and cell records: they follow the text first.
    if (rec->printView) {
        RepairTables(rec);
        RecalcSections(rec);
        FitSectMargins(rec);
    }
    bool stale = rec->firstDirtyLine != rec->totalLines || rec->repageModifyCount != rec->modifyCount;
    rec->firstDirtyLine = rec->totalLines;
    rec->repageModifyCount = rec->modifyCount;
    return stale ? 1 : 0;
}
