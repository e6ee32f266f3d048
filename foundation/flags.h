#pragma once

#include <cstdint>

// Bits of a control's `flags` word (and of gDefaultFlags for new controls).
constexpr uint32_t FLAG_STORE_MESSAGES = 0x00000004u;  // record reports, show no box
