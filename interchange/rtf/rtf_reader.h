#pragma once

// The RTF reader: one RtfReadState and one stack of RtfGroup records per read,
// shared by the tokenizer, the control-word dispatcher, the group readers
// (fonts, colours, styles, lists, information, pictures, objects, shapes) and
// the read actions that change the document.

#include <windows.h>

#include <cstdint>

#include "format/bullets.h"
#include "format/sections.h"
#include "foundation/vyr.h"

struct InstanceRecord;

// ---- Limits -----------------------------------------------------------------

constexpr int RTF_GROUP_DEPTH = 50;                    // brace groups, besides group 0
constexpr int RTF_GROUP_SLOTS = RTF_GROUP_DEPTH + 1;   // group 0 plus fifty groups
constexpr int RTF_PUSHBACK = 300;                      // characters
constexpr int RTF_RAW_TOKEN = 300;                     // characters of one raw token
constexpr int RTF_FILE_BLOCK = 300;                    // bytes per file read
constexpr int RTF_RUN_LEN = 80;                        // a run is handed over before it grows past this
constexpr int RTF_TEXT_MAX = 300;                      // characters of `text` and `word`
constexpr int RTF_LINE_MAX = 299;                      // no line leaves the reader longer
constexpr int RTF_PARAM_MAX = 99;                      // parameter characters kept
constexpr int RTF_FONT_MAP_START = 200;                // font map slots at the start of a read
constexpr int RTF_FONT_MAP_MAX = 1000;                 // font map slots at most
constexpr int RTF_FONT_DIRECT = 500;                   // numbers 0..499 have their own slot
constexpr int RTF_COLOR_GROW = 50;                     // colour map growth step
constexpr int RTF_COLOR_MAX = 4096;                    // colour map entries at most
constexpr int RTF_MAX_READERS = 50;                    // nested group readers at most
constexpr int RTF_TWIPS_LIMIT = 845000;                // twips parameters are clamped to +-this
constexpr int RTF_DOC_INFO_MAX = 1023;                 // bytes of an information text read
constexpr int RTF_FACE_LEN = 30;                       // characters of a face or family name
constexpr int RTF_STYLE_NAME_MAX = 63;                 // characters of a style name
constexpr int RTF_MBCS_BUF = 302;                      // a run with its pending lead byte

// ---- Codes ------------------------------------------------------------------

// Results of the dispatcher and of the group readers.
constexpr int RTF_CONTINUE = 0;
constexpr int RTF_ERR_EOF = 1;    // message 39
constexpr int RTF_ERR_ABORT = 2;  // message 124
constexpr int RTF_STOP = 3;       // a run was not inserted; the failing action reported

// Read actions.
constexpr int RTF_ACTION_BEGIN = 1;
constexpr int RTF_ACTION_END = 2;
constexpr int RTF_ACTION_TEXT = 4;
constexpr int RTF_ACTION_GROUP_END = 5;
constexpr int RTF_ACTION_PICTURE = 6;
constexpr int RTF_ACTION_SECTION = 7;
constexpr int RTF_ACTION_OLE_DATA = 8;

// Read modes (rtfReadMode).
constexpr int RTFR_FILE = 0;
constexpr int RTFR_BUFFER = 1;
constexpr int RTFR_INSERT = 2;
constexpr int RTFR_APPEND = 5;

// Reader flags (RtfReadState::flags).
constexpr uint32_t RTFF_CLMRG = 0x1;             // \clmrg for the next cell
constexpr uint32_t RTFF_TABLE_ENDED = 0x2;       // \row and \cell are ignored
constexpr uint32_t RTFF_IN_CELL = 0x4;           // inserting inside a table cell
constexpr uint32_t RTFF_ROWS_FULL = 0x8;
constexpr uint32_t RTFF_CELLS_FULL = 0x10;
constexpr uint32_t RTFF_RUN_IN_HDRFTR = 0x20;    // a run went over since the header or footer began
constexpr uint32_t RTFF_DO_OPENED = 0x40;        // \do opened a drawing object
constexpr uint32_t RTFF_HDRFTR_MET = 0x80;
constexpr uint32_t RTFF_ROWDEF_A = 0x100;
constexpr uint32_t RTFF_ROWDEF_B = 0x200;
constexpr uint32_t RTFF_HEADER_DONE = 0x400;     // further header groups are skipped
constexpr uint32_t RTFF_FOOTER_DONE = 0x800;     // further footer groups are skipped
constexpr uint32_t RTFF_FRAME_READ = 0x1000;
constexpr uint32_t RTFF_RAW = 0x2000;            // backslashes are not interpreted
constexpr uint32_t RTFF_SHAPE_PICT = 0x4000;     // a shape picture is still wanted
constexpr uint32_t RTFF_IN_SHPINST = 0x8000;

// Second reader flags (RtfReadState::flags2).
constexpr uint32_t RTFF2_ROWDEF_READ = 0x1;      // \trowd was read
constexpr uint32_t RTFF2_RUN_SENT = 0x2;         // a text run went over
constexpr uint32_t RTFF2_PNG = 0x4;              // the shape's picture was not decoded
constexpr uint32_t RTFF2_FIRST_HEADER_DONE = 0x8;
constexpr uint32_t RTFF2_FIRST_FOOTER_DONE = 0x10;
constexpr uint32_t RTFF2_LAST_RUN_PARA = 0x20;   // the last run ended with the paragraph character
constexpr uint32_t RTFF2_CLVMRG = 0x1000;
constexpr uint32_t RTFF2_SPACES_KEPT = 0x2000;   // spaces do not end a token
constexpr uint32_t RTFF2_IN_FRAME = 0x4000;      // headers and footers are skipped
constexpr uint32_t RTFF2_HDRFTR_READ = 0x8000;

// Group bits (RtfGroup::groupFlags).
constexpr uint32_t RTFG_DRAWING = 0x1;           // drawing-object group
constexpr uint32_t RTFG_TEXTBOX_TEXT = 0x4;      // \dptxbxtext
constexpr uint32_t RTFG_CHAR_STYLE = 0x8;        // \cs in a style definition
constexpr uint32_t RTFG_STYLESHEET = 0x10;
constexpr uint32_t RTFG_STYLE_DEF = 0x20;        // its text is the style name
constexpr uint32_t RTFG_POS_HERE = 0x40;         // positioning words in this group itself
constexpr uint32_t RTFG_POSITIONED = 0x80;       // positioning words here or around
constexpr uint32_t RTFG_SHAPE_RESULT = 0x100;    // a shape result read as content
constexpr uint32_t RTFG_LINE_HOLLOW = 0x200;
constexpr uint32_t RTFG_ANIM_SEQ = 0x400;        // a further frame of an animation
constexpr uint32_t RTFG_ANIM_TIMING = 0x800;
constexpr uint32_t RTFG_CAPS = 0x1000;
constexpr uint32_t RTFG_FIELD = 0x2000;
constexpr uint32_t RTFG_DO = 0x4000;

// Frame bits (RtfGroup::frameFlags).
constexpr uint32_t RTFFR_X_PAGE = 0x1;
constexpr uint32_t RTFFR_POSITIONED = 0x2;
constexpr uint32_t RTFFR_RIGHT = 0x4;
constexpr uint32_t RTFFR_CENTER = 0x8;
constexpr uint32_t RTFFR_WIDTH_FROM_TEXT = 0x10;
constexpr uint32_t RTFFR_Y_PAGE = 0x20;
constexpr uint32_t RTFFR_Y_MARGIN = 0x40;
constexpr uint32_t RTFFR_TEXT_BOX = 0x80;
constexpr uint32_t RTFFR_LINE = 0x100;
constexpr uint32_t RTFFR_RECT = 0x200;
constexpr uint32_t RTFFR_DRAW_KINDS = 0x380;
constexpr uint32_t RTFFR_NO_WRAP = 0x2000;
constexpr uint32_t RTFFR_DRAWING = 0x4000;

// Picture kinds of a PictureInfo besides those of the font table.
constexpr int PICT_NONE = -1;

// ---- Records ----------------------------------------------------------------

struct RtfReadState;

// One open group; a group opened by "{" starts as a copy of the one below.
struct RtfGroup {
    RtfReadState* state;
    int fontSlot;
    char family[31];
    char typeface[31];
    int halfPoints;
    COLORREF textColor;  // 0x010101 automatic
    COLORREF bkColor;    // 0xFFFFFF none
    uint32_t charStyle;
    int charStyleId;
    int fieldKind;
    int subPictId;
    int charAuxId;
    int charSet;  // 0 none, 1 \loch, 2 \hich, 3 \dbch
    int charSpacing;
    int leftIndent;
    int rightIndent;
    int firstIndent;
    uint32_t paraFlags;
    uint32_t pflags;
    TabSet tabs;
    BulletEntry bullet;
    int shading;
    int spaceBefore;
    int spaceAfter;
    int spaceBetween;
    int paraStyle;
    COLORREF paraBkColor;
    uint32_t cellFlags;
    int inTable;
    int borderSide;
    int borderWidth[13];
    int borderSpace;
    int cellShading;
    COLORREF cellBkColor;
    int frameX;
    int frameY;
    int frameWidth;
    int frameHeight;
    int frameDistance;
    int frameZOrder;
    uint32_t frameFlags;
    int textBoxMargin;
    int frameId;
    uint32_t groupFlags;
    int wordCount;
    int animLoops;
    int animDelay;
    // The ten shape words lie together and are copied as one block.
    int shapeLeft;
    int shapeTop;
    int shapeWidth;
    int shapeHeight;
    uint32_t shapeFlags;
    int shapeWrap;
    int shapeWrapSide;
    int shapeType;
    int shapeAlign;
    int shapeZ;
};

// One slot of the reader's font map.
struct RtfFontMapEntry {
    int inUse;
    int rtfNumber;
    char family[32];
    char face[32];
};

// The state of one read.
struct RtfReadState {
    int fileHandle;  // -1 for memory input
    const uint8_t* data;
    int dataLength;  // < 0: up to the first NUL
    int dataPos;
    char text[RTF_TEXT_MAX + 1];
    int textLen;
    uint8_t fileBuf[RTF_FILE_BLOCK];
    int fileBufCount;
    int fileBufPos;
    uint8_t curChar;
    uint8_t hdrFtrMarker;
    uint8_t pushBack[RTF_PUSHBACK];
    int pushCount;
    char word[RTF_TEXT_MAX + 1];
    int wordLen;
    uint8_t pendingLeadByte;
    int isGroupBegin;
    int isGroupEnd;
    int isControlWord;
    int isStarred;
    int isSubEntry;
    int atEnd;
    int keepNewline;
    char paramText[RTF_PARAM_MAX + 1];
    int param;
    double paramReal;
    int depth;
    RtfGroup* groups;  // RTF_GROUP_SLOTS entries
    RtfFontMapEntry* fontMap;  // rtfFontCapacity entries
    COLORREF* colorMap;        // colorCapacity entries
    int startCell;
    int startFrame;
    int savedRow;
    int savedCell;
    int savedLastCell;
    int widowControl;
    uint32_t flags;
    uint32_t flags2;
    SectionRecord sect;
    int paperWidth;
    int paperHeight;
    int paperCustom;
    int startLine;
    int footnoteNumber;
    int sectIndex;
    int targetColumn;
    int insertBeforeCell;
    int insertAfterCell;
    int rowLeft;
    int contentInserted;
    int rowDefStarted;
    int stopReading;
    int insideCell;
    int tabKind;
    uint8_t tabLeader;
    int lastPictId;
    uint8_t lastFlushedChar;
    int shapeDepth;
    int pendingBookmark;
    int charPos;
    // Beyond the fields of every read:
    HANDLE hFile;         // file input (fileHandle is 0 then, -1 for memory)
    int readerDepth;      // group readers active inside one another
    int undoReplay;       // undo replays its own RTF: control bytes and \subpictid are honoured
    int* madePicts;       // picture ids made by this read (MemAlloc), for the OLE record check
    int madePictCount;
    int madePictCapacity;
    void* fontIndex;  // the read's index of the text formats (rtf_read_actions.cpp)
};

// A picture being read, handed to the picture action.
struct PictureInfo {
    int kind;  // PICT_NONE, PICT_DIB, ...
    HMETAFILE hMeta;
    HENHMETAFILE hEnhMeta;
    HGLOBAL hInfo;
    HGLOBAL hImage;
    int picH;
    int picW;
    int goalH;
    int goalW;
    int scaleX;
    int scaleY;
    int infoSize;
    int imageSize;
    int vertAlign;
    int existingId;
    int bitsPerPixel;
    int planes;
    int widthBytes;
    int formFieldKind;
};

// The data of an OLE object, handed to action 8.  The picture entry owns the
// handle from then on, also when the load fails.
struct RtfOleData {
    int kind;  // 1 embedded, 2 linked, 5 control
    HGLOBAL hData;
    int size;
    int pictId;
};

// ---- Driver and tokenizer ---------------------------------------------------

int RtfRead(InstanceRecord* rec, int mode, char* fileName, const char* data, int length);
int GetRtfWord(InstanceRecord* rec, RtfReadState* state);
int GetRtfChar(InstanceRecord* rec, RtfReadState* state);
int PushRtfChar(InstanceRecord* rec, RtfReadState* state);
int GetRtfHexByte(InstanceRecord* rec, RtfReadState* state);
int FlushRtfText(InstanceRecord* rec, RtfReadState* state);
int SkipRtfGroup(InstanceRecord* rec, RtfReadState* state);
char* DecodeRtfEscapes(InstanceRecord* rec, char* text);

// Adds one character to `text`, handing a full buffer over first; 0 when that failed.
int AppendRtfChar(InstanceRecord* rec, RtfReadState* state, int character);
// The top group.
inline RtfGroup* TopRtfGroup(RtfReadState* state) { return &state->groups[state->depth]; }
// Group readers nest: Enter gives 0 when RTF_MAX_READERS are already active
// (the word then counts as unlisted); every successful Enter has its Leave.
int EnterRtfReader(RtfReadState* state);
void LeaveRtfReader(RtfReadState* state);
// Parameter helpers: saturated arithmetic and the twips clamp.
int ClampRtfTwips(long long value);
int SaturateRtfInt(long long value);
// The font map slot of an RTF font number, or -1 when the map does not hold it.
int FindRtfFontSlot(InstanceRecord* rec, RtfReadState* state, int rtfNumber);
// Notes a picture id made by this read; IsRtfPictMade tells whether it was.
void NoteRtfPictMade(RtfReadState* state, int pictId);
int IsRtfPictMade(const RtfReadState* state, int pictId);

// ---- Dispatcher -------------------------------------------------------------

int ProcessRtfControlWord(InstanceRecord* rec, RtfReadState* state);
void MapRtfPaperSize(InstanceRecord* rec, RtfReadState* state);
void ResetRtfParaProps(InstanceRecord* rec, RtfReadState* state, RtfGroup* groups);
void SetRtfParaBorder(InstanceRecord* rec, RtfGroup* group, int side);
// The words of frames, drawing objects, tables, fields and objects; -1 when
// the word is none of them (the caller then treats it as unlisted).
int ProcessRtfObjectWord(InstanceRecord* rec, RtfReadState* state, const char* word);

// ---- Font, colour, style, list and information groups ---------------------

int ReadRtfFontTable(InstanceRecord* rec, RtfReadState* state);
int ReadRtfColorTable(InstanceRecord* rec, RtfReadState* state);
int ReadRtfBullet(InstanceRecord* rec, RtfReadState* state);
int ReadRtfInfoGroup(InstanceRecord* rec, RtfReadState* state);
void ResetRtfStyleProps(InstanceRecord* rec, RtfReadState* state);
int StoreRtfStyle(InstanceRecord* rec, RtfReadState* state);
int ApplyRtfStyle(InstanceRecord* rec, RtfReadState* state, int rtfNumber, int type, int copyCharProps);

// ---- Tables, fields and bookmarks (the writer issue's readers) ------------

int BeginRtfRowDef(InstanceRecord* rec, RtfReadState* state);
int AddRtfCellDef(InstanceRecord* rec, RtfReadState* state);
int CopyRtfRow(InstanceRecord* rec, RtfReadState* state);
int ReadRtfField(InstanceRecord* rec, RtfReadState* state);
int ReadRtfBookmark(InstanceRecord* rec, RtfReadState* state);
int ReadRtfFormField(InstanceRecord* rec, RtfReadState* state);
int InsertRtfLinkedPicture(InstanceRecord* rec, RtfReadState* state, const char* fileName);

// ---- Read actions and insertion -------------------------------------------

int PerformRtfReadAction(InstanceRecord* rec, int code, RtfGroup* group, void* data);
int InsertRtfText(InstanceRecord* rec, RtfGroup* group, char* text);
int InsertRtfPicture(InstanceRecord* rec, RtfGroup* group, PictureInfo* info);
int NewRtfLine(InstanceRecord* rec, RtfReadState* state);
int ApplyRtfParaFormat(InstanceRecord* rec, int line, RtfGroup* group);
int ApplyRtfParaFrame(InstanceRecord* rec, int line, RtfGroup* group);
int SameFrameRect(const int* a, const int* b);
int MarkFootnoteRefChar(InstanceRecord* rec, int line);
int SplitRtfMbcsText(InstanceRecord* rec, RtfReadState* state, char* text, uint8_t* leadOut, int kind);
int AttachRtfBookmark(InstanceRecord* rec, RtfReadState* state, int line);
int JoinRtfLines(InstanceRecord* rec, int first, int last);
int FixNegativeIndents(InstanceRecord* rec);
int HasSectionHdrFtrText(InstanceRecord* rec, int section);
// Frees the read's format index; RtfRead calls it when the read ends.
void FreeRtfFontIndex(RtfReadState* state);

// ---- Pictures, objects, shapes and controls --------------------------------

int ReadRtfPicture(InstanceRecord* rec, RtfReadState* state);
int InitRtfPicture(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId);
int InsertRtfAnimPict(InstanceRecord* rec, RtfGroup* group, PictureInfo* info, int pictId);
int CreateRtfPictFrame(InstanceRecord* rec, RtfGroup* group, int pictId);
int ReadRtfObject(InstanceRecord* rec, RtfReadState* state);
// A locked global block of the decoded bytes (GlobalHandle finds its handle), or null.
uint8_t* ReadRtfHexData(InstanceRecord* rec, RtfReadState* state, int* sizeOut);
int InsertRtfOleObject(InstanceRecord* rec, RtfReadState* state, uint8_t* data, int kind, int size);
int ReadRtfShape(InstanceRecord* rec, RtfReadState* state);
int ReadRtfShapeProp(InstanceRecord* rec, RtfReadState* state);
int ReadRtfShapeResult(InstanceRecord* rec, RtfReadState* state);
// Joins the text tokens of the current group into out (RTF_TEXT_MAX bytes:
// at most 299 characters and the NUL).
int ReadRtfGroupText(InstanceRecord* rec, RtfReadState* state, char* out);

// ---- Test seam --------------------------------------------------------------

// Every action goes through the sink: PerformRtfReadAction unless a test
// records them.  Returns the previous sink; null restores the real one.
using RtfActionSink = int (*)(InstanceRecord* rec, int code, RtfGroup* group, void* data);
RtfActionSink SetRtfActionSink(RtfActionSink sink);
int SendRtfAction(InstanceRecord* rec, int code, RtfGroup* group, void* data);
