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

extern "C" int WINAPI VyrCellBorder(HWND window, int range, int top, int bottom, int left, int right, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrCellShading(HWND window, int range, int shading, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrCellVertAlign(HWND window, int range, int align, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrCellColor(HWND window, int range, COLORREF color, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrHtmlCellWidthFlag(HWND window, int range, int type, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrRowHeight(HWND window, int height, int allRows, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrRowPositionEx(HWND window, int align, int indent, int allRows, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrRowPosition(HWND window, int align, int allRows, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrSetCellInfo(HWND window, int cell, COLORREF bkColor, int margin) { return 0; }
extern "C" int WINAPI VyrGetCellInfo(HWND window, int cell, int* row, int* prevCell, int* nextCell, int* width,
                                     DWORD* borderSides, int* shading, int* rowSpan, int* colSpan, DWORD* flags) {
    return 0;
}
extern "C" int WINAPI VyrGetCellInfo2(HWND window, int cell, COLORREF* bkColor, int* margin) { return 0; }
extern "C" int WINAPI VyrGetCellBorderWidth(HWND window, int cell, int* left, int* right, int* top, int* bottom) {
    return 0;
}
extern "C" int WINAPI VyrGetRowInfo(HWND window, int row, int* height, int* rowHeight, int* htmlTableWidth,
                                    int* prevRow, int* nextRow, int* indent, DWORD* flags, DWORD* borderSides,
                                    int* sumOfCellWidths) {
    return 0;
}
extern "C" int WINAPI VyrAdjustHtmlTable(HWND window) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSetHtmlTblWidth(HWND window, int cell, int width) { return 0; }
extern "C" int WINAPI VyrEquateHtmlTable(HWND window, int cell, int columns) { return 0; }
int MeasureCellContent(InstanceRecord* rec, int cell, int* minTwips, int* maxTwips) { return 0; }
