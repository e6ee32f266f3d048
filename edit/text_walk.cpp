/*
 * Steps through the text one character at a time as if its lines were joined. A step back may
 * start past a line's end or past the last line, and a step forward may start before the first
 * line.
 */
#include "edit/text_walk.h"

#include <algorithm>

#include "foundation/char_arrays.h"
#include "foundation/instance.h"

bool IsCharPos(const InstanceRecord* rec, TextPos pos) {
    return pos.line >= 0 && pos.line < rec->totalLines && pos.col >= 0 && pos.col < LineLength(rec, pos.line);
}

bool PrevCharPos(const InstanceRecord* rec, TextPos pos, TextPos* out) {
    if (pos.line >= rec->totalLines) pos = DocEndPos(rec);
    // A column past the end counts as the end: on a line of 5 characters, column 9 gives column 4.
    if (pos.line >= 0 && pos.col > 0 && LineLength(rec, pos.line) > 0) {
        *out = {pos.line, std::min(pos.col, LineLength(rec, pos.line)) - 1};
        return true;
    }
    for (int l = pos.line - 1; l >= 0; --l)
        if (LineLength(rec, l) > 0) {
            *out = {l, LineLength(rec, l) - 1};
            return true;
        }
    return false;
}

bool NextCharPos(const InstanceRecord* rec, TextPos pos, TextPos* out) {
    if (pos.line < 0) pos = {0, -1};
    if (pos.col + 1 < LineLength(rec, pos.line)) {
        *out = {pos.line, pos.col + 1};
        return true;
    }
    for (int l = pos.line + 1; l < rec->totalLines; ++l)
        if (LineLength(rec, l) > 0) {
            *out = {l, 0};
            return true;
        }
    return false;
}

TextPos DocEndPos(const InstanceRecord* rec) {
    const int last = rec->totalLines - 1;
    return {last, LineLength(rec, last)};
}

void AppendCharBytes(const InstanceRecord* rec, TextPos pos, char* out, int* bytes) {
    // Writes up to three bytes from *bytes on; the count leaves out the closing zero, so the next
    // call overwrites it.
    if (const int lead = GetLeadByteAt(rec, pos.line, pos.col)) out[(*bytes)++] = static_cast<char>(lead);
    out[(*bytes)++] = LineAt(rec, pos.line)->text[pos.col];
    out[*bytes] = '\0';
}
