#pragma once

// Multi-byte strings of the system code page.  A byte starts a double-byte
// character when the code page calls it a lead byte, it is 32 or more and it
// is not the last byte; every other byte is a character by itself.  The split
// form keeps one entry per character in two parallel arrays: the text (the
// second byte, or the single byte) and the lead bytes (or 0), both
// 0-terminated.  Data only: the platform is reached through the functions
// marked below, which live with the exports.

#include <cstdint>

extern int gMbcsMode;  // the system code page has lead bytes (process globals)

// Test seam: the lead-byte test of the code page.  Null restores the platform's.
using LeadBytePredicate = bool (*)(unsigned char byte);
LeadBytePredicate SetLeadBytePredicate(LeadBytePredicate predicate);

bool IsLeadByte(unsigned char byte);
// Bytes of the character at s: 2 for a lead byte under gMbcsMode, 1 for any
// other byte, 0 at the terminator.
int MbcsCharBytes(const char* s);

// The platform's share, defined with the exports.
bool PlatformIsLeadByte(unsigned char byte);
void PlatformLowerCase(char* text, int length);
void PlatformUpperCase(char* text, int length);

// The exports' work; null strings are the callers' to refuse.
int MbcsLength(const char* s);
int MbcsCharAt(const char* s, int index);  // character code, 0 when there is none
int SplitMbcs(const char* source, char* text, char* lead);
int MakeMbcs(char* target, const char* text, const char* lead, int count);
char* MbcsExtension(const char* name, char* out);
char* MbcsDirectory(const char* name, char* out);

// Splits into two new OurAlloc arrays of the byte length + 1 (lead bytes only
// under gMbcsMode, else null); the caller frees both with OurFree.  Returns
// the character count; null arrays after a failed allocation.
int SplitMbcsAlloc(const char* s, char** text, uint8_t** lead);
int MbcsStrLen(const char* s);  // characters under gMbcsMode, else bytes
