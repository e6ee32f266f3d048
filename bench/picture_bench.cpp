// Pictures of 2000 x 2000 pixels: the popularity quantisation of a photo-like
// 24-bit DIB with and without the recent-colour list (the list must give the
// same table in at most half the time), and loading and saving a bitmap file
// of that size through a real control.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/module.h"
#include "objects/quantize.h"

namespace {

// Generates a picture in memory, quantises it with the full search and with the recent-colour
// list, and compares the tables as well as the times. A second picture with heavier noise repeats
// the comparison without a target. The first picture is then written as a bitmap file, which a
// control loads and saves. Each figure is the best of three runs. The exit status is 1 when the
// tables differ or the file part fails; a missed time target is only printed.
constexpr int SIDE = 2000;
constexpr int RUNS = 3;
constexpr double TARGET_RATIO = 0.5;

// A landscape: a sky shading from deep blue to haze, hills of changing
// green and brown, a lake reflecting the sky, a few round objects, and
// sensor-like noise.  Long runs of near colours as in a photograph, with
// more masked colours than the table holds.
std::vector<uint8_t> PhotoLikeRows(int noiseSpan = 13) {
    // A row takes 2000 x 3 = 6,000 bytes, already a multiple of four, so the picture fills
    // 12,000,000 bytes.
    const size_t stride = size_t(Dib24Bytes(SIDE, 1));
    std::vector<uint8_t> bits(stride * SIDE);
    // The fixed seed gives the same noise on every run, so timings compare like with like.
    uint32_t seed = 2024;
    for (int y = 0; y < SIDE; ++y) {
        uint8_t* p = bits.data() + size_t(y) * stride;
        for (int x = 0; x < SIDE; ++x, p += 3) {
            seed = seed * 1103515245u + 12345u;
            // A span of 13 gives noise from -6 to 6, and the span of 61 used by main gives -30 to
            // 30.
            const int noise = int((seed >> 16) % uint32_t(noiseSpan)) - noiseSpan / 2;
            // The horizon is a zigzag that repeats every 600 pixels: 700 at x = 0, 820 at x = 300,
            // and back to 700 at x = 600. It stays above row 1500, so the hills have room in every
            // column.
            const int horizon = 700 + int(120 * ((x % 600) < 300 ? (x % 600) : 600 - (x % 600)) / 300);
            int r, g, b;
            if (y < horizon) {  // sky
                // The divisor 900 exceeds the lowest horizon, 820, so the shading never reaches
                // its end values. Row 450 gives 130, 155, 225 before noise.
                r = 40 + y * 180 / 900;
                g = 80 + y * 150 / 900;
                b = 200 + y * 50 / 900;
            } else if (y < 1500) {  // hills
                const int d = y - horizon;
                // The remainders keep red within 60 to 179, green within 90 to 219 and blue within
                // 30 to 89, and their different periods mix the shades.
                r = 60 + (x / 7 + d / 3) % 120;
                g = 90 + (d * 2 + x / 13) % 130;
                b = 30 + (x / 31) % 60;
            } else {  // the lake
                r = 30 + (SIDE - y) / 6 + (x % 97) / 4;
                g = 60 + (SIDE - y) / 5;
                b = 140 + (y - 1500) / 5;
            }
            // The picture is divided into squares of 500 pixels with a disc of radius 60 in the
            // middle of each. The test on y leaves whole discs around rows 1250 and 1750, and only
            // a sliver of those around row 750.
            const int cx = x % 500 - 250, cy = y % 500 - 250;
            if (cx * cx + cy * cy < 60 * 60 && y > 800) {  // round objects
                r = 200 + cx / 4;
                g = 60 + (x / 500) * 40;
                b = 50 + cy / 3;
            }
            // A 24-bit DIB stores blue, green, red. Clamping is needed because noise can leave the
            // byte range: a red of 30 at the lake's foot with noise of -30 just reaches 0, and a
            // sky blue of 245 with 30 would be 275.
            p[0] = uint8_t(std::clamp(b + noise, 0, 255));
            p[1] = uint8_t(std::clamp(g + noise, 0, 255));
            p[2] = uint8_t(std::clamp(r + noise, 0, 255));
        }
    }
    return bits;
}

// Distinct colours after the coarse mask, for the record.
int MaskedColours(const std::vector<uint8_t>& bits) {
    std::vector<bool> seen(512);
    const size_t stride = size_t(Dib24Bytes(SIDE, 1));
    int n = 0;
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            const uint8_t* p = bits.data() + size_t(y) * stride + size_t(x) * 3;
            // The top three bits of each channel form a 9-bit key, hence 512 flags. Red 200, green
            // 100, blue 50 give 6, 3, 1 and the key 384 + 24 + 1 = 409.
            const int k = (p[2] >> 5) << 6 | (p[1] >> 5) << 3 | p[0] >> 5;
            if (!seen[size_t(k)]) seen[size_t(k)] = true, ++n;
        }
    return n;
}

// The vector must not be empty, since the minimum is dereferenced.
double Best(const std::vector<double>& t) { return *std::min_element(t.begin(), t.end()); }

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

std::string TempName(const char* tag) {
    char dir[MAX_PATH], name[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // With 0 as its number the call picks an unused name and creates an empty file to reserve it,
    // so the file exists before anything is written and main has to delete it.
    GetTempFileNameA(dir, tag, 0, name);
    return name;
}

// The headers take 14 + 40 = 54 bytes, so the pixels start there and the file is 12,000,054 bytes
// long. The positive height means rows are stored bottom up: the first generated row is the lowest
// one shown.
bool WriteBitmapFile(const std::string& name, const std::vector<uint8_t>& bits) {
    BITMAPFILEHEADER f{};
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = SIDE;
    h.biHeight = SIDE;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(bits.size());
    f.bfType = 0x4D42;
    f.bfOffBits = sizeof f + sizeof h;
    f.bfSize = DWORD(f.bfOffBits + bits.size());
    // CREATE_ALWAYS replaces the empty file that TempName left under this name.
    HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD n = 0;
    bool ok = WriteFile(file, &f, sizeof f, &n, nullptr) && WriteFile(file, &h, sizeof h, &n, nullptr) &&
              WriteFile(file, bits.data(), DWORD(bits.size()), &n, nullptr);
    CloseHandle(file);
    return ok;
}

// Both searches over the rows; false when their tables differ.
bool Measure(const char* what, const std::vector<uint8_t>& bits, bool target) {
    std::vector<QuantColor> full(QUANT_MAX_COLORS), recent(QUANT_MAX_COLORS);
    std::vector<double> fullMs, recentMs;
    int fullUsed = 0, recentUsed = 0;
    for (int run = 0; run < RUNS; ++run) {
        double t0 = Now();
        // The last argument selects the search: false for the full one, true for the recent list.
        // Both run in every round, so a slow spell of the machine is likelier to touch both.
        fullUsed = QuantizeDib24(bits.data(), bits.size(), SIDE, SIDE, false, full.data(), false);
        double t1 = Now();
        recentUsed = QuantizeDib24(bits.data(), bits.size(), SIDE, SIDE, false, recent.data(), true);
        double t2 = Now();
        fullMs.push_back((t1 - t0) * 1000);
        recentMs.push_back((t2 - t1) * 1000);
    }
    // Equal sizes are checked first, so the loop can use one bound for both tables. An entry
    // matches when its three colour bytes and its count agree, and the loop ends at the first
    // difference.
    bool same = fullUsed == recentUsed;
    for (int i = 0; same && i < fullUsed; ++i)
        same = memcmp(&full[size_t(i)], &recent[size_t(i)], 3) == 0 && full[size_t(i)].count == recent[size_t(i)].count;
    // Best times are compared: 30 ms against 75 ms gives 0.40, which meets the target of 0.50.
    const double ratio = Best(recentMs) / Best(fullMs);
    printf("%s, %d x %d 24-bit: %d masked colours in the picture, %d kept\n", what, SIDE, SIDE, MaskedColours(bits),
           fullUsed);
    printf("  full search: %.1f ms\n", Best(fullMs));
    if (target)
        printf("  recent list: %.1f ms (%.2f of the full search, target at most %.2f: %s)\n", Best(recentMs), ratio,
               TARGET_RATIO, ratio <= TARGET_RATIO ? "met" : "missed");
    else
        printf("  recent list: %.1f ms (%.2f of the full search)\n", Best(recentMs), ratio);
    printf("  recent list table equals the full search's: %s\n", same ? "yes" : "NO");
    return same;
}

}  // namespace

int main() {
    const std::vector<uint8_t> bits = PhotoLikeRows();
    bool same = Measure("photo-like landscape", bits, true);
    // Measure stands before && so that the second picture is measured even when the first one's
    // tables differed.
    same = Measure("the same with heavy noise", PhotoLikeRows(61), false) && same;

    // The same picture as a bitmap file through a control.
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PictureBenchHost";
    RegisterClassA(&wc);
    HWND host = CreateWindowA("PictureBenchHost", "picture bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 840, 660,
                              nullptr, nullptr, wc.hInstance, nullptr);
    Pump();
    CreateParams p = BenchControlParams(host, WS_CHILD | WS_VISIBLE, 12);
    HWND window = CreateVyrWindow(&p);
    const std::string source = TempName("pbs"), saved = TempName("pbd");
    if (!window || !WriteBitmapFile(source, bits)) {
        printf("no control or no file\n");
        return 1;
    }
    std::vector<double> loadMs, saveMs;
    for (int run = 0; run < RUNS; ++run) {
        double t0 = Now();
        const int id = VyrPictureFromFile(window, source.c_str(), 0, 0);
        double t1 = Now();
        // Only a positive id is saved; otherwise ok is 0 and the run ends with the failure
        // message.
        const int ok = id > 0 ? VyrSavePictDIB(window, id, saved.c_str()) : 0;
        double t2 = Now();
        if (!ok) {
            printf("load or save failed (id %d)\n", id);
            return 1;
        }
        loadMs.push_back((t1 - t0) * 1000);
        saveMs.push_back((t2 - t1) * 1000);
    }
    printf("load %d x %d 24-bit bitmap file: %.1f ms\n", SIDE, SIDE, Best(loadMs));
    printf("save it as a bitmap file: %.1f ms\n", Best(saveMs));
    DestroyWindow(window);
    DestroyWindow(host);
    DeleteFileA(source.c_str());
    DeleteFileA(saved.c_str());
    return same ? 0 : 1;
}
