#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/commands.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/notifications.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "ui/ui.h"

// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
AfterMessageServices gAfterMessageServices = {Repaginate, RecalcSections};

namespace {

constexpr UINT REPAGINATE_DELAY_MS = 5000;

bool PaginationStale(const InstanceRecord* rec) {
    return rec->firstDirtyLine < rec->totalLines || rec->repageModifyCount != rec->modifyCount;
}

// The host hears of the first change once, until the count is reset.  The
// notice follows the callbacks like any other; EN_CHANGE goes to the parent
// whatever the host registered.  False when the host closed the control.
bool NotifyFirstModification(InstanceRecord* rec, const RecordGuard& guard) {
    if (rec->modifiedNotified || !rec->modifyCount || rec->readOnly) return true;
    rec->modifiedNotified = 1;
    HWND window = rec->hWnd;
    HWND parent = rec->hwndParent;
    if (rec->msgCallback)
        rec->msgCallback(window, NOTIFY_MODIFIED, WPARAM(window), 0);
    else if (rec->vbxCallback)
        rec->vbxCallback(window, NOTIFY_MODIFIED, WPARAM(window), 0);
    else if (parent)
        SendMessageA(parent, NOTIFY_MODIFIED, WPARAM(window), 0);
    if (!guard.alive()) return false;
    if (parent) SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), EN_CHANGE), LPARAM(window));
    return guard.alive();
}

bool KeepsWantedX(UINT message, WPARAM wParam) {
    int id = LOWORD(wParam);
    return message == WM_COMMAND && id >= CMD_PAGE_UP && id <= CMD_LINE_DOWN;
}

enum class Round { Done, Again, Closed };

Round OneRound(InstanceRecord* rec, UINT message, WPARAM wParam, const RecordGuard& guard) {
    if (rec->printPreview || !rec->refreshEnabled) return Round::Done;
    OleIdleHook(rec);
    if (!KeepsWantedX(message, wParam)) rec->wantedX = -1;
    if (!rec->caretPlaced) PositionCaret(rec);
    if (!NotifyFirstModification(rec, guard)) return Round::Closed;
    if (rec->sectionsDirty) MoveHdrFtrToSectStart(rec, 0);

    const LineRecord* line = LineAt(rec, rec->curLine);
    int para = line ? line->para : 0;
    if (para != rec->curParaFmt || GetLineSect(rec, rec->curLine) != rec->rulerSection) DrawRuler(rec, 0);
    if (!IsKeyPending(rec)) {
        UpdateToolBar(rec, 0);
        if (!guard.alive()) return Round::Closed;
    }

    if (rec->printView && PaginationStale(rec)) {
        bool timerRuns = false;
        if (rec->totalLines >= BACKGROUND_REPAGINATE_LINES) {
            if (!rec->repagTimer) rec->repagTimer = SetTimer(rec->hWnd, TIMER_REPAGINATE, REPAGINATE_DELAY_MS, nullptr);
            timerRuns = rec->repagTimer != 0;
        }
        if (!timerRuns && !(rec->flags2 & FLAG2_NO_BACKGROUND_REPAGINATE)) {
            int worked = gAfterMessageServices.repaginate(rec, 1, 0, 0, 1);
            if (!guard.alive()) return Round::Closed;
            if (worked) return Round::Again;
        }
    }

    if (rec->sectionsChanged && !IsInputPending(rec) && gAfterMessageServices.recalcSections(rec)) {
        if (!guard.alive()) return Round::Closed;
        PaintWindow(rec);
        return guard.alive() ? Round::Again : Round::Closed;
    }
    return guard.alive() ? Round::Done : Round::Closed;
}

}  // namespace

// Pagination or sections that keep reporting work would repeat the rounds
// without end: they are repeated a bounded number of times.
int AfterMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam) {
    RecordGuard guard(rec);
    for (int round = 0; round < AFTER_MESSAGE_ROUNDS; ++round) {
        switch (OneRound(rec, message, wParam, guard)) {
            case Round::Done:
                return 1;
            case Round::Closed:
                return 0;
            case Round::Again:
                break;
        }
    }
    return 1;
}
