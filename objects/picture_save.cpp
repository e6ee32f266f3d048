/*
 * Writes one picture of an instance to disk, either as a 22-byte placeable header followed by
 * metafile bits, or as a 14-byte bitmap header followed by the info and image blocks. The exported
 * functions find the instance record and run the worker inside the firewall; the workers return 1
 * on success and 0 on failure. Both workers write through an OutFile, which discards its file on
 * every exit that comes before keep().
 */
#include <windows.h>

#include <cstring>
#include <vector>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/instance.h"
#include "objects/objects.h"

// Saving a picture as a placeable metafile or a bitmap file.  The picture
// keeps its handles: the bits written are copies, and a file that could not
// be written whole is deleted.

namespace {

// Holds the caller's name pointer, not a copy, so the string must outlive the object. A null or
// empty name counts as a failed open.
class OutFile {
public:
    explicit OutFile(const char* name) : name_(name) {
        // CREATE_ALWAYS truncates an existing file right away, so a save that fails later does not
        // bring the earlier contents back.
        handle_ = name && *name ? CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                                : INVALID_HANDLE_VALUE;
    }
    ~OutFile() {
        if (!open()) return;
        CloseHandle(handle_);
        // The handle was opened without sharing, so the delete can only succeed after CloseHandle.
        if (!kept_) DeleteFileA(name_);
    }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool write(const void* bytes, size_t count) {
        DWORD done = 0;
        // A short write counts as a failure too.
        return WriteFile(handle_, bytes, DWORD(count), &done, nullptr) && done == count;
    }
    void keep() { kept_ = true; }

private:
    const char* name_;
    HANDLE handle_;
    bool kept_ = false;
};

// The bits of a global block when it holds at least count bytes.
bool CopyBlock(HGLOBAL block, int count, std::vector<uint8_t>* out) {
    // GlobalSize may exceed the size requested, hence a lower bound here and a copy of exactly
    // count bytes.
    if (!block || count < 0 || GlobalSize(block) < SIZE_T(count)) return false;
    const void* bytes = GlobalLock(block);
    if (!bytes) return false;
    out->assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + count);
    GlobalUnlock(block);
    return true;
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

// The box of a placeable header: units per inch 1000, or the largest below it
// at which both sides fit a signed 16-bit value.
int PlaceableUnits(int widthPix, int heightPix, int resX, int resY, int* right, int* bottom) {
    // MulDiv rounds to nearest and gives -1 on overflow, which the r >= 0 and b >= 0 tests reject.
    // For 4000 pixels at 96 per inch, 1000 units give 41667, too large; the loop stops at 786,
    // where the side is 32750.
    for (int units = 1000; units >= 1; --units) {
        int r = MulDiv(widthPix, units, resX), b = MulDiv(heightPix, units, resY);
        if (r >= 0 && r <= 32767 && b >= 0 && b <= 32767) {
            *right = r;
            *bottom = b;
            return units;
        }
    }
    *right = *bottom = 0;
    return 1;
}

// The picture is checked before the file is opened, so a refused id leaves the disk untouched.
int SavePict(InstanceRecord* rec, int id, const char* fileName) {
    FontEntry* e = PictureAt(rec, id);
    if (!e || e->pictKind == PICT_CONTROL) return 0;
    OutFile file(fileName);
    if (!file.open()) return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrSavePict"), 0;
    uint8_t header[22] = {};
    const uint32_t key = 0x9AC6CDD7u;
    memcpy(header, &key, 4);
    int right = 0, bottom = 0;
    const int widthPix = e->widths ? e->widths[1] : 0;
    int units = PlaceableUnits(widthPix, e->height, rec->resX > 0 ? rec->resX : 96, rec->resY > 0 ? rec->resY : 96, &right,
                               &bottom);
    // Left and top, at offsets 6 and 8, stay zero from the initializer.
    Put16(header + 10, uint16_t(right));
    Put16(header + 12, uint16_t(bottom));
    Put16(header + 14, uint16_t(units));
    uint16_t sum = 0;
    // The checksum is the XOR of the ten words before it, so every other field must be set by now.
    for (int i = 0; i < 10; ++i) sum ^= uint16_t(header[2 * i] | header[2 * i + 1] << 8);
    Put16(header + 20, sum);
    if (!file.write(header, sizeof header)) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSavePict"), 0;

    std::vector<uint8_t> bits;
    HMETAFILE meta = nullptr;
    bool temporary = false;
    if (e->pictKind == PICT_METAFILE || e->pictKind == PICT_METAFILE_ISO) {
        meta = e->hMeta;
    } else if (e->pictKind == PICT_DIB) {
        // The conversion works on the table entry itself, so the entry is copied first and put
        // back afterwards, through a pointer fetched anew from the table.
        FontEntry saved = *e;
        meta = ConvertDibToMetafile(rec, id);
        e = &rec->fontTable[id];
        *e = saved;  // the picture stays a DIB; only the metafile is ours
        temporary = meta != nullptr;
    }
    // The first call only asks for the size; with no metafile the count stays 0 and the save ends
    // in the empty-bits error below.
    UINT count = meta ? GetMetaFileBitsEx(meta, 0, nullptr) : 0;
    if (count) {
        bits.resize(count);
        if (GetMetaFileBitsEx(meta, count, bits.data()) != count) bits.clear();
    }
    // Only the converted metafile is deleted; e->hMeta still belongs to the picture.
    if (temporary) DeleteMetaFile(meta);
    if (bits.empty()) return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrSavePict"), 0;
    if (!file.write(bits.data(), bits.size())) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSavePict(a)"), 0;
    file.keep();
    return 1;
}

int SavePictDIB(InstanceRecord* rec, int id, const char* fileName) {
    FontEntry* e = PictureAt(rec, id);
    if (!e || e->pictKind != PICT_DIB) return 0;
    OutFile file(fileName);
    if (!file.open()) return ReportError(rec, MSG_FILE_OPEN_ERROR, "VyrSavePictDIB"), 0;
    uint8_t header[14] = {'B', 'M'};
    // With infoSize 40 and imageSize 1000, total is 1054 and the pixels start at offset 54.
    const uint32_t total = uint32_t(14 + e->infoSize + e->imageSize), offset = uint32_t(14 + e->infoSize);
    memcpy(header + 2, &total, 4);
    memcpy(header + 10, &offset, 4);
    if (!file.write(header, sizeof header)) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSavePict"), 0;
    std::vector<uint8_t> bytes;
    // The info block must go first, since the offset in the header counts on it.
    for (auto [block, count] : {std::pair{e->hInfo, e->infoSize}, std::pair{e->hImage, e->imageSize}}) {
        if (!CopyBlock(block, count, &bytes)) return ReportError(rec, MSG_OUT_OF_MEMORY, "VyrSavePictDIB"), 0;
        if (!file.write(bytes.data(), bytes.size())) return ReportError(rec, MSG_FILE_WRITE_ERROR, "VyrSavePictDIB(a)"), 0;
    }
    file.keep();
    return 1;
}

extern "C" int WINAPI VyrSavePict(HWND window, int pictId, LPCSTR fileName) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SavePict(rec, pictId, fileName) : 0;
    });
}

extern "C" int WINAPI VyrSavePictDIB(HWND window, int pictId, LPCSTR fileName) {
    NoteCall(__func__);
    return Firewall(0, [&]() -> int {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? SavePictDIB(rec, pictId, fileName) : 0;
    });
}
