#include "foundation/instance.h"
#include "layout/layout.h"

// Least form until page positions are built: the last page of the table that
// starts at or before the line; header and footer lines get no hint page.
int GetPageOfLine(InstanceRecord* rec, int line, int hintPage) {
    if (!rec->pageTable || rec->pageCount <= 0) return 0;
    int page = 0;
    for (int p = 1; p < rec->pageCount; ++p)
        if (rec->pageTable[p].firstLine <= line) page = p;
    return page;
}
