#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/line_store.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "print/print.h"
#include "tables/tables.h"
#include "ui/ui.h"

// The per-control state: a sequence of 41 blocks, each a plain struct owned by
// the part of the control that specifies its fields.  InstanceRecord derives
// from all of them in order, so code reads every field flat (rec->totalLines)
// while each block stays declared with its owner.  Field names are unique
// across blocks; a clash is a compile error.
//
// The blocks of the foundation itself are declared here; the others come with
// their subsystem's header (LineStore and CursorPosition: foundation/line_store.h).

constexpr int SPEED_KEY_COUNT = 200;  // one byte per command 600..799
constexpr int LEAD_BYTE_BUF_LEN = 301;
constexpr int HELP_FILE_LEN = 13;

struct DeviceContext {
    HWND hWnd;           // the control's window
    HDC hdcWindow;       // the window's own DC
    HDC hdcPrinter;      // reference DC for measuring and printing; 0 when none
    HDC hdcBuffer;       // off-screen memory DC; 0 when painting goes to the window
    HFONT hFontCurrent;  // fonts selected in the window DC
    HFONT hFontSelected;
    HFONT hRulerFont;    // 8 points
    HFONT hRibbonFont;   // 9 points
    TEXTMETRICA textMetrics;  // of the default font in the window DC
    HCURSOR hWaitCursor;
    // The ruler and ribbon fonts are made through entry 0 of the font table,
    // which lets go of them when it is made again: the control keeps its own
    // reference to each (a font-cache index, or -1 when it owns the font).
    int rulerFontCacheIndex;
    int ribbonFontCacheIndex;
};

struct CommandAndBorders {
    int curCommandId;
    int curMessageId;
    int borderWidth;
    int borderHeight;
    int pageGap;
    int printerDcSlot;  // slot of the shared printer DC
};

struct EditAndPaintSwitches {
    int crSplitsAtEnd;
    int crSplitsLine;
    int autoIndent;
    int joinOnDelete;
    int modifiedNotified;
    int inAccelerator;
    int speedKeyBlocked;
    int mouseInRuler;
    int closing;  // teardown started by WM_DESTROY or by CloseVyr's own DestroyWindow
    int fontCompaction;
    int pageBitmapWanted;
    int drawingEmbeddedWindow;
    int htmlMode;
    int bypassMessages;
    int borderView;
    int scrollPageTip;
    int pageTipShown;  // the page-number tip of a thumb drag is on screen
    int paintRectValid;
    int textDragging;
    int paletteDevice;
    int ignoreEvent;
    int eraseBackground;
    int printerDcOwned;
    int ribbonPageX;
    int ribbonColX;
    int ribbonLineX;
    HRGN hClipRgn;
    void* logPalette;
    HPALETTE hPalette;
    int paletteResetPending;
    int fontsDeleted;
    int tearingDown;  // CloseVyr is past its point of no return
};

struct LineTextBuffers {
    unsigned char leadByteBuf[LEAD_BYTE_BUF_LEN];
    int paintFontId;
};

struct ViewOptionsAndHost {
    int showHiddenText;
    int showFieldNames;
    int editFootnotes;
    char pendingFtnText[20];
    int attachedWindow;  // lives in a host window of another class
    int messageHandled;
    VyrNotifyCallback vbxCallback;
    VyrNotifyCallback msgCallback;
    void* parentPtr;
};

struct MiscOptions {
    int insertMode;
    int initializing;  // set while InitVyr runs
    int crLfPairs;
    int protectionLock;
    int showParaMarks;
    int pageBorder;
    int invisibleMode;
    UINT_PTR repagTimer;
    char helpFile[HELP_FILE_LEN];
    char breakChars[BREAK_CHAR_COUNT + 1];  // the marker characters and a closing 0
    uint8_t charSetOverride;
    int readFormat;
    int rtfReadMode;
    int zoomPercent;
    uint8_t speedKeyEnabled[SPEED_KEY_COUNT];
    int hyperlinkCursor;
    int dimProtectedText;
    int hyperlinkDblClick;
    int searchExistingFonts;
    int modalDialogOpen;
    int modalDialogDepth;  // dialogs open through RunDialog, nested ones counted
    int snapToGrid;
    int cellSelectMode;
    HGLOBAL appMemoryHandle;  // the host's block (VyrSetAppMemory)
    void* appMemoryPtr;
    uint32_t linkStyleMask;
    COLORREF linkColor;
    int flagExtraWidthPrt;
    int flagExtraWidth;
    int errorShownOnce;
    int bkPictId;
    int bkPictStyle;
    int helpContextPending;
    int lastControlCommand;
};

struct FlagWords {
    uint32_t flags;       // host-settable flag word
    uint32_t flags2;      // second host-settable flag word
    uint32_t paintState;  // internal state bits
};

struct MdiAndAccel {
    HWND mdiClient;      // the ancestor that is an MDI client
    HWND mdiChildFrame;  // the ancestor just below it
    HACCEL hAccel;       // host accelerator table; 0 = the built-in one
};

// The first block is the host's creation record, copied whole.
struct InstanceRecord : CreateParams,
                        LineStore,
                        DeviceContext,
                        ViewRects,
                        PaintBitmaps,
                        CursorColumnAndWindow,
                        ScrollAndResolution,
                        FrameSetSummary,
                        CommandAndBorders,
                        CursorPosition,
                        EditAndPaintSwitches,
                        FrameTables,
                        ScreenRowArrays,
                        SegmentAndBoxPaint,
                        MouseState,
                        WrapState,
                        LineTextBuffers,
                        ParaFormatTables,
                        FontTables,
                        StyleSheet,
                        SectionsAndPages,
                        PrintState,
                        MotionState,
                        OleState,
                        Colours,
                        Selection,
                        ToolBar,
                        SearchState,
                        UndoRing,
                        ViewOptionsAndHost,
                        DragObjects,
                        TableStore,
                        FileInfoBlock,
                        RtfInstanceState,
                        HdrFtrState,
                        CaretState,
                        ImeState,
                        MiscOptions,
                        FlagWords,
                        MdiAndAccel,
                        DocInfo {};

// The creation record is the hosts': 280 bytes in natural alignment.
static_assert(sizeof(CreateParams) == 280, "CreateParams is part of the host interface");
static_assert(offsetof(CreateParams, createX) == 0 && offsetof(CreateParams, maxLinesLimit) == 16 &&
                  offsetof(CreateParams, wordWrap) == 20 && offsetof(CreateParams, showStatus) == 36 &&
                  offsetof(CreateParams, showToolBar) == 56 && offsetof(CreateParams, readOnly) == 68 &&
                  offsetof(CreateParams, initialLine) == 72,
              "CreateParams: the 19 words");
static_assert(offsetof(CreateParams, inputType) == 76 && offsetof(CreateParams, fileName) == 77 &&
                  offsetof(CreateParams, bufferHandle) == 208 && offsetof(CreateParams, bufferLength) == 212 &&
                  offsetof(CreateParams, lineDelimiter) == 216 && offsetof(CreateParams, outputFormat) == 220 &&
                  offsetof(CreateParams, hInstance) == 224 && offsetof(CreateParams, hwndParent) == 228 &&
                  offsetof(CreateParams, hwndOut) == 232 && offsetof(CreateParams, windowStyle) == 236 &&
                  offsetof(CreateParams, defaultTypeface) == 240 && offsetof(CreateParams, defaultPointSize) == 268 &&
                  offsetof(CreateParams, ready) == 272 && offsetof(CreateParams, modifyCount) == 276,
              "CreateParams: the fields after the words");
