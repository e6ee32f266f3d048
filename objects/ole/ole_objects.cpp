#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/flags.h"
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

namespace {
OleLoadSeam gOleLoadSeam;  // tests only; set while no control reads
}

OleLoadSeam SetOleLoadSeam(OleLoadSeam seam) {
    OleLoadSeam old = gOleLoadSeam;
    gOleLoadSeam = seam;
    return old;
}

// No object is built yet: the stream is let go as a load would, and the entry
// stays a picture.  Under FLAG_NO_OLE nothing is loaded and the entry keeps
// the stream.
int VyrOleLoad(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    if (gOleLoadSeam) return gOleLoadSeam(rec, id);
    FontEntry* e = rec ? FontAt(rec, id) : nullptr;
    if (!e || (rec->flags & FLAG_NO_OLE)) return 1;
    if (e->hOleData) GlobalFree(e->hOleData);
    e->hOleData = nullptr;
    e->oleDataSize = 0;
    return 1;
}
