#include "edit/edit.h"
#include "foundation/instance.h"

// No composition is kept open until input-method handling exists.
int CancelImeComposition(InstanceRecord* rec) {
    rec->imeComposing = 0;
    return 1;
}
