/*
 * Reads a small RTF text over a line already there and checks that only the new text remains.
 */
#include <cstring>

#include "tests/interchange/rtf_fixture.h"

namespace {

class RtfReadTest : public RtfUnit {};

TEST_F(RtfReadTest, WholeReadReplacesTheDocument) {
    SetLines({"old\x15"});
    EXPECT_EQ(Read("{\\rtf1\\ansi Hello {\\b bold} world\\par}"), 1);
    EXPECT_EQ(DocText(), "Hello bold world\x15");
}

}  // namespace
