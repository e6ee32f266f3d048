#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// No composition is kept open until input-method handling exists.
int CancelImeComposition(InstanceRecord* rec) {
    rec->imeComposing = 0;
    return 1;
}

// Until composition is handled the input method's messages get the default processing.
int HandleImeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) { return 0; }

int InsertImeChar(InstanceRecord* rec, WPARAM code) {
    NoteCall(__func__);
    return 1;
}
