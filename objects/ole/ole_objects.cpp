#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "objects/objects.h"

// Objects are made and released with the OLE container; until then no entry
// holds one.
int DeleteOleObject(InstanceRecord* rec, int id) { return 1; }

// Without the container no entry holds a live object, so there is no stream.
int GetOleStorageData(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    return 0;
}

int VyrOleQuerySize(InstanceRecord* rec, int id, int* size) {
    NoteCall(__func__);
    if (size) *size = 0;
    return 0;
}
