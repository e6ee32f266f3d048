#pragma once

#include <new>
#include <vector>

// Memory services: three allocation families, the byte movers and table
// growth.  Every request is served with one byte more than asked for, and a
// failure reports message 108 with the routine's own name (following the
// process-wide default flags: no record is passed) before returning null.
// A block is freed by the family that made it.
//
// This header stays free of the platform so that code which only transforms
// data can include it.

// Locked movable global memory: the instance record, tables, work buffers.
void* OurAlloc(int size);
// Resizes to newSize + 1 bytes (the block may move).  On failure the old block
// stays allocated and locked at the same pointer, so the caller's copy is valid.
void* OurRealloc(void* block, int newSize);
// Null, or a pointer whose block cannot be found, is ignored.
void OurFree(void* block);

// Heap: line text and the per-character arrays of lines.
void* sAlloc(int size);
void* sReAlloc(void* block, int newSize);  // null block allowed; on failure the old block stays valid
int sFree(void* block);                    // 1

// Heap: line records, line information records, tag strings, small strings.
void* MemAlloc(int size);
void* MemReAlloc(void* block, int newSize);
int MemFree(void* block);  // 1

// Copies count bytes; the areas may overlap.  The source comes first.
void MoveBytes(const void* source, void* destination, int count);
// The same copy for arrays of 16-bit ids; the count is in bytes.
void MoveWords(const void* source, void* destination, int byteCount);
void FillBytes(void* destination, int value, int count);

// Replaces *table (capacity + 1 records) by a larger block.  A negative
// newCapacity grows by a third, cut to limit when limit >= 0; an explicit one
// is taken as given.  0 when the table cannot grow: a resulting capacity that
// is not above the present one, or no memory.  Records above the old
// capacity + 1 are not initialised.
int GrowTableArray(int recordSize, void** table, int* capacity, int newCapacity, int limit);

// Test seam: fault injection and live-block counts per family, kept only while
// the test instruments are on (foundation/instruments.h).  Wine does not fail
// small requests by itself.
enum AllocFamily { ALLOC_OUR, ALLOC_S, ALLOC_MEM, ALLOC_FAMILY_COUNT };

// From now on, the failOnCall-th request (allocation or resize; 1 = the next)
// of the family fails, and so does every request of failSizeAtLeast bytes or
// more.  0 and -1 switch the two rules off; the call count restarts at 0.
void SetAllocFault(AllocFamily family, int failOnCall, int failSizeAtLeast);
void ClearAllocFaults();
int AllocLiveBlocks(AllocFamily family);    // blocks allocated and not yet freed
int AllocRequestCount(AllocFamily family);  // requests since the last SetAllocFault or ClearAllocFaults

// While on, every block allocated from then on remembers the code address its
// allocation was asked from (the return address in the caller), so that a
// test that finds blocks left over can name the places that made them.
// Switching it either way forgets what was recorded.
void TrackAllocCallers(bool on);
std::vector<const void*> LiveAllocCallers(AllocFamily family);
// Blocks OurFree was given that the platform could not map to their handle
// (they stay allocated), counted while the test instruments are on.
int OurFreesWithoutHandle();

// Arrays a control keeps between calls (fresh blocks of their size on every
// call cost more than the work): the kept ones, made at the first call, or
// the caller's own for this call when they cannot be had.
template <class Scratch>
Scratch& KeptScratch(Scratch*& kept, Scratch& local) {
    if (!kept) kept = new (std::nothrow) Scratch;
    return kept ? *kept : local;
}
