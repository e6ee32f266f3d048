#include "foundation/instance.h"
#include "layout/layout.h"

// Least forms until paragraph frames are laid out beside the text: no band
// blocks a line and no line skips below a frame, unless a band and a skip
// were given to a range of lines.

namespace {

struct FlowStandIn {
    int firstLine = 0;
    int lastLine = -1;
    int bandLeft = 0;
    int bandWidth = 0;
    int frameSkip = 0;
};

// Set by a test before its controls work, read-only while they run.
FlowStandIn gFlow;

bool Covered(int line) { return line >= gFlow.firstLine && line <= gFlow.lastLine; }

}  // namespace

void SetFlowStandIn(int firstLine, int lastLine, int bandLeft, int bandWidth, int frameSkip) {
    gFlow = {firstLine, lastLine, bandLeft, bandWidth, frameSkip};
}

int GetLineFlowExclusion(InstanceRecord* rec, int line, int* bandLeft, int* bandWidth) {
    *bandLeft = Covered(line) ? gFlow.bandLeft : 0;
    *bandWidth = Covered(line) ? gFlow.bandWidth : 0;
    return 1;
}

int GetLineFrameSkip(InstanceRecord* rec, int line) { return Covered(line) ? gFlow.frameSkip : 0; }
