/*
 * Turns the tables and per-line arrays of an InstanceRecord into the native binary body that
 * follows a document's text. WriteNativeBody sends the blocks, the tags and a trailer through one
 * NativeSink, which feeds a string or a file; a failed write makes each caller up the chain return
 * false. The blocks have no directory, so their order and sizes are the format itself.
 * NativeTextStorable tells whether the text would survive the line rules of the reader, and
 * NativeBodySize estimates the size without writing. Saving can pack line formats and reset unused
 * font entries, so the record is not untouched.
 */
#include <cmath>
#include <cstring>

#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "interchange/native/native_blocks.h"

// Shared by the whole program, so an armed short write strikes whichever file sink reaches the
// limit first.
NativeIoFaults gNativeIoFaults;

// Counts down to a single failure: with *counter at 2, the first two calls return false and leave
// 1 and 0, the third returns true and sets -1. The negative value then keeps it quiet until the
// counter is set again.
bool FaultFires(int* counter) {
    if (*counter < 0) return false;
    if (*counter == 0) {
        *counter = -1;
        return true;
    }
    --*counter;
    return false;
}

// Appends to the string when out is set, otherwise writes to the file. Once a file write has
// failed nothing more is sent, so callers can chain calls with && and trust the last result.
bool NativeSink::Write(const void* data, long long n) {
    if (failed) return false;
    // Tested before data is used, so a null pointer with length 0 is accepted; WriteTags relies on
    // this for absent strings.
    if (n <= 0) return true;
    if (out) {
        out->append(static_cast<const char*>(data), size_t(n));
        written += n;
        return true;
    }
    DWORD want = DWORD(n), done = 0;
    // An armed limit lets through the bytes up to it and then fails: with written at 100,
    // shortWriteAt at 110 and n at 32, ten bytes go out. The limit is cleared so that it strikes
    // once.
    if (gNativeIoFaults.shortWriteAt >= 0 && written + n > gNativeIoFaults.shortWriteAt) {
        want = DWORD(gNativeIoFaults.shortWriteAt - written);
        gNativeIoFaults.shortWriteAt = -1;
        WriteFile(file, data, want, &done, nullptr);
        written += done;
        failed = true;
        return false;
    }
    // A call that succeeds but writes fewer bytes is a failure too, because everything after it
    // would sit at the wrong offset.
    if (!WriteFile(file, data, want, &done, nullptr) || done != want) {
        failed = true;
        return false;
    }
    written += n;
    return true;
}

namespace {

bool IsPicture(const FontEntry& f) { return (f.style & CSTYLE_PICTURE) != 0; }

// A linked picture keeps only its name when links are not embedded.
bool StoresLinkName(const InstanceRecord* rec, const FontEntry& f) {
    return f.inUse && f.linkFileName && f.linkFileName[0] && !(rec->flags & FLAG_EMBED_LINKED_PICTURES);
}

// Type 3 is stored as 0, as is any type under FLAG_NO_OLE. WriteFontBlock then fetches no storage
// and oleDataSize stays 0.
int StoredOleType(const InstanceRecord* rec, const FontEntry& f) {
    if ((rec->flags & FLAG_NO_OLE) || f.oleType == 3) return 0;
    return f.oleType;
}

// Frames after a linked GIF head are rebuilt from the link on reading.
bool GifChainFrame(InstanceRecord* rec, int id) {
    const FontEntry& f = rec->fontTable[id];
    if (!f.anim) return false;
    // An entry without a positive headPict is its own head, so a linked GIF head passes this test
    // as well as the frames behind it.
    const int head = f.anim->headPict > 0 ? f.anim->headPict : id;
    if (head < 0 || head >= rec->totalFonts) return false;
    const FontEntry& h = rec->fontTable[head];
    return StoresLinkName(rec, h) && strstr(h.linkFileName, ".GIF");
}

// The bits of a picture as they are written: a copy taken from the picture
// itself, so that the picture stays as it is whatever happens to the copy.
struct PictureBits {
    std::string image;
    std::string info;
};

// True with empty strings means there is nothing to store, as for an unused entry or a linked
// picture. False means the bits are there but could not be taken.
bool GetPictureBits(InstanceRecord* rec, int id, PictureBits* bits) {
    FontEntry& f = rec->fontTable[id];
    if (!f.inUse || StoresLinkName(rec, f) || GifChainFrame(rec, id)) return true;
    if (f.pictKind == 1 && f.hMeta) {
        // The first call, without a buffer, gives the size and the second the bits. A different
        // count the second time fails the save rather than storing part of a picture.
        UINT n = GetMetaFileBitsEx(f.hMeta, 0, nullptr);
        if (!n) return false;
        bits->image.resize(n);
        if (GetMetaFileBitsEx(f.hMeta, n, bits->image.data()) != n) return false;
    } else if (f.pictKind == 9 && f.hEnhMeta) {
        UINT n = GetEnhMetaFileBits(f.hEnhMeta, 0, nullptr);
        if (!n) return false;
        bits->image.resize(n);
        if (GetEnhMetaFileBits(f.hEnhMeta, n, reinterpret_cast<BYTE*>(bits->image.data())) != n) return false;
    } else if (f.hImage && f.imageSize > 0) {
        // The block has to be at least as long as the recorded size, or the copy below would run
        // past its end.
        if (GlobalSize(f.hImage) < SIZE_T(f.imageSize)) return false;
        const void* p = GlobalLock(f.hImage);
        if (!p) return false;
        bits->image.assign(static_cast<const char*>(p), size_t(f.imageSize));
        GlobalUnlock(f.hImage);
    }
    // Stands apart from the image branches, so a metafile can carry an info block too.
    if (f.hInfo && f.infoSize > 0) {
        if (GlobalSize(f.hInfo) < SIZE_T(f.infoSize)) return false;
        const void* p = GlobalLock(f.hInfo);
        if (!p) return false;
        bits->info.assign(static_cast<const char*>(p), size_t(f.infoSize));
        GlobalUnlock(f.hInfo);
    }
    return true;
}

// Builds the fixed part of a font entry. oleDataSize is left at 0 because the length is known only
// once WriteFontBlock holds the storage.
NativeFontRecord BuildFontRecord(InstanceRecord* rec, const FontEntry& f) {
    NativeFontRecord r{};
    r.style = f.style;
    r.pointSize = f.pointSize;
    // The record starts zeroed and one byte is held back, so a name that fills the field still
    // ends in a zero.
    strncpy(r.typeFace, f.typeFace, sizeof r.typeFace - 1);
    r.family = f.family;
    r.pictKind = f.pictKind;
    r.textColor = f.textColor;
    r.origWidth = f.origWidth;
    r.origHeight = f.origHeight;
    r.oleType = StoredOleType(rec, f);
    r.oleDataSize = 0;
    r.backColor = f.backColor;
    r.fieldId = f.fieldId;
    r.vertAlign = f.vertAlign;
    r.charAuxId = f.charAuxId;
    r.charStyleId = f.charStyleId;
    r.paraStyleId = f.paraStyleId;
    // Counts the closing zero: a link name of 5 characters gives 6. Zero means that no name
    // follows the record.
    r.linkNameLength = StoresLinkName(rec, f) ? int32_t(strlen(f.linkFileName) + 1) : 0;
    r.frameType = f.frameType;
    r.frameIndex = f.frameIndex;
    r.charSpacing = f.charSpacing;
    return r;
}

// Writes one record per slot, each picture's variable parts straight after its record. Unused
// slots are written as well, because no id is stored and the position alone tells it.
bool WriteFontBlock(InstanceRecord* rec, NativeSink& s) {
    const int count = rec->totalFonts;
    const uint16_t n = uint16_t(count);
    if (!s.WriteByte(NATIVE_BLOCK_MARK) || !s.Write(&n, 2)) return false;
    for (int id = 0; id < count; ++id) {
        FontEntry& f = rec->fontTable[id];
        if (!f.inUse && id > 0) InitFontEntry(rec, id);
        NativeFontRecord r = BuildFontRecord(rec, f);
        HGLOBAL ole = nullptr;
        // The storage is fetched before the record is written, because the record carries its
        // length.
        if (IsPicture(f) && r.oleType) {
            int size = 0;
            if (!VyrOleQuerySize(rec, id, &size) || size <= 0) {
                ReportError(rec, MSG_OLE_SIZE_SAVE_INCOMPLETE, "SaveCfmt");
                return false;
            }
            if (!GetOleStorageData(rec, id) || !rec->oleStreamMem) {
                ReportError(rec, MSG_OLE_STORAGE_DATA_ERROR, "SaveCfmt");
                return false;
            }
            // The block now belongs to this function, which frees it on each path below; clearing
            // the pointer keeps the record from holding a freed handle.
            ole = rec->oleStreamMem;
            rec->oleStreamMem = nullptr;
            // GlobalSize may report more than was asked for: a block of 4096 bytes with a queried
            // size of 4000 stores 4000.
            r.oleDataSize = int32_t(std::min<SIZE_T>(GlobalSize(ole), SIZE_T(size)));
        }
        bool ok = s.Write(&r, sizeof r);
        if (ok && IsPicture(f)) {
            PictureBits bits;
            if (!GetPictureBits(rec, id, &bits)) {
                if (ole) GlobalFree(ole);
                ReportError(rec, MSG_OUT_OF_MEMORY, "SaveCfmt");
                return false;
            }
            if (r.linkNameLength > 1) ok = s.Write(f.linkFileName, r.linkNameLength);
            const int32_t sizes[4] = {f.pictHeight, f.pictWidth, int32_t(bits.image.size()),
                                      int32_t(bits.info.size())};
            ok = ok && s.Write(sizes, sizeof sizes) && s.Write(bits.image.data(), static_cast<long long>(bits.image.size())) &&
                 s.Write(bits.info.data(), static_cast<long long>(bits.info.size()));
            if (ok && ole) {
                const void* p = GlobalLock(ole);
                ok = p && s.Write(p, r.oleDataSize);
                if (p) GlobalUnlock(ole);
            }
            // The flag is written for pictures without an animation too, so that a reader can tell
            // whether an AnimInfo follows.
            const bool anim = f.inUse && f.anim && !GifChainFrame(rec, id);
            ok = ok && s.WriteI32(anim ? 1 : 0);
            if (ok && anim) {
                // The running state of a playing animation is not the document's.
                AnimInfo a = *f.anim;
                a.loopsLeft = a.loops;
                a.shownPict = id;
                a.pendingPict = 0;
                a.timerId = 0;
                ok = s.Write(&a, sizeof a);
            }
        }
        if (ole) GlobalFree(ole);
        if (!ok) return false;
    }
    return true;
}

// Blocks 2 and 3: runs of lines without the array, and each line that has it.
template <class Get>
bool WriteRuns(InstanceRecord* rec, NativeSink& s, int elemSize, Get get) {
    // A length of 0 announces a run, followed by its line count. Two lines without the array and
    // then one of 3 characters with it give 0, 2, 3 and three elements.
    if (!s.WriteByte(NATIVE_BLOCK_MARK)) return false;
    int run = 0;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        // An empty line counts as having no array, which keeps 0 free as the run marker.
        const void* array = rl && rl->len > 0 ? get(rl) : nullptr;
        if (!array) {
            ++run;
            continue;
        }
        if (run && (!s.WriteI32(0) || !s.WriteI32(run))) return false;
        run = 0;
        if (!s.WriteI32(rl->len) || !s.Write(array, (long long)rl->len * elemSize)) return false;
    }
    // A run that reaches the last line has no later line to flush it.
    return !run || (s.WriteI32(0) && s.WriteI32(run));
}

// Dumps the table as it lies in memory, so changing the layout of a structure passed here changes
// the file format.
bool WriteRaw(NativeSink& s, const void* table, int count, int size) {
    return s.WriteByte(NATIVE_BLOCK_MARK) && s.WriteI32(count) && s.Write(table, (long long)count * size);
}

// Blocks 1 and 5 hold one item per line but no line count, so they fit only the same lines the
// text part was made from.
bool WriteBody(InstanceRecord* rec, NativeSink& s) {
    // Block 1.
    for (int i = 0; i < rec->totalLines; ++i) {
        LineRecord* rl = LineAt(rec, i);
        if (!rl) {
            if (!s.WriteI32(0)) return false;
            continue;
        }
        if (rl->len > 0) PackLineFormatIds(rec, i);
        // A packed line is stored as count 1 and one id, whatever its length: 80 characters take 6
        // bytes instead of 164.
        if (IsPackedFormat(rl)) {
            const uint16_t id = rl->cfmt.packed.id;
            if (!s.WriteI32(1) || !s.Write(&id, 2)) return false;
        } else if (!s.WriteI32(rl->len) || !s.Write(rl->cfmt.ids, (long long)rl->len * 2)) {
            return false;
        }
    }
    if (!WriteRuns(rec, s, 2, [](const LineRecord* rl) -> const void* { return rl->ctid; })) return false;
    if (!WriteRuns(rec, s, 1, [](const LineRecord* rl) -> const void* { return rl->lead; })) return false;
    if (!WriteFontBlock(rec, s)) return false;
    // Block 5.
    if (!s.WriteByte(NATIVE_BLOCK_MARK)) return false;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        // A missing line still writes three zeros, to keep the block in step with the lines.
        const int32_t ids[3] = {rl ? rl->para : 0, rl ? rl->cell : 0, rl ? rl->paraFrame : 0};
        if (!s.Write(ids, sizeof ids)) return false;
    }
    // Block 6: the twips of each paragraph; its screen indents are the window's.
    if (!s.WriteByte(NATIVE_BLOCK_MARK) || !s.WriteI32(rec->paraCount)) return false;
    for (int i = 0; i < rec->paraCount; ++i) {
        const ParaFormat& p = rec->paraTable[i];
        NativeParaRecord r{};
        r.leftIndent = p.leftIndent;
        r.rightIndent = p.rightIndent;
        r.firstIndent = p.firstIndent;
        r.flags = p.flags;
        r.tabId = p.tabId;
        r.bulletId = p.bulletId;
        r.shading = p.shading;
        r.pflags = p.pflags;
        r.spaceBefore = p.spaceBefore;
        r.spaceAfter = p.spaceAfter;
        r.spaceBetween = p.spaceBetween;
        r.auxId = p.auxId;
        r.styleId = p.styleId;
        r.bkColor = p.bkColor;
        if (!s.Write(&r, sizeof r)) return false;
    }
    return WriteRaw(s, rec->tabTable, rec->tabCount, sizeof(TabSet)) &&
           WriteRaw(s, rec->sectionTable, rec->sectionCount, sizeof(SectionRecord)) &&
           WriteRaw(s, rec->rowTable, rec->rowCount, sizeof(RowRecord)) &&
           WriteRaw(s, rec->cellTable, rec->cellCount, sizeof(CellRecord)) &&
           WriteRaw(s, rec->paraFrameTable, rec->paraFrameCount, sizeof(ParaFrame)) &&
           WriteRaw(s, rec->styleTable, rec->styleCount, sizeof(StyleEntry)) &&
           WriteRaw(s, rec->bulletTable, rec->bulletCount, sizeof(BulletEntry));
}

// After each record come the name's length and text, a fixed zero, and the second text's length
// and bytes. These strings have no closing zero, unlike the link names of the font block.
bool WriteTags(InstanceRecord* rec, NativeSink& s) {
    if (!s.WriteByte(NATIVE_BLOCK_MARK) || !s.WriteI32(rec->tagCount)) return false;
    for (int i = 0; i < rec->tagCount; ++i) {
        const TagEntry& t = rec->tagTable[i];
        NativeTagRecord r{};
        r.inUse = t.inUse;
        r.type = t.type;
        r.auxValue = t.auxValue;
        r.next = t.next;
        const int32_t nameLen = t.name ? int32_t(strlen(t.name)) : 0;
        const int32_t auxLen = t.auxText ? int32_t(strlen(t.auxText)) : 0;
        if (!s.Write(&r, sizeof r) || !s.WriteI32(nameLen) || !s.Write(t.name, nameLen) || !s.WriteI32(0) ||
            !s.WriteI32(auxLen) || !s.Write(t.auxText, auxLen))
            return false;
    }
    return true;
}

// Rounds to the nearest twip: 8.5 inches gives 12240, and 8.27 gives 11909 where cutting off would
// give 11908.
int32_t Twips(float inches) { return int32_t(std::lround(double(inches) * 1440.0)); }

}  // namespace

// Leaves zeros apart from the two signature bytes. The version is then 0, which keeps FinishRead
// from applying a paper size.
void PresetFileInfo(InstanceRecord* rec) {
    memset(&rec->fileInfo, 0, sizeof rec->fileInfo);
    rec->fileInfo.bytes[0] = NATIVE_TRAILER_MARK;
    rec->fileInfo.bytes[1] = FILE_INFO_SIG2;
}

// The trailer goes last, and the record's own fileInfo is replaced only after it is written, so a
// failed save keeps the earlier information.
int WriteNativeBody(InstanceRecord* rec, NativeSink& sink) {
    bool ok = WriteBody(rec, sink) && WriteTags(rec, sink);
    if (ok) {
        FileInfoLayout info{};
        info.sig1 = NATIVE_TRAILER_MARK;
        info.sig2 = FILE_INFO_SIG2;
        info.version = NATIVE_VERSION;
        info.paperHeight = Twips(rec->pageHeight);
        info.paperWidth = Twips(rec->pageWidth);
        info.paperSize = rec->paperSize;
        info.orientation = rec->orientation;
        ok = sink.WriteByte(NATIVE_TRAILER_MARK) && sink.Write(&info, sizeof info);
        if (ok) memcpy(&rec->fileInfo, &info, sizeof info);
    }
    // Failed OLE and picture steps have already reported their own error; this general one comes
    // on top.
    if (!ok) return ReportError(rec, MSG_SAVE_INCOMPLETE, "SaveCfmt");
    return 1;
}

long long NativeBodySize(InstanceRecord* rec) {
    long long total = 652;
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        const long long len = rl ? rl->len : 0;
        // A line of 10 characters adds 36 bytes here and 46 on the next line, which allows each of
        // the two run blocks 8 bytes besides its elements.
        total += 4 + 2 * len + 12;              // block 1 at most, block 5
        total += 8 + 2 * len + 8 + len;          // blocks 2 and 3 at most
    }
    total += 120LL * rec->totalFonts + 72LL * rec->paraCount + 184LL * rec->tabCount + 68LL * rec->sectionCount +
             104LL * rec->rowCount + 92LL * rec->cellCount + 86LL * rec->paraFrameCount + 192LL * rec->styleCount +
             55LL * rec->bulletCount;
    for (int id = 0; id < rec->totalFonts; ++id) {
        const FontEntry& f = rec->fontTable[id];
        if (!IsPicture(f)) continue;
        total += 16 + 56;
        if (f.linkFileName) total += strlen(f.linkFileName) + 1;
        if (f.pictKind == 1 && f.hMeta) total += GetMetaFileBitsEx(f.hMeta, 0, nullptr);
        else if (f.pictKind == 9 && f.hEnhMeta) total += GetEnhMetaFileBits(f.hEnhMeta, 0, nullptr);
        else total += std::max(0, f.imageSize);
        total += std::max(0, f.infoSize);
        // The entry's own figure is used here while WriteFontBlock queries the size afresh, so 1
        // MiB of slack is added.
        if (StoredOleType(rec, f)) total += std::max(0, f.oleDataSize) + (1LL << 20);
    }
    for (int i = 0; i < rec->tagCount; ++i) {
        const TagEntry& t = rec->tagTable[i];
        total += 28 + 12 + (t.name ? strlen(t.name) : 0) + (t.auxText ? strlen(t.auxText) : 0);
    }
    return total;
}

// Tells whether ReadTextPart would give the same lines back. Empty and missing lines pass.
bool NativeTextStorable(InstanceRecord* rec) {
    for (int i = 0; i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        if (!rl || rl->len <= 0) continue;
        // A longer line would come back in pieces. One of exactly TEXT_PIECE_MAX is fine, since
        // the reader looks for the line end once more after a full piece.
        if (rl->len > TEXT_PIECE_MAX || !rl->text) return false;
        if (memchr(rl->text, '\r', rl->len) || memchr(rl->text, '\n', rl->len)) return false;
        // A line equal to the signature would end the text part early and have the rest taken for
        // the body.
        if (rl->len == NATIVE_SIGNATURE_LEN && memcmp(rl->text, NATIVE_SIGNATURE_LINE, NATIVE_SIGNATURE_LEN) == 0)
            return false;
    }
    return true;
}
