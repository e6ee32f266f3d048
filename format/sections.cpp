#include "format/sections.h"

#include <cstring>
#include <initializer_list>

#include "format/hdrftr.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {

bool HaveTables(const InstanceRecord* rec) {
    return rec && rec->sectionTable && rec->sectionLinksTable && rec->sectionCount > 0;
}

// The four block kinds in the order of their SectionLinks ranges.
constexpr uint32_t BLOCK_FLAGS[4] = {LFLAG_HEADER, LFLAG_FOOTER, LFLAG_FIRST_HEADER, LFLAG_FIRST_FOOTER};

// First and last delimiter line of each kind since the last section break.
struct BlockNotes {
    int first[4];
    int last[4];
    BlockNotes() { Reset(); }
    void Reset() {
        for (int k = 0; k < 4; ++k) first[k] = last[k] = -1;
    }
    void Note(uint32_t lineFlags, int line) {
        for (int k = 0; k < 4; ++k) {
            if (!(lineFlags & BLOCK_FLAGS[k])) continue;
            if (first[k] < 0) first[k] = line;
            last[k] = line;
        }
    }
    void Store(SectionLinks& links) const {
        links.hdrFirstLine = first[0];
        links.hdrLastLine = last[0];
        links.ftrFirstLine = first[1];
        links.ftrLastLine = last[1];
        links.fpHdrFirstLine = first[2];
        links.fpHdrLastLine = last[2];
        links.fpFtrFirstLine = first[3];
        links.fpFtrLastLine = last[3];
    }
};

// Section t runs from firstLine to lastLine and follows section prev (-1 for
// the first).  Returns whether its first or last line changed.
bool PlaceSection(InstanceRecord* rec, int t, int prev, int firstLine, int lastLine, const BlockNotes& notes,
                  bool* firstChanged) {
    SectionRecord& s = rec->sectionTable[t];
    SectionLinks& links = rec->sectionLinksTable[t];
    *firstChanged = s.firstLine != firstLine;
    bool changed = *firstChanged || s.lastLine != lastLine;
    s.inUse = 1;
    s.firstLine = firstLine;
    s.lastLine = lastLine;
    // A change of orientation can only happen at a page start.
    if (prev >= 0 && rec->sectionTable[prev].orient != s.orient) s.flags |= SECT_NEW_PAGE;
    links.prevSect = prev;
    links.nextSect = -1;
    if (prev >= 0) rec->sectionLinksTable[prev].nextSect = t;
    notes.Store(links);
    return changed;
}

// A line number above afterLine moves; "none" (-1) never does, and a number
// in a removed range stops at 0 rather than naming no line at all.
void Shift(int32_t& line, int afterLine, int delta) {
    if (line < 0 || line <= afterLine) return;
    line += delta;
    if (line < 0) line = 0;
}

float NotNegative(float inches) { return inches >= 0.0f ? inches : 0.0f; }  // NaN too

// The pair of margins across one page dimension leaves room inches of text.
void FitPair(float& first, float& second, float room) {
    first = NotNegative(first);
    second = NotNegative(second);
    if (first + second <= room) return;
    second = room - first;
    if (second < 0.0f) {
        first = NotNegative(room);
        second = 0.0f;
    }
}

}  // namespace

int InitSection(InstanceRecord* rec, int section) {
    if (!rec || !rec->sectionTable || !rec->sectionLinksTable || section < 0 || section > rec->sectionCapacity)
        return 0;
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

int GetLineSect(InstanceRecord* rec, int line) {
    if (!rec || !rec->wordWrap || !HaveTables(rec)) return 0;
    for (int i = 1; i < rec->sectionCount; ++i) {
        const SectionRecord& s = rec->sectionTable[i];
        if (s.inUse && line >= s.firstLine && line <= s.lastLine) return i;
    }
    return 0;
}

int RecalcSections(InstanceRecord* rec) {
    if (!rec || !rec->wordWrap || !HaveTables(rec)) return 0;
    int count = rec->sectionCount;
    for (int i = 0; i < count; ++i) rec->sectionTable[i].inUse = 0;

    // A break line ends a section only when it names a record of the table
    // that no earlier break line named (placing a section marks it in use): a
    // stray or repeated id would index past the table or link a section to
    // itself.
    bool changed = false;
    bool firstChanged = false;
    int prev = -1;
    int start = 0;
    BlockNotes notes;
    for (int line = 0; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        notes.Note(rl->flags, line);
        if (!rl->info || !(rl->info->flags & LINFO_SECTION_BREAK)) continue;
        int t = rl->info->sectIndex;
        if (t < 1 || t >= count || rec->sectionTable[t].inUse) continue;
        changed |= PlaceSection(rec, t, prev, start, line, notes, &firstChanged);
        prev = t;
        start = line + 1;
        notes.Reset();
    }
    // Section 0 takes the rest; its last line follows the document's length.
    PlaceSection(rec, 0, prev, start, rec->totalLines - 1, notes, &firstChanged);
    changed |= firstChanged;

    FitSectMargins(rec);
    rec->sectionsChanged = 0;
    return changed ? 1 : 0;
}

void AdjustSectLines(InstanceRecord* rec, int afterLine, int delta) {
    if (!HaveTables(rec) || delta == 0) return;
    for (int i = 0; i < rec->sectionCount; ++i) {
        SectionRecord& s = rec->sectionTable[i];
        if (!s.inUse) continue;
        SectionLinks& links = rec->sectionLinksTable[i];
        for (int32_t* line : {&s.firstLine, &s.lastLine, &links.hdrFirstLine, &links.hdrLastLine, &links.ftrFirstLine,
                              &links.ftrLastLine, &links.fpHdrFirstLine, &links.fpHdrLastLine, &links.fpFtrFirstLine,
                              &links.fpFtrLastLine})
            Shift(*line, afterLine, delta);
    }
    rec->sectionTable[0].lastLine = rec->totalLines - 1;
    rec->sectionsChanged = 1;
}

int GrowSectTables(InstanceRecord* rec, int capacity) {
    if (!rec || !rec->sectionTable || !rec->sectionLinksTable) return 0;
    int present = rec->sectionCapacity;
    int wanted = capacity < 0 ? present + present / 3 : capacity;
    if (wanted <= present) return 1;  // the room is there already: the tables never shrink

    // Both tables grow or neither: the links of a record must exist beside it.
    void* records = rec->sectionTable;
    int recordCapacity = present;
    if (!GrowTableArray(int(sizeof(SectionRecord)), &records, &recordCapacity, wanted, -1)) return 0;
    void* links = rec->sectionLinksTable;
    int linkCapacity = present;
    if (!GrowTableArray(int(sizeof(SectionLinks)), &links, &linkCapacity, wanted, -1)) {
        // The record table is larger now but holds the same records.
        rec->sectionTable = static_cast<SectionRecord*>(records);
        return 0;
    }
    rec->sectionTable = static_cast<SectionRecord*>(records);
    rec->sectionLinksTable = static_cast<SectionLinks*>(links);
    memset(rec->sectionTable + present + 1, 0, sizeof(SectionRecord) * (wanted - present));
    memset(rec->sectionLinksTable + present + 1, 0, sizeof(SectionLinks) * (wanted - present));
    rec->sectionCapacity = wanted;
    return 1;
}

int FitSectMargins(InstanceRecord* rec) {
    if (!HaveTables(rec)) return 1;
    bool fromPrinter = (rec->paintState & PSTATE_PAGE_FROM_PRINTER) != 0;
    bool merging = (rec->paintState & PSTATE_MERGE_PRINTING) != 0;
    for (int i = 0; i < rec->sectionCount; ++i) {
        SectionRecord& s = rec->sectionTable[i];
        SectionLinks& links = rec->sectionLinksTable[i];
        bool landscape = s.orient == ORIENT_LANDSCAPE && !fromPrinter;
        links.pageWidth = landscape ? rec->pageHeight : rec->pageWidth;
        links.pageHeight = landscape ? rec->pageWidth : rec->pageHeight;
        links.printOffsetX = rec->printOffsets[landscape ? 2 : 0];
        links.printOffsetY = rec->printOffsets[landscape ? 3 : 1];
        if (merging) continue;
        FitPair(s.leftMargin, s.rightMargin, links.pageWidth - MIN_TEXT_WIDTH_INCHES);
        FitPair(s.topMargin, s.bottomMargin, links.pageHeight - MIN_TEXT_HEIGHT_INCHES);
    }
    return 1;
}

int SectOrientDiffers(InstanceRecord* rec) {
    if (!HaveTables(rec) || !rec->devMode || !rec->printerAspectDiffers) return 0;
    for (int i = 0; i < rec->sectionCount; ++i)
        if (rec->sectionTable[i].orient != rec->devMode->dmOrientation) return 1;
    return 0;
}
