// The GIF decoder: pixels against an independent decoder's, frames, loop
// counts, composition and transparency, and files that must end without a
// picture, a crash or a leak.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "objects/decoders/gif_decoder.h"
#include "tests/harness/wine_path.h"
#include "tests/objects/decoder_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, which callers have to tell from real data,
// as the reference check below does.
Bytes Fixture(const std::string& name) {
    Bytes v;
    FILE* f = fopen(SourcePath("tests/objects/decoder_fixtures/" + name).c_str(), "rb");
    if (!f) return v;
    for (int c; (c = fgetc(f)) != EOF;) v.push_back(uint8_t(c));
    fclose(f);
    return v;
}

// Reads a header field through memcpy, so the offset needs no alignment. The offsets used here are
// those of BITMAPINFOHEADER: 4 width, 8 height, 20 image size, 32 colours used.
int32_t Field(const uint8_t* dib, int offset) {
    int32_t v;
    memcpy(&v, dib + offset, 4);
    return v;
}

// Indices of a DIB of the screen, top-down.
Bytes Indices(const uint8_t* dib) {
    int w = Field(dib, 4), h = Field(dib, 8), colours = Field(dib, 32);
    // Rows are padded to a multiple of four bytes: a width of 23 gives (184 + 31) / 32 * 4 = 24.
    int stride = (w * 8 + 31) / 32 * 4;
    const uint8_t* bits = dib + 40 + 4 * colours;
    Bytes out;
    // The DIB stores its bottom row first, so the walk starts at the last stored row. Taking w
    // bytes and not stride leaves the padding out of the comparison.
    for (int y = h - 1; y >= 0; --y) out.insert(out.end(), bits + y * stride, bits + y * stride + w);
    return out;
}

// Keeps the host together with the output because the DIBs come from that host and must go back to
// it. The destructor frees whatever the decoder handed out, so a test that frees a DIB itself has
// to null the pointer first.
struct Decoded {
    CountingDecoderHost host;
    GifOutput out;
    int result = 0;
    ~Decoded() {
        host.Free(out.firstDib);
        for (int i = 0; i < out.frameCount; ++i) host.Free(out.frameDibs[i]);
    }
};

// The source only points into file, so the bytes must outlive the call; a temporary passed as the
// argument does. The false argument asks for a real decode, not a probe.
void Decode(Decoded& d, const Bytes& file, bool frames = true) {
    ByteSource source;
    MemorySource(source, d.host, file);
    d.result = GifDecode(source, false, frames, &d.out);
}

// A GIF made byte by byte, for what no encoder writes.
struct GifBuilder {
    Bytes b;
    explicit GifBuilder(int w, int h, int tableBits = 1, int bg = 0) {
        for (char c : std::string("GIF89a")) b.push_back(uint8_t(c));
        Word(w);
        Word(h);
        // 0x80 announces a global colour table and the low three bits give its size as 2 <<
        // tableBits entries: 4 by default, 2 for tableBits 0 and 16 for 3.
        b.push_back(uint8_t(0x80 | 0x70 | tableBits));
        b.push_back(uint8_t(bg));
        b.push_back(0);
        // Entry i is red 10i, green 20i, blue 30i, so a wrong index or swapped channels show up in
        // the values. Larger products wrap to a byte.
        for (int i = 0; i < (2 << tableBits); ++i) b.insert(b.end(), {uint8_t(i * 10), uint8_t(i * 20), uint8_t(i * 30)});
    }
    // Writes the low byte first, as GIF does, and keeps 16 bits, so 65535 is the largest side that
    // can be made.
    void Word(int v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    // A negative transIndex clears the transparency flag. The body is cut or padded with 0x55 to
    // size, so that a test can write blocks of unusual length; for size 2 only the flags and the
    // low byte of the delay remain.
    void Gce(int transIndex, int delay = 0, int size = 4) {
        b.insert(b.end(), {0x21, 0xF9, uint8_t(size)});
        Bytes body = {uint8_t(transIndex >= 0), uint8_t(delay), uint8_t(delay >> 8), uint8_t(transIndex < 0 ? 0 : transIndex)};
        body.resize(size, 0x55);
        b.insert(b.end(), body.begin(), body.end());
        b.push_back(0);
    }
    // An image whose data is the given codes, packed at the widths the decoder uses.
    void Image(int left, int top, int w, int h, int codeSize, const std::vector<int>& codes, int flags = 0) {
        b.push_back(0x2C);
        Word(left);
        Word(top);
        Word(w);
        Word(h);
        b.push_back(uint8_t(flags));
        b.push_back(uint8_t(codeSize));
        Bytes data;
        uint32_t acc = 0;
        int nbits = 0;
        // For code sizes from 12 up the clear code is pinned at 4096, since shifting by a size
        // such as 255 would be undefined. Those sizes are used with an empty code list, so no code
        // is packed with them.
        int clear = codeSize < 12 ? 1 << codeSize : 4096, width = codeSize + 1, next = clear + 2;
        bool first = true;
        for (int c : codes) {
            // Codes are packed from the lowest bit up, so a code may straddle two bytes.
            acc |= uint32_t(c) << nbits;
            nbits += width;
            while (nbits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                nbits -= 8;
            }
            if (c == clear) {
                // The clear code itself is written at the old width; the reset applies from the
                // next code on.
                width = codeSize + 1;
                next = clear + 2;
                first = true;
            } else if (c != clear + 1) {
                // Follows the growth of the decoder's table. The first code after a clear adds no
                // entry and each later one does. For code size 2, next starts at 6: the second
                // value makes it 7, the third makes it 8 = 1 << 3, and codes after that take 4
                // bits. Width stops at 12 bits and the table at 4096 entries.
                if (!first && next < 4096 && ++next == (1 << width) && width < 12) ++width;
                first = false;
            }
        }
        // Bits left over go out as a last byte, with zeros above them.
        if (nbits) data.push_back(uint8_t(acc));
        // A sub-block's length is one byte, so data is cut into pieces of at most 255. An empty
        // code list writes no piece, just the terminator below.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            b.push_back(uint8_t(n));
            b.insert(b.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        b.push_back(0);
    }
    Bytes Done() {
        // The trailer goes on a copy, so the builder itself can still take more images.
        Bytes out = b;
        out.push_back(0x3B);
        return out;
    }
};

// Literal codes for code size 2 (clear 4, end 5): clear, the values, end.
std::vector<int> Literals(const std::vector<int>& values) {
    // Values have to be 0 to 3. {1, 2, 3} becomes 4, 1, 2, 4, 3, 5. With two values between clears
    // the table reaches 7 entries, so the width stays at 3 bits.
    std::vector<int> codes;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 2 == 0) codes.push_back(4);  // a clear every two codes keeps every code a literal
        codes.push_back(values[i]);
    }
    codes.push_back(5);
    return codes;
}

TEST(GifDecoderUnit, FramesMatchTheIndependentDecoder) {
    struct Case {
        const char* name;
        int width, height, colours, frames;
    };
    const Case cases[] = {
        {"one_image", 23, 17, 16, 0},   {"local_table", 20, 10, 64, 0}, {"comments_text", 12, 9, 16, 0},
        {"loop0", 8, 8, 16, 1},         {"partial", 24, 16, 16, 2},     {"wide_codes", 64, 64, 256, 0},
        {"interlace1", 7, 1, 16, 0},    {"interlace2", 7, 2, 16, 0},    {"interlace3", 7, 3, 16, 0},
        {"interlace4", 7, 4, 16, 0},    {"interlace5", 7, 5, 16, 0},    {"interlace7", 7, 7, 16, 0},
        {"interlace9", 7, 9, 16, 0},    {"interlace10", 7, 10, 16, 0},  {"many_frames", 6, 5, 16, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference holds one byte per pixel, top row first, with whole screens one after
        // another: the first image, then the further frames.
        Bytes reference = Fixture(std::string(c.name) + ".idx");
        ASSERT_FALSE(reference.empty());
        {
            Decoded d;
            Decode(d, Fixture(std::string(c.name) + ".gif"));
            ASSERT_EQ(d.result, 1);
            const uint8_t* dib = d.out.firstDib;
            int stride = (c.width * 8 + 31) / 32 * 4;
            EXPECT_EQ(Field(dib, 0), 40);
            EXPECT_EQ(Field(dib, 4), c.width);
            EXPECT_EQ(Field(dib, 8), c.height);
            // Two 16-bit fields read as one: 1 plane in the low half, 8 bits per pixel in the high
            // half.
            EXPECT_EQ(Field(dib, 12), 1 | 8 << 16);
            EXPECT_EQ(Field(dib, 16), 0);
            EXPECT_EQ(Field(dib, 20), stride * c.height);
            EXPECT_EQ(Field(dib, 32), c.colours);
            // The block is one byte longer than header, table and rows. For one_image that is 40 +
            // 64 + 24 x 17 + 1 = 513.
            EXPECT_EQ(d.out.firstBytes, size_t(40 + 4 * c.colours + stride * c.height + 1));
            EXPECT_EQ(d.out.frameCount, c.frames);
            size_t screen = size_t(c.width) * c.height;
            // f = -1 stands for the first DIB and f from 0 for the further frames, so screen f + 1
            // of the reference belongs to f. The loop also ends where the reference does; the
            // number of frames is checked separately above.
            for (int f = -1; f < d.out.frameCount && (f + 2) * screen <= reference.size(); ++f) {
                Bytes expected(reference.begin() + long((f + 1) * screen), reference.begin() + long((f + 2) * screen));
                EXPECT_EQ(Indices(f < 0 ? dib : d.out.frameDibs[f]), expected) << "frame " << f + 1;
            }
            EXPECT_TRUE(d.host.reports.empty());
            EXPECT_TRUE(d.host.abortedAt.empty());
        }
    }
}

TEST(GifDecoderUnit, ColourTableIsBlueGreenRedZero) {
    // The file stores red, green, blue, while the DIB wants blue, green, red and a zero byte.
    // Entry 3 is written as 30, 60, 90 and must come out as 90, 60, 30, 0.
    GifBuilder g(2, 1);
    g.Image(0, 0, 2, 1, 2, Literals({1, 3}));
    Decoded d;
    Decode(d, g.Done());
    ASSERT_EQ(d.result, 1);
    const uint8_t* colours = d.out.firstDib + 40;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colours[4 * i], i * 30);
        EXPECT_EQ(colours[4 * i + 1], i * 20);
        EXPECT_EQ(colours[4 * i + 2], i * 10);
        EXPECT_EQ(colours[4 * i + 3], 0);
    }
    EXPECT_EQ(Indices(d.out.firstDib), (Bytes{1, 3}));
}

TEST(GifDecoderUnit, LoopCountsDelaysAndTheFrameLimit) {
    struct Case {
        const char* name;
        int loopCount, firstDelay, frameCount;
    };
    // loop0 must give -2, which keeps it apart from the 0 of one_image. The delay of the first
    // image is kept in firstDelay and not in frameDelays.
    const Case cases[] = {{"one_image", 0, 0, 0}, {"loop0", -2, 5, 1}, {"loop3", 3, 0, 1}, {"comments_text", 0, 7, 0},
                          {"many_frames", 1, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d;
        Decode(d, Fixture(std::string(c.name) + ".gif"));
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(d.out.loopCount, c.loopCount);
        EXPECT_EQ(d.out.firstDelay, c.firstDelay);
        EXPECT_EQ(d.out.frameCount, c.frameCount);
    }
    Decoded d;
    Decode(d, Fixture("many_frames.gif"));
    // frameDelays starts with the second image, so its entry 0 holds that image's delay of 1.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(d.out.frameDelays[i], i + 1);
    Decoded loop0;
    Decode(loop0, Fixture("loop0.gif"));
    EXPECT_EQ(loop0.out.frameDelays[0], 9);
    // Without a frames record only the first image is read.
    Decoded first;
    Decode(first, Fixture("many_frames.gif"), false);
    EXPECT_EQ(first.result, 1);
    EXPECT_EQ(first.out.frameCount, 0);
}

TEST(GifDecoderUnit, LaterFramesComposeOverThePreviousCanvas) {
    GifBuilder g(4, 2);
    g.Image(0, 0, 4, 2, 2, Literals({1, 1, 1, 1, 2, 2, 2, 2}));
    // Transparent index 3 and delay 12 are meant for the next image, yet the delay must also reach
    // the one after it.
    g.Gce(3, 12);
    g.Image(1, 0, 2, 1, 2, Literals({3, 0}));  // 3 is transparent: the canvas keeps its pixel
    g.Image(2, 1, 2, 1, 2, Literals({3, 3}));  // no extension of its own: keeps the delay, not the transparency
    g.Image(0, 0, 4, 2, 2, Literals({0, 0, 0, 0, 0, 0, 0, 0}));
    Decoded d;
    Decode(d, g.Done());
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(d.out.frameCount, 3);
    EXPECT_EQ(Indices(d.out.frameDibs[0]), (Bytes{1, 1, 3 /* bgIndex 0 is stored as the transparent index */, 1, 2, 2, 2, 2}));
    // Starts from the previous result, including the 3 stored there at x = 2. Transparency is off
    // by now, so the two 3s of this image are written as ordinary pixels.
    EXPECT_EQ(Indices(d.out.frameDibs[1]), (Bytes{1, 1, 3, 1, 2, 2, 3, 3}));
    EXPECT_EQ(d.out.frameDelays[0], 12);
    EXPECT_EQ(d.out.frameDelays[1], 12);
    // A frame covering the screen starts from the background, not the canvas.
    EXPECT_EQ(Indices(d.out.frameDibs[2]), Bytes(8, 0));
    // In that frame's table the transparent entry took the background index's
    // colour and the background index the control's; the next table has them back.
    auto colour = [](const uint8_t* dib, int i) { return dib[40 + 4 * i] | dib[41 + 4 * i] << 8 | dib[42 + 4 * i] << 16; };
    EXPECT_EQ(colour(d.out.frameDibs[0], 3), 0);
    // The host's background 0x00C0FFEE has red in its low byte, whereas the lambda puts blue
    // there. Red 0xEE, green 0xFF and blue 0xC0 therefore read as 0xEEFFC0.
    EXPECT_EQ(colour(d.out.frameDibs[0], 0), 0xEEFFC0);
    EXPECT_EQ(colour(d.out.frameDibs[1], 3), 90 | 60 << 8 | 30 << 16);
    EXPECT_EQ(colour(d.out.frameDibs[1], 0), 0);
}

TEST(GifDecoderUnit, FirstFrameTransparencyShowsTheControlBackground) {
    GifBuilder g(2, 1);
    g.Gce(2);
    g.Image(0, 0, 2, 1, 2, Literals({2, 1}));
    Decoded d;
    d.host.background = 0x00332211;  // red 0x11, green 0x22, blue 0x33
    Decode(d, g.Done());
    ASSERT_EQ(d.result, 1);
    // Nothing lies under a first image, so its transparent pixel keeps index 2 and shows the
    // background through the changed colour entry. Entry 2 starts at byte 8 of the table.
    EXPECT_EQ(Indices(d.out.firstDib), (Bytes{2, 1}));
    const uint8_t* colours = d.out.firstDib + 40;
    EXPECT_EQ(colours[8], 0x33);
    EXPECT_EQ(colours[9], 0x22);
    EXPECT_EQ(colours[10], 0x11);
    // The background index (0) shows it too; the rest keep their colours.
    EXPECT_EQ(colours[0], 0x33);
    EXPECT_EQ(colours[4], 30);
}

TEST(GifDecoderUnit, ImagesOutsideTheScreenAndOddValuesAreClipped) {
    struct Case {
        const char* what;
        int left, top, w, h;
        std::vector<int> values;
        Bytes expected;  // 3 x 2 screen, background 0
    };
    // Every case must still give a picture. In the first one the image starts at x = 2 of a 3
    // pixel row, so its value 1 is stored and its value 2 falls off the edge. In the last one, row
    // 1 takes 1, 2, 3 and the two further values have no row to go to.
    const Case cases[] = {
        {"reaches past the right edge", 2, 0, 2, 1, {1, 2}, {0, 0, 1, 0, 0, 0}},
        {"starts below the screen", 0, 5, 1, 1, {3}, {0, 0, 0, 0, 0, 0}},
        {"width 0 stores nothing", 0, 0, 0, 1, {1, 1}, {0, 0, 0, 0, 0, 0}},
        {"height 0 stores nothing", 0, 0, 2, 0, {1}, {0, 0, 0, 0, 0, 0}},
        {"values after the last row are ignored", 0, 1, 3, 1, {1, 2, 3, 3, 3}, {0, 0, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GifBuilder g(3, 2);
        g.Image(c.left, c.top, c.w, c.h, 2, Literals(c.values));
        Decoded d;
        Decode(d, g.Done());
        ASSERT_EQ(d.result, 1);
        EXPECT_EQ(Indices(d.out.firstDib), c.expected);
    }
    // A value past a 2-colour table would index past the DIB's colours: stored as 0.
    GifBuilder g(3, 1, 0);
    g.Image(0, 0, 3, 1, 2, Literals({1, 3, 2}));
    Decoded d;
    Decode(d, g.Done());
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(Field(d.out.firstDib, 32), 2);
    EXPECT_EQ(Indices(d.out.firstDib), (Bytes{1, 0, 0}));
}

TEST(GifDecoderUnit, FramesOutsideTheScreenComposeWithinTheCanvas) {
    // An 8 x 8 screen whose first image lies wholly right of it (x 131), then
    // frames over the previous canvas reaching past the right and bottom edges.
    GifBuilder g(8, 8, 3);
    // No transparent index, so frame values reach the canvas unchanged and the expected indices
    // can be written down directly.
    g.Gce(-1, 5);
    g.Image(131, 0, 8, 8, 4, std::vector<int>{16, 7, 17}, 0);  // one value, then the end code
    g.Image(6, 6, 4, 4, 2, Literals({1, 2, 1, 3, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}));
    g.Image(0, 7, 8, 3, 2, Literals(std::vector<int>(24, 2)));
    // Nearly the widest image a signed 16-bit number can hold. It starts in the last column, so
    // just the first of its two values is on the screen, and the data ends long before the row
    // does.
    g.Image(7, 0, 0x7FFF, 1, 2, Literals({3, 3}));
    Decoded d;
    Decode(d, g.Done());
    ASSERT_EQ(d.result, 1);
    ASSERT_EQ(d.out.frameCount, 3);
    EXPECT_EQ(Indices(d.out.firstDib), Bytes(64, 0)) << "nothing of the first image is on the screen";
    Bytes canvas(64, 0);
    // The 4 x 4 image at (6, 6) has only its upper left 2 x 2 on the screen: 1, 2 from its first
    // row and 1, 1 from its second.
    canvas[6 * 8 + 6] = 1, canvas[6 * 8 + 7] = 2, canvas[7 * 8 + 6] = 1, canvas[7 * 8 + 7] = 1;
    EXPECT_EQ(Indices(d.out.frameDibs[0]), canvas);
    // Of the three rows of 2s, the first falls on row 7 and the others lie below the screen.
    for (int x = 0; x < 8; ++x) canvas[7 * 8 + x] = 2;
    EXPECT_EQ(Indices(d.out.frameDibs[1]), canvas);
    canvas[7] = 3;
    EXPECT_EQ(Indices(d.out.frameDibs[2]), canvas);
    // The host compares a block's guard bytes when the block is freed, so overruns means something
    // only after these calls. The pointers are nulled because the destructor of Decoded frees them
    // again.
    d.host.Free(d.out.firstDib);
    d.out.firstDib = nullptr;
    for (int i = 0; i < d.out.frameCount; ++i) d.host.Free(d.out.frameDibs[i]), d.out.frameDibs[i] = nullptr;
    EXPECT_EQ(d.host.overruns, 0) << "every write stayed inside its block";
    EXPECT_EQ(d.host.liveBlocks, 0);
}

TEST(GifDecoderUnit, BrokenFilesEndWithoutAPicture) {
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    auto image = [](int codeSize, std::vector<int> codes, int w = 2) {
        GifBuilder g(2, 1);
        g.Image(0, 0, w, 1, codeSize, codes);
        return g.Done();
    };
    // These images carry no codes, so it is the size byte that has to be refused.
    for (int size : {0, 1, 9, 12, 15, 32, 255}) cases.push_back({"code size out of 2..8", image(size, {})});
    // After the clear and the value 1, the next entry to be defined is 6. A code 6 would still be
    // legal there, but 7 refers to an entry that cannot exist yet.
    cases.push_back({"code past the table", image(2, {4, 1, 7, 5})});
    // Right after a clear the table holds the literals 0 to 3 and the two control codes, so 6 has
    // nothing to refer to.
    cases.push_back({"first code after a clear is no literal", image(2, {4, 6, 5})});
    cases.push_back({"no screen", {'G', 'I', 'F', '8', '9', 'a', 1}});
    cases.push_back({"no colour table at all", {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 2, 0,
                                               1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}});
    {
        GifBuilder g(0, 5);
        cases.push_back({"screen width 0", g.Done()});
        // 4097 x 4097 is 16785409 pixels, just above the 16777216 that 4096 x 4096 would give.
        GifBuilder h(4097, 4097);
        cases.push_back({"screen over 2^24 pixels", h.Done()});
        GifBuilder big(65535, 65535);
        big.Image(0, 0, 1, 1, 2, Literals({1}));
        cases.push_back({"largest screen", big.Done()});
    }
    {
        GifBuilder g(2, 1);
        g.Image(0, 0, 2, 1, 2, Literals({1, 1}));
        Bytes f = g.Done();
        // The last two bytes are the terminator of the image data and the trailer, so the extra
        // sub-block of one byte lands inside the image data.
        f.insert(f.end() - 2, {1, 0x55});  // a sub-block after the end code
        cases.push_back({"data after the end code", f});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d;
        Decode(d, c.file);
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.out.firstDib, nullptr);
        // A failure is reported once, not once for each level that gives up.
        EXPECT_EQ(d.host.abortedAt.size(), 1u);
        EXPECT_EQ(d.host.liveBlocks, 0);
        // The pixels of the 65535 x 65535 screen would need about 4 GB. Staying below 1 MB shows
        // that the size is refused before the canvas is allocated.
        EXPECT_LT(d.host.peakBytes, 1 << 20);
    }
    // The abort reports the byte position reached.
    Decoded d;
    Decode(d, {'G', 'I', 'F', '8', '9', 'a', 1, 0});
    ASSERT_EQ(d.host.abortedAt.size(), 1u);
    // Six bytes of signature and two of the width were there, so the position is the end of the
    // data.
    EXPECT_EQ(d.host.abortedAt[0], 8);
}

TEST(GifDecoderUnit, ShortGraphicControlBlocksAreReadByTheirSize) {
    for (int size : {0, 2, 4, 7}) {
        SCOPED_TRACE(size);
        GifBuilder g(2, 1);
        g.Gce(1, 30, size);
        g.Image(0, 0, 2, 1, 2, Literals({1, 2}));
        Decoded d;
        Decode(d, g.Done());
        ASSERT_EQ(d.result, 1);
        // The delay counts only if the block holds all four bytes; the surplus bytes of size 7 are
        // skipped. The indices are the same for each size because a first image keeps its
        // transparent pixels as they are.
        EXPECT_EQ(d.out.firstDelay, size >= 4 ? 30 : 0);
        EXPECT_EQ(Indices(d.out.firstDib), (Bytes{1, 2}));
    }
}

TEST(GifDecoderUnit, LaterFailuresKeepWhatWasDelivered) {
    GifBuilder g(2, 1);
    g.Image(0, 0, 2, 1, 2, Literals({1, 2}));
    g.Image(0, 0, 2, 1, 9, {});  // fails: dropped
    g.Image(0, 0, 2, 1, 2, Literals({3, 3}));
    Bytes file = g.Done();
    // Takes away the trailer, the terminator and both data bytes of the last image, leaving a
    // sub-block length of 2 with nothing behind it.
    file.resize(file.size() - 4);  // the last image ends inside its data
    Decoded d;
    Decode(d, file);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.out.frameCount, 0);
    // Once the first picture is delivered, later damage just ends or thins out the animation and
    // is not reported as an abort.
    EXPECT_TRUE(d.host.abortedAt.empty());
}

TEST(GifDecoderUnit, EveryTruncationAndFailedAllocationEndsCleanly) {
    for (const char* name : {"partial.gif", "interlace10.gif", "loop3.gif", "local_table.gif"}) {
        SCOPED_TRACE(name);
        Bytes file = Fixture(name);
        // n stops short of the full size, so each input here really is cut.
        for (size_t n = 0; n < file.size(); ++n) {
            Decoded d;
            Decode(d, Bytes(file.begin(), file.begin() + long(n)));
            // A success may leave the first DIB and its frames alive, a failure nothing. Work
            // buffers not returned on some early exit would raise the count.
            EXPECT_EQ(d.host.liveBlocks, d.result ? 1 + d.out.frameCount : 0) << n;
        }
        // Fails the allocations one at a time, from the first to the twelfth. A file that needs
        // fewer simply decodes, and the same count holds.
        for (int fail = 0; fail < 12; ++fail) {
            Decoded d;
            d.host.failAt = fail;
            Decode(d, file);
            EXPECT_EQ(d.host.liveBlocks, d.result ? 1 + d.out.frameCount : 0) << fail;
        }
    }
}

TEST(GifDecoderUnit, ProbeReadsTheSignatureOnly) {
    struct Case {
        const char* bytes;
        int result;
    };
    // The letters GIF match in either case and the three bytes after them are not judged, but they
    // must be there: GIF89 is one byte short.
    const Case cases[] = {{"GIF89a", 1}, {"gif87a", 1}, {"GIFxyz", 1}, {"GIF89", 0}, {"GIT89a", 0}, {"", 0}};
    for (const Case& c : cases) {
        CountingDecoderHost host;
        Bytes b(c.bytes, c.bytes + strlen(c.bytes));
        ByteSource source;
        MemorySource(source, host, b);
        // A probe gets a null output, so it has to answer before anything is stored; the peak of 0
        // shows that it allocates nothing either.
        EXPECT_EQ(GifDecode(source, true, false, nullptr), c.result) << c.bytes;
        EXPECT_EQ(host.peakBytes, 0);
    }
}

}  // namespace
