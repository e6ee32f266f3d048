#pragma once

// What other subsystems may call of pictures and embedded objects, and the
// block of the instance record that they own.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "foundation/vyr.h"
#include "objects/decoders/jpg_tables.h"

struct InstanceRecord;

constexpr int OLE_THREAD_SLOTS = 50;
constexpr UINT CF_ENHMETAFILE_STANDARD = 14;

// The OLE 1 stream callbacks of the conversions (the stream's table: Get, then Put).
using OleStreamGetFn = DWORD(CALLBACK*)(void* stream, void* buffer, DWORD count);
using OleStreamPutFn = DWORD(CALLBACK*)(void* stream, const void* buffer, DWORD count);

struct OleState {
    void* oleRootStorage;    // IStorage of the window's thread while OLE is started
    void* oleStream;         // the OLE 1 stream handed to the conversions: points at oleStreamGet
    void* oleStreamOwner;    // this record: the callbacks find the buffer through it
    int oleStreamPos;        // read or write position in the buffer
    int oleStreamSize;       // the buffer's limit; in count-only mode the bytes written so far
    OleStreamGetFn oleStreamGet;
    OleStreamPutFn oleStreamPut;
    UINT cfNative;
    UINT cfObjectLink;
    UINT cfOwnerLink;
    HGLOBAL oleStreamMem;  // an object's OLE 1 stream while it is written or read, locked at oleStreamPtr
    void* oleStreamPtr;    // null: the stream only counts the bytes put
    int lastPictId;        // picture made while a document's shape or object is read; -1 none
    UINT cfRtf;
    UINT cfEnhMetafile;
    int oleStarted;  // this control holds a use of its thread's OLE entry
};

// The animation record of a picture: 52 bytes, stored whole in native files.
struct AnimInfo {
    int headPict;     // 0 in the head; in every further frame the head's id
    int nextPict;     // id of the next frame; 0 = last frame
    int loopsLeft;
    int loops;
    int delay;        // hundredths of a second
    int shownPict;
    int pendingPict;
    int timerId;
    int reserved[5];
};
static_assert(sizeof(AnimInfo) == 52, "AnimInfo is stored raw");

// Picture entries.
constexpr int PICT_ALIGN_BASE = 0;
constexpr int PICT_ALIGN_MIDDLE = 1;
constexpr int PICT_ALIGN_TOP = 2;
constexpr int PICT_INLINE = 0;
constexpr int PICT_FRAME_LEFT = 1;
constexpr int PICT_FRAME_RIGHT = 2;
constexpr int PICT_FRAME_OTHER = 3;
struct FontEntry;
// The entry of a picture in use, or null.
FontEntry* PictureAt(InstanceRecord* rec, int id);
// Sets a picture's height, ascent and widths (1..255) from a size in pixels;
// anchor 1 lets a framed picture in page mode keep only an anchor in the text.
int SetPictCharMetrics(InstanceRecord* rec, int id, int heightPix, int widthPix, int anchor);
// The metrics from pictWidth/pictHeight, then the printer metrics.
int RefreshPictMetrics(InstanceRecord* rec, int id);
int SetPictPctWidth(InstanceRecord* rec, int id, int percent);
// Every picture with a percent width takes it again (the text width changed).
int ApplyPictPctWidths(InstanceRecord* rec);
// Paragraphs of the percent-width kind take their indents from the text width.
int ApplyParaPctWidths(InstanceRecord* rec);
// Puts the picture's character at the cursor; 0 for a non-picture or a full line.
int InsertObjectId(InstanceRecord* rec, int id, int repaint);
// Releases the OLE object of an object entry; the entry's other fields are the caller's.
int DeleteOleObject(InstanceRecord* rec, int id);
// The object's storage as an OLE 1 stream in oleStreamMem (the caller unlocks
// and frees it); 0 with its message on failure.
int GetOleStorageData(InstanceRecord* rec, int id);
// The byte size of the object's OLE 1 stream; 0 with message 61 on failure.
int VyrOleQuerySize(InstanceRecord* rec, int id, int* size);
// A new Windows metafile into which the DIB picture is drawn; the entry
// becomes that metafile picture (the caller keeps a copy to put back).
HMETAFILE ConvertDibToMetafile(InstanceRecord* rec, int id);
// Frees the animation record of an entry (nothing without one).
int FreeAnimInfo(InstanceRecord* rec, int id);
// 1 when the entry is a picture in use heading an animation chain.
int IsAnimHead(InstanceRecord* rec, int id);
// Releases the further frames chained behind a head (the head stays); their number.
int ReleaseAnimFrames(InstanceRecord* rec, int head);
constexpr int ANIM_TIMER_BASE = 1183;
constexpr int ANIM_MAX_TIMED_HEAD = 7999;
// The timer of a head; 0 for heads that cannot have one.
UINT_PTR AnimTimerId(int head);
// Arms the head's timer for the frame after the one shown.
int NextAnimFrame(InstanceRecord* rec, int head);

// Starts OLE for the control's thread (nothing under FLAG_NO_OLE); 0 fails creation.
int InitOle(InstanceRecord* rec);
// Gives back what InitOle took.
int ExitOle(InstanceRecord* rec);

// OLE controls in place: activated when first drawn, drawn by their server while
// active; entry <= 0 deactivates every active control.
int InPlaceActivateControl(InstanceRecord* rec, int entry);
int InPlaceActivateAndPump(InstanceRecord* rec, int entry);
int DrawInPlaceObject(InstanceRecord* rec, int entry, HDC dc);
int DeactivateInPlaceObjects(InstanceRecord* rec, int entry);
// A new object of the class whose registered server is server (a path, or a
// bare file name matched with the path's file-name part); its entry or 0.
int InsertOleObject(InstanceRecord* rec, const char* server);

// An empty hook, run for WM_CTL_WAKEUP.
int OleIdleHook(InstanceRecord* rec);
// WM_DROPFILES: inserts the first dropped file (as RTF, text or an object).
int VyrInsertDragObject(InstanceRecord* rec, HDROP drop);
// A dropped file as RTF, or as plain text by its extension; 0 when it is neither.
int InsertDroppedFileAsText(InstanceRecord* rec, const char* name);
// In page mode with FLAG_DROP_AT_POINT, the next new frame goes to a drop
// point (client pixels) outside paragraph frames.
void PrepareDropFrame(InstanceRecord* rec, int xPix, int yPix);
// The dropped file embedded as an object at the cursor; 1 or 0 (reported).
int EmbedDroppedFile(InstanceRecord* rec, const char* name);
int RunPasteSpecialDialog(InstanceRecord* rec);
int InsertOleObjectByIndex(InstanceRecord* rec, int index);  // -1: dialog "InsertObjectParam"
int ActivateOleObject(InstanceRecord* rec, int flag);
// Command 685: the picture dialog on the picture at the cursor; 0 when there is none.
int RunEditPictureDialog(InstanceRecord* rec);
// Test seam: runs in place of the dialog procedure EditPictureParam.
extern DLGPROC gEditPictureSeam;

// The description of an embedded control, held in its entry's hInfo: 68 bytes.
#pragma pack(push, 1)
struct ControlInfo {
    char className[60];  // NUL-terminated
    uint32_t style;
    int32_t controlId;
};
#pragma pack(pop)
static_assert(sizeof(ControlInfo) == 68, "ControlInfo is stored raw");

// Link file names are stored with at most this many characters.
constexpr int LINK_NAME_MAX = 259;
// What a host may set through VyrPictLinkName.
constexpr int HOST_LINK_NAME_MAX = 127;

// Picture files and clipboard pictures.
constexpr int PICT_FILE_OTHER = 0;
constexpr int PICT_FILE_BMP = 1;
constexpr int PICT_FILE_WMF = 2;
constexpr int PICT_FILE_JPEG = 3;
constexpr int PICT_FILE_GIF = 4;
constexpr int PICT_FILE_EMF = 5;
constexpr int PICT_FILE_ERROR = 6;
int GetPictFileType(InstanceRecord* rec, const char* fileName, int report);
int InsertPictureFile(InstanceRecord* rec, const char* fileName, int embed, int align, int insert);
int PastePicture(InstanceRecord* rec, UINT format, HANDLE data, int frameId, int insert);
// New (id -1) or given entries from clipboard metafiles; -1 on failure.
int MetafilePictToPict(InstanceRecord* rec, HGLOBAL block, int id);
int VyrCreateEnhMetaFile(InstanceRecord* rec, HENHMETAFILE source, int id);
// The screen size of an enhanced metafile from its header.
void EmfScreenSize(InstanceRecord* rec, const ENHMETAHEADER& header, int* widthPix, int* heightPix);

// Embedded controls.
constexpr uint32_t FONT_FLAG_CONTROL_SHOWN = 0x4;  // the painter showed the control's window
// A control entry and its hidden child window; 0 on failure (name null or of 60 characters or more).
int InsertControl(InstanceRecord* rec, const char* className, DWORD style, int widthTw, int heightTw, int align,
                  int controlId, int insert);
// Hides the windows of embedded controls (id -1: all) while painting goes off screen.
int HideEmbeddedControls(InstanceRecord* rec, int id);

// Units per inch of a placeable header (1000, or less so that both sides fit 16 bits).
int PlaceableUnits(int widthPix, int heightPix, int resX, int resY, int* right, int* bottom);

// Picture services for documents being read.
// The whole file in a new movable block (one byte more), with its size; null
// when it cannot be opened or read whole, or its size does not fit an int.
// A metafile from checked bits; the block is freed on success only.
HMETAFILE HandleToMetafile(InstanceRecord* rec, HGLOBAL block);
HENHMETAFILE HandleToEnhMetafile(InstanceRecord* rec, HGLOBAL block);
// The device bitmap of a DIB entry (null dc: the window DC) with its palette
// colours, quantisation and palette on palette displays; 0 on failure.
int DIB2Bitmap(InstanceRecord* rec, HDC dc, int id);
// The logical palette a picture is drawn with: its quantised colours, else the
// first paletteColors of its colour table (at most tableColours); null for none.
HPALETTE PictureLogPalette(const FontEntry& e, const RGBQUAD* colourTable, int tableColours);
// A control entry's child window (other entries: their metrics only, result 1); null on failure.
HWND CreateControlWindow(InstanceRecord* rec, int id);
// What a stored control style may be: a hidden, clipped child.
DWORD ControlWindowStyle(DWORD style);
// Test seam: makes control windows in place of CreateWindowEx.
using ControlWindowSeam = HWND (*)(const char* className, DWORD style, int widthPix, int heightPix, int controlId);
extern ControlWindowSeam gControlWindowSeam;
// A new DIB entry from a device bitmap / from a packed DIB; -1 on failure.
int Bitmap2DIB(InstanceRecord* rec, HBITMAP bitmap);
// Test seam: runs in place of GetDIBits(dc, bitmap, 0, lines, bits, info, DIB_RGB_COLORS).
using DibBitsSeam = int (*)(HDC dc, HBITMAP bitmap, UINT lines, void* bits, BITMAPINFO* info);
extern DibBitsSeam gDibBitsSeam;
// intoId >= 0: the entry a loader took already (filled in place).
int ExtractDIB(InstanceRecord* rec, HGLOBAL packed, int intoId = -1);
// JPEG to a packed DIB (mode 1: the file fileName, else the block); decode 0 probes.
int Jpg2Bmp(InstanceRecord* rec, int sourceKind, const char* fileName, HGLOBAL data, int size, HGLOBAL* dibOut, int flag);
int AllocAnimInfo(InstanceRecord* rec, int id);
// The work of VyrSetAnimInfo.
int SetAnimInfo(InstanceRecord* rec, int id, int loops, int delay);
// The work of VyrAddAnimPict: appends frame to the chain of head (or of
// head's head: the RTF reader chains behind the last frame read).
int AddAnimPict(InstanceRecord* rec, int head, int frame, int delay);
// The work of VyrPictLinkName with get 0: null or "" clears the name.
int SetPictLinkName(InstanceRecord* rec, int id, const char* name);
// get 1 copies the link name into name (LINK_NAME_MAX + 1 bytes); get 0 sets it (null clears).
// Builds the object of an entry from its hOleData stream; 1 or 0.  The entry
// keeps owning the stream while it is not loaded.
int VyrOleLoad(InstanceRecord* rec, int id);
// Test seam: runs in place of the load (null: the built-in one).
using OleLoadSeam = int (*)(InstanceRecord* rec, int id);
OleLoadSeam SetOleLoadSeam(OleLoadSeam seam);
// Inserts a clipboard picture (handle null: read from the clipboard) at the
// cursor; the new entry's id, 0 on failure.
extern "C" int WINAPI VyrPastePicture(HWND window, UINT format, HANDLE handle, int frameId, int unused, int insert);
