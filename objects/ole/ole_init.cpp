#include <ole2.h>
#include <shellapi.h>
#include <windows.h>

#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/process_lock.h"
#include "objects/objects.h"
#include "objects/ole/ole_internal.h"

namespace {

// OLE is started once per thread; the controls of a thread share the start.
struct OleThreadEntry {
    DWORD threadId;
    int useCount;           // control windows of the thread with OLE started; 0 = free entry
    IStorage* rootStorage;  // the thread's temporary root compound file; used by that thread only
};
// Process-wide: the entries and gOleThreadCount are touched only under
// gOleThreadsLock.  OLE itself is started and ended outside the lock (it may
// pump messages); an entry is claimed first, so that no other thread takes it.
ProcessLock gOleThreadsLock;
OleThreadEntry gOleThreads[OLE_THREAD_SLOTS];

OleThreadEntry* EntryOf(DWORD threadId) {
    for (auto& entry : gOleThreads)
        if (entry.useCount > 0 && entry.threadId == threadId) return &entry;
    return nullptr;
}

}  // namespace

int InitOle(InstanceRecord* rec) {
    if (rec->flags & FLAG_NO_OLE) return 1;
    DWORD thread = GetCurrentThreadId();
    OleThreadEntry* claimed = nullptr;
    bool full = false;
    {
        ProcessLockScope lock(gOleThreadsLock);
        if (OleThreadEntry* entry = EntryOf(thread)) {
            ++entry->useCount;
        } else {
            for (auto& candidate : gOleThreads)
                if (candidate.useCount == 0) {
                    claimed = &candidate;
                    break;
                }
            if (claimed) {
                claimed->threadId = thread;
                claimed->useCount = 1;
                ++gOleThreadCount;
            } else {
                full = true;
            }
        }
    }
    if (full) return ReportError(rec, MSG_TASK_TABLE_FULL, "InitOle");
    if (claimed) {
        // The thread's first window starts OLE and makes the root storage.
        int message = 0;
        IStorage* root = nullptr;
        const DWORD build = OleBuildVersion();
        if (HIWORD(build) != 23 || LOWORD(build) < 639) {
            message = MSG_OLE_VERSION_INVALID;
        } else {
            HRESULT hr = OleInitialize(nullptr);
            if (hr != S_OK && hr != S_FALSE) {
                ShowOleError(rec, hr);
                message = MSG_OLE_INIT_ERROR;
            } else {
                hr = StgCreateDocfile(
                    nullptr,
                    STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                    &root);
                if (FAILED(hr) || !root) {
                    ShowOleError(rec, hr);
                    OleUninitialize();
                    message = MSG_OLE_STORAGE_CREATE_ERROR;
                }
            }
        }
        if (message) {
            {
                ProcessLockScope lock(gOleThreadsLock);
                claimed->useCount = 0;
                claimed->threadId = 0;
                --gOleThreadCount;
            }
            return ReportError(rec, message, "InitOle");
        }
        claimed->rootStorage = root;
    }
    {
        ProcessLockScope lock(gOleThreadsLock);
        OleThreadEntry* entry = EntryOf(thread);
        rec->oleRootStorage = entry ? entry->rootStorage : nullptr;
    }
    rec->oleStream = &rec->oleStreamGet;
    rec->oleStreamOwner = rec;
    rec->oleStreamGet = reinterpret_cast<OleStreamGetFn>(&VyrOleGet);
    rec->oleStreamPut = reinterpret_cast<OleStreamPutFn>(&VyrOlePut);
    rec->oleStarted = 1;
    DragAcceptFiles(rec->hWnd, TRUE);
    return 1;
}

int ExitOle(InstanceRecord* rec) {
    if (!rec->oleStarted) return 1;
    rec->oleStarted = 0;
    if (rec->hWnd) DragAcceptFiles(rec->hWnd, FALSE);
    rec->oleRootStorage = nullptr;
    IStorage* root = nullptr;
    bool last = false;
    {
        ProcessLockScope lock(gOleThreadsLock);
        OleThreadEntry* entry = EntryOf(GetCurrentThreadId());
        if (!entry) return 1;
        if (--entry->useCount == 0) {
            entry->threadId = 0;
            root = entry->rootStorage;
            entry->rootStorage = nullptr;
            --gOleThreadCount;
            last = true;
        }
    }
    if (root) root->Release();
    if (last) OleUninitialize();
    return 1;
}
