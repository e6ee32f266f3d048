#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "objects/objects.h"

namespace {

// OLE is started once per thread; the controls of a thread share the start.
struct OleThreadEntry {
    DWORD threadId;
    int useCount;
};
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
    OleThreadEntry* entry = EntryOf(thread);
    if (!entry) {
        for (auto& candidate : gOleThreads)
            if (candidate.useCount == 0) {
                entry = &candidate;
                break;
            }
        if (!entry) return ReportError(rec, MSG_TASK_TABLE_FULL, "InitOle");
        if (FAILED(OleInitialize(nullptr))) return ReportError(rec, MSG_OLE_INIT_ERROR, "InitOle");
        entry->threadId = thread;
        ++gOleThreadCount;
    }
    ++entry->useCount;
    rec->oleStarted = 1;
    DragAcceptFiles(rec->hWnd, TRUE);
    return 1;
}

int ExitOle(InstanceRecord* rec) {
    if (!rec->oleStarted) return 1;
    rec->oleStarted = 0;
    if (rec->hWnd) DragAcceptFiles(rec->hWnd, FALSE);
    OleThreadEntry* entry = EntryOf(GetCurrentThreadId());
    if (!entry) return 1;
    if (--entry->useCount == 0) {
        OleUninitialize();
        entry->threadId = 0;
        --gOleThreadCount;
    }
    return 1;
}
