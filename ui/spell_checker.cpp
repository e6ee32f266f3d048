/*
 * Runs a spelling session for an editor control with a library that is loaded at run time.
 * LoadSpellLibrary finds the library and KeepLibrary puts its entry points into globals, without
 * which CheckSpelling returns at once. CheckSpelling walks the highlighted block, or the whole
 * text, line by line and lets the library cut a copy of the line into words. A word is first
 * tested silently; if it fails, it is highlighted and handed over again for the user's answer,
 * which may replace it in the line. The current word's start column and length travel in the
 * global gCheckWordPos.
 */
#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "edit/edit.h"
#include "foundation/call_log.h"
#include "foundation/char_arrays.h"
#include "foundation/errors.h"
#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/liveness.h"
#include "foundation/mbcs.h"
#include "foundation/memory.h"
#include "ui/ui.h"

namespace {

constexpr char SPELL_LIBRARY[] = "KORB32.DLL";

// The result has no trailing backslash: C:\App\edit.exe gives C:\App. A null module stands for the
// program's own executable. An empty string means that no directory could be found.
std::string DirectoryOf(HMODULE module) {
    char path[MAX_PATH] = {};
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    // A path too long for the buffer is cut off and reported with the full buffer size, so n >=
    // sizeof path means a truncated name.
    if (n == 0 || n >= sizeof path) return std::string();
    char* slash = strrchr(path, '\\');
    if (!slash) return std::string();
    return std::string(path, slash);
}

// Keeps the library only with every required entry point.
bool KeepLibrary(HMODULE library) {
    FARPROC parse = GetProcAddress(library, "KbParseLine");
    FARPROC reset = GetProcAddress(library, "KbResetUserDict");
    FARPROC clear = GetProcAddress(library, "KbClearHist");
    FARPROC check = GetProcAddress(library, "KbCheckWord");
    // No global has been written yet, so a refused library leaves no pointers into code that the
    // caller is about to unload.
    if (!parse || !reset || !clear || !check) return false;
    gKbParseLine = reinterpret_cast<KbParseLineProc>(reinterpret_cast<void*>(parse));
    gKbResetUserDict = reinterpret_cast<KbResetUserDictProc>(reinterpret_cast<void*>(reset));
    gKbClearHist = reinterpret_cast<KbClearHistProc>(reinterpret_cast<void*>(clear));
    gKbCheckWord = reinterpret_cast<KbCheckWordProc>(reinterpret_cast<void*>(check));
    // May be null even when the library is kept, so it has to be tested before a call.
    gKbSetDictName = GetProcAddress(library, "KbSetDictName");  // optional
    // Last, and ordered: a control on another thread tests it before it calls.
    std::atomic_thread_fence(std::memory_order_release);
    gSpellLibrary = library;
    return true;
}

}  // namespace

// 1 when loaded.  The library is loaded by full path only: from the current directory any
// file of that name could take its place.
int LoadSpellLibraryFrom(const char* const* directories, int count) {
    // Set before the search and left set when it fails: it records an attempt, not a success.
    gSpellLoadTried = 1;
    // Keeps Windows from raising its own error boxes while directories are probed. The mode
    // belongs to the whole process, so the old one must be put back on the way out.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // Stops at the first library kept. If one is loaded already, the loop does not run and the
    // result is 1.
    for (int i = 0; i < count && !gSpellLibrary; ++i) {
        // DirectoryOf returns an empty string on failure; the step below needs a last character to
        // look at.
        if (!directories[i] || !directories[i][0]) continue;
        std::string path = directories[i];
        if (path.back() != '\\' && path.back() != '/') path += '\\';
        path += SPELL_LIBRARY;
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        // With this flag the library's own dependencies are looked for in its directory instead of
        // the program's. The flag needs a full path.
        HMODULE library = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        // A library that lacks an entry point is released, and since gSpellLibrary is still null
        // the next directory gets its turn.
        if (library && !KeepLibrary(library)) FreeLibrary(library);
    }
    SetErrorMode(oldMode);
    return gSpellLibrary ? 1 : 0;
}

// First the application's directory, then the library's own.
int LoadSpellLibrary() {
    std::string application = DirectoryOf(nullptr);
    std::string own = DirectoryOf(gModuleInstance);
    // The array borrows the buffers of both strings, so they must outlive the search.
    const char* directories[] = {application.c_str(), own.c_str()};
    return LoadSpellLibraryFrom(directories, 2);
}

namespace {

// The wait cursor of a check, put back while the library's dialog runs.
class WaitCursor {
public:
    // Copies what it needs and keeps no pointer to the record, because the destructor also runs on
    // the returns taken after the control has gone.
    explicit WaitCursor(InstanceRecord* rec)
        : wanted_(!(rec->flags & FLAG_NO_WAIT_CURSOR) && rec->hWaitCursor), cursor_(rec->hWaitCursor) {
        show();
    }
    ~WaitCursor() { restore(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Repeated calls are harmless: without the test on shown_, a second call would save the wait
    // cursor itself as previous_ and restore() could never bring the old one back.
    void show() {
        if (wanted_ && !shown_) {
            previous_ = SetCursor(cursor_);
            shown_ = true;
        }
    }
    void restore() {
        if (shown_) SetCursor(previous_);
        shown_ = false;
    }

private:
    bool wanted_;
    HCURSOR cursor_;
    HCURSOR previous_ = nullptr;
    bool shown_ = false;
};

// The line's text and lead bytes as the library reads them: a copy, so that
// the library never reads beyond the line's own bytes.
struct LineCopy {
    std::vector<char> text;
    std::vector<uint8_t> lead;
    int len = 0;
    // One element more than the line has, so the text ends in a NUL and data() is valid for an
    // empty line too. Outside multi-byte mode lead stays all zero. Call it again after each change
    // of the line, or text and len go stale.
    void take(InstanceRecord* rec, int line) {
        len = LineLength(rec, line);
        text.assign(size_t(len) + 1, '\0');
        lead.assign(size_t(len) + 1, 0);
        if (len > 0) GetLineChars(rec, line, 0, len, text.data(), gMbcsMode ? lead.data() : nullptr, nullptr, nullptr);
    }
};

}  // namespace

// Marks the word described by gCheckWordPos on rec->curLine; both must be set beforehand. The end
// column is exclusive: start 5 and length 3 give columns 5 to 8.
int HighlightCheckedWord(InstanceRecord* rec) {
    rec->hilightType = SEL_CHAR_BLOCK;
    rec->stretchHilight = 0;
    rec->hilightBegLine = rec->hilightEndLine = rec->curLine;
    rec->hilightBegCol = gCheckWordPos[0];
    rec->hilightEndCol = gCheckWordPos[0] + gCheckWordPos[1];
    rec->curCol = gCheckWordPos[0];
    if (rec->curLine - rec->beginLine > rec->winHeightRows / 2 || rec->curLine < rec->beginLine)
        rec->beginLine = std::max(0, rec->curLine - rec->winHeightRows / 4);
    rec->curRow = rec->curLine - rec->beginLine;
    rec->rewrapScope = 0;
    PaintWindow(rec);
    return 1;
}

// The replacement is split into characters, so lead bytes stay with their
// characters.
int ReplaceCheckedWord(InstanceRecord* rec, const char* word, int column, int* scanPos, int* scanEnd,
                       const char* replacement) {
    // The split serves for the length r and as proof that the text can be split; the arrays are
    // freed at once.
    char* chars = nullptr;
    uint8_t* lead = nullptr;
    const int r = SplitMbcsAlloc(replacement, &chars, &lead);
    const bool split = chars != nullptr;
    OurFree(chars);
    OurFree(lead);
    if (!split) return 0;
    const int o = int(strnlen(word, SPELL_WORD_ROOM));
    const int line = rec->curLine;
    const int len = LineLength(rec, line);
    // The change in length: "wich" to "which" gives 5 - 4 = 1, so one column is opened at the
    // word's start and five characters are written from there. A shorter text has -d columns
    // deleted first. The caller's scan position and run end move by the same d.
    const int d = r - o;
    if (column < 0 || column + o > len) return 0;
    // The new length may reach maxLineLen - 1 and no more: with a maximum of 100, 99 passes and
    // 100 is refused. Tested before the line is touched.
    if (d != 0 && len + d > rec->maxLineLen - 1) return 0;
    *scanPos += d;
    *scanEnd += d;
    if (d < 0 && !InsertDeleteChars(rec, line, column, -d, INSDEL_DELETE)) return 0;
    if (d > 0 && !InsertDeleteChars(rec, line, column, d, INSDEL_BEFORE)) return 0;
    if (r > 0) WriteLineText(rec, replacement, line, column);
    ++rec->modifyCount;
    return 1;
}

// Returns 1 when the session ran to its closing message and the control still exists, also when
// the user stopped it early; 0 without the library or once the control is gone.
int CheckSpelling(InstanceRecord* rec) {
    NoteCall(__func__);
    if (!gSpellLibrary || !gKbParseLine || !gKbCheckWord || !gKbClearHist || !gKbResetUserDict) return 0;
    const int lastLine = std::max(rec->totalLines - 1, 0);
    int firstLine = 0, firstCol = 0, endLine = lastLine, endCol = LineLength(rec, lastLine);
    // The type is tested again after NormalizeBlock, so the bounds are read only from a block that
    // is still of this kind. If neither branch applies, the whole text is checked.
    if (rec->hilightType == SEL_LINE_BLOCK && NormalizeBlock(rec) && rec->hilightType == SEL_LINE_BLOCK) {
        firstLine = rec->hilightBegLine;
        endLine = rec->hilightEndLine;
        endCol = LineLength(rec, endLine);
    } else if (rec->hilightType == SEL_CHAR_BLOCK && NormalizeBlock(rec) && rec->hilightType == SEL_CHAR_BLOCK) {
        firstLine = rec->hilightBegLine;
        endLine = rec->hilightEndLine;
        firstCol = std::clamp(rec->hilightBegCol, 0, std::max(LineLength(rec, firstLine) - 1, 0));
        // The highlight's end is exclusive, endCol inclusive: an end of 8 becomes 7.
        endCol = std::clamp(rec->hilightEndCol - 1, 0, std::max(LineLength(rec, endLine) - 1, 0));
        if (firstLine == endLine) firstCol = std::min(firstCol, endCol);
    }
    // The bounds are copied by now, and HighlightCheckedWord needs these fields to mark single
    // words.
    rec->hilightType = SEL_NONE;
    rec->stretchHilight = 0;

    // The library's dialog can let the control be destroyed, so the guard is asked after every
    // call that may show one.
    RecordGuard guard(rec);
    HWND window = rec->hWnd;
    long checked = 0, incorrect = 0;
    bool changed = false, stopped = false;
    int stopLine = endLine;
    {
        WaitCursor wait(rec);
        gKbClearHist();
        LineCopy copy;
        for (int line = firstLine; line <= endLine && !stopped; ++line) {
            rec->curLine = line;
            copy.take(rec, line);
            if (copy.len == 0) continue;
            for (int runStart = 0; runStart < copy.len && !stopped;) {
                // Lead-byte characters are passed; a run is a stretch without them.
                while (gMbcsMode && runStart < copy.len && copy.lead[size_t(runStart)]) ++runStart;
                // The end is exclusive. Lead flags 0 0 1 1 0 give the runs 0 to 2 and 4 to 5;
                // outside multi-byte mode the whole line is one run.
                int runEnd = runStart;
                while (runEnd < copy.len && !(gMbcsMode && copy.lead[size_t(runEnd)])) ++runEnd;
                if (runStart >= runEnd) break;
                int scan = runStart;
                for (;;) {
                    char word[SPELL_WORD_ROOM] = {};
                    // Kept to prove that the library moved forward; a scan position that stood
                    // still would repeat the same word forever.
                    const int before = scan;
                    int length = gKbParseLine(copy.text.data(), word, &gCheckWordPos[0], &scan, runEnd);
                    word[SPELL_WORD_ROOM - 1] = '\0';
                    if (length <= 0) break;
                    // The library's answers are checked like any outside data.
                    if (scan <= before || scan > runEnd || gCheckWordPos[0] < runStart ||
                        gCheckWordPos[0] + length > runEnd)
                        break;
                    gCheckWordPos[1] = length;
                    // A word belongs to the range by its first column, so one that begins inside
                    // the block is checked even if it runs past the end.
                    if ((line == firstLine && gCheckWordPos[0] < firstCol) ||
                        (line == endLine && gCheckWordPos[0] > endCol))
                        continue;
                    SpellResult result = {};
                    const int correct = gKbCheckWord(word, 0, window, &result);
                    // From here on rec must not be touched, so the counts are dropped and no
                    // closing message appears.
                    if (!guard.alive()) {
                        gKbResetUserDict(0, 0);  // the session ends with the control
                        return 0;
                    }
                    if (!correct) {
                        if ((result.flags & 0xFF) & SPELL_STOP) {
                            stopped = true;
                            stopLine = line;
                            break;
                        }
                        wait.restore();
                        HighlightCheckedWord(rec);
                        // Cleared so that nothing from the silent test can pass for the user's
                        // answer.
                        result = {};
                        gKbCheckWord(word, 1, window, &result);
                        if (!guard.alive()) {
                            gKbResetUserDict(0, 0);
                            return 0;
                        }
                        const uint32_t answer = result.flags & 0xFF;
                        // Any one bit is enough, and the two masks share none. 0x01 counts the
                        // word, 0x10 or 0x20 ends the session, 0x11 counts and goes on, and 0 goes
                        // on without counting.
                        if (answer & SPELL_COUNTED) {
                            ++incorrect;
                        } else if (answer & SPELL_CANCEL) {
                            stopped = true;
                            stopLine = line;
                            break;
                        }
                        result.word[SPELL_RESULT_WORD_LEN - 1] = '\0';
                        if (strnlen(result.word, SPELL_RESULT_WORD_LEN) > 0 &&
                            ReplaceCheckedWord(rec, word, gCheckWordPos[0], &scan, &runEnd, result.word)) {
                            changed = true;
                            if (!gMbcsMode) runEnd = LineLength(rec, line);
                            // scan and runEnd now refer to the changed line, so the library must
                            // read the new text.
                            copy.take(rec, line);
                        }
                        wait.show();
                    }
                    // Includes the incorrect words, but not the one at which the session was
                    // stopped.
                    ++checked;
                }
                runStart = runEnd;
            }
        }
        gKbResetUserDict(0, 0);
    }
    if (changed) FlushUndo(rec);  // the corrections are no undo steps of their own
    rec->hilightType = SEL_NONE;
    rec->curLine = std::clamp(stopped ? stopLine : endLine, 0, lastLine);
    if (rec->curLine - rec->beginLine >= rec->winHeightRows - 1 || rec->curLine - rec->beginLine < 0)
        rec->beginLine = std::max(0, rec->curLine - rec->winHeightRows / 2);
    rec->curRow = rec->curLine - rec->beginLine;
    rec->curCol = 0;
    rec->paintFlag = PAINT_ALL;
    PaintWindow(rec);

    char text[96];
    snprintf(text, sizeof text, "Words Checked: %ld,  Incorrect Words: %ld", checked, incorrect);
    MessageBoxA(window, text, MessageText(MSG_SPELL_SESSION_OVER), MB_OK);
    // The message box also processes messages, so the control may have gone in the meantime.
    return guard.alive() ? 1 : 0;
}
