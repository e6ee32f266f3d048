#pragma once

// White-box fixture of the RTF reader's group readers: a real control reads
// small documents; every action is recorded (text runs with a copy of their
// group, pictures, OLE data) and then performed as the product would.

#include <cstring>
#include <string>
#include <vector>

#include "format/format.h"
#include "interchange/interchange.h"
#include "interchange/rtf/rtf_reader.h"
#include "objects/objects.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/dbwin.h"

struct RecordedRtfAction {
    int code;
    std::string text;  // text runs
    RtfGroup group;    // the group the action came with
    PictureInfo picture;
    RtfOleData ole;
    std::string oleBytes;  // the first bytes of the OLE data
};

class RtfReadUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window = CreateChild();
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        gRecorder = this;
        previous_ = SetRtfActionSink(&Sink);
    }
    void TearDown() override {
        SetRtfActionSink(previous_);
        gRecorder = nullptr;
        if (window) {
            VyrSetModify(window, 0);
            CloseVyr(window, 0);
        }
        UnitControlTest::TearDown();
    }

    // A whole read (mode 1) or an insertion (mode 2) of the text.
    int Read(const std::string& rtf, int mode = RTFR_BUFFER) {
        actions.clear();
        ResetLastMessage();
        return RtfRead(rec, mode, nullptr, rtf.data(), int(rtf.size()));
    }

    std::vector<RecordedRtfAction> Of(int code) const {
        std::vector<RecordedRtfAction> out;
        for (const auto& a : actions)
            if (a.code == code) out.push_back(a);
        return out;
    }
    // The first text run holding the text.
    const RecordedRtfAction* Run(const char* text) const {
        for (const auto& a : actions)
            if (a.code == RTF_ACTION_TEXT && a.text.find(text) != std::string::npos) return &a;
        return nullptr;
    }

    DbWinViewer dbwin;  // the diagnostic line of a broken-off read goes here, not into a box
    HWND window = nullptr;
    InstanceRecord* rec = nullptr;
    std::vector<RecordedRtfAction> actions;

private:
    static int Sink(InstanceRecord* r, int code, RtfGroup* group, void* data) {
        RtfReadUnit* self = gRecorder;
        RecordedRtfAction a{};
        a.code = code;
        if (group && code != RTF_ACTION_END && code != RTF_ACTION_SECTION) a.group = *group;
        if (code == RTF_ACTION_TEXT && data) a.text = static_cast<const char*>(data);
        if (code == RTF_ACTION_PICTURE && data) a.picture = *static_cast<PictureInfo*>(data);
        if (code == RTF_ACTION_OLE_DATA && data) {
            a.ole = *static_cast<RtfOleData*>(data);
            if (a.ole.hData) {
                const char* bytes = static_cast<const char*>(GlobalLock(a.ole.hData));
                a.oleBytes.assign(bytes, size_t(a.ole.size < 8 ? a.ole.size : 8));
                GlobalUnlock(a.ole.hData);
            }
        }
        self->actions.push_back(a);
        return PerformRtfReadAction(r, code, group, data);
    }
    static inline RtfReadUnit* gRecorder = nullptr;
    RtfActionSink previous_ = nullptr;
};
