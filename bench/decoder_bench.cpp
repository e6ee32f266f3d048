// Decodes the benchmark's JPEG (1920 x 1080, 4:2:0) and its 101-image GIF
// (320 x 240, partial frames, read 5 times a run) from memory; one warm-up,
// then the median of 15 runs.  The files come from
// tools/make_decoder_fixtures.py --bench DIR; bench/run_decoder_bench.sh runs
// this beside the reference decoder.
//   decoder_bench.exe DIR

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "objects/decoders/gif_decoder.h"
#include "objects/decoders/jpg_decoder.h"
#include "objects/decoders/jpg_tables.h"

namespace {

// Both files are read into memory before any clock starts. Each timed run wraps the bytes in a
// fresh ByteSource, decodes them and frees the images, so a figure covers decoding and the release
// of its results but no disk access. The decoders reach memory and report messages through the
// host defined here. The exit status is 1 when a file is missing or when any decode, the warm-up
// included, has failed.
class PlainHost final : public DecoderHost {
public:
    int Read(uint8_t*, int) override { return 0; }
    bool Seek(int64_t) override { return false; }
    void* Alloc(size_t bytes) override { return malloc(bytes); }
    void Free(void* block) override { free(block); }
    void Report(int number, const char* routine) override { fprintf(stderr, "message %d in %s\n", number, routine); }
    void GifAborted(long bytePos) override { fprintf(stderr, "GIF aborted at %ld\n", bytePos); }
    uint32_t BackgroundColour() override { return 0xFFFFFF; }
};

// A file that cannot be opened gives an empty vector, just as an empty file does; main stops on
// either.
std::vector<uint8_t> Load(const std::string& path) {
    std::vector<uint8_t> v;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return v;
    // c is an int so that a 0xFF byte stays distinct from EOF.
    for (int c; (c = fgetc(f)) != EOF;) v.push_back(uint8_t(c));
    fclose(f);
    return v;
}

template <class F>
double MedianMs(F run) {
    run();
    std::vector<double> times;
    for (int i = 0; i < 15; ++i) {
        double t0 = Now();
        run();
        times.push_back((Now() - t0) * 1000);
    }
    std::sort(times.begin(), times.end());
    // Of 15 sorted times, index 7 has seven on either side.
    return times[7];
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "bench";
    InitJpgTables();
    auto jpg = Load(dir + "/bench.jpg");
    auto gif = Load(dir + "/bench.gif");
    if (jpg.empty() || gif.empty()) {
        fprintf(stderr, "decoder_bench: no bench.jpg / bench.gif in %s\n", dir.c_str());
        return 1;
    }
    PlainHost host;
    bool ok = true;
    double jpgMs = MedianMs([&] {
        ByteSource source;
        source.host = &host;
        source.memData = jpg.data();
        source.memSize = int64_t(jpg.size());
        uint8_t* dib = nullptr;
        size_t bytes = 0;
        // The decode stands before && so that it runs even after a failure, and one failure keeps
        // ok false.
        ok = JpgDecode(source, true, &dib, &bytes) && ok;
        free(dib);
    });
    int frames = 0;
    auto* out = new GifOutput();
    double gifMs = MedianMs([&] {
        frames = 0;
        for (int i = 0; i < 5; ++i) {
            ByteSource source;
            source.host = &host;
            source.memData = gif.data();
            source.memSize = int64_t(gif.size());
            ok = GifDecode(source, false, true, out) && ok;
            // The first image is held apart from frameCount: 101 images count as 1 + 100, and five
            // reads give 505.
            frames += 1 + out->frameCount;
            free(out->firstDib);
            for (int f = 0; f < out->frameCount; ++f) free(out->frameDibs[f]);
        }
    });
    delete out;
    printf("jpeg_1920x1080_ms %.2f\n", jpgMs);
    printf("gif_505_frames_ms %.2f (%d frames, %.2f ms per file)\n", gifMs, frames, gifMs / 5);
    return ok ? 0 : 1;
}
