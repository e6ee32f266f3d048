#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// Paragraph breaks, inserted lines, splits, joins and deletions are noted
// until they change the line store.

#define NOTED_EDIT(name)            \
    int name(InstanceRecord* rec) { \
        NoteCall(__func__);         \
        return 1;                   \
    }

NOTED_EDIT(InsertParaBreak)
NOTED_EDIT(InsertLineAfter)
NOTED_EDIT(InsertLineBefore)
NOTED_EDIT(DeletePrevChar)
NOTED_EDIT(DeleteCurChar)
NOTED_EDIT(DeleteCurLine)

extern "C" int WINAPI VyrSplitLine(HWND window, int indent, int autoIndent, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrJoinLine(HWND window, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrPageBreak(HWND window, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrSectBreak(HWND window, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}

extern "C" int WINAPI VyrColBreak(HWND window, int repaint) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
