#pragma once

#include <windows.h>

#include <string>

// Stand-in for a debug viewer: a top-level "DBWin" window whose first child is
// a multi-line edit control.
class DbWinViewer {
public:
    DbWinViewer();
    ~DbWinViewer();
    DbWinViewer(const DbWinViewer&) = delete;
    DbWinViewer& operator=(const DbWinViewer&) = delete;

    std::string text() const;
    HWND window() const { return frame_; }

private:
    HWND frame_ = nullptr;
    HWND edit_ = nullptr;
};
