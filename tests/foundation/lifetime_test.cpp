/*
 * Follows the DLL through loading, use, unloading and loading again, mainly by looking at its
 * window class and at what threads leave behind. The first group only reads state. The
 * LifetimeIsolated group unregisters the class or unloads the library, so its tests cannot share a
 * process with others. After each reload the new module handle is passed to the harness before the
 * library is called again.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/harness/api.h"
#include "tests/foundation/thread_workload.h"

namespace {

// GetClassInfoExA needs the structure's size filled in beforehand, hence the initializer. The
// structure is copied out even when the class is not found, so callers must check the result
// first.
bool ClassRegistered(HINSTANCE instance, WNDCLASSEXA* out = nullptr) {
    WNDCLASSEXA wc = {sizeof wc};
    BOOL ok = GetClassInfoExA(instance, VYR_CLASS_NAME, &wc);
    if (out) *out = wc;
    return ok != FALSE;
}

TEST(Lifetime, SmallExports) {
    EXPECT_EQ(VYR(LoadVyrControl)(), 1);
    EXPECT_EQ(VYR(VyrDataVersion)(), 101);
}

TEST(Lifetime, ClassRegisteredByLibraryAsGlobal) {
    WNDCLASSEXA wc;
    ASSERT_TRUE(ClassRegistered(VyrModule(), &wc));
    // The style is compared as a whole, so one bit added or dropped fails the test.
    EXPECT_EQ(wc.style, 0x402Bu);
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.cbClsExtra, 0);
    // A global class is found from any module of the process.
    EXPECT_TRUE(ClassRegistered(GetModuleHandleA(nullptr)));
}

TEST(Lifetime, MenuResourceLoads) {
    HMENU menu = LoadMenuA(VyrModule(), "VyrMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 7);
    DestroyMenu(menu);
}

// Holds only if nothing in this process has reported an error before, as the stored message
// belongs to the process.
TEST(Lifetime, LastMessageStartsClear) {
    char text[128] = "sentinel", extra[128] = "sentinel";
    EXPECT_EQ(VYR(VyrGetLastMessage)(text, extra), 0);
    EXPECT_STREQ(text, "No User Error");
    EXPECT_STREQ(extra, "");
    EXPECT_EQ(VYR(VyrGetLastMessage)(nullptr, nullptr), 0);
    EXPECT_EQ(VYR(VyrResetLastMessage)(), 1);
}

// The tests below change process-wide state; each runs in its own process.

TEST(LifetimeIsolated, WepTwiceReleasesOnce) {
    EXPECT_EQ(VYR(WEP)(0), 1);
    EXPECT_FALSE(ClassRegistered(VyrModule()));
    // The class is already gone at the second call, which must still report success and leave the
    // library answering.
    EXPECT_EQ(VYR(WEP)(0), 1);
    EXPECT_EQ(VYR(VyrDataVersion)(), 101);
}

TEST(LifetimeIsolated, UnloadAndReloadRegistersAgain) {
    // FreeLibrary unloads only when the last reference goes, so the test needs the harness to hold
    // just one.
    ASSERT_TRUE(FreeLibrary(VyrModule()));
    EXPECT_FALSE(ClassRegistered(GetModuleHandleA(nullptr))) << "an unload unregisters the class";
    HMODULE again = LoadLibraryA("VYR32.DLL");
    ASSERT_NE(again, nullptr);
    SetVyrModule(again);
    EXPECT_TRUE(ClassRegistered(again));
    EXPECT_EQ(VYR(VyrDataVersion)(), 101);
}

TEST(LifetimeIsolated, ClassStillRegisteredIsKeptOnReload) {
    // After WEP the class is gone; a fresh registration by the host under the
    // same name must survive the library's next attach untouched.
    VYR(WEP)(0);
    ASSERT_TRUE(FreeLibrary(VyrModule()));
    WNDCLASSA host = {};
    host.style = CS_GLOBALCLASS;
    host.lpfnWndProc = DefWindowProcA;
    host.hInstance = GetModuleHandleA(nullptr);
    host.lpszClassName = VYR_CLASS_NAME;
    // Registered while the library is out of the process, so the name is already taken when it
    // attaches again.
    ASSERT_TRUE(RegisterClassA(&host));
    HMODULE again = LoadLibraryA("VYR32.DLL");
    ASSERT_NE(again, nullptr);
    SetVyrModule(again);
    WNDCLASSEXA wc;
    ASSERT_TRUE(ClassRegistered(GetModuleHandleA(nullptr), &wc));
    // The host's class has this single style bit and the library's has more, so the value tells
    // which registration is in force.
    EXPECT_EQ(wc.style, UINT(CS_GLOBALCLASS)) << "the existing class stays in force";
}

// The wrap keeps scratch per thread inside the library: a thread that wrapped
// and ends after the library is unloaded, and the process after that, must
// not call into the code that is gone.
TEST(LifetimeIsolated, UnloadAfterWrappingOnTwoThreads) {
    VYR(VyrSetFlags)(nullptr, 1, FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE);
    auto typeAndClose = [] {
        threads::ThreadControl control(1);
        // Characters are sent straight to the window procedure, which needs no focus and no
        // message loop.
        for (const char* c = "ab cd"; *c; ++c) SendMessageA(control.window, WM_CHAR, WPARAM(*c), 1);
        // Finding the text at position 0 is a prefix test, so whatever the document holds after
        // the typed words does not matter.
        return control.window && threads::DocumentText(control.window, true).rfind("ab cd", 0) == 0;
    };
    EXPECT_TRUE(typeAndClose());
    // Steps: 1 means the worker has typed and closed its control, 2 means the library is unloaded.
    // The worker waits in between, so it is still alive during the unload and ends only
    // afterwards.
    std::atomic<int> step{0};
    bool typedOnWorker = false;
    std::thread worker([&] {
        // A plain bool is enough, because the main thread reads it only after join().
        typedOnWorker = typeAndClose();
        step = 1;
        while (step != 2) Sleep(1);
    });
    while (step != 1) Sleep(1);
    // Both threads have wrapped text by now, so each has its scratch when the code goes away.
    EXPECT_TRUE(FreeLibrary(VyrModule()));
    step = 2;
    worker.join();
    EXPECT_TRUE(typedOnWorker);
    HMODULE again = LoadLibraryA("VYR32.DLL");
    ASSERT_NE(again, nullptr);
    SetVyrModule(again);
    EXPECT_TRUE(typeAndClose()) << "the library loaded again wraps on the same thread";
}

// Returns the version as the exit code, so the caller can see that the library answered on the new
// thread.
DWORD WINAPI ThreadBody(void*) { return VYR(VyrDataVersion)(); }

TEST(LifetimeIsolated, ThreadAttachAndDetachChangeNothing) {
    HMENU before = LoadMenuA(VyrModule(), "VyrMenu");
    ASSERT_NE(before, nullptr);
    DestroyMenu(before);
    // Windows tells a loaded DLL about each thread that starts and ends, unless it has turned this
    // off; three rounds must leave the class registered and no message stored.
    for (int i = 0; i < 3; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, ThreadBody, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        WaitForSingleObject(thread, INFINITE);
        DWORD code = 0;
        GetExitCodeThread(thread, &code);
        CloseHandle(thread);
        EXPECT_EQ(code, 101u);
    }
    EXPECT_TRUE(ClassRegistered(VyrModule()));
    char text[128];
    EXPECT_EQ(VYR(VyrGetLastMessage)(text, nullptr), 0);
}

}  // namespace
