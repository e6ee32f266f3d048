/*
 * Answers 0 to both hypertext questions, whatever the click or format.
 */
#include "edit/edit.h"
#include "foundation/instance.h"

int NotifyHypertext(InstanceRecord* rec, int clickKind) { return 0; }
int IsHypertextFont(InstanceRecord* rec, int formatId) { return 0; }
