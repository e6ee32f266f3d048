#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Answers every dialog box that appears on this thread (message boxes included)
// and records it, so that no test can hang on a modal window.
struct RecordedBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    std::vector<std::string> buttons;
};

class BoxRecorder {
public:
    explicit BoxRecorder(int answer = IDOK);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    const std::vector<RecordedBox>& boxes() const { return boxes_; }
    void clear() { boxes_.clear(); }
    void setAnswer(int answer) { answer_ = answer; }
    // Runs on every dialog before the answer is posted: fills its controls.
    void onDialog(std::function<void(HWND dialog)> fill) { fill_ = std::move(fill); }

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void record(HWND dialog);

    HHOOK hook_ = nullptr;
    int answer_;
    std::function<void(HWND)> fill_;
    std::vector<RecordedBox> boxes_;
    std::vector<HWND> answered_;  // a box activated again (focus moving between processes) counts once
    BoxRecorder* previous_ = nullptr;
};
