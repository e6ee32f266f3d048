#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// The ruler is drawn with the display; callers are noted until then.
int DrawRuler(InstanceRecord* rec, int full) {
    NoteCall(__func__);
    return 1;
}
