#include <vector>

#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"

namespace {
std::vector<WrapRequest> gWrapRequests;
constexpr size_t WRAP_REQUESTS_KEPT = 1000;
}  // namespace

const WrapRequest* WordWrapRequests(int* count) {
    *count = int(gWrapRequests.size());
    return gWrapRequests.data();
}

void ClearWordWrapRequests() { gWrapRequests.clear(); }

// Lines keep the cut they were given until the wrap itself is built; the
// requests are kept so that callers can be checked.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount) {
    NoteCall(__func__);
    if (gWrapRequests.size() >= WRAP_REQUESTS_KEPT) gWrapRequests.clear();
    gWrapRequests.push_back({firstLine, lineCount});
    return 1;
}
