/*
 * Keeps the block bounds in the instance record and answers questions about them for deleting,
 * copying, counting and painting. NormalizeBlock is the centre: it orders and clamps the ends,
 * fits them to table cells and can trim hidden text, and the delete check, the text export and the
 * word count of a selection run it before reading the bounds. The end column is exclusive
 * throughout, so code that needs the last selected character steps back from it, across lines if
 * necessary. The exported functions look up the record from the window and give a failure value
 * when there is none.
 */
#include <algorithm>
#include <utility>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/motion.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/commands.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "tables/tables.h"

// The selection state: begin and end in either order until NormalizeBlock
// puts them in order and clamps them to the document.

namespace {


bool IsProtectedId(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    return entry && (entry->style & CSTYLE_PROTECT);
}

// A character without a font entry reads as having no style bits, so callers can test the result
// directly.
uint32_t StyleAt(InstanceRecord* rec, int line, int column) {
    const FontEntry* entry = FontAt(rec, GetCharFormatId(rec, line, column));
    return entry ? entry->style : 0;
}

bool HiddenAt(InstanceRecord* rec, int line, int col) {
    return IsHiddenFont(rec, GetCharFormatId(rec, line, col)) != 0;
}

// The last character of a character block: the one before the end, or the
// last of the line before when the end column is 0.
bool LastBlockChar(const InstanceRecord* rec, int* line, int* col) {
    *line = rec->hilightEndLine;
    *col = rec->hilightEndCol - 1;
    // An end at column 0 belongs to the line before: (5,0) after a line of 12 characters gives
    // (4,11). Empty lines are passed over, and an end at (0,0) leaves no character, so the result
    // is false.
    while (*col < 0 && *line > 0) {
        --*line;
        *col = LineLength(rec, *line) - 1;
    }
    return *col >= 0;
}

// Strict order, so equal positions are not before each other; the two searches below rely on this
// to leave out the block end and take in the block start.
bool Before(int l1, int c1, int l2, int c2) { return l1 < l2 || (l1 == l2 && c1 < c2); }

// The first visible character at or after (line, col) that lies before the block end.
bool NextVisible(InstanceRecord* rec, int* line, int* col) {
    int l = *line, c = *col;
    while (l < rec->totalLines && Before(l, c, rec->hilightEndLine, rec->hilightEndCol)) {
        // Reaching the line's length moves on to column 0 of the next line, which also carries the
        // search over empty lines.
        if (c >= LineLength(rec, l)) {
            ++l;
            c = 0;
            continue;
        }
        if (!HiddenAt(rec, l, c)) {
            *line = l;
            *col = c;
            return true;
        }
        ++c;
    }
    // The caller's position is left untouched when nothing visible is found.
    return false;
}

bool PrevVisible(InstanceRecord* rec, int* line, int* col) {
    int l = *line, c = *col;
    while (l >= 0 && !Before(l, c, rec->hilightBegLine, rec->hilightBegCol)) {
        if (c < 0) {
            if (--l >= 0) c = LineLength(rec, l) - 1;
            continue;
        }
        if (c < LineLength(rec, l) && !HiddenAt(rec, l, c)) {
            *line = l;
            *col = c;
            return true;
        }
        --c;
    }
    return false;
}

// Pulls both ends inward to visible text. A cursor sitting exactly on an end moves with it;
// elsewhere it stays. If columns 2 to 4 are hidden, a begin at 2 becomes 5. A block that is hidden
// throughout keeps its bounds, since neither search finds a place to stop.
void TrimHiddenEnds(InstanceRecord* rec) {
    int l = rec->hilightBegLine, c = rec->hilightBegCol;
    if (c < LineLength(rec, l) && HiddenAt(rec, l, c) && NextVisible(rec, &l, &c)) {
        if (rec->curLine == rec->hilightBegLine && rec->curCol == rec->hilightBegCol) {
            rec->curLine = l;
            rec->curCol = c;
            rec->motionCode = MOTION_FORWARD;
        }
        rec->hilightBegLine = l;
        rec->hilightBegCol = c;
    }
    // This search is bounded by the begin as already moved, so the ends cannot cross.
    if (LastBlockChar(rec, &l, &c) && HiddenAt(rec, l, c) && PrevVisible(rec, &l, &c)) {
        if (rec->curLine == rec->hilightEndLine && rec->curCol == rec->hilightEndCol) {
            rec->curLine = l;
            rec->curCol = c + 1;
            rec->motionCode = MOTION_FORWARD;
        }
        rec->hilightEndLine = l;
        // PrevVisible gives the last character to keep; the stored end lies one past it.
        rec->hilightEndCol = c + 1;
    }
}

// A document with no lines still yields 0 as the upper limit, which keeps the clamp's range valid.
void ClampLines(InstanceRecord* rec) {
    int last = std::max(0, rec->totalLines - 1);
    rec->hilightBegLine = std::clamp(rec->hilightBegLine, 0, last);
    rec->hilightEndLine = std::clamp(rec->hilightEndLine, 0, last);
}

// The paragraph index is checked against the table before use; a line without a usable paragraph
// counts as body text.
bool IsHdrFtrLine(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return false;
    return (rec->paraTable[rl->para].flags & PFLAG_HDRFTR_MASK) != 0;
}

int ParaAuxId(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return 0;
    return rec->paraTable[rl->para].auxId;
}

bool IsSectionBreakLine(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->len > 0 && static_cast<unsigned char>(rl->text[rl->len - 1]) == CHAR_SECTION_BREAK;
}

// The block's last line for the header/footer rules (the line before when
// the end column is 0), and whether the block ends at that line's end.
int EffectiveLastLine(const InstanceRecord* rec, bool* atEnd) {
    int line = rec->hilightEndLine;
    if (rec->hilightType == SEL_LINE_BLOCK) {
        *atEnd = true;
        return line;
    }
    if (rec->hilightEndCol == 0 && line > rec->hilightBegLine) {
        *atEnd = true;
        return line - 1;
    }
    *atEnd = rec->hilightEndCol >= LineLength(rec, line) - 1;
    return line;
}

// The result is 1 whether or not a message is shown, so a silent check gives the same answer as a
// reporting one.
int Refuse(InstanceRecord* rec, int report, int message, const char* caption) {
    if (report) ReportError(rec, message, caption);
    return 1;
}

}  // namespace

// Returns 0 only when a character block turns out empty and is dropped to SEL_NONE; with no block
// at all it returns 1. Callers that need text must therefore test hilightType as well as the
// result.
int NormalizeBlock(InstanceRecord* rec) {
    if (rec->hilightType == SEL_NONE) return 1;
    ClampLines(rec);
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        if (rec->hilightBegLine == rec->hilightEndLine && rec->hilightBegCol == rec->hilightEndCol) {
            rec->hilightType = SEL_NONE;
            return 0;
        }
        if (rec->hilightEndLine < rec->hilightBegLine) {
            std::swap(rec->hilightBegLine, rec->hilightEndLine);
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        } else if (rec->hilightEndLine == rec->hilightBegLine && rec->hilightEndCol < rec->hilightBegCol) {
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        }
        // The columns are clamped after the swap, because the two ends have different limits: in a
        // line of 8 characters the begin may be 0 to 7, while the exclusive end may be 0 to 8.
        rec->hilightBegCol = std::clamp(rec->hilightBegCol, 0, std::max(0, LineLength(rec, rec->hilightBegLine) - 1));
        rec->hilightEndCol = std::clamp(rec->hilightEndCol, 0, LineLength(rec, rec->hilightEndLine));
        // A block over the whole document returns early, so neither the cell adjustment nor the
        // trimming of hidden text can shrink it.
        if (IsWholeDocBlock(rec)) return 1;
        AdjustCellBlockSelection(rec, &rec->hilightBegLine, &rec->hilightBegCol, &rec->hilightEndLine,
                                 &rec->hilightEndCol, 0);
    } else {
        if (rec->hilightEndLine < rec->hilightBegLine) {
            std::swap(rec->hilightBegLine, rec->hilightEndLine);
            std::swap(rec->hilightBegCol, rec->hilightEndCol);
        }
        if (IsWholeDocBlock(rec)) return 1;
    }
    // The cell adjustment receives the bounds by pointer, so the lines are brought back inside the
    // document before they are used as indexes.
    ClampLines(rec);
    rec->stretchHilight = 0;
    if ((rec->flags & FLAG_NORMALIZE_OVER_HIDDEN) && !rec->showHiddenText && rec->hilightType == SEL_CHAR_BLOCK)
        TrimHiddenEnds(rec);
    return 1;
}

// Expects ordered bounds, as it tests the begin against the document's start and the end against
// its last line.
int IsWholeDocBlock(InstanceRecord* rec) {
    int last = rec->totalLines - 1;
    if (rec->hilightType == SEL_NONE || rec->hilightBegLine != 0) return 0;
    if (rec->hilightType == SEL_LINE_BLOCK) return rec->hilightEndLine == last ? 1 : 0;
    if (rec->hilightBegCol != 0) return 0;
    // The document's final character may stay outside: with a last line of 5 characters, an end
    // column of 4 already counts.
    if (rec->hilightEndLine == last && rec->hilightEndCol >= LineLength(rec, last) - 1) return 1;
    // When the last line holds a single character, a block that stops at the end of the line
    // before it also counts as whole.
    if (last >= 1 && LineLength(rec, last) == 1 && rec->hilightEndLine == last - 1 &&
        rec->hilightEndCol >= LineLength(rec, last - 1))
        return 1;
    return 0;
}

// Widens a character block so that it does not cut a footnote apart. Only the styles of its first
// and last characters decide whether anything is done. The new bounds are gathered in locals and
// stored at the end, so a return of 0 leaves the block as it was.
int ExtendBlockOverFootnotes(InstanceRecord* rec) {
    if (rec->hilightType != SEL_CHAR_BLOCK) return 0;
    int endLine, endCol;
    if (!LastBlockChar(rec, &endLine, &endCol)) endLine = endCol = 0;
    uint32_t touched = StyleAt(rec, rec->hilightBegLine, rec->hilightBegCol) | StyleAt(rec, endLine, endCol);
    if (!(touched & CSTYLE_FNOTE_MASK)) return 1;
    // Over a run of characters with the bit, in either direction: to the
    // nearest character without it (the style locator's walk).
    auto walkBack = [&](int* line, int* col, uint32_t bit) -> bool {
        int l = *line, c = *col - 1;
        if (!LocateStyleChar(rec, bit, 0, &l, &c, 0)) return false;
        *line = l;
        *col = c;
        return true;
    };
    auto walkForward = [&](int* line, int* col, uint32_t bit) -> bool {
        return LocateStyleChar(rec, bit, 0, line, col, 1) != 0;
    };
    int bl = rec->hilightBegLine, bc = rec->hilightBegCol;
    uint32_t first = StyleAt(rec, bl, bc);
    if (first & (CSTYLE_FNOTE_TEXT | CSTYLE_FNOTE_REST)) {
        // Back to the nearest reference mark before it.
        int l = bl, c = bc;
        bool found = false;
        while (!found) {
            if (--c < 0) {
                if (--l < 0) return 0;
                // Set to the length, not the last index, because the loop takes one off before it
                // reads; empty lines are thus skipped too.
                c = LineLength(rec, l);
                continue;
            }
            if (StyleAt(rec, l, c) & CSTYLE_FNOTE_REF) found = true;
        }
        bl = l;
        bc = c;
        // The begin now stands on a reference mark, so the next step can treat it like a block
        // that started there.
        first = CSTYLE_FNOTE_REF;
    }
    if (first & CSTYLE_FNOTE_REF) {
        int l = bl, c = bc;
        if (!walkBack(&l, &c, CSTYLE_FNOTE_REF)) return 0;
        // The walk stops on the character before the mark. For a mark in columns 5 and 6 it stops
        // at 4, and adding one gives the mark's first column.
        ++c;
        if (c >= LineLength(rec, l) && l + 1 < rec->totalLines) {
            ++l;
            c = 0;
        }
        bl = l;
        bc = c;
    }
    int el = endLine, ec = endCol;
    const uint32_t order[3] = {CSTYLE_FNOTE_REF, CSTYLE_FNOTE_TEXT, CSTYLE_FNOTE_REST};
    bool moved = false;
    // The order matters: each walk ends on the first character without its bit, and that character
    // is then tested for the next part of the footnote.
    for (uint32_t bit : order) {
        if (!(StyleAt(rec, el, ec) & bit)) continue;
        if (!walkForward(&el, &ec, bit)) return 0;
        moved = true;
    }
    rec->hilightBegLine = bl;
    rec->hilightBegCol = bc;
    // Without a walk, el and ec still name the last selected character, not the exclusive end, so
    // storing them would cut one character off.
    if (moved) {
        rec->hilightEndLine = el;
        rec->hilightEndCol = ec;
    }
    return 1;
}

// Answers 1 unless the block lies within one table and the line's cell falls outside the selected
// columns. Lines outside the table, other block types and line numbers out of range therefore all
// give 1.
int IsLineInCellSelection(InstanceRecord* rec, int line) {
    if (rec->hilightType != SEL_CHAR_BLOCK || line < 0 || line >= rec->totalLines) return 1;
    const LineRecord* target = LineAt(rec, line);
    const LineRecord* begin = LineAt(rec, rec->hilightBegLine);
    const LineRecord* end = LineAt(rec, rec->hilightEndLine);
    if (!target || !begin || !end || target->cell <= 0 || begin->cell <= 0 || end->cell <= 0) return 1;
    if (!IsSameTable(rec, begin->cell, end->cell) || !IsSameTable(rec, begin->cell, target->cell)) return 1;
    auto span = [&](int cell) {
        return rec->cellTable && cell < rec->cellCount ? std::max(1, int(rec->cellTable[cell].colSpan)) : 1;
    };
    int a = GetCellColumn(rec, begin->cell), b = GetCellColumn(rec, end->cell);
    int from = std::min(a, b);
    // Cells at column 1 with span 1 and column 3 with span 2 select columns 1 to 4. A target at
    // column 0 with span 2 reaches column 1 and is included; one at column 5 is not.
    int to = std::max(a + span(begin->cell), b + span(end->cell)) - 1;
    int col = GetCellColumn(rec, target->cell);
    return col + span(target->cell) - 1 < from || col > to ? 0 : 1;
}

// Returns 1 at the first protected character, so at most one message is shown. The loop expects
// ordered lines; CheckBlockDelete normalises before calling it.
int BlockHasProtectedText(InstanceRecord* rec, int report) {
    if (rec->hilightType == SEL_NONE) return 0;
    const bool lineBlock = rec->hilightType == SEL_LINE_BLOCK;
    for (int line = rec->hilightBegLine; line <= rec->hilightEndLine; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl || rl->len <= 0) continue;
        int from = (!lineBlock && line == rec->hilightBegLine) ? rec->hilightBegCol : 0;
        int to = (!lineBlock && line == rec->hilightEndLine) ? std::min(rec->hilightEndCol, rl->len) : rl->len;
        bool found = false;
        if (IsPackedFormat(rl)) {
            // A packed line has one format for all its characters, so a single test is enough,
            // provided the block covers at least one of them.
            found = from < to && IsProtectedId(rec, rl->cfmt.packed.id);
        } else {
            for (int col = std::max(from, 0); col < to && !found; ++col)
                found = IsProtectedId(rec, GetCharFormatId(rec, line, col));
        }
        if (found) {
            if (report) ReportError(rec, MSG_SELECTION_PROTECTED, MessageText(MSG_TEXT_PROTECTED));
            return 1;
        }
    }
    return 0;
}

// Returns 0 when the delete may go on and 1 when it is refused. The call can change the block: it
// normalises it, and may shorten it at a header marker, so read the bounds again afterwards.
int CheckBlockDelete(InstanceRecord* rec, int report) {
    if (!NormalizeBlock(rec) || (rec->flags & FLAG_SKIP_DELETE_CHECKS)) return 0;
    if (rec->hilightType == SEL_NONE) return 0;
    bool whole = IsWholeDocBlock(rec) != 0;
    int bl = rec->hilightBegLine;
    int bc = rec->hilightType == SEL_CHAR_BLOCK ? rec->hilightBegCol : 0;
    bool atEnd = false;
    int el = EffectiveLastLine(rec, &atEnd);
    // Refuses a block of complete lines that begins right after a header or footer line and
    // reaches the document's end or a line closed by a section break, since no body line would
    // remain between them.
    if (!whole && bc == 0 && bl > 0 && IsHdrFtrLine(rec, bl - 1) && atEnd && !IsHdrFtrLine(rec, el) &&
        (el >= rec->totalLines - 1 || IsSectionBreakLine(rec, el + 1)))
        return Refuse(rec, report, MSG_KEEP_ONE_HDRFTR_LINE, MessageText(MSG_TEXT_PROTECTED));
    // A delete starting inside a paragraph joins it to the block's last one; in HTML mode the two
    // must have the same auxId.
    if (rec->htmlMode && bc > 0 && ParaAuxId(rec, bl) != ParaAuxId(rec, el))
        return Refuse(rec, report, MSG_HTML_PARA_JOIN, MessageText(MSG_TEXT_PROTECTED));
    if (!whole && IsHdrFtrLine(rec, bl) != IsHdrFtrLine(rec, el)) {
        bool bodyStart = !IsHdrFtrLine(rec, bl);
        const LineRecord* lastRec = LineAt(rec, el);
        bool onHeaderMarker = lastRec && (lastRec->flags & (LFLAG_HEADER | LFLAG_FIRST_HEADER));
        if (bodyStart && onHeaderMarker && el > 0 && !IsHdrFtrLine(rec, el - 1)) {
            // A block that runs onto the next section's header marker ends before it.
            rec->hilightEndLine = el - 1;
            rec->hilightEndCol = LineLength(rec, el - 1);
        } else if (!(bodyStart && !IsHdrFtrLine(rec, el))) {
            return Refuse(rec, report, MSG_SELECTION_CROSSES_HDRFTR, MessageText(MSG_INVALID_SELECTION));
        }
    }
    if (whole) return 0;
    return BlockHasProtectedText(rec, report);
}

// With no block the range is the whole document, which VyrGetWordCount uses on purpose. A line
// block is normalised in the record; a character block is only clamped in the locals and keeps the
// order of its stored lines. Any of the output pointers may be null.
int GetBlockRange(InstanceRecord* rec, int* begLine, int* begCol, int* endLine, int* endCol) {
    int bl = 0, bc = 0, el = rec->totalLines - 1, ec = LineLength(rec, rec->totalLines - 1);
    if (rec->hilightType == SEL_LINE_BLOCK) {
        NormalizeBlock(rec);
        bl = rec->hilightBegLine;
        el = rec->hilightEndLine;
        ec = LineLength(rec, el);
    } else if (rec->hilightType == SEL_CHAR_BLOCK) {
        bl = std::clamp(rec->hilightBegLine, 0, rec->totalLines - 1);
        el = std::clamp(rec->hilightEndLine, 0, rec->totalLines - 1);
        bc = std::clamp(rec->hilightBegCol, 0, std::max(0, LineLength(rec, bl) - 1));
        ec = std::clamp(rec->hilightEndCol, 0, LineLength(rec, el));
        if (bl == el && bc > ec) bc = ec;
    }
    if (begLine) *begLine = bl;
    if (begCol) *begCol = bc;
    if (endLine) *endLine = el;
    if (endCol) *endCol = ec;
    return 1;
}

extern "C" int WINAPI SelectVyrText(HWND window, int firstLine, int firstCol, int lastLine, int lastCol, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    // A negative column marks the line argument as an absolute position, which is turned into a
    // line and column.
    if (firstCol < 0) AbsToRowCol(rec, firstLine, &firstLine, &firstCol);
    if (lastCol < 0) {
        AbsToRowCol(rec, lastLine, &lastLine, &lastCol);
        // An absolute end just after a paragraph falls on column 0 of the next line; it is moved
        // back to the end of the paragraph's own line, so the next line is not touched.
        if (rec->wordWrap && lastCol == 0 && lastLine > 0 && LineEndsParagraph(rec, lastLine - 1)) {
            --lastLine;
            lastCol = LineLength(rec, lastLine);
        }
    }
    // The repaint and the cell test read the bounds before any normalisation:
    // they are stored inside the document.
    int last = rec->totalLines - 1;
    firstLine = std::clamp(firstLine, 0, last);
    lastLine = std::clamp(lastLine, 0, last);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = firstLine;
    rec->hilightBegCol = std::clamp(firstCol, 0, LineLength(rec, firstLine));
    rec->hilightEndLine = lastLine;
    rec->hilightEndCol = std::clamp(lastCol, 0, LineLength(rec, lastLine));
    rec->stretchHilight = 0;
    if (repaint) PaintWindow(rec);
    return 1;
}

// Only the type is reset; the old bounds stay in the record and mean nothing while it is SEL_NONE.
extern "C" int WINAPI DeselectVyrText(HWND window, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    rec->hilightType = SEL_NONE;
    if (repaint) PaintWindow(rec);
    return 1;
}

extern "C" int WINAPI VyrNormalizeBlock(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? NormalizeBlock(rec) : 0;
}

extern "C" int WINAPI VyrLineSelected(HWND window, int line) {
    InstanceRecord* rec = GetInstanceRecord(window);
    return rec ? IsLineInCellSelection(rec, line) : 0;
}

// Bit 1 of flags counts the selection, bit 2 takes in header and footer lines, bit 4 takes in
// hidden text. The result is -1 for a window without a record or a selection that normalises to
// nothing.
extern "C" int WINAPI VyrGetWordCount(HWND window, int flags) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return -1;
    int savedType = rec->hilightType;
    if (flags & 1) {
        if (rec->hilightType != SEL_NONE && !NormalizeBlock(rec)) return -1;
    } else {
        rec->hilightType = SEL_NONE;  // the whole document, the selection set aside
    }
    int bl, bc, el, ec;
    GetBlockRange(rec, &bl, &bc, &el, &ec);
    // The type was cleared only to make GetBlockRange return the whole document, so it is put back
    // before counting.
    rec->hilightType = (flags & 1) ? rec->hilightType : savedType;
    int count = 0;
    bool any = false, prevSep = false;
    for (int line = bl; line <= el; ++line) {
        if (!(flags & 2) && IsHdrFtrLine(rec, line)) continue;
        const LineRecord* rl = LineAt(rec, line);
        int from = line == bl ? bc : 0;
        int to = line == el ? ec : (rl ? rl->len : 0);
        for (int col = from; rl && col < to && col < rl->len; ++col) {
            int id = GetCharFormatId(rec, line, col);
            if (!(flags & 4) && IsHiddenFont(rec, id)) continue;
            unsigned char c = static_cast<unsigned char>(rl->text[col]);
            const FontEntry* entry = FontAt(rec, id);
            bool sep = c == ' ' || c == CHAR_TAB || IsParaEndChar(rec, c) || (entry && (entry->style & CSTYLE_PICTURE));
            // A word is counted when a separator follows it: in "ab  cd" the first space counts
            // one, the second none, and the last word is added after the loop. Leading separators
            // count nothing because any is still false.
            if (any && !prevSep && sep) ++count;
            prevSep = sep;
            any = true;
        }
        // A text-mode line ends without a character: its end still parts two words.
        if (!rec->wordWrap && any && line < el) {
            if (!prevSep) ++count;
            prevSep = true;
        }
    }
    if (!any) return 1;
    if (!prevSep) ++count;
    return count;
}

extern "C" HGLOBAL WINAPI VyrGetTextSel(HWND window, int* size) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return nullptr;
    if (!CopyToClipboard(rec, CMD_COPY, 0) || !rec->textSelHandle) return nullptr;
    HGLOBAL handle = rec->textSelHandle;
    // Clearing the field keeps the record from holding a handle it has given away.
    rec->textSelHandle = nullptr;  // the host owns it now
    if (size) *size = rec->textSelLength;
    return handle;
}
