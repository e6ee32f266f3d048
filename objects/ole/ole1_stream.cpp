#include "objects/ole/ole1_stream.h"

#include <cstring>

namespace {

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
    if (r.left() == 0) return true;
    uint32_t version = 0, formatId = 0, nameLength = 0;
    if (!r.U32(&version) || !r.U32(&formatId)) return false;
    if (formatId == 0) return true;
    if (!r.U32(&nameLength)) return false;
    if (nameLength == 0) {
        uint32_t clipFormat = 0, size = 0;
        return r.U32(&clipFormat) && r.String(&size);
    }
    if (!r.Skip(nameLength)) return false;
    uint32_t width = 0, height = 0, size = 0;
    return r.U32(&width) && r.U32(&height) && r.String(&size);
}

}  // namespace

Ole1Check CheckOle1Stream(const uint8_t* data, size_t size, Ole1Layout* layout) {
    *layout = Ole1Layout{};
    if (!data) return Ole1Check::BadSize;
    Reader r(data, size);
    uint32_t version = 0, formatId = 0, classLength = 0;
    if (!r.U32(&version) || !r.U32(&formatId)) return Ole1Check::BadSize;
    if (!r.U32(&classLength)) return Ole1Check::BadClassName;
    const size_t classAt = r.pos();
    if (classLength == 0 || classLength > OLE1_CLASS_NAME_MAX || !r.Skip(classLength) ||
        data[classAt + classLength - 1] != 0 || memchr(data + classAt, 0, classLength) != data + classAt + classLength - 1)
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
    return data && size >= 512 && memcmp(data, kSignature, 8) == 0;
}
