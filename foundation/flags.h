#pragma once

#include <cstdint>

// The three flag words of a control.  `flags` and `flags2` are set by the host
// (VyrSetFlags, VyrSetFlags2; new controls copy gDefaultFlags and
// gDefaultFlags2), so their bits FLAG_ and FLAG2_ are named in the public
// header; `paintState` holds internal state only and is named here.  A bit
// without a name has no effect.
#include "foundation/vyr.h"

// Bits of `paintState`: internal, 0 at creation, never set by an export.
constexpr uint32_t PSTATE_WRITE_TABLE_MARKS = 0x00000001u;
constexpr uint32_t PSTATE_CELL_SELECT_ZONE = 0x00000002u;
constexpr uint32_t PSTATE_KEEP_DIRTY_LINE = 0x00000004u;
constexpr uint32_t PSTATE_MERGE_PRINTING = 0x00000008u;
constexpr uint32_t PSTATE_PAGE_FROM_PRINTER = 0x00000010u;
constexpr uint32_t PSTATE_BACKGROUND_FILL = 0x00000020u;
constexpr uint32_t PSTATE_FOCUS_BY_CLICK = 0x00000040u;
constexpr uint32_t PSTATE_IN_REPAINT = 0x00000080u;
constexpr uint32_t PSTATE_NO_LINE_LIMIT = 0x00000100u;
constexpr uint32_t PSTATE_FRAME_PICTURE = 0x00000200u;  // the frame painter draws a framed picture whole
constexpr uint32_t PSTATE_STYLE800_VISIBLE = 0x00000400u;
constexpr uint32_t PSTATE_INVALIDATION_PENDING = 0x00000800u;
constexpr uint32_t PSTATE_IME_FINISHING = 0x00002000u;
constexpr uint32_t PSTATE_NO_FRAME_GRAB_MARGIN = 0x00004000u;
