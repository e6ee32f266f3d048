#include <cstring>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/memory.h"
#include "interchange/interchange.h"
#include "layout/layout.h"

// Slots of the paragraph-frame table.  Entry 0 is reserved; a frame no line
// and no framed picture refers to is free for reuse.
int GetParaFrameSlot(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->paraFrameTable) return -1;
    // While RTF is read its frames wait for their first lines: all of them stay used.
    if (!rec->rtfReading) {
        // A frame made without lines stays used until its page is laid out.
        for (int i = 1; i < rec->paraFrameCount; ++i)
            rec->paraFrameTable[i].inUse = rec->paraFrameTable[i].awaitingLayout ? 1 : 0;
        for (int line = 0; rec->lineTable && line < rec->totalLines; ++line) {
            const LineRecord* rl = rec->lineTable[line];
            if (rl && rl->paraFrame > 0 && rl->paraFrame < rec->paraFrameCount) rec->paraFrameTable[rl->paraFrame].inUse = 1;
        }
        for (int id = 0; rec->fontTable && id < rec->totalFonts; ++id) {
            const FontEntry& e = rec->fontTable[id];
            if (e.inUse && (e.style & CSTYLE_PICTURE) && e.frameType && e.frameIndex > 0 && e.frameIndex < rec->paraFrameCount)
                rec->paraFrameTable[e.frameIndex].inUse = 1;
        }
    }
    for (int i = 1; i < rec->paraFrameCount; ++i) {
        if (!rec->paraFrameTable[i].inUse) {
            memset(&rec->paraFrameTable[i], 0, sizeof(ParaFrame));
            return i;
        }
    }
    if (rec->paraFrameCount >= rec->maxParaFrames) {
        int capacity = rec->maxParaFrames + rec->maxParaFrames / 2;
        if (capacity <= rec->maxParaFrames) capacity = rec->maxParaFrames + 1;
        auto* table = static_cast<ParaFrame*>(OurAlloc(int(sizeof(ParaFrame)) * (capacity + 1)));
        if (!table) {
            ReportError(rec, MSG_OUT_OF_MEMORY, "GetParaFrameSlot");
            return -1;
        }
        memcpy(table, rec->paraFrameTable, sizeof(ParaFrame) * size_t(rec->paraFrameCount));
        OurFree(rec->paraFrameTable);
        rec->paraFrameTable = table;
        rec->paraFrameTableHandle = GlobalHandle(table);
        rec->maxParaFrames = capacity;
    }
    if (rec->paraFrameCount >= rec->maxParaFrames + 1) {
        ReportError(rec, MSG_PARA_FRAME_TABLE_FULL, "GetParaFrameSlot");
        return -1;
    }
    int id = rec->paraFrameCount++;
    memset(&rec->paraFrameTable[id], 0, sizeof(ParaFrame));
    return id;
}
