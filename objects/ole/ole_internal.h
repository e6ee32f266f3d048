#pragma once

// The container's own records that OLE calls back, and the routines shared by
// the files of this folder.  Each record's first word points to its method
// table, one pointer per method in the interface's published order.

#include <ole2.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>

struct InstanceRecord;
struct OleClientSite;

struct OleAdviseSink {
    void** methods;  // 8 IAdviseSink methods
    LONG refCount;
    InstanceRecord* inst;
    int entry;
    IStorage* storage;
    OleClientSite* site;
};

// The in-place site, the in-place frame, the control site and the ambient
// dispatch object share one layout.
struct OleCompanion {
    void** methods;
    LONG refCount;
    InstanceRecord* inst;
    int entry;
    OleClientSite* site;
};
struct OleInPlaceSite : OleCompanion {};
struct OleInPlaceFrame : OleCompanion {};
struct OleControlSite : OleCompanion {};
struct OleAmbientDispatch : OleCompanion {};

struct OleClientSite {
    void** methods;  // 9 IOleClientSite methods
    LONG refCount;
    InstanceRecord* inst;
    int entry;
    IStorage* storage;
    OleAdviseSink* adviseSink;
    DWORD adviseConnection;
    OleInPlaceSite* inPlaceSite;  // OLE controls only, else null
    OleInPlaceFrame* inPlaceFrame;
    OleControlSite* controlSite;
    void* activeObject;  // given by SetActiveObject; no reference is taken
    OleAmbientDispatch* ambientDispatch;
};

constexpr int OLE_TYPE_NONE = 0;
constexpr int OLE_TYPE_EMBEDDED = 1;
constexpr int OLE_TYPE_LINKED = 2;
constexpr int OLE_TYPE_TEMP_DRAW = 3;
constexpr int OLE_TYPE_PENDING = 4;
constexpr int OLE_TYPE_CONTROL = 5;

// FontEntry::flags of objects.
constexpr uint32_t OLE_FLAG_ACTIVATION_FAILED = 0x2;
constexpr uint32_t OLE_FLAG_IN_PLACE_ACTIVE = 0x4;
constexpr uint32_t OLE_FLAG_DRAWN_BY_SERVER = 0x8;

// Class names and host names are read into buffers of this many characters.
constexpr int OLE_NAME_MAX = 300;

// The records of 8.109; null when an allocation fails (nothing is left allocated).
OleClientSite* CreateOleClientSite(InstanceRecord* rec, int entry, IStorage* storage);
OleAdviseSink* CreateOleAdviseSink(InstanceRecord* rec, int entry, IStorage* storage, OleClientSite* site);
OleInPlaceSite* CreateOleInPlaceSite(InstanceRecord* rec, int entry, OleClientSite* site);
OleInPlaceFrame* CreateOleInPlaceFrame(InstanceRecord* rec, int entry, OleClientSite* site);
OleControlSite* CreateOleControlSite(InstanceRecord* rec, int entry, OleClientSite* site);
OleAmbientDispatch* CreateOleAmbientDispatch(InstanceRecord* rec, int entry, OleClientSite* site);
// Releases the companions, then the site, each until it is freed.
void ReleaseOleSiteRecords(OleClientSite* site);
// The site's IOleClientSite view.
inline IOleClientSite* AsClientSite(OleClientSite* site) { return reinterpret_cast<IOleClientSite*>(site); }
inline IAdviseSink* AsAdviseSink(OleAdviseSink* sink) { return reinterpret_cast<IAdviseSink*>(sink); }

// The object storage and the site of a new entry; 0 with its message (the entry is then unused).
int CreateObjectStorage(InstanceRecord* rec, int entry, OleClientSite** site, IStorage** storage, FORMATETC* format);
int VyrOlePostCreate(InstanceRecord* rec, int entry);
int VyrOleFromClipboard(InstanceRecord* rec, UINT format, int link);
// The link source on the clipboard: each string cut to its buffer (size with the NUL), "" when unterminated.
int GetOleClipItem(InstanceRecord* rec, char* className, int classSize, char* document, int documentSize, char* item,
                   int itemSize);
int VyrCreateTempOle(InstanceRecord* rec, int entry);
int ShowOleError(InstanceRecord* rec, HRESULT result);
// text converted with the ANSI code page into buffer (count characters with the NUL); "" when it does not fit.
wchar_t* AnsiToWide(const char* text, wchar_t* buffer, int count);
// The class id registered for a class name; false when there is none.
bool ClassIdOf(const char* className, CLSID* classId);
// The presentation format asked for everywhere.
FORMATETC PresentationFormat();
// The object's metafile presentation from its data object made the entry's picture; 0 without one.
int TakePresentation(InstanceRecord* rec, int entry, IDataObject* data, const char* routine);
// Frees an entry made for an object that could not be created.
void FreeObjectEntry(InstanceRecord* rec, int entry, OleClientSite* site);

// The dialogs' procedures (value: paste special gets the six availability bytes).
INT_PTR CALLBACK PasteSpecialParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK InsertObjectParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Stores a 16-bit VT_BOOL value: VARIANT_TRUE for any value but 0.
int SetVariantBool(VARIANT* variant, int value);

// The OLE 1 stream callbacks.
DWORD CALLBACK VyrOleGet(void* stream, void* buffer, DWORD count);
DWORD CALLBACK VyrOlePut(void* stream, const void* buffer, DWORD count);
