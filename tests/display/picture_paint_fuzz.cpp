// Fuzz driver of the picture painters: bitmaps and Windows metafiles as they
// come from documents (the \dibitmap and \wmetafile pictures of the RTF
// corpus, and a few made here), then mutations of them (hostile header
// fields, cuts, bit flips, record sizes and functions) until the time budget
// is spent.  Every input becomes a picture entry of a control and is drawn,
// one to three copies, into a memory DC and into the window, with and
// without the palette display; every window-system object taken must be
// back afterwards.  An input that runs longer than the per-input limit ends
// the program.  Inputs that fail are written to the failure folder.
//
//   picture_paint_fuzz [--seconds N] [--seed N] [--corpus DIR] [--failures DIR] [--replay FILE] [--enhanced 1] [--count N]
//
// --enhanced adds an enhanced metafile to the seeds; its mutations go through
// the readers' checks, as every enhanced metafile of a document does, before
// they are played.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "foundation/foundation.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/module.h"
#include "objects/objects.h"
#include "tests/harness/fuzz_driver.h"
#include "tests/harness/msgbox_hook.h"

namespace {

constexpr DWORD INPUT_LIMIT_MS = 5000;
constexpr size_t MAX_INPUT = 1 << 20;

using namespace fuzz;

struct Input {
    bool metafile;
    Bytes data;
    bool enhanced = false;
};

Input gCurrent;

void Save(const Input& input, const char* why) {
    KeepInput(input.data, "picture", input.enhanced ? "emf" : input.metafile ? "wmf" : "dib", why);
}
void KeepCurrent(const char* why) { Save(gCurrent, why); }

// The hex data of the \dibitmap and \wmetafile pictures of an RTF text.
void CollectPictures(const Bytes& rtf, std::vector<Input>* out) {
    for (size_t at = rtf.find("{\\pict"); at != Bytes::npos; at = rtf.find("{\\pict", at + 1)) {
        size_t end = rtf.find('}', at);
        if (end == Bytes::npos) break;
        const Bytes group = rtf.substr(at, end - at);
        bool dib = group.find("\\dibitmap") != Bytes::npos, wmf = group.find("\\wmetafile") != Bytes::npos;
        if (!dib && !wmf) continue;
        // The data follows the last control word of the group.
        size_t data = group.rfind('\\');
        while (data < group.size() && !isspace((unsigned char)group[data])) ++data;
        Bytes bytes;
        int high = -1;
        for (size_t i = data; i < group.size() && bytes.size() < MAX_INPUT; ++i) {
            int c = tolower((unsigned char)group[i]);
            int v = isdigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (v < 0) continue;
            if (high < 0) high = v;
            else bytes.push_back(char(high << 4 | v)), high = -1;
        }
        if (bytes.size() > 16) out->push_back({wmf, bytes});
    }
}

Bytes MadeDib(int bits, int width, int height, int compression) {
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bits);
    h.biCompression = DWORD(compression);
    int colours = bits <= 8 ? 1 << bits : 0;
    int stride = ((width * bits + 31) / 32) * 4;
    Bytes b(reinterpret_cast<const char*>(&h), sizeof h);
    for (int i = 0; i < colours; ++i) b += Bytes{char(i * 37), char(i * 11), char(255 - i), 0};
    if (compression == BI_RLE8) {
        for (int y = 0; y < height; ++y) b += Bytes{char(width), char(y * 5), 0, 0};
        b += Bytes{0, 1};
    } else {
        for (int i = 0; i < stride * height; ++i) b.push_back(char(i * 7));
    }
    if (compression == BI_RLE8) reinterpret_cast<BITMAPINFOHEADER*>(&b[0])->biSizeImage = DWORD(b.size() - sizeof h - 1024);
    return b;
}

Bytes MadeMetafile() {
    HDC meta = CreateMetaFileA(nullptr);
    Rectangle(meta, 0, 0, 40, 30);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    SelectObject(meta, brush);
    Ellipse(meta, 5, 5, 35, 25);
    Bytes dib = MadeDib(8, 4, 4, BI_RGB);
    StretchDIBits(meta, 0, 0, 20, 20, 0, 0, 4, 4, dib.data() + 40 + 1024,
                  reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
    std::vector<uint8_t> lp(4 + 4 * 8);
    auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
    log->palVersion = 0x300;
    log->palNumEntries = 8;
    HPALETTE palette = CreatePalette(log);
    SelectPalette(meta, palette, FALSE);
    RealizePalette(meta);
    TextOutA(meta, 2, 2, "text", 4);
    HMETAFILE h = CloseMetaFile(meta);
    DeleteObject(brush);
    DeleteObject(palette);
    UINT size = GetMetaFileBitsEx(h, 0, nullptr);
    Bytes out(size, 0);
    GetMetaFileBitsEx(h, size, &out[0]);
    DeleteMetaFile(h);
    return out;
}

Bytes MadeEnhMetafile() {
    HDC meta = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    Rectangle(meta, 0, 0, 40, 30);
    HBRUSH brush = CreateSolidBrush(RGB(10, 200, 30));
    SelectObject(meta, brush);
    Ellipse(meta, 5, 5, 35, 25);
    POINT points[] = {{1, 1}, {20, 5}, {30, 25}, {2, 28}};
    Polyline(meta, points, 4);
    Polygon(meta, points, 4);
    Bytes dib = MadeDib(24, 4, 4, BI_RGB);
    StretchDIBits(meta, 0, 0, 20, 20, 0, 0, 4, 4, dib.data() + 40,
                  reinterpret_cast<const BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY);
    TextOutA(meta, 2, 2, "text", 4);
    HENHMETAFILE h = CloseEnhMetaFile(meta);
    DeleteObject(brush);
    UINT size = GetEnhMetaFileBits(h, 0, nullptr);
    Bytes out(size, 0);
    GetEnhMetaFileBits(h, size, reinterpret_cast<BYTE*>(&out[0]));
    DeleteEnhMetaFile(h);
    return out;
}

std::vector<Input> Seeds(const std::string& corpus, bool enhanced) {
    std::vector<Input> pool;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((corpus + "\\*.rtf").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do CollectPictures(ReadWhole(corpus + "\\" + fd.cFileName), &pool);
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    for (int bits : {1, 4, 8, 16, 24, 32}) pool.push_back({false, MadeDib(bits, 13, 7, BI_RGB)});
    pool.push_back({false, MadeDib(8, 16, 4, BI_RLE8)});
    pool.push_back({false, MadeDib(24, 5, -6, BI_RGB)});
    pool.push_back({true, MadeMetafile()});
    if (enhanced) pool.push_back({true, MadeEnhMetafile(), true});
    return pool;
}

uint32_t Get32(const Bytes& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) memcpy(&v, &b[at], 4);
    return v;
}

// Record-wise edits of an enhanced metafile that keep its chain whole, so
// that most of them pass the readers' checks and reach the player: fields
// of a record, records that name slots of the object table, repeated and
// removed records, the table's size in the header.
void MutateEmf(Rng& rng, Bytes& b) {
    std::vector<size_t> records;
    for (size_t at = 0; at + 8 <= b.size();) {
        const uint32_t type = Get32(b, at), size = Get32(b, at + 4);
        if (size < 8 || size % 4 || size > b.size() - at) break;
        records.push_back(at);
        at += size;
        if (type == EMR_EOF) break;
    }
    if (records.size() < 3 || b.size() < 88) return;
    static const uint32_t hostile[] = {0, 1, 2, 3, 7, 0x7FFFFFFF, 0x80000000u, 0x80000001u, 0x8000000Fu, 0xFFFFFFFFu,
                                       255, 256, 65535, 65536};
    // Records that make, select or delete an object of the table.
    static const uint32_t objectTypes[] = {EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_DELETEOBJECT,
                                           EMR_SELECTPALETTE, EMR_CREATEPALETTE, EMR_EXTCREATEFONTINDIRECTW,
                                           EMR_CREATEMONOBRUSH, EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEPEN,
                                           EMR_SETPALETTEENTRIES, EMR_RESIZEPALETTE};
    const uint32_t handles = uint16_t(Get32(b, 56));
    const size_t inner = records.size() - 2;  // neither the header nor the end
    const size_t r = records[1 + rng.Below(uint32_t(records.size() - 1))];
    const uint32_t size = Get32(b, r + 4);
    switch (rng.Below(5)) {
        case 0:
            if (size > 8) Put32(b, r + 8 + 4 * rng.Below((size - 8) / 4), hostile[rng.Below(sizeof hostile / sizeof hostile[0])]);
            break;
        case 1: {
            const uint32_t slots[] = {0, 1, handles - 1, handles, handles + 1, 0x80000000u | rng.Below(20)};
            Put32(b, r, objectTypes[rng.Below(sizeof objectTypes / sizeof objectTypes[0])]);
            if (size >= 12) Put32(b, r + 8, slots[rng.Below(6)]);
            break;
        }
        case 2: {
            const size_t at = records[1 + rng.Below(uint32_t(inner))];
            b.insert(at, b.substr(at, Get32(b, at + 4)));
            break;
        }
        case 3: {
            const size_t at = records[1 + rng.Below(uint32_t(inner))];
            b.erase(at, Get32(b, at + 4));
            break;
        }
        default: {
            const uint16_t tables[] = {0, 1, 2, 3, uint16_t(handles + 1), 0xFFFF};
            Put16(b, 56, tables[rng.Below(6)]);
            break;
        }
    }
    // The header's byte and record counts follow the edits.
    uint32_t count = 0;
    for (size_t at = 0; at + 8 <= b.size() && Get32(b, at + 4) >= 8; at += Get32(b, at + 4)) ++count;
    Put32(b, 48, uint32_t(b.size()));
    Put32(b, 52, count);
}

Input Mutate(Rng& rng, const std::vector<Input>& pool) {
    Input in = pool[rng.Below(uint32_t(pool.size()))];
    Bytes& b = in.data;
    if (in.enhanced && rng.Below(4) != 0) {
        for (int k = 1 + int(rng.Below(4)); k > 0; --k) MutateEmf(rng, b);
        return in;
    }
    static const uint32_t hostile[] = {0, 1, 2, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 255, 256, 257, 65535, 65536, 40, 41};
    int steps = 1 + int(rng.Below(4));
    for (int s = 0; s < steps && !b.empty(); ++s) {
        uint32_t v = hostile[rng.Below(sizeof hostile / sizeof hostile[0])];
        switch (rng.Below(6)) {
            case 0:  // a header field (bitmap) or a record size (metafile)
                if (in.enhanced) Put32(b, 4 * rng.Below(uint32_t(b.size() / 4)), v);
                else if (in.metafile) Put32(b, 18 + 2 * rng.Below(uint32_t(b.size() / 2)), v);
                else Put32(b, 4 * rng.Below(10), v);
                break;
            case 1:  // a 16-bit field: bit count, planes, a record function
                if (in.enhanced) {
                    Put32(b, 4 * rng.Below(uint32_t(b.size() / 4)), 1 + rng.Below(122));  // a record type
                } else if (in.metafile) {
                    static const uint16_t functions[] = {0x0234, 0x0F43, 0x0B41, 0x0940, 0x0D33, 0x0142, 0x0041, 0x020D};
                    Put16(b, 18 + 2 * rng.Below(uint32_t(b.size() / 2)), functions[rng.Below(8)]);
                } else {
                    Put16(b, 12 + 2 * rng.Below(2), uint16_t(v));
                }
                break;
            case 2:
                b.resize(rng.Below(uint32_t(b.size())) + 1);
                break;
            case 3:
                b[rng.Below(uint32_t(b.size()))] ^= char(1 << rng.Below(8));
                break;
            case 4:
                Put32(b, rng.Below(uint32_t(b.size())), v);
                break;
            default: {
                size_t at = rng.Below(uint32_t(b.size()));
                size_t n = std::min<size_t>(rng.Below(64) + 1, b.size() - at);
                if (b.size() + n < MAX_INPUT) b.insert(at, b.substr(at, n));
            }
        }
    }
    return in;
}

HGLOBAL Block(const char* data, size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (h && size) {
        memcpy(GlobalLock(h), data, size);
        GlobalUnlock(h);
    }
    return h;
}

int gRefused = 0;  // enhanced metafiles the checks kept from the player

// Draws one input as a picture entry; false when objects were left behind.
bool Check(InstanceRecord* rec, const Input& input, Rng& rng) {
    NoteInput(input.data, {char(input.metafile), char(input.enhanced)});
    gCurrent = input;
    HandleCounts before = LiveHandles();
    int id = AllocFontSlot(rec);
    if (id <= 0) {
        printf("no picture entry could be had\n");
        ExitProcess(3);
    }
    FontEntry& e = rec->fontTable[id];
    e.inUse = 1;
    e.style = CSTYLE_PICTURE;
    const Bytes& b = input.data;
    if (input.enhanced) {
        e.pictKind = PICT_EMF;
        // As every reader makes them: bits that the checks of outside
        // metafiles refuse never reach the player, whose object table
        // trusts the header.
        HGLOBAL bits = Block(b.data(), b.size());
        e.hEnhMeta = bits ? HandleToEnhMetafile(rec, bits) : nullptr;
        if (!e.hEnhMeta && bits) GlobalFree(bits);
        if (!e.hEnhMeta) ++gRefused;
    } else if (input.metafile) {
        e.pictKind = rng.Below(2) ? PICT_METAFILE : PICT_METAFILE_ISO;
        e.hMeta = SetMetaFileBitsEx(UINT(b.size()), reinterpret_cast<const BYTE*>(b.data()));
    } else {
        // The header block is what the header says it spans, cut to the input.
        e.pictKind = PICT_DIB;
        size_t info = 40;
        if (b.size() >= 40) {
            const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(b.data());
            size_t colours = h->biClrUsed ? h->biClrUsed : (h->biBitCount <= 8 ? size_t(1) << (h->biBitCount & 15) : 0);
            info = std::min(b.size(), size_t(h->biSize) + std::min<size_t>(colours, 65536) * 4);
        } else {
            info = b.size();
        }
        e.hInfo = Block(b.data(), info);
        e.hImage = Block(b.data() + info, b.size() - info);
        e.infoSize = int(info);
        e.imageSize = int(b.size() - info);
        if (rng.Below(4) == 0) e.infoSize += int(rng.Below(2000));  // a size the block does not hold
        if (rng.Below(4) == 0) e.imageSize += int(rng.Below(2000));
    }
    e.origWidth = int(rng.Below(300)) - 20;
    e.origHeight = int(rng.Below(300)) - 20;
    SetPictCharMetrics(rec, id, 1 + int(rng.Below(80)), 1 + int(rng.Below(80)), 0);
    rec->paletteDevice = int(rng.Below(2));
    StartClock();
    HDC memory = CreateCompatibleDC(rec->hdcWindow);
    HBITMAP bitmap = CreateCompatibleBitmap(rec->hdcWindow, 300, 200);
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawPicture(rec, memory, int(rng.Below(50)), int(rng.Below(50)), id, 1 + int(rng.Below(3)));
    DrawPicture(rec, rec->hdcWindow, 10, 10, id, 1);
    StopClock();
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    rec->paletteDevice = 0;
    SelectPalette(rec->hdcWindow, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    if (rec->hPalette) DeleteObject(rec->hPalette);
    rec->hPalette = nullptr;
    ReleaseFontEntry(rec, id);
    if (HeapCorrupted()) {
        ++gFuzz.failed;
        Save(input, "the heap was corrupted");
        return false;
    }
    HandleCounts after = LiveHandles();
    if (after.gdi == before.gdi && after.user == before.user) return true;
    ++gFuzz.failed;
    Save(input, "objects left");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Args defaults;
    defaults.seconds = 30;
    std::string enhancedArg = "0";
    const Args args = ParseArgs(argc, argv, defaults, {{"--enhanced", &enhancedArg}});
    const std::string& replay = args.replay;
    const bool enhanced = atoi(enhancedArg.c_str()) != 0;
    ModuleAttach(GetModuleHandleA(nullptr));
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;
    setvbuf(stdout, nullptr, _IONBF, 0);
    HWND host = MakeHostWindow("PictureFuzzHost", "picture fuzz");
    HWND window = NewControl(host, 4, WS_CHILD | WS_VISIBLE);
    InstanceRecord* rec = window ? FindInstanceRecord(window) : nullptr;
    if (!rec) {
        printf("no control could be made\n");
        return 3;
    }
    BoxRecorder boxes{IDOK};
    Guard(INPUT_LIMIT_MS, KeepCurrent, "crashed");

    Rng rng = RngOf(args.seed);
    if (!replay.empty()) {
        // A kept failure, drawn again: its kind comes from its name.
        Input input{replay.find(".dib") == std::string::npos, ReadWhole(replay), replay.find(".emf") != std::string::npos};
        DWORD t = GetTickCount();
        bool ok = Check(rec, input, rng);
        printf("%s: %s in %lu ms%s\n", replay.c_str(), ok ? "passed" : "failed", GetTickCount() - t,
               gRefused ? " (refused by the checks)" : "");
        return ok ? 0 : 1;
    }
    std::vector<Input> pool = Seeds(args.corpus, enhanced);
    Check(rec, pool.back(), rng);  // the objects made once per process
    gFuzz.failed = 0;
    const DWORD start = GetTickCount();
    int count = 0;
    for (const Input& input : pool) Check(rec, input, rng), ++count;
    printf("%zu seeds drawn in %.1f s\n", pool.size(), (GetTickCount() - start) / 1000.0);
    int mutated = 0;
    while (KeepGoing(args, start, mutated)) {
        Check(rec, Mutate(rng, pool), rng);
        ++count, ++mutated;
    }
    if (enhanced) printf("%d enhanced metafiles refused by the checks\n", gRefused);
    printf("seed %llu: %d inputs (%d mutated), %d failed, %zu boxes\n", (unsigned long long)args.seed, count, mutated,
           gFuzz.failed, boxes.boxes().size());
    PrintDigest(args);
    DestroyWindow(window);
    DestroyWindow(host);
    return gFuzz.failed ? 1 : 0;
}
