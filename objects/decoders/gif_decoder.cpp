/*
 * Turns a GIF byte stream into packed 8-bit bottom-up DIBs the size of the logical screen.
 * GifDecode checks the signature, reads the screen descriptor and then loops over extensions and
 * images; a graphic control extension may change the global colour table for the image after it,
 * and the image reader undoes that afterwards. Sub-blocks of image data go to LzDecodeBlock, which
 * cuts them into codes for LzCode, and the resulting values reach GifPutPixel one at a time. One
 * GifDecoder carries the state between these steps, including a copy of the last good canvas for
 * later partial images to draw over.
 */
#include "objects/decoders/gif_decoder.h"

#include <cstring>
#include <new>

const char kNetscapeId[8] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E'};

namespace {

struct GifDecoder;

// One dictionary string, stored as its last value (suffix) and the code of the string before it
// (prefix). A prefix of -1 ends the chain at a literal; a suffix of -1 marks a slot without a
// string. A new entry's prefix is a code that already exists, so chains run downwards and end.
struct LzEntry {
    int32_t prefix;
    int32_t suffix;
};

struct LzwDecoder {
    int maxLiteral = 0, clearCode = 0, endCode = 0, firstFree = 0;
    int initialWidth = 0, maxWidth = 12;
    int inputCapacity = 256;
    GifDecoder* owner = nullptr;
    void (*emit)(GifDecoder*, int) = nullptr;
    LzEntry* table = nullptr;
    int outValue = 0;
    int codeWidth = 0;
    uint8_t* input = nullptr;
    int inputLen = 0;
    int bitPos = 0;
    int32_t* stack = nullptr;
    int stackDepth = 0;
    int nextCode = 0;
    bool done = false;
    bool failed = false;
    // prevCode becomes the prefix of the next table entry; prevFirst supplies the missing last
    // value when a code names the entry still being built.
    int prevCode = 0, prevFirst = 0;
    bool afterClear = true;
};

struct GifDecoder {
    ByteSource* src = nullptr;
    DecoderHost* host = nullptr;
    bool imageDone = false;
    bool transparent = false;
    int transparentIndex = 0;
    int delay = 0;
    int loopCount = 0;
    bool firstFrameDone = false;
    uint8_t* dib = nullptr;
    size_t dibBytes = 0;
    uint8_t* bits = nullptr;
    uint32_t bgColor = 0, savedTransColor = 0;
    int screenWidth = 0, screenHeight = 0;  // unsigned 16-bit in the file
    bool hasGlobalTable = false;
    // bgIndex is -1 when there is no usable background entry; the tests for >= 0 and the
    // comparison with pixel values rely on that.
    int globalTableSize = 0, colorResolution = 0, bgIndex = -1, aspect = 0;
    bool interlaced = false;
    int interlacePass = 0;
    int64_t rowStride = 0;
    int64_t canvasBytes = 0;
    uint8_t* prevCanvas = nullptr;
    uint32_t globalTable[256] = {};
    uint32_t localTable[256] = {};
    const uint32_t* activeTable = nullptr;
    int activeCount = 0;
    int imageLeft = 0, imageTop = 0, imageWidth = 0, imageHeight = 0;
    uint8_t imageFlags = 0;
    int curX = 0, curY = 0;
};

// Start row and step of each interlace pass.
constexpr int kPassStart[4] = {0, 4, 2, 1};
constexpr int kPassStep[4] = {8, 8, 4, 2};

// Stores one colour index and moves on, in raster or interlaced order. A pixel that is transparent
// or off the screen is not stored but still advances the position, otherwise the rest of the row
// would shift.
void GifPutPixel(GifDecoder* g, int v) {
    // Values after the last row, and every value of an image of width 0, are ignored.
    if (g->curY >= g->imageHeight || g->imageWidth == 0) return;
    if (v >= g->activeCount) v = 0;         // a value past the table would index past the colours
    bool store = true;
    // From the second image on, a transparent pixel leaves the canvas as it was. A pixel of the
    // background index is stored as the transparent index instead, because ReadGraphicControl has
    // put the file's background colour there and the host's colour at bgIndex.
    if (g->firstFrameDone && g->transparent) {
        if (v == g->transparentIndex) store = false;
        else if (v == g->bgIndex) v = g->transparentIndex;
    }
    if (store) {
        int x = g->imageLeft + g->curX;
        int y = g->imageTop + g->curY;
        if (x < g->screenWidth && y < g->screenHeight)
            g->bits[int64_t(g->screenHeight - y - 1) * g->rowStride + x] = uint8_t(v);
    }
    if (++g->curX < g->imageWidth) return;
    g->curX = 0;
    if (!g->interlaced) {
        ++g->curY;
        return;
    }
    // With 3 rows, curY is 8 after row 0; pass 1 would start at row 4 and is skipped, pass 2 draws
    // row 2 and pass 3 row 1. The pass number stops at 3, so curY then stays past the last row and
    // later values are dropped.
    g->curY += kPassStep[g->interlacePass];
    // Passes whose first row lies past a short image are skipped.
    while (g->curY >= g->imageHeight && g->interlacePass < 3) {
        ++g->interlacePass;
        g->curY = kPassStart[g->interlacePass];
    }
}

// Used at the start and at a clear code. It leaves the input buffer and bitPos alone, because a
// clear code can stand in the middle of a sub-block whose remaining codes still have to be read.
void LzReset(LzwDecoder* lz) {
    for (int i = 0; i < LZW_MAX_CODES; ++i) lz->table[i] = {-1, -1};
    for (int i = 0; i <= lz->maxLiteral; ++i) lz->table[i].suffix = i;
    lz->nextCode = lz->firstFree;
    lz->codeWidth = lz->initialWidth;
    lz->afterClear = true;
    lz->stackDepth = 0;
}

void LzFree(LzwDecoder* lz, DecoderHost* host) {
    if (lz->table) host->Free(lz->table);
    if (lz->input) host->Free(lz->input);
    if (lz->stack) host->Free(lz->stack);
    lz->table = nullptr;
    lz->input = nullptr;
    lz->stack = nullptr;
}

// codeSize must lie in 2 to 8, which the caller checks. For codeSize 2 the literals are 0 to 3,
// clear is 4, end is 5, the first free entry is 6 and codes start 3 bits wide.
int LzInit(LzwDecoder* lz, GifDecoder* owner, int codeSize) {
    lz->maxLiteral = (1 << codeSize) - 1;
    lz->clearCode = 1 << codeSize;
    lz->endCode = lz->clearCode + 1;
    lz->firstFree = lz->clearCode + 2;
    lz->initialWidth = codeSize + 1;
    lz->maxWidth = 12;
    lz->inputCapacity = 256;
    lz->owner = owner;
    lz->emit = GifPutPixel;
    lz->table = static_cast<LzEntry*>(owner->host->Alloc(sizeof(LzEntry) * LZW_MAX_CODES));
    lz->input = static_cast<uint8_t*>(owner->host->Alloc(size_t(lz->inputCapacity) + 4));
    lz->stack = static_cast<int32_t*>(owner->host->Alloc(sizeof(int32_t) * LZW_MAX_CODES));
    if (!lz->table || !lz->input || !lz->stack) {
        LzFree(lz, owner->host);
        owner->host->Report(DMSG_OUT_OF_MEMORY, "LzInit");
        return 0;
    }
    memset(lz->input, 0, size_t(lz->inputCapacity) + 4);
    lz->inputLen = lz->bitPos = 0;
    lz->done = lz->failed = false;
    LzReset(lz);
    return 1;
}

inline bool LzPush(LzwDecoder* lz, int value) {
    if (lz->stackDepth >= LZW_MAX_CODES) return false;
    lz->stack[lz->stackDepth++] = value;
    return true;
}

// Pushes the string of code (last value first); false on a broken chain.
bool LzPushString(LzwDecoder* lz, int code) {
    while (code >= 0) {
        int suffix = lz->table[code].suffix;
        if (suffix < 0 || !LzPush(lz, suffix)) return false;
        code = lz->table[code].prefix;
    }
    return true;
}

bool LzCode(LzwDecoder* lz, int code) {
    if (code == lz->clearCode) {
        LzReset(lz);
        return true;
    }
    if (code == lz->endCode) {
        lz->done = true;
        return true;
    }
    if (lz->afterClear) {
        if (code > lz->maxLiteral) return false;
        lz->outValue = code;
        lz->emit(lz->owner, code);
        lz->prevCode = lz->prevFirst = code;
        lz->afterClear = false;
        return true;
    }
    // A code equal to nextCode is legal, since it names the entry about to be added. When the
    // table is full nextCode is 4096, and the second test keeps the index inside the table.
    if (code > lz->nextCode || code >= LZW_MAX_CODES) return false;
    lz->stackDepth = 0;
    if (code == lz->nextCode) {
        // The string is the previous one plus its own first value. With codeSize 2, the codes 4,
        // 1, 6 draw 1 and then 1 1: entry 6 does not exist yet, so it is built from prevFirst 1
        // and the string of code 1.
        if (!LzPush(lz, lz->prevFirst) || !LzPushString(lz, lz->prevCode)) return false;
    } else if (!LzPushString(lz, code)) {
        return false;
    }
    int first = lz->stack[lz->stackDepth - 1];
    while (lz->stackDepth > 0) {
        lz->outValue = lz->stack[--lz->stackDepth];
        lz->emit(lz->owner, lz->outValue);
    }
    if (lz->nextCode < LZW_MAX_CODES) {
        lz->table[lz->nextCode] = {lz->prevCode, first};
        ++lz->nextCode;
        // The width grows as soon as the next free code no longer fits. Starting at 3 bits with 6
        // as the first free entry, adding entries 6 and 7 brings nextCode to 8, so the following
        // code is read with 4 bits.
        if (lz->nextCode == (1 << lz->codeWidth) && lz->codeWidth < lz->maxWidth) ++lz->codeWidth;
    }
    lz->prevCode = code;
    lz->prevFirst = first;
    return true;
}

// Appends one data sub-block and decodes every complete code; false when the data is broken.
bool LzDecodeBlock(LzwDecoder* lz, const uint8_t* bytes, int n) {
    if (lz->done) return true;
    // At most 2 bytes remain from the last call (fewer than 12 unread bits plus up to 7 used
    // ones). With a block of 255 the data reaches 257 bytes, exactly this limit, and the 3 zero
    // bytes still fit.
    if (n < 0 || lz->inputLen + n > lz->inputCapacity + 4 - 3) return false;
    memcpy(lz->input + lz->inputLen, bytes, size_t(n));
    lz->inputLen += n;
    memset(lz->input + lz->inputLen, 0, 3);  // the 3-byte window may look past the data
    int totalBits = lz->inputLen * 8;
    while (!lz->done && lz->bitPos + lz->codeWidth <= totalBits) {
        const uint8_t* p = lz->input + (lz->bitPos >> 3);
        uint32_t window = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        int code = int((window >> (lz->bitPos & 7)) & ((1u << lz->codeWidth) - 1));
        lz->bitPos += lz->codeWidth;
        if (!LzCode(lz, code)) {
            lz->failed = true;
            return false;
        }
    }
    int used = lz->bitPos >> 3;
    int left = lz->inputLen - used;
    if (left > 0 && used > 0) memmove(lz->input, lz->input + used, size_t(left));
    lz->inputLen = left > 0 ? left : 0;
    lz->bitPos &= 7;
    if (lz->inputLen == 0) lz->bitPos = 0;
    return true;
}

bool SkipSubBlocks(GifDecoder* g) {
    for (;;) {
        int n = g->src->GetChar("GifGetChar");
        if (g->src->endOfData) return false;
        if (n == 0) return true;
        if (!g->src->ReadBytes(n, nullptr, "GifGetChar")) return false;
    }
}

// count must not exceed 256, the number of entries rgb can hold. Entries keep red in the low byte
// and blue in bits 16 to 23: the bytes 1, 2, 3 become 0x030201.
bool ReadColourTable(GifDecoder* g, uint32_t* table, int count) {
    uint8_t rgb[3 * 256];
    if (!g->src->ReadBytes(3 * count, rgb, "GifGetChar")) return false;
    for (int i = 0; i < count; ++i) table[i] = rgb[3 * i] | rgb[3 * i + 1] << 8 | uint32_t(rgb[3 * i + 2]) << 16;
    return true;
}

bool GifReadScreenDesc(GifDecoder* g) {
    uint8_t d[7];
    if (!g->src->ReadBytes(7, d, "GifGetChar")) return false;
    g->screenWidth = d[0] | d[1] << 8;
    g->screenHeight = d[2] | d[3] << 8;
    if (g->screenWidth == 0 || g->screenHeight == 0 ||
        int64_t(g->screenWidth) * g->screenHeight > GIF_MAX_SCREEN_PIXELS)
        return false;
    g->hasGlobalTable = (d[4] & 0x80) != 0;
    g->globalTableSize = 1 << ((d[4] & 7) + 1);
    g->colorResolution = ((d[4] >> 4) & 7) + 1;
    g->bgIndex = d[5] & ((1 << g->colorResolution) - 1);
    g->aspect = d[6];
    g->rowStride = ((int64_t(g->screenWidth) * 8 + 31) / 32) * 4;
    g->canvasBytes = g->rowStride * g->screenHeight;
    if (g->hasGlobalTable) {
        if (!ReadColourTable(g, g->globalTable, g->globalTableSize)) return false;
        if (g->bgIndex >= g->globalTableSize) g->bgIndex = -1;
        else g->bgColor = g->globalTable[g->bgIndex];
    } else {
        g->globalTableSize = 0;  // no table: no transparency, no background fill
        g->bgIndex = -1;
    }
    return true;
}

bool ReadGraphicControl(GifDecoder* g) {
    int size = g->src->GetChar("GifGetChar");
    if (g->src->endOfData) return false;
    uint8_t b[255];
    if (!g->src->ReadBytes(size, b, "GifGetChar")) return false;
    if (size >= 4) {
        g->transparent = (b[0] & 1) != 0;
        g->delay = b[1] | b[2] << 8;
        g->transparentIndex = b[3];
        if (!g->hasGlobalTable || g->transparentIndex >= g->globalTableSize) g->transparent = false;
        if (g->transparent) {
            uint32_t bk = g->host->BackgroundColour();
            g->savedTransColor = g->globalTable[g->transparentIndex];
            // The first image shows the host's background colour through its transparent pixels.
            // Later images use that entry for the file's background colour, to which GifPutPixel
            // redirects background pixels, unless there is no background index or both indexes are
            // the same.
            bool useBk = !g->firstFrameDone || g->bgIndex == -1 || g->transparentIndex == g->bgIndex;
            g->globalTable[g->transparentIndex] = useBk ? bk : g->bgColor;
            if (g->bgIndex >= 0) g->globalTable[g->bgIndex] = bk;
        }
    }
    return SkipSubBlocks(g);
}

// Looks for the loop count: an 11-byte block whose first 8 bytes are the id in upper or lower
// case, then a 3-byte block with the count in its last two bytes. A count of 0 becomes -2, because
// 0 already means that none was found.
bool ReadApplication(GifDecoder* g) {
    bool marked = false;
    uint8_t b[256];
    for (;;) {
        int n = g->src->GetChar("GifGetChar");
        if (g->src->endOfData) return false;
        if (n == 0) return true;
        if (!g->src->ReadBytes(n, b, "GifGetChar")) return false;
        if (n == 11) {
            marked = true;
            for (int i = 0; i < 8; ++i)
                if ((b[i] & 0xDF) != uint8_t(kNetscapeId[i])) marked = false;
        } else if (n == 3 && marked) {
            g->loopCount = b[1] | b[2] << 8;
            if (g->loopCount == 0) g->loopCount = -2;
        }
    }
}

bool GifReadExtension(GifDecoder* g) {
    int label = g->src->GetChar("GifGetChar");
    if (g->src->endOfData) return false;
    if (label == 0xF9) return ReadGraphicControl(g);
    if (label == 0xFF) return ReadApplication(g);
    return SkipSubBlocks(g);
}

// Puts the original colours back after an image, so that the next one starts from the file's own
// table.
void RestoreTransparency(GifDecoder* g) {
    if (g->transparent) {
        g->globalTable[g->transparentIndex] = g->savedTransColor;
        if (g->bgIndex >= 0) g->globalTable[g->bgIndex] = g->bgColor;
    }
    g->transparent = false;
}

// One image; false when it failed (its data has been read past as far as it goes).
bool GifReadImageGroup(GifDecoder* g, bool* sourceEnded) {
    uint8_t d[9];
    *sourceEnded = false;
    if (!g->src->ReadBytes(9, d, "GifGetChar")) {
        *sourceEnded = true;
        return false;
    }
    g->imageLeft = d[0] | d[1] << 8;
    g->imageTop = d[2] | d[3] << 8;
    g->imageWidth = d[4] | d[5] << 8;
    g->imageHeight = d[6] | d[7] << 8;
    g->imageFlags = d[8];
    bool local = (d[8] & 0x80) != 0;
    if (local) {
        g->activeCount = 1 << ((d[8] & 7) + 1);
        if (!ReadColourTable(g, g->localTable, g->activeCount)) {
            *sourceEnded = true;
            return false;
        }
        g->activeTable = g->localTable;
    } else {
        g->activeTable = g->globalTable;
        g->activeCount = g->globalTableSize;
    }
    if (g->activeCount == 0) {
        // No table at all: an 8-bit DIB with 0 colours used would mean 256 the block does not hold.
        g->src->GetChar("GifGetChar");
        *sourceEnded = g->src->endOfData || !SkipSubBlocks(g);
        RestoreTransparency(g);
        return false;
    }
    g->interlaced = (d[8] & 0x40) != 0;
    g->curX = g->curY = 0;
    g->interlacePass = 0;
    g->imageDone = false;

    size_t bytes = size_t(40 + 4 * g->activeCount + g->canvasBytes + 1);
    g->dib = static_cast<uint8_t*>(g->host->Alloc(bytes));
    bool ok = g->dib != nullptr;
    if (!ok) {
        g->host->Report(DMSG_OUT_OF_MEMORY, "GifReadImageGroup");
        g->src->GetChar("GifGetChar");  // the code size, then the data
        *sourceEnded = g->src->endOfData || !SkipSubBlocks(g);
        RestoreTransparency(g);
        return false;
    }
    g->dibBytes = bytes;
    PutDibHeader(g->dib, g->screenWidth, g->screenHeight, 8, uint32_t(g->canvasBytes), uint32_t(g->activeCount));
    uint8_t* colours = g->dib + 40;
    for (int i = 0; i < g->activeCount; ++i) {
        uint32_t c = g->activeTable[i];
        colours[4 * i] = uint8_t(c >> 16);
        colours[4 * i + 1] = uint8_t(c >> 8);
        colours[4 * i + 2] = uint8_t(c);
        colours[4 * i + 3] = 0;
    }
    g->bits = colours + 4 * g->activeCount;
    g->bits[g->canvasBytes] = 0;
    // An image of another size than the screen starts from the last kept canvas. Otherwise the
    // canvas is filled with the background index if the global table is in use, or with 0, as that
    // index has no meaning in a local table.
    bool covers = g->imageWidth == g->screenWidth && g->imageHeight == g->screenHeight;
    if (g->prevCanvas && !covers) memcpy(g->bits, g->prevCanvas, size_t(g->canvasBytes));
    else if (g->bgIndex >= 0 && !local) memset(g->bits, g->bgIndex, size_t(g->canvasBytes));
    else memset(g->bits, 0, size_t(g->canvasBytes));

    LzwDecoder lz;
    int codeSize = g->src->GetChar("GifGetChar");
    if (g->src->endOfData) ok = false, *sourceEnded = true;
    if (ok && (codeSize < 2 || codeSize > 8)) ok = false;
    bool lzReady = ok && LzInit(&lz, g, codeSize);
    ok = lzReady;
    uint8_t block[256];
    // The loop keeps reading after a decoding error, so that the source ends up past this image
    // and GifDecode can go on with the next block.
    while (!*sourceEnded) {
        int n = g->src->GetChar("GifGetChar");
        if (g->src->endOfData) {
            *sourceEnded = true;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!g->src->ReadBytes(n, block, "GifGetChar")) {
            *sourceEnded = true;
            ok = false;
            break;
        }
        if (!ok) continue;
        if (lz.done) ok = false;  // data after the end code
        else if (!LzDecodeBlock(&lz, block, n)) ok = false;
    }
    if (lzReady) LzFree(&lz, g->host);
    g->imageDone = true;
    // The canvas is copied before GifDecode takes the DIB away. If the copy cannot be allocated
    // the image still succeeds, and the next one starts from a filled canvas.
    if (ok) {
        if (!g->prevCanvas) g->prevCanvas = static_cast<uint8_t*>(g->host->Alloc(size_t(g->canvasBytes)));
        if (g->prevCanvas) memcpy(g->prevCanvas, g->bits, size_t(g->canvasBytes));
    } else {
        g->host->Free(g->dib);
        g->dib = nullptr;
    }
    RestoreTransparency(g);
    return ok;
}

}  // namespace

// The signature test ignores letter case and does not look at the three version bytes. A probe
// returns before out is touched, so out may be null then.
int GifDecode(ByteSource& source, bool probe, bool collectFrames, GifOutput* out) {
    uint8_t sig[6];
    if (!source.ReadBytes(6, sig, "GifGetChar")) return 0;
    if ((sig[0] & 0xDF) != 'G' || (sig[1] & 0xDF) != 'I' || (sig[2] & 0xDF) != 'F') return 0;
    if (probe) return 1;
    *out = GifOutput();
    // The decoder is large (tables); it comes from the host like the rest.
    auto* g = static_cast<GifDecoder*>(source.host->Alloc(sizeof(GifDecoder)));
    if (!g) {
        source.host->Report(DMSG_OUT_OF_MEMORY, "Gif2Bmp");
        return 0;
    }
    new (g) GifDecoder();
    g->src = &source;
    g->host = source.host;
    bool aborted = false;
    int64_t frameTotal = 0;
    if (!GifReadScreenDesc(g)) {
        aborted = true;
    } else {
        for (;;) {
            int b = source.GetChar("GifGetChar");
            if (source.endOfData) break;
            if (b == 0x21) {
                if (!GifReadExtension(g)) {
                    aborted = true;
                    break;
                }
            } else if (b == 0x2C) {
                bool ended = false;
                bool ok = GifReadImageGroup(g, &ended);
                // The first image must decode, or the whole call fails. A later one that fails is
                // left out, and the loop carries on while the source lasts.
                if (!g->firstFrameDone && !out->firstDib) {
                    if (!ok) {
                        aborted = true;
                        break;
                    }
                    out->firstDib = g->dib;
                    out->firstBytes = g->dibBytes;
                    g->dib = nullptr;
                    if (!collectFrames) break;
                    g->firstFrameDone = true;
                    out->firstDelay = g->delay;
                } else if (ok) {
                    if (frameTotal + int64_t(g->dibBytes) > GIF_MAX_FRAME_BYTES) {
                        source.host->Free(g->dib);
                        g->dib = nullptr;
                        break;
                    }
                    frameTotal += int64_t(g->dibBytes);
                    out->frameDibs[out->frameCount] = g->dib;
                    out->frameBytes[out->frameCount] = g->dibBytes;
                    out->frameDelays[out->frameCount] = g->delay;
                    g->dib = nullptr;
                    if (++out->frameCount >= GIF_MAX_FRAMES) break;
                }
                if (ended) break;
            } else {
                break;
            }
        }
    }
    // An abort after the first image still returns 1 with the frames gathered so far; the host is
    // told the position either way.
    if (aborted) source.host->GifAborted(long(source.bytePos));
    out->loopCount = g->loopCount;
    if (g->prevCanvas) source.host->Free(g->prevCanvas);
    if (g->dib) source.host->Free(g->dib);
    g->~GifDecoder();
    source.host->Free(g);
    return out->firstDib ? 1 : 0;
}
