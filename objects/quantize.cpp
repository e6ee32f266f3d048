/*
 * Reduces a 24-bit picture to a short table of its most frequent masked colours. QuantizeDib24
 * checks the buffer size with Dib24Bytes, reads the pixels row by row and lets a Counter on its
 * own stack find or make the entry of a colour. Afterwards the entries go to the caller's table
 * and are sorted there.
 */
#include "objects/quantize.h"

#include <cstring>

int64_t Dib24Bytes(int widthPix, int rows) {
    if (widthPix < 0 || rows < 0) return -1;
    // Rows round up to whole 32-bit words: 3 pixels give (72 + 31) / 32 = 3 words, so 12 bytes for
    // 9 of colour.
    return (int64_t(widthPix) * 24 + 31) / 32 * 4 * rows;
}

namespace {

inline uint32_t Key(uint8_t r, uint8_t g, uint8_t b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// The table as keys and counts side by side while counting.
struct Counter {
    uint32_t keys[QUANT_MAX_COLORS];
    int32_t counts[QUANT_MAX_COLORS];
    int used = 0;

    // The entry of colour key: found, new, or the first least frequent one reused.
    int FindOrAdd(uint32_t key) {
        for (int i = 0; i < used; ++i)
            if (keys[i] == key) return i;
        int at = used;
        if (used < QUANT_MAX_COLORS) {
            ++used;
        } else {
            // Ties go to the lowest index. The replaced colour's count is dropped, so if it comes
            // back it starts again from 0.
            at = 0;
            for (int i = 1; i < used; ++i)
                if (counts[i] < counts[at]) at = i;
        }
        keys[at] = key;
        counts[at] = 0;
        return at;
    }
};

}  // namespace

int QuantizeDib24(const uint8_t* bits, size_t bitsBytes, int widthPix, int rows, bool fine, QuantColor* table,
                  bool recentList) {
    const int64_t need = Dib24Bytes(widthPix, rows);
    if (!bits || !table || widthPix < 1 || rows < 1 || need < 0 || uint64_t(need) > bitsBytes) return 0;
    const size_t stride = size_t(need / rows);
    const uint8_t mask = fine ? QUANT_MASK_FINE : QUANT_MASK_COARSE;
    Counter counter;
    Counter* c = &counter;
    int recent[QUANT_RECENT];
    int recentCount = 0, lastHit = 0;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* p = bits + size_t(y) * stride;
        for (int x = 0; x < widthPix; ++x, p += 3) {
            // A DIB pixel is stored blue, green, red.
            const uint32_t key = Key(p[2] & mask, p[1] & mask, p[0] & mask);
            int at = -1;
            if (recentList && c->used >= QUANT_RECENT) {
                // recent holds table indexes, not colours. Comparing through keys means that an
                // index whose entry was reused matches the new colour.
                if (recentCount && c->keys[recent[lastHit]] == key) {
                    at = recent[lastHit];
                } else {
                    for (int k = 0; k < recentCount; ++k)
                        if (c->keys[recent[k]] == key) {
                            at = recent[k];
                            lastHit = k;
                            break;
                        }
                }
            }
            if (at < 0) {
                at = c->FindOrAdd(key);
                if (recentList) {
                    // The count grows before the move, so recentCount - 1 entries shift; in a full
                    // list 9 move and the oldest falls off.
                    if (recentCount < QUANT_RECENT) ++recentCount;
                    memmove(recent + 1, recent, sizeof(int) * size_t(recentCount - 1));
                    recent[0] = at;
                    lastHit = 0;
                }
            }
            c->counts[at]++;
        }
    }
    const int n = c->used;
    for (int i = 0; i < n; ++i) {
        table[i].red = uint8_t(c->keys[i]);
        table[i].green = uint8_t(c->keys[i] >> 8);
        table[i].blue = uint8_t(c->keys[i] >> 16);
        table[i].count = c->counts[i];
    }
    // The exchange order of the stored tables: most frequent first.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (table[j].count > table[i].count) {
                const QuantColor t = table[i];
                table[i] = table[j];
                table[j] = t;
            }
    return n;
}
