/*
 * Embeds, pastes, creates and activates OLE objects; with FLAG_NO_OLE set these commands do
 * nothing. Both creating paths take a new picture entry, get a site and storage for it, let OLE
 * make the object, store that in the entry and run VyrOlePostCreate. They part at the end: a
 * dropped file gets its presentation and enters the text at once, while a new object is only told
 * to show itself. The paste command just picks a clipboard format and hands over to the function
 * for it.
 */
#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "format/font_create.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/dialog_runner.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "interchange/interchange.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"
#include "ui/param_dialogs.h"

// The commands of pictures and objects.

int OleIdleHook(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

namespace {

// The format id of the character at the cursor when it is a picture.
int PictureUnderCursor(InstanceRecord* rec) {
    // The cursor may stand past the last character of its line, where there is no format to read.
    if (rec->curCol < 0 || rec->curCol >= LineLength(rec, rec->curLine)) return -1;
    const int id = GetCharFormatId(rec, rec->curLine, rec->curCol);
    return PictureAt(rec, id) ? id : -1;
}

// A new entry that is a metafile picture without its metafile yet.
int NewObjectEntry(InstanceRecord* rec, int oleType) {
    const int id = AllocFontSlot(rec);
    FontEntry* e = id >= 0 ? FontAt(rec, id) : nullptr;
    if (!e) return -1;
    e->inUse = 1;
    e->style = CSTYLE_PICTURE;
    e->pictKind = PICT_METAFILE;
    e->oleType = oleType;
    return id;
}

}  // namespace

// A dropped file that is not text becomes an embedded object at the cursor.
int EmbedDroppedFile(InstanceRecord* rec, const char* name) {
    NoteCall(__func__);
    if (!name || (rec->flags & FLAG_NO_OLE)) return 0;
    const int id = NewObjectEntry(rec, OLE_TYPE_NONE);
    if (id < 0) return 0;
    OleClientSite* site = nullptr;
    IStorage* storage = nullptr;
    FORMATETC format;
    if (!CreateObjectStorage(rec, id, &site, &storage, &format)) return 0;
    wchar_t wide[MAX_PATH];
    AnsiToWide(name, wide, MAX_PATH);
    IOleObject* object = nullptr;
    // The class argument is CLSID_NULL because OLE works out the class from the file itself.
    HRESULT hr = OleCreateFromFile(CLSID_NULL, wide, IID_IOleObject, OLERENDER_FORMAT, &format, AsClientSite(site),
                                   storage, reinterpret_cast<void**>(&object));
    // Drops this function's reference whether creation worked or not; an object that needs the
    // storage holds its own.
    storage->Release();
    if (FAILED(hr) || !object) {
        if (object) object->Release();
        FreeObjectEntry(rec, id, site);
        ShowOleError(rec, hr);
        return ReportError(rec, MSG_SERVER_NOT_FOUND, "VyrInsertDragObject");
    }
    // VyrOlePostCreate is given only the id, so the object has to be in the entry before the call.
    FontAt(rec, id)->oleObject = object;
    if (!VyrOlePostCreate(rec, id)) {
        FreeObjectEntry(rec, id, nullptr);
        return 0;
    }
    IDataObject* data = nullptr;
    if (FAILED(object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))) || !data) {
        FreeObjectEntry(rec, id, nullptr);
        return ReportError(rec, MSG_DATA_OBJECT_ERROR, "VyrInsertDragObject");
    }
    const int shown = TakePresentation(rec, id, data, "VyrInsertDragObject");
    data->Release();
    if (!shown) {
        FreeObjectEntry(rec, id, nullptr);
        return 0;
    }
    // The entry is marked embedded and put into the text last, so a failure in the steps above
    // returns before the insertion.
    FontAt(rec, id)->oleType = OLE_TYPE_EMBEDDED;
    InsertObjectId(rec, id, 1);
    return 1;
}

// Offers the clipboard's formats in a dialog and pastes the chosen one. A cancelled dialog, a
// clipboard with none of the six formats and OLE turned off all return 1.
int RunPasteSpecialDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    if (rec->flags & FLAG_NO_OLE) return 1;
    if (rec->fontsDeleted && rec->hdcWindow) RecreateFonts(rec, rec->hdcWindow);
    char className[OLE_NAME_MAX + 1] = "", document[OLE_NAME_MAX + 1] = "", item[OLE_NAME_MAX + 1] = "";
    char displayName[OLE_NAME_MAX + 1] = "Unknown";
    char source[2 * OLE_NAME_MAX + 2] = "";
    if (GetOleClipItem(rec, className, OLE_NAME_MAX + 1, document, OLE_NAME_MAX + 1, item, OLE_NAME_MAX + 1)) {
        LONG length = sizeof displayName;
        // The default value of the class key is its readable name. If it can't be read the name
        // becomes empty; "Unknown" stays only when GetOleClipItem fails.
        if (RegQueryValueA(HKEY_CLASSES_ROOT, className, displayName, &length) != ERROR_SUCCESS) displayName[0] = 0;
        displayName[sizeof displayName - 1] = 0;
        // Only the file part of the path is shown: "C:\docs\a.doc" with item "R1" gives "a.doc
        // R1".
        const char* file = strrchr(document, '\\');
        snprintf(source, sizeof source, "%s %s", file ? file + 1 : document, item);
    }
    // The source description is cut to the dialog's buffers.
    snprintf(gScratchText, SCRATCH_TEXT_LEN + 1, "%s", displayName);
    snprintf(gScratchText2, SCRATCH_TEXT_LEN + 1, "%s", source);
    // The order fixes the kind numbers of the switch below and the flags handed to the dialog, so
    // all three must change together.
    const UINT formats[6] = {rec->cfOwnerLink, rec->cfRtf, CF_TEXT, CF_METAFILEPICT, CF_BITMAP, CF_DIB};
    unsigned char available[6];
    int count = 0;
    for (int i = 0; i < 6; ++i) count += (available[i] = IsClipboardFormatAvailable(formats[i]) ? 1 : 0);
    if (count == 0) return 1;
    const INT_PTR chosen =
        RunDialog(rec, "PasteSpecialParam", PasteSpecialParam, int(reinterpret_cast<INT_PTR>(available)));
    if (chosen < 0) return 1;
    // The result counts available formats only, plus 6 for a link. With just RTF and DIB present,
    // 1 skips RTF and gives kind 5; 7 gives the same kind with link set, which only kind 0 looks
    // at.
    const bool link = chosen >= 6;
    int index = int(chosen % 6), kind = -1;
    for (int i = 0; i < 6; ++i)
        if (available[i] && index-- == 0) {
            kind = i;
            break;
        }
    switch (kind) {
        case 0:
            return VyrOleFromClipboard(rec, rec->cfNative, link ? 1 : 0);
        case 1:
            return CopyFromClipboard(rec, rec->cfRtf);
        case 2:
            return CopyFromClipboard(rec, CF_TEXT);
        case 3:
        case 4:
        case 5:
            return VyrPastePicture(rec->hWnd, formats[kind], nullptr, 0, 0, 1) ? 1 : 0;
        default:
            return 1;
    }
}

// The index counts subkeys of HKEY_CLASSES_ROOT, and a negative one asks the user. Success returns
// the new entry's id, not 1 as in EmbedDroppedFile.
int InsertOleObjectByIndex(InstanceRecord* rec, int index) {
    NoteCall(__func__);
    if (rec->flags & FLAG_NO_OLE) return 0;
    if (index < 0) {
        index = int(RunDialog(rec, "InsertObjectParam", InsertObjectParam, 0));
        if (index < 0) return 0;
    }
    char className[OLE_NAME_MAX + 1];
    DWORD length = sizeof className;
    CLSID classId{};
    // Subkeys here can also be file extensions and other keys that are not classes, so ClassIdOf
    // has to succeed as well.
    if (RegEnumKeyExA(HKEY_CLASSES_ROOT, DWORD(index), className, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS ||
        !ClassIdOf(className, &classId))
        return ReportError(rec, MSG_OLE_CLASS_NOT_FOUND, "InsertOleObjectByIndex");
    const int id = NewObjectEntry(rec, OLE_TYPE_PENDING);
    if (id < 0) return 0;
    OleClientSite* site = nullptr;
    IStorage* storage = nullptr;
    FORMATETC format;
    if (!CreateObjectStorage(rec, id, &site, &storage, &format)) return 0;
    IOleObject* object = nullptr;
    HRESULT hr = OleCreate(classId, IID_IOleObject, OLERENDER_FORMAT, &format, AsClientSite(site), storage,
                           reinterpret_cast<void**>(&object));
    storage->Release();
    if (FAILED(hr) || !object) {
        if (object) object->Release();
        FreeObjectEntry(rec, id, site);
        ShowOleError(rec, hr);
        return ReportError(rec, MSG_SERVER_NOT_FOUND, "InsertOleObjectByIndex");
    }
    FontAt(rec, id)->oleObject = object;
    if (!VyrOlePostCreate(rec, id)) {
        FreeObjectEntry(rec, id, nullptr);
        return 0;
    }
    // The object enters the text when its server first shows a view of it.
    object->DoVerb(OLEIVERB_SHOW, nullptr, AsClientSite(site), 0, rec->hWnd, nullptr);
    return id;
}

// Without OLE nothing is activated: the double click keeps its ordinary meaning.
int ActivateOleObject(InstanceRecord* rec, int show) {
    NoteCall(__func__);
    if (rec->flags & FLAG_NO_OLE) return 0;
    const int id = PictureUnderCursor(rec);
    FontEntry* e = id >= 0 ? FontAt(rec, id) : nullptr;
    if (!e) return 0;
    // This comes before the read-only and protection tests, so a control returns 1 in such text
    // too, with no verb run.
    if (e->oleType == OLE_TYPE_CONTROL) return 1;
    if (rec->readOnly || (e->style & CSTYLE_PROTECT) || (rec->flags & FLAG_NO_OBJECT_ACTIVATION)) return 0;
    if (!e->oleObject && !(rec->flags & FLAG_NO_DRAW_OBJECTS)) VyrCreateTempOle(rec, id);
    // Looked up again so that nothing depends on the entry staying at the same address while
    // VyrCreateTempOle runs.
    e = FontAt(rec, id);
    auto* object = static_cast<IOleObject*>(e->oleObject);
    if (!object) return 0;
    object->DoVerb(show ? OLEIVERB_SHOW : OLEIVERB_PRIMARY, nullptr,
                   AsClientSite(static_cast<OleClientSite*>(e->oleSite)), 0, rec->hWnd, nullptr);
    return 1;
}
