// OLE objects as a host sees them: inserted by server name, shown when the
// server reports its view, written into the document and read back.

#include <ole2.h>
#include <windows.h>

#include <string>

#include "tests/foundation/control_fixture.h"
#include "tests/objects/ole_test_server.h"

namespace {

// Drives the control's exported calls against the tests' own OLE server and judges the outcome
// from three sides: the ids returned, the RTF saved and the server's shared log. SetUp starts OLE,
// registers the server, empties the log and clears FLAG_NO_OLE before a test makes its controls.
// Controls made through Make are remembered, and TearDown closes them first, so that the count of
// live server objects can be checked before the server and OLE go away.
class OleObjectsTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        ASSERT_TRUE(RegisterTestOleServer());
        TestOleServerLog().Clear();
        VYR(VyrSetFlags)(nullptr, 0, FLAG_NO_OLE);
    }
    void TearDown() override {
        for (HWND w : windows_) {
            VYR(VyrSetModify)(w, 0);
            VYR(CloseVyr)(w, 0);
        }
        // Checked after the windows close and before the server is unregistered: an object still
        // counted here is a reference the control did not give back.
        EXPECT_EQ(TestOleServerLog().liveObjects, 0);
        VYR(VyrSetFlags)(nullptr, 1, FLAG_NO_OLE);
        UnregisterTestOleServer();
        OleUninitialize();
        ControlTest::TearDown();
    }
    HWND Make() {
        HWND w = CreateChild();
        if (w) windows_.push_back(w);
        return w;
    }
    // The block GetVyrBuffer returns belongs to the caller, so it is copied and freed here. The
    // length comes from size, not from a terminator; no block gives an empty string.
    std::string Document(HWND w, int format) {
        VYR(VyrSetOutputFormat)(w, format);
        int size = 0;
        HGLOBAL h = VYR(GetVyrBuffer)(w, &size);
        std::string out = h ? std::string(static_cast<const char*>(GlobalLock(h)), size_t(size)) : "";
        if (h) {
            GlobalUnlock(h);
            GlobalFree(h);
        }
        return out;
    }
    std::vector<HWND> windows_;
};

TEST_F(OleObjectsTest, InsertedObjectIsShownSavedAndReadBack) {
    HWND w = Make();
    ASSERT_NE(w, nullptr);
    VYR(InsertVyrText)(w, "x", 0);
    const int id = VYR(VyrInsertOleObject)(w, "vyrolesrv.exe");
    ASSERT_GT(id, 0);
    EXPECT_EQ(TestOleServerLog().verbs.back(), OLEIVERB_SHOW);
    EXPECT_EQ(Document(w, VYR_FORMAT_RTF).find("\\object"), std::string::npos) << "not in the text before it is shown";
    // The server shows its view: the object enters the text.
    IAdviseSink* sink = nullptr;
    ASSERT_NE(TestOleServerLog().lastSite, nullptr);
    ASSERT_EQ(TestOleServerLog().lastSite->QueryInterface(IID_IAdviseSink, reinterpret_cast<void**>(&sink)), S_OK);
    // The sink is asked of the client site, the way a server reaches its container.
    sink->OnViewChange(DVASPECT_CONTENT, -1);
    sink->Release();
    // The server's Save writes whatever payloadToSave holds at that moment, so it is set before
    // SaveObject.
    TestOleServerLog().payloadToSave = "host-payload";
    ASSERT_EQ(TestOleServerLog().lastSite->SaveObject(), S_OK);
    const std::string rtf = Document(w, VYR_FORMAT_RTF);
    // The hex is little-endian: 01050000 is 0x501, 02000000 is 2 for an embedded object, 12000000
    // is 18, the class name's length with its terminator, and 56 is its first letter, V.
    EXPECT_NE(rtf.find("{\\object\\objemb\\rsltpict{\\objdata 01050000020000001200000056"), std::string::npos) << rtf;
    // Emptied so that the payload checked at the end can only come from the second control's load.
    TestOleServerLog().Clear();
    HWND back = Make();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
    memcpy(GlobalLock(h), rtf.c_str(), rtf.size() + 1);
    GlobalUnlock(h);
    ASSERT_EQ(VYR(SetVyrBuffer)(back, h, int(rtf.size()), nullptr, 0), 1);
    GlobalFree(h);
    EXPECT_EQ(TestOleServerLog().loadedPayload, "host-payload");
}

TEST_F(OleObjectsTest, NoObjectWithoutAServerOrWithoutOle) {
    HWND w = Make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(VYR(VyrInsertOleObject)(w, "nosuchserver.exe"), 0);
    EXPECT_EQ(VYR(VyrInsertOleObject)(w, nullptr), 0);
    EXPECT_EQ(VYR(VyrInsertOleObject)(nullptr, "vyrolesrv.exe"), 0);
    // The flag is set before the second control is made, so this insert fails although the server
    // is registered.
    VYR(VyrSetFlags)(nullptr, 1, FLAG_NO_OLE);
    HWND off = Make();
    EXPECT_EQ(VYR(VyrInsertOleObject)(off, "vyrolesrv.exe"), 0);
    EXPECT_EQ(TestOleServerLog().liveObjects, 0);
    // The insert-object command asks with its dialog; cancelled, nothing is made.
    BoxRecorder boxes{IDCANCEL};
    SendMessageA(w, WM_COMMAND, CMD_INSERT_OLE_OBJECT, 0);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Insert Object");
    EXPECT_EQ(TestOleServerLog().liveObjects, 0);
    VYR(VyrResetLastMessage)();
}

}  // namespace
