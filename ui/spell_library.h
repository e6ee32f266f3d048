#pragma once

// The calls of the optional spell-checker library, as this control makes
// them: stdcall, undecorated names.

#include <windows.h>

#include <cstdint>

// Low byte of SpellResult::flags.
constexpr uint32_t SPELL_STOP = 0x10;
constexpr uint32_t SPELL_CANCEL = 0x30;
constexpr uint32_t SPELL_COUNTED = 0xC3;

constexpr int SPELL_RESULT_WORD_LEN = 540;
struct SpellResult {
    uint32_t flags;
    char word[SPELL_RESULT_WORD_LEN];  // the user's replacement, NUL-terminated; empty for none
};
static_assert(sizeof(SpellResult) == 544, "the library fills 544 bytes");

// The library writes at most 43 characters and a terminator; the control
// hands it more room than that.
constexpr int SPELL_WORD_BUF_LEN = 44;
constexpr int SPELL_WORD_ROOM = 301;

// The next word at or after *scanPos and before scanEnd: written to word, its
// column to *wordPos, *scanPos moved past it; its length, or <= 0 at the end.
typedef int(WINAPI* KbParseLineProc)(const char* line, char* word, int* wordPos, int* scanPos, int scanEnd);
// Non-zero: correct.  interactive 1 lets the user decide and fills the result.
typedef int(WINAPI* KbCheckWordProc)(const char* word, int interactive, HWND owner, SpellResult* result);
typedef void(WINAPI* KbClearHistProc)(void);
typedef void(WINAPI* KbResetUserDictProc)(int, int);
