#include <cstring>

#include "display/display.h"
#include "foundation/instance.h"

int AllocDragObject(InstanceRecord* rec) {
    if (!rec->dragObjectTable) return -1;
    for (int i = 0; i < rec->maxDragObjects; ++i) {
        if (rec->dragObjectTable[i].inUse) continue;
        memset(&rec->dragObjectTable[i], 0, sizeof rec->dragObjectTable[i]);
        if (i >= rec->dragObjectCount) rec->dragObjectCount = i + 1;
        return i;
    }
    return -1;
}
