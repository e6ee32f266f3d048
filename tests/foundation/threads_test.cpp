// A host with controls on several threads at once, through the DLL as a host
// loads it: each thread's document holds exactly its own keystrokes, and the
// process objects made with the first control and freed with the last work
// again afterwards.

#include <gtest/gtest.h>

#include "tests/harness/api.h"
#include "tests/foundation/thread_workload.h"

namespace {

class ThreadsIsolated : public testing::Test {
protected:
    void SetUp() override { VYR(VyrSetFlags)(nullptr, 1, FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP); }
    void TearDown() override {
        // A control made afterwards finds the shared objects again.
        threads::ThreadControl control(1);
        ASSERT_NE(control.window, nullptr);
        SendMessageA(control.window, WM_CHAR, 'x', 1);
        EXPECT_TRUE(threads::HoldsTyped(threads::DocumentText(control.window, true), "x"));
    }
    static void ExpectAllPassed(const std::vector<std::string>& results) {
        for (const std::string& failure : results) EXPECT_EQ(failure, "");
    }
};

TEST_F(ThreadsIsolated, FourThreadsTypeEachIntoItsOwnDocument) { ExpectAllPassed(threads::TypeOnThreads(4)); }

TEST_F(ThreadsIsolated, EightThreadsTypeEachIntoItsOwnDocument) { ExpectAllPassed(threads::TypeOnThreads(8)); }

TEST_F(ThreadsIsolated, ControlsMadeAndClosedOnSeveralThreadsAtOnce) {
    ExpectAllPassed(threads::CreateAndCloseOnThreads(6, 20));
}

}  // namespace
