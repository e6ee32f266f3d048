#include "objects/picture_memory.h"

#include <atomic>

#include "foundation/instruments.h"

namespace {
// Test instruments: atomics, so that controls on several threads may count.
std::atomic<int> gPictRequests{0};
std::atomic<int> gPictFailOn{0};
}  // namespace

HGLOBAL PictGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (TestInstrumentsOn()) {
        const int n = ++gPictRequests;
        if (gPictFailOn.load() > 0 && n == gPictFailOn.load()) return nullptr;
    }
    return GlobalAlloc(flags, bytes);
}

void SetPictAllocFault(int failOnCall) {
    gPictRequests = 0;
    gPictFailOn = failOnCall;
}

int PictAllocRequests() { return gPictRequests.load(); }
