// The cursor placed in the header and footer blocks of a page-mode document.
#include "tests/format/section_fixture.h"

namespace {

class HdrFtrPositions : public SectionTest {
protected:
    void SetUp() override {
        SectionTest::SetUp();
        Make(true, true);
        EnsureSection(1);
        SetDoc({"a|", "#1", "b|"});
        rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    }
};

TEST_F(HdrFtrPositions, TheBlocksAreOpenedAndAFirstPageHeaderIsMade) {
    EXPECT_EQ(VyrPosHdrFtrEx(window_, 1, CHAR_FIRST_HEADER, 0, 0), 1);
    EXPECT_EQ(rec->hdrFtrBlocks, 1);
    const Lines doc = Doc();
    ASSERT_GT(rec->curLine, 0);
    EXPECT_EQ(doc[rec->curLine - 1], "[h") << "the first text line of the new block";
    EXPECT_EQ(rec->curCol, 0);
    EXPECT_EQ(rec->refreshEnabled, 0);

    EXPECT_EQ(VyrPosHdrFtr(window_, 0, 0, 1, 0), 1) << "the end of the first section's footer";
    EXPECT_EQ(doc[rec->curLine + 1], "[F");
    EXPECT_EQ(VyrPosHdrFtrEx(window_, 0, CHAR_FIRST_FOOTER, 2, 0), 0);
    EXPECT_EQ(VyrPosHdrFtrEx(window_, 2, CHAR_HEADER, 0, 0), 0) << "no third section";
}

}  // namespace
