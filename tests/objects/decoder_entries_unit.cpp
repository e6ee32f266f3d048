// Gif2Bmp and Jpg2Bmp as the loaders call them: files and memory blocks,
// probes, the caller's name left as it was, the abort seam and the messages.

#include <cstring>
#include <string>

#include "foundation/errors.h"
#include "objects/decoders/decoders.h"
#include "objects/objects.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/wine_path.h"

namespace {

// -1 means that no abort was reported. It is a global because the seam is a plain function without
// a test object to write to.
long gAbortPos = -1;
void RecordAbort(InstanceRecord*, long bytePos) { gAbortPos = bytePos; }

class DecoderEntriesUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        gGifAbortSeam = RecordAbort;
        gAbortPos = -1;
    }
    void TearDown() override {
        // The seam is a global pointer and would otherwise stay installed for later tests.
        gGifAbortSeam = nullptr;
        if (window) DestroyWindow(window);
        UnitControlTest::TearDown();
    }
    static std::string FixturePath(const char* name) { return SourcePath(std::string("tests/objects/decoder_fixtures/") + name); }
    // The caller owns the block. A missing file gives null and leaves *length untouched.
    static HGLOBAL BlockOfFile(const char* name, int* length) {
        FILE* f = fopen(FixturePath(name).c_str(), "rb");
        if (!f) return nullptr;
        std::string bytes;
        // c is an int so that a data byte 0xFF stays distinct from EOF.
        for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(char(c));
        fclose(f);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 16);  // a block may be larger than its data
        memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        *length = int(bytes.size());
        return block;
    }
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
};

TEST_F(DecoderEntriesUnit, FilesDecodeAndTheCallersNameStaysAsItWas) {
    // A lower-case name with trailing blanks, in memory that must not be written.
    std::string gif = FixturePath("loop3.gif") + "   ";
    const std::string gifBefore = gif;
    GifAnimFrames frames;
    HGLOBAL first = nullptr;
    HGLOBAL result = Gif2Bmp(rec, DECODER_FILE_MODE, gif.c_str(), nullptr, 0, &first, &frames);
    ASSERT_NE(result, nullptr);
    // The return value and the out parameter are the same handle, so it is freed once.
    EXPECT_EQ(result, first);
    EXPECT_EQ(gif, gifBefore);
    // The count leaves out the first image, which is why one frame block is freed besides first.
    EXPECT_EQ(frames.frameCount, 1);
    EXPECT_EQ(frames.loopCount, 3);
    auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(first));
    EXPECT_EQ(header->biWidth, 8);
    EXPECT_EQ(header->biBitCount, 8);
    GlobalUnlock(first);
    EXPECT_EQ(GlobalFlags(first) & GMEM_LOCKCOUNT, 0u);  // handed out unlocked
    GlobalFree(first);
    GlobalFree(frames.frameDibs[0]);

    std::string jpg = FixturePath("q75_420.jpg") + " ";
    const std::string jpgBefore = jpg;
    HGLOBAL dib = nullptr;
    ASSERT_EQ(Jpg2Bmp(rec, DECODER_FILE_MODE, jpg.c_str(), nullptr, 0, &dib, 1), 1);
    EXPECT_EQ(jpg, jpgBefore);
    ASSERT_NE(dib, nullptr);
    header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biWidth, 37);
    EXPECT_EQ(header->biHeight, 29);
    EXPECT_EQ(header->biBitCount, 24);
    GlobalUnlock(dib);
    GlobalFree(dib);
    // Neither decode raised a message; nothing resets the id between the two.
    EXPECT_EQ(gLastMessageId, 0);
}

TEST_F(DecoderEntriesUnit, MemoryBlocksProbesAndFailures) {
    int length = 0;
    HGLOBAL gif = BlockOfFile("partial.gif", &length);
    ASSERT_NE(gif, nullptr);
    // With no place for a DIB the call merely answers whether the block is a GIF, so the result is
    // compared with null and not kept.
    EXPECT_NE(Gif2Bmp(rec, 2, nullptr, gif, length, nullptr, nullptr), nullptr);  // probe
    HGLOBAL first = nullptr;
    ASSERT_NE(Gif2Bmp(rec, 2, nullptr, gif, length, &first, nullptr), nullptr);
    GlobalFree(first);
    // A length shorter than the data: the image ends early and the read is aborted.
    EXPECT_EQ(Gif2Bmp(rec, 2, nullptr, gif, 40, &first, nullptr), nullptr);
    // first still held the handle freed above, so a null here proves that the failing call cleared
    // it.
    EXPECT_EQ(first, nullptr);
    // The position equals the length passed in, not the size of the block: reading stopped at the
    // caller's limit.
    EXPECT_EQ(gAbortPos, 40);
    GlobalFree(gif);

    HGLOBAL jpg = BlockOfFile("grey.jpg", &length);
    EXPECT_EQ(Jpg2Bmp(rec, 2, nullptr, jpg, length, nullptr, 0), 1);  // probe
    HGLOBAL dib = nullptr;
    EXPECT_EQ(Jpg2Bmp(rec, 2, nullptr, jpg, length, &dib, 1), 1);
    GlobalFree(dib);
    EXPECT_EQ(Jpg2Bmp(rec, 2, nullptr, jpg, length - 2, &dib, 1), 0);  // no end-of-image marker
    // As with first above, dib held a freed handle before this call, so the decoder itself must
    // have nulled it.
    EXPECT_EQ(dib, nullptr);
    GlobalFree(jpg);

    struct Case {
        const char* what;
        int mode;
        const char* name;
        int message;
    };
    // A name of blanks alone fails silently, with message 0, whereas a file that cannot be opened
    // and a null block each have their own message. Both decoders must agree on all three.
    const Case cases[] = {{"empty name", 1, "   ", 0},
                          {"missing file", 1, "Z:\\no\\such\\picture.gif", MSG_FILE_OPEN_ERROR},
                          {"no block", 2, nullptr, MSG_BUFFER_LOCK_ERROR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetLastMessage();
        EXPECT_EQ(Gif2Bmp(rec, c.mode, c.name, nullptr, 0, &first, nullptr), nullptr);
        EXPECT_EQ(gLastMessageId, c.message);
        // Without a second reset, the message left by Gif2Bmp would satisfy the check on Jpg2Bmp.
        ResetLastMessage();
        EXPECT_EQ(Jpg2Bmp(rec, c.mode, c.name, nullptr, 0, &dib, 1), 0);
        EXPECT_EQ(gLastMessageId, c.message);
    }
}

}  // namespace
