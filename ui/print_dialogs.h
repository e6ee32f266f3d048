#pragma once

// The dialogs of section and page layout and of printing.

#include <windows.h>

// "SectionParam": edits the cursor's section; 1 changed, 0 cancel.
extern "C" INT_PTR CALLBACK SectionParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "PageParam": margins and header/footer distances; 1 changed, 0 cancel.
extern "C" INT_PTR CALLBACK PageParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// "RangeParam": 773 all, 774 block, 959 current page, 955 pages (dlgValue1..2);
// dlgValue3 copies, dlgValue4 collate; 0 cancel.
extern "C" INT_PTR CALLBACK RangeParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Modeless "PrintAbortParam": the instance as creation parameter or in the user word.
extern "C" INT_PTR CALLBACK PrintAbortParam(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Modeless "PrintPreview" bar: the instance as creation parameter.
extern "C" INT_PTR CALLBACK PrintPreviewProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

