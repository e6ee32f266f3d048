/*
 * Moves the cursor by character, word, line, page or document and keeps the scroll position in
 * step with it. A motion typically settles the selection first, which anchors a Shift block at the
 * old position, then either passes to its page-mode counterpart or changes curLine, curCol and
 * curRow, shifting beginLine at a window edge. Vertical moves share wantedX, so that the cursor
 * aims at one x across lines of different length. Jumps go through PosCurLine, which takes a line
 * number counted from 1, while curLine counts from 0.
 */
#include <algorithm>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/motion.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "foundation/vyr.h"
#include "layout/layout.h"
#include "print/print.h"
#include "tables/tables.h"

// The keyboard motions of every view but page mode, which has twins of its
// own.  Each motion moves the cursor fields, says what the repaint has to do
// and repaints; the repaint completes it (row range, hidden text, caret).

void ClampCursorColumn(InstanceRecord* rec) {
    // Outside word-wrap mode the cursor may stand past the text, so nothing is limited. In
    // word-wrap mode length 5 allows columns 0 to 4, and an empty line gives -1, raised to 0.
    if (!rec->wordWrap) return;
    rec->curCol = std::max(0, std::min(rec->curCol, LineLength(rec, rec->curLine) - 1));
}

// For moves that leave the view where it was: PaintWindow still has to run to finish the motion,
// but is asked for neither a re-wrap nor a repaint of text.
int CaretOnlyRepaint(InstanceRecord* rec) {
    rec->rewrapScope = REWRAP_NONE;
    rec->paintFlag = PAINT_NOTHING;
    return PaintWindow(rec);
}

// Leaves rewrapScope as the caller set it, which is how CursorUp gets its paragraph re-wrap.
int WholeWindowRepaint(InstanceRecord* rec) {
    rec->paintFlag = PAINT_ALL;
    rec->backgroundPictureInUse = 0;  // the view moved
    return PaintWindow(rec);
}

// A negative wantedX means that no x is held. The x is measured on the current line, so this has
// to run before curLine changes. One already held is kept, which lets repeated moves come back to
// it after a short line.
void TakeWantedX(InstanceRecord* rec) {
    if (rec->wantedX < 0) rec->wantedX = gCursorGeometry.colToPix(rec, rec->curCol, rec->curLine, 1);
}

int ColumnAtWantedX(InstanceRecord* rec, int line) { return gCursorGeometry.pixToCol(rec, rec->wantedX, line); }

namespace {

bool IsBlank(char c) { return c == ' ' || c == CHAR_TAB; }

// Gives 0 for a missing line or a column outside the text. Callers cast the result to unsigned
// char before comparing it with marker codes, since char can be signed and codes above 127 would
// turn negative.
char CharAt(const InstanceRecord* rec, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && col >= 0 && col < rl->len ? rl->text[col] : 0;
}

// The high bit of GetKeyState says that the key is down; the low bit is only its toggle state.
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

bool IsHdrFtrParaLine(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    // The paragraph id is checked against the table before it is used as an index; a line whose id
    // is out of range does not count as header or footer text.
    if (!rl || !rec->paraTable || rl->para < 0 || rl->para >= rec->paraCount) return false;
    return (rec->paraTable[rl->para].flags & PFLAG_HDRFTR_MASK) != 0;
}

// Where the previous-word scan starts on a line whose end the cursor stands
// at: before the paragraph mark when there is one, else on the last character.
int ScanStartAtLineEnd(const InstanceRecord* rec, int line) {
    // "word" followed by a mark has length 5 and starts the scan at 3; without the mark its length
    // is 4 and the start is again 3. An empty line gives -1, so the scan loop does not run on it.
    int len = LineLength(rec, line);
    if (len > 0 && IsParaEndChar(rec, static_cast<unsigned char>(CharAt(rec, line, len - 1)))) return len - 2;
    return len - 1;
}

}  // namespace

// Has to run before the cursor moves: with Shift held and no character block yet, the block starts
// empty at the current position. A character block that exists keeps its anchor and is only marked
// for stretching. Without Shift such a block is removed and the window repainted at once.
int BeginKeySelection(InstanceRecord* rec) {
    KillScrollTimer(rec);
    if (rec->pictureSelected) rec->hilightType = SEL_NONE;
    if (ShiftHeld()) {
        if (rec->hilightType != SEL_CHAR_BLOCK) {
            rec->hilightType = SEL_CHAR_BLOCK;
            rec->hilightBegLine = rec->hilightEndLine = rec->curLine;
            rec->hilightBegCol = rec->hilightEndCol = rec->curCol;
        }
        rec->stretchHilight = 1;
    } else if (rec->hilightType == SEL_CHAR_BLOCK) {
        rec->hilightType = SEL_NONE;
        PaintWindow(rec);
    }
    rec->inputFontId = -1;
    rec->selectedObject = 0;
    rec->pictureSelected = 0;
    rec->hilightCellMode = 0;
    return 1;
}

int CursorUp(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    if (rec->pageMode) return PageModeCursorUp(rec);
    int len = LineLength(rec, rec->curLine);
    // On the last line, a stretched block with the cursor on the last character first shrinks to
    // the line start, the reverse of the jump CursorDown makes there. With length 8, column 7 goes
    // to 0 and the line stays the same.
    if (rec->curLine == rec->totalLines - 1 && rec->hilightType == SEL_CHAR_BLOCK && rec->stretchHilight &&
        len == rec->curCol + 1) {
        rec->curCol = 0;
        return CaretOnlyRepaint(rec);
    }
    if (rec->curLine <= 0) return 1;
    TakeWantedX(rec);
    --rec->curLine;
    rec->curCol = ColumnAtWantedX(rec, rec->curLine);
    // On the top row the view moves up with the cursor: beginLine 10 and curLine 10 both become 9,
    // and the row is 0. The second bound keeps the cursor's line from lying above the view.
    if (rec->curRow <= 0) {
        rec->beginLine = std::max(0, rec->beginLine - 1);
        rec->beginLine = std::min(rec->beginLine, rec->curLine);
        rec->curRow = rec->curLine - rec->beginLine;
        if (rec->wordWrap) {
            ClampCursorColumn(rec);
            rec->rewrapScope = REWRAP_PARA;
        }
        return WholeWindowRepaint(rec);
    }
    --rec->curRow;
    ClampCursorColumn(rec);
    return CaretOnlyRepaint(rec);
}

int CursorDown(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    if (rec->pageMode) return PageModeCursorDown(rec);
    int last = rec->totalLines - 1;
    if (rec->curLine >= last) {
        int len = LineLength(rec, rec->curLine);
        // Stretching a block down from the last line takes the rest of the document.
        if (rec->hilightType == SEL_CHAR_BLOCK && rec->stretchHilight && rec->curCol + 1 < len) {
            rec->curCol = len - 1;
            return CaretOnlyRepaint(rec);
        }
        return 1;
    }
    TakeWantedX(rec);
    if (rec->curLine >= gCursorGeometry.lastPaintedLine(rec)) {
        ++rec->curLine;
        rec->curCol = ColumnAtWantedX(rec, rec->curLine);
        if (rec->wordWrap) {
            rec->curRow = rec->winHeightRows - 1;
            ++rec->beginLine;
        } else {
            rec->curRow = rec->winHeightRows;
            rec->beginLine = rec->curLine - rec->winHeightRows;
        }
        if (rec->beginLine < 0) {
            rec->beginLine = 0;
            rec->curRow = rec->curLine;
        }
        ClampCursorColumn(rec);
        return WholeWindowRepaint(rec);
    }
    ++rec->curRow;
    ++rec->curLine;
    rec->curCol = ColumnAtWantedX(rec, rec->curLine);
    ClampCursorColumn(rec);
    return CaretOnlyRepaint(rec);
}

int CursorLeft(InstanceRecord* rec) {
    NoteCall(__func__);
    int had = rec->hilightType;
    BeginKeySelection(rec);
    if (had != SEL_NONE && rec->hilightType == SEL_NONE) return 1;  // the key only removed the block
    if (rec->pageMode) return PageModeCursorLeft(rec);
    if (rec->curCol > 0) {
        --rec->curCol;
        return CaretOnlyRepaint(rec);
    }
    if (rec->curLine <= 0) return 1;
    --rec->curLine;
    rec->curCol = std::max(0, LineLength(rec, rec->curLine) - 1);
    // Already on the top row, so the line moved to becomes the first one shown.
    if (rec->curRow <= 0) {
        rec->curRow = 0;
        rec->beginLine = rec->curLine;
        return WholeWindowRepaint(rec);
    }
    --rec->curRow;
    rec->paintFlag = PAINT_NOTHING;
    rec->rewrapScope = REWRAP_LINE;
    return PaintWindow(rec);
}

int CursorRight(InstanceRecord* rec) {
    NoteCall(__func__);
    int had = rec->hilightType;
    BeginKeySelection(rec);
    if (had != SEL_NONE && rec->hilightType == SEL_NONE) return 1;
    // The second argument tells the page-mode function that this key press has just started the
    // block.
    if (rec->pageMode) return PageModeCursorRight(rec, had == SEL_NONE && rec->hilightType == SEL_CHAR_BLOCK);
    // The column is bounded even where there is no text: with maxLineLen 300 the cursor stops at
    // 299.
    if (rec->curCol + 1 >= rec->maxLineLen) return 1;
    int len = LineLength(rec, rec->curLine);
    // In word-wrap mode a step right from the last character goes to the start of the next line;
    // outside it the column simply grows past the text.
    if (rec->wordWrap && rec->curCol + 1 >= len) {
        if (rec->curLine < rec->totalLines - 1) {
            ++rec->curLine;
            rec->curCol = 0;
            rec->curRow = rec->curLine - rec->beginLine;
            return PaintWindow(rec);
        }
        // After the document's closing paragraph mark there is no place to stand.
        if (len > 0 && static_cast<unsigned char>(CharAt(rec, rec->curLine, len - 1)) == rec->paraChar)
            return CaretOnlyRepaint(rec);
    }
    ++rec->curCol;
    return CaretOnlyRepaint(rec);
}

int CursorLineStartOrUp(InstanceRecord* rec) {
    NoteCall(__func__);
    // CursorUp settles the selection itself, so it is done here only when the cursor stays on its
    // line.
    if (rec->curCol == 0) return CursorUp(rec);
    BeginKeySelection(rec);
    rec->curCol = 0;
    return WholeWindowRepaint(rec);
}

int CursorNextLineStart(InstanceRecord* rec) {
    NoteCall(__func__);
    // The last line has no next start, so the cursor goes to its end instead.
    if (rec->curLine >= rec->totalLines - 1) return CursorLineEnd(rec);
    rec->curCol = 0;
    return CursorDown(rec);
}

int CursorLineHome(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    rec->curCol = 0;
    rec->oldCurCol = 0;
    return CaretOnlyRepaint(rec);
}

int CursorLineEnd(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    int len = LineLength(rec, rec->curLine);
    if (len == 0) return 1;
    // maxLineLen - 1 is the highest column allowed. For a line of length 5 the result is 5, or 4
    // after the word-wrap step below.
    rec->curCol = std::min(len, rec->maxLineLen - 1);
    // In word-wrap mode the cursor rests on the mark or the last character, never after it.
    if (rec->wordWrap) --rec->curCol;
    return CaretOnlyRepaint(rec);
}

int CursorDocHome(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    rec->curCol = 0;
    int line = 1;
    if (rec->pageMode) {
        if (rec->showHdrFtr) {
            rec->curPage = 0;
            SyncDisplayedPages(rec);
            line = 2;
        } else {
            line = rec->totalLines;
            for (int i = 0; i < rec->totalLines; ++i) {
                if (!IsHdrFtrParaLine(rec, i)) {
                    line = i + 1;
                    break;
                }
            }
        }
    }
    return PosCurLine(rec, line);
}

int CursorDocEnd(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    int len = LineLength(rec, rec->totalLines - 1);
    // A last line of length 6 gives column 5 in word-wrap mode and 6 outside it; the maximum
    // covers an empty line, where len - 1 is -1.
    rec->curCol = std::max(0, rec->wordWrap ? len - 1 : len);
    if (rec->pageMode && rec->showHdrFtr) {
        rec->curPage = std::max(0, rec->pageCount - 1);
        SyncDisplayedPages(rec);
    }
    return PosCurLine(rec, rec->totalLines);
}

// Searches leftward on the current line and rests on the tab itself, or in column 0 when there is
// none. Inside a table cell of the print view it selects the previous cell instead.
int CursorPrevTab(InstanceRecord* rec) {
    NoteCall(__func__);
    const LineRecord* rl = LineAt(rec, rec->curLine);
    if (rec->printView && rl && rl->cell > 0) return SelectPrevCell(rec);
    int len = rl ? rl->len : 0;
    if (len == 0) return 1;
    rec->curCol = std::max(0, std::min(rec->curCol, len - 1));
    // On a tab the cursor steps off first, or the search would end where it began: with tabs at 3
    // and 7, column 7 leads to 3.
    if (rec->curCol > 0 && rl->text[rec->curCol] == CHAR_TAB) --rec->curCol;
    while (rec->curCol > 0 && rl->text[rec->curCol] != CHAR_TAB) --rec->curCol;
    return CaretOnlyRepaint(rec);
}

// Scans forward, across lines if need be, for a non-blank that follows a blank. In "ab cd" from
// column 0, the blank at 2 sets seenBlank and the c at 3 is the stop.
int CursorNextWord(InstanceRecord* rec) {
    NoteCall(__func__);
    BeginKeySelection(rec);
    rec->motionCode = MOTION_FORWARD;
    bool seenBlank = false;
    for (;;) {
        int len = LineLength(rec, rec->curLine);
        int start = rec->curCol;
        for (int i = start; i < len; ++i) {
            char c = CharAt(rec, rec->curLine, i);
            // The mark the scan starts on must not stop it, or the cursor could not leave it;
            // hence i > start. On a following line seenBlank is already set, so a mark in column 0
            // does stop it and an empty paragraph gets its own stop.
            if ((seenBlank && !IsBlank(c)) || (i > start && IsParaEndChar(rec, static_cast<unsigned char>(c)))) {
                rec->curCol = i;
                return PosCurLine(rec, rec->curLine + 1);
            }
            if (IsBlank(c)) seenBlank = true;
        }
        if (rec->curLine >= rec->totalLines - 1) {
            // The scan ends at the line end, but never after a closing paragraph mark.
            bool closed = rec->wordWrap && len > 0 &&
                          IsParaEndChar(rec, static_cast<unsigned char>(CharAt(rec, rec->curLine, len - 1)));
            // Outside word-wrap mode the maximum keeps a cursor that already stands past the text
            // from being pulled back to the line end.
            rec->curCol = closed ? len - 1 : std::max(rec->curCol, len);
            break;
        }
        rec->curCol = 0;
        ++rec->curLine;
        ++rec->curRow;
        seenBlank = true;  // the first non-blank of the next line starts a word
    }
    return PosCurLine(rec, rec->curLine + 1);
}

int CursorPrevWord(InstanceRecord* rec) { return CursorPrevWord(rec, 1); }

// Scans backward to the blank before a word. In "ab cd" from column 5, d and c set seenWord and
// the blank at 2 puts the cursor at 3; from 3 that blank is passed over and the cursor ends in
// column 0. With reposition 0 the cursor fields are moved but PosCurLine is not called, so
// scrolling and painting are left to the caller.
int CursorPrevWord(InstanceRecord* rec, int reposition) {
    NoteCall("CursorPrevWord");
    BeginKeySelection(rec);
    rec->motionCode = MOTION_BACK;
    int len = LineLength(rec, rec->curLine);
    int i = rec->curCol >= len ? ScanStartAtLineEnd(rec, rec->curLine) : rec->curCol - 1;
    bool seenWord = false;
    for (;;) {
        bool found = false;
        for (; i >= 0; --i) {
            if (IsBlank(CharAt(rec, rec->curLine, i))) {
                if (seenWord) {
                    rec->curCol = i + 1;
                    found = true;
                    break;
                }
            } else {
                seenWord = true;
            }
        }
        if (found) break;
        // With seenWord set the word reaches back to column 0, so the line start is its start and
        // the scan does not go on to the line above.
        if (rec->curLine == 0 || seenWord) {
            rec->curCol = 0;
            break;
        }
        --rec->curLine;
        --rec->curRow;
        const LineRecord* rl = LineAt(rec, rec->curLine);
        int prevLen = rl ? rl->len : 0;
        // A line that ends a paragraph or a break is a stop in itself, on its last character.
        // After a wrapped line the text runs on, so the scan continues there.
        if (rl && (rl->flags & (LFLAG_PARA_END | LFLAG_BREAK_END)) && prevLen > 0) {
            rec->curCol = prevLen - 1;
            break;
        }
        i = ScanStartAtLineEnd(rec, rec->curLine);
    }
    if (reposition) return PosCurLine(rec, rec->curLine + 1);
    return 1;
}

int DeletePrevWord(InstanceRecord* rec) {
    NoteCall(__func__);
    // The old position becomes the block's end and has to be saved before CursorPrevWord moves the
    // cursor to what becomes its start. Whatever that call does to the selection is overwritten
    // below.
    int line = rec->curLine, col = rec->curCol;
    CursorPrevWord(rec, 0);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = rec->curLine;
    rec->hilightBegCol = rec->curCol;
    rec->hilightEndLine = line;
    rec->hilightEndCol = col;
    rec->stretchHilight = 0;
    return DeleteBlock(rec, 1);
}

int PageUp(InstanceRecord* rec, int fromKey) {
    NoteCall(__func__);
    if (rec->printPreview) return PreviewScrollUp(rec, 1);
    if (fromKey) BeginKeySelection(rec);
    if (rec->pageMode) return PageModePageUp(rec);
    if (rec->curLine == 0) return 1;
    TakeWantedX(rec);
    if (rec->beginLine > 0) {
        // The overlap keeps some lines in sight: 20 rows with an overlap of 2 step by 18, so
        // beginLine 30 becomes 12. The minimum of 1 keeps the page moving when the overlap is as
        // large as the window.
        int step = std::max(1, rec->winHeightRows - rec->pageOverlapLines);
        rec->curLine -= step;
        rec->beginLine -= step;
        if (rec->beginLine < 0) {
            rec->beginLine = 0;
            rec->curLine = rec->curRow;  // the cursor keeps its screen row
        }
        rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
        rec->curRow = rec->curLine - rec->beginLine;
        rec->curCol = ColumnAtWantedX(rec, rec->curLine);
        return WholeWindowRepaint(rec);
    }
    // The view is already at the top, so only the cursor moves, to the first line.
    rec->curRow = 0;
    rec->curLine = 0;
    rec->curCol = ColumnAtWantedX(rec, 0);
    return CaretOnlyRepaint(rec);
}

int PageDown(InstanceRecord* rec, int fromKey) {
    NoteCall(__func__);
    if (rec->printPreview) return PreviewScrollDown(rec, 1);
    if (fromKey) BeginKeySelection(rec);
    if (rec->pageMode) return PageModePageDown(rec);
    TakeWantedX(rec);
    int last = gCursorGeometry.lastPaintedLine(rec);
    int n = rec->totalLines - 1;
    bool stretching = rec->hilightType != SEL_NONE && rec->stretchHilight;
    if (last < n) {
        int step = std::max(1, last - rec->beginLine - rec->pageOverlapLines + 1);
        if (stretching) {
            // A stretched block keeps the document end filling half the window.
            int room = rec->textHeight / 2;
            while (n > 0) {
                room -= gCursorGeometry.scrLineHeight(rec, n);
                if (room <= 0) break;
                --n;
            }
        }
        rec->beginLine = std::min(rec->beginLine + step, n);
        // The cursor moves by the same step, held to the last line and never above the new first
        // one.
        rec->curLine = std::max(std::min(rec->curLine + step, rec->totalLines - 1), rec->beginLine);
        rec->curRow = rec->curLine - rec->beginLine;
        rec->curCol = ColumnAtWantedX(rec, rec->curLine);
        return WholeWindowRepaint(rec);
    }
    // The document end is already painted. Only a call that is not from a key, with no block being
    // stretched, goes further and puts the last line at the top of the view.
    if (fromKey || stretching || rec->beginLine == n) return 1;
    rec->beginLine = rec->curLine = n;
    rec->curRow = 0;
    ClampCursorColumn(rec);
    return WholeWindowRepaint(rec);
}

int PosCurLine(InstanceRecord* rec, int line) {
    line = std::clamp(line, 1, std::max(1, rec->totalLines));
    rec->curLine = line - 1;
    if (rec->curLine - rec->beginLine >= rec->winHeightRows || rec->curLine < rec->beginLine)
        rec->beginLine = std::max(0, rec->curLine - rec->winHeightRows / 2);
    rec->curRow = rec->curLine - rec->beginLine;
    if (rec->pageMode) {
        int page = GetLinePage(rec, rec->curLine);
        if (page != rec->curPage) {
            rec->curPage = page;
            SyncDisplayedPages(rec);
        }
        // Callers choose the column before the call; here it is held to the length of the target
        // line, with the place after the last character allowed.
        rec->curCol = std::clamp(rec->curCol, 0, LineLength(rec, rec->curLine));
        int top = gCursorGeometry.lineToPixY(rec, rec->curLine);
        if (top < rec->winOrgY || top > rec->winOrgY + rec->textHeight) {
            // Brings the line to the top of the view, but not beyond the end of the frames: top
            // 900 with framesHeight 1000 and textHeight 400 gives 600. Frames shorter than the
            // view make the difference negative, and the maximum turns it into 0.
            int y = std::max(0, std::min(top, rec->framesHeight - rec->textHeight));
            if (y != rec->winOrgY) {
                rec->winOrgY = y;
                SetViewOrigin(rec);
            }
        }
    }
    PaintWindow(rec);
    if (rec->showHorzScrollBar || rec->showVertScrollBar) SetScrollBars(rec);
    UpdateCaret(rec);
    return 1;
}
