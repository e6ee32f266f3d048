#include <cstring>

#include "format/style_sheet.h"
#include "tests/format/format_fixture.h"

namespace {

using WrapStyleTest = FormatUnit;

// Characters whose format was made for another paragraph style are re-based
// on their paragraph's style while wrapping, and the line keeps the result.
TEST_F(WrapStyleTest, FormatsFollowTheParagraphStyle) {
    int style = AllocStyleSlot(rec);
    ASSERT_GT(style, 0);
    StyleEntry& s = rec->styleTable[style];
    s = {};
    s.inUse = 1;
    s.type = STYLE_PARA;
    s.bkColor = s.paraBkColor = COLOR_NONE;
    strcpy(s.typeface, "Courier New");
    s.pointSize = 9;
    SetLines({std::string("ab") + PARA_END, std::string("cd") + PARA_END});
    SetPara(0, 0, [&](ParaFormat& p) { p.styleId = style; });
    ASSERT_EQ(WordWrap(rec, 0, 10), 1);
    int id = GetCharFormatId(rec, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_EQ(rec->fontTable[id].paraStyleId, style);
    EXPECT_STREQ(rec->fontTable[id].typeFace, "Courier New");
    EXPECT_EQ(GetCharFormatId(rec, 0, 1), id);
    EXPECT_EQ(GetCharFormatId(rec, 1, 0), 0) << "a paragraph of the format's own style keeps it";
}

}  // namespace
