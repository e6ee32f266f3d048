#pragma once

// What other subsystems may call of the layout engine, and the blocks of the
// instance record that it owns.

#include <windows.h>

#include <cstdint>

#include "foundation/vyr.h"

struct InstanceRecord;
struct TabSet;

constexpr int TEXT_FRAMES_PAGED = 1500;  // print view or page mode
constexpr int TEXT_FRAMES_LINE_MODE = 1;
constexpr int MAX_PARA_FRAMES = 50;
constexpr UINT TIMER_REPAGINATE = 9182;  // background repagination of long documents
constexpr int BACKGROUND_REPAGINATE_LINES = 5000;  // from this many lines the timer repaginates

// One rectangle of a shown or printed page with its lines.  Outside page mode
// frame 0 covers the whole document.
struct TextFrame {
    int noText;
    int firstLine;
    int lastLine;
    int firstPainted;
    int lastPainted;
    int x;
    int y;
    int screenX;
    int screenY;
    int width;
    int height;
    int textHeight;
    int screenWidth;
    int screenHeight;
    int rowBase;
    int section;
    uint32_t borderSides;
    int borderTop;
    int borderBottom;
    int borderLeft;
    int borderRight;
    int stretched;
    int row;
    int cell;
    int spaceTop;
    int spaceBottom;
    int spaceLeft;
    int spaceRight;
    int shading;
    int paraFrame;
    uint32_t flags;
    COLORREF bkColor;
    int borderWidth;
    int zOrder;
    int drawOrder;
};
static_assert(sizeof(TextFrame) == 140, "35 words");
constexpr int FRESH_FRAME_WIDTH = 9999;

// Stored raw (86 bytes) in the native format.
#pragma pack(push, 2)
struct ParaFrame {
    int inUse;
    int x;        // twips
    int y;
    int yOffset;  // twips
    int width;
    int margin;
    int height;
    int minHeight;
    int textDistance;
    int page;
    uint32_t flags;
    int firstLine;
    int lineOrient;
    COLORREF fillColor;
    int filled;  // 1: the interior is filled with fillColor
    int lineWidth;
    int yRel;
    COLORREF lineColor;
    int pictId;
    int zOrder;
    int cellLink;
    char awaitingLayout;  // made without lines: kept until a pagination lays out its page
    char reserved;
};
#pragma pack(pop)
static_assert(sizeof(ParaFrame) == 86, "ParaFrame is stored raw");

// One entry of the page table; never stored, so the page number has 32 bits
// (a restart near 32767 would overflow 16).
struct PageInfo {
    int firstLine;
    int pageNo;
    int screenHeight;    // screen pixels, written by the frame builder
    int footnoteHeight;  // layout units, separator included
    uint32_t flags;
    int section;
    int repeatHeight;  // layout units of the header rows repeated on top
    int repeatFirstLine;
    int repeatLastLine;
};
constexpr uint32_t PAGE_HARD_START = 0x1;
constexpr uint32_t PAGE_SECTION_FIRST = 0x2;
constexpr int MAX_PAGES = 2500;  // the last page takes the rest of the document
constexpr int REPAGINATE_SYNC_LINES = 4999;
constexpr int BOUNDED_READ_PAGES = 30;

struct FrameSetSummary {
    int framesHeight;
    int firstPageHeight;
    int firstPageFrames;
    int firstShownPage;
    int lastShownPage;
    int framesTextBottom;
    int wantedX;  // remembered cursor x of vertical motions, -1 none
    int overhangFontId;
};

struct FrameTables {
    TextFrame* textFrameTable;
    HGLOBAL textFrameTableHandle;
    int curTextFrame;
    int totalTextFrames;
    int maxTextFrames;
    int newFrameWidth;
    int newFrameHeight;
    int newFrameX;  // twips, -1 = default place
    int newFrameY;
    int newFramePageBase;
    int framesZOrdered;
    ParaFrame* paraFrameTable;
    HGLOBAL paraFrameTableHandle;
    int placingParaFrame;
    int paraFrameCount;
    int maxParaFrames;
    int wrapParaFrame;  // paragraph frame of the text in the wrap buffer
    int pageHasPictFrames;
    int pageHasControls;
    int buildingFrames;  // a frame build runs: a nested one returns at once
    int bitmapFirstPage;  // pages held by the page bitmap of page-mode scrolling
    int bitmapLastPage;
    struct FlowFrameIndex* flowFrameIndex;  // of the open FlowFrameScope, else null
    struct FlowFrameIndex* keptFlowIndex;   // its storage between scopes
};

struct TagEntry;

constexpr int FORMAT_SIGNATURE_LEN = 23;

// The wrap buffers, the special characters of the text and the tag table.
struct WrapState {
    uint8_t paraChar;             // paragraph end inside line text, 21
    unsigned char paraMarkGlyph;  // shown for it when marks are visible, 182
    char defaultExtension[5];
    char* wrapBuf;
    HGLOBAL wrapBufHandle;
    int wrapLen;
    int wrapLimit;
    int rewrapScope;
    int wrapInLine;
    int wrapOutLine;
    int wrapWidth;   // fixed line length in characters, 0 = none
    int wrapWidth2;  // fixed page width in twips, 0 = none
    TagEntry* tagTable;
    uint16_t* wrapTags;
    unsigned char* wrapLead;
    int tagCount;
    int tagCapacity;
    int wrapHasTags;
    int wrapHasLead;
    char formatSignature[FORMAT_SIGNATURE_LEN + 1];
    uint16_t* wrapFonts;
    HGLOBAL wrapFontsHandle;
    int wrapCellId;  // cell and paragraph of the text in the buffer
    int wrapParaId;
    int wrapDeferred;  // the repaint skipped a wrap while input was queued
    struct WrapScratch* wrapScratch;  // the line breaker's arrays kept between calls
    struct PageScratch* pageScratch;  // pagination's arrays kept between pages
};

constexpr int MAX_WRAP_LINE_CHARS = 298;
constexpr int MAX_TABS_PER_LINE = 20;
constexpr int WRAP_OVERRUN_LINES = 25;
constexpr int FRAME_GROW_SMALL = 20;
constexpr int FRAME_GROW_LARGE = 50;
constexpr int COL_WALK_LIMIT = 300;

// Rewrap scopes (`rewrapScope`).
constexpr int REWRAP_NONE = 0;
constexpr int REWRAP_LINE = 1;
constexpr int REWRAP_PARA = 2;
constexpr int REWRAP_RANGE = 3;
constexpr int REWRAP_PAGE = 4;


// Word wrap driver.  WordWrap re-cuts the lines of the paragraphs from
// firstLine until the produced lines cover lineCount + 1 lines.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount);
int FillWrapBuffer(InstanceRecord* rec, int firstLine, int mostLines);
int ShiftWrapLines(InstanceRecord* rec, int index, int count);
int StoreWrappedLine(InstanceRecord* rec, int start, int end, int lastChar);
// Line breaker: cuts the wrap buffer into lines from firstLine on.
int WrapParseBuffer(InstanceRecord* rec, int firstLine);
void FreeWrapScratch(InstanceRecord* rec);  // the line breaker's kept arrays go
void FreePageScratch(InstanceRecord* rec);  // pagination's kept arrays go
void FreeFlowIndex(InstanceRecord* rec);    // the flow's kept index goes

// Line geometry, screen pixels of the current output.
int ColToPix(InstanceRecord* rec, int column, int line, int mode);
int PixToCol(InstanceRecord* rec, int x, int line);
int GetLineX(InstanceRecord* rec, int line);
int GetLineFrame(InstanceRecord* rec, int line);
int GetLineWidth(InstanceRecord* rec, int line, int wholeLine, int screen);
int IsVisibleFont(InstanceRecord* rec, int formatId);
// Line mode only until pages are laid out: rows of frame 0.
int GetLineY(InstanceRecord* rec, int line);
int LineToPixY(InstanceRecord* rec, int line);
int GetCachedLineHeight(InstanceRecord* rec, int line);
int PixToLine(InstanceRecord* rec, int x, int y);

// Tab stops, justification and line helpers.
int GetNextTabStop(InstanceRecord* rec, int paraId, const TabSet* tabs, int x, int* position, int* kind, int screen);
int GetTabWidth(InstanceRecord* rec, int line, int tabNumber, int x);
int GetJustifySpace(InstanceRecord* rec, int line, int spaceNumber);
int IsSameBorderGroup(InstanceRecord* rec, int a, int b);
int IsPctWidthPara(InstanceRecord* rec, int paraId);
int DefaultTabTwips(const InstanceRecord* rec);

// Line heights, paragraph spacing and wrap width.
int GetScrLineHeight(InstanceRecord* rec, int line, int withFrameSkip);
int GetLineFontHeight(InstanceRecord* rec, int line, int* ascent, int* leading);
int GetRunFontHeight(InstanceRecord* rec, const char* chars, const uint16_t* ids, int count, int screen, int* ascent,
                     int* leading);
int GetParaSpacing(InstanceRecord* rec, int line, int height, int* before, int* after, int screen);
int CalcParaSpacing(InstanceRecord* rec, int line, int height, int* before, int* after, int screen);
int GetWrapWidth(InstanceRecord* rec, int line, int section);

// Flow around paragraph frames (page mode).  Bands and skips are layout
// units; frameRect (screen pixels of the current page) is used when line is
// -1.  A line with a skip gets no band: it moves below the frames instead.
int CalcFrameExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth, int* skip,
                       int section, int rowMode, int skipMode, int indentMode);
int GetLineFlowExclusion(InstanceRecord* rec, int line, const RECT* frameRect, int* bandLeft, int* bandWidth,
                         int* skip);
// Whether the line was cut beside the band the frames give at its place now
// (none beside none).
int LineCutBesideItsBand(InstanceRecord* rec, int line);
// The skip stored for the line; toScreen converts it to screen pixels.
int GetLineFrameSkip(InstanceRecord* rec, int line, int toScreen);
// Test-only override: lines first..last get this band and skip (lastLine <
// firstLine: the frames answer).
void SetFlowStandIn(int firstLine, int lastLine, int bandLeft, int bandWidth, int frameSkip);

// Makes entry index of the text-frame table exist and fresh; 0 when the table cannot grow.
int InitFrameSlot(InstanceRecord* rec, int index);

// Lays out pages in print view: full (0, 0, 0, final), local (0, 1, 0, final)
// or background (1, 0, 0, 1).  Nonzero when it did work.
int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final);
// Marks the pagination stale (with fromStart from line 0) and wakes the
// after-message work.
int RequestRepaginate(InstanceRecord* rec, int fromStart);

// The (first line, count) of every WordWrap call since the last clear, for
// tests: kept only while the test instruments are on.  The list is read on the
// test's thread while no other thread wraps.
struct WrapRequest {
    int firstLine;
    int lineCount;
};
const WrapRequest* WordWrapRequests(int* count);
void ClearWordWrapRequests();

// A free paragraph-frame id (zeroed; the table grows by half when full), or
// -1 after message 108 or 110.
int GetParaFrameSlot(InstanceRecord* rec);
// Sizes a text-box frame round line's picture, or (fitPicture 1) the picture to the frame.

// Commands of the layout engine.
int TogglePageBorder(InstanceRecord* rec);
int InsertPageNumField(InstanceRecord* rec, int pageNumber);  // 1 page number, 0 page count
// Paragraph frames and drawing objects (exports in vyr.h).
int CreateParaFrame(InstanceRecord* rec, int x, int y, int width, int height, int boxed, uint32_t flags,
                    int withFirstLine);
int FindFrameAnchorLine(InstanceRecord* rec, int line);
int IsFrameAnchorBreak(InstanceRecord* rec, int line, int frameId);
int SetParaHdrFtrFlags(InstanceRecord* rec, int paraId, uint32_t bits);
// Keeps a picture alone in a frame and its frame one size: the picture
// follows the frame (scaleToFrame 1) or the frame the picture.
int FitFramePicture(InstanceRecord* rec, int line, int scaleToFrame);

// Text-frame flags (`TextFrame::flags`).
constexpr uint32_t TFRAME_PLAIN = 0x1;
constexpr uint32_t TFRAME_PAGE_END = 0x2;
constexpr uint32_t TFRAME_PAINTED = 0x4;
constexpr uint32_t TFRAME_FIXED_SIZE = 0x8;
constexpr uint32_t TFRAME_NO_FILL = 0x10;
constexpr uint32_t TFRAME_BORDER_LEFT = 0x20;
constexpr uint32_t TFRAME_BORDER_RIGHT = 0x40;
constexpr uint32_t TFRAME_BORDER_TOP = 0x80;
constexpr uint32_t TFRAME_PAGE_GAP = 0x100;
constexpr uint32_t TFRAME_LAST_COLUMN = 0x200;
constexpr uint32_t TFRAME_CELL_BK_COLOR = 0x400;
constexpr uint32_t TFRAME_PICTURE = 0x800;
constexpr uint32_t TFRAME_HDRFTR = 0x1000;
constexpr uint32_t TFRAME_FOOTNOTES = 0x2000;
constexpr uint32_t TFRAME_REPEAT_ROW = 0x4000;


// Page table and page breaking.
int GrowPageTable(InstanceRecord* rec, int page);
int PaginatePage(InstanceRecord* rec, int page, int full);
int WrapAhead(InstanceRecord* rec);
// Open around pagination of many pages: what each wrap round cut is kept, and a
// round over lines that would be cut as they are only reads them.  Nested: no-op.
class CutMemoScope {
public:
    explicit CutMemoScope(InstanceRecord* rec);
    ~CutMemoScope();
    CutMemoScope(const CutMemoScope&) = delete;
    CutMemoScope& operator=(const CutMemoScope&) = delete;

private:
    void* memo_ = nullptr;
};
// While set (on this thread), every band and frame skip the flow gives for a
// line is told to the sink: the wrap's memo learns what each slot was cut with.
struct FlowAnswerSink {
    virtual void Band(InstanceRecord* rec, int line, int bandLeft, int bandWidth) = 0;
    virtual void Skip(InstanceRecord* rec, int line, int skip) = 0;

protected:
    ~FlowAnswerSink() = default;
};
void SetFlowAnswerSink(FlowAnswerSink* sink);
int SetRepeatHeaderRows(InstanceRecord* rec, int page);
int GetPageHeaderInfo(InstanceRecord* rec, int page, int* out);
int GetPageFooterInfo(InstanceRecord* rec, int page, int* out);
int GetPageHeaderHeight(InstanceRecord* rec, int page);
int GetPageFooterHeight(InstanceRecord* rec, int page);
int GetPageFooterTextHeight(InstanceRecord* rec, int page);
int GetColumnGeometry(InstanceRecord* rec, int pageSect, int sect, int* colWidth, int* colGap, int* x0, int* yOffset);
int GetCellSpanHeight(InstanceRecord* rec, int cell, int* screenSum);
int MarkLineParaFramesPage(InstanceRecord* rec, int line, int page);
int GetLinePictFrameBottom(InstanceRecord* rec, int line);
// Break rules: the first line of the next column or page for a line that
// did not fit, and the columns of a section filled at a height.
int AdjustPageBreak(InstanceRecord* rec, int brk, int floor, int firstSection);
int DistributeColumns(InstanceRecord* rec, int columns, int height, int start, int* end, int firstSection);
// Test seam: IsInputPending answers yes once this many pages were laid out
// by one run (< 0: never from the seam).
void SetInputAfterPages(int pages);
// Test seam: false makes pagination take the lines as they are, unwrapped.
void SetWrapAheadCutsLines(bool on);

// Text frames of the pages firstPage..lastPage; keepLayoutUnits for printing.
int CreateFrames(InstanceRecord* rec, int keepLayoutUnits, int firstPage, int lastPage);

// Page positions and numbers.
int SumPageHeights(InstanceRecord* rec, int firstPage, int count);
int GetPageScreenHeight(InstanceRecord* rec, int page);
int UpdatePageNumFields(InstanceRecord* rec, int line, int page);
int DrawLineFootnotes(InstanceRecord* rec, HDC dc, int x, int y, int line, int sect, int toScreen, int draw);
int PageModeScrollVertical(InstanceRecord* rec, int position);
int ScrollPageBitmap(InstanceRecord* rec);
int BlitMaskedBitmap(InstanceRecord* rec, HDC dc, int x, int y, int width, int height);

// The frames of a page that are not cut from its columns (layout units;
// each builder fills the open entry and takes the next one).
int FramesToScreenUnits(InstanceRecord* rec);
int GetHeaderBandHeight(InstanceRecord* rec, int section);
int CreateBorderTopFrames(InstanceRecord* rec, int page, int* y, int* screenY, int* frameIndex, int* leftStrip,
                          int* rightStrip);
int CreateBorderBottomFrames(InstanceRecord* rec, int page, int* y, int* screenY, int leftStrip, int rightStrip);
int CreateFootnoteFrame(InstanceRecord* rec, int page, int* y, int* screenY, int textWidth, int leftMargin,
                        int rightMargin);
int CreatePagePictFrames(InstanceRecord* rec, int page, int printOffsetY, int hdrDist, int leftMargin, int hdrHeight,
                         int section);
int CreateLinePictFrames(InstanceRecord* rec, int line, int columnX, int lineY, int printOffsetY, int hdrDist,
                         int hdrHeight, int section);
// Places paragraph frame frameId from its vertical base; frameIndex -1: no
// text frame to move.
int PositionParaFrame(InstanceRecord* rec, int frameId, int frameIndex, int anchorY, int printOffsetY, int hdrDist,
                      int hdrHeight, int section);
// Places paragraph frame frameId, whose lines first..last a page pass has
// just laid out on page `page`, as a build of the page would: at its first
// line, as tall as its lines and box.  0, and nothing changed, for a frame
// that only a build places (a drawing object, a picture's, one fitting its
// line once, in a view with borders or blocks shown); dryRun only asks.
int PlaceFrameRun(InstanceRecord* rec, int page, int frameId, int first, int last, int dryRun);
int SortFramesByZOrder(InstanceRecord* rec);
// Opened around work over many lines during which no frame changes its page
// (a frame build, a stretch of wrapping): the flow then looks the frames of
// a page up in an index made once, not in the whole table for every line.
class FlowFrameScope {
public:
    explicit FlowFrameScope(InstanceRecord* rec);
    ~FlowFrameScope();
    FlowFrameScope(const FlowFrameScope&) = delete;
    FlowFrameScope& operator=(const FlowFrameScope&) = delete;

private:
    InstanceRecord* rec_;
    struct FlowFrameIndex* index_;  // null for a nested scope
};
// Inside a scope: a frame was given another page; a frame's place, size or
// flags changed.  The flow keeps its answers for body lines until one of
// these.  A frame placed in repagination (top in layout units), the only
// change since mark, leaves the answers it cannot meet kept.
void NoteFramePageChanged(InstanceRecord* rec);
void NoteFrameChanged(InstanceRecord* rec);
uint32_t FlowAnswersMark(const InstanceRecord* rec);
void NoteFramePlaced(InstanceRecord* rec, int top, uint32_t mark);
// Test instrument: every kept answer is also worked out again, and one that
// differs ends the program; how many were compared.
void SetFlowAnswerCheck(bool on);
int KeptFlowAnswersCompared();
// Inside a scope: the page being laid out, from its first line on (the page
// table's later entries are those of the previous run until then).
void SetFlowLayoutPage(InstanceRecord* rec, int page, int firstLine);
// The y a full repagination gives every line before it lays the line out:
// the flow answers nothing for such a line, so that no answer depends on
// where the previous run put it.
constexpr int kLineYNotLaidOut = -1000000000;
inline bool LineYLaidOut(int y) { return y > kLineYNotLaidOut / 2; }
// The skip of a line (stored in its LineInfo with store), of a table row, and
// the band at a row's left edge (section -1: the line's).
int UpdateLineFrameSkip(InstanceRecord* rec, int line, int section, int store);
int GetFrameSkipHeight(InstanceRecord* rec, int line, int section);
int GetFrameExclusionWidth(InstanceRecord* rec, int line, int section);
int GetCellTopBorder(InstanceRecord* rec, int cell, uint32_t* sides);
int GetCellBottomBorder(InstanceRecord* rec, int cell, uint32_t* sides);
int GetCellLeftBorder(InstanceRecord* rec, int cell, uint32_t* sides);
int GetCellRightBorder(InstanceRecord* rec, int cell, uint32_t* sides);
// Layout units; pageOrLine -n stands for the page of line n.
int GetPageBorderLeft(InstanceRecord* rec, int pageOrLine);

// Column under a point; in page mode a framed picture under it gives the
// column of its character.
int PixToColEx(InstanceRecord* rec, int x, int y, int line);
// Page mode: moves the view so that the line is wholly visible.
int ScrollLineIntoView(InstanceRecord* rec, int line);
// Page of the line; also stored in curPage.
int GetLinePage(InstanceRecord* rec, int line);
// Page whose range holds the line (hintPage -1: none).
int GetPageOfLine(InstanceRecord* rec, int line, int hintPage);

// Adds the line's border sides to paraBoxSides (0x10 top, 0x20 bottom,
// 0x40 left, 0x80 right, 0x100 double, 0x200 thick).
int CollectLineParaFlags(InstanceRecord* rec, int line);
// End points of a line drawing object: twips for a paragraph frame, screen
// pixels for a text frame.  Nothing happens for other frames.
int GetParaFrameLinePoints(InstanceRecord* rec, int frame, int* x1, int* y1, int* x2, int* y2);
int SetParaFrameLinePoints(InstanceRecord* rec, int frame, int x1, int y1, int x2, int y2);
int GetFrameLinePoints(InstanceRecord* rec, int textFrame, int* x1, int* y1, int* x2, int* y2);
// The cursor's line number on its page for the status ribbon, at least 1.
int GetPageLineNumber(InstanceRecord* rec);
// Page mode: the current page from a screen y.
int SetCurPageFromY(InstanceRecord* rec, int y);
int GetParaAuxBits3to5(InstanceRecord* rec, int paraId);
int GetParaAuxBits0to2(InstanceRecord* rec, int paraId);
// Applies winOrgX, winOrgY to the window and buffer DCs after a scroll.
int SetViewOrigin(InstanceRecord* rec);
// Clips the window DC to the text area, and back.
int SetTextClipRegion(InstanceRecord* rec);
int ResetClipRegion(InstanceRecord* rec);
// The Delete key with a frame or drawing object selected.
int DeleteCurFrame(InstanceRecord* rec);
int SyncDisplayedPages(InstanceRecord* rec);
int GetPageScreenWidth(InstanceRecord* rec);

// Page-mode cursor motion and scrolling.
int PageModeCursorUp(InstanceRecord* rec);
int PageModeCursorDown(InstanceRecord* rec);
int PageModeCursorLeft(InstanceRecord* rec);
int PageModeCursorRight(InstanceRecord* rec, int startedBlock);
int PageModePageUp(InstanceRecord* rec);
int PageModePageDown(InstanceRecord* rec);
int PageModeScrollLineUp(InstanceRecord* rec);
int PageModeScrollLineDown(InstanceRecord* rec);
int PageModeScrollColumnRight(InstanceRecord* rec);
int PageModeScrollColumnLeft(InstanceRecord* rec);
int PageModeScrollLeftStep(InstanceRecord* rec, int page);
int PageModeScrollRightStep(InstanceRecord* rec, int page);
int PageModeScrollHorizontal(InstanceRecord* rec, int position);

