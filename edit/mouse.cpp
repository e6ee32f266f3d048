#include "edit/edit.h"
#include "foundation/instance.h"

int KillScrollTimer(InstanceRecord* rec) {
    if (rec->hWnd) KillTimer(rec->hWnd, TIMER_DRAG_SCROLL);
    rec->scrollTimerOn = 0;
    return 1;
}
