/*
 * Edits the document by the highlighted range, whose type selects the whole-line or the character
 * routines. Deleting saves undo before the text goes, while copying saves it once the new text is
 * in place. A copy first makes its checks and reserves line slots, then reads the block into
 * pieces, inserts them and places the cursor at the copy's start. A move is the same copy followed
 * by a deletion of the source, whose bounds are corrected for what the insertion shifted. The
 * hilight fields carry the range between these steps.
 */
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/motion.h"
#include "format/format.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/vyr.h"
#include "tables/tables.h"

// Deleting, copying and moving the highlighted block.  A copy takes its
// characters (text, lead bytes, format and tag ids) out first, so that the
// document can change under it while it is written back.

namespace {


// Part of one line in four parallel arrays. text and lead hold one element more than ids and tags,
// so the length is taken from ids.
struct Piece {
    std::vector<char> text;
    std::vector<uint8_t> lead;
    std::vector<uint16_t> ids;
    std::vector<uint16_t> tags;
    int count() const { return int(ids.size()); }
};

// A negative count is treated as 0, and an empty piece succeeds without reading the line. The
// spare element keeps the text and lead pointers valid even then.
bool TakePiece(InstanceRecord* rec, int line, int col, int count, Piece* piece) {
    count = std::max(0, count);
    piece->text.assign(count + 1, 0);
    piece->lead.assign(count + 1, 0);
    piece->ids.assign(count, 0);
    piece->tags.assign(count, 0);
    return count == 0 || GetLineChars(rec, line, col, count, piece->text.data(), piece->lead.data(), piece->ids.data(),
                                      piece->tags.data());
}

// Opens a gap of n characters and then fills it. A column equal to the line length appends.
bool InsertPiece(InstanceRecord* rec, int line, int col, const Piece& piece) {
    int n = piece.count();
    if (n == 0) return true;
    if (!InsertDeleteChars(rec, line, col, n, INSDEL_BEFORE)) return false;
    return PutLineChars(rec, line, col, n, piece.text.data(), piece.lead.data(), piece.ids.data(), piece.tags.data());
}

// An unpacked line owns its array of format ids, which must be freed before the packed value takes
// its place. Lines that still hold text are left alone.
void PackEmptyLine(InstanceRecord* rec, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len != 0) return;
    if (!IsPackedFormat(rl)) sFree(rl->cfmt.ids);
    SetPackedFormat(rl, 0);
}

// A line that left the window brings the first shown line round it.
void KeepCursorShown(InstanceRecord* rec) {
    // Needs at least one line in the document, or the clamp would have its limits the wrong way
    // round.
    rec->curLine = std::clamp(rec->curLine, 0, rec->totalLines - 1);
    if (rec->curLine < rec->beginLine || rec->curLine >= rec->beginLine + rec->winHeightRows)
        rec->beginLine = std::max(0, rec->curLine - rec->winHeightRows / 2);
    rec->curRow = rec->curLine - rec->beginLine;
}

int EndBlockOperation(InstanceRecord* rec) {
    KeepCursorShown(rec);
    rec->hilightType = SEL_NONE;
    rec->stretchHilight = 0;
    return WholeWindowRepaint(rec);
}

// Text-mode lines stay within the editing limit, which the text functions
// and readers rely on.
bool TooLong(InstanceRecord* rec, int length, const char* routine) {
    // A length equal to the limit still passes. Word-wrapped text has no such limit here.
    if (rec->wordWrap || length <= rec->maxLineLen) return false;
    ReportError(rec, MSG_LINE_TOO_LONG, routine);
    return true;
}

// Returns 1 like a finished operation; the message is the only sign of failure.
int MaxLinesExceeded(InstanceRecord* rec) {
    ReportError(rec, MSG_MAX_LINES_EXCEEDED, MessageText(MSG_BLOCK_SIZE_ERROR));
    return 1;
}

}  // namespace

// The last remaining line is never removed: in a document of one line only the block is cleared.
// Without a repaint the cursor is not adjusted, which CopyLineBlock then does itself.
int DeleteLineBlock(InstanceRecord* rec, int repaint) {
    if (rec->totalLines <= 1) {
        rec->hilightType = SEL_NONE;
        return 1;
    }
    NormalizeBlock(rec);
    int first = rec->hilightBegLine, last = rec->hilightEndLine;
    // The saved end column is that of the line's last character, as undo ranges include their end.
    SaveUndo(rec, first, 0, last, LineLength(rec, last) - 1, UNDO_DELETE);
    InsertDeleteLines(rec, first, last - first + 1, INSDEL_DELETE);
    if (rec->totalLines == 1) {
        rec->showHdrFtr = 0;
        rec->hdrFtrBlocks = 0;
    }
    if (repaint) {
        rec->curLine = std::min(first, rec->totalLines - 1);
        rec->curCol = std::clamp(rec->curCol, 0, LineLength(rec, rec->curLine));
        return EndBlockOperation(rec);
    }
    return 1;
}

// The end column is exclusive: a block from column 2 to 4 removes two characters. Without
// setCursor the caller must place the cursor, and without repaint the highlight stays set.
int DeleteCharBlock(InstanceRecord* rec, int setCursor, int repaint) {
    if (rec->hilightType == SEL_NONE) return 1;
    bool merging = (rec->paintState & PSTATE_MERGE_PRINTING) != 0;
    if (!merging && (!NormalizeBlock(rec) || !ExtendBlockOverFootnotes(rec))) return 1;
    // Asked before anything is deleted, since the bounds mean nothing afterwards.
    bool whole = IsWholeDocBlock(rec) != 0;
    int bl = rec->hilightBegLine, bc = rec->hilightBegCol, el = rec->hilightEndLine, ec = rec->hilightEndCol;
    if (IsCellBlock(rec)) {
        VyrDeleteCells(rec->hWnd, 1, 0);
    } else {
        SaveUndo(rec, bl, bc, el, ec - 1, UNDO_DELETE);
        if (bl == el) {
            int len = LineLength(rec, bl);
            if (len > 0 && bc < len) {
                ec = std::min(ec, len);
                if (ec > bc) InsertDeleteChars(rec, bl, bc, ec - bc, INSDEL_DELETE);
                // A line emptied by the deletion goes as well, unless it is the only one. A cursor
                // further down moves up with its text.
                if (LineLength(rec, bl) == 0 && rec->totalLines > 1) {
                    InsertDeleteLines(rec, bl, 1, INSDEL_DELETE);
                    if (rec->curLine > bl) --rec->curLine;
                }
                if (rec->totalLines == 1) PackEmptyLine(rec, 0);
            }
        } else {
            // Joins what is left of both ends: "abcdef" cut from column 2 and "ghijkl" cut up to
            // column 4 leave "ab" and "kl", so the first line becomes "abkl" and the el - bl lines
            // after it are removed.
            int rest = std::max(0, LineLength(rec, el) - ec);
            if (bc < LineLength(rec, bl)) InsertDeleteChars(rec, bl, bc, LineLength(rec, bl) - bc, INSDEL_DELETE);
            Piece tail;
            TakePiece(rec, el, ec, rest, &tail);
            InsertPiece(rec, bl, LineLength(rec, bl), tail);
            LineRecord* joined = LineAt(rec, bl);
            LineRecord* end = LineAt(rec, el);
            // When nothing is left of the end line, the first line keeps its own paragraph and
            // flags.
            if (joined && end && joined->len > 0 && rest > 0) {
                // The joined line ends the way the end line did.
                joined->para = end->para;
                joined->cell = end->cell;
                joined->paraFrame = end->paraFrame;
                joined->flags = end->flags;
                // The line information changes owner: the old one is freed, the end line's is
                // taken over, and its pointer is cleared so that removing that line cannot touch
                // it.
                FreeLineInfo(rec, bl);
                joined->info = end->info;
                end->info = nullptr;
            }
            PackEmptyLine(rec, bl);
            InsertDeleteLines(rec, bl + 1, el - bl, INSDEL_DELETE);
        }
    }
    if (whole && !merging) {
        rec->showHdrFtr = 0;
        rec->hdrFtrBlocks = 0;
    }
    if (setCursor) {
        rec->curLine = bl;
        rec->curCol = bc;
        if (rec->curLine >= rec->totalLines) rec->curLine = rec->totalLines - 1;
        KeepCursorShown(rec);
    }
    if (repaint) {
        rec->hilightType = SEL_NONE;
        return WholeWindowRepaint(rec);
    }
    return 1;
}

// 0 when the block may not be deleted (reported) or nothing is selected.
int DeleteBlock(InstanceRecord* rec, int repaint) {
    if (rec->hilightType == SEL_NONE) return 0;
    if (CheckBlockDelete(rec, 1)) return 0;
    // Only a block over several lines joins two of them. The joined length is the begin column
    // plus what follows the block: 2 + 6 - 4 = 4.
    if (rec->hilightType == SEL_CHAR_BLOCK && rec->hilightBegLine != rec->hilightEndLine &&
        TooLong(rec, rec->hilightBegCol + LineLength(rec, rec->hilightEndLine) - rec->hilightEndCol, "VyrDeleteBlock"))
        return 0;
    // Counted only after the checks, so a refused deletion does not mark the document as changed.
    ++rec->modifyCount;
    if (rec->hilightType == SEL_LINE_BLOCK) return DeleteLineBlock(rec, repaint);
    return DeleteCharBlock(rec, 1, repaint);
}

extern "C" int WINAPI VyrDeleteBlock(HWND window, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    int result = DeleteBlock(rec, repaint);
    // Without a repaint too, the deleted text takes its block along: a block
    // left over it would span text that is gone.  The bounds stay, for a
    // caller that goes on at the block's start.
    if (result) rec->hilightType = SEL_NONE;
    return result;
}

int CopyLineBlock(InstanceRecord* rec, int move) {
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return 1;
    int bl = rec->hilightBegLine, el = rec->hilightEndLine;
    int n = el - bl + 1;
    int after = rec->curLine >= bl && rec->curLine <= el ? el : rec->curLine;
    int at = after + 1;
    // Copied lines may not go before a line that takes no text.
    if (!IsInsertAllowed(rec, at < rec->totalLines ? at : after, 0)) {
        MessageBeep(MB_OK);
        return 1;
    }
    if (move && CheckBlockDelete(rec, 1)) return 1;
    // Reserved before the document changes, so a failure here leaves it as it was.
    if (!GrowLinePtrArray(rec, rec->totalLines + n)) return MaxLinesExceeded(rec);
    std::vector<Piece> pieces(n);
    std::vector<int> paras(n);
    for (int i = 0; i < n; ++i) {
        TakePiece(rec, bl + i, 0, LineLength(rec, bl + i), &pieces[i]);
        const LineRecord* rl = LineAt(rec, bl + i);
        paras[i] = rl ? rl->para : 0;
    }
    if (!InsertDeleteLines(rec, at, n, INSDEL_BEFORE)) return MaxLinesExceeded(rec);
    if (bl >= at) {
        bl += n;
        el += n;
    }
    for (int i = 0; i < n; ++i) {
        InsertPiece(rec, at + i, 0, pieces[i]);
        if (LineRecord* rl = LineAt(rec, at + i)) rl->para = paras[i];
    }
    SaveUndo(rec, at, 0, at + n - 1, LineLength(rec, at + n - 1) - 1, UNDO_INSERT);
    rec->curLine = at;
    if (move) {
        rec->hilightType = SEL_LINE_BLOCK;
        rec->hilightBegLine = bl;
        rec->hilightEndLine = el;
        DeleteLineBlock(rec, 0);
        if (rec->curLine > el) rec->curLine -= n;
    }
    return EndBlockOperation(rec);
}

int CopyCharBlock(InstanceRecord* rec, int move) {
    if (rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return 1;
    int bl = rec->hilightBegLine, bc = rec->hilightBegCol, el = rec->hilightEndLine, ec = rec->hilightEndCol;
    int cl = rec->curLine, cc = rec->curCol;
    int curAbs = RowColToAbs(rec, cl, cc);
    int begAbs = RowColToAbs(rec, bl, bc), endAbs = RowColToAbs(rec, el, ec);
    // A cursor within the block only clears the highlight, whereas one exactly at its end is
    // outside and gets the copy. Absolute positions make this one comparison across lines.
    if (curAbs >= begAbs && curAbs < endAbs) return EndBlockOperation(rec);
    if (!IsInsertAllowed(rec, cl, cc)) {
        MessageBeep(MB_OK);
        return 1;
    }
    if (move && CheckBlockDelete(rec, 1)) return 1;
    int curLen = LineLength(rec, cl);
    if (bl == el) {
        ec = std::min(ec, LineLength(rec, bl));
        // The larger of cursor column and line length counts, because a cursor past the end is
        // first reached with spaces.
        if (TooLong(rec, std::max(cc, curLen) + ec - bc, "CopyCharBlock")) return 1;
    } else if (TooLong(rec, cc + LineLength(rec, bl) - bc, "CopyCharBlock") ||
               TooLong(rec, ec + std::max(0, curLen - cc), "CopyCharBlock")) {
        return 1;
    }
    if (!GrowLinePtrArray(rec, rec->totalLines + (el - bl + 1))) return MaxLinesExceeded(rec);

    // Take the block's characters before anything moves.
    int n = el - bl + 1;
    std::vector<Piece> pieces(n);
    std::vector<int> paras(n);
    for (int i = 0; i < n; ++i) {
        int line = bl + i;
        int from = i == 0 ? bc : 0;
        int to = i == n - 1 ? ec : LineLength(rec, line);
        TakePiece(rec, line, from, to - from, &pieces[i]);
        const LineRecord* rl = LineAt(rec, line);
        paras[i] = rl ? rl->para : 0;
    }

    // Spaces up to the cursor column (not including it) when it stands past the line end.
    if (cc > curLen) {
        const LineRecord* rl = LineAt(rec, cl);
        // The spaces take the format of the line's last character, or format 0 if the line is
        // empty or that character is a picture. With length 5 and the cursor at column 8, three
        // spaces are added.
        int id = curLen > 0 ? GetCharFormatId(rec, cl, curLen - 1) : 0;
        const FontEntry* entry = FontAt(rec, id);
        if (curLen == 0 || (entry && (entry->style & CSTYLE_PICTURE)) || !rl) id = 0;
        Piece pad;
        pad.text.assign(cc - curLen + 1, ' ');
        pad.lead.assign(cc - curLen + 1, 0);
        pad.ids.assign(cc - curLen, uint16_t(id));
        pad.tags.assign(cc - curLen, 0);
        InsertPiece(rec, cl, curLen, pad);
    }

    int added = 0;  // line breaks the copy adds
    if (n == 1) {
        InsertPiece(rec, cl, cc, pieces[0]);
        SaveUndo(rec, cl, cc, cl, cc + pieces[0].count() - 1, UNDO_INSERT);
    } else {
        // The cursor line is split at the cursor (even at its end, so that the
        // copy's last part never joins the line that follows).
        if (!InsertDeleteLines(rec, cl, 1, INSDEL_AFTER)) return MaxLinesExceeded(rec);
        if (LineRecord* split = LineAt(rec, cl + 1)) {
            const LineRecord* from = LineAt(rec, cl);
            split->para = from->para;
            split->cell = from->cell;
            split->paraFrame = from->paraFrame;
        }
        // The tail moves to the new line before the first piece is appended, so the two never mix.
        // Copying "ab", "cd", "ef" into "xyz" after "xy" gives "xyab", "cd" and "efz".
        Piece rest;
        TakePiece(rec, cl, cc, std::max(0, LineLength(rec, cl) - cc), &rest);
        if (rest.count() > 0) InsertDeleteChars(rec, cl, cc, rest.count(), INSDEL_DELETE);
        InsertPiece(rec, cl + 1, 0, rest);
        InsertPiece(rec, cl, cc, pieces[0]);
        int middle = n - 2;
        if (middle > 0) InsertDeleteLines(rec, cl, middle, INSDEL_AFTER);
        for (int i = 0; i < middle; ++i) {
            InsertPiece(rec, cl + 1 + i, 0, pieces[1 + i]);
            if (LineRecord* rl = LineAt(rec, cl + 1 + i)) rl->para = paras[1 + i];
        }
        // The split line began at cl + 1 and the middle lines pushed it down by n - 2, so it now
        // lies at cl + n - 1. Its tail is already there, and the last piece goes before it.
        InsertPiece(rec, cl + n - 1, 0, pieces[n - 1]);
        added = n - 1;
        SaveUndo(rec, cl, cc, cl + n - 1, pieces[n - 1].count() - 1, UNDO_INSERT);
    }

    if (move) {
        // The source block where it lies now, and the cursor at the copy's start after it goes.
        int copyLen = 0;
        for (const Piece& p : pieces) copyLen += p.count();
        if (begAbs > curAbs) {
            // After the cursor: shifted by what was inserted before it.
            int shift = copyLen + (rec->wordWrap ? 0 : 2 * added);
            if (cc > curLen) shift += cc - curLen;
            AbsToRowCol(rec, begAbs + shift, &bl, &bc);
            AbsToRowCol(rec, endAbs + shift, &el, &ec);
        }
        rec->hilightType = SEL_CHAR_BLOCK;
        rec->hilightBegLine = bl;
        rec->hilightBegCol = bc;
        rec->hilightEndLine = el;
        rec->hilightEndCol = ec;
        // Both values are measured while the source still exists. If it lay before the cursor, the
        // copy's start drops by its span: from 30 to 25 for a block of 5.
        int startAbs = RowColToAbs(rec, cl, cc);
        int span = RowColToAbs(rec, el, ec) - RowColToAbs(rec, bl, bc);
        DeleteCharBlock(rec, 0, 0);
        if (begAbs < curAbs) startAbs -= span;
        AbsToRowCol(rec, startAbs, &cl, &cc);
    }
    rec->curLine = cl;
    rec->curCol = cc;
    return EndBlockOperation(rec);
}

int CopyHighlightedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    ++rec->modifyCount;
    if (rec->hilightType == SEL_LINE_BLOCK) return CopyLineBlock(rec, 0);
    if (rec->hilightType == SEL_CHAR_BLOCK) return CopyCharBlock(rec, 0);
    return 1;
}

// Differs from copying only in the move flag, so both share the checks on where text may go. A
// block of another type is left as it is.
int MoveHighlightedBlock(InstanceRecord* rec) {
    NoteCall(__func__);
    ++rec->modifyCount;
    if (rec->hilightType == SEL_LINE_BLOCK) return CopyLineBlock(rec, 1);
    if (rec->hilightType == SEL_CHAR_BLOCK) return CopyCharBlock(rec, 1);
    return 1;
}
