#include <cstring>
#include <initializer_list>

#include "edit/edit.h"
#include "edit/undo_recorder.h"
#include "edit/undo_slots.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/errors.h"
#include "foundation/instance.h"
#include "foundation/memory.h"

namespace {
// A test seam: replaced by a test before its controls work, read-only while
// they run, so it needs no lock.
const UndoRtfSeam* gRtfSeam = nullptr;

void ClearSlot(InstanceRecord* rec, int slot) {
    rec->undoText[slot] = rec->undoFormatIds[slot] = rec->undoParaIds[slot] = rec->undoLeadBytes[slot] = nullptr;
    rec->undoBeginPos[slot] = rec->undoEndPos[slot] = 0;
    rec->undoType[slot] = 0;
    rec->undoGroup[slot] = 0;
}

void MoveSlot(InstanceRecord* rec, int from, int to) {
    rec->undoText[to] = rec->undoText[from];
    rec->undoFormatIds[to] = rec->undoFormatIds[from];
    rec->undoParaIds[to] = rec->undoParaIds[from];
    rec->undoLeadBytes[to] = rec->undoLeadBytes[from];
    rec->undoBeginPos[to] = rec->undoBeginPos[from];
    rec->undoEndPos[to] = rec->undoEndPos[from];
    rec->undoType[to] = rec->undoType[from];
    rec->undoGroup[to] = rec->undoGroup[from];
}
// The part of an absolute position that the column gives: a column past the
// line's end counts as its last position (the LF in text mode).  Saves a
// second walk over the earlier lines for a range on one line.
int ColumnOffset(const InstanceRecord* rec, int line, int col) {
    const int len = LineLength(rec, line);
    if (col > len && col > 0) return len + LineEndLength(rec) - 1;
    return col < 0 ? 0 : col;
}
}  // namespace

const UndoRtfSeam* SetUndoRtfSeam(const UndoRtfSeam* seam) {
    const UndoRtfSeam* before = gRtfSeam;
    gRtfSeam = seam;
    return before;
}

const UndoRtfSeam* GetUndoRtfSeam() { return gRtfSeam; }

HGLOBAL NewUndoBlock(InstanceRecord* rec, int bytes, void** data, const char* routine) {
    *data = OurAlloc(bytes);
    if (!*data) {
        ReportError(rec, MSG_OUT_OF_MEMORY, routine);
        return nullptr;
    }
    HGLOBAL block = GlobalHandle(*data);
    if (!block) {
        OurFree(*data);
        *data = nullptr;
        // The block exists but cannot be reached as a handle: the lock's report.
        ReportError(rec, MSG_OUT_OF_MEMORY, strcmp(routine, "SaveUndo") == 0 ? "SaveUndo(a)" : "SaveUndoAlloc(a)");
        return nullptr;
    }
    FillBytes(*data, 0, bytes + 1);
    return block;
}

void FreeUndoBlock(HGLOBAL block) {
    if (block) OurFree(GlobalLock(block));
}

void FreeUndoSlot(InstanceRecord* rec, int slot) {
    for (HGLOBAL* block : {&rec->undoText[slot], &rec->undoFormatIds[slot], &rec->undoParaIds[slot], &rec->undoLeadBytes[slot]}) {
        FreeUndoBlock(*block);
        *block = nullptr;
    }
}

bool IsRtfSlot(const InstanceRecord* rec, int slot) { return rec->undoText[slot] && !rec->undoFormatIds[slot]; }

int LineEndLength(const InstanceRecord* rec) { return rec->wordWrap ? 0 : 2; }

// Empties the ring: every saved block is freed, nothing is left to undo or redo.
int FlushUndo(InstanceRecord* rec) {
    NoteCall(__func__);
    for (int i = 0; i < UNDO_SLOTS; ++i) {
        FreeUndoSlot(rec, i);
        ClearSlot(rec, i);
    }
    rec->undoCount = 0;
    rec->redoLimit = 0;
    return 1;
}

extern "C" int WINAPI VyrFlushUndo(HWND window) {
    InstanceRecord* rec = GetInstanceRecord(window);
    if (!rec) return 0;
    return FlushUndo(rec);
}

int DiscardRedo(InstanceRecord* rec) {
    for (int i = rec->undoCount; i < rec->redoLimit && i < UNDO_SLOTS; ++i) {
        FreeUndoSlot(rec, i);
        ClearSlot(rec, i);
    }
    rec->redoLimit = rec->undoCount;
    return 1;
}

int DropOldestUndo(InstanceRecord* rec) {
    if (rec->undoCount <= 0) return 1;
    FreeUndoSlot(rec, 0);
    for (int i = 1; i < rec->undoCount; ++i) MoveSlot(rec, i, i - 1);
    ClearSlot(rec, rec->undoCount - 1);  // its blocks now belong to the slot below
    if (rec->redoLimit == rec->undoCount) --rec->redoLimit;
    --rec->undoCount;
    return 1;
}

int SaveUndo(InstanceRecord* rec, int line1, int col1, int line2, int col2, int kind) {
    if (rec->undoSuspended) return 1;
    NoteUndoRequest(rec, line1, col1, line2, col2, kind);
    // A range that ends before column 0 ends with the line before: its last
    // character, or in text mode its line end.
    if (col2 < 0 && line2 > 0) {
        --line2;
        col2 = LineLength(rec, line2) + LineEndLength(rec) - 1;
    }
    if (col2 < 0) col2 = 0;
    if (col1 < 0) col1 = 0;
    DiscardRedo(rec);
    const int begin = RowColToAbs(rec, line1, col1);
    const int end = line2 == line1 ? begin + ColumnOffset(rec, line1, col2) - ColumnOffset(rec, line1, col1)
                                   : RowColToAbs(rec, line2, col2);
    const int top = rec->undoCount - 1;
    if (kind == UNDO_INSERT && top >= 0 && rec->undoType[top] == UNDO_INSERT && begin == end &&
        begin == rec->undoEndPos[top] + 1) {
        ++rec->undoEndPos[top];
        FreeUndoSlot(rec, top);
        return 1;
    }
    if (rec->undoCount >= UNDO_SLOTS) DropOldestUndo(rec);
    const int slot = rec->undoCount;
    FreeUndoSlot(rec, slot);
    rec->undoType[slot] = char(kind);
    rec->undoGroup[slot] = rec->undoGroupId;
    int saved = 1;
    switch (kind) {
        case UNDO_REPLACE: saved = SaveUndoReplace(rec, slot, line1, col1); break;
        case UNDO_FONT: saved = SaveUndoFont(rec, slot, line1, col1, line2, col2); break;
        case UNDO_DELETE: saved = SaveUndoDelete(rec, slot, line1, col1, line2, col2); break;
        case UNDO_PARA: saved = SaveUndoPara(rec, slot, line1, line2); break;
        case UNDO_INSERT: break;
        default: saved = 0; break;
    }
    if (!saved) {
        FreeUndoSlot(rec, slot);
        ClearSlot(rec, slot);
        // A deletion that the ring cannot give back shifts the text under every
        // older step: those would replay at wrong places, so they go too.
        if (kind == UNDO_DELETE) FlushUndo(rec);
        return 0;
    }
    rec->undoBeginPos[slot] = begin;
    rec->undoEndPos[slot] = end;
    rec->undoCount = rec->redoLimit = slot + 1;
    return 1;
}
