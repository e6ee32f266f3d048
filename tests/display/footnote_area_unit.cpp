// The footnote area: its rules, and the wrapping of footnote text filled into
// the wrap buffer by hand.
#include <cstring>
#include <string>
#include <vector>

#include "format/char_widths.h"
#include "tests/display/paint_fixture.h"

namespace {

// Measures and draws footnote text through DrawWrappedText, then paints whole footnote areas and
// reads their pixels back. Fill puts text straight into the wrap buffer, and Draw swaps gTextOut
// for a recorder, so the tests can compare the measured height with the lines really sent to the
// DC. Widths and line heights are worked out in reference-device units and scaled to the screen
// with MulDiv, as the expected values need. A last test loads a page-view document and checks the
// footnote area at the foot of its page.
struct Out {
    std::string text;
    int x;
    int y;
};
std::vector<Out> gOut;
// Stands in for gTextOut: it notes the text and position, then draws as usual, so pixel checks
// still work. Calls without characters draw no text and are not recorded.
BOOL WINAPI RecordFootnote(HDC dc, int x, int y, UINT options, const RECT* r, LPCSTR text, UINT count, const INT* dx) {
    if (count) gOut.push_back({std::string(text, count), x, y});
    return ExtTextOutA(dc, x, y, options, r, text, count, dx);
}

class FootnoteArea : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        Make(420, 260);
        SetParagraphs({"Body"});
        ASSERT_NE(rec->wrapBuf, nullptr);
        ASSERT_GT(rec->printerResX, 0);
        // The output function is global, so it must be put back after each test or later tests
        // would go on recording.
        saved = gTextOut;
    }
    void TearDown() override {
        gTextOut = saved;
        rec->pageMode = rec->printView = 0;
        PaintTest::TearDown();
    }
    // Loads the wrap buffer as if the text had been gathered there: all characters in font 0 and,
    // where the array exists, no extra lead. No terminator is written, since the callers pass the
    // length.
    void Fill(const std::string& text) {
        ASSERT_LT(int(text.size()), rec->wrapBufSize);
        memcpy(rec->wrapBuf, text.data(), text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            rec->wrapFonts[i] = 0;
            if (rec->wrapLead) rec->wrapLead[i] = 0;
        }
    }
    // Reference-device width; the screen's stands in without a printer.
    int CharWidth(char c) {
        int w = GetFontCharWidth(rec, 0, 0, (unsigned char)c, 0);
        // A screen width of 8 pixels at 96 per inch becomes 50 units at 600 per inch.
        return w > 0 ? w : MulDiv(GetFontCharWidth(rec, 0, 1, (unsigned char)c, 0), rec->printerResX, rec->resX);
    }
    int LineHeight() {
        int h = rec->fontDevTable ? rec->fontDevTable[0].height : 0;
        return h > 0 ? h : MulDiv(rec->fontTable[0].height, rec->printerResY, rec->resY);
    }
    // The lines drawn on screen by one call, as (text, x).
    std::vector<Out> Draw(const std::string& text, int width) {
        Fill(text);
        gOut.clear();
        gTextOut = RecordFootnote;
        HDC dc = VyrGetBufferDC(window);
        rec->curTextFrame = 0;
        // The last two arguments ask for screen units and for real drawing; the measuring calls
        // elsewhere pass 0 as the last one and need no DC.
        DrawWrappedText(rec, dc, 0, 0, 0, int(text.size()), width, 1, 1);
        gTextOut = saved;
        // One line may be sent in several pieces. Pieces that follow each other with the same y
        // are joined, and the x of the first piece is kept as the start of the line.
        std::vector<Out> lines;
        for (const Out& o : gOut)
            if (!lines.empty() && lines.back().y == o.y) lines.back().text += o.text;
            else lines.push_back(o);
        return lines;
    }
    TextOutFunction saved = nullptr;
};

TEST_F(FootnoteArea, WrapsAtTheLastSpaceOrAfterTheCharacterThatPassesTheWidth) {
    // In reference units, the unit in which DrawWrappedText takes its width, also when it answers
    // in screen pixels.
    const int w = CharWidth('x');
    ASSERT_GT(w, 0);
    struct Case {
        const char* name;
        std::string text;
        int widthChars;
        int lines;
    } cases[] = {
        {"fits", "xx xx", 20, 1},
        {"no space: cut after the character that passes", "xxxxxxxxxx", 4, 3},
        {"a line break ends the line", std::string("xx") + char(CHAR_LINE_BREAK) + "xx", 20, 2},
        {"the paragraph end ends the line", std::string("xx") + char(rec->paraChar) + "xx", 20, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.text);
        // Without a DC and with drawing off the call only returns the height: first in reference
        // units, then below in screen pixels.
        int h = DrawWrappedText(rec, nullptr, 0, 0, 0, int(c.text.size()), c.widthChars * w, 0, 0);
        EXPECT_EQ(h, c.lines * LineHeight());
        int screen = DrawWrappedText(rec, nullptr, 0, 0, 0, int(c.text.size()), c.widthChars * w, 1, 0);
        // Each line is rounded before the sum, not the total after it. With a height of 115 at 600
        // per inch and a 96 per inch screen, a line is 18 pixels and three are 54, while
        // converting 345 at once would give 55.
        EXPECT_EQ(screen, c.lines * MulDiv(LineHeight(), rec->resY, rec->printerResY));
    }
}

TEST_F(FootnoteArea, LaterLinesHangByTheFirstWord) {
    // "1 " is the number and its space: every later line starts that far in.
    const std::string text = "1 aaaa bbbb cccc dddd";
    const int width = CharWidth('a') * 12;
    Fill(text);
    int measured = DrawWrappedText(rec, nullptr, 0, 0, 0, int(text.size()), width, 1, 0);
    std::vector<Out> lines = Draw(text, width);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(measured, int(lines.size()) * MulDiv(LineHeight(), rec->resY, rec->printerResY))
        << "what is measured is what is drawn";
    // rfind with position 0 can match only at the start, so this tests the beginning of the line.
    EXPECT_EQ(lines[0].text.rfind("1 aaaa", 0), 0u) << lines[0].text;
    // The two widths are added in reference units and converted once, so the hang is rounded a
    // single time.
    int hang = MulDiv(CharWidth('1') + CharWidth(' '), rec->resX, rec->printerResX);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].x, lines[0].x + hang) << i;
}

TEST_F(FootnoteArea, AFirstWordFillingTheWidthGivesNoHangingIndent) {
    const std::string text = "xxxxxxxxxxxx yy";
    // The first word is twice as wide as the line. An indent of its width would leave no room for
    // text on later lines, so all lines must start at the same x.
    const int width = CharWidth('x') * 6;
    std::vector<Out> lines = Draw(text, width);
    ASSERT_GE(lines.size(), 2u);
    for (const Out& l : lines) EXPECT_EQ(l.x, lines[0].x) << l.text;
    EXPECT_LE(lines.size(), 4u) << "not one character per line";
}

TEST_F(FootnoteArea, SeparatorAndBottomRule) {
    rec->printView = rec->pageMode = 1;
    int savedFrames = rec->totalTextFrames;
    ASSERT_EQ(InitFrameSlot(rec, 0), 1);
    TextFrame& f = rec->textFrameTable[0];
    f.x = 0, f.y = 100, f.width = 300, f.height = 60;
    // A first line after the last one means that the frame holds no body lines; only the footnote
    // area's own marks are painted.
    f.firstLine = 1, f.lastLine = 0;
    f.flags = TFRAME_FOOTNOTES;
    rec->totalTextFrames = 1;
    // 50 units of 1440 to the inch: at 96 pixels per inch that is 3.33, rounded to 3. The
    // separator is then looked for at row 100 + 1 and the bottom rule at row 160 - 1.
    const int gap = MulDiv(50, rec->resY, 1440);
    for (int borderView : {0, 1}) {
        SCOPED_TRACE(borderView);
        rec->borderView = borderView;
        HDC dc = VyrGetBufferDC(window);
        DrawFootnoteArea(rec, dc, 0, 1);
        Image im = Buffer();
        // Turns frame coordinates into buffer pixels: add the text area's corner and take off the
        // scrolled distance.
        int ox = rec->textRect.left - rec->winOrgX, oy = rec->textRect.top - rec->winOrgY;
        int sep = 0;
        for (int x = 0; x < 300; ++x) sep += im.at(ox + x, oy + 100 + gap / 2) == 0xC0C0C0;
        EXPECT_EQ(sep, 300 / 3) << "a third of the frame, grey";
        int dots = 0;
        for (int x = 0; x < 300; ++x) dots += im.at(ox + x, oy + 160 - gap / 2) == BLACK;
        // One dot in three pixels over a width of 300 makes 100.
        EXPECT_EQ(dots, borderView ? 0 : 100) << "a dotted rule at the bottom outside the border view";
        SaveOnFailure("footnote_area", im);
    }
    rec->borderView = 0;
    rec->totalTextFrames = savedFrames;
}

}  // namespace

// The page-view sample: a landscape page whose foot lies inside the window,
// so its footnote area, separator and text must be painted there.
class FootnotePage : public PaintTest {
protected:
    void TearDown() override {
        gTextOut = saved;
        PaintTest::TearDown();
    }
    // Taken when the test object is built, before the body swaps in the recorder, so TearDown can
    // put it back at any time.
    TextOutFunction saved = gTextOut;
};

TEST_F(FootnotePage, ThePageViewSampleShowsItsFootnoteAreaAtThePageFoot) {
    CreateParams p = ChildParams();
    p.createWidth = 780;
    p.createHeight = 520;
    p.windowStyle = WS_CHILD | WS_VISIBLE;
    p.inputType = 'F';
    p.pageMode = p.printView = 1;
    const std::string file = std::string(VYR_SOURCE_DIR_WIN) + "/tests/display/page_view.rtf";
    // Strictly less than the array size, because the copy below also takes the terminating zero.
    ASSERT_LT(file.size(), sizeof p.fileName);
    memcpy(p.fileName, file.c_str(), file.size() + 1);
    window = Create(p);
    ASSERT_NE(window, nullptr);
    // This test creates its own window and does not call Make, so it has to set the fixture's
    // window and record itself.
    rec = Record(window);
    ASSERT_NE(rec, nullptr);
    // The host must be larger than the 780 by 520 child, or the foot of the page would be clipped.
    SetWindowPos(host.window(), HWND_TOP, 0, 0, 820, 580, SWP_SHOWWINDOW);
    // Without a printer the document's paper is not taken on reading: give it as the reader would.
    if (!rec->printerSelected) {
        ASSERT_EQ(VyrSetPaperEx(window, 0, 11520, 7920, ORIENT_LANDSCAPE, 0), 1);
        // The new paper changes where the page ends, so the pages are laid out again before the
        // page table is checked.
        VyrRepaginate(window, 1);
    }
    ASSERT_TRUE(rec->pageMode && rec->pageTable && rec->pageCount >= 1);
    ASSERT_GT(rec->pageTable[0].footnoteHeight, 0) << "the page holds the footnote";

    gOut.clear();
    gTextOut = RecordFootnote;
    Repaint();
    gTextOut = saved;
    int fn = -1;
    for (int i = 0; i < rec->totalTextFrames; ++i)
        if (rec->textFrameTable[i].flags & TFRAME_FOOTNOTES) fn = i;
    ASSERT_GE(fn, 0) << "a footnote frame";
    const TextFrame& f = rec->textFrameTable[fn];
    // The pixel checks below look at the foot of the frame and mean something only if it is on
    // screen.
    ASSERT_LE(f.y + f.height, rec->winOrgY + rec->textHeight) << "the page foot is in the view";
    EXPECT_NE(f.flags & TFRAME_PAINTED, 0u);

    Image im = Buffer();
    const int gap = MulDiv(50, rec->resY, 1440);
    const int ox = rec->textRect.left - rec->winOrgX, oy = rec->textRect.top - rec->winOrgY;
    const int textX = f.x + f.spaceLeft;
    int sep = 0;
    for (int x = textX; x < textX + f.width; ++x) sep += im.at(ox + x, oy + f.y + gap / 2) == 0xC0C0C0;
    EXPECT_EQ(sep, f.width / 3) << "the grey separator over a third of the frame";
    bool text = false;
    // Recorded positions are in the same text coordinates as the frame, so y is compared without
    // the buffer offset. The phrase must come in one output call, as pieces are not joined here.
    for (const Out& o : gOut) text |= o.text.find("footnote text") != std::string::npos && o.y >= f.y && o.y < f.y + f.height;
    EXPECT_TRUE(text) << "the footnote text stands in the area";
    // Its characters have their widths (a hidden format's measure 0 until shown).
    int first = 0, last = -1;
    // The gap is left out at both ends so that the separator and a bottom rule cannot be mistaken
    // for text.
    im.extent(0xFFFFFF, oy + f.y + gap, oy + f.y + f.height - gap, &first, &last);
    EXPECT_GT(last - first, f.width / 4) << "the text spreads over its line";
    // The last frame of the set: the view below it is the page's background, not left unpainted.
    const int below = oy + f.y + f.height;
    ASSERT_LT(below + 4, oy + rec->winOrgY + rec->textHeight);
    // The end bounds are exclusive: rows below + 1 to below + 3, three full rows of white.
    EXPECT_EQ(im.count(WHITE, ox + textX, below + 1, ox + textX + f.width, below + 4), 3 * f.width);
    SaveOnFailure("footnote_page", im);
}
