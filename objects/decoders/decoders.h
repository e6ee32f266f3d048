#pragma once

// The GIF and JPEG decoders as the picture loaders and the RTF reader call
// them: files or global-memory blocks in, packed DIBs in movable global
// memory out.  The decoding itself lives in the platform-free cores.

#include <windows.h>

#include "foundation/instance.h"

constexpr int GIF_ANIM_MAX_FRAMES = 100;

// The further frames of an animated GIF; the caller owns every DIB.
struct GifAnimFrames {
    HGLOBAL frameDibs[GIF_ANIM_MAX_FRAMES];
    int frameDelays[GIF_ANIM_MAX_FRAMES];  // hundredths of a second
    int frameCount;
    int firstDelay;
    int loopCount;  // 0 none, -2 forever, else the count
};

constexpr int DECODER_FILE_MODE = 1;  // any other mode reads the memory block

// firstDib null: a probe of the signature (non-null result when it is GIF).
// Otherwise the first image's DIB (also in *firstDib), or null.
HGLOBAL Gif2Bmp(InstanceRecord* rec, int mode, const char* fileName, HGLOBAL block, int length, HGLOBAL* firstDib,
                GifAnimFrames* frames);

// Test seam: runs in place of the "GIF File Read aborted" box and the debug text.
using GifAbortSeam = void (*)(InstanceRecord* rec, long bytePos);
extern GifAbortSeam gGifAbortSeam;
