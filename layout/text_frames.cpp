#include <cstring>

#include "foundation/instance.h"
#include "foundation/memory.h"
#include "layout/layout.h"

namespace {

void FreshFrame(const InstanceRecord* rec, TextFrame* frame) {
    memset(frame, 0, sizeof *frame);
    frame->width = frame->screenWidth = FRESH_FRAME_WIDTH;
    frame->height = frame->screenHeight = rec->textHeight;
    frame->bkColor = 0xFFFFFF;
}

}  // namespace

// The table only grows: by 20 entries, by 50 once it holds 100.  The block
// always has one entry more than the capacity.
int InitFrameSlot(InstanceRecord* rec, int index) {
    if (!rec->textFrameTable || index < 0) return 0;
    if (index >= rec->maxTextFrames) {
        int capacity = rec->maxTextFrames;
        while (index >= capacity) capacity += capacity >= 100 ? FRAME_GROW_LARGE : FRAME_GROW_SMALL;
        auto* grown = static_cast<TextFrame*>(OurAlloc((capacity + 1) * int(sizeof(TextFrame))));
        if (!grown) return 0;
        memcpy(grown, rec->textFrameTable, size_t(rec->maxTextFrames + 1) * sizeof(TextFrame));
        OurFree(rec->textFrameTable);
        rec->textFrameTable = grown;
        rec->textFrameTableHandle = GlobalHandle(grown);
        rec->maxTextFrames = capacity;
    }
    FreshFrame(rec, &rec->textFrameTable[index]);
    return 1;
}
