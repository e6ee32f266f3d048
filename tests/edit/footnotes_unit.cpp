/*
 * Checks footnote insertion, the background picture and the calls that place the cursor. The first
 * fixture reads back the footnote bits of a line, because a footnote is stored within the line
 * itself and told apart by character style. The second builds a small page-mode document by hand,
 * with a header block and two sections, and compares line and column after each positioning call.
 * A refused call must leave text and cursor as they were.
 */
#include <cstring>

#include "format/dialog_seam.h"
#include "format/font_table.h"
#include "tests/edit/edit_fixture.h"
#include "ui/param_dialogs.h"

namespace {

class Footnotes : public EditUnit {
protected:
    // The hook is global, so it is cleared here, where it also happens when a test stops early.
    void TearDown() override {
        gFormatDialogHook = nullptr;
        EditUnit::TearDown();
    }
    // The footnote and superscript bits of each character of the line.
    std::vector<uint32_t> Marks(int line) {
        std::vector<uint32_t> out;
        for (int id : Ids(line)) out.push_back(FontAt(rec, id)->style & (CSTYLE_FNOTE_MASK | CSTYLE_SUPERSCRIPT));
        return out;
    }
    // A font slot with just the in-use mark and the picture style; no image is loaded.
    int Picture() {
        const int id = AllocFontSlot(rec);
        rec->fontTable[id].inUse = 1;
        rec->fontTable[id].style = CSTYLE_PICTURE;
        return id;
    }
};

constexpr uint32_t REF = CSTYLE_FNOTE_REF, TXT = CSTYLE_FNOTE_TEXT, REST = CSTYLE_FNOTE_REST, SUP = CSTYLE_SUPERSCRIPT;

// The first character of the mark is the reference, then come the whole mark and the text as
// footnote text, then the rest of the mark. For mark "ab" and text "xy" that is a, abxy, b, six
// characters between the old a and b.
TEST_F(Footnotes, TheMarkFramesTheFootnoteText) {
    struct Case {
        const char *mark, *text;
        uint32_t bits;
        const char* line;
        std::vector<uint32_t> marks;
    } cases[] = {
        {"1", "", SUP | REF, "a11b\x15", {0, SUP | REF, SUP | TXT, 0, 0}},
        {"ab", "xy", 0, "aaabxybb\x15", {0, REF, TXT, TXT, TXT, TXT, REST, 0, 0}},
    };
    for (const Case& c : cases) {
        SetLines({"ab\x15"});
        Cursor(0, 1);
        Type("");
        EXPECT_EQ(VyrInsertFootnote(window, c.mark, c.text, c.bits, 0), 1);
        EXPECT_EQ(Lines()[0], c.line);
        EXPECT_EQ(Marks(0), c.marks);
        // The old line had 3 characters, so the length less 3 is what was inserted, and the cursor
        // moves from column 1 to just behind it: 1 + 9 - 3 = 7 in the second case.
        EXPECT_EQ(rec->curCol, 1 + int(strlen(c.line)) - 3);
        EXPECT_EQ(rec->undoCount, 0) << "no step, and older ones are gone";
    }
}

TEST_F(Footnotes, RefusalsChangeNothing) {
    SetLines({"ab\x15"});
    Cursor(0, 1);
    const std::string long304(300, 'x');
    EXPECT_EQ(VyrInsertFootnote(window, "", "t", 0, 0), 0) << "an empty mark";
    // The limit counts mark and text together: 4 + 300.
    EXPECT_EQ(VyrInsertFootnote(window, "1234", long304.c_str(), 0, 0), 0) << "304 bytes";
    rec->cursorInFootnote = 1;
    EXPECT_EQ(VyrInsertFootnote(window, "1", "t", 0, 0), 0);
    rec->cursorInFootnote = 0;
    EXPECT_EQ(Lines()[0], "ab\x15");
    Make(0);
    SetLines({std::string(290, 'a')});
    Cursor(0, 3);
    // The mark goes in twice: 290 + 2 * 2 + 5 = 299 is one too many, while the shorter text below
    // gives 290 + 4 + 2 = 296.
    EXPECT_EQ(VyrInsertFootnote(window, "12", "texts", 0, 0), 0) << "text mode cannot wrap past 298";
    EXPECT_EQ(VyrInsertFootnote(window, "12", "tx", 0, 0), 1);
    EXPECT_EQ(LineLength(rec, 0), 296);
}

TEST_F(Footnotes, TheDialogGivesMarkTextAndSuperscript) {
    // Static because the hook is a plain function pointer, so its lambda can capture nothing. A
    // negative value stands for a cancelled dialog.
    static int superscript;
    gFormatDialogHook = [](InstanceRecord* r, const char* name, int) {
        EXPECT_STREQ(name, "FootnoteParam");
        if (superscript < 0) return 0;
        strcpy(gScratchText, "*");
        strcpy(gScratchText2, "note");
        r->dlgValue1 = superscript;
        return 1;
    };
    SetLines({"\x15"});
    superscript = -1;
    EXPECT_EQ(VyrInsertFootnote(window, nullptr, nullptr, 0, 0), 0) << "cancelled";
    superscript = int(SUP);
    EXPECT_EQ(VyrInsertFootnote(window, "m", nullptr, 0, 0), 1) << "both are needed to skip the dialog";
    // The dialog's "*" replaces the "m" passed in, and a space is put between the mark and the
    // text, which the direct call does not do.
    EXPECT_EQ(Lines()[0], "** note\x15");
    EXPECT_EQ(Marks(0)[0], REF | SUP);
    // Column 2 is that space: superscript covers the mark but not what follows it.
    EXPECT_EQ(Marks(0)[2], TXT);
}

TEST_F(Footnotes, BackgroundPicture) {
    const int a = Picture(), b = Picture();
    const int text = MakeFont(CSTYLE_BOLD);
    EXPECT_EQ(VyrSetBkPictId(window, text, 1, 0), 0);
    // The count itself is one past the last valid id.
    EXPECT_EQ(VyrSetBkPictId(window, rec->totalFonts, 1, 0), 0);
    EXPECT_EQ(VyrSetBkPictId(window, a, 1, 0), 1);
    EXPECT_EQ(rec->bkPictId, a);
    EXPECT_EQ(rec->bkPictStyle, 1);
    EXPECT_EQ(VyrSetBkPictId(window, a, 0, 0), 1);
    EXPECT_EQ(rec->fontTable[a].inUse, 1) << "setting the same id again keeps it";
    SetLines({"x\x15"});
    // Gives the x the format of picture a, so the slot has a second user when b replaces it as
    // background.
    SetIds(0, {a, 0});
    EXPECT_EQ(VyrSetBkPictId(window, b, 1, 0), 1);
    EXPECT_EQ(rec->fontTable[a].inUse, 1) << "the text still shows it";
    // Id 0 removes the background. No character uses b, so its slot is released.
    EXPECT_EQ(VyrSetBkPictId(window, 0, 0, 1), 1);
    EXPECT_EQ(rec->fontTable[b].inUse, 0);
    EXPECT_EQ(rec->bkPictId, 0);
}

class Positioning : public EditUnit {
protected:
    // Header block, body, section break, body of the last section.
    void SetUp() override {
        EditUnit::SetUp();
        SetLines({"\x11", "head", "\x11", "body\x15", "\x14", "", "end\x15"});
        LineAt(rec, 0)->flags |= LFLAG_HEADER;
        LineAt(rec, 2)->flags |= LFLAG_HEADER;
        AllocLineInfo(rec, 4)->flags = LINFO_SECTION_BREAK;
        const ParaFormat& p = rec->paraTable[0];
        // Copies paragraph format 0 and adds only the header flag, so the three lines are header
        // lines by paragraph as well as by line flag.
        const int header = FindOrAddParaId(rec, 0, p.leftIndent, p.rightIndent, p.firstIndent, p.tabId, p.bulletId,
                                           p.auxId, p.aux1Id, p.styleId, p.shading, p.pflags, p.spaceBefore,
                                           p.spaceAfter, p.spaceBetween, p.bkColor, p.flags | PFLAG_HEADER);
        for (int line = 0; line < 3; ++line) LineAt(rec, line)->para = header;
        rec->pageMode = 1;
        rec->hdrFtrBlocks = 1;
    }
    std::pair<int, int> At() const { return {rec->curLine, rec->curCol}; }
};

TEST_F(Positioning, StartAndEndOfEachPart) {
    using P = std::pair<int, int>;
    EXPECT_EQ(VyrPosHdrFtr(window, 0, 1, 0, 0), 1);
    EXPECT_EQ(At(), P(1, 0));
    EXPECT_EQ(VyrPosHdrFtr(window, 0, 1, 1, 0), 1);
    // The end is the last character itself, the d of "head", not the column behind it.
    EXPECT_EQ(At(), P(1, 3));
    EXPECT_EQ(VyrPosHdrFtr(window, 0, 0, 0, 0), 0) << "no footer";
    EXPECT_EQ(VyrPosBodyText(window, 0, 0, 0), 1);
    EXPECT_EQ(At(), P(3, 0));
    EXPECT_EQ(VyrPosBodyText(window, 0, 1, 0), 1);
    EXPECT_EQ(At(), P(4, 0)) << "the break line";
    EXPECT_EQ(VyrPosBodyText(window, 1, 0, 0), 1);
    EXPECT_EQ(At(), P(5, 0)) << "an empty line: column 0";
    EXPECT_EQ(VyrPosBodyText(window, 1, 1, 0), 1);
    EXPECT_EQ(At(), P(6, 3)) << "the last character of the document";
    EXPECT_EQ(VyrPosHdrFtr(window, 1, 1, 0, 0), 0) << "the last section has none";
}

TEST_F(Positioning, RefusedArguments) {
    // None of the calls below has column 2 of the body line as its target, so a refused call that
    // moved the cursor would show in the last two checks.
    Cursor(3, 2);
    for (int end : {-1, 2}) {
        EXPECT_EQ(VyrPosHdrFtrEx(window, 0, CHAR_HEADER, end, 0), 0);
        EXPECT_EQ(VyrPosBodyText(window, 0, end, 0), 0);
        EXPECT_EQ(VyrPosFrame(window, 1, end, 0), 0);
    }
    for (int kind : {0, 18, 20, 27}) EXPECT_EQ(VyrPosHdrFtrEx(window, 0, kind, 0, 0), 0) << kind;
    EXPECT_EQ(VyrPosHdrFtrEx(window, -1, CHAR_HEADER, 0, 0), 0);
    EXPECT_EQ(VyrPosBodyText(window, -1, 0, 0), 0);
    EXPECT_EQ(VyrPosBodyText(window, 2, 0, 0), 0);
    rec->pageMode = 0;
    EXPECT_EQ(VyrPosHdrFtrEx(window, 0, CHAR_HEADER, 0, 0), 0);
    EXPECT_EQ(rec->curLine, 3);
    EXPECT_EQ(rec->curCol, 2);
}

TEST_F(Positioning, Frames) {
    // With a count of 3 the highest usable id is 2; id 3 is already outside.
    rec->paraFrameCount = 3;
    LineAt(rec, 5)->paraFrame = 2;
    LineAt(rec, 6)->paraFrame = 2;
    EXPECT_EQ(VyrPosFrame(window, 2, 0, 0), 1);
    EXPECT_EQ(At(), (std::pair{5, 0}));
    EXPECT_EQ(VyrPosFrame(window, 2, 1, 0), 1);
    EXPECT_EQ(At(), (std::pair{6, 3}));
    EXPECT_EQ(VyrPosFrame(window, 1, 0, 0), 0) << "no line in it";
    EXPECT_EQ(VyrPosFrame(window, 3, 0, 0), 0);
    EXPECT_EQ(VyrPosFrame(window, 0, 0, 0), 0);
}

}  // namespace
