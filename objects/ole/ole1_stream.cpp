/*
 * Checks the bytes of an OLE 1 stream, and of a compound file held in its native data, without
 * calling OLE. A cursor reads the object header front to back and records in the layout where the
 * class name and native data lie. Native data with the compound file signature goes on to a second
 * check, which loads the sector tables first, then the directory and mini stream, and last walks
 * the directory tree. The first check that fails ends the work.
 */
#include "objects/ole/ole1_stream.h"

#include <cstring>
#include <vector>

namespace {

// A forward cursor over the caller's bytes, which it does not own. pos_ never passes size_, so the
// subtraction size_ - pos_ cannot wrap. A read that fails leaves pos_ where it was.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool U32(uint32_t* v) {
        if (size_ - pos_ < 4 || pos_ > size_) return false;
        *v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 | uint32_t(data_[pos_ + 2]) << 16 |
             uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    // Counts compare with what is left, never added to the position first.
    bool Skip(uint32_t count) {
        if (count > size_ - pos_) return false;
        pos_ += count;
        return true;
    }
    // A length-prefixed string: false when it runs past the data.
    bool String(uint32_t* length) { return U32(length) && Skip(*length); }
    size_t pos() const { return pos_; }
    size_t left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The presentation that may follow an object: none, a standard format with
// its extents, or a registered format by name.
bool CheckPresentation(Reader& r) {
    // An object that ends exactly at the data's end has no presentation, and that is valid.
    if (r.left() == 0) return true;
    uint32_t version = 0, formatId = 0, nameLength = 0;
    if (!r.U32(&version) || !r.U32(&formatId)) return false;
    if (formatId == 0) return true;
    if (!r.U32(&nameLength)) return false;
    // An empty name means a standard format, given as a number before its data; a named format has
    // width and height there instead. Reading the wrong branch would take an extent for a data
    // length.
    if (nameLength == 0) {
        uint32_t clipFormat = 0, size = 0;
        return r.U32(&clipFormat) && r.String(&size);
    }
    if (!r.Skip(nameLength)) return false;
    uint32_t width = 0, height = 0, size = 0;
    return r.U32(&width) && r.U32(&height) && r.String(&size);
}

}  // namespace

// Fills the layout as it goes, so after a failure it may hold only part of the answer; use it only
// with Ok. className and nativeOffset refer to the caller's data and are good only while that
// block stays in place.
Ole1Check CheckOle1Stream(const uint8_t* data, size_t size, Ole1Layout* layout) {
    *layout = Ole1Layout{};
    if (!data) return Ole1Check::BadSize;
    Reader r(data, size);
    uint32_t version = 0, formatId = 0, classLength = 0;
    if (!r.U32(&version) || !r.U32(&formatId)) return Ole1Check::BadSize;
    if (!r.U32(&classLength)) return Ole1Check::BadClassName;
    const size_t classAt = r.pos();
    // The length counts the NUL, and the first NUL must be the last byte: "Paint" needs length 6,
    // while a length of 7 over "Paint" and two NULs fails. Skip runs before the name is touched,
    // so both byte tests stay inside the data.
    if (classLength == 0 || classLength > OLE1_CLASS_NAME_MAX || !r.Skip(classLength) ||
        data[classAt + classLength - 1] != 0 ||
        memchr(data + classAt, 0, classLength) != data + classAt + classLength - 1)
        return Ole1Check::BadClassName;
    layout->formatId = formatId;
    layout->className = reinterpret_cast<const char*>(data + classAt);
    uint32_t topic = 0, item = 0;
    if (!r.String(&topic) || !r.String(&item)) return Ole1Check::BadSize;
    if (formatId == OLE1_FORMAT_EMBEDDED) {
        uint32_t nativeSize = 0;
        if (!r.U32(&nativeSize)) return Ole1Check::BadSize;
        layout->nativeOffset = r.pos();
        layout->nativeSize = nativeSize;
        if (!r.Skip(nativeSize)) return Ole1Check::BadSize;
        layout->objectEnd = r.pos();
        const uint8_t* native = data + layout->nativeOffset;
        // Native data without the signature is accepted as it is; only a compound file must pass
        // the deeper check.
        if (IsCompoundFile(native, nativeSize) && !CheckCompoundFile(native, nativeSize)) return Ole1Check::BadSize;
        return CheckPresentation(r) ? Ole1Check::Ok : Ole1Check::BadSize;
    }
    if (formatId == OLE1_FORMAT_LINKED) {
        // The link's network name and its update options follow; OLE reads them.
        layout->objectEnd = r.pos();
        return Ole1Check::Ok;
    }
    return Ole1Check::BadSize;
}

bool IsCompoundFile(const uint8_t* data, size_t size) {
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // The 512 byte minimum also covers the fixed header fields read later: the last of the 109
    // sector numbers ends at 0x4C + 4 * 109 = 512.
    return data && size >= 512 && memcmp(data, kSignature, 8) == 0;
}

namespace {

constexpr uint32_t CFB_FREE = 0xFFFFFFFF;  // also "no entry" in the directory
constexpr uint32_t CFB_END_OF_CHAIN = 0xFFFFFFFE;
constexpr size_t CFB_DIRECTORY_ENTRY = 128;
constexpr int CFB_TREE_DEPTH_MAX = 64;

uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Works on a view of the caller's bytes, but copies the directory and mini stream into vectors,
// since their sectors may lie scattered. The other methods rely on the sizes and tables that Check
// sets up, in its order.
class CompoundFile {
public:
    CompoundFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Check() {
        if (!IsCompoundFile(data_, size_)) return false;
        const uint16_t shift = Le16(data_ + 0x1E), miniShift = Le16(data_ + 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) return false;
        sector_ = size_t(1) << shift;
        // With 4096 byte sectors the header takes a whole sector, so a shorter file would make the
        // subtraction below wrap.
        if (size_ < sector_ || size_ > 0x7FFFFFFF) return false;
        // A file of 3072 bytes with 512 byte sectors has (3072 - 512) / 512 = 5 sectors, numbered
        // 0 to 4.
        sectors_ = (size_ - sector_) / sector_;  // whole sectors after the header's
        if (!ReadFat()) return false;
        std::vector<uint8_t> directory;
        if (!ReadChain(fat_, Le32(data_ + 0x30), &directory, sectors_ * sector_)) return false;
        entries_ = directory.size() / CFB_DIRECTORY_ENTRY;
        if (entries_ == 0) return false;
        directory_ = std::move(directory);
        miniCutoff_ = Le32(data_ + 0x38);
        if (!ReadChain(fat_, Le32(data_ + 0x3C), &miniFatBytes_, sectors_ * sector_)) return false;
        for (size_t i = 0; i + 4 <= miniFatBytes_.size(); i += 4) miniFat_.push_back(Le32(&miniFatBytes_[i]));
        // The root holds the mini stream.
        const uint8_t* root = Entry(0);
        if (root[66] != 5) return false;
        if (!ReadChain(fat_, Le32(root + 116), &miniStream_, sectors_ * sector_)) return false;
        seen_.assign(entries_, false);
        // Marking the root as seen makes any link back to it fail in Tree.
        seen_[0] = true;
        return Tree(Le32(root + 76), 0);
    }

private:
    const uint8_t* Entry(size_t id) const { return directory_.data() + id * CFB_DIRECTORY_ENTRY; }

    // Collects the numbers of the sectors that hold the FAT, then joins their contents in fat_.
    // The header lists up to 109; further ones come from a chain of sectors whose last value names
    // the next. With 512 byte sectors and a count of 200, the header gives 109 and one such
    // sector, with room for 127, gives the other 91.
    bool ReadFat() {
        std::vector<uint32_t> fatSectors;
        const uint32_t fatCount = Le32(data_ + 0x2C);
        if (fatCount > sectors_) return false;
        for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Le32(data_ + 0x4C + 4 * i));
        uint32_t difat = Le32(data_ + 0x44);
        size_t steps = 0;
        while (fatSectors.size() < fatCount) {
            // The step count ends a chain that loops back on itself.
            if (difat >= sectors_ || ++steps > sectors_) return false;
            const uint8_t* p = SectorAt(difat);
            const size_t perSector = sector_ / 4 - 1;
            for (size_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(Le32(p + 4 * i));
            difat = Le32(p + 4 * perSector);
        }
        for (uint32_t s : fatSectors) {
            if (s >= sectors_) return false;
            const uint8_t* p = SectorAt(s);
            for (size_t i = 0; i < sector_ / 4; ++i) fat_.push_back(Le32(p + 4 * i));
        }
        return true;
    }

    // Sector 0 starts after the header's sector, hence the + 1. Callers must have checked s
    // against sectors_.
    const uint8_t* SectorAt(uint32_t s) const { return data_ + sector_ * (size_t(s) + 1); }

    // Follows a chain of whole sectors; a chain that leaves the file, loops
    // or runs past limit fails.
    bool ReadChain(const std::vector<uint32_t>& fat, uint32_t first, std::vector<uint8_t>* out, size_t limit) {
        out->clear();
        size_t steps = 0;
        for (uint32_t s = first; s != CFB_END_OF_CHAIN; s = fat[s]) {
            if (s == CFB_FREE && out->empty()) return true;  // an empty chain
            // The range tests come before SectorAt and fat[s] use s. More steps than there are
            // sectors means that the chain repeats one.
            if (s >= sectors_ || s >= fat.size() || ++steps > sectors_ || out->size() + sector_ > limit) return false;
            out->insert(out->end(), SectorAt(s), SectorAt(s) + sector_);
        }
        return true;
    }

    // Tells whether a stream's chain ends properly and holds at least its stated size; spare room
    // in the last sector is fine.
    bool StreamFits(const uint8_t* e) const {
        const uint32_t start = Le32(e + 116);
        // The upper half of the size counts only with 4096 byte sectors; otherwise it is ignored.
        const uint64_t size = Le32(e + 120) | (sector_ == 4096 ? uint64_t(Le32(e + 124)) << 32 : 0);
        if (size == 0) return true;
        // Streams below the cutoff live in 64 byte pieces of the mini stream: 100 bytes need two
        // pieces, held = 128. A piece must lie wholly inside the mini stream that was read.
        if (size < miniCutoff_) {
            size_t steps = 0, held = 0;
            for (uint32_t s = start; s != CFB_END_OF_CHAIN; s = miniFat_[s]) {
                if (s >= miniFat_.size() || (size_t(s) + 1) * 64 > miniStream_.size() || ++steps > miniFat_.size())
                    return false;
                held += 64;
            }
            return held >= size;
        }
        size_t steps = 0, held = 0;
        for (uint32_t s = start; s != CFB_END_OF_CHAIN; s = fat_[s]) {
            if (s >= sectors_ || s >= fat_.size() || ++steps > sectors_) return false;
            held += sector_;
        }
        return held >= size;
    }

    // Every entry of the tree once, each link inside the directory, the
    // depth bounded: the storage's own walk then ends.
    bool Tree(uint32_t id, int depth) {
        if (id == CFB_FREE) return true;
        // Sibling links add to the depth as child links do, so a long one-sided run of siblings
        // also reaches the limit. The id is tested before it indexes seen_.
        if (id >= entries_ || seen_[id] || depth > CFB_TREE_DEPTH_MAX) return false;
        seen_[id] = true;
        const uint8_t* e = Entry(id);
        const uint8_t type = e[66];
        const uint16_t nameBytes = Le16(e + 64);
        // Below the root only storages (1) and streams (2) may appear. The name length is in bytes
        // of 16-bit characters with the terminator, so it is even and from 2 to 64.
        if ((type != 1 && type != 2) || nameBytes > 64 || nameBytes < 2 || nameBytes % 2) return false;
        if (type == 2 && !StreamFits(e)) return false;
        // A stream has no children; only a storage's child link is followed below.
        if (type == 2 && Le32(e + 76) != CFB_FREE) return false;
        return Tree(Le32(e + 68), depth + 1) && Tree(Le32(e + 72), depth + 1) &&
               (type != 1 || Tree(Le32(e + 76), depth + 1));
    }

    const uint8_t* data_;
    size_t size_;
    size_t sector_ = 512;
    size_t sectors_ = 0;
    size_t entries_ = 0;
    uint32_t miniCutoff_ = 4096;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    std::vector<uint8_t> miniFatBytes_;
    std::vector<uint8_t> directory_;
    std::vector<uint8_t> miniStream_;
    std::vector<bool> seen_;
};

}  // namespace

bool CheckCompoundFile(const uint8_t* data, size_t size) { return CompoundFile(data, size).Check(); }
