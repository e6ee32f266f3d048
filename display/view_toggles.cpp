#include "display/display.h"
#include "format/hdrftr.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"
#include "layout/layout.h"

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
// Switching on lays the pages out and builds the frames of the current page
// and the next; switching off leaves the one frame of the whole document.
int TogglePageMode(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!rec->printView) return 0;
    if (rec->pageMode) {
        if (rec->hdrFtrBlocks) ToggleHdrFtrEdit(rec);
        rec->showHdrFtr = 0;
        rec->pageMode = 0;
        CreateFrames(rec, 0, 0, 0);
    } else {
        rec->pageMode = 1;
        Repaginate(rec, 0, 0, 0, 0);
        CreateFrames(rec, 0, rec->curPage, rec->curPage + 1);
    }
    PaintWindow(rec);
    return 1;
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
