#include <gtest/gtest.h>

#include "tests/harness/api.h"

extern "C" {
int CViewCreateParamsSize(void);
int CViewFontEnumBufferSize(void);
int CViewTabSetSize(void);
unsigned long CViewFlags(void);
int CViewCommandRange(void);
int CViewLastMessage(void);
}

namespace {

// A C host and a C++ host read the same header: the records have one layout
// and the numbers one value in both.
TEST(PublicHeader, ACHostSeesTheSameRecordsAndNumbers) {
    EXPECT_EQ(CViewCreateParamsSize(), 280);
    EXPECT_EQ(CViewCreateParamsSize(), int(sizeof(CreateParams)));
    EXPECT_EQ(CViewFontEnumBufferSize(), 9390);
    EXPECT_EQ(CViewTabSetSize(), 184);
    EXPECT_EQ(CViewFlags(), FLAG_STORE_MESSAGES | FLAG2_NO_CARET);
    EXPECT_EQ(CViewCommandRange(), CMD_LAST - CMD_FIRST);
    EXPECT_EQ(CViewLastMessage(), int(MSG_DELETE_FIRST_FOOTER_PROMPT));
}

}  // namespace
