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

// The animation record of a picture: 52 bytes, stored whole in native files.
struct AnimInfo {
    int headPict;     // 0 in the head; in every further frame the head's id
    int nextPict;     // id of the next frame; 0 = last frame
    int loopsLeft;
    int loops;
    int delay;        // hundredths of a second
    int shownPict;
    int pendingPict;
    int timerId;
    int reserved[5];
};
static_assert(sizeof(AnimInfo) == 52, "AnimInfo is stored raw");

// Picture entries.
// Sets a picture's height, ascent and widths (1..255) from a size in pixels.
int SetPictCharMetrics(InstanceRecord* rec, int id, int heightPix, int widthPix, int anchor);
// Releases the OLE object of an object entry; the entry's other fields are the caller's.
int DeleteOleObject(InstanceRecord* rec, int id);
// Frees the animation record of an entry (nothing without one).
int FreeAnimInfo(InstanceRecord* rec, int id);
// 1 when the entry is a picture in use heading an animation chain.
int IsAnimHead(InstanceRecord* rec, int id);

// Starts OLE for the control's thread (nothing under FLAG_NO_OLE); 0 fails creation.
int InitOle(InstanceRecord* rec);
// Gives back what InitOle took.
int ExitOle(InstanceRecord* rec);
