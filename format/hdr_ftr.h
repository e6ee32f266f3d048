#pragma once

// Header and footer blocks of the text.

#include <windows.h>

struct InstanceRecord;

int ToggleHdrFtrView(InstanceRecord* rec);
int ToggleHdrFtrEdit(InstanceRecord* rec);
// Puts the header and footer blocks back at the starts of their sections.
int MoveHdrFtrToSectStart(InstanceRecord* rec, int flag);
extern "C" int WINAPI VyrCreateFirstHdrFtr(HWND window, int header);
extern "C" int WINAPI VyrDeleteFirstHdrFtr(HWND window, int header, int ask);
