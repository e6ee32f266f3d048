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

// A text segment already on screen, with the painter state it was drawn in.
struct SegmentCacheEntry {
    int inUse;
    char* text;
    HGLOBAL hText;
    int len;
    int x;
    int y;
    RECT rect;
    COLORREF textColor;
    COLORREF backColor;
    int fontId;
    uint32_t boxFlags;
    unsigned char tabLeader;
    int paraId;
    int shadePercent;
    int frameShadePercent;
    int boxLeft;
    int boxRight;
    int hasNumber;
    int numberX;
    int frameCell;
    int frameRow;
    int frameHeight;
    int frameY;
    int fillOnly;
    int paintPass;
    int paraFrame;
    int relX;
    int relY;
    HBITMAP hBitmap;
};
constexpr int SEGMENT_CACHE_LIMIT = 100;

struct ViewRects {
    RECT clientRect;
    RECT textRect;
    RECT rulerRect;
    RECT paintRect;
    RECT dirtyRect;  // text coordinates; left -1 = empty
};

struct PaintBitmaps {
    HBITMAP hBufferBitmap;    // the shown pages kept by page-mode scrolling
    HBITMAP hBkPictureCache;  // background picture drawn at text-area size
    HBITMAP hbmBuffer;        // bitmap of the off-screen buffer DC
    HBITMAP hbmOld;           // the buffer DC's own bitmap while hbmBuffer is selected
    HBITMAP hSnapshotBitmap;  // copy of the window background taken at creation
};

struct ScrollAndResolution {
    int hScrollPos;
    int vScrollPos;
    int vThumbSize;  // 0..1000, 0 = none given
    int hThumbSize;
    int minThumbSize;
    int textWidth;   // pixels of the text area
    int textHeight;
    int winOrgX;     // scroll offset of the view
    int winOrgY;
    int paintX;      // where the line painter places its next run
    int paintTabIndex;
    int paintJustifyIndex;
    int refreshEnabled;
    int syncPagesEnabled;
    int forceRulerUpdate;
    int rulerColX;
    int rulerSection;
    int pageOverlapLines;
    int rulerFontHeight;
    int ribbonFontHeight;
    int ribbonUnit;    // 15 twips in vertical pixels, at least 1
    int resX;          // pixels per inch of the current output (zoomed)
    int resY;
    int screenResX;
    int screenResY;
    int printerResX;   // of the reference device
    int printerResY;
    int curLineY;      // y of the cursor line in the view, set by the row painter
    int ribbonHeight;
};

constexpr int PAINT_LINE_BUF = 301;  // a line's characters and a terminator

struct ScreenRowArrays {
    int rowTop[SCREEN_ROWS];
    int rowHeight[SCREEN_ROWS];
    int rowIndentX[SCREEN_ROWS];
    // The working state of the row and line painters, reset after every frame.
    int paintPassCount;
    uint32_t borderStripsDirty;  // 1 left, 2 right, 4 top, 8 bottom
    int paintFromLine;
    int paintToLine;
    int transparentAllowed;
    int transparentText;
    int curRowHeight;
    int rowSpaceBefore;
    int rowSpaceAfter;
    int rowTextOffset;
    int paraBoxLeft;
    int paraBoxRight;
    int bulletPending;
    int bulletX;
    int boxRunStart;
    int boxRunEnd;
    int expandPackedIds;
    const uint16_t* paintFormatIds;
    const uint8_t* paintLeadBytes;
    uint16_t paintIdBuffer[PAINT_LINE_BUF];
    char paintTextBuffer[PAINT_LINE_BUF];
};

struct SegmentAndBoxPaint {
    SegmentCacheEntry* segmentCache;
    int segmentCount;
    int segmentCapacity;
    int backgroundPictureInUse;  // view-moved mark: 0 after motions and scrolls, 1 after each pass
    uint32_t paraBoxSides;
    int shadePercent;
    uint32_t frameFlags;
    int segmentFillOnly;
    int frameCellId;
    int frameRowId;
    int frameScreenY;
    int frameHeightPx;
    unsigned char curTabLeader;
    COLORREF frameBkColor;
    COLORREF paraBkColor;
};

// The screen's colours; a colour equal to bkColor counts as no background.
struct Colours {
    COLORREF bkColor;
    COLORREF defTextColor;  // for text whose colour is black
    COLORREF ribbonBkColor;
    COLORREF ribbonTextColor;
    COLORREF frameShadeColor;
    COLORREF pageBkColor;  // around the pages
    COLORREF curTextColor;
    COLORREF curBkColor;
    int frameShadePercent;  // -1: a text box, no shading
    int colorCapacity;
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

// Repaint driver.  Callers set paintFlag (and rewrapScope) first; every pass
// leaves them at PAINT_ALL and REWRAP_RANGE and closes one undo group.
int PaintWindow(InstanceRecord* rec);
// The WM_PAINT work: the update rectangle becomes the clip of one repaint.
int HandlePaint(InstanceRecord* rec);
int InvalidateWindow(InstanceRecord* rec, const RECT* rect, int erase);
int ComputeWindowLayout(InstanceRecord* rec);
// 0 when the memory DC or its bitmap cannot be made; the buffer is then dropped.
int SetupBufferDC(InstanceRecord* rec);
extern "C" int WINAPI VyrRepaint(HWND window, int erase);
extern "C" int WINAPI VyrRepaintArea(HWND window, RECT* area);
extern "C" int WINAPI VyrQuickRepaint(HWND window);

// Row and line painting of the current text frame (frame 0 in line mode).
int PaintTextRows(InstanceRecord* rec, HDC dc, int firstRow, int lastRow);
int PaintLine(InstanceRecord* rec, HDC dc, int startCol, int rowTop, int rowHeight, int base, const char* text,
              int count, int line, int isLast, int mode);
int DrawBreakLabel(InstanceRecord* rec, HDC dc, const char* label, int x, int y, int width, HPEN pen);
int FillRowBackground(InstanceRecord* rec, HDC dc, const RECT& rect);
int DrawTabLeader(InstanceRecord* rec, HDC dc, int line, int textTop, int rowTop, int height, int baseline);
int DrawFrameJump(InstanceRecord* rec, HDC dc, int line, int rowTop, int height);
int DrawSpaceRun(InstanceRecord* rec, HDC dc, int line, int width, int textTop, int rowTop, int height);
int ClearRect(InstanceRecord* rec, HDC dc, int left, int top, int right, int height, int asBackground);

// Text segments, fonts and colours.  Modes: 'T' text, 'H' selected text,
// 'P' paragraph spacing strips, 'S' status ribbon, 'N' (SelectFontId only)
// the font without its colours.
int SelectFontId(InstanceRecord* rec, HDC dc, int fontId, int mode);
int SetFontColors(InstanceRecord* rec, HDC dc, int mode, int fontId);
// count 0 fills rect with the background.
int DrawTextSegment(InstanceRecord* rec, HDC dc, int x, int y, const RECT& rect, const char* text,
                    const uint8_t* leadBytes, int count);
COLORREF MakePaletteColor(InstanceRecord* rec, COLORREF colour, int paletteRelative);
// Every text output of the painters goes through this pointer, so that a test
// can count or watch what is drawn.
using TextOutFunction = BOOL(WINAPI*)(HDC, int, int, UINT, const RECT*, LPCSTR, UINT, const INT*);
extern TextOutFunction gTextOut;

// Text-segment cache: 1 when the caller must not draw the segment.
int CacheTextSegment(InstanceRecord* rec, int x, int y, const RECT& rect, int len, const char* text);
int RestoreBackgroundRect(InstanceRecord* rec, const RECT& rect, HDC dc);
int ClearSegmentCache(InstanceRecord* rec, int rebuildBackground);
int FreeSegmentCacheEntry(InstanceRecord* rec, int index, int restoreScreen);

// Caret.
int IsCaretAllowed(InstanceRecord* rec);
int UpdateCaret(InstanceRecord* rec);
int ShowCaretIfVisible(InstanceRecord* rec, int line, int col);
int RemoveCaret(InstanceRecord* rec);
// Caret placement after a message: moves the caret to the cursor, sets
// caretPlaced and whether the cursor stands in footnote text.
int PositionCaret(InstanceRecord* rec);
// Scrolling leaves the cursor where it is: its position is saved while the
// view moves and restored by the next command (id -1: only made live again).
int SaveCursorPos(InstanceRecord* rec);
int RestoreCursorAfterCommand(InstanceRecord* rec, int commandId);

// Scroll bars on the 0..1000 scale, and client pixels to twips.
int SetScrollBars(InstanceRecord* rec);
int DrawBackgroundPicture(InstanceRecord* rec, HDC dc);
int DrawWrappedText(InstanceRecord* rec, HDC dc, int x, int y, int line, int length, int width, int toScreen,
                    int draw);
int ShowVScrollBar(InstanceRecord* rec, int show);
int VScrollThumbTrack(InstanceRecord* rec, WPARAM wParam, LPARAM lParam);
int AdjustTwipsXForPage(InstanceRecord* rec, int twips);
int AdjustTwipsYForPage(InstanceRecord* rec, int twips);
extern "C" int WINAPI VyrScrToTwipsX(HWND window, int x, int* twips);
extern "C" int WINAPI VyrScrToTwipsY(HWND window, int y, int* twips);

// Pages, pictures, borders, paragraph numbers, ruler, ribbon and drag objects.
int PaintPages(InstanceRecord* rec, HDC dc, int line);
int DrawObjectSpace(InstanceRecord* rec, HDC dc, int x, int y, const RECT& rect, int fontId, int count);
int MergePicturePalette(InstanceRecord* rec, HDC dc, const RGBQUAD* colours, int count, COLORREF* mapped,
                        int mappedCount);
int RedrawPictureControls(InstanceRecord* rec);
int PaintBorderArea(InstanceRecord* rec);
int PaintBorderMargins(InstanceRecord* rec);
// Line primitives; each leaves the DC's pen as it found it.  A dotted line is
// horizontal when y1 == y2, else vertical at x1, and includes its end point:
// on screen one pixel in colour every 3rd, while printing black dashes.
int DrawDottedLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// One black pixel every 4th (sparse) or 2nd (dense) pixel, end point included.
int DrawSparseDotLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2);
int DrawDenseDotLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2);
// pen 0: a 1-pixel pen in curTextColor.  With secondPen the line is drawn
// again one pixel lower and one to the right.
int DrawLine(InstanceRecord* rec, HDC dc, int x1, int y1, int x2, int y2, HPEN pen, HPEN secondPen = nullptr);
// Into hdcWindow: top and left edges with lightPen, bottom and right with
// darkPen; right and bottom are the last column and row drawn.
int Draw3DBox(InstanceRecord* rec, int left, int top, int right, int bottom, HPEN lightPen, HPEN darkPen);
int DrawCellBorderSide(InstanceRecord* rec, HDC dc, int side, int x1, int y1, int x2, int y2, int width);
int Draw3DCell(InstanceRecord* rec, HDC dc, const RECT& box, int width);
int DrawParaBorder(InstanceRecord* rec, HDC dc, const RECT& rect);
int DrawParaNumber(InstanceRecord* rec, HDC dc, int line, int paraId, int x, int y, int base);
int DrawStatusRibbon(InstanceRecord* rec);
int UpdateStatusRibbon(InstanceRecord* rec);
int DrawRuler(InstanceRecord* rec, int full);
int ShowScrollPageTip(InstanceRecord* rec, HDC dc, int position);
// Advances the animated picture of timer TIMER_ANIMATION_BASE + font id.
int AnimationTimerTick(InstanceRecord* rec, int timerId);
int TrackDragObject(InstanceRecord* rec, POINT point);
int FreeDragObjects(InstanceRecord* rec, int firstKind, int lastKind);
int TogglePictureHandles(InstanceRecord* rec);
int ToggleFrameHandles(InstanceRecord* rec);
int AddPictureDragObject(InstanceRecord* rec, int line, int col);
int AddFrameDragObject(InstanceRecord* rec, int frame);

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

// A free, zeroed drag-object slot; -1 when none can be had.
int AllocDragObject(InstanceRecord* rec);

// Frame painters of the page view, also used on paper.
int DrawFrameLine(InstanceRecord* rec, HDC dc, int frame);
int DrawFrameBox(InstanceRecord* rec, HDC dc, int frame);
int DrawFootnoteArea(InstanceRecord* rec, HDC dc, int frame, int screen);
int DrawParaBorder(InstanceRecord* rec, HDC dc, const RECT& rowRect, int outerPass);
int DrawParaNumber(InstanceRecord* rec, HDC fontDc, HDC drawDc, int line, int paraId, int x, int y, int baseline);
