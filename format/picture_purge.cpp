#include <cctype>
#include <cstdint>
#include <cstring>

#include "edit/edit.h"
#include "format/format.h"
#include "foundation/instance.h"
#include "objects/objects.h"

namespace {

bool IsPictureInUse(const FontEntry& e) { return e.inUse && (e.style & CSTYLE_PICTURE); }

void MarkPicture(InstanceRecord* rec, int id) {
    FontEntry* e = FontAt(rec, id);
    if (e && IsPictureInUse(*e)) e->flags |= FONT_FLAG_REFERENCED;
}

void MarkLinePictures(InstanceRecord* rec, int line) {
    const LineRecord* rl = LineAt(rec, line);
    if (!rl || rl->len <= 0) return;
    if (IsPackedFormat(rl)) {
        MarkPicture(rec, rl->cfmt.packed.id);
        return;
    }
    if (!rl->cfmt.ids) return;
    for (int col = 0; col < rl->len; ++col) MarkPicture(rec, rl->cfmt.ids[col]);
}

// Every u16 of a format-id block: a stray value can only keep a picture.
bool MarkIdBlock(InstanceRecord* rec, HGLOBAL block) {
    if (!block) return true;
    SIZE_T bytes = GlobalSize(block);
    auto* ids = static_cast<const uint16_t*>(GlobalLock(block));
    if (!ids) return false;
    for (SIZE_T i = 0; i < bytes / 2; ++i) MarkPicture(rec, ids[i]);
    GlobalUnlock(block);
    return true;
}

// RTF kept for undo names its pictures with \subpictid N.
bool MarkRtfPictures(InstanceRecord* rec, HGLOBAL block) {
    if (!block) return true;
    SIZE_T bytes = GlobalSize(block);
    auto* text = static_cast<const char*>(GlobalLock(block));
    if (!text) return false;
    static const char WORD[] = "\\subpictid";
    const size_t wordLen = sizeof WORD - 1;
    size_t end = strnlen(text, bytes);
    for (size_t i = 0; i + wordLen <= end; ++i) {
        if (memcmp(text + i, WORD, wordLen) != 0) continue;
        size_t j = i + wordLen;
        while (j < end && text[j] == ' ') ++j;
        long id = 0;
        bool digits = false;
        while (j < end && isdigit(static_cast<unsigned char>(text[j])) && id <= 0xFFFF) {
            id = id * 10 + (text[j++] - '0');
            digits = true;
        }
        if (digits) MarkPicture(rec, int(id));
    }
    GlobalUnlock(block);
    return true;
}

// Steps that undo or redo could still replay put their pictures back into
// the text, so the pictures they name stay.  0 when a step could not be read.
bool MarkUndoPictures(InstanceRecord* rec) {
    int slots = rec->redoLimit < UNDO_SLOTS ? rec->redoLimit : UNDO_SLOTS;
    for (int slot = 0; slot < slots; ++slot) {
        char kind = rec->undoType[slot];
        if (kind != 'D' && kind != 'F' && kind != 'R') continue;
        if (!MarkIdBlock(rec, rec->undoFormatIds[slot])) return false;
        if (kind == 'D' && !rec->undoFormatIds[slot] && !MarkRtfPictures(rec, rec->undoText[slot])) return false;
    }
    return true;
}

// The further frames of a used animation stand in no text but must stay.
void MarkAnimationChain(InstanceRecord* rec, int head) {
    int next = rec->fontTable[head].anim->nextPict;
    for (int steps = 0; next >= 1 && next < rec->totalFonts && steps < rec->totalFonts; ++steps) {
        FontEntry& frame = rec->fontTable[next];
        if (!IsPictureInUse(frame) || !frame.anim) break;
        frame.flags |= FONT_FLAG_REFERENCED;
        next = frame.anim->nextPict;
    }
}

}  // namespace

namespace {

// Marks every picture that something refers to; false when an undo step
// could not be read.
bool MarkReferencedPictures(InstanceRecord* rec, bool withUndo) {
    for (int id = 0; id < rec->totalFonts; ++id)
        if (IsPictureInUse(rec->fontTable[id])) rec->fontTable[id].flags &= ~FONT_FLAG_REFERENCED;
    if (rec->bkPictId > 0) MarkPicture(rec, rec->bkPictId);
    for (int line = 0; line < rec->totalLines; ++line) MarkLinePictures(rec, line);
    return !withUndo || MarkUndoPictures(rec);
}

}  // namespace

int PurgeUnusedPictures(InstanceRecord* rec) {
    if (!rec->modifyCount || !rec->fontTable) return 1;
    bool anyPicture = false;
    for (int id = 0; id < rec->totalFonts && !anyPicture; ++id) anyPicture = IsPictureInUse(rec->fontTable[id]);
    if (!anyPicture) return 1;

    if (!MarkReferencedPictures(rec, true)) {
        // The ring then names nothing any more.
        FlushUndo(rec);
        MarkReferencedPictures(rec, false);
    }
    for (int id = 0; id < rec->totalFonts; ++id) {
        const FontEntry& e = rec->fontTable[id];
        if ((e.flags & FONT_FLAG_REFERENCED) && IsAnimHead(rec, id)) MarkAnimationChain(rec, id);
    }
    for (int id = 0; id < rec->totalFonts; ++id) {
        const FontEntry& e = rec->fontTable[id];
        // An object its server has not shown yet is in no text, but alive.
        constexpr int OLE_PENDING = 4;
        if (IsPictureInUse(e) && !(e.flags & FONT_FLAG_REFERENCED) && e.oleType != OLE_PENDING)
            ReleaseFontEntry(rec, id);
    }
    return 1;
}
