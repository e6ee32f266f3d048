/*
 * Connects the GIF and JPEG decoders to Windows. Gif2Bmp and Jpg2Bmp each build a WinDecoderHost
 * and a ByteSource, let OpenSource attach a file or a locked memory block, run the decoder and
 * pass the finished DIBs out as unlocked global handles. The decoders work with plain pointers;
 * the host turns these back into handles when a block is freed or handed out. The input block is
 * locked for the whole decode and stays the caller's.
 */
#include "objects/decoders/decoders.h"

#include <cstring>
#include <new>

#include "foundation/errors.h"
#include "foundation/string_utils.h"
#include "objects/decoders/gif_decoder.h"
#include "objects/decoders/jpg_decoder.h"
#include "objects/objects.h"
#include "objects/picture_memory.h"

GifAbortSeam gGifAbortSeam;  // tests only; set before a decoder runs

namespace {

// Blocks are movable global memory, kept locked while the decoder writes;
// GlobalHandle finds the block of a locked pointer again.
class WinDecoderHost final : public DecoderHost {
public:
    explicit WinDecoderHost(InstanceRecord* rec) : rec_(rec) {}
    // The file stays open as long as the host lives, since the source reads and seeks through it
    // during the decode.
    ~WinDecoderHost() override {
        if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
    }
    bool Open(const char* name) {
        file_ = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return file_ != INVALID_HANDLE_VALUE;
    }
    int Read(uint8_t* buffer, int n) override {
        DWORD got = 0;
        // The -1 makes ByteSource report the error; a successful read of 0 bytes is the plain end
        // of the file.
        if (!ReadFile(file_, buffer, DWORD(n), &got, nullptr)) return -1;
        return int(got);
    }
    bool Seek(int64_t pos) override {
        LARGE_INTEGER to;
        to.QuadPart = pos;
        return SetFilePointerEx(file_, to, nullptr, FILE_BEGIN) != 0;
    }
    void* Alloc(size_t bytes) override {
        // Zero and sizes above 2 GB - 1 are refused here, so the decoder sees them as a failed
        // allocation.
        if (bytes == 0 || bytes > 0x7FFFFFFF) return nullptr;
        HGLOBAL h = PictGlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!h) return nullptr;
        void* p = GlobalLock(h);
        // A block that cannot be locked is given back at once, as its handle would otherwise be
        // lost.
        if (!p) GlobalFree(h);
        return p;
    }
    void Free(void* block) override {
        // A pointer that belongs to no global block is ignored.
        HGLOBAL h = GlobalHandle(block);
        if (!h) return;
        GlobalUnlock(h);
        GlobalFree(h);
    }
    void Report(int number, const char* routine) override { ReportError(rec_, number, routine); }
    void GifAborted(long bytePos) override {
        // When the seam is set it takes the place of the message box, so no dialog waits for an
        // answer.
        if (gGifAbortSeam) {
            gGifAbortSeam(rec_, bytePos);
            return;
        }
        MessageBoxA(rec_ ? rec_->hWnd : nullptr, "GIF File Read aborted", nullptr, MB_OK);
        DebugPrint("pos: %ld", bytePos);
    }
    uint32_t BackgroundColour() override { return rec_ ? uint32_t(rec_->bkColor) : 0xFFFFFF; }

    // The block of a finished DIB, unlocked for its new owner.
    static HGLOBAL HandOut(void* block) {
        if (!block) return nullptr;
        HGLOBAL h = GlobalHandle(block);
        GlobalUnlock(h);
        return h;
    }

private:
    InstanceRecord* rec_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Sets up the source: the upper-cased, trimmed copy of the name (the caller's
// string is never written) or the locked block.  False when there is nothing to read.
bool OpenSource(InstanceRecord* rec, WinDecoderHost& host, ByteSource& source, int mode, const char* fileName,
                HGLOBAL block, int length, const char* routine, const uint8_t** locked) {
    source.host = &host;
    *locked = nullptr;
    if (mode == DECODER_FILE_MODE) {
        char name[MAX_PATH + 1];
        if (!fileName) return false;
        strncpy(name, fileName, MAX_PATH);
        // strncpy writes no NUL when the name fills the whole count, so the last byte is set by
        // hand; longer names are cut to MAX_PATH characters.
        name[MAX_PATH] = 0;
        UpperCaseString(name);
        TrimRight(name);
        // A name of nothing but blanks is empty after trimming and fails without a message.
        if (!name[0]) return false;
        if (!host.Open(name)) {
            ReportError(rec, MSG_FILE_OPEN_ERROR, routine);
            return false;
        }
        source.fromFile = true;
        return true;
    }
    const uint8_t* bytes = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        ReportError(rec, MSG_BUFFER_LOCK_ERROR, routine);
        return false;
    }
    SIZE_T held = GlobalSize(block);
    source.memData = bytes;
    // The smaller of the stated length and the real block size counts: a length of 5000 for a
    // block of 4096 bytes gives 4096. A negative length gives an empty source, whose first read
    // reports the end.
    source.memSize = length < 0 ? 0 : (SIZE_T(length) < held ? length : int64_t(held));
    *locked = bytes;
    return true;
}

}  // namespace

// Without firstDib the GIF is only tested and no DIB comes back. Otherwise the result and firstDib
// are the same handle, which the caller then owns along with the handles in frames.
HGLOBAL Gif2Bmp(InstanceRecord* rec, int mode, const char* fileName, HGLOBAL block, int length, HGLOBAL* firstDib,
                GifAnimFrames* frames) {
    // The outputs are cleared first, so that every early return leaves them empty.
    if (firstDib) *firstDib = nullptr;
    if (frames) memset(frames, 0, sizeof *frames);
    WinDecoderHost host(rec);
    auto* source = new (std::nothrow) ByteSource();
    if (!source) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "Gif2Bmp");
        return nullptr;
    }
    const uint8_t* locked = nullptr;
    HGLOBAL result = nullptr;
    if (OpenSource(rec, host, *source, mode, fileName, block, length, "Gif2Bmp", &locked)) {
        if (!firstDib) {
            // The 1 only says that the test succeeded. It is not a handle and must not be locked
            // or freed.
            if (GifDecode(*source, true, false, nullptr)) result = HGLOBAL(1);
        } else {
            auto* out = new (std::nothrow) GifOutput();
            if (!out) {
                ReportError(rec, MSG_OUT_OF_MEMORY, "Gif2Bmp");
            } else {
                // The decoder's return value is not used here: success is judged by whether a
                // first DIB was made.
                GifDecode(*source, false, frames != nullptr, out);
                result = WinDecoderHost::HandOut(out->firstDib);
                *firstDib = result;
                if (frames) {
                    for (int i = 0; i < out->frameCount; ++i) {
                        // Each frame's block passes to the caller unlocked, like the first DIB.
                        frames->frameDibs[i] = WinDecoderHost::HandOut(out->frameDibs[i]);
                        frames->frameDelays[i] = out->frameDelays[i];
                    }
                    frames->frameCount = out->frameCount;
                    frames->firstDelay = out->firstDelay;
                    frames->loopCount = out->loopCount;
                }
                delete out;
            }
        }
    }
    // Comes after the decode, because the source reads straight from the locked memory. Only a
    // block that OpenSource managed to lock is unlocked.
    if (locked) GlobalUnlock(block);
    delete source;
    return result;
}

// With decode 0 the result tells whether the decoder accepted the data, and dibOut stays null.
int Jpg2Bmp(InstanceRecord* rec, int mode, const char* fileName, HGLOBAL block, int length, HGLOBAL* dibOut,
            int decode) {
    if (dibOut) *dibOut = nullptr;
    WinDecoderHost host(rec);
    auto* source = new (std::nothrow) ByteSource();
    if (!source) {
        ReportError(rec, MSG_OUT_OF_MEMORY, "Jpg2Bmp");
        return 0;
    }
    const uint8_t* locked = nullptr;
    int result = 0;
    if (OpenSource(rec, host, *source, mode, fileName, block, length, "Jpg2Bmp", &locked)) {
        uint8_t* dib = nullptr;
        size_t bytes = 0;
        result = JpgDecode(*source, decode != 0, &dib, &bytes);
        // The DIB leaves only if decoding was asked for, succeeded and has somewhere to go. In
        // every other case a block the decoder left behind is freed here, since nobody else knows
        // of it.
        if (decode && result && dibOut) *dibOut = WinDecoderHost::HandOut(dib);
        else if (dib) host.Free(dib);
    }
    if (locked) GlobalUnlock(block);
    delete source;
    return result;
}
