#pragma once

// Checks of picture bits that come from outside (documents, the clipboard):
// every size and offset in them is tested against the bytes actually held
// before anything is made of them.  Free of the platform so that the readers
// can be fuzzed natively.

#include <cstddef>
#include <cstdint>

constexpr int WMF_HEADER_BYTES = 18;
constexpr int WMF_HEADER_WORDS = 9;
constexpr int EMF_HEADER_READ = 100;  // what a reader takes before it knows the size
constexpr uint32_t EMR_HEADER_TYPE = 1;
constexpr uint32_t EMR_EOF_TYPE = 14;
constexpr int DIB_HEADER_MIN = 40;
constexpr int DIB_HEADER_MAX = 124;
constexpr int DIB_MAX_SIDE = 32767;
constexpr int64_t DIB_MAX_PIXELS = int64_t(1) << 26;

inline uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline int32_t ReadI32(const uint8_t* p) { return int32_t(ReadU32(p)); }

// The byte count a Windows metafile header declares (total size in words x 2);
// -1 when the 18-byte header itself is not sound.
int64_t WmfDeclaredBytes(const uint8_t* header);
// A whole Windows metafile: header of 9 words, a total within count, records
// of 3 words or more chained inside the block and ended by the 0 record.
bool CheckWmfBits(const uint8_t* bits, size_t count);

// The byte count an enhanced metafile header declares (nBytes); -1 when the
// first 100 bytes are not an EMF header.
int64_t EmfDeclaredBytes(const uint8_t* header);
// A whole enhanced metafile: type 1, " EMF", nBytes >= max(100, nSize), a
// multiple of 4, within count, an object table of one slot or more, a record
// chain that ends with EMR_EOF, and every object slot a record names inside
// the table.
bool CheckEmfBits(const uint8_t* bits, size_t count);

// What a DIB header asks for.
struct DibLayout {
    int headerBytes;  // biSize
    int maskBytes;    // 12 for bit fields behind a 40-byte header
    int colorBytes;   // colour table
    int infoBytes;    // header + masks + colours
    int64_t imageBytes;
};
// The header's first 40 bytes decide; biSize may ask for more header bytes,
// which the caller reads before it trusts the layout.  False when the DIB is
// not one the control draws.
bool CheckDibHeader(const uint8_t* header, DibLayout* layout);

// Uncompressed rows: an image size above the rows' own becomes theirs, so
// that no reader of the header trusts it (compressed DIBs keep theirs, which
// the checks hold to the block).
void SetDibImageSize(uint8_t* header, const DibLayout& layout);

// Device-dependent bitmap parameters from RTF: planes 1, a DIB depth, sides
// 1..32767 and rows of at least the bitmap's own word-aligned stride.
bool CheckDdbParams(int widthPix, int heightPix, int planes, int bitsPerPixel, int widthBytes);
inline int DdbStride(int widthPix, int bitsPerPixel) { return int((int64_t(widthPix) * bitsPerPixel + 15) / 16 * 2); }

// A link name that may be opened: not a network or device path, not a URL.
bool IsSafeLinkName(const char* name);
