// Insertion of a text buffer at the cursor: the common road of the text
// functions, plain-text paste, fields, undo replay and the auxiliary features.

#include <algorithm>
#include <cstring>
#include <vector>

#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/line_store.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"

namespace {

bool IsPictureFont(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_PICTURE);
}

int FieldKind(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts ? rec->fontTable[id].fieldId : FIELD_NONE;
}

// Longest line the insertion builds: word-wrap lines keep a quarter free for the wrap.
int InsertLimit(const InstanceRecord* rec) {
    int maxLen = rec->maxLineLen > 1 && rec->maxLineLen <= MAX_LINE_LEN ? rec->maxLineLen : MAX_LINE_LEN;
    return rec->wordWrap ? maxLen * 3 / 4 : maxLen;
}

int RoomOnCursorLine(const InstanceRecord* rec) { return InsertLimit(rec) - LineAt(rec, rec->curLine)->len - 1; }

int ReportLineLimit(InstanceRecord* rec) {
    return ReportError(rec, MSG_MAX_LINES_EXCEEDED, MessageText(MSG_BLOCK_SIZE_ERROR));
}

// Opens a line after the cursor line and moves the characters from the cursor
// on into it, with all their arrays and the line's LineInfo; the new line
// takes paraId.  0 with the document unchanged at the line limit (88) or
// without memory (108 from the allocator).
int BreakAtCursor(InstanceRecord* rec, int paraId) {
    const int line = rec->curLine;
    if (!GrowLinePtrArray(rec, rec->totalLines + 1)) return ReportLineLimit(rec);
    if (!InsertDeleteLines(rec, line, 1, INSDEL_AFTER)) return 0;
    LineRecord* rl = rec->lineTable[line];
    LineRecord* next = rec->lineTable[line + 1];
    next->para = paraId;
    next->info = rl->info;
    rl->info = nullptr;
    const int col = std::min(rec->curCol, rl->len);
    const int tail = rl->len - col;
    if (tail > 0) {
        bool moved = LineAlloc(rec, line + 1, 0, tail) && MoveLineChars(rec, line, col, line + 1, 0, tail);
        if (!moved) {
            rl->info = next->info;
            next->info = nullptr;
            InsertDeleteLines(rec, line + 1, 1, INSDEL_DELETE);
            return 0;
        }
        LineAlloc(rec, line, rl->len, col);  // a shrink cannot fail
    }
    return 1;
}

void CursorToNextLine(InstanceRecord* rec) {
    if (rec->curLine + 1 < rec->totalLines) {
        ++rec->curLine;
        ++rec->curRow;
    }
    rec->curCol = 0;
}

// The line has no room left for the next character: the rest of the line from
// the cursor goes to a new line, and when the part before the cursor is full
// as well, the text continues on a new empty line after it.
int MakeRoom(InstanceRecord* rec) {
    const LineRecord* rl = LineAt(rec, rec->curLine);
    if (rec->curCol < rl->len) {
        if (!BreakAtCursor(rec, rl->para)) return 0;
        if (RoomOnCursorLine(rec) >= 1) return 1;
    }
    if (!BreakAtCursor(rec, LineAt(rec, rec->curLine)->para)) return 0;
    CursorToNextLine(rec);
    return 1;
}

// The one format of a run inserted without format ids.
int RunFormat(const InstanceRecord* rec) {
    if (rec->inputFontId >= 0) return rec->inputFontId;
    const int line = rec->curLine;
    const int col = rec->curCol;
    int t = col == 0 ? GetPrevCharFormatId(rec, line, 0) : GetCharFormatId(rec, line, col - 1);
    if (IsPictureFont(rec, t)) t = 0;
    // Field text is extended only from inside the field.
    if (FieldKind(rec, t) > 0 && t != GetCharFormatId(rec, line, col)) t = 0;
    return t;
}

// Fills positions just opened in a line; when their arrays cannot be made the
// positions are closed again, so no unwritten character stays behind.
int PutNewChars(InstanceRecord* rec, int line, int column, int count, const char* text, const uint8_t* lead,
                const uint16_t* ids) {
    if (PutLineChars(rec, line, column, count, text, lead, ids, nullptr)) return 1;
    InsertDeleteChars(rec, line, column, count, INSDEL_DELETE);  // a shrink cannot fail
    return 0;
}

// Text mode: blanks from the line's end up to the cursor, as typing makes them.
int PadToCursor(InstanceRecord* rec) {
    const int line = rec->curLine;
    LineRecord* rl = LineAt(rec, line);
    const int len = rl->len;
    if (rec->curCol <= len) return 1;
    int id = len > 0 ? GetCharFormatId(rec, line, len - 1) : 0;
    if (IsPictureFont(rec, id) ||
        (rec->fontTable && id < rec->totalFonts && (rec->fontTable[id].style & CSTYLE_PROTECT)))
        id = 0;
    if (!LineAlloc(rec, line, len, rec->curCol)) return 0;
    const int count = rec->curCol - len;
    memset(rl->text + len, ' ', count);
    std::vector<uint16_t> ids(count, static_cast<uint16_t>(id));
    return PutNewChars(rec, line, len, count, nullptr, nullptr, ids.data());
}

int WriteRun(InstanceRecord* rec, const BufferScan& scan) {
    const int line = rec->curLine;
    std::vector<uint16_t> uniform;
    const uint16_t* ids = scan.formatIds ? scan.formatIds + scan.offset : nullptr;
    if (!ids) {
        uniform.assign(scan.count, static_cast<uint16_t>(RunFormat(rec)));
        ids = uniform.data();
    }
    if (!InsertDeleteChars(rec, line, rec->curCol, scan.count, INSDEL_BEFORE)) return 0;
    const uint8_t* lead = scan.lead ? scan.lead + scan.offset : nullptr;
    return PutNewChars(rec, line, rec->curCol, scan.count, scan.text + scan.offset, lead, ids);
}

// The paragraph character that a CR LF becomes in word-wrap mode.
int CloseParagraph(InstanceRecord* rec) {
    const int line = rec->curLine;
    LineRecord* rl = LineAt(rec, line);
    const int len = rl->len;
    if (len > 0 && static_cast<unsigned char>(rl->text[len - 1]) == rec->paraChar) return 1;
    int id = rec->inputFontId >= 0 ? rec->inputFontId : GetPrevCharFormatId(rec, line, len);
    if (IsPictureFont(rec, id)) id = 0;
    if (!LineAlloc(rec, line, len, len + 1)) return 0;
    const char mark = static_cast<char>(rec->paraChar);
    const uint16_t markId = static_cast<uint16_t>(id);
    return PutNewChars(rec, line, len, 1, &mark, nullptr, &markId);
}

int ParaIdFor(const int* paraIds, int index) {
    if (!paraIds) return -1;
    return paraIds[1] == -1 ? paraIds[0] : paraIds[index];
}

// The position just before the cursor, where the inserted range ends.
void PositionBeforeCursor(const InstanceRecord* rec, int* line, int* col) {
    *line = rec->curLine;
    *col = rec->curCol - 1;
    if (*col >= 0 || rec->curLine == 0) return;
    *line = rec->curLine - 1;
    const LineRecord* above = LineAt(rec, *line);
    *col = (above ? above->len : 0) + (rec->wordWrap ? 0 : 2) - 1;
}

}  // namespace

int IsUsedFontId(const InstanceRecord* rec, int id) {
    return rec->fontTable && id >= 0 && id < rec->totalFonts && rec->fontTable[id].inUse ? 1 : 0;
}

int NextBufferLine(InstanceRecord* rec, BufferScan* scan) {
    scan->offset += scan->count + (scan->lineEnd ? 2 : 0);
    scan->count = 0;
    scan->atEnd = scan->lineEnd = scan->paraEnd = 0;
    for (;;) {
        const int at = scan->offset + scan->count;
        const unsigned char ch = static_cast<unsigned char>(scan->text[at]);
        if (ch == CHAR_SECTION_BREAK) {
            // A section break comes only with its marker line, which a buffer cannot carry.
            if (scan->count > 0) return 1;
            ++scan->offset;
            continue;
        }
        if (ch == 0) {
            scan->atEnd = 1;
            return 1;
        }
        // The ids are read for characters only: the terminator has none.
        if (scan->formatIds && !IsUsedFontId(rec, scan->formatIds[at])) scan->formatIds[at] = 0;
        // CR LF is taken before the room, so a line filled up to a line end
        // does not leave an empty line behind.
        if (ch == '\r' && scan->text[at + 1] == '\n') {
            scan->lineEnd = 1;
            return 1;
        }
        if (rec->wordWrap && ch == rec->paraChar) {
            // The line's last free position is kept for a paragraph mark.
            if (scan->count > scan->room) {
                scan->room = 0;
                return 1;
            }
            ++scan->count;
            scan->paraEnd = !(scan->text[at + 1] == '\r' && scan->text[at + 2] == '\n');
            return 1;
        }
        if (scan->count >= scan->room) {
            scan->room = 0;
            return 1;
        }
        ++scan->count;
    }
}

int InsertTextBuffer(InstanceRecord* rec, const char* text, const uint8_t* lead, uint16_t* formatIds,
                     const int* paraIds, int raw) {
    if (!rec || !text || !LineAt(rec, rec->curLine)) return 0;
    LineRecord* cursorLine = LineAt(rec, rec->curLine);
    if (rec->curCol < 0) rec->curCol = 0;
    if (rec->wordWrap && rec->curCol > cursorLine->len) rec->curCol = cursorLine->len;
    if (rec->curCol > cursorLine->len)
        rec->curCol = std::max(cursorLine->len, std::min(rec->curCol, InsertLimit(rec) - 1));
    // Text mode: the blanks up to a cursor past the end come first, so that
    // every position the insertion makes lies after its start.
    if (rec->curCol > cursorLine->len && text[strspn(text, "\x14")] && !PadToCursor(rec)) return 0;
    const int startLine = rec->curLine;
    const int startCol = rec->curCol;
    const int startAbs = RowColToAbs(rec, startLine, startCol);
    rec->firstDirtyLine = std::min(rec->firstDirtyLine, rec->curLine);

    char* splitText = nullptr;
    uint8_t* splitLead = nullptr;
    if (!gMbcsMode) {
        lead = nullptr;
    } else if (!lead) {
        const int bytes = static_cast<int>(strlen(text));
        splitText = static_cast<char*>(OurAlloc(bytes + 2));
        splitLead = static_cast<uint8_t*>(OurAlloc(bytes + 2));
        if (!splitText || !splitLead) {
            OurFree(splitText);
            OurFree(splitLead);
            return 0;
        }
        SplitMbcs(text, splitText, reinterpret_cast<char*>(splitLead));
        text = splitText;
        lead = splitLead;
    }

    BufferScan scan = {text, lead, formatIds, 0, 0, 0, 0, 0, 0};
    bool complete = true;
    int textLine = 0;  // lines of the text ended so far, which index paraIds
    for (;;) {
        const int room = RoomOnCursorLine(rec);
        scan.room = room;
        NextBufferLine(rec, &scan);
        // A room that was 0 already says nothing about this scan.
        const bool filled = scan.room == 0 && room != 0;
        if (scan.atEnd && scan.count == 0) break;
        if (scan.count == 0 && scan.room == 0 && !scan.lineEnd) {
            // Nothing fits: the scan stays where it is while the line makes room.
            if (!MakeRoom(rec)) {
                complete = false;
                break;
            }
            continue;
        }
        if (scan.count > 0 && !WriteRun(rec, scan)) {
            complete = false;
            break;
        }
        LineRecord* rl = LineAt(rec, rec->curLine);
        const int keptPara = rl->para;
        const int given = ParaIdFor(paraIds, textLine);
        if (given >= 0) rl->para = given < rec->paraCount ? given : 0;
        rec->curCol += scan.count;
        if (!scan.lineEnd && !scan.paraEnd && !filled) continue;
        if (!BreakAtCursor(rec, keptPara)) {
            complete = false;
            break;
        }
        if (!raw && rec->wordWrap && scan.lineEnd && !CloseParagraph(rec)) {
            complete = false;
            break;
        }
        if (scan.lineEnd || scan.paraEnd) ++textLine;
        CursorToNextLine(rec);
    }

    if (RowColToAbs(rec, rec->curLine, rec->curCol) > startAbs) {
        int endLine, endCol;
        PositionBeforeCursor(rec, &endLine, &endCol);
        SaveUndo(rec, startLine, startCol, endLine, endCol, UNDO_INSERT);
    }
    OurFree(splitText);
    OurFree(splitLead);
    ++rec->modifyCount;
    return complete ? 1 : 0;
}
