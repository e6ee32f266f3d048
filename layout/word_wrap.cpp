#include "format/hdrftr.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// Lines keep the cut they were given until the wrap itself is built; what the
// wrap does to every line it ends is kept: only delimiter lines keep a
// header/footer flag.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount) {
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
