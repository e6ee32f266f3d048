/*
 * Moves objects between the OLE 1 streams kept in a document and the live OLE objects behind its
 * font entries. On loading, VyrOleLoad checks the entry's stream, gives the entry a storage and a
 * client site, converts the stream into the storage, loads the object from it and connects it with
 * VyrOlePostCreate. On saving, GetOleStorageData measures the stream with VyrOleQuerySize and then
 * writes it into a block of that size. Both directions pass through VyrOleGet and VyrOlePut, which
 * work on the oleStream fields of the instance record, so a record can serve one stream at a time
 * and the fields must be set before a conversion starts. Entries are looked up again after calls
 * into OLE instead of being held across them.
 */
#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "format/char_widths.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "objects/objects.h"
#include "objects/ole/ole1_stream.h"
#include "objects/ole/ole_internal.h"

// Objects of the document: their storages, their OLE 1 streams and their
// lifetime.

namespace {

// The OLE 1 stream is the record's oleStream word followed by its owner: the
// conversions get &oleStream and the callbacks find the record in the next word.
static_assert(offsetof(OleState, oleStreamOwner) == offsetof(OleState, oleStream) + sizeof(void*),
              "the stream's owner follows the stream");
static_assert(offsetof(OleState, oleStreamPut) == offsetof(OleState, oleStreamGet) + sizeof(void*),
              "the stream's table is Get, then Put");

// OLE hands the callbacks the same pointer that StreamOf gave to the conversion, so index 1 is the
// oleStreamOwner word behind oleStream.
InstanceRecord* StreamOwner(void* stream) {
    return stream ? static_cast<InstanceRecord*>(static_cast<void**>(stream)[1]) : nullptr;
}

// The conversion that gets this reads or writes at oleStreamPtr from oleStreamPos on; the caller
// sets those fields and oleStreamSize first.
LPOLESTREAM StreamOf(InstanceRecord* rec) { return reinterpret_cast<LPOLESTREAM>(&rec->oleStream); }

// The code is printed in hexadecimal: E_FAIL from VyrOleQuerySize gives "Code: 80004005
// (VyrOleQuerySize)".
void ReportCode(InstanceRecord* rec, int message, HRESULT hr, const char* routine) {
    char detail[80];
    if (routine)
        snprintf(detail, sizeof detail, "Code: %lx (%s)", static_cast<unsigned long>(hr), routine);
    else
        snprintf(detail, sizeof detail, "Code: %lx", static_cast<unsigned long>(hr));
    ReportError(rec, message, detail);
}

OleClientSite* SiteOf(const FontEntry* e) { return e ? static_cast<OleClientSite*>(e->oleSite) : nullptr; }

// The bytes of a stream a document stated: never more than its block holds.
int HeldSize(const FontEntry& e) {
    // A stated size of 500 in a block of 320 gives 320. GlobalSize may also exceed what was asked
    // for, so 500 stated in a block of 512 stays 500. No block, or a size of 0 or less, gives 0.
    if (!e.hOleData || e.oleDataSize <= 0) return 0;
    return int(std::min<SIZE_T>(SIZE_T(e.oleDataSize), GlobalSize(e.hOleData)));
}

// Native data that is a compound file is opened as a storage of its own and
// copied whole into the object's storage, class and streams included.
HRESULT CopyCompoundFile(const uint8_t* bytes, size_t size, IStorage* target) {
    ILockBytes* lockBytes = nullptr;
    // TRUE makes the memory belong to lockBytes, so the Release below frees it and no handle has
    // to be kept.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
    if (FAILED(hr)) return hr;
    ULONG written = 0;
    ULARGE_INTEGER at{};
    hr = lockBytes->WriteAt(at, bytes, ULONG(size), &written);
    // A short write can come with a success code; opening a cut compound file is avoided by
    // turning it into a failure here.
    if (SUCCEEDED(hr) && written != size) hr = E_OUTOFMEMORY;
    IStorage* source = nullptr;
    if (SUCCEEDED(hr))
        hr = StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &source);
    if (SUCCEEDED(hr)) {
        hr = source->CopyTo(0, nullptr, nullptr, target);
        source->Release();
    }
    lockBytes->Release();
    // CreateObjectStorage opens the target as transacted, so the copied elements reach its parent
    // storage only with this commit.
    if (SUCCEEDED(hr)) hr = target->Commit(STGC_DEFAULT);
    return hr;
}

// Puts the checked stream at oleStreamPtr (oleStreamSize bytes) into the
// object's storage; the message of the failure is reported here.
int StreamIntoStorage(InstanceRecord* rec, IStorage* storage, const char* routine) {
    // The caller has already locked the stream and set oleStreamPtr and oleStreamSize. A negative
    // size is checked as 0 bytes.
    const auto* bytes = static_cast<const uint8_t*>(rec->oleStreamPtr);
    Ole1Layout layout;
    Ole1Check check = CheckOle1Stream(bytes, size_t(std::max(rec->oleStreamSize, 0)), &layout);
    if (check == Ole1Check::BadClassName) return ReportError(rec, MSG_OLE_CLASS_NOT_FOUND, routine);
    if (check != Ole1Check::Ok) return ReportError(rec, MSG_OLE_CONVERSION_ERROR, routine);
    CLSID classId{};
    // An unregistered class is let through for a compound file because the copy brings its own
    // class id. LoadFromStorage still looks for a registered name for that id afterwards.
    const bool known = ClassIdOf(layout.className, &classId);
    const bool compound =
        layout.formatId == OLE1_FORMAT_EMBEDDED && IsCompoundFile(bytes + layout.nativeOffset, layout.nativeSize);
    // A class this machine does not know can make no object.
    if (!known && !compound) return ReportError(rec, MSG_OLE_CLASS_NOT_FOUND, routine);
    // A linked stream is not compound, so the test above has made sure that classId was found. The
    // class and an empty user type are written before the conversion fills in the rest.
    if (layout.formatId == OLE1_FORMAT_LINKED) {
        if (FAILED(WriteClassStg(storage, classId))) return ReportError(rec, MSG_OLE_CLASS_ID_ERROR, routine);
        if (FAILED(WriteFmtUserTypeStg(storage, 0, const_cast<LPOLESTR>(L""))))
            return ReportError(rec, MSG_OLE_USER_TYPE_ERROR, routine);
    }
    // The copied storage already has its class, so this path skips both the conversion and the
    // class id written after it.
    if (compound) {
        if (FAILED(CopyCompoundFile(bytes + layout.nativeOffset, layout.nativeSize, storage)))
            return ReportError(rec, MSG_OLE_CONVERSION_ERROR, routine);
        return 1;
    }
    // The conversion pulls its bytes through VyrOleGet, which goes on from oleStreamPos; without
    // the reset it would start wherever the last use stopped.
    rec->oleStreamPos = 0;
    if (FAILED(OleConvertOLESTREAMToIStorage(StreamOf(rec), storage, nullptr)))
        return ReportError(rec, MSG_OLE_CONVERSION_ERROR, routine);
    // The conversion names no class: the stream's class name does.
    if (layout.formatId == OLE1_FORMAT_EMBEDDED) {
        if (FAILED(WriteClassStg(storage, classId))) return ReportError(rec, MSG_OLE_CLASS_ID_ERROR, routine);
    }
    storage->Commit(STGC_DEFAULT);
    return 1;
}

// Loads the object of a storage made ready for it and takes it into the entry.
int LoadFromStorage(InstanceRecord* rec, int entry, OleClientSite* site, IStorage* storage, const char* routine) {
    // A class without its registered name could be neither run nor written back
    // as an OLE 1 stream: OLE would make a blank object of it.
    CLSID classId{};
    // The name itself is not used. Asking for it shows whether the class has one, and the string
    // that OLE allocated is given back at once.
    LPOLESTR progId = nullptr;
    if (FAILED(ReadClassStg(storage, &classId)) || FAILED(ProgIDFromCLSID(classId, &progId)) || !progId)
        return ReportError(rec, MSG_OLE_CLASS_NOT_FOUND, routine);
    CoTaskMemFree(progId);
    IOleObject* object = nullptr;
    HRESULT hr = OleLoad(storage, IID_IOleObject, AsClientSite(site), reinterpret_cast<void**>(&object));
    if (FAILED(hr) || !object) {
        if (object) object->Release();
        return ReportError(rec, MSG_OLE_LOAD_ERROR, routine);
    }
    FontEntry* e = FontAt(rec, entry);
    // The entry takes over the reference from OleLoad; DropObject, FreeObjectEntry and
    // DeleteOleObject are the places here that release it. On failure the entry is left as it was
    // and the caller cleans up.
    e->oleObject = object;
    return 1;
}

// Lets go of what a failed load made, leaving the entry a picture.
void DropObject(InstanceRecord* rec, int entry) {
    FontEntry* e = FontAt(rec, entry);
    if (!e) return;
    if (auto* object = static_cast<IOleObject*>(e->oleObject)) {
        // The site is taken away before Close, so that closing does not call back into records
        // about to be released, and nothing of the half-made object is saved.
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
        object->Release();
        e = FontAt(rec, entry);
        e->oleObject = nullptr;
    }
    OleClientSite* site = SiteOf(e);
    // The entry forgets the site before the records are freed, so it does not point at freed
    // memory while ReleaseOleSiteRecords runs.
    e->oleSite = nullptr;
    ReleaseOleSiteRecords(site);
}

void EndStreamUse(InstanceRecord* rec) {
    // This unlocks the block but does not free it: VyrOleLoad frees the stream itself after
    // success and leaves it with the entry after a failed load. Size and position keep their old
    // values, so the next user has to set them.
    if (rec->oleStreamMem && rec->oleStreamPtr) GlobalUnlock(rec->oleStreamMem);
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
}

}  // namespace

// Reads all of count or nothing; returning 0 tells the conversion that the read failed. With a
// size of 100 and a position of 90, a count of 10 is copied and leaves the position at 100, while
// 11 is refused.
DWORD CALLBACK VyrOleGet(void* stream, void* buffer, DWORD count) {
    InstanceRecord* rec = StreamOwner(stream);
    if (!rec) return 0;
    const DWORD pos = DWORD(std::max(rec->oleStreamPos, 0));
    const DWORD size = DWORD(std::max(rec->oleStreamSize, 0));
    // Compared with what is left: a count read out of a document may be near 4 GB.
    if (!buffer || !rec->oleStreamPtr || pos > size || count > size - pos) {
        ReportError(rec, MSG_OBJECT_SIZE_ERROR, "VyrOleGet");
        return 0;
    }
    memcpy(buffer, static_cast<const uint8_t*>(rec->oleStreamPtr) + pos, count);
    rec->oleStreamPos = int(pos + count);
    return count;
}

// Works in two ways, chosen by oleStreamPtr. With a block it writes within oleStreamSize; with
// null it copies nothing and just lets oleStreamSize grow, which is how VyrOleQuerySize measures a
// stream. Writes of 4, 4 and 7 bytes then leave a size of 15.
DWORD CALLBACK VyrOlePut(void* stream, const void* buffer, DWORD count) {
    InstanceRecord* rec = StreamOwner(stream);
    if (!rec) return 0;
    const DWORD pos = DWORD(std::max(rec->oleStreamPos, 0));
    if (rec->oleStreamPtr) {
        const DWORD size = DWORD(std::max(rec->oleStreamSize, 0));
        if (!buffer || pos > size || count > size - pos) {
            ReportError(rec, MSG_OBJECT_SIZE_ERROR, "VyrOlePut");
            return 0;
        }
        memcpy(static_cast<uint8_t*>(rec->oleStreamPtr) + pos, buffer, count);
    } else {
        // Position and size are kept as int, so the sum has to stay within INT_MAX; the
        // subtraction cannot wrap because pos came from an int.
        if (count > DWORD(INT_MAX) - pos) {
            ReportError(rec, MSG_OBJECT_SIZE_ERROR, "VyrOlePut");
            return 0;
        }
        rec->oleStreamSize = int(pos + count);
    }
    rec->oleStreamPos = int(pos + count);
    return count;
}

// Four known results get their own message text, cut to 63 characters; others are shown as a
// hexadecimal code. The return value is 1 whatever was shown, so it says nothing about success.
int ShowOleError(InstanceRecord* rec, HRESULT result) {
    int message = 0;
    switch (result) {
        case REGDB_E_CLASSNOTREG:
            message = MSG_CLASS_NOT_REGISTERED;
            break;
        case STG_E_SHAREREQUIRED:
            message = MSG_SHARE_REQUIRED;
            break;
        case STG_E_TOOMANYOPENFILES:
            message = MSG_NO_FILE_HANDLES;
            break;
        case STG_E_ACCESSDENIED:
            message = MSG_FILE_ACCESS_ERROR;
            break;
        default:
            break;
    }
    char text[64];
    if (message)
        snprintf(text, sizeof text, "%s", MessageText(message));
    else
        snprintf(text, sizeof text, "Error Code: %lx", static_cast<unsigned long>(result));
    // Shown whatever the flags say, as the fatal boxes are.
    MessageBoxA(nullptr, text, "OLE Error", MB_OK);
    return 1;
}

wchar_t* AnsiToWide(const char* text, wchar_t* buffer, int count) {
    if (!buffer || count <= 0) return buffer;
    buffer[0] = 0;
    if (!text) return buffer;
    // The length of -1 makes the NUL part of the conversion. With a count of 4 "abc" fits, while
    // "abcd" fails and gives "", since a failed call may leave part of the text without an end.
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer, count) == 0) buffer[0] = 0;
    buffer[count - 1] = 0;
    return buffer;
}

bool ClassIdOf(const char* className, CLSID* classId) {
    if (!className || !*className) return false;
    wchar_t wide[OLE_NAME_MAX + 1];
    // A name of more than 300 characters becomes "" here, so a shortened name that might belong to
    // another class is not looked up.
    AnsiToWide(className, wide, OLE_NAME_MAX + 1);
    return SUCCEEDED(CLSIDFromProgID(wide, classId));
}

FORMATETC PresentationFormat() {
    FORMATETC f;
    // Format and medium belong together: CF_METAFILEPICT is delivered as a TYMED_MFPICT handle,
    // and TakePresentation accepts no other medium.
    f.cfFormat = CF_METAFILEPICT;
    f.ptd = nullptr;
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = TYMED_MFPICT;
    return f;
}

int CreateObjectStorage(InstanceRecord* rec, int entry, OleClientSite** siteOut, IStorage** storageOut,
                        FORMATETC* format) {
    // The outputs are cleared before anything can fail, so a caller does not see an old pointer
    // after a return of 0.
    if (siteOut) *siteOut = nullptr;
    if (storageOut) *storageOut = nullptr;
    FontEntry* e = FontAt(rec, entry);
    auto* root = static_cast<IStorage*>(rec->oleRootStorage);
    if (!e) return 0;
    char name[48];
    // The serial goes up with each call, so an entry number used again still gets a new name:
    // entry 3 with serial 12 is "VyrObj3Id12". CreateStorage is not given STGM_CREATE and would
    // fail on a name already there.
    snprintf(name, sizeof name, "VyrObj%dId%d", entry, ++gOleObjectSerial);
    wchar_t wide[48];
    AnsiToWide(name, wide, 48);
    IStorage* storage = nullptr;
    HRESULT hr =
        root ? root->CreateStorage(wide, STGM_TRANSACTED | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &storage)
             : E_UNEXPECTED;
    if (FAILED(hr) || !storage) {
        // This suits an entry just allocated. For an entry that the document already uses, the
        // caller saves inUse and puts it back, as VyrOleLoad and VyrCreateTempOle do.
        e->inUse = 0;
        char detail[32];
        snprintf(detail, sizeof detail, "Code: %lx", static_cast<unsigned long>(hr));
        return ReportError(rec, MSG_OLE_STORAGE_CREATE_ERROR, detail);
    }
    OleClientSite* site = CreateOleClientSite(rec, entry, storage);
    if (!site) {
        // The storage is closed before its element is removed from the root, so a failed call
        // leaves no empty storage behind.
        storage->Release();
        root->DestroyElement(wide);
        FontAt(rec, entry)->inUse = 0;
        return ReportError(rec, MSG_CLIENT_SITE_ERROR, "CreateObjectStorage");
    }
    e = FontAt(rec, entry);
    e->oleSite = site;
    if (format) *format = PresentationFormat();
    if (siteOut) *siteOut = site;
    // The site holds its own reference; the caller's is the one made here.
    if (storageOut)
        *storageOut = storage;
    else
        storage->Release();
    return 1;
}

// Connects a created or loaded object to its container: site, host names, notifications, then a
// first save. The entry must already have both oleObject and oleSite. On failure nothing is undone
// here; the callers drop or free the entry.
int VyrOlePostCreate(InstanceRecord* rec, int entry) {
    FontEntry* e = FontAt(rec, entry);
    auto* object = e ? static_cast<IOleObject*>(e->oleObject) : nullptr;
    OleClientSite* site = SiteOf(e);
    if (!object || !site) return 0;
    object->SetClientSite(AsClientSite(site));
    char objectName[sizeof rec->fileName + 24];
    // With the file name "a.doc" entry 3 is called "a.doc, obj#3", and without one "VyrObject#3".
    // The 24 extra bytes hold the longest int and the fixed text.
    if (rec->fileName[0])
        snprintf(objectName, sizeof objectName, "%s, obj#%d", rec->fileName, entry);
    else
        snprintf(objectName, sizeof objectName, "VyrObject#%d", entry);
    wchar_t container[sizeof rec->fileName + 1], name[sizeof objectName + 1];
    AnsiToWide(rec->fileName, container, int(sizeof rec->fileName + 1));
    AnsiToWide(objectName, name, int(sizeof objectName + 1));
    object->SetHostNames(container, name);
    // The connection number is stored in the site because DeleteOleObject needs it for Unadvise.
    if (site->adviseSink) object->Advise(AsAdviseSink(site->adviseSink), &site->adviseConnection);
    IViewObject* view = nullptr;
    if (FAILED(object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))) || !view)
        return ReportError(rec, MSG_VIEW_OBJECT_ERROR, "VyrOlePostCreate");
    // Advise reports events of the object as a whole, such as a save or close; changes of its
    // content view are a separate subscription made through IViewObject.
    HRESULT hr = view->SetAdvise(DVASPECT_CONTENT, 0, AsAdviseSink(site->adviseSink));
    view->Release();
    if (FAILED(hr)) return ReportError(rec, MSG_DATA_ADVISE_ERROR, "VyrOlePostCreate");
    // Tells OLE that the object is embedded in a container, so that references are counted
    // properly when links to it exist.
    OleSetContainedObject(object, TRUE);
    AsClientSite(site)->SaveObject();
    return 1;
}

int TakePresentation(InstanceRecord* rec, int entry, IDataObject* data, const char* routine) {
    FORMATETC format = PresentationFormat();
    STGMEDIUM medium{};
    if (!data || FAILED(data->GetData(&format, &medium))) return ReportError(rec, MSG_PRESENTATION_DATA_ERROR, routine);
    int ok = 0;
    // The medium is tested again because the union member hMetaFilePict has a meaning only under
    // TYMED_MFPICT. A result of 0 or more from MetafilePictToPict counts as success.
    if (medium.tymed == TYMED_MFPICT && medium.hMetaFilePict)
        ok = MetafilePictToPict(rec, medium.hMetaFilePict, entry) >= 0;
    // Released after the conversion whether it worked or not, since the caller of GetData owns the
    // medium.
    ReleaseStgMedium(&medium);
    return ok ? 1 : ReportError(rec, MSG_PRESENTATION_DATA_ERROR, routine);
}

// Undoes a creation in any state: with or without an object, and with a site passed in or found in
// the entry. Unlike DropObject, it gives up the entry as well.
void FreeObjectEntry(InstanceRecord* rec, int entry, OleClientSite* site) {
    FontEntry* e = FontAt(rec, entry);
    if (!e) return;
    if (auto* object = static_cast<IOleObject*>(e->oleObject)) {
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_NOSAVE);
        object->Release();
        e = FontAt(rec, entry);
        e->oleObject = nullptr;
    }
    if (!site) site = SiteOf(e);
    e->oleSite = nullptr;
    ReleaseOleSiteRecords(site);
    e = FontAt(rec, entry);
    e->oleType = 0;
    // An entry still marked in use goes through ReleaseFontEntry. One that is not has its metafile
    // deleted here and is then set back by InitFontEntry.
    if (e->inUse) {
        ReleaseFontEntry(rec, entry);
    } else {
        if (e->hMeta) DeleteMetaFile(e->hMeta);
        InitFontEntry(rec, entry);
    }
}

// Takes the object and its site away from the entry but leaves the entry itself to the caller. An
// id without an entry counts as done and returns 1.
int DeleteOleObject(InstanceRecord* rec, int id) {
    FontEntry* e = FontAt(rec, id);
    if (!e) return 1;
    // In-place activity is ended while the object and site still exist; the entry is fetched again
    // afterwards.
    if (id > 0 && (e->flags & OLE_FLAG_IN_PLACE_ACTIVE)) DeactivateInPlaceObjects(rec, id);
    e = FontAt(rec, id);
    OleClientSite* site = SiteOf(e);
    if (auto* object = static_cast<IOleObject*>(e->oleObject)) {
        IViewObject* view = nullptr;
        if (SUCCEEDED(object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))) && view) {
            // The view holds a reference to the advise sink; a null sink ends that before the
            // site's records are released.
            view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
            view->Release();
        }
        if (site && site->adviseConnection) object->Unadvise(site->adviseConnection);
        object->SetClientSite(nullptr);
        object->Close(OLECLOSE_SAVEIFDIRTY);
        object->Release();
        e = FontAt(rec, id);
        e->oleObject = nullptr;
    }
    site = SiteOf(e);
    e->oleSite = nullptr;
    ReleaseOleSiteRecords(site);
    return 1;
}

// Gives the number of bytes the entry's OLE 1 stream takes, by running the conversion once without
// a buffer. For an entry without a live object it gives the size of the stream held from the
// document.
int VyrOleQuerySize(InstanceRecord* rec, int id, int* size) {
    NoteCall(__func__);
    if (size) *size = 0;
    FontEntry* e = rec ? FontAt(rec, id) : nullptr;
    if (!e) return 0;
    OleClientSite* site = SiteOf(e);
    if (!e->oleObject || !site || !site->storage) {
        // A stream whose object could not be made goes out as it came in.
        const int held = HeldSize(*e);
        if (size) *size = held;
        if (held > 0) return 1;
        ReportError(rec, MSG_OLE_CONVERSION_ERROR, "VyrOleQuerySize");
        return 0;
    }
    if (e->oleType == OLE_TYPE_CONTROL) AsClientSite(site)->SaveObject();
    // The caller's stream is set aside for the count and comes back on every path.
    HGLOBAL keptMem = rec->oleStreamMem;
    void* keptPtr = rec->oleStreamPtr;
    const int keptPos = rec->oleStreamPos, keptSize = rec->oleStreamSize;
    // A null oleStreamPtr switches VyrOlePut to counting, and both numbers start at 0 so that the
    // count covers this stream alone.
    rec->oleStreamMem = nullptr;
    rec->oleStreamPtr = nullptr;
    rec->oleStreamSize = 0;
    rec->oleStreamPos = 0;
    HRESULT hr = OleConvertIStorageToOLESTREAM(site->storage, StreamOf(rec));
    // The count is taken before the kept fields are put back, since restoring oleStreamSize
    // overwrites it.
    const int counted = rec->oleStreamSize;
    rec->oleStreamMem = keptMem;
    rec->oleStreamPtr = keptPtr;
    rec->oleStreamPos = keptPos;
    rec->oleStreamSize = keptSize;
    if (FAILED(hr)) {
        ShowOleError(rec, hr);
        ReportCode(rec, MSG_OLE_CONVERSION_ERROR, hr, "VyrOleQuerySize");
        return 0;
    }
    if (size) *size = counted;
    return 1;
}

// Leaves the entry's stream in oleStreamMem, still locked at oleStreamPtr, with its length in
// oleStreamSize. After a return of 1 the caller has to unlock and free that block; after 0 nothing
// is left allocated.
int GetOleStorageData(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    if (!rec || (rec->flags & FLAG_NO_OLE)) return 0;
    int size = 0;
    if (!VyrOleQuerySize(rec, id, &size)) return 0;
    if (size <= 0) return ReportError(rec, MSG_OLE_SIZE_ERROR, "GetOleStorageData");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size));
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block) GlobalFree(block);
        return ReportError(rec, MSG_OUT_OF_MEMORY, "GetOleStorageData");
    }
    // From here on oleStreamPtr is not null, so the second run of the conversion writes into the
    // block, and VyrOlePut refuses a byte beyond the measured size.
    rec->oleStreamMem = block;
    rec->oleStreamPtr = bytes;
    rec->oleStreamSize = size;
    rec->oleStreamPos = 0;
    FontEntry* e = FontAt(rec, id);
    OleClientSite* site = SiteOf(e);
    bool ok;
    // The same test as in VyrOleQuerySize, so on this path size came from HeldSize and is no more
    // than the held block contains.
    if (!e->oleObject || !site || !site->storage) {
        const void* held = GlobalLock(e->hOleData);
        ok = held != nullptr;
        if (ok) memcpy(bytes, held, SIZE_T(size));
        if (held) GlobalUnlock(e->hOleData);
    } else {
        // The position must end exactly at the measured size: a shorter second run would leave
        // uninitialized bytes at the end of the block.
        ok = SUCCEEDED(OleConvertIStorageToOLESTREAM(site->storage, StreamOf(rec))) && rec->oleStreamPos == size;
    }
    if (!ok) {
        GlobalUnlock(block);
        GlobalFree(block);
        rec->oleStreamMem = nullptr;
        rec->oleStreamPtr = nullptr;
        return ReportError(rec, MSG_OLE_STORAGE_DATA_ERROR, "GetOleStorageData");
    }
    return 1;
}

namespace {
OleLoadSeam gOleLoadSeam;  // tests only; set while no control reads
}

// Returns the former function so that the caller can put it back. VyrOleLoad calls a set function
// before any of its own checks.
OleLoadSeam SetOleLoadSeam(OleLoadSeam seam) {
    OleLoadSeam old = gOleLoadSeam;
    gOleLoadSeam = seam;
    return old;
}

// A stream that cannot be made an object stays with its entry, which is shown
// as the picture it came with; a save writes the stream back unchanged.
int VyrOleLoad(InstanceRecord* rec, int id) {
    NoteCall(__func__);
    if (gOleLoadSeam) return gOleLoadSeam(rec, id);
    FontEntry* e = rec ? FontAt(rec, id) : nullptr;
    // A control that did not start OLE keeps the stream as under FLAG_NO_OLE.
    if (!e || (rec->flags & FLAG_NO_OLE) || !rec->oleStarted) return 1;
    // Having nothing to load, or an object already there, returns 0 without a message; the returns
    // of 1 above mean that the stream is meant to stay as it is.
    if (!e->hOleData || e->oleObject) return 0;
    const int size = HeldSize(*e);
    void* bytes = GlobalLock(e->hOleData);
    if (!bytes) return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrOleLoad");
    // Kept across the load and put back after it, so that the picture shows at the size the
    // document gave it.
    const int pictHeight = e->pictHeight, pictWidth = e->pictWidth;
    const int inUse = e->inUse;
    const int oleType = e->oleType;
    HGLOBAL stream = e->hOleData;
    rec->oleStreamMem = stream;
    rec->oleStreamPtr = bytes;
    rec->oleStreamSize = size;
    rec->oleStreamPos = 0;
    // hOleData is unlocked but left in the entry, so VyrOleQuerySize and GetOleStorageData can
    // still deliver the original bytes. DropObject must run first, as it may find an object, a
    // site, both or neither.
    auto fail = [&]() {
        DropObject(rec, id);
        FontEntry* f = FontAt(rec, id);
        // The entry is the document's: it stays in use whatever the storage did.
        f->inUse = inUse;
        f->oleType = oleType;
        EndStreamUse(rec);
        return 0;
    };
    Ole1Layout layout;
    Ole1Check check = CheckOle1Stream(static_cast<const uint8_t*>(bytes), size_t(size), &layout);
    // Unlike fail, this path gives the stream up, and it returns before any storage or site
    // exists. EndStreamUse unlocks the block, so it comes before GlobalFree.
    if (check != Ole1Check::Ok) {
        // A stream that does not hold what it states is no object: the entry is its picture alone.
        ReportError(rec, check == Ole1Check::BadClassName ? MSG_OLE_CLASS_NOT_FOUND : MSG_OLE_CONVERSION_ERROR,
                    "VyrOleLoad");
        EndStreamUse(rec);
        GlobalFree(stream);
        e = FontAt(rec, id);
        e->hOleData = nullptr;
        e->oleDataSize = 0;
        e->oleType = OLE_TYPE_NONE;
        return 0;
    }
    OleClientSite* site = nullptr;
    IStorage* storage = nullptr;
    if (!CreateObjectStorage(rec, id, &site, &storage, nullptr)) return fail();
    const bool loaded =
        StreamIntoStorage(rec, storage, "VyrOleLoad") && LoadFromStorage(rec, id, site, storage, "VyrOleLoad");
    storage->Release();
    if (!loaded || !VyrOlePostCreate(rec, id)) return fail();
    EndStreamUse(rec);
    // The stream is freed only now that the object is loaded and connected, because every failure
    // above still needs it.
    GlobalFree(stream);
    e = FontAt(rec, id);
    e->hOleData = nullptr;
    // The result is not looked at: a link whose source cannot be reached still counts as loaded.
    if (e->oleType == OLE_TYPE_LINKED) static_cast<IOleObject*>(e->oleObject)->Update();
    e = FontAt(rec, id);
    e->pictHeight = pictHeight;
    e->pictWidth = pictWidth;
    // MulDiv turns 72nds of an inch into device pixels: a height of 36 with a resY of 96 gives 48.
    SetPictCharMetrics(rec, id, MulDiv(pictHeight, rec->resY, 72), MulDiv(pictWidth, rec->resX, 72), 0);
    ScaleFontToPrinter(rec, id);
    return 1;
}

// The OLE 1 stream of a drawing object made from a metafile picture: the
// native data and the presentation both hold the metafile's bits.
int VyrCreateTempOle(InstanceRecord* rec, int id) {
    FontEntry* e = PictureAt(rec, id);
    if (!e || e->oleObject || e->oleSite) return 0;
    CLSID classId{};
    // Asked before the picture is touched, because the conversion of a DIB below cannot be taken
    // back.
    if (!ClassIdOf("MSDraw", &classId)) return 0;
    if (e->pictKind == PICT_DIB) {
        // A copy of the entry's handles. After the conversion, the image, info and palette are
        // freed only if the entry no longer holds the same handle.
        FontEntry original = *e;
        if (!ConvertDibToMetafile(rec, id)) return 0;
        // The converted entry replaces the original: the DIB's own resources go.
        if (original.hBitmap) DeleteObject(original.hBitmap);
        if (original.hImage && original.hImage != FontAt(rec, id)->hImage) GlobalFree(original.hImage);
        if (original.hInfo && original.hInfo != FontAt(rec, id)->hInfo) GlobalFree(original.hInfo);
        if (original.hPalette && original.hPalette != FontAt(rec, id)->hPalette) DeleteObject(original.hPalette);
        e = FontAt(rec, id);
    }
    if ((e->pictKind != PICT_METAFILE && e->pictKind != PICT_METAFILE_ISO) || !e->hMeta) return 0;
    const UINT m = GetMetaFileBitsEx(e->hMeta, 0, nullptr);
    std::vector<uint8_t> bits(m);
    // The limit keeps 74 + 2 * m within an int, as oleStreamSize needs. The second call must
    // deliver as many bytes as the first one announced.
    if (m == 0 || m > 0x7FFFFF00u / 2 - 74 || GetMetaFileBitsEx(e->hMeta, m, bits.data()) != m)
        return ReportError(rec, MSG_METAFILE_ACCESS_ERROR, "VyrCreateTempOle");
    // The unzoomed screen: a drawing saved at 200 % keeps its size.
    const int resX = rec->screenResX > 0 ? rec->screenResX : 96;
    const int resY = rec->screenResY > 0 ? rec->screenResY : 96;
    const int widthPix = e->origWidth > 0 ? e->origWidth : 1, heightPix = e->origHeight > 0 ? e->origHeight : 1;
    // Worked from left to right in 64 bits: 192 pixels at 96 per inch give 144, then 360000, then
    // 5000.
    const uint16_t xExt = uint16_t(int64_t(widthPix) * 72 / resX * 2500 / 72);
    const uint16_t yExt = uint16_t(int64_t(heightPix) * 72 / resY * 2500 / 72);
    // 74 is the fixed part: 31 bytes of header and 6 of mapping data before the first copy of the
    // bits, and 37 of header before the second. A field added below must be added here too, since
    // the put helpers check no bounds.
    const size_t total = 74 + 2 * size_t(m);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, total);
    auto* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    if (!p) {
        if (block) GlobalFree(block);
        return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrCreateTempOle");
    }
    size_t at = 0;
    // Writes the low byte first, as the stream needs: 7 becomes 07 00 00 00.
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) p[at++] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](uint16_t v) {
        p[at++] = uint8_t(v);
        p[at++] = uint8_t(v >> 8);
    };
    auto putBytes = [&](const void* src, size_t n) {
        memcpy(p + at, src, n);
        at += n;
    };
    put32(OLE1_VERSION);
    put32(OLE1_FORMAT_EMBEDDED);
    // String lengths include the NUL: 7 for the six letters of "MSDraw", and 13 for "METAFILEPICT"
    // further down.
    put32(7);
    putBytes("MSDraw", 7);
    // Two lengths of 0 stand for the empty topic and item names of the object header.
    put32(0);
    put32(0);
    // The native data is the three 16-bit values that follow, 6 bytes, and then the bits.
    put32(m + 6);
    put16(MM_ANISOTROPIC);
    put16(xExt);
    put16(yExt);
    putBytes(bits.data(), m);
    put32(OLE1_VERSION);
    put32(OLE1_FORMAT_PRESENTATION);
    put32(13);
    putBytes("METAFILEPICT", 13);
    put32(xExt);
    put32(yExt);
    put32(m);
    putBytes(bits.data(), m);
    const int inUse = e->inUse;
    OleClientSite* site = nullptr;
    IStorage* storage = nullptr;
    // Each return after the block is filled goes through here. The record's pointers are cleared
    // along with the block, so VyrOleGet cannot read freed memory later.
    auto finish = [&](int result) {
        GlobalUnlock(block);
        GlobalFree(block);
        rec->oleStreamMem = nullptr;
        rec->oleStreamPtr = nullptr;
        return result;
    };
    if (!CreateObjectStorage(rec, id, &site, &storage, nullptr)) {
        // CreateObjectStorage marks the entry unused when it fails, but this one is still a
        // picture of the document.
        FontAt(rec, id)->inUse = inUse;
        return finish(0);
    }
    rec->oleStreamMem = block;
    rec->oleStreamPtr = p;
    rec->oleStreamSize = int(total);
    rec->oleStreamPos = 0;
    HRESULT hr = OleConvertOLESTREAMToIStorage(StreamOf(rec), storage, nullptr);
    if (FAILED(hr)) {
        ReportError(rec, MSG_OLE_CONVERSION_ERROR, "VyrCreateTempOle");
    } else {
        // The conversion leaves the class id null: the drawing's class is known.
        WriteClassStg(storage, classId);
        storage->Commit(STGC_DEFAULT);
        // Set before the object is loaded, and taken back to OLE_TYPE_NONE below if loading or
        // connecting fails.
        FontAt(rec, id)->oleType = OLE_TYPE_TEMP_DRAW;
    }
    const bool loaded = SUCCEEDED(hr) && LoadFromStorage(rec, id, site, storage, "VyrCreateTempOle");
    storage->Release();
    if (!loaded || !VyrOlePostCreate(rec, id)) {
        // The entry goes back to being a plain picture that is in use. A DIB converted above stays
        // a metafile.
        DropObject(rec, id);
        FontEntry* f = FontAt(rec, id);
        f->inUse = inUse;
        f->oleType = OLE_TYPE_NONE;
        return finish(0);
    }
    return finish(1);
}
