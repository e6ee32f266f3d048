/*
 * Decodes a JPEG stream of Huffman-coded 8 by 8 blocks into a packed 24-bit bottom-up DIB.
 * JpgDecode checks the start marker and hands over to JpgMarkerLoop, which reads tables and frame
 * size into one JpgDecoder; these must come before the scan that uses them. JpgReadImage decodes
 * the scan one MCU at a time: symbols and bits become scaled coefficients, JpgInverseDct turns
 * them into samples, and JpgDecodeMcu converts these to colours. The bit reader runs ahead of the
 * decoding, so a marker it meets is pushed back into the ByteSource to be read again.
 */
#include "objects/decoders/jpg_decoder.h"

#include <cstring>
#include <new>

#include "objects/decoders/jpg_tables.h"

namespace {

// One Huffman table as its segment defined it. The three arrays come from the host and are freed
// at the end of JpgDecode, not when a later table takes over the same id.
struct HuffTable {
    bool isDC = false;
    int tableId = 0;
    uint8_t codeCounts[16] = {};
    uint8_t* symbols = nullptr;
    uint8_t* codeLengths = nullptr;
    uint16_t* codes = nullptr;
    // Canonical codes of one length are consecutive: the first code of each
    // length and the index of its symbol give the search of each length in one step.
    int32_t firstCode[17] = {};
    int32_t firstIndex[17] = {};
};

struct JpgDecoder {
    ByteSource* src = nullptr;
    DecoderHost* host = nullptr;
    int bitsPerPixel = 24, bytesPerPixel = 3;
    uint8_t* dib = nullptr;
    size_t dibBytes = 0;
    uint8_t* bits = nullptr;
    int64_t rowStride = 0;
    int frameWidth = 0, frameHeight = 0;
    // Kept in the zigzag order of the file, so JpgDecodeBlock indexes them by scan position k and
    // not by row and column.
    uint8_t quantTables[4][64] = {};
    bool quantDefined[4] = {};
    int componentCount = 0;
    int hSamp[3] = {}, vSamp[3] = {}, quantSel[3] = {};
    int dcTableSel[3] = {}, acTableSel[3] = {};
    // Running sum of a component's DC differences, since a block stores just the change from the
    // one before. It goes back to 0 at a scan start and at a restart.
    int64_t dcPred[3] = {};
    int huffCount = 0;
    HuffTable huffTables[JPG_MAX_HUFF_TABLES];
    uint32_t bitBuffer = 0;
    // Bits already used, counted from the top of bitBuffer, whose low byte stays 0. At 24 nothing
    // is left and the next fill reads three bytes.
    int bitCount = 24;
    int lastValue = 0;
    int restartInterval = 0;
    uint8_t marker = 0;
    bool dataEnded = false;
    int mcusPerRow = 0, mcuHeight = 0, mcuWidth = 0, mcuIndex = 0, mcuTotal = 0;
    int curX = 0, curY = 0;
    // Six blocks are the largest MCU: four of brightness at 2 by 2 sampling and one for each of
    // two colour components.
    int32_t blocks[6][64];
};

inline int32_t Clamp16(int64_t v) { return v > 32767 ? 32767 : v < -32767 ? -32767 : int32_t(v); }
inline uint8_t Clamp8(int v) { return v < 0 ? 0 : v > 255 ? 255 : uint8_t(v); }

// The next marker, or -1 when the next byte is no 0xFF.
int JpgGetMarker(JpgDecoder* d) {
    d->src->GetChar("JpgGetChar");
    if (d->src->endOfData || d->src->curByte != 0xFF) return -1;
    do {
        d->src->GetChar("JpgGetChar");
        if (d->src->endOfData) return -1;
    } while (d->src->curByte == 0xFF);
    return d->src->curByte;
}

// The segment length word; -1 when it is missing or below 2.
int ReadLength(JpgDecoder* d) {
    if (!d->src->ReadWord("JpgGetChar") || d->src->curWord < 2) return -1;
    return d->src->curWord;
}

bool JpgSkipSegment(JpgDecoder* d) {
    int length = ReadLength(d);
    return length >= 2 && d->src->SkipBytes(length - 2, "JpgGetOffsetBytes");
}

bool JpgGetQuantTable(JpgDecoder* d) {
    // A failed length read gives -3 here, which the test below also catches. A segment can hold
    // several tables of 65 bytes, an id byte and 64 values: a length of 132 means two.
    int left = ReadLength(d) - 2;
    if (left < 65) return false;
    while (left > 0) {
        if (left < 65) return false;
        int b = d->src->GetChar("JpgGetChar");
        if (d->src->endOfData) return false;
        int id = b & 15;
        if (id > 3 || (b >> 4) != 0) return false;  // 16-bit tables are not read
        if (!d->src->ReadBytes(64, d->quantTables[id], "JpgGetChar")) return false;
        d->quantDefined[id] = true;
        left -= 65;
    }
    return true;
}

// Reads the frame header and allocates the DIB. A non-null dib therefore also tells the scan
// reader and the marker loop that a frame has been seen.
bool JpgGetImageInfo(JpgDecoder* d) {
    if (d->dib) return false;  // a second frame
    int length = ReadLength(d);
    if (length < 8) return false;
    uint8_t h[6];
    if (!d->src->ReadBytes(6, h, "JpgGetChar")) return false;
    d->frameHeight = h[1] << 8 | h[2];
    d->frameWidth = h[3] << 8 | h[4];
    int n = h[5];
    if (n < 1 || n > JPG_MAX_COMPONENTS || length < 8 + 3 * n) return false;
    if (d->frameWidth == 0 || d->frameHeight == 0) return false;
    d->componentCount = n;
    for (int i = 0; i < n; ++i) {
        uint8_t c[3];
        if (!d->src->ReadBytes(3, c, "JpgGetChar")) return false;
        d->hSamp[i] = c[1] >> 4;
        d->vSamp[i] = c[1] & 15;
        d->quantSel[i] = c[2];
        if (d->quantSel[i] > 3) return false;
        bool ok = i == 0 ? (d->hSamp[i] == 1 || d->hSamp[i] == 2) && (d->vSamp[i] == 1 || d->vSamp[i] == 2)
                         : d->hSamp[i] == 1 && d->vSamp[i] == 1;
        if (!ok) return false;
    }
    if (!d->src->SkipBytes(length - 8 - 3 * n, "JpgGetOffsetBytes")) return false;
    int64_t pixels = int64_t(d->frameWidth) * d->frameHeight;
    if (pixels > JPG_MAX_PIXELS) return false;
    d->mcuWidth = 8 * d->hSamp[0];
    d->mcuHeight = 8 * d->vSamp[0];
    // Rounded up so that partial MCUs at the right and bottom count. A frame of 100 by 50 with 2
    // by 2 sampling has MCUs of 16 by 16, 7 per row in 4 rows, so 28.
    d->mcusPerRow = (d->frameWidth + d->mcuWidth - 1) / d->mcuWidth;
    d->mcuTotal = d->mcusPerRow * ((d->frameHeight + d->mcuHeight - 1) / d->mcuHeight);
    d->rowStride = ((int64_t(d->frameWidth) * 24 + 31) / 32) * 4;
    int64_t image = d->rowStride * d->frameHeight;
    size_t bytes = size_t(40 + image + 1);
    d->dib = static_cast<uint8_t*>(d->host->Alloc(bytes));
    if (!d->dib) {
        d->host->Report(DMSG_OUT_OF_MEMORY, "JpgGetImageInfo");
        return false;
    }
    d->dibBytes = bytes;
    PutDibHeader(d->dib, d->frameWidth, d->frameHeight, 24, uint32_t(image), 0);
    d->bits = d->dib + 40;
    memset(d->bits, 0, size_t(image + 1));
    return true;
}

bool JpgGetHuffTable(JpgDecoder* d) {
    int left = ReadLength(d) - 2;
    if (left < 17) return false;
    while (left > 0) {
        if (left < 17) return false;
        int b = d->src->GetChar("JpgGetChar");
        if (d->src->endOfData || (b >> 4) > 1) return false;
        if (d->huffCount >= JPG_MAX_HUFF_TABLES) {
            d->host->Report(DMSG_JPEG_HUFFMAN_TABLES, "JpgGetHuffTable");
            return false;
        }
        // Tables are appended even when an id repeats, because the scan header looks for the
        // latest one with the id it names.
        HuffTable& t = d->huffTables[d->huffCount];
        if (!d->src->ReadBytes(16, t.codeCounts, "JpgGetChar")) return false;
        int total = 0;
        for (int c : t.codeCounts) total += c;
        if (17 + total > left) return false;  // symbols past the segment
        t.isDC = (b >> 4) == 0;
        t.tableId = b & 15;
        t.symbols = static_cast<uint8_t*>(d->host->Alloc(size_t(total) + 1));
        t.codeLengths = static_cast<uint8_t*>(d->host->Alloc(size_t(total) + 1));
        t.codes = static_cast<uint16_t*>(d->host->Alloc(sizeof(uint16_t) * (size_t(total) + 1)));
        ++d->huffCount;  // counted now so that its arrays are freed with the decoder
        if (!t.symbols || !t.codeLengths || !t.codes) return false;
        if (!d->src->ReadBytes(total, t.symbols, "JpgGetChar")) return false;
        // Codes count upwards and are doubled when the length grows. With two codes of length 2
        // and three of length 3 they are 00, 01, 100, 101, 110, so firstCode[3] is 4 and
        // firstIndex[3] is 2.
        int32_t code = 0;
        int k = 0;
        for (int len = 1; len <= 16; ++len) {
            t.firstCode[len] = code;
            t.firstIndex[len] = k;
            for (int i = 0; i < t.codeCounts[len - 1]; ++i, ++k) {
                t.codes[k] = uint16_t(code++);
                t.codeLengths[k] = uint8_t(len);
            }
            code <<= 1;
        }
        t.codeLengths[k] = 0;
        left -= 17 + total;
    }
    return true;
}

bool JpgGetRestartInterval(JpgDecoder* d) {
    int length = ReadLength(d);
    if (length < 4 || !d->src->ReadWord("JpgGetChar")) return false;
    d->restartInterval = d->src->curWord;
    return d->src->SkipBytes(length - 4, "JpgGetOffsetBytes");
}

// Shifts whole bytes into the window; false when the data ends inside it.
bool JpgFillBitBuffer(JpgDecoder* d) {
    // After a successful fill bitCount is at most 7, so at least 17 unread bits stand in the
    // window. That covers the 16 that a code or a value may need at once.
    if (d->bitCount <= 7) return true;
    int n = d->bitCount >> 3;
    d->bitCount &= 7;
    ByteSource* s = d->src;
    for (int i = 0; i < n; ++i) {
        // Once a marker is met, zero bits take the place of data, so the last codes before it can
        // still be decoded from a full window.
        if (d->marker) {
            d->bitBuffer <<= 8;
            continue;
        }
        int b;
        if (s->pushCount == 0 && !s->fromFile && s->memPos < s->memSize) {
            b = s->memData[s->memPos++];  // the common case, without the call
            ++s->bytePos;
        } else {
            b = s->GetChar("JpgGetChar");
            if (s->endOfData) return false;
        }
        if (b != 0xFF) {
            d->bitBuffer = (d->bitBuffer | uint32_t(b)) << 8;
            continue;
        }
        int m;
        do {
            m = s->GetChar("JpgGetChar");
            if (s->endOfData) return false;
        } while (m == 0xFF);
        if (m == 0) {
            d->bitBuffer = (d->bitBuffer | 0xFF) << 8;
            continue;
        }
        // The marker goes back into the source, its code first and 0xFF second, so that it is read
        // again as 0xFF and then the code.
        d->marker = uint8_t(m);
        s->curByte = uint8_t(m);
        if (!s->PushChar("JpgPushChar")) return false;
        s->curByte = 0xFF;
        if (!s->PushChar("JpgPushChar")) return false;
        d->bitBuffer <<= 8;
    }
    return true;
}

inline bool JpgGetBits(JpgDecoder* d, int n) {
    if (n == 0) {
        d->lastValue = 0;
        return true;
    }
    if (!JpgFillBitBuffer(d)) return false;
    uint32_t v = (d->bitBuffer << d->bitCount) >> (32 - n);
    d->bitCount += n;
    // A leading 0 bit means a negative value. With n = 3, the bits 101 give 5 and the bits 010
    // give 2 - 7 = -5.
    d->lastValue = (v >> (n - 1)) ? int(v) : int(v) - ((1 << n) - 1);
    return true;
}

inline bool JpgGetHmSymbol(JpgDecoder* d, const HuffTable& t) {
    if (!JpgFillBitBuffer(d)) return false;
    uint32_t peek = (d->bitBuffer << d->bitCount) >> 16;
    // Tries the lengths from 1 up. With the codes 00, 01, 100, 101, 110 and bits starting 101,
    // length 2 gives offset 2 against a count of 2 and fails; length 3 gives 5 - 4 = 1, so the
    // symbol is at index 2 + 1 = 3.
    for (int len = 1; len <= 16; ++len) {
        int32_t code = int32_t(peek >> (16 - len));
        int32_t offset = code - t.firstCode[len];
        if (offset >= 0 && offset < t.codeCounts[len - 1]) {
            d->lastValue = t.symbols[t.firstIndex[len] + offset];
            d->bitCount += len;
            return true;
        }
    }
    d->host->Report(DMSG_JPEG_SYMBOL, "JpgGetHmSymbol");
    return false;
}

bool JpgDecodeBlock(JpgDecoder* d, int i, int32_t out[64]) {
    int32_t coef[64] = {};
    const uint8_t* q = d->quantTables[d->quantSel[i]];
    const HuffTable& dc = d->huffTables[d->dcTableSel[i]];
    const HuffTable& ac = d->huffTables[d->acTableSel[i]];
    if (!JpgGetHmSymbol(d, dc)) return false;
    int size = d->lastValue;
    if (size > 16 || !JpgGetBits(d, size)) return false;
    // The sum is kept before scaling and clamping, so a clamped block does not distort the ones
    // after it.
    d->dcPred[i] += d->lastValue;
    coef[0] = Clamp16(int64_t(q[0]) * d->dcPred[i]);
    for (int k = 1; k < 64;) {
        if (!JpgGetHmSymbol(d, ac)) return false;
        int rs = d->lastValue;
        int s = rs & 15, run = rs >> 4;
        if (s == 0) {
            // Size 0 with run 15 (0xF0) stands for 16 zero coefficients; other symbols of size 0
            // end the block and leave the rest 0.
            if (rs < 0xF0) break;
            k += 16;
            continue;
        }
        if (!JpgGetBits(d, s)) return false;
        // For symbol 0x32 at k = 1, three zeros are passed, a 2-bit value is placed at k = 4, and
        // k goes on to 5. A run that leads past 63 stores nothing and ends the loop.
        k += run;
        if (k < 64) coef[zigzagRow[k] * 8 + zigzagCol[k]] = Clamp16(int64_t(q[k]) * d->lastValue);
        ++k;
    }
    JpgInverseDct(coef, out);
    return true;
}

bool JpgDecodeMcu(JpgDecoder* d) {
    d->marker = 0;
    int next = 0;
    // Blocks arrive component by component, so at 2 by 2 sampling brightness fills blocks 0 to 3
    // and the others take 4 and 5. -1 marks a component the frame lacks; it counts as 0, so one
    // component alone gives grey.
    int chromaBlock[3] = {-1, -1, -1};
    for (int i = 0; i < d->componentCount; ++i) {
        if (i > 0) chromaBlock[i] = next;
        for (int b = 0; b < d->vSamp[i] * d->hSamp[i]; ++b)
            if (!JpgDecodeBlock(d, i, d->blocks[next++])) return false;
    }
    int r = d->mcuIndex / d->mcusPerRow;
    int c = d->mcuIndex - r * d->mcusPerRow;
    int y0 = r * d->mcuHeight, x0 = c * d->mcuWidth;
    const int32_t* cb = chromaBlock[1] >= 0 ? d->blocks[chromaBlock[1]] : nullptr;
    const int32_t* cr = chromaBlock[2] >= 0 ? d->blocks[chromaBlock[2]] : nullptr;
    int h0 = d->hSamp[0], v0 = d->vSamp[0];
    for (int by = 0; by < v0; ++by) {
        for (int bx = 0; bx < h0; ++bx) {
            const int32_t* yb = d->blocks[by * h0 + bx];
            for (int py = 0; py < 8; ++py) {
                int u = by * 8 + py;
                int y = y0 + u;
                if (y >= d->frameHeight) break;
                int cu = v0 == 2 ? u >> 1 : u;
                uint8_t* row = d->bits + int64_t(d->frameHeight - 1 - y) * d->rowStride;
                for (int px = 0; px < 8; ++px) {
                    int w = bx * 8 + px;
                    int x = x0 + w;
                    if (x >= d->frameWidth) break;
                    int cw = h0 == 2 ? w >> 1 : w;
                    int Y = yb[py * 8 + px];
                    int Cb = cb ? cb[cu * 8 + cw] : 0;
                    int Cr = cr ? cr[cu * 8 + cw] : 0;
                    // Fixed point with 64 standing for 1. Y 0, Cb 0 and Cr 100 give L = 8192, then
                    // red 17192 >> 6 = 268, clamped to 255, green 3592 >> 6 = 56 and blue 128. The
                    // DIB stores blue first.
                    int L = (Y + 128) * 64;
                    uint8_t* p = row + 3 * x;
                    p[0] = Clamp8((L + 113 * Cb) >> 6);
                    p[1] = Clamp8((L - 22 * Cb - 46 * Cr) >> 6);
                    p[2] = Clamp8((L + 90 * Cr) >> 6);
                }
            }
        }
    }
    return true;
}

// Puts bytes read back so that the marker loop sees them next.
bool PushBack(JpgDecoder* d, const uint8_t* bytes, int n) {
    for (int i = n - 1; i >= 0; --i) {
        d->src->curByte = bytes[i];
        if (!d->src->PushChar("JpgPushChar")) return false;
    }
    return true;
}

// After the frame's last MCU the data may end before the window met the
// marker: the bytes up to the next marker are padding.
bool FindNextMarker(JpgDecoder* d) {
    if (d->marker) return true;
    ByteSource* s = d->src;
    for (;;) {
        s->GetChar("JpgGetChar");
        if (s->endOfData) return false;
        if (s->curByte != 0xFF) continue;
        int m;
        do {
            m = s->GetChar("JpgGetChar");
            if (s->endOfData) return false;
        } while (m == 0xFF);
        if (m == 0) continue;
        uint8_t pair[2] = {0xFF, uint8_t(m)};
        return PushBack(d, pair, 2);
    }
}

bool JpgReadImage(JpgDecoder* d) {
    int length = ReadLength(d);
    if (length < 6 || !d->dib) return false;
    int n = d->src->GetChar("JpgGetChar");
    if (d->src->endOfData || length < 6 + 2 * n) return false;
    // Every frame component, once each, in one interleaved scan.
    if (n != d->componentCount) return false;
    bool seen[3] = {};
    for (int k = 0; k < n; ++k) {
        uint8_t c[2];
        if (!d->src->ReadBytes(2, c, "JpgGetChar")) return false;
        int i = c[0] - 1;
        if (i < 0 || i >= d->componentCount || seen[i]) return false;
        seen[i] = true;
        int dcSel = -1, acSel = -1;
        // The search does not stop at a match, so the latest table with a given id wins over
        // earlier ones.
        for (int t = 0; t < d->huffCount; ++t) {
            if (d->huffTables[t].isDC && d->huffTables[t].tableId == (c[1] >> 4)) dcSel = t;
            if (!d->huffTables[t].isDC && d->huffTables[t].tableId == (c[1] & 15)) acSel = t;
        }
        if (dcSel < 0 || acSel < 0) return false;
        d->dcTableSel[i] = dcSel;
        d->acTableSel[i] = acSel;
        d->dcPred[i] = 0;
    }
    // Checked here and not in the frame header, because the tables may follow the frame in the
    // file.
    for (int i = 0; i < d->componentCount; ++i)
        if (!d->quantDefined[d->quantSel[i]]) return false;
    if (!d->src->SkipBytes(length - 3 - 2 * n, "JpgGetOffsetBytes")) return false;
    d->bitCount = 24;
    d->bitBuffer = 0;
    d->marker = 0;
    int sinceRestart = 0;
    for (;;) {
        if (d->mcuIndex >= d->mcuTotal) return FindNextMarker(d);
        if (!JpgDecodeMcu(d)) return false;
        ++d->mcuIndex;
        ++sinceRestart;
        if (d->marker) {
            // D0 to D7 are the restart markers. Another marker ends the scan and waits in the
            // source for the marker loop.
            if (d->marker < 0xD0 || d->marker > 0xD7) return true;
            if (d->restartInterval == 0 || sinceRestart != d->restartInterval) {
                d->host->Report(DMSG_JPEG_RESTART, "JpgReadImage");
                return false;
            }
            JpgGetMarker(d);
            uint8_t next[2];
            int got = 0;
            // Looks at what follows the restart marker: another marker there means that the scan
            // is over. Otherwise the bytes go back to be read as data, including the pair 0xFF
            // 0x00.
            next[got++] = uint8_t(d->src->GetChar("JpgGetChar"));
            if (d->src->endOfData) return false;
            if (next[0] == 0xFF) {
                next[got++] = uint8_t(d->src->GetChar("JpgGetChar"));
                if (d->src->endOfData) return false;
                if (next[1] != 0 && next[1] != 0xFF) return PushBack(d, next, 2);
            }
            if (!PushBack(d, next, got)) return false;
            sinceRestart = 0;
            // A restart makes the next MCU independent of those before it: the predictions start
            // at 0 and leftover bits are dropped.
            for (auto& p : d->dcPred) p = 0;
            d->bitCount = 24;
            d->bitBuffer = 0;
            d->marker = 0;
        } else if (d->restartInterval != 0 && sinceRestart == d->restartInterval && d->mcuIndex < d->mcuTotal) {
            d->host->Report(DMSG_JPEG_RESTART, "JpgReadImage a");
            return false;
        }
    }
}

// Success needs both an end marker and a frame. Running out of data first counts as failure, even
// with a picture already decoded.
bool JpgMarkerLoop(JpgDecoder* d) {
    for (;;) {
        int m = JpgGetMarker(d);
        bool ok;
        switch (m) {
        case -1: return false;
        case 0xD9: return d->dib != nullptr;
        case 0xDB: ok = JpgGetQuantTable(d); break;
        case 0xC0: ok = JpgGetImageInfo(d); break;
        case 0xC1: case 0xC2: case 0xC3: return false;
        case 0xC4: ok = JpgGetHuffTable(d); break;
        case 0xDD: ok = JpgGetRestartInterval(d); break;
        case 0xDA: ok = JpgReadImage(d); break;
        default: ok = JpgSkipSegment(d); break;
        }
        if (!ok) return false;
    }
}

}  // namespace

void JpgInverseDct(const int32_t coef[64], int32_t out[64]) {
    int lastRow = -1, lastCol = -1;
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
            if (coef[j * 8 + k]) {
                if (j > lastRow) lastRow = j;
                if (k > lastCol) lastCol = k;
            }
    // With just coef[0] set, or nothing at all (both limits still -1), the sums come down to one
    // product, so this gives the same result as the two passes.
    if (lastRow <= 0 && lastCol <= 0) {
        int32_t dc = coef[0];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) out[y * 8 + x] = (idctBasis[y][0] * idctBasis[x][0] * dc) >> 10;
        return;
    }
    // Rows first: tmp[j][x] = sum over k of basis[x][k] * coef[j][k]; sums are exact integers.
    int32_t tmp[64];
    // Rows of tmp past lastRow are left unset; the second pass stops at the same limit and so does
    // not read them.
    for (int j = 0; j <= lastRow; ++j)
        for (int x = 0; x < 8; ++x) {
            int32_t s = 0;
            for (int k = 0; k <= lastCol; ++k) s += idctBasis[x][k] * coef[j * 8 + k];
            tmp[j * 8 + x] = s;
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int32_t s = 0;
            for (int j = 0; j <= lastRow; ++j) s += idctBasis[y][j] * tmp[j * 8 + x];
            out[y * 8 + x] = s >> 10;
        }
}

// With decode false the result says whether the stream starts with the marker D8, and no picture
// is made. On success the caller owns *dib, which comes from the host's allocator.
int JpgDecode(ByteSource& source, bool decode, uint8_t** dib, size_t* bytes) {
    if (dib) *dib = nullptr;
    if (bytes) *bytes = 0;
    auto* d = static_cast<JpgDecoder*>(source.host->Alloc(sizeof(JpgDecoder)));
    if (!d) {
        source.host->Report(DMSG_OUT_OF_MEMORY, "Jpg2Bmp");
        return 0;
    }
    new (d) JpgDecoder();
    d->src = &source;
    d->host = source.host;
    int result = 0;
    bool soi = JpgGetMarker(d) == 0xD8;
    if (!decode) {
        result = soi ? 1 : 0;
    } else if (!soi) {
        d->host->Report(DMSG_INVALID_JPEG, "Jpg2Bmp");
    } else if (JpgMarkerLoop(d)) {
        result = 1;
    }
    if (result && decode && dib) {
        *dib = d->dib;
        if (bytes) *bytes = d->dibBytes;
        // The caller now owns the DIB, so the clean-up below must not free it. After a failure, or
        // when dib is null, it is freed there.
        d->dib = nullptr;
    }
    if (d->dib) d->host->Free(d->dib);
    for (int t = 0; t < d->huffCount; ++t) {
        HuffTable& h = d->huffTables[t];
        if (h.symbols) d->host->Free(h.symbols);
        if (h.codeLengths) d->host->Free(h.codeLengths);
        if (h.codes) d->host->Free(h.codes);
    }
    d->~JpgDecoder();
    d->host->Free(d);
    return result;
}
