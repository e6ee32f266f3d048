#include <algorithm>

#include "format/format.h"
#include "foundation/flags.h"
#include "print/print.h"
#include "foundation/instance.h"
#include "foundation/memory.h"
#include "objects/objects.h"

// The animation itself (timers, frames) comes with the pictures; the chain
// records are what the font table keeps and releases.
int FreeAnimInfo(InstanceRecord* rec, int id) {
    FontEntry* entry = FontAt(rec, id);
    if (!entry || !entry->anim) return 1;
    if (entry->anim->timerId && rec->hWnd) KillTimer(rec->hWnd, UINT_PTR(entry->anim->timerId));
    MemFree(entry->anim);
    entry->anim = nullptr;
    return 1;
}

int IsAnimHead(InstanceRecord* rec, int id) {
    const FontEntry* entry = FontAt(rec, id);
    if (!entry || !entry->inUse || !(entry->style & CSTYLE_PICTURE) || !entry->anim) return 0;
    return entry->anim->headPict == 0 || entry->anim->headPict == id ? 1 : 0;
}

namespace {

// The record of a frame the chain may step to: a picture in use with its own
// record.  Ids from documents are checked here, never trusted.
AnimInfo* FrameRecord(InstanceRecord* rec, int id) {
    if (id < 1 || id >= rec->totalFonts) return nullptr;
    FontEntry* e = PictureAt(rec, id);
    return e ? e->anim : nullptr;
}

}  // namespace

int ReleaseAnimFrames(InstanceRecord* rec, int head) {
    int released = 0;
    const AnimInfo* h = FrameRecord(rec, head);
    int next = h ? h->nextPict : 0;
    // At most one step per table entry: a damaged chain cannot hold the walk.
    for (int steps = 0; next > 0 && steps < rec->totalFonts; ++steps) {
        AnimInfo* frame = FrameRecord(rec, next);
        if (!frame || frame->headPict != head || next == head) break;
        const int after = frame->nextPict;
        ReleaseFontEntry(rec, next);
        ++released;
        next = after;
    }
    if (FontEntry* e = PictureAt(rec, head); e && e->anim) e->anim->nextPict = 0;
    return released;
}

UINT_PTR AnimTimerId(int head) {
    // Heads from 7999 on would reach the control's own timers: they get none.
    return head >= 1 && head < ANIM_MAX_TIMED_HEAD ? UINT_PTR(ANIM_TIMER_BASE + head) : 0;
}

int NextAnimFrame(InstanceRecord* rec, int head) {
    if (rec->modalDialogOpen || rec->printing) return 1;
    AnimInfo* h = FrameRecord(rec, head);
    if (!h) return 1;
    int shown = h->shownPict ? h->shownPict : head;
    if (h->timerId) {
        if (rec->hWnd) KillTimer(rec->hWnd, UINT_PTR(h->timerId));
        h->timerId = 0;
    }
    AnimInfo* current = FrameRecord(rec, shown);
    if (!current || h->loopsLeft == -1) return 1;
    int next = (rec->paintState & PSTATE_IN_REPAINT) ? shown : current->nextPict;
    if (next == 0) {
        if (h->loopsLeft == -2) {
            next = head;
        } else {
            h->loopsLeft--;
            next = h->loopsLeft >= 0 ? head : 0;
        }
    }
    AnimInfo* nextRecord = next > 0 ? FrameRecord(rec, next) : nullptr;
    // A frame that is not a picture of this chain stops the animation.
    if (next > 0 && (!nextRecord || (next != head && nextRecord->headPict != head))) {
        h->loopsLeft = -1;
        return 1;
    }
    if (!nextRecord) return 1;
    const UINT_PTR timer = AnimTimerId(head);
    h->pendingPict = next;
    if (timer && rec->hWnd && SetTimer(rec->hWnd, timer, UINT(std::max(nextRecord->delay, 0)) * 10u, nullptr))
        h->timerId = int(timer);
    return 1;
}
