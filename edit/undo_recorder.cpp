/*
 * Keeps a bounded list of undo requests for tests to inspect. Nothing is recorded until
 * ClearRecordedUndoSteps has run once, which empties the list and starts it.
 */
#include "edit/undo_recorder.h"

#include <algorithm>
#include <atomic>

#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "foundation/instruments.h"
#include "foundation/process_lock.h"

namespace {
// A test instrument: listed only while the test instruments are on and a test
// has started the list; every thread's requests go in under gStepsLock.
ProcessLock gStepsLock;
std::vector<RecordedUndoStep> gSteps;
std::atomic<bool> gListing{false};
constexpr size_t STEPS_KEPT = 1000;
}  // namespace

// This is the live list, not a copy: later requests and clears change it.
const std::vector<RecordedUndoStep>& RecordedUndoSteps() { return gSteps; }

void ClearRecordedUndoSteps() {
    ProcessLockScope lock(gStepsLock);
    gSteps.clear();
    gListing = true;
}

void NoteUndoRequest(InstanceRecord* rec, int line1, int col1, int line2, int col2, int kind) {
    if (!TestInstrumentsOn() || !gListing.load(std::memory_order_relaxed)) return;
    RecordedUndoStep step{char(kind), line1, col1, line2, col2, {}};
    for (int line = std::max(line1, 0); line <= line2 && line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        // Paragraph steps keep one id per line and font steps one per character; other kinds keep
        // only the range.
        if (kind == UNDO_PARA) {
            step.ids.push_back(rl->para);
        } else if (kind == UNDO_FONT) {
            int from = line == line1 ? col1 : 0;
            // The end column is inclusive and cut to the line: 9 on a line of 5 becomes 4.
            int to = line == line2 ? std::min(col2, rl->len - 1) : rl->len - 1;
            for (int col = from; col <= to; ++col) step.ids.push_back(GetCharFormatId(rec, line, col));
        }
    }
    ProcessLockScope lock(gStepsLock);
    // At 1000 steps the oldest 500 go, so indexes into the list shift.
    if (gSteps.size() >= STEPS_KEPT) gSteps.erase(gSteps.begin(), gSteps.begin() + STEPS_KEPT / 2);
    gSteps.push_back(std::move(step));
}
