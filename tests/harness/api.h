#pragma once

#include <windows.h>

#include "foundation/vyr.h"

// Black-box access to VYR32.DLL: everything goes through GetProcAddress, so
// these tests see exactly what a host sees.
HMODULE VyrModule();
void SetVyrModule(HMODULE module);

template <class Fn>
Fn VyrProc(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(VyrModule(), name)));
}

// VYR(VyrDataVersion)() calls the export with the header's own signature.
#define VYR(name) VyrProc<decltype(&::name)>(#name)
