#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "objects/objects.h"

// Embedding a dropped file needs the OLE container: until it exists the
// file is not inserted.
int EmbedDroppedFile(InstanceRecord* rec, const char* name) {
    NoteCall(__func__);
    return 0;
}
