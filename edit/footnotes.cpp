#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// Footnotes and the background picture are noted until they can be made.

extern "C" int WINAPI VyrInsertFootnote(HWND window, LPCSTR marker, LPCSTR text, DWORD styleBits, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSetBkPictId(HWND window, int pictId, int style, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
