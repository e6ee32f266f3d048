/*
 * Exercises the style table of a control, from taking a slot to carrying a changed style into the
 * text. The suites are aliases of one fixture, and the tests plant state straight into its record
 * and read it back from the style, font and paragraph tables. An edit opens with VyrEditStyle, the
 * ordinary format setters then write to the style instead of the text, and a closing call passes
 * the change on to the formats that use it. One edit can be open at a time, so each must be ended
 * before the next begins. The merge tests pin down the rule beneath this: a property follows the
 * new style if it came from the old one or stood at the default.
 */
#include <cstring>

#include "tests/format/format_fixture.h"

namespace {

using StyleTable = FormatUnit;
using StyleEdit = FormatUnit;
using StyleMerge = FormatUnit;
using StyleApply = FormatUnit;

// A zeroed style defines nothing except its colours, where 0 would mean black. Both backgrounds
// therefore need COLOR_NONE to count as not set.
StyleEntry CharStyle() {
    StyleEntry s = {};
    s.inUse = 1;
    s.type = STYLE_CHAR;
    s.bkColor = s.paraBkColor = COLOR_NONE;
    return s;
}

StyleEntry ParaStyle() {
    StyleEntry s = CharStyle();
    s.type = STYLE_PARA;
    return s;
}

// ---- The table.

TEST_F(StyleTable, SlotsFitTheCapacityThenTheTableGrowsByHalf) {
    EXPECT_EQ(rec->styleCount, 2);
    EXPECT_EQ(rec->styleCapacity, 5);
    for (int expected = 2; expected <= 4; ++expected) {
        // Taking a slot does not mark it as used; the caller does that. Without the next line the
        // following call would hand out the same slot again.
        EXPECT_EQ(AllocStyleSlot(rec), expected);
        rec->styleTable[expected].inUse = 1;
    }
    EXPECT_EQ(rec->styleCapacity, 5) << "the 3rd, 4th and 5th styles fit";
    strcpy(rec->styleTable[3].name, "kept");
    EXPECT_EQ(AllocStyleSlot(rec), 5);
    // Growth adds half in whole numbers, 5 + 2 = 7. The table may move when it grows, so a
    // reference to an entry taken earlier must not be used afterwards; the handle checked next has
    // to belong to the new memory.
    EXPECT_EQ(rec->styleCapacity, 7) << "the 6th grows the table";
    EXPECT_EQ(GlobalHandle(rec->styleTable), rec->styleTableHandle);
    EXPECT_STREQ(rec->styleTable[3].name, "kept");
    EXPECT_STREQ(rec->styleTable[0].name, "Normal");

    // Releasing a slot means clearing inUse. The search takes such a gap before it extends the
    // count.
    rec->styleTable[3].inUse = 0;
    EXPECT_EQ(AllocStyleSlot(rec), 3) << "a freed slot from 2 up is reused";
    EXPECT_STREQ(rec->styleTable[3].name, "") << "cleared";

    rec->styleTable[3].inUse = 1;
    rec->styleTable[5].inUse = 1;
    AllocStyleSlot(rec);  // 6, the last one of the capacity
    rec->styleTable[6].inUse = 1;
    // All seven slots are in use by now, so the next request has to grow the table, and that
    // allocation is made to fail.
    SetAllocFault(ALLOC_OUR, 0, 1);
    EXPECT_EQ(AllocStyleSlot(rec), -1);
    ClearAllocFaults();
    EXPECT_EQ(LastMessage(), MSG_STYLE_TABLE_NO_MEMORY);
    EXPECT_EQ(rec->styleCapacity, 7);
}

// ---- Beginning and ending an edit.

TEST_F(StyleEdit, BeginningTwiceOrEndingNothingIsRefused) {
    // The second argument tells beginning, 1, from ending, 0. The result is the index of the
    // style, or -1 when the call is refused.
    EXPECT_EQ(VyrEditStyle(window, 0, "Normal", 0, 0, 0), -1) << "nothing to end";
    EXPECT_EQ(VyrEditStyle(window, 1, "Normal", 0, 0, 0), 0);
    EXPECT_EQ(rec->editStyle, 0);
    // This flag is set only for paragraph styles, such as "Normal". While a character style is
    // edited it stays 0 and editStyle alone tells that an edit is open.
    EXPECT_EQ(rec->editingStyle, 1);
    EXPECT_EQ(VyrEditStyle(window, 1, "Normal", 0, 0, 0), -1);
    EXPECT_EQ(VyrEditStyle(window, 1, "no such style", 0, 0, 0), -1);
    EXPECT_EQ(VyrEditStyle(window, 1, nullptr, 0, 0, 0), 0) << "no name: the call ends the edit";
    EXPECT_EQ(rec->editStyle, -1);
    EXPECT_EQ(rec->editingStyle, 0);
    // The fourth argument is 0, so an unknown name is an error and not a request for a new style.
    EXPECT_EQ(VyrEditStyle(window, 1, "no such style", 0, 0, 0), -1);
    EXPECT_EQ(VyrEditStyle(nullptr, 1, "Normal", 0, 0, 0), -1);
}

TEST_F(StyleEdit, WithoutANameTheDialogBeginsTheEdit) {
    CannedDialog dialog;
    dialog.install();
    EXPECT_EQ(VyrEditStyle(window, 1, "", 1, 2, 0), -1) << "cancelled";
    dialog.result = 1;
    // Plays the user's part by leaving the answers where the export reads them: the name in
    // gScratchText, the wish for a new style in dlgValue1 and its type in dlgValue2.
    dialog.fill = [](InstanceRecord* r) {
        strcpy(gScratchText, "Quote");
        r->dlgValue1 = 1;
        r->dlgValue2 = STYLE_CHAR;
    };
    int index = VyrEditStyle(window, 1, nullptr, 0, 0, 0);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(dialog.asked.back(), "EditStyleParam");
    EXPECT_STREQ(rec->styleTable[2].name, "Quote");
    EXPECT_EQ(rec->styleTable[2].type, STYLE_CHAR);
    EXPECT_EQ(rec->editingStyle, 0) << "a character style";
    const int before = rec->modifyCount;
    // Ending an edit returns the index of the style that was edited. The last argument is 1 here,
    // and the modification count goes up by one.
    EXPECT_EQ(VyrEditStyle(window, 0, nullptr, 0, 0, 1), 2);
    EXPECT_EQ(rec->modifyCount, before + 1);
    EXPECT_EQ(dialog.asked.size(), 2u) << "ending asks nothing";
}

// A new style named like a style of the other type would silently edit
// that style instead; it is refused.
TEST_F(StyleEdit, ANewNameOfTheOtherTypeIsRefused) {
    // Names are compared without regard to case, so "NORMAL" below finds the built-in "Normal".
    // The type is checked before a slot is taken, which is why the count stays at 2 after both
    // refusals.
    EXPECT_EQ(VyrEditStyle(window, 1, "default paragraph font", 1, STYLE_PARA, 0), -1);
    EXPECT_EQ(LastMessage(), MSG_NAME_USED_BY_CHAR_STYLE);
    EXPECT_EQ(rec->editStyle, -1);
    EXPECT_EQ(VyrEditStyle(window, 1, "NORMAL", 1, STYLE_CHAR, 0), -1);
    EXPECT_EQ(LastMessage(), MSG_NAME_USED_BY_PARA_STYLE);
    EXPECT_EQ(rec->styleCount, 2) << "no slot was taken";

    EXPECT_EQ(VyrEditStyle(window, 1, "NORMAL", 1, STYLE_PARA, 0), 0) << "the same type: that style is edited";
    EXPECT_EQ(rec->styleCount, 2);
}

TEST_F(StyleEdit, ANewStyleTakesTheTypedFormat) {
    SetLines({"abc\x15"});
    int boxed = MakeFont([](FontEntry& f) { f.style = CSTYLE_BOXED | CSTYLE_BOLD; });
    SetIds(0, {boxed, boxed, boxed, boxed});
    // The new style takes its format from the text at the cursor, so the cursor must stand on a
    // character in the boxed, bold font.
    rec->curCol = 2;
    std::string longName(80, 'n');
    int index = VyrEditStyle(window, 1, longName.c_str(), 1, 7, 0);
    ASSERT_GE(index, 0);
    const StyleEntry& s = rec->styleTable[index];
    EXPECT_EQ(strlen(s.name), 63u) << "cut to 63 characters";
    EXPECT_EQ(longName.size(), 80u);
    EXPECT_EQ(s.type, STYLE_PARA) << "any type but 1 is a paragraph style";
    EXPECT_EQ(s.styleBits, CSTYLE_BOLD) << "never the boxed bit";
    EXPECT_TRUE(Font(boxed).style & CSTYLE_BOXED) << "the text stays boxed";
    EXPECT_STREQ(s.typeface, Font(0).typeFace) << "a paragraph style always has a face";
    EXPECT_EQ(s.pointSize, Font(0).pointSize);
    EXPECT_EQ(s.setMask, STYLE_SET_MASK_ADDITIVE);
    EXPECT_EQ(s.isCharStyle, 0);
    // The edit has to be closed here, as beginning the next one while it is open would be refused
    // with -1.
    VyrEditStyle(window, 0, nullptr, 0, 0, 0);

    // A character style of text in the default face and size defines neither.
    SetIds(0, {0, 0, 0, 0});
    index = VyrEditStyle(window, 1, "Plain", 1, STYLE_CHAR, 0);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(rec->styleTable[index].typeface, "");
    EXPECT_EQ(rec->styleTable[index].pointSize, 0);
    // The font family is copied even though the face and the size are left undefined.
    EXPECT_EQ(rec->styleTable[index].family, Font(0).family);
    EXPECT_EQ(rec->styleTable[index].isCharStyle, 1);
}

TEST_F(StyleEdit, ParagraphSettersWriteOnlyAnEditedParagraphStyle) {
    SetLines({"abc\x15"});
    ASSERT_GE(VyrEditStyle(window, 1, "Indented", 1, STYLE_PARA, 0), 0);
    // Creating the style may itself leave undo steps and logged calls, so both records are emptied
    // to count just what the setter does.
    ClearRecordedUndoSteps();
    ClearCallLog();
    EXPECT_EQ(ParaLeftIndent(window, 1, 1), 1);
    EXPECT_EQ(StyleAt(rec, rec->editStyle)->leftIndent, 720);
    EXPECT_EQ(Para(0).leftIndent, 0);
    EXPECT_TRUE(Steps().empty()) << "no undo step while a style is edited";
    // The ruler shows the indent of the edited style and must be redrawn; the text has not
    // changed, so the window is not painted.
    EXPECT_EQ(CallCount("DrawRuler"), 1);
    EXPECT_EQ(CallCount("PaintWindow"), 0);
    SetVyrParaFmt(window, PFLAG_CENTER | PFLAG_HEADER, 1, 0);
    EXPECT_EQ(StyleAt(rec, rec->editStyle)->paraFlags & (PFLAG_CENTER | PFLAG_HEADER), PFLAG_CENTER)
        << "a style holds no header bit";
    ParaNormal(window, 0);
    EXPECT_EQ(StyleAt(rec, rec->editStyle)->paraFlags, 0u);
    EXPECT_EQ(StyleAt(rec, rec->editStyle)->paraBkColor, COLOR_NONE);
    VyrEditStyle(window, 0, nullptr, 0, 0, 0);

    // An open character style does not catch paragraph setters. The same indent call now changes
    // paragraph 0 to 720 and leaves one undo step.
    ASSERT_GE(VyrEditStyle(window, 1, "Letters", 1, STYLE_CHAR, 0), 0);
    ClearRecordedUndoSteps();
    EXPECT_EQ(ParaLeftIndent(window, 1, 0), 1);
    EXPECT_EQ(Para(0).leftIndent, 720) << "a character style being edited leaves the text's paragraphs";
    EXPECT_EQ(Steps().size(), 1u);
}

// ---- Merge rules.

TEST_F(StyleMerge, AFormatFollowsTheStyleWhereItCameFromIt) {
    // Known defaults are needed because the merge treats a format at the default face or size as
    // not set by hand.
    strcpy(rec->defaultTypeface, "Arial");
    rec->defaultPointSize = 10;
    StyleEntry o = CharStyle();
    strcpy(o.typeface, "Old Face");
    o.pointSize = 14;
    o.styleBits = CSTYLE_ITALIC;
    o.textColor = RGB(1, 1, 1);
    o.charSpacing = 20;
    StyleEntry n = CharStyle();
    strcpy(n.typeface, "New Face");
    n.pointSize = 16;
    n.styleBits = CSTYLE_BOLD;
    n.textColor = RGB(2, 2, 2);
    n.bkColor = RGB(3, 3, 3);
    n.charSpacing = 40;

    // Face, size, colour and spacing are taken from the new style when they match the old style or
    // the default, otherwise they stay. Style bits are exchanged instead: the old style's are
    // removed and the new one's added, so italic with underline becomes bold with underline. A
    // forced merge also drops underline and strike but keeps hidden. The face "old face" matches
    // "Old Face", so case does not count.
    struct Case {
        const char* what;
        const char* face;
        int size;
        uint32_t style;
        COLORREF text;
        int spacing;
        int force;
        const char* faceAfter;
        int sizeAfter;
        uint32_t styleAfter;
        COLORREF textAfter;
        int spacingAfter;
    } cases[] = {
        {"from the old style", "old face", 14, CSTYLE_ITALIC | CSTYLE_UNDERLINE, RGB(1, 1, 1), 20, 0, "New Face", 16,
         CSTYLE_BOLD | CSTYLE_UNDERLINE, RGB(2, 2, 2), 40},
        {"at the defaults", "Arial", 10, 0, 0, 0, 0, "New Face", 16, CSTYLE_BOLD, RGB(2, 2, 2), 40},
        {"set directly", "Courier", 18, 0, RGB(9, 9, 9), 5, 0, "Courier", 18, CSTYLE_BOLD, RGB(9, 9, 9), 5},
        {"forced", "Courier", 18, CSTYLE_UNDERLINE | CSTYLE_STRIKE | CSTYLE_HIDDEN, RGB(9, 9, 9), 5, 1, "New Face", 16,
         CSTYLE_BOLD | CSTYLE_HIDDEN, RGB(2, 2, 2), 40},
    };
    for (const auto& c : cases) {
        FontEntry f = {};
        strcpy(f.typeFace, c.face);
        f.pointSize = c.size;
        f.style = c.style;
        f.textColor = c.text;
        // The background is at its unset value in every case, so every row takes the new style's
        // colour, forced or not.
        f.backColor = COLOR_NONE;
        f.charSpacing = c.spacing;
        MergeStyleIntoFont(rec, &f, &o, &n, c.force);
        EXPECT_STREQ(f.typeFace, c.faceAfter) << c.what;
        EXPECT_EQ(f.pointSize, c.sizeAfter) << c.what;
        EXPECT_EQ(f.style, c.styleAfter) << c.what;
        EXPECT_EQ(f.textColor, c.textAfter) << c.what;
        EXPECT_EQ(f.charSpacing, c.spacingAfter) << c.what;
        EXPECT_EQ(f.backColor, RGB(3, 3, 3)) << c.what;
    }

    StyleEntry empty = CharStyle();
    FontEntry f = {};
    strcpy(f.typeFace, "Old Face");
    f.pointSize = 14;
    // The new style defines neither face nor size. What came from the old style cannot stay and
    // must not become blank, so it falls back to the defaults.
    MergeStyleIntoFont(rec, &f, &o, &empty, 0);
    EXPECT_STREQ(f.typeFace, "Arial") << "a style without a face hands on the default";
    EXPECT_EQ(f.pointSize, 10);

    FontEntry g = {};
    strcpy(g.typeFace, "Old Face");
    g.pointSize = 14;
    g.style = CSTYLE_ITALIC | CSTYLE_BOLD;
    g.textColor = RGB(1, 1, 1);
    g.backColor = RGB(5, 5, 5);
    g.charSpacing = 20;
    // Removing a style returns what matches it to the defaults. Bold and the background differ
    // from the old style, so they count as set by hand and remain.
    RemoveParaStyleFromFont(rec, &g, &o);
    EXPECT_STREQ(g.typeFace, "Arial");
    EXPECT_EQ(g.pointSize, 10);
    EXPECT_EQ(g.style, CSTYLE_BOLD);
    EXPECT_EQ(g.textColor, 0u);
    EXPECT_EQ(g.backColor, RGB(5, 5, 5));
    EXPECT_EQ(g.charSpacing, 0);
}

TEST_F(StyleMerge, AParagraphFollowsTheStyleWhereItCameFromIt) {
    StyleEntry o = ParaStyle();
    o.leftIndent = 720;
    o.paraFlags = PFLAG_CENTER | PFLAG_KEEP;
    o.setMask = 0;
    o.pflags = PFLAG2_WIDOW_ORPHAN;
    StyleEntry n = ParaStyle();
    n.leftIndent = 1440;
    n.spaceAfter = 120;
    n.paraFlags = PFLAG_RIGHT;
    n.pflags = PFLAG2_NO_WRAP;
    n.paraBkColor = RGB(4, 4, 4);

    ParaFormat p = rec->paraTable[0];
    p.leftIndent = 720;                        // from the old style
    p.rightIndent = 300;                       // set directly
    p.flags = PFLAG_CENTER | PFLAG_KEEP_NEXT;  // the old style's alignment
    p.pflags = PFLAG2_WIDOW_ORPHAN | 0x100;
    // Each field is judged separately. The left indent equals the old style's 720 and becomes
    // 1440; the right indent of 300 matches neither the old style nor record 0 and stays. Centre
    // alignment came from the old style and turns into right, while the keep-next bit did not and
    // is left.
    MergeStyleIntoPara(rec, &p, &o, &n, 0);
    EXPECT_EQ(p.leftIndent, 1440);
    EXPECT_EQ(p.rightIndent, 300);
    EXPECT_EQ(p.spaceAfter, 120) << "at record 0's value where the old style left it 0";
    EXPECT_EQ(p.flags & PFLAG_ALIGN_MASK, PFLAG_RIGHT);
    EXPECT_TRUE(p.flags & PFLAG_KEEP_NEXT);
    EXPECT_EQ(p.pflags, PFLAG2_NO_WRAP | 0x100u) << "bits of the old style's pflags follow the new style";
    EXPECT_EQ(p.bkColor, RGB(4, 4, 4));
    // The indent is stored a second time in pixels, and the merge has to renew both. At 1440
    // twips, one inch, the pixel value equals the horizontal resolution.
    EXPECT_EQ(p.leftIndentPx, MulDiv(1440, rec->resX, 1440));

    ParaFormat own = rec->paraTable[0];
    own.flags = PFLAG_JUSTIFY;  // an alignment of its own stays
    MergeStyleIntoPara(rec, &own, &o, &n, 0);
    EXPECT_EQ(own.flags & PFLAG_ALIGN_MASK, PFLAG_JUSTIFY);

    ParaFormat forced = rec->paraTable[0];
    forced.flags = PFLAG_CENTER | PFLAG_HEADER;
    forced.rightIndent = 300;
    forced.pflags = PFLAG2_FRAME_ANCHOR | PFLAG2_WIDOW_ORPHAN;
    forced.auxId = 5;
    // Forcing takes the style's values whatever the paragraph had, so the right indent set
    // directly falls to 0. The header bit, the frame anchor bit and auxId are carried over from
    // the paragraph.
    MergeStyleIntoPara(rec, &forced, &o, &n, 1);
    EXPECT_EQ(forced.flags, PFLAG_RIGHT | PFLAG_HEADER) << "the style's flags and the header bit";
    EXPECT_EQ(forced.rightIndent, 0);
    EXPECT_EQ(forced.pflags, PFLAG2_NO_WRAP | PFLAG2_FRAME_ANCHOR);
    EXPECT_EQ(forced.auxId, 5);
}

// ---- Applying and propagating styles.

TEST_F(StyleApply, AParagraphStyleReplacesTheParagraphsFormat) {
    SetLines({"abc\x15", "def\x15"});
    int bold = MakeFont([](FontEntry& f) { f.style = CSTYLE_BOLD; });
    SetIds(0, {0, bold, 0, 0});
    SetPara(0, 0, [](ParaFormat& p) {
        p.leftIndent = 100;
        p.flags = PFLAG_CENTER | PFLAG_HEADER;
    });
    int index = AllocStyleSlot(rec);
    // The reference points into the table and holds as long as the table does not grow, so no
    // other slot may be taken while it is in use.
    StyleEntry& s = rec->styleTable[index];
    // Assigning the whole entry also sets inUse, which marks the slot as taken. The name has to be
    // written after this line, or it would be wiped.
    s = ParaStyle();
    strcpy(s.name, "Heading");
    strcpy(s.typeface, "Courier New");
    s.pointSize = 20;
    s.leftIndent = 360;
    s.spaceBefore = 240;
    s.paraFlags = PFLAG_RIGHT;
    s.charSpacing = 40;
    EXPECT_EQ(VyrSelectParaStyle(window, index, 0), 1);
    EXPECT_EQ(Para(0).styleId, index);
    EXPECT_EQ(Para(0).leftIndent, 360);
    EXPECT_EQ(Para(0).spaceBefore, 240);
    EXPECT_EQ(Para(0).flags, PFLAG_RIGHT | PFLAG_HEADER);
    EXPECT_EQ(ParaId(1), 0) << "only the cursor's paragraph";
    const FontEntry& plain = Font(GetCharFormatId(rec, 0, 0));
    // Column 1 was given the bold font above. The style replaces its face and size, but bold
    // belongs to no earlier style and is kept.
    const FontEntry& wasBold = Font(GetCharFormatId(rec, 0, 1));
    EXPECT_STREQ(plain.typeFace, "Courier New");
    EXPECT_EQ(plain.pointSize, 20);
    EXPECT_EQ(plain.charSpacing, 40);
    EXPECT_EQ(plain.paraStyleId, index);
    EXPECT_TRUE(wasBold.style & CSTYLE_BOLD) << "a word made bold by hand stays bold";
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_EQ(rec->firstDirtyLine, 0);

    // A style that cannot be applied gives 0, be it of the wrong type or outside the table,
    // whereas a cancelled dialog gives -1. Index -1 is what asks for the dialog, which is told the
    // type of style wanted.
    EXPECT_EQ(VyrSelectParaStyle(window, 1, 0), 0) << "a character style";
    EXPECT_EQ(VyrSelectParaStyle(window, 99, 0), 0);
    CannedDialog dialog;
    dialog.install();
    dialog.result = -1;
    EXPECT_EQ(VyrSelectParaStyle(window, -1, 0), -1) << "cancelled";
    EXPECT_EQ(dialog.values.back(), STYLE_PARA);
    // Paragraph styles are refused without word wrap. The setting is put back before the fixture
    // is taken down.
    rec->wordWrap = 0;
    EXPECT_EQ(VyrSelectParaStyle(window, index, 0), 0);
    rec->wordWrap = 1;
}

TEST_F(StyleApply, ACharacterStyleWithSpacingSpacesTheText) {
    SetLines({"abc"});
    int index = AllocStyleSlot(rec);
    rec->styleTable[index] = CharStyle();
    strcpy(rec->styleTable[index].name, "Wide");
    rec->styleTable[index].charSpacing = 40;
    SelectChars(0, 0, 0, 3);
    EXPECT_EQ(VyrSelectCharStyle(window, index, 0), 1);
    const FontEntry& f = Font(GetCharFormatId(rec, 0, 0));
    EXPECT_EQ(f.charSpacing, 40);
    EXPECT_EQ(f.charStyleId, index);
    EXPECT_STREQ(f.typeFace, Font(0).typeFace) << "a style without a face keeps the text's";
    EXPECT_EQ(f.pointSize, Font(0).pointSize);
    EXPECT_EQ(VyrSelectCharStyle(window, 0, 0), 0) << "\"Normal\" is a paragraph style";
    CannedDialog dialog;
    dialog.install();
    dialog.result = -1;
    EXPECT_EQ(VyrSelectCharStyle(window, -1, 0), -1);
    EXPECT_EQ(dialog.values.back(), STYLE_CHAR);
}

TEST_F(StyleApply, EditingNormalResizesTextOfTheDefaultSize) {
    SetLines({"abc"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    const int defaultSize = rec->defaultPointSize;
    int bigByHand = MakeFont([](FontEntry& f) { f.pointSize = 18; });
    // This font differs from font 0 just by italic and still has the default size, which the check
    // below confirms. It should follow the change, unlike the 18 point font.
    int atDefault = MakeFont([](FontEntry& f) { f.style = CSTYLE_ITALIC; });
    ASSERT_EQ(Font(atDefault).pointSize, defaultSize);
    SetIds(0, {0, bigByHand, atDefault});
    ASSERT_EQ(VyrEditStyle(window, 1, "Normal", 0, 0, 0), 0);
    SetVyrPointSize(window, defaultSize + 2, 0);
    // The new size went to the style while the edit was open; the text's fonts change when it
    // ends. Font 0 and the record's default size must move together, or later merges would take
    // default text for text sized by hand.
    EXPECT_EQ(VyrEditStyle(window, 0, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(Font(atDefault).pointSize, defaultSize + 2);
    EXPECT_EQ(Font(bigByHand).pointSize, 18) << "sized by hand";
    EXPECT_EQ(Font(0).pointSize, defaultSize + 2);
    EXPECT_EQ(rec->defaultPointSize, defaultSize + 2);
    // The current font handle has to match font 0 after its size change, or drawing would go on
    // with the earlier font.
    EXPECT_EQ(rec->hFontCurrent, Font(0).hFont);
    ASSERT_EQ(Wraps().size(), 1u);
    EXPECT_EQ(Wraps()[0].lineCount, rec->totalLines) << "the whole document";
}

TEST_F(StyleApply, EndingACharacterStyleEditRebasesItsFormats) {
    SetLines({"abc"});
    int index = VyrEditStyle(window, 1, "Marked", 1, STYLE_CHAR, 0);
    ASSERT_GE(index, 0);
    // Beginning and ending at once serves to create the style; it has no properties of interest
    // until the second edit.
    VyrEditStyle(window, 0, nullptr, 0, 0, 0);
    SelectChars(0, 0, 0, 2);
    VyrSelectCharStyle(window, index, 0);
    // The id is read once and used again after the edit. The entry is changed in place, so text
    // that holds this id follows without being given a new one.
    int marked = GetCharFormatId(rec, 0, 0);
    ASSERT_EQ(Font(marked).charStyleId, index);

    ASSERT_EQ(VyrEditStyle(window, 1, "marked", 0, 0, 0), index);
    SetVyrColor(window, RGB(0, 0, 200), 0);
    VyrEditStyle(window, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(Font(marked).textColor, RGB(0, 0, 200)) << "the format itself follows the style";
    // Column 2 lies outside the selected range 0 to 1, so its font must not take the colour.
    EXPECT_EQ(Font(GetCharFormatId(rec, 0, 2)).textColor, Font(0).textColor);
}

TEST_F(StyleApply, APropagatedStyleNeverEmptiesAFace) {
    // A style read from a document may define no face; the character style of
    // a format then has none to hand on either.
    int index = AllocStyleSlot(rec);
    rec->styleTable[index] = ParaStyle();
    strcpy(rec->styleTable[index].name, "Faceless");
    int id = MakeFont([&](FontEntry& f) { f.paraStyleId = index; });
    // Sets up an open edit by hand: the backup stands for the style before the edit and the table
    // entry for the style after it. UpdateParaStyleUse compares the two to find which properties
    // to carry over.
    rec->editStyle = index;
    rec->editingStyle = 1;
    rec->styleBackup = rec->styleTable[index];
    rec->styleTable[index].pointSize = 0;
    UpdateParaStyleUse(rec, index);
    EXPECT_STRNE(Font(id).typeFace, "");
    EXPECT_GT(Font(id).pointSize, 0);
    // The edit was opened by hand and is closed the same way, so that no later call finds one
    // still open.
    rec->editStyle = -1;
    rec->editingStyle = 0;
}

TEST_F(StyleApply, SetFontStyleIdRebasesOntoAParagraphStyle) {
    int index = AllocStyleSlot(rec);
    rec->styleTable[index] = ParaStyle();
    strcpy(rec->styleTable[index].typeface, "Courier New");
    rec->styleTable[index].pointSize = 9;
    // The result is a font id, which differs from the one passed in when the rebased format needs
    // another entry. Font 0 keeps its own meaning for the text that uses it.
    int id = SetFontStyleId(rec, 0, index);
    EXPECT_NE(id, 0);
    EXPECT_STREQ(Font(id).typeFace, "Courier New");
    EXPECT_EQ(Font(id).paraStyleId, index);
    int picture = MakePicture();
    // A picture entry keeps its id, and the style is noted in that entry itself.
    EXPECT_EQ(SetFontStyleId(rec, picture, index), picture);
    EXPECT_EQ(Font(picture).paraStyleId, index);
    EXPECT_EQ(SetFontStyleId(rec, 0, 99), 0) << "no such style";
}

}  // namespace
