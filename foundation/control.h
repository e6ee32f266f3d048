#pragma once

// Creation and teardown of controls: the routines behind WM_CREATE and
// CloseVyr, the window binding and the window resources.

#include <windows.h>

struct InstanceRecord;
struct CreateParams;

constexpr int FOREIGN_WINDOW_SLOTS = 200;
constexpr int DEFAULT_POINT_SIZE = 12;
constexpr int MAX_PAGES_AT_START = 5;
constexpr int WRAP_BUF_FALLBACK = 20000;
constexpr DWORD VYR_ALT_DEFAULT_STYLE = 0x0879;

// Binds a control to a host window of another class.
struct WindowSlot {
    int inUse;
    HWND hWnd;
    InstanceRecord* instance;
};
extern WindowSlot gForeignWindows[FOREIGN_WINDOW_SLOTS];

// The record of a control window, or null (last message 129).
InstanceRecord* GetInstanceRecord(HWND window);
// The same lookup without touching the last message, for the message entry.
InstanceRecord* FindInstanceRecord(HWND window);

// Creation, run by WM_CREATE and VbxProcessMessage: 1 created, 0 failed with
// everything acquired released again.
int InitVyr(HWND window, const CREATESTRUCTA* createStruct);
void ParamsFromCreateStruct(CreateParams* params, const CREATESTRUCTA* createStruct);
void ApplyDefaultStyle(InstanceRecord* rec);
void SetDefaultTypeface(InstanceRecord* rec);
int InitDefaults(InstanceRecord* rec);
int AllocArrayMem(InstanceRecord* rec);
// Entry 0 of every table and the counts of a new document.
int InitDocumentTables(InstanceRecord* rec);
int AllocWrapBuf(InstanceRecord* rec);

// Printer settings and window resources at creation.
int InitPrinterSetup(InstanceRecord* rec);
int InitPrinter(InstanceRecord* rec);
int InitWinProp(InstanceRecord* rec);
int SaveWindowBackground(InstanceRecord* rec);

// The release steps of a close, on a record made in full or in part.  With
// closeWindow the window is destroyed as well (unless WM_DESTROY started the close).
void ReleaseInstance(InstanceRecord* rec, bool closeWindow);
// Frees the lines, the tables and the record's own blocks.
void FreeArrayMem(InstanceRecord* rec);
void FreeWrapBuf(InstanceRecord* rec);
void FreeMbcsWidthCaches(InstanceRecord* rec);

// The window and page background colours (low 24 bits); the window is
// repainted with erasing.
int ApplyBkColor(InstanceRecord* rec, COLORREF color);
