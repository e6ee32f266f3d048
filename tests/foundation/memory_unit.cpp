/*
 * Runs the same checks over three allocation families, OurAlloc, sAlloc and MemAlloc, through a
 * table of function pointers, then tests the move, fill and table-growing helpers. Faults are
 * injected with SetAllocFault, by request number or by size, and failures are read back from the
 * last stored message. Live-block counts are compared with a baseline taken inside the test, so
 * blocks held elsewhere do not matter. The fixture stores messages instead of showing them and
 * clears faults before and after each test, since both settings are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/foundation.h"
#include "tests/harness/msgbox_hook.h"

namespace {

class MemoryTest : public testing::Test {
protected:
    void SetUp() override {
        savedFlags_ = gDefaultFlags;
        gDefaultFlags |= FLAG_STORE_MESSAGES;
        ResetLastMessage();
        ClearAllocFaults();
    }
    void TearDown() override {
        ClearAllocFaults();
        gDefaultFlags = savedFlags_;
        ResetLastMessage();
    }
    // For an out-of-memory message the extra text is the name of the routine that failed. The
    // buffer starts zeroed, so an empty string comes back if nothing is written to it.
    static std::string LastRoutine() {
        char extra[128] = {};
        VyrGetLastMessage(nullptr, extra);
        return extra;
    }
    uint32_t savedFlags_ = 0;
};

// One row per family, so that a loop can allocate, resize and free without knowing which family it
// has. The names are what the routines report when they fail.
struct Family {
    AllocFamily family;
    void* (*alloc)(int);
    void* (*realloc)(void*, int);
    void (*release)(void*);
    const char* allocName;
    const char* reallocName;
};

// sFree and MemFree return a value, so they cannot stand directly in a table of functions
// returning void.
void ReleaseS(void* p) { sFree(p); }
void ReleaseMem(void* p) { MemFree(p); }

const Family kFamilies[] = {
    {ALLOC_OUR, OurAlloc, OurRealloc, OurFree, "OurAlloc", "OurRealloc"},
    {ALLOC_S, sAlloc, sReAlloc, ReleaseS, "sAlloc", "sReAlloc"},
    {ALLOC_MEM, MemAlloc, MemReAlloc, ReleaseMem, "MemAlloc", "MemReAlloc"},
};

// Blocks of the first family are global memory and are measured through their handle; the other
// two families are measured on the process heap.
size_t BlockSize(AllocFamily family, void* p) {
    if (family == ALLOC_OUR) return GlobalSize(GlobalHandle(p));
    return HeapSize(GetProcessHeap(), 0, p);
}

TEST_F(MemoryTest, EveryBlockHoldsOneByteMore) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.allocName);
        int live = AllocLiveBlocks(f.family);
        for (int size : {0, 1, 7, 4096}) {
            auto* p = static_cast<char*>(f.alloc(size));
            ASSERT_NE(p, nullptr) << size;
            EXPECT_EQ(AllocLiveBlocks(f.family), live + 1);
            // The system may round a block up, so the size is a lower bound: a request for 0 must
            // still give at least 1 byte.
            EXPECT_GE(BlockSize(f.family, p), size_t(size) + 1);
            memset(p, 'x', size_t(size) + 1);  // a string of length size and its terminator fit
            f.release(p);
            EXPECT_EQ(AllocLiveBlocks(f.family), live);
        }
    }
    EXPECT_EQ(gLastMessageId, 0);
}

TEST_F(MemoryTest, OurBlocksStayLockedMovableMemory) {
    void* p = OurAlloc(10);
    ASSERT_NE(p, nullptr);
    HGLOBAL h = GlobalHandle(p);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(static_cast<void*>(h), p) << "a movable block has a handle of its own";
    EXPECT_GE(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    OurFree(p);
}

TEST_F(MemoryTest, NullIsIgnoredByEveryFree) {
    int live[3] = {AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM)};
    OurFree(nullptr);
    EXPECT_EQ(sFree(nullptr), 1);
    EXPECT_EQ(MemFree(nullptr), 1);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), live[0]);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_S), live[1]);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_MEM), live[2]);
}

TEST_F(MemoryTest, ResizeKeepsContentsAndANullBlockAllocates) {
    for (const auto& f : kFamilies) {
        SCOPED_TRACE(f.reallocName);
        int live = AllocLiveBlocks(f.family);
        auto* p = static_cast<char*>(f.alloc(4));
        memcpy(p, "abcd", 5);
        p = static_cast<char*>(f.realloc(p, 5000));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, "abcd");
        // Index 5000 is the extra byte behind a request for 5000, so this write is within the
        // block.
        p[5000] = 'z';
        p = static_cast<char*>(f.realloc(p, 2));
        ASSERT_NE(p, nullptr);
        // Shrinking to 2 guarantees just the first two bytes and no terminator, hence the explicit
        // length.
        EXPECT_EQ(std::string(p, 2), "ab");
        f.release(p);
        void* fresh = f.realloc(nullptr, 3);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(AllocLiveBlocks(f.family), live + 1);
        f.release(fresh);
        EXPECT_EQ(AllocLiveBlocks(f.family), live);
    }
}

TEST_F(MemoryTest, FailuresReport108WithTheRoutineName) {
    for (const auto& f : kFamilies) {
        ResetLastMessage();
        SetAllocFault(f.family, 1, -1);
        EXPECT_EQ(f.alloc(8), nullptr);
        EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
        EXPECT_EQ(LastRoutine(), f.allocName);

        ClearAllocFaults();
        auto* p = static_cast<char*>(f.alloc(8));
        ASSERT_NE(p, nullptr);
        memcpy(p, "kept", 5);
        // The fault is set again after the block exists, so that the resize is request number 1.
        // Set any earlier, it would hit the allocation.
        SetAllocFault(f.family, 1, -1);
        ResetLastMessage();
        // A failed resize leaves the block as it was: same pointer, same bytes, still usable.
        EXPECT_EQ(f.realloc(p, 64), nullptr);
        EXPECT_EQ(LastRoutine(), f.reallocName);
        EXPECT_STREQ(p, "kept");
        if (f.family == ALLOC_OUR) {
            // The pointer to a movable block holds good while the block is locked, so a failed
            // resize has to leave the lock in place.
            EXPECT_GE(GlobalFlags(GlobalHandle(p)) & GMEM_LOCKCOUNT, 1u);
        }
        ClearAllocFaults();
        p = static_cast<char*>(f.realloc(p, 64));
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, "kept");
        f.release(p);
    }
}

TEST_F(MemoryTest, FailuresFollowTheProcessDefaultsNotARecord) {
    gDefaultFlags &= ~FLAG_STORE_MESSAGES;
    BoxRecorder boxes;
    // A size threshold of 0 makes the one-byte request fail. With message storing off, the failure
    // appears as a box captioned with the routine's name.
    SetAllocFault(ALLOC_MEM, 0, 0);
    EXPECT_EQ(MemAlloc(1), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "MemAlloc");
    EXPECT_EQ(boxes.boxes()[0].text, "Ran Out of Memory");
}

TEST_F(MemoryTest, FaultSeamCountsRequestsAndSizesPerFamily) {
    SetAllocFault(ALLOC_S, 3, -1);
    void* a = sAlloc(1);
    void* b = sAlloc(1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(sAlloc(1), nullptr) << "the third request fails";
    void* c = sAlloc(1);
    EXPECT_NE(c, nullptr) << "only the third";
    // The refused request is counted too: three successes and one failure make 4.
    EXPECT_EQ(AllocRequestCount(ALLOC_S), 4);
    void* m = MemAlloc(1);
    EXPECT_NE(m, nullptr) << "other families are not affected";
    sFree(a);
    sFree(b);
    sFree(c);
    MemFree(m);

    SetAllocFault(ALLOC_OUR, 0, 100);
    void* small = OurAlloc(99);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(OurAlloc(100), nullptr);
    // The size rule covers resizes as well: 150 is not below the threshold of 100. The old block
    // survives and still has to be freed.
    EXPECT_EQ(OurRealloc(small, 150), nullptr);
    OurFree(small);
    EXPECT_EQ(OurAlloc(-1), nullptr) << "a negative size is refused";
}

TEST_F(MemoryTest, MoveBytesTakesTheSourceFirstAndHandlesOverlap) {
    char up[] = "abcdefgh";
    // The source comes first, the reverse of memmove. Five bytes "abcde" land at offset 2, giving
    // "ab" + "abcde" + "h"; a plain forward copy would overwrite 'c' before reading it.
    MoveBytes(up, up + 2, 5);
    EXPECT_STREQ(up, "ababcdeh");
    char down[] = "abcdefgh";
    MoveBytes(down + 2, down, 5);
    EXPECT_STREQ(down, "cdefgfgh");
    uint16_t ids[] = {1, 2, 3, 4, 5};
    MoveWords(ids, ids + 1, 3 * 2);  // a byte count
    EXPECT_EQ(std::vector<uint16_t>(ids, ids + 5), (std::vector<uint16_t>{1, 1, 2, 3, 5}));
    char fill[] = "xxxxx";
    FillBytes(fill + 1, '-', 3);
    EXPECT_STREQ(fill, "x---x");
    MoveBytes(up, down, 0);
    // A negative count writes nothing, just as a zero count does.
    FillBytes(fill, 0, -4);
    EXPECT_STREQ(fill, "x---x");
}

TEST_F(MemoryTest, GrowTableArrayOnlyGrows) {
    // A newCapacity of -1 asks for growth by a third, and a limit of -1 means no limit. For
    // example 30 grows by 10 to 40 and is cut to 35, while 90 would reach 120 and is cut to 100. A
    // result of 0 means nothing changed.
    struct Case {
        int capacity, newCapacity, limit;
        int result, capacityAfter;
    } cases[] = {
        {3, -1, -1, 1, 4},      // by a third
        {2, -1, -1, 0, 2},      // a third of 2 adds nothing
        {90, -1, 100, 1, 100},  // cut to the limit
        {100, -1, 100, 0, 100},
        {30, -1, 35, 1, 35},
        {10, 20, 5, 1, 20},  // an explicit capacity ignores the limit
        {10, 10, -1, 0, 10},
        {10, 4, -1, 0, 10},     // smaller: refused, nothing copied into a smaller block
        {120, -1, 100, 0, 120},  // a limit below the present capacity
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.newCapacity << " " << c.limit);
        int capacity = c.capacity;
        // Tables carry one spare record beyond their capacity, so the block holds capacity + 1
        // entries and the loops run up to and including that index.
        auto* table = static_cast<int*>(OurAlloc((capacity + 1) * 4));
        for (int i = 0; i <= capacity; ++i) table[i] = 1000 + i;
        void* before = table;
        int live = AllocLiveBlocks(ALLOC_OUR);
        void* t = table;
        EXPECT_EQ(GrowTableArray(4, &t, &capacity, c.newCapacity, c.limit), c.result);
        EXPECT_EQ(capacity, c.capacityAfter);
        EXPECT_EQ(AllocLiveBlocks(ALLOC_OUR), live) << "the old block is freed";
        if (!c.result) {
            EXPECT_EQ(t, before);
        }
        table = static_cast<int*>(t);
        for (int i = 0; i <= c.capacity; ++i) ASSERT_EQ(table[i], 1000 + i) << i;
        if (c.result) table[capacity] = 7;  // the spare record exists
        OurFree(t);
    }
}

TEST_F(MemoryTest, GrowTableArrayWithoutMemoryLeavesTheTable) {
    int capacity = 30;
    void* table = OurAlloc(31 * 8);
    void* before = table;
    SetAllocFault(ALLOC_OUR, 1, -1);
    EXPECT_EQ(GrowTableArray(8, &table, &capacity, -1, -1), 0);
    EXPECT_EQ(table, before);
    EXPECT_EQ(capacity, 30);
    // The name shows that growing requests a new block with OurAlloc rather than resizing the old
    // one, which is why the table is untouched on failure.
    EXPECT_EQ(LastRoutine(), "OurAlloc");
    ClearAllocFaults();
    OurFree(table);
}

}  // namespace
