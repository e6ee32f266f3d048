#pragma once

#include <windows.h>

#include <string>

// Copies the window as it stands on the screen (frame included) into a PNG.
bool SaveWindowPng(HWND window, const std::string& path);
