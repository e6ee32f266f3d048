// The JPEG decoder: pixels against a reference decoder within the tolerance
// the fixed inverse DCT allows, exact values where its arithmetic gives them,
// restart markers, and segments that must end the decode without a picture.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/decoders/jpg_decoder.h"
#include "objects/decoders/jpg_tables.h"
#include "tests/harness/wine_path.h"
#include "tests/objects/decoder_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file in binary mode. A fixture that cannot be opened comes back empty instead of
// failing here, so callers notice it through their own checks on the size or on the decode's
// result.
Bytes Fixture(const std::string& name) {
    Bytes v;
    FILE* f = fopen(SourcePath("tests/objects/decoder_fixtures/" + name).c_str(), "rb");
    if (!f) return v;
    for (int c; (c = fgetc(f)) != EOF;) v.push_back(uint8_t(c));
    fclose(f);
    return v;
}

int32_t Field(const uint8_t* dib, int offset) {
    int32_t v;
    memcpy(&v, dib + offset, 4);
    return v;
}

// Ties one decode to the host that counts its memory. The destructor hands the DIB back to that
// same host, and its body runs before the members are destroyed, so the host is still alive; tests
// check liveBlocks before that happens.
struct Decoded {
    CountingDecoderHost host;
    uint8_t* dib = nullptr;
    size_t bytes = 0;
    int result = 0;
    ~Decoded() { host.Free(dib); }
    // R, G, B of pixel (x, y), y from the top.
    const uint8_t* Pixel(int x, int y) const {
        int w = Field(dib, 4), h = Field(dib, 8);
        // Rows are padded to 4 bytes and stored bottom up. For width 37 the stride is (888 + 31) /
        // 32 * 4 = 112, one byte more than the 111 of pixels; with height 29 the top row, y = 0,
        // lies 28 strides after the first stored one.
        return dib + 40 + int64_t(h - 1 - y) * ((w * 24 + 31) / 32 * 4) + 3 * x;
    }
};

void Decode(Decoded& d, const Bytes& file) {
    ByteSource source;
    MemorySource(source, d.host, file);
    d.result = JpgDecode(source, true, &d.dib, &d.bytes);
}

// Offset of the first segment with this marker (at its 0xFF), or -1.
long FindMarker(const Bytes& f, uint8_t marker) {
    for (size_t i = 2; i + 3 < f.size();) {
        if (f[i] != 0xFF) return -1;
        if (f[i + 1] == marker) return long(i);
        // Tested after the match, so the scan header itself can be found. What follows it is
        // entropy data with no lengths to step over.
        if (f[i + 1] == 0xDA) return -1;
        // The stored length counts its own two bytes but not the marker's, hence the extra 2: a
        // length of 4 moves on by 6.
        i += 2 + (f[i + 2] << 8 | f[i + 3]);
    }
    return -1;
}

TEST(JpgDecoderUnit, PixelsAreWithinTheToleranceOfTheReference) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{"q75_420", 37, 29}, {"q95_422", 37, 29}, {"q75_444", 37, 29}, {"grey", 37, 29}, {"restart", 37, 29}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        Decode(d, Fixture(std::string(c.name) + ".jpg"));
        ASSERT_EQ(d.result, 1);
        int stride = (c.width * 24 + 31) / 32 * 4;
        EXPECT_EQ(Field(d.dib, 0), 40);
        EXPECT_EQ(Field(d.dib, 4), c.width);
        EXPECT_EQ(Field(d.dib, 8), c.height);
        // Planes and bit count are 16-bit neighbours: 1 in the low half, 24 in the high half.
        EXPECT_EQ(Field(d.dib, 12), 1 | 24 << 16);
        EXPECT_EQ(Field(d.dib, 20), stride * c.height);
        EXPECT_EQ(Field(d.dib, 32), 0);
        EXPECT_EQ(d.bytes, size_t(40 + stride * c.height + 1));
        Bytes ref = Fixture(std::string(c.name) + ".ppm");
        ASSERT_GT(ref.size(), 20u);
        bool grey = ref[1] == '5';
        size_t p = 0;
        // The PPM or PGM header is taken as three lines, so the samples start behind the third
        // newline; the size check below fails if a header has another shape.
        for (int lines = 0; lines < 3 && p < ref.size(); ++p)
            if (ref[p] == '\n') ++lines;
        ASSERT_EQ(ref.size() - p, size_t(c.width) * c.height * (grey ? 1 : 3));
        int worst = 0;
        double sum = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* px = d.Pixel(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    int expected = grey ? ref[p + y * c.width + x] : ref[p + (y * c.width + x) * 3 + ch];
                    // The DIB stores blue first, the reference red first, so channel ch is at 2 -
                    // ch. A grey reference has one sample for the three channels.
                    int diff = abs(px[2 - ch] - expected);
                    worst = std::max(worst, diff);
                    sum += diff;
                }
                if (grey) EXPECT_TRUE(px[0] == px[1] && px[1] == px[2]);
            }
        EXPECT_LE(worst, 56);
        EXPECT_LE(sum / (c.width * c.height * 3), 10.0);
        EXPECT_TRUE(d.host.reports.empty());
    }
}

TEST(JpgDecoderUnit, FlatBlocksGiveTheFixedArithmeticsValues) {
    struct Case {
        const char* name;
        int width, height;
        uint8_t r, g, b;
    };
    // The DC gain is 12 * 12 / 1024, more than the exact 1 / 8, so flat areas move away from 128.
    // Grey 64 lies 64 below the middle, a DC of -512; 144 * -512 >> 10 is -72, which gives 56.
    // Grey 192 gives +72 and so 200.
    const Case cases[] = {{"flat_grey64", 8, 8, 56, 56, 56},
                          {"flat_grey192", 8, 8, 200, 200, 200},
                          {"flat_red_420", 16, 16, 209, 28, 28},
                          {"flat_blue_444", 8, 8, 14, 85, 229}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        Decode(d, Fixture(std::string(c.name) + ".jpg"));
        ASSERT_EQ(d.result, 1);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* px = d.Pixel(x, y);
                ASSERT_EQ(px[2], c.r) << x << "," << y;
                ASSERT_EQ(px[1], c.g);
                ASSERT_EQ(px[0], c.b);
            }
    }
}

TEST(JpgDecoderUnit, InverseDctOfTheDcAloneAndOfOneCosine) {
    int32_t coef[64] = {}, out[64];
    coef[0] = 64;
    JpgInverseDct(coef, out);
    // Both passes multiply the DC by 12: 12 * 12 * 64 = 9216, and 9216 >> 10 is 9.
    for (int v : out) EXPECT_EQ(v, 9);
    // One horizontal frequency: out[y][x] = 12 * basis[x][1] * c >> 10, the same in every row.
    memset(coef, 0, sizeof coef);
    coef[1] = 100;
    JpgInverseDct(coef, out);
    // The shift rounds towards minus infinity: at x = 0 the basis is 15 and 18000 >> 10 is 17,
    // while at x = 7 it is -15 and gives -18, not -17.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(out[y * 8 + x], (12 * idctBasis[x][1] * 100) >> 10);
    // The full sum, against the formula.
    for (int i = 0; i < 64; ++i) coef[i] = (i * 37 % 19) - 9;
    JpgInverseDct(coef, out);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int s = 0;
            for (int j = 0; j < 8; ++j)
                for (int k = 0; k < 8; ++k) s += idctBasis[y][j] * idctBasis[x][k] * coef[j * 8 + k];
            EXPECT_EQ(out[y * 8 + x], s >> 10);
        }
}

TEST(JpgDecoderUnit, ProgressiveFramesPassTheProbeOnly) {
    Bytes file = Fixture("progressive.jpg");
    CountingDecoderHost host;
    ByteSource probe;
    MemorySource(probe, host, file);
    EXPECT_EQ(JpgDecode(probe, false, nullptr, nullptr), 1);
    Decoded d;
    Decode(d, file);
    EXPECT_EQ(d.result, 0);
    EXPECT_EQ(d.dib, nullptr);
    EXPECT_TRUE(d.host.reports.empty());
    // No start-of-image: the probe says no, a decode reports it.
    Decoded bad;
    // Begins with the end-of-image marker where start-of-image belongs. Unlike the progressive
    // frame above, which is refused without a word, this has to reach the host as a message.
    Decode(bad, Bytes{0xFF, 0xD9});
    EXPECT_EQ(bad.result, 0);
    ASSERT_EQ(bad.host.reports.size(), 1u);
    EXPECT_EQ(bad.host.reports[0].number, DMSG_INVALID_JPEG);
}

TEST(JpgDecoderUnit, BrokenSegmentsEndWithoutAPicture) {
    const Bytes base = Fixture("q75_444.jpg");
    ASSERT_FALSE(base.empty());
    struct Case {
        const char* what;
        uint8_t marker;
        // The marker takes offsets 0 and 1 and the length 2 and 3, so the content starts at 4. In
        // the frame header height is at 5, width at 7, the component count at 9 and the first
        // component at 10, three bytes each; that puts the second one's sampling at 14.
        int offset;  // from the segment's 0xFF
        std::vector<uint8_t> bytes;
        int message;  // 0: none
    };
    std::vector<Case> cases;
    // A length counts its own two bytes, so 0 and 1 are impossible, and 2 and 3 leave at most one
    // byte of content.
    for (uint8_t m : {0xDB, 0xC0, 0xC4, 0xDA})
        for (int len = 0; len < 4; ++len) cases.push_back({"short length", m, 2, {0, uint8_t(len)}, 0});
    cases.push_back({"quantisation id 4", 0xDB, 4, {4}, 0});
    cases.push_back({"16-bit quantisation table", 0xDB, 4, {0x10}, 0});
    cases.push_back({"0 components", 0xC0, 9, {0}, 0});
    cases.push_back({"4 components", 0xC0, 9, {4}, 0});
    cases.push_back({"width 0", 0xC0, 7, {0, 0}, 0});
    cases.push_back({"height 0", 0xC0, 5, {0, 0}, 0});
    cases.push_back({"sampling 3 x 1", 0xC0, 11, {0x31}, 0});
    cases.push_back({"chroma sampled 2 x 1", 0xC0, 14, {0x21}, 0});
    cases.push_back({"quantisation selector 4", 0xC0, 12, {4}, 0});
    cases.push_back({"frame over 2^25 pixels", 0xC0, 5, {0xFF, 0xFF, 0xFF, 0xFF}, 0});
    cases.push_back({"Huffman class 2", 0xC4, 4, {0x20}, 0});
    // These are the sixteen code counts; the last asks for 255 symbols, more than the segment
    // holds.
    cases.push_back({"Huffman symbols past the segment", 0xC4, 5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255}, 0});
    cases.push_back({"scan component id 0", 0xDA, 5, {0}, 0});
    cases.push_back({"scan component id 4", 0xDA, 5, {4}, 0});
    cases.push_back({"scan names an undefined table", 0xDA, 6, {0x33}, 0});
    cases.push_back({"scan of one of three components", 0xDA, 4, {1}, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes f = base;
        long at = FindMarker(f, c.marker);
        ASSERT_GE(at, 0);
        for (size_t i = 0; i < c.bytes.size(); ++i) f[size_t(at + c.offset) + i] = c.bytes[i];
        Decoded d;
        Decode(d, f);
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.dib, nullptr);
        EXPECT_EQ(d.host.liveBlocks, 0);
        EXPECT_LT(d.host.peakBytes, 1 << 20);  // nothing large before the frame is known to be sound
    }
}

TEST(JpgDecoderUnit, SecondFramesFifthTablesAndScansBeforeTheFrame) {
    const Bytes base = Fixture("q75_444.jpg");
    long sof = FindMarker(base, 0xC0), dht = FindMarker(base, 0xC4), sos = FindMarker(base, 0xDA);
    ASSERT_TRUE(sof > 0 && dht > 0 && sos > 0);
    auto segment = [&](long at) {
        return Bytes(base.begin() + at, base.begin() + at + 2 + (base[size_t(at) + 2] << 8 | base[size_t(at) + 3]));
    };
    Bytes dhtSeg = segment(dht);
    {
        Bytes f = base;
        Bytes again = segment(sof);
        f.insert(f.begin() + sos, again.begin(), again.end());
        Decoded d;
        Decode(d, f);
        EXPECT_EQ(d.result, 0) << "second frame";
        EXPECT_EQ(d.host.liveBlocks, 0);
    }
    {
        // The four tables of the file once more: the fifth reports 138.
        Bytes f = base;
        std::vector<Bytes> all;
        for (long at = dht; at >= 0 && base[size_t(at) + 1] == 0xC4; at += 2 + (base[size_t(at) + 2] << 8 | base[size_t(at) + 3]))
            all.push_back(segment(at));
        // Each insertion is at the same place and pushes the earlier ones back, so going backwards
        // leaves the tables in file order.
        for (auto it = all.rbegin(); it != all.rend(); ++it) f.insert(f.begin() + sos, it->begin(), it->end());
        Decoded d;
        Decode(d, f);
        EXPECT_EQ(d.result, 0);
        ASSERT_EQ(d.host.reports.size(), 1u);
        EXPECT_EQ(d.host.reports[0].number, DMSG_JPEG_HUFFMAN_TABLES);
        EXPECT_EQ(d.host.reports[0].routine, "JpgGetHuffTable");
        EXPECT_EQ(d.host.liveBlocks, 0);
    }
    {
        // The scan moved before the frame.
        Bytes f(base.begin(), base.begin() + sof);
        // Everything from the frame header up to the scan header is left out, so the scan arrives
        // with no frame read.
        f.insert(f.end(), base.begin() + sos, base.end());
        Decoded d;
        Decode(d, f);
        EXPECT_EQ(d.result, 0) << "scan before the frame";
    }
}

TEST(JpgDecoderUnit, RestartMarkersOutOfPlaceReport139) {
    Bytes file = Fixture("restart.jpg");
    // A restart interval of 2 where the file restarts after every MCU.
    long dri = FindMarker(file, 0xDD);
    ASSERT_GT(dri, 0);
    // The segment is marker, length and a 16-bit interval, six bytes in all; offset 5 is the
    // interval's low byte.
    file[size_t(dri) + 5] = 2;
    Decoded d;
    Decode(d, file);
    EXPECT_EQ(d.result, 0);
    ASSERT_EQ(d.host.reports.size(), 1u);
    EXPECT_EQ(d.host.reports[0].number, DMSG_JPEG_RESTART);
    EXPECT_EQ(d.host.reports[0].routine, "JpgReadImage");
    // Without the restart segment the first marker is out of place too.
    Bytes plain = Fixture("restart.jpg");
    plain.erase(plain.begin() + dri, plain.begin() + dri + 6);
    Decoded e;
    Decode(e, plain);
    EXPECT_EQ(e.result, 0);
    ASSERT_EQ(e.host.reports.size(), 1u);
    EXPECT_EQ(e.host.reports[0].number, DMSG_JPEG_RESTART);
}

TEST(JpgDecoderUnit, TruncationsFloodsAndFailedAllocationsEndCleanly) {
    for (const char* name : {"q75_420.jpg", "restart.jpg", "grey.jpg"}) {
        SCOPED_TRACE(name);
        Bytes file = Fixture(name);
        for (size_t n = 0; n < file.size(); ++n) {
            Decoded d;
            Decode(d, Bytes(file.begin(), file.begin() + long(n)));
            EXPECT_EQ(d.result, 0) << n;  // the end-of-image marker is the last byte pair
            EXPECT_EQ(d.host.liveBlocks, 0) << n;
        }
        // failAt picks the allocation that fails. If the decode makes too few to reach it, it
        // succeeds, and then the picture is the one block left.
        for (int fail = 0; fail < 10; ++fail) {
            Decoded d;
            d.host.failAt = fail;
            Decode(d, file);
            EXPECT_EQ(d.host.liveBlocks, d.result ? 1 : 0);
        }
        // Entropy data flooded with 0xFF, and with zero bits up to the end.
        long sos = FindMarker(file, 0xDA);
        for (uint8_t fill : {0xFF, 0x00}) {
            Bytes f = file;
            // With up to three components the scan header and its marker take at most 14 bytes, so
            // the fill begins in the entropy data, and it stops before the closing marker. Garbage
            // may decode to a picture or not; either way nothing else may stay allocated.
            for (size_t i = size_t(sos) + 20; i + 2 < f.size(); ++i) f[i] = fill;
            Decoded d;
            Decode(d, f);
            EXPECT_EQ(d.host.liveBlocks, d.result ? 1 : 0);
        }
    }
}

}  // namespace
