// What every dialog of the control shares: reading and checking typed
// numbers, list-box entries, the GUI font of lead-byte code pages, and the
// Enter key of the bars' combo boxes.

#include <climits>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/firewall.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"
#include "ui/param_dialogs.h"
#include "ui/ui.h"

namespace {

constexpr int FIELD_READ_MAX = DECIMAL_FIELD_MAX;  // characters of a field that are read

InstanceRecord* DialogInstance(HWND dialog) {
    return dialog ? reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER)) : nullptr;
}

void ReadField(HWND dialog, int itemId, char (&text)[FIELD_READ_MAX + 1]) {
    text[0] = '\0';
    GetDlgItemTextA(dialog, itemId, text, sizeof text);
    text[FIELD_READ_MAX] = '\0';
}

void FocusItem(HWND dialog, int itemId) {
    HWND item = GetDlgItem(dialog, itemId);
    if (item) SetFocus(item);
}

}  // namespace

// Digits only, blanks around them allowed; the fields that take the result are
// signed, so anything above the largest signed value is refused as well.
bool ParseWholeNumber(const char* text, int* value) {
    if (!text) return false;
    while (*text == ' ') ++text;
    long long n = 0;
    int digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits) {
        n = n * 10 + (*text - '0');
        if (n > INT_MAX) return false;
    }
    while (*text == ' ') ++text;
    if (digits == 0 || *text) return false;
    *value = int(n);
    return true;
}

int ReadDlgWholeNumber(HWND dialog, int itemId, int* value) {
    char text[FIELD_READ_MAX + 1];
    ReadField(dialog, itemId, text);
    return ParseWholeNumber(text, value) ? 1 : 0;
}

int GetDlgUnsigned(HWND dialog, int itemId, int* value) {
    int n = 0;
    if (ReadDlgWholeNumber(dialog, itemId, &n)) {
        if (value) *value = n;
        return 1;
    }
    MessageBoxA(dialog, MessageText(MSG_NUMBER_REQUIRED), nullptr, MB_OK);
    FocusItem(dialog, itemId);
    return 0;
}

// One box for every kind of failure: an unreadable field and a value out of
// range are the same mistake to the user.
int CheckDlgRange(HWND dialog, int kind, int itemId, double low, double high) {
    bool ok = false;
    if (kind == 'I') {
        int n = 0;
        ok = ReadDlgWholeNumber(dialog, itemId, &n) && n >= low && n <= high;
    } else {
        char text[FIELD_READ_MAX + 1];
        ReadField(dialog, itemId, text);
        TrimString(text);
        if (text[0]) {
            double value = StrToDecimal(DialogInstance(dialog), text);
            ok = value >= low && value <= high;
        }
    }
    if (ok) return 1;
    MessageBoxA(dialog, MessageText(MSG_NUMBER_REQUIRED), MessageText(MSG_VALUE_OUT_OF_RANGE), MB_OK);
    FocusItem(dialog, itemId);
    return 0;
}

int DlgFieldEmpty(HWND dialog, int itemId) {
    char text[FIELD_READ_MAX + 1];
    ReadField(dialog, itemId, text);
    return TrimString(text)[0] == '\0';
}

int AddListBoxItem(HWND dialog, int listId, const char* text, LPARAM itemData) {
    LRESULT index = SendDlgItemMessageA(dialog, listId, LB_ADDSTRING, 0, LPARAM(text ? text : ""));
    if (index == LB_ERR || index == LB_ERRSPACE) {
        MessageBoxA(nullptr, MessageText(MSG_LISTBOX_STRING_ERROR), nullptr, MB_OK);
        return 0;
    }
    if (SendDlgItemMessageA(dialog, listId, LB_SETITEMDATA, WPARAM(index), itemData) == LB_ERR) {
        MessageBoxA(nullptr, MessageText(MSG_LISTBOX_VALUE_ERROR), nullptr, MB_OK);
        return 0;
    }
    return 1;
}

int SetDlgGuiFont(InstanceRecord*, HWND dialog, int itemId) {
    if (!gMbcsMode) return 1;
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SendMessageA(dialog, WM_SETFONT, WPARAM(font), FALSE);
    SendDlgItemMessageA(dialog, itemId, WM_SETFONT, WPARAM(font), FALSE);
    return 1;
}

int GetTextWidth(HDC dc, const char* text, int count) {
    if (!dc || !text || count <= 0) return 0;
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, count, &size);
    return size.cx;
}

namespace {

enum class ComboKind { Font, Point, Zoom };

// Enter in a bar's combo edit becomes the combo's command with code 2 to the
// bar's procedure; the rest goes to the edit's own procedure.
LRESULT ComboSubclass(ComboKind kind, HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(edit);
    HWND bar = combo ? GetParent(combo) : nullptr;
    InstanceRecord* rec = DialogInstance(bar);
    if (!rec) return 0;
    WNDPROC previous = kind == ComboKind::Font    ? rec->fontComboProc
                       : kind == ComboKind::Point ? rec->pointComboProc
                                                  : rec->zoomComboProc;
    if (message == WM_CHAR && wParam == 13) {
        int id = GetDlgCtrlID(combo);
        // The preview bar is no tool bar: its own procedure gets the command.
        if (kind == ComboKind::Zoom)
            SendMessageA(bar, WM_COMMAND, MAKEWPARAM(id, COMBO_ENTER_CODE), LPARAM(combo));
        else if (rec->toolBarProc)
            rec->toolBarProc(bar, WM_COMMAND, MAKEWPARAM(id, COMBO_ENTER_CODE), LPARAM(combo));
        return 1;
    }
    return previous ? CallWindowProcA(previous, edit, message, wParam, lParam)
                    : DefWindowProcA(edit, message, wParam, lParam);
}

}  // namespace

extern "C" LRESULT WINAPI BarFontSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<LRESULT>(0, [&] { return ComboSubclass(ComboKind::Font, edit, message, wParam, lParam); });
}

extern "C" LRESULT WINAPI BarPointSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<LRESULT>(0, [&] { return ComboSubclass(ComboKind::Point, edit, message, wParam, lParam); });
}

extern "C" LRESULT WINAPI ZoomSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
    return Firewall<LRESULT>(0, [&] { return ComboSubclass(ComboKind::Zoom, edit, message, wParam, lParam); });
}
