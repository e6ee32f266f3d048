// The process-wide table of threads that started OLE: 50 threads at once.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/globals.h"

// Starts threads one at a time, each making a control and holding it until a shared stop event, so
// the count of OLE threads climbs by one a step. The 51st must get no control and leave a message,
// and once the others are released the count must be back at 0.
#define VYR(name) name
#include "tests/foundation/thread_workload.h"

namespace {

struct Holder {
    HANDLE ready = nullptr;
    HANDLE stop = nullptr;
    // Written before ready is set and read after the wait on it, so it needs no lock.
    bool made = false;
};

// Makes a control, says whether it could, and keeps it until told to stop.
DWORD WINAPI HoldControl(void* arg) {
    auto* h = static_cast<Holder*>(arg);
    {
        threads::ThreadControl control(1);
        h->made = control.window != nullptr;
        SetEvent(h->ready);
        // Wakes for messages as well as for stop, so the control's window is still served while
        // the thread holds it.
        while (MsgWaitForMultipleObjects(1, &h->stop, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
    }
    return 0;
}

TEST(OleThreadsIsolated, The51stThreadToStartOleGetsNoControl) {
    gDefaultFlags |= FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP;
    gDefaultFlags &= ~FLAG_NO_OLE;
    ASSERT_EQ(gOleThreadCount, 0);
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::vector<Holder> holders(51);
    std::vector<HANDLE> threadsRunning;
    for (int i = 0; i < 51; ++i) {
        holders[i].ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        holders[i].stop = stop;
        if (i == 50) {
            ASSERT_EQ(gOleThreadCount, 50);
            ResetLastMessage();
        }
        threadsRunning.push_back(CreateThread(nullptr, 0, HoldControl, &holders[i], 0, nullptr));
        // Waiting here before the next start keeps the order fixed: index 50 is the one refused.
        ASSERT_EQ(WaitForSingleObject(holders[i].ready, 60000), WAIT_OBJECT_0);
        EXPECT_EQ(holders[i].made, i < 50) << "thread " << i;
    }
    EXPECT_EQ(gLastMessageId, MSG_TASK_TABLE_FULL);
    EXPECT_STREQ(MessageText(MSG_TASK_TABLE_FULL), "Ran out of task table!");
    SetEvent(stop);
    for (HANDLE t : threadsRunning) {
        EXPECT_EQ(WaitForSingleObject(t, 60000), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    for (auto& h : holders) CloseHandle(h.ready);
    CloseHandle(stop);
    EXPECT_EQ(gOleThreadCount, 0) << "every entry is free again";
    ResetLastMessage();
}

}  // namespace
