/*
 * Reads the binary body of a native document stream into the tables of the instance record and
 * turns the result into a usable document. ReadFileInfoFrom has to run first, because the
 * trailer's version byte decides record sizes and which blocks exist. ReadNativeBody then drives
 * one BodyReader through the blocks in stream order, from character format ids to tags. The table
 * readers raise their counts as records arrive, so a block cut short keeps its beginning. Only
 * then can RepairIds bring ids into range and FinishFonts rebuild pictures and fonts, since both
 * need the final counts.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "interchange/native/native_blocks.h"
#include "objects/decoders/picture_checks.h"

// Looks at the byte `ahead` of pos without moving pos. In file mode a byte outside the buffer
// refills it from exactly that byte, whether it lies before or after the buffered part. The result
// -1 covers the limit, a negative position, the end of the file and an I/O error; of these only
// the I/O error sets failed, after which Peek and Read refuse at once.
int NativeSource::Peek(int ahead) {
    const long long at = pos + ahead;
    if (failed || at >= limit || at < 0) return -1;
    if (data) return data[at];
    if (at < bufStart || at >= bufStart + bufLen) {
        LARGE_INTEGER to;
        to.QuadPart = at;
        DWORD got = 0;
        if (FaultFires(&gNativeIoFaults.failFileRead) || !SetFilePointerEx(file, to, nullptr, FILE_BEGIN) ||
            !ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            failed = true;
            return -1;
        }
        bufStart = at;
        bufLen = int(got);
        // The file may end before limit says it does; an empty read is the end of the data, not an
        // I/O error, so failed stays clear.
        if (at >= bufStart + bufLen) return -1;
    }
    return buffer[at - bufStart];
}

// Refuses a request that would pass limit before copying anything, so from memory pos moves by n
// or not at all. From a file a later refill can still fail, and then dest is partly filled and pos
// has moved.
bool NativeSource::Read(void* dest, long long n) {
    if (n < 0 || failed || n > limit - pos) return false;
    if (n == 0) return true;
    if (data) {
        memcpy(dest, data + pos, size_t(n));
        pos += n;
        return true;
    }
    uint8_t* out = static_cast<uint8_t*>(dest);
    while (n > 0) {
        if (Peek() < 0) return false;
        // Peek has just put the byte at pos into the buffer, so inBuf is at least 1 and the loop
        // advances. With bytes 0 to 4095 buffered, pos 4090 and n 10, the first pass copies 6 and
        // the next one, after a refill at 4096, copies 4.
        const long long inBuf = std::min<long long>(n, bufStart + bufLen - pos);
        memcpy(out, buffer + (pos - bufStart), size_t(inBuf));
        out += inBuf;
        pos += inBuf;
        n -= inBuf;
    }
    return true;
}

// Moves pos alone; in file mode the seek happens in the next Peek that misses the buffer.
bool NativeSource::Skip(long long n) {
    if (n < 0 || n > limit - pos) return false;
    pos += n;
    return true;
}

// The preset comes first so that each return of 0 leaves a usable record. The read goes through a
// probe with its own position, limit and buffer, so src is not disturbed and can be anywhere in
// the stream when this is called.
int ReadFileInfoFrom(InstanceRecord* rec, NativeSource& src) {
    PresetFileInfo(rec);
    // A stream of 1000 bytes has its trailer at 398; one shorter than 602 bytes cannot have any.
    const long long at = src.size - FILE_INFO_SIZE;
    if (at < 0) return 0;
    NativeSource probe;
    probe.file = src.file;
    probe.data = src.data;
    probe.size = probe.limit = src.size;
    probe.pos = at;
    FileInfo info;
    // A short read is no trailer: nothing half-read is taken for one.
    if (!probe.Read(info.bytes, FILE_INFO_SIZE) || info.bytes[0] != NATIVE_TRAILER_MARK ||
        info.bytes[1] != FILE_INFO_SIG2) {
        PresetFileInfo(rec);
        return 0;
    }
    rec->fileInfo = info;
    return 1;
}

namespace {

// A stored paragraph with none of these bits is given PFLAG_LEFT in Paragraphs.
constexpr uint32_t kStoredAlignBits = PFLAG_CENTER | PFLAG_RIGHT | PFLAG_JUSTIFY;
constexpr uint32_t FRAME_DRAW_KINDS = 0x380;
constexpr uint32_t FRAME_DRAW_OBJECT = 0x4000;
// Longest tag text kept, its NUL not counted; ReadTagText passes over the rest of a longer one.
constexpr int TAG_TEXT_MAX = 299;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// NaN, infinities and negative values become 0 and large ones stop at 100, so a damaged float
// cannot reach the page layout: -1 gives 0, 250 gives 100.
float CleanInches(float v) { return std::isfinite(v) && v >= 0 ? std::min(v, 100.0f) : 0.0f; }

// The state of one pass over the body. The methods share the position of src, so they must be
// called in stream order, and a method that succeeds leaves the position at the start of the next
// block. The version is taken from the trailer and is constant for the whole pass.
struct BodyReader {
    InstanceRecord* rec;
    NativeSource& src;
    int version;
    bool used[NATIVE_FONT_LIMIT] = {};
    // Keeps a stream with many mismatched lines from raising one message for each of them.
    bool idMessageShown = false;

    // Every record count is checked in 64 bits against what is left before
    // the trailer, before anything is allocated for it.  A block that fails
    // half-way keeps the records fully read (the count grows with each).
    bool Fits(long long count, long long size) const { return count >= 0 && count * size <= src.Left(); }
    // Returns an int so that -1 for the end of the data stays distinct from the byte values 0 to
    // 255.
    int ReadU8() {
        uint8_t b;
        return src.Read(&b, 1) ? b : -1;
    }
    // The narrow form is a single byte, so it reaches 255 at most, and it leaves -1 in *v when
    // there is nothing to read.
    bool ReadCount(int32_t* v, bool wide) {
        if (wide) return src.ReadI32(v);
        const int b = ReadU8();
        *v = b;
        return b >= 0;
    }
    void NoteIdDamage(const char* detail) {
        if (idMessageShown) return;
        idMessageShown = true;
        ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail);
    }

    bool FormatIds();
    bool Runs(bool tags);
    bool Fonts();
    bool ReadPicture(int id, const NativeFontRecord& r);
    bool LineIds();
    bool Paragraphs();
    bool Tabs();
    bool Sections();
    bool Rows(long long count);
    bool Cells(long long count);
    bool Frames(long long count);
    bool Styles(long long count);
    bool Bullets(long long count);
    bool Tags(long long count);
};

// Gives the lines their character format ids. Each line stores a count, then either one id for the
// whole line (count 1) or one id per character. Counts are one byte before version 3 and four
// after; ids are one byte before version 13 and two after. Ids of NATIVE_FONT_LIMIT or more become
// 0 here, while those past the fonts really stored are caught later by FinishFonts, since the font
// table has not been read yet.
bool BodyReader::FormatIds() {
    const bool wideCount = version >= 3, wideIds = version >= 13;
    const int idSize = wideIds ? 2 : 1;
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        int32_t count;
        if (!rl || !ReadCount(&count, wideCount)) return false;
        auto readId = [&](int* id) {
            // Starts at 0 because a one-byte id fills only the low byte; the high byte must
            // already be clear.
            uint16_t v = 0;
            if (!src.Read(&v, idSize)) return false;
            *id = v < NATIVE_FONT_LIMIT ? v : 0;
            used[*id] = true;
            return true;
        };
        if (count == 1) {
            int id;
            if (!readId(&id)) return false;
            // A packed line holds a single id in its record and needs no array. A line that
            // already has an array gets the id in each element instead, so both forms mean the
            // same.
            if (IsPackedFormat(rl) || rl->len == 0) {
                SetPackedFormat(rl, uint16_t(id));
            } else if (uint16_t* ids = LockLineFormatIds(rec, i)) {
                std::fill(ids, ids + rl->len, uint16_t(id));
                UnlockLineFormatIds(rec, i);
            }
            continue;
        }
        if (!Fits(count, idSize)) return false;
        if (count != rl->len) {
            // This line keeps id 0; the lines after it are still read.
            NoteIdDamage(nullptr);
            // Exactly the stored ids are passed over, so the next line's count is read from the
            // right place: 5 ids of version 13 skip 10 bytes.
            if (!src.Skip((long long)count * idSize)) return false;
            continue;
        }
        if (count == 0) continue;
        uint16_t* ids = LockLineFormatIds(rec, i);
        if (!ids) return false;
        for (int k = 0; k < count; ++k) {
            int id;
            if (!readId(&id)) {
                UnlockLineFormatIds(rec, i);
                return false;
            }
            ids[k] = uint16_t(id);
        }
        UnlockLineFormatIds(rec, i);
    }
    return true;
}

bool BodyReader::Runs(bool tags) {
    const char* detail = tags ? "Char Tag Ids" : "Char Lead Bytes";
    const int elem = tags ? 2 : 1;
    if (ReadU8() < 0) return ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail) != 0;
    int line = 0;
    bool mismatch = false;
    while (line < rec->totalLines) {
        int32_t k;
        if (!src.ReadI32(&k)) return ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail) != 0;
        if (k == 0) {
            int32_t n;
            if (!src.ReadI32(&n) || n < 1) return ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail) != 0;
            // n is at least 1, so the loop moves on, and the minimum keeps a huge n from
            // overflowing line or carrying it past the last line.
            line += std::min(n, rec->totalLines - line);
            continue;
        }
        if (k < 0 || !Fits(k, elem)) return ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail) != 0;
        LineRecord* rl = LineAt(rec, line);
        void* array = nullptr;
        if (rl && rl->len == k) {
            if (tags) {
                if (AllocLineTagIds(rec, line)) array = LockLineTagIds(rec, line);
            } else {
                array = LockLeadBytes(rec, line);
            }
        } else {
            mismatch = true;
        }
        // Without an array, because the lengths differ or it could not be had, the elements are
        // still consumed; otherwise the next k would be read from the middle of them.
        bool ok = array ? src.Read(array, (long long)k * elem) : src.Skip((long long)k * elem);
        if (array) {
            if (tags) UnlockLineTagIds(rec, line);
            else UnlockLeadBytes(rec, line);
        }
        if (!ok) return ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail) != 0;
        ++line;
    }
    // A line of the wrong length does not stop the block: it is noted and reported once, after the
    // rest has been read.
    if (mismatch) ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, detail);
    return true;
}

// Fonts replaces a kind outside this set with -1 but still reads the picture's data, because the
// next font record lies behind it.
bool ValidPictKind(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 9; }

// Copies size bytes into a new movable block that the caller owns. Null alone does not mean
// failure: size 0 gives null with *ok true, so callers test ok. The size is checked against the
// bytes left before allocating, so a damaged size cannot ask for more memory than the stream has
// data.
HGLOBAL ReadBlock(BodyReader& b, int32_t size, const char* detail, bool* ok) {
    *ok = false;
    if (size < 0 || !b.Fits(size, 1)) return nullptr;
    if (size == 0) {
        *ok = true;
        return nullptr;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(size));
    void* p = h ? GlobalLock(h) : nullptr;
    if (!p) {
        if (h) GlobalFree(h);
        ReportError(b.rec, MSG_OUT_OF_MEMORY, detail);
        return nullptr;
    }
    const bool read = b.src.Read(p, size);
    GlobalUnlock(h);
    if (!read) {
        GlobalFree(h);
        return nullptr;
    }
    *ok = true;
    return h;
}

// Reads the variable part behind a picture's font record: link name, four sizes, image block, info
// block, object data and, from version 19, an optional animation record. What is read goes into
// the font entry at once, so after a failure the entry owns it and releases it with everything
// else.
bool BodyReader::ReadPicture(int id, const NativeFontRecord& r) {
    FontEntry& f = rec->fontTable[id];
    // Lengths 0 and 1 both mean no link: no name bytes are consumed for them.
    if (r.linkNameLength > 1) {
        // A name and its NUL; a longer one is no file name this control made.
        if (r.linkNameLength > LINK_NAME_MAX + 2 || !Fits(r.linkNameLength, 1)) return false;
        char* name = static_cast<char*>(MemAlloc(r.linkNameLength + 1));
        if (!name) {
            ReportError(rec, MSG_OUT_OF_MEMORY, "Link file name");
            return false;
        }
        if (!src.Read(name, r.linkNameLength)) {
            MemFree(name);
            return false;
        }
        name[r.linkNameLength] = 0;
        // The stored length counts the NUL, so a length of 9 ends the name at index 8 even when
        // the stream holds another byte there. A name longer than LINK_NAME_MAX is cut at that
        // length.
        name[std::min(r.linkNameLength - 1, LINK_NAME_MAX)] = 0;
        f.linkFileName = name;
    } else if (r.linkNameLength < 0) {
        return false;
    }
    // In stream order: height, width, bytes of the image block, bytes of the info block.
    int32_t sizes[4];
    if (!src.Read(sizes, sizeof sizes)) return false;
    f.pictHeight = Clamp(sizes[0], 0, 32767);
    f.pictWidth = Clamp(sizes[1], 0, 32767);
    bool ok;
    f.hImage = ReadBlock(*this, sizes[2], "Image Data", &ok);
    if (!ok) return false;
    f.imageSize = sizes[2];
    f.hInfo = ReadBlock(*this, sizes[3], "Image info", &ok);
    if (!ok) return false;
    f.infoSize = sizes[3];
    // This tests the stored type and not f.oleType, which Fonts sets to 0 under FLAG_NO_OLE. The
    // object's bytes are in the stream either way and must be consumed to reach the next record.
    if (r.oleType && r.oleDataSize) {
        f.hOleData = ReadBlock(*this, r.oleDataSize, "Object data", &ok);
        if (!ok) return false;
        f.oleDataSize = r.oleDataSize;
    }
    if (version >= 19) {
        int32_t flag;
        // Any value but 0 and 1 shows that the position is out of step, so reading stops here
        // instead of taking the following bytes for an animation.
        if (!src.ReadI32(&flag) || (flag != 0 && flag != 1)) return false;
        if (flag) {
            AnimInfo a;
            if (!src.Read(&a, sizeof a)) return false;
            if (!AllocAnimInfo(rec, id) || !f.anim) {
                ReportError(rec, MSG_OUT_OF_MEMORY, "Image Data");
                return false;
            }
            // The stored record includes the state of a running animation. That part starts
            // afresh: all loops are left, the entry shows itself, and a timer id from the session
            // that saved the file means nothing in this one.
            a.loopsLeft = a.loops;
            a.shownPict = id;
            a.pendingPict = 0;
            a.timerId = 0;
            if (a.delay < 1) a.delay = 1;
            *f.anim = a;
        }
    }
    return true;
}

// Reads the font table. The marker tells legacy records of 34 bytes from current ones, which have
// 100 bytes before version 25 and 120 from then on. Numbers that are used as sizes are clamped on
// the way in, while ids are left to RepairIds. A picture's data follows its own record directly,
// so the records do not lie at even distances.
bool BodyReader::Fonts() {
    const int marker = ReadU8();
    if (marker != NATIVE_BLOCK_MARK && marker != NATIVE_OLD_FONT_MARK) return false;
    const bool legacy = marker == NATIVE_OLD_FONT_MARK;
    int32_t count = 0;
    if (version >= 13) {
        uint16_t n;
        if (!src.Read(&n, 2)) return false;
        count = n;
    } else if (!ReadCount(&count, false)) {
        return false;
    }
    const int recSize = legacy ? 34 : (version >= 25 ? 120 : 100);
    // This covers the fixed records only; the lengths inside a picture are checked one by one in
    // ReadPicture and ReadBlock.
    if (count < 1 || !Fits(count, recSize)) return false;
    count = std::min(count, NATIVE_FONT_LIMIT);
    if (count > rec->fontCapacity && !GrowFontTable(rec, count)) return false;
    for (int id = 0; id < count; ++id) {
        FontEntry& f = rec->fontTable[id];
        // Raised before the record is read, so that an entry cut short still lies inside the table
        // when FinishFonts releases or finishes the fonts.
        rec->totalFonts = std::max(rec->totalFonts, id + 1);
        if (f.inUse) ReleaseFontEntry(rec, id);
        InitFontEntry(rec, id);
        // Zeroed because a shorter record fills only the front: the 100-byte form ends just before
        // charSpacing.
        NativeFontRecord r{};
        if (legacy) {
            LegacyFontRecord l;
            if (!src.Read(&l, sizeof l)) return false;
            r.style = l.style;
            r.pointSize = l.pointSize;
            memcpy(r.typeFace, l.typeFace, sizeof r.typeFace);
            r.backColor = COLOR_NONE;
            r.charStyleId = 1;
        } else if (!src.Read(&r, recSize)) {
            return false;
        }
        // The stream need not hold a terminated name, and the copy below looks for the NUL.
        r.typeFace[sizeof r.typeFace - 1] = 0;
        if (version < 8) {
            r.charStyleId = 1;
            r.paraStyleId = 0;
        }
        if (version < 25) r.charSpacing = 0;
        if (version == 0) r.backColor = COLOR_NONE;
        // The entry is held while it is read, so that any failure frees what it got.
        f.inUse = 1;
        f.style = r.style;
        // A picture's size is its own (0 for most); text has 1 to 1638 points.
        f.pointSize = Clamp(r.pointSize, (r.style & CSTYLE_PICTURE) ? 0 : 1, 1638);
        strncpy(f.typeFace, r.typeFace, FONT_FACE_LEN);
        f.typeFace[FONT_FACE_LEN] = 0;
        f.family = r.family;
        f.pictKind = r.pictKind;
        f.textColor = r.textColor;
        f.origWidth = Clamp(r.origWidth, 0, 32767);
        f.origHeight = Clamp(r.origHeight, 0, 32767);
        f.oleType = (rec->flags & FLAG_NO_OLE) ? 0 : r.oleType;
        f.backColor = r.backColor;
        f.fieldId = r.fieldId;
        f.vertAlign = r.vertAlign;
        f.charAuxId = r.charAuxId;
        // The style and frame ids are taken as stored, because their tables come later in the
        // stream; RepairIds checks them once the counts are known.
        f.charStyleId = r.charStyleId;
        f.paraStyleId = r.paraStyleId;
        f.frameType = r.frameType;
        f.frameIndex = r.frameIndex;
        f.charSpacing = Clamp(r.charSpacing, -4320, 4320);
        if (f.style & CSTYLE_PICTURE) {
            if (!ValidPictKind(r.pictKind)) f.pictKind = -1;  // made text when finished
            if (!ReadPicture(id, r)) return false;
        }
    }
    rec->totalFonts = count;
    return true;
}

// Reads one record per line with no count of its own; the number of lines comes from the text part
// already loaded. From version 11 a record holds paragraph, cell and frame ids in 12 bytes.
// Versions 2 to 10 hold a 4-byte paragraph id and older ones a single byte; for these Paragraphs
// supplies the cell and frame.
bool BodyReader::LineIds() {
    const int marker = ReadU8();
    if (marker != NATIVE_BLOCK_MARK && marker != NATIVE_OLD_FONT_MARK) return false;
    const int size = version >= 11 ? 12 : (version >= 2 ? 4 : 1);
    if (!Fits(rec->totalLines, size)) return false;
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        int32_t ids[3] = {};
        if (size == 1) {
            ids[0] = ReadU8();
            if (ids[0] < 0) return false;
        } else if (!src.Read(ids, size)) {
            return false;
        }
        if (!rl) continue;
        rl->para = ids[0];
        if (version >= 11) {
            rl->cell = ids[1];
            rl->paraFrame = ids[2];
        }
    }
    return true;
}

// Makes room for count entries plus a spare one, the new ones zeroed; a table that is already
// large enough stays as it is. Growing moves the table, so pointers into it from before the call
// are dead. After a failure the old table, handle and capacity are unchanged.
bool ReplaceTable(void** table, HGLOBAL* handle, int* capacity, long long count, int size) {
    if (count <= *capacity) return true;
    // OurAlloc takes an int, so the size must fit one: with entries of 100 bytes, count may be
    // 21474835 at most.
    if ((count + 1) * size > 0x7FFFFFFF) return false;
    void* grown = OurAlloc(int((count + 1) * size));
    if (!grown) return false;
    memset(grown, 0, size_t((count + 1) * size));
    // The records held so far stay, so that a block that fails half-way leaves its table whole.
    if (*table) memcpy(grown, *table, size_t(*capacity + 1) * size_t(size));
    OurFree(*table);
    *table = grown;
    // Callers that keep no handle beside the table, as for tags and cell neighbours, pass null.
    if (handle) *handle = GlobalHandle(grown);
    *capacity = int(count);
    return true;
}

// Reads the paragraph formats, clamping indents and spacing, and for streams before version 11
// passes the cell and frame ids kept in them on to the lines. LineIds must have run before,
// because that step finds each line's paragraph through rl->para. Records have 32 bytes in the
// legacy form, 40 before version 5 and 72 from then on.
bool BodyReader::Paragraphs() {
    const int marker = ReadU8();
    int32_t count;
    if ((marker != NATIVE_BLOCK_MARK && marker != NATIVE_OLD_FONT_MARK) || !src.ReadI32(&count) || count < 1)
        return false;
    const bool legacy = marker == NATIVE_OLD_FONT_MARK;
    const int size = legacy ? 32 : (version >= 5 ? 72 : 40);
    if (!Fits(count, size)) return false;
    if (!ReplaceTable(reinterpret_cast<void**>(&rec->paraTable), &rec->paraTableHandle, &rec->paraCapacity, count,
                      sizeof(ParaFormat)))
        return false;
    auto readAll = [&]() {
        for (int i = 0; i < count; ++i) {
            NativeParaRecord r{};
            if (legacy) {
                LegacyParaRecord l;
                if (!src.Read(&l, sizeof l)) return false;
                r.leftIndent = l.leftIndent;
                r.rightIndent = l.rightIndent;
                r.flags = l.flags;
                r.bkColor = COLOR_NONE;
            } else {
                if (!src.Read(&r, size)) return false;
                // The 40-byte form ends with spaceAfter; its two spacing fields are not used, so
                // spacing and ids start from 0.
                if (version < 5) {
                    r.spaceBefore = r.spaceAfter = r.spaceBetween = r.auxId = r.styleId = 0;
                    r.bkColor = COLOR_NONE;
                }
            }
            if (version < 8) r.styleId = 0;
            if (version < 17) r.bkColor = COLOR_NONE;
            ParaFormat& p = rec->paraTable[i];
            memset(&p, 0, sizeof p);
            p.leftIndent = Clamp(r.leftIndent, 0, 5760);
            p.rightIndent = Clamp(r.rightIndent, 0, 5760);
            // A negative first indent hangs to the left, but not beyond the paragraph's own left
            // indent: with a left indent of 720, a stored -1000 becomes -720.
            p.firstIndent = Clamp(r.firstIndent, -p.leftIndent, 5760);
            p.flags = r.flags;
            if (!(p.flags & kStoredAlignBits)) p.flags |= PFLAG_LEFT;
            p.tabId = r.tabId;
            // Before version 11 the field holds the lines' cell, taken below.
            p.bulletId = version < 11 || (p.flags & PFLAG_BULLET) ? r.bulletId : 0;
            p.shading = Clamp(r.shading, 0, 10000);
            p.pflags = r.pflags;
            p.spaceBefore = Clamp(r.spaceBefore, 0, 5000);
            p.spaceAfter = Clamp(r.spaceAfter, 0, 5000);
            p.spaceBetween = Clamp(r.spaceBetween, -2000, 2000);
            p.auxId = r.auxId;
            p.styleId = r.styleId;
            p.bkColor = r.bkColor;
            rec->paraCount = std::max(rec->paraCount, i + 1);
        }
        return true;
    };
    const bool ok = readAll();
    // Also after a failure: the records read give up the cells they held.
    const int read = rec->paraCount;
    if (version < 11) {
        // The cell and frame of the lines were kept in two fields of their paragraph.
        for (int i = 0; i < rec->totalLines; ++i) {
            LineRecord* rl = LineAt(rec, i);
            if (!rl || rl->para < 0 || rl->para >= read) continue;
            rl->cell = rec->paraTable[rl->para].bulletId;
            rl->paraFrame = int(rec->paraTable[rl->para].pflags);
        }
        // Runs after the loop over the lines, since several lines may share a paragraph and each
        // needs the old values. Then the fields return to their usual meaning: no bullet, and
        // pflags reduced to 1 where there was a frame, so a stored 7 becomes 1.
        for (int i = 1; i < read; ++i) {
            rec->paraTable[i].bulletId = 0;
            rec->paraTable[i].pflags = rec->paraTable[i].pflags ? 1 : 0;
        }
    }
    return ok;
}

// Reads the tab sets into a table of fixed size. A record has 184 bytes from version 8 and 164
// before; the 20 bytes missing from the shorter form stay 0, because t is zeroed for each record.
bool BodyReader::Tabs() {
    int32_t count;
    if (ReadU8() != NATIVE_BLOCK_MARK || !src.ReadI32(&count)) return false;
    const int size = version >= 8 ? 184 : 164;
    count = Clamp(count, 1, TAB_TABLE_SIZE);
    if (!Fits(count, size)) return false;
    for (int i = 0; i < count; ++i) {
        TabSet t{};
        if (!src.Read(&t, size)) return false;
        t.count = Clamp(t.count, 0, MAX_TAB_STOPS);
        for (int k = 0; k < MAX_TAB_STOPS; ++k) {
            t.type[k] = Clamp(t.type[k], 0, 3);
            const int leader = t.leader[k];
            if (leader != 0 && leader != 1 && leader != 2 && leader != 4) t.leader[k] = 0;
        }
        rec->tabTable[i] = t;
        rec->tabCount = std::max(rec->tabCount, i + 1);
    }
    rec->tabCount = count;
    return true;
}

// Reads the sections, whose records are stored as they lie in memory, so the layout of
// SectionRecord is part of the file format. Fields that older versions lacked or used differently
// are converted before the values are checked.
bool BodyReader::Sections() {
    int32_t count;
    if (ReadU8() != NATIVE_BLOCK_MARK || !src.ReadI32(&count) || count < 1 || !Fits(count, sizeof(SectionRecord)))
        return false;
    if (count > rec->sectionCapacity && !GrowSectTables(rec, count + 1)) return false;
    for (int i = 0; i < count; ++i) {
        SectionRecord s;
        if (!src.Read(&s, sizeof s)) return false;
        if (version < 8) s.orient = 1;
        // Older streams used the field in the opposite sense: 0 becomes 1 and anything else
        // becomes 0.
        if (version < 15) s.flags = s.flags == 0 ? 1 : 0;
        // Header and footer distances fall back to the margins. This comes before the cleaning
        // loop, so the copied values are checked like the others.
        if (version < 20) {
            s.hdrDist = s.topMargin;
            s.ftrDist = s.bottomMargin;
        }
        for (float* v : {&s.leftMargin, &s.rightMargin, &s.topMargin, &s.bottomMargin, &s.columnSpace, &s.hdrDist,
                         &s.ftrDist})
            *v = CleanInches(*v);
        if (s.columns < 1) s.columns = 1;
        if (s.orient != 1 && s.orient != 2) s.orient = 1;
        rec->sectionTable[i] = s;
        rec->sectionCount = std::max(rec->sectionCount, i + 1);
    }
    rec->sectionCount = count;
    return true;
}

// Like the readers after it, this one starts behind the marker and count, which ReadNativeBody has
// consumed. A row has 104 bytes from version 21 and 80 before, the rest staying 0.
bool BodyReader::Rows(long long count) {
    const int size = version >= 21 ? 104 : 80;
    if (count < 1 || !Fits(count, size)) return false;
    if (!ReplaceTable(reinterpret_cast<void**>(&rec->rowTable), &rec->rowTableMem, &rec->rowCapacity, count,
                      sizeof(RowRecord)))
        return false;
    for (int i = 0; i < count; ++i) {
        RowRecord r{};
        if (!src.Read(&r, size)) return false;
        if (version < 8) r.rowHeight = 0;
        // Layout fields are the page layout's, made again.
        r.height = r.leftPx = r.firstFrame = r.lastFrame = 0;
        rec->rowTable[i] = r;
        rec->rowCount = std::max(rec->rowCount, i + 1);
    }
    rec->rowCount = int(count);
    return true;
}

bool BodyReader::Cells(long long count) {
    const int size = version >= 12 ? 92 : 76;
    if (count < 1 || !Fits(count, size)) return false;
    if (count > rec->cellCapacity) {
        // The neighbour table runs parallel to the cells and must hold as many entries. It grows
        // first, through a copy of the capacity: had the first call raised rec->cellCapacity
        // itself, the second would find enough room and leave the cell table small. If the second
        // call fails, the capacity still describes the cell table.
        int capacity = rec->cellCapacity;
        if (!ReplaceTable(reinterpret_cast<void**>(&rec->cellNeighbours), nullptr, &capacity, count,
                          sizeof(CellNeighbours)) ||
            !ReplaceTable(reinterpret_cast<void**>(&rec->cellTable), &rec->cellTableMem, &rec->cellCapacity, count,
                          sizeof(CellRecord)))
            return false;
    }
    // Neighbours found for the previous cells do not apply to the new ones; the + 1 takes in the
    // spare entry.
    memset(rec->cellNeighbours, 0, sizeof(CellNeighbours) * size_t(rec->cellCapacity + 1));
    for (int i = 0; i < count; ++i) {
        CellRecord c{};
        if (!src.Read(&c, size)) return false;
        if (version < 12) c.bkColor = COLOR_NONE;
        // Entry 0 is the default record, not a cell of the text.
        if (i > 0 && c.inUse) {
            if (c.width <= 0) c.width = 1;
            if (c.rowSpan < 1) c.rowSpan = 1;
            if (c.colSpan < 1) c.colSpan = 1;
        }
        rec->cellTable[i] = c;
        rec->cellCount = std::max(rec->cellCount, i + 1);
    }
    rec->cellCount = int(count);
    return true;
}

// A frame has 86 bytes from version 7, 68 in version 6 and 48 before. The older forms carry no
// fill settings, so they get COLOR_NONE with filled set.
bool BodyReader::Frames(long long count) {
    const int size = version >= 7 ? 86 : (version == 6 ? 68 : 48);
    if (count < 1 || !Fits(count, size)) return false;
    if (!ReplaceTable(reinterpret_cast<void**>(&rec->paraFrameTable), &rec->paraFrameTableHandle,
                      &rec->maxParaFrames, count, sizeof(ParaFrame)))
        return false;
    for (int i = 0; i < count; ++i) {
        ParaFrame f{};
        if (!src.Read(&f, size)) return false;
        if (version < 7) {
            f.fillColor = COLOR_NONE;
            f.filled = 1;
        }
        // Streams before version 22 marked such a frame by one of the 0x380 bits alone; the extra
        // bit is added so that later code sees one form: 0x100 becomes 0x4100.
        if (version < 22 && (f.flags & FRAME_DRAW_KINDS)) f.flags |= FRAME_DRAW_OBJECT;
        rec->paraFrameTable[i] = f;
        rec->paraFrameCount = std::max(rec->paraFrameCount, i + 1);
    }
    rec->paraFrameCount = int(count);
    return true;
}

// Fewer than two styles are refused. The records are stored as they lie in memory, so the names
// are terminated here before anything treats them as strings.
bool BodyReader::Styles(long long count) {
    if (count < 2 || !Fits(count, sizeof(StyleEntry))) return false;
    if (!ReplaceTable(reinterpret_cast<void**>(&rec->styleTable), &rec->styleTableHandle, &rec->styleCapacity,
                      count, sizeof(StyleEntry)))
        return false;
    for (int i = 0; i < count; ++i) {
        StyleEntry s;
        if (!src.Read(&s, sizeof s)) return false;
        s.name[sizeof s.name - 1] = 0;
        s.typeface[sizeof s.typeface - 1] = 0;
        if (version < 14) s.pflags = 0;
        if (version < 17) s.bkColor = s.paraBkColor = COLOR_NONE;
        // In the first two styles a paragraph background of 0 is taken as no colour.
        if (i < 2 && s.paraBkColor == 0) s.paraBkColor = COLOR_NONE;
        rec->styleTable[i] = s;
        rec->styleCount = std::max(rec->styleCount, i + 1);
    }
    rec->styleCount = int(count);
    return true;
}

// The records are first read as one block into a temporary buffer, so a short read leaves the
// bullet table untouched. LoadBulletRecords then moves them into the table and returns how many
// entries it kept, which bounds the check of the glyph face.
bool BodyReader::Bullets(long long count) {
    if (count < 1 || !Fits(count, sizeof(BulletEntry))) return false;
    auto* records = static_cast<BulletEntry*>(OurAlloc(int(count * sizeof(BulletEntry))));
    if (!records) return false;
    const bool ok = src.Read(records, count * static_cast<long long>(sizeof(BulletEntry)));
    if (ok) {
        const int kept = LoadBulletRecords(rec, records, int(count));
        // The bullet glyph's face is one of three kinds.
        for (int i = 0; i < kept; ++i) {
            BulletEntry& e = rec->bulletTable[i];
            if (e.bulletFont < BULLET_FONT_TEXT || e.bulletFont > BULLET_FONT_WINGDINGS) e.bulletFont = BULLET_FONT_TEXT;
        }
    }
    OurFree(records);
    return ok;
}

// Reads a length and a text into a heap string that the caller owns. An empty text gives null with
// *ok true; a failure gives null with *ok false. A text over the maximum is shortened but consumed
// whole: for n 500, 299 bytes are kept and 201 skipped.
char* ReadTagText(BodyReader& b, bool* ok) {
    *ok = false;
    int32_t n;
    if (!b.src.ReadI32(&n) || n < 0 || !b.Fits(n, 1)) return nullptr;
    *ok = true;
    if (n == 0) return nullptr;
    const int kept = std::min(n, TAG_TEXT_MAX);
    char* text = static_cast<char*>(MemAlloc(kept + 1));
    if (!text || !b.src.Read(text, kept) || !b.src.Skip(n - kept)) {
        MemFree(text);
        *ok = false;
        return nullptr;
    }
    text[kept] = 0;
    return text;
}

// Replaces the tag table. Existing tags own their texts, so they are freed before their entries
// are overwritten. The 12 bytes added to the fixed record are the three 32-bit lengths that each
// tag has at the least: name, extra data and auxiliary text.
bool BodyReader::Tags(long long count) {
    if (count < 1 || !Fits(count, sizeof(NativeTagRecord) + 12)) return false;
    for (int i = 1; i < rec->tagCount; ++i) FreeTag(rec, i);
    rec->tagCount = 1;
    // Lines hold their tag ids in 16 bits, so a larger table could not be addressed.
    if (count > 0xFFFF) return false;
    if (!ReplaceTable(reinterpret_cast<void**>(&rec->tagTable), nullptr, &rec->tagCapacity, count,
                      sizeof(TagEntry)))
        return false;
    for (int i = 0; i < count; ++i) {
        NativeTagRecord r;
        if (!src.Read(&r, sizeof r)) return false;
        TagEntry t{};
        t.inUse = r.inUse ? 1 : 0;
        t.type = r.type;
        t.auxValue = r.auxValue;
        t.next = r.next;
        bool ok;
        t.name = ReadTagText(*this, &ok);
        int32_t extra = 0;
        // The extra data between the two texts is not kept, but has to be passed to reach the
        // second one.
        if (ok) ok = src.ReadI32(&extra) && extra >= 0 && src.Skip(extra);
        if (ok) t.auxText = ReadTagText(*this, &ok);
        if (i == 0) t.inUse = 1;
        // Stored before ok is tested, so that texts read ahead of a failure belong to the table
        // and are not lost.
        rec->tagTable[i] = t;
        rec->tagCount = i + 1;
        if (!ok) return false;
    }
    return true;
}

// Every chain of links (ids already inside 0..count-1, 0 the end) ends: the
// link that closes a cycle becomes 0.  Each entry is walked once.
template <typename Next>
void CutCycles(int count, Next next) {
    // Entry 0 only stands for the end of a chain, so a table with nothing else has no chain to
    // check.
    if (count < 2) return;
    std::vector<uint8_t> state(size_t(count), 0);  // 0 not seen, 1 on the walk, 2 done
    std::vector<int> walk;
    for (int start = 1; start < count; ++start) {
        if (state[size_t(start)]) continue;
        walk.clear();
        int at = start;
        for (;;) {
            state[size_t(at)] = 1;
            walk.push_back(at);
            const int to = next(at);
            // State 2 means that the chain from there on is known to end, so the walk may stop;
            // state 1 means that it has met itself. For 1 to 2 to 3 to 1, entry 3 points back at 1
            // and its link becomes 0, leaving 1, 2, 3.
            if (to <= 0 || state[size_t(to)] == 2) break;
            if (state[size_t(to)] == 1) {
                // next returns a reference into the table, so this changes the link itself.
                next(at) = 0;
                break;
            }
            at = to;
        }
        for (int i : walk) state[size_t(i)] = 2;
    }
}

// Every id is made to point into its table, and chains end.
void RepairIds(InstanceRecord* rec) {
    // Entry 0 serves as the default, so an id out of range falls back to it: with 5 entries, both
    // 7 and -1 become 0.
    auto fix = [](auto& id, int count) {
        if (id < 0 || id >= count) id = 0;
    };
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        if (!rl) continue;
        fix(rl->para, rec->paraCount);
        fix(rl->cell, rec->cellCount);
        fix(rl->paraFrame, rec->paraFrameCount);
        if (rl->ctid)
            for (int k = 0; k < rl->len; ++k)
                if (rl->ctid[k] >= rec->tagCount) rl->ctid[k] = 0;
    }
    for (int i = 0; i < rec->paraCount; ++i) {
        ParaFormat& p = rec->paraTable[i];
        fix(p.tabId, rec->tabCount);
        // The bullet table has a fixed size, so its count alone is not a sufficient bound.
        fix(p.bulletId, std::min(rec->bulletCount, BULLET_TABLE_SIZE));
        fix(p.styleId, rec->styleCount);
    }
    for (int i = 0; i < rec->totalFonts; ++i) {
        FontEntry& f = rec->fontTable[i];
        fix(f.charStyleId, rec->styleCount);
        fix(f.paraStyleId, rec->styleCount);
        fix(f.frameIndex, rec->paraFrameCount);
    }
    for (int i = 0; i < rec->paraFrameCount; ++i) {
        ParaFrame& f = rec->paraFrameTable[i];
        // FinishFonts uses pictId as an index without looking at its upper end again, so this
        // check has to come first.
        fix(f.pictId, rec->totalFonts);
        fix(f.cellLink, rec->cellCount);
    }
    for (int i = 0; i < rec->styleCount; ++i) {
        StyleEntry& s = rec->styleTable[i];
        fix(s.tabId, rec->tabCount);
        fix(s.bulletId, std::min(rec->bulletCount, BULLET_TABLE_SIZE));
    }
    // Links of the row, cell and tag chains end in 0 or -1 (both "none", as
    // the tables make them); anything else outside the table, or the entry
    // itself, ends the chain there.
    auto fixLink = [](int& link, int self, int count) {
        // For entry 4 of 6, the links -1, 0 and 3 stay, while -2, 4 and 6 become 0.
        if (link < -1 || link >= count || (link == self && link > 0)) link = 0;
    };
    for (int i = 0; i < rec->cellCount; ++i) {
        CellRecord& c = rec->cellTable[i];
        fix(c.row, rec->rowCount);
        fixLink(c.nextCell, i, rec->cellCount);
        fixLink(c.prevCell, i, rec->cellCount);
    }
    for (int i = 0; i < rec->rowCount; ++i) {
        RowRecord& r = rec->rowTable[i];
        fix(r.firstCell, rec->cellCount);
        fix(r.lastCell, rec->cellCount);
        fixLink(r.prevRow, i, rec->rowCount);
        fixLink(r.nextRow, i, rec->rowCount);
    }
    for (int i = 0; i < rec->tagCount; ++i) fixLink(rec->tagTable[i].next, i, rec->tagCount);
    // Runs after the links are in range, because CutCycles uses them as indexes. Forward and
    // backward links are cut independently, so a damaged pair need not mirror each other
    // afterwards.
    CutCycles(rec->rowCount, [&](int i) -> int& { return rec->rowTable[i].nextRow; });
    CutCycles(rec->rowCount, [&](int i) -> int& { return rec->rowTable[i].prevRow; });
    CutCycles(rec->cellCount, [&](int i) -> int& { return rec->cellTable[i].nextCell; });
    CutCycles(rec->cellCount, [&](int i) -> int& { return rec->cellTable[i].prevCell; });
    CutCycles(rec->tagCount, [&](int i) -> int& { return rec->tagTable[i].next; });
    if (rec->sectionTable)
        for (int i = 0; i < rec->sectionCount; ++i) {
            SectionRecord& s = rec->sectionTable[i];
            if (s.firstLine < 0 || s.firstLine >= rec->totalLines) s.firstLine = 0;
        }
}

// The picture cannot come back: the entry becomes a text format of the
// control's default face and size.
void MakeDefaultText(InstanceRecord* rec, int id) {
    FontEntry& f = rec->fontTable[id];
    // What was read for the picture is released before the slot is reset. The font object is still
    // missing on return; the last loop of FinishFonts creates it.
    ReleaseFontEntry(rec, id);
    InitFontEntry(rec, id);
    strncpy(f.typeFace, rec->defaultTypeface, FONT_FACE_LEN);
    f.typeFace[FONT_FACE_LEN] = 0;
    f.pointSize = rec->defaultPointSize > 0 ? rec->defaultPointSize : 10;
    f.inUse = 1;
}

// The stored bits hold what their headers say, within the sizes stored.
bool PictureBitsSound(InstanceRecord* rec, int id) {
    FontEntry& f = rec->fontTable[id];
    // Copies a block out under its lock, and only if the block really has the size that the entry
    // claims, so the checks below can trust the length they are given.
    auto view = [](HGLOBAL h, int size, std::vector<uint8_t>* out) {
        if (!h || size <= 0 || GlobalSize(h) < SIZE_T(size)) return false;
        const void* p = GlobalLock(h);
        if (!p) return false;
        out->assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
        GlobalUnlock(h);
        return true;
    };
    std::vector<uint8_t> bytes;
    switch (f.pictKind) {
        case PICT_DIB: {
            DibLayout layout{};
            if (f.infoSize < DIB_HEADER_MIN || !view(f.hInfo, f.infoSize, &bytes) ||
                !CheckDibHeader(bytes.data(), &layout) || layout.headerBytes > f.infoSize ||
                layout.infoBytes > f.infoSize)
                return false;
            // The header lies in hInfo and the pixels in hImage; the pixels are not copied, only
            // their stored size is held against what the header calls for.
            return f.hImage && f.imageSize > 0 && layout.imageBytes <= f.imageSize;
        }
        case PICT_METAFILE:
        case PICT_METAFILE_ISO:
            return view(f.hImage, f.imageSize, &bytes) && CheckWmfBits(bytes.data(), bytes.size());
        case PICT_EMF: return view(f.hImage, f.imageSize, &bytes) && CheckEmfBits(bytes.data(), bytes.size());
        case PICT_CONTROL: {
            if (f.infoSize != int(sizeof(ControlInfo)) || !f.hInfo || GlobalSize(f.hInfo) < sizeof(ControlInfo))
                return false;
            // The record is the document's: its class name ends inside it, and
            // the window it makes is a hidden child whatever the style stored.
            auto* control = static_cast<ControlInfo*>(GlobalLock(f.hInfo));
            if (!control) return false;
            control->className[sizeof control->className - 1] = 0;
            control->style = ControlWindowStyle(control->style);
            GlobalUnlock(f.hInfo);
            return true;
        }
        default: return true;
    }
}

// A linked picture is read again from its file, into a slot of its own, and
// then takes the stored entry's place with the stored style and size.
bool ReloadLinkedPicture(InstanceRecord* rec, int id) {
    // A reference into the font table, which dies if the load below makes the table grow. The
    // values are therefore copied out first, and the table is indexed afresh after the load.
    const FontEntry& stored = rec->fontTable[id];
    const std::string name = stored.linkFileName;
    const uint32_t style = stored.style;
    const int pictHeight = stored.pictHeight, pictWidth = stored.pictWidth, vertAlign = stored.vertAlign;
    const int frameType = stored.frameType, frameIndex = stored.frameIndex;
    // A name that could reach another machine or a device is a lost link.
    if (name.size() < 2 || !IsSafeLinkName(name.c_str()) || !rec->hWnd) return false;
    const int saved = rec->forcedFontId;
    // The load runs without a forced slot, and the previous setting comes back whether it succeeds
    // or not.
    rec->forcedFontId = -1;
    const int loaded = VyrInsertPictureFile(rec->hWnd, name.c_str(), 0, vertAlign, 0);
    rec->forcedFontId = saved;
    // A result below 1 or past the table is a failure. If the picture landed in slot id itself
    // there is nothing to move, and that counts as success.
    if (loaded < 1 || loaded >= rec->totalFonts || loaded == id) return loaded == id && loaded >= 1;
    ReleaseFontEntry(rec, id);
    FontEntry& to = rec->fontTable[id];
    FontEntry& from = rec->fontTable[loaded];
    FontDeviceMetrics& toDev = rec->fontDevTable[id];
    FontDeviceMetrics& fromDev = rec->fontDevTable[loaded];
    // Each slot keeps its own width tables; everything else moves.
    int* widths = to.widths;
    int* devWidths = toDev.widths;
    // A plain copy, so for a moment both slots name the same handles. The source is then reset and
    // not released, since releasing it would destroy what id has just taken over.
    to = from;
    toDev = fromDev;
    to.widths = widths;
    toDev.widths = devWidths;
    InitFontEntry(rec, loaded);  // the slot owns nothing now
    // The borrowed slot is given back only when it is the last one; removing one in the middle
    // would shift the ids behind it.
    if (loaded == rec->totalFonts - 1) --rec->totalFonts;
    // The animation record still names the slot it was loaded into: moving from 12 to 5 turns a
    // headPict of 12 into 5.
    if (AnimInfo* a = rec->fontTable[id].anim) {
        if (a->headPict == loaded) a->headPict = id;
        a->shownPict = id;
    }
    FontEntry& f = rec->fontTable[id];
    f.inUse = 1;
    f.style = style | CSTYLE_PICTURE;
    f.pictHeight = pictHeight;
    f.pictWidth = pictWidth;
    f.vertAlign = vertAlign;
    f.frameType = frameType;
    f.frameIndex = frameIndex;
    return true;
}

// Makes the drawable object of one picture entry from what the stream stored. Linked pictures are
// loaded from their file; others must pass PictureBitsSound before their bits go to a conversion.
// On false the entry may be half built, and FinishFonts hands it to MakeDefaultText.
bool RevivePicture(InstanceRecord* rec, int id) {
    if (rec->fontTable[id].linkFileName) {
        if (!ReloadLinkedPicture(rec, id)) return false;
    } else if (!PictureBitsSound(rec, id)) {
        return false;
    }
    // Taken only now, because reloading a linked picture may have replaced the table.
    FontEntry& f = rec->fontTable[id];
    // Sizes are stored in points, 72 to the inch: a height of 36 at 96 dots per inch gives 48
    // pixels. A resolution of 0 counts as 96.
    const int heightPix = MulDiv(f.pictHeight, rec->resY ? rec->resY : 96, 72);
    const int widthPix = MulDiv(f.pictWidth, rec->resX ? rec->resX : 96, 72);
    // The load from the file has already made the object, so only the size is left to set.
    if (f.linkFileName) {
        SetPictCharMetrics(rec, id, heightPix, widthPix, 0);
        ScaleFontToPrinter(rec, id);
        return true;
    }
    switch (f.pictKind) {
        case PICT_DIB:
            if (!DIB2Bitmap(rec, rec->hdcWindow, id)) return false;
            SetPictCharMetrics(rec, id, heightPix, widthPix, 0);
            break;
        case PICT_CONTROL:
        case PICT_FORM_FIELD:
            if (!CreateControlWindow(rec, id)) return false;
            break;
        case PICT_METAFILE:
        case PICT_METAFILE_ISO:
        case PICT_EMF: {
            if (!f.hImage) return false;
            if (f.pictKind == PICT_EMF) {
                HENHMETAFILE m = HandleToEnhMetafile(rec, f.hImage);
                if (!m) return false;
                f.hEnhMeta = m;
            } else {
                HMETAFILE m = HandleToMetafile(rec, f.hImage);
                if (!m) return false;
                f.hMeta = m;
            }
            // Given up only once the metafile exists; from here on the entry holds the picture
            // through its metafile handle.
            f.hImage = nullptr;
            f.imageSize = 0;
            SetPictCharMetrics(rec, id, heightPix, widthPix, 0);
            // A stream without the original size gets the displayed one, so that later scaling has
            // a base other than 0.
            if (!f.origHeight) f.origHeight = heightPix;
            if (!f.origWidth) f.origWidth = widthPix;
            break;
        }
        default: return false;
    }
    ScaleFontToPrinter(rec, id);
    // Comes last and its result is not looked at: the picture stays even if its object cannot be
    // loaded.
    if (f.oleType && !(rec->flags & FLAG_NO_OLE)) VyrOleLoad(rec, id);
    return true;
}

// Fonts in use get their objects back; the rest let go of what they hold.
int FinishFonts(InstanceRecord* rec, int storedFonts) {
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        if (!rl) continue;
        if (IsPackedFormat(rl)) {
            if (rl->cfmt.packed.id >= storedFonts) rl->cfmt.packed.id = 0;
        } else if (rl->cfmt.ids) {
            for (int k = 0; k < rl->len; ++k)
                if (rl->cfmt.ids[k] >= storedFonts) rl->cfmt.ids[k] = 0;
        }
    }
    std::vector<uint8_t> used(size_t(std::max(rec->totalFonts, 1)), 0);
    // Entry 0 stays even when no line uses it, because it is the fallback for ids out of range.
    used[0] = 1;
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        if (!rl) continue;
        if (IsPackedFormat(rl)) {
            if (rl->cfmt.packed.id < rec->totalFonts) used[rl->cfmt.packed.id] = 1;
        } else if (rl->cfmt.ids) {
            for (int k = 0; k < rl->len; ++k)
                if (rl->cfmt.ids[k] < rec->totalFonts) used[rl->cfmt.ids[k]] = 1;
        }
    }
    // A frame can show a picture that no line refers to, so frames count as users too.
    for (int i = 0; i < rec->paraFrameCount; ++i)
        if (rec->paraFrameTable[i].inUse && rec->paraFrameTable[i].pictId > 0) used[rec->paraFrameTable[i].pictId] = 1;
    // The frames of an animation chain stay with its head, however far the chain.
    for (int id = 1; id < rec->totalFonts; ++id) {
        if (!used[id] || !IsAnimHead(rec, id)) continue;
        int at = id;
        // The step limit ends the walk even when the stored chain runs in a circle; a chain cannot
        // have more frames than there are fonts.
        for (int steps = 0; steps < rec->totalFonts; ++steps) {
            const AnimInfo* a = rec->fontTable[at].anim;
            const int next = a ? a->nextPict : 0;
            if (next < 1 || next >= rec->totalFonts || !(rec->fontTable[next].style & CSTYLE_PICTURE) ||
                !rec->fontTable[next].anim)
                break;
            used[next] = 1;
            at = next;
        }
    }
    for (int id = 0; id < rec->totalFonts; ++id) {
        FontEntry& f = rec->fontTable[id];
        // Unused entries are emptied but keep their place; closing the gaps would change the ids
        // that lines and frames hold.
        if (!used[id]) {
            ReleaseFontEntry(rec, id);
            InitFontEntry(rec, id);
            continue;
        }
        f.inUse = 1;
        if ((f.style & CSTYLE_PICTURE) && !RevivePicture(rec, id)) MakeDefaultText(rec, id);
    }
    // A loop of its own after the pictures, because an entry that MakeDefaultText has just turned
    // into text needs a font object as well.
    for (int id = 0; id < rec->totalFonts; ++id) {
        FontEntry& f = rec->fontTable[id];
        if (!f.inUse || (f.style & CSTYLE_PICTURE)) continue;
        if (!CreateFontObject(rec, rec->hdcWindow, id, 0)) {
            char detail[80];
            snprintf(detail, sizeof detail, "Font: %s, PointSize: %d", f.typeFace, f.pointSize);
            return ReportError(rec, MSG_FONT_CREATE_ERROR, detail);
        }
    }
    return 1;
}

}  // namespace

// Replaces the tables with those of the stream, then repairs and finishes whatever arrived. Damage
// to a block is reported but does not change the result, which comes from FinishFonts alone.
// ReadFileInfoFrom must have filled rec->fileInfo before, as its third byte is the version used
// throughout.
int ReadNativeBody(InstanceRecord* rec, NativeSource& src) {
    BodyReader b{rec, src, rec->fileInfo.bytes[2]};
    // Keeps the block readers out of the trailer. In a stream too short for one, the limit falls
    // back to the current position: with pos 24 and size 500 it is 24, not -102, and nothing is
    // read.
    src.limit = std::max<long long>(src.pos, src.size - FILE_INFO_SIZE);
    // GDI does not delete a font while it is selected into a device context, so a stock font takes
    // its place before the entries are released.
    if (rec->hdcWindow) SelectObject(rec->hdcWindow, GetStockObject(SYSTEM_FONT));
    rec->hFontCurrent = rec->hFontSelected = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    for (int id = 0; id < rec->totalFonts; ++id) ReleaseFontEntry(rec, id);
    // Entry 0 gets the default face now, so that a body failing before its font table still leaves
    // the text a valid format.
    InitFontEntry(rec, 0);
    rec->totalFonts = 1;
    rec->fontTable[0].inUse = 1;
    strncpy(rec->fontTable[0].typeFace, rec->defaultTypeface, FONT_FACE_LEN);
    rec->fontTable[0].pointSize = rec->defaultPointSize > 0 ? rec->defaultPointSize : 10;

    // A lambda, so that an early return ends only the reading: the repair and the font work below
    // run after any failure.
    auto body = [&]() {
        if (!b.FormatIds()) ReportError(rec, MSG_CHAR_FORMAT_DATA_MISSING, nullptr);
        if (b.version >= 18) b.Runs(true);
        if (b.version >= 23) b.Runs(false);
        if (!b.Fonts()) return ReportError(rec, MSG_FONT_TABLE_INCOMPLETE, nullptr);
        if (!b.LineIds()) return ReportError(rec, MSG_PARA_FORMAT_DATA_MISSING, nullptr);
        if (!b.Paragraphs()) {
            ReportError(rec, MSG_PARA_DATA_MISSING, nullptr);
            for (int i = 0; i < rec->totalLines; ++i)
                if (LineRecord* rl = LineAt(rec, i); rl && (rl->para < 0 || rl->para >= rec->paraCount)) rl->para = 0;
        }
        if (!b.Tabs()) {
            // The tab ids would point at sets that never arrived, so the paragraphs fall back to
            // set 0.
            for (int i = 0; i < rec->paraCount; ++i) rec->paraTable[i].tabId = 0;
            return ReportError(rec, MSG_TAB_DATA_MISSING, nullptr);
        }
        if (!b.Sections()) return ReportError(rec, MSG_SECTION_DATA_MISSING, nullptr);
        struct Later {
            int message;
            bool (BodyReader::*read)(long long);
        };
        // The order of this table is the order of the blocks in the stream; each reader is paired
        // with the message for its failure.
        const Later later[] = {{MSG_TABLE_DATA_MISSING, &BodyReader::Rows},
                               {MSG_CELL_DATA_MISSING, &BodyReader::Cells},
                               {MSG_PARA_FRAME_DATA_MISSING, &BodyReader::Frames},
                               {MSG_STYLE_DATA_MISSING, &BodyReader::Styles},
                               {MSG_BULLET_DATA_MISSING, &BodyReader::Bullets},
                               {MSG_TAG_DATA_MISSING, &BodyReader::Tags}};
        // Tags, the last entry, exist from version 18 on.
        int blocks = b.version >= 18 ? 6 : 5;
        for (int k = 0; k < blocks; ++k) {
            const int marker = b.ReadU8();
            // Running out of data here means that the remaining blocks were not stored; it ends
            // the reading without a message.
            if (marker < 0) return 0;
            if (marker == NATIVE_TRAILER_MARK) return 1;
            int32_t count;
            if (marker != NATIVE_BLOCK_MARK || !src.ReadI32(&count) || !(b.*later[k].read)(count))
                return ReportError(rec, later[k].message, nullptr);
        }
        // The trailer follows the last block.
        src.limit = src.size;
        const int marker = b.ReadU8();
        if (marker != NATIVE_TRAILER_MARK) return ReportError(rec, MSG_FILE_INFO_MISSING, nullptr);
        return 1;
    };
    // The result is dropped on purpose of the order below: ids are repaired with whatever counts
    // were reached, and FinishFonts then relies on them being in range.
    body();
    RepairIds(rec);
    const int fonts = FinishFonts(rec, rec->totalFonts);
    rec->readFormat = 0;

    // The stock font selected at the start is replaced by the new entry 0, and the metrics are
    // taken again to match it.
    rec->hFontCurrent = rec->fontTable[0].hFont;
    if (rec->hdcWindow && rec->hFontCurrent) {
        SelectObject(rec->hdcWindow, rec->hFontCurrent);
        rec->hFontSelected = rec->hFontCurrent;
        GetTextMetricsA(rec->hdcWindow, &rec->textMetrics);
    }
    // The stream holds indents in 1440ths of an inch only, so the pixel values are worked out
    // here: 720 at 96 dots per inch gives 48.
    for (int i = 0; i < rec->paraCount; ++i) {
        ParaFormat& p = rec->paraTable[i];
        p.leftIndentPx = MulDiv(p.leftIndent, rec->resX, 1440);
        p.rightIndentPx = MulDiv(p.rightIndent, rec->resX, 1440);
        p.firstIndentPx = MulDiv(p.firstIndent, rec->resX, 1440);
    }
    if (rec->hWnd) {
        ComputeWindowLayout(rec);
        if (rec->showStatus) DrawStatusRibbon(rec);
    }
    return fonts;
}
