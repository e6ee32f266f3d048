#include "display/display.h"
#include "foundation/call_log.h"
#include "foundation/instance.h"
#include "layout/layout.h"
#include "objects/objects.h"

// One step of an animated picture: the pending frame is drawn where the
// first picture was last painted, and the next step is scheduled.

namespace {

void FramedMetrics(InstanceRecord* rec, int id, int anchor) {
    const FontEntry* e = PictureAt(rec, id);
    if (e && e->frameType != PICT_INLINE)
        SetPictCharMetrics(rec, id, MulDiv(e->pictHeight, rec->resY, 72), MulDiv(e->pictWidth, rec->resX, 72), anchor);
}

}  // namespace

// The id is checked before the timer is killed: the timers of repagination
// and drag scrolling share the range above the animation base.
int AnimationTimerTick(InstanceRecord* rec, int timerId) {
    int id = timerId - int(TIMER_ANIMATION_BASE);
    if (id < 1 || id >= rec->totalFonts || !rec->fontTable) return 0;
    FontEntry* head = PictureAt(rec, id);
    if (!head || !head->anim) return 0;
    if (rec->modalDialogOpen || rec->printing) return 1;
    NoteCall(__func__);
    if (rec->hWnd) KillTimer(rec->hWnd, UINT_PTR(timerId));
    AnimInfo* anim = head->anim;
    anim->timerId = 0;
    if (!(head->flags & 0x40)) return 1;  // never painted: nothing to step
    int frame = anim->pendingPict;
    FontEntry* next = frame >= 1 && frame < rec->totalFonts ? PictureAt(rec, frame) : nullptr;
    if (!next) return 1;
    SetPictCharMetrics(rec, frame, head->height, head->widths ? head->widths[1] : 0, 0);
    FramedMetrics(rec, frame, 0);
    if (rec->hdcWindow) {
        SetTextClipRegion(rec);
        DrawPicture(rec, rec->hdcWindow, head->pictX + rec->winOrgX, head->pictY + rec->winOrgY, frame, 1);
        FramedMetrics(rec, frame, 1);
        ResetClipRegion(rec);
    }
    anim->shownPict = frame;
    NextAnimFrame(rec, id);
    return 1;
}
