/*
 * Checks the command table from inside: which identifiers have a row, which gates each row
 * carries, and whether a WM_COMMAND sent to a control arrives at the right routine. The fixture's
 * Make creates the control and Command sends to its window, so dispatch runs through the window
 * procedure. Arrival is seen in the call log by routine name, through a counting handler swapped
 * into a row, in the fields of the record, or through a recorder put in place of the help entry
 * point. The counter, the help list and the table rows outlive a single control, so swaps are
 * undone when their scope ends and the log is cleared before each step that reads it.
 */
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/call_log.h"
#include "foundation/command_table.h"
#include "foundation/menu_state.h"
#include "foundation/notifications.h"
#include "foundation/window_proc.h"
#include "print/print.h"
#include "tests/foundation/control_unit.h"

namespace {

// A handler put into a row for one case, counting the calls it gets.
int gFakeCalls = 0;
int CountingHandler(CommandContext&) { return ++gFakeCalls; }

// Holds a different handler in one command's row for the length of a scope. ReplaceCommandHandler
// takes no window, so the row is not tied to one control; the destructor puts the old handler back
// even when a failed ASSERT leaves the case early.
class SwappedHandler {
public:
    // The exchange happens in the initializer list, where the returned old handler goes straight
    // into previous_. The counter restarts at zero here, so two of these alive at once would share
    // one count and the second would wipe the first one's calls.
    SwappedHandler(int id, CommandHandler fake) : id_(id), previous_(ReplaceCommandHandler(id, fake)) {
        gFakeCalls = 0;
    }
    ~SwappedHandler() { ReplaceCommandHandler(id_, previous_); }
    // A copy would put the old handler back a second time, possibly over a swap made in between.
    SwappedHandler(const SwappedHandler&) = delete;
    SwappedHandler& operator=(const SwappedHandler&) = delete;

private:
    int id_;
    CommandHandler previous_;
};

// One call to the help entry point. The file name is held as a string of its own, so it can still
// be compared after the caller's buffer is gone.
struct HelpCall {
    std::string file;
    UINT command;
    ULONG_PTR data;
};
std::vector<HelpCall> gHelpCalls;
// Has the parameters of WinHelp, so it fits into gWinHelp. TRUE reports success without a help
// window being opened. A null file name is stored as an empty string, because a std::string cannot
// be built from a null pointer.
BOOL WINAPI RecordingHelp(HWND, LPCSTR file, UINT command, ULONG_PTR data) {
    gHelpCalls.push_back({file ? file : "", command, data});
    return TRUE;
}

// Keeps at most one control alive at a time and keeps help calls away from the real help program
// while a case runs.
class CommandTableUnit : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        savedHelp_ = gWinHelp;
        gWinHelp = RecordingHelp;
        gHelpCalls.clear();
        ClearCallLog();
    }
    // The control is closed while RecordingHelp is still in place and before the base fixture goes
    // away. IsWindow covers a case that ended with its window already destroyed.
    void TearDown() override {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        gWinHelp = savedHelp_;
        UnitControlTest::TearDown();
    }
    // Closes the control of an earlier call first, so a loop can ask for a new one in each round;
    // a record pointer from an earlier round must not be used after that. A wordWrap of 0 gives
    // the text mode that the COMMAND_TEXT_MODE rows need. Returns null when creation fails, which
    // callers assert on.
    InstanceRecord* Make(int wordWrap = 1) {
        if (window && IsWindow(window)) CloseVyr(window, 1);
        window = Create(ChildParams(wordWrap));
        return window ? Record(window) : nullptr;
    }
    // SendMessageA returns only after the window procedure is done, so effects can be checked on
    // the next line. An lParam of 0 is what a menu sends; a control window would pass its own
    // handle there.
    LRESULT Command(int id, LPARAM lParam = 0) { return SendMessageA(window, WM_COMMAND, WPARAM(id), lParam); }

    HWND window = nullptr;

private:
    WinHelpProc savedHelp_ = nullptr;
};

// The identifiers of the rows that a read-only control refuses.
const std::set<int> kEditable = {
    606, 615, 616, 617, 618, 619, 623, 624, 626, 627, 628, 630, 631, 632, 636, 638, 639, 640, 641, 647, 648, 649, 650,
    651, 652, 653, 654, 655, 656, 657, 658, 659, 660, 661, 662, 663, 666, 667, 670, 672, 675, 685, 687, 688, 689, 690,
    691, 693, 694, 695, 696, 697, 698, 700, 701, 702, 703, 704, 711, 718, 719, 720, 721, 723, 724, 725, 726, 727, 728,
    729, 730, 731, 732, 734, 735, 736, 738, 740, 742, 743, 745, 746, 747, 748, 749, 750, 751, 752, 753, 759, 760, 761};
// All four are in kEditable too, so a read-only control refuses them even in text mode. 617 is
// editable but missing here, so it runs with word wrap on as well.
const std::set<int> kTextMode = {615, 616, 618, 619};
// Gaps inside the identifier range. 600 to 761 makes 162 identifiers; less these 17, that leaves
// the 145 rows the first test counts.
const std::set<int> kWithoutHandler = {607, 664, 665, 668, 669, 678, 679, 683, 684,
                                       705, 706, 707, 708, 709, 712, 713, 714};

// Compares the table with the hand-kept sets above in both directions: each row for its gates, and
// each identifier in the range for having a row or not. A new command therefore needs its place in
// the sets and a new row count here.
TEST(CommandTable, RowsCoverTheIdentifiersWithTheirGates) {
    ASSERT_EQ(CommandRowCount(), 145);
    std::set<int> ids;
    for (int i = 0; i < CommandRowCount(); ++i) {
        const CommandRow* row = CommandRowAt(i);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->name);
        EXPECT_TRUE(ids.insert(row->id).second) << "one row per identifier";
        // The lookup must return the very same address, which shows that walking by index and
        // searching by identifier see one table.
        EXPECT_EQ(FindCommand(row->id), row);
        EXPECT_NE(row->handler, nullptr);
        EXPECT_EQ((row->gates & COMMAND_EDITABLE) != 0, kEditable.count(row->id) == 1);
        EXPECT_EQ((row->gates & COMMAND_TEXT_MODE) != 0, kTextMode.count(row->id) == 1);
        // Exit and the print preview are the two rows that carry COMMAND_RETURNS.
        EXPECT_EQ((row->gates & COMMAND_RETURNS) != 0, row->id == CMD_EXIT || row->id == CMD_PRINT_PREVIEW);
    }
    for (int id = CMD_FIRST; id <= CMD_LAST; ++id)
        EXPECT_EQ(FindCommand(id) != nullptr, kWithoutHandler.count(id) == 0) << id;
    // One step outside the identifiers on either side, and one step outside the indexes (-1, and
    // 145 with the last row at 144), must give null and not a neighbouring row.
    EXPECT_EQ(FindCommand(599), nullptr);
    EXPECT_EQ(FindCommand(762), nullptr);
    EXPECT_EQ(CommandRowAt(-1), nullptr);
    EXPECT_EQ(CommandRowAt(145), nullptr);
}

// Every row reaches the routine that does its work; those of other parts of
// the control note their calls.  The section and header/footer commands (673,
// 676, 677, 754-757) are shown by their effects with the sections' tests.
TEST_F(CommandTableUnit, EveryCommandReachesItsHandler) {
    // Some identifiers share a routine, such as 608 and 614 with InsertTabChar. The log then
    // proves that the routine was reached, not which arguments it was given.
    struct Case {
        int id;
        const char* routine;
    } cases[] = {
        {600, "PageUp"},
        {601, "PageDown"},
        {602, "CursorUp"},
        {603, "CursorDown"},
        {604, "CursorLeft"},
        {605, "CursorRight"},
        {606, "DeleteCurChar"},
        {608, "InsertTabChar"},
        {609, "CursorPrevTab"},
        {610, "CursorLineHome"},
        {611, "CursorLineEnd"},
        {612, "CursorDocHome"},
        {613, "CursorDocEnd"},
        {614, "InsertTabChar"},
        {615, "InsertLineAfter"},
        {616, "InsertLineBefore"},
        {617, "DeleteCurLine"},
        {618, "VyrSplitLine"},
        {619, "VyrJoinLine"},
        {620, "CursorNextWord"},
        {621, "CursorPrevWord"},
        {622, "ToggleLineBlock"},
        {623, "CopyHighlightedBlock"},
        {624, "MoveHighlightedBlock"},
        {626, "OpenNewFile"},
        {627, "RunOpenFileDialog"},
        {628, "CopyToClipboard"},
        {629, "CopyToClipboard"},
        {630, "CopyFromClipboard"},
        {631, "RunPasteSpecialDialog"},
        {632, "VyrInsertPictureFile"},
        {633, "RunFindDialog"},
        {634, "SearchForward"},
        {635, "SearchBackward"},
        {636, "RunReplaceDialog"},
        {638, "Undo"},
        {639, "ToggleInsertMode"},
        {641, "RunSaveAsDialog"},
        {643, "VyrPrint"},
        {644, "RunPageSetupDialog"},
        {645, "VyrPrintOptions"},
        {646, "RunJumpDialog"},
        {647, "SetVyrCharStyle"},
        {648, "SetVyrCharStyle"},
        {649, "SetVyrCharStyle"},
        {650, "SetVyrCharStyle"},
        {651, "SetVyrCharStyle"},
        {652, "SetVyrCharStyle"},
        {653, "SetVyrCharStyle"},
        {654, "RunColorDialog"},
        {655, "RunFontDialog"},
        {656, "ParaNormal"},
        {657, "SetVyrParaFmt"},
        {658, "SetVyrParaFmt"},
        {659, "ParaLeftIndent"},
        {660, "ParaRightIndent"},
        {661, "SetVyrParaFmt"},
        {662, "ParaHangingIndent"},
        {663, "SetVyrParaFmt"},
        {666, "RunClearTabDialog"},
        {667, "ClearAllTabs"},
        {670, "VyrPageBreak"},
        {671, "Repaginate"},
        {672, "VyrSectBreak"},
        {674, "TogglePageMode"},
        {675, "VyrColBreak"},
        {680, "ToggleRuler"},
        {681, "ToggleToolBar"},
        {682, "ToggleStatusRibbon"},
        {685, "RunEditPictureDialog"},
        {686, "ToggleHiddenText"},
        {687, "SetVyrCharStyle"},
        {688, "SetVyrCharStyle"},
        {689, "SetVyrCharStyle"},
        {691, "RunParaBoxDialog"},
        {692, "ToggleParaMarker"},
        {693, "InsertOleObjectByIndex"},
        {694, "VyrCreateTable"},
        {695, "VyrInsertTableRow"},
        {696, "VyrSplitCell"},
        {697, "MergeSelectedCells"},
        {698, "VyrDeleteCells"},
        {699, "ToggleTableGrid"},
        {700, "VyrRowPosition"},
        {701, "VyrCellBorder"},
        {702, "VyrCellShading"},
        {703, "VyrRowHeight"},
        {704, "VyrInsertTableCol"},
        {711, "RunColorDialog"},
        {715, "CursorLineStartOrUp"},
        {716, "CursorNextLineStart"},
        {718, "VyrInsertParaFrame"},
        {719, "InsertPageNumField"},
        {720, "RunParaSpaceDialog"},
        {721, "VyrInsertFootnote"},
        {722, "ToggleFootnoteEdit"},
        {723, "SetVyrParaFmt"},
        {724, "SetVyrParaFmt"},
        {725, "SetVyrCharStyle"},
        {726, "VyrInsertDrawObject"},
        {727, "ActivateOleObject"},
        {729, "VyrSetBullet"},
        {730, "VyrEditStyle"},
        {731, "VyrSelectCharStyle"},
        {732, "VyrSelectParaStyle"},
        {733, "VyrSetZoom"},
        {734, "SetTab"},
        {735, "VyrSetFrameYBase"},
        {736, "VyrSetObjectAttrib"},
        {737, "VyrSetBkPictId"},
        {738, "VyrInsertPictureFile"},
        {739, "ToggleFittedView"},
        {740, "InsertTypedChar"},
        {741, "CheckSpelling"},
        {742, "SetVyrCharStyle"},
        {743, "VyrSetPflags"},
        {744, "TogglePageBorder"},
        {745, "DeletePrevWord"},
        {746, "InsertTypedChar"},
        {747, "Undo"},
        {748, "VyrSetBulletEx"},
        {749, "VyrSetParaBkColor"},
        {750, "VyrCellVertAlign"},
        {751, "VyrSelectCol"},
        {752, "InsertPageNumField"},
        {753, "RunBookmarkDialog"},
        {758, "ToggleFieldNames"},
        {759, "InsertTypedChar"},
        {760, "VyrSetCharSpace"},
    };
    InstanceRecord* rec = Make(0);  // text mode: every gate open
    ASSERT_NE(rec, nullptr);
    BoxRecorder dialogs(IDCANCEL);  // the formatting handlers open their dialogs: each is cancelled
    // One control takes the commands in this order, so each runs on the text and settings left by
    // those before it. Clearing the log each time keeps the InsertTabChar of 608 from passing as
    // the one of 614.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClearCallLog();
        Command(c.id);
        EXPECT_GE(CallCount(c.routine), 1) << c.routine;
    }
}

// The preview takes the window over, in a control of its own (text mode, no
// printer, its bar up).  Ended under the bar, the picture-file commands still
// open their dialogs, and the control still closes (the fixture's TearDown).
TEST_F(CommandTableUnit, PreviewCommandReachesItsHandler) {
    InstanceRecord* rec = Make(0);
    ASSERT_NE(rec, nullptr);
    // Has to be in place before the picture commands further down, whose dialogs would otherwise
    // wait for a user.
    BoxRecorder dialogs(IDCANCEL);
    ClearCallLog();
    Command(CMD_PRINT_PREVIEW);
    EXPECT_GE(CallCount("VyrPrintPreviewMode"), 1);
    ASSERT_EQ(rec->printPreview, 1);
    EXPECT_NE(rec->hPreviewBar, nullptr);
    if (rec->printPreview) EndPreview(rec);
    // Sent after EndPreview, because a control in preview keeps ordinary commands from their
    // handlers, as PreviewLetsOnlyItsCommandsThrough shows.
    struct Case {
        int id;
        const char* routine;
    } cases[] = {{737, "VyrSetBkPictId"}, {738, "VyrInsertPictureFile"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        ClearCallLog();
        Command(c.id);
        EXPECT_GE(CallCount(c.routine), 1) << c.routine;
    }
}

// These commands work on the record itself, so the results are read from its fields and not from
// the call log.
TEST_F(CommandTableUnit, ToggleAndSelectionCommandsOfTheRecord) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    struct Case {
        int id;
        // A pointer to member lets one loop read a different field of the same record for each
        // command.
        int InstanceRecord::*field;
    } cases[] = {{CMD_PROTECTION_LOCK, &InstanceRecord::protectionLock},
                 {CMD_HYPERLINK_CURSOR, &InstanceRecord::hyperlinkCursor},
                 {CMD_SNAP_TO_GRID, &InstanceRecord::snapToGrid},
                 {CMD_INLINE_IME, &InstanceRecord::imeEnabled}};
    for (const auto& c : cases) {
        // A field at 0 has to become exactly 1, and one with any other value has to become 0.
        int before = rec->*c.field;
        Command(c.id);
        EXPECT_EQ(rec->*c.field, !before) << c.id;
    }
    // Set by hand, as if an input method were in the middle of a character.
    rec->imeComposing = 1;
    Command(CMD_INLINE_IME);
    EXPECT_EQ(rec->imeComposing, 0) << "a composition under way is cancelled first";

    rec->refreshEnabled = 0;  // lines without paragraph marks: a repaint would re-wrap them into one
    ASSERT_TRUE(WriteLineText(rec, "first", 0, 0));
    ASSERT_TRUE(InsertDeleteLines(rec, 0, 1, INSDEL_AFTER));
    ASSERT_TRUE(WriteLineText(rec, "second line", 1, 0));
    Command(CMD_SELECT_ALL);
    EXPECT_EQ(rec->hilightType, SEL_CHAR_BLOCK);
    EXPECT_EQ(rec->hilightBegLine, 0);
    EXPECT_EQ(rec->hilightBegCol, 0);
    EXPECT_EQ(rec->hilightEndLine, 1);
    // The end column lies one past the last character: "second line" has 11 characters, in columns
    // 0 to 10.
    EXPECT_EQ(rec->hilightEndCol, 11);
    // Copy depends on a highlighted block, which the command has just made.
    EXPECT_EQ(MenuEnableState(rec, CMD_COPY), MF_ENABLED);

    // The background picture command removes one that is there, else asks for one.
    rec->bkPictId = 3;
    ClearCallLog();
    // No BoxRecorder is needed here, since with a picture to remove the command does not ask for
    // one.
    Command(CMD_BACKGROUND_PICTURE);
    EXPECT_EQ(CallCount("VyrSetBkPictId"), 1);
}

TEST_F(CommandTableUnit, HelpOpensTheHelpFile) {
    ASSERT_NE(Make(), nullptr);
    Command(CMD_HELP);
    ASSERT_EQ(gHelpCalls.size(), 1u);
    EXPECT_EQ(gHelpCalls[0].file, "vyr_hlp.hlp");
    EXPECT_EQ(gHelpCalls[0].command, UINT(HELP_CONTENTS));
}

// F1 on a highlighted menu item: the item's help instead of its command.
TEST_F(CommandTableUnit, HelpOnAMenuItemInsteadOfRunningIt) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    SwappedHandler fake(CMD_SAVE, CountingHandler);
    // SetKeyboardState fills the key table of this thread, where 0x80 marks a key as down. F1 is
    // held just for the one message and released straight after, so that later messages do not see
    // it.
    BYTE keys[256] = {};
    keys[VK_F1] = 0x80;
    SetKeyboardState(keys);
    // The system sends this while an open menu waits for input. Sending it by hand spares the test
    // a real menu.
    SendMessageA(window, WM_ENTERIDLE, MSGF_MENU, 0);
    memset(keys, 0, sizeof keys);
    SetKeyboardState(keys);
    EXPECT_EQ(rec->helpContextPending, 1);
    MSG posted;
    // The control has posted Return to itself. Taking the message out of the queue keeps it from
    // being delivered later as a real key.
    ASSERT_TRUE(PeekMessageA(&posted, window, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(posted.wParam, WPARAM(VK_RETURN)) << "Enter chooses the highlighted item";

    // Takes the place of the WM_COMMAND that the chosen item would send. With helpContextPending
    // set, it becomes a help call with the command's identifier as context, and the flag is
    // cleared, so the second send reaches the handler.
    Command(CMD_SAVE);
    EXPECT_EQ(gFakeCalls, 0);
    ASSERT_EQ(gHelpCalls.size(), 1u);
    EXPECT_EQ(gHelpCalls[0].command, UINT(HELP_CONTEXT));
    EXPECT_EQ(gHelpCalls[0].data, ULONG_PTR(CMD_SAVE));
    EXPECT_EQ(rec->helpContextPending, 0);
    Command(CMD_SAVE);
    EXPECT_EQ(gFakeCalls, 1) << "once only";

    SendMessageA(window, WM_ENTERIDLE, MSGF_MENU, 0);
    EXPECT_EQ(rec->helpContextPending, 0) << "without F1 held";
}

// Each case gives a state of the control and whether the command gets past its gates. Inserting a
// line needs both gates open: it runs when editable with wrap off, and is refused if either
// condition fails. Copy, search, print and the view commands run in a read-only control.
TEST_F(CommandTableUnit, EditableAndTextModeGates) {
    struct Case {
        int id;
        int readOnly;
        int wordWrap;
        bool runs;
    } cases[] = {
        {CMD_DELETE_CHAR, 0, 1, true},
        {CMD_DELETE_CHAR, 1, 1, false},
        {CMD_DELETE_PREV_WORD, 0, 1, true},
        {CMD_DELETE_PREV_WORD, 1, 1, false},
        {CMD_INSERT_LINE_AFTER, 0, 0, true},
        {CMD_INSERT_LINE_AFTER, 0, 1, false},
        {CMD_INSERT_LINE_AFTER, 1, 0, false},
        {CMD_JOIN_LINE, 0, 1, false},
        {CMD_COPY, 1, 1, true},
        {CMD_SEARCH, 1, 0, true},
        {CMD_PRINT, 1, 1, true},
        {CMD_REPAGINATE, 1, 1, true},
        {CMD_RULER, 1, 1, true},
        {CMD_LINE_DOWN, 1, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " read-only " << c.readOnly << " wrap " << c.wordWrap);
        InstanceRecord* rec = Make(c.wordWrap);
        ASSERT_NE(rec, nullptr);
        rec->readOnly = c.readOnly;
        // Made inside the loop, so the row has its own handler back before the next case, which
        // may swap the same command again.
        SwappedHandler fake(c.id, CountingHandler);
        // Drops what the creation of the control sent, so the notice counted below belongs to this
        // command.
        host.clear();
        // The result is 0 even when CountingHandler ran and returned 1, because none of these rows
        // carries COMMAND_RETURNS.
        EXPECT_EQ(Command(c.id), 0);
        EXPECT_EQ(gFakeCalls, c.runs ? 1 : 0);
        EXPECT_EQ(host.noticesOf({NOTIFY_AFTER_EVENT}).size(), 1u) << "a refused command still ends normally";
    }
}

TEST_F(CommandTableUnit, ReadOnlyRefusesCtrlBackspace) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    SwappedHandler fake(CMD_DELETE_PREV_WORD, CountingHandler);
    BYTE keys[256] = {};
    // The plain and the left-hand Ctrl key have separate entries in the key table, so both are set
    // to look like a real press.
    keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
    // The same key is sent twice with nothing but readOnly changed between, so the refusal can
    // come from that gate alone.
    rec->readOnly = 1;
    SendMessageA(window, WM_KEYDOWN, VK_BACK, 1);
    EXPECT_EQ(gFakeCalls, 0) << "deleting a word deletes text";
    rec->readOnly = 0;
    SendMessageA(window, WM_KEYDOWN, VK_BACK, 1);
    memset(keys, 0, sizeof keys);
    SetKeyboardState(keys);
    EXPECT_EQ(gFakeCalls, 1);
    EXPECT_EQ(MenuEnableState(rec, CMD_DELETE_PREV_WORD), MF_ENABLED) << "the menu state has no rule for it";
}

TEST_F(CommandTableUnit, DisabledSpeedKeyStopsOnlyTheKey) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    SwappedHandler fake(CMD_DELETE_CHAR, CountingHandler);
    EXPECT_EQ(VyrEnableSpeedKey(window, CMD_DELETE_CHAR, 0), 1);
    // No message loop runs here; the control translates the key by itself when WM_KEYDOWN arrives.
    // The disabled key stops there, while the WM_COMMAND sent below still gets through, so the
    // count goes 0, 1, 2.
    SendMessageA(window, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(gFakeCalls, 0);
    EXPECT_EQ(rec->inAccelerator, 0) << "the translation is over";
    Command(CMD_DELETE_CHAR);
    EXPECT_EQ(gFakeCalls, 1);
    VyrEnableSpeedKey(window, CMD_DELETE_CHAR, 1);
    SendMessageA(window, WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(gFakeCalls, 2);
}

TEST_F(CommandTableUnit, PreviewLetsOnlyItsCommandsThrough) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // Set by hand and not by the preview command, so the gate is tested without a real preview. It
    // goes back to 0 at the end, before the fixture closes the control.
    rec->printPreview = 1;
    for (int id : {CMD_SELECT_ALL, CMD_PAGE_UP, CMD_PAGE_DOWN, CMD_LINE_DOWN}) {
        SCOPED_TRACE(id);
        SwappedHandler fake(id, CountingHandler);
        Command(id);
        EXPECT_EQ(gFakeCalls, id == CMD_PAGE_UP || id == CMD_PAGE_DOWN ? 1 : 0);
    }
    rec->printPreview = 0;
}

// A document's control window with the identifier of a command: only its own
// messages go to the host; the menu and the keys still reach the command.
TEST_F(CommandTableUnit, EmbeddedControlCommandsGoToTheHost) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // A child window passes its identifier in the menu parameter. The button's WM_COMMAND thus
    // carries the same identifier as the menu's Save, and lParam is what tells them apart.
    HWND button = CreateWindowExA(0, "BUTTON", "ok", WS_CHILD | WS_VISIBLE, 0, 0, 40, 20, window,
                                  reinterpret_cast<HMENU>(CMD_SAVE), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(button, nullptr);
    ASSERT_GT(rec->fontCapacity, 2);
    // Entry 2 is borrowed to describe the button as a control embedded in the text. The copy in
    // saved allows the whole entry to be put back at the end.
    FontEntry& entry = rec->fontTable[2];
    FontEntry saved = entry;
    int savedCount = rec->totalFonts;
    entry.inUse = 1;
    entry.style = CSTYLE_PICTURE;
    entry.pictKind = PICT_CONTROL;
    entry.hControl = button;
    entry.charAuxId = 0;
    // Index 2 lies within the count only from 3 upward; a larger count is left alone.
    if (rec->totalFonts < 3) rec->totalFonts = 3;

    SwappedHandler fake(CMD_SAVE, CountingHandler);
    bool enabledDuringNotice = false;
    // The window is looked at while the host handles the notice, since a control disabled and
    // enabled again would show nothing after the call.
    host.onNotice([&](const HostWindow::Notice& n) {
        if (n.message == WM_COMMAND) enabledDuringNotice = IsWindowEnabled(window) != 0;
    });
    host.clear();
    Command(CMD_SAVE, LPARAM(button));
    EXPECT_EQ(gFakeCalls, 0);
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(host.commands()[0].lParam, LPARAM(button));
    EXPECT_EQ(rec->lastControlCommand, CMD_SAVE);
    EXPECT_TRUE(enabledDuringNotice) << "a document with control windows is not disabled";

    host.clear();
    Command(CMD_SAVE);
    EXPECT_EQ(gFakeCalls, 1) << "the menu's Save";
    EXPECT_TRUE(host.commands().empty());
    // Same identifier, but its handle is in no font entry, so the command runs as if it came from
    // the menu. The identifier alone does not make a window an embedded control.
    HWND stranger = CreateWindowExA(0, "BUTTON", "x", WS_CHILD, 0, 0, 10, 10, window, reinterpret_cast<HMENU>(CMD_SAVE),
                                    GetModuleHandleA(nullptr), nullptr);
    Command(CMD_SAVE, LPARAM(stranger));
    EXPECT_EQ(gFakeCalls, 2) << "a window that is not the entry's control";
    host.onNotice(nullptr);

    // A hyperlink notice would disable the control meanwhile, but not with control windows in the document.
    bool enabledDuringLink = false;
    host.onNotice([&](const HostWindow::Notice& n) {
        if (n.message == NOTIFY_HYPERLINK) enabledDuringLink = IsWindowEnabled(window) != 0;
    });
    // The button is still in the font table here, which is the condition that keeps the control
    // enabled.
    SendParentMessage(rec, NOTIFY_HYPERLINK, WPARAM(window), 0, 1);
    host.onNotice(nullptr);
    EXPECT_TRUE(enabledDuringLink);

    DestroyWindow(stranger);
    DestroyWindow(button);
    // Put back before the fixture closes the control, which would otherwise find an entry naming a
    // button that no longer exists.
    entry = saved;
    rec->totalFonts = savedCount;
}

TEST_F(CommandTableUnit, NothingThrownReachesTheHost) {
    InstanceRecord* rec = Make();
    ASSERT_NE(rec, nullptr);
    // A lambda without captures converts to the plain function pointer a row holds. Its exception
    // has to be caught inside the control, since a C++ exception must not travel out through a
    // window procedure; the sender gets 0.
    SwappedHandler fake(CMD_SAVE, [](CommandContext&) -> int { throw std::runtime_error("handler failed"); });
    EXPECT_EQ(Command(CMD_SAVE), 0);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(SendMessageA(window, WM_GETDLGCODE, 0, 0), 0x85) << "the control goes on";
}

}  // namespace
