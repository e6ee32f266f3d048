#include <cstring>

#include "foundation/instance.h"
#include "layout/layout.h"

// Entry index of the text-frame table made ready.  Only the room the table was
// created with is used for now; frames of pages come with pagination.
int InitFrameSlot(InstanceRecord* rec, int index) {
    if (!rec->textFrameTable || index < 0 || index > rec->maxTextFrames) return 0;
    TextFrame& frame = rec->textFrameTable[index];
    memset(&frame, 0, sizeof frame);
    frame.lastLine = -1;
    frame.lastPainted = -1;
    return 1;
}
