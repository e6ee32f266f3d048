/*
 * Finds, reads, inserts, changes and deletes fields in the text. A field has no record of its own:
 * KindAt reads the kind from a character's format, and RunFirst and RunEnd widen a position to the
 * neighbouring characters of equal kind, so every lookup depends on the formats being right.
 * PartRange, FieldStart and FieldEnd join code and result runs into one field, and LocatePos walks
 * the document run by run over them. The exported functions edit through the cursor, inputFontId
 * and the selection in the instance record, so those must be set before each insertion or block
 * deletion and reset afterwards.
 */
#include <algorithm>
#include <cstring>

#include "display/display.h"
#include "edit/edit.h"
#include "edit/text_walk.h"
#include "format/char_format.h"
#include "format/font_table.h"
#include "foundation/char_arrays.h"
#include "foundation/control.h"
#include "foundation/flags.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

// A field is "{code}" in the field-code format (braces protected) directly
// followed by its result in the field-result format; only the formats mark it.

namespace {

// Line ends, positions outside the text and ids without a font entry all count as FIELD_NONE, so
// callers may probe any position, even the document's end.
int KindAt(InstanceRecord* rec, TextPos pos) {
    if (!IsCharPos(rec, pos)) return FIELD_NONE;
    const FontEntry* f = FontAt(rec, GetCharFormatId(rec, pos.line, pos.col));
    return f ? f->fieldId : FIELD_NONE;
}

bool IsFieldKind(int kind) { return kind == FIELD_CODE || kind == FIELD_RESULT; }

// Works for plain text too: outside a field it walks back to the first character of the
// surrounding FIELD_NONE run.
TextPos RunFirst(InstanceRecord* rec, TextPos pos) {
    const int kind = KindAt(rec, pos);
    TextPos prev{};
    while (PrevCharPos(rec, pos, &prev) && KindAt(rec, prev) == kind) pos = prev;
    return pos;
}

// The first character after the run, or the document's end.
TextPos RunEnd(InstanceRecord* rec, TextPos pos) {
    const int kind = KindAt(rec, pos);
    TextPos next{};
    for (;;) {
        if (!NextCharPos(rec, pos, &next)) return DocEndPos(rec);
        if (KindAt(rec, next) != kind) return next;
        pos = next;
    }
}

// The part `which` of the field at pos: [begin, end).
bool PartRange(InstanceRecord* rec, TextPos pos, int which, TextPos* begin, TextPos* end) {
    const int kind = KindAt(rec, pos);
    if (!IsFieldKind(kind) || !IsFieldKind(which)) return false;
    // The result directly follows the code, so the character before the result's first one must
    // belong to the code. In the other direction, the end of the code run is where the result must
    // begin.
    if (which == FIELD_CODE && kind == FIELD_RESULT) {
        if (!PrevCharPos(rec, RunFirst(rec, pos), &pos)) return false;
    } else if (which == FIELD_RESULT && kind == FIELD_CODE) {
        pos = RunEnd(rec, pos);
    }
    // Rejects a field that lacks the wanted part, for example a code with no result, where the
    // step above landed on plain text or the document's end.
    if (KindAt(rec, pos) != which) return false;
    *begin = RunFirst(rec, pos);
    *end = RunEnd(rec, pos);
    return true;
}

// Bytes of the part (the code without its braces); copied when out is given.
int FieldText(InstanceRecord* rec, TextPos pos, int which, char* out) {
    // The count excludes the terminating 0, so `out` needs room for one byte more than a call with
    // a null `out` returns. For "{PAGE}" that is 4, and 5 bytes are written.
    if (out) out[0] = '\0';
    TextPos begin{}, end{};
    if (!PartRange(rec, pos, which, &begin, &end)) return 0;
    TextPos last = end;
    if (which == FIELD_CODE) {
        // The braces are left out.
        TextPos closing{};
        // A run of a single character cannot hold both braces and yields 0. With "{}", begin moves
        // onto the closing brace, which equals `last`, so the loop copies nothing.
        if (!PrevCharPos(rec, end, &closing) || closing == begin || !NextCharPos(rec, begin, &begin)) return 0;
        last = closing;
    }
    int bytes = 0;
    // Room for a two-byte character and its terminating 0; copying n + 1 bytes keeps `out`
    // terminated after every character.
    char scratch[3];
    for (TextPos at = begin; !(at == last) && IsCharPos(rec, at);) {
        int n = 0;
        AppendCharBytes(rec, at, scratch, &n);
        if (out) memcpy(out + bytes, scratch, n + 1);
        bytes += n;
        if (!NextCharPos(rec, at, &at)) break;
    }
    return bytes;
}

// The position may lie in either part, since FieldText finds the code from the result as well.
// Running out of memory counts as no match.
bool MatchesCode(InstanceRecord* rec, TextPos pos, const char* name, int exact) {
    if (!name) name = "";
    // Sized by a count first: a code may span lines.
    const int size = FieldText(rec, pos, FIELD_CODE, nullptr);
    auto* code = static_cast<char*>(MemAlloc(size + 1));
    if (!code) return false;
    FieldText(rec, pos, FIELD_CODE, code);
    bool match;
    if (exact) {
        match = strcmp(name, code) == 0;
    } else {
        // Compares only as far as the shorter string reaches: "PAGE" matches the code "PAGEREF x"
        // on 4 characters, and an empty or null name matches every code.
        const size_t n = std::min(strlen(name), strlen(code));
        match = strncmp(name, code, n) == 0;
    }
    MemFree(code);
    return match;
}

// The first character of the field's code run (of the result run when no code precedes it).
TextPos FieldStart(InstanceRecord* rec, TextPos pos) {
    TextPos first = RunFirst(rec, pos), prev{};
    if (KindAt(rec, pos) == FIELD_RESULT && PrevCharPos(rec, first, &prev) && KindAt(rec, prev) == FIELD_CODE)
        return RunFirst(rec, prev);
    return first;
}

// After the field's result run (after its code run when no result follows).
TextPos FieldEnd(InstanceRecord* rec, TextPos pos) {
    TextPos end = RunEnd(rec, pos);
    if (KindAt(rec, pos) == FIELD_CODE && KindAt(rec, end) == FIELD_RESULT) end = RunEnd(rec, end);
    return end;
}

// Modes 0 and 1 search from the start forwards and from the end backwards; 2 and 4 search forwards
// and backwards from the cursor. `found` may lie in either part of the field, and callers that
// need its start apply FieldStart.
bool LocatePos(InstanceRecord* rec, int how, const char* code, int exact, TextPos* found) {
    if (how != 0 && how != 1 && how != 2 && how != 4) return false;
    TextPos pos{rec->curLine, rec->curCol};
    if (how == 0) pos = {0, 0};
    if (how == 1 && !PrevCharPos(rec, DocEndPos(rec), &pos)) return false;
    if (!IsCharPos(rec, pos)) {
        TextPos next{};
        if (how == 4 ? !PrevCharPos(rec, pos, &next) : !NextCharPos(rec, {pos.line, pos.col - 1}, &next)) return false;
        pos = next;
    }
    // Only the whole-document modes may accept the field at the starting point; the cursor modes
    // first leave the field they stand in, so that repeated calls advance.
    if ((how == 0 || how == 1) && IsFieldKind(KindAt(rec, pos)) && MatchesCode(rec, pos, code, exact)) {
        *found = pos;
        return true;
    }
    const bool forward = how == 0 || how == 2;
    // Every step moves past one run: the document bounds the walk.
    if (forward) {
        if (IsFieldKind(KindAt(rec, pos))) pos = FieldEnd(rec, pos);
        while (IsCharPos(rec, pos)) {
            if (IsFieldKind(KindAt(rec, pos)) && MatchesCode(rec, pos, code, exact)) {
                *found = pos;
                return true;
            }
            pos = RunEnd(rec, pos);
        }
        return false;
    }
    // Going back from inside a field must clear its code as well as its result, or the same field
    // would be found again. It fails when that field opens the document.
    if (IsFieldKind(KindAt(rec, pos)) && !PrevCharPos(rec, FieldStart(rec, pos), &pos)) return false;
    for (;;) {
        if (IsFieldKind(KindAt(rec, pos)) && MatchesCode(rec, pos, code, exact)) {
            *found = pos;
            return true;
        }
        if (!PrevCharPos(rec, RunFirst(rec, pos), &pos)) return false;
    }
}

// A block end just after the last character before `end`, on that
// character's own line: a block never takes the line end after it.
TextPos BlockEnd(InstanceRecord* rec, TextPos end) {
    TextPos last{};
    if (!PrevCharPos(rec, end, &last)) return end;
    return {last.line, last.col + 1};
}

// Takes the half-open range the run helpers give. It only sets the selection fields; callers clear
// hilightType when they are done.
void SelectChars(InstanceRecord* rec, TextPos begin, TextPos end) {
    end = BlockEnd(rec, end);
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = begin.line;
    rec->hilightBegCol = begin.col;
    rec->hilightEndLine = end.line;
    rec->hilightEndCol = end.col;
    rec->stretchHilight = 0;
}

void PlaceCursor(InstanceRecord* rec, TextPos pos) {
    rec->curLine = pos.line;
    rec->curCol = pos.col;
    const int row = rec->curLine - rec->beginLine;
    if (row < 0 || row >= rec->winHeightRows) rec->beginLine = std::max(rec->curLine - rec->winHeightRows / 2, 0);
    rec->curRow = rec->curLine - rec->beginLine;
}

void Repaint(InstanceRecord* rec) {
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
}

// Calls directly the callback that ForEachSelectedFont takes, to derive a format id from one id
// without touching any text.
int WithKind(InstanceRecord* rec, int id, int kind) { return SetFieldIdCallback(rec, id, kind, 0, rec->curLine); }

int WithStyle(InstanceRecord* rec, int id, uint32_t bits, int on) {
    return ApplyStyleBitsCallback(rec, id, intptr_t(bits), on, rec->curLine);
}

// Leaves inputFontId set, so callers put it back to -1 after their last piece. The cursor ends up
// after the text, which lets successive calls build a field piece by piece.
int InsertInFormat(InstanceRecord* rec, const char* text, int formatId) {
    rec->inputFontId = formatId;
    return InsertTextBuffer(rec, text, nullptr, nullptr, nullptr, 0);
}

}  // namespace

// Without word wrap the position is left as it is. The result is 1 in every case, so it tells
// nothing about whether the position moved.
int NormalizeTextPos(InstanceRecord* rec, int* line, int* col) {
    if (!rec->wordWrap) return 1;
    const int last = rec->totalLines - 1;
    if (*line > last) {
        *line = last;
        *col = std::max(LineLength(rec, last) - 1, 0);
    } else if (*line < 0) {
        *line = *col = 0;
    }
    // An overshoot is not carried on by its size: any negative column gives the last character
    // before the line, and column 10 or 25 on a 10-character line both give the next character
    // after it.
    if (*col < 0) {
        TextPos prev{};
        if (!PrevCharPos(rec, {*line, 0}, &prev)) prev = {0, 0};
        *line = prev.line;
        *col = prev.col;
    } else if (*col >= LineLength(rec, *line)) {
        TextPos next{};
        if (!NextCharPos(rec, {*line, std::max(LineLength(rec, *line) - 1, 0)}, &next))
            next = {last, std::max(LineLength(rec, last) - 1, 0)};
        *line = next.line;
        *col = next.col;
    }
    return 1;
}

// Applies to runs of any kind, plain text included. With `first` 0 the output is the position
// after the run, not its last character.
int GetFieldRunEdge(InstanceRecord* rec, int line, int col, int first, int* outLine, int* outCol) {
    const TextPos pos = first ? RunFirst(rec, {line, col}) : RunEnd(rec, {line, col});
    *outLine = pos.line;
    *outCol = pos.col;
    return 1;
}

// The end is exclusive, and on 0 the outputs stay untouched.
int GetFieldPartRange(InstanceRecord* rec, int line, int col, int which, int* begLine, int* begCol, int* endLine,
                      int* endCol) {
    TextPos begin{}, end{};
    if (!PartRange(rec, {line, col}, which, &begin, &end)) return 0;
    *begLine = begin.line;
    *begCol = begin.col;
    *endLine = end.line;
    *endCol = end.col;
    return 1;
}

int MatchFieldCode(InstanceRecord* rec, int line, int col, const char* name, int exact) {
    return MatchesCode(rec, {line, col}, name, exact) ? 1 : 0;
}

extern "C" int WINAPI VyrInsertField(HWND window, LPCSTR code, LPCSTR result, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !code || !*code) return 0;
    // With no block selected, the field-code format goes to the typing format, which is read back
    // from inputFontId just below.
    rec->hilightType = SEL_NONE;
    ForEachSelectedFont(rec, SetFieldIdCallback, FIELD_CODE, 0, 0);
    const int codeFormat = rec->inputFontId;
    const int braceFormat = WithStyle(rec, codeFormat, CSTYLE_PROTECT, 1);
    // The result takes the typing format, not the protection of the braces.
    const int resultFormat = WithKind(rec, codeFormat, FIELD_RESULT);
    InsertInFormat(rec, "{", braceFormat);
    InsertInFormat(rec, code, codeFormat);
    InsertInFormat(rec, "}", braceFormat);
    if (result && *result) InsertInFormat(rec, result, resultFormat);
    rec->inputFontId = -1;
    if (repaint) Repaint(rec);
    return 1;
}

// A negative line means the cursor, and `col` is then ignored. The position may be in either part,
// whichever one `which` asks for.
extern "C" int WINAPI VyrGetField(HWND window, int line, int col, int which, LPSTR textOut) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    if (textOut) textOut[0] = '\0';
    TextPos pos = line < 0 ? TextPos{rec->curLine, rec->curCol} : TextPos{line, col};
    if (!IsCharPos(rec, pos) || !IsFieldKind(which)) return 0;
    return FieldText(rec, pos, which, textOut);
}

extern "C" int WINAPI VyrLocateField(HWND window, int how, LPCSTR code, int exact, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    TextPos found{};
    // A failed search returns before the cursor or the scroll position is changed.
    if (!LocatePos(rec, how, code, exact, &found)) return 0;
    // The cursor stands on the "{" whichever part was reached.
    PlaceCursor(rec, FieldStart(rec, found));
    rec->motionCode = MOTION_FORWARD;
    if (repaint) Repaint(rec);
    return 1;
}

extern "C" int WINAPI VyrChangeField(HWND window, LPCSTR code, LPCSTR newResult, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec || !code) return 0;
    int changed = 0;
    TextPos found{};
    bool have = LocatePos(rec, 0, code, 1, &found);
    // Each round leaves one field behind it; the text bounds the rounds.
    for (int rounds = RowColToAbs(rec, rec->totalLines - 1, LineLength(rec, rec->totalLines - 1)) + 1;
         have && rounds > 0; --rounds) {
        ++changed;
        const TextPos start = FieldStart(rec, found);
        TextPos codeEnd = RunEnd(rec, start);
        // This format serves only a field that has no result yet. It comes from the opening brace,
        // so the protection must be cleared or the new result would be locked too.
        int format = WithStyle(rec, GetCharFormatId(rec, start.line, start.col), CSTYLE_PROTECT, 0);
        format = WithKind(rec, format, FIELD_RESULT);
        TextPos at = codeEnd;
        if (KindAt(rec, codeEnd) == FIELD_RESULT) {
            // An existing result passes on the format of its first character; it must be read
            // before the deletion removes that character.
            format = GetCharFormatId(rec, codeEnd.line, codeEnd.col);
            const TextPos resultEnd = RunEnd(rec, codeEnd);
            SelectChars(rec, codeEnd, resultEnd);
            VyrDeleteBlock(window, 0);
            rec->hilightType = SEL_NONE;
        }
        PlaceCursor(rec, at);
        // A null or empty new result leaves the field with its code alone, and the field still
        // counts as changed.
        if (newResult && *newResult) {
            InsertInFormat(rec, newResult, format);
            rec->inputFontId = -1;
        }
        // A field may start right where this one now ends.
        const TextPos next{rec->curLine, rec->curCol};
        TextPos probe = next;
        if (!IsCharPos(rec, probe)) NextCharPos(rec, {next.line, next.col - 1}, &probe);
        // A mode 2 search skips the field the cursor stands in, so a matching field that follows
        // without a gap has to be picked up here.
        if (KindAt(rec, probe) == FIELD_CODE && MatchesCode(rec, probe, code, 1)) {
            found = probe;
            continue;
        }
        have = LocatePos(rec, 2, code, 1, &found);
    }
    if (repaint) Repaint(rec);
    return changed ? 1 : 0;
}

extern "C" int WINAPI VyrDeleteField(HWND window, int repaint) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    const TextPos pos{rec->curLine, rec->curCol};
    if (!IsFieldKind(KindAt(rec, pos))) return 0;
    const TextPos begin = FieldStart(rec, pos);
    // Measured from the field's start, so code and result are both covered whichever part the
    // cursor was in.
    const TextPos end = FieldEnd(rec, begin);
    SelectChars(rec, begin, end);
    // The braces are protected: the field goes as a whole by the host's authority.
    const uint32_t had = rec->flags & FLAG_SKIP_DELETE_CHECKS;
    rec->flags |= FLAG_SKIP_DELETE_CHECKS;
    const int done = VyrDeleteBlock(window, repaint);
    // Restores this one bit only: a caller that had it set keeps it, and other flags changed
    // during the deletion survive.
    rec->flags = (rec->flags & ~FLAG_SKIP_DELETE_CHECKS) | had;
    rec->hilightType = SEL_NONE;
    return done ? 1 : 0;
}
