#include "format/format.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "objects/objects.h"

// The animation itself (timers, frames) comes with the pictures; the chain
// records are what the font table keeps and releases.
int FreeAnimInfo(InstanceRecord* rec, int id) {
    FontEntry* entry = FontAt(rec, id);
    if (!entry || !entry->anim) return 1;
    if (entry->anim->timerId && rec->hWnd) KillTimer(rec->hWnd, UINT_PTR(entry->anim->timerId));
    MemFree(entry->anim);
    entry->anim = nullptr;
    return 1;
}

int IsAnimHead(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    if (!entry || !entry->inUse || !(entry->style & CSTYLE_PICTURE) || !entry->anim) return 0;
    return entry->anim->headPict == 0 || entry->anim->headPict == id ? 1 : 0;
}
