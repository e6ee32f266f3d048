#pragma once

// Inside the undo ring: the blocks of a slot.  Every block is a movable
// global-memory block made by OurAlloc and kept unlocked between uses, also
// the RTF form, which is copied out of the writer's block.

#include <windows.h>

#include <cstdint>

struct InstanceRecord;

// A new block of bytes, locked at *data; null after message 108 with routine.
HGLOBAL NewUndoBlock(InstanceRecord* rec, int bytes, void** data, const char* routine);
void FreeUndoBlock(HGLOBAL block);
void FreeUndoSlot(InstanceRecord* rec, int slot);
// Text without format ids: the RTF form of a deletion.
bool IsRtfSlot(const InstanceRecord* rec, int slot);
// 2 in text mode (the implicit CR LF of every line), 0 with word wrap.
int LineEndLength(const InstanceRecord* rec);
// Writes CR LF at pos of a saved run; returns pos + 2.
int AppendCrLf(InstanceRecord* rec, int pos, char* text, uint16_t* formatIds, uint8_t* leadBytes);
