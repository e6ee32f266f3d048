#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/module.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "objects/objects.h"
#include "print/print.h"
#include "ui/ui.h"

// Touched only under gWindowSlotsLock (foundation/globals.h).
WindowSlot gForeignWindows[FOREIGN_WINDOW_SLOTS] = {};

namespace {

constexpr char UNNAMED_TITLE[] = "(UNNAMED)";
constexpr int FILE_NAME_MAX = sizeof(CreateParams::fileName) - 1;            // 130
constexpr int TYPEFACE_MAX = sizeof(CreateParams::defaultTypeface) - 1;       // 27

bool IsControlClass(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return _stricmp(name, VYR_CLASS_NAME) == 0;
}

// Binds the record to a host window of another class: the first free slot, or
// a new one while fewer than 200 are in use.
bool TakeForeignSlot(HWND window, InstanceRecord* rec) {
    ProcessLockScope lock(gWindowSlotsLock);
    WindowSlot* slot = nullptr;
    for (int i = 0; i < gForeignWindowCount && !slot; ++i)
        if (!gForeignWindows[i].inUse) slot = &gForeignWindows[i];
    if (!slot) {
        if (gForeignWindowCount >= FOREIGN_WINDOW_SLOTS) return false;
        slot = &gForeignWindows[gForeignWindowCount++];
    }
    slot->inUse = 1;
    slot->hWnd = window;
    slot->instance = rec;
    return true;
}

// The record bound to a host window of another class, or null.
InstanceRecord* ForeignRecordOf(HWND window) {
    ProcessLockScope lock(gWindowSlotsLock);
    for (int i = 0; i < gForeignWindowCount; ++i)
        if (gForeignWindows[i].inUse && gForeignWindows[i].hWnd == window) return gForeignWindows[i].instance;
    return nullptr;
}

// Without wrap there are no pages; a fitted view is a page mode, and page mode a print view.
void MakeViewModesConsistent(InstanceRecord* rec) {
    if (!rec->wordWrap) rec->fittedView = rec->pageMode = rec->printView = 0;
    if (rec->fittedView) rec->pageMode = 1;
    if (rec->pageMode) rec->printView = 1;
    rec->scrollPageTip = rec->pageMode && !rec->fittedView;
}

// Counted before anything shared is made, so that a last control closing on
// another thread meanwhile leaves the shared objects to this one.
void CountInstance(int change) {
    ProcessLockScope lock(gProcessObjectsLock);
    gInstanceCount += change;
}

int FailCreation(InstanceRecord* rec) {
    rec->initializing = 0;
    ReleaseInstance(rec, false);
    return 0;
}

}  // namespace

InstanceRecord* FindInstanceRecord(HWND window) {
    if (!window) return nullptr;
    if (IsControlClass(window)) {
        // A window of the class in another process, or one not bound yet, is no control.
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process != GetCurrentProcessId()) return nullptr;
        return reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(window, 0));
    }
    return ForeignRecordOf(window);
}

InstanceRecord* GetInstanceRecord(HWND window) {
    InstanceRecord* rec = FindInstanceRecord(window);
    if (!rec) NoteInvalidWindow();
    return rec;
}

void ParamsFromCreateStruct(CreateParams* params, const CREATESTRUCTA* cs) {
    memset(params, 0, sizeof *params);
    DWORD style = DWORD(cs->style);
    bool child = (style & WS_CHILD) != 0;
    params->createX = cs->x;
    params->createY = cs->y;
    params->createWidth = cs->cx;
    params->createHeight = cs->cy;
    params->maxLinesLimit = 0;
    params->initialLine = 1;
    params->userCanClose = child ? 0 : 1;
    // A name that is a resource ordinal carries no text.
    if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) CopyTextBounded(params->fileName, cs->lpszName, FILE_NAME_MAX);
    params->hInstance = cs->hInstance;
    params->hwndParent = cs->hwndParent;
    params->windowStyle = style;
    params->defaultPointSize = DEFAULT_POINT_SIZE;
    params->showMenu = cs->hMenu && !child;
    params->wordWrap = (style & VYR_WORD_WRAP) != 0;
    params->printView = (style & VYR_PRINT_VIEW) != 0;
    params->showHorzScrollBar = (style & VYR_HSCROLL) != 0;
    params->showVertScrollBar = (style & VYR_VSCROLL) != 0;
    params->showStatus = (style & VYR_SHOW_STATUS) != 0;
    params->showRuler = (style & VYR_SHOW_RULER) != 0;
    params->borderMargin = (style & VYR_BORDER_MARGIN) != 0;
    params->readOnly = (style & VYR_READ_ONLY) != 0;
    params->pageMode = (style & VYR_PAGE_MODE) != 0;
    params->showToolBar = (style & VYR_SHOW_TOOLBAR) != 0;
    params->fittedView = (style & VYR_FITTED_VIEW) != 0;
    params->outputFormat = (style & VYR_OUTPUT_RTF) ? VYR_FORMAT_RTF : VYR_FORMAT_AS_READ;
    params->inputType = 'B';
    params->lineDelimiter = '\r';
}

void ApplyDefaultStyle(InstanceRecord* rec) {
    uint32_t style = gOverrideStyles;
    if (!style) return;
    rec->wordWrap = (style & VYR_WORD_WRAP) != 0;
    rec->printView = (style & VYR_PRINT_VIEW) != 0;
    rec->showHorzScrollBar = (style & VYR_HSCROLL) != 0;
    rec->showVertScrollBar = (style & VYR_VSCROLL) != 0;
    rec->showStatus = (style & VYR_SHOW_STATUS) != 0;
    rec->showRuler = (style & VYR_SHOW_RULER) != 0;
    rec->borderMargin = (style & VYR_BORDER_MARGIN) != 0;
    rec->readOnly = (style & VYR_READ_ONLY) != 0;
    rec->pageMode = (style & VYR_PAGE_MODE) != 0;
    rec->showToolBar = (style & VYR_SHOW_TOOLBAR) != 0;
    rec->fittedView = (style & VYR_FITTED_VIEW) != 0;
    if (style & VYR_OUTPUT_RTF) rec->outputFormat = VYR_FORMAT_RTF;
}

// "Arial", or under a multi-byte code page the face of the default GUI font;
// a face longer than the field is cut to it.
void SetDefaultTypeface(InstanceRecord* rec) {
    if (!gMbcsMode) {
        strcpy(rec->defaultTypeface, "Arial");
        return;
    }
    LOGFONTA lf = {};
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    if (font && GetObjectA(font, sizeof lf, &lf) && lf.lfFaceName[0])
        CopyTextBounded(rec->defaultTypeface, lf.lfFaceName, TYPEFACE_MAX);
    else
        strcpy(rec->defaultTypeface, "System");
}

int InitVyr(HWND window, const CREATESTRUCTA* createStruct) {
    CREATESTRUCTA none = {};
    const CREATESTRUCTA* cs = createStruct ? createStruct : &none;

    CountInstance(1);
    auto* rec = static_cast<InstanceRecord*>(OurAlloc(sizeof(InstanceRecord)));
    if (!rec) {
        CountInstance(-1);
        return 0;
    }
    memset(rec, 0, sizeof *rec);

    // Until the defaults are set the record's flags are 0: reports up to then
    // pass no record, so that the process defaults decide how they are made.
    if (IsControlClass(window)) {
        SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(rec));
        rec->attachedWindow = 0;
    } else {
        if (!TakeForeignSlot(window, rec)) {
            ReportError(nullptr, MSG_WINDOW_SLOTS_FULL, "InitVyr");
            OurFree(rec);
            CountInstance(-1);
            return 0;
        }
        rec->attachedWindow = 1;
    }
    rec->hWnd = window;  // an unwind from here on unbinds this window

    // The creation parameter is the host's record only when there is one.
    CreateParams* hostParams = nullptr;
    if ((cs->style & VYR_USE_PARAMS) && cs->lpCreateParams) {
        hostParams = static_cast<CreateParams*>(cs->lpCreateParams);
        memcpy(static_cast<CreateParams*>(rec), hostParams, sizeof(CreateParams));
    } else {
        CreateParams built;
        ParamsFromCreateStruct(&built, cs);
        memcpy(static_cast<CreateParams*>(rec), &built, sizeof(CreateParams));
    }
    // The host's texts may lack their terminator; the out and counter words
    // start afresh whatever the host left in them.
    rec->fileName[FILE_NAME_MAX] = '\0';
    rec->defaultTypeface[TYPEFACE_MAX] = '\0';
    rec->ready = 0;
    rec->modifyCount = 0;

    if (!rec->defaultTypeface[0]) SetDefaultTypeface(rec);
    if (gOverrideStyles) ApplyDefaultStyle(rec);
    MakeViewModesConsistent(rec);

    rec->hwndOut = window;
    InitDefaults(rec);
    rec->hWnd = window;

    if (!AllocArrayMem(rec)) return FailCreation(rec);
    if (!InitDocumentTables(rec)) return FailCreation(rec);

    rec->initializing = 1;
    ValidateRect(window, nullptr);
    if (!gSpellLoadTried.exchange(1)) LoadSpellLibrary();
    if (!InitPrinterSetup(rec) || !InitWinProp(rec) || !InitOle(rec)) return FailCreation(rec);
    if (rec->wordWrap) AllocWrapBuf(rec);  // the wrap copes without its buffers
    rec->initializing = 0;

    if ((rec->flags & FLAG_APPLY_PRINTER_SETUP) && rec->devMode)
        SetAllSectOrient(rec, rec->devMode->dmOrientation, rec->devMode->dmDefaultSource);
    if (!VyrRead(rec, rec->fileName)) return FailCreation(rec);
    if (rec->showHorzScrollBar || rec->showVertScrollBar) SetScrollBars(rec);

    rec->ready = 1;
    if (hostParams) {
        hostParams->hwndOut = window;
        hostParams->ready = 1;
    }
    return 1;
}

extern "C" HWND WINAPI CreateVyrWindow(CreateParams* params) {
    if (!params) return nullptr;
    char title[FILE_NAME_MAX + 1];
    CopyTextBounded(title, params->fileName, FILE_NAME_MAX);
    if (!title[0]) strcpy(title, UNNAMED_TITLE);
    bool child = (params->windowStyle & WS_CHILD) != 0;
    HMENU menu = params->showMenu && !child ? gMenu : nullptr;
    DWORD style = params->windowStyle | VYR_USE_PARAMS | (child ? WS_CLIPSIBLINGS : 0);
    HWND window = CreateWindowExA(0, VYR_CLASS_NAME, title, style, params->createX, params->createY,
                                  params->createWidth, params->createHeight, params->hwndParent, menu,
                                  gModuleInstance, params);
    if (!window || (params->windowStyle & VYR_INVISIBLE)) return window;
    if (InstanceRecord* rec = FindInstanceRecord(window)) {
        if (params->initialLine != 1) PosCurLine(rec, params->initialLine);
        rec->forceRulerUpdate = 1;
    }
    ShowWindow(window, SW_SHOW);
    if (child) BringWindowToTop(window);
    SetFocus(window);
    return window;
}

extern "C" HWND WINAPI VyrCreateWindowAlt(int x, int y, int width, int height, int child, HWND parent, DWORD style) {
    if (style == 0) style = VYR_ALT_DEFAULT_STYLE;
    DWORD windowStyle = (child ? WS_CHILD : WS_OVERLAPPEDWINDOW) | style;
    if (!(style & VYR_INVISIBLE)) windowStyle |= WS_VISIBLE;
    HWND window = CreateWindowExA(0, VYR_CLASS_NAME, "", windowStyle, x, y, width, height, parent,
                                  child ? nullptr : gMenu, gModuleInstance, nullptr);
    if (!window) return nullptr;
    InstanceRecord* rec = FindInstanceRecord(window);
    if (!rec) return nullptr;
    // A top-level control keeps its document in a file: saving then asks for a name.
    if (!child && rec->inputType == 'B') {
        if (rec->bufferHandle) GlobalFree(rec->bufferHandle);
        rec->bufferHandle = nullptr;
        rec->bufferLength = 0;
        rec->inputType = 'F';
        rec->fileName[0] = '\0';
    }
    return window;
}

extern "C" LRESULT WINAPI VbxProcessMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int* handled) {
    int ignored = 0;
    if (!handled) handled = &ignored;
    *handled = 0;
    if (message == WM_CREATE) {
        *handled = 1;
        return Firewall(LRESULT(-1),
                        [&] { return LRESULT(InitVyr(window, reinterpret_cast<const CREATESTRUCTA*>(lParam)) ? 0 : -1); });
    }
    InstanceRecord* rec = ForeignRecordOf(window);
    if (!rec) return 0;
    rec->messageHandled = 1;
    LRESULT result = VyrWndProc(window, message, wParam, lParam);
    *handled = 1;
    // The message may have closed the control; its record is gone then.
    if (ForeignRecordOf(window) == rec) {
        *handled = rec->messageHandled;
        rec->messageHandled = 1;
    }
    return result;
}
