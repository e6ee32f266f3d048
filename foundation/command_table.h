#pragma once

// The command table: every command identifier 600-761 with its gates and
// its handler, in rows grouped by area.  WM_COMMAND, the accelerator keys,
// the menu and VyrCommand all reach the handlers through it.

#include <windows.h>

#include <cstdint>

#include "foundation/commands.h"

struct InstanceRecord;

// What a handler gets of the message in hand.
struct CommandContext {
    InstanceRecord* rec;
    HWND window;
    int id;
    WPARAM wParam;
    LPARAM lParam;
};
using CommandHandler = int (*)(CommandContext& command);

// Gates and the end of a row.
constexpr uint32_t COMMAND_EDITABLE = 0x1;   // refused in a read-only control
constexpr uint32_t COMMAND_TEXT_MODE = 0x2;  // refused in word-wrap mode
constexpr uint32_t COMMAND_RETURNS = 0x4;    // the message returns 0 without the after-message work

struct CommandRow {
    int id;
    const char* name;
    uint32_t gates;
    CommandHandler handler;
};

// The row of an identifier; null for an identifier without a handler.
const CommandRow* FindCommand(int id);
int CommandRowCount();
const CommandRow* CommandRowAt(int index);  // in the order of the areas

// Test seam: puts another handler into an identifier's row and returns the one it replaced.
CommandHandler ReplaceCommandHandler(int id, CommandHandler handler);

// The system help, replaceable by tests.
using WinHelpProc = BOOL(WINAPI*)(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data);
extern WinHelpProc gWinHelp;
