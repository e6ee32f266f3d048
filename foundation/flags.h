#pragma once

#include <cstdint>

// Bits of a control's `flags` word (and of gDefaultFlags for new controls).
constexpr uint32_t FLAG_STORE_MESSAGES = 0x00000004u;  // record reports, show no box
constexpr uint32_t FLAG_DECIMAL_COMMA = 0x80000000u;   // the comma separates decimals in dialogs

// Bits of a control's internal `paintState` word.
constexpr uint32_t PSTATE_KEEP_DIRTY_LINE = 0x4;  // a typed character does not lower firstDirtyLine
constexpr uint32_t PSTATE_NO_LINE_LIMIT = 0x100;  // maxLinesLimit is lifted
