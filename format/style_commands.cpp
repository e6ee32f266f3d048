/*
 * Passes each style call's function name to NoteCall and answers only whether the window has an
 * instance record, 1 or 0, leaving the name, index, type and repaint arguments unread.
 */
#include "format/styles.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// Style editing and style selection are noted until the style sheet exists.

extern "C" int WINAPI VyrEditStyle(HWND window, int begin, LPCSTR name, int newStyle, int type, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSelectCharStyle(HWND window, int index, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSelectParaStyle(HWND window, int index, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
