#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

int KillScrollTimer(InstanceRecord* rec) {
    if (rec->hWnd) KillTimer(rec->hWnd, TIMER_DRAG_SCROLL);
    rec->scrollTimerOn = 0;
    return 1;
}

// The mouse routines are noted until positions can be found under the mouse.

int ToggleLineBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int HandleButtonDown(InstanceRecord* rec, int editable, LPARAM point) {
    NoteCall(__func__);
    return 1;
}

int MouseDragSelect(InstanceRecord* rec, LPARAM point) {
    NoteCall(__func__);
    return 1;
}

int SetMouseCursor(InstanceRecord* rec, LPARAM point, int flag) {
    NoteCall(__func__);
    return 1;
}

int AutoScrollDrag(InstanceRecord* rec, LPARAM point) {
    NoteCall(__func__);
    return 1;
}

int FixSelectionOrder(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int SelectCurWord(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}
