#pragma once

// The font/picture/object table: one entry per character format id.

#include <cstdint>

// Character style bits (FontEntry::style).
constexpr uint32_t CSTYLE_UNDERLINE = 0x1;
constexpr uint32_t CSTYLE_BOLD = 0x2;
constexpr uint32_t CSTYLE_ITALIC = 0x4;
constexpr uint32_t CSTYLE_STRIKE = 0x8;
constexpr uint32_t CSTYLE_SUPERSCRIPT = 0x10;
constexpr uint32_t CSTYLE_SUBSCRIPT = 0x20;
constexpr uint32_t CSTYLE_HIDDEN = 0x40;
constexpr uint32_t CSTYLE_PICTURE = 0x80;
constexpr uint32_t CSTYLE_DOUBLE_UNDERLINE = 0x100;
constexpr uint32_t CSTYLE_PROTECT = 0x200;
constexpr uint32_t CSTYLE_FNOTE_REF = 0x400;
constexpr uint32_t CSTYLE_FNOTE_TEXT = 0x800;
constexpr uint32_t CSTYLE_FNOTE_REST = 0x1000;
constexpr uint32_t CSTYLE_BOXED = 0x2000;
constexpr uint32_t CSTYLE_HYPERLINK = 0x4000;
constexpr uint32_t CSTYLE_NORMAL_MASK = 0x13F;
constexpr uint32_t CSTYLE_FNOTE_MASK = 0x1C00;

// Field kinds (FontEntry::fieldId).
constexpr int32_t FIELD_NONE = 0;
constexpr int32_t FIELD_PAGE = 1;
constexpr int32_t FIELD_FORM_TEXT = 2;
constexpr int32_t FIELD_FORM_CHECKBOX = 3;
constexpr int32_t FIELD_FORM_DROPDOWN = 4;
constexpr int32_t FIELD_NUMPAGES = 5;
constexpr int32_t FIELD_CODE = 6;
constexpr int32_t FIELD_RESULT = 7;

// One entry of the table; only the fields read so far.
struct FontEntry {
    uint32_t style;
    int32_t fieldId;
};
