#include "tests/layout/wrap_fixture.h"

// What the line breaker does about paragraph frames beside and around the
// text, embedded controls, framed pictures and paragraph styles.

namespace {

class BreakerFramesTest : public TestDoc {
protected:
    void SetUp() override {
        TestDoc::SetUp();
        SetFlowStandIn(0, -1, 0, 0, 0);
        for (int c = 0; c < 256; ++c) wide_[c] = 50;
    }
    void TearDown() override {
        // The same call stands in SetUp, so flow settings from one test do not reach the next.
        SetFlowStandIn(0, -1, 0, 0, 0);
        // The table may point at this fixture's own paraFrames_ array, so rec lets go of it before
        // the base class tears the document down.
        rec->paraFrameTable = nullptr;
        TestDoc::TearDown();
    }
    // Format id 1 with the entry's style; other fields as the caller sets them.
    FontEntry& Picture(int id) {
        fonts_[id] = fonts_[0];
        fonts_[id].style = CSTYLE_PICTURE;
        devices_[id] = devices_[0];
        // An id must lie below totalFonts to count as a valid format, hence the count grows with
        // the highest entry filled.
        if (rec->totalFonts <= id) rec->totalFonts = id + 1;
        return fonts_[id];
    }
    void SetIds(int line, const std::vector<uint16_t>& ids) {
        // Callers pass one id per character, the paragraph mark included. A failed ASSERT only
        // leaves this helper; the calling test runs on.
        ASSERT_EQ(PutLineChars(rec, line, 0, int(ids.size()), nullptr, nullptr, ids.data(), nullptr), 1);
    }
    int wide_[256] = {};
    ParaFrame paraFrames_[2] = {};
};

// Print view: layout in 600 dpi pixels, 7 screen px = 43, a space 25.
TEST_F(BreakerFramesTest, WordJumpsOverTheFrameBand) {
    rec->printView = 1;
    struct Case {
        const char* name;
        int leftIndent;
        int bandLeft, bandWidth;
        int jumpCol, jumpX, jumpBandWidth, jumpWidth;
    } cases[] = {
        // "bbbb..." starts at 197 (32 px) and reaches the band at 600.
        {"the word that reaches the band", 0, 600, 600, 5, 600, 600, 192 - 32},
        // The indent (50, 8 px) lies inside the band: only the rest is jumped.
        {"a line starting inside the band", 120, 0, 600, 0, 50, 550, 96 - 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paras_[0].leftIndent = c.leftIndent;
        // In the first case the band runs from 600 to 1200, and 1200 is 192 px on screen. The text
        // before the word ends at 4 * 43 + 25 = 197, or 32 px, so the word moves by 160 px.
        SetFlowStandIn(0, 0, c.bandLeft, c.bandWidth, 0);
        SetParagraphs({"aaaa bbbbbbbbbbbbbbbb cc"});
        WrapAll();
        ASSERT_EQ(rec->totalLines, 1);
        const LineInfo* info = LineAt(rec, 0)->info;
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->flags & LINFO_FLOW_JUMP);
        EXPECT_EQ(info->jumpCol, c.jumpCol);
        EXPECT_EQ(info->jumpX, c.jumpX);
        EXPECT_EQ(info->jumpBandWidth, c.jumpBandWidth);
        EXPECT_EQ(info->jumpWidth, c.jumpWidth);
    }
    // The second case left an indent of 120, which would shift the text measured below.
    paras_[0].leftIndent = 0;
    SetFlowStandIn(0, 0, 600, 600, 0);
    SetParagraphs({"aaaa bbbbbbbbbbbbbbbb cc"});
    WrapAll();
    EXPECT_EQ(ColToPix(rec, 5, 0, 0), 192) << "the word stands at the band's right edge";
}

TEST_F(BreakerFramesTest, WordPushedPastTheLimitTakesNoJumpAlong) {
    rec->printView = 1;
    SetFlowStandIn(0, 0, 600, 2600, 0);  // the word would end past 3600
    SetParagraphs({"aaaa bbbbbbbbbbbbbbbb cc"});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_EQ(Text(0), "aaaa ");
    ASSERT_TRUE(LineAt(rec, 0)->info);
    EXPECT_EQ(LineAt(rec, 0)->info->jumpCol, -1);
    EXPECT_EQ(LineAt(rec, 0)->info->jumpWidth, 0);
    EXPECT_FALSE(LineAt(rec, 1)->info && (LineAt(rec, 1)->info->flags & LINFO_FLOW_JUMP));
}

TEST_F(BreakerFramesTest, FrameSkipIsKeptOnItsLine) {
    rec->textWidth = 140;
    SetFlowStandIn(1, 1, 0, 0, 60);
    SetParagraphs({"aaaa bbbb cccc dddd eeee"});
    WrapAll();
    ASSERT_EQ(rec->totalLines, 2);
    EXPECT_FALSE(LineAt(rec, 0)->info && (LineAt(rec, 0)->info->flags & LINFO_FRAME_SKIP));
    const LineInfo* info = LineAt(rec, 1)->info;
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->flags & LINFO_FRAME_SKIP);
    EXPECT_EQ(info->frameSkip, 60);
}

TEST_F(BreakerFramesTest, LineWithAnEmbeddedControl) {
    rec->textWidth = 140;
    Picture(1).pictKind = PICT_CONTROL;
    Picture(2).pictKind = PICT_DIB;
    fonts_[2].oleType = 5;  // an OLE control
    Picture(3).pictKind = PICT_DIB;
    for (uint16_t id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        SetParagraphs({"aaaa bbbb cccc dddd eeXe"});
        std::vector<uint16_t> ids(25, 0);
        ids[22] = id;
        SetIds(0, ids);
        WrapAll();
        ASSERT_EQ(rec->totalLines, 2);
        EXPECT_FALSE(LineAt(rec, 0)->flags & LFLAG_HAS_CONTROL);
        EXPECT_EQ((LineAt(rec, 1)->flags & LFLAG_HAS_CONTROL) != 0, id != 3);
    }
}

TEST_F(BreakerFramesTest, FramedPictureTakesNoRoomInTheLine) {
    rec->textWidth = 140;
    FontEntry& pict = Picture(1);
    pict.frameIndex = 1;
    pict.widths = wide_;
    devices_[1].height = devices_[1].ascent = 500;
    // Nineteen letters take 133 px and the mark 7, exactly 140, so any width given to the picture
    // would force a second line.
    SetParagraphs({std::string(19, 'a') + "X"});
    std::vector<uint16_t> ids(21, 0);
    ids[19] = 1;
    SetIds(0, ids);
    WrapAll();
    EXPECT_EQ(rec->totalLines, 1) << "50 px more would not fit";
    EXPECT_TRUE(LineAt(rec, 0)->flags & LFLAG_HAS_FRAMED_PICT);

    rec->printView = 1;
    WrapAll();
    EXPECT_EQ(LineAt(rec, 0)->height, 100) << "as high as its text";
    SetParagraphs({"X"});  // nothing but the picture: its mark gives the height
    SetIds(0, {1, 0});
    WrapAll();
    EXPECT_EQ(LineAt(rec, 0)->height, 100);
}

// "M" and its mark end at 17 px = 255 twips.
TEST_F(BreakerFramesTest, ParagraphFrameGrowsToHoldOneCharacter) {
    rec->paraFrameTable = paraFrames_;
    rec->paraFrameCount = 2;
    struct Case {
        const char* name;
        uint32_t flags;
        int width;
        std::string text;
        int grown;
    } cases[] = {
        {"text box", PFRAME_TEXT_BOX, 100, "M", 60 + 255},
        {"wide enough already", PFRAME_TEXT_BOX, 1000, "M", 1000},
        {"more than one character", PFRAME_TEXT_BOX, 100, "MM", 100},
        {"line object", PFRAME_LINE, 100, "M", 100},
        {"rectangle", PFRAME_RECT, 100, "M", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Wrapping can write a new width into the frame, so each case starts from a cleared one.
        paraFrames_[1] = {};
        paraFrames_[1].inUse = 1;
        paraFrames_[1].flags = c.flags;
        paraFrames_[1].width = c.width;
        paraFrames_[1].margin = 30;
        SetParagraphs({c.text, "body"});
        LineAt(rec, 0)->paraFrame = 1;
        WrapAll();
        EXPECT_EQ(paraFrames_[1].width, c.grown);
    }
}

// A justified line ends exactly at the limit, so the fit test refuses it
// unless it is measured unstretched while typed characters wait.
TEST_F(BreakerFramesTest, JustifiedLineOnTheTypingPathWhileInputWaits) {
    rec->printView = 1;
    paras_[0].flags = PFLAG_JUSTIFY;
    std::string words;
    while (words.size() < 120) words += "abc ";  // 23 to a line, one pixel short
    for (bool pending : {false, true}) {
        SCOPED_TRACE(pending);
        SetParagraphs({words});
        WrapAll();
        ASSERT_GE(rec->totalLines, 2);
        ASSERT_TRUE(LineAt(rec, 0)->info && (LineAt(rec, 0)->info->flags & LINFO_JUSTIFIED));
        rec->curLine = 0;
        rec->curCol = 3;
        rec->rewrapScope = REWRAP_LINE;
        // Set beforehand so that a change to PAINT_ROW shows the line was found to fit and only
        // its row needs painting.
        rec->paintFlag = PAINT_ALL;
        if (pending) PostThreadMessageA(GetCurrentThreadId(), WM_CHAR, 'x', 0);
        WordWrap(rec, 0, 1);
        MSG msg;
        // Takes the posted character out of the thread's queue, or it would still be waiting in
        // later tests.
        while (PeekMessageA(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE)) {
        }
        EXPECT_EQ(rec->paintFlag, pending ? PAINT_ROW : PAINT_ALL);
        EXPECT_TRUE(LineAt(rec, 0)->info->flags & LINFO_JUSTIFIED) << "the flag is put back";
    }
}

}  // namespace
