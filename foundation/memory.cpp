#include "foundation/memory.h"

#include <windows.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "foundation/errors.h"
#include "foundation/instruments.h"

namespace {

// The test seam's record of one family: its fault rules and its counts.  A
// test instrument, kept only while the test instruments are on; any thread's
// allocation may count, so every field is atomic.
struct FamilyState {
    std::atomic<int> failOnCall{0};
    std::atomic<int> failSizeAtLeast{-1};
    std::atomic<int> requests{0};
    std::atomic<int> live{0};
};

FamilyState gFamilies[ALLOC_FAMILY_COUNT];

// The test seam's record of where each live block was asked for: the return
// address in the caller of the allocation routine.  Kept only while a test has
// switched it on; the map and the switch are guarded by gCallersLock.
std::atomic<bool> gTrackCallers{false};
std::mutex gCallersLock;
std::unordered_map<const void*, const void*> gCallers[ALLOC_FAMILY_COUNT];

void NoteCaller(AllocFamily family, const void* block, const void* caller, const void* replaced = nullptr) {
    if (!gTrackCallers.load(std::memory_order_relaxed) || !block) return;
    std::lock_guard<std::mutex> lock(gCallersLock);
    if (replaced) {
        auto found = gCallers[family].find(replaced);
        if (found == gCallers[family].end()) return;  // made before the record was started
        caller = found->second;
        gCallers[family].erase(found);
    }
    gCallers[family][block] = caller;
}

// Blocks given to OurFree that the platform could not map back to a handle:
// they stay allocated.
std::atomic<int> gFreesWithoutHandle{0};

void ForgetCaller(AllocFamily family, const void* block) {
    if (!gTrackCallers.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> lock(gCallersLock);
    gCallers[family].erase(block);
}

// Counts the request and says whether the test seam wants it to fail.
bool InjectedFailure(AllocFamily family, int size) {
    if (!TestInstrumentsOn()) return false;
    FamilyState& f = gFamilies[family];
    const int request = f.requests.fetch_add(1, std::memory_order_relaxed) + 1;
    const int failOnCall = f.failOnCall.load(std::memory_order_relaxed);
    if (failOnCall > 0 && request == failOnCall) return true;
    const int failSize = f.failSizeAtLeast.load(std::memory_order_relaxed);
    return failSize >= 0 && size >= failSize;
}

void CountLive(AllocFamily family, int change) {
    if (TestInstrumentsOn()) gFamilies[family].live.fetch_add(change, std::memory_order_relaxed);
}

// Every block carries one byte more than asked for; the sum is done wide so
// that a size near the top of the range cannot wrap.
SIZE_T BlockBytes(int size) { return static_cast<SIZE_T>(size) + 1; }

void* Fail(const char* routine) {
    ReportError(nullptr, MSG_OUT_OF_MEMORY, routine);
    return nullptr;
}

void* HeapAllocFor(AllocFamily family, int size, const char* routine, const void* caller) {
    if (size < 0 || InjectedFailure(family, size)) return Fail(routine);
    void* block = HeapAlloc(GetProcessHeap(), 0, BlockBytes(size));
    if (!block) return Fail(routine);
    CountLive(family, 1);
    NoteCaller(family, block, caller);
    return block;
}

void* HeapReAllocFor(AllocFamily family, void* block, int size, const char* routine, const void* caller) {
    if (!block) return HeapAllocFor(family, size, routine, caller);
    if (size < 0 || InjectedFailure(family, size)) return Fail(routine);
    void* moved = HeapReAlloc(GetProcessHeap(), 0, block, BlockBytes(size));
    if (!moved) return Fail(routine);
    if (moved != block) NoteCaller(family, moved, caller, block);
    return moved;
}

int HeapFreeFor(AllocFamily family, void* block) {
    if (block) {
        ForgetCaller(family, block);
        HeapFree(GetProcessHeap(), 0, block);
        CountLive(family, -1);
    }
    return 1;
}

// A new locked movable block, or null without a report.
void* LockedGlobal(int size) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, BlockBytes(size));
    if (!handle) return nullptr;
    void* block = GlobalLock(handle);
    if (!block) GlobalFree(handle);
    return block;
}

void ReleaseGlobal(HGLOBAL handle) {
    GlobalUnlock(handle);
    GlobalFree(handle);
}

}  // namespace

void* OurAlloc(int size) {
    if (size < 0 || InjectedFailure(ALLOC_OUR, size)) return Fail("OurAlloc");
    void* block = LockedGlobal(size);
    if (!block) return Fail("OurAlloc");
    CountLive(ALLOC_OUR, 1);
    NoteCaller(ALLOC_OUR, block, __builtin_return_address(0));
    return block;
}

void* OurRealloc(void* block, int newSize) {
    if (!block) return OurAlloc(newSize);
    HGLOBAL handle = GlobalHandle(block);
    if (!handle || newSize < 0 || InjectedFailure(ALLOC_OUR, newSize)) return Fail("OurRealloc");
    // A new block is filled before the old one goes, so a failure leaves the
    // caller's pointer locked and valid.
    void* moved = LockedGlobal(newSize);
    if (!moved) return Fail("OurRealloc");
    SIZE_T keep = GlobalSize(handle);
    if (keep > BlockBytes(newSize)) keep = BlockBytes(newSize);
    memcpy(moved, block, keep);
    ReleaseGlobal(handle);
    NoteCaller(ALLOC_OUR, moved, __builtin_return_address(0), block);
    return moved;
}

void OurFree(void* block) {
    if (!block) return;
    HGLOBAL handle = GlobalHandle(block);
    if (!handle) {
        if (TestInstrumentsOn()) gFreesWithoutHandle.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ForgetCaller(ALLOC_OUR, block);
    ReleaseGlobal(handle);
    CountLive(ALLOC_OUR, -1);
}

void* sAlloc(int size) { return HeapAllocFor(ALLOC_S, size, "sAlloc", __builtin_return_address(0)); }
void* sReAlloc(void* block, int newSize) {
    return HeapReAllocFor(ALLOC_S, block, newSize, "sReAlloc", __builtin_return_address(0));
}
int sFree(void* block) { return HeapFreeFor(ALLOC_S, block); }

void* MemAlloc(int size) { return HeapAllocFor(ALLOC_MEM, size, "MemAlloc", __builtin_return_address(0)); }
void* MemReAlloc(void* block, int newSize) {
    return HeapReAllocFor(ALLOC_MEM, block, newSize, "MemReAlloc", __builtin_return_address(0));
}
int MemFree(void* block) { return HeapFreeFor(ALLOC_MEM, block); }

void MoveBytes(const void* source, void* destination, int count) {
    if (count > 0 && source && destination) memmove(destination, source, static_cast<size_t>(count));
}

void MoveWords(const void* source, void* destination, int byteCount) { MoveBytes(source, destination, byteCount); }

void FillBytes(void* destination, int value, int count) {
    if (count > 0 && destination) memset(destination, value, static_cast<size_t>(count));
}

int GrowTableArray(int recordSize, void** table, int* capacity, int newCapacity, int limit) {
    if (!table || !capacity || recordSize <= 0) return 0;
    int present = *capacity;
    int wanted = newCapacity;
    if (wanted < 0) {
        wanted = present + present / 3;
        if (limit >= 0 && wanted > limit) wanted = limit;
    }
    // Only growth: the old records are copied whole into the new block.
    if (wanted <= present) return 0;
    int64_t bytes = static_cast<int64_t>(recordSize) * (static_cast<int64_t>(wanted) + 1);
    if (bytes > INT_MAX - 1) {
        Fail("OurAlloc");
        return 0;
    }
    void* grown = OurAlloc(static_cast<int>(bytes));
    if (!grown) return 0;
    if (*table && present >= 0) MoveBytes(*table, grown, recordSize * (present + 1));
    OurFree(*table);
    *table = grown;
    *capacity = wanted;
    return 1;
}

void SetAllocFault(AllocFamily family, int failOnCall, int failSizeAtLeast) {
    if (family < 0 || family >= ALLOC_FAMILY_COUNT) return;
    gFamilies[family].failOnCall = failOnCall;
    gFamilies[family].failSizeAtLeast = failSizeAtLeast;
    gFamilies[family].requests = 0;
}

void ClearAllocFaults() {
    for (int f = 0; f < ALLOC_FAMILY_COUNT; ++f) SetAllocFault(static_cast<AllocFamily>(f), 0, -1);
}

int AllocLiveBlocks(AllocFamily family) {
    return family >= 0 && family < ALLOC_FAMILY_COUNT ? gFamilies[family].live.load() : 0;
}

int AllocRequestCount(AllocFamily family) {
    return family >= 0 && family < ALLOC_FAMILY_COUNT ? gFamilies[family].requests.load() : 0;
}

void TrackAllocCallers(bool on) {
    std::lock_guard<std::mutex> lock(gCallersLock);
    for (auto& callers : gCallers) callers.clear();
    gTrackCallers = on;
}

std::vector<const void*> LiveAllocCallers(AllocFamily family) {
    std::vector<const void*> callers;
    if (family < 0 || family >= ALLOC_FAMILY_COUNT) return callers;
    std::lock_guard<std::mutex> lock(gCallersLock);
    for (const auto& [block, caller] : gCallers[family]) callers.push_back(caller);
    return callers;
}

int OurFreesWithoutHandle() { return gFreesWithoutHandle.load(); }
