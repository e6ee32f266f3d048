// Small text edits shared by the table stages.

#include "foundation/char_arrays.h"
#include "foundation/instance.h"
#include "tables/table_lines.h"

namespace tables {

// Edits or reads single characters of a line and marks where a table cell ends. The editing
// functions find the line with LineAt and change nothing when it is missing; after an edit they
// pass the line to LowerDirtyLine. Appending and replacing also advance rec->modifyCount, whereas
// MarkCellEnd does not.
int AppendLineChar(InstanceRecord* rec, int line, int ch, int formatId) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return 0;
    int len = rl->len;
    if (!InsertDeleteChars(rec, line, len, 1, INSDEL_BEFORE)) return 0;
    char c = static_cast<char>(ch);
    uint16_t id = static_cast<uint16_t>(formatId);
    // len was read before the insertion, so it is the index of the new slot: a line of 5
    // characters gets its sixth at index 5.
    PutLineChars(rec, line, len, 1, &c, nullptr, &id, nullptr);
    NoteLineChange(rec, line);
    LowerDirtyLine(rec, line);
    ++rec->modifyCount;
    return 1;
}

int SetLastLineChar(InstanceRecord* rec, int line, int ch) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return 0;
    rl->text[rl->len - 1] = static_cast<char>(ch);
    LowerDirtyLine(rec, line);
    ++rec->modifyCount;
    return 1;
}

bool LineIsOnly(const InstanceRecord* rec, int line, int ch) {
    const LineRecord* rl = LineAt(rec, line);
    return rl && rl->len == 1 && static_cast<unsigned char>(rl->text[0]) == static_cast<unsigned char>(ch);
}

int LastLineChar(const InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    // The unsigned cast keeps characters from 0x80 up positive, so -1 can only mean a missing or
    // empty line.
    return rl && rl->len > 0 ? static_cast<unsigned char>(rl->text[rl->len - 1]) : -1;
}

void MarkCellEnd(InstanceRecord* rec, int line, bool on) {
    LineRecord* rl = LineAt(rec, line);
    if (!rl) return;
    if (on) {
        // An existing record keeps its other flags: AllocLineInfo would replace it.
        LineInfo* info = rl->info ? rl->info : AllocLineInfo(rec, line);
        if (info) info->flags |= LINFO_CELL_END;
        rl->flags |= LFLAG_PARA_END;
    } else if (rl->info) {
        rl->info->flags &= ~LINFO_CELL_END;
    }
    LowerDirtyLine(rec, line);
}

void LowerDirtyLine(InstanceRecord* rec, int line) {
    if (line >= 0 && line < rec->firstDirtyLine) rec->firstDirtyLine = line;
}

}  // namespace tables
