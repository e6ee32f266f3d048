// Seeded random input against a live control: typed characters, keys with
// Shift and Ctrl, clicks, double clicks, drags (in and out of the text
// area), undo and redo, scroll messages and the text, selection and format
// exports with random arguments, in word-wrap mode, in text mode and in print
// view with every bar shown.  Every few hundred steps the document must read
// back whole, the cursor and the selection must lie inside it, and the
// live-block and GDI counts must not have run away; a motion, scroll, click
// or drag before its drop must leave the text as it was.  A failure prints
// the seed and the last actions.
//
// VYR_RANDOM_SEED runs that seed (in every view) instead of the fixed set,
// VYR_RANDOM_STEPS sets the steps of each run, for longer runs by hand.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "edit/edit.h"
#include "foundation/commands.h"
#include "foundation/instance.h"
#include "foundation/ledger.h"
#include "foundation/line_store.h"
#include "foundation/memory.h"
#include "tests/edit/watchdog.h"
#include "tests/harness/crash_exit.h"
#include "tests/foundation/control_unit.h"

namespace {

constexpr char PARA_MARK = 21;
// The full check reads every line back, so it runs between batches and not after each action. A
// run whose length is no multiple of this ends with a shorter batch: 700 steps are three of 200
// and one of 100.
constexpr int CHECK_EVERY = 200;
constexpr int STEPS_PER_RUN = 2000;
// Fewer than the actions of one batch, so a fault found by Check may have begun before the oldest
// action in the report.
constexpr int RECENT_KEPT = 40;

// The fixed runs, and the seeds that once found a fault, each with the steps
// it needed, the views it runs in and what it found.
enum View { WORD_WRAP = 1, TEXT_MODE = 2, PRINT_VIEW_BARS = 4 };
struct FixedRun {
    uint64_t seed;
    int steps;
    int views;
};
constexpr int EVERY_VIEW = WORD_WRAP | TEXT_MODE | PRINT_VIEW_BARS;
// A seed stands for its actions just as long as every random draw keeps its place. Adding,
// dropping or reordering a draw in OneAction or its helpers changes all that follows, and the
// seeds kept for a particular fault no longer reach it. Runs picks the rows by their view bits.
const FixedRun kFixedRuns[] = {
    {1, STEPS_PER_RUN, EVERY_VIEW},  // print view paints slowly: one general run there
    {2, STEPS_PER_RUN, WORD_WRAP | TEXT_MODE},
    {3, STEPS_PER_RUN, WORD_WRAP | TEXT_MODE},
    {4, STEPS_PER_RUN, WORD_WRAP | TEXT_MODE},
    {18, 700, WORD_WRAP},   // SetVyrCursorPos without repaint put the cursor after the closing mark
    {40, 4700, WORD_WRAP},  // VyrInsertLine before a block left the block on the wrong lines
    {71, 3300, PRINT_VIEW_BARS},   // VyrSetLine shortening the cursor line left the cursor past its end
    {110, 3300, PRINT_VIEW_BARS},  // VyrDeleteBlock without repaint left the block over the deleted text
};

// splitmix64: the same sequence for a seed on every compiler.
struct Rng {
    uint64_t state;
    // Advances the state by a fixed step, mixes a copy of it and returns 32 bits from the middle
    // of the result. Unsigned overflow wraps by definition, which the arithmetic relies on.
    uint32_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 16);
    }
    // Gives 0 to n - 1. An n of zero or less gives 0 without taking a draw, so callers may pass an
    // empty size.
    int Below(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }
    // Both ends are included: Range(1, 6) can give 1 and 6. With high just below low, as for an
    // empty client area, it gives low.
    int Range(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }
};

// What the control is told about the left button. Messages that are merely sent do not change the
// real button, so the tests set this before a press and clear it before a release.
bool gButtonHeld = false;

// What a crash prints: the run that was going on.
std::string (*gCrashReport)() = nullptr;
// An exception filter receives no context of its own, so the report comes through a global
// function pointer, null outside a running test. It is written and flushed before ExitOnCrash is
// called.
LONG WINAPI PrintRunOnCrash(EXCEPTION_POINTERS* info) {
    if (gCrashReport) {
        std::fprintf(stderr, "\nCRASH (exception 0x%08lx)\n%s\n",
                     static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), gCrashReport().c_str());
        std::fflush(stderr);
    }
    return ExitOnCrash(info);
}

// Drives one control at a time with the seeded generator. Run creates the control and alternates
// batches of OneAction with Check; the actions note themselves in recent_ before they act, and
// ExpectUnchanged sets failed_ to stop the run. The button query, the crash filter and the
// keyboard state outlive a single test, so SetUp and TearDown have to install and restore them in
// pairs.
class RandomInputIsolated : public UnitControlTest {
protected:
    void SetUp() override {
        UnitControlTest::SetUp();
        savedButton_ = gLeftButtonHeld;
        // Replaces the button query with one that reads gButtonHeld, so the real mouse cannot
        // influence a run. The old function is kept for TearDown.
        gLeftButtonHeld = [] { return gButtonHeld; };
        current_ = this;
        // A lambda without captures is needed to convert to a plain function pointer, hence the
        // static current_ to find the fixture.
        gCrashReport = [] { return current_ ? current_->Report() : std::string(); };
        previousFilter_ = SetUnhandledExceptionFilter(PrintRunOnCrash);
    }
    void TearDown() override {
        // The filter goes first, then the pointers it uses, so that a later crash cannot ask a
        // fixture that is being torn down for its report.
        SetUnhandledExceptionFilter(previousFilter_);
        gCrashReport = nullptr;
        current_ = nullptr;
        // Run clears window after closing it, so this closes the control of a run that stopped
        // early. Its last action may also have left the mouse captured or keys down, which the
        // next lines undo.
        if (window && IsWindow(window)) CloseVyr(window, 1);
        ReleaseCapture();
        SetKeys(false, false);
        gLeftButtonHeld = savedButton_;
        UnitControlTest::TearDown();
    }

    // An unset or empty variable gives the fallback. Base 0 accepts hexadecimal and octal too, so
    // 0x10 is 16; text that is no number gives 0.
    static int EnvInt(const char* name, int fallback) {
        const char* value = std::getenv(name);
        return value && *value ? int(std::strtoll(value, nullptr, 0)) : fallback;
    }
    // A seed from the environment replaces the whole table with one run in the view asked for.
    // Otherwise the rows for this view are copied, with their step counts replaced if
    // VYR_RANDOM_STEPS is positive.
    static std::vector<FixedRun> Runs(View view) {
        int steps = EnvInt("VYR_RANDOM_STEPS", 0);
        if (const char* value = std::getenv("VYR_RANDOM_SEED"); value && *value)
            return {FixedRun{uint64_t(std::strtoull(value, nullptr, 0)), steps > 0 ? steps : STEPS_PER_RUN, view}};
        std::vector<FixedRun> runs;
        for (FixedRun run : kFixedRuns) {
            if (!(run.views & view)) continue;
            if (steps > 0) run.steps = steps;
            runs.push_back(run);
        }
        return runs;
    }

    // bars: print view with the ruler, the status ribbon and both scroll bars.
    void Run(uint64_t seed, int wordWrap, int steps, bool bars = false) {
        seed_ = seed;
        wordWrap_ = wordWrap;
        bars_ = bars;
        // Gives each mode its own sequence for the same seed: seed 3 starts from 6 in text mode,
        // from 7 in word wrap and from 7 + 0x5000 in print view. Neighbouring seeds cannot meet,
        // because doubling leaves the lowest bit to the mode.
        rng_ = Rng{seed * 2 + uint64_t(wordWrap) + (bars ? 0x5000 : 0)};
        recent_.clear();
        failed_ = false;
        CreateParams p = ChildParams(wordWrap);
        p.windowStyle = WS_CHILD | WS_VISIBLE;
        if (bars) p.printView = p.showRuler = p.showStatus = p.showVertScrollBar = p.showHorzScrollBar = 1;
        window = Create(p);
        ASSERT_NE(window, nullptr);
        rec = Record(window);
        SetFocus(window);
        InsertVyrText(window, "Hello world\r\nsecond line of text\r\nthird", 1);
        // The baselines are taken after the starting text is in, so Check measures growth caused
        // by the random actions and not the cost of creating the control.
        baseBlocks_ = LiveAllocations();
        baseGdi_ = gLiveGdiObjects;
        // An allowance for the 39 characters just inserted. The text exports add to it, and Check
        // limits the number of lines by it.
        inserted_ = 64;
        for (step_ = 0; step_ < steps; step_ += CHECK_EVERY) {
            // A new watchdog for each batch, which also spans the Check after it, so the limit
            // passed here covers at most 200 actions however long the run is.
            Watchdog dog("random input from " + Where(), 60000, [this] { return Report(); });
            for (int i = 0; i < CHECK_EVERY && step_ + i < steps; ++i) {
                action_ = step_ + i;
                OneAction(action_);
                // Stopping at once keeps the offending action as the last one in the report and
                // spares a flood of follow-up failures.
                if (failed_) return;
                // Window and record are both tested after each action, because everything that
                // follows reads through rec.
                if (!IsWindow(window) || !Record(window)) {
                    ADD_FAILURE() << "the control is gone\n" << Report();
                    return;
                }
            }
            if (!Check()) return;
        }
        // A drag may still be open from an action that did not release the button. It is ended
        // here, so the last Check also sees the result of its drop.
        gButtonHeld = false;
        SendMessageA(window, WM_LBUTTONUP, 0, 0);
        SetKeys(false, false);
        if (!Check()) return;
        CloseVyr(window, 1);
        // Cleared so that TearDown does not close the control again.
        window = nullptr;
    }

    std::string Where() const {
        std::ostringstream out;
        out << "seed " << seed_ << (bars_ ? " print view with bars" : wordWrap_ ? " word wrap" : " text mode")
            << " step " << action_;
        return out.str();
    }
    std::string Report() const {
        std::ostringstream out;
        out << Where() << " (rerun: VYR_RANDOM_SEED=" << seed_ << "); the last actions:\n";
        for (const std::string& action : recent_) out << "  " << action << "\n";
        return out.str();
    }
    // Has to be called before the action itself: after a crash or a hang inside the control, the
    // last line of the report is then the action that was going on.
    void Note(int step, const std::string& action) {
        recent_.push_back(std::to_string(step) + ": " + action);
        if (recent_.size() > RECENT_KEPT) recent_.pop_front();
    }

    // Sent key messages do not touch the thread's key table, which GetKeyState reads, so the
    // modifiers are written there directly. 0x80 is the bit for a key held down. The table is read
    // first to leave other keys as they are, and the general and left-hand codes are set together
    // to agree.
    static void SetKeys(bool shift, bool control) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        state[VK_SHIFT] = state[VK_LSHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = state[VK_LCONTROL] = control ? 0x80 : 0;
        SetKeyboardState(state);
    }

    // Mostly inside the client area, sometimes a little or far outside it.
    POINT RandomPoint() {
        RECT client;
        GetClientRect(window, &client);
        if (rng_.Chance(80)) return POINT{rng_.Range(0, client.right - 1), rng_.Range(0, client.bottom - 1)};
        int margin = rng_.Chance(50) ? 12 : 80;
        return POINT{rng_.Range(-margin, client.right + margin), rng_.Range(-margin, client.bottom + margin)};
    }
    // Just outside one side of the client area, where dragging scrolls.
    POINT NearEdge() {
        RECT client;
        GetClientRect(window, &client);
        int out = rng_.Range(1, 30);
        int x = rng_.Range(0, client.right - 1), y = rng_.Range(0, client.bottom - 1);
        switch (rng_.Below(4)) {
            case 0: return POINT{-out, y};
            case 1: return POINT{client.right + out, y};
            case 2: return POINT{x, -out};
            default: return POINT{x, client.bottom + out};
        }
    }
    // Each coordinate is cut to 16 bits, which keeps points outside the window usable: -5 becomes
    // 0xFFFB and reads as -5 again when taken as a signed short.
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
    static std::string Str(POINT p) { return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")"; }

    std::string RandomText() {
        static const char* pieces[] = {"a", "word ", "\r\n", "\t", "xyz", " ", "long text to wrap around ", "\xE9"};
        std::string text;
        int n = rng_.Range(1, 6);
        for (int i = 0; i < n; ++i) text += pieces[rng_.Below(int(std::size(pieces)))];
        // Now and then the pieces give way to one long run without a space, up to more than twice
        // the 299 characters Check accepts in a line, which forces a split where no word ends.
        if (rng_.Chance(3)) text = std::string(rng_.Range(250, 700), 'q');
        return text;
    }
    // Spells out CR and LF so that an action stays on one line of the report. Longer text is cut
    // to 40 characters followed by its real size: 300 letters q end in "...(300)".
    static std::string Shown(const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
        return out.size() > 40 ? out.substr(0, 40) + "...(" + std::to_string(text.size()) + ")" : out;
    }
    // Three in twenty picks are out of range: -1, the line just past the end, or one far beyond
    // it. The rest are existing lines. The max keeps the pick at 0 should the document have no
    // lines.
    int RandomLine() {
        int lines = rec->totalLines;
        int pick = rng_.Below(20);
        if (pick == 0) return -1;
        if (pick == 1) return lines;
        if (pick == 2) return lines + rng_.Range(1, 1000);
        return rng_.Below(std::max(lines, 1));
    }
    // One pick in twenty is -1, which some exports take as a sign that the line is an absolute
    // position, and one lies far past any usual line end. The rest are 0 to 39, often beyond a
    // short line.
    int RandomCol() {
        int pick = rng_.Below(20);
        if (pick == 0) return -1;
        if (pick == 1) return rng_.Range(300, 5000);
        return rng_.Below(40);
    }

    // The characters of the document apart from its paragraph marks, and how
    // many marks there are.
    struct Content {
        std::string chars;
        int marks = 0;
    };
    // Joins the characters of all lines without regard to where the lines break, so a new wrap
    // that merely moves words between lines compares as equal. Marks are counted apart because
    // their number may legitimately grow by one.
    Content Take() const {
        Content content;
        for (int i = 0; i < rec->totalLines; ++i) {
            const LineRecord* rl = LineAt(rec, i);
            for (int k = 0; rl && rl->text && k < rl->len; ++k)
                if (rl->text[k] == PARA_MARK)
                    ++content.marks;
                else
                    content.chars += rl->text[k];
        }
        return content;
    }
    // A motion, a scroll, a click or a drag before its drop changes no text;
    // a wrap may give an unfinished document its closing mark.
    void ExpectUnchanged(const Content& before, const char* what) {
        Content now = Take();
        if (now.chars == before.chars && now.marks >= before.marks && now.marks <= before.marks + 1) return;
        ADD_FAILURE() << what << " changed the text (" << before.chars.size() << " characters and " << before.marks
                      << " marks became " << now.chars.size() << " and " << now.marks << ")\n"
                      << Report();
        failed_ = true;
    }

    void OneAction(int step) {
        // The shares in percent: 25 characters, 20 keys, 10 clicks, 5 double clicks, 10 drags, 2
        // block drags, 4 undo or redo, 3 scrolls, 12 text exports and 9 format exports.
        int kind = rng_.Below(100);
        std::ostringstream what;
        const Content before = Take();
        // A text drag left unreleased ends with the next release: that is its
        // drop, which moves the block.
        const bool dropPending = rec->textDragging != 0;
        if (kind < 25) {
            // Return and backspace, 13 and 8, appear twice, so each comes up in two of twelve
            // picks and lines are split and joined often.
            static const int chars[] = {'a', 'b', ' ', '\t', 13, 8, 'Z', '.', 0xE9, 13, 8, 'w'};
            int c = chars[rng_.Below(int(std::size(chars)))];
            what << "char " << c;
            Note(step, what.str());
            SendMessageA(window, WM_CHAR, WPARAM(c), 1);
        } else if (kind < 45) {
            static const WORD keys[] = {VK_LEFT,   VK_RIGHT, VK_UP,     VK_DOWN, VK_HOME,  VK_END,
                                        VK_PRIOR,  VK_NEXT,  VK_DELETE, VK_BACK, VK_RETURN, VK_TAB};
            WORD key = keys[rng_.Below(int(std::size(keys)))];
            bool shift = rng_.Chance(35), control = rng_.Chance(25);
            what << "key " << key << (shift ? " +shift" : "") << (control ? " +ctrl" : "");
            Note(step, what.str());
            SetKeys(shift, control);
            SendMessageA(window, WM_KEYDOWN, key, 1);
            SetKeys(false, false);
            // The release of Shift is sent by hand after the key table is cleared. The high bits
            // of the LPARAM mark a key that was down and is now going up, as in a real key-up
            // message.
            if (shift) SendMessageA(window, WM_KEYUP, VK_SHIFT, LPARAM(0xC0000001));
            // Delete, backspace, return and tab may edit the text, so the comparison is left to
            // the motion keys.
            if (key != VK_DELETE && key != VK_BACK && key != VK_RETURN && key != VK_TAB)
                ExpectUnchanged(before, "a motion key");
        } else if (kind < 55) {
            POINT p = RandomPoint();
            bool shift = rng_.Chance(15);
            what << "click " << Str(p) << (shift ? " +shift" : "");
            Note(step, what.str());
            SetKeys(shift, false);
            SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | (shift ? MK_SHIFT : 0), At(p));
            SendMessageA(window, WM_LBUTTONUP, 0, At(p));
            SetKeys(false, false);
            if (!dropPending) ExpectUnchanged(before, "a click");
        } else if (kind < 60) {
            POINT p = RandomPoint();
            what << "double click " << Str(p);
            Note(step, what.str());
            // The order in which Windows delivers a double click: the first click arrives
            // complete, and the second press comes as WM_LBUTTONDBLCLK.
            SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(p));
            SendMessageA(window, WM_LBUTTONUP, 0, At(p));
            SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(p));
            SendMessageA(window, WM_LBUTTONUP, 0, At(p));
            if (!dropPending) ExpectUnchanged(before, "a double click");
        } else if (kind < 70) {
            POINT from = RandomPoint();
            what << "drag " << Str(from);
            int moves = rng_.Range(1, 4);
            std::vector<POINT> path;
            for (int i = 0; i < moves; ++i) path.push_back(RandomPoint());
            for (POINT p : path) what << " " << Str(p);
            bool release = rng_.Chance(85), ticks = rng_.Chance(30);
            what << (ticks ? " +ticks" : "") << (release ? "" : " (no release)");
            Note(step, what.str());
            // Set before the press, so the control already finds the button down if it asks while
            // handling the message.
            gButtonHeld = true;
            SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(from));
            for (POINT p : path) SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, At(p));
            // Sends the scroll timer's ticks directly, so scrolling during a drag does not depend
            // on real time and a seed repeats exactly.
            if (ticks)
                for (int i = 0; i < 3; ++i) SendMessageA(window, WM_TIMER, TIMER_DRAG_SCROLL, 0);
            if (!dropPending) ExpectUnchanged(before, "a drag before its drop");
            // The text is compared before this point because a release may drop a dragged block
            // and move it. Without a release gButtonHeld stays true and the drag runs on into the
            // following actions.
            if (release) {
                gButtonHeld = false;
                SendMessageA(window, WM_LBUTTONUP, 0, At(path.back()));
            }
        } else if (kind < 72) {
            BlockDrag(step);
        } else if (kind < 76) {
            bool undo = rng_.Chance(60);
            Note(step, undo ? "undo" : "redo");
            SendMessageA(window, WM_COMMAND, undo ? CMD_UNDO : CMD_REDO, 0);
        } else if (kind < 79) {
            UINT message = rng_.Chance(50) ? WM_VSCROLL : WM_HSCROLL;
            // Codes 0 to 4 are the line and page steps and the thumb position. MAKEWPARAM keeps 16
            // bits of the position, so -10 arrives as 65526 unless the control reads it as signed.
            int code = rng_.Below(5), position = rng_.Range(-10, 1200);
            what << (message == WM_VSCROLL ? "vscroll " : "hscroll ") << code << " " << position;
            Note(step, what.str());
            SendMessageA(window, message, MAKEWPARAM(code, position), 0);
            ExpectUnchanged(before, "a scroll message");
        } else if (kind < 91) {
            TextExport(step);
        } else {
            FormatExport(step);
        }
        // Handles what the action posted to the window before the next one begins, so delayed work
        // such as a wake-up or a repaint does not drift into a later step. It runs after the
        // comparison above, so text changed here counts as the next action's starting text.
        MSG msg;
        while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    // A block selected by the host, pressed inside (a text drag when the
    // control is editable) and dragged out of the text area, where it may be
    // held still; released or not.
    void BlockDrag(int step) {
        // Picks one of the rows now in the window, so that the press lands on text that is shown;
        // the clamp covers a window taller than the rest of the document.
        int line = std::clamp(rec->beginLine + rng_.Below(std::max(rec->winHeightRows, 1)), 0, rec->totalLines - 1);
        int len = LineLength(rec, line);
        // The block is one to four characters long and cut at the line's end: with 6 characters,
        // c1 = 4 and a length of 3, c2 is 6 and not 7. An empty line is treated as having one.
        int c1 = rng_.Below(std::max(len, 1)), c2 = std::min(c1 + rng_.Range(1, 4), std::max(len, 1));
        int x = 0, y = 0;
        VyrTextPosToPix(window, 1, line, c1, &x, &y);
        // Kind 1 gives client pixels, the coordinates mouse messages use. The small offset moves
        // the press from the cell's corner to its inside.
        POINT press = {x + 1, y + 3};
        std::vector<POINT> path = {NearEdge()};
        // The same point twice is a mouse held still outside the text area.
        if (rng_.Chance(50)) path.push_back(path.back());
        if (rng_.Chance(30)) path.push_back(NearEdge());
        bool release = rng_.Chance(80), readOnly = rng_.Chance(15);
        std::ostringstream what;
        what << "block drag " << line << ":" << c1 << "-" << c2 << " press " << Str(press);
        for (POINT p : path) what << " " << Str(p);
        what << (readOnly ? " read-only" : "") << (release ? "" : " (no release)");
        // Noted before SelectVyrText, the first call here that changes the control's state.
        Note(step, what.str());
        SelectVyrText(window, line, c1, line, c2, 1);
        if (readOnly) VyrSetReadOnly(window, 1);
        gButtonHeld = true;
        const Content before = Take();
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(press));
        for (POINT p : path) SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, At(p));
        ExpectUnchanged(before, "a block drag before its drop");
        if (release) {
            gButtonHeld = false;
            SendMessageA(window, WM_LBUTTONUP, 0, At(path.back()));
        }
        // Read-only mode lasts for this action alone; left on, it would hold back the edits of the
        // remaining steps.
        if (readOnly) VyrSetReadOnly(window, 0);
    }

    // Each case notes its arguments, then makes its call. A case that may change the text clears
    // readsOnly; for the others the comparison at the end applies. A new case that edits has to
    // clear it too, or its own change is reported as a fault.
    void TextExport(int step) {
        std::ostringstream what;
        // One call in five leaves out the repaint, since the exports have to keep the cursor and
        // the block valid without one as well.
        int repaint = rng_.Chance(80) ? 1 : 0;
        const Content before = Take();
        bool readsOnly = true;  // selection, cursor and position exports
        switch (rng_.Below(12)) {
            case 0: {
                std::string text = RandomText();
                // Every text handed to the control must be counted, because Check derives the
                // largest believable number of lines from this sum.
                inserted_ += int(text.size());
                what << "InsertVyrText \"" << Shown(text) << "\" " << repaint;
                readsOnly = false;
                Note(step, what.str());
                InsertVyrText(window, text.c_str(), repaint);
                break;
            }
            case 1: {
                std::string text = RandomText();
                inserted_ += int(text.size());
                int font = rng_.Range(-2, 3), para = rng_.Range(-2, 3);
                what << "VyrAppendText \"" << Shown(text) << "\" " << font << " " << para << " " << repaint;
                readsOnly = false;
                Note(step, what.str());
                VyrAppendText(window, text.c_str(), font, para, repaint);
                break;
            }
            case 2: {
                int l1 = RandomLine(), c1 = RandomCol(), l2 = RandomLine(), c2 = RandomCol();
                what << "SelectVyrText " << l1 << " " << c1 << " " << l2 << " " << c2 << " " << repaint;
                Note(step, what.str());
                SelectVyrText(window, l1, c1, l2, c2, repaint);
                break;
            }
            case 3:
                Note(step, "DeselectVyrText " + std::to_string(repaint));
                DeselectVyrText(window, repaint);
                break;
            case 4:
                readsOnly = false;
                Note(step, "VyrDeleteBlock " + std::to_string(repaint));
                VyrDeleteBlock(window, repaint);
                break;
            case 5: {
                int line = RandomLine(), col = RandomCol();
                what << "SetVyrCursorPos " << line << " " << col << " " << repaint;
                Note(step, what.str());
                SetVyrCursorPos(window, line, col, repaint);
                break;
            }
            case 6: {
                Note(step, "VyrGetTextSel");
                int size = -1;
                // The memory handle belongs to the caller, who has to free it. It is null when
                // nothing is selected.
                if (HGLOBAL block = VyrGetTextSel(window, &size)) GlobalFree(block);
                break;
            }
            case 7: {
                int line = RandomLine();
                std::string text = RandomText();
                inserted_ += int(text.size());
                what << "VyrSetLine " << line << " \"" << Shown(text) << "\"";
                readsOnly = false;
                Note(step, what.str());
                VyrSetLine(window, line, text.c_str(), nullptr);
                break;
            }
            case 8: {
                int line = RandomLine();
                std::string text = RandomText();
                inserted_ += int(text.size());
                what << "VyrInsertLine \"" << Shown(text) << "\" " << repaint;
                readsOnly = false;
                Note(step, what.str());
                VyrInsertLine(window, text.c_str(), 0, 0, 0, 0, repaint);
                (void)line;
                break;
            }
            case 9: {
                int line = RandomLine(), col = RandomCol();
                what << "positions " << line << " " << col;
                Note(step, what.str());
                char buffer[400];
                WORD ids[400];
                VyrGetLine(window, line, buffer, ids);
                int pos = VyrRowColToAbs(window, line, col);
                int l = 0, c = 0, x = 0, y = 0;
                // Asks for a position up to three away from the one just computed, so the way back
                // also crosses line ends and both ends of the document.
                VyrAbsToRowCol(window, pos + rng_.Range(-3, 3), &l, &c);
                VyrTextPosToPix(window, rng_.Below(3), line, col, &x, &y);
                VyrPixToTextPos(window, rng_.Below(3), rng_.Range(-50, 500), rng_.Range(-50, 400), &l, &c);
                VyrGetCurFont(window, line, col);
                break;
            }
            case 10: {
                int upper = rng_.Below(2);
                readsOnly = false;
                Note(step, "VyrSetTextCase " + std::to_string(upper));
                VyrSetTextCase(window, upper, repaint);
                break;
            }
            default: {
                int line = RandomLine();
                int atTop = rng_.Below(2);
                what << "VyrPosLineAtTop " << line << " " << atTop;
                Note(step, what.str());
                VyrPosLineAtTop(window, line, atTop);
                break;
            }
        }
        if (readsOnly) ExpectUnchanged(before, "a selection or position export");
    }

    // No text is compared here; damage done by formatting shows up in the next Check. The
    // arguments deliberately reach beyond sensible values, with negative sizes, spacings and
    // indents among them.
    void FormatExport(int step) {
        std::ostringstream what;
        int repaint = rng_.Chance(80) ? 1 : 0;
        switch (rng_.Below(8)) {
            case 0: {
                // The last entry sets two style bits in one call.
                static const DWORD bits[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x200, 0x3};
                DWORD style = bits[rng_.Below(int(std::size(bits)))];
                int on = rng_.Below(2);
                what << "SetVyrCharStyle " << style << " " << on;
                Note(step, what.str());
                SetVyrCharStyle(window, style, on, repaint);
                break;
            }
            case 1: {
                // One size in ten comes from a far wider range, which includes zero and negative
                // sizes.
                int points = rng_.Chance(90) ? rng_.Range(6, 48) : rng_.Range(-10, 5000);
                what << "SetVyrPointSize " << points;
                Note(step, what.str());
                SetVyrPointSize(window, points, repaint);
                break;
            }
            case 2: {
                COLORREF color = RGB(rng_.Below(256), rng_.Below(256), rng_.Below(256));
                what << "SetVyrColor " << color;
                Note(step, what.str());
                SetVyrColor(window, color, repaint);
                break;
            }
            case 3: {
                static const DWORD bits[] = {PFLAG_CENTER, PFLAG_RIGHT, PFLAG_JUSTIFY, PFLAG_DOUBLE_SPACE,
                                             PFLAG_BOX_ALL, PFLAG_KEEP, PFLAG_LEFT};
                DWORD flag = bits[rng_.Below(int(std::size(bits)))];
                int set = rng_.Below(2);
                what << "SetVyrParaFmt " << flag << " " << set;
                Note(step, what.str());
                SetVyrParaFmt(window, flag, set, repaint);
                break;
            }
            case 4: {
                int which = rng_.Below(3), increase = rng_.Below(2);
                what << "indent " << which << " " << increase;
                Note(step, what.str());
                if (which == 0) ParaLeftIndent(window, increase, repaint);
                if (which == 1) ParaRightIndent(window, increase, repaint);
                if (which == 2) ParaHangingIndent(window, increase, repaint);
                break;
            }
            case 5: {
                int dl = rng_.Range(-3000, 3000), dr = rng_.Range(-3000, 3000), df = rng_.Range(-3000, 3000);
                what << "ParaIndentTwips " << dl << " " << dr << " " << df;
                Note(step, what.str());
                ParaIndentTwips(window, dl, dr, df, repaint);
                break;
            }
            case 6: {
                int before = rng_.Range(-100, 2000), after = rng_.Range(-100, 2000), between = rng_.Range(-100, 2000);
                what << "VyrSetParaSpacing " << before << " " << after << " " << between;
                Note(step, what.str());
                VyrSetParaSpacing(window, before, after, between, repaint);
                break;
            }
            default: {
                int position = rng_.Range(0, 12000), type = rng_.Below(4);
                // Position and type are drawn even when the tabs are cleared, so either branch
                // takes the same number of draws.
                bool clear = rng_.Chance(30);
                what << (clear ? "ClearAllTabs" : "SetTab ") << (clear ? "" : std::to_string(type) + " " +
                                                                                  std::to_string(position));
                Note(step, what.str());
                if (clear)
                    ClearAllTabs(window, repaint);
                else
                    SetTab(window, type, position, repaint);
                break;
            }
        }
    }

    // The document reads back whole; the cursor and the selection lie inside
    // it; the counters stay within what the document can hold.
    bool Check() {
        std::ostringstream fault;
        int lines = rec->totalLines;
        if (lines < 1) fault << "no lines; ";
        long long chars = 0;
        char buffer[400];
        WORD ids[400];
        for (int i = 0; i < lines; ++i) {
            int len = VyrGetLine(window, i, buffer, ids);
            const LineRecord* rl = LineAt(rec, i);
            // Compares two routes to the same line, the export and the line store. 299 is the
            // longest line accepted, so the buffers of 400 leave room. The loop ends at the first
            // line that cannot be read.
            if (len < 0 || len > 299 || !rl) {
                fault << "line " << i << " does not read back (" << len << "); ";
                break;
            }
            if (rl->len > 0 && !rl->text) fault << "line " << i << " has no text; ";
            else if (std::string(buffer, len) != std::string(rl->text ? rl->text : "", std::min(rl->len, 299)))
                fault << "line " << i << " reads back other text; ";
            chars += rl->len;
        }
        if (VyrGetLine(window, lines, buffer, ids) != -1) fault << "a line past the end reads; ";
        // col has to start at 0 or above: with a negative column GetVyrCursorPos would write an
        // absolute position to line.
        int line = -1, col = 0;
        GetVyrCursorPos(window, &line, &col);
        int len = line >= 0 && line < lines ? LineLength(rec, line) : -1;
        // In text mode the cursor may stand past a line's end, up to the longest line there may be.
        int most = wordWrap_ ? len : rec->maxLineLen - 1;
        // In word wrap the cursor may stand at a line's length, except after the closing mark:
        // with "ab" and the mark as the last line, column 2 is allowed and 3 is a fault.
        if (line < 0 || line >= lines || col < 0 || col > most)
            fault << "cursor (" << line << "," << col << ") outside the document; ";
        else if (wordWrap_ && line == lines - 1 && len > 0 && LineAt(rec, line)->text[len - 1] == PARA_MARK &&
                 col >= len)
            fault << "cursor after the closing paragraph mark; ";
        if (rec->hilightType != SEL_NONE) {
            // Either end of a block may lie at the line's length, one past its last character.
            // Text mode allows columns up to the longest line instead.
            auto inside = [&](int l, int c) {
                return l >= 0 && l < lines && c >= 0 && c <= (wordWrap_ ? LineLength(rec, l) : rec->maxLineLen);
            };
            if (!inside(rec->hilightBegLine, rec->hilightBegCol) || !inside(rec->hilightEndLine, rec->hilightEndCol))
                fault << "selection (" << rec->hilightBegLine << "," << rec->hilightBegCol << ")-("
                      << rec->hilightEndLine << "," << rec->hilightEndCol << ") of kind " << rec->hilightType
                      << (rec->stretchHilight ? ", stretched," : "") << " outside the document of " << lines
                      << " lines (lengths " << LineLength(rec, rec->hilightBegLine) << " and "
                      << LineLength(rec, rec->hilightEndLine) << "); ";
        }
        // Lines never outnumber what was put in; a line holds a few blocks, the
        // undo ring a few per slot.
        if (lines > 2 * inserted_ + 16) fault << lines << " lines from " << inserted_ << " characters put in; ";
        AllocCounters now = LiveAllocations();
        // Grows with the document and leaves fixed room for the undo ring, so a leak shows once it
        // outruns the lines: 10 lines allow 480 blocks plus 16 for each undo slot. Each of the
        // three counters is held to it separately.
        long bound = 8L * lines + 16L * UNDO_SLOTS + 400;
        if (now.our - baseBlocks_.our > bound || now.s - baseBlocks_.s > bound || now.mem - baseBlocks_.mem > bound)
            fault << "live blocks ran away (" << now.our - baseBlocks_.our << "/" << now.s - baseBlocks_.s << "/"
                  << now.mem - baseBlocks_.mem << " more for " << lines << " lines); ";
        if (gLiveGdiObjects - baseGdi_ > 64) fault << "GDI objects ran away (" << gLiveGdiObjects - baseGdi_ << " more); ";
        if (fault.str().empty()) return true;
        ADD_FAILURE() << fault.str() << "\n" << Report();
        return false;
    }

    HWND window = nullptr;
    // Belongs to the control and is valid just as long as the window; Run fetches it anew for each
    // control.
    InstanceRecord* rec = nullptr;

private:
    static inline RandomInputIsolated* current_ = nullptr;
    bool (*savedButton_)() = nullptr;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
    Rng rng_{0};
    uint64_t seed_ = 0;
    int wordWrap_ = 0;
    bool bars_ = false;
    // step_ is the first step of the current batch and the loop counter of Run; action_ is the
    // step being carried out, the one reports name.
    int step_ = 0;
    int action_ = 0;
    bool failed_ = false;
    long long inserted_ = 0;
    AllocCounters baseBlocks_{};
    long baseGdi_ = 0;
    std::deque<std::string> recent_;
};

TEST_F(RandomInputIsolated, WordWrap) {
    for (const FixedRun& run : Runs(WORD_WRAP)) {
        Run(run.seed, 1, run.steps);
        // The first failing seed ends the test, so its report stays the last thing printed and
        // TearDown closes the control it left open.
        if (HasFailure()) return;
    }
}

TEST_F(RandomInputIsolated, PrintViewWithBars) {
    for (const FixedRun& run : Runs(PRINT_VIEW_BARS)) {
        // Print view runs with word wrap on, so Check applies the strict cursor rule here too.
        Run(run.seed, 1, run.steps, true);
        if (HasFailure()) return;
    }
}

TEST_F(RandomInputIsolated, TextMode) {
    for (const FixedRun& run : Runs(TEXT_MODE)) {
        Run(run.seed, 0, run.steps);
        if (HasFailure()) return;
    }
}

}  // namespace
