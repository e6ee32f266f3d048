/*
 * Opens a mixed set of controls at the same time, closes them in two different ways and compares
 * the process's allocation and handle counters with those from before. The makers are a list of
 * functions, each creating a control by another route or with other options, and the loop goes
 * through them in turn. Device contexts are remembered while the controls live, since the records
 * cannot be asked after the close.
 */
#include <functional>
#include <string>
#include <vector>

#include "tests/foundation/control_unit.h"

namespace {

class Leaks : public UnitControlTest {};

// Twenty controls made and closed in every way there is: afterwards every
// counter is back where it started and the shared caches are gone.
TEST_F(Leaks, TwentyMixedControlsLeaveNothingBehind) {
    // A first control is made and closed before counting, so that anything kept for the life of
    // the process is already in the starting numbers.
    HWND warmUp = CreateChild();
    ASSERT_NE(warmUp, nullptr);
    CloseVyr(warmUp, 0);
    AllocCounters allocations = LiveAllocations();
    HandleCounts handles = LiveHandles();

    // Starts from the fixture's child parameters and lets each maker change only what it is about.
    auto params = [this](std::function<void(CreateParams&)> change) {
        CreateParams p = ChildParams();
        change(p);
        return CreateVyrWindow(&p);
    };
    std::vector<std::function<HWND()>> makers = {
        [&] { return params([](CreateParams& p) { p.showRuler = p.showStatus = p.showToolBar = 1; }); },
        [&] { return params([](CreateParams& p) { p.showVertScrollBar = p.showHorzScrollBar = p.borderMargin = 1; }); },
        [&] { return params([](CreateParams& p) { p.printView = 1; }); },
        [&] { return params([](CreateParams& p) { p.pageMode = 1; p.fittedView = 1; }); },
        [&] { return params([](CreateParams& p) { p.wordWrap = 0; }); },
        [&] {
            return params([](CreateParams& p) {
                p.windowStyle = WS_OVERLAPPEDWINDOW;
                p.hwndParent = nullptr;
                p.showMenu = 1;
            });
        },
        [&] { return params([](CreateParams& p) { p.bufferHandle = GlobalAlloc(GMEM_MOVEABLE, 32); p.bufferLength = 32; }); },
        [&] { return VyrCreateWindowAlt(0, 0, 300, 200, 1, host.window(), 0); },
        [&] { return VyrCreateWindowAlt(0, 0, 300, 200, 0, nullptr, 0); },
        [&] {
            return CreateWindowExA(0, VYR_CLASS_NAME, "", WS_CHILD | VYR_WORD_WRAP | VYR_SHOW_TOOLBAR | VYR_VSCROLL, 0, 0,
                                   300, 200, host.window(), nullptr, gModuleInstance, nullptr);
        },
        [&] { return CreateForeignHost(VbxProcessMessage, host.window(), WS_CHILD | VYR_WORD_WRAP | VYR_SHOW_TOOLBAR); },
        [&] {
            // The background flag is a process default, so it is set for this one creation and
            // cleared again before another maker runs.
            gDefaultFlags2 |= FLAG2_SNAPSHOT_BACKGROUND;
            HWND w = params([](CreateParams& p) { p.windowStyle |= WS_VISIBLE; });
            gDefaultFlags2 &= ~FLAG2_SNAPSHOT_BACKGROUND;
            return w;
        },
        [&] {
            // OLE is let in for this control alone; the flag goes back on right after the
            // creation.
            gDefaultFlags &= ~FLAG_NO_OLE;
            HWND w = params([](CreateParams&) {});
            gDefaultFlags |= FLAG_NO_OLE;
            return w;
        },
    };
    std::vector<HWND> windows;
    std::vector<HDC> buffers;
    for (int i = 0; i < 20; ++i) {
        // There are 13 makers for 20 controls, so the first seven are used twice.
        HWND w = makers[i % makers.size()]();
        ASSERT_NE(w, nullptr) << "maker " << i % makers.size();
        InstanceRecord* rec = Record(w);
        if (rec->hdcBuffer) buffers.push_back(rec->hdcBuffer);
        // Some controls get extra state to release: application memory for i = 1, 5, 9, 13 and 17,
        // a modified mark for 2, 7, 12 and 17.
        if (i % 4 == 1) VyrSetAppMemory(w, 64);
        if (i % 5 == 2) VyrSetModify(w, 1);  // saved silently to memory, or the file name is empty
        windows.push_back(w);
    }
    EXPECT_EQ(gInstanceCount, 20);
    for (size_t i = 0; i < windows.size(); ++i) {
        HWND w = windows[i];
        InstanceRecord* rec = Record(w);
        // Modified controls with an input type other than 'B' are marked unmodified first; those
        // with 'B' go into the close still modified.
        if (rec && rec->modifyCount && rec->inputType != 'B') VyrSetModify(w, 0);
        // Every third control is destroyed directly, without CloseVyr, and must release just as
        // much.
        if (i % 3 == 0) DestroyWindow(w);
        else EXPECT_EQ(CloseVyr(w, 1), 1) << i;
    }
    EXPECT_EQ(gInstanceCount, 0);
    AllocCounters afterAllocations = LiveAllocations();
    HandleCounts afterHandles = LiveHandles();
    EXPECT_EQ(afterAllocations.our, allocations.our);
    EXPECT_EQ(afterAllocations.mem, allocations.mem);
    EXPECT_EQ(afterAllocations.s, allocations.s);
    EXPECT_EQ(afterHandles.gdi, handles.gdi);
    EXPECT_EQ(afterHandles.user, handles.user);
    EXPECT_EQ(gFontCache, nullptr);
    EXPECT_EQ(gPrinterDcCache, nullptr);
    EXPECT_EQ(gOleThreadCount, 0);
    // GetObjectType returns 0 for a handle that is no longer a GDI object, so each remembered
    // buffer context must be gone.
    for (HDC dc : buffers) EXPECT_EQ(GetObjectType(dc), 0u);
    for (int i = 0; i < gForeignWindowCount; ++i) EXPECT_EQ(gForeignWindows[i].inUse, 0);
}

}  // namespace
