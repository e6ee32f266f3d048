#include <algorithm>

#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/flags.h"
#include "foundation/instance.h"

int IsCaretAllowed(InstanceRecord* rec) {
    if (rec->readOnly && !(rec->flags & FLAG_READONLY_CARET)) return 0;
    if (rec->flags2 & FLAG2_NO_CARET) return 0;
    return 1;
}

int RemoveCaret(InstanceRecord* rec) {
    if (!rec->caretDestroyed) {
        DestroyCaret();
        rec->caretDestroyed = 1;
    }
    rec->caretShown = 0;
    return 1;
}

// A caret only with the focus on a visible window and outside the preview.
int UpdateCaret(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    bool wanted = window && GetFocus() == window && IsWindowVisible(window) && !rec->printPreview &&
                  rec->cursorLive && IsCaretAllowed(rec);
    if (!wanted) return RemoveCaret(rec);
    int height = std::max<int>(1, rec->textMetrics.tmHeight + rec->textMetrics.tmExternalLeading);
    int width = std::max<int>(1, rec->textMetrics.tmAveCharWidth / 4);
    if (rec->caretDestroyed || rec->caretHeight != height) {
        if (!CreateCaret(window, nullptr, width, height)) return 0;
        rec->caretDestroyed = 0;
        rec->caretHeight = height;
    }
    SetCaretPos(rec->textRect.left, rec->textRect.top);
    ShowCaret(window);
    rec->caretShown = 1;
    return 1;
}

// The caret stays where UpdateCaret put it until the display places it by the
// cursor's text position; what the after-message work and the menu state rely
// on is kept: the caret counts as placed, and the cursor in no footnote.
int PositionCaret(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->caretPlaced = 1;
    rec->cursorInFootnote = 0;
    return 1;
}

// The cursor stays live until scrolling moves the view apart from it.
int SaveCursorPos(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int RestoreCursorAfterCommand(InstanceRecord* rec, int commandId) {
    NoteCall(__func__);
    rec->cursorLive = 1;
    return 1;
}
