#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/ledger.h"
#include "foundation/liveness.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "objects/objects.h"
#include "print/print.h"
#include "ui/ui.h"

namespace {

void UnbindRecord(InstanceRecord* rec) {
    if (rec->attachedWindow) {
        ProcessLockScope lock(gWindowSlotsLock);
        for (int i = 0; i < gForeignWindowCount; ++i) {
            WindowSlot& slot = gForeignWindows[i];
            if (slot.inUse && slot.instance == rec) {
                slot.inUse = 0;
                slot.hWnd = nullptr;
                slot.instance = nullptr;
            }
        }
    } else if (rec->hWnd && reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(rec->hWnd, 0)) == rec) {
        SetWindowLongPtrA(rec->hWnd, 0, 0);
    }
}

// The last control of the process takes the shared drawing objects and caches
// with it; the caller holds gProcessObjectsLock.
void ReleaseProcessObjects() {
    DeleteGdiDC(gMemoryDC);
    gMemoryDC = nullptr;
    DeleteGdi(gDotPen);
    DeleteGdi(gXorPen);
    gDotPen = gXorPen = nullptr;
    for (HBITMAP& bitmap : gToolBarBitmaps) {
        DeleteGdi(bitmap);
        bitmap = nullptr;
    }
    for (HCURSOR& cursor : gCursors) {
        DestroyUserCursor(cursor);
        cursor = nullptr;
    }
    FreeFontCache();
    FreePrinterDcCache();
}

// Sends NOTIFY_CLOSING by its own path: the host callbacks first, else the
// parent, also for a control in a host window of another class.
void NotifyClosing(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (rec->msgCallback) rec->msgCallback(window, NOTIFY_CLOSING, WPARAM(window), 0);
    else if (rec->vbxCallback) rec->vbxCallback(window, NOTIFY_CLOSING, WPARAM(window), 0);
    else if (rec->hwndParent) SendMessageA(rec->hwndParent, NOTIFY_CLOSING, WPARAM(window), 0);
}

}  // namespace

void ReleaseInstance(InstanceRecord* rec, bool closeWindow) {
    HWND window = rec->hWnd;
    // Messages in hand for this control must not touch it once it returns.
    NoteRecordReleased(rec);

    HCURSOR previousCursor = nullptr;
    bool waitCursor = !(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor && rec->lineTable;
    if (waitCursor) previousCursor = SetCursor(rec->hWaitCursor);
    for (int i = 0; rec->lineTable && i < rec->totalLines; ++i) FreeLine(rec, i);
    if (waitCursor) SetCursor(previousCursor);

    rec->ready = 0;
    // The control owns the block it was created or last saved with.
    if (rec->inputType == 'B' && rec->bufferHandle) {
        GlobalFree(rec->bufferHandle);
        rec->bufferHandle = nullptr;
    }
    // A text handed out for the host that it never took is still ours.
    if (rec->textSelHandle) {
        GlobalFree(rec->textSelHandle);
        rec->textSelHandle = nullptr;
    }
    if (rec->hToolBar) DestroyToolBar(rec);
    FreeWrapBuf(rec);
    OurFree(rec->devMode);
    rec->devMode = nullptr;
    rec->devModeHandle = nullptr;
    if (rec->undoCount || rec->redoLimit) FlushUndo(rec);
    FreeRtfDocInfo(rec);
    ClearSegmentCache(rec, 0);
    // The preview bar goes now, also when the preview was ended without it:
    // destroyed with the window, it would reach a freed record.
    DestroyPreviewBar(rec);

    UnbindRecord(rec);
    if (window && rec->showMenu && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && gMenu &&
        GetMenu(window) == gMenu)
        SetMenu(window, nullptr);  // the shared menu itself stays loaded

    rec->flags &= ~FLAG_OFFSCREEN_PAINT;
    if (rec->hdcWindow) SelectObject(rec->hdcWindow, GetStockObject(SYSTEM_FONT));
    for (int i = 0; rec->fontTable && i < rec->totalFonts; ++i)
        if (rec->fontTable[i].inUse) ReleaseFontEntry(rec, i);
    ReleaseFontHandle(rec->hRulerFont, rec->rulerFontCacheIndex);
    ReleaseFontHandle(rec->hRibbonFont, rec->ribbonFontCacheIndex);
    rec->hRulerFont = rec->hRibbonFont = rec->hFontCurrent = rec->hFontSelected = nullptr;
    FreeMbcsWidthCaches(rec);
    HPALETTE defaultPalette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    if (rec->hdcWindow) SelectPalette(rec->hdcWindow, defaultPalette, FALSE);
    if (rec->hdcBuffer) SelectPalette(rec->hdcBuffer, defaultPalette, FALSE);
    ExitOle(rec);
    if (rec->repagTimer && window) KillTimer(window, TIMER_REPAGINATE);
    rec->repagTimer = 0;
    KillScrollTimer(rec);
    DeleteGdi(rec->hBkPictureCache);
    DeleteGdi(rec->hSnapshotBitmap);
    DropRibbonFieldDC(rec);
    DeleteGdi(rec->hPalette);
    rec->hBkPictureCache = rec->hSnapshotBitmap = nullptr;
    rec->hPalette = nullptr;
    if (rec->logPalette) OurFree(rec->logPalette);
    rec->logPalette = nullptr;
    if (rec->hdcWindow) SelectObject(rec->hdcWindow, GetStockObject(BLACK_PEN));
    ReleasePrinterDC(rec);
    SetupBufferDC(rec);
    if (rec->hdcWindow && window) ReleaseDC(window, rec->hdcWindow);
    rec->hdcWindow = nullptr;

    if (closeWindow && !rec->closing) {
        rec->closing = 1;
        if (rec->hwndParent) SetFocus(rec->hwndParent);
        if (window) DestroyWindow(window);
    }

    {
        // The count and the release go together, so that a control made
        // meanwhile on another thread either keeps the objects or makes them anew.
        ProcessLockScope lock(gProcessObjectsLock);
        if (--gInstanceCount == 0) ReleaseProcessObjects();
    }
    FreeArrayMem(rec);
    OurFree(rec);
}

extern "C" int WINAPI CloseVyr(HWND window, int saveSilently) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    // A close started while the host handles the closing notice does nothing;
    // the close under way finishes the work.
    if (rec->tearingDown) return 0;
    if (rec->imeComposing) CancelImeComposition(rec);

    bool saveFailed = false;
    if (rec->modifyCount && !rec->readOnly) {
        int answer = IDYES;
        if (!saveSilently)
            answer = MessageBoxA(window, MessageText(MSG_SAVE_CHANGES_PROMPT), "", MB_YESNOCANCEL);
        if (answer == IDYES) {
            // On the WM_DESTROY path the window is going whatever happens: a
            // failed save (already reported) must not leave the record behind.
            rec->saveWithoutDialog = saveSilently;
            const int saved = VyrSave(rec, rec->fileName);
            rec->saveWithoutDialog = 0;
            if (!saved) {
                if (!rec->closing) return 0;
                saveFailed = true;
            }
        } else if (answer == IDNO) {
            if (rec->hwndParent) SendMessageA(rec->hwndParent, NOTIFY_DISCARDED, WPARAM(window), 0);
        } else {
            return 0;
        }
    }

    rec->tearingDown = 1;
    NotifyClosing(rec);
    ReleaseInstance(rec, true);
    return saveFailed ? 0 : 1;
}
