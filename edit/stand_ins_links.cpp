/*
 * Gives fixed answers about links and hidden text; VyrDeleteHypertext returns 1 when the window
 * has a record.
 */
#include "edit/edit.h"
#include "foundation/control.h"

int IsSoleLinkChar(InstanceRecord* rec, int line, int column) { return 0; }
int SkipHiddenForward(InstanceRecord* rec) { return 1; }
extern "C" int WINAPI VyrDeleteHypertext(HWND window, int repaint) { return GetInstanceRecord(window) ? 1 : 0; }
