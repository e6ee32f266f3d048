#include "foundation/ledger.h"

long gLiveGdiObjects = 0;
long gLiveUserObjects = 0;

HandleCounts LiveHandles() { return {gLiveGdiObjects, gLiveUserObjects}; }

void DeleteGdi(HGDIOBJ object) {
    if (object && DeleteObject(object)) --gLiveGdiObjects;
}

void DeleteGdiDC(HDC dc) {
    if (dc && DeleteDC(dc)) --gLiveGdiObjects;
}

void DestroyUserWindow(HWND window) {
    if (window && DestroyWindow(window)) --gLiveUserObjects;
}

void DestroyUserCursor(HCURSOR cursor) {
    if (cursor && DestroyCursor(cursor)) --gLiveUserObjects;
}

void DestroyUserAccel(HACCEL table) {
    if (table && DestroyAcceleratorTable(table)) --gLiveUserObjects;
}
