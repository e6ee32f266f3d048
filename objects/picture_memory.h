#pragma once

// The movable global blocks of pictures (entry blocks, decoded DIBs, whole
// files), counted so that a test can make the n-th one fail: every loader
// must then reset its entry and free what it had.

#include <windows.h>

HGLOBAL PictGlobalAlloc(UINT flags, SIZE_T bytes);

// Test seam (only while the test instruments are on): from now on the
// failOnCall-th request (1 = the next) fails; 0 switches it off.  Requests
// counts those since the last call.
void SetPictAllocFault(int failOnCall);
int PictAllocRequests();
