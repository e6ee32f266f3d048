/*
 * Puts one typed character into the document at the cursor. The position is first tested for
 * typing and a format chosen, then a selected character block is deleted, a position is opened or
 * padded, undo is requested, and the character is written before the cursor moves and the window
 * is repainted. Tabs take the same road after their own handling of table cells and read-only
 * documents. A format waiting in inputFontId serves one character and is then reset to -1.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/flags.h"
#include "foundation/commands.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "tables/tables.h"

namespace {

// One hook for all instances; while it is null, EditBeep falls back to the system beep.
void (*gBeepHook)(InstanceRecord*) = nullptr;

uint32_t StyleOf(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry ? entry->style : 0;
}

int HeightOf(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry ? entry->height : 0;
}

bool IsHdrFtrPara(InstanceRecord* rec, const LineRecord* rl) {
    const ParaFormat* para = ParaFormatOf(rec, rl->para);
    return para && (para->flags & PFLAG_HDRFTR_MASK);
}

int TallestChar(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len == 0) return 0;
    if (IsPackedFormat(rl)) return HeightOf(rec, rl->cfmt.packed.id);
    int tallest = 0;
    int last = -1;
    for (int c = 0; c < rl->len; ++c) {
        const int id = rl->cfmt.ids[c];
        // Neighbours mostly share a format, so the font is looked up only where the id changes.
        if (id == last) continue;
        last = id;
        tallest = std::max(tallest, HeightOf(rec, id));
    }
    return tallest;
}

// The format typed text takes, or -1 when the position refuses typing.
int TypedFormat(InstanceRecord* rec, int line, int column) {
    int id = rec->inputFontId;
    if (id < 0) {
        // The selection type is cleared for this one call and put back, so the format is asked for
        // as if nothing were selected.
        const int kept = rec->hilightType;
        rec->hilightType = SEL_NONE;
        id = GetEffectiveFormatId(rec);
        rec->hilightType = kept;
    }
    const bool betweenProtected = (rec->flags2 & FLAG2_EDIT_BETWEEN_PROTECTED) != 0;
    uint32_t style = StyleOf(rec, id);
    // A first choice that is protected, or is not footnote text while the cursor is in a footnote,
    // is not yet a refusal: the character at the cursor gets a second look, and -1 results only if
    // its style is barred too.
    if ((!betweenProtected && (style & CSTYLE_PROTECT)) || (rec->cursorInFootnote && !(style & CSTYLE_FNOTE_TEXT))) {
        id = GetCharFormatId(rec, line, column);
        style = StyleOf(rec, id);
        const uint32_t refused = CSTYLE_FNOTE_REF | CSTYLE_FNOTE_REST | (betweenProtected ? 0 : CSTYLE_PROTECT);
        if (style & refused) return -1;
    }
    // With editing between protected characters open, typed text is not itself protected.
    if (betweenProtected && (style & CSTYLE_PROTECT)) id = ApplyStyleBitsCallback(rec, id, CSTYLE_PROTECT, 0, line);
    return id;
}

// Holds the paint state bit for the rest of the scope, so every return after its creation clears
// it. The bit ends up clear even if it was set before.
struct KeepDirtyLine {
    InstanceRecord* rec;
    explicit KeepDirtyLine(InstanceRecord* r) : rec(r) { rec->paintState |= PSTATE_KEEP_DIRTY_LINE; }
    ~KeepDirtyLine() { rec->paintState &= ~PSTATE_KEEP_DIRTY_LINE; }
};

}  // namespace

void SetEditBeepHook(void (*hook)(InstanceRecord* rec)) { gBeepHook = hook; }

int EditBeep(InstanceRecord* rec) {
    // The result is always 0, which lets a caller signal a refusal and report it in one return.
    if (gBeepHook)
        gBeepHook(rec);
    else
        MessageBeep(MB_OK);
    return 0;
}

int InsertTypedChar(InstanceRecord* rec, int ch, int lead) {
    NoteCall(__func__);
    // A character that arrives sign-extended, such as -23, becomes 233 and can be compared with
    // paraChar.
    ch &= 0xFF;
    // The test for zero is needed because strchr finds the string's terminator when asked for 0. A
    // break character returns 1 with nothing inserted.
    if (ch && strchr(rec->breakChars, ch)) return 1;
    if (ch == 27) return EditBeep(rec);
    LineRecord* rl = LineAt(rec, rec->curLine);
    if (!rl) return 0;
    if (rec->pageMode && !rec->hdrFtrBlocks && IsHdrFtrPara(rec, rl)) return EditBeep(rec);
    if (rl->flags & LFLAG_HDRFTR_MASK) return EditBeep(rec);
    bool insert = rec->insertMode != 0;
    if (!insert && rl->len > 0) {
        const bool onChar = rec->curCol < rl->len;
        if (StyleOf(rec, onChar ? GetCharFormatId(rec, rec->curLine, rec->curCol) : 0) & CSTYLE_PROTECT)
            return EditBeep(rec);
        // Overwriting stops at a paragraph mark: the character goes in before it, since replacing
        // the mark would lose the paragraph's end.
        if (onChar && static_cast<unsigned char>(rl->text[rec->curCol]) == rec->paraChar) insert = true;
    }
    // The format is settled before a selected block is deleted, so a refused position leaves the
    // block in place.
    int id = TypedFormat(rec, rec->curLine, rec->curCol);
    if (id < 0) return EditBeep(rec);
    // Of the characters that get this far, such a line takes only the paragraph character.
    if ((rl->flags & LFLAG_BREAK_END) && !(rl->flags & (LFLAG_PARA_END | LFLAG_BEFORE_SECTION)) && ch != rec->paraChar)
        return EditBeep(rec);
    if (rl->flags & LFLAG_PCT_WIDTH) return EditBeep(rec);
    if (StyleOf(rec, id) & CSTYLE_PICTURE) id = 0;
    if (rec->imeComposing) {
        const FontEntry* entry = FontAt(rec, id);
        if (entry && !(entry->styleEx & 0x1)) id = SetFontStyleExCallback(rec, id, 0x1, 1, rec->curLine);
    }

    KeepDirtyLine keep(rec);
    bool blockReplaced = false;
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        const uint32_t savedFlags = rec->flags;
        rec->flags |= FLAG_CELL_BLOCK_WITH_MARK;
        VyrDeleteBlock(rec->hWnd, 0);
        rec->flags = savedFlags;
        // The deletion may have removed lines, so the block's start is clamped to those that
        // remain, and the row and line pointer are taken afresh.
        rec->curLine = std::clamp(rec->hilightBegLine, 0, rec->totalLines - 1);
        rec->curCol = std::max(rec->hilightBegCol, 0);
        rec->curRow = rec->curLine - rec->beginLine;
        rec->hilightType = SEL_NONE;
        rec->paintFlag = PAINT_ALL;
        blockReplaced = true;
        rl = LineAt(rec, rec->curLine);
        if (!rl) return 0;
    }

    const int line = rec->curLine;
    const int col = rec->curCol;
    const int len = rl->len;
    int padFrom = -1;
    // Only an insertion inside the line shifts characters. At or past the end the line is
    // lengthened instead, and overwriting within it needs no new position.
    if (insert && col < len) {
        if (len >= rec->maxLineLen) return 0;
        if (!InsertDeleteChars(rec, line, col, 1, INSDEL_BEFORE)) return 0;
    } else {
        if (IsProtectedPos(rec, line, col)) return EditBeep(rec);
        if (len < col + 1) {
            // The new positions: blanks in the format of the old last character
            // (0 after a picture or protected text), and at the cursor a blank
            // of format 0 until the typed character replaces it.
            int padId = len > 0 ? GetCharFormatId(rec, line, len - 1) : 0;
            if (StyleOf(rec, padId) & (CSTYLE_PICTURE | CSTYLE_PROTECT)) padId = 0;
            if (!LineAlloc(rec, line, len, col + 1)) return 0;
            rl = LineAt(rec, line);
            for (int c = len; c <= col; ++c) {
                const char blank = ' ';
                const uint16_t fill = c < col ? uint16_t(padId) : 0;
                const uint8_t noLead = 0;
                PutLineChars(rec, line, c, 1, &blank, &noLead, &fill, nullptr);
            }
            // With 3 characters and the cursor at column 5, the line grows to 6: columns 3 and 4
            // are padding and form one undo step, column 5 is the typed character's own.
            if (col > len) padFrom = len;
        }
    }
    // Measured before the typed character's format goes in; afterwards the height test below could
    // never fail.
    const int tallest = TallestChar(rec, line);
    if (!(rec->imeComposing && rec->insertMode)) {
        // The blanks of text mode shift what follows: they are a step of their own.
        if (padFrom >= 0) SaveUndo(rec, line, padFrom, line, col - 1, UNDO_INSERT);
        // Requested before the write, while a character about to be replaced is still in the line.
        SaveUndo(rec, line, col, line, col, insert ? UNDO_INSERT : UNDO_REPLACE);
    }
    const char text = char(ch);
    const uint16_t format = uint16_t(id);
    const uint8_t leadByte = uint8_t(lead);
    PutLineChars(rec, line, col, 1, &text, gMbcsMode ? &leadByte : nullptr, &format, nullptr);
    rl = LineAt(rec, line);

    // An ordinary character no taller than the line asks for the narrow rewrap and a repaint of
    // its row. In all other cases the scope and paint flag stay as they were.
    if (ch != rec->paraChar && ch != CHAR_LINE_BREAK && ch != CHAR_TAB && ch != CHAR_NB_SPACE && ch != CHAR_NB_DASH &&
        !blockReplaced && rec->inputFontId == -1 && HeightOf(rec, id) <= tallest) {
        rec->rewrapScope = 1;
        rec->paintFlag = PAINT_ROW;
    }
    if (rec->curCol < rec->maxLineLen - 1) ++rec->curCol;
    // After the last character of a wrapped line the cursor belongs at the start of the next: on a
    // line of 10, typing at column 9 leads to column 0 below. On the last line it stays past the
    // end.
    if (rec->wordWrap && rec->curCol >= rl->len && rec->curLine + 1 < rec->totalLines) {
        ++rec->curLine;
        ++rec->curRow;
        rec->curCol = 0;
        rec->paintFlag = PAINT_ALL;
        rec->rewrapScope = 3;
    }
    rec->selectedObject = 0;
    PaintWindow(rec);
    ++rec->modifyCount;
    rec->inputFontId = -1;
    rec->paintState &= ~PSTATE_FOCUS_BY_CLICK;
    return 1;
}

int InsertTabChar(InstanceRecord* rec) {
    NoteCall(__func__);
    const int kept = rec->inputFontId;
    BeginKeySelection(rec);
    // Put back so that a format chosen for the next character survives BeginKeySelection and
    // reaches the tab.
    rec->inputFontId = kept;
    if (rec->wordWrap) {
        const LineRecord* rl = LineAt(rec, rec->curLine);
        // Inside a table cell in print view the key moves to the next cell; only the explicit
        // insert command puts a tab there.
        if (rec->printView && rl && rl->cell > 0 && rec->curCommandId != CMD_INSERT_TAB) return SelectNextCell(rec);
        if (rec->readOnly || rec->htmlMode) return 1;
        LineInfo* info = rl && rl->info ? rl->info : AllocLineInfo(rec, rec->curLine);
        if (!info) return 1;
        if (!(info->flags & LINFO_TABS_CACHED)) {
            info->flags |= LINFO_TABS_CACHED;
            info->tabCount = 0;
        }
    }
    if (rec->readOnly) return 1;
    return InsertTypedChar(rec, CHAR_TAB, 0);
}

int ToggleInsertMode(InstanceRecord* rec) {
    NoteCall(__func__);
    rec->insertMode = rec->insertMode ? 0 : 1;
    DrawStatusRibbon(rec);
    return 1;
}
