#pragma once

// Until the undo ring keeps steps, SaveUndo records each request here: its
// kind, its range and the ids it would save.  The ring itself stays empty.

#include <vector>

struct RecordedUndoStep {
    char kind;
    int line1, col1, line2, col2;
    std::vector<int> ids;  // 'F': format ids of the range; 'P': paragraph id of each line
};

const std::vector<RecordedUndoStep>& RecordedUndoSteps();
void ClearRecordedUndoSteps();
