/*
 * Declares nine Win32 dialog callbacks that share the DLGPROC signature, so any of them can be
 * handed to a dialog-creating call; eight have C linkage and so carry no C++ name mangling, while
 * TableParam has C++ linkage, and each definition must keep the linkage given here.
 */
#pragma once

// The dialog procedures of the table commands.

#include <windows.h>

INT_PTR CALLBACK TableParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK DeleteCellsParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CellBorderParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CellShadingParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CellVertAlignParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CellColorParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK CellWidthFlagParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK RowHeightParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern "C" INT_PTR CALLBACK RowPositionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
