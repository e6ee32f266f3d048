#pragma once

#include <cstdint>

// The three flag words of a control.  `flags` and `flags2` are set by the host
// (VyrSetFlags, VyrSetFlags2; new controls copy gDefaultFlags and
// gDefaultFlags2); `paintState` holds internal state only.  A bit without a
// name here has no effect.

// Bits of `flags` (and of gDefaultFlags).
constexpr uint32_t FLAG_FIT_PICTURE_TO_FRAME = 0x00000001u;
constexpr uint32_t FLAG_METRIC_UNITS = 0x00000002u;
constexpr uint32_t FLAG_STORE_MESSAGES = 0x00000004u;  // record reports, show no box
constexpr uint32_t FLAG_APPLY_PRINTER_SETUP = 0x00000008u;
constexpr uint32_t FLAG_EMBED_LINKED_PICTURES = 0x00000010u;
constexpr uint32_t FLAG_NO_ACCELERATORS = 0x00000020u;
constexpr uint32_t FLAG_APPEND_CELL_SLOT = 0x00000040u;  // internal, one-shot
constexpr uint32_t FLAG_READONLY_CARET = 0x00000080u;
constexpr uint32_t FLAG_SKIP_DELETE_CHECKS = 0x00000100u;  // internal while a field is deleted
constexpr uint32_t FLAG_NO_WAIT_CURSOR = 0x00000200u;
constexpr uint32_t FLAG_NO_BRING_TO_TOP = 0x00000400u;
constexpr uint32_t FLAG_HSCROLL_LONGEST_LINE = 0x00000800u;
constexpr uint32_t FLAG_MDI_ACTIVATE = 0x00001000u;
constexpr uint32_t FLAG_KEEP_DRAWING_SIZES = 0x00002000u;
constexpr uint32_t FLAG_NORMALIZE_OVER_HIDDEN = 0x00004000u;
constexpr uint32_t FLAG_VSCROLL_WHEN_NEEDED = 0x00008000u;
constexpr uint32_t FLAG_NO_PALETTE = 0x00010000u;
constexpr uint32_t FLAG_KEEP_PICT_ASPECT = 0x00020000u;
constexpr uint32_t FLAG_KEEP_FRAME_ASPECT = 0x00040000u;
constexpr uint32_t FLAG_DROP_AT_POINT = 0x00080000u;
constexpr uint32_t FLAG_NO_PRINTER_LOOKUP = 0x00100000u;
constexpr uint32_t FLAG_NO_TEXT_DRAG = 0x00200000u;
constexpr uint32_t FLAG_NO_OBJECT_ACTIVATION = 0x00400000u;
constexpr uint32_t FLAG_FINE_COLOR_QUANTIZE = 0x00800000u;
constexpr uint32_t FLAG_NO_DRAW_OBJECTS = 0x01000000u;
constexpr uint32_t FLAG_READONLY_BREAK_LABELS = 0x02000000u;
constexpr uint32_t FLAG_SELECT_WHOLE_LINKS = 0x04000000u;
constexpr uint32_t FLAG_OFFSCREEN_PAINT = 0x08000000u;  // on by default, cleared at close
constexpr uint32_t FLAG_NO_OLE = 0x10000000u;
constexpr uint32_t FLAG_NEW_TABLE_AT_ROW_START = 0x20000000u;
constexpr uint32_t FLAG_CELL_BLOCK_WITH_MARK = 0x40000000u;  // on by default
constexpr uint32_t FLAG_DECIMAL_COMMA = 0x80000000u;

// Bits of `flags2` (and of gDefaultFlags2).
constexpr uint32_t FLAG2_NO_STYLE_IN_CELLS = 0x00000001u;
constexpr uint32_t FLAG2_SNAPSHOT_BACKGROUND = 0x00000002u;
constexpr uint32_t FLAG2_EDIT_BETWEEN_PROTECTED = 0x00000008u;
constexpr uint32_t FLAG2_ROW_PAINT_OPTION = 0x00000010u;
constexpr uint32_t FLAG2_SEGMENT_PAINT_OPTION = 0x00000020u;
constexpr uint32_t FLAG2_NO_CARET = 0x00000040u;
constexpr uint32_t FLAG2_PAGE_NUMBERS_FROM_TABLE = 0x00000080u;
constexpr uint32_t FLAG2_NO_MOUSE_CURSOR = 0x00000100u;
constexpr uint32_t FLAG2_LIVE_THUMB_SCROLL = 0x00000200u;
constexpr uint32_t FLAG2_NO_BACKGROUND_REPAGINATE = 0x00000400u;
constexpr uint32_t FLAG2_NO_BACKUP = 0x00000800u;
constexpr uint32_t FLAG2_SELECT_FRAME_PICTURE = 0x00001000u;
constexpr uint32_t FLAG2_NO_SOFT_BREAK_LABEL = 0x00002000u;
constexpr uint32_t FLAG2_PROTECTION_ON = 0x00004000u;
constexpr uint32_t FLAG2_HIDDEN_IN_WRITER_STATE = 0x00008000u;
constexpr uint32_t FLAG2_PLAIN_FIELD_RESULTS = 0x00010000u;
constexpr uint32_t FLAG2_STOP_TIMERS = 0x00020000u;
constexpr uint32_t FLAG2_NO_AUTO_HDRFTR_VIEW = 0x00040000u;
constexpr uint32_t FLAG2_FULL_COLOR_ENTRY0 = 0x00080000u;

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
constexpr uint32_t PSTATE_STYLE800_VISIBLE = 0x00000400u;
constexpr uint32_t PSTATE_INVALIDATION_PENDING = 0x00000800u;
constexpr uint32_t PSTATE_IME_FINISHING = 0x00002000u;
constexpr uint32_t PSTATE_NO_FRAME_GRAB_MARGIN = 0x00004000u;
