#pragma once

// GIF87a/89a to packed 8-bit DIBs of the logical screen, each image composed
// over the ones before it.  Platform-free core: see decoder_core.h.

#include "objects/decoders/decoder_core.h"

constexpr int GIF_MAX_FRAMES = 100;                          // further images kept after the first
constexpr int64_t GIF_MAX_SCREEN_PIXELS = int64_t(1) << 24;  // larger screens are refused
constexpr int64_t GIF_MAX_FRAME_BYTES = int64_t(256) << 20;  // further frames stop past this total
constexpr int LZW_MAX_CODES = 4096;
extern const char kNetscapeId[8];                            // application id of the loop count

struct GifOutput {
    uint8_t* firstDib = nullptr;  // from the host's allocator; the caller frees
    size_t firstBytes = 0;
    uint8_t* frameDibs[GIF_MAX_FRAMES] = {};
    size_t frameBytes[GIF_MAX_FRAMES] = {};
    int frameDelays[GIF_MAX_FRAMES] = {};
    int frameCount = 0;
    int firstDelay = 0;
    int loopCount = 0;  // 0 none, -2 forever, else the count
};

// probe: reads the signature only and gives 1 when it is one.  Otherwise
// decodes into out (the first image always, further ones when collectFrames)
// and gives 1 when out->firstDib was made.
int GifDecode(ByteSource& source, bool probe, bool collectFrames, GifOutput* out);
