#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "tables/tables.h"

// The table commands that cannot change tables yet note their call and report success.

namespace {
int Noted(const char* routine, HWND window) {
    NoteCall(routine);
    return GetInstanceRecord(window) ? 1 : 0;
}
}  // namespace

extern "C" int WINAPI VyrAdjustHtmlTable(HWND window) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSetHtmlTblWidth(HWND window, int cell, int width) { return 0; }
extern "C" int WINAPI VyrEquateHtmlTable(HWND window, int cell, int columns) { return 0; }
int MeasureCellContent(InstanceRecord* rec, int cell, int* minTwips, int* maxTwips) { return 0; }
