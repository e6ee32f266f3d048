/*
 * Decides where text may be typed, which characters are protected and where the cursor may rest,
 * and moves the cursor off places where it may not. The tests read line records, paragraph formats
 * and the font entries of a character and its neighbours. SkipHiddenPos and its two searches write
 * to the record: once a motion has set curLine and curCol, the direction is derived, the nearest
 * acceptable character is looked for that way, and beginLine and curRow are brought back in step.
 * Separate tests peek at the message queue for waiting input.
 */
#include <algorithm>
#include <cstring>

#include "edit/edit.h"
#include "edit/undo_slots.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "layout/layout.h"

namespace {

// A missing font entry counts as style 0, so every style test on it reads as not set; FieldOf does
// the same with field 0.
uint32_t StyleOf(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry ? entry->style : 0;
}

int FieldOf(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry ? entry->fieldId : 0;
}

bool IsHdrFtrPara(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    const ParaFormat* para = rl ? ParaFormatOf(rec, rl->para) : nullptr;
    return para && (para->flags & PFLAG_HDRFTR_MASK);
}

// Tests the flags of the line itself, while IsHdrFtrPara tests the format of the line's paragraph;
// callers need both, as one does not imply the other here.
bool IsMarkerLine(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && (rl->flags & LFLAG_HDRFTR_MASK);
}

// Header and footer text is locked in page mode unless its blocks are open.
bool IsLockedHdrFtr(InstanceRecord* rec, int line) {
    return rec->pageMode && !rec->hdrFtrBlocks && IsHdrFtrPara(rec, line);
}

uint32_t StyleAt(InstanceRecord* rec, int line, int column) { return StyleOf(rec, GetCharFormatId(rec, line, column)); }

// The style of the character before (line, column), across empty lines.
uint32_t StyleBefore(InstanceRecord* rec, int line, int column) {
    return StyleOf(rec, GetPrevCharFormatId(rec, line, column));
}

uint32_t StyleAfter(InstanceRecord* rec, int line, int column) {
    return StyleOf(rec, GetNextCharFormatId(rec, line, column));
}

bool IsRowMarkerLine(InstanceRecord* rec, int line) { return HasLineInfoFlag(rec, line, LINFO_ROW_END) != 0; }

// Lines on which the searches look for no resting place. Empty lines are passed as well, although
// SkipHiddenPos lets a cursor already on an empty line stay there.
bool IsPassedLine(InstanceRecord* rec, int line, bool skipHdrFtr) {
    const LineRecord* rl = LineAt(rec, line);
    return !rl || rl->len == 0 || IsMarkerLine(rec, line) || IsRowMarkerLine(rec, line) ||
           (skipHdrFtr && IsHdrFtrPara(rec, line));
}

}  // namespace

int IsHiddenFont(InstanceRecord* rec, int formatId) {
    const FontEntry* entry = FontAt(rec, formatId);
    if (!entry) return 0;
    if ((entry->style & CSTYLE_HIDDEN) && !rec->showHiddenText) return 1;
    if ((entry->style & CSTYLE_FNOTE_TEXT) && !rec->editFootnotes && !(rec->paintState & PSTATE_STYLE800_VISIBLE))
        return 1;
    // Of a field's code and its result one is hidden at any time: showFieldNames 0 hides the code,
    // nonzero hides the result.
    if (!rec->showFieldNames && entry->fieldId == FIELD_CODE) return 1;
    if (rec->showFieldNames && entry->fieldId == FIELD_RESULT) return 1;
    return 0;
}

// Needs protection on both sides of the insertion point to refuse. With columns 3 to 6 protected,
// 4, 5 and 6 are refused, while 3 has an open character before it and 7 is itself open.
int IsInsertAllowed(InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    // With word wrap nothing goes after the paragraph mark; an empty line has
    // no mark, and its column 0 is where the first character goes.
    if (column >= rl->len) return rec->wordWrap && rl->len > 0 ? 0 : 1;
    if (IsLockedHdrFtr(rec, line) || IsMarkerLine(rec, line)) return 0;
    // Inside a protected run only with the flag that opens it for editing;
    // in front of its first character always.
    if (!(rec->flags2 & FLAG2_EDIT_BETWEEN_PROTECTED) && (StyleAt(rec, line, column) & CSTYLE_PROTECT) &&
        (StyleBefore(rec, line, column) & CSTYLE_PROTECT))
        return 0;
    if (IsRowMarkerLine(rec, line)) return 0;
    return 1;
}

int IsProtectedPos(InstanceRecord* rec, int line, int column) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || column < 0 || column >= rl->len) return 0;
    if (IsLockedHdrFtr(rec, line) || IsMarkerLine(rec, line)) return 1;
    const bool lastLine = line == rec->totalLines - 1;
    // A line of one character directly below a header or footer paragraph is kept when it ends the
    // document or a section break line follows.
    if (rl->len == 1 && line > 0 && !IsHdrFtrPara(rec, line) && IsHdrFtrPara(rec, line - 1) &&
        (lastLine || HasLineInfoFlag(rec, line + 1, LINFO_SECTION_BREAK)))
        return 1;
    const uint32_t style = StyleAt(rec, line, column);
    if (style & CSTYLE_PROTECT) return 1;
    const uint32_t before = StyleBefore(rec, line, column);
    const uint32_t after = StyleAfter(rec, line, column);
    // An open character squeezed between two protected ones is protected too: with 4 and 6
    // protected, 5 is refused unless the flag opens such places.
    if (!(rec->flags2 & FLAG2_EDIT_BETWEEN_PROTECTED) && (before & CSTYLE_PROTECT) && (after & CSTYLE_PROTECT)) return 1;
    if (style & (CSTYLE_FNOTE_REF | CSTYLE_FNOTE_REST)) return 1;
    // Matches footnote text of a single character: the reference stands right before it and no
    // more footnote text follows.
    if ((style & CSTYLE_FNOTE_TEXT) && (before & CSTYLE_FNOTE_REF) && !(after & CSTYLE_FNOTE_TEXT)) return 1;
    const unsigned char ch = static_cast<unsigned char>(rl->text[column]);
    if (!rec->showParaMarks && !rec->pictureSelected && (style & CSTYLE_PICTURE)) {
        const FontEntry* entry = FontAt(rec, GetCharFormatId(rec, line, column));
        if (entry && entry->frameType) return 1;
    }
    if (ch == rec->cellChar || ch == CHAR_ROW_END) return 1;
    const LineRecord* next = lastLine ? nullptr : LineAt(rec, line + 1);
    // The paragraph mark that closes a frame: the next line lies outside any frame, or there is
    // none.
    if (rl->paraFrame > 0 && (!next || next->paraFrame == 0) && ch == rec->paraChar) return 1;
    const bool endsPara = (rl->flags & LFLAG_PARA_END) && column == rl->len - 1;
    if (endsPara && next && next->paraFrame != rl->paraFrame) return 1;
    // In HTML mode the document's last mark and a mark between paragraphs of different auxId are
    // kept, but a mark alone on its line, at column 0, is exempt.
    if (rec->htmlMode && endsPara && column > 0) {
        if (!next) return 1;
        const ParaFormat* a = ParaFormatOf(rec, rl->para);
        const ParaFormat* b = ParaFormatOf(rec, next->para);
        if (a && b && a->auxId != b->auxId) return 1;
    }
    if (endsPara && next && (next->flags & LFLAG_HDRFTR_MASK)) return 1;
    return 0;
}

int IsSkippedChar(InstanceRecord* rec, int line, int column) {
    const int id = GetCharFormatId(rec, line, column);
    const int prev = GetPrevCharFormatId(rec, line, column);
    // In HTML mode a hidden run keeps one resting place, its first character. With columns 4 to 7
    // hidden and link text from 8, the cursor may rest on 4, skips 5 to 7 and also 8, and may rest
    // on 9.
    if (rec->htmlMode) {
        const bool hidden = IsHiddenFont(rec, id) != 0;
        const bool prevHidden = IsHiddenFont(rec, prev) != 0;
        if (hidden && prevHidden) return 1;
        return !hidden && prevHidden && IsHypertextFont(rec, id) && !rec->showHiddenText ? 1 : 0;
    }
    if (IsHiddenFont(rec, id)) return 1;
    const int field = FieldOf(rec, id);
    // A field of another kind is passed as one unit: at columns 5 to 9 after plain text, 5 can be
    // rested on and 6 to 9 are skipped. The previous character may belong to a different field, so
    // adjoining fields merge into one unit.
    if (field != 0 && field != FIELD_CODE && field != FIELD_RESULT && FieldOf(rec, prev) > 0) return 1;
    return rec->showHdrFtr && !rec->hdrFtrBlocks && IsHdrFtrPara(rec, line) ? 1 : 0;
}

// An explicit motion code decides first. Otherwise the old and new positions are compared by page
// (page mode only), then line, then column; an unchanged position counts as forward.
int IsForwardMotion(InstanceRecord* rec) {
    if (rec->motionCode == MOTION_FORWARD || rec->motionCode == MOTION_DOWN) return 1;
    if (rec->motionCode == MOTION_BACK || rec->motionCode == MOTION_UP) return 0;
    // The page-mode comparison by y waits for the page layout; pages and lines decide meanwhile.
    if (rec->pageMode && rec->oldCurPage != rec->curPage) return rec->oldCurPage < rec->curPage ? 1 : 0;
    if (rec->oldCurLine != rec->curLine) return rec->oldCurLine < rec->curLine ? 1 : 0;
    return rec->curCol >= rec->oldCurCol ? 1 : 0;
}

namespace {

bool IsUpwardMotion(const InstanceRecord* rec) {
    return rec->curCommandId == CMD_LINE_UP || rec->curCommandId == CMD_PAGE_UP || rec->motionCode == MOTION_UP;
}

bool IsDownwardMotion(const InstanceRecord* rec) {
    return rec->curCommandId == CMD_LINE_DOWN || rec->curCommandId == CMD_PAGE_DOWN ||
           rec->motionCode == MOTION_DOWN;
}

// The column under the remembered x of a vertical motion, within the line.
int ColumnAtWantedX(InstanceRecord* rec, int line) {
    const int len = LineLength(rec, line);
    // The inner max keeps the upper bound at 0 or more on an empty line, since std::clamp requires
    // its bounds in order. On a line of 12 characters a column of 20 becomes 11.
    return std::clamp(PixToCol(rec, rec->wantedX, line), 0, std::max(len - 1, 0));
}

// Writes curLine and curCol only when a place is found, so on false the caller still has the old
// position.
bool FindForward(InstanceRecord* rec, int cursorLine, bool skipHdrFtr) {
    const LineRecord* cursor = LineAt(rec, cursorLine);
    for (int l = cursorLine; l < rec->totalLines; ++l) {
        // This also drops lines without a record, which is why LineAt can be used below without a
        // null test.
        if (IsPassedLine(rec, l, skipHdrFtr)) continue;
        int from = l == cursorLine ? rec->curCol + 1 : 0;
        // Down into another page column: the search starts under the remembered x.
        if (rec->pageMode && IsDownwardMotion(rec) && rec->wantedX >= 0 && l > rec->oldCurLine && cursor &&
            LineAt(rec, l)->colX != cursor->colX)
            from = std::max(from, ColumnAtWantedX(rec, l));
        for (int c = from; c < LineLength(rec, l); ++c) {
            if (IsSkippedChar(rec, l, c)) continue;
            rec->curLine = l;
            rec->curCol = c;
            return true;
        }
    }
    return false;
}

bool FindBackward(InstanceRecord* rec, int cursorLine, bool skipHdrFtr) {
    for (int l = cursorLine; l >= 0; --l) {
        if (IsPassedLine(rec, l, skipHdrFtr)) continue;
        const int len = LineLength(rec, l);
        // Only lines above the motion's starting line use the remembered x. With 10 characters and
        // a start at 6, columns 6 to 9 are tried, then 5 down to 0.
        if (IsUpwardMotion(rec) && rec->wantedX >= 0 && l < rec->oldCurLine) {
            // Up onto a line: under the remembered x, rightwards first.
            const int start = ColumnAtWantedX(rec, l);
            for (int c = start; c < len; ++c) {
                if (IsSkippedChar(rec, l, c)) continue;
                rec->curLine = l;
                rec->curCol = c;
                return true;
            }
            for (int c = start - 1; c >= 0; --c) {
                if (IsSkippedChar(rec, l, c)) continue;
                rec->curLine = l;
                rec->curCol = c;
                return true;
            }
            // Both directions have covered the whole line, so the leftward scan below would only
            // repeat them.
            continue;
        }
        // On the cursor's own line the scan begins left of the cursor, on earlier lines at their
        // last character.
        for (int c = l == cursorLine ? rec->curCol - 1 : len - 1; c >= 0; --c) {
            if (IsSkippedChar(rec, l, c)) continue;
            rec->curLine = l;
            rec->curCol = c;
            return true;
        }
    }
    return false;
}

}  // namespace

// Call after curLine, curCol and the old position are set, because the direction and the use of
// wantedX depend on them.
void SkipHiddenPos(InstanceRecord* rec) {
    const bool skipHdrFtr = rec->pageMode && !rec->showHdrFtr;
    const int line = rec->curLine;
    const LineRecord* rl = LineAt(rec, line);
    if (!rl) return;
    // A column at or past the line's end has no character to test, so only the line conditions can
    // move the cursor from there.
    const bool stays = !(rec->pageMode && IsRowMarkerLine(rec, line)) && !IsMarkerLine(rec, line) &&
                       !(skipHdrFtr && IsHdrFtrPara(rec, line)) &&
                       (rec->curCol >= rl->len || !IsSkippedChar(rec, line, rec->curCol));
    if (stays) return;
    const bool firstShown = rec->beginLine == line;
    if (IsForwardMotion(rec)) {
        if (!FindForward(rec, line, skipHdrFtr)) {
            rec->curLine = rec->totalLines - 1;
            rec->curCol = std::max(LineLength(rec, rec->curLine) - 1, 0);
        }
    } else {
        FindBackward(rec, line, skipHdrFtr);
    }
    if (firstShown && rec->curLine != line) {
        rec->beginLine = rec->curLine;
        rec->curRow = 0;
    } else {
        rec->curRow = rec->curLine - rec->beginLine;
    }
}

namespace {
bool Queued(HWND window, UINT first, UINT last) {
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so asking does not consume the input.
    return PeekMessageA(&msg, window, first, last, PM_NOREMOVE | PM_NOYIELD) != 0;
}

bool StretchingBlock(const InstanceRecord* rec) { return rec->hilightType != SEL_NONE && rec->stretchHilight; }
}  // namespace

// A character or key press, or while a block is stretched a mouse move.
int IsKeyPending(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (Queued(window, WM_CHAR, WM_CHAR) || Queued(window, WM_KEYDOWN, WM_KEYDOWN)) return 1;
    return StretchingBlock(rec) && Queued(window, WM_MOUSEMOVE, WM_MOUSEMOVE);
}

int IsInputPending(InstanceRecord* rec) {
    HWND window = rec->hWnd;
    if (Queued(window, WM_CHAR, WM_CHAR) || Queued(window, WM_KEYDOWN, WM_KEYDOWN)) return 1;
    // The range spans the down, up and double-click messages of the left, right and middle
    // buttons, which IsKeyPending does not look for.
    if (Queued(window, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK)) return 1;
    return StretchingBlock(rec) && Queued(window, WM_MOUSEMOVE, WM_MOUSEMOVE);
}
