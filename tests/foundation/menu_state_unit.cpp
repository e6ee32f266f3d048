/*
 * Tests the rules behind the menu states by writing straight into a control's InstanceRecord and
 * calling MenuEnableState and MenuCheckState on it. This reaches situations that would otherwise
 * need real editing, such as a style being edited, a selection, table cells, header blocks or a
 * chosen printer. The fields are set without the work that normally goes with them, so tests put
 * many of them back before the control closes. The last test compares the built-in menu with the
 * lists of ids that the menu state handles.
 */
#include <functional>
#include <set>
#include <vector>

#include "foundation/commands.h"
#include "foundation/menu_state.h"
#include "tests/foundation/control_unit.h"

namespace {

// State set straight in the record, for the rules that read what other parts
// of the control keep.
class MenuStateUnit : public UnitControlTest {
protected:
    void TearDown() override {
        if (window && IsWindow(window)) {
            InstanceRecord* rec = Record(window);
            // The control must not close as if a style were still being edited, so the field is
            // reset however far the test got.
            rec->editStyle = -1;
            CloseVyr(window, 1);
        }
        // The spell library handle is global and outlives the control, so it is put back here even
        // when a test stops at a failed assertion.
        gSpellLibrary = savedSpell_;
        UnitControlTest::TearDown();
    }
    // Returns the record of a new control, or null when creation failed. A record obtained earlier
    // must not be used after a second call, which closes the window it came from.
    InstanceRecord* Make(const std::function<void(CreateParams&)>& adjust = {}) {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        CreateParams p = ChildParams();
        if (adjust) adjust(p);
        window = Create(p);
        return window ? Record(window) : nullptr;
    }
    // A second line, so that blocks and cells can span lines.
    static void AddLine(InstanceRecord* rec) { ASSERT_TRUE(InsertDeleteLines(rec, 0, 1, INSDEL_AFTER)); }

    HWND window = nullptr;
    HMODULE savedSpell_ = gSpellLibrary;
};

bool Enabled(InstanceRecord* rec, int id) { return MenuEnableState(rec, id) == MF_ENABLED; }
bool Checked(InstanceRecord* rec, int id) { return MenuCheckState(rec, id) == MF_CHECKED; }

struct Expect {
    int id;
    bool enabled;
};

void ExpectAll(InstanceRecord* rec, const std::vector<Expect>& expected) {
    // The command id is printed on failure, because the loop gives every row the same source line.
    for (const auto& e : expected) EXPECT_EQ(Enabled(rec, e.id), e.enabled) << e.id;
}

TEST_F(MenuStateUnit, StyleBeingEdited) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // An editStyle of 0 or more is the index of the style being edited, and -1 means none.
    // Commands that act on the document, such as saving or a page break, are then greyed, and
    // those that describe the style stay on.
    rec->editStyle = 0;  // "Normal", a paragraph style
    ExpectAll(rec, {{CMD_SAVE, false},
                    {CMD_EDIT_STYLE, true},
                    {CMD_CENTER, true},
                    {CMD_BOXED, false},
                    {CMD_CHAR_STYLE, false},
                    {CMD_PARA_STYLE, false},
                    {CMD_BOLD, true},
                    {CMD_PAGE_BREAK, false}});
    EXPECT_TRUE(Checked(rec, CMD_EDIT_STYLE));
    rec->editStyle = 1;  // "Default Paragraph Font", a character style
    // A character style has no paragraph attributes, so centering and tabs are greyed while bold
    // stays available.
    ExpectAll(rec, {{CMD_CENTER, false}, {CMD_SET_TAB, false}, {CMD_BOLD, true}});

    // The checks must follow the style entry and not the text at the cursor: italic shows while
    // the style is edited and disappears once editStyle is -1 again.
    rec->styleTable[1].styleBits = CSTYLE_ITALIC;
    rec->styleTable[1].charSpacing = 40;
    EXPECT_TRUE(Checked(rec, CMD_ITALIC)) << "the edited style's bits";
    EXPECT_FALSE(Checked(rec, CMD_BOLD));
    EXPECT_TRUE(Checked(rec, CMD_CHAR_SPACING));
    rec->editStyle = -1;
    EXPECT_FALSE(Checked(rec, CMD_ITALIC));
}

TEST_F(MenuStateUnit, BlocksUndoAndRedo) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    ExpectAll(rec, {{CMD_COPY, false}, {CMD_CUT, false}, {CMD_UNDO, false}, {CMD_REDO, false}});
    rec->hilightType = SEL_LINE_BLOCK;
    // Setting the type alone is enough for these commands; no block limits are filled in.
    ExpectAll(rec, {{CMD_COPY, true}, {CMD_CUT, true}, {CMD_COPY_LINE_BLOCK, true}, {CMD_MOVE_LINE_BLOCK, true}});
    rec->hilightType = SEL_CHAR_BLOCK;
    ExpectAll(rec, {{CMD_COPY, true}, {CMD_COPY_LINE_BLOCK, false}});
    rec->readOnly = 1;
    ExpectAll(rec, {{CMD_COPY, true}, {CMD_CUT, false}});
    rec->readOnly = 0;
    rec->hilightType = SEL_NONE;
    rec->undoCount = 1;
    // Redo needs redoLimit to be above undoCount. With 1 and 1 there is nothing to redo, and with
    // 2 and 1 there is one step.
    rec->redoLimit = 1;
    ExpectAll(rec, {{CMD_UNDO, true}, {CMD_REDO, false}});
    rec->redoLimit = 2;
    EXPECT_TRUE(Enabled(rec, CMD_REDO));
    // The counts were invented and no undo entries stand behind them, so they go back to zero
    // before the control closes.
    rec->undoCount = rec->redoLimit = 0;
}

TEST_F(MenuStateUnit, CursorInFootnoteText) {
    InstanceRecord* rec = Make([](CreateParams& p) { p.printView = 1; });
    ASSERT_NE(rec, nullptr);
    rec->cursorInFootnote = 1;
    // The line block makes CMD_COPY available, which shows that the footnote rule greys the
    // structural commands and leaves copying and formatting alone.
    rec->hilightType = SEL_LINE_BLOCK;
    ExpectAll(rec, {{CMD_PAGE_BREAK, false},
                    {CMD_INSERT_TABLE, false},
                    {CMD_INSERT_FOOTNOTE, false},
                    {CMD_EMBED_PICTURE, false},
                    {CMD_SECTION_BREAK, false},
                    {CMD_PAGE_NUMBER, false},
                    {CMD_DELETE_LINE, false},
                    {CMD_COPY, true},
                    {CMD_BOLD, true},
                    {CMD_CENTER, true}});
    rec->cursorInFootnote = 0;
    ExpectAll(rec, {{CMD_PAGE_BREAK, true}, {CMD_INSERT_TABLE, true}, {CMD_INSERT_FOOTNOTE, true}});
    rec->hilightType = SEL_NONE;
}

TEST_F(MenuStateUnit, HeaderAndFooterBlocks) {
    InstanceRecord* rec = Make([](CreateParams& p) { p.printView = 1; });
    ASSERT_NE(rec, nullptr);
    ExpectAll(rec, {{CMD_SECTION_BREAK, true}, {CMD_CREATE_FIRST_HEADER, false}, {CMD_DELETE_FIRST_HEADER, false}});
    rec->hdrFtrBlocks = 1;
    ExpectAll(rec, {{CMD_SECTION_BREAK, false},
                    {CMD_CREATE_FIRST_HEADER, true},
                    {CMD_CREATE_FIRST_FOOTER, true},
                    {CMD_DELETE_FIRST_HEADER, false},
                    {CMD_DELETE_FIRST_FOOTER, false}});
    EXPECT_TRUE(Checked(rec, CMD_EDIT_HDRFTR));
    // A value of -1 means that there is no first-page header, and 0 is a real line number.
    // Creating is therefore greyed and deleting enabled for the header, while the footer, still
    // without a line, can be created.
    rec->sectionLinksTable[0].fpHdrFirstLine = 0;
    ExpectAll(rec,
              {{CMD_CREATE_FIRST_HEADER, false}, {CMD_DELETE_FIRST_HEADER, true}, {CMD_CREATE_FIRST_FOOTER, true}});
    rec->sectionLinksTable[0].fpHdrFirstLine = -1;
    rec->hdrFtrBlocks = 0;

    ExpectAll(rec, {{CMD_COLUMN_BREAK, false}});
    // A column break makes sense only in a section with more than one column, so 1 greys it and 2
    // enables it.
    rec->sectionTable[0].columns = 2;
    EXPECT_TRUE(Enabled(rec, CMD_COLUMN_BREAK));
    rec->sectionTable[0].columns = 1;
}

// A table selection is a character block with an end in a cell, wherever the cursor is.
TEST_F(MenuStateUnit, TableCommandsFollowCellsAndBlocks) {
    InstanceRecord* rec = Make([](CreateParams& p) { p.printView = 1; });
    ASSERT_NE(rec, nullptr);
    AddLine(rec);
    ExpectAll(rec, {{CMD_INSERT_ROW, false}, {CMD_SPLIT_CELL, false}, {CMD_INSERT_TABLE, true}});
    LineAt(rec, 0)->cell = 1;
    ExpectAll(rec,
              {{CMD_INSERT_ROW, true}, {CMD_MERGE_CELLS, true}, {CMD_SPLIT_CELL, true}, {CMD_SELECT_COLUMN, true}});
    // With the cursor in a cell, a line block does not disturb the row commands, but splitting a
    // cell is refused while something is selected.
    rec->hilightType = SEL_LINE_BLOCK;
    ExpectAll(rec, {{CMD_INSERT_ROW, true}, {CMD_SPLIT_CELL, false}});
    LineAt(rec, 0)->cell = 0;
    LineAt(rec, 1)->cell = 2;
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 0;
    rec->hilightEndLine = 1;
    ExpectAll(rec, {{CMD_INSERT_ROW, true}, {CMD_CELL_BORDER, true}, {CMD_SPLIT_CELL, false}});
    rec->hilightType = SEL_LINE_BLOCK;
    EXPECT_FALSE(Enabled(rec, CMD_INSERT_ROW)) << "a line block is no table selection";
    rec->hilightType = SEL_NONE;
    LineAt(rec, 1)->cell = 0;

    LineAt(rec, 0)->paraFrame = 1;
    EXPECT_FALSE(Enabled(rec, CMD_INSERT_TABLE)) << "no table inside a paragraph frame";
    LineAt(rec, 0)->paraFrame = 0;
}

TEST_F(MenuStateUnit, FramesAndDrawingObjectsInPageMode) {
    InstanceRecord* rec = Make([](CreateParams& p) {
        p.printView = 1;
        p.pageMode = 1;
    });
    ASSERT_NE(rec, nullptr);
    ExpectAll(rec, {{CMD_FRAME_BASE, false}, {CMD_DRAWING_OBJECT_ATTRIB, false}});
    // Entry 1 of the frame table is used below, so the table has to reach that far.
    ASSERT_GE(rec->maxParaFrames, 1);
    LineAt(rec, 0)->paraFrame = 1;
    // A frame without drawing flags can have its base changed but has no drawing attributes. The
    // flag set next turns the same entry into a drawing object.
    rec->paraFrameTable[1].flags = 0;
    ExpectAll(rec, {{CMD_FRAME_BASE, true}, {CMD_DRAWING_OBJECT_ATTRIB, false}});
    rec->paraFrameTable[1].flags = 0x100;  // a line
    EXPECT_TRUE(Enabled(rec, CMD_DRAWING_OBJECT_ATTRIB));
    rec->paraFrameTable[1].flags = 0;
    LineAt(rec, 0)->paraFrame = 0;
}

TEST_F(MenuStateUnit, PrinterSpellCheckerAndPreview) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    ExpectAll(rec, {{CMD_PRINT, false}, {CMD_PRINTER_SETUP, false}, {CMD_SPELL_CHECK, false}});
    rec->printerSelected = 1;
    // The rule asks just whether a library handle is present, so the handle of the running program
    // will do. It is not released, because GetModuleHandleA adds no reference.
    gSpellLibrary = GetModuleHandleA(nullptr);
    ExpectAll(rec, {{CMD_PRINT, true}, {CMD_PRINTER_SETUP, true}, {CMD_SPELL_CHECK, true}});
    rec->printerSelected = 0;

    rec->printPreview = 1;
    // Walks the whole id range, including ids that are no command, because preview must grey
    // everything except the command that leaves it.
    for (int id = 600; id <= 761; ++id) EXPECT_EQ(Enabled(rec, id), id == CMD_PRINT_PREVIEW) << id;
    EXPECT_TRUE(Checked(rec, CMD_PRINT_PREVIEW));
    rec->printPreview = 0;
}

TEST_F(MenuStateUnit, ChecksReadTheFormatsAtTheCursor) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // These references point into the control's own tables, at the entries used by the text at the
    // cursor, so each assignment changes what the checks read.
    FontEntry& format = rec->fontTable[0];
    ParaFormat& para = rec->paraTable[0];
    format.style |= CSTYLE_BOLD | CSTYLE_HYPERLINK;
    format.charSpacing = 20;
    // One field id checks one command: the page count is checked and the page number is not.
    format.fieldId = FIELD_NUMPAGES;
    para.flags |= PFLAG_CENTER | PFLAG_BOX_TOP;
    para.leftIndent = 720;
    para.spaceAfter = 120;
    para.pflags = 0x20;
    para.bkColor = RGB(1, 2, 3);
    para.styleId = 1;
    struct Case {
        int id;
        bool checked;
    } cases[] = {{CMD_BOLD, true},         {CMD_HYPERLINK, true},      {CMD_ITALIC, false},
                 {CMD_CHAR_SPACING, true}, {CMD_PAGE_COUNT, true},     {CMD_PAGE_NUMBER, false},
                 {CMD_CENTER, true},       {CMD_RIGHT_JUSTIFY, false}, {CMD_PARA_BORDER, true},
                 {CMD_INDENT_LEFT, true},  {CMD_INDENT_RIGHT, false},  {CMD_HANGING_INDENT, false},
                 {CMD_PARA_SPACING, true}, {CMD_WIDOW_ORPHAN, true},   {CMD_PARA_BK_COLOR, true},
                 {CMD_PARA_STYLE, true},   {CMD_BULLET, false},        {CMD_CHAR_STYLE, false}};
    for (const auto& c : cases) EXPECT_EQ(Checked(rec, c.id), c.checked) << c.id;

    para.flags |= PFLAG_BULLET;
    EXPECT_TRUE(Checked(rec, CMD_BULLET)) << "bullet entry 0 is a bullet";
    EXPECT_FALSE(Checked(rec, CMD_NUMBERING));
    // Bullets and numbering share PFLAG_BULLET, and the bullet entry tells them apart, so clearing
    // isBullet moves the check from one command to the other.
    rec->bulletTable[0].isBullet = 0;
    EXPECT_FALSE(Checked(rec, CMD_BULLET));
    EXPECT_TRUE(Checked(rec, CMD_NUMBERING));
    rec->bulletTable[0].isBullet = 1;

    // While style attributes are recorded the paragraph checks read the style.
    rec->editStyle = 0;
    // Both fields matter: editStyle picks the style and editingStyle redirects the paragraph
    // checks to it. The paragraph is still centered with a left indent, but style 0 says
    // right-justified, so just that check shows.
    rec->editingStyle = 1;
    rec->styleTable[0].paraFlags = PFLAG_RIGHT;
    EXPECT_FALSE(Checked(rec, CMD_CENTER));
    EXPECT_TRUE(Checked(rec, CMD_RIGHT_JUSTIFY));
    EXPECT_FALSE(Checked(rec, CMD_INDENT_LEFT));
    rec->editingStyle = 0;
    rec->editStyle = -1;

    rec->bkPictId = 2;
    rec->zoomPercent = 150;
    EXPECT_TRUE(Checked(rec, CMD_BACKGROUND_PICTURE));
    EXPECT_TRUE(Checked(rec, CMD_ZOOM));
    rec->bkPictId = 0;
    rec->zoomPercent = 100;
}

TEST_F(MenuStateUnit, CharactersAtTheCursor) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // Codes 14, 23 and 6 are the control's own characters for the no-break space, no-break dash
    // and optional hyphen. Column 4 lies past the text and must check none of them.
    const char text[] = {'a', 14, 23, 6, 0};
    ASSERT_TRUE(WriteLineText(rec, text, 0, 0));
    struct Case {
        int col;
        int checkedId;
    } cases[] = {{0, 0}, {1, CMD_NB_SPACE}, {2, CMD_NB_DASH}, {3, CMD_OPTIONAL_HYPHEN}, {4, 0}};
    for (const auto& c : cases) {
        rec->curCol = c.col;
        for (int id : {CMD_NB_SPACE, CMD_NB_DASH, CMD_OPTIONAL_HYPHEN})
            EXPECT_EQ(Checked(rec, id), id == c.checkedId) << c.col << " " << id;
    }
    rec->curCol = 0;
}

// Clearing tabs needs a stop in the tab set of the cursor's paragraph.
TEST_F(MenuStateUnit, TabCommandsNeedStops) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    EXPECT_FALSE(Enabled(rec, CMD_CLEAR_TAB));
    ASSERT_NE(rec->tabTable, nullptr);
    rec->tabTable[1].count = 1;
    int savedCount = rec->tabCount;
    // Entry 1 counts as existing only when tabCount is at least 2, so the count is raised for the
    // test and put back afterwards along with the paragraph's tab id.
    if (rec->tabCount < 2) rec->tabCount = 2;
    rec->paraTable[0].tabId = 1;
    EXPECT_TRUE(Enabled(rec, CMD_CLEAR_TAB));
    EXPECT_TRUE(Enabled(rec, CMD_CLEAR_ALL_TABS));
    rec->paraTable[0].tabId = 0;
    rec->tabTable[1].count = 0;
    rec->tabCount = savedCount;
}

TEST_F(MenuStateUnit, ProtectionAtTheCursor) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    rec->protectionLock = 0;
    EXPECT_TRUE(Enabled(rec, CMD_PROTECT));
    // Changing protection is possible only while the lock is off, so locking greys the command.
    rec->protectionLock = 1;
    EXPECT_FALSE(Enabled(rec, CMD_PROTECT));
    rec->flags2 |= FLAG2_PROTECTION_ON;
    EXPECT_TRUE(Enabled(rec, CMD_BOLD)) << "text may be inserted everywhere until protected text exists";
}

// Gathers command ids from a menu and its submenus by recursion. Separators have id 0 and
// GetMenuItemID answers UINT(-1) for an item without an id, so both are left out. Putting ids into
// a set means that a command listed twice in the menu counts once.
void CollectIds(HMENU menu, std::set<int>& ids) {
    for (int i = 0, n = GetMenuItemCount(menu); i < n; ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            CollectIds(sub, ids);
        else if (UINT id = GetMenuItemID(menu, i); id && id != UINT(-1))
            ids.insert(int(id));
    }
}

// The built-in menu holds exactly the items the menu state sets, and Help.
TEST(MenuItems, BuiltInMenuHoldsTheItemsOfTheMenuState) {
    ASSERT_NE(gMenu, nullptr);
    std::set<int> inMenu;
    CollectIds(gMenu, inMenu);
    std::set<int> set(kMenuEnableItems, kMenuEnableItems + kMenuEnableItemCount);
    // A change in the number of distinct ids fails here first, so adding a command to the list
    // means updating this figure too.
    EXPECT_EQ(set.size(), 123u);
    // Help is always enabled and is not in the enable list, so it is added before the two sets are
    // compared. The comparison works both ways: an extra menu item fails just as a lacking one
    // does.
    set.insert(CMD_HELP);
    EXPECT_EQ(inMenu, set);
    for (int i = 0; i < kMenuCheckItemCount; ++i) EXPECT_EQ(inMenu.count(kMenuCheckItems[i]), 1u) << kMenuCheckItems[i];
}

}  // namespace
