#pragma once

// Paragraph formats, kept by id in a find-or-add table.

#include <cstdint>

// Paragraph flag bits (ParaFormat::flags).
constexpr uint32_t PFLAG_CENTER = 0x1;
constexpr uint32_t PFLAG_RIGHT = 0x2;
constexpr uint32_t PFLAG_DOUBLE_SPACE = 0x4;
constexpr uint32_t PFLAG_BULLET = 0x8;
constexpr uint32_t PFLAG_BOX_TOP = 0x10;
constexpr uint32_t PFLAG_BOX_BOTTOM = 0x20;
constexpr uint32_t PFLAG_BOX_LEFT = 0x40;
constexpr uint32_t PFLAG_BOX_RIGHT = 0x80;
constexpr uint32_t PFLAG_BOX_DOUBLE = 0x100;
constexpr uint32_t PFLAG_BOX_THICK = 0x200;
constexpr uint32_t PFLAG_LEFT = 0x400;
constexpr uint32_t PFLAG_JUSTIFY = 0x800;
constexpr uint32_t PFLAG_HEADER = 0x1000;
constexpr uint32_t PFLAG_FOOTER = 0x2000;
constexpr uint32_t PFLAG_KEEP = 0x4000;
constexpr uint32_t PFLAG_KEEP_NEXT = 0x8000;
constexpr uint32_t PFLAG_ALIGN_MASK = 0xC03;
constexpr uint32_t PFLAG_BOX_ALL = 0xF0;
constexpr uint32_t PFLAG_BOX_MASK = 0x3F0;
constexpr uint32_t PFLAG_HDRFTR_MASK = 0x3000;
constexpr uint32_t PFLAG_NORMAL_CLEAR = 0xC80F;

// One paragraph format; only the fields read so far.
struct ParaFormat {
    uint32_t flags;
};
