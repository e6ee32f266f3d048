#pragma once

// Sections and margins: the two parallel section tables, how the sections
// are found from the text, and the margins and page sizes that follow from
// them.  Data only: no platform header.

#include <cstddef>
#include <cstdint>

struct InstanceRecord;
struct PageInfo;

constexpr int SECTION_CAPACITY_AT_START = 100;
constexpr float TWIPS_PER_INCH = 1440.0f;
// What the margins must leave of the page.
constexpr float MIN_TEXT_WIDTH_INCHES = 1.0f;
constexpr float MIN_TEXT_HEIGHT_INCHES = 0.5f;
// The restart number is stored in 16 bits.
constexpr int MAX_FIRST_PAGE_NO = 32767;

// One section's properties; stored raw (68 bytes) in the native format, so
// the header distance sits unaligned after the 16-bit restart number.
#pragma pack(push, 1)
struct SectionRecord {
    int32_t inUse;
    float leftMargin;  // inches
    float rightMargin;
    float topMargin;
    float bottomMargin;
    int32_t columns;
    float columnSpace;  // inches
    int32_t firstLine;
    int32_t lastLine;  // the break line; the document's last line for section 0
    int32_t orient;
    uint32_t flags;
    int32_t balancePage;
    int32_t balanceHeight;
    int16_t firstPageNo;
    float hdrDist;  // inches
    float ftrDist;
    int16_t firstPageBin;  // 0 = automatic
    int16_t otherPageBin;
    char reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(SectionRecord) == 68, "SectionRecord is stored raw");
static_assert(offsetof(SectionRecord, columns) == 20 && offsetof(SectionRecord, firstLine) == 28 &&
                  offsetof(SectionRecord, orient) == 36 && offsetof(SectionRecord, flags) == 40 &&
                  offsetof(SectionRecord, firstPageNo) == 52 && offsetof(SectionRecord, hdrDist) == 54 &&
                  offsetof(SectionRecord, ftrDist) == 58 && offsetof(SectionRecord, firstPageBin) == 62 &&
                  offsetof(SectionRecord, otherPageBin) == 64 && offsetof(SectionRecord, reserved) == 66,
              "SectionRecord: the stored byte positions");

// SectionRecord::flags.
constexpr uint32_t SECT_NEW_PAGE = 0x1;
constexpr uint32_t SECT_RESTART_PAGENO = 0x2;

constexpr int ORIENT_PORTRAIT = 1;
constexpr int ORIENT_LANDSCAPE = 2;

// Beside each SectionRecord: its place in the document, its header and
// footer blocks (delimiter lines; first = -1 when there is none) and its page.
// Never stored: rebuilt from the text.
struct SectionLinks {
    int32_t prevSect;  // -1 for the first section of the document
    int32_t nextSect;  // -1 for the last
    int32_t hdrFirstLine;
    int32_t hdrLastLine;
    int32_t hdrHeight;  // layout units
    int32_t hdrTextHeight;
    int32_t ftrFirstLine;
    int32_t ftrLastLine;
    int32_t ftrHeight;
    int32_t ftrTextHeight;
    int32_t fpHdrFirstLine;
    int32_t fpHdrLastLine;
    int32_t fpHdrHeight;
    int32_t fpHdrTextHeight;
    int32_t fpFtrFirstLine;
    int32_t fpFtrLastLine;
    int32_t fpFtrHeight;
    int32_t fpFtrTextHeight;
    int32_t printOffsetX;  // printable-area offsets for the section's orientation
    int32_t printOffsetY;
    float pageHeight;  // inches, in the section's orientation
    float pageWidth;
};
static_assert(sizeof(SectionLinks) == 22 * 4, "SectionLinks: 22 words");

struct SectionsAndPages {
    SectionRecord* sectionTable;
    SectionLinks* sectionLinksTable;
    int sectionCount;  // records in use or reserved
    int sectionCapacity;
    int curSectionId;     // the record the RTF reader fills
    int sectionsChanged;  // breaks or section properties changed since the last recalculation
    PageInfo* pageTable;
    int pageCount;
    int maxPages;
    int firstDirtyLine;  // pagination is valid up to this line
    int repageModifyCount;
    int curPage;       // page shown or edited in page mode
    int inRepaginate;  // 1 while a repagination runs
    int repagDone;     // the last page laid out reached the end of the document
};

// Zeroes both records of the section and gives it the defaults of a new section.
int InitSection(InstanceRecord* rec, int section);
// The section holding the line: the first in-use section from 1 on whose
// range holds it, else 0 (always 0 outside word-wrap mode).
int GetLineSect(InstanceRecord* rec, int line);
// Rebuilds every section's line range, links and header/footer block ranges
// from the text; 1 when a line range changed.
int RecalcSections(InstanceRecord* rec);
// Lines were opened (delta > 0) or removed (delta < 0) after afterLine: the
// section and header/footer line numbers above it move by delta.
void AdjustSectLines(InstanceRecord* rec, int afterLine, int delta);
// Room for capacity records (< 0: a third more); 0 when memory runs out,
// with both tables as they were.
int GrowSectTables(InstanceRecord* rec, int capacity);
// Page size and printable offsets of each section by its orientation, and
// margins shrunk to leave the text room on the page.
int FitSectMargins(InstanceRecord* rec);
// The printer gives its device mode's orientation to the whole document when
// its resolutions differ: 1 when some section has another.
int SectOrientDiffers(InstanceRecord* rec);
