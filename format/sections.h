#pragma once

// Sections and margins.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;
struct PageInfo;

// Lines were opened (delta > 0) or removed (delta < 0) after afterLine: the
// section and header/footer line numbers above it move by delta.
void AdjustSectLines(InstanceRecord* rec, int afterLine, int delta);

// Until the section table exists the call only notes what it was asked, most
// recent last, so that the line store's calls can be checked.
struct SectLineShift {
    int afterLine;
    int delta;
};
constexpr int SECT_LINE_SHIFT_LOG = 32;
int SectLineShiftCount();                  // entries in the log, at most SECT_LINE_SHIFT_LOG
SectLineShift SectLineShiftAt(int index);  // 0 = oldest kept
void ClearSectLineShifts();

// One section's properties; stored raw (68 bytes).
#pragma pack(push, 2)
struct SectionRecord {
    int inUse;
    float leftMargin;  // inches
    float rightMargin;
    float topMargin;
    float bottomMargin;
    int columns;
    float columnSpace;
    int firstLine;
    int lastLine;
    int orient;
    uint32_t flags;
    int balancePage;
    int balanceHeight;
    int16_t firstPageNo;
    float hdrDist;
    float ftrDist;
    int16_t firstPageBin;
    int16_t otherPageBin;
    char reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(SectionRecord) == 68, "SectionRecord is stored raw");
constexpr uint32_t SECT_NEW_PAGE = 0x1;
constexpr int ORIENT_PORTRAIT = 1;
constexpr int ORIENT_LANDSCAPE = 2;

// Beside each SectionRecord: its place in the document and its header and footer blocks.
struct SectionLinks {
    int prevSect;
    int nextSect;
    int hdrFirstLine;
    int hdrLastLine;
    int hdrHeight;
    int hdrTextHeight;
    int ftrFirstLine;
    int ftrLastLine;
    int ftrHeight;
    int ftrTextHeight;
    int fpHdrFirstLine;
    int fpHdrLastLine;
    int fpHdrHeight;
    int fpHdrTextHeight;
    int fpFtrFirstLine;
    int fpFtrLastLine;
    int fpFtrHeight;
    int fpFtrTextHeight;
    int printOffsetX;
    int printOffsetY;
    float pageHeight;
    float pageWidth;
};

struct SectionsAndPages {
    SectionRecord* sectionTable;
    SectionLinks* sectionLinksTable;
    int sectionCount;
    int sectionCapacity;
    int curSectionId;
    int sectionsChanged;
    PageInfo* pageTable;
    int pageCount;
    int maxPages;
    int firstDirtyLine;  // pagination is valid up to this line
    int repageModifyCount;
};

// Zeroes both records of the section and gives it the defaults of a new section.
int InitSection(InstanceRecord* rec, int section);

// The section holding a line.
int GetLineSect(InstanceRecord* rec, int line);
// Rebuilds the sections from the break lines; nonzero when something changed.
int RecalcSections(InstanceRecord* rec);
// columns <= 0 asks in "SectionParam".
extern "C" int WINAPI VyrSetSect(HWND window, int columns, int columnSpace, int newPage);
