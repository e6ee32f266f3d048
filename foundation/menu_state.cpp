/*
 * Answers for one command id at a time whether its menu item is enabled and whether it is checked,
 * and applies both answers to a whole menu. A question scans a static rule table for the id, takes
 * a snapshot of the instance record (MenuView for enabling, CheckView for checking) and hands it
 * to the predicate of the rule found. Nothing is kept between questions, so an answer follows the
 * record as it stands at the call. The lookup helpers check table pointers and indexes before they
 * read, so that a predicate meets a null or a 0 instead of a stray record. UpdateMenuState walks
 * two fixed id lists, while the exported functions answer for a single command of a window.
 */
#include "foundation/menu_state.h"

#include <initializer_list>
#include <iterator>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/control.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/vyr.h"
#include "layout/layout.h"

namespace {

// A bit of ParaFormat::pflags, a different word from ParaFormat::flags, which the other paragraph
// bits tested here belong to.
constexpr uint32_t PFLAGS_WIDOW_ORPHAN = 0x20;
// Three bits, 0x80, 0x100 and 0x200; one of them is enough, since FrameIsDrawingObject only asks
// for a nonzero overlap.
constexpr uint32_t PFRAME_DRAWING_OBJECT = 0x380;  // text box, line, rectangle
constexpr uint32_t LINFO_NO_TABLE_HERE = LINFO_CELL_END | LINFO_ROW_END | 0x40;
// FirstHdrFtrExists takes every other value, 0 included, as an existing header or footer.
constexpr int NO_HDRFTR = -1;

// Null when no style is being edited (editStyle is -1), when there is no table, or when the index
// is past its end: with styleCount 5 the indexes 0 to 4 are good. The pointer leads into
// styleTable, so it must not be held across a call that can move that table.
const StyleEntry* EditedStyle(const InstanceRecord* rec) {
    if (rec->editStyle < 0 || !rec->styleTable || rec->editStyle >= rec->styleCount) return nullptr;
    return &rec->styleTable[rec->editStyle];
}

// A line that LineAt cannot find reads as cell 0, which the callers, testing for > 0, take as not
// in a table.
int LineCell(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl ? rl->cell : 0;
}

// The format of the character at the cursor, within its line.
const FontEntry* FontAtCursor(InstanceRecord* rec) {
    const LineRecord* line = LineAt(rec, rec->curLine);
    // A cursor behind the last character has no format: with len 5, columns 0 to 4 go on and
    // column 5 gives null. The picture and object rules depend on that null to answer false.
    if (!line || rec->curCol < 0 || rec->curCol >= line->len) return nullptr;
    return FontAt(rec, GetCharFormatId(rec, rec->curLine, rec->curCol));
}

// Gives 0 to 255, or -1 when no character is under the cursor, so the empty case cannot be
// mistaken for a code.
int CharAtCursor(const InstanceRecord* rec) {
    const LineRecord* line = LineAt(rec, rec->curLine);
    if (!line || !line->text || rec->curCol < 0 || rec->curCol >= line->len) return -1;
    // Plain char may be signed; without the cast a byte of 0xFF would come back as -1, the value
    // that means no character.
    return static_cast<unsigned char>(line->text[rec->curCol]);
}

const ParaFormat* ParaOfLine(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    // A line that is not found falls back to format 0, so null comes back only when the table is
    // missing or the id lies outside it.
    int id = rl ? rl->para : 0;
    if (!rec->paraTable || id < 0 || id >= rec->paraCount) return nullptr;
    return &rec->paraTable[id];
}

const SectionLinks* SectionAtCursor(InstanceRecord* rec) {
    int sect = GetLineSect(rec, rec->curLine);
    if (!rec->sectionLinksTable || sect < 0 || sect >= rec->sectionCount) return nullptr;
    return &rec->sectionLinksTable[sect];
}

// The same section number indexes sectionTable here and sectionLinksTable in SectionAtCursor, and
// both are checked against the one sectionCount, so each table has to hold at least that many
// records.
const SectionRecord* SectionRecordAtCursor(InstanceRecord* rec) {
    int sect = GetLineSect(rec, rec->curLine);
    if (!rec->sectionTable || sect < 0 || sect >= rec->sectionCount) return nullptr;
    return &rec->sectionTable[sect];
}

// The paragraph frame of the cursor's line, or of a framed picture at the cursor; 0 none.
int FrameAtCursor(InstanceRecord* rec) {
    const LineRecord* line = LineAt(rec, rec->curLine);
    // The line's own frame wins: a framed picture that stands on a line inside a frame reports the
    // line's frame, not its own.
    if (line && line->paraFrame > 0) return line->paraFrame;
    const FontEntry* font = FontAtCursor(rec);
    if (font && (font->style & CSTYLE_PICTURE) && font->frameType) return font->frameIndex;
    return 0;
}

// Frame 0 means none, as FrameAtCursor returns it, and the upper bound is inclusive: with
// maxParaFrames 10, ids 1 to 10 are looked up.
bool FrameIsDrawingObject(const InstanceRecord* rec, int frame) {
    if (!rec->paraFrameTable || frame <= 0 || frame > rec->maxParaFrames) return false;
    return (rec->paraFrameTable[frame].flags & PFRAME_DRAWING_OBJECT) != 0;
}

// A format of 0 counts as absent without asking the system. The clipboard need not be opened for
// this question, so a menu can be updated while another program holds it.
bool Clipboard(UINT format) { return format && IsClipboardFormatAvailable(format); }

// The terms of the rules, computed for one answer.
struct MenuView {
    // Borrowed for the length of one answer; predicates reach through it for whatever the terms
    // below do not cover.
    InstanceRecord* rec;
    bool editable;
    bool free;        // editable and no style being edited
    bool insertable;  // text may be inserted at the cursor
    bool writableHere;
    bool paraAllowed;
    bool inFootnote;
    bool wordWrap;
    bool printView;
    bool pageMode;
    // The flag alone, without pageMode, unlike the check rule of CMD_FITTED_VIEW, which asks for
    // both.
    bool fitted;
    // The SEL_ kind of the current selection, SEL_NONE when there is none.
    int block;
    bool tableSelection;
    bool inCell;
};

// Works out every term, needed or not, so a predicate can combine them freely. The order matters
// in one place: writableHere reads insertable.
MenuView ViewOf(InstanceRecord* rec) {
    MenuView v = {};
    v.rec = rec;
    v.editable = !rec->readOnly;
    // Only -1 means that no style is being edited, so all rules that ask for free go grey while
    // one is.
    v.free = v.editable && rec->editStyle == -1;
    v.insertable = IsInsertAllowed(rec, rec->curLine, rec->curCol) != 0;
    // Protection is what makes the cursor position count. With it on and insertion refused at the
    // cursor, the character commands go grey; with it off, the same refusal changes nothing here.
    v.writableHere = v.editable && !((rec->flags2 & FLAG2_PROTECTION_ON) && !v.insertable);
    const StyleEntry* style = EditedStyle(rec);
    // The paragraph commands stay on while a paragraph style is edited and go off for a style of
    // another type. An editStyle that is neither -1 nor a valid index gives a null style and so
    // false.
    v.paraAllowed = v.editable && rec->wordWrap && (rec->editStyle == -1 || (style && style->type == STYLE_PARA));
    v.inFootnote = rec->cursorInFootnote != 0;
    v.wordWrap = rec->wordWrap != 0;
    v.printView = rec->printView != 0;
    v.pageMode = rec->pageMode != 0;
    v.fitted = rec->fittedView != 0;
    v.block = rec->hilightType;
    // Only the two end lines are looked at: a block that starts above a table and ends below it is
    // no table selection, although it covers the cells. One end in a cell is enough, and a line
    // block does not count.
    v.tableSelection = rec->hilightType == SEL_CHAR_BLOCK &&
                       (LineCell(rec, rec->hilightBegLine) > 0 || LineCell(rec, rec->hilightEndLine) > 0);
    v.inCell = LineCell(rec, rec->curLine) > 0;
    return v;
}

// Plain text can be pasted with or without word wrap, while RTF and pictures need it: with only a
// bitmap on the clipboard, Paste is enabled in word wrap and grey otherwise. The record is tested
// first, so the system is asked only when pasting is possible at all.
bool PasteEnabled(const MenuView& v) {
    if (!v.free || v.inFootnote || !v.insertable) return false;
    if (Clipboard(CF_TEXT)) return true;
    return v.wordWrap &&
           (Clipboard(v.rec->cfRtf) || Clipboard(CF_BITMAP) || Clipboard(CF_DIB) || Clipboard(CF_METAFILEPICT));
}

// Stricter than PasteEnabled in that even plain text needs word wrap and FLAG_NO_OLE turns the
// command off, and wider in that the two object link formats count too.
bool PasteSpecialEnabled(const MenuView& v) {
    if ((v.rec->flags & FLAG_NO_OLE) || !v.free || !v.wordWrap || !v.insertable || v.inFootnote) return false;
    return Clipboard(CF_TEXT) || Clipboard(CF_BITMAP) || Clipboard(CF_DIB) || Clipboard(CF_METAFILEPICT) ||
           Clipboard(v.rec->cfRtf) || Clipboard(v.rec->cfOwnerLink) || Clipboard(v.rec->cfObjectLink);
}

bool TabsEnabled(const MenuView& v) {
    if (!v.paraAllowed) return false;
    const ParaFormat* para = ParaOfLine(v.rec, v.rec->curLine);
    // Id 0 is taken as no tab stops. With tabCount 4, ids 1 to 3 are looked up, and the entry
    // found must still hold at least one stop for there to be something to clear.
    int tab = para ? para->tabId : 0;
    return v.rec->tabTable && tab > 0 && tab < v.rec->tabCount && v.rec->tabTable[tab].count > 0;
}

bool PictureAtCursor(const MenuView& v) {
    const FontEntry* font = FontAtCursor(v.rec);
    return font && (font->style & CSTYLE_PICTURE);
}

bool ObjectAtCursor(const MenuView& v) {
    const FontEntry* font = FontAtCursor(v.rec);
    // An object is a picture entry with a nonzero oleType, so whatever passes here passes
    // PictureAtCursor too.
    return font && (font->style & CSTYLE_PICTURE) && font->oleType != 0;
}

bool InsertTableEnabled(const MenuView& v) {
    if (!v.free || v.inFootnote || !v.printView) return false;
    const LineRecord* line = LineAt(v.rec, v.rec->curLine);
    // Only the line's own frame rules the table out; a framed picture under the cursor, which
    // FrameAtCursor would report, does not.
    if (line && line->paraFrame > 0) return false;
    return !HasLineInfoFlag(v.rec, v.rec->curLine, LINFO_NO_TABLE_HERE);
}

// Serves two rules: CMD_FRAME_BASE uses it as it is, and CMD_DRAWING_OBJECT_ATTRIB narrows it to
// frames that are drawing objects.
bool FrameBaseEnabled(const MenuView& v) { return v.free && v.wordWrap && v.pageMode && FrameAtCursor(v.rec) > 0; }

// A section that cannot be found answers false, so the create commands treat the header or footer
// as still to be made and the delete commands go grey.
bool FirstHdrFtrExists(const MenuView& v, bool header) {
    const SectionLinks* sect = SectionAtCursor(v.rec);
    if (!sect) return false;
    return (header ? sect->fpHdrFirstLine : sect->fpFtrFirstLine) != NO_HDRFTR;
}

bool ColumnBreakEnabled(const MenuView& v) {
    if (!v.free || v.inFootnote || !v.printView) return false;
    const SectionRecord* sect = SectionRecordAtCursor(v.rec);
    // One column, or no section record, greys the command; two or more enable it.
    return sect && sect->columns > 1;
}

bool FootnoteEnabled(const MenuView& v) {
    if (!v.free || v.inFootnote) return false;
    const ParaFormat* para = ParaOfLine(v.rec, v.rec->curLine);
    // Header and footer paragraphs take no footnote. A line whose paragraph format cannot be found
    // counts as body text and leaves the command enabled.
    return !(para && (para->flags & PFLAG_HDRFTR_MASK));
}

// One predicate for a group of commands. The list does not own its ids: they live as long as the
// static table that is initialised with them, and a copy of a rule would still point at the same
// ids.
struct EnableRule {
    std::initializer_list<int> ids;
    // A plain function pointer, so the lambdas in the table cannot capture anything; all they know
    // comes through the view.
    bool (*enabled)(const MenuView& v);
};

// Commands without a rule are always enabled.
const EnableRule kEnableRules[] = {
    {{CMD_SELECT_ALL, CMD_PRINT_PREVIEW}, [](const MenuView&) { return true; }},
    {{CMD_INSERT_LINE_AFTER, CMD_INSERT_LINE_BEFORE, CMD_SPLIT_LINE, CMD_JOIN_LINE},
     [](const MenuView& v) { return v.free && !v.wordWrap && !v.inFootnote; }},
    {{CMD_DELETE_LINE}, [](const MenuView& v) { return v.free && !v.inFootnote; }},
    {{CMD_COPY_LINE_BLOCK, CMD_MOVE_LINE_BLOCK}, [](const MenuView& v) { return v.free && v.block == SEL_LINE_BLOCK; }},
    {{CMD_NEW, CMD_OPEN, CMD_SAVE_AS}, [](const MenuView& v) { return v.free && v.rec->inputType == 'F'; }},
    {{CMD_CUT}, [](const MenuView& v) { return v.free && v.block != SEL_NONE; }},
    {{CMD_COPY}, [](const MenuView& v) { return v.block != SEL_NONE; }},
    {{CMD_PASTE}, PasteEnabled},
    {{CMD_PASTE_SPECIAL}, PasteSpecialEnabled},
    {{CMD_EMBED_PICTURE, CMD_LINK_PICTURE}, [](const MenuView& v) { return v.free && !v.inFootnote; }},
    {{CMD_UNDO}, [](const MenuView& v) { return v.free && v.rec->undoCount >= 1; }},
    {{CMD_REDO}, [](const MenuView& v) { return v.free && v.rec->redoLimit > v.rec->undoCount; }},
    {{CMD_SAVE, CMD_PAGE_LAYOUT, CMD_EDIT_SECTION}, [](const MenuView& v) { return v.free; }},
    {{CMD_EXIT}, [](const MenuView& v) { return v.rec->userCanClose != 0; }},
    {{CMD_PRINT, CMD_PRINTER_SETUP}, [](const MenuView& v) { return v.rec->printerSelected != 0; }},
    {{CMD_CHAR_NORMAL, CMD_BOLD, CMD_UNDERLINE, CMD_ITALIC, CMD_STRIKE, CMD_SUPERSCRIPT, CMD_SUBSCRIPT, CMD_TEXT_COLOR,
      CMD_FONTS, CMD_HIDDEN, CMD_DOUBLE_UNDERLINE, CMD_BK_COLOR, CMD_HYPERLINK, CMD_CHAR_SPACING},
     [](const MenuView& v) { return v.writableHere; }},
    {{CMD_BOXED}, [](const MenuView& v) { return v.writableHere && v.rec->editStyle == -1; }},
    {{CMD_PROTECT}, [](const MenuView& v) { return v.editable && !v.rec->protectionLock; }},
    {{CMD_PARA_NORMAL, CMD_CENTER, CMD_RIGHT_JUSTIFY, CMD_INDENT_LEFT, CMD_INDENT_RIGHT, CMD_DOUBLE_SPACE,
      CMD_HANGING_INDENT, CMD_JUSTIFY, CMD_PARA_BORDER, CMD_PARA_SPACING, CMD_KEEP_TOGETHER, CMD_KEEP_WITH_NEXT,
      CMD_BULLET, CMD_SET_TAB, CMD_WIDOW_ORPHAN, CMD_NUMBERING, CMD_PARA_BK_COLOR},
     [](const MenuView& v) { return v.paraAllowed; }},
    {{CMD_CLEAR_TAB, CMD_CLEAR_ALL_TABS}, TabsEnabled},
    {{CMD_EDIT_PICTURE}, [](const MenuView& v) { return v.free && !v.inFootnote && PictureAtCursor(v); }},
    {{CMD_EDIT_OLE_OBJECT},
     [](const MenuView& v) {
         // ObjectAtCursor already implies a picture, so the PictureAtCursor test of
         // CMD_EDIT_PICTURE is not needed here.
         return v.free && !v.inFootnote && ObjectAtCursor(v) && !(v.rec->flags & FLAG_NO_OBJECT_ACTIVATION);
     }},
    {{CMD_EDIT_STYLE}, [](const MenuView& v) { return v.editable; }},
    {{CMD_CHAR_STYLE},
     [](const MenuView& v) {
         // Works out to the condition of CMD_BOXED: writableHere while no style is being edited.
         return v.editable && !((v.rec->flags2 & FLAG2_PROTECTION_ON) && !v.insertable) && v.rec->editStyle == -1;
     }},
    {{CMD_PARA_STYLE}, [](const MenuView& v) { return v.editable && v.rec->editStyle == -1; }},
    {{CMD_INLINE_IME, CMD_REPLACE, CMD_SHOW_HIDDEN, CMD_PROTECTION_LOCK, CMD_SNAP_TO_GRID, CMD_BOOKMARK,
      CMD_FIELD_NAMES},
     [](const MenuView& v) { return v.free; }},
    {{CMD_PAGE_BREAK}, [](const MenuView& v) { return v.free && v.wordWrap && !v.inFootnote; }},
    {{CMD_REPAGINATE}, [](const MenuView& v) { return v.free && v.wordWrap && v.printView; }},
    {{CMD_PAGE_MODE, CMD_SHOW_HDRFTR, CMD_FITTED_VIEW}, [](const MenuView& v) { return v.printView; }},
    {{CMD_SECTION_BREAK},
     [](const MenuView& v) { return v.free && !v.inFootnote && v.printView && v.rec->hdrFtrBlocks == 0; }},
    {{CMD_COLUMN_BREAK}, ColumnBreakEnabled},
    {{CMD_EDIT_HDRFTR}, [](const MenuView& v) { return v.free && v.pageMode; }},
    {{CMD_PARA_MARKER}, [](const MenuView& v) { return v.free && v.wordWrap; }},
    {{CMD_INSERT_OLE_OBJECT},
     [](const MenuView& v) { return v.free && !v.inFootnote && !(v.rec->flags & FLAG_NO_OLE); }},
    {{CMD_INSERT_TABLE}, InsertTableEnabled},
    {{CMD_INSERT_ROW, CMD_MERGE_CELLS, CMD_DELETE_CELLS, CMD_ROW_POSITION, CMD_CELL_BORDER, CMD_CELL_SHADING,
      CMD_ROW_HEIGHT, CMD_INSERT_COLUMN, CMD_CELL_VERT_ALIGN},
     [](const MenuView& v) { return v.free && v.printView && (v.tableSelection || v.inCell); }},
    {{CMD_SPLIT_CELL, CMD_SELECT_COLUMN},
     [](const MenuView& v) { return v.free && v.printView && v.block == SEL_NONE && v.inCell; }},
    {{CMD_TABLE_GRID}, [](const MenuView& v) { return v.pageMode; }},
    {{CMD_INSERT_FRAME, CMD_INSERT_DRAWING_OBJECT},
     [](const MenuView& v) { return v.free && !v.inFootnote && v.printView; }},
    {{CMD_PAGE_NUMBER, CMD_PAGE_COUNT}, [](const MenuView& v) { return v.free && !v.inFootnote; }},
    {{CMD_INSERT_FOOTNOTE}, FootnoteEnabled},
    {{CMD_EDIT_FOOTNOTE}, [](const MenuView& v) { return v.free && !v.fitted; }},
    {{CMD_FRAME_BASE}, FrameBaseEnabled},
    {{CMD_DRAWING_OBJECT_ATTRIB},
     [](const MenuView& v) { return FrameBaseEnabled(v) && FrameIsDrawingObject(v.rec, FrameAtCursor(v.rec)); }},
    {{CMD_NB_SPACE, CMD_NB_DASH, CMD_OPTIONAL_HYPHEN}, [](const MenuView& v) { return v.free && v.insertable; }},
    {{CMD_SPELL_CHECK}, [](const MenuView& v) { return v.free && gSpellLibrary != nullptr; }},
    {{CMD_PAGE_BORDER}, [](const MenuView& v) { return v.free && v.wordWrap && v.pageMode && !v.fitted; }},
    {{CMD_CREATE_FIRST_HEADER},
     [](const MenuView& v) { return v.free && v.rec->hdrFtrBlocks && !FirstHdrFtrExists(v, true); }},
    {{CMD_CREATE_FIRST_FOOTER},
     [](const MenuView& v) { return v.free && v.rec->hdrFtrBlocks && !FirstHdrFtrExists(v, false); }},
    {{CMD_DELETE_FIRST_HEADER},
     [](const MenuView& v) { return v.free && v.rec->hdrFtrBlocks && FirstHdrFtrExists(v, true); }},
    {{CMD_DELETE_FIRST_FOOTER},
     [](const MenuView& v) { return v.free && v.rec->hdrFtrBlocks && FirstHdrFtrExists(v, false); }},
};

// The state the check rules read, computed for one answer.
struct CheckView {
    InstanceRecord* rec;
    uint32_t charBits;
    // May be null; CharSpacing, FieldOf and the character style rule test for it.
    const FontEntry* format;  // of typed text
    const StyleEntry* style;  // being edited, or null
    ParaFormat para;          // cursor's paragraph or the recorded style attributes
    // The cursor line's own paragraph even while para holds a style's attributes. CMD_PARA_STYLE
    // reads it because the copy made from a style carries no styleId.
    const ParaFormat* linePara;
};

CheckView CheckViewOf(InstanceRecord* rec) {
    CheckView v = {};
    v.rec = rec;
    v.charBits = CurrentCharStyleBits(rec);
    v.format = FontAt(rec, GetEffectiveFormatId(rec));
    v.style = EditedStyle(rec);
    // Can follow another source than style above: style is set as soon as editStyle is valid,
    // while the paragraph comes from the style only when editingStyle is set as well.
    v.para = CurrentParaFormat(rec);
    v.linePara = ParaOfLine(rec, rec->curLine);
    return v;
}

// The id is handed on to the predicate so that one rule can serve a group, turning the id into its
// bit through CharBitOf or ParaBitOf.
struct CheckRule {
    std::initializer_list<int> ids;
    bool (*checked)(const CheckView& v, int id);
};

// The ids have to match the first group of kCheckRules. An id listed there but not here would get
// 0, and since anything ANDed with 0 is 0, its item would never show a check.
uint32_t CharBitOf(int id) {
    switch (id) {
        case CMD_BOLD:
            return CSTYLE_BOLD;
        case CMD_UNDERLINE:
            return CSTYLE_UNDERLINE;
        case CMD_ITALIC:
            return CSTYLE_ITALIC;
        case CMD_STRIKE:
            return CSTYLE_STRIKE;
        case CMD_SUPERSCRIPT:
            return CSTYLE_SUPERSCRIPT;
        case CMD_SUBSCRIPT:
            return CSTYLE_SUBSCRIPT;
        case CMD_HIDDEN:
            return CSTYLE_HIDDEN;
        case CMD_DOUBLE_UNDERLINE:
            return CSTYLE_DOUBLE_UNDERLINE;
        case CMD_PROTECT:
            return CSTYLE_PROTECT;
        case CMD_BOXED:
            return CSTYLE_BOXED;
        case CMD_HYPERLINK:
            return CSTYLE_HYPERLINK;
        default:
            return 0;
    }
}

// Gives bits of ParaFormat::flags only, which is why CMD_WIDOW_ORPHAN, whose bit is in pflags, has
// a rule of its own. As with CharBitOf, an id unknown here is never checked.
uint32_t ParaBitOf(int id) {
    switch (id) {
        case CMD_CENTER:
            return PFLAG_CENTER;
        case CMD_RIGHT_JUSTIFY:
            return PFLAG_RIGHT;
        case CMD_DOUBLE_SPACE:
            return PFLAG_DOUBLE_SPACE;
        case CMD_JUSTIFY:
            return PFLAG_JUSTIFY;
        case CMD_KEEP_TOGETHER:
            return PFLAG_KEEP;
        case CMD_KEEP_WITH_NEXT:
            return PFLAG_KEEP_NEXT;
        default:
            return 0;
    }
}

// An edited style decides alone: if its spacing is 0 the item is unchecked, even when the format
// for typed text is spaced.
int CharSpacing(const CheckView& v) {
    if (v.style) return v.style->charSpacing;
    return v.format ? v.format->charSpacing : 0;
}

// Without a format there is no field, so neither the page number nor the page count item is
// checked.
int FieldOf(const CheckView& v) { return v.format ? v.format->fieldId : FIELD_NONE; }

// Commands without a rule are never checked.
const CheckRule kCheckRules[] = {
    {{CMD_BOLD, CMD_UNDERLINE, CMD_ITALIC, CMD_STRIKE, CMD_SUPERSCRIPT, CMD_SUBSCRIPT, CMD_HIDDEN, CMD_DOUBLE_UNDERLINE,
      CMD_PROTECT, CMD_BOXED, CMD_HYPERLINK},
     [](const CheckView& v, int id) { return (v.charBits & CharBitOf(id)) != 0; }},
    {{CMD_CHAR_SPACING}, [](const CheckView& v, int) { return CharSpacing(v) != 0; }},
    {{CMD_CHAR_STYLE}, [](const CheckView& v, int) { return v.format && v.format->charStyleId > 1; }},
    {{CMD_PAGE_NUMBER}, [](const CheckView& v, int) { return FieldOf(v) == FIELD_PAGE; }},
    {{CMD_PAGE_COUNT}, [](const CheckView& v, int) { return FieldOf(v) == FIELD_NUMPAGES; }},
    {{CMD_NB_SPACE}, [](const CheckView& v, int) { return CharAtCursor(v.rec) == 14; }},
    {{CMD_NB_DASH}, [](const CheckView& v, int) { return CharAtCursor(v.rec) == 23; }},
    {{CMD_OPTIONAL_HYPHEN}, [](const CheckView& v, int) { return CharAtCursor(v.rec) == 6; }},
    {{CMD_CENTER, CMD_RIGHT_JUSTIFY, CMD_DOUBLE_SPACE, CMD_JUSTIFY, CMD_KEEP_TOGETHER, CMD_KEEP_WITH_NEXT},
     [](const CheckView& v, int id) { return (v.para.flags & ParaBitOf(id)) != 0; }},
    {{CMD_INDENT_LEFT}, [](const CheckView& v, int) { return v.para.leftIndent != 0; }},
    {{CMD_INDENT_RIGHT}, [](const CheckView& v, int) { return v.para.rightIndent != 0; }},
    {{CMD_HANGING_INDENT}, [](const CheckView& v, int) { return v.para.firstIndent != 0; }},
    {{CMD_PARA_BORDER}, [](const CheckView& v, int) { return (v.para.flags & PFLAG_BOX_ALL) != 0; }},
    {{CMD_PARA_SPACING},
     [](const CheckView& v, int) { return v.para.spaceBefore || v.para.spaceAfter || v.para.spaceBetween; }},
    {{CMD_WIDOW_ORPHAN}, [](const CheckView& v, int) { return (v.para.pflags & PFLAGS_WIDOW_ORPHAN) != 0; }},
    {{CMD_BULLET},
     [](const CheckView& v, int) { return (v.para.flags & PFLAG_BULLET) && ParaHasBullet(v.rec, v.para, true); }},
    {{CMD_NUMBERING},
     [](const CheckView& v, int) { return (v.para.flags & PFLAG_BULLET) && ParaHasBullet(v.rec, v.para, false); }},
    {{CMD_PARA_BK_COLOR}, [](const CheckView& v, int) { return v.para.bkColor != COLOR_NONE; }},
    {{CMD_PARA_STYLE}, [](const CheckView& v, int) { return v.linePara && v.linePara->styleId > 0; }},
    {{CMD_EDIT_STYLE}, [](const CheckView& v, int) { return v.rec->editStyle != -1; }},
    {{CMD_ZOOM}, [](const CheckView& v, int) { return v.rec->zoomPercent != 100; }},
    {{CMD_BACKGROUND_PICTURE}, [](const CheckView& v, int) { return v.rec->bkPictId > 0; }},
    {{CMD_TOGGLE_INSERT}, [](const CheckView& v, int) { return v.rec->insertMode != 0; }},
    {{CMD_EDIT_HDRFTR}, [](const CheckView& v, int) { return v.rec->hdrFtrBlocks != 0; }},
    {{CMD_TABLE_GRID}, [](const CheckView& v, int) { return v.rec->showTableGrid && v.rec->pageMode; }},
    {{CMD_HYPERLINK_CURSOR}, [](const CheckView& v, int) { return v.rec->hyperlinkCursor != 0; }},
    {{CMD_INLINE_IME}, [](const CheckView& v, int) { return v.rec->imeEnabled != 0; }},
    {{CMD_PAGE_MODE}, [](const CheckView& v, int) { return v.rec->pageMode != 0; }},
    {{CMD_FITTED_VIEW}, [](const CheckView& v, int) { return v.rec->pageMode && v.rec->fittedView; }},
    {{CMD_SHOW_HDRFTR}, [](const CheckView& v, int) { return v.rec->showHdrFtr != 0; }},
    {{CMD_RULER}, [](const CheckView& v, int) { return v.rec->showRuler != 0; }},
    {{CMD_TOOLBAR}, [](const CheckView& v, int) { return v.rec->showToolBar != 0; }},
    {{CMD_STATUS_RIBBON}, [](const CheckView& v, int) { return v.rec->showStatus != 0; }},
    {{CMD_SHOW_HIDDEN}, [](const CheckView& v, int) { return v.rec->showHiddenText != 0; }},
    {{CMD_PROTECTION_LOCK}, [](const CheckView& v, int) { return v.rec->protectionLock != 0; }},
    {{CMD_PARA_MARKER}, [](const CheckView& v, int) { return v.rec->showParaMarks != 0; }},
    {{CMD_PRINT_PREVIEW}, [](const CheckView& v, int) { return v.rec->printPreview != 0; }},
    {{CMD_EDIT_FOOTNOTE}, [](const CheckView& v, int) { return v.rec->editFootnotes != 0; }},
    {{CMD_SNAP_TO_GRID}, [](const CheckView& v, int) { return v.rec->snapToGrid != 0; }},
    {{CMD_PAGE_BORDER}, [](const CheckView& v, int) { return v.rec->pageBorder != 0; }},
    {{CMD_FIELD_NAMES}, [](const CheckView& v, int) { return v.rec->showFieldNames != 0; }},
};

// Works for both tables because each rule type has an ids list. The first match wins, so an id
// entered in two rules of a table would only reach the earlier one.
template <class Rule>
const Rule* RuleFor(const Rule* rules, size_t count, int id) {
    for (size_t i = 0; i < count; ++i)
        for (int ruleId : rules[i].ids)
            if (ruleId == id) return &rules[i];
    // The caller gives the default for a command without a rule: enabled in MenuEnableState,
    // unchecked in MenuCheckState.
    return nullptr;
}

}  // namespace

uint32_t CurrentCharStyleBits(InstanceRecord* rec) {
    if (const StyleEntry* style = EditedStyle(rec)) return style->styleBits;
    const FontEntry* font = FontAt(rec, GetEffectiveFormatId(rec));
    return font ? font->style : 0;
}

ParaFormat CurrentParaFormat(InstanceRecord* rec) {
    ParaFormat para = {};
    // The zeroed struct need not hold the no-colour mark. Without this line, a cursor line that
    // has no paragraph format could show CMD_PARA_BK_COLOR as checked.
    para.bkColor = COLOR_NONE;
    const StyleEntry* style = EditedStyle(rec);
    // Both conditions are needed: with a style chosen but editingStyle at 0, the cursor's
    // paragraph is still the answer.
    if (rec->editingStyle && style) {
        // Copied field by field because the two records differ in names (paraFlags, paraBkColor).
        // Fields not listed, styleId among them, stay 0, so a new paragraph attribute that a
        // toggle reads has to be added here too.
        para.leftIndent = style->leftIndent;
        para.rightIndent = style->rightIndent;
        para.firstIndent = style->firstIndent;
        para.flags = style->paraFlags;
        para.shading = style->shading;
        para.spaceBefore = style->spaceBefore;
        para.spaceAfter = style->spaceAfter;
        para.spaceBetween = style->spaceBetween;
        para.tabId = style->tabId;
        para.pflags = style->pflags;
        para.bulletId = style->bulletId;
        para.bkColor = style->paraBkColor;
        return para;
    }
    // The whole record is copied, so the result stays good after paraTable moves.
    if (const ParaFormat* line = ParaOfLine(rec, rec->curLine)) para = *line;
    return para;
}

bool ParaHasBullet(const InstanceRecord* rec, const ParaFormat& para, bool isBullet) {
    // A bulletId outside the table is neither bullet nor numbering, so the two calls are not
    // opposites. Id 0 is inside it, which is why the check rules test PFLAG_BULLET before they
    // ask.
    if (!rec->bulletTable || para.bulletId < 0 || para.bulletId >= BULLET_TABLE_SIZE) return false;
    return (rec->bulletTable[para.bulletId].isBullet != 0) == isBullet;
}

int MenuEnableState(InstanceRecord* rec, int commandId) {
    // Print preview overrides the table: every command but CMD_PRINT_PREVIEW is grey, even those
    // that have no rule and would otherwise be enabled.
    if (rec->printPreview) return commandId == CMD_PRINT_PREVIEW ? MF_ENABLED : MF_GRAYED;
    const EnableRule* rule = RuleFor(kEnableRules, std::size(kEnableRules), commandId);
    if (!rule) return MF_ENABLED;
    // The view is built only once a rule is found, and anew for each command, so no answer rests
    // on state from before another command ran.
    return rule->enabled(ViewOf(rec)) ? MF_ENABLED : MF_GRAYED;
}

// Print preview is not considered here, so an item keeps its check mark while MenuEnableState
// greys it.
int MenuCheckState(InstanceRecord* rec, int commandId) {
    const CheckRule* rule = RuleFor(kCheckRules, std::size(kCheckRules), commandId);
    if (!rule) return MF_UNCHECKED;
    return rule->checked(CheckViewOf(rec), commandId) ? MF_CHECKED : MF_UNCHECKED;
}

// The ids are applied by command, so their order has no effect on the result. The array has
// external linkage only through the extern declaration in the header, since a const array is
// otherwise private to its source.
const int kMenuEnableItems[] = {
    626, 627, 640, 641, 643, 717, 644, 645, 642, 615, 616, 617, 618, 619, 625, 638, 747, 761, 628, 629, 630,
    631, 632, 738, 685, 673, 623, 624, 727, 730, 735, 736, 647, 648, 649, 650, 651, 652, 653, 654, 655, 687,
    688, 689, 711, 731, 742, 760, 725, 656, 657, 658, 659, 660, 661, 662, 663, 691, 720, 723, 724, 729, 732,
    743, 748, 749, 694, 695, 696, 697, 698, 699, 700, 701, 702, 703, 704, 750, 751, 734, 666, 667, 674, 739,
    676, 686, 758, 722, 681, 680, 682, 692, 744, 671, 670, 718, 726, 672, 675, 693, 636, 633, 634, 635, 646,
    741, 737, 733, 719, 752, 740, 746, 759, 721, 753, 690, 728, 710, 677, 754, 755, 756, 757};
// The header declares the array without a size, so code outside this source has to take the length
// from here.
const int kMenuEnableItemCount = int(std::size(kMenuEnableItems));

// Each of these ids is also in kMenuEnableItems. The reverse does not hold: 626, for one, is
// enabled or greyed but its check mark is left alone.
const int kMenuCheckItems[] = {717, 730, 648, 649, 650, 651, 652, 653, 687, 688, 689, 725, 731, 742, 760,
                               657, 658, 659, 660, 661, 662, 663, 691, 720, 723, 724, 729, 732, 743, 748,
                               749, 699, 674, 739, 676, 686, 758, 722, 681, 680, 682, 692, 744, 737, 733,
                               719, 752, 740, 746, 759, 690, 728, 710, 677, 754, 755, 756, 757};
const int kMenuCheckItemCount = int(std::size(kMenuCheckItems));

int UpdateMenuState(InstanceRecord* rec, HMENU menu) {
    // Lookup by command also searches the submenus, so the handle of the top menu is enough. An id
    // the menu does not contain changes nothing, and the call's result is ignored.
    for (int id : kMenuEnableItems) EnableMenuItem(menu, UINT(id), MF_BYCOMMAND | UINT(MenuEnableState(rec, id)));
    for (int id : kMenuCheckItems) CheckMenuItem(menu, UINT(id), MF_BYCOMMAND | UINT(MenuCheckState(rec, id)));
    return 1;
}

// A window without an instance record gives 0, the same number as MF_ENABLED.
extern "C" int WINAPI VyrMenuEnable(HWND window, int commandId) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? MenuEnableState(rec, commandId) : 0;
    });
}

// A window without an instance record gives 0, the same number as MF_UNCHECKED.
extern "C" int WINAPI VyrMenuSelect(HWND window, int commandId) {
    return Firewall(0, [&] {
        InstanceRecord* rec = GetInstanceRecord(window);
        return rec ? MenuCheckState(rec, commandId) : 0;
    });
}
