#include "display/display.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// The view commands flip their option and repaint; the layout each view
// needs comes with the display.

namespace {
int Flip(InstanceRecord* rec, int& option) {
    option = !option;
    PaintWindow(rec);
    return 1;
}
}  // namespace

// Leaving page mode ends header/footer editing and showing, which only page
// mode has.
int TogglePageMode(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    if (rec->pageMode) {
        if (rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        rec->showHdrFtr = 0;
    }
    return Flip(rec, rec->pageMode);
}

int ToggleFittedView(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->fittedView);
}

int ToggleHiddenText(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->showHiddenText);
}

int ToggleFieldNames(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->showFieldNames);
}

int ToggleFootnoteEdit(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->editFootnotes);
}

int ToggleStatusRibbon(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->showStatus);
}

int ToggleRuler(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->showRuler);
}

int ToggleParaMarker(InstanceRecord* rec) {
    NoteCall(__func__);
    return Flip(rec, rec->showParaMarks);
}

extern "C" int WINAPI VyrSetZoom(HWND window, int percent) {
    NoteCall(__func__);
    return GetInstanceRecord(window) ? 1 : 0;
}
