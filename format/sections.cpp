#include "format/sections.h"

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
