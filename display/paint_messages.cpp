#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// The update rectangle (in the own DC's logical units) becomes the clip of
// one whole repaint.
int HandlePaint(InstanceRecord* rec) {
    PAINTSTRUCT ps;
    if (BeginPaint(rec->hWnd, &ps)) {
        rec->paintRect = ps.rcPaint;
        rec->paintRectValid = 1;
        EndPaint(rec->hWnd, &ps);
    } else {
        ValidateRect(rec->hWnd, nullptr);
    }
    rec->rulerRedrawPending = 1;
    return VyrRepaint(rec->hWnd, 0);
}

int DrawRuler(InstanceRecord* rec, int full) {
    NoteCall(__func__);
    return 1;
}

int ShowScrollPageTip(InstanceRecord* rec, HDC dc, int position) {
    NoteCall(__func__);
    return 1;
}

int TrackDragObject(InstanceRecord* rec, POINT point) {
    NoteCall(__func__);
    return 1;
}

int FreeDragObjects(InstanceRecord* rec, int firstKind, int lastKind) {
    NoteCall(__func__);
    for (int i = 0; rec->dragObjectTable && i < rec->dragObjectCount && i < rec->maxDragObjects; ++i) {
        struct DragObject& object = rec->dragObjectTable[i];
        if (object.kind >= firstKind && object.kind <= lastKind) object.inUse = 0;
    }
    return 1;
}

int AddPictureDragObject(InstanceRecord* rec, int line, int col) { return 1; }

int AddFrameDragObject(InstanceRecord* rec, int frame) { return 1; }

// The ribbon's fields follow the cursor once the ribbon is drawn.
int UpdateStatusRibbon(InstanceRecord* rec) { return 1; }

// The handles are drawn in XOR: a second call erases them again.
int TogglePictureHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->pictHandlesShown = !rec->pictHandlesShown;
    return 1;
}

int ToggleFrameHandles(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->frameHandlesShown = !rec->frameHandlesShown;
    return 1;
}

int DrawStatusRibbon(InstanceRecord* rec) { return 1; }

