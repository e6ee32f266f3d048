#include "foundation/call_log.h"

#include <cstring>

namespace {
std::vector<const char*> gCalls;
}

void NoteCall(const char* routine) {
    // Dropping the older half keeps the log bounded without a copy per call.
    if (int(gCalls.size()) >= CALL_LOG_LIMIT) gCalls.erase(gCalls.begin(), gCalls.begin() + CALL_LOG_LIMIT / 2);
    gCalls.push_back(routine);
}

int CallCount(const char* routine) {
    int count = 0;
    for (const char* call : gCalls)
        if (strcmp(call, routine) == 0) ++count;
    return count;
}

std::vector<std::string> CallLog() { return std::vector<std::string>(gCalls.begin(), gCalls.end()); }

void ClearCallLog() { gCalls.clear(); }
