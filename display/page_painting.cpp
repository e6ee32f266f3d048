#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Page mode paints whole pages; until pages are laid out on screen it draws nothing.
int PaintPages(InstanceRecord* rec, HDC dc, int line) {
    NoteCall(__func__);
    return 1;
}
