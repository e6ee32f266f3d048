#pragma once

// The counts the fuzz drivers compare around each input: the blocks of each
// family and the window-system objects the process holds.

#include "foundation/ledger.h"
#include "foundation/memory.h"

namespace fuzz {

// The blocks of each family and the window-system objects the process holds.
struct Counts {
    int our, sBlocks, mem;
    HandleCounts handles;
    bool operator==(const Counts& o) const {
        return our == o.our && sBlocks == o.sBlocks && mem == o.mem && handles.gdi == o.handles.gdi &&
               handles.user == o.handles.user;
    }
};
inline Counts CountsNow() {
    return {AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM), LiveHandles()};
}

// No single block of a read may be larger than capBytes, so a count from a
// file cannot ask for all memory.
inline void CapBlocks(int capBytes) {
    for (AllocFamily f : {ALLOC_OUR, ALLOC_S, ALLOC_MEM}) SetAllocFault(f, 0, capBytes);
}

}  // namespace fuzz
