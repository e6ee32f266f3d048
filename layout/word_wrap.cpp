#include "foundation/instance.h"
#include "layout/layout.h"

// Lines keep the cut they were given until the wrap itself is built.
int WordWrap(InstanceRecord* rec, int firstLine, int lineCount) { return 1; }
