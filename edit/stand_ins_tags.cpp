#include "edit/edit.h"

// Without tags there is no chain to move.
int MoveTagToNextChar(InstanceRecord* rec, int line, int column) { return 1; }
