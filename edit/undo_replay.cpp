#include <algorithm>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "edit/undo_slots.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

// Undo and redo replay the same slots: each replay turns a step into its
// own reverse, so the slot then serves the other direction.

namespace {

struct Range {
    int line1, col1, line2, col2;
};

Range SlotRange(InstanceRecord* rec, int slot) {
    Range r{};
    AbsToRowCol(rec, rec->undoBeginPos[slot], &r.line1, &r.col1);
    AbsToRowCol(rec, rec->undoEndPos[slot], &r.line2, &r.col2);
    return r;
}

// Absolute position just past the last character of the document.
int DocumentEnd(InstanceRecord* rec) {
    const int last = rec->totalLines - 1;
    return RowColToAbs(rec, last, LineLength(rec, last)) + LineEndLength(rec);
}

template <typename T>
bool ReadBlock(HGLOBAL block, std::vector<T>* out) {
    out->clear();
    if (!block) return true;
    const T* data = static_cast<const T*>(GlobalLock(block));
    if (!data) return false;
    const size_t count = GlobalSize(block) / sizeof(T);
    out->assign(data, data + count);
    GlobalUnlock(block);
    return true;
}

void DropSlotsFrom(InstanceRecord* rec, int slot) {
    for (int i = slot; i < rec->redoLimit && i < UNDO_SLOTS; ++i) {
        FreeUndoSlot(rec, i);
        rec->undoType[i] = 0;
    }
    rec->undoCount = rec->redoLimit = slot;
}

// A 'D' step: the saved text goes back in at the range's start.  Returns
// false when the slot's data could not be read.
bool ReplayDelete(InstanceRecord* rec, int slot) {
    const bool rtf = IsRtfSlot(rec, slot);
    const int begin = rec->undoBeginPos[slot];
    std::vector<char> text;
    std::vector<uint16_t> ids;
    std::vector<uint8_t> lead;
    if (!rtf && (!ReadBlock(rec->undoText[slot], &text) || !ReadBlock(rec->undoFormatIds[slot], &ids) ||
                 !ReadBlock(rec->undoLeadBytes[slot], &lead)))
        return false;
    // Text deleted at the document's end goes back after the last character:
    // in text mode as lines after the last line, whose line end stands in for
    // the saved trailing CR LF.
    const bool atEnd = begin >= DocumentEnd(rec);
    if (atEnd) {
        const int last = rec->totalLines - 1;
        rec->curLine = last;
        rec->curCol = LineLength(rec, last);
        if (!rec->wordWrap && InsertDeleteLines(rec, last, 1, INSDEL_AFTER)) {
            rec->curLine = last + 1;
            rec->curCol = 0;
            size_t n = strnlen(text.data(), text.size());
            if (!rtf && n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') text[n - 2] = 0;
        }
    }
    if (rtf) {
        const UndoRtfSeam* seam = GetUndoRtfSeam();
        if (!seam || !seam->insert || !seam->insert(rec, rec->undoText[slot], rec->curLine, rec->curCol)) return false;
    } else {
        if (text.empty()) text.push_back(0);
        text.back() = 0;
        if (!ids.empty()) ids.back() = 0;
        InsertTextBuffer(rec, text.data(), lead.empty() ? nullptr : lead.data(), ids.empty() ? nullptr : ids.data(),
                         nullptr, 1);
    }
    rec->undoType[slot] = UNDO_INSERT;
    return true;
}

// Selects from (line1, col1) up to the column after (line2, col2) and deletes it.
void DeleteRange(InstanceRecord* rec, int line1, int col1, int line2, int col2) {
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->hilightBegLine = line1;
    rec->hilightBegCol = col1;
    rec->hilightEndLine = line2;
    // The block takes the line end only when the range does: with word wrap
    // the end of a line is no character, in text mode it is the CR LF.
    const int len2 = LineLength(rec, line2);
    const bool takesLineEnd = rec->wordWrap ? col2 + 1 >= len2 : col2 >= len2;
    if (takesLineEnd && line2 + 1 < rec->totalLines) {
        rec->hilightEndLine = line2 + 1;
        rec->hilightEndCol = 0;
    } else {
        rec->hilightEndCol = std::min(col2 + 1, len2);
    }
    rec->stretchHilight = 0;
    DeleteCharBlock(rec, 1, 0);
    rec->hilightType = SEL_NONE;
}

// Text mode, a range that begins with a line end: a block cannot begin on
// the CR, so what follows the line end goes first and the lines are joined.
void DeleteFromLineEnd(InstanceRecord* rec, const Range& r, int begin, int end) {
    const int line = r.line1;
    if (end >= begin + 2) {
        int line2 = 0, col2 = 0;
        AbsToRowCol(rec, end, &line2, &col2);
        DeleteRange(rec, line + 1, 0, line2, col2);
    }
    const int len = LineLength(rec, line);
    const int rest = LineLength(rec, line + 1);
    if (rest > 0 && (!LineAlloc(rec, line, len, len + rest) || !MoveLineChars(rec, line + 1, 0, line, len, rest))) return;
    InsertDeleteLines(rec, line + 1, 1, INSDEL_DELETE);
    rec->curLine = line;
    rec->curCol = len;
}

// An 'I' step: the range is kept as a deletion in the same slot and deleted.
void ReplayInsert(InstanceRecord* rec, int slot, const Range& r, bool* dropped) {
    *dropped = !SaveUndoDelete(rec, slot, r.line1, r.col1, r.line2, r.col2);
    const int len = LineLength(rec, r.line1);
    if (!rec->wordWrap && r.col1 >= len && r.line1 + 1 < rec->totalLines) {
        DeleteFromLineEnd(rec, r, rec->undoBeginPos[slot], rec->undoEndPos[slot]);
    } else if (!rec->wordWrap && r.line1 == r.line2 && r.col2 < len) {
        // Characters of one text-mode line: the line itself stays, also when
        // they were all it held (a block deletion would drop an emptied line).
        InsertDeleteChars(rec, r.line1, r.col1, r.col2 - r.col1 + 1, INSDEL_DELETE);
        rec->curLine = r.line1;
        rec->curCol = r.col1;
    } else {
        DeleteRange(rec, r.line1, r.col1, r.line2, r.col2);
    }
    rec->undoType[slot] = UNDO_DELETE;
}

bool ReplayFont(InstanceRecord* rec, int slot, const Range& r) {
    std::vector<uint16_t> saved;
    if (!ReadBlock(rec->undoFormatIds[slot], &saved)) return false;
    if (!SaveUndoFont(rec, slot, r.line1, r.col1, r.line2, r.col2)) return false;
    size_t next = 0;
    for (int line = r.line1; line <= r.line2; ++line) {
        const int len = LineLength(rec, line);
        const int from = std::max(line == r.line1 ? r.col1 : 0, 0);
        const int to = line == r.line2 ? std::min(r.col2, len - 1) : len - 1;
        const int count = to - from + 1;
        if (len <= 0 || count <= 0 || next + count > saved.size()) continue;
        PutLineChars(rec, line, from, count, nullptr, nullptr, saved.data() + next, nullptr);
        next += count;
    }
    return true;
}

bool ReplayPara(InstanceRecord* rec, int slot, const Range& r) {
    std::vector<uint16_t> saved;
    if (!ReadBlock(rec->undoParaIds[slot], &saved) || saved.empty()) return false;
    const int count = std::min<int>(saved[0], int(saved.size()) - 1);
    if (!SaveUndoPara(rec, slot, r.line1, r.line2)) return false;
    int next = 0;
    int id = 0;
    for (int line = r.line1; line <= r.line2 && line < rec->totalLines; ++line) {
        LineRecord* rl = LineAt(rec, line);
        if (!rl) continue;
        if ((line == r.line1 || (rl->flags & LFLAG_PARA_FIRST)) && count > 0) id = saved[1 + std::min(next++, count - 1)];
        rl->para = id < rec->paraCount ? id : 0;
    }
    return true;
}

bool ReplayReplace(InstanceRecord* rec, int slot, const Range& r) {
    std::vector<char> text;
    std::vector<uint16_t> ids;
    std::vector<uint8_t> lead;
    if (!ReadBlock(rec->undoText[slot], &text) || !ReadBlock(rec->undoFormatIds[slot], &ids) ||
        !ReadBlock(rec->undoLeadBytes[slot], &lead) || text.empty() || ids.empty())
        return false;
    if (!SaveUndoReplace(rec, slot, r.line1, r.col1)) return false;
    if (r.col1 < LineLength(rec, r.line1))
        PutLineChars(rec, r.line1, r.col1, 1, text.data(), lead.empty() ? nullptr : lead.data(), ids.data(), nullptr);
    return true;
}

}  // namespace

int Undo(InstanceRecord* rec, int undo) {
    NoteCall(__func__);
    if (undo && rec->undoCount <= 0) {
        ReportError(rec, MSG_UNDO_EMPTY, "");
        return 1;
    }
    if (!undo && rec->redoLimit <= rec->undoCount) {
        ReportError(rec, MSG_REDO_EMPTY, "");
        return 1;
    }
    rec->undoSuspended = 1;
    if (rec->redoLimit < rec->undoCount) rec->redoLimit = rec->undoCount;
    const int group = rec->undoGroup[undo ? rec->undoCount - 1 : rec->undoCount];
    for (;;) {
        const int slot = undo ? rec->undoCount - 1 : rec->undoCount;
        if (slot < 0 || slot >= rec->redoLimit || slot >= UNDO_SLOTS || rec->undoGroup[slot] != group) break;
        const Range r = SlotRange(rec, slot);
        rec->curLine = r.line1;
        rec->curCol = r.col1;
        bool dropped = false;
        bool done = true;
        switch (rec->undoType[slot]) {
            case UNDO_DELETE: done = ReplayDelete(rec, slot); break;
            case UNDO_INSERT: ReplayInsert(rec, slot, r, &dropped); break;
            case UNDO_FONT: done = ReplayFont(rec, slot, r); break;
            case UNDO_PARA: done = ReplayPara(rec, slot, r); break;
            case UNDO_REPLACE: done = ReplayReplace(rec, slot, r); break;
            default: break;
        }
        if (!done) ReportError(rec, MSG_OUT_OF_MEMORY, "Undo");
        if (dropped) {
            // The text is gone and could not be kept: nothing from here on can
            // be redone.
            DropSlotsFrom(rec, slot);
            if (!undo) break;
            continue;
        }
        if (undo)
            --rec->undoCount;
        else
            ++rec->undoCount;
    }
    rec->undoSuspended = 0;
    if (rec->curLine >= rec->totalLines) rec->curLine = rec->totalLines - 1;
    if (rec->curLine < 0) rec->curLine = 0;
    const int rows = std::max(rec->winHeightRows, 1);
    if (rec->curLine < rec->beginLine || rec->curLine >= rec->beginLine + rows)
        rec->beginLine = std::max(rec->curLine - rows / 2, 0);
    rec->curRow = rec->curLine - rec->beginLine;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);
    return 1;
}
