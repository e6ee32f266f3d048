#include "foundation/instance.h"
#include "objects/objects.h"

// Objects are made and released with the OLE container; until then no entry
// holds one.
int DeleteOleObject(InstanceRecord* rec, int id) { return 1; }
