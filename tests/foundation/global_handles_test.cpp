/*
 * Tests the exported calls that move bytes between a caller's buffer and a global memory handle,
 * whole or in chunks. Writing creates the handle on the chunk at offset 0 and returns the same one
 * for later chunks; reading frees it once the end of the stated total is reached. Copies are
 * limited by the total and by the real size of the block, and refused calls must write nothing.
 * Helpers build and read blocks directly through the Windows API, so each direction is checked
 * without relying on the other.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/harness/api.h"
#include "tests/harness/msgbox_hook.h"

namespace {

// Takes the length from the block and not from a terminator, so zero bytes inside the data
// survive. The handle stays with the caller.
std::string BlockText(HGLOBAL h) {
    SIZE_T size = GlobalSize(h);
    auto* p = static_cast<const char*>(GlobalLock(h));
    std::string s(p, p + size);
    GlobalUnlock(h);
    return s;
}

// The caller owns the block until a HandleToStr call consumes it or the test frees it.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// A destination filled with guard bytes, so that writes past the copy show.
struct Guarded {
    char bytes[32];
    Guarded() { memset(bytes, 0xCC, sizeof bytes); }
    std::string upTo(size_t n) const { return std::string(bytes, n); }
    bool untouchedFrom(size_t n) const {
        for (size_t i = n; i < sizeof bytes; ++i)
            if (static_cast<unsigned char>(bytes[i]) != 0xCC) return false;
        return true;
    }
};

TEST(GlobalHandles, StrToHandleMakesAMovableBlockOfExactlyTheSize) {
    BoxRecorder boxes;
    // Three letters, a zero byte and three letters make 7 bytes; a copy that stopped at the zero
    // would lose "def".
    HGLOBAL h = VYR(StrToHandle)("abc\0def", 7);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 7u) << "no extra byte across the interface";
    EXPECT_EQ(BlockText(h), std::string("abc\0def", 7));
    void* p = GlobalLock(h);
    // For fixed memory the handle and the pointer are the same value, so a difference shows the
    // block is movable.
    EXPECT_NE(p, static_cast<void*>(h)) << "movable, not fixed";
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);

    HGLOBAL empty = VYR(StrToHandle)("", 0);
    EXPECT_NE(empty, nullptr);
    GlobalFree(empty);
    // A negative length and a null source are refused quietly with a null handle, while a length
    // of zero above still gives a handle.
    EXPECT_EQ(VYR(StrToHandle)("abc", -1), nullptr);
    EXPECT_EQ(VYR(StrToHandle)(nullptr, 3), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(GlobalHandles, NoMemoryShowsTheBoxWithoutCaption) {
    BoxRecorder boxes;
    char buffer[4] = "abc";
    // The buffer has only 4 bytes, so the huge allocation has to fail before anything is copied.
    EXPECT_EQ(VYR(StrToHandle)(buffer, 0x7FFFFFFF), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "Ran Out of Memory");
    EXPECT_EQ(boxes.boxes()[0].caption, "Error");
    EXPECT_EQ(boxes.boxes()[0].owner, nullptr);
    EXPECT_EQ(boxes.boxes()[0].buttons.size(), 1u);
    // The chunk is only 3 bytes long, but the first chunk allocates the whole total and so fails
    // in the same way, adding a second box.
    EXPECT_EQ(VYR(StrToHandleInChunks)(buffer, 0x7FFFFFFF, nullptr, 0, 3), nullptr);
    EXPECT_EQ(boxes.boxes().size(), 2u);
}

TEST(GlobalHandles, WritingInChunks) {
    BoxRecorder boxes;
    HGLOBAL ignored = GlobalAlloc(GMEM_MOVEABLE, 4);
    HGLOBAL h = VYR(StrToHandleInChunks)("abcd", 10, ignored, 0, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h, ignored) << "the first chunk makes a new handle";
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(VYR(StrToHandleInChunks)("efgh", 10, h, 4, 4), h);
    // 8 + 4 would end at 12, past the total of 10, so only "ij" is copied.
    EXPECT_EQ(VYR(StrToHandleInChunks)("ijkl", 10, h, 8, 4), h) << "cut to the total";
    EXPECT_EQ(BlockText(h), "abcdefghij");

    struct Refused {
        long total, offset, length;
    } refused[] = {
        {10, 10, 2},  // at the end
        {10, 12, 2},
        {10, -1, 2},  // before the block
        {10, 2, -1},
        {10, 2, 0},
        {40, 10, 4},  // the block is smaller than the total claims
    };
    for (const auto& r : refused) {
        EXPECT_EQ(VYR(StrToHandleInChunks)("ZZZZ", r.total, h, r.offset, r.length), nullptr)
            << r.total << " " << r.offset << " " << r.length;
    }
    EXPECT_EQ(BlockText(h), "abcdefghij") << "nothing written";
    // The total of 40 would allow all four bytes, but the block has 10 and only 2 are left after
    // offset 8.
    EXPECT_EQ(VYR(StrToHandleInChunks)("WXYZ", 40, h, 8, 4), h);
    EXPECT_EQ(BlockText(h), "abcdefghWX") << "cut to the block";
    EXPECT_EQ(VYR(StrToHandleInChunks)("abc", 0, nullptr, 0, 3), nullptr) << "nothing to write, nothing made";
    // Without a handle only offset 0 can start a block; a later offset has nothing to write into.
    EXPECT_EQ(VYR(StrToHandleInChunks)("abc", 10, nullptr, 3, 3), nullptr);
    EXPECT_TRUE(boxes.boxes().empty());
    GlobalFree(h);
    GlobalFree(ignored);
}

TEST(GlobalHandles, HandleToStrCopiesWhatTheBlockHoldsAndFreesIt) {
    struct Case {
        long size;
        std::string block;
        // The expected count is the smaller of the size asked for and the block's size, so 9 from
        // "hello" gives 5.
        size_t copied;
    } cases[] = {
        {5, "hello", 5},
        {3, "hello", 3},
        {9, "hello", 5},  // no reading past the block
        {0, "hello", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        HGLOBAL h = BlockOf(c.block);
        Guarded out;
        EXPECT_EQ(VYR(HandleToStr)(out.bytes, c.size, h), 1);
        // GlobalSize returns 0 for a handle that is no longer valid, which is how these tests see
        // that it was freed.
        EXPECT_EQ(GlobalSize(h), 0u) << "the handle is consumed";
        EXPECT_EQ(out.upTo(c.copied), c.block.substr(0, c.copied));
        EXPECT_TRUE(out.untouchedFrom(c.copied)) << "no terminator, nothing else written";
    }
}

TEST(GlobalHandles, ReadingInChunksFreesOnTheLastOne) {
    HGLOBAL h = BlockOf("0123456789");
    Guarded a, b, c;
    EXPECT_EQ(VYR(HandleToStrInChunks)(a.bytes, 10, h, 0, 4), 1);
    EXPECT_EQ(a.upTo(4), "0123");
    EXPECT_TRUE(a.untouchedFrom(4));
    EXPECT_EQ(GlobalSize(h), 10u) << "kept until the end is reached";

    Guarded refused;
    // An offset at the end, a negative offset and a zero length each return 0 and neither write
    // nor free, so the reading can go on with the same handle.
    EXPECT_EQ(VYR(HandleToStrInChunks)(refused.bytes, 10, h, 10, 4), 0);
    EXPECT_EQ(VYR(HandleToStrInChunks)(refused.bytes, 10, h, -2, 4), 0);
    EXPECT_EQ(VYR(HandleToStrInChunks)(refused.bytes, 10, h, 4, 0), 0);
    EXPECT_TRUE(refused.untouchedFrom(0));
    EXPECT_EQ(GlobalSize(h), 10u);

    EXPECT_EQ(VYR(HandleToStrInChunks)(b.bytes, 10, h, 4, 4), 1);
    EXPECT_EQ(b.upTo(4), "4567");
    // 8 + 4 passes the total of 10: two bytes are copied and the handle is freed.
    EXPECT_EQ(VYR(HandleToStrInChunks)(c.bytes, 10, h, 8, 4), 1);
    EXPECT_EQ(c.upTo(2), "89");
    EXPECT_TRUE(c.untouchedFrom(2));
    EXPECT_EQ(GlobalSize(h), 0u) << "the last chunk releases the handle";

    // A block smaller than the total it is read with.
    HGLOBAL small = BlockOf("abcdef");
    Guarded d;
    // Two bytes remain in the block after offset 4. The end of this chunk, 8, is still short of
    // the stated total of 10, so the handle is kept and the test has to free it.
    EXPECT_EQ(VYR(HandleToStrInChunks)(d.bytes, 10, small, 4, 4), 1);
    EXPECT_EQ(d.upTo(2), "ef");
    EXPECT_TRUE(d.untouchedFrom(2));
    EXPECT_EQ(VYR(HandleToStrInChunks)(d.bytes, 10, small, 6, 4), 0);
    GlobalFree(small);
}

TEST(GlobalHandles, RoundTripThroughChunks) {
    std::string text(1000, '\0');
    // Stepping by 7 runs through all 256 byte values, zero included, so nothing in the chain may
    // treat the data as text.
    for (size_t i = 0; i < text.size(); ++i) text[i] = char(i * 7);
    HGLOBAL h = nullptr;
    // The null handle is replaced on the first pass. The last chunk starts at 960 and is cut from
    // 64 bytes to 40.
    for (long offset = 0; offset < 1000; offset += 64)
        h = VYR(StrToHandleInChunks)(text.data() + offset, 1000, h, offset, 64);
    ASSERT_NE(h, nullptr);
    std::string back(1000, 'x');
    // Chunks of another size than in writing: the one at 900 copies the last 100 bytes and frees
    // the handle.
    for (long offset = 0; offset < 1000; offset += 300)
        ASSERT_EQ(VYR(HandleToStrInChunks)(&back[offset], 1000, h, offset, 300), 1);
    EXPECT_EQ(back, text);
    EXPECT_EQ(GlobalSize(h), 0u);
}

}  // namespace
