/*
 * Runs the print preview, both in the control's own window and into a device context handed in by
 * a caller. BeginPreview saves the view settings in the record and switches it to printer layout;
 * EndPreview puts them back, so the two must be paired. Between them PaintPreview works out the
 * size and place of one or two pages and has RenderPreviewPage draw each, through the page printer
 * for wrapped text or the line-mode renderer for plain lines. The scroll functions move an offset
 * kept in printer pixels, turn the page at its upper and lower ends, and paint again.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "format/font_create.h"
#include "format/hdrftr.h"
#include "format/sections.h"
#include "objects/objects.h"
#include "print/print.h"

// The print preview: pages drawn by the page printer into the window through
// a mapping from printer pixels onto the page's screen rectangle.

const int gPreviewZoomPresets[PREVIEW_ZOOM_PRESET_COUNT] = {0, 200, 150, 100, 75, 50, 25, 10};

namespace {

// Space between two pages shown side by side. It is measured at page scale, so it grows and
// shrinks with the zoom.
constexpr int PREVIEW_GAP_INCHES = 1;

// Returns null when the flag forbids the wait cursor, and RestoreCursor then leaves the cursor
// alone.
HCURSOR WaitCursor(InstanceRecord* rec) {
    return (rec->flags & FLAG_NO_WAIT_CURSOR) ? nullptr : SetCursor(LoadCursor(nullptr, IDC_WAIT));
}
void RestoreCursor(HCURSOR old) {
    if (old) SetCursor(old);
}

// Falls back to section 0 for unwrapped text, a page out of range or a line without a valid
// section. That index is not proof that a section table exists, so PageInches tests the table
// itself.
int SectionOfPage(InstanceRecord* rec, int page) {
    if (!rec->wordWrap || !rec->pageTable || page < 0 || page >= rec->pageCount) return 0;
    int s = GetLineSect(rec, rec->pageTable[page].firstLine);
    return (s >= 0 && s < rec->sectionCount) ? s : 0;
}

// The section's own size wins over the record's when its width is set. A side that is still not
// positive becomes 8.5 or 11 inches, which keeps later divisions by the page size away from zero.
void PageInches(InstanceRecord* rec, int page, float* w, float* h) {
    *w = rec->pageWidth;
    *h = rec->pageHeight;
    int s = SectionOfPage(rec, page);
    if (rec->sectionLinksTable && s < rec->sectionCount && rec->sectionLinksTable[s].pageWidth > 0) {
        *w = rec->sectionLinksTable[s].pageWidth;
        *h = rec->sectionLinksTable[s].pageHeight;
    }
    if (*w <= 0) *w = 8.5f;
    if (*h <= 0) *h = 11.0f;
}

void FillWhite(HDC dc, const RECT& r) { FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))); }

// The window's size in printer pixels of the shown pages.
void WindowInPrinterPixels(InstanceRecord* rec, int* w, int* h) {
    *h = rec->previewPageHeight > 0
             ? MulDiv(rec->textHeight, int(float(rec->printerResY) * rec->previewHeightInches), rec->previewPageHeight)
             : 0;
    *w = rec->previewPageWidth > 0
             ? MulDiv(rec->textWidth, int(float(rec->printerResX) * rec->previewWidthInches), rec->previewPageWidth)
             : 0;
}

void Repaint(InstanceRecord* rec) {
    PaintPreview(rec);
}

// The line-mode preview: plain lines cut to the area, paginated as they are drawn.
void RenderLineModePage(InstanceRecord* rec, HDC hdc, int page) {
    int width, height, left, top, bottom;
    GetPrintArea(rec, 0, &width, &height, &left, &top, &bottom);
    if (width <= 0 || height <= 0) return;
    // With no pages counted yet, this pass walks the whole text without drawing and fills the page
    // table. Otherwise it starts at the first line of the wanted page and draws that page alone.
    bool counting = rec->pageCount <= 0;
    if (counting) {
        if (!GrowPageTable(rec, 0)) return;
        rec->pageTable[0].firstLine = 0;
        rec->pageTable[0].flags &= ~PAGE_HARD_START;
        rec->pageCount = 1;
    } else if (page < 0 || page >= rec->pageCount) {
        return;
    }
    int drawPage = counting ? -1 : page;
    int curPage = 0;
    int y = top;
    int startLine = counting ? 0 : rec->pageTable[page].firstLine;
    if (!counting) curPage = page;
    int cursorPage = 0;
    char chars[301];
    uint16_t ids[301];
    uint8_t leads[301];
    for (int line = startLine; line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        int ascent = 0, leading = 0;
        int h = std::max(1, GetLineFontHeight(rec, line, &ascent, &leading));
        // A line is cut at 300 characters, which the buffers above can hold.
        int len = rl ? std::min(rl->len, 300) : 0;
        if (line == rec->curLine) cursorPage = curPage;
        for (int i = 0; i < len; ++i) {
            chars[i] = rl->text[i];
            // A packed line has one format id for all its characters; otherwise each character has
            // its own, or 0 when there is no array.
            ids[i] = IsPackedFormat(rl) ? rl->cfmt.packed.id : (rl->cfmt.ids ? rl->cfmt.ids[i] : 0);
            leads[i] = rl->lead ? rl->lead[i] : 0;
        }
        int start = 0;
        bool stop = false;
        // Each pass places one segment of the line, as wide as the print area allows, and tests
        // first whether it still fits on the page. An empty line takes one pass and only adds its
        // height.
        do {
            // With bottom at 3000 and a height of 50, a segment at y 2960 would end at 3010 and so
            // opens a new page. When drawing, that means the wanted page is full and the walk
            // ends.
            if (y + h > bottom) {
                if (!counting && curPage == drawPage) {
                    stop = true;
                    break;
                }
                if (curPage + 1 >= MAX_PAGES) {
                    stop = true;
                    break;
                }
                ++curPage;
                if (counting || curPage >= rec->pageCount) {
                    if (!GrowPageTable(rec, curPage)) {
                        stop = true;
                        break;
                    }
                    rec->pageTable[curPage].firstLine = line;
                    rec->pageTable[curPage].flags &= ~PAGE_HARD_START;
                    rec->pageCount = std::max(rec->pageCount, curPage + 1);
                }
                // If the cursor's line runs over a page end, the later page counts as the cursor's
                // page.
                if (line == rec->curLine) cursorPage = curPage;
                y = top;
            }
            if (len == 0) {
                y += h;
                break;
            }
            // At least one character is taken even if it is wider than the area; otherwise start
            // would not advance and the loop would not end. The second limit keeps the segment
            // inside the line.
            int n = std::max(1, FitSegmentWidth(rec, chars, ids, leads, start, len - 1, width));
            n = std::min(n, len - start);
            bool draw = counting ? false : curPage == drawPage;
            // A page break draws nothing. It pushes y past the bottom, so whatever comes next, in
            // this line or a later one, fails the height test and starts a page.
            if (n == 1 && uint8_t(chars[start]) == CHAR_PAGE_BREAK) {
                y = bottom + 1;
            } else {
                if (draw)
                    PrintTextRun(rec, rec->outputDC ? rec->outputDC : hdc, hdc, left, y, chars + start, ids + start,
                                 leads + start, n, h, ascent, nullptr, rl ? rl->para : 0, 0, 0, leading);
                y += h;
            }
            start += n;
        } while (start < len);
        if (stop) break;
    }
    if (counting) {
        // The entry beyond the last page, as the layout keeps it.
        if (rec->pageCount <= rec->maxPages) rec->pageTable[rec->pageCount].firstLine = rec->totalLines;
        // The page count is now at least 1, so the call below takes the drawing path and cannot
        // start another count.
        rec->curPage = cursorPage;
        // The cursor's page is drawn once the pages are counted.
        RenderLineModePage(rec, hdc, cursorPage);
    }
}

}  // namespace

// The view settings are copied into the saved fields here, so a second call without EndPreview
// between would overwrite them with preview values. On failure EndPreview has already run, and the
// caller only has to return.
int BeginPreview(InstanceRecord* rec, HDC targetDC) {
    NoteCall(__func__);
    HCURSOR old = WaitCursor(rec);
    rec->printing = rec->bypassMessages = rec->printPreview = 1;
    int savedRefresh = rec->refreshEnabled;
    rec->refreshEnabled = 0;
    // An object active in its window would stand over the pages: it shows its picture instead.
    DeactivateInPlaceObjects(rec, 0);
    // Done before the settings are saved, and EndPreview does not turn footnote editing on again.
    if (rec->editFootnotes) ToggleFootnoteEdit(rec);
    rec->savedWordWrap = rec->wordWrap;
    rec->savedPrintView = rec->printView;
    rec->savedPageMode = rec->pageMode;
    rec->savedPageBorder = rec->pageBorder;
    rec->savedFittedView = rec->fittedView;
    rec->savedShowStatus = rec->showStatus;
    rec->savedShowRuler = rec->showRuler;
    rec->savedShowToolBar = rec->showToolBar;
    rec->savedToolBarHeight = rec->toolBarHeight;
    rec->savedHorzScrollBar = rec->showHorzScrollBar;
    rec->savedShowHdrFtr = rec->showHdrFtr;
    rec->savedXOffset = rec->winOrgX;
    rec->savedYOffset = rec->winOrgY;
    RecalcSections(rec);
    if (!OpenCurPrinter(rec, 0)) {
        // EndPreview saves and restores this value itself, so it must be back in place before the
        // call, or refreshing would stay off.
        rec->refreshEnabled = savedRefresh;
        EndPreview(rec);
        RestoreCursor(old);
        return 0;
    }
    // Where the device mode disagrees with the record's paper number or orientation, the record's
    // values are sent again. The repaint argument is 0, so this call neither repaginates nor
    // paints.
    if (rec->printerSelected && rec->devMode &&
        ((rec->paperSize > 0 && rec->devMode->dmPaperSize != rec->paperSize) ||
         rec->devMode->dmOrientation != rec->orientation))
        VyrSetPaper(rec->hWnd, rec->paperSize, rec->orientation, 0);
    // Wrapped text is previewed in print view even if another view was in use. EndPreview tells
    // from savedPrintView whether to leave it again.
    if (rec->wordWrap && !rec->printView) {
        rec->printView = 1;
        if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    }
    if (rec->printView) {
        rec->pageBorder = 0;
        rec->pageMode = 1;
        rec->fittedView = 0;
        if (rec->savedPageMode && rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        // Headers and footers are switched on only if some section has a header line; the loop
        // also stops at once when there is no section table.
        if (rec->savedPrintView && !rec->showHdrFtr) {
            bool anyHeader = false;
            for (int s = 0; rec->sectionLinksTable && s < rec->sectionCount; ++s)
                if (rec->sectionLinksTable[s].hdrFirstLine >= 0) anyHeader = true;
            if (anyHeader) ToggleHdrFtrView(rec);
        }
        Repaginate(rec, 0, 0, 0, 1);
        RecalcSections(rec);
    }
    if (rec->hdcPrinter) RecreateFonts(rec, rec->hdcPrinter);
    // A raster display as target sets the flag, and the printer fonts are made a second time
    // because the first set was made before the flag changed.
    if (targetDC && GetDeviceCaps(targetDC, TECHNOLOGY) == DT_RASDISPLAY) {
        rec->trueTypeOnly = 1;
        if (rec->hdcPrinter) RecreateFonts(rec, rec->hdcPrinter);
    } else {
        rec->trueTypeOnly = 0;
    }
    // A page count of zero is what makes RenderLineModePage count the pages afresh on its first
    // call.
    if (!rec->wordWrap) rec->curPage = rec->pageCount = 0;
    rec->winOrgX = rec->winOrgY = 0;
    rec->printBkColor1 = rec->printBkColor2 = rec->printBkColor3 = COLOR_NONE;
    rec->outputDC = targetDC;
    rec->bypassMessages = 0;
    rec->refreshEnabled = savedRefresh;
    RestoreCursor(old);
    return 1;
}

// Relies on the saved fields filled by BeginPreview, which also calls it to undo a start that
// failed. The scroll origin is zeroed while the views are toggled back and gets its saved value
// only after the window fonts are made.
int EndPreview(InstanceRecord* rec) {
    NoteCall(__func__);
    HCURSOR old = WaitCursor(rec);
    rec->bypassMessages = 1;
    int savedRefresh = rec->refreshEnabled;
    rec->refreshEnabled = 0;
    rec->winOrgX = rec->winOrgY = 0;
    rec->fittedView = rec->savedFittedView;
    rec->pageBorder = rec->savedPageBorder;
    // Header and footer text goes back to how it was, whichever view showed it.
    if (rec->showHdrFtr != rec->savedShowHdrFtr) ToggleHdrFtrView(rec);
    rec->showHdrFtr = rec->savedShowHdrFtr;
    if (!rec->savedPageMode && rec->pageMode) TogglePageMode(rec);
    // Without print view before the preview, page mode goes off together with it, whatever the
    // toggle above left.
    if (!rec->savedPrintView) rec->pageMode = rec->printView = 0;
    rec->trueTypeOnly = 0;
    rec->printing = 0;
    rec->bypassMessages = 0;
    rec->printPreview = 0;
    // The window fonts are made only after trueTypeOnly and the printing flags are cleared, so
    // none of the preview's state is set while they are built.
    if (rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    rec->shadePercent = 0;
    rec->paraBoxSides = 0;
    rec->winOrgX = rec->savedXOffset;
    rec->winOrgY = rec->savedYOffset;
    if (rec->hdcWindow) SetWindowOrgEx(rec->hdcWindow, rec->winOrgX, rec->winOrgY, nullptr);
    rec->refreshEnabled = savedRefresh;
    // The target belongs to the caller and may be gone after this, so the record must not keep it.
    rec->outputDC = nullptr;
    rec->rewrapScope = REWRAP_PAGE;
    RestoreCursor(old);
    return 1;
}

// Both stored procedures are cleared at the end, so a second call does nothing.
int RestoreZoomComboProc(InstanceRecord* rec) {
    if (!rec->hPreviewBar || !rec->zoomSubclassProc || !rec->zoomComboProc) return 1;
    HWND edit = GetComboEdit(rec->hPreviewBar, PREVIEW_ZOOM_COMBO);
    // Only our own procedure is taken off; one put over it stays in its chain.
    if (edit && WNDPROC(GetWindowLongPtrA(edit, GWLP_WNDPROC)) == rec->zoomSubclassProc)
        SetWindowLongPtrA(edit, GWLP_WNDPROC, LONG_PTR(rec->zoomComboProc));
    rec->zoomSubclassProc = nullptr;
    rec->zoomComboProc = nullptr;
    return 1;
}

// The zoom box gets its procedure back first, while hPreviewBar still leads to it. With no bar
// there is nothing to do and the call succeeds.
int DestroyPreviewBar(InstanceRecord* rec) {
    HWND bar = rec->hPreviewBar;
    if (!bar) return 1;
    RestoreZoomComboProc(rec);
    // The bar outlives the record when the control is destroyed from outside:
    // its procedures must no longer find the record.
    if (IsWindow(bar)) {
        SetWindowLongPtrA(bar, DWLP_USER, 0);
        DestroyWindow(bar);
    }
    rec->hPreviewBar = nullptr;
    // The tool bar's combo boxes send Enter to the procedure of the bar that is up.
    if (rec->toolBarProc == PrintPreviewProc)
        rec->toolBarProc = rec->hToolBar ? reinterpret_cast<DLGPROC>(GetWindowLongPtrA(rec->hToolBar, DWLP_DLGPROC))
                                         : nullptr;
    return 1;
}

// Works as a switch: one call enters the preview and the next one leaves it. The showBar argument
// counts only on entry; on leaving, the bar is taken down if there is one.
extern "C" int WINAPI VyrPrintPreviewMode(HWND window, int showBar) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (!rec->printPreview) {
        if (!BeginPreview(rec, rec->hdcWindow)) {
            rec->printPreview = 0;
            return 0;
        }
        rec->showToolBar = rec->showRuler = rec->showStatus = 0;
        RemoveCaret(rec);
        if (rec->hToolBar && rec->savedShowToolBar) ShowWindow(rec->hToolBar, SW_HIDE);
        rec->hPreviewBar = nullptr;
        rec->toolBarHeight = 0;
        int barHeight = 0;
        if (showBar) {
            // Set before the dialog is created, because creation already sends messages to the
            // dialog procedure.
            rec->toolBarProc = PrintPreviewProc;
            rec->hPreviewBar = CreateDialogParamA(gModuleInstance, "PrintPreview", window, PrintPreviewProc, LPARAM(rec));
            if (!rec->hPreviewBar) return 0;
            SetWindowLongPtrA(rec->hPreviewBar, DWLP_USER, LONG_PTR(rec));
            RECT r = {};
            GetWindowRect(rec->hPreviewBar, &r);
            // The preview bar takes the place of the tool bar in the layout; the tool bar's own
            // height is in savedToolBarHeight and comes back on leaving.
            rec->toolBarHeight = barHeight = r.bottom - r.top;
            InvalidateRect(rec->hPreviewBar, nullptr, TRUE);
            HWND edit = GetComboEdit(rec->hPreviewBar, PREVIEW_ZOOM_COMBO);
            if (edit) {
                // The bar's own procedure may have put the subclass in already; a
                // second one would keep ZoomSubclass as its own predecessor, and
                // every message to the edit would call itself until the stack ends.
                auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(edit, GWLP_WNDPROC));
                if (current != ZoomSubclass) {
                    rec->zoomComboProc = reinterpret_cast<WNDPROC>(
                        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ZoomSubclass)));
                } else if (rec->zoomComboProc == ZoomSubclass) {
                    // Here the stored predecessor is the subclass itself, the same endless call,
                    // so it is forgotten.
                    rec->zoomComboProc = nullptr;
                }
                rec->zoomSubclassProc = ZoomSubclass;
            } else {
                rec->zoomSubclassProc = nullptr;
            }
        }
        // The preview needs the horizontal bar for pages wider than the window. savedHorzScrollBar
        // tells the way out whether it has to be hidden again.
        if (!rec->showHorzScrollBar) {
            rec->showHorzScrollBar = 1;
            ShowScrollBar(window, SB_HORZ, TRUE);
            SetScrollRange(window, SB_HORZ, 0, SCROLL_RANGE, TRUE);
        }
        ComputeWindowLayout(rec);
        RECT area = rec->clientRect;
        // Takes in the strip of the bar above the text: a text top of 60 and a bar of 28 start the
        // area at 32.
        area.top = std::max<LONG>(0, rec->textRect.top - barHeight);
        InvalidateRect(window, &area, TRUE);
        return 1;
    }
    EndPreview(rec);
    rec->printPreview = 0;
    if (rec->hPreviewBar) {
        // The focus moves to the control first, so that it is not lost with a bar that is about to
        // be destroyed.
        SetFocus(window);
        DestroyPreviewBar(rec);
    }
    rec->showStatus = rec->savedShowStatus;
    rec->showRuler = rec->savedShowRuler;
    rec->showToolBar = rec->savedShowToolBar;
    rec->toolBarHeight = rec->savedToolBarHeight;
    if (!rec->savedHorzScrollBar && rec->showHorzScrollBar) {
        rec->showHorzScrollBar = 0;
        ShowScrollBar(window, SB_HORZ, FALSE);
    }
    if (rec->hToolBar && rec->showToolBar) ShowWindow(rec->hToolBar, SW_RESTORE);
    rec->forceRulerUpdate = 1;
    rec->rulerRedrawPending = 1;
    // Turning pages may have moved the cursor to another line, so the column is brought inside it:
    // column 9 in a line of 5 becomes 4, and an empty line gives 0.
    if (rec->wordWrap) rec->curCol = std::max(0, std::min(rec->curCol, LineLength(rec, rec->curLine) - 1));
    rec->oldCurPage = rec->curPage;
    rec->oldCurLine = rec->curLine;
    rec->oldCurCol = rec->curCol;
    rec->motionCode = 1;
    ComputeWindowLayout(rec);
    SetViewOrigin(rec);
    UpdateCaret(rec);
    rec->paintFlag = 4;
    RequestRepaginate(rec, 1);
    InvalidateRect(window, nullptr, TRUE);
    return 1;
}

// Values out of range are clamped, not refused: 5 pages become 2 and a zoom of -10 becomes 0,
// which PaintPreview takes as fitting the pages into the window. A preview already up is only
// invalidated and shows the change at its next paint.
extern "C" int WINAPI VyrSetPreview(HWND window, int pages, int zoom, int showBar) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->previewPages = std::clamp(pages, 1, 2);
    rec->previewZoom = std::clamp(zoom, 0, PREVIEW_MAX_ZOOM);
    rec->previewShowBar = showBar;
    if (rec->printPreview) {
        RECT area = rec->clientRect;
        area.top = rec->textRect.top;
        InvalidateRect(window, &area, TRUE);
    }
    return 1;
}

// Returns 0 also when the setting is already as asked. Turning it off ends a preview that was
// being held between calls; one with its bar up is left for VyrPrintPreviewMode to end.
extern "C" int WINAPI VyrSetPrintPreview(HWND window, int keep) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    keep = keep ? 1 : 0;
    if (rec->keepPreview == keep) return 0;
    rec->keepPreview = keep;
    if (!keep && rec->printPreview && !rec->hPreviewBar) {
        EndPreview(rec);
        PaintWindow(rec);
    }
    return 1;
}

// Draws one page by letting the given context stand in for the printer's. With mapToRect the page,
// measured in printer pixels, is stretched onto the rectangle; without it the context's own
// mapping is used and rect is not read.
int RenderPreviewPage(InstanceRecord* rec, HDC hdc, const RECT& rect, int page, int mapToRect) {
    NoteCall(__func__);
    int saved = SaveDC(hdc);
    if (mapToRect) {
        float w, h;
        PageInches(rec, page, &w, &h);
        // The mode has to come first, since the extents set below are ignored in text mode.
        SetMapMode(hdc, MM_ANISOTROPIC);
        SetViewportOrgEx(hdc, rect.left, rect.top, nullptr);
        SetWindowOrgEx(hdc, rec->winOrgX, rec->winOrgY, nullptr);
        // At 600 dots an inch a page of 8.5 inches is 5100 units wide; on a rectangle of 425
        // pixels that makes 12 units a pixel. The lower limit of 1 avoids a zero extent.
        SetWindowExtEx(hdc, std::max(1, int(float(rec->printerResX) * w)), std::max(1, int(float(rec->printerResY) * h)),
                       nullptr);
        SetViewportExtEx(hdc, std::max<LONG>(1, rect.right - rect.left), std::max<LONG>(1, rect.bottom - rect.top),
                         nullptr);
    }
    HDC ref = rec->hdcPrinter;
    int owned = rec->printerDcOwned;
    HDC out = rec->outputDC;
    rec->hdcPrinter = hdc;
    rec->printerDcOwned = 0;
    rec->outputDC = hdc;
    if (rec->wordWrap) PrintPages(rec, hdc, -1, page, 1);
    else RenderLineModePage(rec, hdc, page);
    rec->hdcPrinter = ref;
    rec->printerDcOwned = owned;
    rec->outputDC = out;
    RestoreDC(hdc, saved);
    return 1;
}

int PaintPreview(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->previewPages <= 0 || !rec->hdcWindow) return 1;
    HDC dc = rec->hdcWindow;
    if (rec->printView && rec->wordWrap) GetLinePage(rec, rec->curLine);
    if (rec->previewPages > 2) rec->previewPages = 2;
    int first = rec->curPage;
    // In line mode the pages may not be counted yet, so the second place is kept in any case; the
    // renderer draws nothing for a page that does not exist.
    bool two = rec->previewPages == 2 && (rec->wordWrap ? first + 1 < rec->pageCount : true);
    float w1, h1, w2 = 0, h2 = 0;
    PageInches(rec, first, &w1, &h1);
    float W = w1, H = h1;
    if (rec->previewPages == 2) {
        // After the last page its own size is used for the missing one, so the scale does not jump
        // there. Two pages of 8.5 inches and the gap make 18 inches.
        int second = first + 1 < rec->pageCount ? first + 1 : first;
        PageInches(rec, second, &w2, &h2);
        W = w1 + PREVIEW_GAP_INCHES + w2;
        H = std::max(h1, h2);
    }
    if (W != rec->previewWidthInches || H != rec->previewHeightInches) {
        rec->previewWidthInches = W;
        rec->previewHeightInches = H;
    }
    // Painted in device pixels of the window, clipped to the text area.
    int saved = SaveDC(dc);
    // Clipping and filling below take logical coordinates, so the mapping must be plain window
    // pixels before them.
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    IntersectClipRect(dc, rec->textRect.left, rec->textRect.top, rec->textRect.right, rec->textRect.bottom);
    FillWhite(dc, rec->textRect);

    int width, height, x = 0, y = 0;
    int z = rec->previewZoom;
    if (z > 0) {
        // At 96 dots an inch, 8.5 inches at zoom 50 are 408 pixels. A side smaller than the text
        // area is centred and its scroll offset dropped, as there is nothing to scroll.
        width = int(float(rec->resX) * W * float(z) / 100.0f);
        height = int(float(rec->resY) * H * float(z) / 100.0f);
        if (width < rec->textWidth) {
            x = (rec->textWidth - width) / 2;
            rec->winOrgX = 0;
        }
        if (height < rec->textHeight) {
            y = (rec->textHeight - height) / 2;
            rec->winOrgY = 0;
        }
    } else {
        // The height is fitted first, then the width if that comes out too wide. For 18 by 11
        // inches in an area of 1000 by 800, the full height would need 1309 pixels, so the width
        // becomes 1000, the height 611 and the top margin 94.
        width = int(W * float(rec->textHeight) / H);
        if (width < rec->textWidth) {
            height = rec->textHeight;
            x = (rec->textWidth - width) / 2;
        } else {
            width = rec->textWidth;
            height = int(H * float(rec->textWidth) / W);
            y = std::max(0, (rec->textHeight - height) / 2);
        }
        rec->winOrgX = rec->winOrgY = 0;
        if ((rec->paintState & PSTATE_IN_REPAINT) && rec->hdcPrinter) RecreateFonts(rec, rec->hdcPrinter);
    }
    rec->previewPageWidth = width;
    rec->previewPageHeight = height;
    if (width <= 0 || height <= 0) {
        RestoreDC(dc, saved);
        return 1;
    }
    // The scroll position, kept in printer pixels, in preview pixels.
    int scrollX = MulDiv(rec->winOrgX, width, std::max(1, int(float(rec->printerResX) * W)));
    int scrollY = MulDiv(rec->winOrgY, height, std::max(1, int(float(rec->printerResY) * H)));
    float inchPx = float(width) / W;
    int left = rec->textRect.left + x - scrollX;
    int top = rec->textRect.top + y - scrollY;
    int pages = two ? 2 : 1;
    int keepX = rec->winOrgX, keepY = rec->winOrgY;
    for (int i = 0; i < pages; ++i) {
        int page = first + i;
        float wi = i == 0 ? w1 : w2, hi = i == 0 ? h1 : h2;
        // Each page takes its share of the total in inches, so pages of different sizes keep one
        // scale.
        RECT r = {left, top, left + int(float(width) * wi / W) - 1, top + int(float(height) * hi / H) - 1};
        HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
        HGDIOBJ brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        // Rectangle leaves out its right and bottom edges, so these lines fall just outside the
        // border and make those two sides thicker.
        MoveToEx(dc, r.right, r.top + 1, nullptr);
        LineTo(dc, r.right, r.bottom);
        LineTo(dc, r.left, r.bottom);
        SelectObject(dc, brush);
        SelectObject(dc, pen);
        rec->winOrgX = rec->winOrgY = 0;  // the rectangle carries the scroll
        RenderPreviewPage(rec, dc, r, page, 1);
        rec->winOrgX = keepX;
        rec->winOrgY = keepY;
        // One inch at the current scale, which matches the gap counted into W.
        left = r.right + 1 + int(inchPx);
    }
    RestoreDC(dc, saved);
    rec->curPage = first;
    if (rec->hPreviewBar) {
        char text[32];
        if (!two || first + 1 >= rec->pageCount) snprintf(text, sizeof text, "Pg: %d", first + 1);
        else snprintf(text, sizeof text, "Pg: %d/%d", first + 1, first + 2);
        SetDlgItemTextA(rec->hPreviewBar, PREVIEW_PAGE_FIELD, text);
    }
    // Scroll boxes on 0..1000, in 64 bits: pages times heights times 1000 overflow 32.
    long long P = (long long)(float(rec->printerResY) * H);
    long long V = height > 0 ? (long long)rec->textHeight * P / height : 0;
    // The distance that can be scrolled over all pages. With a page height of 6600, 10 pages and
    // 3300 in view it is 62700; the top of page index 5 then stands at 33000, which gives 526 of
    // 1000, and the foot of the last page gives exactly 1000.
    long long span = P * (long long)std::max(rec->pageCount, 1) - V;
    long long posY = span > 0 ? std::min<long long>(SCROLL_RANGE, (P * rec->curPage + rec->winOrgY) * SCROLL_RANGE / span) : 0;
    if (rec->showVertScrollBar && posY != (rec->vScrollPos & 0xFFFF)) {
        SetScrollPos(rec->hWnd, SB_VERT, int(posY), TRUE);
        rec->vScrollPos = int(posY);
    }
    // The 1 added to the second width is the gap in inches.
    long long T = (long long)(float(rec->printerResX) * w1) + (two ? (long long)(float(rec->printerResX) * (w2 + 1)) : 0);
    long long VX = width > 0 ? (long long)rec->textWidth * T / width : 0;
    long long posX = T - VX > 0 ? std::min<long long>(SCROLL_RANGE, (long long)rec->winOrgX * SCROLL_RANGE / (T - VX)) : 0;
    if (rec->showHorzScrollBar && posX != rec->hScrollPos) {
        SetScrollPos(rec->hWnd, SB_HORZ, int(posX), TRUE);
        rec->hScrollPos = int(posX);
    }
    return 1;
}

// Draws into the caller's context. Without keepPreview every call sets the preview up and ends it
// again; with it the prepared state stays in the record, and later calls only draw as long as the
// viewport extent is the same.
extern "C" int WINAPI VyrPrintPreview(HWND window, HDC hdc, RECT* rect, int page, int mapToRect) {
    NoteCall(__func__);
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !hdc) return 0;
    if (mapToRect && !rect) return 0;
    bool prepared = rec->keepPreview && rec->printPreview;
    if (!prepared) {
        if (!BeginPreview(rec, hdc)) {
            rec->printPreview = 0;
            return 0;
        }
        if (rec->keepPreview) GetViewportExtEx(hdc, &rec->previewExtent);
    } else {
        SIZE ext = {};
        GetViewportExtEx(hdc, &ext);
        if (ext.cx != rec->previewExtent.cx || ext.cy != rec->previewExtent.cy) {
            int pages = rec->pageCount;
            // The state was prepared for a context with another extent, so it is ended and built
            // anew.
            EndPreview(rec);
            if (!BeginPreview(rec, hdc)) {
                rec->printPreview = 0;
                return 0;
            }
            // BeginPreview has set the count to zero for unwrapped text; putting it back saves a
            // new count and lets the requested page be drawn directly.
            if (!rec->wordWrap) rec->pageCount = pages;
            rec->previewExtent = ext;
        } else {
            rec->outputDC = hdc;
        }
    }
    rec->bypassMessages = 1;
    if (rec->printView && rec->wordWrap && page < 0) page = GetLinePage(rec, rec->curLine);
    // Stands in for a missing rectangle, which the test above allows only when the page is not
    // mapped to one.
    RECT none = {0, 0, 0, 0};
    int keepX = rec->winOrgX, keepY = rec->winOrgY;
    // The window's scroll position must not shift a page drawn for the caller, so it is zero
    // during the drawing and restored after it.
    rec->winOrgX = rec->winOrgY = 0;
    RenderPreviewPage(rec, hdc, rect ? *rect : none, page, mapToRect);
    rec->winOrgX = keepX;
    rec->winOrgY = keepY;
    rec->bypassMessages = 0;
    if (!rec->keepPreview) {
        EndPreview(rec);
        PaintWindow(rec);
    }
    // Stock objects are left selected, so the caller's context holds no font, pen or brush of the
    // control.
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    return 1;
}

// Moves by the height of the window or a sixth of it, in printer pixels. The measures come from
// the last PaintPreview; before one has run they are zero.
int PreviewScrollDown(InstanceRecord* rec, int byPage) {
    int ww, wh;
    WindowInPrinterPixels(rec, &ww, &wh);
    int step = byPage ? wh : wh / 6;
    int total = int(float(rec->printerResY) * rec->previewHeightInches);
    // Stops at the foot of the page before turning it: with a total of 6600, a window of 3300 and
    // a step of 550, an offset of 3000 becomes 3300, and only the next call goes on to the top of
    // the following page.
    if (rec->winOrgY + wh < total && step > 0) {
        rec->winOrgY = std::min(rec->winOrgY + step, std::max(0, total - wh));
    } else {
        int last = rec->wordWrap ? rec->pageCount - 1 : std::max(0, rec->pageCount - 1);
        if (rec->curPage >= last) return 1;
        ++rec->curPage;
        // The cursor goes along to the page's first line, so that it stays on the page being
        // shown.
        if (rec->pageTable) rec->curLine = rec->pageTable[rec->curPage].firstLine;
        rec->curCol = 0;
        rec->winOrgY = 0;
    }
    Repaint(rec);
    return 1;
}

// The reverse of PreviewScrollDown: the offset runs down to 0 first, and only then does the page
// change. On the first page nothing is painted.
int PreviewScrollUp(InstanceRecord* rec, int byPage) {
    int ww, wh;
    WindowInPrinterPixels(rec, &ww, &wh);
    int step = byPage ? wh : wh / 6;
    int total = int(float(rec->printerResY) * rec->previewHeightInches);
    if (rec->winOrgY != 0) {
        rec->winOrgY = std::max(0, rec->winOrgY - std::max(step, 1));
    } else {
        if (rec->curPage <= 0) return 1;
        --rec->curPage;
        if (rec->pageTable) rec->curLine = rec->pageTable[rec->curPage].firstLine;
        rec->curCol = 0;
        // The previous page is entered at its foot, so reading upwards goes on without a break. A
        // page that fits the window whole gives 0.
        rec->winOrgY = std::max(0, total - wh);
    }
    Repaint(rec);
    return 1;
}

// Stops when the right edge is in view and never turns the page. The step is at least 1, so a very
// narrow window still moves.
int PreviewScrollRight(InstanceRecord* rec, int byPage) {
    int ww, wh;
    WindowInPrinterPixels(rec, &ww, &wh);
    int total = int(float(rec->printerResX) * rec->previewWidthInches);
    if (rec->winOrgX + ww >= total) return 1;
    int step = std::max(1, byPage ? ww : ww / 6);
    rec->winOrgX = std::min(rec->winOrgX + step, std::max(0, total - ww));
    Repaint(rec);
    return 1;
}

// At offset 0 it returns without painting; a step larger than the rest of the way ends at 0.
int PreviewScrollLeft(InstanceRecord* rec, int byPage) {
    if (rec->winOrgX == 0) return 1;
    int ww, wh;
    WindowInPrinterPixels(rec, &ww, &wh);
    int step = std::max(1, byPage ? ww : ww / 6);
    rec->winOrgX = std::max(0, rec->winOrgX - step);
    Repaint(rec);
    return 1;
}
