#pragma once

// The per-character arrays of a line: format ids (an array or the packed
// form), tag ids and DBCS lead bytes.  Code outside the line store reaches
// them only between a lock and its unlock; the unlock puts the line back into
// its compact form.  Data only: no platform header.

#include <cstdint>

struct InstanceRecord;

// Allocation: each keeps the line consistent on failure (108 with its name,
// result 0) and raises modifyCount by one.
int LineAlloc(InstanceRecord* rec, int line, int oldLen, int newLen);
int FmtAlloc(InstanceRecord* rec, int line, int oldCount, int newCount);
int CtidAlloc(InstanceRecord* rec, int line, int oldCount, int newCount);
int LeadAlloc(InstanceRecord* rec, int line, int oldCount, int newCount);

// Characters: a character is its text byte, lead byte, format id and tag id,
// and every routine moves all of them together.  1, or 0 with the line unchanged.
int InsertDeleteChars(InstanceRecord* rec, int line, int column, int count, int code);
int MoveLineChars(InstanceRecord* rec, int sourceLine, int sourceCol, int targetLine, int targetCol, int count);
int GetLineChars(InstanceRecord* rec, int line, int column, int count, char* textOut, uint8_t* leadOut,
                 uint16_t* formatIdsOut, uint16_t* tagIdsOut);
int PutLineChars(InstanceRecord* rec, int line, int column, int count, const char* text, const uint8_t* lead,
                 const uint16_t* formatIds, const uint16_t* tagIds);
int WriteLineText(InstanceRecord* rec, const char* mbcs, int line, int column);

// Lock and unlock pairs; none counts as a modification.
uint16_t* LockLineFormatIds(InstanceRecord* rec, int line);  // null for an empty line
void UnlockLineFormatIds(InstanceRecord* rec, int line);
uint16_t* LockLineTagIds(InstanceRecord* rec, int line);  // null for an empty line
void UnlockLineTagIds(InstanceRecord* rec, int line);
uint8_t* LockLeadBytes(InstanceRecord* rec, int line);  // null without gMbcsMode or for an empty line
void UnlockLeadBytes(InstanceRecord* rec, int line);
// Either output may be null; 0 when an array that was asked for could not be made.
int LockLineArrays(InstanceRecord* rec, int line, uint16_t** formatIds, uint16_t** tagIds);
void UnlockLineArrays(InstanceRecord* rec, int line);
int LockLineText(InstanceRecord* rec, int line, char** text, uint8_t** leadBytes);
void UnlockLineText(InstanceRecord* rec, int line);

int PackLineFormatIds(InstanceRecord* rec, int line);    // 1 when the line is packed afterwards
int UnpackLineFormatIds(InstanceRecord* rec, int line);  // 0 when the array could not be made
int AllocLineTagIds(InstanceRecord* rec, int line);
void FreeEmptyTagIds(InstanceRecord* rec, int line);

// Lookups: 0 outside the text.
int GetCharFormatId(const InstanceRecord* rec, int line, int column);
int GetPrevCharFormatId(const InstanceRecord* rec, int line, int column);
int GetNextCharFormatId(const InstanceRecord* rec, int line, int column);
int GetLeadByteAt(const InstanceRecord* rec, int line, int column);

// The format that text typed at the cursor takes.
int GetEffectiveFormatId(InstanceRecord* rec);
// 1 when *id (perhaps replaced by the neighbour) may take typed text, with the
// chosen id stored; 0 when it may not.
int PickInputFormatId(const InstanceRecord* rec, int* id, int neighbour);
