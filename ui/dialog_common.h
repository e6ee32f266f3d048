#pragma once

// What the dialog procedures of the control share: the record and the
// creation parameter of a running dialog, the unit shown in measurement
// fields, and small control helpers.  Internal to ui/.

#include <windows.h>

#include <initializer_list>

#include "foundation/dialog_runner.h"
#include "foundation/firewall.h"

struct InstanceRecord;

// Keeps the record in the dialog's user word (the value helpers read it for
// the decimal comma) and the creation parameter beside it; the record.
InstanceRecord* BeginDialog(HWND dialog, LPARAM lParam);
InstanceRecord* DialogRecord(HWND dialog);
DialogInitParam* DialogParam(HWND dialog);
// Forgets the parameter; every procedure calls it on WM_DESTROY.
void EndDialogState(HWND dialog);

void FocusItem(HWND dialog, int itemId);
void EnableItems(HWND dialog, std::initializer_list<int> items, bool enable);
bool Checked(HWND dialog, int itemId);
void Check(HWND dialog, int itemId, bool on = true);
// The first of the buttons that is checked, or 0.
int FirstChecked(HWND dialog, std::initializer_list<int> items);
void SetItemInt(HWND dialog, int itemId, int value);
// A beep through the control (tests count it), or the system's without one.
void DialogBeep(HWND dialog);

// Measurements: inches, or centimetres with FLAG_METRIC_UNITS.
bool MetricUnits(const InstanceRecord* rec);
double InchesToShown(const InstanceRecord* rec, double inches);
double ShownToInches(const InstanceRecord* rec, double shown);
// The value in the shown unit with 2 decimals.
void SetItemInches(HWND dialog, int itemId, double inches);
// The field's trimmed text read as a decimal number; false when empty.
bool ReadItemDecimal(HWND dialog, int itemId, double* value);
// The trimmed text of a field, at most capacity - 1 bytes.
void ReadItemText(HWND dialog, int itemId, char* text, int capacity);

// The procedure's body behind the firewall: FALSE when it throws.
template <class Body>
INT_PTR DialogFirewall(Body&& body) {
    return Firewall<INT_PTR>(FALSE, static_cast<Body&&>(body));
}
