#pragma once

#include "foundation/messages.h"

struct InstanceRecord;

constexpr int LAST_MESSAGE_TEXT_MAX = 79;  // characters kept, terminator not counted
constexpr int DEBUG_PRINT_MAX = 300;

// The last message is shared by every control of the process: a host reads it
// on its own thread right after the call that failed.  Its number and text
// are written and copied out under gLastMessageLock, never across the box a
// report may show.
extern int gLastMessageId;
extern char gLastMessageText[LAST_MESSAGE_TEXT_MAX + 1];
// Filled while the module attaches, read-only afterwards.
extern const char* gMessageTable[MESSAGE_TABLE_SLOTS];

// Text of a message number; "" for a slot without text or a number outside the table.
const char* MessageText(int number);

// Reports a failure: recorded as the last message when FLAG_STORE_MESSAGES is
// set (the control's flags, or gDefaultFlags without a control), otherwise
// shown in a box captioned with the routine's name.  Always returns 0.
int ReportError(InstanceRecord* rec, int number, const char* routine);

// A window handle that is no control: the last message becomes 129 without a
// report and the recorded text is left as it was.
void NoteInvalidWindow();

// Exhaustion that leaves the caller no way to go on: shows the text (when not
// empty) in an ownerless "Fatal Error" box.  Returns 0 for the caller to pass on.
int AbortWithMessage(InstanceRecord* rec, const char* text, int code);

// Diagnostic text to a "DBWin" viewer when one exists, else an ownerless box.
int DebugPrint(const char* format, ...);

// Empties the table and the last message, then points slots 0-159 at their texts.
void InitMessageTable();
void ResetLastMessage();
