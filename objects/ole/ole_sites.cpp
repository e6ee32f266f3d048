/*
 * Gives embedded OLE objects and controls the COM interfaces they call back on, and runs controls
 * in place inside the window. CreateOleClientSite builds the site and its companions for a font
 * table entry; the companions point back to the site and forward QueryInterface to it, so the
 * group answers as one object. A changed view comes in through the advise sink, which remakes the
 * entry's picture. Activation, drawing and deactivation call the control through the pointer held
 * in its entry and track its state in the entry's flags. ReleaseOleSiteRecords takes the group
 * down, companions before the site.
 */
#include <ole2.h>
#include <olectl.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "display/display.h"
#include "format/format.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"

// The records OLE calls back for each object.  A record and its method table
// are separate allocations; the tables are filled when the record is made.

namespace {

using Fn = void*;

// The caller gets the first reference, since the count starts at 1. methodCount is a number of
// pointers and has to cover every method of the interface the record plays. When either allocation
// fails, nothing stays allocated and null is returned.
template <class Record>
Record* NewRecord(int methodCount) {
    auto* record = static_cast<Record*>(OurAlloc(int(sizeof(Record))));
    if (!record) return nullptr;
    memset(record, 0, sizeof(Record));
    record->methods = static_cast<void**>(OurAlloc(int(sizeof(void*)) * methodCount));
    if (!record->methods) {
        OurFree(record);
        return nullptr;
    }
    // A slot that is still null tells ReleaseOleSiteRecords that a site was not completed, so the
    // table has to start out cleared.
    memset(record->methods, 0, sizeof(void*) * methodCount);
    record->refCount = 1;
    return record;
}

template <class Record>
void FreeRecord(Record* record) {
    OurFree(record->methods);
    OurFree(record);
}

// The list is written from slot 0 with no check against the table's size, so it may not be longer
// than the methodCount given to NewRecord. Its order is the interface's method order, because OLE
// calls by position.
void FillTable(void** methods, std::initializer_list<Fn> fns) {
    int i = 0;
    for (Fn f : fns) methods[i++] = f;
}

OleClientSite* SiteOf(const FontEntry* e) { return e ? static_cast<OleClientSite*>(e->oleSite) : nullptr; }

// The control's rectangle in client coordinates, where it was last painted.
RECT ControlRect(InstanceRecord* rec, const FontEntry& e) {
    // With pictX 10, textRect.left 5 and widths[24] at 100, left is 15 and right 115. An entry
    // without a width table gives a rectangle of zero width.
    RECT r;
    r.left = e.pictX + rec->textRect.left;
    r.top = e.pictY + rec->textRect.top;
    r.right = r.left + (e.widths ? e.widths[24] : 0);
    r.bottom = r.top + e.height;
    return r;
}

// ---- IOleClientSite ----

HRESULT STDMETHODCALLTYPE SiteQueryInterface(OleClientSite* self, REFIID iid, void** out) {
    // Queries made on a companion end up here too, so the answer is the same whichever record of
    // the group is asked. That is COM's identity rule: IUnknown is the site itself in each case. A
    // companion that was not made has a null slot and gives E_NOINTERFACE.
    if (!out) return E_POINTER;
    *out = nullptr;
    void* found = nullptr;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite))
        found = self;
    else if (IsEqualIID(iid, IID_IAdviseSink))
        found = self->adviseSink;
    else if (IsEqualIID(iid, IID_IOleInPlaceSite))
        found = self->inPlaceSite;
    else if (IsEqualIID(iid, IID_IOleInPlaceFrame))
        found = self->inPlaceFrame;
    else if (IsEqualIID(iid, IID_IOleControlSite))
        found = self->controlSite;
    else if (IsEqualIID(iid, IID_IDispatch))
        found = self->ambientDispatch;
    if (!found) return E_NOINTERFACE;
    // Every record starts with its table and count: raising the count is the same for each.
    InterlockedIncrement(&static_cast<OleCompanion*>(found)->refCount);
    *out = found;
    return S_OK;
}

ULONG STDMETHODCALLTYPE SiteAddRef(OleClientSite* self) { return ULONG(InterlockedIncrement(&self->refCount)); }

// The last release unlinks the site from its entry, lets go of the storage and frees the record;
// earlier ones only report the count left. The entry may name another site by now, so its slot is
// cleared only while it still points here.
ULONG STDMETHODCALLTYPE SiteRelease(OleClientSite* self) {
    LONG left = InterlockedDecrement(&self->refCount);
    if (left > 0) return ULONG(left);
    FontEntry* e = self->inst ? FontAt(self->inst, self->entry) : nullptr;
    if (e && e->oleSite == self) e->oleSite = nullptr;
    // The site holds the reference to the object's storage that was made for it.
    if (self->storage) self->storage->Release();
    FreeRecord(self);
    return 0;
}

HRESULT STDMETHODCALLTYPE SiteSaveObject(OleClientSite* self) {
    InstanceRecord* rec = self->inst;
    FontEntry* e = FontAt(rec, self->entry);
    auto* object = e ? static_cast<IOleObject*>(e->oleObject) : nullptr;
    if (!object || !self->storage) {
        ReportError(rec, MSG_OLE_STORAGE_GET_ERROR, "IocsSaveObject");
        return E_FAIL;
    }
    IPersistStorage* persist = nullptr;
    HRESULT hr = object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
    if (FAILED(hr) || !persist) {
        ReportError(rec, MSG_OLE_STORAGE_GET_ERROR, "IocsSaveObject");
        return FAILED(hr) ? hr : E_FAIL;
    }
    hr = OleSave(persist, self->storage, TRUE);
    if (SUCCEEDED(hr)) {
        // Saving leaves the object barred from writing to its storage until SaveCompleted. Null
        // tells it to go on with the storage it has.
        persist->SaveCompleted(nullptr);
        persist->Release();
        rec->modifyCount++;
        return S_OK;
    }
    persist->Release();
    if (hr != OLE_E_BLANK) ReportError(rec, MSG_OLE_SAVE_ERROR, "IocsSaveObject");
    return hr;
}

HRESULT STDMETHODCALLTYPE SiteGetMoniker(OleClientSite*, DWORD, DWORD, IMoniker** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE SiteGetContainer(OleClientSite*, IOleContainer** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE SiteShowObject(OleClientSite*) { return S_OK; }
HRESULT STDMETHODCALLTYPE SiteOnShowWindow(OleClientSite*, BOOL) { return S_OK; }
HRESULT STDMETHODCALLTYPE SiteRequestNewObjectLayout(OleClientSite*) { return E_NOTIMPL; }

// ---- companions: QueryInterface forwards, AddRef/Release clear the site's slot ----

template <class Record>
HRESULT STDMETHODCALLTYPE ForwardQueryInterface(Record* self, REFIID iid, void** out) {
    if (!self->site) {
        if (out) *out = nullptr;
        return E_NOINTERFACE;
    }
    return SiteQueryInterface(self->site, iid, out);
}

template <class Record>
ULONG STDMETHODCALLTYPE CompanionAddRef(Record* self) {
    return ULONG(InterlockedIncrement(&self->refCount));
}

// Slot names the member of the site that holds this kind of record, so one template serves all
// five companions. The final release clears that member, which is how ReleaseUntilFreed sees that
// the record is gone.
template <class Record, Record* OleClientSite::*Slot>
ULONG STDMETHODCALLTYPE CompanionRelease(Record* self) {
    LONG left = InterlockedDecrement(&self->refCount);
    if (left > 0) return ULONG(left);
    if (self->site && self->site->*Slot == self) self->site->*Slot = nullptr;
    FreeRecord(self);
    return 0;
}

// The number of arguments has to match the method each stub stands in for: in a 32-bit build the
// called function removes its own arguments, so a wrong count would shift the caller's stack. The
// arguments are taken as pointer-sized values and ignored.
HRESULT STDMETHODCALLTYPE ReturnOk(void*) { return S_OK; }
HRESULT STDMETHODCALLTYPE ReturnOk1(void*, ULONG_PTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE ReturnOk2(void*, ULONG_PTR, ULONG_PTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE ReturnOk3(void*, ULONG_PTR, ULONG_PTR, ULONG_PTR) { return S_OK; }

// ---- IAdviseSink ----

void STDMETHODCALLTYPE SinkNothing1(OleAdviseSink*, ULONG_PTR) {}
void STDMETHODCALLTYPE SinkNothing2(OleAdviseSink*, ULONG_PTR, ULONG_PTR) {}
void STDMETHODCALLTYPE SinkNothing0(OleAdviseSink*) {}

// The whole entry is copied aside, the entry made again from the new
// presentation, and the object's own fields (and its place in a frame) taken back.
void STDMETHODCALLTYPE SinkOnViewChange(OleAdviseSink* self, DWORD, LONG) {
    InstanceRecord* rec = self->inst;
    FontEntry* e = FontAt(rec, self->entry);
    auto* object = e ? static_cast<IOleObject*>(e->oleObject) : nullptr;
    if (!object) return;
    IDataObject* data = nullptr;
    if (FAILED(object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))) || !data) {
        ReportError(rec, MSG_DATA_OBJECT_ERROR, "IasOnViewChange");
        return;
    }
    FORMATETC format = PresentationFormat();
    STGMEDIUM medium{};
    HRESULT hr = data->GetData(&format, &medium);
    data->Release();
    if (FAILED(hr)) return;
    if (medium.tymed != TYMED_MFPICT || !medium.hMetaFilePict) {
        ReleaseStgMedium(&medium);
        return;
    }
    const int id = self->entry;
    // From here until the new picture is made, this copy holds the old handles. The widths are
    // copied by value as well, because the entry's own table pointer is kept and not the one in
    // the copy.
    FontEntry saved = *e;
    std::vector<int> savedWidths;
    if (e->widths) savedWidths.assign(e->widths, e->widths + FONT_WIDTHS);
    InitFontEntry(rec, id);
    e = FontAt(rec, id);
    // With an id of 0 or more, MetafilePictToPict fills that entry. It makes its own copy of the
    // metafile, so the medium is released on both paths.
    if (MetafilePictToPict(rec, medium.hMetaFilePict, id) < 0) {
        // The old entry comes back whole except for the table pointer: the entry keeps the table
        // it has now, and the old numbers are copied into it.
        int* widths = e->widths;
        *e = saved;
        e->widths = widths;
        if (widths && !savedWidths.empty()) memcpy(widths, savedWidths.data(), sizeof(int) * FONT_WIDTHS);
        ReleaseStgMedium(&medium);
        return;
    }
    ReleaseStgMedium(&medium);
    e = FontAt(rec, id);
    // MetafilePictToPict has just set style to CSTYLE_PICTURE and vertAlign to 0, so these must
    // come from the copy along with the OLE pointers. The metrics are refreshed after that, with
    // the restored values in place.
    e->oleType = saved.oleType;
    e->oleObject = saved.oleObject;
    e->oleSite = saved.oleSite;
    e->oleDataSize = saved.oleDataSize;
    e->charAuxId = saved.charAuxId;
    e->style = saved.style;
    e->flags = saved.flags;
    e->frameType = saved.frameType;
    e->frameIndex = saved.frameIndex;
    e->frameSlot = saved.frameSlot;
    e->vertAlign = saved.vertAlign;
    e->pctWidth = saved.pctWidth;
    e->aux1Id = saved.aux1Id;
    e->charStyleId = saved.charStyleId;
    RefreshPictMetrics(rec, id);
    if (e->pctWidth > 0) SetPictPctWidth(rec, id, e->pctWidth);
    // Whatever else the old entry held is the old presentation's.
    if (saved.hEnhMeta) DeleteEnhMetaFile(saved.hEnhMeta);
    if (saved.hBitmap) DeleteObject(saved.hBitmap);
    if (saved.hImage) GlobalFree(saved.hImage);
    if (saved.hInfo) GlobalFree(saved.hInfo);
    if (saved.hOleData) GlobalFree(saved.hOleData);
    // The first view to arrive puts a pending object into the text. The type changes before
    // InsertObjectId runs, so a later view change finds OLE_TYPE_EMBEDDED and does not insert it
    // twice.
    if (e->oleType == OLE_TYPE_PENDING) {
        e->oleType = OLE_TYPE_EMBEDDED;
        if (saved.hMeta) DeleteMetaFile(saved.hMeta);
        InsertObjectId(rec, id, 1);
    } else if (saved.hMeta) {
        DeleteMetaFile(saved.hMeta);
    }
    rec->modifyCount++;
    if (rec->hWnd) InvalidateRect(rec->hWnd, nullptr, FALSE);
}

// ---- IOleInPlaceSite and IOleInPlaceFrame ----

HRESULT STDMETHODCALLTYPE CompanionGetWindow(OleCompanion* self, HWND* window) {
    // In-place site and frame share this method: both interfaces have GetWindow in slot 3, and it
    // relies on both records beginning with the fields of OleCompanion.
    if (window) *window = self->inst ? self->inst->hWnd : nullptr;
    return S_OK;
}

// A control asks here which frame to talk to, where to stand and what to clip against. The frame
// pointer goes out with a reference that the control must release; there is no document window, so
// that pointer is null.
HRESULT STDMETHODCALLTYPE InPlaceGetWindowContext(OleInPlaceSite* self, IOleInPlaceFrame** frame,
                                                  IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                                  OLEINPLACEFRAMEINFO* frameInfo) {
    InstanceRecord* rec = self->inst;
    OleClientSite* site = self->site;
    if (frame) {
        *frame = site ? reinterpret_cast<IOleInPlaceFrame*>(site->inPlaceFrame) : nullptr;
        if (*frame) InterlockedIncrement(&site->inPlaceFrame->refCount);
    }
    if (document) *document = nullptr;
    const FontEntry* e = FontAt(rec, self->entry);
    if (position && e) *position = ControlRect(rec, *e);
    if (clip) *clip = rec->textRect;
    if (frameInfo) {
        frameInfo->hwndFrame = rec->hWnd;
        frameInfo->haccel = gAccelTable;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE InPlaceOnInPlaceDeactivate(OleInPlaceSite* self) {
    if (self->site) self->site->activeObject = nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FrameNoToolSpace(OleInPlaceFrame*, void*) { return INPLACE_E_NOTOOLSPACE; }

HRESULT STDMETHODCALLTYPE FrameSetActiveObject(OleInPlaceFrame* self, IOleInPlaceActiveObject* object, LPCOLESTR) {
    if (self->site) self->site->activeObject = object;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE FrameTranslateAccelerator(OleInPlaceFrame*, MSG*, WORD) { return S_FALSE; }

// ---- IOleControlSite ----

HRESULT STDMETHODCALLTYPE ControlGetExtendedControl(OleControlSite*, IDispatch** out) {
    if (out) *out = nullptr;
    return E_POINTER;
}

// ---- IDispatch of the ambient properties ----

HRESULT STDMETHODCALLTYPE DispatchGetTypeInfoCount(OleAmbientDispatch*, UINT* count) {
    if (count) *count = 0;
    return S_OK;
}

// There is no type information: its count is 0, so every index is bad.
HRESULT STDMETHODCALLTYPE DispatchGetTypeInfo(OleAmbientDispatch*, UINT, LCID, ITypeInfo** out) {
    if (out) *out = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT STDMETHODCALLTYPE DispatchGetIDsOfNames(OleAmbientDispatch*, REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return DISP_E_UNKNOWNNAME;
}

// Only reads are served: a call without DISPATCH_PROPERTYGET, or an id outside the cases, gets
// DISP_E_MEMBERNOTFOUND and leaves the result untouched. Names are not resolved by this object, so
// a control has to ask by the fixed ambient DISPIDs.
HRESULT STDMETHODCALLTYPE DispatchInvoke(OleAmbientDispatch* self, DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*,
                                         VARIANT* result, EXCEPINFO*, UINT*) {
    if (!(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
    VARIANT local;
    // A caller may pass no result; the value then goes into a local that is thrown away, and the
    // call still succeeds.
    VARIANT* v = result ? result : &local;
    switch (id) {
        case DISPID_AMBIENT_USERMODE:
        case DISPID_AMBIENT_SUPPORTSMNEMONICS:
            v->vt = VT_BOOL;
            SetVariantBool(v, 1);
            return S_OK;
        case DISPID_AMBIENT_SHOWGRABHANDLES:
        case DISPID_AMBIENT_SHOWHATCHING:
            v->vt = VT_BOOL;
            SetVariantBool(v, 0);
            return S_OK;
        case DISPID_AMBIENT_BACKCOLOR:
            v->vt = VT_I4;
            v->lVal = LONG(self->inst ? self->inst->bkColor : 0);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
    }
}

template <class Record>
void InitCompanion(Record* record, InstanceRecord* rec, int entry, OleClientSite* site) {
    record->inst = rec;
    record->entry = entry;
    record->site = site;
}

}  // namespace

// Automation's true is -1, all bits set, so a value of 1 is stored as VARIANT_TRUE and not as it
// stands. The variant's type is left to the caller. The result is 1 even for a null variant.
int SetVariantBool(VARIANT* variant, int value) {
    if (variant) variant->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return 1;
}

OleAdviseSink* CreateOleAdviseSink(InstanceRecord* rec, int entry, IStorage* storage, OleClientSite* site) {
    auto* sink = NewRecord<OleAdviseSink>(8);
    if (!sink) return nullptr;
    sink->inst = rec;
    sink->entry = entry;
    sink->storage = storage;
    sink->site = site;
    FillTable(sink->methods,
              {Fn(&ForwardQueryInterface<OleAdviseSink>), Fn(&CompanionAddRef<OleAdviseSink>),
               Fn(&CompanionRelease<OleAdviseSink, &OleClientSite::adviseSink>), Fn(&SinkNothing2) /* OnDataChange */,
               Fn(&SinkOnViewChange), Fn(&SinkNothing1) /* OnRename */, Fn(&SinkNothing0) /* OnSave */,
               Fn(&SinkNothing0) /* OnClose */});
    return sink;
}

OleInPlaceSite* CreateOleInPlaceSite(InstanceRecord* rec, int entry, OleClientSite* site) {
    auto* r = NewRecord<OleInPlaceSite>(15);
    if (!r) return nullptr;
    InitCompanion(r, rec, entry, site);
    FillTable(r->methods,
              {Fn(&ForwardQueryInterface<OleInPlaceSite>), Fn(&CompanionAddRef<OleInPlaceSite>),
               Fn(&CompanionRelease<OleInPlaceSite, &OleClientSite::inPlaceSite>), Fn(&CompanionGetWindow),
               Fn(&ReturnOk1) /* ContextSensitiveHelp */, Fn(&ReturnOk) /* CanInPlaceActivate */,
               Fn(&ReturnOk) /* OnInPlaceActivate */, Fn(&ReturnOk) /* OnUIActivate */, Fn(&InPlaceGetWindowContext),
               Fn(&ReturnOk2) /* Scroll: a SIZE by value */, Fn(&ReturnOk1) /* OnUIDeactivate */,
               Fn(&InPlaceOnInPlaceDeactivate), Fn(&ReturnOk) /* DiscardUndoState */,
               Fn(&ReturnOk) /* DeactivateAndUndo */, Fn(&ReturnOk1) /* OnPosRectChange */});
    return r;
}

// The slots add up as 3 of IUnknown, 2 of IOleWindow, 4 of IOleInPlaceUIWindow and 6 of
// IOleInPlaceFrame. A slot left out would move each later method one place, and OLE would call the
// wrong one.
OleInPlaceFrame* CreateOleInPlaceFrame(InstanceRecord* rec, int entry, OleClientSite* site) {
    auto* r = NewRecord<OleInPlaceFrame>(15);
    if (!r) return nullptr;
    InitCompanion(r, rec, entry, site);
    FillTable(
        r->methods,
        {Fn(&ForwardQueryInterface<OleInPlaceFrame>), Fn(&CompanionAddRef<OleInPlaceFrame>),
         Fn(&CompanionRelease<OleInPlaceFrame, &OleClientSite::inPlaceFrame>), Fn(&CompanionGetWindow),
         Fn(&ReturnOk1) /* ContextSensitiveHelp */, Fn(&FrameNoToolSpace) /* GetBorder */,
         Fn(&FrameNoToolSpace) /* RequestBorderSpace */, Fn(&ReturnOk1) /* SetBorderSpace */, Fn(&FrameSetActiveObject),
         Fn(&ReturnOk2) /* InsertMenus */, Fn(&ReturnOk3) /* SetMenu */, Fn(&ReturnOk1) /* RemoveMenus */,
         Fn(&ReturnOk1) /* SetStatusText */, Fn(&ReturnOk1) /* EnableModeless */, Fn(&FrameTranslateAccelerator)});
    return r;
}

OleControlSite* CreateOleControlSite(InstanceRecord* rec, int entry, OleClientSite* site) {
    auto* r = NewRecord<OleControlSite>(10);
    if (!r) return nullptr;
    InitCompanion(r, rec, entry, site);
    FillTable(r->methods, {Fn(&ForwardQueryInterface<OleControlSite>), Fn(&CompanionAddRef<OleControlSite>),
                           Fn(&CompanionRelease<OleControlSite, &OleClientSite::controlSite>),
                           Fn(&ReturnOk) /* OnControlInfoChanged */, Fn(&ReturnOk1) /* LockInPlaceActive */,
                           Fn(&ControlGetExtendedControl), Fn(&ReturnOk3) /* TransformCoords: no conversion */,
                           Fn(&ReturnOk2) /* TranslateAccelerator */, Fn(&ReturnOk1) /* OnFocus */,
                           Fn(&ReturnOk) /* ShowPropertyFrame */});
    return r;
}

OleAmbientDispatch* CreateOleAmbientDispatch(InstanceRecord* rec, int entry, OleClientSite* site) {
    auto* r = NewRecord<OleAmbientDispatch>(7);
    if (!r) return nullptr;
    InitCompanion(r, rec, entry, site);
    FillTable(r->methods, {Fn(&ForwardQueryInterface<OleAmbientDispatch>), Fn(&CompanionAddRef<OleAmbientDispatch>),
                           Fn(&CompanionRelease<OleAmbientDispatch, &OleClientSite::ambientDispatch>),
                           Fn(&DispatchGetTypeInfoCount), Fn(&DispatchGetTypeInfo), Fn(&DispatchGetIDsOfNames),
                           Fn(&DispatchInvoke)});
    return r;
}

// The sink is made for every object, the four others only when the entry is an OLE control. The
// caller gets the site with one reference, or null with all records made so far released again.
OleClientSite* CreateOleClientSite(InstanceRecord* rec, int entry, IStorage* storage) {
    auto* site = NewRecord<OleClientSite>(9);
    if (!site) return nullptr;
    site->inst = rec;
    site->entry = entry;
    site->adviseSink = CreateOleAdviseSink(rec, entry, storage, site);
    bool ok = site->adviseSink != nullptr;
    const FontEntry* e = FontAt(rec, entry);
    if (ok && e && e->oleType == OLE_TYPE_CONTROL) {
        ok = (site->inPlaceSite = CreateOleInPlaceSite(rec, entry, site)) &&
             (site->inPlaceFrame = CreateOleInPlaceFrame(rec, entry, site)) &&
             (site->controlSite = CreateOleControlSite(rec, entry, site)) &&
             (site->ambientDispatch = CreateOleAmbientDispatch(rec, entry, site));
    }
    if (!ok) {
        // The site does not own the storage until it is complete.
        ReleaseOleSiteRecords(site);
        return nullptr;
    }
    // Filled only now, after the companions exist: until then slot 2 is null, and that is the mark
    // of an unfinished site.
    FillTable(site->methods,
              {Fn(&SiteQueryInterface), Fn(&SiteAddRef), Fn(&SiteRelease), Fn(&SiteSaveObject), Fn(&SiteGetMoniker),
               Fn(&SiteGetContainer), Fn(&SiteShowObject), Fn(&SiteOnShowWindow), Fn(&SiteRequestNewObjectLayout)});
    site->storage = storage;
    if (storage) storage->AddRef();
    return site;
}

namespace {

using ReleaseFn = ULONG(STDMETHODCALLTYPE*)(void*);

// Each release goes through the record's own table, so a final one clears the
// site's slot as it does when OLE makes it; a count never comes back from 0.
template <class Record>
void ReleaseUntilFreed(Record* OleClientSite::*slot, OleClientSite* site) {
    // One reference is dropped per pass, including those OLE still holds, until the slot is empty.
    // A record with a count of 3 gives 2, 1 and 0; the 0 means it is freed, and its address is
    // then only compared, not followed.
    while (Record* r = site->*slot) {
        if (reinterpret_cast<ReleaseFn>(r->methods[2])(r) == 0 && site->*slot == r) site->*slot = nullptr;
    }
}

}  // namespace

// The companions go before the site because their final release writes to the site's slots, and
// their pointer to the site is not a counted one. The site itself then loses its references one by
// one until the record is freed.
void ReleaseOleSiteRecords(OleClientSite* site) {
    if (!site) return;
    ReleaseUntilFreed(&OleClientSite::adviseSink, site);
    ReleaseUntilFreed(&OleClientSite::controlSite, site);
    ReleaseUntilFreed(&OleClientSite::inPlaceSite, site);
    ReleaseUntilFreed(&OleClientSite::inPlaceFrame, site);
    ReleaseUntilFreed(&OleClientSite::ambientDispatch, site);
    if (!site->methods[2]) {
        // Never completed: nothing but this code holds it.
        FreeRecord(site);
        return;
    }
    // The cap keeps a count that is out of step from holding the program here. With a count of 2
    // the loop returns in its second pass.
    for (int guard = 0; guard < 1000; ++guard)
        if (SiteRelease(site) == 0) return;
}

// ---- OLE controls in place ----

namespace {

IOleObject* ControlObject(InstanceRecord* rec, int entry, FontEntry** out) {
    FontEntry* e = PictureAt(rec, entry);
    if (out) *out = e;
    return e && e->oleType == OLE_TYPE_CONTROL ? static_cast<IOleObject*>(e->oleObject) : nullptr;
}

IOleInPlaceObject* InPlaceObjectOf(IOleObject* object) {
    IOleInPlaceObject* inPlace = nullptr;
    if (object && FAILED(object->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace))))
        inPlace = nullptr;
    return inPlace;
}

}  // namespace

// Starts a control once. Entries that are no control, already active or marked as failed are left
// alone. The result is 1 in every case, so it tells the caller nothing about success.
int InPlaceActivateControl(InstanceRecord* rec, int entry) {
    if (!rec || (rec->flags & FLAG_NO_OLE)) return 1;
    FontEntry* e = nullptr;
    IOleObject* object = ControlObject(rec, entry, &e);
    if (!object || (e->flags & (OLE_FLAG_ACTIVATION_FAILED | OLE_FLAG_IN_PLACE_ACTIVE))) return 1;
    // Set before DoVerb, as the control can call back or cause painting while it runs; a second
    // call then leaves at the test above.
    e->flags |= OLE_FLAG_IN_PLACE_ACTIVE;
    HRESULT hr = object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, AsClientSite(SiteOf(e)), 0, rec->hWnd, nullptr);
    e = FontAt(rec, entry);
    if (FAILED(hr)) {
        // A control that cannot be active stays its picture and is never tried again.
        e->flags = (e->flags & ~OLE_FLAG_IN_PLACE_ACTIVE) | OLE_FLAG_ACTIVATION_FAILED;
        return 1;
    }
    InPlaceActivateAndPump(rec, entry);
    return 1;
}

// Repeats the in-place verb, then handles the messages waiting for the control's window. 0 means
// no control or a refused verb; a control without a window still gives 1.
int InPlaceActivateAndPump(InstanceRecord* rec, int entry) {
    FontEntry* e = nullptr;
    IOleObject* object = ControlObject(rec, entry, &e);
    if (!object) return 0;
    if (FAILED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, AsClientSite(SiteOf(e)), 0, rec->hWnd, nullptr)))
        return 0;
    IOleInPlaceObject* inPlace = InPlaceObjectOf(object);
    HWND window = nullptr;
    if (inPlace) {
        inPlace->GetWindow(&window);
        inPlace->Release();
    }
    if (!window) return 1;
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
        // PeekMessage hands out WM_QUIT whatever window is asked for, so it can turn up here, and
        // by then it has been removed from the queue.
        if (msg.message == WM_QUIT) {
            // The quit is the host's loop's to see.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}

// Moves the control to its present place and has it paint into dc. Two coordinate systems are in
// use: SetObjectRects takes client coordinates, while the bounds for Draw include the window
// origin.
int DrawInPlaceObject(InstanceRecord* rec, int entry, HDC dc) {
    FontEntry* e = nullptr;
    IOleObject* object = ControlObject(rec, entry, &e);
    IOleInPlaceObject* inPlace = InPlaceObjectOf(object);
    if (!inPlace) return 1;
    RECT position = ControlRect(rec, *e);
    inPlace->SetObjectRects(&position, &rec->textRect);
    inPlace->Release();
    e = FontAt(rec, entry);
    IViewObject* view = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view))) && view) {
        const int width = e->widths ? e->widths[24] : 0;
        RECTL bounds = {e->pictX + rec->winOrgX, e->pictY + rec->winOrgY, e->pictX + rec->winOrgX + width,
                        e->pictY + rec->winOrgY + e->height};
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
        view->Release();
    }
    return 1;
}

// An entry of 0 or less means all entries, otherwise just that one. Entries that are no control or
// not active are skipped.
int DeactivateInPlaceObjects(InstanceRecord* rec, int entry) {
    if (!rec || !rec->fontTable) return 1;
    const int first = entry <= 0 ? 0 : entry;
    const int last = entry <= 0 ? rec->totalFonts - 1 : entry;
    for (int id = first; id <= last && id < rec->totalFonts; ++id) {
        FontEntry* e = nullptr;
        IOleObject* object = ControlObject(rec, id, &e);
        if (!object || !(e->flags & OLE_FLAG_IN_PLACE_ACTIVE)) continue;
        const int width = e->widths ? e->widths[24] : 0;
        const int x = e->pictX + rec->winOrgX, y = e->pictY + rec->winOrgY, height = e->height;
        // The control's last image stays on the screen after its window goes.
        HDC screen = rec->hWnd ? GetDC(rec->hWnd) : nullptr;
        HBITMAP saved = screen && width > 0 && height > 0 ? CreateCompatibleBitmap(screen, width, height) : nullptr;
        if (saved && gMemoryDC) {
            // The shared memory DC is taken in a block of its own, here and below, so it is not
            // held while the control's code runs.
            SharedMemoryDc memory(saved);
            BitBlt(memory.dc(), 0, 0, width, height, screen, x, y, SRCCOPY);
        }
        if (IOleInPlaceObject* inPlace = InPlaceObjectOf(object)) {
            inPlace->InPlaceDeactivate();
            inPlace->Release();
        }
        e = FontAt(rec, id);
        // The flag goes only when the hide verb succeeds; otherwise the entry still counts as
        // active, and a later call tries again.
        if (SUCCEEDED(object->DoVerb(OLEIVERB_HIDE, nullptr, AsClientSite(SiteOf(e)), 0, rec->hWnd, nullptr)))
            FontAt(rec, id)->flags &= ~OLE_FLAG_IN_PLACE_ACTIVE;
        if (saved && gMemoryDC) {
            SharedMemoryDc memory(saved);
            BitBlt(screen, x, y, width, height, memory.dc(), 0, 0, SRCCOPY);
        }
        if (saved) DeleteObject(saved);
        if (screen) ReleaseDC(rec->hWnd, screen);
    }
    return 1;
}
