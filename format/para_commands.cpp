/*
 * Answers the paragraph commands by recording each routine's name, leaving the text and the other
 * arguments untouched. The window entry points go through Noted, whose result tells whether the
 * window has an instance record, while the routines that take a record report 1 unconditionally.
 */
#include "format/para_format.h"
#include "foundation/call_log.h"
#include "foundation/control.h"
#include "foundation/instance.h"

// The paragraph, tab and bullet setters are noted and report success until
// the paragraphs of the selection can be changed.

namespace {
// The caller passes its own __func__, since inside this helper that would yield the helper's name.
// The call is noted before the window is looked up, so one with an unknown window is recorded too
// and then returns 0.
int Noted(const char* routine, HWND window) {
    NoteCall(routine);
    return GetInstanceRecord(window) ? 1 : 0;
}
}  // namespace

extern "C" int WINAPI SetVyrParaFmt(HWND window, DWORD flagBits, int set, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI ParaLeftIndent(HWND window, int increase, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI ParaRightIndent(HWND window, int increase, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI ParaHangingIndent(HWND window, int increase, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI ParaNormal(HWND window, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSetPflags(HWND window, DWORD bits, int set, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSetParaBkColor(HWND window, int askDialog, COLORREF color, int repaint) {
    return Noted(__func__, window);
}
extern "C" int WINAPI VyrSetBullet(HWND window, int on, int repaint) { return Noted(__func__, window); }
extern "C" int WINAPI VyrSetBulletEx(HWND window, int on, int isBullet, int start, int level, int type, int repaint) {
    return Noted(__func__, window);
}

// The record is not read here, so the result does not depend on it.
int RunParaBoxDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int RunParaSpaceDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int RunClearTabDialog(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int ClearAllTabs(InstanceRecord* rec) {
    NoteCall(__func__);
    return 1;
}

int SetTab(InstanceRecord* rec, int ask) {
    NoteCall(__func__);
    return 1;
}
