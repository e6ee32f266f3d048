#pragma once

// What other subsystems may call of the layout engine, and the blocks of the
// instance record that it owns.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

constexpr int TEXT_FRAMES_PAGED = 1500;  // print view or page mode
constexpr int TEXT_FRAMES_LINE_MODE = 1;
constexpr int MAX_PARA_FRAMES = 50;
constexpr UINT TIMER_REPAGINATE = 9182;  // background repagination of long documents
constexpr int BACKGROUND_REPAGINATE_LINES = 5000;  // from this many lines the timer repaginates

// One laid-out area of a shown or printed page.  Outside page mode frame 0
// covers the whole text area.
struct TextFrame {
    int x;
    int y;
    int width;
    int height;
    int screenWidth;
    int screenHeight;
    int firstLine;
    int lastLine;
    int lastPainted;  // last line drawn; in line mode the last line shown
    int paraFrame;    // the paragraph frame the text frame belongs to, 0 none
    uint32_t flags;
};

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
    int transparent;
    int lineWidth;
    int yRel;
    COLORREF lineColor;
    int pictId;
    int zOrder;
    int cellLink;
    char reserved[2];
};
#pragma pack(pop)
static_assert(sizeof(ParaFrame) == 86, "ParaFrame is stored raw");

// One entry of the page table.
struct PageInfo {
    int firstLine;
    int pageNo;
    int section;
    uint32_t flags;
    int screenHeight;
    int footnoteHeight;
    int headerRows;
};
constexpr uint32_t PAGE_HARD_START = 0x1;
constexpr uint32_t PAGE_SECTION_FIRST = 0x2;

struct FrameSetSummary {
    int firstShownPage;
    int curPage;
    int wantedX;  // remembered cursor x of vertical motions, -1 none
};

struct FrameTables {
    TextFrame* textFrameTable;
    HGLOBAL textFrameTableHandle;
    int totalTextFrames;
    int maxTextFrames;
    ParaFrame* paraFrameTable;
    HGLOBAL paraFrameTableHandle;
    int paraFrameCount;
    int maxParaFrames;
    int newFrameX;  // twips, -1 = default place
    int newFrameY;
    int newFrameWidth;
    int newFrameHeight;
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
};

// Re-cuts the lines of the paragraphs holding the given lines to the wrap width.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount);
// Full (0, 0, 0, final), local (0, 1, 0, final) or background (1, 0, 0, 1)
// pagination; nothing outside print view.  final ends with PaintWindow.
int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final);
// Makes entry index of the text-frame table ready; 0 on failure.
int InitFrameSlot(InstanceRecord* rec, int index);

// Lays out pages in print view: full (0, 0, 0, final), local (0, 1, 0, final)
// or background (1, 0, 0, 1).  Nonzero when it did work.
int Repaginate(InstanceRecord* rec, int background, int local, int lastPage, int final);
// Marks the pagination stale (with fromStart from line 0) and wakes the
// after-message work.
int RequestRepaginate(InstanceRecord* rec, int fromStart);

// The (first line, count) of every WordWrap call since the last clear, for tests.
struct WrapRequest {
    int firstLine;
    int lineCount;
};
const WrapRequest* WordWrapRequests(int* count);
void ClearWordWrapRequests();

// Commands of the layout engine.
int TogglePageBorder(InstanceRecord* rec);
int InsertPageNumField(InstanceRecord* rec, int pageNumber);  // 1 page number, 0 page count
extern "C" int WINAPI VyrInsertParaFrame(HWND window, int x, int y, int width, int height, int boxed);
extern "C" int WINAPI VyrInsertDrawObject(HWND window, int kind, int x, int y, int width, int height);
extern "C" int WINAPI VyrSetFrameYBase(HWND window, int frameId, int base);
extern "C" int WINAPI VyrSetObjectAttrib(HWND window, int frameId, int lineWidth, COLORREF lineColor,
                                         COLORREF fillColor, int ask, int repaint);
