#pragma once

// What other subsystems may call of the screen display, and the blocks of the
// instance record that it owns.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int SCREEN_ROWS = 4000;
constexpr int SCROLL_RANGE = 1000;  // both scroll bars run 0..1000
constexpr int MAX_DRAG_OBJECTS = 50;
constexpr int SEGMENT_CACHE_CAPACITY = 50;
// Timer of an animated picture: this base plus the picture's font id.
constexpr UINT TIMER_ANIMATION_BASE = 1183;

// Repaint requests (`paintFlag`).
constexpr int PAINT_NOTHING = 1;
constexpr int PAINT_ROW = 2;
constexpr int PAINT_PAGE_LINE = 3;
constexpr int PAINT_ALL = 4;
constexpr int PAINT_FROM_ROW = 5;
constexpr int PAINT_ALL_CLEAR = 6;

// A hot area registered while painting, acted on by the mouse drag loop.
struct DragObject {
    int inUse;
    int kind;
    int target;
    int firstCell;
    int lastCell;
    POINT points[2];
    int pointCount;
    RECT handles[4];
    int handleCount;
    int isPolygon;
};

// A text segment already on screen.
struct SegmentCacheEntry {
    int line;
    int firstCol;
    int lastCol;
    int fontId;
    RECT box;
};

struct ViewRects {
    RECT clientRect;
    RECT textRect;
    RECT rulerRect;
    RECT paintRect;
    RECT dirtyRect;
};

struct PaintBitmaps {
    HBITMAP hbmBuffer;        // bitmap of the off-screen buffer DC
    HBITMAP hbmOld;           // the buffer DC's own bitmap while hbmBuffer is selected
    HBITMAP hBkPictBitmap;    // background picture as drawn
    HBITMAP hSnapshotBitmap;  // copy of the window background taken at creation
};

struct ScrollAndResolution {
    int hScrollPos;
    int vScrollPos;
    int minThumbSize;
    int textWidth;   // pixels of the text area
    int textHeight;
    int winOrgX;     // scroll offset of the view
    int winOrgY;
    int refreshEnabled;
    int syncPagesEnabled;
    int forceRulerUpdate;
    int pageOverlapLines;
    int rulerColX;
    int rulerSection;
    int rulerFontHeight;
    int ribbonFontHeight;
    int ribbonUnit;    // 15 twips in vertical pixels, at least 1
    int ribbonHeight;
    int resX;          // pixels per inch of the current output (zoomed)
    int resY;
    int screenResX;
    int screenResY;
    int printerResX;   // of the reference device
    int printerResY;
    int curLineY;      // page mode: wanted window y of the cursor line
};

struct ScreenRowArrays {
    int rowTop[SCREEN_ROWS];
    int rowHeight[SCREEN_ROWS];
    int rowIndentX[SCREEN_ROWS];
};

struct SegmentAndBoxPaint {
    SegmentCacheEntry* segmentCache;
    int segmentCount;
    int segmentCapacity;
    int backgroundPictureInUse;  // view-moved mark
    COLORREF frameBkColor;
    COLORREF paraBkColor;
    int shadePercent;
    uint32_t paraBoxSides;  // border sides of the paragraph being drawn
};

struct DragObjects {
    struct DragObject* dragObjectTable;  // "struct": the window system declares a function of that name
    HGLOBAL dragObjectTableHandle;
    int dragObjectCount;
    int maxDragObjects;
    int curDragObject;
    int pictHandlesShown;
    int frameHandlesShown;
    int pictureSelected;
    int selectedObject;
};

struct CaretState {
    int cursorLive;  // 0 while the cursor is saved because the view scrolled away
    int savedCursorPos;
    int savedPage;
    int caretShown;
    int caretDestroyed;
    int caretOnProtected;
    int caretPlaced;
    int caretHeight;
    int cursorInFootnote;
    int rulerRedrawPending;
};

int ComputeWindowLayout(InstanceRecord* rec);
int SetupBufferDC(InstanceRecord* rec);
int ShowVScrollBar(InstanceRecord* rec, int show);
int SetScrollBars(InstanceRecord* rec);
int DrawStatusRibbon(InstanceRecord* rec);
int ClearSegmentCache(InstanceRecord* rec, int rebuildBackground);
int PaintWindow(InstanceRecord* rec);
int DrawRuler(InstanceRecord* rec, int full);
int UpdateCaret(InstanceRecord* rec);
int RemoveCaret(InstanceRecord* rec);
int IsCaretAllowed(InstanceRecord* rec);

// Caret placement after a message: moves the caret to the cursor, sets
// caretPlaced and whether the cursor stands in footnote text.
int PositionCaret(InstanceRecord* rec);
// The WM_PAINT work: validates what it paints.
int HandlePaint(InstanceRecord* rec);
int DrawRuler(InstanceRecord* rec, int full);
// Scrolling leaves the cursor where it is: its position is saved while the
// view moves and restored by the next command (id -1: a typed character).
int SaveCursorPos(InstanceRecord* rec);
int RestoreCursorAfterCommand(InstanceRecord* rec, int commandId);
int VScrollThumbTrack(InstanceRecord* rec, WPARAM wParam, LPARAM lParam);
int ShowScrollPageTip(InstanceRecord* rec, HDC dc, int position);
// Advances the animated picture of timer TIMER_ANIMATION_BASE + font id.
int AnimationTimerTick(InstanceRecord* rec, int timerId);
int TrackDragObject(InstanceRecord* rec, POINT point);
int FreeDragObjects(InstanceRecord* rec, int firstKind, int lastKind);
int TogglePictureHandles(InstanceRecord* rec);
int ToggleFrameHandles(InstanceRecord* rec);

// View commands.
int TogglePageMode(InstanceRecord* rec);  // 0 outside print view
int ToggleFittedView(InstanceRecord* rec);
int ToggleHiddenText(InstanceRecord* rec);
int ToggleFieldNames(InstanceRecord* rec);
int ToggleFootnoteEdit(InstanceRecord* rec);
int ToggleStatusRibbon(InstanceRecord* rec);
int ToggleRuler(InstanceRecord* rec);
int ToggleParaMarker(InstanceRecord* rec);
// Percent 25..200; -1 asks in "ZoomParam".
extern "C" int WINAPI VyrSetZoom(HWND window, int percent);

// Redraws the page, line and column numbers of the status ribbon.
int UpdateStatusRibbon(InstanceRecord* rec);
// A free, zeroed drag-object slot; -1 when none can be had.
int AllocDragObject(InstanceRecord* rec);
