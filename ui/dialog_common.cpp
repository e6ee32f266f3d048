/*
 * Keeps the state of a running dialog and gives the dialog procedures their common helpers.
 * BeginDialog, run on WM_INITDIALOG, puts the instance record in the user word and the creation
 * parameter in a window property; the beep and the measurement and decimal helpers look the record
 * up there, so they depend on that call. Lengths are inches in the code and become centimetres
 * only in the fields. EndDialogState removes the property when the dialog goes.
 */
#include "ui/dialog_common.h"

#include <cstring>

#include "edit/edit.h"
#include "foundation/instance.h"
#include "foundation/string_utils.h"

namespace {
const char kParamProp[] = "VyrDialogParam";
constexpr double CM_PER_INCH = 2.54;
// Rounded slightly up, so that 2.54 cm reads back as 1.0000000066 inches: a caller that cuts to
// whole twips gets 1440 and not 1439.
constexpr double INCH_PER_CM = 0.39370079;
}  // namespace

InstanceRecord* BeginDialog(HWND dialog, LPARAM lParam) {
    auto* param = reinterpret_cast<DialogInitParam*>(lParam);
    // A null parameter still yields a working dialog with a null record, which the callers have to
    // test for.
    InstanceRecord* rec = param ? param->instance : nullptr;
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(rec));
    SetPropA(dialog, kParamProp, HANDLE(param));
    return rec;
}

InstanceRecord* DialogRecord(HWND dialog) {
    return reinterpret_cast<InstanceRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

DialogInitParam* DialogParam(HWND dialog) { return static_cast<DialogInitParam*>(GetPropA(dialog, kParamProp)); }

void EndDialogState(HWND dialog) { RemovePropA(dialog, kParamProp); }

void FocusItem(HWND dialog, int itemId) {
    if (HWND item = GetDlgItem(dialog, itemId)) SetFocus(item);
}

void EnableItems(HWND dialog, std::initializer_list<int> items, bool enable) {
    for (int id : items)
        if (HWND item = GetDlgItem(dialog, id)) EnableWindow(item, enable);
}

bool Checked(HWND dialog, int itemId) { return IsDlgButtonChecked(dialog, itemId) == BST_CHECKED; }

void Check(HWND dialog, int itemId, bool on) { CheckDlgButton(dialog, itemId, on ? BST_CHECKED : BST_UNCHECKED); }

int FirstChecked(HWND dialog, std::initializer_list<int> items) {
    for (int id : items)
        if (Checked(dialog, id)) return id;
    return 0;
}

void SetItemInt(HWND dialog, int itemId, int value) { SetDlgItemInt(dialog, itemId, UINT(value), TRUE); }

void DialogBeep(HWND dialog) {
    if (InstanceRecord* rec = DialogRecord(dialog))
        EditBeep(rec);
    else
        MessageBeep(0);
}

bool MetricUnits(const InstanceRecord* rec) { return rec && (rec->flags & FLAG_METRIC_UNITS); }

double InchesToShown(const InstanceRecord* rec, double inches) {
    return MetricUnits(rec) ? inches * CM_PER_INCH : inches;
}

double ShownToInches(const InstanceRecord* rec, double shown) { return MetricUnits(rec) ? shown * INCH_PER_CM : shown; }

void SetItemInches(HWND dialog, int itemId, double inches) {
    InstanceRecord* rec = DialogRecord(dialog);
    char text[DECIMAL_TEXT_MAX];
    DecimalToStr(rec, InchesToShown(rec, inches), 2, text);
    SetDlgItemTextA(dialog, itemId, text);
}

void ReadItemText(HWND dialog, int itemId, char* text, int capacity) {
    text[0] = '\0';
    if (capacity <= 0) return;
    GetDlgItemTextA(dialog, itemId, text, capacity);
    text[capacity - 1] = '\0';
    TrimString(text);
}

bool ReadItemDecimal(HWND dialog, int itemId, double* value) {
    char text[DECIMAL_FIELD_MAX + 1];
    ReadItemText(dialog, itemId, text, sizeof text);
    // An empty field leaves the caller's value untouched, unlike a typed 0, which is stored and
    // returns true.
    if (!text[0]) return false;
    *value = StrToDecimal(DialogRecord(dialog), text);
    return true;
}
