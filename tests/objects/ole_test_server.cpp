// The tests' OLE server.  It runs on the test thread only (the class object
// is registered by that thread's apartment), so its log needs no lock.

#include "tests/objects/ole_test_server.h"

#include <olectl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

namespace {

// {6E2B7A40-3C1D-4E5F-9A8B-7C6D5E4F3A21}
const CLSID kClassId = {0x6e2b7a40, 0x3c1d, 0x4e5f, {0x9a, 0x8b, 0x7c, 0x6d, 0x5e, 0x4f, 0x3a, 0x21}};
// Must spell the same id as kClassId: the registry keys use this text, while the class object is
// registered under the binary form.
const char* const kClassIdText = "{6E2B7A40-3C1D-4E5F-9A8B-7C6D5E4F3A21}";
// {6E2B7A41-3C1D-4E5F-9A8B-7C6D5E4F3A21}
const char* const kDecoyClassIdText = "{6E2B7A41-3C1D-4E5F-9A8B-7C6D5E4F3A21}";

// Shared by the server objects and the tests in both directions. Objects record their calls and
// data here; tests set payloadToSave, control and failActivation to steer what the objects do
// next.
OleServerLog gLog;
// Cookie of the registered class object; zero means none is registered, which both the register
// and unregister functions test.
DWORD gRegistration = 0;

// The length -1 converts the terminator too, so the buffer is a complete string. Null gives an
// empty string, and so does text that does not fit the 512 bytes, since the conversion then
// returns 0.
std::string Narrow(const wchar_t* w) {
    if (!w) return "";
    char buffer[512];
    int n = WideCharToMultiByte(CP_ACP, 0, w, -1, buffer, sizeof buffer, nullptr, nullptr);
    return n > 0 ? std::string(buffer) : std::string();
}

// Paints a red box in a window of 100 by 50 units, the same 2:1 shape as the 2540 by 1270 extent
// reported elsewhere. No viewport is recorded, so whoever plays it decides the size. The caller
// owns the returned handle.
HMETAFILE RedMetafile() {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, 100, 50, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Rectangle leaves out its right and bottom edges, and without a pen the filled area is one
    // unit smaller still; 101 and 51 make up for it.
    Rectangle(dc, 0, 0, 101, 51);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    return CloseMetaFile(dc);
}

// Returns the whole stream, zero bytes included. A stream that cannot be opened gives the same
// empty string as an empty one. A stream of 5000 bytes is read as 4096, then 904, and the read
// that gets 0 ends the loop.
std::string ReadStream(IStorage* storage, const wchar_t* name) {
    IStream* stream = nullptr;
    if (FAILED(storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream))) return "";
    std::string out;
    char buffer[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) out.append(buffer, got);
    stream->Release();
    return out;
}

// One object behind all the interfaces a container may ask for, with a single reference count.
// Most methods only log the call and succeed; real work is done where a test looks at the result:
// payloads read and written, the red picture, and in-place activation for controls. It holds
// references to its site, sinks and storage as they are handed in.
class TestObject : public IOleObject,
                   public IDataObject,
                   public IPersistStorage,
                   public IPersistFile,
                   public IOleCache,
                   public IViewObject2,
                   public IRunnableObject,
                   public IOleInPlaceObject {
public:
    // The control mode is copied at creation, so a test sets gLog.control before the insert;
    // changing it later affects only new objects.
    TestObject() : control_(gLog.control) {
        ++gLog.liveObjects;
        gLog.lastObject = this;
    }
    virtual ~TestObject() {
        --gLog.liveObjects;
        // Cleared only if it still points here: when an older object dies after a newer one was
        // made, the newer one stays on record.
        if (gLog.lastObject == static_cast<IOleObject*>(this)) gLog.lastObject = nullptr;
        if (storage_) storage_->Release();
        if (site_) site_->Release();
        if (window_) DestroyWindow(window_);
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // Each base has its own vtable pointer, so the cast picks the right one for the id.
        // IUnknown must give the same pointer on every query, as COM compares objects by it. The
        // in-place interfaces are offered only in control mode, and a refused id leaves null in
        // out.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *out = static_cast<IOleObject*>(this);
        else if (iid == IID_IDataObject)
            *out = static_cast<IDataObject*>(this);
        else if (iid == IID_IPersistStorage || iid == IID_IPersist)
            *out = static_cast<IPersistStorage*>(this);
        else if (iid == IID_IPersistFile)
            *out = static_cast<IPersistFile*>(this);
        else if (iid == IID_IOleCache)
            *out = static_cast<IOleCache*>(this);
        else if (iid == IID_IViewObject || iid == IID_IViewObject2)
            *out = static_cast<IViewObject2*>(this);
        else if (iid == IID_IRunnableObject)
            *out = static_cast<IRunnableObject*>(this);
        else if (control_ && (iid == IID_IOleInPlaceObject || iid == IID_IOleWindow))
            *out = static_cast<IOleInPlaceObject*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        // The count is kept in a local because refs_ is gone once the object has deleted itself.
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        gLog.calls.push_back(site ? "SetClientSite" : "SetClientSite(null)");
        // The new site is referenced before the old one is released, so setting the same site
        // again cannot drop its count to zero in between.
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        // The log borrows the pointer without a reference of its own; it is null again after
        // SetClientSite(null).
        gLog.lastSite = site;
        return S_OK;
    }
    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        *site = site_;
        if (site_) site_->AddRef();
        return S_OK;
    }
    STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR object) override {
        gLog.calls.push_back("SetHostNames(" + Narrow(app) + "|" + Narrow(object) + ")");
        return S_OK;
    }
    // Only logs. The site and storage are given up in SetClientSite(null) and HandsOffStorage, or
    // at destruction.
    STDMETHODIMP Close(DWORD option) override {
        gLog.calls.push_back("Close(" + std::to_string(option) + ")");
        return S_OK;
    }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT) override {
        gLog.calls.push_back("DoVerb(" + std::to_string(verb) + ")");
        // Verb and parent window are pushed together, so equal indexes in the two lists belong to
        // one call.
        gLog.verbs.push_back(verb);
        gLog.verbWindows.push_back(parent);
        // Without control mode the verb falls through to S_OK with nothing activated.
        if (verb == OLEIVERB_INPLACEACTIVATE && control_) return ActivateInPlace(site, parent);
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override {
        gLog.calls.push_back("Update");
        return S_OK;
    }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* id) override {
        *id = kClassId;
        return S_OK;
    }
    // Tells the caller to read the type name from the registry, where RegisterTestOleServer put
    // it.
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    // In hundredths of a millimetre, so one inch by half an inch. The view's GetExtent, the
    // metafile pictures and the clipboard descriptor repeat these numbers; change them together.
    STDMETHODIMP GetExtent(DWORD, SIZEL* size) override {
        size->cx = 2540;
        size->cy = 1270;
        return S_OK;
    }
    // Room for one sink: a second Advise replaces the first. The connection is the same number
    // each time, so a container that hands back what it got shows up in the log as Unadvise(4711).
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override {
        gLog.calls.push_back("Advise");
        if (sink) sink->AddRef();
        if (sink_) sink_->Release();
        sink_ = sink;
        *connection = 4711;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD connection) override {
        gLog.calls.push_back("Unadvise(" + std::to_string(connection) + ")");
        if (sink_) sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override {
        *status = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IDataObject
    STDMETHODIMP GetData(FORMATETC* format, STGMEDIUM* medium) override {
        // Counted and logged before the format is judged, so refused requests appear too.
        gLog.getDataRequests++;
        gLog.calls.push_back("GetData(" + std::to_string(format->cfFormat) + ")");
        // tymed is a set of bits: a caller may offer several media as long as the metafile one is
        // among them.
        if (format->cfFormat != CF_METAFILEPICT || !(format->tymed & TYMED_MFPICT)) return DV_E_FORMATETC;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
        auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(block));
        mfp->mm = MM_ANISOTROPIC;
        mfp->xExt = 2540;
        mfp->yExt = 1270;
        mfp->hMF = RedMetafile();
        GlobalUnlock(block);
        medium->tymed = TYMED_MFPICT;
        medium->hMetaFilePict = block;
        // With no release object, the receiver owns both the block and the metafile inside it;
        // ReleaseStgMedium frees the two together.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryGetData(FORMATETC* format) override {
        return format->cfFormat == CF_METAFILEPICT ? S_OK : DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        // The interface wants ptd set to null even when no canonical format is given.
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    // Also IOleCache::SetData, which has the same signature: the file-based
    // creation fills the cache through it.
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM* medium, BOOL release) override {
        // With release set, the medium has become this object's property, so it must be freed
        // although its data is not used.
        if (release && medium) ReleaseStgMedium(medium);
        return S_OK;
    }
    STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

    // IPersistStorage (IPersist::GetClassID is shared with IPersistFile)
    STDMETHODIMP GetClassID(CLSID* id) override {
        *id = kClassId;
        return S_OK;
    }
    // S_OK means changed, so a container that asks before saving goes on to call Save.
    STDMETHODIMP IsDirty() override { return S_OK; }
    STDMETHODIMP InitNew(IStorage* storage) override {
        STATSTG stat{};
        // STATFLAG_DEFAULT makes Stat allocate the name, which the caller frees. The name is kept
        // in the log to show which storage the container supplied.
        if (SUCCEEDED(storage->Stat(&stat, STATFLAG_DEFAULT))) {
            gLog.initNewStorage = Narrow(stat.pwcsName);
            CoTaskMemFree(stat.pwcsName);
        }
        gLog.calls.push_back("InitNew(" + gLog.initNewStorage + ")");
        Keep(storage);
        return S_OK;
    }
    // Both streams are read at once and a missing one gives an empty string, so a test can tell
    // from the log which of them the container wrote. The entry starts with "Load(", which the
    // fuzz driver looks for; the file variant logs "LoadFile(" and is not matched.
    STDMETHODIMP Load(IStorage* storage) override {
        gLog.loadedPayload = ReadStream(storage, TEST_OLE_PAYLOAD_STREAM);
        gLog.ole10Native = ReadStream(storage, L"\1Ole10Native");
        gLog.calls.push_back("Load(" + gLog.loadedPayload + ")");
        Keep(storage);
        return S_OK;
    }
    STDMETHODIMP Save(IStorage* storage, BOOL) override {
        IStream* stream = nullptr;
        // STGM_CREATE replaces a stream left by an earlier save, so saving twice into one storage
        // works. Committing the storage is left to the caller.
        HRESULT hr = storage->CreateStream(TEST_OLE_PAYLOAD_STREAM, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                           0, &stream);
        if (FAILED(hr)) return hr;
        ULONG written = 0;
        stream->Write(gLog.payloadToSave.data(), ULONG(gLog.payloadToSave.size()), &written);
        stream->Release();
        gLog.savedPayload = gLog.payloadToSave;
        gLog.calls.push_back("Save(" + gLog.savedPayload + ")");
        return S_OK;
    }
    STDMETHODIMP SaveCompleted(IStorage* storage) override {
        gLog.calls.push_back("SaveCompleted");
        // Null means the storage held so far stays in use; another storage takes its place, as
        // after HandsOffStorage.
        if (storage) Keep(storage);
        return S_OK;
    }
    STDMETHODIMP HandsOffStorage() override {
        gLog.calls.push_back("HandsOffStorage");
        if (storage_) storage_->Release();
        storage_ = nullptr;
        return S_OK;
    }

    // IPersistFile
    STDMETHODIMP Load(LPCOLESTR file, DWORD) override {
        // Records the name only; the file is not opened and need not exist.
        gLog.loadedFile = Narrow(file);
        gLog.calls.push_back("LoadFile(" + gLog.loadedFile + ")");
        return S_OK;
    }
    STDMETHODIMP Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP SaveCompleted(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }

    // IOleCache
    STDMETHODIMP Cache(FORMATETC*, DWORD, DWORD* connection) override {
        if (connection) *connection = 1;
        return S_OK;
    }
    STDMETHODIMP Uncache(DWORD) override { return S_OK; }
    STDMETHODIMP EnumCache(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP InitCache(IDataObject*) override { return S_OK; }

    // IViewObject2
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        gLog.calls.push_back("Draw");
        if (!bounds) return E_INVALIDARG;
        // The caller passes a RECTL while FillRect takes a RECT, so the four edges are copied
        // over.
        RECT r = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return S_FALSE; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    // The view's sink is held apart from the one given to Advise, so a container may set both.
    // Content aspect is logged as SetAdvise(1).
    STDMETHODIMP SetAdvise(DWORD aspect, DWORD, IAdviseSink* sink) override {
        gLog.calls.push_back(sink ? "SetAdvise(" + std::to_string(aspect) + ")" : "SetAdvise(null)");
        if (sink) sink->AddRef();
        if (viewSink_) viewSink_->Release();
        viewSink_ = sink;
        return S_OK;
    }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        size->cx = 2540;
        size->cy = 1270;
        return S_OK;
    }

    // IRunnableObject
    STDMETHODIMP GetRunningClass(LPCLSID id) override {
        *id = kClassId;
        return S_OK;
    }
    STDMETHODIMP Run(LPBINDCTX) override { return S_OK; }
    // Reports running from the start, so a container need not call Run first.
    STDMETHODIMP_(BOOL) IsRunning() override { return TRUE; }
    STDMETHODIMP LockRunning(BOOL, BOOL) override { return S_OK; }
    STDMETHODIMP SetContainedObject(BOOL contained) override {
        gLog.calls.push_back(std::string("SetContainedObject(") + (contained ? "1" : "0") + ")");
        return S_OK;
    }

    // IOleInPlaceObject (controls only)
    STDMETHODIMP GetWindow(HWND* window) override {
        *window = window_;
        // Fails until an activation has made the window.
        return window_ ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP InPlaceDeactivate() override {
        gLog.calls.push_back("InPlaceDeactivate");
        return S_OK;
    }
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT) override {
        gLog.calls.push_back("SetObjectRects");
        // The rectangle holds edges and MoveWindow takes a size: 10, 20, 110, 70 becomes a 100 by
        // 50 window at 10, 20. Before activation there is nothing to move and only the call is
        // logged.
        if (window_ && position)
            MoveWindow(window_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, FALSE);
        return S_OK;
    }
    STDMETHODIMP ReactivateAndUndo() override { return S_OK; }

private:
    void Keep(IStorage* storage) {
        // Referenced before the old one is released, as the same storage may be passed again. The
        // argument must not be null, which is why SaveCompleted checks first.
        storage->AddRef();
        if (storage_) storage_->Release();
        storage_ = storage;
    }

    // Plays a control's side of in-place activation: asks the site for permission, announces
    // itself, fetches the window context, then reads ambient properties and makes a child window.
    // What the site answers goes into the log for the test to compare.
    HRESULT ActivateInPlace(IOleClientSite* site, HWND parent) {
        // Tested before the site is touched, so a forced failure leaves only the DoVerb entry in
        // the log.
        if (gLog.failActivation) return E_FAIL;
        IOleInPlaceSite* inPlace = nullptr;
        if (!site || FAILED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlace))))
            return E_NOINTERFACE;
        HRESULT hr = inPlace->CanInPlaceActivate();
        gLog.calls.push_back("CanInPlaceActivate");
        // Each step runs only while hr is a success, but its entry is pushed either way; the
        // returned hr tells whether the site agreed.
        if (SUCCEEDED(hr)) hr = inPlace->OnInPlaceActivate();
        gLog.calls.push_back("OnInPlaceActivate");
        IOleInPlaceFrame* frame = nullptr;
        IOleInPlaceUIWindow* document = nullptr;
        OLEINPLACEFRAMEINFO info{};
        // The site may check cb to learn which form of the structure it is filling, so it is set
        // before the call.
        info.cb = sizeof info;
        if (SUCCEEDED(hr))
            hr = inPlace->GetWindowContext(&frame, &document, &gLog.activationPosition, &gLog.activationClip, &info);
        gLog.calls.push_back("GetWindowContext");
        gLog.activationFrameWindow = info.hwndFrame;
        // Frame and document come with references that are this function's to release; a site may
        // leave either of them null.
        if (frame) frame->Release();
        if (document) document->Release();
        inPlace->Release();
        IDispatch* ambient = nullptr;
        if (SUCCEEDED(site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambient)))) {
            // The last id, -1, names no property, so its entry shows how the site answers an id it
            // does not know.
            for (DISPID id : {DISPID_AMBIENT_USERMODE, DISPID_AMBIENT_BACKCOLOR, DISPID_AMBIENT_SHOWHATCHING, -1}) {
                VARIANT v;
                VariantInit(&v);
                DISPPARAMS none{};
                HRESULT got = ambient->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr);
                // Written as type and value: a true boolean reads "11:-1", a long 5 reads "3:5". A
                // boolean fills only 16 bits of the variant, so it is read through boolVal rather
                // than lVal.
                std::string text =
                    FAILED(got) ? "failed"
                                : std::to_string(v.vt) + ":" + std::to_string(v.vt == VT_BOOL ? v.boolVal : v.lVal);
                gLog.ambients.emplace_back(long(id), text);
            }
            ambient->Release();
        }
        // Made once and reused by later activations. The 10 by 10 size is only a start;
        // SetObjectRects moves and sizes it.
        if (!window_ && parent)
            window_ = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr, nullptr,
                                      nullptr);
        return hr;
    }

    // Starts at one, the creator's reference, which the factory drops after its query.
    ULONG refs_ = 1;
    bool control_;
    IOleClientSite* site_ = nullptr;
    IAdviseSink* sink_ = nullptr;
    IAdviseSink* viewSink_ = nullptr;
    IStorage* storage_ = nullptr;
    HWND window_ = nullptr;

public:
    void DropSinks() {
        if (sink_) sink_->Release();
        if (viewSink_) viewSink_->Release();
        sink_ = viewSink_ = nullptr;
    }
};

// The data object a test offers as clipboard or drop content: one embedded object, also described
// as a link and as a picture. GetData builds a fresh medium on each request and hands it over
// entirely, so the object keeps nothing but its three strings.
class ClipObject : public IDataObject {
public:
    ClipObject(std::string payload, std::string document, std::string item)
        : payload_(std::move(payload)), document_(std::move(document)), item_(std::move(item)) {
        // Registered formats get their numbers at run time, and the same name yields the same
        // number throughout the session, so the control's own lookup agrees with these.
        embedSource_ = CLIPFORMAT(RegisterClipboardFormatA("Embed Source"));
        descriptor_ = CLIPFORMAT(RegisterClipboardFormatA("Object Descriptor"));
        ownerLink_ = CLIPFORMAT(RegisterClipboardFormatA("OwnerLink"));
        linkSource_ = CLIPFORMAT(RegisterClipboardFormatA("Link Source"));
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDataObject) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP GetData(FORMATETC* f, STGMEDIUM* m) override {
        *m = STGMEDIUM{};
        if (f->cfFormat == embedSource_ && (f->tymed & TYMED_ISTORAGE)) {
            ILockBytes* bytes = nullptr;
            IStorage* storage = nullptr;
            // TRUE ties the memory to the byte array's last release. The storage takes its own
            // reference on the array, so releasing it below leaves the storage usable.
            if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes))) return E_OUTOFMEMORY;
            HRESULT hr =
                StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
            bytes->Release();
            if (FAILED(hr)) return hr;
            Fill(storage);
            m->tymed = TYMED_ISTORAGE;
            m->pstg = storage;
            return S_OK;
        }
        if (f->cfFormat == descriptor_ && (f->tymed & TYMED_HGLOBAL)) {
            // Zeroed memory leaves the offsets of the optional names at 0, which means that no
            // names follow.
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(OBJECTDESCRIPTOR));
            auto* d = static_cast<OBJECTDESCRIPTOR*>(GlobalLock(h));
            d->cbSize = sizeof *d;
            d->clsid = kClassId;
            d->dwDrawAspect = DVASPECT_CONTENT;
            d->sizel = {2540, 1270};
            GlobalUnlock(h);
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = h;
            return S_OK;
        }
        if (f->cfFormat == ownerLink_ && (f->tymed & TYMED_HGLOBAL)) {
            // Class, document and item each end in a zero and one more closes the list. For
            // document C:\a.vy and item "item", 8 + 5 + 1 = 14 bytes follow the class.
            const std::string text = std::string(TEST_OLE_PROGID) + '\0' + document_ + '\0' + item_ + '\0' + '\0';
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size());
            // Copied by size, since the text has zeros inside and a string copy would stop after
            // the class.
            memcpy(GlobalLock(h), text.data(), text.size());
            GlobalUnlock(h);
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = h;
            return S_OK;
        }
        if (f->cfFormat == linkSource_ && (f->tymed & TYMED_ISTREAM)) {
            // The document's file moniker, then the class, as a link source is written.
            IStream* stream = nullptr;
            IMoniker* moniker = nullptr;
            wchar_t wide[MAX_PATH];
            MultiByteToWideChar(CP_ACP, 0, document_.c_str(), -1, wide, MAX_PATH);
            if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return E_OUTOFMEMORY;
            HRESULT hr = CreateFileMoniker(wide, &moniker);
            // IMoniker derives from IPersistStream. OleSaveToStream writes the moniker's class id
            // before its data, so a reader can recreate it and then find the server's class behind
            // it.
            if (SUCCEEDED(hr)) hr = OleSaveToStream(reinterpret_cast<IPersistStream*>(moniker), stream);
            if (SUCCEEDED(hr)) hr = WriteClassStm(stream, kClassId);
            if (moniker) moniker->Release();
            if (FAILED(hr)) {
                // The medium does not have the stream yet, so it is released here and the caller
                // gets an empty medium with the error.
                stream->Release();
                return hr;
            }
            LARGE_INTEGER zero{};
            // Writing left the position at the end; a receiver reads from where the stream stands.
            stream->Seek(zero, STREAM_SEEK_SET, nullptr);
            m->tymed = TYMED_ISTREAM;
            m->pstm = stream;
            return S_OK;
        }
        if (f->cfFormat == CF_METAFILEPICT && (f->tymed & TYMED_MFPICT)) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(METAFILEPICT));
            auto* mfp = static_cast<METAFILEPICT*>(GlobalLock(block));
            *mfp = {MM_ANISOTROPIC, 2540, 1270, RedMetafile()};
            GlobalUnlock(block);
            m->tymed = TYMED_MFPICT;
            m->hMetaFilePict = block;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    // Here the caller brings the storage and keeps it; only the embedded format can be written
    // that way.
    STDMETHODIMP GetDataHere(FORMATETC* f, STGMEDIUM* m) override {
        if (f->cfFormat != embedSource_ || m->tymed != TYMED_ISTORAGE || !m->pstg) return DV_E_FORMATETC;
        Fill(m->pstg);
        return S_OK;
    }
    STDMETHODIMP QueryGetData(FORMATETC* f) override {
        for (const FORMATETC& mine : Formats())
            if (mine.cfFormat == f->cfFormat) return S_OK;
        return DV_E_FORMATETC;
    }
    STDMETHODIMP GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    STDMETHODIMP SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> formats = Formats();
        return SHCreateStdEnumFmtEtc(UINT(formats.size()), formats.data(), out);
    }
    STDMETHODIMP DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    STDMETHODIMP EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    // The list that EnumFormatEtc hands out and QueryGetData searches. Its order is what a
    // receiver sees, with the embedded object first and the plain picture last. Each entry needs a
    // branch in GetData with the same medium.
    std::vector<FORMATETC> Formats() const {
        return {{embedSource_, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE},
                {descriptor_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                {ownerLink_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                {linkSource_, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM},
                {CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT}};
    }
    // Writes what TestObject::Load reads back: the class id tells OLE which server to create, and
    // the payload goes into the same named stream, so it ends up in the log's loadedPayload.
    void Fill(IStorage* storage) {
        WriteClassStg(storage, kClassId);
        IStream* stream = nullptr;
        if (SUCCEEDED(storage->CreateStream(TEST_OLE_PAYLOAD_STREAM, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            0, &stream))) {
            ULONG written = 0;
            stream->Write(payload_.data(), ULONG(payload_.size()), &written);
            stream->Release();
        }
        storage->Commit(STGC_DEFAULT);
    }
    ULONG refs_ = 1;
    std::string payload_, document_, item_;
    CLIPFORMAT embedSource_, descriptor_, ownerLink_, linkSource_;
};

// Lives as one static object, so its count is not kept: AddRef and Release return fixed numbers
// and nothing is deleted. That is also why QueryInterface hands out this without AddRef.
class Factory : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        *out = nullptr;
        // An outer object would have to supply the identity, which TestObject has no support for.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new TestObject();
        HRESULT hr = static_cast<IOleObject*>(object)->QueryInterface(iid, out);
        // Drops the creator's reference. After a successful query the count goes from 2 to 1 and
        // the caller holds the object; after a refused one it goes from 1 to 0 and the object
        // deletes itself.
        static_cast<IOleObject*>(object)->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory gFactory;

// Creates the key with any missing parents and writes one string value; a null name sets the key's
// default value. It needs write access to HKEY_CLASSES_ROOT and returns false without it.
bool SetKey(const std::string& path, const char* value, const char* name = nullptr) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // REG_SZ data counts its terminator, hence the added one.
    LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(strlen(value) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

}  // namespace

// Compares whole entries, arguments included: "Close(1)" is counted, "Close" alone would match
// nothing.
int OleServerLog::CountOf(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
}

void OleServerLog::Clear() {
    // Carried over because living objects still count themselves down. With one alive, a count
    // reset to 0 would read -1 after its destruction. Everything else returns to its defaults,
    // also the settings, so a test sets control or payloadToSave after Clear.
    const int live = liveObjects;
    *this = OleServerLog{};
    liveObjects = live;
}

OleServerLog& TestOleServerLog() { return gLog; }

const CLSID& TestOleClassId() { return kClassId; }

// The caller receives the object's first reference and ends it with Release.
IDataObject* NewTestClipboardObject(const std::string& payload, const std::string& document, const std::string& item) {
    return new ClipObject(payload, document, item);
}

bool RegisterTestOleServer() {
    const std::string progId = TEST_OLE_PROGID;
    // The chain stops at the first key that cannot be written. The server is found by its class
    // name, its class id and its file extension, and MSDraw is pointed at the same class. The
    // decoy has a class name and server path of its own, but its class id gets no entry under
    // CLSID.
    bool ok =
        SetKey(progId, TEST_OLE_DISPLAY_NAME) && SetKey(progId + "\\CLSID", kClassIdText) &&
        SetKey(progId + "\\protocol\\StdFileEditing\\server", TEST_OLE_SERVER_PATH) &&
        SetKey(std::string("CLSID\\") + kClassIdText, TEST_OLE_DISPLAY_NAME) &&
        SetKey(std::string("CLSID\\") + kClassIdText + "\\ProgID", TEST_OLE_PROGID) &&
        SetKey(TEST_OLE_EXTENSION, TEST_OLE_PROGID) && SetKey("MSDraw\\CLSID", kClassIdText) &&
        SetKey(std::string(TEST_OLE_DECOY_PROGID), "Vyr Ole Test Decoy") &&
        SetKey(std::string(TEST_OLE_DECOY_PROGID) + "\\CLSID", kDecoyClassIdText) &&
        SetKey(std::string(TEST_OLE_DECOY_PROGID) + "\\protocol\\StdFileEditing\\server", TEST_OLE_DECOY_SERVER_PATH);
    // The class object is registered once, after the keys, and a repeated call only rewrites them.
    // Being registered as a local server in this process, it answers creation requests without a
    // server program being started; REGCLS_MULTIPLEUSE lets it serve many of them.
    if (ok && !gRegistration)
        ok = SUCCEEDED(
            CoRegisterClassObject(kClassId, &gFactory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &gRegistration));
    return ok;
}

void UnregisterTestOleServer() {
    // Needs COM still running, so the tests call this before OleUninitialize. The cookie is zeroed
    // afterwards so that the next test registers again.
    if (gRegistration) CoRevokeClassObject(gRegistration);
    gRegistration = 0;
    for (const std::string key :
         {std::string(TEST_OLE_PROGID), std::string("CLSID\\") + kClassIdText, std::string(TEST_OLE_EXTENSION),
          std::string("MSDraw"), std::string(TEST_OLE_DECOY_PROGID)})
        RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
}
