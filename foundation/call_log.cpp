#include "foundation/call_log.h"

#include <cstring>

#include "foundation/process_lock.h"

std::atomic<bool> gTestInstruments{false};

void SetTestInstruments(bool on) { gTestInstruments.store(on, std::memory_order_relaxed); }

namespace {
// The log of every thread's calls, in the order they were noted: touched only
// under gCallLogLock.
ProcessLock gCallLogLock;
std::vector<const char*> gCalls;
}  // namespace

void RecordCall(const char* routine) {
    ProcessLockScope lock(gCallLogLock);
    // Dropping the older half keeps the log bounded without a copy per call.
    if (int(gCalls.size()) >= CALL_LOG_LIMIT) gCalls.erase(gCalls.begin(), gCalls.begin() + CALL_LOG_LIMIT / 2);
    gCalls.push_back(routine);
}

int CallCount(const char* routine) {
    ProcessLockScope lock(gCallLogLock);
    int count = 0;
    for (const char* call : gCalls)
        if (strcmp(call, routine) == 0) ++count;
    return count;
}

std::vector<std::string> CallLog() {
    ProcessLockScope lock(gCallLogLock);
    return std::vector<std::string>(gCalls.begin(), gCalls.end());
}

void ClearCallLog() {
    ProcessLockScope lock(gCallLogLock);
    gCalls.clear();
}
