#pragma once

// What other subsystems may call of pictures and embedded objects, and the
// block of the instance record that they own.

#include <windows.h>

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
