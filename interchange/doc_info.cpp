/*
 * Holds up to ten optional strings per document, each slot of the instance record owning a heap
 * copy or holding null.
 */
#include <cstring>

#include "foundation/control.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "interchange/interchange.h"

const char* const kDocInfoKeys[DOC_INFO_SLOTS] = {
    "title", "subject", "author", "manager", "company", "operator", "category", "keywords", "comment", "doccomm",
};

int FreeRtfDocInfo(InstanceRecord* rec) {
    for (char*& value : rec->docInfoValues) {
        MemFree(value);
        value = nullptr;
    }
    return 1;
}

// A null buffer asks for the length alone, so the caller can size one first: "abc" gives 3 and
// needs 4 bytes.
extern "C" int WINAPI VyrGetRtfDocInfo(HWND window, int index, LPSTR text) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || index < 0 || index >= DOC_INFO_SLOTS) return 0;
    if (text) text[0] = 0;
    const char* value = rec->docInfoValues[index];
    if (!value) return 0;
    const int n = int(strlen(value));
    if (text) memcpy(text, value, size_t(n) + 1);
    return n;
}

extern "C" int WINAPI VyrSetRtfDocInfo(HWND window, int index, LPCSTR text) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || index < 0 || index >= DOC_INFO_SLOTS) return 0;
    // The slot is freed and nulled before the copy is tried, so a null text or a failed allocation
    // leaves it empty, not dangling.
    MemFree(rec->docInfoValues[index]);
    rec->docInfoValues[index] = nullptr;
    if (text) {
        const int n = int(strlen(text));
        if (char* copy = static_cast<char*>(MemAlloc(n + 2))) {
            memcpy(copy, text, size_t(n) + 1);
            rec->docInfoValues[index] = copy;
        }
    }
    return 1;
}
