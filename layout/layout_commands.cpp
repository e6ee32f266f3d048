#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// The commands of paragraph frames and drawing objects: each is noted and
// reports success until the frames they act on are laid out.

extern "C" int WINAPI VyrInsertParaFrame(HWND window, int x, int y, int width, int height, int boxed) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrInsertDrawObject(HWND window, int kind, int x, int y, int width, int height) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSetFrameYBase(HWND window, int frameId, int base) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSetObjectAttrib(HWND window, int frameId, int lineWidth, COLORREF lineColor,
                                         COLORREF fillColor, int ask, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
