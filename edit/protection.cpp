#include "edit/edit.h"
#include "format/format.h"
#include "foundation/instance.h"

// Hidden text is shown on request; footnote text and field codes join the
// rule with the footnotes and fields.
int IsHiddenFont(InstanceRecord* rec, int formatId) {
    const FontEntry* entry = FontAt(rec, formatId);
    return entry && (entry->style & CSTYLE_HIDDEN) && !rec->showHiddenText ? 1 : 0;
}
