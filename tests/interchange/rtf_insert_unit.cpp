/*
 * Checks how RTF input becomes document content, both for whole reads that replace the document
 * and for insertions at a position. The results are followed through line text, character and
 * paragraph formats, sections, cell links, undo steps and messages. A test normally sets the
 * lines, runs a read or an insertion, then compares the text and the tables of the record. The
 * window and rec belong together, so a test that replaces the window must fetch rec again. Later
 * groups lower the line limit, make allocations fail, build a table cell by hand or read
 * double-byte text, and some of them change process-wide settings that they put back.
 */
#include <cstring>

#include "edit/undo_recorder.h"
#include "interchange/interchange.h"
#include "tests/interchange/rtf_fixture.h"

namespace {

class RtfInsertTest : public RtfUnit {
protected:
    // Passes the exact length instead of relying on the closing NUL. The result is 1 when the RTF
    // was accepted, even if it held no text, and 0 when it was refused.
    int Insert(const std::string& rtf, int line, int col) {
        return InsertRtfBuf(window, rtf.c_str(), static_cast<int>(rtf.size()), line, col, 0);
    }
    // The reference points into rec->fontTable itself, so use it before another read or insertion
    // has a chance to change the table.
    const FontEntry& FormatAt(int line, int col) { return rec->fontTable[GetCharFormatId(rec, line, col)]; }
};

TEST_F(RtfInsertTest, AWholeReadBuildsLinesWithFormatsAndParagraphs) {
    SetLines({"old text\x15"});
    ASSERT_EQ(Read("{\\rtf1 plain {\\b bold}\\par {\\qc centred\\par}}"), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"plain bold\x15", "centred\x15"}));
    EXPECT_EQ(rec->readFormat, 3);
    EXPECT_EQ(rec->modifyCount, 0);
    EXPECT_EQ(rec->rtfReading, 0);
    EXPECT_EQ(FormatAt(0, 0).style & CSTYLE_BOLD, 0u);
    // The space after \rtf1 only ends that word, so "plain " fills columns 0 to 5 and the bold run
    // begins at column 6.
    EXPECT_NE(FormatAt(0, 6).style & CSTYLE_BOLD, 0u);
    EXPECT_EQ(LineParaFormat(rec, 0).flags & PFLAG_ALIGN_MASK, 0u);
    // The \par stands inside the group that holds \qc, so the paragraph ends while centring is
    // still in force.
    EXPECT_EQ(LineParaFormat(rec, 1).flags & PFLAG_ALIGN_MASK, PFLAG_CENTER);
}

TEST_F(RtfInsertTest, RunsOfTheSamePropertiesShareOneFormatWhateverTheFacesCase) {
    SetLines({"\x15"});
    ASSERT_EQ(Read("{\\rtf1 {\\fonttbl{\\f0 Arial;}}{\\b one}\\par {\\b two}\\par}"), 1);
    const int fonts = rec->totalFonts;
    // Comparing ids rather than properties is what proves sharing: two equal entries in the font
    // table would fail here.
    EXPECT_EQ(GetCharFormatId(rec, 0, 0), GetCharFormatId(rec, 1, 0));
    // The same again, read in a second document: no new entry.
    ASSERT_EQ(Read("{\\rtf1 {\\b three}\\par}"), 1);
    EXPECT_EQ(rec->totalFonts, fonts);
}

TEST_F(RtfInsertTest, ASectionRunMakesASectionAndItsBreakLine) {
    SetLines({"\x15"});
    const int before = rec->sectionCount;
    // \marglsxn counts in twips, 1440 to the inch, so 2880 gives the 2.0 inch margin expected
    // below. It follows \sect and therefore belongs to the second section.
    ASSERT_EQ(Read("{\\rtf1 first\\par\\sect\\marglsxn2880 second\\par}"), 1);
    // Stays at -1 if no line ends with a break, which the assertion after the loop catches before
    // the value is used as a line number.
    int breakLine = -1;
    for (int i = 0; i < rec->totalLines; ++i) {
        // The wrap keeps the break at the end of the paragraph before it.
        const LineRecord* rl = LineAt(rec, i);
        if (rl->len > 0 && rl->text[rl->len - 1] == CHAR_SECTION_BREAK) breakLine = i;
    }
    ASSERT_GE(breakLine, 0);
    ASSERT_NE(LineAt(rec, breakLine)->info, nullptr);
    EXPECT_NE(LineAt(rec, breakLine)->info->flags & LINFO_SECTION_BREAK, 0u);
    EXPECT_GT(rec->sectionCount, before);
    EXPECT_FLOAT_EQ(rec->sectionTable[0].leftMargin, 2.0f) << "the last section is record 0";
}

TEST_F(RtfInsertTest, ASecondWholeReadStartsFromNoSections) {
    SetLines({"\x15"});
    ASSERT_EQ(Read("{\\rtf1 a\\par\\sect b\\par\\sect c\\par}"), 1);
    int used = 0;
    // Record 0 holds the last section, so the count starts at 1: the two \sect words leave two
    // further records in use. Adding up inUse, rather than trusting sectionCount, still works if
    // released records stay within the count.
    for (int i = 1; i < rec->sectionCount; ++i) used += rec->sectionTable[i].inUse;
    EXPECT_EQ(used, 2);
    ASSERT_EQ(Read("{\\rtf1 one\\par}"), 1);
    used = 0;
    for (int i = 1; i < rec->sectionCount; ++i) used += rec->sectionTable[i].inUse;
    EXPECT_EQ(used, 0) << "the sections of the old document are gone with it";
    EXPECT_EQ(GetLineSect(rec, 0), 0);
}

TEST_F(RtfInsertTest, AnInsertionIntoALineIsOneUndoStep) {
    SetLines({"abcdef\x15"});
    ASSERT_EQ(Insert("{\\rtf1 XY}", 0, 3), 1);
    EXPECT_EQ(DocText(), "abcXYdef\x15");
    // The step covers absolute positions 3 to 4, both included: X went in at 3 and Y at 4. One
    // step for the whole insertion lets a single Undo remove it.
    EXPECT_EQ(Ring(rec), (std::vector<RingStep>{{'I', 3, 4}}));
    Undo(rec, 1);
    EXPECT_EQ(DocText(), "abcdef\x15");
}

TEST_F(RtfInsertTest, InsertedParagraphsSplitTheLine) {
    SetLines({"abcdef\x15"});
    ASSERT_EQ(Insert("{\\rtf1 one\\par two}", 0, 3), 1);
    // The text before the insertion point joins the first inserted paragraph, and the text after
    // it joins the last. "two" has no \par of its own, so it runs on into "def" and takes over the
    // old paragraph mark.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcone\x15", "twodef\x15"}));
}

TEST_F(RtfInsertTest, PositionsAreClampedAndEmptyInsertionsRecordNoStep) {
    SetLines({"abc\x15"});
    ASSERT_EQ(Insert("{\\rtf1 Z}", 0, 99), 1) << "a column past the end";
    EXPECT_EQ(DocText(), "abcZ\x15") << "before the paragraph mark";
    // The column is 0, yet W lands after Z: a line past the end means the end of the document, not
    // the start of its last line.
    ASSERT_EQ(Insert("{\\rtf1 W}", 40, 0), 1) << "a line past the end";
    EXPECT_EQ(DocText(), "abcZW\x15");
    // Empties the ring of the steps made by Z and W, so that a count of 0 afterwards can be put
    // down to the empty insertion.
    FlushUndo(rec);
    ASSERT_EQ(Insert("{\\rtf1 }", 0, 1), 1);
    EXPECT_EQ(rec->undoCount, 0) << "nothing inserted, no step";
    EXPECT_EQ(DocText(), "abcZW\x15");
    // A null buffer is refused even with a positive length, and the text checks that follow show
    // that a refusal leaves the document as it was.
    EXPECT_EQ(InsertRtfBuf(window, nullptr, 5, 0, 0, 0), 0);
    EXPECT_EQ(Insert("not rtf", 0, 1), 0);
    EXPECT_EQ(DocText(), "abcZW\x15");
    // The handle is not one of the control's windows, so there is no record to work on and the
    // call reports the message instead.
    EXPECT_EQ(InsertRtfBuf(reinterpret_cast<HWND>(0x1234), "{\\rtf1 x}", 9, 0, 0, 0), 0);
    EXPECT_EQ(LastMessage(), MSG_INVALID_WINDOW);
}

TEST_F(RtfInsertTest, AnAbsolutePositionAndANulEndedBuffer) {
    SetLines({"abc\x15", "def\x15"});
    const std::string rtf = "{\\rtf1 Q}";
    // A length of -1 means that the buffer ends at its NUL, and a column of -1 means that the line
    // argument is an absolute position. Row 1, column 1 is position 5 here, because the first line
    // takes up four characters with its mark.
    ASSERT_EQ(InsertRtfBuf(window, rtf.c_str(), -1, RowColToAbs(rec, 1, 1), -1, 0), 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abc\x15", "dQef\x15"}));
}

TEST_F(RtfInsertTest, TextModeJoinsRunsIntoLinesAndDropsParagraphFormats) {
    Make(0);
    SetLines({""});
    std::string para = "{\\rtf1 \\li720 ";
    // Seventy pieces of ten characters make 700, too many for two lines of at most 299, so the run
    // must be spread over at least three.
    for (int i = 0; i < 70; ++i) para += "abcdefghi ";
    ASSERT_EQ(Read(para + "\\par next\\par}"), 1);
    int total = 0;
    for (const auto& line : Lines()) {
        EXPECT_LE(line.size(), 299u);
        EXPECT_EQ(line.find('\x15'), std::string::npos);
        total += static_cast<int>(line.size());
    }
    // The exact sum, 700 plus the four letters of "next", shows that no character is lost or
    // doubled where the text is broken into lines.
    EXPECT_EQ(total, 700 + 4);
    EXPECT_EQ(Lines().back(), "next");
    // \li720 would need a paragraph format of its own; a count of 1 shows that none was added in
    // this mode.
    EXPECT_EQ(rec->paraCount, 1);
}

TEST_F(RtfInsertTest, TextModeInsertionJoinsTheLineAroundTheInsertedText) {
    Make(0);
    SetLines({"abcdef", "next"});
    ASSERT_EQ(Insert("{\\rtf1 X\\par Y}", 0, 3), 1);
    // The split is the same as with paragraph marks, but here the line boundary alone separates
    // the pieces, and the untouched line "next" must stay apart from "Ydef".
    EXPECT_EQ(Lines(), (std::vector<std::string>{"abcX", "Ydef", "next"}));
}

TEST_F(RtfInsertTest, FootnoteTextMarksTheCharacterBeforeItAsTheReference) {
    SetLines({"\x15"});
    ASSERT_EQ(Read("{\\rtf1 word*{\\footnote note}\\par}"), 1);
    const int line = 0;
    const std::string text = Lines()[line];
    const size_t star = text.find('*');
    ASSERT_NE(star, std::string::npos);
    EXPECT_NE(FormatAt(line, static_cast<int>(star)).style & CSTYLE_FNOTE_REF, 0u);
    // The note's text directly follows the star in the line, so the next column is its first
    // character and carries the other footnote style.
    EXPECT_NE(FormatAt(line, static_cast<int>(star) + 1).style & CSTYLE_FNOTE_TEXT, 0u);
}

TEST_F(RtfInsertTest, NegativeHangingIndentsShiftEveryParagraphRight) {
    SetLines({"\x15"});
    const float margin = rec->sectionTable[0].leftMargin;
    ASSERT_EQ(Read("{\\rtf1 \\fi-720 hang\\par\\pard plain\\par}"), 1);
    // A first-line indent of -720 with no left indent would reach 720 twips into the margin. The
    // paragraphs move right by that amount and the margin shrinks by 720 / 1440 = 0.5 inch, so
    // text keeps its place on the page. The second paragraph moves too, although \pard cleared its
    // own indents, because the margin is shared.
    EXPECT_EQ(LineParaFormat(rec, 0).leftIndent, 720);
    EXPECT_EQ(LineParaFormat(rec, 1).leftIndent, 720);
    EXPECT_FLOAT_EQ(rec->sectionTable[0].leftMargin, std::max(0.0f, margin - 0.5f));
}

TEST_F(RtfInsertTest, HeadersOfAnInsertionAreSkippedWhereTheSectionHasSome) {
    SetLines({"\x15"});
    ASSERT_EQ(Read("{\\rtf1 {\\header head}body\\par}"), 1);
    const int lines = rec->totalLines;
    // More than two lines means that the header block and the body are both there, so the section
    // already has a header when the insertion comes.
    ASSERT_GT(lines, 2);
    rec->curLine = lines - 1;
    rec->curCol = 0;
    // Line -1 stands for the caret, which is why curLine and curCol are set first.
    ASSERT_EQ(Insert("{\\rtf1 {\\header other}more}", -1, 0), 1);
    EXPECT_EQ(DocText().find("other"), std::string::npos);
    EXPECT_NE(DocText().find("more"), std::string::npos);
}

TEST_F(RtfInsertTest, HeadersOfAnInsertionMoveToTheirSectionAndTheRingIsEmptied) {
    SetLines({"abc\x15"});
    // Puts a step in the ring, so that emptying it can be seen below.
    Type("x");
    ASSERT_EQ(rec->undoCount, 1);
    ASSERT_EQ(Insert("{\\rtf1 {\\header head\\par}more}", 0, 2), 1);
    EXPECT_EQ(Lines().front(), "\x11") << "the block opens the section";
    EXPECT_NE(DocText().find("head"), std::string::npos);
    // The header block moves to the front of the section, ahead of the typed "x", so positions
    // recorded earlier no longer name the same text.
    EXPECT_EQ(rec->undoCount, 0) << "no step that would remove other text";
}

TEST_F(RtfInsertTest, UndoReplaysRtfThroughTheReader) {
    ASSERT_NE(GetUndoRtfSeam(), nullptr);
    // Undo reaches the reader through this seam, so the test first checks that the real function
    // is installed, then calls it directly.
    EXPECT_EQ(GetUndoRtfSeam()->insert, InsertRtfForUndo);
    SetLines({"ab\x15"});
    const std::string rtf = "{\\rtf1 X\\'01Y}";
    // The block includes the closing NUL. It still belongs to the caller after the call, so the
    // test frees it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1);
    memcpy(GlobalLock(block), rtf.c_str(), rtf.size() + 1);
    GlobalUnlock(block);
    ASSERT_EQ(InsertRtfForUndo(rec, block, 0, 1), 1);
    EXPECT_EQ(DocText(), "aX\x01Yb\x15") << "undo's own RTF keeps its control bytes";
    EXPECT_EQ(rec->undoCount, 0) << "the ring records the replay itself";
    // The replay flag must be cleared again, or a later ordinary read would be treated as undo's
    // own RTF.
    EXPECT_EQ(rec->rtfUndoReplay, 0);
    GlobalFree(block);
}

TEST_F(RtfInsertTest, AFileIsInsertedWhole) {
    char dir[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    GetTempFileNameA(dir, "rtf", 0, path);
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string rtf = "{\\rtf1 from file}";
    DWORD written = 0;
    WriteFile(f, rtf.data(), static_cast<DWORD>(rtf.size()), &written, nullptr);
    // The file was opened with no sharing, so it has to be closed before the control can open it.
    CloseHandle(f);
    SetLines({"\x15"});
    EXPECT_EQ(VyrInsertRtfFile(window, path, 0, 0, 0), 1);
    EXPECT_EQ(DocText(), "from file\x15");
    DeleteFileA(path);
    EXPECT_EQ(VyrInsertRtfFile(window, path, 0, 0, 0), 0) << "gone";
}

TEST_F(RtfInsertTest, ARunOfNewFormatsStopsAtTheFontTableLimit) {
    SetLines({"\x15"});
    const int capacity = rec->fontCapacity;
    // Asking for more than the limit still succeeds, with the capacity cut to the limit, so 1 does
    // not promise the size asked for. Once the capacity is at the limit, a further request returns
    // 0.
    EXPECT_EQ(GrowFontTable(rec, FONT_TABLE_MAX_ENTRIES + 10), 1);
    EXPECT_EQ(rec->fontCapacity, FONT_TABLE_MAX_ENTRIES);
    EXPECT_EQ(GrowFontTable(rec, FONT_TABLE_MAX_ENTRIES + 1), 0);
    EXPECT_GT(rec->fontCapacity, capacity);
}

}  // namespace

namespace {

class RtfLimitsTest : public RtfUnit {};

TEST_F(RtfLimitsTest, TheLineLimitEndsTheReadWithMessage86AndKeepsWhatWasRead) {
    CreateParams p = ChildParams();
    p.maxLinesLimit = 6;
    // The limit is a creation parameter, so the fixture's window is replaced, and rec is fetched
    // again because the old record went with the old window.
    Close();
    window = Create(p);
    ASSERT_NE(window, nullptr);
    rec = UnitControlTest::Record(window);
    std::string body;
    for (int i = 0; i < 20; ++i) body += "para\\par ";
    // Running into the limit is not a failed read: the result is 1, and the message tells that the
    // text was cut.
    EXPECT_EQ(Read("{\\rtf1 " + body + "}"), 1);
    EXPECT_EQ(LastMessage(), MSG_LINES_TRUNCATED);
    EXPECT_EQ(LastRoutine(), "NewRtfLine");
    EXPECT_GE(rec->totalLines, 1);
    EXPECT_LE(rec->totalLines, 6);
    EXPECT_EQ(Lines()[0], "para\x15");
}

// Every allocation of a read may fail: the read ends or goes on, and the
// control gives back every block when it closes.
TEST_F(RtfLimitsTest, FailedAllocationsAtEveryStepLeaveNoBlockBehind) {
    const std::string rtf =
        "{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\stylesheet{\\s1\\b Heading;}}{\\info{\\title T}}\\margl1000 {\\header head\\par}"
        "\\s1 title\\par\\pard\\f1\\cf1 red {\\b bold} text\\tab x\\par\\sect {\\pn\\pnlvlblt{\\pntxtb X}}item\\par}";
    Close();
    {
        // A control is opened and closed before the baseline is taken, so that blocks allocated
        // once and kept for later controls do not look like leaks.
        HWND warm = CreateChild();
        CloseVyr(warm, 0);
    }
    const AllocCounters before = LiveAllocations();
    for (AllocFamily family : {ALLOC_OUR, ALLOC_S, ALLOC_MEM}) {
        for (int n = 1; n <= 40; ++n) {
            SCOPED_TRACE(testing::Message() << "family " << family << " request " << n);
            HWND w = CreateChild();
            ASSERT_NE(w, nullptr);
            InstanceRecord* r = UnitControlTest::Record(w);
            std::string copy = rtf;
            // The layout after the read (its wrap) has failures of its own: the
            // faults stop at the end action.
            SetRtfActionSink([](InstanceRecord* r, int code, RtfGroup* g, void* d) {
                if (code == RTF_ACTION_END) ClearAllocFaults();
                return PerformRtfReadAction(r, code, g, d);
            });
            // Moving n from 1 to 40 makes the failure start at a different request each time.
            // Faults are cleared again after RtfRead for reads that end before reaching the end
            // action; the result is not checked, since either outcome is allowed.
            SetAllocFault(family, n, -1);
            RtfRead(r, RTFR_BUFFER, nullptr, copy.data(), static_cast<int>(copy.size()));
            ClearAllocFaults();
            SetRtfActionSink(nullptr);
            EXPECT_GE(r->totalLines, 1);
            for (int i = 0; i < r->totalLines; ++i) EXPECT_NE(LineAt(r, i), nullptr) << i;
            VyrSetModify(w, 0);
            CloseVyr(w, 0);
        }
    }
    // Compared once, after all 120 reads, so a difference does not tell which read left the block.
    // The trace names the family and request only for checks inside the loop.
    const AllocCounters after = LiveAllocations();
    EXPECT_EQ(after.our, before.our);
    EXPECT_EQ(after.s, before.s);
    EXPECT_EQ(after.mem, before.mem);
}

TEST_F(RtfLimitsTest, DoubleByteRunsPairTheirBytesAndKeepALastLeadForTheNextRun) {
    const int savedMode = gMbcsMode;
    gMbcsMode = 1;
    // Sets its own lead byte range, 0x81 to 0x9F, so the result does not depend on the system's
    // code page.
    auto saved = SetLeadBytePredicate([](unsigned char b) { return b >= 0x81 && b <= 0x9F; });
    SetLines({"\x15"});
    // \dbch pairs strictly; the odd byte waits for the next run.
    ASSERT_EQ(Read("{\\rtf1 {\\dbch \\'82\\'a0\\'82}{\\dbch \\'a2}\\par {\\loch \\'82\\'a0}\\par}"), 1);
    const LineRecord* first = LineAt(rec, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->lead, nullptr);
    EXPECT_EQ(first->len, 3) << "two characters and the paragraph mark";
    // lead runs parallel to text: a double-byte character takes one column, with its first byte in
    // lead and its second in text. The bytes 82 a0 82 and a2 give the columns 82/a0 and 82/a2, the
    // second one joined across two runs.
    EXPECT_EQ(first->lead[0], 0x82);
    EXPECT_EQ(static_cast<uint8_t>(first->text[0]), 0xA0);
    EXPECT_EQ(first->lead[1], 0x82);
    EXPECT_EQ(static_cast<uint8_t>(first->text[1]), 0xA2);
    const LineRecord* second = LineAt(rec, 1);
    ASSERT_NE(second, nullptr);
    // Two bytes and the mark make 3; paired as above, they would have made 2.
    EXPECT_EQ(second->len, 3) << "\\loch bytes stay single";
    SetLeadBytePredicate(saved);
    gMbcsMode = savedMode;
}

}  // namespace

namespace {

// Insertions at a line of a table cell (a one-cell row made by hand: the
// table readers are not there yet).
class RtfCellInsertTest : public RtfUnit {
protected:
    void SetUp() override {
        RtfUnit::SetUp();
        SetLines({"cell\x13", "\x12", "after\x15"});
        rec->rowCount = 2;
        rec->cellCount = 2;
        rec->rowTable[1] = RowRecord{};
        rec->rowTable[1].inUse = 1;
        rec->rowTable[1].firstCell = rec->rowTable[1].lastCell = 1;
        rec->cellTable[1] = CellRecord{};
        rec->cellTable[1].inUse = 1;
        rec->cellTable[1].row = 1;
        rec->cellTable[1].nextCell = -1;
        rec->cellTable[1].width = 2000;
        LineAt(rec, 0)->cell = 1;
        LineAt(rec, 1)->cell = 1;
    }
    int Insert(const std::string& rtf) { return InsertRtfBuf(window, rtf.c_str(), -1, 0, 2, 0); }
};

TEST_F(RtfCellInsertTest, ASecondTableAfterContentStopsTheRead) {
    // X counts as content, so the \trowd after it stops the read with a beep. What came before is
    // kept, and the result is still 1.
    ASSERT_EQ(Insert("{\\rtf1 X\\trowd\\cellx1000 never\\cell\\row}"), 1);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(Lines()[0].substr(0, 5), "ceXll");
    EXPECT_EQ(DocText().find("never"), std::string::npos);
}

TEST_F(RtfCellInsertTest, AfterTheTableEndMarkCellAndRowWordsAreIgnored) {
    ASSERT_EQ(Insert("{\\rtf1 a\\zxtblend\\cell b\\row}"), 1);
    EXPECT_EQ(Lines()[0].substr(0, 6), "ceabll");
}

TEST_F(RtfCellInsertTest, CellWordsFollowTheLinksAndNeverWriteThem) {
    ASSERT_EQ(Insert("{\\rtf1 a\\cell b\\cell c}"), 1);
    EXPECT_EQ(rec->cellTable[1].nextCell, -1) << "a cell never becomes its own next cell";
    // With the cell linked to itself, each \cell leads back to cell 1, so rtfCurCell must still be
    // 1 at the end.
    rec->cellTable[1].nextCell = 1;
    ASSERT_EQ(Insert("{\\rtf1 d\\cell e\\cell f}"), 1);
    EXPECT_EQ(rec->rtfCurCell, 1);
    EXPECT_NE(DocText().find('f'), std::string::npos);
}

}  // namespace

namespace {

// Under the Japanese code page (run as RtfMbcsIsolated.* under a Japanese locale).
class RtfMbcsIsolated : public RtfUnit {};

TEST_F(RtfMbcsIsolated, ALeadByteAtTheEndOfARunWaitsForTheNextOne) {
    // Both conditions are asserted, so under another code page the test fails at once instead of
    // checking something else.
    ASSERT_EQ(GetACP(), 932u);
    ASSERT_EQ(gMbcsMode, 1);
    SetLines({"\x15"});
    // The run ends after the lead byte 0x82 (the \b splits the text); its
    // trail byte comes with the next run.
    ASSERT_EQ(Read("{\\rtf1\\ansicpg932 a\\'82{\\b \\'a0b}\\par}"), 1);
    const LineRecord* rl = LineAt(rec, 0);
    ASSERT_NE(rl, nullptr);
    ASSERT_NE(rl->lead, nullptr);
    // The literal is split after \xa0 because the b that follows is a hexadecimal digit and would
    // be read as part of the escape.
    EXPECT_EQ(std::string(rl->text, rl->len), "a\xa0" "b\x15");
    EXPECT_EQ(rl->lead[0], 0);
    EXPECT_EQ(rl->lead[1], 0x82);
    EXPECT_EQ(rl->lead[2], 0);
}

}  // namespace
