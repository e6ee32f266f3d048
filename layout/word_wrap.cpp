#include <vector>

#include "format/hdrftr.h"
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
// requests are kept so that callers can be checked.  What the wrap does to
// every line it ends is kept: only delimiter lines keep a header/footer flag.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount) {
    NoteCall(__func__);
    if (gWrapRequests.size() >= WRAP_REQUESTS_KEPT) gWrapRequests.clear();
    gWrapRequests.push_back({firstLine, lineCount});
    if (!rec->wordWrap) return 1;
    int first = firstLine < 0 ? 0 : firstLine;
    for (int line = first; line < rec->totalLines && line - first < lineCount; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        int last = rl->len > 0 && rl->text ? static_cast<unsigned char>(rl->text[rl->len - 1]) : 0;
        SetHdrFtrDelimFlag(rec, line, last);
    }
    return 1;
}
