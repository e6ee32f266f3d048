/*
 * Holds the message texts and the last message, and decides whether a report is stored or shown.
 * ReportError follows the record's flags, or the process defaults without a record; a stored
 * report is fetched with VyrGetLastMessage. The stored number and text are shared by all controls,
 * so both are accessed under gLastMessageLock. InitMessageTable has to run first, as every text is
 * empty until then.
 */
#include "foundation/errors.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/flags.h"
#include "foundation/globals.h"
#include "foundation/instance.h"
#include "foundation/message_table.h"
#include "foundation/process_lock.h"
#include "foundation/string_utils.h"
#include "foundation/vyr.h"

int gLastMessageId = 0;
char gLastMessageText[LAST_MESSAGE_TEXT_MAX + 1] = {};
ProcessLock gLastMessageLock;
const char* gMessageTable[MESSAGE_TABLE_SLOTS] = {};

namespace {

// Routine names can come from hosts or documents (file names) and have no bound.
void CopyBounded(char* out, const char* text) { CopyTextBounded(out, text, LAST_MESSAGE_TEXT_MAX); }

}  // namespace

void InitMessageTable() {
    // Slots beyond the known texts stay null, which MessageText turns into an empty string.
    for (auto& slot : gMessageTable) slot = nullptr;
    ResetLastMessage();
    for (int i = 0; i < MESSAGE_TEXT_COUNT; ++i) gMessageTable[i] = kMessageTexts[i];
}

void ResetLastMessage() {
    ProcessLockScope lock(gLastMessageLock);
    gLastMessageId = MSG_NONE;
    gLastMessageText[0] = '\0';
}

const char* MessageText(int number) {
    if (number < 0 || number >= MESSAGE_TABLE_SLOTS) return "";
    const char* text = gMessageTable[number];
    return text ? text : "";
}

int ReportError(InstanceRecord* rec, int number, const char* routine) {
    HWND owner = nullptr;
    // A hidden or missing window is not used as owner; the box then stands alone.
    if (rec && rec->hWnd && IsWindowVisible(rec->hWnd)) owner = rec->hWnd;
    uint32_t flags = rec ? rec->flags : gDefaultFlags.load();
    if (flags & FLAG_STORE_MESSAGES) {
        // Held only for storing: a message box shown under this lock would block reports on other
        // threads until the user closed it.
        ProcessLockScope lock(gLastMessageLock);
        gLastMessageId = number;
        CopyBounded(gLastMessageText, routine);
        return 0;
    }
    // The caption is not bounded: only the recorded copy has a fixed size.
    MessageBoxA(owner, MessageText(number), routine ? routine : "Error", MB_OK);
    return 0;
}

// Stores only the number, whatever the flags say, and shows no box.
void NoteInvalidWindow() {
    ProcessLockScope lock(gLastMessageLock);
    gLastMessageId = MSG_INVALID_WINDOW;
}

// Ends nothing: it shows the text, if there is one, and returns 0 to the caller. The record and
// the last argument are ignored.
int AbortWithMessage(InstanceRecord*, const char* text, int) {
    if (text && *text) MessageBoxA(nullptr, text, "Fatal Error", MB_OK);
    return 0;
}

int DebugPrint(const char* format, ...) {
    char buffer[DEBUG_PRINT_MAX + 1];
    va_list args;
    va_start(args, format);
    // Output beyond DEBUG_PRINT_MAX characters is cut off, and a null format prints an empty line.
    int n = vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    va_end(args);
    if (n < 0) buffer[0] = '\0';

    HWND viewer = FindWindowA("DBWin", nullptr);
    HWND edit = viewer ? GetWindow(viewer, GW_CHILD) : nullptr;
    if (edit) {
        std::string line = std::string(buffer) + "\r\n";
        int end = GetWindowTextLengthA(edit);
        // An empty selection at the end makes the replacement below append, so earlier output
        // stays.
        SendMessageA(edit, EM_SETSEL, end, end);
        SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
        SendMessageA(edit, EM_SCROLLCARET, 0, 0);
    } else {
        MessageBoxA(nullptr, buffer, nullptr, MB_OK);
    }
    return 1;
}

extern "C" int WINAPI VyrGetLastMessage(LPSTR textOut, LPSTR extraOut) {
    // Copied into the host's buffers under the lock, each bounded, so that a
    // report on another thread cannot tear the pair.
    ProcessLockScope lock(gLastMessageLock);
    // Each buffer needs room for LAST_MESSAGE_TEXT_MAX characters and a terminator; a null one is
    // skipped.
    if (textOut) CopyBounded(textOut, MessageText(gLastMessageId));
    if (extraOut) CopyBounded(extraOut, gLastMessageText);
    // Reading does not clear the message: it stays until the next report or a reset.
    return gLastMessageId;
}

extern "C" int WINAPI VyrResetLastMessage(void) {
    ResetLastMessage();
    return 1;
}
