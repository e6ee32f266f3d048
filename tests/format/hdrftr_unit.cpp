// Header and footer blocks: delimiter marking, block insertion, keeping the
// blocks at their section's start, and the editing and showing switches.
#include "foundation/commands.h"
#include "tests/format/section_fixture.h"

namespace {

using HdrFtr = SectionTest;

// What a change of lines owes the undo ring: older steps hold absolute
// positions of the text as it was.
void FillUndoRing(InstanceRecord* rec) {
    // Sets only the counters, with no steps behind them. Tests then read undoCount: 0 means the
    // ring was emptied, 3 means it was left alone.
    rec->undoCount = 3;
    rec->redoLimit = 3;
}

TEST_F(HdrFtr, DelimiterFlagOfEachKind) {
    Make();
    SetDoc({"x"});
    // The last three kinds are no header or footer delimiters and must leave no such flag.
    struct Case {
        int kind;
        uint32_t flag;
    } cases[] = {{CHAR_HEADER, LFLAG_HEADER},
                 {CHAR_FOOTER, LFLAG_FOOTER},
                 {CHAR_FIRST_HEADER, LFLAG_FIRST_HEADER},
                 {CHAR_FIRST_FOOTER, LFLAG_FIRST_FOOTER},
                 {CHAR_PARA, 0},
                 {CHAR_SECTION_BREAK, 0},
                 {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // All the header and footer flags are set beforehand, so each case shows the wrong ones
        // being cleared as well as the right one set.
        LineAt(rec, 0)->flags = LFLAG_HDRFTR_MASK | LFLAG_PARA_END;
        EXPECT_EQ(SetHdrFtrDelimFlag(rec, 0, c.kind), 1);
        EXPECT_EQ(LineAt(rec, 0)->flags, c.flag | LFLAG_PARA_END) << "the other flags stay";
    }
    EXPECT_EQ(SetHdrFtrDelimFlag(rec, 5, CHAR_HEADER), 1) << "a line past the end is ignored";
}

TEST_F(HdrFtr, MarkingPairsTheDelimitersAndMakesThePairOneKind) {
    Make();
    SetDoc({"a|", "[H", "h:t|", "[F", "[F", "f:|", "[F", "b|"});
    // The closing delimiter of the first pair holds 16 in format 3; a text line carries a stray flag.
    uint16_t ids[] = {3};
    ASSERT_EQ(PutLineChars(rec, 3, 0, 1, nullptr, nullptr, ids, nullptr), 1);
    // Gives the closing delimiter a header paragraph while its character still says footer, the
    // mismatch that the marking has to settle.
    LineAt(rec, 3)->para = HeaderPara();
    LineAt(rec, 2)->flags |= LFLAG_FOOTER;
    EXPECT_EQ(MarkHdrFtrDelimiters(rec, 0, 7), 1);
    EXPECT_EQ(Doc(), (Lines{"a|", "[H", "h:t|", "[H", "[F", "f:|", "[F", "b|"}));
    EXPECT_EQ(GetCharFormatId(rec, 3, 0), 0);
    struct Case {
        int line;
        uint32_t flag;
    } cases[] = {{0, 0}, {1, LFLAG_HEADER}, {2, 0}, {3, LFLAG_HEADER}, {4, LFLAG_FOOTER}, {6, LFLAG_FOOTER}};
    for (const auto& c : cases) EXPECT_EQ(LineAt(rec, c.line)->flags & LFLAG_HDRFTR_MASK, c.flag) << c.line;
}

// Every line the wrap ends goes through the delimiter rule with its last
// character: only the one-character delimiter lines keep a flag.
TEST_F(HdrFtr, WrappedLinesKeepOnlyTheDelimiterFlags) {
    Make();
    SetDoc({"[H", "h:t|", "[H", "a\x11", "b|"});
    // One line carries a flag it should not have and the next lacks the one it needs; the wrap has
    // to correct both.
    LineAt(rec, 1)->flags |= LFLAG_FOOTER;
    LineAt(rec, 2)->flags &= ~LFLAG_HDRFTR_MASK;
    EXPECT_EQ(WordWrap(rec, 1, 2), 1);
    EXPECT_EQ(LineAt(rec, 1)->flags & LFLAG_HDRFTR_MASK, 0u);
    EXPECT_EQ(LineAt(rec, 2)->flags & LFLAG_HDRFTR_MASK, LFLAG_HEADER);
    EXPECT_EQ(Doc(), (Lines{"[H", "h:t|", "[H", "a\x11", "b|"})) << "marker lines stay whole";
}

TEST_F(HdrFtr, InsertedBlockOpensTheSection) {
    Make();
    SetDoc({"a|", "#1", "b|", "c|"});
    RecalcSections(rec);
    rec->curLine = 3;
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 2;
    rec->hilightEndLine = 3;
    int modify = rec->modifyCount;
    EXPECT_EQ(InsertHdrFtrBlock(rec, CHAR_FOOTER, 0), 1);
    EXPECT_EQ(Doc(), (Lines{"a|", "#1", "[F", "f:|", "[F", "b|", "c|"}));
    EXPECT_EQ(Sect(0).firstLine, 2) << "the block is the section's first lines";
    EXPECT_EQ(Sect(1).lastLine, 1);
    EXPECT_EQ(rec->curLine, 6);
    EXPECT_EQ(rec->hilightBegLine, 5) << "the selection stays on its text";
    EXPECT_EQ(rec->hilightEndLine, 6);
    EXPECT_GT(rec->modifyCount, modify);
    EXPECT_EQ(LineAt(rec, 2)->flags & LFLAG_HDRFTR_MASK, LFLAG_FOOTER);
    EXPECT_EQ(LineAt(rec, 3)->flags & LFLAG_HDRFTR_MASK, 0u);
    EXPECT_EQ(LineAt(rec, 4)->flags & LFLAG_HDRFTR_MASK, LFLAG_FOOTER);

    // The block's format is format 0 with the kind's bit, shared by every block of the kind.
    const ParaFormat& f = rec->paraTable[LineAt(rec, 3)->para];
    EXPECT_EQ(f.flags, rec->paraTable[0].flags | PFLAG_FOOTER);
    EXPECT_EQ(f.bkColor, rec->paraTable[0].bkColor);
    int paraCount = rec->paraCount;
    // The unchanged paragraph count shows that a first-page footer shares the paragraph format of
    // the regular footer.
    EXPECT_EQ(InsertHdrFtrBlock(rec, CHAR_FIRST_FOOTER, 1), 1);
    EXPECT_EQ(rec->paraCount, paraCount);
    EXPECT_EQ(Doc(), (Lines{"[f", "f:|", "[f", "a|", "#1", "[F", "f:|", "[F", "b|", "c|"}));
}

TEST_F(HdrFtr, CaretGoesIntoANewHeaderOfItsSection) {
    struct Case {
        const char* what;
        int kind, section, caret, reading, caretAfter;
    } cases[] = {
        {"header of the caret's section", CHAR_HEADER, 0, 3, 0, 3},
        {"header of another section", CHAR_HEADER, 1, 3, 0, 6},
        {"header while RTF is read", CHAR_HEADER, 0, 3, 1, 6},
        {"footer", CHAR_FOOTER, 0, 3, 0, 6},
        {"caret above the block", CHAR_HEADER, 0, 0, 0, 0},
        {"caret on the section's first line", CHAR_FOOTER, 0, 2, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        SetDoc({"a|", "#1", "b|", "c|"});
        RecalcSections(rec);
        rec->curLine = c.caret;
        rec->curCol = 1;
        rec->rtfReading = c.reading;
        EXPECT_EQ(InsertHdrFtrBlock(rec, c.kind, c.section), 1);
        EXPECT_EQ(rec->curLine, c.caretAfter);
        // The reading state is set by hand, so it is put back before the window is destroyed.
        rec->rtfReading = 0;
        DestroyWindow(window_);
        // Each case makes its own control; the handle is cleared because the window behind it is
        // gone.
        window_ = nullptr;
    }
}

TEST_F(HdrFtr, NoBlockWhereTheLineTableCannotGrow) {
    Make();
    SetDoc({"a|", "b|"});
    // Two lines and a block of three need five. At a limit of 4 the insertion is refused before
    // any line changes, and at 5 it succeeds.
    rec->maxLinesLimit = 4;
    EXPECT_EQ(InsertHdrFtrBlock(rec, CHAR_HEADER, 0), 0);
    EXPECT_EQ(Doc(), (Lines{"a|", "b|"}));
    EXPECT_EQ(InsertHdrFtrBlock(rec, 'x', 0), 0) << "no such kind";
    EXPECT_EQ(InsertHdrFtrBlock(rec, CHAR_HEADER, 5), 0) << "no such section";
    rec->maxLinesLimit = 5;
    EXPECT_EQ(InsertHdrFtrBlock(rec, CHAR_HEADER, 0), 1);
}

TEST_F(HdrFtr, BlocksMoveToTheirSectionStart) {
    // Within a section the last run of blocks is the one that survives: in the deletion case the
    // footer at the top goes and the header below "a|" takes its place. A break line ends its
    // section, so a footer after "#1" already stands at the start of the next one.
    struct Case {
        const char* what;
        Lines before, after;
        bool changes;
    } cases[] = {
        {"already at the start", Join({Block("[H"), Block("[F"), {"a|", "b|"}}),
         Join({Block("[H"), Block("[F"), {"a|", "b|"}}), false},
        {"pasted into the middle", Join({{"a|"}, Block("[H"), {"b|"}}), Join({Block("[H"), {"a|", "b|"}}), true},
        {"at the end", {"a|", "b|", "[F", "f:x|", "[F"}, {"[F", "f:x|", "[F", "a|", "b|"}, true},
        {"a second run above body text is deleted", Join({Block("[F"), {"a|"}, Block("[H"), {"b|"}}),
         Join({Block("[H"), {"a|", "b|"}}), true},
        {"runs of each section", Join({{"a|"}, Block("[H"), {"#1", "b|"}, Block("[F"), {"c|"}}),
         Join({Block("[H"), {"a|", "#1"}, Block("[F"), {"b|", "c|"}}), true},
        {"the break line is never part of a run", Join({Block("[H"), {"#1"}, Block("[F")}),
         Join({Block("[H"), {"#1"}, Block("[F")}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Make();
        SetDoc(c.before);
        FillUndoRing(rec);
        // Both flags are raised so that their clearing can be seen, also in the cases where no
        // line moves.
        rec->sectionsDirty = 1;
        rec->sectionsChanged = 1;
        // The selection is dropped in every case, even when the lines stay as they are.
        rec->hilightType = SEL_LINE_BLOCK;
        ClearCallLog();
        EXPECT_EQ(MoveHdrFtrToSectStart(rec, 0), 1);
        EXPECT_EQ(Doc(), c.after);
        EXPECT_EQ(rec->sectionsDirty, 0);
        EXPECT_EQ(rec->sectionsChanged, 0);
        EXPECT_EQ(rec->hilightType, SEL_NONE);
        EXPECT_EQ(rec->undoCount, c.changes ? 0 : 3) << "a change of lines empties the undo ring";
        EXPECT_EQ(CallCount("RepairTables"), c.changes ? 1 : 0);
        EXPECT_EQ(CallCount("Repaginate"), c.changes ? 1 : 0);
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

TEST_F(HdrFtr, MovedBlocksAreRecalculated) {
    Make();
    SetDoc(Join({{"a|", "b|"}, Block("[F"), {"#1", "c|"}, Block("[H")}));
    MoveHdrFtrToSectStart(rec, 0);
    EXPECT_EQ(Links(1).ftrFirstLine, 0);
    EXPECT_EQ(Links(1).ftrLastLine, 2);
    EXPECT_EQ(Sect(0).firstLine, 6);
    EXPECT_EQ(Links(0).hdrFirstLine, 6);
    EXPECT_EQ(Links(0).hdrLastLine, 8);
}

// A table that cannot grow for the move stops it, but leaves the sections
// recalculated and the flags cleared, so that the move is not retried (and a
// failure reported) after every message.
TEST_F(HdrFtr, MoveThatCannotGrowStillSettlesTheSections) {
    Make();
    SetDoc(Join({{"a|"}, Block("[H"), {"b|"}}));
    // Leaves room for two more lines, one short of the three that the block needs.
    rec->maxLinesLimit = rec->totalLines + 2;
    rec->sectionsDirty = 1;
    rec->sectionsChanged = 1;
    // A wrong start is planted so that the 0 expected below can only come from a recalculation.
    Sect(0).firstLine = 3;  // stale
    ClearCallLog();
    // The result is 1 although the block stays where it was, so the return value does not tell
    // whether lines moved.
    EXPECT_EQ(MoveHdrFtrToSectStart(rec, 0), 1);
    EXPECT_EQ(Doc(), (Join({{"a|"}, Block("[H"), {"b|"}})));
    EXPECT_EQ(rec->sectionsDirty, 0);
    EXPECT_EQ(rec->sectionsChanged, 0);
    EXPECT_EQ(Sect(0).firstLine, 0);
    EXPECT_EQ(Links(0).hdrFirstLine, 1);
    EXPECT_EQ(CallCount("RepairTables"), 1);
}

TEST_F(HdrFtr, MoveDoesNothingOutsideWordWrap) {
    // Without word wrap the call reports success and does not reach the table repair.
    window_ = Create(ChildParams(0));
    rec = Record(window_);
    rec->sectionsDirty = 1;
    EXPECT_EQ(MoveHdrFtrToSectStart(rec, 0), 1);
    EXPECT_EQ(CallCount("RepairTables"), 0);
}

TEST_F(HdrFtr, PaintingPutsTheBlocksBack) {
    Make();
    SetDoc(Join({{"a|"}, Block("[H")}));
    // This flag is what the painting acts on: the test never calls the move itself.
    rec->sectionsDirty = 1;
    PaintWindow(rec);
    EXPECT_EQ(Doc(), (Join({Block("[H"), {"a|"}})));
    EXPECT_EQ(rec->sectionsDirty, 0);
}

TEST_F(HdrFtr, EditingNeedsPageMode) {
    // Print view alone is not enough to switch the editing on.
    Make(true);
    EXPECT_EQ(ToggleHdrFtrEdit(rec), 0);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
}

TEST_F(HdrFtr, EditingOnGivesEverySectionItsBlocksAndOffTakesTheEmptyOnesAway) {
    Make(true, true);
    Lines body = {"a|", "#1", "b|", "#2", "c|"};
    SetDoc(body);
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    FillUndoRing(rec);
    EXPECT_EQ(ToggleHdrFtrEdit(rec), 1);
    Lines on = Join({Block("[H"),
                     Block("[F"),
                     {"a|", "#1"},
                     Block("[H"),
                     Block("[F"),
                     {"b|", "#2"},
                     Block("[H"),
                     Block("[F"),
                     {"c|"}});
    EXPECT_EQ(Doc(), on);
    EXPECT_EQ(rec->hdrFtrBlocks, 1);
    EXPECT_EQ(rec->showHdrFtr, 1);
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(CallCount("Repaginate"), 1);
    // In each section the footer block follows directly on the header block, three lines further
    // down.
    for (int n : {0, 1, 2}) {
        EXPECT_GE(Links(n).hdrFirstLine, 0) << n;
        EXPECT_EQ(Links(n).ftrFirstLine, Links(n).hdrFirstLine + 3) << n;
    }

    FillUndoRing(rec);
    rec->curLine = 22;  // "c|"
    // Switching off removes the four empty blocks of the two later sections, 12 lines in all and
    // all above the caret, so the caret goes from 22 to 10.
    EXPECT_EQ(ToggleHdrFtrEdit(rec), 1);
    EXPECT_EQ(Doc(), (Join({Block("[H"), Block("[F"), {"a|", "#1", "b|", "#2", "c|"}})))
        << "the first section keeps its blocks";
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
    EXPECT_EQ(rec->showHdrFtr, 1) << "showing stays on";
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(rec->curLine, 10) << "the caret stays on its text";
}

// Only a block holding the paragraph mark alone is empty; one whose single
// line is another character has content.
TEST_F(HdrFtr, EditingOffKeepsBlocksWithContent) {
    Make(true, true);
    SetDoc(Join({{"a|", "#1"}, Block("[H"), {"[F", "f:x", "[F", "[h", "h:|", "[h"}, Block("[H"), {"b|"}}));
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    // Editing is marked as on by hand, so that the toggle takes the path that removes blocks and
    // does not add any first.
    rec->hdrFtrBlocks = 1;
    EXPECT_EQ(ToggleHdrFtrEdit(rec), 1);
    EXPECT_EQ(Doc(), (Lines{"a|", "#1", "[F", "f:x", "[F", "[h", "h:|", "[h", "b|"}))
        << "empty header blocks go, first-page blocks are passed over";
}

TEST_F(HdrFtr, EditingOnStopsWhereTheLineTableIsFull) {
    Make(true, true);
    SetDoc({"a|", "#1", "b|"});
    // Three lines and one block make six, so the header of the first section processed fits and
    // its footer does not. The toggle then returns 0 and leaves editing off, but does not take the
    // header back.
    rec->maxLinesLimit = 6;
    EXPECT_EQ(ToggleHdrFtrEdit(rec), 0);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
    EXPECT_EQ(rec->totalLines, 6) << "the block inserted stays";
}

TEST_F(HdrFtr, ShowingNeedsPrintViewAndBringsPageMode) {
    Make();
    EXPECT_EQ(ToggleHdrFtrView(rec), 0);
    DestroyWindow(window_);

    // Print view without page mode: showing is allowed from here and switches page mode on itself,
    // whereas editing is refused in the same state.
    Make(true);
    SetDoc({"a|", "#1", "b|"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    FillUndoRing(rec);
    EXPECT_EQ(ToggleHdrFtrView(rec), 1);
    EXPECT_EQ(Doc(), (Join({Block("[H"), Block("[F"), {"a|", "#1", "b|"}}))) << "blocks for the section of line 0";
    EXPECT_EQ(rec->showHdrFtr, 1);
    EXPECT_EQ(rec->pageMode, 1);
    EXPECT_EQ(rec->undoCount, 0);

    // Filled again because adding the blocks emptied the ring. Hiding and showing once more finds
    // the blocks in place, changes no line and so keeps all three steps.
    FillUndoRing(rec);
    EXPECT_EQ(ToggleHdrFtrView(rec), 1);
    EXPECT_EQ(rec->showHdrFtr, 0);
    EXPECT_EQ(rec->undoCount, 3) << "no lines changed";
    EXPECT_EQ(ToggleHdrFtrView(rec), 1);
    EXPECT_EQ(rec->showHdrFtr, 1);
    EXPECT_EQ(rec->undoCount, 3) << "the blocks were there";
}

TEST_F(HdrFtr, HidingEndsEditing) {
    Make(true, true);
    SetDoc({"a|", "#1", "b|"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    ASSERT_EQ(ToggleHdrFtrEdit(rec), 1);
    // Hiding also does the work of ending the editing: the empty blocks of the section after the
    // break are removed, and those of the first section remain.
    EXPECT_EQ(ToggleHdrFtrView(rec), 1);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
    EXPECT_EQ(rec->showHdrFtr, 0);
    EXPECT_EQ(Doc(), (Join({Block("[H"), Block("[F"), {"a|", "#1", "b|"}})));
}

TEST_F(HdrFtr, LeavingPageModeEndsEditingAndShowing) {
    Make(true, true);
    // Editing switches showing on as well, so leaving page mode has both to undo.
    ASSERT_EQ(ToggleHdrFtrEdit(rec), 1);
    EXPECT_EQ(TogglePageMode(rec), 1);
    EXPECT_EQ(rec->pageMode, 0);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
    EXPECT_EQ(rec->showHdrFtr, 0);
}

TEST_F(HdrFtr, FirstPageBlocks) {
    Make(true, true);
    SetDoc({"a|", "#1", "b|"});
    rec->refreshEnabled = 0;  // the lines are not in the wrap's form: no repaint re-wraps them
    // The caret chooses the section: on "b|" it is the one after the break.
    rec->curLine = 2;
    FillUndoRing(rec);
    EXPECT_EQ(VyrCreateFirstHdrFtr(window_, 1), 1);
    EXPECT_EQ(rec->hdrFtrBlocks, 1) << "editing is switched on";
    Lines expected = Join({Block("[H"), Block("[F"), {"a|", "#1"}, Block("[h"), Block("[H"), Block("[F"), {"b|"}});
    EXPECT_EQ(Doc(), expected);
    EXPECT_EQ(rec->curLine, 9);
    EXPECT_EQ(rec->undoCount, 0);
    EXPECT_EQ(VyrCreateFirstHdrFtr(window_, 1), 0) << "the section has one";

    rec->curLine = 17;  // "b|"
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 17;
    rec->hilightEndLine = 17;
    EXPECT_EQ(VyrDeleteFirstHdrFtr(window_, 1, 0), 1);
    EXPECT_EQ(rec->curLine, 14) << "below the block: up by its length";
    EXPECT_EQ(rec->hilightBegLine, 14);
    EXPECT_EQ(VyrDeleteFirstHdrFtr(window_, 1, 0), 0) << "no block to delete";

    // A caret inside the first-page footer goes to the section's regular footer.
    rec->hilightType = SEL_NONE;
    // Creation leaves the caret on the block's paragraph mark. The deletion below then removes the
    // very line the caret is on, so moving it up by the block's length would not do.
    ASSERT_EQ(VyrCreateFirstHdrFtr(window_, 0), 1);
    EXPECT_EQ(Text(rec->curLine), std::string(1, char(CHAR_PARA)));
    EXPECT_EQ(VyrDeleteFirstHdrFtr(window_, 0, 0), 1);
    EXPECT_EQ(rec->curLine, Links(0).ftrFirstLine);
    EXPECT_EQ(rec->curCol, 0);
}

TEST_F(HdrFtr, FirstPageBlocksNeedWordWrapAndPageMode) {
    Make(true);
    EXPECT_EQ(VyrCreateFirstHdrFtr(window_, 1), 0);
    EXPECT_EQ(VyrDeleteFirstHdrFtr(window_, 1, 0), 0);
    // A new control has one line; the count shows that neither refused call added any.
    EXPECT_EQ(rec->totalLines, 1);
}

// Dialog windows made on this thread, by caption.
std::vector<std::string> gDialogsMade;
// A window class may be given as an atom in place of a string, so the pointer is tested with
// IS_INTRESOURCE before its low word is compared with 32770, the system's dialog class. The value
// of CallNextHookEx is passed on because a non-zero return would prevent the window from being
// made.
LRESULT CALLBACK NoteDialogs(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* cs = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (IS_INTRESOURCE(cs->lpszClass) && LOWORD(reinterpret_cast<ULONG_PTR>(cs->lpszClass)) == 32770)
            gDialogsMade.push_back(cs->lpszName ? cs->lpszName : "");
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(HdrFtr, CommandsReachTheirHandlers) {
    Make(true, true);
    // SendMessageA returns only after the control has handled the command, so the record can be
    // read on the next line.
    auto command = [&](int id) { return SendMessageA(window_, WM_COMMAND, id, 0); };
    command(CMD_EDIT_HDRFTR);
    EXPECT_EQ(rec->hdrFtrBlocks, 1);
    command(CMD_EDIT_HDRFTR);
    EXPECT_EQ(rec->hdrFtrBlocks, 0);
    EXPECT_EQ(rec->showHdrFtr, 1);
    // Editing has ended but showing was left on, so this one command turns it off.
    command(CMD_SHOW_HDRFTR);
    EXPECT_EQ(rec->showHdrFtr, 0);

    command(CMD_CREATE_FIRST_HEADER);
    command(CMD_CREATE_FIRST_FOOTER);
    // The block positions are brought up to date before they are read. A position below 0 means
    // that the section has no such block, which the checks after the deletions use.
    RecalcSections(rec);
    EXPECT_GE(Links(0).fpHdrFirstLine, 0);
    EXPECT_GE(Links(0).fpFtrFirstLine, 0);
    {
        BoxRecorder yes(IDYES);
        command(CMD_DELETE_FIRST_HEADER);
        command(CMD_DELETE_FIRST_FOOTER);
        ASSERT_EQ(yes.boxes().size(), 2u) << "each deletion asks";
        EXPECT_EQ(yes.boxes()[0].text, "Delete First Page Header?");
        EXPECT_EQ(yes.boxes()[1].text, "Delete First Page Footer?");
    }
    RecalcSections(rec);
    EXPECT_LT(Links(0).fpHdrFirstLine, 0);
    EXPECT_LT(Links(0).fpFtrFirstLine, 0);

    // The section dialog is made; cancelled, it changes nothing.
    SectionRecord before = Sect(0);
    gDialogsMade.clear();
    // The hook covers this thread only and is removed before the checks, so the list holds just
    // the dialogs made by the one command.
    HHOOK hook = SetWindowsHookExA(WH_CBT, NoteDialogs, nullptr, GetCurrentThreadId());
    {
        BoxRecorder cancel(IDCANCEL);
        command(CMD_EDIT_SECTION);
    }
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(gDialogsMade, (std::vector<std::string>{"Section Properties"}));
    EXPECT_EQ(memcmp(&Sect(0), &before, sizeof before), 0);
}

}  // namespace
