#include <initializer_list>

#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"

// Empties the ring: every saved block is freed, nothing is left to undo or redo.
int FlushUndo(InstanceRecord* rec) {
    NoteCall(__func__);
    for (int i = 0; i < UNDO_SLOTS; ++i) {
        for (HGLOBAL* block : {&rec->undoText[i], &rec->undoFormatIds[i], &rec->undoParaIds[i], &rec->undoLeadBytes[i]}) {
            if (*block) GlobalFree(*block);
            *block = nullptr;
        }
        rec->undoBeginPos[i] = rec->undoEndPos[i] = 0;
        rec->undoType[i] = 0;
        rec->undoGroup[i] = 0;
    }
    rec->undoCount = 0;
    rec->redoLimit = 0;
    return 1;
}

int Undo(InstanceRecord* rec, int undo) {
    NoteCall(__func__);
    return 1;
}
