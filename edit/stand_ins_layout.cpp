/*
 * Answers 1 to each page-mode cursor, paging and scroll request without moving the cursor or the
 * view, so a caller that tests the result sees success on an unchanged record. The step, position
 * and block arguments are not read.
 */
#include "foundation/instance.h"
#include "layout/layout.h"

int SyncDisplayedPages(InstanceRecord* rec) { return 1; }

int PageModeCursorUp(InstanceRecord* rec) { return 1; }
int PageModeCursorDown(InstanceRecord* rec) { return 1; }
int PageModeCursorLeft(InstanceRecord* rec) { return 1; }
int PageModeCursorRight(InstanceRecord* rec, int startedBlock) { return 1; }
int PageModePageUp(InstanceRecord* rec) { return 1; }
int PageModePageDown(InstanceRecord* rec) { return 1; }
int PageModeScrollLineUp(InstanceRecord* rec) { return 1; }
int PageModeScrollLineDown(InstanceRecord* rec) { return 1; }
int PageModeScrollColumnRight(InstanceRecord* rec) { return 1; }
int PageModeScrollColumnLeft(InstanceRecord* rec) { return 1; }
int PageModeScrollLeftStep(InstanceRecord* rec, int page) { return 1; }
int PageModeScrollRightStep(InstanceRecord* rec, int page) { return 1; }
int PageModeScrollHorizontal(InstanceRecord* rec, int position) { return 1; }
