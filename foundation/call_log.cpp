#include "foundation/call_log.h"

#include <cstring>
#include <deque>

namespace {
std::deque<const char*> gCalls;
}  // namespace

void NoteCall(const char* routine) {
    if (gCalls.size() == CALL_LOG_LIMIT) gCalls.pop_front();
    gCalls.push_back(routine);
}

int CallCount(const char* routine) {
    int n = 0;
    for (const char* call : gCalls)
        if (strcmp(call, routine) == 0) ++n;
    return n;
}

std::vector<std::string> CallLog() { return {gCalls.begin(), gCalls.end()}; }

void ClearCallLog() { gCalls.clear(); }
