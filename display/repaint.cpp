/*
 * Carries a paint request from rec->paintFlag to the text, ruler, scroll bars and caret.
 * PaintWindow first settles state that outdates the caches, then runs PaintPass, repeating it in
 * line mode while the cursor line does not fit. A pass wraps, scrolls, paints into the buffer if
 * there is one and copies that to the window. ClosePass then resets the request to PAINT_ALL, so a
 * caller wanting less must set paintFlag before each call. VyrRepaint redoes the layout first and
 * can limit the paint to the area stored by VyrRepaintArea.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "format/font_create.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/notifications.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "tables/tables.h"

namespace {

constexpr int ALL_ROWS = 9999;
constexpr uint32_t PICT_DRAWN_FLAGS = 0x8 | 0x10 | 0x40;  // drawn, deferred, object drawn in place

TextFrame* Frame0(InstanceRecord* rec) { return rec->textFrameTable ? &rec->textFrameTable[0] : nullptr; }

// The first line and count of the lines the pass re-wraps.
void WrapRange(InstanceRecord* rec, int* first, int* count) {
    *first = rec->beginLine;
    *count = rec->winHeightRows + 10;
    // In line mode the wrap starts at the first shown line and covers ten lines more than the
    // window has rows.
    if (!rec->pageMode) return;
    int frame = GetLineFrame(rec, rec->curLine);
    rec->curTextFrame = frame;
    if (frame < 0 || !rec->textFrameTable) return;
    const TextFrame& f = rec->textFrameTable[frame];
    bool paged = rec->pageTable && rec->curPage >= 0 && rec->curPage < rec->pageCount;
    int pageFirst = paged ? rec->pageTable[rec->curPage].firstLine : 0;
    // Starts from the line at the top of the window. A cursor above it moves the start back to the
    // page's first line or the cursor line, whichever is earlier; an earlier first painted line
    // moves it back further.
    int line = PixToLine(rec, f.screenX, rec->winOrgY);
    if (rec->curLine < line) line = std::min(pageFirst, rec->curLine);
    if ((f.flags & TFRAME_PAINTED) && f.firstPainted >= 0 && f.firstPainted < line) line = f.firstPainted;
    // A wrap that starts in a header or footer block must not run into the body, nor the other way.
    auto hdrFtrBits = [rec](int l) {
        const LineRecord* rl = LineAt(rec, l);
        const ParaFormat* pf = rl ? ParaFormatOf(rec, rl->para) : nullptr;
        return pf ? pf->flags & PFLAG_HDRFTR_MASK : 0u;
    };
    if (hdrFtrBits(line) != hdrFtrBits(rec->curLine)) line = rec->curLine;
    *first = line;
    *count = rec->winHeightRows + 20;
    if (rec->rewrapScope == REWRAP_PAGE && paged) {
        int next = rec->curPage + 1 < rec->pageCount ? rec->pageTable[rec->curPage + 1].firstLine : rec->totalLines;
        *first = pageFirst;
        *count = std::max(next - pageFirst, 1);
    }
}

// While a selection is stretched, the highlight can change beyond the cursor's row, so a request
// other than PAINT_ALL becomes PAINT_FROM_ROW. Cell selection with both ends in one table is left
// as it is.
void StretchSelection(InstanceRecord* rec, int* request) {
    if (rec->hilightType == SEL_NONE || !rec->stretchHilight) return;
    if (rec->cellSelectMode) {
        const LineRecord* a = LineAt(rec, rec->hilightBegLine);
        const LineRecord* b = LineAt(rec, rec->hilightEndLine);
        if (a && b && IsSameTable(rec, a->cell, b->cell)) return;
    }
    FixSelectionEnd(rec);
    if (*request != PAINT_ALL) *request = PAINT_FROM_ROW;
}

// An empty selection is kept while it is being stretched, as it may start out empty.
void DropEmptySelection(InstanceRecord* rec) {
    if (rec->hilightType == SEL_NONE || rec->stretchHilight) return;
    if (rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol == rec->hilightEndCol)
        rec->hilightType = SEL_NONE;
}

void PaintLineModeRows(InstanceRecord* rec, HDC dc) {
    // PaintPass shows the caret again under the same condition; the two must stay in balance
    // because Windows counts hides.
    if (rec->caretShown && !rec->caretDestroyed) HideCaret(rec->hWnd);
    SetTextClipRegion(rec);
    if (!Frame0(rec)) return;
    rec->curTextFrame = 0;
    int request = rec->paintFlag;
    if (request == PAINT_ROW || request == PAINT_PAGE_LINE) {
        // A row can be painted alone only while its height matches the cached one; otherwise the
        // rows below shift and must be painted too.
        if (GetLineFontHeight(rec, rec->curLine, nullptr, nullptr) == GetCachedLineHeight(rec, rec->curLine)) {
            PaintTextRows(rec, dc, rec->curRow, rec->curRow);
            return;
        }
        rec->paintFlag = PAINT_FROM_ROW;
    }
    // Starts one row higher, as an edit can pull words up into the line before.
    if (rec->paintFlag == PAINT_FROM_ROW) PaintTextRows(rec, dc, rec->curRow - 1, ALL_ROWS);
    else if (rec->paintFlag >= PAINT_ALL) PaintTextRows(rec, dc, 0, ALL_ROWS);
}

// A control window shown by an earlier paint whose picture was neither drawn
// nor deferred in this one has scrolled away or been deleted.
void HideUndrawnControls(InstanceRecord* rec) {
    bool hidden = false;
    for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i) {
        const FontEntry& e = rec->fontTable[i];
        // 0x4 means shown; 0x8 and 0x10 mean drawn in place and deferred. PaintPass clears the
        // last two before painting, so either one shows that this paint met the picture.
        if (!e.inUse || !(e.style & CSTYLE_PICTURE) || !(e.flags & 0x4) || (e.flags & (0x8 | 0x10))) continue;
        HideEmbeddedControls(rec, i);
        hidden = true;
    }
    if (hidden && rec->hWnd) {
        ValidateRect(rec->hWnd, nullptr);
        SetTextClipRegion(rec);
    }
}

// The buffer reaches the window in one copy: a partial request only what it drew.
void CopyBuffer(InstanceRecord* rec) {
    HDC window = rec->hdcWindow;
    if (!rec->hdcBuffer || !window) return;
    // Without a picture or a colour this call asks just for the base entries, which include the
    // background.
    if (rec->bkColor != COLOR_NONE && !rec->hPalette) MergePicturePalette(rec, rec->hdcBuffer, nullptr, 0, nullptr, 0);
    if (rec->hPalette) {
        SelectPalette(window, rec->hPalette, FALSE);
        RealizePalette(window);
    }
    int request = rec->paintFlag;
    // PaintPass sets dirtyRect.left to -1 before painting, so that value means nothing was drawn
    // and nothing is copied.
    if (request == PAINT_ROW || request == PAINT_PAGE_LINE) {
        const RECT& d = rec->dirtyRect;
        if (d.left != -1 && d.right > d.left && d.bottom > d.top)
            BitBlt(window, d.left, d.top, d.right - d.left, d.bottom - d.top, rec->hdcBuffer, d.left, d.top, SRCCOPY);
    } else if (request != PAINT_NOTHING) {
        BitBlt(window, rec->winOrgX, rec->winOrgY, rec->textWidth, rec->textHeight, rec->hdcBuffer, rec->winOrgX,
               rec->winOrgY, SRCCOPY);
    }
    RedrawPictureControls(rec);
}

// Takes the request as it was when the pass began, so a paint that was widened on the way does not
// redraw the ruler for that reason alone.
bool RulerIsStale(InstanceRecord* rec, int requestAtStart) {
    if (rec->forceRulerUpdate || requestAtStart == PAINT_ALL) return true;
    if (GetLineSect(rec, rec->curLine) != rec->rulerSection) return true;
    const LineRecord* rl = LineAt(rec, rec->curLine);
    return rl && rl->colX != rec->rulerColX;
}

// Sets up the next paint: in full and with a range wrap unless a caller asks for less. A stored
// paint rectangle serves one pass, and the first palette merge of the next full paint starts
// afresh.
void ClosePass(InstanceRecord* rec) {
    rec->paintFlag = PAINT_ALL;
    rec->rewrapScope = REWRAP_RANGE;
    rec->backgroundPictureInUse = 1;
    rec->oldCurLine = rec->curLine;
    rec->oldCurCol = rec->curCol;
    rec->oldCurPage = rec->curPage;
    rec->motionCode = 0;
    DeleteGdi(rec->hClipRgn);
    rec->hClipRgn = nullptr;
    rec->borderStripsDirty = 0;
    ++rec->undoGroupId;
    rec->paletteResetPending = 1;
    rec->pageTipShown = 0;
    rec->paintRectValid = 0;
}

// One pass: wrap, keep the cursor in view, paint, copy, then ribbon, ruler,
// scroll bars and caret.
void PaintPass(InstanceRecord* rec) {
    int requestAtStart = rec->paintFlag;
    int first, count;
    WrapRange(rec, &first, &count);
    rec->beginLine = first;
    if (rec->wordWrap && rec->rewrapScope != REWRAP_NONE) {
        MSG msg;
        // With a typed character waiting, the wrap is put off, since that character will call for
        // another one. The message is only looked at and stays in the queue.
        if (rec->curCommandId <= 0 && rec->hWnd &&
            PeekMessageA(&msg, rec->hWnd, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD))
            rec->wrapDeferred = 1;
        else
            WordWrap(rec, first, count);
    }
    // The page bitmap is out of date once the text is painted again. While it exists, DrawControl
    // draws just outlines.
    if (rec->hBufferBitmap) {
        DeleteGdi(rec->hBufferBitmap);
        rec->hBufferBitmap = nullptr;
        rec->paintFlag = PAINT_ALL;
    }
    ScrollCursorIntoView(rec);
    int page = rec->curPage;
    if (GetLinePage(rec, rec->curLine) != page) {
        rec->rewrapScope = REWRAP_RANGE;
        rec->paintFlag = PAINT_ALL;
    }
    // A maxLineLen of 80 allows columns 0 to 79. The inner max keeps the upper bound from falling
    // below 0, which clamp does not allow.
    rec->curCol = std::clamp(rec->curCol, 0, std::max(rec->maxLineLen - 1, 0));
    if (!rec->pageMode) {
        if (rec->curRow >= rec->winHeightRows) {
            rec->beginLine = std::max(rec->curLine - rec->winHeightRows + 1, 0);
            rec->paintFlag = PAINT_ALL;
        }
        rec->curRow = rec->curLine - rec->beginLine;
        if (rec->curRow < 0) {
            rec->beginLine = rec->curLine;
            rec->curRow = 0;
            rec->paintFlag = PAINT_ALL;
        }
    }
    // The partial scroll belongs to one first line and is dropped when the view starts at another.
    if (rec->beginLine != rec->partialScrollLine) rec->partialScrollLine = -1;
    if (rec->partialScrollLine == -1) rec->partialScroll = 0;
    StretchSelection(rec, &rec->paintFlag);
    DropEmptySelection(rec);
    TextFrame* frame0 = Frame0(rec);
    if (!rec->pageMode && frame0) {
        rec->curTextFrame = 0;
        frame0->firstPainted = rec->beginLine;
        frame0->firstLine = 0;
        frame0->lastLine = rec->totalLines - 1;
    }
    // Handles are taken off the screen before painting, and the full paint covers the places they
    // were on.
    if (rec->pictHandlesShown || rec->frameHandlesShown) {
        rec->paintFlag = PAINT_ALL;
        if (rec->pictHandlesShown) TogglePictureHandles(rec);
        if (rec->frameHandlesShown) ToggleFrameHandles(rec);
    }
    FreeDragObjects(rec, 1, 3);
    // A single row must keep the marks, because pictures outside it are not visited and would look
    // undrawn.
    if (rec->paintFlag > PAINT_PAGE_LINE) {
        for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i)
            if (rec->fontTable[i].style & CSTYLE_PICTURE) rec->fontTable[i].flags &= ~PICT_DRAWN_FLAGS;
    }
    // DrawControl compares this number with the stamp on cache entries to tell this paint's
    // entries from older ones.
    ++rec->paintPassCount;
    rec->dirtyRect.left = -1;

    HDC dc = rec->hdcBuffer ? rec->hdcBuffer : rec->hdcWindow;
    if (!rec->pageMode) {
        PaintLineModeRows(rec, dc);
    } else if (rec->paintFlag == PAINT_ROW || rec->paintFlag == PAINT_PAGE_LINE) {
        const LineRecord* rl = LineAt(rec, rec->curLine);
        bool inFrame = rl && rl->paraFrame > 0;
        // A line in a paragraph frame, or one whose height has changed, can move others on the
        // page, so the whole view is painted.
        if (inFrame || GetLineFontHeight(rec, rec->curLine, nullptr, nullptr) != GetCachedLineHeight(rec, rec->curLine)) {
            rec->paintFlag = PAINT_ALL;
            rec->rewrapScope = REWRAP_RANGE;
            PaintPages(rec, dc, -1);
        } else {
            PaintPages(rec, dc, rec->curLine);
        }
    } else if (rec->paintFlag != PAINT_NOTHING) {
        PaintPages(rec, dc, -1);
    }
    // Comes before the copy, so the buffer fills the places that the hidden windows uncover.
    if (rec->paintFlag > PAINT_PAGE_LINE) HideUndrawnControls(rec);
    CopyBuffer(rec);
    UpdateStatusRibbon(rec);
    ResetClipRegion(rec);
    if (rec->caretShown && !rec->caretDestroyed) ShowCaret(rec->hWnd);

    if (RulerIsStale(rec, requestAtStart)) DrawRuler(rec, 1);
    if (rec->showHorzScrollBar || rec->showVertScrollBar) SetScrollBars(rec);
    PositionCaret(rec);
    if (rec->borderStripsDirty) PaintBorderMargins(rec);
    if (rec->hdcBuffer && rec->hPalette && rec->hdcWindow) {
        SelectPalette(rec->hdcWindow, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        RealizePalette(rec->hdcWindow);
    }
    ClosePass(rec);
}

}  // namespace

// With refresh turned off, the request stays in paintFlag for a later call.
int PaintWindow(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->refreshEnabled) return 1;
    if (rec->printPreview) return PaintPreview(rec);
    // The text may have become shorter than the selection, which must not reach code that looks up
    // its lines.
    if (rec->hilightType != SEL_NONE &&
        (rec->hilightBegLine >= rec->totalLines || rec->hilightEndLine >= rec->totalLines))
        rec->hilightType = SEL_NONE;
    if (rec->fontsDeleted && rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    if (rec->hSnapshotBitmap) {
        DeleteGdi(rec->hSnapshotBitmap);
        rec->hSnapshotBitmap = nullptr;
        ClearSegmentCache(rec, 1);
    }
    if (rec->pageTipShown) rec->paintFlag = PAINT_ALL_CLEAR;
    // PAINT_ALL_CLEAR ends here: it empties the cache and goes on as PAINT_ALL, the value that
    // later steps compare with.
    if (rec->paintFlag == PAINT_ALL_CLEAR) {
        ClearSegmentCache(rec, 1);
        rec->paintFlag = PAINT_ALL;
    } else if (rec->bkPictId && rec->paintFlag == PAINT_ALL && !rec->backgroundPictureInUse) {
        ClearSegmentCache(rec, 0);
    }
    // Refresh is off during the move, so a paint asked for on the way returns at once instead of
    // nesting.
    if (rec->sectionsDirty) {
        rec->refreshEnabled = 0;
        MoveHdrFtrToSectStart(rec, 0);
        rec->refreshEnabled = 1;
    }
    SkipHiddenPos(rec);
    // A cursor row that did not fit moves the view one line per pass.  The
    // first pass leaves the cursor at most a window's rows below the first
    // shown line, so a window's rows of passes are enough even if a wrap
    // were to move the cursor on each time.
    int passes = std::max(rec->winHeightRows, 0) + 2;
    for (int pass = 0; pass < passes; ++pass) {
        PaintPass(rec);
        const TextFrame* frame0 = Frame0(rec);
        if (rec->pageMode || !frame0 || !rec->hWnd) break;
        // Stops once the cursor line was painted or is already the first one, where scrolling
        // cannot help. Otherwise the next pass paints in full from one line further down.
        if (frame0->lastPainted >= rec->curLine || rec->beginLine >= rec->curLine) break;
        ++rec->beginLine;
    }
    if ((rec->flags & FLAG_VSCROLL_WHEN_NEEDED) && (!rec->pageMode || !rec->wordWrap)) {
        const TextFrame* frame0 = Frame0(rec);
        bool fits = rec->beginLine == 0 && frame0 && frame0->lastPainted == rec->totalLines - 1;
        ShowVScrollBar(rec, fits ? 0 : 1);
    }
    return 1;
}

// Queues a paint instead of doing one. The wish to erase is kept in eraseBackground until
// VyrRepaint acts on it.
int InvalidateWindow(InstanceRecord* rec, const RECT* rect, int erase) {
    if (erase) rec->eraseBackground = 1;
    if (rec->hWnd) InvalidateRect(rec->hWnd, rect, erase ? TRUE : FALSE);
    rec->paintState |= PSTATE_INVALIDATION_PENDING;
    return 1;
}

extern "C" int WINAPI VyrRepaint(HWND window, int erase) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->paintState |= PSTATE_IN_REPAINT;
    // Read now because ClosePass clears paintRectValid during the paint. The shift below uses
    // textRect from before the new layout: with an origin of 300 and a text edge at 20, a left of
    // 310 becomes 30.
    bool rectGiven = rec->paintRectValid != 0;
    DeleteGdi(rec->hBkPictureCache);
    rec->hBkPictureCache = nullptr;
    if (rec->fontsDeleted && rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    // The rectangle comes in the window DC's logical units.
    if (rectGiven)
        OffsetRect(&rec->paintRect, rec->textRect.left - rec->winOrgX, rec->textRect.top - rec->winOrgY);
    int oldWidth = rec->textWidth, oldHeight = rec->textHeight;
    ComputeWindowLayout(rec);
    // Percent widths follow the text area in HTML editing.
    if (rec->htmlMode && rec->textWidth != oldWidth) {
        ApplyParaPctWidths(rec);
        if (rec->totalFonts > 1) ApplyPictPctWidths(rec);
    }
    if (erase || rec->eraseBackground) {
        PaintBorderArea(rec);
        rec->eraseBackground = 0;
    }
    if (rec->curRow >= rec->winHeightRows) {
        rec->curRow = rec->winHeightRows - 1;
        rec->beginLine = std::max(rec->curLine - rec->curRow, 0);
    }
    if (rectGiven) {
        RECT& r = rec->paintRect;
        const RECT& t = rec->textRect;
        // An area outside the text collapses to an empty edge: nothing is drawn.
        r.left = std::clamp<LONG>(r.left, t.left, t.right);
        // Each far edge is held against the near edge already set. With text from 20 to 500, an
        // area from 600 to 700 becomes 500 to 500.
        r.right = std::clamp<LONG>(r.right, r.left, t.right);
        r.top = std::clamp<LONG>(r.top, t.top, t.bottom);
        r.bottom = std::clamp<LONG>(r.bottom, r.top, t.bottom);
        if (!rec->printPreview) {
            DeleteGdi(rec->hClipRgn);
            rec->hClipRgn = TrackGdi(CreateRectRgnIndirect(&r));
        }
    }
    ClearSegmentCache(rec, 1);
    PaintWindow(rec);
    if (rec->showStatus) DrawStatusRibbon(rec);
    if (erase || rec->textWidth != oldWidth || rectGiven) {
        if (rec->hToolBar) InvalidateRect(rec->hToolBar, nullptr, TRUE);
        if (rec->hPreviewBar) InvalidateRect(rec->hPreviewBar, nullptr, TRUE);
    }
    if (rec->htmlMode && (rec->textWidth != oldWidth || rec->textHeight != oldHeight)) {
        // The parent may destroy the window while it handles this message, so rec is not touched
        // again until the window is looked up anew.
        SendParentMessage(rec, NOTIFY_RESIZED, WPARAM(window), 0, 0);
        if (!FindInstanceRecord(window)) return 1;
    }
    rec->paintState &= ~(PSTATE_IN_REPAINT | PSTATE_INVALIDATION_PENDING);
    return 1;
}

// A null rectangle is a repaint of the whole text area.
extern "C" int WINAPI VyrRepaintArea(HWND window, RECT* area) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (!area) return VyrRepaint(window, 0);
    rec->paintRect = *area;
    rec->paintRectValid = 1;
    rec->rulerRedrawPending = 1;
    // Makes VyrRepaint paint the border area although it is called with erase at 0.
    rec->eraseBackground = 1;
    return VyrRepaint(window, 0);
}

// Leaves out the layout, cache clearing and clipping of VyrRepaint and follows the request in
// paintFlag.
extern "C" int WINAPI VyrQuickRepaint(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    return PaintWindow(rec);
}
