/*
 * Inserts a text at the cursor piece by piece and leaves the cursor behind it. Runs between CR LF
 * pairs go into the current line and each pair splits that line, so every step starts from the
 * cursor the one before it left. A refused insertion ends the loop, and what went in earlier
 * stays.
 */
#include <algorithm>

#include "edit/edit.h"
#include "foundation/char_arrays.h"
#include "foundation/instance.h"

int InsertTextBuffer(InstanceRecord* rec, const char* text, const uint8_t* lead, uint16_t* formatIds,
                     const int* paraIds, int raw) {
    const int startLine = rec->curLine, startCol = rec->curCol;
    for (int i = 0; text[i];) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            const LineRecord* rl = LineAt(rec, rec->curLine);
            const int len = rl ? rl->len : 0;
            if (!InsertDeleteLines(rec, rec->curLine, 1, INSDEL_AFTER)) break;
            // Text right of the cursor moves to the new line: "abcd" split at column 1 leaves "a"
            // and "bcd".
            if (rec->curCol < len) {
                LineAlloc(rec, rec->curLine + 1, 0, len - rec->curCol);
                MoveLineChars(rec, rec->curLine, rec->curCol, rec->curLine + 1, 0, len - rec->curCol);
                InsertDeleteChars(rec, rec->curLine, rec->curCol, len - rec->curCol, INSDEL_DELETE);
            }
            ++rec->curLine;
            rec->curCol = 0;
            i += 2;
            continue;
        }
        // Only a full pair ends a run; a lone CR or LF goes in as a character.
        int run = i;
        while (text[run] && !(text[run] == '\r' && text[run + 1] == '\n')) ++run;
        const int count = run - i;
        if (!InsertDeleteChars(rec, rec->curLine, rec->curCol, count, INSDEL_BEFORE)) break;
        PutLineChars(rec, rec->curLine, rec->curCol, count, text + i, lead ? lead + i : nullptr,
                     formatIds ? formatIds + i : nullptr, nullptr);
        rec->curCol += count;
        i = run;
    }
    if (rec->curLine != startLine || rec->curCol != startCol)
        SaveUndo(rec, startLine, startCol, rec->curLine, rec->curCol - 1, UNDO_INSERT);
    ++rec->modifyCount;
    return 1;
}
