#pragma once

// Baseline JPEG to a packed 24-bit DIB (bottom-up B,G,R rows).  Platform-free
// core: see decoder_core.h.  The tables of jpg_tables.h must be built first.

#include "objects/decoders/decoder_core.h"

constexpr int64_t JPG_MAX_PIXELS = int64_t(1) << 25;  // larger frames are refused before allocating
constexpr int JPG_MAX_HUFF_TABLES = 4;
constexpr int JPG_MAX_COMPONENTS = 3;

// decode false: a probe, 1 when the source starts with a start-of-image
// marker.  decode true: 1 and *dib (from the host's allocator, *bytes long)
// when the image was decoded up to its end-of-image marker; otherwise 0 and
// *dib null.
int JpgDecode(ByteSource& source, bool decode, uint8_t** dib, size_t* bytes);

// The inverse DCT of one block of dequantised coefficients, coef[row][col]
// in natural order, into level-shifted sample values.
void JpgInverseDct(const int32_t coef[64], int32_t out[64]);
