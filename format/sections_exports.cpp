// The exported section functions: margins, columns, orientation, and where
// the sections lie.

#include <cmath>

#include "display/display.h"
#include "format/sections.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "print/print.h"
#include "ui/ui.h"

namespace {

// Negative section arguments are selectors, not indexes: -2 picks the section of the caret line,
// -1 the whole table. VyrGetMarginEx knows only the first, so -1 fails its range check there.
constexpr int SECTION_CARET = -2;
constexpr int SECTION_ALL = -1;

float TwipsToInches(int twips) { return float(twips) / TWIPS_PER_INCH; }

// To the nearest twip, so that a value set in twips reads back unchanged.
int InchesToTwips(float inches) { return int(std::lround(double(inches) * double(TWIPS_PER_INCH))); }

// A negative value leaves the field alone, so one call can change a single margin; 0 is a real
// value and is stored. 1800 twips become 1.25 inches.
void SetIfGiven(float& field, int twips) {
    if (twips >= 0) field = TwipsToInches(twips);
}

// A null pointer skips the value, so a caller can ask for just the ones it needs.
void PutIfAsked(int* out, float inches) {
    if (out) *out = InchesToTwips(inches);
}

// Searches the line ranges as last recalculated, so a caller that needs them fresh runs
// RecalcSections first. Falls back to section 0.
int CaretSection(InstanceRecord* rec) { return GetLineSect(rec, rec->curLine); }

// Leaves the two counts unequal: with modifyCount at 8, repageModifyCount becomes 7.
void MarkPaginationStale(InstanceRecord* rec) { rec->repageModifyCount = rec->modifyCount - 1; }

}  // namespace

extern "C" int WINAPI VyrSetMarginEx(HWND window, int section, int left, int right, int top, int bottom, int hdrDist,
                                     int ftrDist, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        int first = section;
        int last = section;
        if (section == SECTION_CARET) {
            // This section is found by line range, so the ranges are rebuilt from the text first.
            // The other two cases index the table directly and need no ranges.
            RecalcSections(rec);
            first = last = CaretSection(rec);
        } else if (section == SECTION_ALL) {
            first = 0;
            last = rec->sectionCount - 1;
        } else if (section < 0 || section >= rec->sectionCount) {
            return 0;
        }
        for (int i = first; i <= last; ++i) {
            SectionRecord& s = rec->sectionTable[i];
            SetIfGiven(s.leftMargin, left);
            SetIfGiven(s.rightMargin, right);
            SetIfGiven(s.topMargin, top);
            SetIfGiven(s.bottomMargin, bottom);
            SetIfGiven(s.hdrDist, hdrDist);
            SetIfGiven(s.ftrDist, ftrDist);
        }
        // Fitted to the page at the next recalculation, not here.
        ++rec->modifyCount;
        if (repaint) PaintWindow(rec);
        return 1;
    });
}

extern "C" int WINAPI VyrSetMargin(HWND window, int left, int right, int top, int bottom, int repaint) {
    // The two -1 values keep the header and footer distances as they are.
    return VyrSetMarginEx(window, SECTION_CARET, left, right, top, bottom, -1, -1, repaint);
}

extern "C" int WINAPI VyrGetMarginEx(HWND window, int section, int* left, int* right, int* top, int* bottom,
                                     int* hdrDist, int* ftrDist) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        if (section == SECTION_CARET) section = CaretSection(rec);
        // Tested after the caret selector has been replaced by a real index; before that, -2 would
        // be refused here.
        if (section < 0 || section >= rec->sectionCount) return 0;
        const SectionRecord& s = rec->sectionTable[section];
        PutIfAsked(left, s.leftMargin);
        PutIfAsked(right, s.rightMargin);
        PutIfAsked(top, s.topMargin);
        PutIfAsked(bottom, s.bottomMargin);
        PutIfAsked(hdrDist, s.hdrDist);
        PutIfAsked(ftrDist, s.ftrDist);
        return 1;
    });
}

// A page counts as part of the section that holds its first line, even when another section starts
// further down. A page number out of range gives 0 too.
extern "C" int WINAPI VyrGetPageSect(HWND window, int page) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || !rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
        return GetLineSect(rec, rec->pageTable[page].firstLine);
    });
}

extern "C" int WINAPI VyrSetSectOrient(HWND window, int orient, int repaint) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || (orient != ORIENT_PORTRAIT && orient != ORIENT_LANDSCAPE)) return 0;
        // Comes before the section is changed because SectOrientDiffers below compares the
        // sections with dmOrientation.
        if (rec->printerAspectDiffers && rec->devMode && rec->devMode->dmOrientation != orient)
            SetPrinterOrient(rec, orient, 0);
        rec->sectionTable[CaretSection(rec)].orient = orient;
        // Such a printer gives the whole document one orientation.
        if (SectOrientDiffers(rec)) {
            // With the device mode at landscape and only section 1 just turned, section 0 still
            // differs, so every section takes the new value.
            for (int i = 0; i < rec->sectionCount; ++i) rec->sectionTable[i].orient = orient;
        }
        // Landscape swaps the page's width and height, so margins that fitted before may not now.
        // On an 8.5 by 11 inch page, top and bottom together may then take 8 inches instead of
        // 10.5.
        FitSectMargins(rec);
        if (!repaint) return 1;
        if (rec->printView) {
            Repaginate(rec, 0, 0, 0, 1);
            ++rec->modifyCount;
            MarkPaginationStale(rec);
            rec->firstDirtyLine = 0;
        }
        PaintWindow(rec);
        return 1;
    });
}

extern "C" int WINAPI VyrSetSectEx(HWND window, int columns, int columnSpace, int newPage, int restartPageNo) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        int section;
        if (columns <= 0) {
            // Without a column count the dialog asks for the settings and the other arguments go
            // unread. Cancelling still returns 1, with no change counted.
            if (RunDialog(rec, "SectionParam", SectionParam, 0) != IDOK) return 1;
            section = CaretSection(rec);
        } else {
            RecalcSections(rec);
            section = CaretSection(rec);
            SectionRecord& s = rec->sectionTable[section];
            s.columns = columns;
            s.columnSpace = TwipsToInches(columnSpace);
            // A cleared flag may be set again below, when the previous section has another
            // orientation.
            if (newPage)
                s.flags |= SECT_NEW_PAGE;
            else
                s.flags &= ~SECT_NEW_PAGE;
            if (restartPageNo > 0) {
                s.flags |= SECT_RESTART_PAGENO;
                // Stored in 16 bits: a larger number is held at the largest one.
                s.firstPageNo = int16_t(restartPageNo < MAX_FIRST_PAGE_NO ? restartPageNo : MAX_FIRST_PAGE_NO);
            } else {
                // firstPageNo keeps its old number; VyrGetSectInfo reports 0 while this flag is
                // clear.
                s.flags &= ~SECT_RESTART_PAGENO;
            }
        }

        SectionRecord& s = rec->sectionTable[section];
        ++rec->modifyCount;
        MarkPaginationStale(rec);
        // The previous section in the text, not in the table: with one break naming record 1,
        // section 0 follows section 1.
        int prev = rec->sectionLinksTable[section].prevSect;
        if (prev >= 0 && prev < rec->sectionCount && rec->sectionTable[prev].orient != s.orient)
            s.flags |= SECT_NEW_PAGE;
        FitSectMargins(rec);
        // Must come after RecalcSections, which clears it.
        rec->sectionsChanged = 1;
        if (!rec->printView) return 1;

        PaintWindow(rec);
        // Pagination becomes doubtful from the line before the section: a first line of 20 gives
        // 19. The mark is only ever lowered, so an earlier dirty line stands.
        int before = s.firstLine - 1 > 0 ? s.firstLine - 1 : 0;
        if (rec->firstDirtyLine > before) rec->firstDirtyLine = before;
        // The after-message work repaginates once the wake-up arrives.
        if (rec->hWnd) PostMessageA(rec->hWnd, WM_CTL_WAKEUP, 0, 0);
        return 1;
    });
}

extern "C" int WINAPI VyrSetSect(HWND window, int columns, int columnSpace, int newPage) {
    // The 0 also switches off a page number restart set earlier.
    return VyrSetSectEx(window, columns, columnSpace, newPage, 0);
}

extern "C" int WINAPI VyrGetSectInfo(HWND window, int* columns, int* columnSpace, int* newPage, int* restartPageNo) {
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        RecalcSections(rec);
        const SectionRecord& s = rec->sectionTable[CaretSection(rec)];
        if (columns) *columns = s.columns;
        PutIfAsked(columnSpace, s.columnSpace);
        if (newPage) *newPage = (s.flags & SECT_NEW_PAGE) ? 1 : 0;
        // The 0 can be handed back to VyrSetSectEx, where it means no restart.
        if (restartPageNo) *restartPageNo = (s.flags & SECT_RESTART_PAGENO) ? s.firstPageNo : 0;
        return 1;
    });
}

// Turns a table index into a position in the text by counting the sections before it. Breaks
// naming records 2 and then 1 give the order 2, 1, 0, so section 0 answers 2 and section 2 answers
// 0. Failure is -1 because 0 is a valid position.
extern "C" int WINAPI VyrGetSeqSect(HWND window, int section) {
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || section < 0 || section >= rec->sectionCount) return -1;
        RecalcSections(rec);
        // Links that loop (records not rebuilt from the text) must not hang the
        // control: no chain is longer than the table.
        int steps = 0;
        // The body checks the index before the loop's step uses it to read the next link.
        for (int at = rec->sectionLinksTable[section].prevSect; at != -1; at = rec->sectionLinksTable[at].prevSect) {
            if (at < 0 || at >= rec->sectionCount || ++steps > rec->sectionCount) return -1;
        }
        return steps;
    });
}
