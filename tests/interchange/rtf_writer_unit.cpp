// The RTF writer on real controls: header tables, formats written as
// differences, escaping, output lines, hand-over and its failures.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/foundation.h"
#include "interchange/rtf/rtf_writer.h"
#include "objects/objects.h"
#include "tests/foundation/control_unit.h"
#include "tests/harness/file_bytes.h"

namespace {

// The writer may break a line in the middle of what a test searches for, so the searches run on
// text without CR and LF. Spaces stay, since they can be delimiters or text.
std::string Compact(const std::string& rtf) {
    std::string out;
    for (char c : rtf)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

// The length does not count the closing 0, which is checked just behind it. The block is only read
// here and still has to be freed by whoever owns it.
std::string BlockText(HGLOBAL block, int length) {
    const char* p = static_cast<const char*>(GlobalLock(block));
    std::string s(p, size_t(length));
    EXPECT_EQ(p[length], 0) << "the block ends in 0";
    GlobalUnlock(block);
    return s;
}

class RtfWriterTest : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        window_ = CreateChild();
        ASSERT_NE(window_, nullptr);
        rec = Record(window_);
    }
    void TearDown() override {
        // The seam outlives the test object, so it is taken out here, also after a test that
        // stopped at a failed ASSERT. Otherwise the next save would run through it.
        SetRtfFileWriteSeam(nullptr);
        if (window_) DestroyWindow(window_);
        UnitControlTest::TearDown();
    }

    // A failed ASSERT inside these helpers leaves only the helper. The test itself goes on with
    // the failure recorded.
    void Text(const char* text) { ASSERT_EQ(InsertVyrText(window_, text, 0), 1); }
    void Select(int l1, int c1, int l2, int c2) { ASSERT_EQ(SelectVyrText(window_, l1, c1, l2, c2, 0), 1); }
    void SelectAll() {
        const int last = rec->totalLines - 1;
        Select(0, 0, last, LineLength(rec, last));
    }

    // The whole document as written in a memory mode, CR LF kept.
    std::string Raw(int mode = RTFW_SEL_MEMORY, bool all = true) {
        // The document mode needs no selection. The other modes write what is selected, so
        // everything is selected unless the test passes false to keep its own selection.
        if (mode != RTFW_DOC_MEMORY && all) SelectAll();
        EXPECT_EQ(RtfWrite(rec, mode, nullptr), 1);
        // This block stays with the control as its buffer and must not be freed here.
        if (mode == RTFW_DOC_MEMORY) return BlockText(rec->bufferHandle, rec->bufferLength);
        HGLOBAL block = rec->textSelHandle;
        std::string s = BlockText(block, rec->textSelLength);
        // The selection and undo forms leave their block in textSelHandle. The test frees it and
        // clears the field, so that no dead handle stays in the record.
        GlobalFree(block);
        rec->textSelHandle = nullptr;
        return s;
    }
    std::string Rtf(int mode = RTFW_SEL_MEMORY) { return Compact(Raw(mode)); }
    std::string Selected() { return Compact(Raw(RTFW_SEL_MEMORY, false)); }
    // The part after the header tables.
    std::string Body(int mode = RTFW_SEL_MEMORY) {
        const std::string s = Rtf(mode);
        // The style sheet ends where the brace of its last style meets its own, the first "}}"
        // after its start. If there is none, the whole text is returned.
        const size_t at = s.find("}}", s.find("{\\stylesheet"));
        return at == std::string::npos ? s : s.substr(at + 2);
    }

    HWND window_ = nullptr;
    InstanceRecord* rec = nullptr;
};

// Returns how many groups are left open, 0 when the braces balance. A backslash skips the
// character after it, so "{a\{b}" counts one opening and one closing brace. A closing brace too
// many takes least below 0 and fails the check.
int Depth(const std::string& rtf) {
    int depth = 0, least = 1;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}' && --depth < least) least = depth;
    }
    EXPECT_EQ(least, 0) << "the first group closes only at the end";
    return depth;
}

TEST_F(RtfWriterTest, EveryModeStartsWithTheHeaderAndClosesEveryGroup) {
    Text("Hello\r\nWorld");
    for (int mode : {RTFW_DOC_MEMORY, RTFW_SEL_MEMORY, RTFW_UNDO}) {
        const std::string s = Rtf(mode);
        // rfind from position 0 can match only at the very start, so this is a test for a prefix.
        EXPECT_EQ(s.rfind("{\\rtf1\\ansi\\ftnbj{\\fonttbl", 0), 0u) << mode << ": " << s;
        EXPECT_EQ(Depth(s), 0) << s;
        EXPECT_EQ(s.back(), '}');
        // The space after \par is its delimiter and not part of the second line.
        EXPECT_NE(s.find("Hello\\par World"), std::string::npos) << s;
    }
}

TEST_F(RtfWriterTest, TextIsEscapedSoThatItReadsBackAsWritten) {
    Text("a{b}c\\d\r\n");
    // The second line is set directly to get bytes that are not plain text. 0xE9 and 0x01 come out
    // as hex escapes, and 0x0E as \~, the word from which the tokenizer makes 0x0E.
    ASSERT_EQ(SetVyrLine(window_, 1, "x\t\xe9\x01y\x0Ez", nullptr), 1);
    const std::string body = Body();
    EXPECT_NE(body.find("a\\{b\\}c\\\\d"), std::string::npos) << body;
    // A tab is a word with its delimiter, so the next letter is not part of it.
    EXPECT_NE(body.find("x\\tab \\'e9\\'01y\\~z"), std::string::npos) << body;
}

TEST_F(RtfWriterTest, OutputLinesBreakAfterASpaceOrAtTheirLimit) {
    // One paragraph without a single space forces breaks at the hard limit. The other has 200
    // characters with a space after each word, so it must break at least once after a space.
    std::string noSpaces(250, 'x');
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word ";
    Text((noSpaces + "\r\n" + words).c_str());
    const std::string raw = Raw();
    size_t start = 0, xs = 0;
    bool brokeAfterSpace = false;
    while (start < raw.size()) {
        size_t end = raw.find("\r\n", start);
        // This holds for the last line too, so the loop ends exactly at the end of the text.
        ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
        const std::string line = raw.substr(start, end - start);
        EXPECT_LE(line.size(), 298u) << line;
        // Four x in a row pick out the lines of the first paragraph and keep header words with an
        // x out of the count.
        if (line.find("xxxx") != std::string::npos) {
            EXPECT_LE(line.size(), 101u) << line;
            xs += size_t(std::count(line.begin(), line.end(), 'x'));
        }
        // A shorter line may simply be the end of the paragraph, so only lines of 76 characters or
        // more have to end in a space.
        if (line.find("word") != std::string::npos && line.size() >= 76) {
            EXPECT_EQ(line.back(), ' ') << line;
            brokeAfterSpace = true;
        }
        start = end + 2;
    }
    // The sum shows that no character was lost or written twice where a line broke.
    EXPECT_EQ(xs, noSpaces.size());
    EXPECT_TRUE(brokeAfterSpace);
}

TEST_F(RtfWriterTest, CharacterFormatsAreWrittenAsDifferences) {
    Text("plain bold plain");
    // The end column is not included: columns 6 to 9 are "bold".
    Select(0, 6, 0, 10);
    ASSERT_EQ(SetVyrCharStyle(window_, CSTYLE_BOLD, 1, 0), 1);
    const std::string body = Body();
    // Of the two spaces after \b0 the first is the delimiter and the second is the text's own.
    EXPECT_NE(body.find("plain \\b bold\\b0  plain"), std::string::npos) << body;
}

TEST_F(RtfWriterTest, SuperscriptInTwoColoursIsTwoGroups) {
    Text("x2y");
    // Both "2" and "y" are raised, then only "y" turns red. The change of colour has to close the
    // first group and open another, and the colour word may not stand between \super and its
    // letter.
    Select(0, 1, 0, 3);
    ASSERT_EQ(SetVyrCharStyle(window_, CSTYLE_SUPERSCRIPT, 1, 0), 1);
    Select(0, 2, 0, 3);
    ASSERT_EQ(SetVyrColor(window_, RGB(255, 0, 0), 0), 1);
    const std::string body = Body();
    const size_t first = body.find("{\\super 2}");
    ASSERT_NE(first, std::string::npos) << body;
    EXPECT_NE(body.find("{\\super y}", first), std::string::npos) << body;
}

TEST_F(RtfWriterTest, FacesThatDifferOnlyInCaseShareOneDeclaration) {
    Text("ab");
    Select(0, 0, 0, 1);
    ASSERT_EQ(SetVyrFont(window_, "Arial", 0), 1);
    Select(0, 1, 0, 2);
    ASSERT_EQ(SetVyrFont(window_, "ARIAL", 0), 1);
    const std::string s = Rtf();
    // Either spelling may be the one declared, so both are counted and the sum has to be 1.
    size_t count = 0;
    for (size_t at = s.find("Arial;"); at != std::string::npos; at = s.find("Arial;", at + 1)) ++count;
    for (size_t at = s.find("ARIAL;"); at != std::string::npos; at = s.find("ARIAL;", at + 1)) ++count;
    EXPECT_EQ(count, 1u) << s;
}

TEST_F(RtfWriterTest, FaceAndStyleNamesAreEscaped) {
    Text("ab");
    Select(0, 0, 0, 1);
    ASSERT_EQ(SetVyrFont(window_, "Odd{Face}\\", 0), 1);
    const std::string s = Rtf();
    // The space in front is the delimiter of the word before the name. The braces and the
    // backslash of the name are escaped; the last semicolon and brace belong to the table.
    EXPECT_NE(s.find(" Odd\\{Face\\}\\\\;}"), std::string::npos) << s;
}

TEST_F(RtfWriterTest, ColourEntryZeroIsAutomaticExceptForTheClipboardForms) {
    Text("text");
    const std::string memory = Rtf(RTFW_DOC_MEMORY);
    // A semicolon with nothing before it is an entry without a colour, which RTF readers take as
    // automatic. The selection form spells out black instead.
    EXPECT_NE(memory.find("{\\colortbl ;"), std::string::npos) << memory;
    const std::string undo = Rtf(RTFW_UNDO);
    EXPECT_NE(undo.find("{\\colortbl ;"), std::string::npos) << undo;
    const std::string selection = Rtf(RTFW_SEL_MEMORY);
    EXPECT_NE(selection.find("{\\colortbl\\red0\\green0\\blue0 ;"), std::string::npos) << selection;
}

TEST_F(RtfWriterTest, ParagraphFormatsAreWrittenAsDifferences) {
    Text("one\r\ntwo\r\nthree");
    // One selected character is enough for a paragraph format to reach its whole paragraph.
    Select(1, 0, 1, 1);
    ASSERT_EQ(ParaIndentTwips(window_, 720, 0, 0, 0), 1);
    Select(2, 0, 2, 1);
    ASSERT_EQ(ParaIndentTwips(window_, 720, 0, 0, 0), 1);
    ASSERT_EQ(VyrSetParaSpacing(window_, 0, 240, 0, 0), 1);
    const std::string body = Body(RTFW_DOC_MEMORY);
    // The third paragraph adds only its spacing: no \pard, no second \li.
    const size_t two = body.find("\\li720");
    ASSERT_NE(two, std::string::npos) << body;
    const size_t three = body.find("three");
    // This stretch runs from the second paragraph's indent to the third one's text, so it holds
    // what was written between the two.
    const std::string between = body.substr(two, three - two);
    EXPECT_EQ(between.find("\\pard"), std::string::npos) << between;
    // The search starts at 1 to step over the \li720 with which the stretch begins.
    EXPECT_EQ(between.find("\\li720", 1), std::string::npos) << between;
    EXPECT_NE(between.find("\\sa240"), std::string::npos) << between;
}

TEST_F(RtfWriterTest, BackgroundAndWidowControlSurviveAParagraphReset) {
    Text("one\r\ntwo\r\nthree");
    Select(0, 0, 2, 1);
    // All three paragraphs get the background, but only the middle one gets the widow flag below.
    // The formats therefore differ at both of its borders, while the background stays the same and
    // could be taken for already written.
    ASSERT_EQ(VyrSetParaBkColor(window_, 0, RGB(0, 0, 255), 0), 1);
    Select(1, 0, 1, 1);
    ASSERT_EQ(ParaIndentTwips(window_, 0, 0, 0, 0), 1);
    ASSERT_EQ(SetParaPflags(rec, PFLAG2_WIDOW_ORPHAN, 1, 0), 1);
    const std::string body = Body(RTFW_DOC_MEMORY);
    // Each \pard drops the background, so it is written again after each.
    size_t pards = 0, backgrounds = 0;
    for (size_t at = body.find("\\pard"); at != std::string::npos; at = body.find("\\pard", at + 1)) ++pards;
    for (size_t at = body.find("\\cbpat"); at != std::string::npos; at = body.find("\\cbpat", at + 1)) ++backgrounds;
    // More backgrounds than resets would be harmless. Fewer would mean that a paragraph lost its
    // colour at a \pard.
    EXPECT_GE(backgrounds, pards) << body;
    EXPECT_NE(body.find("\\nowidctlpar"), std::string::npos) << body;
}

TEST_F(RtfWriterTest, NumberingAtLevelThreeWritesItsLevelStartAndTextAfter) {
    Text("item");
    const int id = VyrCreateBulletId(window_, 0, 1, 3, BULLET_1);
    ASSERT_GT(id, 0);
    // The entry is changed by hand to give a known result: '.' is 0x2E and comes out as \'2e in
    // the text after the number.
    rec->bulletTable[id].textAfter = '.';
    rec->bulletTable[id].numberType = 0;
    Select(0, 0, 0, 1);
    ASSERT_EQ(SetBullets(rec, 1, 0, 1, 3, BULLET_1, 0), 1);
    // SetBullets turns numbering on for the paragraph. The id is then set by hand, so that the
    // paragraph uses exactly the entry prepared above.
    rec->paraTable[rec->lineTable[0]->para].bulletId = id;
    ASSERT_NE(rec->paraTable[rec->lineTable[0]->para].flags & PFLAG_BULLET, 0u) << rec->lineTable[0]->para;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("\\pnlvl3\\pnstart1\\pndec\\pnhang{\\pntxta \\'2e}}"), std::string::npos) << body;
}

TEST_F(RtfWriterTest, MarginsKeepTheirTwips) {
    Text("x");
    // Margins are held in inches as floats. 1000 / 1440 has no exact float, so multiplying by 1440
    // may land just below 1000, and cutting the fraction would then give 999.
    rec->sectionTable[0].leftMargin = 1000 / 1440.0f;
    rec->sectionTable[0].topMargin = 1441 / 1440.0f;
    const std::string s = Rtf(RTFW_DOC_MEMORY);
    EXPECT_NE(s.find("\\margl1000"), std::string::npos) << s;
    EXPECT_NE(s.find("\\margt1441"), std::string::npos) << s;
}

TEST_F(RtfWriterTest, LandscapeSectionSwapsThePaper) {
    Text("x");
    rec->sectionTable[0].orient = ORIENT_LANDSCAPE;
    // For code 9 the upright sheet is 11908 by 16833 twips, so the section has to give 16833 as
    // width and 11908 as height.
    const struct {
        int code;
        const char* words;
    } cases[] = {{9, "\\lndscpsxn\\pgwsxn16833\\pghsxn11908"}, {3, "\\lndscpsxn\\pgwsxn15840\\pghsxn12240"},
                 {5, "\\lndscpsxn\\pgwsxn20160\\pghsxn12240"}};
    for (const auto& c : cases) {
        rec->paperSize = c.code;  // no device mode: the control's paper code counts
        const std::string s = Rtf(RTFW_DOC_MEMORY);
        EXPECT_NE(s.find(c.words), std::string::npos) << c.code << ": " << s;
    }
}

// With the printer's device mode the paper comes from it: the paper table in
// both orientations.
TEST_F(RtfWriterTest, DeviceModePaperInBothOrientations) {
    Text("x");
    // The block comes from OurAlloc because the control releases it with its own allocator. It is
    // zeroed so that no field except those set here carries a value.
    auto* dm = static_cast<DEVMODEA*>(OurAlloc(sizeof(DEVMODEA)));
    ASSERT_NE(dm, nullptr);
    memset(dm, 0, sizeof *dm);
    dm->dmSize = sizeof *dm;
    // The old device mode is released before its pointer is replaced, or it would leak.
    OurFree(rec->devMode);
    rec->devMode = dm;  // the control frees it at its close
    rec->paperSize = 1;  // the device mode's code counts, not this one
    const struct {
        short code;
        const char* portrait;  // "" for none
        const char* landscape;
    } cases[] = {
        {1, "", "\\lndscpsxn\\pgwsxn15840\\pghsxn12240"},
        {3, "\\paperw15840\\paperh24480", "\\lndscpsxn\\pgwsxn15840\\pghsxn12240"},
        {5, "\\paperw12240\\paperh20160", "\\lndscpsxn\\pgwsxn20160\\pghsxn12240"},
        {9, "\\paperw11908\\paperh16833", "\\lndscpsxn\\pgwsxn16833\\pghsxn11908"},
    };
    for (const auto& c : cases) {
        // dm is the same block that the control now holds, so the next write sees the change at
        // once.
        dm->dmPaperSize = c.code;
        rec->sectionTable[0].orient = ORIENT_PORTRAIT;
        std::string out = Rtf(RTFW_DOC_MEMORY);
        // With an empty string the test asks for the opposite: no paper size at all may be
        // written.
        if (*c.portrait)
            EXPECT_NE(out.find(c.portrait), std::string::npos) << c.code << ": " << out;
        else
            EXPECT_EQ(out.find("\\paperw"), std::string::npos) << c.code << ": " << out;
        EXPECT_EQ(out.find("\\lndscpsxn"), std::string::npos) << c.code;
        rec->sectionTable[0].orient = ORIENT_LANDSCAPE;
        out = Rtf(RTFW_DOC_MEMORY);
        EXPECT_NE(out.find(c.landscape), std::string::npos) << c.code << ": " << out;
    }
    // Code 0 (custom paper) writes the document's own page size, rounded.
    dm->dmPaperSize = 0;
    rec->sectionTable[0].orient = ORIENT_PORTRAIT;
    // Sizes are in inches: 8 x 1440 = 11520 and 10 x 1440 = 14400.
    rec->pageWidth = 8.0f;
    rec->pageHeight = 10.0f;
    const std::string custom = Rtf(RTFW_DOC_MEMORY);
    EXPECT_NE(custom.find("\\paperw11520\\paperh14400"), std::string::npos) << custom;
}

TEST_F(RtfWriterTest, UndoFormKeepsPicturesAsReferences) {
    Text("ab");
    // A picture is an entry of the font table with the picture style. A character shows it by
    // carrying that entry's index as its format id.
    const int pict = AllocFontSlot(rec);
    ASSERT_GT(pict, 0);
    rec->fontTable[pict].inUse = 1;
    rec->fontTable[pict].style = CSTYLE_PICTURE;
    uint16_t* ids = LockLineFormatIds(rec, 0);
    ASSERT_NE(ids, nullptr);
    // The letter b stays in the text, but its format id now makes it the picture.
    ids[1] = uint16_t(pict);
    UnlockLineFormatIds(rec, 0);
    const std::string undo = Rtf(RTFW_UNDO);
    EXPECT_NE(undo.find("\\subpictid" + std::to_string(pict)), std::string::npos) << undo;
    // \subpictid does not match this search, because the backslash has to stand directly before
    // "pict".
    EXPECT_EQ(undo.find("\\pict"), std::string::npos);
}

TEST_F(RtfWriterTest, SelectionExportHandsOverAndForgetsTheBlock) {
    Text("hello");
    // -7 is a value that no write would give, so finding it again proves that the size was left
    // alone.
    int size = -7;
    EXPECT_EQ(VyrGetRtfSel(window_, &size), nullptr);
    EXPECT_EQ(size, -7) << "nothing written without a selection";
    // Columns 1 and 2 of "hello" are "el", so the exported text must end in "el}" and may not hold
    // the whole word.
    Select(0, 1, 0, 3);
    HGLOBAL block = VyrGetRtfSel(window_, &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(rec->textSelHandle, nullptr) << "the host owns the block";
    const std::string s = Compact(BlockText(block, size));
    EXPECT_NE(s.find("el}"), std::string::npos) << s;
    EXPECT_EQ(s.find("hello"), std::string::npos);
    // The control has dropped its handle, so freeing the block falls to the caller.
    GlobalFree(block);
    EXPECT_NE(VyrGetRtfSel(window_, nullptr), nullptr) << "a null size pointer is allowed";
    GlobalFree(rec->textSelHandle);
}

TEST_F(RtfWriterTest, NoWriteInsideARead) {
    Text("x");
    SelectAll();
    // The flag is set by hand to stand for a running read. The same call succeeds once it is
    // cleared, so the refusal came from the flag alone.
    rec->rtfActive = 1;
    EXPECT_EQ(RtfWrite(rec, RTFW_SEL_MEMORY, nullptr), 0);
    rec->rtfActive = 0;
    EXPECT_EQ(RtfWrite(rec, RTFW_SEL_MEMORY, nullptr), 1);
    GlobalFree(rec->textSelHandle);
    rec->textSelHandle = nullptr;
}

// Bytes that ShortWrite still lets through. A test sets it before it installs the function.
int gShortAfter = 0;
// Behaves like a disk that fills up: it returns TRUE but reports fewer bytes than asked. With 40
// left and a request for 100 it writes 40, and later calls write 0. A writer that looks only at
// the return value would miss the failure.
BOOL ShortWrite(HANDLE file, const void* data, DWORD size, DWORD* written) {
    const DWORD n = gShortAfter > 0 ? std::min<DWORD>(size, DWORD(gShortAfter)) : 0;
    gShortAfter -= int(n);
    WriteFile(file, data, n, written, nullptr);
    return TRUE;
}

std::string FileText(const std::string& path) { return ReadFileBytes(path); }

TEST_F(RtfWriterTest, AFailedSaveLeavesTheOldFile) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    const std::string target = std::string(dir) + "vyr_rtf_save_test.rtf";
    {
        // The target has to exist with known content, or there would be nothing to show that a
        // failed save left it alone.
        FILE* f = fopen(target.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("old document", f);
        fclose(f);
    }
    Text("new document");
    rec->outputFormat = 3;
    rec->inputType = 'F';
    gShortAfter = 40;
    SetRtfFileWriteSeam(ShortWrite);
    // A nonzero count marks the document as changed. It must survive the failed save, or the
    // user's changes would pass for saved, and it drops to 0 only after the good one.
    rec->modifyCount = 3;
    EXPECT_EQ(VyrSave(rec, target.c_str()), 0);
    EXPECT_EQ(gLastMessageId, MSG_FILE_WRITE_ERROR);
    EXPECT_EQ(FileText(target), "old document");
    // The text is first written beside the target under this name, which is how the old file can
    // stay whole until the new one is complete.
    EXPECT_EQ(GetFileAttributesA((target + ".$$$").c_str()), INVALID_FILE_ATTRIBUTES) << "no partial file is left";
    EXPECT_EQ(rec->modifyCount, 3);

    SetRtfFileWriteSeam(nullptr);
    EXPECT_EQ(VyrSave(rec, target.c_str()), 1);
    const std::string saved = FileText(target);
    EXPECT_EQ(saved.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(saved.find("new document"), std::string::npos);
    EXPECT_EQ(rec->modifyCount, 0);
    DeleteFileA(target.c_str());
}

TEST_F(RtfWriterTest, AFailedMemoryWriteKeepsTheOldBuffer) {
    Text("text");
    ASSERT_EQ(RtfWrite(rec, RTFW_DOC_MEMORY, nullptr), 1);
    // Handle and length are noted from a good write. Finding both again after the failed one shows
    // that the old block is given up only when its successor is ready.
    HGLOBAL before = rec->bufferHandle;
    const int length = rec->bufferLength;
    SetAllocFault(ALLOC_OUR, 1, 0);
    EXPECT_EQ(RtfWrite(rec, RTFW_DOC_MEMORY, nullptr), 0);
    ClearAllocFaults();
    EXPECT_EQ(gLastMessageId, MSG_OUT_OF_MEMORY);
    EXPECT_EQ(rec->bufferHandle, before);
    EXPECT_EQ(rec->bufferLength, length);
}


// Picture entries made by hand, placed on characters of the first line.
class RtfPictureOutTest : public RtfWriterTest {
protected:
    int Picture(int kind, int col) {
        const int id = AllocFontSlot(rec);
        EXPECT_GT(id, 0);
        FontEntry& e = rec->fontTable[id];
        e.inUse = 1;
        e.style = CSTYLE_PICTURE;
        e.pictKind = kind;
        e.origWidth = 96;
        e.origHeight = 48;
        e.pictWidth = 72;
        e.pictHeight = 36;
        uint16_t* ids = LockLineFormatIds(rec, 0);
        EXPECT_NE(ids, nullptr);
        ids[col] = uint16_t(id);
        UnlockLineFormatIds(rec, 0);
        return id;
    }
    // With no file name the metafile is kept in memory. The caller owns the handle.
    static HMETAFILE SmallMetafile() {
        HDC dc = CreateMetaFileA(nullptr);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 10, 10);
        return CloseMetaFile(dc);
    }
    // Runs before the base class destroys the window, because the record goes with it. Emptying
    // each entry afterwards keeps the control from freeing the same handles a second time. A link
    // name is not released here, so a test that sets one has to take it back.
    void TearDown() override {
        for (int i = 1; i < rec->totalFonts; ++i) {
            FontEntry& e = rec->fontTable[i];
            if (!(e.style & CSTYLE_PICTURE)) continue;
            if (e.hMeta) DeleteMetaFile(e.hMeta);
            if (e.hEnhMeta) DeleteEnhMetaFile(e.hEnhMeta);
            if (e.hInfo) GlobalFree(e.hInfo);
            delete e.anim;
            e = FontEntry{};
        }
        RtfWriterTest::TearDown();
    }
};

TEST_F(RtfPictureOutTest, MetafileGetsItsSizeWordsAndItsBitsAndKeepsItsHandle) {
    Text("abc");
    // The resolution is fixed because the sizes depend on it: 96 pixels at 96 to the inch are one
    // inch, which is 2540 hundredths of a millimetre and 1440 twips.
    rec->resX = rec->resY = 96;
    const int id = Picture(PICT_METAFILE, 1);
    HMETAFILE meta = SmallMetafile();
    rec->fontTable[id].hMeta = meta;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\picscalex100\\pichgoal720\\picscaley100"),
              std::string::npos)
        << body;
    // Called without a buffer, the function returns the size needed; the second call fetches the
    // bits.
    std::vector<uint8_t> bits(GetMetaFileBitsEx(meta, 0, nullptr));
    GetMetaFileBitsEx(meta, UINT(bits.size()), bits.data());
    std::string hex;
    for (uint8_t b : bits) {
        static const char d[] = "0123456789abcdef";
        hex += d[b >> 4];
        hex += d[b & 15];
    }
    EXPECT_NE(body.find(hex), std::string::npos) << "all the bits, lower-case hex";
    EXPECT_EQ(rec->fontTable[id].hMeta, meta) << "the picture keeps its metafile";
    // For a deleted handle GetObjectType would return 0, so this shows that the metafile is still
    // alive and not just that the field is unchanged.
    EXPECT_EQ(GetObjectType(meta), DWORD(OBJ_METAFILE));
}

TEST_F(RtfPictureOutTest, EnhancedMetafileIsWrittenTwice) {
    Text("abc");
    const int id = Picture(PICT_EMF, 1);
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    Rectangle(dc, 0, 0, 20, 10);
    rec->fontTable[id].hEnhMeta = CloseEnhMetaFile(dc);
    const std::string body = Body(RTFW_DOC_MEMORY);
    // A reader that knows \shppict takes the enhanced form, and the others take the plain metafile
    // in \nonshppict.
    EXPECT_NE(body.find("{\\*\\shppict{\\pict\\emfblip"), std::string::npos) << body;
    EXPECT_NE(body.find("{\\nonshppict{\\pict\\wmetafile8"), std::string::npos) << body;
    EXPECT_EQ(rec->fontTable[id].pictKind, PICT_EMF);
    EXPECT_EQ(rec->fontTable[id].hMeta, nullptr) << "the copy is not kept";
}

TEST_F(RtfPictureOutTest, LinkedPictureIsAnIncludePictureField) {
    Text("abc");
    const int id = Picture(PICT_METAFILE, 1);
    // The path has single backslashes in memory and four for each in the output. They are doubled
    // once for the field instruction and once more for RTF.
    static char name[] = "C:\\my pics\\a.wmf";
    rec->fontTable[id].linkFileName = name;
    const std::string body = Body(RTFW_DOC_MEMORY);
    // The name is a static array and not a heap block, so the pointer is removed before the
    // control could try to free it.
    rec->fontTable[id].linkFileName = nullptr;
    EXPECT_NE(body.find("{\\field{\\fldinst INCLUDEPICTURE \"C:\\\\\\\\my pics\\\\\\\\a.wmf\"}{\\fldrslt}}"),
              std::string::npos)
        << body;
}

TEST_F(RtfPictureOutTest, AnimationWritesItsHeadAndOneGroupPerFurtherFrame) {
    Text("abcd");
    int ids[3];
    for (int i = 0; i < 3; ++i) {
        // The two further frames are hung on column 3 only because the helper needs a column. The
        // format id there is set back to 0 below.
        ids[i] = Picture(PICT_METAFILE, i == 0 ? 1 : 3);
        rec->fontTable[ids[i]].hMeta = SmallMetafile();
    }
    uint16_t* fmt = LockLineFormatIds(rec, 0);
    fmt[3] = 0;  // only the head stands in the text
    UnlockLineFormatIds(rec, 0);
    for (int i = 0; i < 3; ++i) {
        auto* a = new AnimInfo{};
        a->headPict = i == 0 ? 0 : ids[0];
        // The chain runs 0, 1, 2 and back to 0. The writer has to stop when it meets the head
        // again, which leaves two further frames after it; without that stop it would not end.
        a->nextPict = i < 2 ? ids[i + 1] : ids[0];  // the last points back at the head: a cycle
        a->loops = 5;
        a->delay = 10;
        rec->fontTable[ids[i]].anim = a;
    }
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\zxanimdelay10\\zxanimloops5{\\pict"), std::string::npos) << body;
    size_t frames = 0;
    for (size_t at = body.find("{\\*\\zxanimseq\\zxanimdelay10{\\pict"); at != std::string::npos;
         at = body.find("{\\*\\zxanimseq", at + 1))
        ++frames;
    EXPECT_EQ(frames, 2u) << body;
}

TEST_F(RtfPictureOutTest, ObjectsAreLeftOutWithoutOle) {
    Text("abc");
    const int id = Picture(PICT_METAFILE, 1);
    // Once the entry is marked as an object and the flag forbids objects, the writer has to skip
    // it whole and may not fall back to a plain picture.
    rec->fontTable[id].oleType = 1;
    rec->flags |= FLAG_NO_OLE;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_EQ(body.find("\\object"), std::string::npos) << body;
    EXPECT_EQ(body.find("\\pict"), std::string::npos) << body;
}

TEST_F(RtfPictureOutTest, ControlWritesNoMoreThanItsBlockHolds) {
    Text("abc");
    const int id = Picture(PICT_CONTROL, 1);
    FontEntry& e = rec->fontTable[id];
    // Block and stated size agree at first, so the write goes through. The block is released in
    // TearDown through hInfo.
    e.hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 68);
    e.infoSize = 68;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\*\\zxcontrol\\zxctl\\picw96\\pich48\\picwgoal1440\\pichgoal720\\zxpicalign0"),
              std::string::npos)
        << body;
    e.infoSize = 100000;  // a size read from a file, larger than the block
    // The size is checked against the block, and the whole write fails rather than reading past
    // its end.
    EXPECT_EQ(RtfWrite(rec, RTFW_DOC_MEMORY, nullptr), 0);
    EXPECT_EQ(gLastMessageId, MSG_BUFFER_LOCK_ERROR);
}

TEST_F(RtfPictureOutTest, DrawnLineGivesItsPointsAndColours) {
    Text("line\r\nafter");
    const int frame = 1;
    ASSERT_GT(rec->paraFrameCount, 0);
    // Index 1 lies inside the table only if the count is at least 2, so the count is raised after
    // checking that there is room.
    if (rec->paraFrameCount < 2) {
        ASSERT_LT(1, rec->maxParaFrames);
        rec->paraFrameCount = 2;
    }
    ParaFrame& f = rec->paraFrameTable[frame];
    f = ParaFrame{};
    f.inUse = 1;
    f.flags = PFRAME_LINE | 0x400;
    f.width = 500;
    f.height = 300;
    // With this orientation the line rises: from 0,300 at the lower left to 500,0 at the upper
    // right of the 500 by 300 box.
    f.lineOrient = 2;
    // Three different values show that red, green and blue are written in that order and as
    // numbers, not as an index into the colour table.
    f.lineColor = RGB(1, 2, 3);
    rec->lineTable[0]->paraFrame = frame;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\do\\dobxmargin\\dobypara\\dpline\\dpptx0\\dppty300\\dpptx500\\dppty0\\dpx0\\dpy0"
                        "\\dpxsize500\\dpysize300\\dplinesolid\\dplinecor1\\dplinecog2\\dplinecob3"),
              std::string::npos)
        << body;
    EXPECT_EQ(Depth(Rtf(RTFW_DOC_MEMORY)), 0);
    // The frame was put in by hand, so it and the line's reference to it are taken out by hand.
    f.inUse = 0;
    rec->lineTable[0]->paraFrame = 0;
}

// Documents written line by line: a table of rows of cells, by hand.
class RtfTableOutTest : public RtfWriterTest {
protected:
    void SetDoc(const std::vector<std::string>& lines) {
        // Deleting every line still leaves one, so only size - 1 lines are added after it, and
        // none for a single line.
        ASSERT_EQ(InsertDeleteLines(rec, 0, rec->totalLines, INSDEL_DELETE), 1);
        if (lines.size() > 1) ASSERT_EQ(InsertDeleteLines(rec, 0, int(lines.size()) - 1, INSDEL_AFTER), 1);
        for (int i = 0; i < int(lines.size()); ++i) {
            LineRecord* rl = LineAt(rec, i);
            ASSERT_NE(rl, nullptr);
            // The line is resized from its present length to the new one before the copy, which
            // writes the full length without checking.
            ASSERT_EQ(LineAlloc(rec, i, rl->len, int(lines[i].size())), 1);
            memcpy(rl->text, lines[i].data(), lines[i].size());
            rl->para = 0;
            rl->cell = 0;
        }
        // The old cursor may lie beyond the new text.
        rec->curLine = rec->curCol = 0;
    }
    // rows x columns cells of 1440 twips, each row "c" CELL ... then its row-end line.
    std::vector<int> Table(int rows, int columns) {
        // Gives rows x (columns + 1) + 1 lines: Table(3, 2) makes ten, the last being "after". The
        // cell ids come back row by row, so the cell at row r and column c is element r x columns
        // + c.
        std::vector<std::string> lines;
        std::vector<int> cells;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) lines.push_back(std::string("c") + char(rec->cellChar));
            lines.push_back(std::string(1, char(CHAR_ROW_END)));
        }
        lines.push_back(std::string("after") + char(rec->paraChar));
        SetDoc(lines);
        // Lines and cells advance together: line moves past each cell's line and then past the
        // row-end line. -1 stands for no neighbouring row.
        int line = 0, prevRow = -1;
        for (int r = 0; r < rows; ++r) {
            const int row = AllocRow(rec);
            EXPECT_GT(row, 0);
            RowRecord& rr = rec->rowTable[row];
            rr.inUse = 1;
            rr.gap = 108;
            rr.prevRow = prevRow;
            rr.nextRow = -1;
            // The row before can be linked forward only now, when the new row's index is known.
            if (prevRow > 0) rec->rowTable[prevRow].nextRow = row;
            int prevCell = 0;
            for (int c = 0; c < columns; ++c) {
                const int cell = AllocCell(rec, 0);
                EXPECT_GT(cell, 0);
                rec->cellTable[cell].inUse = 1;
                rec->cellTable[cell].bkColor = 0xFFFFFF;
                LinkCellInRow(rec, cell, prevCell, row, 'A');
                rec->cellTable[cell].x = c * 1440;
                rec->cellTable[cell].width = 1440;
                rec->cellTable[cell].colSpan = rec->cellTable[cell].rowSpan = 1;
                LineAt(rec, line++)->cell = cell;
                cells.push_back(cell);
                prevCell = cell;
            }
            LineRecord* end = LineAt(rec, line++);
            // The row-end line belongs to the last cell of its row. The flag below goes to line -
            // 1, because line has already moved on.
            end->cell = prevCell;
            AllocLineInfo(rec, line - 1)->flags |= LINFO_ROW_END;
            prevRow = row;
        }
        return cells;
    }
    static size_t Count(const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(RtfTableOutTest, EqualRowsShareOneDefinition) {
    const std::vector<int> cells = Table(3, 2);
    std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_EQ(Count(body, "\\trowd"), 1u) << body;
    // \cellx gives right edges and not widths: 1440 for the first cell and 1440 + 1440 = 2880 for
    // the second.
    EXPECT_NE(body.find("\\trowd\\trgaph108\\trleft0\\clvertalt\\cellx1440\\clvertalt\\cellx2880"), std::string::npos)
        << body;
    EXPECT_EQ(Count(body, "\\intbl\\row"), 3u) << body;
    EXPECT_EQ(Count(body, "c\\cell"), 6u) << body;
    // A wider cell in row 2 defines rows 2 and 3 again.
    rec->cellTable[cells[3]].width = 2000;
    body = Body(RTFW_DOC_MEMORY);
    // cells[3] is the second cell of the second row, and its right edge moves to 3440. Row 3 again
    // has 2880, which differs from the row before it, so all three rows need a definition.
    EXPECT_EQ(Count(body, "\\trowd"), 3u) << body;
    EXPECT_EQ(Depth(Rtf(RTFW_DOC_MEMORY)), 0);
}

TEST_F(RtfTableOutTest, SpansAndNegativeLeftComeBackAsWritten) {
    const std::vector<int> cells = Table(1, 2);
    const int row = rec->cellTable[cells[0]].row;
    // All edges shift left by 300. The spanning cell ends at 4320 - 300 = 4020, written once for
    // each of its three columns. The next one ends at 4320 + 1440 - 300 = 5460.
    rec->rowTable[row].indentAdjust = 300;  // a \trleft of -300 read earlier
    rec->cellTable[cells[0]].colSpan = 3;
    rec->cellTable[cells[0]].width = 4320;
    rec->cellTable[cells[1]].x = 4320;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("\\trleft-300\\clvertalt\\clmgf\\cellx4020\\clmrg\\cellx4020\\clmrg\\cellx4020\\clvertalt"
                        "\\cellx5460"),
              std::string::npos)
        << body;
    EXPECT_EQ(Count(body, "c\\cell\\cell\\cell"), 1u) << "the spanned cell closes once per column: " << body;
}

TEST_F(RtfTableOutTest, SelectionInsideOneCellWritesNoTable) {
    Table(2, 2);
    Select(1, 0, 1, 1);
    const std::string s = Selected();
    EXPECT_EQ(s.find("\\trowd"), std::string::npos) << s;
    EXPECT_EQ(s.find("\\intbl"), std::string::npos) << s;
    Select(0, 0, 2, 1);  // a whole row with its end
    const std::string row = Selected();
    EXPECT_NE(row.find("\\trowd"), std::string::npos) << row;
    EXPECT_NE(row.find("\\intbl\\row"), std::string::npos) << row;
}

TEST_F(RtfWriterTest, BookmarksOfACharacterAreEachAStartAndAnEnd) {
    Text("word");
    ASSERT_GE(rec->tagCapacity, 3);
    // Static arrays, which the control must not free. The entries are emptied at the end of the
    // test for that reason.
    static char first[] = "first", second[] = "second";
    // The last field is the index of the next bookmark on the same character: 1 leads to 2 and 2
    // back to 1. The writer has to stop when it returns to the first.
    rec->tagTable[1] = TagEntry{1, first, 1, nullptr, nullptr, 0, 2};
    rec->tagTable[2] = TagEntry{1, second, 1, nullptr, nullptr, 0, 1};  // a cycle back to the first
    rec->tagCount = 3;
    ASSERT_EQ(AllocLineTagIds(rec, 0), 1);
    uint16_t* tags = LockLineTagIds(rec, 0);
    // The first character carries tag 1 and reaches the second bookmark through the chain. Both
    // are written before the w as empty ranges.
    tags[0] = 1;
    UnlockLineTagIds(rec, 0);
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\*\\bkmkstart first}{\\*\\bkmkend first}{\\*\\bkmkstart second}{\\*\\bkmkend second}word"),
              std::string::npos)
        << body;
    rec->tagTable[1] = TagEntry{};
    rec->tagTable[2] = TagEntry{};
    rec->tagCount = 1;
}

TEST_F(RtfPictureOutTest, CheckBoxCarriesItsSize) {
    Text("abc");
    const int id = Picture(PICT_FORM_FIELD, 1);
    rec->fontTable[id].fieldId = FIELD_FORM_CHECKBOX;
    // The height is in points and \ffhps counts half points, so 10 becomes 20.
    rec->fontTable[id].pictHeight = 10;
    const std::string body = Body(RTFW_DOC_MEMORY);
    EXPECT_NE(body.find("{\\field{\\*\\fldinst{FORMCHECKBOX}{\\*\\formfield\\fftype1\\ffhps20}}{\\fldrslt}}"),
              std::string::npos)
        << body;
}

}  // namespace
