#pragma once

// Upper and lower case of the selected text, in place.

struct InstanceRecord;

// Converts the characters first..last (inclusive, cut to the line) of one
// line whose format is neither hidden nor footnote text.
int SetLineTextCase(InstanceRecord* rec, int line, int first, int last, int upper);
