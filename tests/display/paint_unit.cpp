// Rows as painted: text, indents and alignment, selection and paragraph
// backgrounds, marker lines, read back from the off-screen buffer.
#include "tests/display/paint_fixture.h"

namespace {

using Paint = PaintTest;

// Long enough to wrap at the default 400 pixels, yet short enough to end on the second row: the
// first test counts on rows 0 and 1 for this text and on row 2 for the empty paragraph after it.
constexpr const char* LONG_TEXT = "Hello world, this is the first paragraph of a document that wraps at the edge.";

TEST_F(Paint, RowsShowTheirTextAndEverythingElseIsCleared) {
    Make();
    SetParagraphs({LONG_TEXT, "", "Short"});
    Repaint();
    Image image = Buffer();
    // Repaint() leaves here the range of rows it painted. The document fits the window, so the
    // range must run from the first line to the last.
    const TextFrame& frame = rec->textFrameTable[0];
    EXPECT_EQ(frame.firstPainted, 0);
    EXPECT_EQ(frame.lastPainted, rec->totalLines - 1);
    ASSERT_GE(rec->totalLines, 4) << "the first paragraph wraps";
    for (int row = 0; row < rec->totalLines; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(rec->rowHeight[row], 0);
        // rowTop holds one entry more than there are rows: entry row + 1 is the bottom edge of a
        // row, and RowBottom() reads it. The check therefore has to hold for the last row too.
        EXPECT_EQ(rec->rowTop[row + 1], rec->rowTop[row] + rec->rowHeight[row]) << "no paragraph spacing";
    }
    int last = rec->totalLines - 1;
    EXPECT_GT(image.countNot(WHITE, 0, RowTop(0), rec->textWidth, RowBottom(0)), 0) << "text in the first row";
    EXPECT_EQ(image.countNot(WHITE, 0, RowTop(2), rec->textWidth, RowBottom(2)), 0) << "the empty paragraph";
    int first, lastX;
    image.extent(WHITE, RowTop(last), RowBottom(last), &first, &lastX);
    EXPECT_LE(first, 2);
    // Column 5 is the place just after the five letters of "Short", so the last marked pixel must
    // lie strictly left of it.
    EXPECT_LT(lastX, ColToPix(rec, 5, last, 0)) << "nothing drawn past the text";
    EXPECT_EQ(image.countNot(WHITE, 0, RowBottom(last), rec->textWidth, rec->textRect.bottom), 0)
        << "the fresh buffer below the last row is cleared";
    SaveOnFailure("rows", image);
}

// One row changed by its paragraph format; the rows around it stay plain.
TEST_F(Paint, IndentsAlignmentAndBackgrounds) {
    struct Case {
        const char* name;
        void (*change)(ParaFormat&);
        void (*check)(const Image&, int top, int bottom, InstanceRecord* rec);
    } cases[] = {
        {"left indent", [](ParaFormat& p) { p.leftIndent = 720; },
         [](const Image& im, int top, int bottom, InstanceRecord*) {
             int first, last;
             im.extent(WHITE, top, bottom, &first, &last);
             // 720 twips are half an inch, 48 pixels at 96 dpi. The 8 pixels of slack leave room
             // for the blank edge before the ink of the first letter.
             EXPECT_GE(first, 48);
             EXPECT_LT(first, 56);
         }},
        {"right aligned", [](ParaFormat& p) { p.flags |= PFLAG_RIGHT; },
         [](const Image& im, int top, int bottom, InstanceRecord* rec) {
             int first, last;
             im.extent(WHITE, top, bottom, &first, &last);
             EXPECT_GE(last, rec->textWidth - 6);
             // The left end is checked as well: text that had been stretched to the right edge,
             // not moved there, would start in the left half.
             EXPECT_GT(first, rec->textWidth / 2);
         }},
        {"centred", [](ParaFormat& p) { p.flags |= PFLAG_CENTER; },
         [](const Image& im, int top, int bottom, InstanceRecord* rec) {
             int first, last;
             im.extent(WHITE, top, bottom, &first, &last);
             // Compares the blank columns on both sides. In a text width of 400, ink from 130 to
             // 269 leaves 130 on the left and 400 - 1 - 269 = 130 on the right.
             EXPECT_NEAR(first, rec->textWidth - 1 - last, 3);
         }},
        {"50 % shading", [](ParaFormat& p) { p.shading = 5000; },
         [](const Image& im, int top, int bottom, InstanceRecord* rec) {
             // Sampled 10 pixels from the right edge, beyond the short text, so that the fill is
             // read and not a letter.
             EXPECT_EQ(im.at(rec->textWidth - 10, (top + bottom) / 2), 0x979797u) << "level 127 falls to 104, shown as 151";
             EXPECT_EQ(im.at(0, top), 0x979797u) << "from the box start";
         }},
        {"background colour", [](ParaFormat& p) { p.bkColor = RGB(200, 220, 240); },
         [](const Image& im, int top, int bottom, InstanceRecord* rec) {
             // Image pixels are 0x00RRGGBB while a COLORREF holds red in its low byte, so RGB(200,
             // 220, 240) reads back as C8, DC, F0 in that order.
             EXPECT_EQ(im.at(rec->textWidth - 10, (top + bottom) / 2), 0xC8DCF0u);
         }},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetParagraphs({"Plain above", "The changed paragraph", "Plain below"});
        SetPara(1, c.change);
        Repaint();
        Image image = Buffer();
        c.check(image, RowTop(1), RowBottom(1), rec);
        // The neighbours are sampled at the same column as the fill, which their short text does
        // not reach. White there shows that the colour or shading of row 1 did not spread to them.
        EXPECT_EQ(image.at(rec->textWidth - 10, RowTop(0) + 1), WHITE);
        EXPECT_EQ(image.at(rec->textWidth - 10, RowBottom(2) - 1), WHITE);
        SaveOnFailure(std::string("para-") + c.name, image);
    }
}

TEST_F(Paint, SelectionIsDrawnInverted) {
    Make();
    SetParagraphs({"Selected text here", "A whole line"});
    // The selection is written straight into the record, with no mouse or keyboard messages. The
    // end column is exclusive: 0 to 8 covers the eight letters of "Selected", and ColToPix() of
    // column 8 gives its right edge.
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = 0;
    rec->hilightBegCol = 0;
    rec->hilightEndCol = 8;
    Repaint();
    Image image = Buffer();
    int right = ColToPix(rec, 8, 0, 0);
    int area = right * (RowBottom(0) - RowTop(0));
    // Letter strokes cover less than half of their box, so black has to be the majority when the
    // background is inverted; the white pixels counted next are the strokes.
    EXPECT_GT(image.count(BLACK, 0, RowTop(0), right, RowBottom(0)), area / 2) << "inverted background";
    EXPECT_GT(image.count(WHITE, 0, RowTop(0), right, RowBottom(0)), 0) << "inverted text";
    EXPECT_EQ(image.at(rec->textWidth - 5, RowTop(0) + 1), WHITE) << "a character block ends with its text";
    SaveOnFailure("selection-chars", image);

    // The columns 0 to 8 of the block before are left in the record. A line block must ignore them
    // and fill the row up to the right edge.
    rec->hilightType = SEL_LINE_BLOCK;
    rec->hilightBegLine = rec->hilightEndLine = 1;
    Repaint();
    image = Buffer();
    EXPECT_EQ(image.at(rec->textWidth - 5, RowTop(1) + 1), BLACK) << "a line block reaches the right edge";
    EXPECT_EQ(image.at(rec->textWidth - 5, RowTop(0) + 1), WHITE);
    SaveOnFailure("selection-line", image);
}

// The buffer row is spoiled; a one-row paint must give back what a full paint drew.
TEST_F(Paint, OneRowPaintMatchesTheFullPaint) {
    Make();
    SetParagraphs({"First row", "Second row with more text", "Third row"});
    Repaint();
    // Read() copies the pixels, so this image stays as the reference while the buffer itself is
    // spoiled below.
    Image full = Buffer();
    HDC dc = VyrGetBufferDC(window);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The buffer DC has its origin at the text area, so rowTop is used as it stands. RowTop() adds
    // textRect.top for the client pixels that Buffer() reads after setting the origins to zero.
    RECT spoil = {0, rec->rowTop[1], rec->textWidth, rec->rowTop[2]};
    FillRect(dc, &spoil, red);
    // A strip of the row above is spoiled too. It must still be red afterwards, which tells a
    // one-row paint from a full one.
    spoil = {0, rec->rowTop[0], 20, rec->rowTop[1]};
    FillRect(dc, &spoil, red);
    DeleteObject(red);
    // The cursor's line and row must name the same text. The document is not scrolled, so both are
    // 1; PAINT_ROW then makes PaintWindow() paint the cursor row.
    rec->curLine = 1;
    rec->curRow = 1;
    rec->paintFlag = PAINT_ROW;
    PaintWindow(rec);
    Image row = Buffer();
    EXPECT_TRUE(row.sameBand(full, RowTop(1), RowBottom(1))) << "the cursor row as in the full paint";
    EXPECT_FALSE(row.sameBand(full, RowTop(0), RowBottom(0))) << "the row above was not painted";
    SaveOnFailure("row-vs-all", row);
}

// A row whose font height changed repaints from the row above to the bottom.
TEST_F(Paint, RowWithAnotherHeightPaintsDownFromTheRowAbove) {
    Make();
    SetParagraphs({"Zero", "One", "Two", "Three"});
    Repaint();
    Image full = Buffer();
    HDC dc = VyrGetBufferDC(window);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // With the whole text area red, a pixel that is still red after the paint was not painted.
    RECT all = {0, 0, rec->textWidth, rec->textHeight};
    FillRect(dc, &all, red);
    DeleteObject(red);
    // One pixel cannot be the true height of a text row, so measuring row 2 again is bound to find
    // a difference. rowTop keeps its values.
    rec->rowHeight[2] = 1;  // the cached height no longer matches
    rec->curLine = rec->curRow = 2;
    rec->paintFlag = PAINT_ROW;
    PaintWindow(rec);
    Image after = Buffer();
    // Red is 0xFF0000 in the image's byte order, though the COLORREF made by RGB(255, 0, 0) is
    // 0x0000FF.
    EXPECT_EQ(after.countNot(0xFF0000, 0, RowTop(0), rec->textWidth, RowBottom(0)), 0) << "row 0 untouched";
    // The band runs past the last row down to the end of the text area, so the blank space below
    // the text must be cleared as well.
    EXPECT_TRUE(after.sameBand(full, RowTop(1), rec->textRect.bottom)) << "rows 1 to the bottom";
    SaveOnFailure("from-row", after);
}

TEST_F(Paint, BreakLabelsAndParagraphMarks) {
    struct Case {
        const char* name;
        int readOnly;
        uint32_t flags;
        bool labelShown;
    } cases[] = {
        {"editable", 0, 0, true},
        {"read-only", 1, 0, false},
        {"read-only with labels", 1, FLAG_READONLY_BREAK_LABELS, true},
    };
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetLines({"above|", std::string(1, char(CHAR_PAGE_BREAK)), "below|"});
        // The break character has to keep a line to itself after wrapping, since the checks below
        // take row 1 as the break's row.
        ASSERT_EQ(rec->totalLines, 3);
        rec->readOnly = c.readOnly;
        // Clears the bit before setting the case's value, so a case does not inherit it from the
        // one before and the other flags are kept.
        rec->flags = (rec->flags & ~FLAG_READONLY_BREAK_LABELS) | c.flags;
        Repaint();
        Image image = Buffer();
        int middle = (RowTop(1) + RowBottom(1)) / 2;
        // The label is looked for in the middle third of the row, the rule at x = 5, far to its
        // left. Label and rule are expected to appear and vanish together.
        int dark = image.countNot(WHITE, rec->textWidth / 3, RowTop(1), 2 * rec->textWidth / 3, RowBottom(1));
        EXPECT_EQ(dark > 0, c.labelShown) << "\"Page Break\" in the middle";
        EXPECT_EQ(image.at(5, middle) != WHITE, c.labelShown) << "the rule";
        SaveOnFailure(std::string("break-") + c.name, image);
    }
    rec->readOnly = 0;

    SetParagraphs({"Marks"});
    Repaint();
    int first, plain, marked;
    // The right end of the text without marks is measured first; with the marks on, the ink must
    // reach more than 2 pixels further.
    Buffer().extent(WHITE, RowTop(0), RowBottom(0), &first, &plain);
    rec->showParaMarks = 1;
    Repaint();
    Image image = Buffer();
    image.extent(WHITE, RowTop(0), RowBottom(0), &first, &marked);
    EXPECT_GT(marked, plain + 2) << "the paragraph end shows as a mark";
    SaveOnFailure("para-mark", image);
}

// Rows of no height never run the screen-row arrays past their end.
TEST_F(Paint, ZeroHeightRowsStopAtTheRowArrays) {
    Make();
    std::vector<std::string> lines(SCREEN_ROWS + 100, "x|");
    SetLines(lines);
    // An italic font gives a table entry other than 0, so the zero height set below does not touch
    // the default font.
    int id = FindOrCreateFont(rec, rec->hdcWindow, 0, rec->fontTable[0].typeFace, 12, CSTYLE_ITALIC, 0, COLOR_NONE, 0,
                              0, 0, 0, 0, 0, 0);
    ASSERT_GT(id, 0);
    FontEntry& f = rec->fontTable[id];
    const int height = f.height, ascent = f.ascent;
    // Rows of no height never fill the window, so its bottom edge cannot end the loop over the
    // rows; with 100 lines more than SCREEN_ROWS, the array bound has to.
    f.height = f.ascent = 0;
    for (int i = 0; i < rec->totalLines; ++i) SetPackedFormat(LineAt(rec, i), uint16_t(id));
    rec->rewrapScope = REWRAP_NONE;
    PaintWindow(rec);
    // The last row may be SCREEN_ROWS - 2 at most, because its bottom edge is read from rowTop at
    // the next index.
    EXPECT_LT(rec->textFrameTable[0].lastPainted, SCREEN_ROWS - 1);
    f.height = height;
    f.ascent = ascent;
}

// A client smaller than its ruler and ribbon still has a row and no negative size.
TEST_F(Paint, TinyClientKeepsOneRow) {
    Make(60, 12);
    rec->showRuler = 1;
    rec->showStatus = 1;
    Repaint();
    // The row count is held at 1 where the space left under the ruler would give none.
    EXPECT_EQ(rec->winHeightRows, 1);
    EXPECT_GE(rec->textHeight, 0);
    EXPECT_GE(rec->textWidth, 0);
    EXPECT_EQ(rec->minThumbSize, 0) << "no scroll track";
}

// A buffer bitmap that cannot be made drops the buffer: painting goes to the window.
TEST_F(Paint, BufferThatCannotBeMadeIsDropped) {
    Make();
    SetParagraphs({"Text"});
    // At 32 bits a pixel this needs 3.6 billion bytes, which is too much for the bitmap. The
    // repaint must still report success, with both the DC and the bitmap gone.
    SetWindowPos(window, nullptr, 0, 0, 30000, 30000, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(VyrRepaint(window, 0), 1);
    EXPECT_EQ(VyrGetBufferDC(window), nullptr);
    EXPECT_EQ(rec->hbmBuffer, nullptr);
    SetWindowPos(window, nullptr, 0, 0, 400, 240, SWP_NOZORDER | SWP_NOMOVE);
    EXPECT_EQ(VyrRepaint(window, 0), 1);
    EXPECT_NE(VyrGetBufferDC(window), nullptr) << "a later layout makes it again";
}

// The n-th tab of a line shows the leader of the n-th stop of its tab set.
TEST_F(Paint, TabLeaders) {
    struct Case {
        const char* name;
        unsigned char leader;
        bool drawn;
    } cases[] = {{"none", TAB_LEADER_NONE, false},
                 {"dots", TAB_LEADER_DOTS, true},
                 {"hyphens", TAB_LEADER_HYPHENS, true},
                 {"underline", TAB_LEADER_UNDERLINE, true}};
    Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetParagraphs({"a\tb"});
        // One left tab at 2880 twips, 2 inches or 192 pixels at 96 dpi. The cases differ in the
        // leader alone.
        TabSet set = {};
        set.count = 1;
        set.pos[0] = 2880;
        set.type[0] = TAB_LEFT;
        set.leader[0] = c.leader;
        int tabId = FindOrAddTabId(rec, 0, &set);
        ASSERT_GT(tabId, 0);
        SetPara(0, [tabId](ParaFormat& p) { p.tabId = tabId; });
        // SetParagraphs() wrapped the line before it had this tab set, so it is wrapped again with
        // the new stop.
        ASSERT_EQ(WordWrap(rec, 0, 1 << 29), 1);
        Repaint();
        Image image = Buffer();
        // Column 1 is where the tab begins, after "a", and column 2 is where "b" begins. Two
        // pixels are cut off at both ends so that the edge of a letter is not taken for a leader.
        int from = ColToPix(rec, 1, 0, 0) + 2, to = ColToPix(rec, 2, 0, 0) - 2;
        ASSERT_GT(to - from, 100) << "the tab reaches the stop at 2 inches";
        EXPECT_EQ(image.countNot(WHITE, from, RowTop(0), to, RowBottom(0)) > 0, c.drawn);
        SaveOnFailure(std::string("tab-") + c.name, image);
    }
}

// Hidden text takes no room: the text after it follows at once.
TEST_F(Paint, HiddenTextTakesNoRoom) {
    Make();
    SetParagraphs({"abcd"});
    Repaint();
    int first, plain;
    Buffer().extent(WHITE, RowTop(0), RowBottom(0), &first, &plain);
    // Face and size are those of font 0, so the new entry differs by its hidden style and the
    // visible letters keep their widths.
    int hidden = FindOrCreateFont(rec, rec->hdcWindow, 0, rec->fontTable[0].typeFace, rec->fontTable[0].pointSize,
                                  CSTYLE_HIDDEN, COLOR_AUTO_TEXT, COLOR_NONE, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_GT(hidden, 0);
    SetLines({"abHIDDENcd|"});
    // Gives the line a format id for each character, which the loop needs to write single ids.
    // Characters 2 to 7 are the six letters of "HIDDEN".
    ASSERT_EQ(UnpackLineFormatIds(rec, 0), 1);
    for (int k = 2; k < 8; ++k) LineAt(rec, 0)->cfmt.ids[k] = uint16_t(hidden);
    Repaint();
    Image image = Buffer();
    int last;
    image.extent(WHITE, RowTop(0), RowBottom(0), &first, &last);
    // "abcd" ended at this column, so the hidden letters between "b" and "c" added no width.
    EXPECT_EQ(last, plain);
    EXPECT_EQ(image.count(BLACK, plain + 1, RowTop(0), rec->textWidth, RowBottom(0)), 0) << "nothing left unfilled";
    SaveOnFailure("hidden", image);
}

}  // namespace
