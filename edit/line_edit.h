#pragma once

// The routines behind VyrSplitLine and VyrJoinLine, for callers that hold the record.

struct InstanceRecord;

int SplitCursorLine(InstanceRecord* rec, int indent, int autoIndent, int repaint);
int JoinCursorLine(InstanceRecord* rec, int repaint);
