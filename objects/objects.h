#pragma once

// What other subsystems may call of pictures and embedded objects, and the
// block of the instance record that they own.

#include <windows.h>
#include <shellapi.h>

#include "objects/decoders/jpg_tables.h"

struct InstanceRecord;

constexpr int OLE_THREAD_SLOTS = 50;
constexpr UINT CF_ENHMETAFILE_STANDARD = 14;

struct OleState {
    UINT cfRtf;
    UINT cfNative;
    UINT cfOwnerLink;
    UINT cfObjectLink;
    UINT cfEnhMetafile;
    void* rootStorage;  // the thread's root storage while OLE is started
    int oleStarted;  // this control holds a use of its thread's OLE entry
};

// Starts OLE for the control's thread (nothing under FLAG_NO_OLE); 0 fails creation.
int InitOle(InstanceRecord* rec);
// Gives back what InitOle took.
int ExitOle(InstanceRecord* rec);

// An empty hook, run for WM_CTL_WAKEUP.
int OleIdleHook(InstanceRecord* rec);
// WM_DROPFILES: inserts the first dropped file.
int VyrInsertDragObject(InstanceRecord* rec, HDROP drop);
int RunPasteSpecialDialog(InstanceRecord* rec);
// A null name asks for the file; embed 0 links it.  The id of the new picture entry.
extern "C" int WINAPI VyrInsertPictureFile(HWND window, LPCSTR fileName, int embed, int align, int insert);
int InsertOleObjectByIndex(InstanceRecord* rec, int index);  // -1: dialog "InsertObjectParam"
int ActivateOleObject(InstanceRecord* rec, int flag);
int RunEditPictureDialog(InstanceRecord* rec);
