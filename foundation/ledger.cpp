/*
 * Releases window-system objects and lowers a live count only when the system call succeeds, so a
 * failed release still shows as live.
 */
#include "foundation/ledger.h"

std::atomic<long> gLiveGdiObjects{0};
std::atomic<long> gLiveUserObjects{0};

// Reads the counters one after the other, so other threads may change one in between.
HandleCounts LiveHandles() { return {gLiveGdiObjects, gLiveUserObjects}; }

void DeleteGdi(HGDIOBJ object) {
    if (object && DeleteObject(object)) CountObject(gLiveGdiObjects, -1);
}

void DeleteGdiDC(HDC dc) {
    if (dc && DeleteDC(dc)) CountObject(gLiveGdiObjects, -1);
}

void DestroyUserWindow(HWND window) {
    if (window && DestroyWindow(window)) CountObject(gLiveUserObjects, -1);
}

void DestroyUserCursor(HCURSOR cursor) {
    if (cursor && DestroyCursor(cursor)) CountObject(gLiveUserObjects, -1);
}

void DestroyUserAccel(HACCEL table) {
    if (table && DestroyAcceleratorTable(table)) CountObject(gLiveUserObjects, -1);
}
