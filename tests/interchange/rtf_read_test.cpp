// RTF as a host meets it: a control created on an RTF block reads it as its
// document, and RTF is inserted into a document at any place.

#include <string>

#include "tests/foundation/control_fixture.h"

namespace {

class RtfHost : public ControlTest {
protected:
    void TearDown() override {
        if (window) VYR(CloseVyr)(window, 1);
        ControlTest::TearDown();
    }
    // Lines are read from 0 upwards until VyrGetLine gives a negative length, so an empty line
    // does not end the loop. Each piece is appended by its length.
    std::string Text() {
        std::string all;
        char text[400];
        for (int line = 0;; ++line) {
            int len = VYR(VyrGetLine)(window, line, text, nullptr);
            if (len < 0) break;
            all.append(text, len);
        }
        return all;
    }
    HWND window = nullptr;
};

TEST_F(RtfHost, ACreationBlockOfRtfIsTheDocument) {
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}} one {\\b two}\\par three\\par}";
    // The block is larger than the text, so bufferLength has to carry the text's own size.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 100);
    memcpy(GlobalLock(block), rtf.c_str(), rtf.size() + 1);
    GlobalUnlock(block);
    CreateParams p = ChildParams();
    p.bufferHandle = block;
    p.bufferLength = static_cast<int>(rtf.size());
    window = VYR(CreateVyrWindow)(&p);
    ASSERT_NE(window, nullptr);
    // The first space follows a closing brace and is text. The spaces after \b and \par only end
    // those control words and vanish.
    EXPECT_EQ(Text(), " one two\x15three\x15");
    GlobalFree(block);
}

TEST_F(RtfHost, RtfIsInsertedAtAPlace) {
    window = CreateChild();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(VYR(InsertVyrText)(window, "abc", 0), 1);
    const char rtf[] = "{\\rtf1 {\\i XY}}";
    // With -1 for the length, the end of the text comes from its terminating null.
    EXPECT_EQ(VYR(InsertRtfBuf)(window, rtf, -1, 0, 1, 1), 1);
    EXPECT_EQ(Text(), "aXYbc\x15");
    EXPECT_EQ(VYR(InsertRtfBuf)(nullptr, rtf, -1, 0, 1, 1), 0);
    EXPECT_EQ(ReadLastMessage().id, 129);
}

}  // namespace
