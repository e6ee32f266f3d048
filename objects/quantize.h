#pragma once

// Popularity quantisation of 24-bit pictures for 8-bit palette displays: the
// most frequent masked colours, most frequent first.  Free of the platform so
// that it can be measured and fuzzed on its own.

#include <cstddef>
#include <cstdint>

constexpr int QUANT_MAX_COLORS = 236;  // what the document palette leaves for one picture
constexpr int QUANT_RECENT = 10;
constexpr uint8_t QUANT_MASK_COARSE = 0xE0;
constexpr uint8_t QUANT_MASK_FINE = 0xF0;

struct QuantColor {
    uint8_t red, green, blue;
    int32_t count;
};
static_assert(sizeof(QuantColor) == 8, "QuantColor is a table entry of the picture");

// The bytes of the rows of a bottom-up or top-down 24-bit DIB: each row
// padded to 4 bytes.  0 for sides that do not fit an int64.
int64_t Dib24Bytes(int widthPix, int rows);

// Counts the masked colours of every pixel of the rows into table (room for
// QUANT_MAX_COLORS) and orders it by count; the number of entries used.  The
// recent list only saves searching: the table is the same without it.  0 when
// bitsBytes is shorter than the rows need.
int QuantizeDib24(const uint8_t* bits, size_t bitsBytes, int widthPix, int rows, bool fine, QuantColor* table,
                  bool recentList = true);
