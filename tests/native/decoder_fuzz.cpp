// Native libFuzzer driver (address and undefined-behaviour sanitizers) of the
// GIF and JPEG decoders.  Built and run by scripts/decoder_fuzz.sh, seeded
// with the decoder fixtures; libFuzzer's -timeout catches a hang.  Each input
// is decoded as both formats, and after each decode every counted byte must
// be back, the peak within the caps, and a DIB that comes out consistent.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "objects/decoders/gif_decoder.h"
#include "objects/decoders/jpg_decoder.h"
#include "objects/decoders/jpg_tables.h"
#include "tests/objects/decoder_host.h"

namespace {

void Fail(const char* what) {
    fprintf(stderr, "decoder fuzz: %s\n", what);
    abort();
}

int32_t Field(const uint8_t* dib, int offset) {
    int32_t v;
    memcpy(&v, dib + offset, 4);
    return v;
}

void CheckDib(const uint8_t* dib, size_t bytes, int bitCount) {
    if (!dib) Fail("a success without a DIB");
    int32_t w = Field(dib, 4), h = Field(dib, 8), colours = Field(dib, 32);
    if (Field(dib, 0) != 40 || w <= 0 || h <= 0 || dib[14] != bitCount) Fail("inconsistent DIB header");
    int64_t stride = (int64_t(w) * bitCount + 31) / 32 * 4;
    if (Field(dib, 20) != stride * h) Fail("inconsistent image size");
    if (bitCount == 8 && (colours < 1 || colours > 256)) Fail("inconsistent colour count");
    if (bytes != size_t(40 + 4 * (bitCount == 8 ? colours : 0) + stride * h + 1)) Fail("inconsistent block size");
}

// What one GIF may hold at once: the further frames up to their cap, the first
// DIB, the canvas copy and the one being built, with their tables.
constexpr int64_t kGifCanvasMax = (int64_t(1) << 24) + 4 * 65535 + 1024 + 1;
constexpr int64_t kGifCap = GIF_MAX_FRAME_BYTES + 3 * kGifCanvasMax + (1 << 20);
constexpr int64_t kJpgCap = JPG_MAX_PIXELS * 3 + 4 * 65535 + (1 << 20);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitJpgTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);  // exactly the bytes given
    {
        CountingDecoderHost host;
        ByteSource source;
        MemorySource(source, host, bytes);
        auto* out = new GifOutput();
        if (GifDecode(source, false, true, out)) {
            CheckDib(out->firstDib, out->firstBytes, 8);
            for (int i = 0; i < out->frameCount; ++i) CheckDib(out->frameDibs[i], out->frameBytes[i], 8);
        } else if (out->firstDib || out->frameCount) {
            Fail("a GIF failure that hands out DIBs");
        }
        host.Free(out->firstDib);
        for (int i = 0; i < out->frameCount; ++i) host.Free(out->frameDibs[i]);
        delete out;
        if (host.liveBlocks || host.liveBytes) Fail("GIF leak");
        if (host.peakBytes > 2 * (kGifCap + int64_t(size))) Fail("GIF peak over its cap");
    }
    {
        CountingDecoderHost host;
        ByteSource source;
        MemorySource(source, host, bytes);
        uint8_t* dib = nullptr;
        size_t dibBytes = 0;
        if (JpgDecode(source, true, &dib, &dibBytes)) CheckDib(dib, dibBytes, 24);
        else if (dib) Fail("a JPEG failure that hands out a DIB");
        host.Free(dib);
        if (host.liveBlocks || host.liveBytes) Fail("JPEG leak");
        if (host.peakBytes > 2 * (kJpgCap + int64_t(size))) Fail("JPEG peak over its cap");
    }
    return 0;
}
