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
