#include "foundation/call_log.h"
#include "foundation/instance.h"

extern "C" int WINAPI VyrMergeFields(HWND, LPCSTR, LPCSTR, int) {
    NoteCall(__func__);
    return 0;
}
