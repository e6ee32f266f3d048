/*
 * Checks the numbers that layout works with: tab widths, justification, spacing, wrap widths, line
 * heights and the mapping between columns and pixels. Many tests lay down text, call WrapAll to
 * store tab, justify and height data with the lines, and read these back directly or through
 * ColToPix. Others skip the wrap and fill line info or the painted row arrays by hand to test the
 * lookup alone. On the 96 dpi screen 15 twips make a pixel, a letter such as "a" takes 7 px and a
 * space 4; print view works at 600 dpi.
 */
#include "tests/layout/wrap_fixture.h"

namespace {

class LineLayoutTest : public TestDoc {};

// Text after one tab stop at 2 inches (192 px): where its characters land.
TEST_F(LineLayoutTest, TabKindsPlaceTheirText) {
    struct Case {
        const char* name;
        int kind;
        std::string text;
        int column;  // whose left edge lies at the stop
        uint32_t flags;
    } cases[] = {
        {"right: the text ends at the stop", TAB_RIGHT, "\t123", 4, 0},
        {"decimal: the point starts at the stop", TAB_DECIMAL, "\t12.50", 3, 0},
        {"decimal without a point ends at the stop", TAB_DECIMAL, "\t1250", 5, 0},
        {"decimal comma", TAB_DECIMAL, "\t12,50", 3, FLAG_DECIMAL_COMMA},
        {"left", TAB_LEFT, "\t123", 1, 0},
    };
    tabs_[0].count = 1;
    tabs_[0].pos[0] = 2880;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tabs_[0].type[0] = c.kind;
        // Written afresh for each case, so the decimal comma does not carry over to the next one.
        rec->flags = FLAG_STORE_MESSAGES | c.flags;
        SetParagraphs({c.text});
        WrapAll();
        ASSERT_EQ(rec->totalLines, 1);
        ASSERT_TRUE(LineAt(rec, 0)->info);
        EXPECT_EQ(LineAt(rec, 0)->info->tabCount, 1);
        // The column after the last character is the paragraph mark, whose left edge is where the
        // text ends. That is column 4 in "\t123", while column 3 in "\t12.50" is the point itself.
        EXPECT_EQ(ColToPix(rec, c.column, 0, 0), 192);
    }
    tabs_[0].type[0] = TAB_CENTER;  // "123" is 21 px wide: centred on the stop
    SetParagraphs({"\t123"});
    WrapAll();
    // The odd pixel goes to the left: the text starts at 181, 11 px before the stop, and ends at
    // 202.
    EXPECT_EQ(ColToPix(rec, 1, 0, 0), 192 - 21 + 10);
}

TEST_F(LineLayoutTest, DefaultStopsAndTheHangingIndent) {
    struct Case {
        const char* name;
        int defaultTabWidth;
        int leftIndent;
        int firstIndent;
        std::string text;
        int tabWidth;
    } cases[] = {
        {"next multiple of the default width", 720, 0, 0, "a\tb", 48 - 7},
        {"a default width of 0 counts as half an inch", 0, 0, 0, "a\tb", 48 - 7},
        {"a negative default width too", -5, 0, 0, "a\tb", 48 - 7},
        {"hanging first line stops at the left indent", 720, 1440, -1440, "\tb", 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->defaultTabWidth = c.defaultTabWidth;
        paras_[0].leftIndent = c.leftIndent;
        paras_[0].firstIndent = c.firstIndent;
        SetParagraphs({c.text});
        WrapAll();
        ASSERT_TRUE(LineAt(rec, 0)->info);
        // A default stop every 48 px leaves 41 for the tab after a 7 px letter. The hanging line
        // starts at 1440 - 1440 = 0, and its tab runs the whole 96 px to the left indent, past the
        // default stop at 48.
        EXPECT_EQ(LineAt(rec, 0)->info->tabWidth[0], c.tabWidth);
        EXPECT_EQ(GetTabWidth(rec, 0, 5, 7), 48 - 7);  // uncached: the default stops
    }
}

TEST_F(LineLayoutTest, TwentyTabWidthsAreKept) {
    rec->textWidth = 2000;
    // The 25 tabs take 1200 px, well within 2000, so the line stays whole and only the list of
    // stored widths is cut short.
    SetParagraphs({std::string(25, '\t') + "x"});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 1);
    const LineInfo* info = LineAt(rec, 0)->info;
    ASSERT_TRUE(info);
    EXPECT_EQ(info->tabCount, MAX_TABS_PER_LINE);
    EXPECT_EQ(info->tabWidth[19], 48);
}

TEST_F(LineLayoutTest, JustifiedLinesReachTheLimit) {
    rec->textWidth = 140;
    paras_[0].flags = PFLAG_JUSTIFY;
    // Four words with their spaces take 128 px. The 12 px missing from 140 are shared by the three
    // inner spaces, 4 px each, and the trailing space gets none.
    SetParagraphs({"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii"});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 3);
    for (int line : {0, 1}) {
        const LineInfo* info = LineAt(rec, line)->info;
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->flags & LINFO_JUSTIFIED);
        EXPECT_EQ(info->justExtra, 4);
        EXPECT_EQ(info->justSpaceCount, 3);
        EXPECT_EQ(ColToPix(rec, 20, line, 0), 140);  // after the trailing space
    }
    const LineInfo* last = LineAt(rec, 2)->info;
    EXPECT_FALSE(last && (last->flags & LINFO_JUSTIFIED));
    EXPECT_EQ(GetJustifySpace(rec, 0, 0), 4);
    // The last argument counts spaces, not columns: 0 to 2 are stretched, and 3 is the trailing
    // space.
    EXPECT_EQ(GetJustifySpace(rec, 0, 3), 0);
}

TEST_F(LineLayoutTest, ParagraphSpacing) {
    struct Case {
        const char* name;
        uint32_t paraFlags;
        int spaceBetween;
        int spaceBefore;
        uint32_t lineFlags;
        int height;
        int before;
        int after;
    } cases[] = {
        {"exact 12 points with a 20 px font", 0, -240, 0, 0, 20, -2, -2},
        {"at least 18 points with a 16 px font", 0, 360, 0, 0, 16, 8, 0},
        {"double spacing ignores the line spacing", PFLAG_DOUBLE_SPACE, 360, 0, 0, 16, 0, 16},
        {"space before the first line", 0, 0, 240, LFLAG_PARA_FIRST, 16, 16, 0},
        {"no paragraph space on a percent-width line", 0, 0, 240, LFLAG_PARA_FIRST | LFLAG_PCT_WIDTH, 16, 0, 0},
        {"a border adds 40 twips", 0, 0, 0, LFLAG_PARA_FIRST | LFLAG_BORDER_FIRST, 16, 3, 0},
    };
    SetParagraphs({"abc"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paras_[0].flags = c.paraFlags;
        paras_[0].spaceBetween = c.spaceBetween;
        paras_[0].spaceBefore = c.spaceBefore;
        LineAt(rec, 0)->flags = c.lineFlags;
        int before = 99, after = 99;
        // Exactly 240 twips is 16 px, 4 less than the 20 px font, taken half above and half below.
        // At least 360 twips is 24 px, and the 8 px missing from a 16 px font all go above. The 40
        // twips of a border round to 3 px.
        CalcParaSpacing(rec, 0, c.height, &before, &after, 1);
        EXPECT_EQ(before, c.before);
        EXPECT_EQ(after, c.after);
    }
}

TEST_F(LineLayoutTest, WrapWidths) {
    struct Case {
        const char* name;
        int printView;
        int columns;
        float columnSpace;
        int wrapWidth;
        int wrapWidth2;
        int width;
    } cases[] = {
        {"page width less the margins", 1, 1, 0, 0, 0, 576},
        {"a column count of 0 counts as one", 1, 0, 0.5f, 0, 0, 576},
        {"three narrow columns get a third of an inch", 1, 3, 2.9f, 0, 0, 32},
        {"two columns", 1, 2, 0.5f, 0, 0, (576 - 48) / 2},
        {"text area outside print view", 0, 1, 0, 0, 0, 640},
        {"sixty widths of M", 0, 1, 0, 60, 0, 600},
        {"fixed page width less the margins", 0, 1, 0, 0, 12240, 816 - 240},
    };
    SetParagraphs({"abc"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec->printView = c.printView;
        sections_[0].columns = c.columns;
        sections_[0].columnSpace = c.columnSpace;
        rec->wrapWidth = c.wrapWidth;
        rec->wrapWidth2 = c.wrapWidth2;
        // Two gaps of 2.9 inches take 556.8 of the 576 px and would leave about 6 px for each of
        // three columns, so the minimum of 32 applies. Two columns lose a single gap of 48 px and
        // get 264 each.
        EXPECT_EQ(GetWrapWidth(rec, 0, -1), c.width);
    }
    // The settings of the last case would give 576, so this shows that line -1 goes by the text
    // area alone.
    EXPECT_EQ(GetWrapWidth(rec, -1, -1), rec->textWidth);
}

TEST_F(LineLayoutTest, PrintViewMeasuresInPrinterPixelsAndStoresHeights) {
    rec->printView = 1;
    paras_[0].spaceBefore = 240;
    SetParagraphs({std::string(100, 'a')});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_EQ(LineAt(rec, 0)->len, 3600 / 43);   // 576 px at 600 dpi, 43 px a character
    EXPECT_EQ(LineAt(rec, 0)->height, 100 + 100);  // font height and 240 twips before
    EXPECT_EQ(LineAt(rec, 1)->height, 100);
}

TEST_F(LineLayoutTest, ColumnsAndPixels) {
    rec->textWidth = 640;
    SetParagraphs({"abc", ""});
    WrapAll();
    EXPECT_EQ(ColToPix(rec, 1, 0, 1), 7 + 3);  // the middle of 'b'
    EXPECT_EQ(ColToPix(rec, 1000, 0, 0), ColToPix(rec, COL_WALK_LIMIT, 0, 0));
    EXPECT_EQ(PixToCol(rec, 8, 0), 1);
    EXPECT_EQ(PixToCol(rec, 5000, 0), 3);  // before the paragraph mark
    // Cuts the line to length 0, so that not even a paragraph mark is left on it.
    LineAlloc(rec, 1, LineAt(rec, 1)->len, 0);
    EXPECT_EQ(PixToCol(rec, 50, 1), 0);  // an empty line has column 0
    EXPECT_EQ(PixToCol(rec, 50, 99), 0);

    rec->wordWrap = 0;
    SetLines({std::string(400, 'a')});
    // The line is longer than the walk limit, so a far x yields the limit and not the end of the
    // line.
    EXPECT_EQ(PixToCol(rec, 100000, 0), COL_WALK_LIMIT);
}

TEST_F(LineLayoutTest, FlowJumpAtColumnZero) {
    SetParagraphs({"abc"});
    // The jump is written by hand and no wrap follows, since a wrap would work it out anew. The
    // column it names moves too, so "a" starts at 50 and "b" at 57.
    LineInfo* info = AllocLineInfo(rec, 0);
    ASSERT_TRUE(info);
    info->flags = LINFO_FLOW_JUMP;
    info->jumpCol = 0;
    info->jumpWidth = 50;
    EXPECT_EQ(ColToPix(rec, 0, 0, 0), 50);
    EXPECT_EQ(ColToPix(rec, 1, 0, 0), 57);
}

TEST_F(LineLayoutTest, BoxedTextGetsItsMargins) {
    fonts_[1] = fonts_[0];
    fonts_[1].style = CSTYLE_BOXED;
    devices_[1] = devices_[0];
    rec->totalFonts = 2;
    rec->flagExtraWidth = 3;
    SetParagraphs({"abcd"});
    std::vector<uint16_t> ids = {1, 1, 0, 0, 0};
    ASSERT_EQ(PutLineChars(rec, 0, 0, 5, nullptr, nullptr, ids.data(), nullptr), 1);
    WrapAll();
    const LineInfo* info = LineAt(rec, 0)->info;
    ASSERT_TRUE(info && info->charFlags);
    // Mark 1 opens the box and mark 2 closes it, each adding 3 px on its own side, so column 2
    // stands at 3 + 14 + 3 = 20.
    EXPECT_EQ(info->charFlags[0], 1);
    EXPECT_EQ(info->charFlags[1], 2);
    EXPECT_EQ(info->charFlags[2], 0);
    EXPECT_EQ(ColToPix(rec, 0, 0, 0), 3);
    EXPECT_EQ(ColToPix(rec, 2, 0, 0), 3 + 14 + 3);
    EXPECT_EQ(ColToPix(rec, 0, 0, 1), 3 + 3);  // the margin and half the glyph
    // Typing may grow the line past its marks: they are read only where they exist.
    LineAt(rec, 0)->info->charFlagCount = 1;
    // With a single mark left the closing margin is not read, and column 2 falls back to 17.
    EXPECT_EQ(ColToPix(rec, 2, 0, 0), 3 + 14);
}

TEST_F(LineLayoutTest, SectionBreakLineHeightInPageMode) {
    rec->printView = rec->pageMode = 1;
    for (uint32_t flags : {0u, SECT_NEW_PAGE}) {
        SCOPED_TRACE(flags);
        sections_[0].flags = flags;
        SetLines({std::string(1, CHAR_SECTION_BREAK), P("y")});
        // The current line is the text after the break, so the break is measured as a line without
        // the caret.
        rec->curLine = 1;
        WrapAll();
        ASSERT_EQ(Text(0), std::string(1, CHAR_SECTION_BREAK));
        EXPECT_EQ(LineAt(rec, 0)->height, flags ? 100 : 0);
    }
}

TEST_F(LineLayoutTest, ScreenLineHeight) {
    paras_[0].spaceAfter = 150;
    SetParagraphs({"abc"});
    WrapAll();
    EXPECT_EQ(GetScrLineHeight(rec, 0, 1), 16 + 10);
    EXPECT_EQ(GetLineFontHeight(rec, 5, nullptr, nullptr), 16);  // past the end: the default font
}

TEST_F(LineLayoutTest, FrameTableGrowsInSteps) {
    rec->maxTextFrames = 1;
    // The table has one entry more than maxTextFrames, hence two for a maximum of 1.
    rec->textFrameTable = static_cast<TextFrame*>(OurAlloc(2 * int(sizeof(TextFrame))));
    ASSERT_TRUE(rec->textFrameTable);
    rec->textFrameTable[1].firstLine = 7;
    ASSERT_EQ(InitFrameSlot(rec, 30), 1);
    // The size goes 1, 21, 41, in steps of 20 until slot 30 fits.
    EXPECT_EQ(rec->maxTextFrames, 41);
    EXPECT_EQ(rec->textFrameTable[1].firstLine, 7);  // the old entries came along
    // This reference points into the table and must not be used after the next InitFrameSlot,
    // which may move it.
    const TextFrame& fresh = rec->textFrameTable[30];
    EXPECT_EQ(fresh.width, 9999);
    EXPECT_EQ(fresh.screenWidth, 9999);
    EXPECT_EQ(fresh.height, rec->textHeight);
    EXPECT_EQ(fresh.screenHeight, rec->textHeight);
    EXPECT_EQ(fresh.bkColor, 0xFFFFFFu);
    EXPECT_EQ(fresh.firstLine, 0);
    ASSERT_EQ(InitFrameSlot(rec, 120), 1);
    EXPECT_EQ(rec->maxTextFrames, 151);  // 41 → 61 → 81 → 101, then 50 at a time

    // When growth fails the caller gets 0, while the old table and its size stay in use, so the
    // entries survive and the table can still be freed below.
    SetAllocFault(ALLOC_OUR, 1, -1);
    TextFrame* before = rec->textFrameTable;
    EXPECT_EQ(InitFrameSlot(rec, 400), 0);
    ClearAllocFaults();
    EXPECT_EQ(rec->maxTextFrames, 151);
    EXPECT_EQ(rec->textFrameTable, before);
    OurFree(rec->textFrameTable);
    rec->textFrameTable = nullptr;
}

TEST_F(LineLayoutTest, RowsLocateLinesInLineMode) {
    SetParagraphs({"a", "b", "c"});
    rec->maxTextFrames = 1;
    rec->textFrameTable = static_cast<TextFrame*>(OurAlloc(2 * int(sizeof(TextFrame))));
    ASSERT_TRUE(rec->textFrameTable);
    InitFrameSlot(rec, 0);
    TextFrame& frame = rec->textFrameTable[0];
    frame.firstPainted = 1;
    frame.lastPainted = 2;
    frame.rowBase = 0;
    rec->rowTop[0] = 0;
    rec->rowTop[1] = 20;
    rec->rowHeight[0] = rec->rowHeight[1] = 20;
    rec->rowIndentX[1] = 30;
    EXPECT_EQ(GetLineY(rec, 2), 20);
    EXPECT_EQ(GetLineY(rec, 0), 0);  // clamped to the painted rows
    // Unlike the position, the height is not clamped: a line that is not painted reports 0.
    EXPECT_EQ(GetCachedLineHeight(rec, 0), 0);
    EXPECT_EQ(GetCachedLineHeight(rec, 2), 20);
    EXPECT_EQ(PixToLine(rec, 0, -5), 1);
    EXPECT_EQ(PixToLine(rec, 0, 5), 1);
    EXPECT_EQ(PixToLine(rec, 0, 25), 2);
    EXPECT_EQ(PixToLine(rec, 0, 500), 2);
    EXPECT_EQ(GetLineX(rec, 2), 30);
    EXPECT_EQ(ColToPix(rec, 1, 2, 0), 37);
    OurFree(rec->textFrameTable);
    rec->textFrameTable = nullptr;
}

// An empty header between its delimiter lines takes no room; on the first
// line there is no neighbour above, so the line keeps its height.
TEST_F(LineLayoutTest, EmptyHeaderBetweenDelimitersHasNoHeight) {
    rec->printView = 1;
    paras_[1].flags = PFLAG_HEADER;
    rec->paraCount = 2;
    for (bool atTop : {false, true}) {
        SCOPED_TRACE(atTop);
        std::vector<std::string> lines;
        if (!atTop) lines.push_back(std::string(1, CHAR_HEADER));
        lines.push_back(P(""));
        lines.push_back(std::string(1, CHAR_HEADER));
        lines.push_back(P("body"));
        SetLines(lines);
        int header = atTop ? 0 : 1;
        LineAt(rec, header)->para = 1;
        for (int i = 0; i < rec->totalLines; ++i)
            if (Text(i) == std::string(1, CHAR_HEADER)) LineAt(rec, i)->flags = LFLAG_HEADER;
        rec->curLine = rec->totalLines - 1;
        WrapAll();
        // Confirms that wrapping left the header at this index before its height is read.
        ASSERT_EQ(Text(header), P(""));
        EXPECT_EQ(LineAt(rec, header)->height, atTop ? 100 : 0);
    }
}

// Run heights: a closing mark after text is left out; either the screen or the printer metrics.
TEST_F(LineLayoutTest, RunFontHeight) {
    fonts_[1] = fonts_[0];
    fonts_[1].height = 30, fonts_[1].ascent = 20, fonts_[1].extLeading = 3;
    devices_[1] = devices_[0];
    devices_[1].height = 190, devices_[1].ascent = 120, devices_[1].extLeading = 9;
    fonts_[2] = fonts_[0];
    fonts_[2].height = 25, fonts_[2].ascent = 5;  // shallow but deep
    devices_[2] = devices_[0];
    fonts_[0].extLeading = 1;
    rec->totalFonts = 3;
    struct Case {
        const char* name;
        std::string text;
        std::vector<uint16_t> ids;
        int screen, height, ascent, leading;
    } cases[] = {
        {"plain screen", "ab", {0, 0}, 1, 16, 13, 1},
        {"mixed screen", "ab", {0, 1}, 1, 20 + 10, 20, 3},
        {"ascent and descent from different fonts", "ab", {0, 2}, 1, 13 + 20, 13, 1},
        {"mixed printer", "ab", {0, 1}, 0, 120 + 70, 120, 9},
        {"tall para mark left out", std::string("a") + char(CHAR_PARA), {0, 1}, 1, 16, 13, 1},
        {"tall line break left out", std::string("a") + char(CHAR_LINE_BREAK), {0, 1}, 1, 16, 13, 1},
        {"lone mark counts", std::string(1, char(CHAR_PARA)), {1}, 1, 30, 20, 3},
        {"bad id skipped", "ab", {0, 7}, 1, 16, 13, 1},
        {"empty run", "", {}, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither output may stay at -1: an empty run still has to write 0 to both.
        int a = -1, l = -1;
        // The largest ascent and the largest descent are found separately and then added. Entry 0
        // has 13 above and 3 below the baseline, entry 2 has 5 and 20, so together they need 13 +
        // 20 = 33, more than either font alone.
        EXPECT_EQ(GetRunFontHeight(rec, c.text.data(), c.ids.data(), int(c.ids.size()), c.screen, &a, &l), c.height);
        EXPECT_EQ(a, c.ascent);
        EXPECT_EQ(l, c.leading);
    }
}

}  // namespace
