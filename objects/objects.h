#pragma once

// What other subsystems may call of pictures and embedded objects, and the
// block of the instance record that they own.

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "objects/decoders/jpg_tables.h"

struct InstanceRecord;

constexpr int OLE_THREAD_SLOTS = 50;
constexpr UINT CF_ENHMETAFILE_STANDARD = 14;

struct OleState {
    UINT cfRtf;
    UINT cfNative;
    UINT cfOwnerLink;
    UINT cfObjectLink;
    UINT cfEnhMetafile;
    void* rootStorage;  // the thread's root storage while OLE is started
    int oleStarted;  // this control holds a use of its thread's OLE entry
    HGLOBAL oleStreamMem;  // an object's OLE 1 stream while it is written, locked at oleStreamPtr
    void* oleStreamPtr;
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
// Sets a picture's height, ascent and widths (1..255) from a size in pixels.
int SetPictCharMetrics(InstanceRecord* rec, int id, int heightPix, int widthPix, int anchor);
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

// Starts OLE for the control's thread (nothing under FLAG_NO_OLE); 0 fails creation.
int InitOle(InstanceRecord* rec);
// Gives back what InitOle took.
int ExitOle(InstanceRecord* rec);

// An empty hook, run for WM_CTL_WAKEUP.
int OleIdleHook(InstanceRecord* rec);
// WM_DROPFILES: inserts the first dropped file.
int VyrInsertDragObject(InstanceRecord* rec, HDROP drop);
int RunPasteSpecialDialog(InstanceRecord* rec);
// A null name asks for the file; embed 0 links it.  The id of the new picture entry.
extern "C" int WINAPI VyrInsertPictureFile(HWND window, LPCSTR fileName, int embed, int align, int insert);
int InsertOleObjectByIndex(InstanceRecord* rec, int index);  // -1: dialog "InsertObjectParam"
int ActivateOleObject(InstanceRecord* rec, int flag);
int RunEditPictureDialog(InstanceRecord* rec);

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

// Picture services for documents being read.
// The whole file in a new movable block (one byte more), with its size; null
// when it cannot be opened or read whole, or its size does not fit an int.
HGLOBAL VyrFileToMem(const char* fileName, int* sizeOut);
// A metafile from checked bits; the block is freed on success only.
HMETAFILE HandleToMetafile(InstanceRecord* rec, HGLOBAL block);
HENHMETAFILE HandleToEnhMetafile(InstanceRecord* rec, HGLOBAL block);
// The device bitmap of a DIB entry (null dc: the window DC); 0 on failure.
int DIB2Bitmap(InstanceRecord* rec, HDC dc, int id);
// A control entry's child window (other entries: their metrics only, result 1); null on failure.
HWND CreateControlWindow(InstanceRecord* rec, int id);
// What a stored control style may be: a hidden, clipped child.
DWORD ControlWindowStyle(DWORD style);
// Test seam: makes control windows in place of CreateWindowEx.
using ControlWindowSeam = HWND (*)(const char* className, DWORD style, int widthPix, int heightPix, int controlId);
extern ControlWindowSeam gControlWindowSeam;
// A new DIB entry from a device bitmap / from a packed DIB; -1 on failure.
int Bitmap2DIB(InstanceRecord* rec, HBITMAP bitmap);
int ExtractDIB(InstanceRecord* rec, HGLOBAL packed);
// JPEG to a packed DIB: 0 when it cannot decode (always, until the decoder exists).
int Jpg2Bmp(InstanceRecord* rec, int sourceKind, const char* fileName, HGLOBAL data, int size, HGLOBAL* dibOut, int flag);
int AllocAnimInfo(InstanceRecord* rec, int id);
extern "C" int WINAPI VyrSetAnimInfo(HWND window, int id, int loops, int delay);
extern "C" int WINAPI VyrAddAnimPict(HWND window, int head, int frame, int delay);
// The work of VyrAddAnimPict: appends frame to the chain of head (or of head's head).
int AddAnimPict(InstanceRecord* rec, int head, int frame, int delay);
// The work of VyrPictLinkName with get 0: null or "" clears the name.
int SetPictLinkName(InstanceRecord* rec, int id, const char* name);
// get 1 copies the link name into name (LINK_NAME_MAX + 1 bytes); get 0 sets it (null clears).
extern "C" int WINAPI VyrPictLinkName(HWND window, int id, int get, LPSTR name);
// Builds the object of an entry from its hOleData stream; 1 or 0.  The entry
// keeps owning the stream while it is not loaded.
int VyrOleLoad(InstanceRecord* rec, int id);
// Test seam: runs in place of the load (null: the built-in one).
using OleLoadSeam = int (*)(InstanceRecord* rec, int id);
OleLoadSeam SetOleLoadSeam(OleLoadSeam seam);
// Inserts a clipboard picture (handle null: read from the clipboard) at the
// cursor; the new entry's id, 0 on failure.
extern "C" int WINAPI VyrPastePicture(HWND window, UINT format, HANDLE handle, int frameId, int unused, int insert);
extern UINT gLastPastePictureFormat;
