/*
 * Turns a control's document, or its selected block, into RTF text and delivers it to a file, the
 * clipboard or a global memory block. RtfWrite works out the line and column range, sets up one
 * RtfWriteState and runs WriteBody, which writes the header tables and then sends the lines
 * through WriteLine, WriteRun and WriteSpecialChar. Output passes through PutRtfChar, which
 * gathers it in a line buffer, and FlushRtfLine, which moves that buffer to the file or block.
 * Once a flush fails, the state's failed flag makes later output calls return 0, so callers just
 * pass the 0 up. HandOver gives the finished result away, and the WriteSession destructor frees
 * what was not given away.
 */
#include "interchange/rtf/rtf_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "edit/edit.h"
#include "format/font_table.h"
#include "format/sections.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "interchange/interchange.h"
#include "tables/tables.h"

namespace {

BOOL PlainFileWrite(HANDLE file, const void* data, DWORD size, DWORD* written) {
    return WriteFile(file, data, size, written, nullptr);
}

// Replaced only by tests, before any control writes (see SetRtfFileWriteSeam).
RtfFileWriteFn gRtfFileWrite = PlainFileWrite;


// A header or footer is bracketed by lines holding a single marker character. The length, the line
// flag and the character must all agree, so the same character inside ordinary text is not taken
// for a marker.
bool IsDelimiterLine(const LineRecord* line) {
    if (!line || line->len != 1 || !(line->flags & LFLAG_HDRFTR_MASK)) return false;
    const unsigned char c = static_cast<unsigned char>(line->text[0]);
    return c == CHAR_HEADER || c == CHAR_FOOTER || c == CHAR_FIRST_HEADER || c == CHAR_FIRST_FOOTER;
}

// Call this only after IsDelimiterLine has accepted the character, because whatever is not one of
// the first three comes out as footerf.
const char* DelimiterWord(unsigned char c) {
    switch (c) {
        case CHAR_HEADER: return "header";
        case CHAR_FOOTER: return "footer";
        case CHAR_FIRST_HEADER: return "headerf";
        default: return "footerf";
    }
}

// Cell id 0 means that a line is in no table, so it yields null just as an id out of range or a
// freed slot does. Callers must test the result.
CellRecord* CellOf(InstanceRecord* rec, int cell) {
    if (cell <= 0 || cell >= rec->cellCount || !rec->cellTable || !rec->cellTable[cell].inUse) return nullptr;
    return &rec->cellTable[cell];
}

ParaFrame* FrameOf(InstanceRecord* rec, int frame) {
    if (frame <= 0 || frame >= rec->paraFrameCount || !rec->paraFrameTable || !rec->paraFrameTable[frame].inUse)
        return nullptr;
    return &rec->paraFrameTable[frame];
}

// The tag array of a line is optional, and 0 stands for no tag at this column.
uint16_t TagIdAt(const LineRecord* line, int col) { return line->ctid ? line->ctid[col] : 0; }

// Everything the driver holds for one write; the destructor lets go of what
// was not handed over.
struct WriteSession {
    InstanceRecord* rec;
    RtfWriteState* state = nullptr;
    HCURSOR previousCursor = nullptr;
    bool cursorShown = false;

    explicit WriteSession(InstanceRecord* r) : rec(r) {}
    // Runs on each return path of RtfWrite. A field that was handed over or already closed must be
    // reset first (memory to null, file to INVALID_HANDLE_VALUE), or it would be released twice. A
    // non-null data pointer means that the block is still locked.
    ~WriteSession() {
        if (state) {
            if (state->data && state->memory) GlobalUnlock(state->memory);
            if (state->memory) GlobalFree(state->memory);
            if (state->file != INVALID_HANDLE_VALUE) CloseHandle(state->file);
            OurFree(state->colours);
            OurFree(state);
        }
        if (cursorShown) SetCursor(previousCursor);
    }
};

struct Range {
    int firstLine, firstCol, lastLine, lastCol;  // lastCol exclusive
    bool wholeDoc;
};

Range RangeOfMode(InstanceRecord* rec, int mode) {
    Range r{};
    const int last = std::max(rec->totalLines - 1, 0);
    if (mode == RTFW_FILE || mode == RTFW_DOC_MEMORY) {
        r = {0, 0, last, LineLength(rec, last), true};
        return r;
    }
    r.firstLine = std::clamp(rec->hilightBegLine, 0, last);
    r.lastLine = std::clamp(rec->hilightEndLine, r.firstLine, last);
    if (rec->hilightType == SEL_CHAR_BLOCK) {
        r.firstCol = std::clamp(rec->hilightBegCol, 0, LineLength(rec, r.firstLine));
        r.lastCol = std::clamp(rec->hilightEndCol, 0, LineLength(rec, r.lastLine));
        // On a single line the end may not lie before the start, so a reversed pair gives an empty
        // range.
        if (r.firstLine == r.lastLine) r.lastCol = std::max(r.lastCol, r.firstCol);
    } else {
        r.firstCol = 0;
        r.lastCol = LineLength(rec, r.lastLine);
    }
    // A block that happens to cover the entire text also counts as the whole document, and
    // WriteBody then writes the section properties for it.
    r.wholeDoc = r.firstLine == 0 && r.firstCol == 0 && r.lastLine == last && r.lastCol == LineLength(rec, last);
    return r;
}

// The ids in force while the lines are written.
struct InForce {
    // These ids are compared with those of the next line or run, so that formatting is written
    // only where it changes. An id of -1 matches nothing and forces a full write.
    int para, cell, frame, format;
};

// A superscript, subscript or field instruction group must not stay open across a change of
// paragraph format, since RTF drops formatting set inside a group when the group closes. Each flag
// is cleared only after its brace is out.
int CloseOpenGroupsForPara(InstanceRecord* rec, RtfWriteState* s) {
    if (s->flags & RTFW_SUPER_OPEN) {
        if (!EndRtfGroup(rec, s)) return 0;
        s->flags &= ~RTFW_SUPER_OPEN;
    }
    if (s->flags & RTFW_SUB_OPEN) {
        if (!EndRtfGroup(rec, s)) return 0;
        s->flags &= ~RTFW_SUB_OPEN;
    }
    if (s->flags & RTFW_FIELD_INST_OPEN) {
        // This one flag stands for two nested groups, hence two closing braces.
        if (!EndRtfGroup(rec, s) || !EndRtfGroup(rec, s)) return 0;
        s->flags &= ~RTFW_FIELD_INST_OPEN;
    }
    return 1;
}

// The old id is passed along with the new one; f->format moves on only after the write succeeded.
int SwitchFormat(InstanceRecord* rec, RtfWriteState* s, InForce* f, int id) {
    if (id == f->format) return 1;
    if (!WriteRtfCharFormat(rec, s, id, f->format)) return 0;
    f->format = id;
    return 1;
}

bool IsFieldCode(InstanceRecord* rec, int id) {
    const FontEntry* e = FontAt(rec, id);
    return e && e->fieldId == FIELD_CODE;
}

// One run [from, to) of one format and lead state.
int WriteRun(InstanceRecord* rec, RtfWriteState* s, InForce* f, int line, int from, int to) {
    if (to <= from) return 1;
    const LineRecord* rl = LineAt(rec, line);
    const int id = GetCharFormatId(rec, line, from);
    if (IsFieldCode(rec, id)) {
        // The protected braces of a field's code are the field group itself.
        if (!IsFieldCode(rec, GetPrevCharFormatId(rec, line, from))) ++from;
        // The neighbours are checked because a field code may be split into several runs: only the
        // run that starts the code loses its first character and only the one that ends it loses
        // its last.
        if (to > from && !IsFieldCode(rec, GetNextCharFormatId(rec, line, to - 1))) --to;
        if (to <= from) return 1;
    }
    if (s->flags & RTFW_TEXT_SUPPRESSED) return 1;
    if (!SwitchFormat(rec, s, f, id)) return 0;
    const uint8_t* lead = gMbcsMode && rl->lead ? rl->lead + from : nullptr;
    // WriteRtfTextRun reads leadRun to choose between the double-byte and the single-byte form, so
    // it has to be set before the call.
    s->leadRun = lead && GetLeadByteAt(rec, line, from) != 0;
    return WriteRtfTextRun(rec, s, rl->text + from, s->leadRun ? lead : nullptr, to - from);
}

// Handles the characters for which EndsRun returns true; the two must be kept in step. A character
// that EndsRun stops at but no branch here takes is dropped without an error.
int WriteSpecialChar(InstanceRecord* rec, RtfWriteState* s, InForce* f, const Range& r, int line, int col) {
    const LineRecord* rl = LineAt(rec, line);
    const unsigned char c = static_cast<unsigned char>(rl->text[col]);
    const int id = GetCharFormatId(rec, line, col);
    const FontEntry* entry = FontAt(rec, id);
    if (entry && (entry->style & CSTYLE_PICTURE)) {
        if (!SwitchFormat(rec, s, f, id)) return 0;
        // Undo stores just the font table id of the picture, not its data, so the entry must still
        // exist when the block is read back.
        if (s->mode == RTFW_UNDO) return WriteRtfWord(rec, s, "subpictid", 1, id);
        if (entry->frameIndex >= 1) return WriteRtfShape(rec, s, id);
        if (entry->oleType == 0 || entry->oleType == 3) return WriteRtfPicture(rec, s, id);
        return WriteRtfObject(rec, s, id);
    }
    if (c == rec->paraChar) {
        // The format is switched even when no \par follows, so that f->format stays in step with
        // the text position.
        if (!SwitchFormat(rec, s, f, id)) return 0;
        const ParaFrame* frame = FrameOf(rec, f->frame);
        if ((s->flags & RTFW_TEXT_SUPPRESSED) || (frame && (frame->flags & (PFRAME_LINE | PFRAME_RECT)))) return 1;
        return WriteRtfWord(rec, s, "par", 0, 0);
    }
    if (c == rec->cellChar) {
        if (!SwitchFormat(rec, s, f, id)) return 0;
        const CellRecord* cell = CellOf(rec, rl->cell);
        // A merged cell writes one \cell for each column it covers: a colSpan of 3 gives three.
        // The clamp keeps a damaged span from producing none or a huge number.
        const int span = cell ? std::clamp(cell->colSpan, 1, 64) : 1;
        for (int i = 0; i < span; ++i)
            if (!WriteRtfWord(rec, s, "cell", 0, 0)) return 0;
        return 1;
    }
    if (c == CHAR_LINE_BREAK) return SwitchFormat(rec, s, f, id) && WriteRtfWord(rec, s, "line", 0, 0);
    if (c == CHAR_ROW_END) {
        if (!SwitchFormat(rec, s, f, id) || !WriteRtfWord(rec, s, "intbl", 0, 0) || !WriteRtfWord(rec, s, "row", 0, 0))
            return 0;
        // The row is closed here, so WriteBody must not close it again after the last line.
        rec->rtfOpenTable = 0;
        return 1;
    }
    // Without the matching line flag the character is passed over and writes nothing.
    if (c == CHAR_SECTION_BREAK && rl->info && (rl->info->flags & LINFO_SECTION_BREAK)) {
        // If the line before, within the range, lies in a table cell, \pard ends the table
        // formatting before the section closes.
        const LineRecord* prev = line > r.firstLine ? LineAt(rec, line - 1) : nullptr;
        if (prev && prev->cell > 0 && !WriteRtfWord(rec, s, "pard", 0, 0)) return 0;
        if (!WriteRtfWord(rec, s, "sect", 0, 0)) return 0;
        // \sect ends the old section, so the properties that follow belong to the section of the
        // next line. On the last line of the document the line itself is used.
        return WriteRtfSection(rec, s, GetLineSect(rec, std::min(line + 1, rec->totalLines - 1)));
    }
    return 1;
}

bool EndsRun(InstanceRecord* rec, unsigned char c, int id) {
    if (c == rec->paraChar || c == rec->cellChar || c == CHAR_LINE_BREAK || c == CHAR_ROW_END ||
        c == CHAR_SECTION_BREAK)
        return true;
    const FontEntry* entry = FontAt(rec, id);
    return entry && (entry->style & CSTYLE_PICTURE);
}

// Writes one line: a marker line opens or closes a header or footer group; any other line first
// gets its paragraph format if that changed, and then its text, cut into runs.
int WriteLine(InstanceRecord* rec, RtfWriteState* s, InForce* f, const Range& r, int line) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 1;
    if (IsDelimiterLine(rl)) {
        // The same kind of marker stands at both ends, so rtfHdrFtrMode tells them apart: 0 means
        // this one opens the group, 1 means it closes it.
        if (rec->rtfHdrFtrMode) {
            if (!WriteRtfCharFormat(rec, s, 0, f->format) || !EndRtfGroup(rec, s)) return 0;
            rec->rtfHdrFtrMode = 0;
            // Closing the group brings back the formatting from before it, so the ids set inside
            // no longer hold. The -1 makes the next text line write its paragraph format again.
            f->para = -1;
            f->format = -1;
            return 1;
        }
        if (!BeginRtfGroup(rec, s) || !WriteRtfWord(rec, s, DelimiterWord(static_cast<unsigned char>(rl->text[0])), 0, 0))
            return 0;
        rec->rtfHdrFtrMode = 1;
        return 1;
    }
    const int from = line == r.firstLine ? r.firstCol : 0;
    const int to = line == r.lastLine ? std::min(r.lastCol, rl->len) : rl->len;
    if (rl->para != f->para || rl->cell != f->cell || rl->paraFrame != f->frame) {
        // The groups are closed before the paragraph format is written, otherwise it would land
        // inside them and be lost at their closing brace.
        if (!CloseOpenGroupsForPara(rec, s)) return 0;
        if (!WriteRtfParaFormat(rec, s, rl->para, f->para, rl->cell, f->cell, rl->paraFrame, f->frame)) return 0;
        f->para = rl->para;
        f->cell = rl->cell;
        f->frame = rl->paraFrame;
        const FontEntry* e0 = FontAt(rec, 0);
        // \plain resets the character format, and size and colour of font entry 0 are then set
        // again, so format 0 is truly in force below. \fs counts half points: 12 points give
        // \fs24, which is also the fallback.
        if (!WriteRtfWord(rec, s, "plain", 0, 0) || !WriteRtfWord(rec, s, "fs", 1, e0 ? e0->pointSize * 2 : 24))
            return 0;
        if (e0) {
            // The table is searched here rather than through RtfColorNumber, whose 0 can also mean
            // that the colour is absent; an absent colour writes no \cf.
            for (int i = 0; i < s->colourCount; ++i)
                if (s->colours[i] == e0->textColor) {
                    if (!WriteRtfWord(rec, s, "cf", 1, i)) return 0;
                    break;
                }
        }
        s->flags &= ~RTFW_TEXT_SUPPRESSED;
        f->format = 0;
    }
    int runStart = from;
    // A runId of -1 means that no run is open; the next ordinary character starts one with its own
    // format and lead state.
    int runId = -1, runLead = -1;
    for (int col = from; col < to; ++col) {
        const unsigned char c = static_cast<unsigned char>(rl->text[col]);
        const int id = GetCharFormatId(rec, line, col);
        const int lead = gMbcsMode && GetLeadByteAt(rec, line, col) ? 1 : 0;
        const uint16_t tag = TagIdAt(rl, col);
        const bool ender = EndsRun(rec, c, id);
        // Take three characters of format 3, one of format 5 and a paragraph mark. Column 3 writes
        // the run [0,3), the mark at column 4 writes [3,4) and then itself, and runStart becomes
        // 5, so the last WriteRun gets an empty range. A tag also cuts the run, because its
        // bookmark must stand between the text before and after it.
        if (ender || (tag && col > from) || (runId >= 0 && (id != runId || lead != runLead))) {
            if (!WriteRun(rec, s, f, line, runStart, col)) return 0;
            runStart = col;
            runId = -1;
        }
        if (tag && !WriteRtfBookmarks(rec, s, tag)) return 0;
        if (ender) {
            if (!WriteSpecialChar(rec, s, f, r, line, col)) return 0;
            runStart = col + 1;
            continue;
        }
        if (runId < 0) {
            runId = id;
            runLead = lead;
        }
    }
    if (!WriteRun(rec, s, f, line, runStart, to)) return 0;
    // Without word wrap the line end itself becomes a paragraph end. The last line of the range
    // gets none, so a partial block does not gain a break.
    if (!rec->wordWrap && line < r.lastLine) return WriteRtfWord(rec, s, "par", 0, 0);
    return 1;
}

// The order matters: the font, colour and style tables come before the body, because the text
// refers to their entries by number.
int WriteBody(InstanceRecord* rec, RtfWriteState* s, const Range& r) {
    if (!BeginRtfGroup(rec, s) || !WriteRtfWord(rec, s, "rtf", 1, 1) || !WriteRtfWord(rec, s, "ansi", 0, 0) ||
        !WriteRtfWord(rec, s, "ftnbj", 0, 0))
        return 0;
    if (!WriteRtfFontTable(rec, s) || !WriteRtfColorTable(rec, s) || !WriteRtfStyleSheet(rec, s) ||
        !WriteRtfDocInfo(rec, s))
        return 0;
    if ((rec->paintState & PSTATE_WRITE_TABLE_MARKS) && !WriteRtfWord(rec, s, "zxdelcell", 0, 0)) return 0;
    if ((s->mode == RTFW_FILE || s->mode == RTFW_DOC_MEMORY || r.wholeDoc) &&
        !WriteRtfSection(rec, s, GetLineSect(rec, r.firstLine)))
        return 0;
    // An old id of -1 has format 0 written without a previous format to compare with; f.format
    // below starts from that.
    if (!WriteRtfCharFormat(rec, s, 0, -1)) return 0;

    InForce f{};
    const LineRecord* first = LineAt(rec, r.firstLine);
    const LineRecord* last = LineAt(rec, r.lastLine);
    // Starting from the first line's own ids means that a piece taken from inside one paragraph
    // carries no paragraph format. The branches below reset them where the format has to be
    // written.
    f.para = first ? first->para : 0;
    f.cell = first ? first->cell : 0;
    f.frame = first ? first->paraFrame : 0;
    f.format = 0;
    if (f.cell > 0) {
        // Zero for paragraph and cell makes the first WriteLine see a change and write the table
        // formatting.
        f.para = 0;
        f.cell = 0;
        const bool wholeRows =
            s->cellBlock || RangeHasCellChar(rec, r.firstLine, r.firstCol, r.lastLine, r.lastCol);
        s->flags |= wholeRows ? RTFW_WHOLE_ROWS : RTFW_IN_ONE_CELL;
    } else if (RangeHasParaChar(rec, r.firstLine, r.firstCol, r.lastLine, r.lastCol)) {
        f.para = 0;
        if (first && first->para == 0) f.para = -1;  // the first paragraph's format is written even when it is 0
    }
    // If the range starts and ends in different frames, a first line that lies in a frame has that
    // frame written.
    if (first && last && first->paraFrame != last->paraFrame) f.frame = 0;

    for (int line = r.firstLine; line <= r.lastLine; ++line) {
        if (s->cellBlock) {
            const LineRecord* rl = LineAt(rec, line);
            const bool rowEnd = rl && rl->info && (rl->info->flags & LINFO_ROW_END);
            // In a cell block, lines of cells outside the selection are skipped, but row end lines
            // are kept, since they write the \row that closes each row.
            if (!rowEnd && !IsLineInCellSelection(rec, line)) continue;
        }
        if (!WriteLine(rec, s, &f, r, line)) return 0;
    }
    // Still set when the range stopped inside a table row; the cell and the row are then ended
    // here so that the table is complete.
    if (rec->rtfOpenTable) {
        if ((rec->paintState & PSTATE_WRITE_TABLE_MARKS) && !WriteRtfWord(rec, s, "zxtblend", 0, 0)) return 0;
        if (!WriteRtfWord(rec, s, "cell", 0, 0) || !WriteRtfWord(rec, s, "row", 0, 0)) return 0;
        rec->rtfOpenTable = 0;
    }
    // Closes the outermost group and whatever is still open inside it, such as a header whose
    // closing marker lies beyond the range.
    while (s->groupDepth > 0)
        if (!EndRtfGroup(rec, s)) return 0;
    return 1;
}

// Hands the output over; false leaves everything as it was.
bool HandOver(InstanceRecord* rec, RtfWriteState* s, const char* fileName) {
    switch (s->mode) {
        case RTFW_FILE:
            CloseHandle(s->file);
            s->file = INVALID_HANDLE_VALUE;
            if (rec->hWnd) SetWindowTextA(rec->hWnd, fileName);
            return true;
        case RTFW_DOC_MEMORY:
            if (rec->bufferHandle) GlobalFree(rec->bufferHandle);
            rec->bufferHandle = s->memory;
            rec->bufferLength = s->length;
            break;
        case RTFW_CLIPBOARD:
            // The clipboard must already be open. It owns the block only if the call succeeds; on
            // failure s->memory stays set and the session frees it.
            if (!SetClipboardData(rec->cfRtf, s->memory)) return false;
            break;
        default:
            if (rec->textSelHandle) GlobalFree(rec->textSelHandle);
            rec->textSelHandle = s->memory;
            rec->textSelLength = s->length;
            break;
    }
    s->memory = nullptr;  // not ours any more
    return true;
}

}  // namespace

void SetRtfFileWriteSeam(RtfFileWriteFn fn) { gRtfFileWrite = fn ? fn : PlainFileWrite; }

// Returns 1 only after the result was handed over. On each failure path the session frees the
// state, and a file that was begun is deleted again.
int RtfWrite(InstanceRecord* rec, int mode, const char* fileName) {
    if (!rec || mode < RTFW_FILE || mode > RTFW_UNDO) return 0;
    // The reader and the writers share the table-row fields of the record.
    if (rec->rtfActive) return 0;
    // A write that failed halfway can leave these set, and WriteLine would then take the first
    // opening marker for a closing one.
    rec->rtfHdrFtrMode = 0;
    rec->rtfOpenTable = 0;
    char name[MAX_PATH] = {};
    if (mode == RTFW_FILE) {
        if (!fileName) return 0;
        lstrcpynA(name, fileName, MAX_PATH);
        int n = lstrlenA(name);
        while (n > 0 && name[n - 1] == ' ') name[--n] = 0;
        if (!n) return 0;
    }
    const Range r = RangeOfMode(rec, mode);
    if (mode != RTFW_FILE && mode != RTFW_DOC_MEMORY && rec->hilightType == SEL_NONE) return 0;

    WriteSession session(rec);
    auto* s = static_cast<RtfWriteState*>(OurAlloc(sizeof(RtfWriteState)));
    if (!s) return ReportError(rec, MSG_OUT_OF_MEMORY, "RtfWrite"), 0;
    memset(s, 0, sizeof(*s));
    // The cleared state holds 0 here, which the session would take for an open file, so this is
    // set before the session gets the state.
    s->file = INVALID_HANDLE_VALUE;
    session.state = s;
    s->mode = mode;
    s->lastSection = -1;
    if (mode == RTFW_FILE) {
        s->file = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (s->file == INVALID_HANDLE_VALUE) return 0;
    } else {
        long long sum = 0;
        for (int line = r.firstLine; line <= r.lastLine; ++line) sum += LineLength(rec, line) + 2;
        // A first guess of one and a half times the text: 10 lines of 40 characters make 420 with
        // line ends, so 630 bytes. FlushRtfLine enlarges the block when the formatting needs more.
        s->capacity = int(std::clamp(sum * 3 / 2, 1LL, 0x10000000LL));
        const UINT flags = mode == RTFW_DOC_MEMORY ? GMEM_MOVEABLE : GMEM_MOVEABLE | GMEM_SHARE;
        s->memory = GlobalAlloc(flags, SIZE_T(s->capacity) + 1);
        s->data = s->memory ? static_cast<char*>(GlobalLock(s->memory)) : nullptr;
        if (!s->data) return ReportError(rec, MSG_OUT_OF_MEMORY, "RtfWrite(buf)"), 0;
        if (mode != RTFW_DOC_MEMORY && rec->hilightType == SEL_CHAR_BLOCK) s->cellBlock = IsCellBlock(rec) ? 1 : 0;
    }
    s->colourRoom = std::max(rec->colorCapacity, 16);
    s->colours = static_cast<COLORREF*>(OurAlloc(int(sizeof(COLORREF)) * s->colourRoom));
    if (!s->colours) return ReportError(rec, MSG_OUT_OF_MEMORY, "RtfWrite"), 0;

    if (!(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor) {
        session.previousCursor = SetCursor(rec->hWaitCursor);
        session.cursorShown = true;
    }
    if (s->cellBlock && rec->cellTable) {
        // Marks from an earlier write are removed first, so that only cells with a line in the
        // present range carry the flag.
        for (int c = 1; c < rec->cellCount; ++c) rec->cellTable[c].flags &= ~CELL_WRITE_SELECTED;
        for (int line = r.firstLine; line <= r.lastLine; ++line)
            if (CellRecord* cell = CellOf(rec, LineAt(rec, line) ? LineAt(rec, line)->cell : 0))
                cell->flags |= CELL_WRITE_SELECTED;
    }

    rec->rtfActive = 1;
    int ok = Firewall(0, [&] { return WriteBody(rec, s, r); });
    // Cleared here and not inside WriteBody, so that none of its early returns can leave the
    // record blocked for later writes.
    rec->rtfActive = 0;
    // The last line is still in the buffer and must go out before the result counts as written.
    // This fails too if an earlier flush failed.
    if (!FlushRtfLine(rec, s)) ok = 0;
    // The block was allocated one byte larger than capacity, so there is room for the 0 even when
    // it is full. The length does not count it.
    if (s->data) s->data[s->length] = 0;

    if (!ok) {
        if (mode == RTFW_FILE) {
            // The file was opened without sharing, so it has to be closed before it can be
            // deleted.
            CloseHandle(s->file);
            s->file = INVALID_HANDLE_VALUE;
            DeleteFileA(name);  // a partial file must not pass for the document
        }
        return 0;
    }
    if (s->memory) {
        // The block is handed over unlocked, and the null pointer keeps the session from unlocking
        // it a second time.
        GlobalUnlock(s->memory);
        s->data = nullptr;
    }
    if (!HandOver(rec, s, name)) return 0;
    if (mode == RTFW_FILE || mode == RTFW_DOC_MEMORY) {
        // Only the document modes count as a save; writing a block leaves the modified state
        // alone.
        rec->modifyCount = 0;
        rec->repageModifyCount = 0;
    }
    return 1;
}

HGLOBAL WriteRtfUndoBlock(InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    if (!RtfWrite(rec, RTFW_UNDO, nullptr)) return nullptr;
    // The block is taken out of the record, because HandOver frees what textSelHandle holds at the
    // next selection or undo write.
    HGLOBAL block = rec->textSelHandle;
    rec->textSelHandle = nullptr;
    rec->textSelLength = 0;
    return block;
}

extern "C" HGLOBAL WINAPI VyrGetRtfSel(HWND window, int* size) {
    return Firewall<HGLOBAL>(nullptr, [&]() -> HGLOBAL {
        InstanceRecord* rec = GetInstanceRecord(window);
        if (!rec || rec->hilightType == SEL_NONE || !NormalizeBlock(rec)) return nullptr;
        if (!RtfWrite(rec, RTFW_SEL_MEMORY, nullptr) || !rec->textSelHandle) return nullptr;
        HGLOBAL handle = rec->textSelHandle;
        const int length = rec->textSelLength;
        rec->textSelHandle = nullptr;  // the host owns it now
        rec->textSelLength = 0;
        if (size) *size = length;
        return handle;
    });
}

// Output primitives.

int PutRtfChar(InstanceRecord* rec, RtfWriteState* s, int ch) {
    if (s->failed) return 0;
    if (s->pendingSpace) {
        // The space ends the control word before it, so it stays on the word's
        // line: at the start of the next line it would be text.
        s->pendingSpace = 0;
        if (s->lineLength + 2 > RTF_OUT_LINE_ROOM - 1 && !FlushRtfLine(rec, s)) return 0;
        s->line[s->lineLength++] = ' ';
    }
    if (!s->noBreak && !(s->flags & RTFW_IN_ESCAPE)) {
        // Past 76 characters the line breaks after a space; without one it goes on until it holds
        // more than 100 and then breaks anywhere. Both are held off inside words and escapes.
        if (s->lineLength >= 76 && s->line[s->lineLength - 1] == ' ') {
            if (!FlushRtfLine(rec, s)) return 0;
        } else if (s->lineLength > 100) {
            if (!FlushRtfLine(rec, s)) return 0;
        }
    }
    // This applies within control words too: a word starts at column 150 at the latest, which
    // leaves it 148 characters before the hard limit below.
    if (ch == '\\' && s->lineLength > 150 && !(s->flags & RTFW_RAW_BACKSLASH)) {
        if (!FlushRtfLine(rec, s)) return 0;
    }
    if (s->lineLength + 2 > RTF_OUT_LINE_ROOM - 1) {
        if (!FlushRtfLine(rec, s)) return 0;
    }
    s->line[s->lineLength++] = static_cast<char>(ch);
    return 1;
}

// Ends the buffered line with CR LF and sends it on; an empty buffer writes nothing. The failed
// flag is set with the first error, so later calls return before they could report it again.
int FlushRtfLine(InstanceRecord* rec, RtfWriteState* s) {
    if (s->failed) return 0;
    if (s->lineLength == 0) return 1;
    s->line[s->lineLength++] = '\r';
    s->line[s->lineLength++] = '\n';
    const int n = s->lineLength;
    s->lineLength = 0;
    s->pendingSpace = 0;
    if (s->file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        // A write that succeeds but stores fewer bytes than asked, as on a full disk, is treated
        // as an error.
        if (!gRtfFileWrite(s->file, s->line, DWORD(n), &written) || int(written) != n) {
            s->failed = 1;
            return ReportError(rec, MSG_FILE_WRITE_ERROR, "FlushRtfLine"), 0;
        }
        return 1;
    }
    if (!s->data) return s->failed = 1, 0;
    if (s->length + n > s->capacity) {
        // Grows by a quarter, or by more if the line needs it: with capacity 1000, length 990 and
        // a line of 102 bytes, the new size is 1250.
        const long long wanted = std::max<long long>(s->capacity + s->capacity / 4, (long long)s->length + n);
        if (wanted > 0x7FFFFFF0LL) return s->failed = 1, ReportError(rec, MSG_OUT_OF_MEMORY, "FlushRtfLine"), 0;
        GlobalUnlock(s->memory);
        s->data = nullptr;
        HGLOBAL grown = GlobalReAlloc(s->memory, SIZE_T(wanted) + 1, GMEM_MOVEABLE);
        if (grown) s->memory = grown;
        // The block may have moved, so the pointer is fetched again. If it could not grow, the old
        // block is still valid and is locked again, so that RtfWrite can still set the closing 0
        // and the session can unlock it.
        s->data = static_cast<char*>(GlobalLock(s->memory));
        if (!grown || !s->data) {
            s->failed = 1;
            return ReportError(rec, MSG_OUT_OF_MEMORY, "FlushRtfLine"), 0;
        }
        s->capacity = int(wanted);
    }
    memcpy(s->data + s->length, s->line, size_t(n));
    s->length += n;
    return 1;
}

// Writes a backslash, the word and, for kind 1, its number. The space that ends a word is only
// noted and comes out with the next text character: \fs24 before an a gives \fs24 a, while a
// following word or brace drops it, because that ends the word itself.
int WriteRtfWord(InstanceRecord* rec, RtfWriteState* s, const char* word, int kind, long value) {
    s->pendingSpace = 0;
    s->noBreak = 1;
    int ok = PutRtfChar(rec, s, '\\');
    for (const char* p = word; ok && *p; ++p) ok = PutRtfChar(rec, s, *p);
    if (ok && kind == 1) {
        char digits[16];
        snprintf(digits, sizeof digits, "%ld", value);
        for (const char* p = digits; ok && *p; ++p) ok = PutRtfChar(rec, s, *p);
    }
    s->noBreak = 0;
    if (!ok) return 0;
    s->pendingSpace = 1;
    return 1;
}

int BeginRtfGroup(InstanceRecord* rec, RtfWriteState* s) {
    s->pendingSpace = 0;
    ++s->groupDepth;
    return PutRtfChar(rec, s, '{');
}

int EndRtfGroup(InstanceRecord* rec, RtfWriteState* s) {
    s->pendingSpace = 0;
    if (s->groupDepth > 0) --s->groupDepth;
    return PutRtfChar(rec, s, '}');
}

int WriteRtfHexByte(InstanceRecord* rec, RtfWriteState* s, int byte) {
    static const char kDigits[] = "0123456789abcdef";
    // The line may break before the first digit but not between the two, so a byte in a long hex
    // dump stays whole.
    if (!PutRtfChar(rec, s, kDigits[(byte >> 4) & 0xF])) return 0;
    const int saved = s->noBreak;
    s->noBreak = 1;
    const int ok = PutRtfChar(rec, s, kDigits[byte & 0xF]);
    s->noBreak = saved;
    return ok;
}

int WriteRtfHexChar(InstanceRecord* rec, RtfWriteState* s, int byte) {
    const uint32_t saved = s->flags & RTFW_IN_ESCAPE;
    int ok = PutRtfChar(rec, s, '\\');
    // Set after the backslash is out, so the line can still break before the escape but not within
    // it. The former flag value is put back for callers that are already in an escape.
    s->flags |= RTFW_IN_ESCAPE;
    ok = ok && PutRtfChar(rec, s, '\'') && WriteRtfHexByte(rec, s, byte);
    s->flags = (s->flags & ~RTFW_IN_ESCAPE) | saved;
    return ok;
}

namespace {
int PutEscape(InstanceRecord* rec, RtfWriteState* s, char second) {
    int ok = PutRtfChar(rec, s, '\\');
    const uint32_t saved = s->flags & RTFW_IN_ESCAPE;
    s->flags |= RTFW_IN_ESCAPE;
    ok = ok && PutRtfChar(rec, s, second);
    s->flags = (s->flags & ~RTFW_IN_ESCAPE) | saved;
    return ok;
}
}  // namespace

// Writes characters as text, giving those with a meaning in RTF their escaped form. The named
// characters are tested before the general case below 32, so that one lying in that range keeps
// its own control word instead of turning into hex.
int WriteRtfText(InstanceRecord* rec, RtfWriteState* s, const char* text, int count) {
    for (int i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int ok;
        if (c >= 128) {
            ok = WriteRtfHexChar(rec, s, c);
        } else if (c == '\\') {
            ok = (s->flags & RTFW_RAW_BACKSLASH) ? PutRtfChar(rec, s, '\\') : PutEscape(rec, s, '\\');
        } else if (c == '{' || c == '}') {
            ok = PutEscape(rec, s, char(c));
        } else if (c == CHAR_OPTIONAL_HYPHEN) {
            ok = PutEscape(rec, s, '-');
        } else if (c == CHAR_NB_SPACE) {
            ok = PutEscape(rec, s, '~');
        } else if (c == CHAR_NB_DASH) {
            ok = PutEscape(rec, s, '_');
        } else if (c == CHAR_TAB) {
            ok = WriteRtfWord(rec, s, "tab", 0, 0);
        } else if (c == CHAR_PAGE_BREAK) {
            ok = WriteRtfWord(rec, s, "page", 0, 0);
        } else if (c == CHAR_COLUMN_BREAK) {
            ok = WriteRtfWord(rec, s, "column", 0, 0);
        } else if (c < 32) {
            ok = WriteRtfHexChar(rec, s, c);  // raw, a NUL would end clipboard RTF and CR LF would vanish
        } else {
            ok = PutRtfChar(rec, s, c);
        }
        if (!ok) return 0;
    }
    return 1;
}

int WriteRtfTextRun(InstanceRecord* rec, RtfWriteState* s, const char* text, const uint8_t* leadBytes, int count) {
    if (!gMbcsMode) return WriteRtfText(rec, s, text, count);
    if (s->leadRun && leadBytes) {
        // Each character can take two bytes, a lead and a trail byte, plus one for an ending 0.
        // The count is cut to what fits.
        char joined[2 * (MAX_LINE_LEN + 2) + 1];
        const int n = std::min(count, MAX_LINE_LEN + 2);
        const int bytes = VyrMakeMbcs(joined, text, reinterpret_cast<const char*>(leadBytes), n);
        if (!WriteRtfWord(rec, s, "dbch", 0, 0)) return 0;
        // Both bytes go out as hex, because a trail byte can have the value of a backslash or
        // brace and would then be read as RTF.
        for (int i = 0; i < bytes; ++i)
            if (!WriteRtfHexChar(rec, s, static_cast<unsigned char>(joined[i]))) return 0;
        return WriteRtfWord(rec, s, "loch", 0, 0);
    }
    return WriteRtfWord(rec, s, "loch", 0, 0) && WriteRtfText(rec, s, text, count);
}

// Unlike WriteRtfText, this escapes a backslash whatever the flags say and writes control
// characters as hex, not as words such as \tab. A null name writes nothing.
int WriteRtfName(InstanceRecord* rec, RtfWriteState* s, const char* name) {
    for (const char* p = name; p && *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        int ok;
        if (c == '\\' || c == '{' || c == '}')
            ok = PutEscape(rec, s, char(c));
        else if (c >= 128 || c < 32)
            ok = WriteRtfHexChar(rec, s, c);
        else
            ok = PutRtfChar(rec, s, c);
        if (!ok) return 0;
    }
    return 1;
}

int RtfColorNumber(const RtfWriteState* s, COLORREF color) {
    for (int i = 0; i < s->colourCount; ++i)
        if (s->colours[i] == color) return i;
    return 0;
}
