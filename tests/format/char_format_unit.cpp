/*
 * Exercises the setters that give characters a format, then the queries, dialogs and size list
 * built on the same font table. A typical test lays out lines whose characters hold ids into that
 * table, selects a block, calls a setter, and reads back the ids, the entries, the undo steps and
 * the modification count. Ids are fetched again after a change, because text normally moves to
 * another entry while the shared one stays as it was. Pictures, the default font and
 * VyrSetFontSpace are the exceptions, whose entries change in place. Where a test sets ids by
 * hand, it does so after SetLines and before the call under test.
 */
#include <cstring>

#include "format/font_gdi.h"
#include "tests/format/format_fixture.h"

namespace {

using CharFormat = FormatUnit;
using CharStyleEdit = FormatUnit;
using DefaultFont = FormatUnit;
using FontQueries = FormatUnit;
using CharDialogs = FormatUnit;

// ---- Over the selection.

TEST_F(CharFormat, BoldOverThreeLinesTakesExactlyTheBlock) {
    SetLines({"abcde", "fghij", "klmno"});
    SelectChars(0, 2, 2, 3);
    const int before = rec->modifyCount;
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0), 1);
    // The new id is not known beforehand, so it is read from the first selected character. An id
    // of 0 would mean the default format is still there, and the comparisons below would prove
    // nothing.
    int bold = GetCharFormatId(rec, 0, 2);
    ASSERT_NE(bold, 0);
    EXPECT_TRUE(Font(bold).style & CSTYLE_BOLD);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0, bold, bold, bold}));
    EXPECT_EQ(Ids(1), (std::vector<int>{bold, bold, bold, bold, bold}));
    EXPECT_EQ(Ids(2), (std::vector<int>{bold, bold, bold, 0, 0}));
    EXPECT_TRUE(IsPackedFormat(LineAt(rec, 1))) << "a line of one format is packed again";
    EXPECT_EQ(rec->modifyCount, before + 1);

    // One call makes one undo step, however many lines the block spans, and raises the
    // modification count by one.
    const std::vector<RecordedUndoStep> steps = Steps();
    ASSERT_EQ(steps.size(), 1u);
    const RecordedUndoStep& step = steps[0];
    EXPECT_EQ(step.kind, UNDO_FONT);
    EXPECT_EQ(step.line1, 0);
    EXPECT_EQ(step.col1, 2);
    EXPECT_EQ(step.line2, 2);
    EXPECT_EQ(step.col2, 2) << "to the character before the end";
    // The ids lie in one flat run across the lines, 11 zeros here because all the text had format
    // 0 before the call.
    EXPECT_EQ(step.ids, std::vector<int>(3 + 5 + 3, 0)) << "the old ids of the block";
}

TEST_F(CharFormat, LineBlocksAndBlocksEndingAtColumnZero) {
    SetLines({"abc", "def", "ghi"});
    SelectLines(0, 1);
    SetVyrCharStyle(window, CSTYLE_ITALIC, 1, 0);
    int italic = GetCharFormatId(rec, 0, 0);
    EXPECT_EQ(Ids(1), (std::vector<int>{italic, italic, italic}));
    EXPECT_EQ(Ids(2), (std::vector<int>{0, 0, 0}));
    // The recorded end is inclusive: the last character of "def" is at column 2, not 3.
    EXPECT_EQ(Steps().back().col2, 2);

    SelectChars(1, 1, 2, 0);
    SetVyrCharStyle(window, CSTYLE_ITALIC, 0, 0);
    EXPECT_EQ(Ids(1), (std::vector<int>{italic, 0, 0}));
    EXPECT_EQ(Ids(2), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(Steps().back().line2, 1) << "the step ends on the line before";
    EXPECT_EQ(Steps().back().col2, 2);
}

TEST_F(CharFormat, SuperscriptAndSubscriptExcludeEachOther) {
    // Each case starts from a style, turns bits on or off and names the complete style expected.
    // The comparison is for equality, so a leftover bit fails as surely as a missing one.
    struct Case {
        uint32_t start;
        uint32_t bits;
        int on;
        uint32_t result;
    } cases[] = {
        {CSTYLE_SUBSCRIPT, CSTYLE_SUPERSCRIPT, 1, CSTYLE_SUPERSCRIPT},
        {CSTYLE_SUPERSCRIPT, CSTYLE_SUBSCRIPT, 1, CSTYLE_SUBSCRIPT},
        {CSTYLE_SUPERSCRIPT, CSTYLE_SUPERSCRIPT, 0, 0},
        {0, CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT, 1, 0},                               // both in one call: neither
        {CSTYLE_BOLD, CSTYLE_PICTURE | CSTYLE_ITALIC, 1, CSTYLE_BOLD | CSTYLE_ITALIC},  // the picture bit never changes
    };
    for (const auto& c : cases) {
        SetLines({"ab"});
        // Both characters get the same starting entry, so reading the id of the first one
        // afterwards is enough.
        int start = MakeFont([&](FontEntry& f) { f.style = c.start; });
        SetIds(0, {start, start});
        SelectChars(0, 0, 0, 2);
        SetVyrCharStyle(window, c.bits, c.on, 0);
        EXPECT_EQ(Font(GetCharFormatId(rec, 0, 0)).style, c.result) << std::hex << c.start << " " << c.bits;
    }
}

// A picture sits in the same table as the text formats. Its hidden and protect bits are written
// into its own entry and the character keeps its id, while colour, size and face pass over it. The
// letters on both sides change as usual.
TEST_F(CharFormat, PicturesChangeOnlyTheirOwnStyleBits) {
    SetLines({"a_b"});
    int picture = MakePicture();
    SetIds(0, {0, picture, 0});
    SelectChars(0, 0, 0, 3);
    SetVyrCharStyle(window, CSTYLE_HIDDEN | CSTYLE_PROTECT, 1, 0);
    EXPECT_EQ(GetCharFormatId(rec, 0, 1), picture);
    EXPECT_EQ(Font(picture).style, CSTYLE_PICTURE | CSTYLE_HIDDEN | CSTYLE_PROTECT);
    EXPECT_NE(GetCharFormatId(rec, 0, 0), 0);

    // The three setters run over the same selection, and each builds on the format the one before
    // has left. The last letter therefore ends in one entry with all three properties.
    SetVyrColor(window, RGB(200, 0, 0), 0);
    SetVyrPointSize(window, 30, 0);
    SetVyrFont(window, "Courier New", 0);
    EXPECT_EQ(GetCharFormatId(rec, 0, 1), picture);
    EXPECT_EQ(Font(picture).textColor, COLOR_AUTO_TEXT);
    EXPECT_EQ(Font(picture).pointSize, 0);
    const FontEntry& text = Font(GetCharFormatId(rec, 0, 2));
    EXPECT_STREQ(text.typeFace, "Courier New");
    EXPECT_EQ(text.pointSize, 30);
    EXPECT_EQ(text.textColor, RGB(200, 0, 0));
}

// With nothing selected, the setter leaves the characters alone and keeps the new format in
// inputFontId, which then also counts as the effective font. No undo step is needed because no
// text has changed.
TEST_F(CharFormat, WithoutASelectionOnlyTypedTextChanges) {
    SetLines({"abc"});
    rec->curCol = 1;
    const int before = rec->modifyCount;
    EXPECT_EQ(SetVyrFont(window, "Courier New", 1), 1);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0, 0}));
    // A negative inputFontId stands for no pending format, so it is ruled out before the id is
    // used to look up an entry.
    ASSERT_GE(rec->inputFontId, 0);
    EXPECT_STREQ(Font(rec->inputFontId).typeFace, "Courier New");
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(CallCount("PaintWindow"), 0);
    EXPECT_EQ(rec->modifyCount, before) << "the document is not modified";
    EXPECT_EQ(VyrGetEffectiveFont(window), rec->inputFontId);
}

// Only a change of the text marks the document modified.
TEST_F(CharFormat, ModificationCountFollowsRealChanges) {
    SetLines({"abc"});
    int bold = MakeFont([](FontEntry& f) { f.style = CSTYLE_BOLD; });
    SetIds(0, {bold, bold, bold});
    int before = rec->modifyCount;
    SelectChars(0, 0, 0, 3);
    // The result tells that the call was carried out, not that anything differed: it is 1 even
    // though the text was bold already.
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0), 1);
    EXPECT_EQ(rec->modifyCount, before) << "already bold";
    SelectChars(1, 1, 1, 1);  // empty: dropped by the normalisation
    SelectChars(0, 1, 0, 1);
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_ITALIC, 1, 0), 1);
    EXPECT_EQ(rec->modifyCount, before);
    // This one step comes from the bold call that changed nothing. Undo steps and the modification
    // count follow different rules: a non-empty block records a step, but only a real difference
    // raises the count.
    EXPECT_EQ(Steps().size(), 1u) << "only the non-empty block recorded a step";
    SelectChars(0, 0, 0, 3);
    SetVyrCharStyle(window, CSTYLE_BOLD, 0, 0);
    EXPECT_EQ(rec->modifyCount, before + 1);
}

// Protection works only while its flag is on, and then one protected character refuses the whole
// block. The same text is therefore tried with the flag off, with it on, and with a block that
// leaves the protected character out.
TEST_F(CharFormat, ProtectedTextRefusesTheChange) {
    SetLines({"abc"});
    int locked = MakeFont([](FontEntry& f) { f.style = CSTYLE_PROTECT; });
    SetIds(0, {0, locked, 0});
    const int before = rec->modifyCount;
    SelectChars(0, 0, 0, 3);
    SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0);
    EXPECT_NE(GetCharFormatId(rec, 0, 0), 0) << "protection is off: the block changes";

    VyrSetFlags2(window, 1, FLAG2_PROTECTION_ON);
    // The first change has given the characters other ids, raised the count and recorded a step.
    // All three are set up afresh so that the checks below see the refused call alone.
    SetIds(0, {0, locked, 0});
    const int modified = rec->modifyCount;
    ClearRecordedUndoSteps();
    SelectChars(0, 0, 0, 3);
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_ITALIC, 1, 0), 0) << "a refusal is no success";
    EXPECT_EQ(LastMessage(), MSG_SELECTION_PROTECTED);
    EXPECT_EQ(LastRoutine(), "Text Protection Error");
    // The unprotected neighbours keep id 0 too: the refusal comes before any part of the block is
    // changed.
    EXPECT_EQ(Ids(0), (std::vector<int>{0, locked, 0}));
    EXPECT_EQ(rec->modifyCount, modified) << "nothing changed";
    EXPECT_TRUE(Steps().empty());
    SelectChars(0, 2, 0, 3);
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_ITALIC, 1, 0), 1) << "a block without protected text";
    (void)before;
}

TEST_F(CharFormat, PartOfAPackedLineUnpacksIt) {
    SetLines({"abcdef"});
    // The line has to start out packed, with one format for all its characters, or the change
    // below would not have to unpack it.
    ASSERT_TRUE(IsPackedFormat(LineAt(rec, 0)));
    SelectChars(0, 2, 0, 4);
    SetVyrCharStyle(window, CSTYLE_UNDERLINE, 1, 0);
    int underline = GetCharFormatId(rec, 0, 2);
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0, underline, underline, 0, 0}));
}

TEST_F(CharFormat, SettersGiveEachTheirProperty) {
    SetLines({"ab"});
    // Each case pairs a setter with a check of the one property it must write, so setters with
    // different signatures can share the loop.
    struct Case {
        const char* what;
        std::function<int()> set;
        std::function<bool(const FontEntry&)> check;
    } cases[] = {
        {"background", [&] { return SetVyrBkColor(window, RGB(1, 2, 3), 0); },
         [](const FontEntry& f) { return f.backColor == RGB(1, 2, 3); }},
        {"spacing", [&] { return VyrSetCharSpace(window, 0, 40, 0); },
         [](const FontEntry& f) { return f.charSpacing == 40; }},
        {"aux id", [&] { return VyrSetCharAuxId(window, 77, 0); },
         [](const FontEntry& f) { return f.charAuxId == 77; }},
        {"field", [&] { return ForEachSelectedFont(rec, SetFieldIdCallback, FIELD_PAGE, 0, 0); },
         [](const FontEntry& f) { return f.fieldId == FIELD_PAGE; }},
        {"composition", [&] { return SetFontStyleExBits(rec, 1, 1, 0); },
         [](const FontEntry& f) { return f.styleEx == 1; }},
    };
    for (const auto& c : cases) {
        // Going back to format 0 in each round keeps a property set in an earlier round from
        // satisfying a later check.
        SetIds(0, {0, 0});
        SelectChars(0, 0, 0, 2);
        EXPECT_EQ(c.set(), 1) << c.what;
        EXPECT_TRUE(c.check(Font(GetCharFormatId(rec, 0, 1)))) << c.what;
        // Both characters must share one entry; a separate entry for each character would fill the
        // table needlessly.
        EXPECT_EQ(GetCharFormatId(rec, 0, 0), GetCharFormatId(rec, 0, 1)) << c.what;
    }
    SelectChars(0, 0, 0, 2);
    SetVyrCharStyle(window, CSTYLE_HYPERLINK, 1, 0);
    // The hyperlink style reaches beyond the format: it must also leave a bit set in the record's
    // linkStyleMask.
    EXPECT_TRUE(rec->linkStyleMask & 0x4000);

    // The flag is raised by hand to put the record in the state of a finishing composition, and it
    // is lowered again below so that it does not outlast this check.
    rec->paintState |= PSTATE_IME_FINISHING;
    SelectChars(0, 0, 0, 2);
    SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0);
    EXPECT_EQ(rec->hilightType, SEL_NONE) << "a finished composition drops the selection";
    rec->paintState &= ~PSTATE_IME_FINISHING;
}

TEST_F(CharFormat, NoSlotKeepsTheOldFormat) {
    SetLines({"ab"});
    while (rec->totalFonts < rec->fontCapacity) MakeFont([&](FontEntry& f) { f.charAuxId = rec->totalFonts; });
    SelectChars(0, 0, 0, 2);
    // The loop above has filled the table to its capacity, so a bold entry needs a larger table
    // and this allocation is the one that fails. The setter still returns 1; only the unchanged
    // ids show that no format was found.
    SetAllocFault(ALLOC_OUR, 0, 1);
    EXPECT_EQ(SetVyrCharStyle(window, CSTYLE_BOLD, 1, 0), 1);
    ClearAllocFaults();
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0}));
}

// ---- While a style is edited.

TEST_F(CharStyleEdit, SettersWriteTheStyleInstead) {
    SetLines({"ab"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    ASSERT_GE(VyrEditStyle(window, 1, "Red", 1, STYLE_CHAR, 0), 0);
    // The setters write into this entry in place, so one pointer serves for all the checks that
    // follow.
    StyleEntry* style = StyleAt(rec, rec->editStyle);
    // Steps recorded while the style was opened are dropped, so the empty list at the end speaks
    // for the setters alone.
    ClearRecordedUndoSteps();
    SelectChars(0, 0, 0, 2);
    const int before = rec->modifyCount;
    EXPECT_EQ(SetVyrColor(window, RGB(255, 0, 0), 0), 1);
    EXPECT_EQ(style->textColor, RGB(255, 0, 0));
    EXPECT_EQ(rec->modifyCount, before + 1);
    EXPECT_EQ(SetVyrColor(window, RGB(255, 0, 0), 0), 1);
    EXPECT_EQ(rec->modifyCount, before + 1) << "the same value again changes nothing";
    // In text, superscript and subscript together would cancel each other. A style keeps both
    // bits, and only the boxed bit is left out.
    SetVyrCharStyle(window, CSTYLE_BOLD | CSTYLE_BOXED | CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT, 1, 0);
    EXPECT_EQ(style->styleBits, CSTYLE_BOLD | CSTYLE_SUPERSCRIPT | CSTYLE_SUBSCRIPT)
        << "no boxed bit, and no exclusion in a style";
    SetVyrFont(window, "Courier New", 0);
    EXPECT_STREQ(style->typeface, "Courier New");
    SetVyrPointSize(window, 20, 0);
    SetVyrBkColor(window, RGB(0, 0, 9), 0);
    VyrSetCharSpace(window, 0, 15, 0);
    EXPECT_EQ(style->pointSize, 20);
    EXPECT_EQ(style->bkColor, RGB(0, 0, 9));
    EXPECT_EQ(style->charSpacing, 15);
    // The auxiliary id is not taken into a style, and the result 0 says so.
    EXPECT_EQ(VyrSetCharAuxId(window, 5, 0), 0);
    // The block was selected all along, yet its ids are untouched: while a style is edited the
    // setters pass the selection by.
    EXPECT_EQ(Ids(0), (std::vector<int>{0, 0}));
    EXPECT_TRUE(Steps().empty());
}

// ---- The default font.

TEST_F(DefaultFont, TheNewDefaultFontReplacesEntryZero) {
    // The picture bit is passed in on purpose: it must be dropped, since entry 0 formats text, and
    // only italic may remain.
    EXPECT_EQ(SetVyrDefaultFont(window, "Courier New", 14, CSTYLE_ITALIC | CSTYLE_PICTURE, RGB(0, 0, 128), 0), 1);
    const FontEntry& f = Font(0);
    EXPECT_TRUE(f.inUse);
    EXPECT_STREQ(f.typeFace, "Courier New");
    EXPECT_EQ(f.pointSize, 14);
    EXPECT_EQ(f.style, CSTYLE_ITALIC);
    EXPECT_EQ(f.textColor, RGB(0, 0, 128));
    EXPECT_NE(f.hFont, nullptr);
    EXPECT_EQ(rec->hFontCurrent, f.hFont);
    EXPECT_STREQ(rec->defaultTypeface, "Courier New");
    EXPECT_EQ(rec->defaultPointSize, 14);
    // Style 0 must follow the default font in face, size and style bits, or text formatted from
    // that style would differ from default text.
    EXPECT_STREQ(rec->styleTable[0].typeface, "Courier New");
    EXPECT_EQ(rec->styleTable[0].pointSize, 14);
    EXPECT_EQ(rec->styleTable[0].styleBits, CSTYLE_ITALIC);
    EXPECT_EQ(CallCount("FlushUndo"), 1);
    // No entry has the id -1, so the remembered toolbar font matches nothing after the change.
    EXPECT_EQ(rec->toolBarLastFont, -1);
    EXPECT_GT(rec->textMetrics.tmHeight, 0);
    for (int id = 1; id < rec->totalFonts; ++id) EXPECT_FALSE(Font(id).inUse) << "the spare slot is free again";
}

// When the new font cannot be made, the old default font, the current font
// and the undo steps all stay.
TEST_F(DefaultFont, AFailedFontLeavesEverythingAsItWas) {
    // The entry is copied by value; a reference would show any change on both sides of the
    // comparisons below.
    const FontEntry old = Font(0);
    HFONT current = rec->hFontCurrent;
    HDC dc = rec->hdcWindow;
    rec->hdcWindow = nullptr;  // no device: the font cannot be made
    EXPECT_EQ(SetVyrDefaultFont(window, "Courier New", 14, 0, 0, 0), 0);
    // The device is put back before the checks, so the last call of this test fails for its null
    // face and not for want of a device.
    rec->hdcWindow = dc;
    EXPECT_EQ(LastMessage(), MSG_FONT_CREATE_ERROR);
    EXPECT_EQ(LastRoutine(), "SetVyrDefaultFont");
    EXPECT_STREQ(Font(0).typeFace, old.typeFace);
    EXPECT_EQ(Font(0).hFont, old.hFont);
    EXPECT_EQ(rec->hFontCurrent, current);
    EXPECT_EQ(CallCount("FlushUndo"), 0);
    EXPECT_EQ(SetVyrDefaultFont(window, nullptr, 10, 0, 0, 0), 0);
}

TEST_F(DefaultFont, SpacingOfOneFormatChangesInPlace) {
    SetLines({"ab"});
    EXPECT_EQ(VyrSetFontSpace(window, 0, 60, 0), 1);
    EXPECT_EQ(Font(0).charSpacing, 60) << "all default text at once";
    EXPECT_EQ(VyrGetFontSpace(window, 0), 60);
    EXPECT_EQ(rec->hFontCurrent, Font(0).hFont);
    EXPECT_EQ(CallCount("RequestRepaginate"), 1);
    EXPECT_EQ(rec->firstDirtyLine, 0);
    int picture = MakePicture();
    EXPECT_EQ(VyrSetFontSpace(window, picture, 60, 0), 0);
    // Valid ids run from 0 to totalFonts - 1, so totalFonts is the first one past the end.
    EXPECT_EQ(VyrSetFontSpace(window, rec->totalFonts, 60, 0), 0);
    EXPECT_EQ(VyrSetFontSpace(window, -1, 60, 0), 0);
    EXPECT_EQ(VyrGetFontSpace(window, picture), 0);
}

// ---- Getters.

TEST_F(FontQueries, GettersReadAnEntryInUse) {
    int id = MakeFont([](FontEntry& f) {
        CopyFace(f.typeFace, "Times New Roman");
        f.pointSize = 17;
        f.style = CSTYLE_BOLD;
        f.textColor = RGB(1, 2, 3);
        f.backColor = RGB(4, 5, 6);
        f.charStyleId = 3;
        f.aux1Id = 9;
    });
    char face[31];
    // The buffer is filled with 'x' so that the comparison succeeds only if the getter writes its
    // own terminator.
    memset(face, 'x', sizeof face);
    int points = 0;
    DWORD bits = 0;
    EXPECT_EQ(GetFontInfo(window, id, face, &points, &bits), 1);
    EXPECT_STREQ(face, "Times New Roman");
    EXPECT_EQ(points, 17);
    EXPECT_EQ(bits, DWORD(CSTYLE_BOLD));
    // Each output pointer may be null when the caller does not want that value.
    EXPECT_EQ(GetFontInfo(window, id, nullptr, nullptr, nullptr), 1);
    COLORREF text = 0, bk = 0;
    EXPECT_EQ(VyrGetTextColor(window, id, &text, &bk), 1);
    EXPECT_EQ(text, RGB(1, 2, 3));
    EXPECT_EQ(bk, RGB(4, 5, 6));
    EXPECT_EQ(VyrGetFontStyleId(window, id), 3);
    EXPECT_EQ(VyrGetFontAux1Id(window, id), 9);

    // The entry is marked free while its values stay in place, so a getter that skips the inUse
    // check would still return them. The loop tries it along with an id past the end and a
    // negative one.
    rec->fontTable[id].inUse = 0;
    for (int bad : {id, rec->totalFonts, -1}) {
        EXPECT_EQ(GetFontInfo(window, bad, face, &points, &bits), 0) << bad;
        EXPECT_EQ(VyrGetTextColor(window, bad, &text, &bk), 0) << bad;
        // For a bad id this query answers -1, where the others answer 0.
        EXPECT_EQ(VyrGetFontStyleId(window, bad), -1) << bad;
        EXPECT_EQ(VyrGetFontAux1Id(window, bad), 0) << bad;
    }
    rec->fontTable[id].inUse = 1;

    SetLines({"abc"});
    SetIds(0, {0, id, 0});
    EXPECT_EQ(VyrGetCurFont(window, 0, 1), id);
    EXPECT_EQ(VyrGetCurFont(window, 5, 0), 0) << "beyond the document";
    rec->curCol = 1;
    // A negative line stands for the cursor position, and the column passed with it is ignored: 99
    // lies far outside "abc", yet character 1 is found.
    EXPECT_EQ(VyrGetCurFont(window, -1, 99), id) << "the cursor's character";
    EXPECT_EQ(VyrSetNextFontAux1Id(window, 12), 1);
    EXPECT_EQ(rec->nextFontAux1Id, 12);
    EXPECT_EQ(VyrSetCharSet(window, 128), 1);
    EXPECT_EQ(rec->charSetOverride, 128);
}

// ---- Dialogs.

TEST_F(CharDialogs, SpacingDialogStartsOnTheCurrentSpacing) {
    SetLines({"ab"});
    int spaced = MakeFont([](FontEntry& f) { f.charSpacing = 30; });
    SetIds(0, {spaced, spaced});
    SelectChars(0, 0, 0, 2);
    CannedDialog dialog;
    dialog.install();
    int seen = -1;
    // The callback plays the user: it notes the value the dialog opens with, then leaves its
    // choice in the same field of the record.
    dialog.fill = [&](InstanceRecord* r) {
        seen = r->dlgValue1;
        r->dlgValue1 = 0;  // "Normal"
    };
    // With the dialog asked for, the 999 passed in is ignored. The dialog opens on 30, the spacing
    // of the selected text, and cancelling returns 0.
    EXPECT_EQ(VyrSetCharSpace(window, 1, 999, 0), 0) << "cancelled";
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(dialog.asked.back(), "CharSpaceParam");
    dialog.result = 1;
    // The accepted value is the 0 left by the callback, so neither 30 nor 999 remains.
    EXPECT_EQ(VyrSetCharSpace(window, 1, 999, 0), 1);
    EXPECT_EQ(Font(GetCharFormatId(rec, 0, 0)).charSpacing, 0);
}

TEST_F(CharDialogs, FontDialogMakesTwoChanges) {
    SetLines({"ab"});
    SelectChars(0, 0, 0, 2);
    CannedDialog dialog;
    dialog.install();
    EXPECT_EQ(RunFontDialog(rec), 0);
    EXPECT_TRUE(Steps().empty());
    dialog.result = 1;
    dialog.fill = [](InstanceRecord* r) {
        strcpy(r->dlgFontFace, "Courier New");
        r->dlgPointSize = 22;
    };
    // An accepted dialog applies the face and then the size as two separate changes, so undoing it
    // takes two steps as well.
    EXPECT_EQ(RunFontDialog(rec), 1);
    EXPECT_EQ(dialog.values.back(), 0) << "the format at the block's start";
    const FontEntry& f = Font(GetCharFormatId(rec, 0, 0));
    EXPECT_STREQ(f.typeFace, "Courier New");
    EXPECT_EQ(f.pointSize, 22);
    EXPECT_EQ(Steps().size(), 2u) << "face and size are two steps";
    EXPECT_EQ(CallCount("PaintWindow"), 1) << "only the second repaints";
}

TEST_F(CharDialogs, ColourDialogStartsOnTheFormatsColour) {
    SetLines({"ab"});
    int red = MakeFont([](FontEntry& f) {
        f.textColor = RGB(255, 0, 0);
        f.backColor = RGB(0, 255, 0);
    });
    SetIds(0, {red, red});
    rec->curCol = 1;
    SelectChars(0, 0, 0, 2);
    CannedColor color;
    color.install();
    // The second argument picks the colour: 0 is the text colour and 1 the background. The font
    // carries different values for each, so a mix-up would show.
    EXPECT_EQ(RunColorDialog(rec, 0), 0);
    EXPECT_EQ(color.seen.rgbResult, RGB(255, 0, 0)) << "the text colour";
    EXPECT_EQ(color.seen.Flags, DWORD(CC_RGBINIT | CC_PREVENTFULLOPEN));
    EXPECT_EQ(color.seen.hwndOwner, window);
    // The ends fit sixteen even greys in steps of 16: 15 + 15 * 16 = 255.
    EXPECT_EQ(color.customSeen[0], RGB(15, 15, 15));
    EXPECT_EQ(color.customSeen[15], RGB(255, 255, 255));
    EXPECT_EQ(RunColorDialog(rec, 1), 0);
    EXPECT_EQ(color.seen.rgbResult, RGB(0, 255, 0)) << "the background";
    EXPECT_EQ(GetFocus(), window);

    color.choose = true;
    color.chosen = RGB(7, 7, 7);
    EXPECT_EQ(RunColorDialog(rec, 1), 1);
    EXPECT_EQ(Font(GetCharFormatId(rec, 0, 0)).backColor, RGB(7, 7, 7));
    // The two cancelled calls above have painted nothing; the single repaint belongs to the
    // accepted one.
    EXPECT_EQ(CallCount("PaintWindow"), 1);
}

}  // namespace

namespace {

// A face that exists only as raster fonts of three heights, on a 96 dpi screen.
class RasterSizes : public FontGdi {
public:
    std::string askedFace;
    int EnumFamilies(HDC dc, LOGFONTA* logFont, FONTENUMPROCA proc, LPARAM lParam) override {
        askedFace = logFont->lfFaceName;
        // Height 16 comes twice, and not in a row, so dropping duplicates takes more than a look
        // at the height before. As in a real enumeration, a callback that returns 0 ends it.
        for (int height : {13, 16, 19, 16}) {
            LOGFONTA found = *logFont;
            TEXTMETRICA tm = {};
            tm.tmHeight = height;
            if (!proc(&found, &tm, RASTER_FONTTYPE, lParam)) return 0;
        }
        return 1;
    }
    // Only the vertical resolution is replaced, so heights convert to points by fixed numbers
    // whatever the screen; other queries go to the base class.
    int DeviceCaps(HDC dc, int index) override { return index == LOGPIXELSY ? 96 : FontGdi::DeviceCaps(dc, index); }
};

// Gives SetPointSizes a real dialog window with a combo box whose control id is 780, and reads the
// list and the edit text back separately, because the two may differ.
class PointSizes : public FormatUnit {
protected:
    void SetUp() override {
        FormatUnit::SetUp();
        dialog = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 100, host.window(), nullptr, nullptr, nullptr);
        // The box has no sort style, so items stay in the order they were added, and its editable
        // field can hold a size that is not in the list.
        combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWN, 0, 0, 80, 200, dialog,
                                reinterpret_cast<HMENU>(780), nullptr, nullptr);
    }
    void TearDown() override {
        // Destroying the dialog destroys the combo box, its child, and it comes before the base
        // class takes down the window that owns it.
        DestroyWindow(dialog);
        FormatUnit::TearDown();
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        int n = int(SendMessageA(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[32] = {};
            SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    std::string Text() const {
        char text[32] = {};
        GetWindowTextA(combo, text, sizeof text);
        return text;
    }
    HWND dialog = nullptr;
    HWND combo = nullptr;
};

TEST_F(PointSizes, AScalableFaceListsTheStandardSizes) {
    EXPECT_EQ(SetPointSizes(rec, dialog, "Arial", 12), 16);
    std::vector<std::string> items = Items();
    ASSERT_EQ(items.size(), 16u);
    // Sizes of one digit carry a leading space, so every item is two characters wide.
    EXPECT_EQ(items.front(), " 4");
    EXPECT_EQ(items[7], "12");
    EXPECT_EQ(items.back(), "72");
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 7);
    EXPECT_EQ(Text(), "12");
}

TEST_F(PointSizes, ARasterFaceListsItsHeightsInPoints) {
    RasterSizes raster;
    FontGdi* previous = SetFontGdi(&raster);
    int count = SetPointSizes(rec, dialog, "", 10);
    // The real device layer returns before any check runs, as the replacement is a local object
    // that ends with this test.
    SetFontGdi(previous);
    EXPECT_EQ(count, 3) << "each height once";
    // Heights become points by height * 72 / 96, truncated: 13 gives 9.75 and so 9, 16 gives 12,
    // and 19 gives 14.25 and so 14.
    EXPECT_EQ(Items(), (std::vector<std::string>{" 9", "12", "14"}));
    EXPECT_EQ(raster.askedFace, Font(0).typeFace) << "no face: the default font's";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "no such size: the first";
    // Selecting an item also fills the edit field, so the requested 10 must be written after the
    // selection or the field would show " 9".
    EXPECT_EQ(Text(), "10");

    SetAllocFault(ALLOC_OUR, 0, 1);
    EXPECT_EQ(SetPointSizes(rec, dialog, "Arial", 10), 0);
    ClearAllocFaults();
    EXPECT_EQ(LastMessage(), MSG_OUT_OF_MEMORY);
    EXPECT_EQ(LastRoutine(), "SetPointSizes");
}

}  // namespace
