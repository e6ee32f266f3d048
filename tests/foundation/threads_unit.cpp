// Controls on several threads at once with the test instruments on: besides
// each thread's document, every count of the process is back where it
// started once the last control is closed.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/ledger.h"
#include "foundation/memory.h"
#include "print/print.h"

#define VYR(name) name
#include "tests/foundation/thread_workload.h"

namespace {

struct ProcessCounts {
    HandleCounts handles;
    int our, s, mem;
    bool operator==(const ProcessCounts& o) const {
        return handles.gdi == o.handles.gdi && handles.user == o.handles.user && our == o.our && s == o.s &&
               mem == o.mem;
    }
};

ProcessCounts Counts() {
    return {LiveHandles(), AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM)};
}

// Where the blocks still live were asked for, as code addresses of the test
// program (addr2line -f -e vyr_unit_tests.exe ADDRESS names them).
std::string LeftOverCallers() {
    std::string out;
    const char* names[] = {"our", "s", "mem"};
    for (int f = 0; f < ALLOC_FAMILY_COUNT; ++f)
        for (const void* caller : LiveAllocCallers(AllocFamily(f))) {
            char line[64];
            snprintf(line, sizeof line, "\n  %s block from %p", names[f], caller);
            out += line;
        }
    if (const int lost = OurFreesWithoutHandle()) out += "\n  " + std::to_string(lost) + " frees found no handle";
    // A failure reported on a thread (stored, not shown) may explain a block.
    char text[300] = "", routine[300] = "";
    if (const int last = VyrGetLastMessage(text, routine); last != MSG_NONE)
        out += "\n  last message " + std::to_string(last) + " from " + routine + ": " + text;
    return out;
}

std::ostream& operator<<(std::ostream& out, const ProcessCounts& c) {
    return out << "gdi " << c.handles.gdi << ", user " << c.handles.user << ", blocks " << c.our << "/" << c.s << "/"
               << c.mem;
}

class ThreadsIsolated : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TestInstrumentsOn());
        gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP;
        ASSERT_EQ(gInstanceCount, 0) << "the process starts without controls";
        {
            // What a process keeps once it has had a control (the accelerator
            // table) is there before the count is taken.
            threads::ThreadControl first(1);
            ASSERT_NE(first.window, nullptr);
        }
        before_ = Counts();
        VyrResetLastMessage();
        TrackAllocCallers(true);
    }
    void TearDown() override { TrackAllocCallers(false); }
    void Finish(const std::vector<std::string>& results) {
        for (const std::string& failure : results) EXPECT_EQ(failure, "");
        EXPECT_EQ(gInstanceCount, 0);
        EXPECT_EQ(gFontCache, nullptr) << "the last control frees the font cache";
        EXPECT_EQ(gPrinterDcCache, nullptr);
        EXPECT_EQ(gMemoryDC, nullptr);
        EXPECT_EQ(gOleThreadCount, 0);
        for (int i = 0; i < gForeignWindowCount; ++i) EXPECT_EQ(gForeignWindows[i].inUse, 0) << "window slot " << i;
        EXPECT_EQ(Counts(), before_) << "objects and blocks made on the threads are all released" << LeftOverCallers();
        EXPECT_LE(int(CallLog().size()), CALL_LOG_LIMIT);
    }
    ProcessCounts before_{};
};

TEST_F(ThreadsIsolated, FourThreadsLeaveEveryCountAsItWas) { Finish(threads::TypeOnThreads(4)); }

TEST_F(ThreadsIsolated, EightThreadsLeaveEveryCountAsItWas) { Finish(threads::TypeOnThreads(8)); }

TEST_F(ThreadsIsolated, MakingAndClosingOnSeveralThreadsLeavesEveryCountAsItWas) {
    Finish(threads::CreateAndCloseOnThreads(6, 20));
}

// Off, the instruments record nothing: the product pays one load for each.
TEST_F(ThreadsIsolated, InstrumentsSwitchedOffRecordNothing) {
    ClearCallLog();
    SetTestInstruments(false);
    NoteCall("SwitchedOff");
    void* block = MemAlloc(8);
    const int live = AllocLiveBlocks(ALLOC_MEM);
    MemFree(block);
    SetTestInstruments(true);
    EXPECT_EQ(CallCount("SwitchedOff"), 0);
    EXPECT_EQ(AllocLiveBlocks(ALLOC_MEM), live) << "the block was not counted, nor its release";
    NoteCall("SwitchedOn");
    EXPECT_EQ(CallCount("SwitchedOn"), 1);
}

}  // namespace
