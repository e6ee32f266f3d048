#pragma once

// Small string, number and arithmetic helpers.  Helpers that write a target
// take its capacity in bytes (terminator included), cut what does not fit and
// always terminate.  Data only: no platform header.

#include <cstddef>

struct InstanceRecord;

int StrLenOrZero(const char* s);
char* LowerCaseString(char* s);  // in place; returns s
char* UpperCaseString(char* s);
void LowerCaseMbcs(char* text, const unsigned char* lead);  // the split form, in place
char* TrimRight(char* s);                                   // blanks are the space character only
char* TrimLeft(char* s);
char* TrimString(char* s);

int CopyChars(char* target, const char* source, int n, int capacity);  // bytes copied
// Copies a text up to its terminator but at most max bytes, always terminated
// (out holds max + 1); a null text copies as "".
void CopyTextBounded(char* out, const char* text, std::size_t max);
char* QuoteString(char* s, int capacity);
// Leaves out every double quote and every backslash that follows a backslash,
// then trims.  Returns the target.
char* UnquotePath(const char* s, char* target, int capacity);
// Each backslash written n times; the bytes written, terminator included.
int RepeatBackslashes(const char* s, char* target, int n, int capacity);

char* FindCharInString(const char* s, int ch);                        // the terminator is never found
int FindCharIndex(const char* bytes, int ch, int n);                  // n when absent
int FindSubString(const char* s, const char* sought);                 // strlen(s) when absent
int FindSubStringBack(const char* bytes, const char* sought, int n);  // n when absent

// Decimal numbers of the dialogs; FLAG_DECIMAL_COMMA swaps point and comma.
constexpr int DECIMAL_FIELD_MAX = 99;  // characters of a dialog field that are read
constexpr int DECIMAL_TEXT_MAX = 40;   // bytes DecimalToStr may write, terminator included
constexpr int DECIMAL_PLACES_MAX = 15;
double StrToDecimal(const InstanceRecord* rec, const char* s);
char* DecimalToStr(const InstanceRecord* rec, double value, int decimals, char* target);

void* OffsetPointer(void* p, int offset);
int GetByteAt(const void* p, int offset);
int RoundToMultiple(int value, int step);
int SwapInts(int& a, int& b);
