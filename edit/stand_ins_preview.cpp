/*
 * Answers 1 to the four preview scroll requests without reading the page or moving anything.
 */
#include "foundation/instance.h"
#include "print/print.h"

int PreviewScrollUp(InstanceRecord* rec, int page) { return 1; }
int PreviewScrollDown(InstanceRecord* rec, int page) { return 1; }
int PreviewScrollLeft(InstanceRecord* rec, int page) { return 1; }
int PreviewScrollRight(InstanceRecord* rec, int page) { return 1; }
