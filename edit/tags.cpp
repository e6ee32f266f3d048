#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

int FreeTag(InstanceRecord* rec, int id) {
    if (!rec->tagTable || id < 0 || id >= rec->tagCount) return 1;
    TagEntry& tag = rec->tagTable[id];
    if (!tag.inUse) return 1;
    MemFree(tag.name);
    MemFree(tag.extra);
    MemFree(tag.auxText);
    tag.name = tag.extra = tag.auxText = nullptr;
    tag.type = 0;
    tag.inUse = 0;
    return 1;
}

int RunBookmarkDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
