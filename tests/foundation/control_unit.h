#pragma once

// White-box fixture: controls made by the core linked into the test program.

#include <gtest/gtest.h>

#include "foundation/foundation.h"
#include "foundation/vyr.h"
#include "tests/harness/host_window.h"
#include "tests/harness/msgbox_hook.h"

// Live blocks of the three allocation families.
struct AllocCounters {
    int our;
    int s;
    int mem;
};
inline AllocCounters LiveAllocations() {
    return {AllocLiveBlocks(ALLOC_OUR), AllocLiveBlocks(ALLOC_S), AllocLiveBlocks(ALLOC_MEM)};
}

constexpr uint32_t TEST_DEFAULT_FLAGS = FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;

class UnitControlTest : public testing::Test {
protected:
    void SetUp() override {
        savedFlags_ = gDefaultFlags;
        savedFlags2_ = gDefaultFlags2;
        gDefaultFlags |= TEST_DEFAULT_FLAGS;
        ResetLastMessage();
    }
    void TearDown() override {
        for (const auto& box : guard_.boxes()) ADD_FAILURE() << "unexpected box \"" << box.caption << "\": " << box.text;
        gDefaultFlags = savedFlags_;
        gDefaultFlags2 = savedFlags2_;
    }

    CreateParams ChildParams(int wordWrap = 1) const {
        CreateParams p = {};
        p.createWidth = 400;
        p.createHeight = 300;
        p.wordWrap = wordWrap;
        p.initialLine = 1;
        p.inputType = 'B';
        p.lineDelimiter = '\r';
        p.hwndParent = host.window();
        p.windowStyle = WS_CHILD;
        p.defaultPointSize = 12;
        p.outputFormat = 4;
        return p;
    }

    HWND Create(CreateParams p) { return CreateVyrWindow(&p); }
    HWND CreateChild() { return Create(ChildParams()); }
    static InstanceRecord* Record(HWND window) { return FindInstanceRecord(window); }

    // Answers a box that no case expected, so that it fails the case instead of hanging it.
    BoxRecorder guard_{IDCANCEL};
    HostWindow host;

private:
    uint32_t savedFlags_ = 0;
    uint32_t savedFlags2_ = 0;
};
