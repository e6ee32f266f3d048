/*
 * Re-cuts the lines of an InstanceRecord to their wrap width and puts the cursor, the selection
 * and the repaint state back in step with the new cuts. WordWrap first tries a cheap fit test on
 * the cursor line. Otherwise it loops, with FillWrapBuffer reading lines into the record's buffer
 * and WrapParseBuffer writing them back. The record's wrapInLine and wrapOutLine carry the
 * progress between those calls. Cursor and block ends are turned into character offsets before the
 * loop and back into line and column after it, because line numbers do not survive a re-wrap.
 */
#include <windows.h>

#include <climits>
#include <cstring>
#include <vector>

#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "foundation/process_lock.h"
#include "layout/layout.h"

namespace {

// A test instrument: kept only while the test instruments are on, by every
// thread's WordWrap, under gWrapRequestsLock.
ProcessLock gWrapRequestsLock;
std::vector<WrapRequest> gWrapRequests;
constexpr size_t WRAP_REQUESTS_KEPT = 1000;

void RecordWrapRequest(int firstLine, int lineCount) {
    ProcessLockScope lock(gWrapRequestsLock);
    // A full list is emptied rather than trimmed, so after the 1001st request it holds that
    // request alone.
    if (gWrapRequests.size() >= WRAP_REQUESTS_KEPT) gWrapRequests.clear();
    gWrapRequests.push_back({firstLine, lineCount});
}

bool IsHdrFtrDelim(char c) { return c == CHAR_HEADER || c == CHAR_FOOTER || c == CHAR_FIRST_HEADER || c == CHAR_FIRST_FOOTER; }

// strchr also matches the terminating zero, so a zero character, which LastChar gives for a
// missing or empty line, has to be ruled out first.
bool IsBreakChar(const InstanceRecord* rec, char c) { return c && strchr(rec->breakChars, c) != nullptr; }

char LastChar(const LineRecord* rl) { return rl && rl->len > 0 ? rl->text[rl->len - 1] : 0; }

// A frame on the line decides at once. Otherwise the paragraph's flags do, and a paragraph index
// outside the table counts as plain text.
bool HdrFtrOrFramed(const InstanceRecord* rec, const LineRecord* rl) {
    if (!rl) return false;
    if (rl->paraFrame > 0) return true;
    if (!rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return false;
    return (rec->paraTable[rl->para].flags & PFLAG_HDRFTR_MASK) != 0;
}

// The fit test of the typing path: the cursor line is left as it is when it
// still fits its wrap width.
bool FastPathFits(InstanceRecord* rec, bool* fitFailed) {
    *fitFailed = false;
    int L = rec->curLine;
    LineRecord* rl = LineAt(rec, L);
    if (!rl) return false;
    // Lines carrying these marks always take the full wrap, whatever their width.
    const uint32_t refused =
        LINFO_TABS_CACHED | LINFO_SECTION_BREAK | LINFO_PAGE_BREAK | LINFO_COLUMN_BREAK | LINFO_ROW_END | LINFO_FLOW_JUMP;
    if (rl->info && (rl->info->flags & refused)) return false;
    if (rl->flags & LFLAG_HDRFTR_MASK) return false;
    // wrapWidth is compared with a character count here, while the limit further down is compared
    // with the x from ColToPix.
    if (rec->wrapWidth > 0 && rl->len > rec->wrapWidth) return false;
    if (rl->height == 0 && rl->len > 0 && rec->printView) return false;
    if (rl->len > 0 && IsBreakChar(rec, LastChar(rl))) return false;
    if (rl->len == 0) return true;

    const ParaFormat* pf = nullptr;
    if (rec->paraTable && rec->paraCount > 0) pf = &rec->paraTable[rl->para >= 0 && rl->para < rec->paraCount ? rl->para : 0];
    int limit = GetWrapWidth(rec, L, -1);
    if (pf) {
        limit -= pf->leftIndentPx + pf->rightIndentPx;
        if (rl->flags & LFLAG_PARA_FIRST) limit -= pf->firstIndentPx;
        const LineRecord* above = LineAt(rec, L - 1);
        if (L == 0 || (above && (above->flags & (LFLAG_PARA_END | LFLAG_BREAK_END)))) limit += pf->firstIndentPx;
    }
    int frame = rec->curTextFrame >= 0 && rec->curTextFrame < rec->totalTextFrames ? rec->curTextFrame : 0;
    if (rec->textFrameTable) limit += rec->textFrameTable[frame].x;
    // While more input waits in print view, a justified line is measured
    // unstretched, so typing does not re-wrap it at every character.
    bool unstretched = rl->info && (rl->info->flags & LINFO_JUSTIFIED) && rec->printView && IsInputPending(rec);
    // The flag is lifted only for the measurement and must be back before either return, or the
    // line would lose its justification.
    if (unstretched) rl->info->flags &= ~LINFO_JUSTIFIED;
    int x = ColToPix(rec, rl->len, L, 1024);
    if (unstretched) rl->info->flags |= LINFO_JUSTIFIED;
    if (x < limit) return true;
    *fitFailed = true;
    // Set only when the line was measured and found too wide. The refusals above return false with
    // it clear, and WordWrap treats the two cases differently.
    return false;
}

// Absolute position of a (line, column), and back, over the line lengths.
int AbsOf(const InstanceRecord* rec, int line, int col) {
    int pos = 0;
    for (int i = 0; i < line && i < rec->totalLines; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        pos += rl ? rl->len : 0;
    }
    return pos + col;
}

void RowColOf(const InstanceRecord* rec, int pos, int* line, int* col) {
    int i = 0;
    for (; i < rec->totalLines - 1; ++i) {
        const LineRecord* rl = LineAt(rec, i);
        int len = rl ? rl->len : 0;
        if (pos < len) break;
        pos -= len;
    }
    *line = i;
    *col = pos;
}

}  // namespace

const WrapRequest* WordWrapRequests(int* count) {
    ProcessLockScope lock(gWrapRequestsLock);
    *count = int(gWrapRequests.size());
    return gWrapRequests.data();
}

void ClearWordWrapRequests() {
    ProcessLockScope lock(gWrapRequestsLock);
    gWrapRequests.clear();
}

int WordWrap(InstanceRecord* rec, int firstLine, int lineCount) {
    NoteCall(__func__);
    if (TestInstrumentsOn()) RecordWrapRequest(firstLine, lineCount);
    if (!rec->wordWrap || !rec->lineTable || !rec->wrapBuf || !rec->wrapFonts) return 1;
    // The range must contain the cursor line, since the cursor is later found again by counting
    // characters from the start of the wrap.
    if (firstLine > rec->curLine) firstLine = rec->curLine;
    if (firstLine < 0) firstLine = 0;
    if (lineCount < 0) lineCount = 0;
    if ((long long)firstLine + lineCount < rec->curLine) lineCount = rec->curLine - firstLine + rec->winHeightRows;
    // Leaves room for the + 1 in the count handed to FillWrapBuffer.
    if (lineCount >= INT_MAX - 1) lineCount = INT_MAX - 2;

    int scope = rec->rewrapScope;
    // A deferred wrap widens the scope by one step, so the single-line fast path is never taken
    // while one is outstanding. Only the local copy changes here.
    if (rec->wrapDeferred) {
        if (scope == REWRAP_PARA) scope = REWRAP_RANGE;
        else if (scope == REWRAP_LINE) scope = REWRAP_PARA;
    }
    if (scope == REWRAP_PAGE) scope = REWRAP_RANGE;

    if (scope == REWRAP_LINE) {
        bool fitFailed = false;
        if (FastPathFits(rec, &fitFailed)) {
            // Nothing moved to another line, so one row is enough to repaint, unless a selection
            // is showing.
            if (rec->hilightType == SEL_NONE && (rec->paintFlag == PAINT_ALL || rec->paintFlag == PAINT_FROM_ROW))
                rec->paintFlag = PAINT_ROW;
            // An index past the last line means that no line is dirty.
            rec->firstDirtyLine = rec->totalLines;
            return 1;
        }
        if (fitFailed && (rec->paintState & PSTATE_KEEP_DIRTY_LINE) && rec->firstDirtyLine > rec->curLine)
            rec->firstDirtyLine = rec->curLine;
        scope = REWRAP_PARA;
        rec->rewrapScope = REWRAP_PARA;
    }

    // Put back at the end, so that wrapping by itself does not count as a modification.
    int savedModify = rec->modifyCount;
    int savedTotal = rec->totalLines;
    int blockBeg = 0, blockEnd = 0;
    bool endAtParaEnd = false;
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        blockBeg = AbsOf(rec, rec->hilightBegLine, rec->hilightBegCol);
        blockEnd = AbsOf(rec, rec->hilightEndLine, rec->hilightEndCol);
        endAtParaEnd = rec->hilightEndCol == LineLength(rec, rec->hilightEndLine) &&
                       LineEndsParagraph(rec, rec->hilightEndLine);
    }

    int start = firstLine;
    if (scope == REWRAP_PARA) {
        start = rec->curLine;
        const LineRecord* rl = LineAt(rec, start);
        // Starting one line higher lets text from the cursor line move up into the line above.
        if (start > 0 && rl && rl->len > 0 && LastChar(rl) != char(rec->paraChar)) --start;
    }
    if (start >= rec->totalLines) start = rec->totalLines - 1;
    if (start < 0) start = 0;

    // The cursor as an offset from the start line.
    int offset = 0;
    for (int i = start; i < rec->curLine && i < rec->totalLines; ++i) offset += LineLength(rec, i);
    const LineRecord* cursorLine = LineAt(rec, rec->curLine);
    // A cursor at or past the end of a line closed by the paragraph mark is held just behind the
    // mark, which the walk after the loop turns into column 0 of the next line.
    if (cursorLine && cursorLine->len > 0 && LastChar(cursorLine) == char(rec->paraChar) && rec->curCol >= cursorLine->len)
        offset += cursorLine->len;
    else
        offset += rec->curCol;

    const LineRecord* lastLine = LineAt(rec, rec->totalLines - 1);
    int lastParaId = lastLine ? lastLine->para : 0;

    // wrapOutLine is the last line written, so start - 1 says that nothing has been written yet.
    rec->wrapOutLine = start - 1;
    long long n = 0;
    while (n <= lineCount && start + n < rec->totalLines) {
        int before = rec->wrapOutLine;
        FillWrapBuffer(rec, int(start + n), int(lineCount - n + 1));
        int wroteFrom = rec->wrapOutLine;
        if (!WrapParseBuffer(rec, int(start + n))) {
            // No room for the pass: the lines read keep their text as it was.
            rec->wrapOutLine = wroteFrom;
            // With both markers equal, the clean-up after the loop finds no surplus to remove.
            rec->wrapInLine = wroteFrom;
            break;
        }
        int surplus = rec->wrapInLine - rec->wrapOutLine;
        if (surplus > 0) {
            if (surplus <= WRAP_OVERRUN_LINES && rec->wrapLen > 0 && rec->wrapInLine + 1 < rec->totalLines) {
                for (int i = rec->wrapOutLine + 1; i <= rec->wrapInLine; ++i) {
                    // Emptied in place; a column or frame start stays with the slot.
                    const LineRecord* old = LineAt(rec, i);
                    uint32_t kept = old ? old->flags & (LFLAG_NEW_COLUMN | LFLAG_FRAME_FIRST) : 0;
                    FreeLine(rec, i);
                    InitLine(rec, i);
                    if (LineRecord* rl = LineAt(rec, i)) {
                        rl->para = 0;
                        rl->flags |= kept;
                    }
                }
            } else {
                ShiftWrapLines(rec, rec->wrapInLine + 1, rec->wrapOutLine - rec->wrapInLine);
                rec->wrapInLine = rec->wrapOutLine;
            }
        }
        if (rec->wrapOutLine < 0) rec->wrapOutLine = 0;
        const LineRecord* written = LineAt(rec, rec->wrapOutLine);
        if (written && !(written->flags & (LFLAG_PARA_END | LFLAG_BREAK_END | LFLAG_LINE_BREAK)) &&
            rec->wrapOutLine > start && rec->wrapOutLine < start + (long long)lineCount - 1 &&
            rec->wrapOutLine >= before + 2)
            --rec->wrapOutLine;
        n = (long long)rec->wrapOutLine - start + 1;
        // curLine still has its value from before the wrap here.
        if (scope == REWRAP_PARA && rec->wrapOutLine >= rec->curLine) break;
    }
    if (rec->wrapInLine > rec->wrapOutLine && rec->wrapInLine < rec->totalLines) {
        // Emptied surplus lines left at the end of the last pass.
        bool allEmpty = true;
        // One line with text keeps the whole run, because the shift would overwrite it.
        for (int i = rec->wrapOutLine + 1; i <= rec->wrapInLine; ++i)
            if (LineLength(rec, i) > 0) allEmpty = false;
        if (allEmpty) ShiftWrapLines(rec, rec->wrapInLine + 1, rec->wrapOutLine - rec->wrapInLine);
    }

    // The cursor back on the same character.
    int line = start;
    // An offset equal to a line's length moves on to the next line, so only the last line can
    // leave the cursor at or past its end.
    while (line < rec->totalLines && LineLength(rec, line) <= offset && line + 1 < rec->totalLines) {
        offset -= LineLength(rec, line);
        ++line;
    }
    rec->curLine = line;
    rec->curCol = offset;
    cursorLine = LineAt(rec, rec->curLine);
    if (cursorLine && cursorLine->len > 0 && LastChar(cursorLine) == char(rec->paraChar) &&
        rec->curCol >= cursorLine->len) {
        // A cursor after the last paragraph mark (a paragraph break typed at
        // the end) stands on a new empty line; the moves that could leave it
        // there out of place (scrolls, cursor steps) keep it on the mark.
        if (rec->curLine + 1 >= rec->totalLines) {
            if (!InsertDeleteLines(rec, rec->totalLines - 1, 1, INSDEL_AFTER)) {
                rec->curCol = cursorLine->len;  // no room: the cursor stays at the end
                goto placed;
            }
        }
        ++rec->curLine;
        rec->curCol = 0;
    } else if (rec->curLine == rec->totalLines - 1 && HdrFtrOrFramed(rec, cursorLine) && cursorLine->len > 0) {
        // Text after a closing header, footer or framed line needs a line of its own. If none can
        // be inserted, the cursor stays where it is.
        if (InsertDeleteLines(rec, rec->totalLines - 1, 1, INSDEL_AFTER)) {
            ++rec->curLine;
            rec->curCol = 0;
        }
    }
    if (LineRecord* rl = LineAt(rec, rec->curLine); rl && rl->len == 0) {
        // An empty cursor line is given a paragraph mark with format id 0, so the cursor has a
        // character to stand on.
        if (LineAlloc(rec, rec->curLine, 0, 1)) {
            rl->text[0] = char(rec->paraChar);
            if (uint16_t* ids = LockLineFormatIds(rec, rec->curLine)) {
                ids[0] = 0;
                UnlockLineFormatIds(rec, rec->curLine);
            }
            rl->flags |= LFLAG_PARA_END;
            // A line added below a header, footer or frame takes paragraph 0 instead of the id the
            // last line had before the wrap.
            bool detached = rec->curLine == rec->totalLines - 1 && rec->curLine > 0 &&
                            HdrFtrOrFramed(rec, LineAt(rec, rec->curLine - 1));
            rl->para = detached ? 0 : lastParaId;
            rl->paraFrame = 0;
        }
    }
placed:
    if (rec->curCol < 0) rec->curCol = 0;
    if (rec->curCol > LineLength(rec, rec->curLine)) rec->curCol = LineLength(rec, rec->curLine);
    rec->curRow = rec->curLine - rec->beginLine;
    if (!rec->pageMode && rec->winHeightRows > 0 && rec->curRow >= rec->winHeightRows) {
        rec->curRow = rec->winHeightRows - 1;
        rec->beginLine = rec->curLine - rec->curRow;
    }
    rec->modifyCount = savedModify;

    if (rec->hilightType == SEL_CHAR_BLOCK) {
        RowColOf(rec, blockBeg, &rec->hilightBegLine, &rec->hilightBegCol);
        RowColOf(rec, blockEnd, &rec->hilightEndLine, &rec->hilightEndCol);
        // RowColOf puts a block end that lay behind a paragraph's last character at column 0 of
        // the next line. It is pulled back so the selection does not reach into the next
        // paragraph.
        if (endAtParaEnd && rec->hilightEndCol == 0 && rec->hilightEndLine > rec->hilightBegLine) {
            --rec->hilightEndLine;
            rec->hilightEndCol = LineLength(rec, rec->hilightEndLine);
        }
    }

    rec->wrapDeferred = 0;
    // The breaker has lowered firstDirtyLine to the first line whose cut changed.
    if (rec->totalLines != savedTotal) {
        // A changed line count shifts the rows below, so a partial repaint is not enough.
        // PAINT_ALL_CLEAR is kept as it is.
        if (rec->paintFlag != PAINT_ALL && rec->paintFlag != PAINT_ALL_CLEAR) rec->paintFlag = PAINT_ALL;
        if ((rec->paintState & PSTATE_KEEP_DIRTY_LINE)) {
            int low = rec->curLine > 0 ? rec->curLine - 1 : 0;
            if (rec->firstDirtyLine > low) rec->firstDirtyLine = low;
        }
    }
    return 1;
}
