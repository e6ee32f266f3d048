// Cell widths computed from the content, as for tables from HTML pages, and
// the line index of cells that the table operations use.

#include <algorithm>
#include <climits>
#include <vector>

#include "display/display.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "tables/table_lines.h"
#include "tables/tables.h"

using namespace tables;

int IndexCellLines(InstanceRecord* rec) {
    if (!rec->cellTable) return 1;
    for (int i = 0; i < rec->cellCount; ++i) {
        CellRecord& c = rec->cellTable[i];
        if (c.inUse) c.firstLine = c.lastLine = -1;
    }
    for (int line = 0; line < rec->totalLines; ++line) {
        if (IsRowEndLine(rec, line)) continue;
        CellRecord& c = rec->cellTable[LineCell(rec, line)];
        if (c.firstLine == -1) c.firstLine = line;
        c.lastLine = line;
    }
    return 1;
}
