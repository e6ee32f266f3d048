#include "objects/decoders/picture_checks.h"

#include <cctype>
#include <cstring>

int64_t WmfDeclaredBytes(const uint8_t* header) {
    uint16_t type = ReadU16(header);
    if (type != 1 && type != 2) return -1;
    if (ReadU16(header + 2) != WMF_HEADER_WORDS) return -1;
    int64_t total = int64_t(ReadU32(header + 6)) * 2;
    return total < WMF_HEADER_BYTES ? -1 : total;
}

bool CheckWmfBits(const uint8_t* bits, size_t count) {
    if (!bits || count < size_t(WMF_HEADER_BYTES)) return false;
    int64_t total = WmfDeclaredBytes(bits);
    if (total < 0 || uint64_t(total) > count) return false;
    // Every record is at least 6 bytes, so the walk ends.
    int64_t pos = WMF_HEADER_BYTES;
    while (pos + 6 <= total) {
        int64_t words = ReadU32(bits + pos);
        uint16_t function = ReadU16(bits + pos + 4);
        if (words < 3 || pos + words * 2 > total) return false;
        if (function == 0) return true;
        pos += words * 2;
    }
    return false;
}

int64_t EmfDeclaredBytes(const uint8_t* header) {
    if (ReadU32(header) != EMR_HEADER_TYPE || memcmp(header + 40, " EMF", 4) != 0) return -1;
    uint32_t nSize = ReadU32(header + 4), nBytes = ReadU32(header + 48);
    if (nBytes < uint32_t(EMF_HEADER_READ) || nBytes < nSize || nBytes % 4 != 0) return -1;
    return nBytes;
}

namespace {

constexpr uint32_t EMR_RESIZEPALETTE_TYPE = 51;
constexpr uint32_t PALETTE_MAX_ENTRIES = 1024;

// Records that name a slot of the player's object table in their first field:
// 1 when they make an object there, 2 when they use one (a stock object,
// marked by the top bit, needs no slot).
int EmfObjectUse(uint32_t type) {
    switch (type) {
        case 38: case 39: case 49: case 82: case 93: case 94: case 95: case 99: case 122: return 1;
        case 37: case 40: case 48: case 50: case 51: case 100: case 101: return 2;
        default: return 0;
    }
}

}  // namespace

bool CheckEmfBits(const uint8_t* bits, size_t count) {
    if (!bits || count < size_t(EMF_HEADER_READ)) return false;
    int64_t total = EmfDeclaredBytes(bits);
    if (total < 0 || uint64_t(total) > count) return false;
    // The player's table holds nHandles slots and writes slot 0 (the metafile
    // itself) whatever the file says: a table of none is overrun at once.
    const uint32_t handles = ReadU16(bits + 56);
    if (handles == 0) return false;
    int64_t pos = 0;
    uint32_t lastType = 0;
    while (pos < total) {
        if (pos + 8 > total) return false;
        uint32_t type = ReadU32(bits + pos), size = ReadU32(bits + pos + 4);
        if (size < 8 || size % 4 != 0 || pos + size > total) return false;
        if (pos == 0 && type != EMR_HEADER_TYPE) return false;
        if (const int use = pos > 0 ? EmfObjectUse(type) : 0) {
            // The player indexes its table with this slot unchecked.
            if (size < 12) return false;
            const uint32_t slot = ReadU32(bits + pos + 8);
            const bool stock = use == 2 && (slot & 0x80000000u) != 0;
            if (!stock && (slot >= handles || (use == 1 && slot == 0))) return false;
        }
        // A palette holds 1 to 1024 entries; the player ends the process on one resized to none.
        if (type == EMR_RESIZEPALETTE_TYPE) {
            if (size < 16) return false;
            const uint32_t entries = ReadU32(bits + pos + 12);
            if (entries == 0 || entries > PALETTE_MAX_ENTRIES) return false;
        }
        lastType = type;
        pos += size;
        if (type == EMR_EOF_TYPE) break;
    }
    return lastType == EMR_EOF_TYPE && pos == total;
}

bool CheckDibHeader(const uint8_t* h, DibLayout* layout) {
    uint32_t biSize = ReadU32(h);
    int32_t width = ReadI32(h + 4), height = ReadI32(h + 8);
    uint16_t planes = ReadU16(h + 12), bpp = ReadU16(h + 14);
    uint32_t compression = ReadU32(h + 16), sizeImage = ReadU32(h + 20), clrUsed = ReadU32(h + 32);
    if (biSize < uint32_t(DIB_HEADER_MIN) || biSize > uint32_t(DIB_HEADER_MAX)) return false;
    if (width < 1 || width > DIB_MAX_SIDE || height == 0 || height < -DIB_MAX_SIDE || height > DIB_MAX_SIDE) return false;
    if (planes != 1) return false;
    int64_t absHeight = height < 0 ? -int64_t(height) : height;
    if (int64_t(width) * absHeight > DIB_MAX_PIXELS) return false;
    constexpr uint32_t RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3;
    switch (bpp) {
        case 1: case 24: if (compression != RGB) return false; break;
        case 4: if (compression != RGB && compression != RLE4) return false; break;
        case 8: if (compression != RGB && compression != RLE8) return false; break;
        case 16: case 32: if (compression != RGB && compression != BITFIELDS) return false; break;
        default: return false;
    }
    // RLE data runs upwards only.
    if ((compression == RLE4 || compression == RLE8) && height < 0) return false;
    DibLayout l{};
    l.headerBytes = int(biSize);
    l.maskBytes = compression == BITFIELDS && biSize == uint32_t(DIB_HEADER_MIN) ? 12 : 0;
    int64_t colors = clrUsed;
    if (colors == 0 && bpp <= 8) colors = int64_t(1) << bpp;
    // At most one entry per value a pixel can have; the whole block must still
    // fit what its reader holds.
    if (colors > (int64_t(1) << (bpp < 24 ? bpp : 24))) return false;
    l.colorBytes = int(colors * 4);
    l.infoBytes = l.headerBytes + l.maskBytes + l.colorBytes;
    if (compression == RGB || compression == BITFIELDS) {
        int64_t stride = (int64_t(width) * bpp + 31) / 32 * 4;
        l.imageBytes = stride * absHeight;
    } else {
        if (sizeImage == 0) return false;
        l.imageBytes = sizeImage;
    }
    if (layout) *layout = l;
    return true;
}

void SetDibImageSize(uint8_t* header, const DibLayout& layout) {
    const uint32_t compression = ReadU32(header + 16);
    if (compression != 0 && compression != 3) return;
    const uint32_t bytes = uint32_t(layout.imageBytes);
    if (ReadU32(header + 20) > bytes) memcpy(header + 20, &bytes, 4);
}

bool CheckDdbParams(int widthPix, int heightPix, int planes, int bitsPerPixel, int widthBytes) {
    if (planes != 1) return false;
    switch (bitsPerPixel) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    if (widthPix < 1 || widthPix > DIB_MAX_SIDE || heightPix < 1 || heightPix > DIB_MAX_SIDE) return false;
    if (int64_t(widthPix) * heightPix > DIB_MAX_PIXELS) return false;
    return widthBytes >= DdbStride(widthPix, bitsPerPixel);
}

namespace {

bool IsDeviceName(const char* base, size_t len) {
    // The base name without its extension decides: "nul.txt" opens the device too.
    size_t stem = 0;
    while (stem < len && base[stem] != '.') ++stem;
    while (stem > 0 && (base[stem - 1] == ' ')) --stem;
    char upper[9] = {};
    if (stem == 0 || stem > 7) return false;
    for (size_t i = 0; i < stem; ++i) upper[i] = char(toupper(static_cast<unsigned char>(base[i])));
    static const char* const fixed[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* name : fixed)
        if (strcmp(upper, name) == 0) return true;
    if (stem == 4 && (memcmp(upper, "COM", 3) == 0 || memcmp(upper, "LPT", 3) == 0) && upper[3] >= '1' && upper[3] <= '9')
        return true;
    return false;
}

}  // namespace

bool IsSafeLinkName(const char* name) {
    if (!name || !*name) return false;
    auto slash = [](char c) { return c == '\\' || c == '/'; };
    if (slash(name[0]) && slash(name[1])) return false;  // UNC, \\?\ and \\.\ paths
    if (strstr(name, "://")) return false;
    // A scheme: two or more letters before the first ":" (one letter is a drive).
    const char* colon = strchr(name, ':');
    if (colon) {
        size_t letters = 0;
        const char* p = name;
        while (p < colon && isalpha(static_cast<unsigned char>(*p))) ++p, ++letters;
        if (p == colon && letters >= 2) return false;
    }
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (slash(*p) || *p == ':') base = p + 1;
    return !IsDeviceName(base, strlen(base));
}
