#pragma once

// The input-method calls of inline composition, behind a table so that tests
// can script compositions (the system cannot inject them).

#include <windows.h>

#include <imm.h>  // after windows.h, which it needs

struct ImmSeam {
    BOOL(WINAPI* isUIMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HIMC(WINAPI* getContext)(HWND window);
    LONG(WINAPI* getCompositionString)(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
    BOOL(WINAPI* notifyIme)(HIMC context, DWORD action, DWORD index, DWORD value);
    BOOL(WINAPI* releaseContext)(HWND window, HIMC context);
};
// Null binds the system's calls again; returns the table bound before.
const ImmSeam* SetImmSeam(const ImmSeam* seam);

struct InstanceRecord;
// Ends a composition: its text becomes one step and loses the composition mark.
int FinishImeComposition(InstanceRecord* rec, int repaint);
