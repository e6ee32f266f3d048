#pragma once

// Routines that stand in for work of other parts of the control until that
// work exists note each call here, so that a test can tell which of them ran
// and in which order.  The log keeps the most recent calls only.  It is a test
// instrument: it records nothing unless the test instruments are on
// (foundation/instruments.h).

#include <string>
#include <vector>

#include "foundation/instruments.h"

constexpr int CALL_LOG_LIMIT = 4096;

// routine must be a string that lives for the process (a literal or __func__).
void RecordCall(const char* routine);
inline void NoteCall(const char* routine) {
    if (TestInstrumentsOn()) RecordCall(routine);
}
int CallCount(const char* routine);
// The calls noted since the last ClearCallLog, oldest first.
std::vector<std::string> CallLog();
void ClearCallLog();
