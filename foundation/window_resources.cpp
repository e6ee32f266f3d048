/*
 * Prepares a new control for display. InitWinProp gets the window's device context first, since
 * the resolution, fonts and text metrics all depend on it. It then makes the objects shared by the
 * whole process, lays out the window and its scroll bars, registers clipboard formats and looks
 * for an enclosing MDI client. The shared objects live in globals and are made under a lock only
 * where still missing, so later controls reuse them. SaveWindowBackground needs the shared memory
 * context, so it comes after them.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "format/format.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "print/print.h"
#include "ui/ui.h"

namespace {

// Matched by position to the slots of gToolBarBitmaps, so a change of order here changes which
// picture a slot holds.
constexpr const char* TOOL_BAR_BITMAP_NAMES[TOOLBAR_BITMAP_SLOTS] = {
    "BoldOnBM",    "BoldOffBM",    "ItalicOnBM",    "ItalicOffBM",   "UlineOnBM",    "UlineOffBM",
    "JustRightBM", "JustCenterBM", "DoubleSpaceBM", "IndentLeftBM", "IndentRightBM", "IndentHangingBM",
};
constexpr const char* CURSOR_NAMES[CURSOR_SLOTS] = {
    "Table1", "Table2", "Tab1", "Hyperlink", "Plus", "DragIn", "DragOut",
};
constexpr int RULER_POINTS = 8;
constexpr int RIBBON_POINTS = 9;

// Makes entry 0 of the font table at the given size.
bool MakeDefaultFont(InstanceRecord* rec, int points) {
    FontEntry& entry = rec->fontTable[0];
    entry.pointSize = points;
    return CreateFontObject(rec, rec->hdcWindow, 0, 1) != 0;
}

// The ruler and ribbon fonts pass through entry 0 and then belong to the
// control: the entry lets go of them so that making it again does not release them.
void TakeDefaultFont(InstanceRecord* rec, HFONT* font, int* cacheIndex) {
    FontEntry& entry = rec->fontTable[0];
    *font = entry.hFont;
    *cacheIndex = entry.fontCacheIndex;
    entry.hFont = nullptr;
    entry.fontCacheIndex = -1;
}

// Fills only the empty slots. A failed load is not reported: its slot stays null and is tried
// again when the next control starts. The caller must hold gProcessObjectsLock.
void LoadSharedResources() {
    for (int i = 0; i < TOOLBAR_BITMAP_SLOTS; ++i)
        if (!gToolBarBitmaps[i]) gToolBarBitmaps[i] = TrackGdi(LoadBitmapA(gModuleInstance, TOOL_BAR_BITMAP_NAMES[i]));
    // Loaded as images of their own (not shared), so that the last close can destroy them.
    for (int i = 0; i < CURSOR_SLOTS; ++i)
        if (!gCursors[i])
            gCursors[i] = TrackUser(static_cast<HCURSOR>(LoadImageA(gModuleInstance, CURSOR_NAMES[i], IMAGE_CURSOR, 0, 0, 0)));
}

// The objects shared by every control, made by the first: 0, or the message
// of the first that could not be made (reported by the caller, outside the lock).
int MakeSharedObjects(HDC dc) {
    ProcessLockScope lock(gProcessObjectsLock);
    LoadSharedResources();
    // Each object is made only if missing, so after a failure the ones already made stay, and a
    // later call carries on from there.
    if (!gMemoryDC && !(gMemoryDC = TrackGdi(CreateCompatibleDC(dc)))) return MSG_COMPATIBLE_DC_ERROR;
    if (!gAccelTable && !(gAccelTable = TrackUser(LoadAcceleratorsA(gModuleInstance, "VyrAccTable"))))
        return MSG_ACCEL_LOAD_ERROR;
    // Width 0 gives a pen one pixel wide; Windows draws the dotted style only at that width.
    if (!gDotPen && !(gDotPen = TrackGdi(CreatePen(PS_DOT, 0, RGB(0, 0, 0))))) return MSG_PEN_CREATE_ERROR;
    if (!gXorPen && !(gXorPen = TrackGdi(CreatePen(PS_DOT, 0, RGB(0, 0, 0))))) return MSG_PEN_CREATE_ERROR;
    return 0;
}

// Climbs from the control until a parent is the MDI client; the window just below it is then the
// child frame. For a control on a panel in an MDI child, the third step finds the client and the
// frame is the panel's parent. Both fields stay null when there is no such ancestor.
void FindMdiAncestors(InstanceRecord* rec) {
    rec->mdiClient = rec->mdiChildFrame = nullptr;
    HWND below = rec->hWnd;
    // For a window that is not a child GetParent may return its owner, so the style test stops the
    // climb there.
    while (below && (GetWindowLongA(below, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(below);
        if (!parent) break;
        char name[32] = {};
        GetClassNameA(parent, name, sizeof name);
        // Window class names ignore case, so the comparison does too.
        if (_stricmp(name, "MDIClient") == 0) {
            rec->mdiClient = parent;
            rec->mdiChildFrame = below;
            return;
        }
        below = parent;
    }
}

}  // namespace

// Returns 1 when all is ready. On failure it leaves at once, and what was made so far stays in the
// record and the globals.
int InitWinProp(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    rec->hdcWindow = GetDC(window);
    if (!rec->hdcWindow) return ReportError(rec, MSG_DISPLAY_CONTEXT_ERROR, "");
    HDC dc = rec->hdcWindow;
    // True for 256-colour displays: 8 bits on 1 plane gives 8, while 32 bits on 1 plane does not.
    rec->paletteDevice = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) == 8;
    rec->resX = rec->screenResX = rec->printerResX = GetDeviceCaps(dc, LOGPIXELSX);
    rec->resY = rec->screenResY = rec->printerResY = GetDeviceCaps(dc, LOGPIXELSY);
    // Sizes in 1/1440 inch turned into pixels with rounding: at 96 dots per inch 40 gives 3 and 15
    // gives 1. Below 48 the second would round to 0, hence the minimum of 1.
    rec->flagExtraWidth = MulDiv(40, rec->resX, 1440);
    rec->ribbonUnit = std::max(1, MulDiv(15, rec->resY, 1440));

    if (rec->printView && !OpenCurPrinter(rec, 0)) return 0;
    if (rec->printerSelected && rec->devMode) {
        rec->paperSize = rec->devMode->dmPaperSize;
        rec->orientation = rec->devMode->dmOrientation;
    }

    // Index fontCapacity itself is cleared too, so the table must hold one entry more than that
    // number.
    for (int i = 0; i <= rec->fontCapacity; ++i) rec->fontTable[i].inUse = 0;
    rec->totalFonts = 1;
    InitFontEntry(rec, 0);
    FontEntry& entry = rec->fontTable[0];
    entry.inUse = 1;
    strncpy(entry.typeFace, rec->defaultTypeface, FONT_FACE_LEN);
    // strncpy adds no terminator when the name fills the whole length.
    entry.typeFace[FONT_FACE_LEN] = '\0';
    entry.style = 0;
    if (!MakeDefaultFont(rec, RULER_POINTS)) return ReportError(rec, MSG_FONT_CREATE_ERROR, "InitWinProp");
    // Read before entry 0 is made again for the next font, which replaces its height.
    rec->rulerFontHeight = entry.height;
    TakeDefaultFont(rec, &rec->hRulerFont, &rec->rulerFontCacheIndex);
    if (!MakeDefaultFont(rec, RIBBON_POINTS)) return ReportError(rec, MSG_FONT_CREATE_ERROR, "InitWinProp");
    rec->ribbonFontHeight = entry.height;
    TakeDefaultFont(rec, &rec->hRibbonFont, &rec->ribbonFontCacheIndex);
    // Made last and not taken out, so entry 0 keeps it as the control's default font.
    if (!MakeDefaultFont(rec, rec->defaultPointSize)) return ReportError(rec, MSG_FONT_CREATE_ERROR, "InitWinProp");
    rec->hFontCurrent = rec->hFontSelected = entry.hFont;

    // The metrics read next are those of the selected font, so the selection must come first.
    if (!SelectObject(dc, rec->hFontCurrent)) return ReportError(rec, MSG_FONT_SELECT_ERROR, "InitWinProp");
    if (!GetTextMetricsA(dc, &rec->textMetrics)) return ReportError(rec, MSG_TEXT_METRIC_ERROR, "InitWinProp");
    SetBkMode(dc, OPAQUE);
    rec->hWaitCursor = LoadCursor(nullptr, IDC_WAIT);

    if (int failure = MakeSharedObjects(dc)) return ReportError(rec, failure, "");

    if (rec->showToolBar) CreateToolBar(rec);
    ComputeWindowLayout(rec);
    if (rec->showHorzScrollBar) {
        SetScrollRange(window, SB_HORZ, 0, SCROLL_RANGE, FALSE);
        SetScrollPos(window, SB_HORZ, 0, FALSE);
        ShowScrollBar(window, SB_HORZ, TRUE);
        rec->hScrollPos = 0;
        // The bar takes its height from the client area, so the layout is worked out again.
        ComputeWindowLayout(rec);
    }
    if (rec->showVertScrollBar) {
        // Cleared first so that ShowVScrollBar starts from a bar that is not yet shown.
        rec->showVertScrollBar = 0;
        ShowVScrollBar(rec, 1);
    }

    // Windows gives every program the same number for the same name, which lets them exchange
    // these formats.
    rec->cfRtf = RegisterClipboardFormatA("Rich Text Format");
    rec->cfNative = RegisterClipboardFormatA("Native");
    rec->cfOwnerLink = RegisterClipboardFormatA("OwnerLink");
    rec->cfObjectLink = RegisterClipboardFormatA("ObjectLink");
    rec->cfEnhMetafile = CF_ENHMETAFILE_STANDARD;

    FindMdiAncestors(rec);
    if (rec->showStatus) DrawStatusRibbon(rec);
    if (rec->flags2 & FLAG2_SNAPSHOT_BACKGROUND) SaveWindowBackground(rec);
    // Drops any painting still pending for the whole client area.
    ValidateRect(window, nullptr);
    return 1;
}

int SaveWindowBackground(InstanceRecord* rec) {
    DeleteGdi(rec->hSnapshotBitmap);
    // Cleared before the early returns, so the record never keeps the handle of a deleted bitmap.
    rec->hSnapshotBitmap = nullptr;
    if (rec->textWidth <= 0 || rec->textHeight <= 0 || !gMemoryDC) return 0;
    rec->hSnapshotBitmap = TrackGdi(CreateCompatibleBitmap(rec->hdcWindow, rec->textWidth, rec->textHeight));
    if (!rec->hSnapshotBitmap) return 0;
    SharedMemoryDc memory(rec->hSnapshotBitmap);
    // The source is the text area shifted by the window origin: with left 10 and winOrgX 200,
    // copying starts at x 210 and lands at 0 in the bitmap.
    BitBlt(memory.dc(), 0, 0, rec->textWidth, rec->textHeight, rec->hdcWindow, rec->textRect.left + rec->winOrgX,
           rec->textRect.top + rec->winOrgY, SRCCOPY);
    return 1;
}
