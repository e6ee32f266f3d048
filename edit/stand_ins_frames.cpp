/*
 * Answers a frame deletion with 1 and leaves the record untouched.
 */
#include "layout/layout.h"

int DeleteCurFrame(InstanceRecord* rec) { return 1; }
