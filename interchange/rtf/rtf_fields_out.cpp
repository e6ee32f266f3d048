// Form fields and bookmarks as RTF.

#include <algorithm>
#include <vector>

#include "format/font_table.h"
#include "foundation/instance.h"
#include "interchange/rtf/rtf_writer.h"

namespace {

// Writes form fields as \field groups and bookmark chains as pairs of start and end groups. The
// calls are chained, so output stops at the first failure and 0 goes back to the caller; 1 also
// covers having nothing to write. WriteRtfBookmarks uses the same starred group form for both
// marks.
int NamedGroup(InstanceRecord* rec, RtfWriteState* s, const char* word, const char* name) {
    return BeginRtfGroup(rec, s) && RtfWord(rec, s, "*") && RtfWord(rec, s, word) &&
           WriteRtfText(rec, s, name, lstrlenA(name)) && EndRtfGroup(rec, s);
}
}  // namespace

int WriteRtfFormField(InstanceRecord* rec, RtfWriteState* s, int pictId) {
    const FontEntry* e = FontAt(rec, pictId);
    if (!e) return 1;
    const int kind = e->fieldId;
    static const char* const kInstructions[] = {"FORMTEXTBOX", "FORMCHECKBOX", "FORMDROPDOWN"};
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "field") || !BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") ||
        !RtfWord(rec, s, "fldinst"))
        return 0;
    // A kind outside the three form types gets no instruction text and no \fftype, but its groups
    // are still written.
    if (kind >= FIELD_FORM_TEXT && kind <= FIELD_FORM_DROPDOWN) {
        const char* text = kInstructions[kind - FIELD_FORM_TEXT];
        if (!BeginRtfGroup(rec, s) || !WriteRtfText(rec, s, text, lstrlenA(text)) || !EndRtfGroup(rec, s)) return 0;
    }
    if (!BeginRtfGroup(rec, s) || !RtfWord(rec, s, "*") || !RtfWord(rec, s, "formfield")) return 0;
    if (kind >= FIELD_FORM_TEXT && kind <= FIELD_FORM_DROPDOWN && !RtfWord(rec, s, "fftype", kind - FIELD_FORM_TEXT))
        return 0;
    // Twice pictHeight is written: 12 gives \ffhps24, which ReadRtfFormField turns into 240 twips.
    if (kind == FIELD_FORM_CHECKBOX && !RtfWord(rec, s, "ffhps", long(e->pictHeight) * 2)) return 0;
    return EndRtfGroup(rec, s) && EndRtfGroup(rec, s) && BeginRtfGroup(rec, s) && RtfWord(rec, s, "fldrslt") &&
           EndRtfGroup(rec, s) && EndRtfGroup(rec, s);
}

int WriteRtfBookmarks(InstanceRecord* rec, RtfWriteState* s, int tagId) {
    // Files may hold cycles: a chain ends at a tag it already passed.
    std::vector<bool> seen(size_t(std::max(rec->tagCount, 0)));
    for (int id = tagId; id > 0 && id < rec->tagCount && !seen[size_t(id)];) {
        seen[size_t(id)] = true;
        const TagEntry& tag = rec->tagTable[id];
        if (!tag.inUse) break;
        // Both marks are written together, so the bookmark stands at a point. Tags of another type
        // are passed over and the chain goes on, while an unused tag ends it.
        if (tag.type == 1 && tag.name &&
            (!NamedGroup(rec, s, "bkmkstart", tag.name) || !NamedGroup(rec, s, "bkmkend", tag.name)))
            return 0;
        id = tag.next;
    }
    return 1;
}
