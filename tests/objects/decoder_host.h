#pragma once

// A decoder host for tests and the fuzz driver: memory blocks in, counted
// allocations (live and peak bytes), messages recorded instead of shown.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "objects/decoders/decoder_core.h"

class CountingDecoderHost final : public DecoderHost {
    static constexpr int kGuardBytes = 16;
    static constexpr uint8_t kGuard = 0xA5;

public:
    int Read(uint8_t*, int) override { return 0; }
    bool Seek(int64_t) override { return false; }
    void* Alloc(size_t bytes) override {
        if (failAt >= 0 && allocCalls++ == failAt) return nullptr;
        auto* p = static_cast<size_t*>(malloc(bytes + sizeof(size_t) * 2 + kGuardBytes));
        if (!p) return nullptr;
        p[0] = bytes;
        memset(reinterpret_cast<uint8_t*>(p + 2) + bytes, kGuard, kGuardBytes);
        liveBytes += int64_t(bytes);
        ++liveBlocks;
        if (liveBytes > peakBytes) peakBytes = liveBytes;
        return p + 2;
    }
    void Free(void* block) override {
        if (!block) return;
        size_t* p = static_cast<size_t*>(block) - 2;
        // A write just past a block shows in its guard bytes.
        const uint8_t* tail = static_cast<uint8_t*>(block) + p[0];
        for (int i = 0; i < kGuardBytes; ++i)
            if (tail[i] != kGuard) {
                ++overruns;
                break;
            }
        liveBytes -= int64_t(p[0]);
        --liveBlocks;
        free(p);
    }
    void Report(int number, const char* routine) override { reports.push_back({number, routine}); }
    void GifAborted(long bytePos) override { abortedAt.push_back(bytePos); }
    uint32_t BackgroundColour() override { return background; }

    struct Message {
        int number;
        std::string routine;
    };
    std::vector<Message> reports;
    std::vector<long> abortedAt;
    uint32_t background = 0x00C0FFEE;
    int64_t liveBytes = 0, peakBytes = 0;
    int liveBlocks = 0;
    int overruns = 0;  // blocks freed with their guard bytes changed
    int failAt = -1, allocCalls = 0;  // the failAt-th allocation (from 0) fails
};

// A byte source over a memory block.
inline void MemorySource(ByteSource& source, DecoderHost& host, const std::vector<uint8_t>& bytes) {
    source.host = &host;
    source.memData = bytes.data();
    source.memSize = int64_t(bytes.size());
}
