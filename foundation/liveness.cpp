#include "foundation/liveness.h"

#include "foundation/control.h"
#include "foundation/instance.h"

namespace {
// Guards of the messages in hand on this thread, innermost first.  A control
// lives on one thread, so its guards are all on that thread's list.
thread_local RecordGuard* tGuards = nullptr;
}  // namespace

RecordGuard::RecordGuard(InstanceRecord* rec) : rec_(rec), window_(rec ? rec->hWnd : nullptr), next_(tGuards) {
    tGuards = this;
}

RecordGuard::~RecordGuard() {
    // Guards end in the reverse order of their start (they live on the stack).
    tGuards = next_;
}

bool RecordGuard::alive() const {
    if (released_ || !rec_) return false;
    // Only a record the window still maps to may be read at all.
    if (FindInstanceRecord(window_) != rec_) return false;
    return !rec_->tearingDown;
}

void NoteRecordReleased(InstanceRecord* rec) {
    for (RecordGuard* guard = tGuards; guard; guard = guard->next_)
        if (guard->rec_ == rec) guard->released_ = true;
}
