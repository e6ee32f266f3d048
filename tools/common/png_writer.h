#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGB pixels (rows top to bottom, 3 bytes a pixel) as a PNG file
// with stored (uncompressed) deflate blocks: small, dependency-free and exact.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
