#pragma once

// The control's side of its host: the router of notifications, the before-
// and after-event notices around a message, and the after-message work.

#include <windows.h>

struct InstanceRecord;

// Sends a notification to the message callback, else the VBX callback, else
// (unless the control lives in a host window of another class) to the
// parent.  With disable the control window is disabled during the call,
// unless the document holds embedded control windows.  The record may be gone
// when it returns.
LRESULT SendParentMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam, int disable);
// NOTIFY_BEFORE_EVENT for the 14 events; nonzero when the host vetoed the
// event or closed the control meanwhile.
int NotifyBeforeMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);
// NOTIFY_AFTER_EVENT for commands, scrolls and characters.
int NotifyAfterMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);
// The caret, the first-modification notice, the ruler, the tool bar and stale
// pagination after a handled message.  0 when the control was closed meanwhile.
int AfterMessage(InstanceRecord* rec, UINT message, WPARAM wParam, LPARAM lParam);

// A document holds an embedded control window: a picture entry in use of that kind.
bool HasEmbeddedControl(const InstanceRecord* rec);

// Work that the after-message work repeats runs its rounds again from the
// start at most this often; the rest is left to the timer or the next message.
constexpr int AFTER_MESSAGE_ROUNDS = 100;

// The layout work the after-message work starts, replaceable by tests.
struct AfterMessageServices {
    int (*repaginate)(InstanceRecord* rec, int background, int local, int lastPage, int final);
    int (*recalcSections)(InstanceRecord* rec);
};
extern AfterMessageServices gAfterMessageServices;
