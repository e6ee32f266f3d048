#include <cstring>

#include "display/display.h"
#include "foundation/instance.h"

// Slots from dragObjectCount on were never written: only those below it are
// searched, and the next one is taken when none is free.
int AllocDragObject(InstanceRecord* rec) {
    if (!rec->dragObjectTable) return -1;
    int i = 0;
    while (i < rec->dragObjectCount && i < rec->maxDragObjects && rec->dragObjectTable[i].inUse) ++i;
    if (i >= rec->maxDragObjects) return -1;
    memset(&rec->dragObjectTable[i], 0, sizeof rec->dragObjectTable[i]);
    if (i >= rec->dragObjectCount) rec->dragObjectCount = i + 1;
    return i;
}
