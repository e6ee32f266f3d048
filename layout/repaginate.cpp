#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "layout/page_internal.h"

// How much of the page table is rebuilt and when: all of it, the stale tail
// a page at a time between input, the pages between the hard starts around
// the cursor, or the first pages after a large read.

using namespace pages;

namespace {

// Test seam: input counts as waiting once this many pages were laid out.
int gInputAfterPages = -1;

bool Queued(HWND window, UINT first, UINT last) {
    MSG msg;
    return PeekMessageA(&msg, window, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

// A long document stops for any sign of the user; a short one for what
// IsInputPending counts.
bool InputWaits(InstanceRecord* rec, int pagesDone) {
    if (gInputAfterPages >= 0) return pagesDone >= gInputAfterPages;
    HWND w = rec->hWnd;
    if (!w) return false;
    if (rec->totalLines < BACKGROUND_REPAGINATE_LINES) return IsInputPending(rec) != 0;
    return Queued(w, WM_CHAR, WM_CHAR) || Queued(w, WM_KEYDOWN, WM_KEYDOWN) || Queued(w, WM_NCHITTEST, WM_NCHITTEST) ||
           Queued(w, WM_SETCURSOR, WM_SETCURSOR) || Queued(w, WM_NCMOUSEMOVE, WM_NCMOUSEMOVE) ||
           Queued(nullptr, WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
}

void RemoveTimers(HWND window) {
    MSG msg;
    for (int n = 0; n < 1000 && PeekMessageA(&msg, window, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD); ++n) {
    }
}

int FirstLineOf(const InstanceRecord* rec, int page) {
    if (page >= rec->pageCount || page > rec->maxPages) return rec->totalLines;
    return rec->pageTable[page].firstLine;
}

}  // namespace

void SetInputAfterPages(int pages) { gInputAfterPages = pages; }

int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final) {
    NoteCall(__func__);
    int savedPage = rec->curPage;
    if (!rec->printView || !rec->pageTable || !rec->sectionTable || rec->sectionCount <= 0) return 0;
    // A run that re-enters (a message loop of a box or a tick while pages
    // are built) would rebuild the table under the one running.
    if (rec->inRepaginate) return 0;
    bool fullRun = !background && !local && lastPage == 0;
    if (fullRun && rec->fittedView) ComputeWindowLayout(rec);
    if (background && (rec->modifyCount == rec->repageModifyCount || rec->firstDirtyLine >= rec->totalLines ||
                       InputWaits(rec, 0)))
        return 0;
    HCURSOR previousCursor = nullptr;
    bool waitShown = false;
    if (!background && !(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor) {
        previousCursor = SetCursor(rec->hWaitCursor);
        waitShown = true;
    }
    int cursorAbs = RowColToAbs(rec, rec->curLine, rec->curCol);
    int savedModify = rec->modifyCount;

    int firstPage = 0;
    if (background) {
        firstPage = GetPageOfLine(rec, rec->firstDirtyLine, -1);
    } else if (local) {
        int p = GetPageOfLine(rec, rec->curLine, -1);
        firstPage = 0;
        for (int q = std::min(p, rec->pageCount - 1); q > 0; --q)
            if (rec->pageTable[q].flags & PAGE_HARD_START) {
                firstPage = q;
                break;
            }
        lastPage = 0;
        for (int q = p + 1; q < rec->pageCount; ++q)
            if (rec->pageTable[q].flags & PAGE_HARD_START) {
                lastPage = q - 1;
                break;
            }
    }
    firstPage = std::clamp(firstPage, 0, std::max(rec->pageCount - 1, 0));

    rec->inRepaginate = 1;
    int shownFirst = rec->firstShownPage, shownLast = rec->lastShownPage;
    // The tables and sections are put right before the pages are laid out
    // too: pagination reads their links and ranges.
    RepairTables(rec);
    RecalcSections(rec);
    FitSectMargins(rec);
    int s = SectIndex(rec, GetLineSect(rec, 0));
    const SectionRecord& s0 = rec->sectionTable[s];
    rec->pageTable[0].pageNo = (s0.flags & SECT_RESTART_PAGENO) ? s0.firstPageNo : 1;
    if (firstPage == 0) {
        SectionLinks& l = Links(rec, s);
        l.hdrHeight = std::max(InchY(rec, s0.topMargin - s0.hdrDist), 0);
        l.ftrHeight = std::max(InchY(rec, s0.bottomMargin - s0.ftrDist), 0);
        l.ftrTextHeight = 0;
    }
    // A full run with frames starts from the document alone: no frame is
    // placed, no line has a place or a skip beside them, so that every run
    // over the same text gives the same pages.
    const bool freshPlaces = fullRun && rec->paraFrameTable && rec->paraFrameCount > 1;
    if (freshPlaces) {
        for (int f = 1; f < rec->paraFrameCount; ++f) {
            rec->paraFrameTable[f].inUse = 0;
            rec->paraFrameTable[f].awaitingLayout = 0;
            rec->paraFrameTable[f].flags &= ~PFRAME_PLACED;
        }
        for (int k = 0; k < rec->totalLines; ++k) {
            LineRecord* rl = LineAt(rec, k);
            if (!rl) continue;
            rl->y = kLineYNotLaidOut;
            if (rl->info) {
                rl->info->flags &= ~LINFO_FRAME_SKIP;
                rl->info->frameSkip = 0;
            }
        }
    }
    rec->wrapOutLine = -1;
    rec->repagDone = 0;

    int i = firstPage, done = 0;
    CutMemoScope cuts(rec);  // lines cut ahead for one page are known to the next
    while (!rec->repagDone && !(lastPage != 0 && i > lastPage) && i < MAX_PAGES) {
        if (!PaginatePage(rec, i, fullRun ? 1 : 0)) break;
        MSG msg;
        if (rec->hWnd && PeekMessageA(&msg, rec->hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE | PM_NOYIELD) &&
            rec->trackMouseCursor && rec->hyperlinkCursor)
            SetMouseCursor(rec, msg.lParam, 0);
        ++i;
        ++done;
        if (background && !rec->repagDone) {
            if (rec->totalLines >= BACKGROUND_REPAGINATE_LINES && rec->hWnd) RemoveTimers(rec->hWnd);
            if (InputWaits(rec, done)) break;
        }
    }

    int line = 0, col = 0;
    AbsToRowCol(rec, cursorAbs, &line, &col);
    rec->curLine = std::clamp(line, 0, rec->totalLines - 1);
    rec->curCol = std::max(col, 0);
    rec->beginLine = std::max(std::min({rec->beginLine, rec->totalLines - 1, rec->curLine}), 0);
    rec->curRow = rec->curLine - rec->beginLine;
    if (rec->winHeightRows > 0 && rec->curRow >= rec->winHeightRows) {
        rec->curRow = rec->winHeightRows - 1;
        rec->beginLine = rec->curLine - rec->curRow;
    }
    RepairTables(rec);
    RecalcSections(rec);
    if (freshPlaces)  // lines a stopped run did not reach
        for (int k = 0; k < rec->totalLines; ++k)
            if (LineRecord* rl = LineAt(rec, k); rl && !LineYLaidOut(rl->y)) rl->y = 0;

    rec->modifyCount = savedModify;
    if (rec->repagDone) {
        rec->repageModifyCount = savedModify;
        rec->firstDirtyLine = rec->totalLines;
    } else {
        rec->firstDirtyLine = i >= rec->pageCount ? rec->totalLines : FirstLineOf(rec, i);
    }
    if (waitShown) SetCursor(previousCursor);
    rec->curPage = std::min(savedPage, rec->pageCount - 1);
    rec->curPage = GetPageOfLine(rec, rec->curLine, std::max(rec->curPage, 0));
    rec->inRepaginate = 0;
    if (rec->curPage >= shownFirst && rec->curPage <= shownLast) CreateFrames(rec, 0, shownFirst, shownLast);
    else CreateFrames(rec, 0, rec->curPage, rec->curPage);
    if (final) PaintWindow(rec);
    return done > 0 ? 1 : 0;
}

extern "C" int WINAPI VyrRepaginate(HWND window, int repaint) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return 0;
        if (!rec->printView) return VyrRewrap(window);
        Repaginate(rec, 0, 0, 0, 0);
        if (repaint) PaintWindow(rec);
        return 1;
    });
}
