#pragma once

// Counts of the window-system objects the control holds, so that a test can
// see that every object made is released again (the system's own counters are
// not available everywhere).

#include <windows.h>

struct HandleCounts {
    long gdi;   // fonts, pens, bitmaps, regions, DCs made
    long user;  // windows, cursors, accelerator tables made
};

HandleCounts LiveHandles();

extern long gLiveGdiObjects;
extern long gLiveUserObjects;

// Note an object just made (null is not counted) and pass it on.
template <class H>
H TrackGdi(H handle) {
    if (handle) ++gLiveGdiObjects;
    return handle;
}
template <class H>
H TrackUser(H handle) {
    if (handle) ++gLiveUserObjects;
    return handle;
}

// Release an object counted above; null is ignored.
void DeleteGdi(HGDIOBJ object);
void DeleteGdiDC(HDC dc);
void DestroyUserWindow(HWND window);
void DestroyUserCursor(HCURSOR cursor);
void DestroyUserAccel(HACCEL table);
