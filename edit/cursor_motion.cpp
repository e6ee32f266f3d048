#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// The motions and scrolls are noted until the cursor can move through text.

#define NOTED_MOTION(name)          \
    int name(InstanceRecord* rec) { \
        NoteCall(__func__);         \
        return 1;                   \
    }

NOTED_MOTION(CursorUp)
NOTED_MOTION(CursorDown)
NOTED_MOTION(CursorLeft)
NOTED_MOTION(CursorRight)
NOTED_MOTION(CursorPrevTab)
NOTED_MOTION(CursorLineHome)
NOTED_MOTION(CursorLineEnd)
NOTED_MOTION(CursorDocHome)
NOTED_MOTION(CursorDocEnd)
NOTED_MOTION(CursorNextWord)
NOTED_MOTION(CursorPrevWord)
NOTED_MOTION(CursorLineStartOrUp)
NOTED_MOTION(CursorNextLineStart)
NOTED_MOTION(DeletePrevWord)
NOTED_MOTION(ScrollLineUp)
NOTED_MOTION(ScrollLineDown)

int PageUp(InstanceRecord* rec, int moveCursor) {
    NoteCall(__func__);
    return 1;
}

int PageDown(InstanceRecord* rec, int moveCursor) {
    NoteCall(__func__);
    return 1;
}

int ScrollLeftStep(InstanceRecord* rec, int page) {
    NoteCall(__func__);
    return 1;
}

int ScrollRightStep(InstanceRecord* rec, int page) {
    NoteCall(__func__);
    return 1;
}

int ScrollHorizontal(InstanceRecord* rec, int code, int position) {
    NoteCall(__func__);
    return 1;
}
