#include "edit/edit.h"
#include "format/format.h"
#include "foundation/instance.h"

// Hidden text is shown on request; footnote text and field codes join the
// rule with the footnotes and fields.
int IsHiddenFont(InstanceRecord* rec, int formatId) {
    const FontEntry* entry = FontAt(rec, formatId);
    return entry && (entry->style & CSTYLE_HIDDEN) && !rec->showHiddenText ? 1 : 0;
}

namespace {
bool Queued(HWND window, UINT first, UINT last) {
    MSG msg;
    return PeekMessageA(&msg, window, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

bool StretchingBlock(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE && rec->stretchHilight; }
}  // namespace

// A key or character, or while a block is stretched a mouse move.
int IsKeyPending(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (Queued(window, WM_KEYFIRST, WM_KEYLAST)) return 1;
    return StretchingBlock(rec) && Queued(window, WM_MOUSEMOVE, WM_MOUSEMOVE);
}

int IsInputPending(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (Queued(window, WM_CHAR, WM_CHAR) || Queued(window, WM_KEYDOWN, WM_KEYDOWN)) return 1;
    if (Queued(window, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK)) return 1;
    return StretchingBlock(rec) && Queued(window, WM_MOUSEMOVE, WM_MOUSEMOVE);
}

// Protected text comes with the formats of the text; until then every
// position is open.
int IsInsertAllowed(InstanceRecord* rec, int line, int column) { return 1; }
