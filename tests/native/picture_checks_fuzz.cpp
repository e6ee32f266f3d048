// Native libFuzzer driver (with the address and undefined-behaviour
// sanitizers) of the checks that stand between picture bits from documents
// and the system calls that would trust them.  Built and run by
// scripts/native_fuzz.sh; the first byte chooses the check.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "objects/decoders/picture_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0];
    // A copy of exactly the bytes given, so that any read past them is caught.
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    switch (kind % 5) {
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
    }
    return 0;
}
