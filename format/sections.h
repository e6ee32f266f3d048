#pragma once

// Sections and margins.

struct InstanceRecord;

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
