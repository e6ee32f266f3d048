/*
 * Makes allocations fail one after another while a control is being created and checks that each
 * failure leaves the process as it was. A baseline of live blocks and handles is taken after a
 * first control has come and gone, and every round is compared with it. Sweep drives the rounds
 * with a creation function supplied by the test, so the same loop serves child controls, foreign
 * windows, and print view with OLE. The last case makes a creation fail through a declined
 * question instead.
 */
#include <set>
#include <string>

#include "tests/foundation/control_unit.h"

namespace {

struct Baseline {
    AllocCounters allocations;
    HandleCounts handles;
};

Baseline Now() { return {LiveAllocations(), LiveHandles()}; }

// Meant for moments when no control is open: besides the counters it wants zero instances, no
// shared caches and every foreign window slot released.
void ExpectBaseline(const Baseline& base, const std::string& where) {
    Baseline now = Now();
    EXPECT_EQ(now.allocations.our, base.allocations.our) << where;
    EXPECT_EQ(now.allocations.mem, base.allocations.mem) << where;
    EXPECT_EQ(now.allocations.s, base.allocations.s) << where;
    EXPECT_EQ(now.handles.gdi, base.handles.gdi) << where;
    EXPECT_EQ(now.handles.user, base.handles.user) << where;
    EXPECT_EQ(gInstanceCount, 0) << where;
    EXPECT_EQ(gFontCache, nullptr) << where;
    EXPECT_EQ(gPrinterDcCache, nullptr) << where;
    for (int i = 0; i < gForeignWindowCount; ++i) EXPECT_EQ(gForeignWindows[i].inUse, 0) << where;
}

class FaultInjection : public UnitControlTest {
public:
    using UnitControlTest::ChildParams;
    using UnitControlTest::host;

protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        // One control first, so that what lives for the whole process (the
        // accelerator table) is part of the baseline.
        HWND warmUp = CreateChild();
        ASSERT_NE(warmUp, nullptr);
        CloseVyr(warmUp, 0);
        // The warm-up control may have left notices with the host, and a later case expects that
        // list to be empty.
        host.clear();
        base_ = Now();
    }
    void TearDown() override {
        // Faults are cleared before the base class cleans up, so that its work does not run into
        // one still armed.
        ClearAllocFaults();
        UnitControlTest::TearDown();
    }

    // Fails each allocation of a creation in turn, family by family; every
    // failure must leave the process as it was.  Returns the routine names
    // that reported 108.
    std::set<std::string> Sweep(HWND (*create)(FaultInjection&)) {
        std::set<std::string> routines;
        // Indexed by the family value, so the order here must follow the enum.
        const char* names[] = {"our", "s", "mem"};
        for (AllocFamily family : {ALLOC_OUR, ALLOC_S, ALLOC_MEM}) {
            // The loop has no fixed end because the number of requests is not known beforehand. If
            // a creation makes 3 requests, rounds 1 to 3 each fail one and round 4 finds 3 < 4 and
            // stops.
            for (int n = 1;; ++n) {
                ResetLastMessage();
                SetAllocFault(family, n, -1);
                HWND window = create(*this);
                int requests = AllocRequestCount(family);
                ClearAllocFaults();
                if (requests < n) {  // past the family's last request: nothing failed
                    if (window) CloseVyr(window, 0);
                    break;
                }
                // Number and routine name are copied before the window is closed and before the
                // next round resets them.
                int id = gLastMessageId;
                std::string routine = gLastMessageText;
                std::string where = std::string(names[family]) + " request " + std::to_string(n) + " (" + routine + ")";
                EXPECT_EQ(id, MSG_OUT_OF_MEMORY) << where;
                routines.insert(routine);
                // A failed request need not end the creation. If a window came back all the same,
                // it must count as one instance and close completely.
                if (window) {
                    EXPECT_EQ(gInstanceCount, 1) << where;
                    CloseVyr(window, 0);
                    EXPECT_FALSE(IsWindow(window)) << where;
                }
                ExpectBaseline(base_, where);
                // One leak would put every later round off the baseline too, so the sweep stops at
                // the first failure.
                if (HasFailure()) return routines;
            }
        }
        return routines;
    }

    Baseline base_;
};

TEST_F(FaultInjection, EveryFailedAllocationOfACreationUnwinds) {
    auto routines = Sweep([](FaultInjection& t) {
        CreateParams p = t.ChildParams();
        p.showToolBar = p.showRuler = p.showVertScrollBar = 1;
        return CreateVyrWindow(&p);
    });
    // Shows that the sweep really reached these allocations. Further names are allowed, so a new
    // allocation does not break the test.
    for (const char* name : {"OurAlloc", "AllocArrayMem", "AllocArrayMem(a)", "AllocLinePtr", "AllocWrapBuf",
                             "AllocWrapBuf-A", "AllocWrapBuf-B", "AllocWrapBuf-C"})
        EXPECT_TRUE(routines.count(name)) << name;
}

TEST_F(FaultInjection, ForeignWindowFreesItsSlotOnFailure) {
    // The returned names are not needed here; the checks are made inside Sweep.
    Sweep([](FaultInjection& t) { return CreateForeignHost(VbxProcessMessage, t.host.window(), WS_CHILD | VYR_WORD_WRAP); });
}

TEST_F(FaultInjection, PrintViewAndOleUnwindToo) {
    gDefaultFlags &= ~FLAG_NO_OLE;
    Sweep([](FaultInjection& t) {
        CreateParams p = t.ChildParams();
        p.printView = 1;
        p.showStatus = 1;
        return CreateVyrWindow(&p);
    });
    EXPECT_EQ(gOleThreadCount, 0);
}

// A No to the missing-file question while the control is being made fails the
// read: the creation unwinds once, the window is never half closed.
TEST_F(FaultInjection, DeclinedNewFileUnwindsOnce) {
    CreateParams p = ChildParams();
    p.inputType = 'F';
    // The directory does not exist, so the file is missing, and the recorder answers the question
    // about creating it with No.
    strcpy(p.fileName, "no_such_dir\\declined.txt");
    BoxRecorder boxes(IDNO);
    EXPECT_EQ(CreateVyrWindow(&p), nullptr);
    EXPECT_EQ(boxes.boxes().size(), 1u);
    EXPECT_TRUE(host.notices().empty()) << "a control never made is not announced as closing";
    ExpectBaseline(base_, "declined");
}

}  // namespace
