// Native libFuzzer driver (with the address and undefined-behaviour
// sanitizers) of the checks that stand between picture bits from documents
// and the system calls that would trust them.  Built and run by
// scripts/native_fuzz.sh; the first byte chooses the check.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "objects/decoders/picture_checks.h"
#include "objects/quantize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0];
    // A copy of exactly the bytes given, so that any read past them is caught.
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (kind % 6) {
        case 0: CheckWmfBits(p, bytes.size()); break;
        case 1: CheckEmfBits(p, bytes.size()); break;
        case 2:
            if (bytes.size() >= size_t(DIB_HEADER_MIN)) {
                DibLayout layout;
                if (CheckDibHeader(p, &layout) &&
                    (layout.infoBytes < layout.headerBytes || layout.imageBytes < 0 || layout.colorBytes < 0))
                    __builtin_trap();  // a layout the readers would trust must be sound
            }
            break;
        case 3:
            if (bytes.size() >= 20) {
                int v[5];
                memcpy(v, p, sizeof v);
                if (CheckDdbParams(v[0], v[1], v[2], v[3], v[4]) &&
                    int64_t(v[4]) < int64_t(DdbStride(v[0], v[3])))
                    __builtin_trap();
            }
            break;
        case 4: IsSafeLinkName(bytes.c_str()); break;
        case 5:
            // Sides from the input, the rest as the rows: never read past them.
            if (bytes.size() >= 4) {
                const int width = int(p[0] | (p[1] & 0x7F) << 8) - 64, rows = int(p[2] | (p[3] & 0x7F) << 8) - 64;
                QuantColor table[QUANT_MAX_COLORS];
                const int n = QuantizeDib24(p + 4, bytes.size() - 4, width, rows, (kind & 0x80) != 0, table, (kind & 0x40) != 0);
                if (n < 0 || n > QUANT_MAX_COLORS) __builtin_trap();
                for (int i = 1; i < n; ++i)
                    if (table[i].count > table[i - 1].count) __builtin_trap();  // most frequent first
            }
            break;
    }
    return 0;
}
