// List numbers and bullets as the row painter draws them: every text output
// goes through gTextOut, so the numbers are read from there.
#include <algorithm>
#include <string>
#include <vector>

#include "format/bullets.h"
#include "tests/display/paint_fixture.h"

namespace {

// One text output as it was passed to gTextOut, with the position in the coordinates of the DC it
// was drawn on.
struct Drawn {
    std::string text;
    int x;
    int y;
};
// Global because the hook has a fixed signature with no room for a context pointer. Numbers()
// empties it before its paint and leaves it filled, so a test can look at the positions
// afterwards.
std::vector<Drawn> gDrawn;
// Records the call and passes it on, so the row is still painted as usual. Outputs without
// characters are passed on but not recorded. The text comes with a count and need not end in a
// zero, hence the copy by length.
BOOL WINAPI RecordNumber(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const INT* dx) {
    if (count) gDrawn.push_back({std::string(text, count), x, y});
    return ExtTextOutA(dc, x, y, options, r, text, count, dx);
}

// What a test says about one paragraph's list entry. In the cases below type 0 counts in digits, 1
// in upper-case and 2 in lower-case letters; after is the character behind the number, and 0 keeps
// the one CreateBulletId() gives.
struct List {
    int isBullet;
    int start;
    int level;
    int type;
    char after;
};

class ParaNumbers : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make(400, 300);
        saved = gTextOut;
    }
    // The original output function goes back before the window is destroyed, so the recorder
    // cannot stay installed for a later test.
    void TearDown() override {
        gTextOut = saved;
        PaintTest::TearDown();
    }
    // One paragraph per entry; the numbers drawn, top to bottom.
    std::vector<std::string> Numbers(const std::vector<List>& lists, int hangingTwips = -360, int htmlAux = -1) {
        std::vector<std::string> paras;
        // The fixed prefix "Item" is what later tells the paragraph text from a number among the
        // recorded outputs.
        for (size_t i = 0; i < lists.size(); ++i) paras.push_back("Item" + std::to_string(i));
        SetParagraphs(paras);
        for (size_t i = 0; i < lists.size(); ++i) {
            const List& l = lists[i];
            BulletEntry entry = rec->bulletTable[0];
            int id = CreateBulletId(rec, l.isBullet, l.start, l.level, l.type);
            if (l.after) {
                // CreateBulletId() takes no after-text. The entry is copied, changed and looked up
                // again under its own id, which leaves the table entry as it is for other
                // paragraphs that use it.
                entry = rec->bulletTable[id];
                entry.textAfter = uint8_t(l.after);
                id = FindOrAddBulletId(rec, 0, &entry);
            }
            // Indents are stored in twips and in pixels, and both are set so that they agree: at
            // 96 dpi 720 twips are 48 pixels and -360 are -24.
            SetPara(int(i), [&](ParaFormat& p) {
                p.flags |= PFLAG_BULLET;
                p.bulletId = id;
                p.leftIndent = 720;
                p.leftIndentPx = MulDiv(720, rec->resX, 1440);
                p.firstIndent = hangingTwips;
                p.firstIndentPx = MulDiv(hangingTwips, rec->resX, 1440);
                if (htmlAux >= 0) p.auxId = htmlAux;
            });
        }
        gDrawn.clear();
        // The recorder is in place for this one paint, so nothing drawn while the paragraphs were
        // set up gets into the list.
        gTextOut = RecordNumber;
        Repaint();
        gTextOut = saved;
        std::vector<std::string> out;
        // Keeps what does not begin with "Item": the numbers and bullets, in the order the rows
        // were painted.
        for (const Drawn& d : gDrawn)
            if (d.text.rfind("Item", 0) != 0) out.push_back(d.text);
        return out;
    }
    TextOutFunction saved = nullptr;
};

using V = std::vector<std::string>;

TEST_F(ParaNumbers, CountedFromTheParagraphsAbove) {
    const List n{0, 1, 0, 0, 0};
    // A start value counts for the first paragraph of a list alone: starts 7 and 1 in a row give 7
    // and 8. Letters end at 26, so a list from 25 runs "y.", "z." and then "27." in digits.
    struct Case {
        const char* name;
        std::vector<List> lists;
        V want;
    } cases[] = {
        {"three in a row", {n, n, n}, {"1.", "2.", "3."}},
        {"a deeper level does not interrupt", {n, {0, 1, 1, 0, 0}, n, n}, {"1.", "1.", "2.", "3."}},
        {"a bullet restarts", {n, {1, 0, 0, 0, 0}, n}, {"1.", std::string(1, char(BULLET_CHAR_DOT)), "1."}},
        {"upper-case letters", {{0, 1, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 1, 0}}, {"A.", "B.", "C."}},
        {"lower-case letters from 25", {{0, 25, 0, 2, 0}, {0, 25, 0, 2, 0}, {0, 25, 0, 2, 0}}, {"y.", "z.", "27."}},
        {"other after-text starts a new list", {n, {0, 5, 0, 0, ')'}, {0, 5, 0, 0, ')'}}, {"1.", "5)", "6)"}},
        {"start value of the list's first paragraph", {{0, 7, 0, 0, 0}, {0, 1, 0, 0, 0}}, {"7.", "8."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Numbers(c.lists), c.want);
    }
}

TEST_F(ParaNumbers, ANumberWiderThanItsHangingIndentIsNotDrawn) {
    // 30 twips are 2 pixels: "1." has 2 characters.
    EXPECT_EQ(Numbers({{0, 1, 0, 0, 0}}, -30), V{});
    // The same number with 360 twips, 24 pixels at 96 dpi, has room and is drawn, so the empty
    // result above comes from the width.
    EXPECT_EQ(Numbers({{0, 1, 0, 0, 0}}, -360), V{"1."});
}

TEST_F(ParaNumbers, TheNumberSitsInTheHangingIndentOfTheFirstLine) {
    // Called for the positions it leaves in gDrawn; the returned texts are not needed.
    Numbers({{0, 1, 0, 0, 0}});
    auto number = std::find_if(gDrawn.begin(), gDrawn.end(), [](const Drawn& d) { return d.text == "1."; });
    auto item = std::find_if(gDrawn.begin(), gDrawn.end(), [](const Drawn& d) { return d.text.rfind("Item", 0) == 0; });
    ASSERT_NE(number, gDrawn.end());
    ASSERT_NE(item, gDrawn.end());
    // 720 - 360 = 360 twips from the left, which is 24 pixels at 96 dpi.
    EXPECT_EQ(number->x, MulDiv(360, rec->resX, 1440)) << "left indent plus the negative first indent";
    EXPECT_LT(number->x, item->x);
}

TEST_F(ParaNumbers, TheA8BulletIsDrawnAtThreeQuartersOfTheMarkSize) {
    SetParagraphs({"Item"});
    BulletEntry entry = rec->bulletTable[0];
    entry.isBullet = 1;
    entry.level = BULLET_LEVEL_OF_BULLETS;
    entry.bulletChar = 0xA8;
    entry.bulletFont = BULLET_FONT_SYMBOL;
    int id = FindOrAddBulletId(rec, 0, &entry);
    SetPara(0, [&](ParaFormat& p) {
        p.flags |= PFLAG_BULLET;
        p.bulletId = id;
        p.leftIndent = 720;
        p.leftIndentPx = 48;
        p.firstIndent = -360;
        p.firstIndentPx = -24;
    });
    int before = rec->totalFonts;
    Repaint();
    // Taken after the paint, so the pointer holds even if adding a font moves the table.
    const FontEntry* mark = &rec->fontTable[0];
    bool found = false;
    for (int i = 0; i < rec->totalFonts; ++i) {
        const FontEntry& f = rec->fontTable[i];
        // Drawing the bullet puts a font of its size into the table, so the size is checked there
        // and not in pixels. The division drops the remainder: 10 gives 7.
        if (f.inUse && !strcmp(f.typeFace, "Symbol") && f.pointSize == mark->pointSize * 3 / 4) found = true;
    }
    EXPECT_TRUE(found) << "fonts before " << before << ", after " << rec->totalFonts;
}

// In HTML mode a list is the run of list paragraphs (auxiliary bits 3-5) at
// or below the entry's nesting, and its numbers always end in a full stop.
TEST_F(ParaNumbers, HtmlListsCountTheirListParagraphs) {
    rec->htmlMode = 1;
    const List after{0, 1, 0, 0, ')'};
    // 0x8 sets bit 3, the lowest of the three list bits, so these count as list paragraphs of
    // nesting 1. With 0x0 in the next call each paragraph stands alone and starts at 1 again.
    EXPECT_EQ(Numbers({after, after, after}, -360, 0x8), (V{"1.", "2.", "3."})) << "no after-text in HTML mode";
    EXPECT_EQ(Numbers({after, after}, -360, 0x0), (V{"1.", "1."})) << "not list paragraphs: nothing is counted";
    rec->htmlMode = 0;
    // The same entries outside HTML mode show their ")" again and are counted without any list
    // bits.
    EXPECT_EQ(Numbers({after, after}), (V{"1)", "2)"}));
}

// On paper the 0xA8 bullet is 4/5 of the mark's size.
TEST_F(ParaNumbers, PrintedA8BulletIsFourFifths) {
    SetParagraphs({"Item"});
    BulletEntry entry = rec->bulletTable[0];
    entry.isBullet = 1;
    entry.level = BULLET_LEVEL_OF_BULLETS;
    entry.bulletChar = 0xA8;
    entry.bulletFont = BULLET_FONT_WINGDINGS;
    int id = FindOrAddBulletId(rec, 0, &entry);
    SetPara(0, [&](ParaFormat& p) {
        p.flags |= PFLAG_BULLET;
        p.bulletId = id;
        p.firstIndentPx = -24;
    });
    Canvas canvas(100, 40);
    // The flag is set around the direct call alone. The canvas takes the place of the paper, while
    // the window's DC is passed beside it.
    rec->printing = 1;
    DrawParaNumber(rec, rec->hdcWindow, canvas.dc, 0, LineAt(rec, 0)->para, 0, 0, 10);
    rec->printing = 0;
    bool found = false;
    for (int i = 0; i < rec->totalFonts; ++i) {
        const FontEntry& f = rec->fontTable[i];
        // For a mark of size 10 this is 8, where the screen rule of three quarters would give 7.
        if (f.inUse && !strcmp(f.typeFace, "Wingdings") && f.pointSize == rec->fontTable[0].pointSize * 4 / 5) found = true;
    }
    EXPECT_TRUE(found);
}

}  // namespace
