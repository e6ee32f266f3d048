#include "format/char_format.h"

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// The character setters are noted and report success until the formats of
// the selection can be changed.

extern "C" int WINAPI SetVyrCharStyle(HWND window, DWORD styleBits, int on, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSetCharSpace(HWND window, int askDialog, int twips, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

int RunColorDialog(InstanceRecord* rec, int background) {
    NoteCall(__func__);
    return 1;
}

int RunFontDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
