/*
 * Answers a resource editor that wants to offer the control in its dialogs. CustomControlInfoA
 * describes the control and hands over the style flag table together with the addresses of
 * CustomControlStyle and CustomControlSizeToText, which the editor can then call. No control
 * record exists at this stage, so the style travels as a plain number through the dialog and back.
 */
#include <cstddef>
#include <cstring>

#include "foundation/dialog_runner.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/vyr.h"
#include "ui/ui.h"

// The records of the custom-control interface of resource editors.
static_assert(sizeof(CCINFOA) == 368, "CCINFOA");
// These offsets need 4-byte pointers: lpfnStyle at 352 directly follows the pointer aStyleFlags at
// 348, so a 64-bit build does not compile.
static_assert(offsetof(CCINFOA, flOptions) == 32 && offsetof(CCINFOA, szDesc) == 36 &&
                  offsetof(CCINFOA, cxDefault) == 68 && offsetof(CCINFOA, cyDefault) == 72 &&
                  offsetof(CCINFOA, flStyleDefault) == 76 && offsetof(CCINFOA, flExtStyleDefault) == 80 &&
                  offsetof(CCINFOA, flCtrlTypeMask) == 84 && offsetof(CCINFOA, szTextDefault) == 88 &&
                  offsetof(CCINFOA, cStyleFlags) == 344 && offsetof(CCINFOA, aStyleFlags) == 348 &&
                  offsetof(CCINFOA, lpfnStyle) == 352 && offsetof(CCINFOA, lpfnSizeToText) == 356 &&
                  offsetof(CCINFOA, dwReserved1) == 360 && offsetof(CCINFOA, dwReserved2) == 364,
              "CCINFOA layout");
static_assert(sizeof(CCSTYLEA) == 268 && offsetof(CCSTYLEA, flStyle) == 0, "CCSTYLEA");
static_assert(sizeof(CCSTYLEFLAGA) == 12, "CCSTYLEFLAGA");

namespace {

// Must equal the number of rows in kFlags: a missing row would leave a null name for strcpy to
// read, while a surplus row does not compile.
constexpr int STYLE_FLAG_COUNT = 14;
constexpr DWORD DEFAULT_STYLE =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | VYR_WORD_WRAP | VYR_VSCROLL | VYR_BORDER_MARGIN;  // 0x50810049
// The four window styles add up to 0x50810000, and the three control styles supply the remaining
// 0x49.
static_assert(DEFAULT_STYLE == 0x50810049, "default style of a control placed by a dialog editor");

// The editor may write into the names: each has its own buffer.  One set per
// thread: the records are filled at each call and read by the editor on the
// thread that asked.
thread_local char gStyleFlagNames[STYLE_FLAG_COUNT][20];
thread_local CCSTYLEFLAGA gCustomControlStyleFlags[STYLE_FLAG_COUNT];

// Rewrites the names and entries in place, so anything the editor changed in them since the last
// call on this thread is undone.
void FillStyleFlags() {
    static const struct {
        DWORD style;
        const char* name;
    } kFlags[STYLE_FLAG_COUNT] = {
        {VYR_WORD_WRAP, "VYR_WORD_WRAP"},
        {VYR_PRINT_VIEW, "VYR_PRINT_VIEW"},
        {VYR_HSCROLL, "VYR_HSCROLL"},
        {VYR_VSCROLL, "VYR_VSCROLL"},
        {VYR_SHOW_STATUS, "VYR_SHOW_STATUS"},
        {VYR_SHOW_RULER, "VYR_SHOW_RULER"},
        {VYR_BORDER_MARGIN, "VYR_BORDER_MARGIN"},
        {VYR_OUTPUT_RTF, "VYR_OUTPUT_RTF"},
        {VYR_USE_PARAMS, "VYR_USE_PARAMS"},
        {VYR_READ_ONLY, "VYR_READ_ONLY"},
        {VYR_PAGE_MODE, "VYR_PAGE_MODE"},
        {VYR_SHOW_TOOLBAR, "VYR_SHOW_TOOLBAR"},
        {VYR_INVISIBLE, "VYR_INVISIBLE"},
        {VYR_FITTED_VIEW, "VYR_FITTED_VIEW"},
    };
    for (int i = 0; i < STYLE_FLAG_COUNT; ++i) {
        // The copy is unbounded: a name may have at most 19 characters. The longest now,
        // VYR_BORDER_MARGIN, takes 18 bytes with its terminator.
        strcpy(gStyleFlagNames[i], kFlags[i].name);
        gCustomControlStyleFlags[i] = {kFlags[i].style, 0, gStyleFlagNames[i]};
    }
}

}  // namespace

extern "C" UINT WINAPI CustomControlInfoA(LPCCINFOA info) {
    return Firewall(UINT(0), [&] {
        // A null pointer only asks how many records there are to fill; the filling call returns
        // the same number.
        if (!info) return UINT(1);  // one control type
        memset(info, 0, sizeof *info);
        strcpy(info->szClass, VYR_CLASS_NAME);
        info->flOptions = 0;
        strcpy(info->szDesc, "VYR Edit Control");
        info->cxDefault = 160;
        info->cyDefault = 64;
        info->flStyleDefault = DEFAULT_STYLE;
        info->flExtStyleDefault = 0;
        info->flCtrlTypeMask = 0;
        strcpy(info->szTextDefault, " ");
        FillStyleFlags();
        info->cStyleFlags = STYLE_FLAG_COUNT;
        // The editor gets an address, not a copy: the entries last as long as this thread and
        // change with its next call.
        info->aStyleFlags = gCustomControlStyleFlags;
        info->lpfnStyle = CustomControlStyle;
        info->lpfnSizeToText = CustomControlSizeToText;
        info->dwReserved1 = 0;
        info->dwReserved2 = 0;
        return UINT(1);
    });
}

// There is no control yet: the dialog edits the style alone.
extern "C" BOOL WINAPI CustomControlStyle(HWND parent, LPCCSTYLEA style) {
    return Firewall(BOOL(FALSE), [&] {
        if (!style) return BOOL(FALSE);
        DialogInitParam param = {nullptr, int(style->flStyle)};
        INT_PTR result = DialogBoxParamA(gModuleInstance, "CtlDlgParam", parent, CtlDlgFn, LPARAM(&param));
        // The dialog leaves the new style in param.value. A result of 0 or -1, the latter when the
        // template cannot be run, keeps the old style, yet TRUE is returned all the same.
        if (result > 0) style->flStyle = DWORD(param.value);
        return BOOL(TRUE);
    });
}

// No text is measured: every call gets -1 in place of a width.
extern "C" INT WINAPI CustomControlSizeToText(DWORD style, DWORD extendedStyle, HFONT font, LPSTR text) { return -1; }

extern "C" int WINAPI CtlStyle(void) { return 1; }
extern "C" int WINAPI CtlInfo(void) { return 1; }
extern "C" int WINAPI CtlFlags(void) { return 1; }
