// Fuzz driver of the picture readers: bitmap files (core, palette, bit-field
// and RLE8 headers), placeable and enhanced metafiles made with GDI, packed
// DIBs as the clipboard gives them, and the GIF and JPEG fixtures, then mutations of
// them (hostile header values, bit flips, cuts, repeated and removed ranges)
// until the time budget is spent.  Each input goes through its loader into a
// new control and, when it became a picture, is saved both ways; after the
// control is closed every block and window-system object must be back, and
// no box may have been shown.  An input that runs longer than the per-input
// limit ends the program.  Inputs that fail are written to the failure folder.
//
//   picture_fuzz [--seconds N] [--seed N] [--count N] [--fixtures DIR] [--scratch DIR] [--failures DIR] [--replay FILE]

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "foundation/module.h"
#include "objects/decoders/decoders.h"
#include "objects/objects.h"
#include "tests/foundation/fuzz_counts.h"
#include "tests/harness/fuzz_driver.h"
#include "tests/harness/msgbox_hook.h"

namespace {

// Builds a pool of seed pictures in memory and from fixtures, then runs Check on each seed and on
// mutated copies until KeepGoing says stop. Check makes a control, loads the input, saves and
// resizes any picture, closes the control and compares the counts of blocks and objects with those
// from before. The current input sits in a global so that the time guard can keep it too. Replay
// runs one kept file through the same Check, with its kind taken from the file's extension.
constexpr DWORD INPUT_LIMIT_MS = 5000;
// 64 MiB, in force only while an input is loaded and saved.
constexpr int ALLOC_CAP_BYTES = 64 << 20;

using namespace fuzz;

// The order must match kKindNames, which is indexed by it. Those names are also the extensions of
// kept inputs, from which a replay finds the kind again.
enum Kind { BMP, WMF, EMF, DIB, GIF, JPG, ANY, KIND_COUNT };
const char* const kKindNames[] = {"bmp", "wmf", "emf", "dib", "gif", "jpg", "any"};

struct Input {
    Kind kind;
    Bytes bytes;
};

std::string gScratch, gSaved;
// Set by Check before the load, because KeepCurrent gets only a reason from the guard and has to
// find the bytes here.
Input gCurrent;

void Save(const Input& input, const char* why) {
    KeepInput(input.bytes, "picture", kKindNames[input.kind], why, kKindNames[input.kind]);
}
void KeepCurrent(const char* why) { Save(gCurrent, why); }

// A packed DIB: header, colour table (or masks), then bits.
Bytes PackedDib(int width, int height, int bitCount, uint32_t compression, int colours, const Bytes& bits) {
    // Without a given number the table is full for depths up to 8, so 4 bits get 16 entries;
    // deeper pictures get none.
    const int tableColours = colours ? colours : bitCount <= 8 ? 1 << bitCount : 0;
    Bytes b(40, '\0');
    Put32(b, 0, 40);
    Put32(b, 4, uint32_t(width));
    Put32(b, 8, uint32_t(height));
    Put16(b, 12, 1);
    Put16(b, 14, uint16_t(bitCount));
    Put32(b, 16, compression);
    // An uncompressed picture may leave its size 0, as it follows from width, height and depth.
    // The size of RLE data doesn't, so it is stored.
    Put32(b, 20, compression == BI_RGB ? 0 : uint32_t(bits.size()));
    Put32(b, 32, uint32_t(colours));
    if (compression == BI_BITFIELDS) {
        Bytes masks(12, '\0');
        // Masks for 5 bits of red, 6 of green and 5 of blue, which stand straight behind the
        // 40-byte header.
        Put32(masks, 0, 0xF800);
        Put32(masks, 4, 0x07E0);
        Put32(masks, 8, 0x001F);
        b += masks;
    }
    for (int i = 0; i < tableColours; ++i) b += Bytes{char(i * 7), char(i * 13), char(i * 29), 0};
    return b + bits;
}

Bytes Rows(int width, int height, int bitCount) {
    // Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3,
    // so 12 bytes.
    const size_t stride = size_t((width * bitCount + 31) / 32 * 4);
    Bytes bits(stride * size_t(height), '\0');
    // A fixed pattern rather than random bytes, so the seeds are the same in each run.
    for (size_t i = 0; i < bits.size(); ++i) bits[i] = char(i * 37 + i / 5);
    return bits;
}

Bytes BitmapFile(const Bytes& info, size_t infoBytes) {
    Bytes b(14, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(14 + info.size()));
    // The offset of the pixels counts from the start of the file, so infoBytes must cover header,
    // masks and colour table.
    Put32(b, 10, uint32_t(14 + infoBytes));
    return b + info;
}

Bytes CoreBitmapFile() {
    // The old core header has 16-bit width and height, and its colours take 3 bytes instead of 4.
    // With 16 of them the pixels start 12 + 48 = 60 bytes behind the file header.
    Bytes core(12, '\0');
    Put32(core, 0, 12);
    Put16(core, 4, 5);
    Put16(core, 6, 3);
    Put16(core, 8, 1);
    Put16(core, 10, 4);
    for (int i = 0; i < 16; ++i) core += Bytes{char(i * 16), char(255 - i * 16), char(i * 5)};
    const size_t infoBytes = core.size();
    return BitmapFile(core + Rows(5, 3, 4), infoBytes);
}

Bytes MetafileBits(bool enhanced) {
    Bytes bits;
    if (enhanced) {
        // The frame is in hundredths of a millimetre: 25.4 by 12.7 mm.
        RECT frame = {0, 0, 2540, 1270};
        HDC dc = CreateEnhMetaFileA(nullptr, nullptr, &frame, nullptr);
        Rectangle(dc, 0, 0, 40, 20);
        TextOutA(dc, 2, 2, "fuzz", 4);
        HENHMETAFILE meta = CloseEnhMetaFile(dc);
        // The first call, without a buffer, returns the size; the second fills the buffer. The
        // bits are a copy, so the metafile can be deleted afterwards.
        bits.resize(GetEnhMetaFileBits(meta, 0, nullptr));
        GetEnhMetaFileBits(meta, UINT(bits.size()), reinterpret_cast<BYTE*>(&bits[0]));
        DeleteEnhMetaFile(meta);
    } else {
        HDC dc = CreateMetaFileA(nullptr);
        Rectangle(dc, 0, 0, 40, 20);
        Ellipse(dc, 5, 5, 30, 15);
        HMETAFILE meta = CloseMetaFile(dc);
        bits.resize(GetMetaFileBitsEx(meta, 0, nullptr));
        GetMetaFileBitsEx(meta, UINT(bits.size()), &bits[0]);
        DeleteMetaFile(meta);
    }
    return bits;
}

Bytes PlaceableWmf() {
    Bytes b(22, '\0');
    Put32(b, 0, 0x9AC6CDD7u);
    // With 1000 units to the inch at offset 14, a box of 2000 by 1000 is 2 inches by 1.
    Put16(b, 10, 2000);
    Put16(b, 12, 1000);
    Put16(b, 14, 1000);
    return b + MetafileBits(false);
}

std::vector<Input> Seeds(const std::string& fixtures) {
    std::vector<Input> seeds;
    const Bytes rle = {4, 1, 0, 0, 0, 3, 2, 3, 4, 0, 0, 1};  // a run, an absolute run of 3 (padded), end
    const Bytes dibs[] = {
        PackedDib(3, 2, 24, BI_RGB, 0, Rows(3, 2, 24)),    PackedDib(4, -3, 8, BI_RGB, 5, Rows(4, 3, 8)),
        PackedDib(9, 2, 1, BI_RGB, 2, Rows(9, 2, 1)),      PackedDib(6, 2, 4, BI_RGB, 0, Rows(6, 2, 4)),
        PackedDib(3, 3, 16, BI_BITFIELDS, 0, Rows(3, 3, 16)), PackedDib(2, 2, 32, BI_RGB, 0, Rows(2, 2, 32)),
        PackedDib(4, 2, 8, BI_RLE8, 4, rle),
    };
    for (const Bytes& d : dibs) {
        seeds.push_back({DIB, d});
        // The bitmap file of the same DIB: its bits start after header, masks and table.
        size_t infoBytes = 40;
        // Bytes holds char, which may be signed, so each byte is made unsigned before the two are
        // joined.
        const uint16_t bitCount = uint16_t(uint8_t(d[14]) | uint8_t(d[15]) << 8);
        const uint32_t compression = uint32_t(uint8_t(d[16]));
        uint32_t used = 0;
        memcpy(&used, &d[32], 4);
        if (compression == BI_BITFIELDS) infoBytes += 12;
        // Must give the same table size as PackedDib. The 8-bit seed with 5 colours has 40 + 20 =
        // 60 bytes before its pixels.
        if (bitCount <= 8) infoBytes += 4 * (used ? used : (1u << bitCount));
        if (infoBytes <= d.size()) seeds.push_back({BMP, BitmapFile(d, infoBytes)});
    }
    seeds.push_back({BMP, CoreBitmapFile()});
    seeds.push_back({WMF, PlaceableWmf()});
    seeds.push_back({EMF, MetafileBits(true)});
    seeds.push_back({ANY, PlaceableWmf()});
    // Rests on the order above: the loop adds a DIB and then its file, so index 1 is a bitmap
    // file. The bytes are copied into the new Input before the vector can grow and move.
    seeds.push_back({ANY, seeds[1].bytes});  // the first bitmap file, through the type probe
    for (const char* name : {"one_image.gif", "loop0.gif", "loop3.gif", "partial.gif", "local_table.gif",
                             "interlace10.gif", "comments_text.gif"}) {
        Bytes g = ReadWhole(fixtures + "\\" + name);
        // A fixture that gives no bytes is left out, so the pool can be smaller when the folder is
        // wrong.
        if (!g.empty()) seeds.push_back({GIF, g});
    }
    for (const char* name : {"grey.jpg", "q75_420.jpg", "restart.jpg"}) {
        Bytes j = ReadWhole(fixtures + "\\" + name);
        if (!j.empty()) seeds.push_back({JPG, j});
    }
    return seeds;
}

Input Mutate(Rng& rng, const std::vector<Input>& pool) {
    // A copy, so mutations never build on each other and the pool stays as it was.
    Input in = pool[rng.Below(uint32_t(pool.size()))];
    Bytes& s = in.bytes;
    static const uint32_t hostile[] = {0, 1, 2, 3, 8, 12, 14, 22, 24, 40, 88, 100, 108, 124, 255, 256, 257, 0x7FFF,
                                       0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    const int steps = 1 + int(rng.Below(4));
    for (int k = 0; k < steps && !s.empty(); ++k) {
        // Headers hold the lengths: most edits go to the first 128 bytes.
        const size_t span = rng.Below(4) ? std::min<size_t>(s.size(), 128) : s.size();
        const size_t at = rng.Below(uint32_t(span));
        switch (rng.Below(8)) {
            case 0: s[at] = char(rng.Next()); break;
            case 1: s[at] ^= char(1 << rng.Below(8)); break;
            case 2:
                // Header fields mostly lie at even offsets, so the place is rounded down. Rounding
                // down also keeps the write inside the bounds just tested: 7 becomes 6 and bytes 6
                // to 9 change.
                if (at + 4 <= s.size()) Put32(s, at & ~size_t(1), hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
                break;
            case 3:
                if (at + 2 <= s.size()) Put16(s, at & ~size_t(1), uint16_t(hostile[rng.Below(sizeof hostile / sizeof hostile[0])]));
                break;
            // Keeps at least one byte. The erase below can take the last one, which is why the
            // loop tests for an empty input.
            case 4: s.resize(std::max<size_t>(1, at)); break;
            case 5: s.erase(at, std::min<size_t>(1 + rng.Below(64), s.size() - at)); break;
            case 6: {
                const Bytes piece = s.substr(at, std::min<size_t>(1 + rng.Below(64), s.size() - at));
                // Repeats up to 64 bytes at most 8 times, so one step adds no more than 512 bytes.
                for (int r = 1 + int(rng.Below(8)); r > 0; --r) s.insert(at, piece);
                break;
            }
            case 7: s.append(rng.Below(300), char(rng.Below(2) ? 0 : 0xFF)); break;
        }
    }
    return in;
}

void Close(HWND w) {
    VyrSetModify(w, 0);
    CloseVyr(w, 0);
    Pump();
}

int Load(HWND w, const Input& in) {
    if (in.kind == DIB) {
        // The extra byte keeps the block from having size 0 when the input is empty, since a
        // movable block of no bytes can't be locked.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, in.bytes.size() + 1);
        memcpy(GlobalLock(h), in.bytes.data(), in.bytes.size());
        GlobalUnlock(h);
        const int id = VyrPastePicture(w, CF_DIB, h, 0, 0, 1);
        GlobalFree(h);
        return id;
    }
    // An input that can't be written counts as no picture, not as a failure.
    if (!WriteWhole(gScratch, in.bytes)) return 0;
    switch (in.kind) {
        case BMP: return VyrPictureFromFile(w, gScratch.c_str(), 0, 1);
        case WMF: return VyrPictureFromWmf(w, gScratch.c_str(), 0, 1);
        case EMF: return VyrPictureFromEmf(w, gScratch.c_str(), 0, 1);
        case GIF: return VyrPictureFromGif(w, gScratch.c_str(), 0, 1);
        case JPG: return VyrPictureFromJpg(w, gScratch.c_str(), 0, 1);
        default: return VyrInsertPictureFile(w, gScratch.c_str(), 1, 0, 1);
    }
}

BoxRecorder* gBoxes;
int gPictures = 0;

// Main puts this in gGifAbortSeam, so what reaches that seam shows nothing.
void NoAbortBox(InstanceRecord*, long) {}

bool Check(HWND host, const Input& input) {
    NoteInput(input.bytes, {char(input.kind)});
    gCurrent = input;
    const size_t boxes = gBoxes->boxes().size();
    // Counted before the control is made, so the control's own blocks and objects must be gone
    // again too.
    const Counts before = CountsNow();
    HWND w = NewControl(host);
    if (!w) {
        printf("no control could be made\n");
        // Exit code 3 tells this apart from 1, which means that inputs failed.
        ExitProcess(3);
    }
    StartClock();
    // Set after the control exists and cleared before it closes, so the cap can fail the loading
    // and saving but not the making or closing of the control.
    CapBlocks(ALLOC_CAP_BYTES);
    const int id = Load(w, input);
    if (id > 0) {
        ++gPictures;
        VyrSavePict(w, id, gSaved.c_str());
        VyrSavePictDIB(w, id, gSaved.c_str());
        VyrSetPictSize(w, id, 7, 9);
    }
    ClearAllocFaults();
    StopClock();
    Close(w);
    const Counts after = CountsNow();
    const char* why = nullptr;
    // Only the first reason that holds is kept, so heap corruption comes before the counts.
    if (HeapCorrupted())
        why = "the heap was corrupted";
    else if (!(after == before))
        why = "blocks or objects left";
    else if (gBoxes->boxes().size() != boxes)
        why = "a box was shown";
    if (!why) return true;
    ++gFuzz.failed;
    Save(input, why);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args defaults;
    defaults.seconds = 60;
    defaults.fixtures = "tests\\objects\\decoder_fixtures";
    std::string scratch = ".";
    const Args args = ParseArgs(argc, argv, defaults, {{"--scratch", &scratch}});
    const std::string& replay = args.replay;  // one kept input, its kind from its extension
    // The names are fixed, so two runs at the same time need different scratch folders.
    gScratch = scratch + "\\picture_fuzz_input.tmp";
    gSaved = scratch + "\\picture_fuzz_saved.tmp";
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    gGifAbortSeam = NoAbortBox;
    setvbuf(stdout, nullptr, _IONBF, 0);
    HWND host = MakeHostWindow("PictureFuzzHost", "picture fuzz");
    BoxRecorder boxes{IDOK};
    gBoxes = &boxes;
    Guard(INPUT_LIMIT_MS, KeepCurrent);

    if (!replay.empty()) {
        Input in{ANY, ReadWhole(replay)};
        for (int k = 0; k < KIND_COUNT; ++k)
            if (replay.size() > 4 && replay.substr(replay.size() - 3) == kKindNames[k]) in.kind = Kind(k);
        Check(host, in);
        printf("replayed %s: %s\n", replay.c_str(), gFuzz.failed ? "failed" : "passed");
        return gFuzz.failed ? 1 : 0;
    }
    const std::vector<Input> pool = Seeds(args.fixtures);
    // What the first picture creates for the whole process would look like something left behind,
    // so this run's failure is struck from the count.
    Check(host, pool[0]);  // the process-wide objects are made once
    gFuzz.failed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Input& input : pool) {
        const int pictures = gPictures;
        Check(host, input), ++count;
        // Only a notice: a seed that doesn't load weakens the run but isn't counted as failed.
        if (gPictures == pictures) printf("seed %d (%s) is no picture\n", count - 1, kKindNames[input.kind]);
    }
    // Taken after the seeds, so the summary can give the pictures that came from mutations alone.
    const int seedPictures = gPictures;
    Rng rng = RngOf(args.seed);
    int mutated = 0;
    while (KeepGoing(args, start, mutated)) {
        Check(host, Mutate(rng, pool));
        ++count, ++mutated;
    }
    printf("seed %llu: %d inputs (%d mutated, %d became pictures), %d failed\n", (unsigned long long)args.seed, count,
           mutated, gPictures - seedPictures, gFuzz.failed);
    PrintDigest(args);
    DeleteFileA(gScratch.c_str());
    DeleteFileA(gSaved.c_str());
    DestroyWindow(host);
    return gFuzz.failed ? 1 : 0;
}
