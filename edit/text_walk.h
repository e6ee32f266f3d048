#pragma once

// Character-by-character walks over the text across lines, passing over
// empty lines: shared by the hyperlink and field routines.

struct InstanceRecord;

struct TextPos {
    int line;
    int col;
    bool operator==(const TextPos&) const = default;
};

// The character before / after pos; false at the document's start / end.
bool PrevCharPos(const InstanceRecord* rec, TextPos pos, TextPos* out);
bool NextCharPos(const InstanceRecord* rec, TextPos pos, TextPos* out);
// pos names a character of the text.
bool IsCharPos(const InstanceRecord* rec, TextPos pos);
// After the last character of the last line.
TextPos DocEndPos(const InstanceRecord* rec);
// Appends the character (its lead byte first) to out at *bytes.
void AppendCharBytes(const InstanceRecord* rec, TextPos pos, char* out, int* bytes);
