#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "ui/ui.h"

// Search, replace and jump are noted until their dialogs exist.

int RunFindDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int SearchForward(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int SearchBackward(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int RunReplaceDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int RunJumpDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
