#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/process_lock.h"
#include "objects/objects.h"

namespace {

// OLE is started once per thread; the controls of a thread share the start.
struct OleThreadEntry {
    DWORD threadId;
    int useCount;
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
    if (claimed && FAILED(OleInitialize(nullptr))) {
        {
            ProcessLockScope lock(gOleThreadsLock);
            claimed->useCount = 0;
            claimed->threadId = 0;
            --gOleThreadCount;
        }
        return ReportError(rec, MSG_OLE_INIT_ERROR, "InitOle");
    }
    rec->oleStarted = 1;
    DragAcceptFiles(rec->hWnd, TRUE);
    return 1;
}

int ExitOle(InstanceRecord* rec) {
    if (!rec->oleStarted) return 1;
    rec->oleStarted = 0;
    if (rec->hWnd) DragAcceptFiles(rec->hWnd, FALSE);
    bool last = false;
    {
        ProcessLockScope lock(gOleThreadsLock);
        OleThreadEntry* entry = EntryOf(GetCurrentThreadId());
        if (!entry) return 1;
        if (--entry->useCount == 0) {
            entry->threadId = 0;
            --gOleThreadCount;
            last = true;
        }
    }
    if (last) OleUninitialize();
    return 1;
}
