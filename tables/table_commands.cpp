#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "tables/tables.h"

// The table commands are noted and report success until tables can be made
// and changed; the grid lines are a view option kept in the record.

namespace {
int Noted(const char* routine, HWND window) {
    NoteCall(routine);
    return GetInstanceRecord(window) ? 1 : 0;
}
}  // namespace

extern "C" int WINAPI VyrCreateTable(HWND window, int rows, int columns, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrInsertTableRow(HWND window, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrInsertTableCol(HWND window, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSplitCell(HWND window, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrDeleteCells(HWND window, int range) { return Noted(__func__, window); }
extern "C" int WINAPI VyrRowPosition(HWND window, int range, int position) { return Noted(__func__, window); }
extern "C" int WINAPI VyrCellBorder(HWND window, int range, int width) { return Noted(__func__, window); }
extern "C" int WINAPI VyrCellShading(HWND window, int range, int shading) { return Noted(__func__, window); }
extern "C" int WINAPI VyrRowHeight(HWND window, int range, int height) { return Noted(__func__, window); }
extern "C" int WINAPI VyrCellVertAlign(HWND window, int range, int align) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSelectCol(HWND window, int repaint) { return Noted(__func__, window); }

int MergeSelectedCells(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int ToggleTableGrid(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->showTableGrid = !rec->showTableGrid;
    PaintWindow(rec);
    return 1;
}
