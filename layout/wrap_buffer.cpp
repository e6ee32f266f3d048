/*
 * Moves paragraph text between line records and one flat buffer, so that it can be divided into
 * lines afresh. FillWrapBuffer gathers characters, format ids, tags and lead bytes of successive
 * lines into parallel arrays of the instance record. StoreWrappedLine copies a slice of those
 * arrays back into line wrapOutLine, and ShiftWrapLines inserts or deletes line records and moves
 * wrapInLine along with them. A fill has to come first: it sets wrapLen and the wrapHasTags and
 * wrapHasLead switches, which tell a store which arrays hold valid entries.
 */
#include <windows.h>

#include <cstring>

#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "foundation/messages.h"
#include "layout/layout.h"

namespace {

// Reads the first character without a length test, so the caller must already know that the line
// is not empty.
bool StartsWithHdrFtrDelim(const LineRecord* rl) {
    char c = rl->text[0];
    return c == CHAR_HEADER || c == CHAR_FIRST_HEADER || c == CHAR_FOOTER || c == CHAR_FIRST_FOOTER;
}

// An id outside the font table counts as no picture, so the table is never indexed with it.
bool IsPictureFormat(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_PICTURE);
}

}  // namespace

// One paragraph at most.  The fill stops before a line that would not leave
// room for the paragraph mark appended at the document end.
int FillWrapBuffer(InstanceRecord* rec, int firstLine, int mostLines) {
    rec->curSectionId = 0;
    rec->wrapHasLead = rec->wrapHasTags = 0;
    rec->wrapLen = 0;
    rec->wrapParaFrame = rec->wrapCellId = rec->wrapParaId = 0;
    // Another line of maxLineLen must still fit whenever the loop goes round: with 1000 entries
    // and lines of up to 300, gathering goes on while wrapLen is at most 700.
    rec->wrapLimit = rec->wrapBufSize - rec->maxLineLen;
    rec->wrapInLine = firstLine;
    int first = firstLine;
    while (rec->wrapLen <= rec->wrapLimit && rec->wrapInLine < rec->totalLines) {
        LineRecord* rl = LineAt(rec, rec->wrapInLine);
        if (rl && rl->len > 0) {
            // Text already gathered ends before a line that opens with a header or footer
            // delimiter. That line is not consumed and can start the next fill.
            if (rec->wrapLen > 0 && StartsWithHdrFtrDelim(rl)) break;
            if (rec->wrapLen + rl->len + 1 > rec->wrapBufSize) break;  // keep one entry free
            int at = rec->wrapLen;
            memcpy(rec->wrapBuf + at, rl->text, rl->len);
            uint16_t* ids = LockLineFormatIds(rec, rec->wrapInLine);
            if (ids) {
                memcpy(rec->wrapFonts + at, ids, rl->len * sizeof(uint16_t));
                UnlockLineFormatIds(rec, rec->wrapInLine);
            } else {
                // A line without an id array has one format throughout. Its id is spread over the
                // entries so that the buffer has one id per character whatever the line's storage.
                int id = IsPackedFormat(rl) ? rl->cfmt.packed.id : 0;
                for (int k = 0; k < rl->len; ++k) rec->wrapFonts[at + k] = uint16_t(id);
            }
            if (rec->wrapTags && (rl->ctid || rec->wrapHasTags)) {
                // The first tagged line may follow untagged ones whose entries were never written.
                // With 10 entries gathered, 0 to 9 are cleared here and the new tags go in from
                // 10; untagged lines after that are zeroed one by one. The lead bytes below work
                // the same way.
                if (!rec->wrapHasTags) memset(rec->wrapTags, 0, at * sizeof(uint16_t));
                rec->wrapHasTags = 1;
                if (rl->ctid) memcpy(rec->wrapTags + at, rl->ctid, rl->len * sizeof(uint16_t));
                else memset(rec->wrapTags + at, 0, rl->len * sizeof(uint16_t));
            }
            if (rec->wrapLead && (rl->lead || rec->wrapHasLead)) {
                if (!rec->wrapHasLead) memset(rec->wrapLead, 0, at);
                rec->wrapHasLead = 1;
                if (rl->lead) memcpy(rec->wrapLead + at, rl->lead, rl->len);
                else memset(rec->wrapLead + at, 0, rl->len);
            }
            rec->wrapLen += rl->len;
            // A section break alone on its line can be gathered behind the paragraph before it. It
            // must not replace that paragraph's id, which is stamped on the gathered lines at the
            // end.
            if (!(rl->len == 1 && rl->text[0] == CHAR_SECTION_BREAK)) rec->wrapParaId = rl->para;
            rec->wrapCellId = rl->cell;
            rec->wrapParaFrame = rl->paraFrame;
        } else if (rl && rec->wrapLen == 0) {
            // An empty paragraph keeps its own format when it gets its mark.
            rec->wrapParaId = rl->para;
            rec->wrapCellId = rl->cell;
            rec->wrapParaFrame = rl->paraFrame;
        }
        // Stepped before the end tests, so that every way out of the loop leaves wrapInLine one
        // past the last line consumed.
        ++rec->wrapInLine;
        if (rec->wrapLen > 0) {
            char last = rec->wrapBuf[rec->wrapLen - 1];
            if (last == char(rec->paraChar) || last == char(rec->cellChar)) {
                const LineRecord* next = LineAt(rec, rec->wrapInLine);
                // A paragraph or cell mark ends the fill unless the next line opens with a section
                // break; then the loop goes round once more, line count permitting, and takes the
                // break into the same buffer.
                if (!(next && next->len > 0 && next->text[0] == CHAR_SECTION_BREAK)) break;
            } else if (last == CHAR_ROW_END || last == CHAR_PAGE_BREAK || last == CHAR_COLUMN_BREAK ||
                       last == CHAR_HEADER || last == CHAR_FIRST_HEADER || last == CHAR_FOOTER ||
                       last == CHAR_FIRST_FOOTER) {
                break;
            } else if (last == CHAR_SECTION_BREAK) {
                if (rl && rl->info && (rl->info->flags & LINFO_SECTION_BREAK)) rec->curSectionId = rl->info->sectIndex;
                break;
            }
        }
        if (--mostLines <= 0) break;
    }
    // When the lines run out without a paragraph mark, one is added in the entry kept free above.
    // It takes the format of the character before it, except that a picture format would turn the
    // mark into a picture, so format 0 is used then and in an empty buffer.
    if (rec->wrapInLine >= rec->totalLines &&
        (rec->wrapLen == 0 || rec->wrapBuf[rec->wrapLen - 1] != char(rec->paraChar))) {
        int at = rec->wrapLen;
        int prevId = at > 0 ? rec->wrapFonts[at - 1] : 0;
        rec->wrapBuf[at] = char(rec->paraChar);
        rec->wrapFonts[at] = uint16_t(at == 0 || IsPictureFormat(rec, prevId) ? 0 : prevId);
        if (rec->wrapTags) rec->wrapTags[at] = 0;
        if (rec->wrapLead) rec->wrapLead[at] = 0;
        ++rec->wrapLen;
    }
    // From one past the end back to the last line consumed, which is also the last line to receive
    // the paragraph id.
    --rec->wrapInLine;
    for (int i = first; i <= rec->wrapInLine; ++i)
        if (LineRecord* rl = LineAt(rec, i)) rl->para = rec->wrapParaId;
    return 1;
}

int ShiftWrapLines(InstanceRecord* rec, int index, int count) {
    if (count == 0) return 0;
    if (count > 0) {
        uint32_t saved = rec->paintState;
        rec->paintState |= PSTATE_NO_LINE_LIMIT;
        int grown = GrowLinePtrArray(rec, rec->totalLines + count);
        // Restored before the result is tested, so the flag does not outlive the call even when
        // growing fails.
        rec->paintState = saved;
        if (!grown) return 0;
        // Passing the limit is reported but does not stop the insertion. The sum is taken in 64
        // bits so that it cannot overflow.
        if (rec->maxLinesLimit > 0 && (long long)rec->totalLines + count > rec->maxLinesLimit)
            ReportError(rec, MSG_MAX_LINES_EXCEEDED, "WrapParseBuffer");
        // The position is copied out before the insertion, because afterwards index names the new
        // line. A single new line then starts at the height of the line it pushed down.
        int y = 0;
        const LineRecord* follower = LineAt(rec, index);
        if (follower) y = follower->y;
        if (!InsertDeleteLines(rec, index, count, INSDEL_BEFORE)) return 0;
        rec->wrapInLine += count;
        if (count == 1 && index + 1 < rec->totalLines)
            if (LineRecord* rl = LineAt(rec, index)) rl->y = y;
        return 1;
    }
    int from = index + count;
    if (from < 0) from = 0;
    if (index > rec->totalLines) index = rec->totalLines;
    if (from >= index) return 0;
    // Column and frame starts are marked on the lines themselves, so the marks of deleted lines
    // are collected and passed to the line that moves into their place.
    uint32_t kept = 0;
    for (int i = from; i < index; ++i)
        if (const LineRecord* rl = LineAt(rec, i)) kept |= rl->flags & (LFLAG_NEW_COLUMN | LFLAG_FRAME_FIRST);
    // Decided before the deletion, while index still names the line that follows the deleted
    // range.
    bool hasFollower = index < rec->totalLines;
    if (!InsertDeleteLines(rec, from, index - from, INSDEL_DELETE)) return 0;
    rec->wrapInLine += count;
    if (hasFollower)
        if (LineRecord* rl = LineAt(rec, from)) rl->flags |= kept;
    return 1;
}

// Makes line wrapOutLine hold buffer entries start .. end - 1.  Nothing is
// written through an array that could not be had: the line then keeps its
// old text and 0 is returned.
int StoreWrappedLine(InstanceRecord* rec, int start, int end, int lastChar) {
    int line = rec->wrapOutLine;
    LineRecord* rl = LineAt(rec, line);
    if (!rl) {
        if (!InitLine(rec, line) || !(rl = LineAt(rec, line))) return 0;
    }
    int n = end - start;
    if (rl->len != n) {
        // A different length needs new arrays; an equal length reuses the ones the line has.
        NoteLineChange(rec, line);
        if (n <= 0) {
            FreeLine(rec, line);
            InitLine(rec, line);
            rl = LineAt(rec, line);
            if (!rl) return 0;
            // An emptied line still carries a format, that of the buffer entry at start. Entries
            // from wrapLen on are left over from earlier fills, so 0 stands in for them.
            SetPackedFormat(rl, start < rec->wrapLen ? rec->wrapFonts[start] : 0);
            return 1;
        }
        // All the new arrays are obtained before any old one is released, so a failure can back
        // out with the line untouched. The extra text entry holds the closing NUL.
        auto* text = static_cast<char*>(sAlloc(n + 1));
        auto* ids = static_cast<uint16_t*>(sAlloc((n + 1) * 2));
        uint16_t* tags = rec->wrapHasTags ? static_cast<uint16_t*>(sAlloc((n + 1) * 2)) : nullptr;
        uint8_t* lead = rec->wrapHasLead ? static_cast<uint8_t*>(sAlloc(n + 1)) : nullptr;
        if (!text || !ids || (rec->wrapHasTags && !tags) || (rec->wrapHasLead && !lead)) {
            sFree(text);
            sFree(ids);
            sFree(tags);
            sFree(lead);
            return 0;
        }
        sFree(rl->text);
        // A packed line keeps an id in place of the array pointer, so there is no array to
        // release.
        if (!IsPackedFormat(rl)) sFree(rl->cfmt.ids);
        sFree(rl->ctid);
        sFree(rl->lead);
        rl->text = text;
        rl->cfmt.ids = ids;
        rl->ctid = tags;
        rl->lead = lead;
        rl->len = n;
        // The line now ends at another character, which shifts the text of the lines after it. A
        // line closed by a paragraph or cell mark has no such followers and leaves paintFlag
        // alone.
        if (rec->paintFlag != PAINT_ALL && lastChar != rec->paraChar && lastChar != rec->cellChar)
            rec->paintFlag = PAINT_ALL;
    } else if (n > 0) {
        // Arrays the line lacks are made before the first copy below, so a failure here still
        // leaves the old text in place.
        if (IsPackedFormat(rl) && !UnpackLineFormatIds(rec, line)) return 0;
        if (rec->wrapHasTags && !rl->ctid && !AllocLineTagIds(rec, line)) return 0;
        if (rec->wrapHasLead && !rl->lead) {
            rl->lead = static_cast<uint8_t*>(sAlloc(n + 1));
            if (!rl->lead) return 0;
        }
    }
    if (n <= 0) return 1;
    memcpy(rl->text, rec->wrapBuf + start, n);
    rl->text[n] = 0;
    memcpy(rl->cfmt.ids, rec->wrapFonts + start, n * sizeof(uint16_t));
    if (rec->wrapHasTags) {
        memcpy(rl->ctid, rec->wrapTags + start, n * sizeof(uint16_t));
        // The switch covers the whole buffer, so this slice may hold nothing but zeros; the check
        // has to come after the copy to see the final tags.
        FreeEmptyTagIds(rec, line);
    } else if (rl->ctid) {
        sFree(rl->ctid);
        rl->ctid = nullptr;
    }
    if (rec->wrapHasLead) {
        memcpy(rl->lead, rec->wrapLead + start, n);
    } else if (rl->lead) {
        sFree(rl->lead);
        rl->lead = nullptr;
    }
    return 1;
}
