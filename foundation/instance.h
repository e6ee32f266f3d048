#pragma once

#include <windows.h>

#include <cstdint>

// The per-control state.  Only what the error services read is here so far;
// control creation fills in the rest of the record.
struct InstanceRecord {
    HWND hWnd = nullptr;
    uint32_t flags = 0;
};
