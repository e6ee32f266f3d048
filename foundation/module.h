#pragma once

#include <windows.h>

// Process attach and detach, callable with any module instance so that a test
// program can run them with its own.
int ModuleAttach(HINSTANCE instance);
int ModuleDetach();
