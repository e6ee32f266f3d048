// The font, colour, style-sheet, list and information groups read through
// the real reader.

#include <string>

#include "foundation/mbcs.h"

#include "tests/interchange/rtf_read_fixture.h"

namespace {

// Reads small RTF documents into a control and checks what their tables and groups leave behind. A
// test calls Read first and then looks in two places: the group recorded with a run of body text,
// and the control's own record (font table, styles, information texts, capacities). Body words
// such as "three" or "kept" are markers, by which Run finds the run to inspect. The record lives
// through all the reads of one test, so a later read meets the styles and capacities of an earlier
// one. Tests that change process-wide settings, such as the double-byte mode or the allocation
// faults, put them back before a failing ASSERT can leave the test.
std::string Repeat(const std::string& piece, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += piece;
    return s;
}

// A missing run gives a readable string instead of a null dereference, so a failed lookup shows up
// as a plain mismatch in EXPECT_STREQ.
const char* FaceOf(const RecordedRtfAction* run) { return run ? run->group.typeface : "(no run)"; }

}  // namespace

// Covers how an entry's number leads to its face. The numbers have gaps, and the \panose group
// stands between the family word and the name, so its digits must not end up in "Wide Face".
TEST_F(RtfReadUnit, FontTableSlotsAndLookups) {
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f0\\froman Times New Roman;}{\\f3\\fswiss\\fcharset0 Arial;}"
                   "{\\f700\\fnil{\\*\\panose 020b0604}Wide Face;}}"
                   "\\f3 three \\f700 seven \\f0 zero }"),
              1);
    EXPECT_STREQ(FaceOf(Run("three")), "Arial");
    EXPECT_STREQ(Run("three")->group.family, "swiss");
    EXPECT_STREQ(FaceOf(Run("seven")), "Wide Face") << "a number past 499 is found again in the slots from 500 on";
    EXPECT_STREQ(FaceOf(Run("zero")), "Times New Roman");

    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f450\\fnil Far;}}\\f450 far }"), 1);
    EXPECT_EQ(rec->rtfFontCapacity, 500) << "the map grows to the slot and 50 more";
    EXPECT_STREQ(FaceOf(Run("far")), "Far");

    // The old form: entries one after another, each ended by ";".
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl\\f0\\froman Times;\\f1\\fswiss Arial;}\\f1 old }"), 1);
    EXPECT_STREQ(FaceOf(Run("old")), "Arial");

    // Words before the number of an entry are passed over.
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\flomajor\\f31500\\fbidi \\froman Cambria;}{\\f2\\fnil Two;}}\\f2 two }"), 1);
    EXPECT_STREQ(FaceOf(Run("two")), "Two");
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f1\\fbidi \\fswiss\\fcharset0 Calibri;}}\\f1 bidi }"), 1);
    EXPECT_STREQ(Run("bidi")->group.family, "swiss") << "the family word after \\fbidi";

    // The name is 80 characters long and must be cut to 30.
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f1\\fnil " + Repeat("LongFace", 10) + ";}}\\f1 cut }"), 1);
    EXPECT_EQ(strlen(FaceOf(Run("cut"))), 30u);

    // With the double-byte mode on, 0x82 counts as a lead byte and 0xA0 as its trail byte. The
    // name is 29 + 2 = 31 bytes, one more than fits; a plain cut at 30 would keep the lead byte
    // alone, so the whole character goes and 29 remain.
    const int savedMode = gMbcsMode;
    gMbcsMode = 1;
    LeadBytePredicate savedLead = SetLeadBytePredicate([](unsigned char b) { return b >= 0x81 && b <= 0x9F; });
    int result = Read("{\\rtf1{\\fonttbl{\\f1\\fnil " + std::string(29, 'a') + "\\'82\\'a0;}}\\f1 wide }");
    // Both globals are restored before the ASSERT, which returns from the test at once and would
    // otherwise leave the double-byte mode on for later tests.
    SetLeadBytePredicate(savedLead);
    gMbcsMode = savedMode;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(strlen(FaceOf(Run("wide"))), 29u) << "a double-byte character is never halved";
}

TEST_F(RtfReadUnit, FontAlternativesReplaceOnlyUncommonFaces) {
    // An entry of the font table and the face the run must end up with. In the last case the
    // alternative comes before the name, and the name written after it still wins.
    struct Case {
        const char* entry;
        const char* face;
    } cases[] = {
        {"{\\f1\\fnil Wingdings{\\*\\falt Symbol};}", "Symbol"},
        {"{\\f1\\fnil Arial{\\*\\falt Symbol};}", "Arial"},
        {"{\\f1\\fnil Times{\\*\\falt Symbol};}", "Times"},
        {"{\\f1\\fnil{\\*\\falt Symbol}Courier New;}", "Courier New"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Read(std::string("{\\rtf1{\\fonttbl") + c.entry + "}\\f1 body }"), 1) << c.entry;
        EXPECT_STREQ(FaceOf(Run("body")), c.face) << c.entry;
    }
}

// The first document has another word where the entry's \f number belongs, the second an unknown
// word in place of the family. Read returns 1 for both, so the abort shows only in the message id
// and in the text after the table never being recorded.
TEST_F(RtfReadUnit, FontTablesThatCannotBeReadAbortTheRead) {
    const char* bad[] = {
        "{\\rtf1 before {\\fonttbl{\\x0 bad;}} after}",
        "{\\rtf1 before {\\fonttbl{\\f0\\q Face;}} after}",
    };
    for (const char* doc : bad) {
        EXPECT_EQ(Read(doc), 1) << doc;
        EXPECT_EQ(gLastMessageId, MSG_READ_ABORTED) << doc;
        EXPECT_EQ(Run("after"), nullptr) << doc;
    }
    // The end of the input inside the table.
    EXPECT_EQ(Read("{\\rtf1{\\fonttbl{\\f0\\froman Times"), 1);
    EXPECT_EQ(gLastMessageId, MSG_UNEXPECTED_EOF);
}

TEST_F(RtfReadUnit, ColourTableEntries) {
    ASSERT_EQ(Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red128;}\\cf1 red \\cf2 part \\cf0 auto }"), 1);
    ASSERT_NE(Run("red"), nullptr);
    EXPECT_EQ(Run("red")->group.textColor, RGB(255, 0, 0));
    // A stored colour of 0 is taken as "none set", and the automatic colour stands in for it.
    const COLORREF start = rec->fontTable[0].textColor ? rec->fontTable[0].textColor : COLOR_AUTO_TEXT;
    // A COLORREF keeps red in its lowest byte. The mask therefore holds on to the green and blue
    // of the starting colour, and 128 replaces the red alone.
    EXPECT_EQ(Run("part")->group.textColor, (start & 0xFFFF00) | 128) << "only the red byte is given";
    EXPECT_EQ(Run("auto")->group.textColor, start) << "an empty first entry is the automatic colour";

    // Each ";" ends an entry, also when two come together.
    ASSERT_EQ(Read("{\\rtf1{\\colortbl;;\\red0\\green0\\blue255;}\\cf2 blue }"), 1);
    EXPECT_EQ(Run("blue")->group.textColor, RGB(0, 0, 255));
}

TEST_F(RtfReadUnit, ColourMapGrowsInStepsUpToItsCap) {
    // A small capacity is forced so that growth can be seen. The 59 repeated entries take numbers
    // 0 to 58 and the last colour is number 59; 60 entries do not fit in 50, and one step takes
    // the map to 100.
    rec->colorCapacity = 50;
    std::string sixty = "{\\rtf1{\\colortbl" + Repeat("\\red1;", 59) + "\\red9\\green8\\blue7;}\\cf59 last }";
    ASSERT_EQ(Read(sixty), 1);
    EXPECT_EQ(rec->colorCapacity, 100);
    EXPECT_EQ(Run("last")->group.textColor, RGB(9, 8, 7));

    // Counted after the first read, so the comparison below sees only what the second one leaves.
    const AllocCounters before = LiveAllocations();
    ASSERT_EQ(Read("{\\rtf1{\\colortbl" + Repeat(";", 100000) + "}\\cf4095 far \\cf5000 farther }"), 1);
    EXPECT_EQ(rec->colorCapacity, RTF_COLOR_MAX) << "a read never grows the map past 4,096";
    EXPECT_NE(Run("far"), nullptr);
    EXPECT_EQ(Run("farther")->group.textColor, Run("far")->group.textColor) << "a number past the map changes nothing";
    EXPECT_EQ(LiveAllocations().our, before.our);

    // A failed growth keeps the colours read so far; so does every other
    // failed request of the read, whichever it is.
    const std::string doc = "{\\rtf1{\\colortbl;\\red200;" + Repeat(";", 60) + "\\red7;}\\cf1 kept }";
    bool keptWithoutGrowth = false;
    for (int call = 1; call <= 40; ++call) {
        // Set again on each pass, because a growth that succeeded stays in the record and the next
        // pass would then not need one.
        rec->colorCapacity = 50;
        SetAllocFault(ALLOC_OUR, call, -1);
        int result = Read(doc);
        ClearAllocFaults();
        EXPECT_TRUE(result == 0 || result == 1) << call;
        // Which request is the growth is not known here, so the loop only notes whether some pass
        // finished with the capacity still at 50 and the red byte of \cf1 intact.
        if (result == 1 && rec->colorCapacity == 50 && Run("kept") && (Run("kept")->group.textColor & 0xFF) == 200)
            keptWithoutGrowth = true;
    }
    EXPECT_TRUE(keptWithoutGrowth);
    rec->colorCapacity = 200;
}

// Font sizes in RTF are half points: \fs40 becomes 20 and \fs28 becomes 14.
TEST_F(RtfReadUnit, StyleSheetDefinesAndAppliesStyles) {
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f1\\fswiss Arial;}}{\\stylesheet{\\s0\\f1\\fs28 Normal;}"
                   "{\\s1\\fs40\\b\\li720\\sa120 Heading 1;}{\\*\\cs10\\ul\\cf0 Emphasis;}}"
                   "\\pard\\s1 title \\par\\pard\\plain {\\cs10 stress} }"),
              1);
    // The sheet spells it "Heading 1"; the lookup must find it whatever the case.
    int heading = FindStyleByName(rec, "heading 1");
    int emphasis = FindStyleByName(rec, "Emphasis");
    ASSERT_GT(heading, 1);
    ASSERT_GT(emphasis, 1);
    const StyleEntry& h = rec->styleTable[heading];
    EXPECT_EQ(h.type, STYLE_PARA);
    EXPECT_EQ(h.pointSize, 20);
    EXPECT_TRUE(h.styleBits & CSTYLE_BOLD);
    EXPECT_EQ(h.leftIndent, 720);
    EXPECT_EQ(h.spaceAfter, 120);
    EXPECT_EQ(rec->styleTable[emphasis].type, STYLE_CHAR);
    EXPECT_EQ(rec->styleTable[emphasis].setMask, STYLE_SET_MASK_ADDITIVE);
    ASSERT_NE(Run("title"), nullptr);
    // The group holds the index in the style table, not the RTF number, which is 1 for this style.
    EXPECT_EQ(Run("title")->group.paraStyle, heading);
    ASSERT_NE(Run("stress"), nullptr);
    EXPECT_EQ(Run("stress")->group.charStyleId, emphasis);
    EXPECT_TRUE(Run("stress")->group.charStyle & CSTYLE_UNDERLINE) << "\\cs copies the character properties";
    // Normal in a whole read: the document's defaults follow it.
    EXPECT_STREQ(rec->fontTable[0].typeFace, "Arial");
    EXPECT_EQ(rec->defaultPointSize, 14);
    EXPECT_STREQ(rec->styleTable[STYLE_NORMAL].typeface, "Arial");
    EXPECT_EQ(Run("title")->text.find("Heading"), std::string::npos) << "style names are never text";

    // A definition starts from nothing, whatever the text around the style sheet had.
    ASSERT_EQ(Read("{\\rtf1\\fs50\\b\\li400{\\stylesheet{\\s2 Plain;}}x}"), 1);
    int plain = FindStyleByName(rec, "Plain");
    ASSERT_GT(plain, 1);
    EXPECT_EQ(rec->styleTable[plain].pointSize, 0);
    EXPECT_EQ(rec->styleTable[plain].styleBits, 0u);
    EXPECT_EQ(rec->styleTable[plain].leftIndent, 0);
}

TEST_F(RtfReadUnit, PastedStylesKeepTheDocumentsDefinitions) {
    const int points = rec->styleTable[STYLE_NORMAL].pointSize;
    // This whole read sets the state the paste must respect: Normal at 30 points and Quote at 25.
    ASSERT_EQ(Read("{\\rtf1{\\stylesheet{\\s0\\fs60 Normal;}{\\s5\\fs50 Quote;}}\\s5 q\\par}"), 1);
    int quote = FindStyleByName(rec, "Quote");
    ASSERT_GT(quote, 1);
    // The pasted sheet uses other numbers for the same names, and \fs10 in both. A definition that
    // was overwritten would show 5 points below.
    ASSERT_EQ(Read("{\\rtf1{\\stylesheet{\\s9\\fs10 Normal;}{\\s3\\fs10 quote;}}\\s3 pasted \\s9 plain \\par}", RTFR_INSERT),
              1);
    EXPECT_EQ(rec->styleTable[quote].pointSize, 25) << "an existing style keeps its definition";
    EXPECT_EQ(rec->styleTable[STYLE_NORMAL].pointSize, 30) << "Normal is redefined only by a whole read";
    EXPECT_NE(points, 0);
    EXPECT_EQ(Run("pasted")->group.paraStyle, quote) << "the RTF number maps to the existing style";
    EXPECT_EQ(Run("plain")->group.paraStyle, STYLE_NORMAL);
    ASSERT_EQ(Read("{\\rtf1{\\stylesheet{\\s0 Normal;}}\\s-1 negative \\par}", RTFR_INSERT), 1);
    EXPECT_EQ(Run("negative")->group.paraStyle, STYLE_NORMAL) << "styles the read did not define are out of reach";

    ASSERT_EQ(Read("{\\rtf1{\\stylesheet{\\s7 " + Repeat("Name", 30) + ";}}x}"), 1);
    // The name is 120 characters long, and the table holds only its cut form, so the search has to
    // use the cut form too.
    int longName = FindStyleByName(rec, Repeat("Name", 30).substr(0, STYLE_NAME_LEN).c_str());
    ASSERT_GT(longName, 1);
    EXPECT_EQ(strlen(rec->styleTable[longName].name), size_t(STYLE_NAME_LEN));
}

// Covers the three outcomes of a \pn group: a bullet, a numbering, or literal text in front of the
// paragraph.
TEST_F(RtfReadUnit, BulletsAndNumbering) {
    ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f1\\ftech Symbol;}}"
                   "\\pard{\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb \\'b7}}dot\\par}"),
              1);
    const RecordedRtfAction* dot = Run("dot");
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->group.paraFlags & PFLAG_BULLET);
    EXPECT_EQ(dot->group.bullet.isBullet, 1);
    EXPECT_EQ(dot->group.bullet.level, BULLET_LEVEL_OF_BULLETS) << "a bullet is not a numbering at level 0";
    EXPECT_EQ(dot->group.bullet.bulletChar, 0xB7);
    EXPECT_EQ(dot->group.bullet.bulletFont, BULLET_FONT_SYMBOL);
    // \pnindent makes a hanging indent: the left edge moves to 360 and the first line goes back by
    // the same 360, so the bullet starts at 0.
    EXPECT_EQ(dot->group.leftIndent, 360);
    EXPECT_EQ(dot->group.firstIndent, -360);

    ASSERT_EQ(Read("{\\rtf1\\pard{\\pn\\pnlvl2\\pnucltr\\pnstart3{\\pntxta )}}item\\par}"), 1);
    const RecordedRtfAction* item = Run("item");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->group.bullet.isBullet, 0);
    EXPECT_EQ(item->group.bullet.level, 2);
    EXPECT_EQ(item->group.bullet.numberType, 1);
    EXPECT_EQ(item->group.bullet.start, 3);
    EXPECT_EQ(item->group.bullet.textAfter, ')');

    // A longer text before the number is ordinary text with one tab.
    ASSERT_EQ(Read("{\\rtf1\\pard{\\pn\\pnlvlbody{\\pntxtb Step }}body\\par}"), 1);
    ASSERT_NE(Run("Step"), nullptr);
    // Run finds this run by "Step" although its text also has the blank and the added tab.
    EXPECT_EQ(Run("Step")->text, "Step \t");
    EXPECT_FALSE(Run("body")->group.paraFlags & PFLAG_BULLET);

    // A given \pnlvl number with the level and bullet mark expected. Negative numbers become 0,
    // and 11 stands for a bullet. Numbers above that fall back to 10, not 11, since a clamp to 11
    // would turn a numbering into a bullet.
    struct Level {
        int given, level, bullet;
    } levels[] = {{-5, 0, 0}, {3, 3, 0}, {10, 10, 0}, {11, 11, 1}, {15, 10, 0}};
    for (const Level& l : levels) {
        ASSERT_EQ(Read("{\\rtf1\\pard{\\pn\\pnlvl" + std::to_string(l.given) + "}x\\par}"), 1);
        EXPECT_EQ(Run("x")->group.bullet.level, l.level) << l.given;
        EXPECT_EQ(Run("x")->group.bullet.isBullet, l.bullet) << l.given;
    }
    // A literal past the buffer is cut and keeps its tab.
    ASSERT_EQ(Read("{\\rtf1\\pard{\\pn\\pnlvlbody{\\pntxtb " + Repeat("abcdefghi ", 60) + "}}tail\\par}"), 1);
    bool tab = false;
    for (const auto& a : Of(RTF_ACTION_TEXT)) {
        EXPECT_LE(a.text.size(), size_t(RTF_TEXT_MAX));
        if (!a.text.empty() && a.text.back() == '\t') tab = true;
    }
    EXPECT_TRUE(tab);
}

TEST_F(RtfReadUnit, InformationTexts) {
    // The old title is put in a MemAlloc block, as the record's information texts are; the read
    // must put its own title in its place.
    rec->docInfoValues[0] = static_cast<char*>(MemAlloc(4));
    strcpy(rec->docInfoValues[0], "old");
    ASSERT_EQ(Read("{\\rtf1{\\info{\\title My Doc}{\\Author A. Writer}{\\creatim\\yr2020\\mo1}{\\doccomm c}}body}"), 1);
    ASSERT_NE(rec->docInfoValues[0], nullptr);
    EXPECT_STREQ(rec->docInfoValues[0], "My Doc");
    // \Author is written with a capital on purpose: the key still has to reach slot 2.
    EXPECT_STREQ(rec->docInfoValues[2], "A. Writer");
    EXPECT_STREQ(rec->docInfoValues[9], "c");
    // No \subject was given, and the numbers inside \creatim must not be stored as a text either.
    EXPECT_EQ(rec->docInfoValues[1], nullptr);
    EXPECT_NE(Run("body"), nullptr);

    // A key in \info itself ends with \info: the body is the document's.
    ASSERT_EQ(Read("{\\rtf1{\\info\\title Short}after the info}"), 1);
    EXPECT_STREQ(rec->docInfoValues[0], "Short");
    EXPECT_NE(Run("after"), nullptr);

    ASSERT_EQ(Read("{\\rtf1{\\info{\\subject " + Repeat("0123456789 ", 200) + "}}x}"), 1);
    ASSERT_NE(rec->docInfoValues[1], nullptr);
    EXPECT_EQ(strlen(rec->docInfoValues[1]), size_t(RTF_DOC_INFO_MAX));

    // A double-byte character that would end past the limit is left out whole.
    const int savedMode = gMbcsMode;
    gMbcsMode = 1;
    LeadBytePredicate savedLead = SetLeadBytePredicate([](unsigned char b) { return b >= 0x81 && b <= 0x9F; });
    // The text is one byte short of the limit before the double-byte character, so only its lead
    // byte would fit. The limit less one is therefore the expected length.
    int result = Read("{\\rtf1{\\info{\\subject " + std::string(RTF_DOC_INFO_MAX - 1, 'a') + "\\'82\\'a0}}x}");
    SetLeadBytePredicate(savedLead);
    gMbcsMode = savedMode;
    ASSERT_EQ(result, 1);
    EXPECT_EQ(strlen(rec->docInfoValues[1]), size_t(RTF_DOC_INFO_MAX - 1));
    FreeRtfDocInfo(rec);
}

// Each request of a read that fails, one at a time: the read ends or goes on,
// and closing the control gives every block back.
TEST_F(RtfReadUnit, EveryFailedRequestOfAReadIsSurvived) {
    const std::string doc =
        "{\\rtf1{\\fonttbl{\\f0\\froman Times;}{\\f700\\fnil Far;}}{\\colortbl;" + Repeat("\\red9;", 220) +
        "}{\\stylesheet{\\s1\\fs30 Head;}}{\\info{\\title T}}\\s1\\f700\\cf3 head\\par"
        "{\\pn\\pnlvlblt{\\pntxtb .}}item\\par{\\pict\\wmetafile8\\picwgoal20\\pichgoal20 "
        "0100090000030c0000000000030000000000030000000000}\\par}";
    // The fixture's own control is closed first, since each pass below puts a new one in window
    // and rec.
    VyrSetModify(window, 0);
    CloseVyr(window, 0);
    window = nullptr;
    for (AllocFamily family : {ALLOC_OUR, ALLOC_MEM, ALLOC_S}) {
        // When a read makes fewer requests than call, the fault is never met and the pass checks
        // an ordinary read.
        for (int call = 1; call <= 40; ++call) {
            // Counted before the control exists, so the comparison after closing covers the
            // control's own blocks as well as the read's.
            const AllocCounters before = LiveAllocations();
            window = CreateChild();
            rec = Record(window);
            ASSERT_NE(rec, nullptr);
            // Set only once the control is made, so that the failure falls on the read, and
            // cleared before closing, so that the release runs under normal conditions.
            SetAllocFault(family, call, -1);
            int result = Read(doc);
            ClearAllocFaults();
            EXPECT_TRUE(result == 0 || result == 1) << family << " " << call;
            VyrSetModify(window, 0);
            CloseVyr(window, 0);
            window = nullptr;
            const AllocCounters after = LiveAllocations();
            // All three families are compared on every pass, because a failed request in one can
            // strand a block of another.
            EXPECT_EQ(after.our, before.our) << family << " " << call;
            EXPECT_EQ(after.mem, before.mem) << family << " " << call;
            EXPECT_EQ(after.s, before.s) << family << " " << call;
        }
    }
}
