/*
 * Copies what an edit is about to change out of the line table and into the memory blocks of one
 * undo slot. SaveUndo calls the savers before an edit, and the replay code calls them again on the
 * slot it is replaying, so that the state it is about to overwrite becomes the reverse step. A
 * deletion is kept either as text with parallel format ids or, where UndoNeedsRtf says so, as RTF
 * made by the seam's writer. Positions, step type and counters are left to the caller. Blocks are
 * locked while they are filled and unlocked before a saver returns.
 */
#include <algorithm>
#include <cstring>

#include "edit/edit.h"
#include "edit/undo_slots.h"
#include "format/format.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

// The savers fill one slot's blocks; each frees the slot's old blocks first.

namespace {

// Typed views into the slot's locked blocks, good only until UnlockSlot runs. A pointer stays null
// when the kind of step has no such block. In text, ids and lead, the same index means the same
// character.
struct SlotData {
    char* text = nullptr;
    uint16_t* ids = nullptr;
    uint8_t* lead = nullptr;
    uint16_t* paras = nullptr;
};

// Characters a 'D' or 'F' range takes, with room for CR LF and the closing 0.
int RangeSize(const InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    // An upper bound is enough here. Columns 3 to 5 of a ten-character line give 3 + 2 + 1 = 6
    // elements; columns 8 to 10 reach the line end, so col2 becomes 9 and the result is 2 + 2 + 2
    // + 1 = 7.
    int extra = 0;
    const int len2 = LineLength(rec, line2);
    if (col2 >= len2) {
        col2 = len2 - 1;
        extra = 2;
    }
    int size = extra;
    if (line1 == line2) {
        size += std::max(0, col2 - col1 + 1) + 2;
    } else {
        // Over several lines each line counts in full, whatever columns the range begins and ends
        // at.
        for (int line = line1; line <= line2; ++line) size += LineLength(rec, line) + 2;
    }
    return size + 1;
}

// Counts paragraph starts after line1 only, because SaveUndoPara stores an id for line1 whether or
// not a paragraph starts there.
int ParaStarts(const InstanceRecord* rec, int line1, int line2) {
    int starts = 0;
    for (int line = line1 + 1; line <= line2; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (rl && (rl->flags & LFLAG_PARA_FIRST)) ++starts;
    }
    return starts;
}

void UnlockSlot(InstanceRecord* rec, int slot) {
    // Runs after failures too, when some of the blocks may not have been made, hence the null
    // test.
    for (HGLOBAL block : {rec->undoText[slot], rec->undoFormatIds[slot], rec->undoParaIds[slot], rec->undoLeadBytes[slot]})
        if (block) GlobalUnlock(block);
}

// Frees the slot's blocks and makes locked new ones of the kind's sizes.
int SaveUndoAlloc(InstanceRecord* rec, int kind, int slot, int line1, int col1, int line2, int col2, SlotData* out) {
    // On failure the blocks made so far stay in the slot, still locked; the caller has to unlock
    // and free them.
    FreeUndoSlot(rec, slot);
    *out = SlotData{};
    const bool textKind = kind == UNDO_DELETE || kind == UNDO_REPLACE;
    const char* routine = textKind ? "SaveUndoAlloc" : "SaveUndo";
    // Sizes count elements, not bytes. A replaced character needs 2, itself and the closing 0; the
    // 16-bit id blocks below therefore ask for twice the size.
    int size = 2;
    if (kind == UNDO_DELETE || kind == UNDO_FONT) size = RangeSize(rec, line1, col1, line2, col2);
    // One element for the count, one for line1 and one for each later start: starts at two later
    // lines give 4.
    if (kind == UNDO_PARA) size = 2 + ParaStarts(rec, line1, line2);
    void* data = nullptr;
    if (textKind) {
        if (!(rec->undoText[slot] = NewUndoBlock(rec, size, &data, routine))) return 0;
        out->text = static_cast<char*>(data);
        if (gMbcsMode) {
            if (!(rec->undoLeadBytes[slot] = NewUndoBlock(rec, size, &data, routine))) return 0;
            out->lead = static_cast<uint8_t*>(data);
        }
    }
    // A text deletion must have this block, since IsRtfSlot takes text without format ids for RTF.
    if (textKind || kind == UNDO_FONT) {
        if (!(rec->undoFormatIds[slot] = NewUndoBlock(rec, size * 2, &data, routine))) return 0;
        out->ids = static_cast<uint16_t*>(data);
    }
    if (kind == UNDO_PARA) {
        if (!(rec->undoParaIds[slot] = NewUndoBlock(rec, size * 2, &data, routine))) return 0;
        out->paras = static_cast<uint16_t*>(data);
    }
    return 1;
}

int SaveRtfDelete(InstanceRecord* rec, int slot, int line1, int col1, int line2, int col2) {
    const UndoRtfSeam* seam = GetUndoRtfSeam();
    FreeUndoSlot(rec, slot);
    if (!seam || !seam->write) return 0;  // no RTF form yet
    const int savedType = rec->hilightType, savedBegLine = rec->hilightBegLine, savedBegCol = rec->hilightBegCol;
    const int savedEndLine = rec->hilightEndLine, savedEndCol = rec->hilightEndCol;
    // The selection is borrowed to describe the range while the writer runs, and put back before
    // any return below. col2 is the last column taken, but a block ends at the column after it,
    // hence the + 1.
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = line1;
    rec->hilightBegCol = col1;
    rec->hilightEndLine = line2;
    rec->hilightEndCol = std::min(col2 + 1, LineLength(rec, line2));
    HGLOBAL written = seam->write(rec, line1, col1, line2, col2);
    rec->hilightType = savedType;
    rec->hilightBegLine = savedBegLine;
    rec->hilightBegCol = savedBegCol;
    rec->hilightEndLine = savedEndLine;
    rec->hilightEndCol = savedEndCol;
    if (!written) return 0;
    const SIZE_T bytes = GlobalSize(written);
    const void* source = GlobalLock(written);
    void* data = nullptr;
    // The size limit keeps the conversion to int from overflowing. The copy is needed because slot
    // blocks are freed through OurFree, while the writer's block is released here with GlobalFree.
    HGLOBAL block = source && bytes < 0x7FFFFFF0 ? NewUndoBlock(rec, int(bytes), &data, "SaveUndoAlloc") : nullptr;
    if (block) {
        MoveBytes(source, data, int(bytes));
        GlobalUnlock(block);
    }
    if (source) GlobalUnlock(written);
    GlobalFree(written);
    rec->undoText[slot] = block;
    return block ? 1 : 0;
}

}  // namespace

// The line end takes the format of the character before it, except that a picture's id must not
// spread to CR LF; then, and at position 0, format 0 is used. The caller provides room for two
// more elements.
int AppendCrLf(InstanceRecord* rec, int pos, char* text, uint16_t* formatIds, uint8_t* leadBytes) {
    uint16_t id = 0;
    if (pos > 0) {
        const FontEntry* entry = FontAt(rec, formatIds[pos - 1]);
        id = entry && !(entry->style & CSTYLE_PICTURE) ? formatIds[pos - 1] : 0;
    }
    text[pos] = '\r';
    text[pos + 1] = '\n';
    formatIds[pos] = formatIds[pos + 1] = id;
    if (leadBytes) leadBytes[pos] = leadBytes[pos + 1] = 0;
    return pos + 2;
}

namespace {

// Rows of one wrapped paragraph hold a run of plain characters whose row
// breaks the wrap makes again: the text form gives them back.  Only a range
// that crosses no paragraph end and holds no control character but the tab.
bool WithinOneParagraph(InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    if (!rec->wordWrap || line1 > line2) return false;
    for (int line = line1; line <= line2; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) return false;
        const bool last = line == line2;
        // With a row of 10 characters that ends the paragraph, a range up to column 8 passes, but
        // column 9 takes the paragraph end and fails.
        if ((rl->flags & LFLAG_PARA_END) && (!last || col2 + 1 >= rl->len)) return false;
        const int from = line == line1 ? std::max(col1, 0) : 0;
        const int to = last ? std::min(col2, rl->len - 1) : rl->len - 1;
        for (int col = from; col <= to; ++col) {
            // Without the unsigned cast, characters above 127 could turn negative where char is
            // signed and be taken for control characters.
            const unsigned char c = static_cast<unsigned char>(rl->text[col]);
            if (c < 32 && c != CHAR_TAB) return false;
        }
    }
    return true;
}

}  // namespace

// Returns 1 when plain text cannot restore the range: it takes a paragraph end, holds a character
// listed in breakChars, or spans lines that WithinOneParagraph refuses, which includes every range
// over several lines in text mode. A 0 in the text is skipped, since strchr would match it with
// the string's own terminator.
int UndoNeedsRtf(InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    if (line1 != line2) return WithinOneParagraph(rec, line1, col1, line2, col2) ? 0 : 1;
    const LineRecord* rl = LineAt(rec, line1);
    if (!rl) return 0;
    if ((rl->flags & LFLAG_PARA_END) && col2 + 1 >= rl->len) return 1;
    // A marker character cannot come back through the text form.
    for (int col = std::max(col1, 0); col <= col2 && col < rl->len; ++col)
        if (rl->text[col] && strchr(rec->breakChars, rl->text[col])) return 1;
    return 0;
}

// The replay of an insertion also calls this, just before it deletes the range. A result of 0
// means that the text cannot be given back, and both callers then discard steps.
int SaveUndoDelete(InstanceRecord* rec, int slot, int line1, int col1, int line2, int col2) {
    if (slot < 0 || slot >= UNDO_SLOTS) return 0;
    if (UndoNeedsRtf(rec, line1, col1, line2, col2)) return SaveRtfDelete(rec, slot, line1, col1, line2, col2);
    SlotData d;
    if (!SaveUndoAlloc(rec, UNDO_DELETE, slot, line1, col1, line2, col2, &d)) {
        UnlockSlot(rec, slot);
        FreeUndoSlot(rec, slot);
        return 0;
    }
    // One line, or the rows of one wrapped paragraph, which have no line end.
    int pos = 0;
    for (int line = line1; line <= line2; ++line) {
        const int len = LineLength(rec, line);
        const int from = line == line1 ? col1 : 0;
        const int to = line == line2 ? col2 : len - 1;
        // Limits the count to what the line holds: from column 8 to 12 of a ten-character line
        // gives 2. The inner max keeps the upper bound from falling below 0 when the range begins
        // past the end, which std::clamp does not allow.
        const int count = std::clamp(std::min(to - from + 1, len - from), 0, std::max(len - from, 0));
        if (count > 0) {
            GetLineChars(rec, line, from, count, d.text + pos, d.lead ? d.lead + pos : nullptr, d.ids + pos, nullptr);
            pos += count;
        }
    }
    // For a line "abc", columns 1 to 3 are saved as "bc" plus CR LF, so pos becomes 4.
    if (line1 == line2 && col2 >= LineLength(rec, line2)) pos = AppendCrLf(rec, pos, d.text, d.ids, d.lead);
    d.text[pos] = 0;
    d.ids[pos] = 0;
    if (d.lead) d.lead[pos] = 0;
    UnlockSlot(rec, slot);
    return 1;
}

// Stores one id per character and none for line ends. ReplayFont walks the lines with the same
// column limits, so the two loops must change together. It also has to read the old ids before
// calling this, because the slot's blocks are freed first.
int SaveUndoFont(InstanceRecord* rec, int slot, int line1, int col1, int line2, int col2) {
    if (slot < 0 || slot >= UNDO_SLOTS) return 0;
    SlotData d;
    if (!SaveUndoAlloc(rec, UNDO_FONT, slot, line1, col1, line2, col2, &d)) {
        UnlockSlot(rec, slot);
        FreeUndoSlot(rec, slot);
        return 0;
    }
    int pos = 0;
    for (int line = line1; line <= line2; ++line) {
        const int len = LineLength(rec, line);
        if (len <= 0) continue;
        const int from = std::max(line == line1 ? col1 : 0, 0);
        const int to = line == line2 ? std::min(col2, len - 1) : len - 1;
        // From column 3 of a five-character line, over an empty line, to column 1 of the next
        // gives 2 + 0 + 2 = 4 ids.
        if (to >= from) {
            GetLineChars(rec, line, from, to - from + 1, nullptr, nullptr, d.ids + pos, nullptr);
            pos += to - from + 1;
        }
    }
    d.ids[pos] = 0;
    UnlockSlot(rec, slot);
    return 1;
}

// Layout of the block: element 0 holds the number of ids, and the ids follow in line order. Replay
// hands them out again at the same places, the first line and each paragraph start, so rows in
// between need no entry.
int SaveUndoPara(InstanceRecord* rec, int slot, int line1, int line2) {
    if (slot < 0 || slot >= UNDO_SLOTS) return 0;
    SlotData d;
    if (!SaveUndoAlloc(rec, UNDO_PARA, slot, line1, 0, line2, 0, &d)) {
        UnlockSlot(rec, slot);
        FreeUndoSlot(rec, slot);
        return 0;
    }
    int count = 0;
    for (int line = line1; line <= line2 && line < rec->totalLines; ++line) {
        const LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        if (line == line1 || (rl->flags & LFLAG_PARA_FIRST)) d.paras[1 + count++] = uint16_t(rl->para);
    }
    d.paras[0] = uint16_t(count);
    UnlockSlot(rec, slot);
    return 1;
}

// Keeps a single character with its format. Replay reads the old character first and then calls
// this on the same slot, which swaps the two.
int SaveUndoReplace(InstanceRecord* rec, int slot, int line, int col) {
    if (slot < 0 || slot >= UNDO_SLOTS) return 0;
    SlotData d;
    if (!SaveUndoAlloc(rec, UNDO_REPLACE, slot, line, col, line, col, &d)) {
        UnlockSlot(rec, slot);
        FreeUndoSlot(rec, slot);
        return 0;
    }
    // Past the line's end the position holds a blank of format 0.
    if (col >= 0 && col < LineLength(rec, line)) {
        GetLineChars(rec, line, col, 1, d.text, d.lead, d.ids, nullptr);
    } else {
        d.text[0] = ' ';
        d.ids[0] = 0;
        if (d.lead) d.lead[0] = 0;
    }
    d.text[1] = 0;
    d.ids[1] = 0;
    UnlockSlot(rec, slot);
    return 1;
}
