#include "format/sections.h"

#include <cstring>

#include "format/font_table.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

namespace {
SectLineShift gShifts[SECT_LINE_SHIFT_LOG];
int gShiftCount = 0;
}  // namespace

void AdjustSectLines(InstanceRecord*, int afterLine, int delta) {
    if (gShiftCount == SECT_LINE_SHIFT_LOG) {
        for (int i = 1; i < SECT_LINE_SHIFT_LOG; ++i) gShifts[i - 1] = gShifts[i];
        --gShiftCount;
    }
    gShifts[gShiftCount++] = {afterLine, delta};
}

int SectLineShiftCount() { return gShiftCount; }

SectLineShift SectLineShiftAt(int index) {
    if (index < 0 || index >= gShiftCount) return {0, 0};
    return gShifts[index];
}

void ClearSectLineShifts() { gShiftCount = 0; }

int InitSection(InstanceRecord* rec, int section) {
    SectionRecord& s = rec->sectionTable[section];
    SectionLinks& links = rec->sectionLinksTable[section];
    memset(&s, 0, sizeof s);
    memset(&links, 0, sizeof links);
    s.inUse = 1;
    s.leftMargin = 1.25f;
    s.rightMargin = 1.25f;
    s.topMargin = 1.0f;
    s.bottomMargin = 1.0f;
    s.columns = 1;
    s.columnSpace = 0.5f;
    s.firstLine = 0;
    s.lastLine = rec->totalLines - 1;
    s.orient = rec->orientation;
    s.flags = SECT_NEW_PAGE;
    s.firstPageNo = 1;
    s.hdrDist = 0.5f;
    s.ftrDist = 0.5f;
    links.prevSect = -1;
    links.nextSect = -1;
    links.hdrFirstLine = links.hdrLastLine = -1;
    links.ftrFirstLine = links.ftrLastLine = -1;
    links.fpHdrFirstLine = links.fpHdrLastLine = -1;
    links.fpFtrFirstLine = links.fpFtrLastLine = -1;
    links.pageHeight = rec->pageHeight;
    links.pageWidth = rec->pageWidth;
    return 1;
}

// Until the section table is rebuilt from the break lines every line lies
// in section 0 and nothing changes.
int GetLineSect(InstanceRecord* rec, int line) { return 0; }

int RecalcSections(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->sectionsChanged = 0;
    return 0;
}

extern "C" int WINAPI VyrSetSect(HWND window, int columns, int columnSpace, int newPage) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
