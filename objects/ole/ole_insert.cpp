/*
 * Turns a server name or the clipboard's contents into objects of the document, and reads the
 * source strings of a link on the clipboard. InsertOleObject walks the class keys of
 * HKEY_CLASSES_ROOT and hands the position of the chosen key to InsertOleObjectByIndex.
 * VyrOleFromClipboard takes a font slot, gives it a storage and a client site, has OLE create the
 * object there, takes the object's metafile as the slot's picture and then inserts the slot's id.
 * Once the slot has its storage and site, a failure is cleaned up through FreeObjectEntry.
 */
#include <ole2.h>
#include <windows.h>

#include <cstring>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"

// Objects that come from the host by server name, from the clipboard and
// from dropped files.

namespace {

// A bare name matches only the file-name part of a registered path, so that
// "srv.exe" does not also name "...\testsrv.exe".
bool ServerMatches(const char* registered, const char* server, bool isPath) {
    if (isPath) return _stricmp(registered, server) == 0;
    // For "C:\apps\srv.exe" name ends on "srv.exe"; the colon covers a drive without a backslash,
    // as in "C:srv.exe".
    const char* name = registered;
    for (const char* p = registered; *p; ++p)
        if (*p == '\\' || *p == ':') name = p + 1;
    return _stricmp(name, server) == 0;
}

bool ReadServerOf(const char* className, char* out, LONG size) {
    char key[OLE_NAME_MAX + 40];
    // The fixed part is 31 characters, so a class name of 300 with its NUL needs 332 of the 340
    // bytes; a longer key is refused rather than looked up cut short.
    if (snprintf(key, sizeof key, "%s\\protocol\\StdFileEditing\\server", className) >= int(sizeof key)) return false;
    LONG length = size;
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key, out, &length) != ERROR_SUCCESS) return false;
    out[size - 1] = 0;
    return true;
}

bool HasDefaultValue(const char* className) {
    char value[OLE_NAME_MAX + 1];
    LONG length = sizeof value;
    return RegQueryValueA(HKEY_CLASSES_ROOT, className, value, &length) == ERROR_SUCCESS;
}

// Copies the string at *p (at most end) into out, cut to size; "" when it
// has no NUL before end.  *p moves past it.
void TakeClipString(const char** p, const char* end, char* out, int size) {
    const char* start = *p;
    // Once an unterminated string has moved *p to end, later calls find nothing to search and give
    // "" too.
    const char* nul = start < end ? static_cast<const char*>(memchr(start, 0, size_t(end - start))) : nullptr;
    if (out && size > 0) {
        out[0] = 0;
        if (nul) {
            const size_t n = std::min<size_t>(size_t(nul - start), size_t(size - 1));
            memcpy(out, start, n);
            out[n] = 0;
        }
    }
    *p = nul ? nul + 1 : end;
}

}  // namespace

int InsertOleObject(InstanceRecord* rec, const char* server) {
    if (!rec || !server || !*server || (rec->flags & FLAG_NO_OLE)) return 0;
    const bool isPath = strpbrk(server, "\\:") != nullptr;
    bool matched = false;
    char className[OLE_NAME_MAX + 1];
    char value[OLE_NAME_MAX + 1];
    for (DWORD index = 0;; ++index) {
        // RegEnumKeyExA overwrites length with the length of the name it found, so the full size
        // is set again for each key.
        DWORD length = sizeof className;
        LONG r = RegEnumKeyExA(HKEY_CLASSES_ROOT, index, className, &length, nullptr, nullptr, nullptr, nullptr);
        // A key name of more than 300 characters is passed over. The index still moves on, so the
        // position handed to InsertOleObjectByIndex counts the skipped keys too.
        if (r == ERROR_MORE_DATA) continue;
        if (r != ERROR_SUCCESS) return 0;
        if (!ReadServerOf(className, value, sizeof value)) continue;
        if (!matched) matched = ServerMatches(value, server, isPath);
        if (matched && HasDefaultValue(className)) return InsertOleObjectByIndex(rec, int(index));
    }
}

extern "C" int WINAPI VyrInsertOleObject(HWND window, LPCSTR server) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int { return InsertOleObject(GetInstanceRecord(window), server); });
}

int GetOleClipItem(InstanceRecord* rec, char* className, int classSize, char* document, int documentSize, char* item,
                   int itemSize) {
    if (className && classSize > 0) className[0] = 0;
    if (document && documentSize > 0) document[0] = 0;
    if (item && itemSize > 0) item[0] = 0;
    if (!OpenClipboard(rec->hWnd)) return 0;
    // cfObjectLink wins when both formats are there. 0 means neither, and is returned with the
    // three strings empty, just as when the clipboard cannot be opened.
    UINT format = IsClipboardFormatAvailable(rec->cfObjectLink)  ? rec->cfObjectLink
                  : IsClipboardFormatAvailable(rec->cfOwnerLink) ? rec->cfOwnerLink
                                                                 : 0;
    if (format) {
        HANDLE data = GetClipboardData(format);
        const char* bytes = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
        if (!bytes) {
            CloseClipboard();
            ReportError(rec, MSG_OUT_OF_MEMORY, "GetOleClipItem");
            return 0;
        }
        const char* end = bytes + GlobalSize(data);
        const char* p = bytes;
        // The block holds the strings one after another: "Cls\0a.doc\0part1\0" gives "Cls",
        // "a.doc" and "part1". Each call starts where the last one stopped, so the order is fixed,
        // and a null buffer still skips its string.
        TakeClipString(&p, end, className, classSize);
        TakeClipString(&p, end, document, documentSize);
        TakeClipString(&p, end, item, itemSize);
        GlobalUnlock(data);
    }
    CloseClipboard();
    return int(format);
}

int VyrOleFromClipboard(InstanceRecord* rec, UINT format, int link) {
    if (rec->flags & FLAG_NO_OLE) return 1;
    // The insertion joins the deletion of the highlighted block in one undo step.
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        VyrDeleteBlock(rec->hWnd, 1);
        rec->undoGroupId--;
    }
    const int id = AllocFontSlot(rec);
    FontEntry* e = id >= 0 ? FontAt(rec, id) : nullptr;
    if (!e) return 0;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return ReportError(rec, MSG_CLIPBOARD_READ_ERROR, "VyrOleFromClipboard");
    e->inUse = 1;
    e->style = CSTYLE_PICTURE;
    e->pictKind = PICT_METAFILE;
    OleClientSite* site = nullptr;
    IStorage* storage = nullptr;
    FORMATETC presentation;
    // CreateObjectStorage reports its own failure and marks the entry unused, so just the data
    // object is left to release here.
    if (!CreateObjectStorage(rec, id, &site, &storage, &presentation)) {
        data->Release();
        return 0;
    }
    IOleObject* object = nullptr;
    HRESULT hr = link ? OleCreateLinkFromData(data, IID_IOleObject, OLERENDER_FORMAT, &presentation, AsClientSite(site),
                                              storage, reinterpret_cast<void**>(&object))
                      : OleCreateFromData(data, IID_IOleObject, OLERENDER_FORMAT, &presentation, AsClientSite(site),
                                          storage, reinterpret_cast<void**>(&object));
    storage->Release();
    if (FAILED(hr) || !object) {
        if (object) object->Release();
        data->Release();
        FreeObjectEntry(rec, id, site);
        ShowOleError(rec, hr);
        return ReportError(rec, MSG_SERVER_NOT_FOUND, "VyrOleFromClipboard");
    }
    FontAt(rec, id)->oleObject = object;
    // The presentation is asked for after the object is connected to its site. If either step
    // fails, FreeObjectEntry finds both the object and the site through the entry.
    const int ok = VyrOlePostCreate(rec, id) && TakePresentation(rec, id, data, "VyrOleFromClipboard");
    data->Release();
    if (!ok) {
        FreeObjectEntry(rec, id, nullptr);
        return 0;
    }
    FontAt(rec, id)->oleType = link ? OLE_TYPE_LINKED : OLE_TYPE_EMBEDDED;
    InsertObjectId(rec, id, 1);
    return 1;
}
