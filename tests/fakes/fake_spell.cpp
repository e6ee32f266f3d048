// A stand-in for the spell-checker library, with all of its entry points or
// (SPELL_PARTIAL) without KbClearHist.  Words are runs of ASCII letters; the
// word list is fixed, plus the lines of the file named by VYR_SPELL_WORDS.
// The user's answers come from VYR_SPELL_SCRIPT, read again at every
// KbClearHist: ';'-separated entries "C" (counted), "R:text" (counted, with
// that replacement), "X" (cancel), "I" (ignore) and "S" (the next
// non-interactive check of a misspelled word asks to stop).  A used-up script
// answers "C".  KbTestLog gives the calls so far, a letter each.

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "ui/spell_library.h"

namespace {

std::string gLog;
std::string gScript;
size_t gScriptPos = 0;
std::set<std::string> gWords;

std::string Lower(std::string s) {
    for (char& c : s) c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Env(const char* name) {
    char value[4096] = {};
    DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n && n < sizeof value ? std::string(value) : std::string();
}

void LoadWords() {
    gWords.clear();
    for (const char* w : {"a", "and", "brown", "dog", "fox", "jumps", "lazy", "over", "quick", "the", "words"})
        gWords.insert(w);
    std::string file = Env("VYR_SPELL_WORDS");
    if (file.empty()) return;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) gWords.insert(Lower(line));
    }
}

// The next script entry, or "" when used up.
std::string NextEntry() {
    if (gScriptPos >= gScript.size()) return "";
    size_t end = gScript.find(';', gScriptPos);
    if (end == std::string::npos) end = gScript.size();
    std::string entry = gScript.substr(gScriptPos, end - gScriptPos);
    gScriptPos = end + 1;
    return entry;
}

std::string PeekEntry() {
    size_t saved = gScriptPos;
    std::string entry = NextEntry();
    gScriptPos = saved;
    return entry;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

extern "C" {

int WINAPI KbParseLine(const char* line, char* word, int* wordPos, int* scanPos, int scanEnd) {
    gLog += 'P';
    if (!line || !word || !wordPos || !scanPos) return 0;
    int k = *scanPos;
    while (k < scanEnd && line[k] && !IsLetter(line[k])) ++k;
    if (k >= scanEnd || !line[k]) {
        *scanPos = k;
        return 0;
    }
    int start = k, n = 0;
    while (k < scanEnd && IsLetter(line[k])) {
        if (n < SPELL_WORD_BUF_LEN - 1) word[n++] = line[k];
        ++k;
    }
    word[n] = '\0';
    *wordPos = start;
    *scanPos = k;
    return k - start;
}

int WINAPI KbCheckWord(const char* word, int interactive, HWND owner, SpellResult* result) {
    gLog += interactive ? 'i' : 'c';
    if (!word || !result) return 1;
    if (gWords.empty()) LoadWords();
    if (!interactive) {
        if (gWords.count(Lower(word))) return 1;
        result->flags = 0;
        if (PeekEntry() == "S") {
            NextEntry();
            result->flags = SPELL_STOP;
        }
        return 0;
    }
    std::string entry = NextEntry();
    result->word[0] = '\0';
    if (entry.empty() || entry == "C") {
        result->flags = SPELL_COUNTED;
    } else if (entry.rfind("R:", 0) == 0) {
        result->flags = SPELL_COUNTED;
        snprintf(result->word, sizeof result->word, "%s", entry.c_str() + 2);
    } else if (entry == "X") {
        result->flags = SPELL_CANCEL;
    } else if (entry == "D") {
        // The host closes the control while the user decides.
        if (owner) DestroyWindow(owner);
        result->flags = SPELL_COUNTED;
    } else {
        result->flags = 0;
    }
    return 0;
}

#ifndef SPELL_PARTIAL
void WINAPI KbClearHist(void) {
    gLog += 'H';
    gScript = Env("VYR_SPELL_SCRIPT");
    gScriptPos = 0;
    LoadWords();
}
#endif

void WINAPI KbResetUserDict(int a, int b) { gLog += a == 0 && b == 0 ? 'U' : 'u'; }

int WINAPI KbSetDictName(const char*) { return 1; }

// Test-only: the calls so far, and the log emptied.
int WINAPI KbTestLog(char* out, int size) {
    if (!out || size <= 0) return 0;
    snprintf(out, size_t(size), "%s", gLog.c_str());
    int n = int(gLog.size());
    gLog.clear();
    return n;
}
}
