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
    // Steps taken one per activation, before onDialog and the default answer:
    // each fills the window and answers it.  A dialog that a refusal box
    // re-activates takes the next step (a dialog activated again without a
    // box in between still counts once).
    // A step whose answer the dialog only refuses with a beep (staysOpen)
    // leaves no box to re-activate it: the next step is taken on the same
    // dialog from a thread timer, which the modal loop dispatches.
    struct Step {
        std::function<void(HWND dialog)> fill;
        int answer = IDOK;
        bool staysOpen = false;
    };
    void queue(std::vector<Step> steps) {
        for (auto& s : steps) steps_.push_back(std::move(s));
    }
    size_t stepsLeft() const { return steps_.size(); }

private:
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
    void record(HWND dialog);
    // Fills the dialog from the next step and posts its answer.
    void takeStep(HWND dialog);

    HHOOK hook_ = nullptr;
    int answer_;
    std::function<void(HWND)> fill_;
    std::vector<RecordedBox> boxes_;
    std::vector<Step> steps_;
    HWND lastDialog_ = nullptr;
    HWND refusing_ = nullptr;  // the dialog the timer serves next
    UINT_PTR timer_ = 0;
    std::vector<HWND> answered_;  // a box activated again (focus moving between processes) counts once
    BoxRecorder* previous_ = nullptr;
};
