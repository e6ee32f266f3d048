#pragma once

// Test support: once ClearRecordedUndoSteps has run, every request that
// reaches SaveUndo (kind, range as given, and the ids it will save) is also
// listed here, so that callers can be checked without reading the ring.  A
// test instrument: nothing is listed unless the test instruments are on.  The
// list is read on the test's thread while no other thread edits.

#include <vector>

struct InstanceRecord;

struct RecordedUndoStep {
    char kind;
    int line1, col1, line2, col2;
    std::vector<int> ids;  // 'F': format ids of the range; 'P': paragraph id of each line
};

const std::vector<RecordedUndoStep>& RecordedUndoSteps();
// Empties the list and starts listing.
void ClearRecordedUndoSteps();
// Called by SaveUndo for each request it takes.
void NoteUndoRequest(InstanceRecord* rec, int line1, int col1, int line2, int col2, int kind);
