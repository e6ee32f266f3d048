/*
 * These tests feed short RTF bodies to the reader and check how single control words change the
 * formatting group, the section state, the paragraph frames or the runs of text. Most bodies are
 * read through a recording sink, and a test then picks one recorded run and looks at the group
 * that was in force for it. Section values are taken from the reader state handed over with the
 * end action. The frame tests mostly read into the control itself and inspect its frame table or
 * its text.
 */
#include <cmath>
#include <cstring>

#include "tests/harness/dbwin.h"
#include "tests/interchange/rtf_fixture.h"

namespace {

class RtfDispatchTest : public RtfUnit {
protected:
    // The group in force for the run "X" of the body.
    RtfGroup GroupOf(const std::string& words, const std::string& run = "X", int mode = RTFR_BUFFER) {
        // The blank after the words ends the last control word and is no text, so the recorded run
        // is exactly the one searched for. EXPECT is used because a gtest ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(ReadRecorded("{\\rtf1 " + words + " " + run + "}", mode), 1) << words;
        const RecordedAction* a = RunWith(run);
        EXPECT_NE(a, nullptr) << words;
        // A missing run has already been reported above; an empty group lets the caller's checks
        // go on without a null access.
        return a ? a->group : RtfGroup{};
    }
    // The reader state at the end action (the section being read).
    RtfReadState EndState(const std::string& body, int mode = RTFR_BUFFER) {
        actions().clear();
        // The sink is a plain function without captures, so the copy has to go to a static. It is
        // cleared on each call, so that a read without an end action gives zeros and not the state
        // of the read before.
        static RtfReadState last;
        memset(&last, 0, sizeof last);
        SetRtfActionSink([](InstanceRecord*, int code, RtfGroup*, void* data) {
            if (code == RTF_ACTION_END) memcpy(&last, data, sizeof last);
            return 1;
        });
        Read("{\\rtf1 " + body + "}", mode);
        // The sink is taken out again before returning, so later reads do not write into the
        // static copy.
        SetRtfActionSink(nullptr);
        return last;
    }
};

TEST_F(RtfDispatchTest, CharacterWords) {
    struct Case {
        const char* words;
        uint32_t set, clear;
    };
    const Case cases[] = {
        {"\\B1", CSTYLE_BOLD, 0},
        {"\\b", CSTYLE_BOLD, 0},
        {"\\b\\b0", 0, CSTYLE_BOLD},
        {"\\i\\ul\\strike", CSTYLE_ITALIC | CSTYLE_UNDERLINE | CSTYLE_STRIKE, 0},
        {"\\uldb\\ulnone", 0, CSTYLE_UNDERLINE | CSTYLE_DOUBLE_UNDERLINE},
        {"\\super", CSTYLE_SUPERSCRIPT, 0},
        {"\\up\\up0\\dn", CSTYLE_SUBSCRIPT, CSTYLE_SUPERSCRIPT},
        {"\\v\\protect\\zxhlink", CSTYLE_HIDDEN | CSTYLE_PROTECT | CSTYLE_HYPERLINK, 0},
        {"\\b\\footnote\\plain", CSTYLE_FNOTE_TEXT, CSTYLE_BOLD},
    };
    for (const Case& c : cases) {
        RtfGroup g = GroupOf(c.words);
        // Comparing with the whole mask demands every bit of the set; testing for non-zero would
        // pass with only one of them.
        EXPECT_EQ(g.charStyle & c.set, c.set) << c.words;
        EXPECT_EQ(g.charStyle & c.clear, 0u) << c.words;
    }
    EXPECT_EQ(GroupOf("\\fs31").halfPoints, 31);
    // \expnd counts quarter points and the field holds twips: 4 quarters are 1 point, which is 20
    // twips. \expndtw is in twips already and goes in unchanged, sign included.
    EXPECT_EQ(GroupOf("\\expnd4").charSpacing, 20);
    EXPECT_EQ(GroupOf("\\expndtw-30").charSpacing, -30);
    EXPECT_EQ(GroupOf("\\zxcharaux7").charAuxId, 7);
    EXPECT_EQ(GroupOf("\\dbch").charSet, 3);
    EXPECT_NE(GroupOf("\\caps").groupFlags & RTFG_CAPS, 0u);
    // A font number at or beyond the map's capacity is not held: empty names.
    RtfGroup beyond = GroupOf("\\f300");
    EXPECT_STREQ(beyond.typeface, "");
}

TEST_F(RtfDispatchTest, ParagraphWords) {
    RtfGroup g = GroupOf("\\qc\\li720\\ri-10\\fi-360\\sb120\\sa240\\keepn\\widctlpar");
    EXPECT_EQ(g.paraFlags & PFLAG_ALIGN_MASK, PFLAG_CENTER);
    EXPECT_EQ(g.leftIndent, 720);
    EXPECT_EQ(g.rightIndent, -10);
    EXPECT_EQ(g.firstIndent, -360);
    EXPECT_EQ(g.spaceBefore, 120);
    EXPECT_EQ(g.spaceAfter, 240);
    EXPECT_NE(g.paraFlags & PFLAG_KEEP_NEXT, 0u);
    EXPECT_NE(g.pflags & PFLAG2_WIDOW_ORPHAN, 0u);
    // A later alignment word replaces the earlier one; if the bits were merely added, the masked
    // value would hold both.
    EXPECT_EQ(GroupOf("\\qc\\qj").paraFlags & PFLAG_ALIGN_MASK, PFLAG_JUSTIFY);

    struct Spacing {
        const char* words;
        int between;
        bool dbl;
    };
    // With \slmult1 the value 480 becomes the double-space flag and leaves 0 in spaceBetween,
    // while 360 stays as a number without the flag. A negative \sl keeps its sign.
    for (const Spacing& s : {Spacing{"\\sl480\\slmult1", 0, true}, Spacing{"\\sl360\\slmult1", 360, false},
                             Spacing{"\\sl", 0, false}, Spacing{"\\sl-240", -240, false}}) {
        RtfGroup sg = GroupOf(s.words);
        EXPECT_EQ(sg.spaceBetween, s.between) << s.words;
        EXPECT_EQ((sg.paraFlags & PFLAG_DOUBLE_SPACE) != 0, s.dbl) << s.words;
    }
    // Shading keeps to the setters' range.
    EXPECT_EQ(GroupOf("\\shading20000").shading, 10000);
    EXPECT_EQ(GroupOf("\\shading-5").shading, 0);
    // \pard resets what the paragraph words set.
    RtfGroup reset = GroupOf("\\qr\\li720\\tx100\\brdrt\\brdrs\\pard");
    EXPECT_EQ(reset.paraFlags, 0u);
    EXPECT_EQ(reset.leftIndent, 0);
    EXPECT_EQ(reset.tabs.count, 0);
}

TEST_F(RtfDispatchTest, TabStopsKeepTheirOrderAndTwentyAtMost) {
    // Type and leader belong to the next \tx only, so 720 is a plain left tab again. The repeated
    // 720 adds no stop, and 1440 stays first because stops are kept as they arrive, not sorted by
    // position.
    RtfGroup g = GroupOf("\\tqr\\tldot\\tx1440\\tx720\\tx720");
    ASSERT_EQ(g.tabs.count, 2);
    EXPECT_EQ(g.tabs.pos[0], 1440);
    EXPECT_EQ(g.tabs.type[0], TAB_RIGHT);
    EXPECT_EQ(g.tabs.leader[0], TAB_LEADER_DOTS);
    EXPECT_EQ(g.tabs.pos[1], 720);
    EXPECT_EQ(g.tabs.type[1], TAB_LEFT);
    EXPECT_EQ(g.tabs.leader[1], TAB_LEADER_NONE);
    std::string many;
    // Stops at 100 to 2100 make one more than fits. The last one is dropped, so index 19 holds 20
    // * 100 = 2000.
    for (int i = 1; i <= 21; ++i) many += "\\tx" + std::to_string(i * 100);
    RtfGroup full = GroupOf(many);
    EXPECT_EQ(full.tabs.count, 20);
    EXPECT_EQ(full.tabs.pos[19], 2000);
}

TEST_F(RtfDispatchTest, BorderWords) {
    RtfGroup g = GroupOf("\\brdrb\\brdrs\\brdrw30");
    EXPECT_EQ(g.paraFlags & PFLAG_BOX_MASK, PFLAG_BOX_BOTTOM | PFLAG_BOX_THICK);
    EXPECT_EQ(g.borderWidth[1], 30);
    RtfGroup box = GroupOf("\\box\\brdrdb\\brsp80");
    EXPECT_EQ(box.paraFlags & PFLAG_BOX_MASK, PFLAG_BOX_ALL | PFLAG_BOX_DOUBLE);
    // No \brdrw is given for this box, so 50 is the width that comes without one.
    EXPECT_EQ(box.borderWidth[12], 50);
    EXPECT_EQ(box.borderSpace, 80);
}

TEST_F(RtfDispatchTest, MarginsAndPaperOfAWholeReadOnly) {
    SectionRecord before = rec->sectionTable[0];
    RtfReadState whole = EndState("\\margl-100\\margr2880\\headery360");
    // Margins are held in inches, 1440 twips each: 2880 gives 2.0 and 360 gives 0.25. The negative
    // left margin is not taken over but ends as 0.5.
    EXPECT_FLOAT_EQ(whole.sect.leftMargin, 0.5f);
    EXPECT_FLOAT_EQ(whole.sect.rightMargin, 2.0f);
    EXPECT_FLOAT_EQ(rec->sectionTable[0].leftMargin, 0.5f) << "section 0 too";
    EXPECT_FLOAT_EQ(whole.sect.hdrDist, 0.25f);

    // The whole read changed section 0, so the saved record goes back before the insert, whose
    // last check compares with it.
    rec->sectionTable[0] = before;
    RtfReadState inserted = EndState("\\margl2880\\marglsxn1440", RTFR_INSERT);
    EXPECT_FLOAT_EQ(inserted.sect.leftMargin, 1.0f) << "only the section word acts";
    EXPECT_FLOAT_EQ(rec->sectionTable[0].leftMargin, before.leftMargin);

    struct Paper {
        const char* words;
        int size;
        int custom;
    };
    // A size may be a few twips off, as 12245 by 15835 is, or have its sides swapped, and still
    // find its paper number. 10000 by 10000 matches none and gives size 0 with the custom mark.
    const Paper papers[] = {{"\\paperw12240\\paperh15840", 1, 0}, {"\\paperw12245\\paperh15835", 1, 0},
                            {"\\paperw15840\\paperh12240", 1, 0}, {"\\paperw11909\\paperh16834", 9, 0},
                            {"\\paperw10000\\paperh10000", 0, 1}};
    for (const Paper& p : papers) {
        // A value that no case expects, so a result left by the case before cannot pass for this
        // one.
        rec->paperSize = -1;
        RtfReadState s = EndState(p.words);
        EXPECT_EQ(rec->paperSize, p.size) << p.words;
        if (p.custom) EXPECT_EQ(s.paperCustom, 1) << p.words;
    }
    // Columns: below 1 is one column; a negative spacing none.
    RtfReadState cols = EndState("\\cols0\\colsx-5\\pgnstarts70000");
    // Cut to 16 bits, 70000 would become 4464; the limit is expected instead.
    EXPECT_EQ(cols.sect.firstPageNo, MAX_FIRST_PAGE_NO) << "16 bits do not wrap";
    EXPECT_EQ(cols.sect.columns, 1);
    EXPECT_FLOAT_EQ(cols.sect.columnSpace, 0.0f);
}

TEST_F(RtfDispatchTest, SpecialCharactersAndBreaks) {
    ASSERT_EQ(ReadRecorded("{\\rtf1 a\\tab b\\line c\\par d\\page e\\column f\\emdash\\lquote}"), 1);
    // \tab and \line stay inside the run and \par closes it with \x15, whereas page and column
    // breaks, the dash and the quote each come as their own run. \x97 and \x91 are the
    // Windows-1252 codes of the last two.
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a\tb\x0f", "c\x15", "d", "\x0c", "e", "\x16", "f", "\x97", "\x91"}))
        << "a column break is a run of its own like a page break";
}

TEST_F(RtfDispatchTest, HeadersAreReadOncePerSection) {
    ASSERT_EQ(ReadRecorded("{\\rtf1 {\\header one}{\\header two}{\\headerr three}body\\sect {\\header four}}"), 1);
    std::vector<std::string> runs = Runs();
    const std::vector<std::string> expected = {"\x11", "one", "\x11", "body", "\x14", "\x11", "four", "\x11"};
    std::vector<std::string> got;
    for (const auto& a : actions()) {
        // The section break arrives under its own action code, so both codes are collected to see
        // it in its place among the texts.
        if (a.code == RTF_ACTION_TEXT || a.code == RTF_ACTION_SECTION) got.push_back(a.text);
    }
    // The header's paragraph mark is handed over only when no run came.
    EXPECT_EQ(got, expected);
    const RecordedAction* one = RunWith("one");
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one->group.paraFlags & PFLAG_HEADER, 0u);
}

TEST_F(RtfDispatchTest, TheTenthFootnoteMarkKeepsItsSecondDigitForTheGroupEnd) {
    std::string body;
    for (int i = 0; i < 9; ++i) body += "{\\chftn}";
    ASSERT_EQ(ReadRecorded("{\\rtf1 " + body + "{\\chftn{}}x}"), 1);
    std::vector<std::string> runs = Runs();
    // Nine single digits, then "1" and "0" for the tenth mark, then "x" make the twelve runs.
    ASSERT_GE(runs.size(), 12u);
    EXPECT_EQ(runs[8], "9");
    EXPECT_EQ(runs[9], "1");
    EXPECT_EQ(runs[10], "0") << "the rest of the number, at the end of its group";
}

TEST_F(RtfDispatchTest, UnlistedWords) {
    struct Case {
        const char* body;
        std::vector<std::string> runs;
    };
    // An unknown word keeps its group's text unless \* precedes it, yet \*\revised keeps it too.
    // \pntext drops the text only as the first word of its group, and \fldrslt drops it when no
    // field surrounds it.
    const Case cases[] = {
        {"{\\unknown kept}", {"kept"}},
        {"{\\*\\unknown gone}after", {"after"}},
        {"{\\*\\revised kept}", {"kept"}},
        {"{\\pntext gone}after", {"after"}},
        {"{\\b\\pntext kept}", {"kept"}},
        {"{\\fldrslt gone}after", {"after"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ReadRecorded(std::string("{\\rtf1 ") + c.body + "}"), 1) << c.body;
        EXPECT_EQ(Runs(), c.runs) << c.body;
    }
}

TEST_F(RtfDispatchTest, APictureIdIsHonouredOnlyInUndosOwnRtf) {
    ASSERT_EQ(ReadRecorded("{\\rtf1 a\\subpictid5 b}"), 1);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a", "b"}));
    rec->rtfUndoReplay = 1;
    ASSERT_EQ(ReadRecorded("{\\rtf1 a\\subpictid5 b}"), 1);
    // The flag is cleared before the checks, so that no later read in this test counts as a
    // replay.
    rec->rtfUndoReplay = 0;
    EXPECT_EQ(Runs(), (std::vector<std::string>{"a", "-", "b"}));
    EXPECT_EQ(RunWith("-")->group.subPictId, 5);
}

TEST_F(RtfDispatchTest, ReadersInsideReadersStopAtTheLimit) {
    // Field words without a group of their own: each would start a reader.
    std::string words;
    for (int i = 0; i < 100000; ++i) words += "\\field";
    DbWinViewer viewer;  // the read ends inside the fields: its diagnostic goes to the viewer
    EXPECT_EQ(ReadRecorded("{\\rtf1 " + words + " x}"), 1);
    // Text in a field's group outside its instruction and result is not content.
    EXPECT_EQ(Runs(), (std::vector<std::string>{}));
    // Objects inside the result of an object, each a reader inside the one before.
    std::string objects;
    // Only the return value is checked for this input: the read has to come back normally despite
    // 100000 nested starts.
    for (int i = 0; i < 100000; ++i) objects += "\\object";
    EXPECT_EQ(ReadRecorded("{\\rtf1 {\\object{\\result " + objects + " y}}}"), 1);
}

class RtfFrameWordsTest : public RtfUnit {
protected:
    // Gives the frame of the first line that has a valid one; index 0 means no frame. The
    // reference points into the control's table, so it should be used before another read. Without
    // a frame the zeroed static comes back, and the callers' inUse check fails.
    const ParaFrame& FrameOfFirstLine() {
        static ParaFrame none{};
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* rl = LineAt(rec, i);
            if (rl && rl->paraFrame > 0 && rl->paraFrame < rec->paraFrameCount) return rec->paraFrameTable[rl->paraFrame];
        }
        return none;
    }
};

TEST_F(RtfFrameWordsTest, ALineDrawnByItsPoints) {
    ASSERT_EQ(Read("{\\rtf1 {\\do\\dobxcolumn\\dobypara\\dpline\\dpptx100\\dppty100\\dpptx50\\dppty300\\dplinew15}}"), 1);
    const ParaFrame& f = FrameOfFirstLine();
    ASSERT_EQ(f.inUse, 1);
    // The points (100,100) and (50,300) become a box: the smaller x and y give its corner, 50 and
    // 100, and the differences give width 50 and height 200. The line runs from top right to
    // bottom left, for which orientation 3 is expected.
    EXPECT_EQ(f.x, 50);
    EXPECT_EQ(f.width, 50);
    EXPECT_EQ(f.yOffset, 100);
    EXPECT_EQ(f.height, 200);
    EXPECT_EQ(f.lineOrient, 3);
    EXPECT_EQ(f.lineWidth, 15);
    EXPECT_NE(f.flags & 0x100u, 0u);
}

TEST_F(RtfFrameWordsTest, ARectangleWithAGreyFill) {
    ASSERT_EQ(Read("{\\rtf1 {\\do\\dprect\\dpx100\\dpy200\\dpxsize500\\dpysize300\\dpfillbggray100}}"), 1);
    const ParaFrame& f = FrameOfFirstLine();
    ASSERT_EQ(f.inUse, 1);
    EXPECT_EQ(f.x, 100);
    EXPECT_EQ(f.yOffset, 200);
    EXPECT_EQ(f.width, 500);
    EXPECT_EQ(f.height, 300);
    EXPECT_EQ(f.fillColor, 0x808080u);
}

TEST_F(RtfFrameWordsTest, PositionedParagraphWords) {
    ASSERT_EQ(ReadRecorded("{\\rtf1 \\pard\\posx720\\posy360\\absw2000\\absh-360\\dfrmtxtx-90 X}"), 1);
    const RecordedAction* a = RunWith("X");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->group.frameX, 720);
    EXPECT_EQ(a->group.frameY, 360);
    EXPECT_EQ(a->group.frameWidth, 2000);
    // The minus signs of \absh and \dfrmtxtx are dropped: -360 is held as 360 and -90 as 90.
    EXPECT_EQ(a->group.frameHeight, 360);
    EXPECT_EQ(a->group.frameDistance, 90);
    EXPECT_NE(a->group.frameFlags & RTFFR_POSITIONED, 0u);
    // Point words without a frame are unlisted words.
    EXPECT_EQ(ReadRecorded("{\\rtf1 \\dpptx100 X}"), 1);
    EXPECT_NE(RunWith("X"), nullptr);
    // Cell shading keeps to 0..100.
    EXPECT_EQ(ReadRecorded("{\\rtf1 \\clshdng2500 X}"), 1);
    // The word counts hundredths of a percent, so 2500 is 25; 99999 would be 999 and is cut to
    // 100.
    EXPECT_EQ(RunWith("X")->group.cellShading, 25);
    EXPECT_EQ(ReadRecorded("{\\rtf1 \\clshdng99999 X}"), 1);
    EXPECT_EQ(RunWith("X")->group.cellShading, 100);
}

// Cells whose text is not marked as in the table (no \\intbl) read as one paragraph.
TEST_F(RtfFrameWordsTest, RowsReadAsParagraphsWithTabsBetweenCells) {
    ASSERT_EQ(Read("{\\rtf1 \\trowd\\cellx1000\\cellx2000 a\\cell b\\cell\\row after\\par}"), 1);
    // Each \cell gives a tab and \row the paragraph mark. The literal is split because the "a" of
    // "after" is a hex digit and would be taken into the \x15 escape.
    EXPECT_EQ(DocText(), "a\tb\t\x15" "after\x15");
}

}  // namespace
