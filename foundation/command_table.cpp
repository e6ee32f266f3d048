/*
 * Defines the editor's commands as rows of identifier, name, gates and handler, and finds a row by
 * identifier or by position. The rows sit in one array per area, and kAreas joins the arrays:
 * FindCommand goes through an index built from them on first use, while CommandRowCount and
 * CommandRowAt walk them in order. A handler gets a CommandContext, reads the state it needs from
 * the record and passes the work to the editing, format, print or table routines. Handlers do not
 * test the gates themselves; that is left to the dispatcher, which must do it before the call. The
 * rows are writable, so that ReplaceCommandHandler can swap a handler in place.
 */
#include "foundation/command_table.h"

#include <span>

#include "display/display.h"
#include "edit/edit.h"
#include "format/format.h"
#include "foundation/instance.h"
#include "foundation/menu_state.h"
#include "foundation/vyr.h"
#include "interchange/interchange.h"
#include "layout/layout.h"
#include "objects/objects.h"
#include "print/print.h"
#include "tables/tables.h"
#include "ui/ui.h"

// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
WinHelpProc gWinHelp = WinHelpA;

namespace {

using C = CommandContext;

// One-letter names for the gates keep a row on one line; a row combines them with |. E has the
// command refused when the control is not editable, and T when it is not in text mode. R refuses
// nothing: it makes the dispatcher answer 0 instead of letting the message end normally.
constexpr uint32_t E = COMMAND_EDITABLE;
constexpr uint32_t T = COMMAND_TEXT_MODE;
constexpr uint32_t R = COMMAND_RETURNS;

// These three are codes below the space, so they cannot collide with a printable character. They
// go to InsertTypedChar as if they had been typed.
constexpr uint8_t CHAR_OPTIONAL_HYPHEN = 6;
constexpr uint8_t CHAR_NB_SPACE = 14;
constexpr uint8_t CHAR_NB_DASH = 23;
// A bit of pflags, which is a different word from flags in ParaFormat. It therefore has a toggle
// of its own that ends in VyrSetPflags, and must not be passed to ToggleParaBit.
constexpr uint32_t PFLAGS_WIDOW_ORPHAN = 0x20;

// The toggles set a bit that is clear where the cursor is and clear it where it is set.
int ToggleCharBit(C& c, uint32_t bit) {
    // One value is worked out from the current style and handed on once, so the call either sets
    // or clears; it does not invert character by character. If the current bits contain
    // CSTYLE_BOLD, on is 0 and bold is cleared. A mask of several bits would count as set as soon
    // as one of them is.
    int on = (CurrentCharStyleBits(c.rec) & bit) ? 0 : 1;
    return SetVyrCharStyle(c.window, bit, on, 1);
}

int ToggleParaBit(C& c, uint32_t bit) {
    // Only the one bit is looked at and passed on. Settling it against a rival, such as
    // PFLAG_CENTER against PFLAG_RIGHT, is not done at this level.
    int on = (CurrentParaFormat(c.rec).flags & bit) ? 0 : 1;
    return SetVyrParaFmt(c.window, bit, on, 1);
}

// Goes back to plain characters by gathering the bits to remove and clearing them in a single
// call, with 0 as the on value. Two bits join the mask only under a condition.
int CharNormal(C& c) {
    uint32_t bits = CSTYLE_NORMAL_MASK;
    // Hidden text loses its hidden bit only while it is on display; otherwise the command would
    // bring out text that the user cannot see is there.
    if (c.rec->showHiddenText) bits |= CSTYLE_HIDDEN;
    // With the protection lock on, the protect bit is not added here, so this command does not ask
    // for protection to be lifted. CMD_PROTECTION_LOCK flips that lock.
    if (!c.rec->protectionLock) bits |= CSTYLE_PROTECT;
    return SetVyrCharStyle(c.window, bits, 0, 1);
}

int SelectAll(C& c) {
    InstanceRecord* rec = c.rec;
    int last = rec->totalLines - 1;
    const LineRecord* line = LineAt(rec, last);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = 0;
    rec->hilightBegCol = 0;
    rec->hilightEndLine = last;
    // The end column lies one past the last character: a last line of 12 characters gives 12,
    // which is what takes in column 11. A line that cannot be fetched gives 0.
    rec->hilightEndCol = line ? line->len : 0;
    return PaintWindow(rec);
}

int HelpContents(C& c) { return gWinHelp(c.window, c.rec->helpFile, HELP_CONTENTS, 0) ? 1 : 0; }

// Asks for the control to be closed, but only if the host lets the user do so; otherwise the
// command does nothing, without a message. The record may be gone after CloseVyr, so nothing reads
// c.rec after that call. Its row carries R, so the dispatcher answers 0 whether or not the window
// was closed.
int Exit(C& c) {
    if (c.rec->userCanClose) CloseVyr(c.window, 0);
    return 1;
}

// Switches an option of the record in place, through the reference. Any nonzero value becomes 0,
// and 0 becomes 1. The result 1 is not the new state, and nothing is repainted, so an option that
// changes the picture on screen needs a handler of its own.
int Flip(int& option) {
    option = !option;
    return 1;
}

int RepaginateAll(C& c) {
    // Pagination comes first, so that the paint that follows shows the new page breaks.
    Repaginate(c.rec, 0, 0, 0, 1);
    return PaintWindow(c.rec);
}

int FlipInlineIme(C& c) {
    // An open composition is cancelled before the switch flips, so the cancelling still runs under
    // the setting that was in force while the text was being composed.
    if (c.rec->imeComposing) CancelImeComposition(c.rec);
    c.rec->imeEnabled = !c.rec->imeEnabled;
    return 1;
}

// A bkPictId above 0 means that a picture is set, and passing 0 as the identifier takes it away.
// The row has no gate, so the command also runs in a read-only control.
int BackgroundPicture(C& c) {
    // With a background picture the command removes it, without one it asks for a file.
    if (c.rec->bkPictId > 0) return VyrSetBkPictId(c.window, 0, 0, 1);
    return VyrSetBkPictId(c.window, -1, 1, 1);  // a chosen picture is stretched over the text area
}

// Bullets and numbers share PFLAG_BULLET, so the flag alone cannot tell them apart; ParaHasBullet
// is asked with true for a bullet. On a numbered paragraph the flag is set but the answer is
// false, so on becomes 1 and the command asks for a bullet instead of taking the number away. A
// second use then finds a bullet and gives 0.
int ToggleBullet(C& c) {
    const ParaFormat para = CurrentParaFormat(c.rec);
    int on = ((para.flags & PFLAG_BULLET) && ParaHasBullet(c.rec, para, true)) ? 0 : 1;
    return VyrSetBullet(c.window, on, 1);
}

int ToggleNumbering(C& c) {
    const ParaFormat para = CurrentParaFormat(c.rec);
    // The mirror image of ToggleBullet, with false asking for a number. A bulleted paragraph gives
    // 1 and is to become numbered, a numbered one gives 0, and a plain one gives 1 without
    // ParaHasBullet being asked at all.
    int on = ((para.flags & PFLAG_BULLET) && ParaHasBullet(c.rec, para, false)) ? 0 : 1;
    return VyrSetBulletEx(c.window, on, 0, 1, 0, 0, 1);
}

int ToggleWidowOrphan(C& c) {
    // Reads pflags where ToggleParaBit reads flags; the same value 0x20 tested in the other word
    // would be a different setting.
    int on = (CurrentParaFormat(c.rec).pflags & PFLAGS_WIDOW_ORPHAN) ? 0 : 1;
    return VyrSetPflags(c.window, PFLAGS_WIDOW_ORPHAN, on, 1);
}

// Cursor motion, editing keys, typing aids, blocks, the clipboard, search,
// undo, help and the editing switches of the record.
CommandRow kTextCommands[] = {
    {CMD_PAGE_UP, "CMD_PAGE_UP", 0, [](C& c) { return PageUp(c.rec, 1); }},
    {CMD_PAGE_DOWN, "CMD_PAGE_DOWN", 0, [](C& c) { return PageDown(c.rec, 1); }},
    {CMD_LINE_UP, "CMD_LINE_UP", 0, [](C& c) { return CursorUp(c.rec); }},
    {CMD_LINE_DOWN, "CMD_LINE_DOWN", 0, [](C& c) { return CursorDown(c.rec); }},
    {CMD_CHAR_LEFT, "CMD_CHAR_LEFT", 0, [](C& c) { return CursorLeft(c.rec); }},
    {CMD_CHAR_RIGHT, "CMD_CHAR_RIGHT", 0, [](C& c) { return CursorRight(c.rec); }},
    {CMD_DELETE_CHAR, "CMD_DELETE_CHAR", E, [](C& c) { return DeleteCurChar(c.rec); }},
    {CMD_TAB, "CMD_TAB", 0, [](C& c) { return InsertTabChar(c.rec); }},
    {CMD_BACK_TAB, "CMD_BACK_TAB", 0, [](C& c) { return CursorPrevTab(c.rec); }},
    {CMD_LINE_HOME, "CMD_LINE_HOME", 0, [](C& c) { return CursorLineHome(c.rec); }},
    {CMD_LINE_END, "CMD_LINE_END", 0, [](C& c) { return CursorLineEnd(c.rec); }},
    {CMD_DOC_HOME, "CMD_DOC_HOME", 0, [](C& c) { return CursorDocHome(c.rec); }},
    {CMD_DOC_END, "CMD_DOC_END", 0, [](C& c) { return CursorDocEnd(c.rec); }},
    {CMD_INSERT_TAB, "CMD_INSERT_TAB", 0, [](C& c) { return InsertTabChar(c.rec); }},
    {CMD_INSERT_LINE_AFTER, "CMD_INSERT_LINE_AFTER", E | T, [](C& c) { return InsertLineAfter(c.rec); }},
    {CMD_INSERT_LINE_BEFORE, "CMD_INSERT_LINE_BEFORE", E | T, [](C& c) { return InsertLineBefore(c.rec); }},
    {CMD_DELETE_LINE, "CMD_DELETE_LINE", E, [](C& c) { return DeleteCurLine(c.rec); }},
    {CMD_SPLIT_LINE, "CMD_SPLIT_LINE", E | T, [](C& c) { return VyrSplitLine(c.window, 0, c.rec->autoIndent, 1); }},
    {CMD_JOIN_LINE, "CMD_JOIN_LINE", E | T, [](C& c) { return VyrJoinLine(c.window, 1); }},
    {CMD_NEXT_WORD, "CMD_NEXT_WORD", 0, [](C& c) { return CursorNextWord(c.rec); }},
    {CMD_PREV_WORD, "CMD_PREV_WORD", 0, [](C& c) { return CursorPrevWord(c.rec); }},
    {CMD_LINE_BLOCK, "CMD_LINE_BLOCK", 0, [](C& c) { return ToggleLineBlock(c.rec); }},
    {CMD_COPY_LINE_BLOCK, "CMD_COPY_LINE_BLOCK", E, [](C& c) { return CopyHighlightedBlock(c.rec); }},
    {CMD_MOVE_LINE_BLOCK, "CMD_MOVE_LINE_BLOCK", E, [](C& c) { return MoveHighlightedBlock(c.rec); }},
    {CMD_SELECT_ALL, "CMD_SELECT_ALL", 0, SelectAll},
    {CMD_CUT, "CMD_CUT", E, [](C& c) { return CopyToClipboard(c.rec, CMD_CUT, 1); }},
    {CMD_COPY, "CMD_COPY", 0, [](C& c) { return CopyToClipboard(c.rec, CMD_COPY, 1); }},
    {CMD_PASTE, "CMD_PASTE", E, [](C& c) { return CopyFromClipboard(c.rec, 0); }},
    {CMD_PASTE_SPECIAL, "CMD_PASTE_SPECIAL", E, [](C& c) { return RunPasteSpecialDialog(c.rec); }},
    {CMD_SEARCH, "CMD_SEARCH", 0, [](C& c) { return RunFindDialog(c.rec); }},
    {CMD_SEARCH_FORWARD, "CMD_SEARCH_FORWARD", 0, [](C& c) { return SearchForward(c.rec); }},
    {CMD_SEARCH_BACKWARD, "CMD_SEARCH_BACKWARD", 0, [](C& c) { return SearchBackward(c.rec); }},
    {CMD_REPLACE, "CMD_REPLACE", E, [](C& c) { return RunReplaceDialog(c.rec); }},
    {CMD_HELP, "CMD_HELP", 0, HelpContents},
    {CMD_UNDO, "CMD_UNDO", E, [](C& c) { return Undo(c.rec, 1); }},
    {CMD_TOGGLE_INSERT, "CMD_TOGGLE_INSERT", E, [](C& c) { return ToggleInsertMode(c.rec); }},
    {CMD_JUMP, "CMD_JUMP", 0, [](C& c) { return RunJumpDialog(c.rec); }},
    {CMD_PROTECTION_LOCK, "CMD_PROTECTION_LOCK", E, [](C& c) { return Flip(c.rec->protectionLock); }},
    {CMD_HYPERLINK_CURSOR, "CMD_HYPERLINK_CURSOR", 0, [](C& c) { return Flip(c.rec->hyperlinkCursor); }},
    {CMD_LINE_START_OR_UP, "CMD_LINE_START_OR_UP", 0, [](C& c) { return CursorLineStartOrUp(c.rec); }},
    {CMD_NEXT_LINE_START, "CMD_NEXT_LINE_START", 0, [](C& c) { return CursorNextLineStart(c.rec); }},
    {CMD_SNAP_TO_GRID, "CMD_SNAP_TO_GRID", E, [](C& c) { return Flip(c.rec->snapToGrid); }},
    {CMD_NB_SPACE, "CMD_NB_SPACE", E, [](C& c) { return InsertTypedChar(c.rec, CHAR_NB_SPACE, 0); }},
    {CMD_SPELL_CHECK, "CMD_SPELL_CHECK", 0, [](C& c) { return CheckSpelling(c.rec); }},
    // Deleting the previous word deletes text: a read-only control refuses it like the Delete key.
    {CMD_DELETE_PREV_WORD, "CMD_DELETE_PREV_WORD", E, [](C& c) { return DeletePrevWord(c.rec); }},
    {CMD_NB_DASH, "CMD_NB_DASH", E, [](C& c) { return InsertTypedChar(c.rec, CHAR_NB_DASH, 0); }},
    {CMD_REDO, "CMD_REDO", E, [](C& c) { return Undo(c.rec, 0); }},
    {CMD_BOOKMARK, "CMD_BOOKMARK", E, [](C& c) { return RunBookmarkDialog(c.rec); }},
    {CMD_OPTIONAL_HYPHEN, "CMD_OPTIONAL_HYPHEN", E,
     [](C& c) { return InsertTypedChar(c.rec, CHAR_OPTIONAL_HYPHEN, 0); }},
    {CMD_INLINE_IME, "CMD_INLINE_IME", E, FlipInlineIme},
};

// Character and paragraph formats, tab sets, bullets, styles, sections and
// headers and footers.
CommandRow kFormatCommands[] = {
    {CMD_CHAR_NORMAL, "CMD_CHAR_NORMAL", E, CharNormal},
    {CMD_BOLD, "CMD_BOLD", E, [](C& c) { return ToggleCharBit(c, CSTYLE_BOLD); }},
    {CMD_UNDERLINE, "CMD_UNDERLINE", E, [](C& c) { return ToggleCharBit(c, CSTYLE_UNDERLINE); }},
    {CMD_ITALIC, "CMD_ITALIC", E, [](C& c) { return ToggleCharBit(c, CSTYLE_ITALIC); }},
    {CMD_STRIKE, "CMD_STRIKE", E, [](C& c) { return ToggleCharBit(c, CSTYLE_STRIKE); }},
    {CMD_SUPERSCRIPT, "CMD_SUPERSCRIPT", E, [](C& c) { return ToggleCharBit(c, CSTYLE_SUPERSCRIPT); }},
    {CMD_SUBSCRIPT, "CMD_SUBSCRIPT", E, [](C& c) { return ToggleCharBit(c, CSTYLE_SUBSCRIPT); }},
    {CMD_TEXT_COLOR, "CMD_TEXT_COLOR", E, [](C& c) { return RunColorDialog(c.rec, 0); }},
    {CMD_FONTS, "CMD_FONTS", E, [](C& c) { return RunFontDialog(c.rec); }},
    {CMD_PARA_NORMAL, "CMD_PARA_NORMAL", E, [](C& c) { return ParaNormal(c.window, 1); }},
    {CMD_CENTER, "CMD_CENTER", E, [](C& c) { return ToggleParaBit(c, PFLAG_CENTER); }},
    {CMD_RIGHT_JUSTIFY, "CMD_RIGHT_JUSTIFY", E, [](C& c) { return ToggleParaBit(c, PFLAG_RIGHT); }},
    {CMD_INDENT_LEFT, "CMD_INDENT_LEFT", E, [](C& c) { return ParaLeftIndent(c.window, 1, 1); }},
    {CMD_INDENT_RIGHT, "CMD_INDENT_RIGHT", E, [](C& c) { return ParaRightIndent(c.window, 1, 1); }},
    {CMD_DOUBLE_SPACE, "CMD_DOUBLE_SPACE", E, [](C& c) { return ToggleParaBit(c, PFLAG_DOUBLE_SPACE); }},
    {CMD_HANGING_INDENT, "CMD_HANGING_INDENT", E, [](C& c) { return ParaHangingIndent(c.window, 1, 1); }},
    {CMD_JUSTIFY, "CMD_JUSTIFY", E, [](C& c) { return ToggleParaBit(c, PFLAG_JUSTIFY); }},
    {CMD_CLEAR_TAB, "CMD_CLEAR_TAB", E, [](C& c) { return RunClearTabDialog(c.rec); }},
    {CMD_CLEAR_ALL_TABS, "CMD_CLEAR_ALL_TABS", E, [](C& c) { return ClearAllTabs(c.rec); }},
    {CMD_EDIT_SECTION, "CMD_EDIT_SECTION", 0, [](C& c) { return VyrSetSect(c.window, 0, 0, 0); }},
    {CMD_SHOW_HDRFTR, "CMD_SHOW_HDRFTR", 0, [](C& c) { return ToggleHdrFtrView(c.rec); }},
    {CMD_EDIT_HDRFTR, "CMD_EDIT_HDRFTR", 0, [](C& c) { return ToggleHdrFtrEdit(c.rec); }},
    {CMD_HIDDEN, "CMD_HIDDEN", E, [](C& c) { return ToggleCharBit(c, CSTYLE_HIDDEN); }},
    {CMD_DOUBLE_UNDERLINE, "CMD_DOUBLE_UNDERLINE", E, [](C& c) { return ToggleCharBit(c, CSTYLE_DOUBLE_UNDERLINE); }},
    {CMD_PROTECT, "CMD_PROTECT", E, [](C& c) { return ToggleCharBit(c, CSTYLE_PROTECT); }},
    {CMD_PARA_BORDER, "CMD_PARA_BORDER", E, [](C& c) { return RunParaBoxDialog(c.rec); }},
    {CMD_BK_COLOR, "CMD_BK_COLOR", E, [](C& c) { return RunColorDialog(c.rec, 1); }},
    {CMD_PARA_SPACING, "CMD_PARA_SPACING", E, [](C& c) { return RunParaSpaceDialog(c.rec); }},
    {CMD_KEEP_TOGETHER, "CMD_KEEP_TOGETHER", E, [](C& c) { return ToggleParaBit(c, PFLAG_KEEP); }},
    {CMD_KEEP_WITH_NEXT, "CMD_KEEP_WITH_NEXT", E, [](C& c) { return ToggleParaBit(c, PFLAG_KEEP_NEXT); }},
    {CMD_BOXED, "CMD_BOXED", E, [](C& c) { return ToggleCharBit(c, CSTYLE_BOXED); }},
    {CMD_BULLET, "CMD_BULLET", E, ToggleBullet},
    {CMD_EDIT_STYLE, "CMD_EDIT_STYLE", E, [](C& c) { return VyrEditStyle(c.window, 1, nullptr, 1, 0, 1); }},
    {CMD_CHAR_STYLE, "CMD_CHAR_STYLE", E, [](C& c) { return VyrSelectCharStyle(c.window, -1, 1); }},
    {CMD_PARA_STYLE, "CMD_PARA_STYLE", E, [](C& c) { return VyrSelectParaStyle(c.window, -1, 1); }},
    {CMD_SET_TAB, "CMD_SET_TAB", E, [](C& c) { return SetTab(c.rec, 1); }},
    {CMD_HYPERLINK, "CMD_HYPERLINK", E, [](C& c) { return ToggleCharBit(c, CSTYLE_HYPERLINK); }},
    {CMD_WIDOW_ORPHAN, "CMD_WIDOW_ORPHAN", E, ToggleWidowOrphan},
    {CMD_NUMBERING, "CMD_NUMBERING", E, ToggleNumbering},
    {CMD_PARA_BK_COLOR, "CMD_PARA_BK_COLOR", E, [](C& c) { return VyrSetParaBkColor(c.window, 1, 0, 1); }},
    {CMD_CREATE_FIRST_HEADER, "CMD_CREATE_FIRST_HEADER", 0, [](C& c) { return VyrCreateFirstHdrFtr(c.window, 1); }},
    {CMD_CREATE_FIRST_FOOTER, "CMD_CREATE_FIRST_FOOTER", 0, [](C& c) { return VyrCreateFirstHdrFtr(c.window, 0); }},
    {CMD_DELETE_FIRST_HEADER, "CMD_DELETE_FIRST_HEADER", 0, [](C& c) { return VyrDeleteFirstHdrFtr(c.window, 1, 1); }},
    {CMD_DELETE_FIRST_FOOTER, "CMD_DELETE_FIRST_FOOTER", 0, [](C& c) { return VyrDeleteFirstHdrFtr(c.window, 0, 1); }},
    {CMD_CHAR_SPACING, "CMD_CHAR_SPACING", E, [](C& c) { return VyrSetCharSpace(c.window, 1, 0, 1); }},
};

// Documents and files.
CommandRow kFileCommands[] = {
    {CMD_NEW, "CMD_NEW", E, [](C& c) { return OpenNewFile(c.rec, ""); }},
    {CMD_OPEN, "CMD_OPEN", E, [](C& c) { return RunOpenFileDialog(c.rec); }},
    {CMD_SAVE, "CMD_SAVE", E, [](C& c) { return VyrSave(c.rec, c.rec->fileName); }},
    {CMD_SAVE_AS, "CMD_SAVE_AS", E, [](C& c) { return RunSaveAsDialog(c.rec); }},
    {CMD_EXIT, "CMD_EXIT", R, Exit},
};

// Printing, page setup, preview and pagination.
CommandRow kPrintCommands[] = {
    {CMD_PRINT, "CMD_PRINT", 0, [](C& c) { return VyrPrint(c.window, 0, 0, 0, 0, 1); }},
    {CMD_PAGE_LAYOUT, "CMD_PAGE_LAYOUT", 0, [](C& c) { return RunPageSetupDialog(c.rec); }},
    {CMD_PRINTER_SETUP, "CMD_PRINTER_SETUP", 0, [](C& c) { return VyrPrintOptions(c.rec); }},
    {CMD_REPAGINATE, "CMD_REPAGINATE", 0, RepaginateAll},
    {CMD_PRINT_PREVIEW, "CMD_PRINT_PREVIEW", R,
     [](C& c) { return VyrPrintPreviewMode(c.window, c.rec->previewShowBar); }},
};

// View modes and the parts of the window that can be shown.
CommandRow kViewCommands[] = {
    {CMD_PAGE_MODE, "CMD_PAGE_MODE", 0, [](C& c) { return TogglePageMode(c.rec); }},
    {CMD_RULER, "CMD_RULER", 0, [](C& c) { return ToggleRuler(c.rec); }},
    {CMD_TOOLBAR, "CMD_TOOLBAR", 0, [](C& c) { return ToggleToolBar(c.rec); }},
    {CMD_STATUS_RIBBON, "CMD_STATUS_RIBBON", 0, [](C& c) { return ToggleStatusRibbon(c.rec); }},
    {CMD_SHOW_HIDDEN, "CMD_SHOW_HIDDEN", 0, [](C& c) { return ToggleHiddenText(c.rec); }},
    {CMD_PARA_MARKER, "CMD_PARA_MARKER", 0, [](C& c) { return ToggleParaMarker(c.rec); }},
    {CMD_EDIT_FOOTNOTE, "CMD_EDIT_FOOTNOTE", 0, [](C& c) { return ToggleFootnoteEdit(c.rec); }},
    {CMD_ZOOM, "CMD_ZOOM", 0, [](C& c) { return VyrSetZoom(c.window, -1); }},
    {CMD_FITTED_VIEW, "CMD_FITTED_VIEW", 0, [](C& c) { return ToggleFittedView(c.rec); }},
    {CMD_PAGE_BORDER, "CMD_PAGE_BORDER", 0, [](C& c) { return TogglePageBorder(c.rec); }},
    {CMD_FIELD_NAMES, "CMD_FIELD_NAMES", 0, [](C& c) { return ToggleFieldNames(c.rec); }},
};

// Tables.
CommandRow kTableCommands[] = {
    {CMD_INSERT_TABLE, "CMD_INSERT_TABLE", E, [](C& c) { return VyrCreateTable(c.window, -1, -1, 1); }},
    {CMD_INSERT_ROW, "CMD_INSERT_ROW", E, [](C& c) { return VyrInsertTableRow(c.window, 1, 1); }},
    {CMD_SPLIT_CELL, "CMD_SPLIT_CELL", E, [](C& c) { return VyrSplitCell(c.rec); }},
    {CMD_MERGE_CELLS, "CMD_MERGE_CELLS", E, [](C& c) { return MergeSelectedCells(c.rec); }},
    {CMD_DELETE_CELLS, "CMD_DELETE_CELLS", E, [](C& c) { return VyrDeleteCells(c.window, 0, 1); }},
    {CMD_TABLE_GRID, "CMD_TABLE_GRID", 0, [](C& c) { return ToggleTableGrid(c.rec); }},
    {CMD_ROW_POSITION, "CMD_ROW_POSITION", E, [](C& c) { return VyrRowPosition(c.window, 0, 1, 1); }},
    {CMD_CELL_BORDER, "CMD_CELL_BORDER", E, [](C& c) { return VyrCellBorder(c.window, 0, 0, 0, 0, 0, 1); }},
    {CMD_CELL_SHADING, "CMD_CELL_SHADING", E, [](C& c) { return VyrCellShading(c.window, 0, 0, 1); }},
    {CMD_ROW_HEIGHT, "CMD_ROW_HEIGHT", E, [](C& c) { return VyrRowHeight(c.window, -1, 1, 1); }},
    {CMD_INSERT_COLUMN, "CMD_INSERT_COLUMN", E, [](C& c) { return VyrInsertTableCol(c.window, 1, 1, 1); }},
    {CMD_CELL_VERT_ALIGN, "CMD_CELL_VERT_ALIGN", E, [](C& c) { return VyrCellVertAlign(c.window, 0, 0, 1); }},
    {CMD_SELECT_COLUMN, "CMD_SELECT_COLUMN", E, [](C& c) { return VyrSelectCol(c.window, 1); }},
};

// Breaks, pictures, objects, frames, fields and footnotes placed in the text.
CommandRow kInsertCommands[] = {
    {CMD_EMBED_PICTURE, "CMD_EMBED_PICTURE", E, [](C& c) { return VyrInsertPictureFile(c.window, nullptr, 1, 0, 1); }},
    {CMD_PAGE_BREAK, "CMD_PAGE_BREAK", E, [](C& c) { return VyrPageBreak(c.window, 1); }},
    {CMD_SECTION_BREAK, "CMD_SECTION_BREAK", E, [](C& c) { return VyrSectBreak(c.window, 1); }},
    {CMD_COLUMN_BREAK, "CMD_COLUMN_BREAK", E, [](C& c) { return VyrColBreak(c.window, 1); }},
    {CMD_EDIT_PICTURE, "CMD_EDIT_PICTURE", E, [](C& c) { return RunEditPictureDialog(c.rec); }},
    {CMD_INSERT_OLE_OBJECT, "CMD_INSERT_OLE_OBJECT", E, [](C& c) { return InsertOleObjectByIndex(c.rec, -1); }},
    {CMD_INSERT_FRAME, "CMD_INSERT_FRAME", E, [](C& c) { return VyrInsertParaFrame(c.window, -1, -1, -1, -1, 1); }},
    {CMD_PAGE_NUMBER, "CMD_PAGE_NUMBER", E, [](C& c) { return InsertPageNumField(c.rec, 1); }},
    {CMD_INSERT_FOOTNOTE, "CMD_INSERT_FOOTNOTE", E,
     [](C& c) { return VyrInsertFootnote(c.window, nullptr, nullptr, 0, 1); }},
    {CMD_INSERT_DRAWING_OBJECT, "CMD_INSERT_DRAWING_OBJECT", E,
     [](C& c) { return VyrInsertDrawObject(c.window, -1, -1, -1, -1, -1); }},
    {CMD_EDIT_OLE_OBJECT, "CMD_EDIT_OLE_OBJECT", E, [](C& c) { return ActivateOleObject(c.rec, 1); }},
    {CMD_FRAME_BASE, "CMD_FRAME_BASE", E, [](C& c) { return VyrSetFrameYBase(c.window, -1, 0); }},
    {CMD_DRAWING_OBJECT_ATTRIB, "CMD_DRAWING_OBJECT_ATTRIB", E,
     [](C& c) { return VyrSetObjectAttrib(c.window, -1, 0, 0, 0, 1, 0); }},
    {CMD_BACKGROUND_PICTURE, "CMD_BACKGROUND_PICTURE", 0, BackgroundPicture},
    {CMD_LINK_PICTURE, "CMD_LINK_PICTURE", E, [](C& c) { return VyrInsertPictureFile(c.window, nullptr, 0, 0, 1); }},
    {CMD_PAGE_COUNT, "CMD_PAGE_COUNT", E, [](C& c) { return InsertPageNumField(c.rec, 0); }},
};

// The one list of areas that the index, the count and the walk by position all use. Each span
// takes its length from its array, so a row added to an array is picked up without further work,
// but a new array must be listed here or its commands are not found. The order matters to
// CommandRowAt, since it sets the positions. The const covers the spans only; the rows behind them
// stay writable.
const std::span<CommandRow> kAreas[] = {kTextCommands, kFormatCommands, kFileCommands,  kPrintCommands,
                                        kViewCommands, kTableCommands,  kInsertCommands};

// Both ends count, hence the + 1: ends of 10 and 14 would need 5 slots.
constexpr int INDEX_SIZE = CMD_LAST - CMD_FIRST + 1;

// Identifier to row, made on first use.  Controls on several threads may
// dispatch their first command at once: the initialisation of a local static
// runs exactly once, and the index is read-only afterwards.
struct CommandIndex {
    // Starts as all null. An identifier inside the range that no row uses keeps its null, which
    // FindCommand hands on and the dispatcher answers with the default handling. The pointers lead
    // into the static arrays above, so they stay valid for the life of the program.
    CommandRow* rows[INDEX_SIZE] = {};
    CommandIndex() {
        // A row whose identifier lies outside the range is left out, as its slot would fall
        // outside the array; it can then be reached by position only. If two rows had the same
        // identifier, the later one would win and the earlier one would never be dispatched,
        // though CommandRowCount would still count it. Identifiers must therefore be unique across
        // the areas, not just within one.
        for (auto area : kAreas)
            for (CommandRow& row : area)
                if (row.id >= CMD_FIRST && row.id <= CMD_LAST) rows[row.id - CMD_FIRST] = &row;
    }
};

// Gives the bare slot array, which checks no bounds. A caller must test the identifier against
// CMD_FIRST and CMD_LAST before it subtracts CMD_FIRST, as both callers below do.
CommandRow** Index() {
    static CommandIndex index;
    return index.rows;
}

}  // namespace

// Null has two causes, an identifier outside the range and a gap inside it, and the caller need
// not tell them apart. The range test comes first, so a foreign identifier does not even cause the
// index to be built.
const CommandRow* FindCommand(int id) {
    if (id < CMD_FIRST || id > CMD_LAST) return nullptr;
    return Index()[id - CMD_FIRST];
}

// Counts the rows in the arrays, not the filled slots of the index. Positions from 0 up to one
// less than this are good for CommandRowAt.
int CommandRowCount() {
    int count = 0;
    for (auto area : kAreas) count += int(area.size());
    return count;
}

// Finds a row by its place in the areas laid end to end, taking off the size of each area it
// passes. kTextCommands has 50 rows, so index 52 becomes 2 and gives the third row of
// kFormatCommands, CMD_UNDERLINE. An index past the last row runs through the loop and gives null.
const CommandRow* CommandRowAt(int index) {
    for (auto area : kAreas) {
        // The cast keeps the comparison signed. A negative index is thus below the size of the
        // first area and ends here with null; compared unsigned, it would look huge.
        if (index < int(area.size())) return index >= 0 ? &area[index] : nullptr;
        index -= int(area.size());
    }
    return nullptr;
}

// A test seam, like the rows' handlers it replaces: used before controls work.
CommandHandler ReplaceCommandHandler(int id, CommandHandler handler) {
    // An identifier without a row gives null and changes nothing, so null tells the caller that no
    // handler was replaced.
    if (id < CMD_FIRST || id > CMD_LAST) return nullptr;
    CommandRow* row = Index()[id - CMD_FIRST];
    if (!row) return nullptr;
    CommandHandler previous = row->handler;
    // The row is changed in the shared table, so the new handler serves all controls of the
    // process. The caller should keep the returned handler and put it back with a second call.
    // Gates and name stay as they are, so the dispatcher still refuses the command under the same
    // conditions as before.
    row->handler = handler;
    return previous;
}
