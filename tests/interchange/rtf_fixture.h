#pragma once

// White-box fixture of the RTF reader: a real control, RTF read from memory,
// and a sink that records the read actions in place of the real ones.

#include <string>
#include <vector>

#include "interchange/rtf/rtf_reader.h"
#include "tests/edit/edit_fixture.h"

// One recorded action: its code, the run's text and the group at that time.
struct RecordedAction {
    int code;
    std::string text;
    RtfGroup group;
};

class RtfUnit : public EditUnit {
protected:
    void TearDown() override {
        SetRtfActionSink(nullptr);
        EditUnit::TearDown();
    }
    int Read(const std::string& rtf, int mode = RTFR_BUFFER) {
        std::string copy = rtf;
        return RtfRead(rec, mode, nullptr, copy.data(), static_cast<int>(copy.size()));
    }
    // Reads with the recording sink: the document stays as it was.
    int ReadRecorded(const std::string& rtf, int mode = RTFR_BUFFER) {
        actions().clear();
        SetRtfActionSink(RecordAction);
        int result = Read(rtf, mode);
        SetRtfActionSink(nullptr);
        return result;
    }
    static std::vector<RecordedAction>& actions() {
        static std::vector<RecordedAction> list;
        return list;
    }
    // The text runs recorded, in order.
    static std::vector<std::string> Runs() {
        std::vector<std::string> out;
        for (const auto& a : actions())
            if (a.code == RTF_ACTION_TEXT) out.push_back(a.text);
        return out;
    }
    static const RecordedAction* RunWith(const std::string& text) {
        for (const auto& a : actions())
            if (a.code == RTF_ACTION_TEXT && a.text == text) return &a;
        return nullptr;
    }
    // The document's text, paragraph marks as "\x15".
    std::string DocText() const {
        std::string out;
        for (const auto& line : Lines()) out += line;
        return out;
    }

private:
    static int RecordAction(InstanceRecord*, int code, RtfGroup* group, void* data) {
        RecordedAction a{code, {}, group ? *group : RtfGroup{}};
        if (code == RTF_ACTION_TEXT) a.text = static_cast<const char*>(data);
        if (code == RTF_ACTION_SECTION) a.text = static_cast<RtfReadState*>(data)->text;
        actions().push_back(a);
        return 1;
    }
};
