#include "tables/tables.h"

int SelectNextCell(InstanceRecord* rec) { return 1; }
