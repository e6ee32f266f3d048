#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/harness/api.h"
#include "tests/harness/host_window.h"
#include "tests/harness/msgbox_hook.h"

// Every test process records messages instead of showing them, looks up no
// printer and starts no OLE.
constexpr DWORD TEST_DEFAULT_FLAGS = FLAG_STORE_MESSAGES | FLAG_NO_PRINTER_LOOKUP | FLAG_NO_OLE;

struct LastMessage {
    int id;
    std::string text;
    std::string routine;
};

inline LastMessage ReadLastMessage() {
    char text[128] = {}, routine[128] = {};
    int id = VYR(VyrGetLastMessage)(text, routine);
    return {id, text, routine};
}

// A parent window and a creation record for a child control holding an empty
// document in memory.
class ControlTest : public testing::Test {
protected:
    void SetUp() override {
        VYR(VyrSetFlags)(nullptr, 1, TEST_DEFAULT_FLAGS);
        VYR(VyrResetLastMessage)();
    }
    void TearDown() override {
        for (const auto& box : guard_.boxes()) ADD_FAILURE() << "unexpected box \"" << box.caption << "\": " << box.text;
    }

    CreateParams ChildParams(DWORD style = 0) const {
        CreateParams p = {};
        p.createX = 0;
        p.createY = 0;
        p.createWidth = 400;
        p.createHeight = 300;
        p.wordWrap = 1;
        p.initialLine = 1;
        p.inputType = 'B';
        p.lineDelimiter = '\r';
        p.hwndParent = host.window();
        p.windowStyle = WS_CHILD | style;
        p.defaultPointSize = 12;
        p.outputFormat = 4;
        return p;
    }

    HWND CreateChild(DWORD style = 0) {
        CreateParams p = ChildParams(style);
        return VYR(CreateVyrWindow)(&p);
    }

    // Answers a box that no case expected, so that it fails the case instead of hanging it.
    BoxRecorder guard_{IDCANCEL};
    HostWindow host;
};
