#pragma once

// Counts of the window-system objects the control holds, so that a test can
// see that every object made is released again (the system's own counters are
// not available everywhere).  A test instrument: counted only while the test
// instruments are on, and then by every thread at once.

#include <windows.h>

#include <atomic>

#include "foundation/instruments.h"

struct HandleCounts {
    long gdi;   // fonts, pens, bitmaps, regions, DCs made
    long user;  // windows, cursors, accelerator tables made
};

HandleCounts LiveHandles();

// Process-wide counts, changed atomically by any thread.
extern std::atomic<long> gLiveGdiObjects;
extern std::atomic<long> gLiveUserObjects;

inline void CountObject(std::atomic<long>& counter, long change) {
    if (TestInstrumentsOn()) counter.fetch_add(change, std::memory_order_relaxed);
}

// Note an object just made (null is not counted) and pass it on.
template <class H>
H TrackGdi(H handle) {
    if (handle) CountObject(gLiveGdiObjects, 1);
    return handle;
}
template <class H>
H TrackUser(H handle) {
    if (handle) CountObject(gLiveUserObjects, 1);
    return handle;
}

// Release an object counted above; null is ignored.
void DeleteGdi(HGDIOBJ object);
void DeleteGdiDC(HDC dc);
void DestroyUserWindow(HWND window);
void DestroyUserCursor(HCURSOR cursor);
void DestroyUserAccel(HACCEL table);
