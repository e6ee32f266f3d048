/*
 * Changes one view setting on the record and then renews what was computed from it. Switches that
 * alter fonts remake them and mark the document for paging from its first line, while those that
 * alter only the window layout just invalidate the window. Page mode swaps one frame over the
 * whole document for frames of pages, and the fitted view goes through that switch when page mode
 * is off. Zoom recomputes the resolutions and indents first, because fonts and embedded controls
 * are sized from them.
 */
#include <algorithm>

#include "display/display.h"
#include "format/font_create.h"
#include "format/hdrftr.h"
#include "format/para_format.h"
#include "format/sections.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "ui/param_dialogs.h"

// The view commands: page mode (keeping the cursor line where it is on
// screen), the fitted view, hidden text, field names, footnote text,
// paragraph marks, ruler and ribbon, and the zoom.

namespace {

// Depends on both modes, so it is called after either has changed.
void UpdatePageTip(InstanceRecord* rec) { rec->scrollPageTip = rec->pageMode && !rec->fittedView; }

// Screen height of a line with its paragraph spacing.
int LineHeightWithSpacing(InstanceRecord* rec, int line) {
    int height = GetScrLineHeight(rec, line, 0);
    int before = 0, after = 0;
    GetParaSpacing(rec, line, height, &before, &after, 1);
    return std::max(0, height + before + after);
}

// Fonts depend on the switch: every one is made again, and the pages with them.
int FlipFontSwitch(InstanceRecord* rec, int& option) {
    // option refers to a field of the record itself. Without a window device context the switch
    // still flips, but the fonts are left as they are.
    option = !option;
    if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    rec->repageModifyCount = -1;
    rec->firstDirtyLine = 0;
    PaintWindow(rec);
    return 1;
}

// Only queues a paint with the background erased; nothing is drawn before this returns.
int FlipLayout(InstanceRecord* rec, int& option) {
    option = !option;
    if (rec->hWnd) InvalidateRect(rec->hWnd, nullptr, TRUE);
    return 1;
}

}  // namespace

int TogglePageMode(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    if (rec->pageMode) {
        // Header/footer editing and showing exist only in page mode.
        if (rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        rec->showHdrFtr = 0;
        // Measured while page mode is still on, and after any header or footer editing has ended,
        // so that it matches what is on screen.
        int y = GetLineY(rec, rec->curLine);
        rec->pageMode = 0;
        rec->fittedView = 0;
        CreateFrames(rec, 0, 0, 0);
        rec->totalTextFrames = 1;
        InitFrameSlot(rec, 0);
        TextFrame* frame = rec->textFrameTable;
        if (frame) {
            frame->firstLine = 0;
            frame->lastLine = rec->totalLines - 1;
        }
        rec->curLineY = std::clamp(y - rec->winOrgY, 0, std::max(rec->textHeight, 0));
        rec->winOrgY = 0;
        // The lines above the cursor line fill what lies above it on screen.
        int left = rec->curLineY;
        rec->beginLine = std::clamp(rec->curLine, 0, std::max(rec->totalLines - 1, 0));
        // Walks up while whole lines fit: with 50 pixels above the cursor line and lines of 20,
        // two fit and 10 remain, so the cursor lands in row 2. A line without height also stops
        // the walk.
        while (rec->beginLine > 0) {
            int h = LineHeightWithSpacing(rec, rec->beginLine - 1);
            if (h <= 0 || h > left) break;
            left -= h;
            --rec->beginLine;
        }
        if (frame) frame->firstPainted = frame->lastPainted = rec->beginLine;
        rec->curRow = rec->curLine - rec->beginLine;
        // The row count may have been worked out for taller lines, so it is raised until it
        // includes the cursor row.
        rec->winHeightRows = std::max(rec->winHeightRows, rec->curRow + 1);
        rec->partialScrollLine = -1;
    } else {
        // The offset on screen is taken before paging moves the line and is restored below: an
        // offset of 120 and a new position of 900 give an origin of 780.
        rec->curLineY = GetLineY(rec, rec->curLine) - rec->winOrgY;
        rec->pageMode = 1;
        Repaginate(rec, 0, 0, 0, 0);
        CreateFrames(rec, 0, rec->curPage, rec->curPage + 1);
        rec->winOrgY = std::max(0, GetLineY(rec, rec->curLine) - rec->curLineY);
    }
    UpdatePageTip(rec);
    SetViewOrigin(rec);
    PaintWindow(rec);
    return 1;
}

int ToggleFittedView(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    rec->firstDirtyLine = 0;
    if (!rec->fittedView) {
        rec->fittedView = 1;
        // TogglePageMode clears fittedView only on its way out of page mode, so the value just set
        // survives. It also updates the page tip and paints, hence the direct return.
        if (!rec->pageMode) return TogglePageMode(rec);
        if (rec->showHdrFtr) return ToggleHdrFtrView(rec);
    } else {
        rec->fittedView = 0;
    }
    UpdatePageTip(rec);
    DrawStatusRibbon(rec);
    if (rec->pageMode)
        VyrRepaginate(rec->hWnd, 1);
    else
        PaintWindow(rec);
    return 1;
}

int ToggleHiddenText(InstanceRecord* rec) {
    NoteCall(__func__);
    return FlipFontSwitch(rec, rec->showHiddenText);
}

int ToggleFieldNames(InstanceRecord* rec) {
    NoteCall(__func__);
    return FlipFontSwitch(rec, rec->showFieldNames);
}

int ToggleFootnoteEdit(InstanceRecord* rec) {
    NoteCall(__func__);
    return FlipFontSwitch(rec, rec->editFootnotes);
}

int ToggleStatusRibbon(InstanceRecord* rec) {
    NoteCall(__func__);
    return FlipLayout(rec, rec->showStatus);
}

int ToggleRuler(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->forceRulerUpdate = 1;
    return FlipLayout(rec, rec->showRuler);
}

// A framed picture's anchor depends on the marks shown.
int ToggleParaMarker(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->showParaMarks = !rec->showParaMarks;
    bool framed = false;
    for (int id = 1; rec->fontTable && id < rec->totalFonts; ++id) {
        const FontEntry& entry = rec->fontTable[id];
        if (!entry.inUse || !(entry.style & CSTYLE_PICTURE) || !entry.frameType) continue;
        RefreshPictMetrics(rec, id);
        framed = true;
    }
    // Cached segments may hold the old state of the marks.
    ClearSegmentCache(rec, 1);
    if (framed && rec->pageMode)
        VyrRepaginate(rec->hWnd, 1);
    else
        PaintWindow(rec);
    return 1;
}

// Works from the screen resolution and the indents in twips, not from the previous zoom, so
// rounding does not build up. At 96 dots and 150 percent resX is 144, and an indent of 720 twips
// is 72 pixels. Fonts are left to the caller.
int ApplyZoom(InstanceRecord* rec, int percent) {
    rec->resX = MulDiv(rec->screenResX, percent, 100);
    rec->resY = MulDiv(rec->screenResY, percent, 100);
    for (int i = 0; rec->paraTable && i < rec->paraCount; ++i) {
        ParaFormat& p = rec->paraTable[i];
        p.leftIndentPx = MulDiv(p.leftIndent, rec->resX, 1440);
        p.rightIndentPx = MulDiv(p.rightIndent, rec->resX, 1440);
        p.firstIndentPx = MulDiv(p.firstIndent, rec->resX, 1440);
    }
    rec->zoomPercent = percent;
    return 1;
}

// Returns the previous zoom, or -1 without an instance or when the dialog is cancelled. A negative
// percentage asks the user.
extern "C" int WINAPI VyrSetZoom(HWND window, int percent) {
    NoteCall(__func__);
    return Firewall(-1, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec) return -1;
        if (percent < 0) {
            INT_PTR chosen = RunDialog(rec, "ZoomParam", ZoomParam, rec->zoomPercent);
            // The window can go away while the dialog runs, so the record is looked up again
            // before use.
            rec = FindInstanceRecord(window);
            if (!rec || chosen < 0) return -1;
            // Limited before the cast so that a large value cannot wrap; the clamp below brings it
            // down to ZOOM_MAX.
            percent = int(std::min<INT_PTR>(chosen, ZOOM_MAX + 1));
        }
        if (percent == rec->zoomPercent) return percent;
        percent = std::clamp(percent, ZOOM_MIN, ZOOM_MAX);
        int previous = rec->zoomPercent;
        ApplyZoom(rec, percent);
        if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
        for (int id = 1; rec->fontTable && id < rec->totalFonts; ++id) {
            const FontEntry& entry = rec->fontTable[id];
            if (!entry.inUse || entry.pictKind != PICT_CONTROL || !entry.hControl || !IsWindow(entry.hControl)) continue;
            // Sizes are taken as 72 to the inch: 144 at a resolution of 144 gives 288 pixels. Only
            // the size changes, not position, stacking or focus.
            SetWindowPos(entry.hControl, nullptr, 0, 0, MulDiv(entry.pictWidth, rec->resX, 72),
                         MulDiv(entry.pictHeight, rec->resY, 72), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        VyrRepaint(window, 1);
        return previous;
    });
}
