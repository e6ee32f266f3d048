#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "layout/layout.h"

// The commands of page borders, page-number fields, paragraph frames and
// drawing objects: each is noted and reports success until the frames and
// pages they act on are laid out.

int TogglePageBorder(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int InsertPageNumField(InstanceRecord* rec, int pageNumber) {
    NoteCall(__func__);
    return 1;
}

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
