// The popularity quantisation of 24-bit pictures: masked colours, the table
// limit and its replacement rule, the order, and the recent-colour list that
// must not change the result.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/quantize.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
    uint8_t r, g, b;
};

// The rows of a 24-bit DIB, pixels in reading order, rows padded to 4 bytes.
Bytes Rows(const std::vector<Rgb>& pixels, int width) {
    const int rows = int(pixels.size()) / width;
    const size_t stride = size_t(Dib24Bytes(width, 1));
    Bytes bits(stride * size_t(rows), 0xCD);  // padding that must not count
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint8_t* p = bits.data() + (i / size_t(width)) * stride + (i % size_t(width)) * 3;
        p[0] = pixels[i].b;
        p[1] = pixels[i].g;
        p[2] = pixels[i].r;
    }
    return bits;
}

Rgb Masked(int k) { return {uint8_t((k & 7) << 5), uint8_t(((k >> 3) & 7) << 5), uint8_t(((k >> 6) & 7) << 5)}; }

int Find(const QuantColor* table, int n, Rgb c) {
    for (int i = 0; i < n; ++i)
        if (table[i].red == c.r && table[i].green == c.g && table[i].blue == c.b) return i;
    return -1;
}

}  // namespace

TEST(Quantize, MasksKeepThreeOrFourBitsAndTheOrderIsByCount) {
    // Three shades that differ only below the coarse mask, and one far colour.
    const std::vector<Rgb> pixels = {{0x21, 0x42, 0x63}, {0x3F, 0x5F, 0x7F}, {0x20, 0x40, 0x60},
                                     {0x30, 0x50, 0x70}, {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0x00}};
    const Bytes bits = Rows(pixels, 3);  // 2 rows of 3, each padded to 12 bytes
    QuantColor table[QUANT_MAX_COLORS];
    ASSERT_EQ(QuantizeDib24(bits.data(), bits.size(), 3, 2, false, table), 2);
    EXPECT_EQ(table[0].red, 0x20);
    EXPECT_EQ(table[0].green, 0x40);
    EXPECT_EQ(table[0].blue, 0x60);
    EXPECT_EQ(table[0].count, 4);
    EXPECT_EQ(table[1].red, 0xE0) << "0xFF keeps its top three bits";
    EXPECT_EQ(table[1].count, 2);

    ASSERT_EQ(QuantizeDib24(bits.data(), bits.size(), 3, 2, true, table), 3) << "four bits tell two shades apart";
    EXPECT_EQ(Find(table, 3, {0x20, 0x40, 0x60}), 0) << "equal counts keep the order they were seen in";
    EXPECT_EQ(Find(table, 3, {0x30, 0x50, 0x70}), 1);
    EXPECT_EQ(Find(table, 3, {0xF0, 0x00, 0x00}), 2);
    EXPECT_EQ(table[2].count, 2);
}

TEST(Quantize, AFullTableReusesTheFirstLeastFrequentEntry) {
    // 236 colours twice each, then 64 more once each: the first entry with the
    // smallest count is reused every time, so entry 0 takes each newcomer.
    std::vector<Rgb> pixels;
    for (int k = 0; k < QUANT_MAX_COLORS; ++k) pixels.insert(pixels.end(), 2, Masked(k));
    for (int k = QUANT_MAX_COLORS; k < 300; ++k) pixels.push_back(Masked(k));
    const Bytes bits = Rows(pixels, int(pixels.size()));
    for (bool recent : {false, true}) {
        QuantColor table[QUANT_MAX_COLORS];
        ASSERT_EQ(QuantizeDib24(bits.data(), bits.size(), int(pixels.size()), 1, false, table, recent), QUANT_MAX_COLORS);
        EXPECT_EQ(Find(table, QUANT_MAX_COLORS, Masked(0)), -1) << recent;
        for (int k = 1; k < QUANT_MAX_COLORS; ++k) {
            const int at = Find(table, QUANT_MAX_COLORS, Masked(k));
            ASSERT_GE(at, 0) << k;
            EXPECT_EQ(table[at].count, 2) << k;
        }
        EXPECT_EQ(Find(table, QUANT_MAX_COLORS, Masked(299)), QUANT_MAX_COLORS - 1) << "the newest, least frequent, last";
        EXPECT_EQ(table[QUANT_MAX_COLORS - 1].count, 1);
    }
}

TEST(Quantize, TheRecentListGivesTheFullSearchTable) {
    // Gradients with noise over more colours than the table holds.
    const int width = 97, rows = 61;
    std::vector<Rgb> pixels;
    uint32_t seed = 7;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int(seed >> 27);
            pixels.push_back({uint8_t(x * 2 + noise), uint8_t(y * 4 + noise), uint8_t((x + y) + 3 * noise)});
        }
    const Bytes bits = Rows(pixels, width);
    for (bool fine : {false, true}) {
        QuantColor full[QUANT_MAX_COLORS], recent[QUANT_MAX_COLORS];
        const int n = QuantizeDib24(bits.data(), bits.size(), width, rows, fine, full, false);
        ASSERT_GT(n, 0);
        ASSERT_EQ(QuantizeDib24(bits.data(), bits.size(), width, rows, fine, recent, true), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(memcmp(&full[i], &recent[i], 3), 0) << i;
            EXPECT_EQ(full[i].count, recent[i].count) << i;
        }
    }
}

TEST(Quantize, ShortRowsAreNotRead) {
    const Bytes bits = Rows({{1, 2, 3}, {4, 5, 6}}, 1);  // 2 rows of 4 bytes
    QuantColor table[QUANT_MAX_COLORS];
    EXPECT_EQ(QuantizeDib24(bits.data(), bits.size() - 1, 1, 2, false, table), 0);
    EXPECT_EQ(QuantizeDib24(bits.data(), bits.size(), 1, 3, false, table), 0);
    EXPECT_EQ(QuantizeDib24(bits.data(), bits.size(), 0, 2, false, table), 0);
    EXPECT_EQ(QuantizeDib24(bits.data(), bits.size(), 1, 2, false, table), 1);
}
