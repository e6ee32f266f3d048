#pragma once

// Helpers shared by the cursor, scrolling, selection and mouse routines of the
// editing engine.

struct InstanceRecord;

// Word-wrap mode: the cursor column is kept on the line's characters.
void ClampCursorColumn(InstanceRecord* rec);
int CaretOnlyRepaint(InstanceRecord* rec);
int WholeWindowRepaint(InstanceRecord* rec);
// The remembered x of vertical motions, taken from the cursor when unset.
void TakeWantedX(InstanceRecord* rec);
int ColumnAtWantedX(InstanceRecord* rec, int line);
